#include "app/AppShellInstall.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "app/QOVAShareUtils.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "platform/device/identifiers.h"
#include "platform/device/social_kits.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "ui/ScreenDirectory.h"

#include <QCoreApplication>

void installAppShell()
{
    QCoreApplication::setApplicationName(QStringLiteral("qova"));
    QCoreApplication::setApplicationVersion(kApplicationVersion);

    QOVADotNetAPIManager::AppHooks app;
    app.presentLoginNavigationController = [] {
        if (auto delegate = QOVAAppDelegate::shared())
            delegate->presentLoginNavigationController();
    };
    QOVADotNetAPIManager::setAppHooks(std::move(app));

    QOVADotNetAPIManager::AccountHooks account;
    account.openUDID = [] { return device::stableIdentifier(); };
    account.advertisingIdentifier = [] { return QOVAAppDelegate::idfaString(); };
    account.macString = [] { return QOVAAppDelegate::macString(); };
    account.setApplicationIconBadgeNumber = [](int number) { device::setApplicationIconBadgeNumber(number); };
    QOVADotNetAPIManager::setAccountHooks(std::move(account));

    // Until the link router is there, its push goes onto the stack the user
    // sees: the top-most stack presented over the main tab bar, else the
    // outer stack above the tab bar.
    screens::directory().appShell.pushViewController.fill([](const screens::Screen& screen) {
        auto delegate = QOVAAppDelegate::shared();
        if (!screen || !delegate || !delegate->mainTabViewController || !delegate->window)
            return;
        std::shared_ptr<ui::ViewController> top = delegate->mainTabViewController;
        while (auto presented = top->presentedViewController())
            top = presented;
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(top);
        if (!stack)
            stack = std::dynamic_pointer_cast<ui::NavigationController>(delegate->window->rootViewController());
        if (stack)
            stack->pushViewController(screen, true);
    });
    screens::directory().appShell.shareWebPage.fill(
        [](const QString& shareLink, const QString& content, const QString& imageURL) {
            QOVAShareUtils::showShareWebViewWithShareLink(shareLink, content, imageURL);
        });
    // The outside apps' answers come back through the delegate.
    device::setReturnToApp([](const QUrl& url) {
        auto delegate = QOVAAppDelegate::shared();
        return delegate && delegate->handleOutsideAppURL(url);
    });
    screens::directory().appShell.presentModalNavi.fill([](const screens::Screen& screen) {
        if (auto delegate = QOVAAppDelegate::shared())
            delegate->presentModalNaviWithViewController(screen);
    });
}
