// Where the link router puts what it opens: pushing onto the stack the user
// sees, closing the web page in front, and returning the tabs to their roots.

#include "app/AppLinkOpening.h"

#include "app/QOVAAppDelegate.h"

#include "ui/QOVAViewController.h"

namespace {

bool isWebPageScreen(const std::shared_ptr<ui::ViewController>& screen)
{
    // False for a null screen, and also when no web-page test is installed in the directory.
    // Without that slot nothing counts as a web page, and closeWebViewWithAnimated closes nothing.
    return screen && screens::directory().uiKit.isWebPage.isFilled() && screens::directory().uiKit.isWebPage(screen);
}

} // namespace

void QOVAAppLinkManager::pushViewController(const Screen& screen)
{
    auto app = QOVAAppDelegate::shared();
    if (!screen || !app || !app->mainTabViewController)
        return;
    auto tabs = app->mainTabViewController;
    // The top-most screen presented over the tab bar: the one the user sees.
    std::shared_ptr<ui::ViewController> presented = tabs->presentedViewController();
    while (presented && presented->presentedViewController())
        presented = presented->presentedViewController();
    // If the front-most presented screen has a navigation stack, the new screen goes there and
    // keeps its own bottom-bar flag. Otherwise it goes onto the tab bar's outer navigation stack
    // with the bottom bar hidden.
    if (auto stack = applinks::navigationStackOf(presented)) {
        stack->pushViewController(screen, true);
        return;
    }
    screen->hidesBottomBarWhenPushed = true;
    auto outer = tabs->navigationController();
    if (!outer)
        return;
    // A QOVAViewController on top is asked to push through its own pushViewController; any other
    // top screen gets a direct push on the outer stack.
    if (auto top = std::dynamic_pointer_cast<QOVAViewController>(outer->topViewController()))
        top->pushViewController(screen, true);
    else
        outer->pushViewController(screen, true);
}

void QOVAAppLinkManager::closeWebViewWithAnimated(bool animated)
{
    auto app = QOVAAppDelegate::shared();
    if (!app || !app->mainTabViewController)
        return;
    auto tabs = app->mainTabViewController;
    // Checked in order: a web page on top of a presented stack is dismissed along with that stack,
    // then one on top of the outer stack is popped, then one on top of the selected tab's stack.
    // Only the first match is closed.
    if (auto presented = applinks::navigationStackOf(tabs->presentedViewController());
        presented && isWebPageScreen(presented->topViewController())) {
        tabs->dismissViewControllerAnimated(animated);
        return;
    }
    if (auto outer = tabs->navigationController(); outer && isWebPageScreen(outer->topViewController())) {
        outer->popViewControllerAnimated(animated);
        return;
    }
    if (auto tab = applinks::navigationStackOf(tabs->selectedViewController());
        tab && isWebPageScreen(tab->topViewController()))
        tab->popViewControllerAnimated(animated);
}

// The tab bar and its roots ---------------------------------------------------------

std::shared_ptr<MainTabViewController> QOVAAppLinkManager::mainTabBar(Guard guard)
{
    auto app = QOVAAppDelegate::shared();
    auto tabs = app ? app->mainTabViewController : nullptr;
    // Guard::Exists accepts any tab bar; Guard::Count also rejects one with no view controllers.
    // Both return null when the delegate or its tab bar is missing.
    if (!tabs || (guard == Guard::Count && tabs->viewControllers().empty()))
        return nullptr;
    return tabs;
}

void QOVAAppLinkManager::returnToTabRoot(MainTabViewController& tabs, int tab)
{
    // Every tab's stack is popped, not only the target's, then the outer stack, and only then is
    // the tab selected. All of this runs without animation, so a push that follows starts from the
    // roots.
    for (const auto& controller : tabs.viewControllers())
        if (auto stack = applinks::navigationStackOf(controller))
            stack->popToRootViewControllerAnimated(false);
    if (auto outer = tabs.navigationController())
        outer->popToRootViewControllerAnimated(false);
    tabs.setSelectedIndex(tab);
}
