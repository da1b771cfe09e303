/*
 * Drives view controllers inside a key Window through their lifecycle: root replacement,
 * navigation pushes and pops, presentation and dismissal, tab switching, the edge swipe back,
 * memory warnings and the release of controllers that leave. Each Screen appends "name.event"
 * strings to one shared Log, and NavWatcher and TabWatcher add their delegate calls to the same
 * Log, so one vector records the exact order of all callbacks. ControllerTest::taken() hands back
 * that log and clears it, letting each step compare just the calls it caused. The TouchSimulator
 * sends taps and drags through the window, and advance() steps the clock until animated
 * transitions end.
 */
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/tab_bar_controller.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/view.h"
#include "platform/views/window.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <functional>

namespace {

using ui::Appearance;
using ui::NavigationController;
using ui::Rect;
using ui::TabBarController;
using ui::View;
using ui::ViewController;

using Log = std::vector<std::string>;

// A screen that writes down its lifecycle.
class Screen : public ViewController {
public:
    // Screens share the Log through shared_ptr, so the fixture can go on reading it after any
    // screen is released.
    Screen(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}
    void viewDidLoad() override { add("load"); }
    void viewDidUnload() override { add("unload"); }
    void viewWillAppear(bool) override { add("willAppear"); }
    void viewDidAppear(bool) override { add("didAppear"); }
    void viewWillDisappear(bool) override { add("willDisappear"); }
    void viewDidDisappear(bool) override { add("didDisappear"); }
    // A touch is logged only when one reaches the controller, after its view has passed the touch
    // along the responder chain.
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { add("touch"); }

private:
    // The name prefix keeps interleaved calls of several screens apart, for example
    // "A.willDisappear".
    void add(const char* what) { log_->push_back(name_ + "." + what); }
    std::string name_;
    std::shared_ptr<Log> log_;
};

class NavWatcher : public ui::NavigationControllerDelegate {
public:
    explicit NavWatcher(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    // Claims every delegate call, so both willShow and didShow reach the log.
    bool implements(Op) const override { return true; }
    void willShowViewController(NavigationController&, ViewController&, bool) override { log_->push_back("nav.willShow"); }
    void didShowViewController(NavigationController&, ViewController&, bool) override { log_->push_back("nav.didShow"); }
    std::shared_ptr<Log> log_;
};

class TabWatcher : public ui::TabBarControllerDelegate {
public:
    explicit TabWatcher(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    bool implements(Op) const override { return true; }
    // Logs each question and answers with allow, letting a case refuse a tab switch.
    bool shouldSelectViewController(TabBarController&, ViewController&) override
    {
        log_->push_back("tab.should");
        return allow;
    }
    void didSelectViewController(TabBarController& tab, ViewController&) override
    {
        // Reports the index that is already selected when the call arrives, for example
        // "tab.did1".
        log_->push_back("tab.did" + std::to_string(tab.selectedIndex()));
    }
    std::shared_ptr<Log> log_;
    bool allow = true;
};

class ControllerTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        window = std::make_shared<ui::Window>(Rect{{0, 0}, {320, 480}});
        // The window becomes key and visible before any controller is attached, so setting a root
        // makes that controller appear at once.
        window->makeKeyAndVisible();
        fingers = std::make_unique<ui::TouchSimulator>(window);
    }
    std::shared_ptr<Screen> screen(const std::string& name) { return std::make_shared<Screen>(name, log); }
    // The log since the last call.
    Log taken()
    {
        // Copies and then clears, so the next call sees only what happened after this one.
        Log out = *log;
        log->clear();
        return out;
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::TouchSimulator> fingers;
};

TEST_F(ControllerTest, TheViewLoadsOnFirstUseAndTheWindowRootAppears)
{
    auto a = screen("A");
    // Building a controller does not load its view, and nothing is logged until the window asks
    // for the view.
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_EQ(taken(), Log{});
    window->setRootViewController(a);
    // load comes before willAppear and didAppear, and all three run inside setRootViewController.
    EXPECT_EQ(taken(), (Log{"A.load", "A.willAppear", "A.didAppear"}));
    EXPECT_EQ(a->view()->frame(), window->bounds());
    EXPECT_EQ(a->view()->window(), window);
    EXPECT_EQ(ui::Window::keyWindow(), window);
    EXPECT_EQ(a->view()->nextResponder(), a) << "a controller comes after its view";
    EXPECT_EQ(a->nextResponder(), window);
    // The tap hits A's view, which passes it on to A along the responder chain checked above.
    fingers->tap({100, 100});
    EXPECT_EQ(taken(), Log{"A.touch"});

    auto b = screen("B");
    window->setRootViewController(b);
    // Replacing the root loads B first and then interleaves: both will-calls come before both
    // did-calls, with the leaving screen first in each pair.
    EXPECT_EQ(taken(), (Log{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(a->view()->window(), nullptr);

    // Out of the window, A's view goes on a memory warning and comes back
    // when next needed.
    ViewController::sendMemoryWarning();
    // Only A unloads, because B's view is in the window.
    EXPECT_EQ(taken(), Log{"A.unload"});
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_TRUE(b->isViewLoaded());
    // Calling view() on an unloaded controller loads it again.
    a->view();
    EXPECT_EQ(taken(), Log{"A.load"});
}

TEST_F(ControllerTest, ANewRootTakesAwayWhatTheOldOnePresented)
{
    // A sign-in stack presented over a root that is then replaced (the
    // account changed under it) must not stay up over the new root.
    auto a = screen("A"), b = screen("B"), c = screen("C");
    // B is presented over A without animation, so it is on screen at once.
    window->setRootViewController(a);
    a->presentViewController(b, false);
    ASSERT_EQ(b->view()->window(), window);
    taken();

    // Replacing the root dismisses what A presented and takes both views out of the window. The
    // log holds B.didDisappear somewhere and ends with C.didAppear, and taps now reach C.
    window->setRootViewController(c);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->view()->window(), nullptr);
    EXPECT_EQ(a->view()->window(), nullptr);
    EXPECT_EQ(c->view()->window(), window);
    const Log log = taken();
    EXPECT_NE(std::find(log.begin(), log.end(), "B.didDisappear"), log.end());
    EXPECT_EQ(log.back(), "C.didAppear");
    fingers->tap({100, 100});
    EXPECT_EQ(taken(), Log{"C.touch"});
}

TEST_F(ControllerTest, PushAndPopAnnounceAppearanceAroundTheSlide)
{
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = std::make_shared<NavigationController>(a);
    auto watcher = std::make_shared<NavWatcher>(log);
    nav->setDelegate(watcher);
    window->setRootViewController(nav);
    EXPECT_EQ(taken(), (Log{"A.load", "A.willAppear", "A.didAppear"}));

    // An animated push logs willShow, loads B and sends both will-calls at once; the did-calls and
    // didShow wait for the end of the slide.
    nav->pushViewController(b, true);
    EXPECT_EQ(taken(), (Log{"nav.willShow", "B.load", "A.willDisappear", "B.willAppear"}));
    EXPECT_TRUE(nav->isTransitioning());
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "the stack changes at once";
    EXPECT_EQ(b->navigationController(), nav);
    // Half the duration in, B's view is still right of its final place.
    advance(NavigationController::kTransitionDuration / 2);
    EXPECT_GT(b->view()->presentationFrame().origin.x, 0) << "sliding in";
    EXPECT_EQ(window->hitTest({100, 100}, nullptr), window) << "the stack takes no touches meanwhile";
    // A further full duration is well past the end of the slide.
    advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(taken(), (Log{"A.didDisappear", "B.didAppear", "nav.didShow"}));
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(a->view()->window(), nullptr) << "the covered view leaves the window";
    EXPECT_EQ(b->view()->frame(), window->bounds());

    // A push during a transition completes the running one first.
    nav->pushViewController(c, true);
    // The pop arrives while the push is still sliding. The push finishes at once (C.didAppear,
    // didShow) before the pop starts, and the pop's did-calls come only after advance.
    nav->popViewControllerAnimated(true);
    EXPECT_EQ(taken(), (Log{"nav.willShow", "C.load", "B.willDisappear", "C.willAppear", "B.didDisappear",
                            "C.didAppear", "nav.didShow", "nav.willShow", "C.willDisappear", "B.willAppear"}));
    advance(1);
    EXPECT_EQ(taken(), (Log{"C.didDisappear", "B.didAppear", "nav.didShow"}));
    // After the pop, C has no parent and its view has no superview.
    EXPECT_EQ(c->parentViewController(), nullptr);
    EXPECT_EQ(c->view()->superview(), nullptr);

    // Without animation everything happens at once.
    nav->pushViewController(c, false);
    EXPECT_EQ(taken(), (Log{"nav.willShow", "B.willDisappear", "C.willAppear", "B.didDisappear", "C.didAppear",
                            "nav.didShow"}));
    // popToRoot returns the removed controllers in stack order, b then c. Only the leaving top C
    // and the arriving A get callbacks.
    const auto popped = nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b, c}));
    EXPECT_EQ(taken(), (Log{"nav.willShow", "C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear",
                            "nav.didShow"}));
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr) << "the root stays";
    EXPECT_TRUE(nav->popToViewController(b, true).empty()) << "not in the stack";
    // Neither refused call logs anything.
    EXPECT_EQ(taken(), Log{});

    nav->pushViewController(a, true);
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "a controller already in the stack is not pushed again";

    // Setting the whole stack without animation swaps only the visible top: A leaves, C appears,
    // and B gets no calls.
    nav->setViewControllers({a, b, c}, false);
    EXPECT_EQ(nav->topViewController(), c);
    EXPECT_EQ(taken(), (Log{"nav.willShow", "A.willDisappear", "C.willAppear", "A.didDisappear", "C.didAppear",
                            "nav.didShow"}));
    // Popping to a removes b and c, two controllers.
    EXPECT_EQ(nav->popToViewController(a, false).size(), 2u);
    taken();

    // Controllers covered in the stack lose their views to a memory warning.
    nav->pushViewController(b, false);
    taken();
    ViewController::sendMemoryWarning();
    EXPECT_EQ(taken(), (Log{"A.unload", "C.unload"})) << "A is covered, C was popped";
    nav->popViewControllerAnimated(false);
    // Popping back to an unloaded A loads it before its willAppear.
    EXPECT_EQ(taken(), (Log{"nav.willShow", "A.load", "B.willDisappear", "A.willAppear", "B.didDisappear",
                            "A.didAppear", "nav.didShow"}));
}

TEST_F(ControllerTest, PresentingAndDismissingWithCompletions)
{
    auto a = screen("A"), b = screen("B");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    taken();

    bool presented = false;
    // A is the stack's top, so A gets the disappear calls when the stack is covered. The window
    // takes no input for the whole presentation slide.
    a->presentViewController(b, true, [&] { presented = true; });
    EXPECT_EQ(taken(), (Log{"B.load", "A.willDisappear", "B.willAppear"}));
    EXPECT_EQ(a->presentedViewController(), b) << "asked of the child, answered by the stack";
    EXPECT_EQ(b->presentingViewController(), nav);
    EXPECT_TRUE(nav->isPresentationTransitioning());
    EXPECT_FALSE(window->isUserInteractionEnabled());
    // After kPresentationDuration the did-calls run, then the completion, and input is enabled
    // again. The covered stack's view leaves the window.
    advance(ViewController::kPresentationDuration);
    EXPECT_EQ(taken(), (Log{"A.didDisappear", "B.didAppear"}));
    EXPECT_TRUE(presented);
    EXPECT_TRUE(window->isUserInteractionEnabled());
    EXPECT_EQ(b->view()->frame(), window->bounds());
    EXPECT_EQ(nav->view()->window(), nullptr) << "covered";

    // One presentation at a time; the refused one changes nothing.
    auto c = screen("C");
    a->presentViewController(c, false);
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_FALSE(c->isViewLoaded());

    // A presented controller dismisses itself; another is presented from the
    // completion.
    bool dismissed = false;
    // Dismissing B first puts the stack's view back under it. The completion runs after B's
    // did-calls, and presenting c from inside it without animation runs c's whole appearance and
    // its own completion before advance returns.
    b->dismissViewControllerAnimated(true, [&] {
        dismissed = true;
        log->push_back("dismissed");
        a->presentViewController(c, false, [&] { log->push_back("presented C"); });
    });
    EXPECT_EQ(taken(), (Log{"B.willDisappear", "A.willAppear"}));
    EXPECT_EQ(nav->view()->window(), window) << "back under the leaving one";
    advance(ViewController::kPresentationDuration);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(taken(), (Log{"B.didDisappear", "A.didAppear", "dismissed", "C.load", "A.willDisappear",
                            "C.willAppear", "A.didDisappear", "C.didAppear", "presented C"}));
    // After dismissal B is detached from both the view tree and its presenter.
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);

    // Presented on top of a presented one; dismissing from the bottom takes
    // both away.
    auto d = screen("D");
    // d is presented by c, which is itself presented. Dismissing from nav removes both, but only
    // the top D and the revealed A get callbacks.
    c->presentViewController(d, false);
    EXPECT_EQ(taken(), (Log{"D.load", "C.willDisappear", "D.willAppear", "C.didDisappear", "D.didAppear"}));
    nav->dismissViewControllerAnimated(false);
    EXPECT_EQ(taken(), (Log{"D.willDisappear", "A.willAppear", "D.didDisappear", "A.didAppear"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(c->view()->superview(), nullptr);
    EXPECT_EQ(d->view()->superview(), nullptr);

    // Nothing to dismiss: nothing happens.
    bool ran = false;
    // With nothing presented, the call does nothing, and its completion does not run either.
    a->dismissViewControllerAnimated(false, [&] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST_F(ControllerTest, TabsSwitchThroughTheDelegateAndHideForPushedScreens)
{
    auto a = screen("A"), b = screen("B"), pushed = screen("P");
    auto second = std::make_shared<NavigationController>(b);
    // The tab item tags 1000 and 1001 carry over to the tab bar's buttons.
    a->tabBarItem.title = QStringLiteral("首页");
    a->tabBarItem.tag = 1000;
    second->tabBarItem.title = QStringLiteral("我的");
    second->tabBarItem.tag = 1001;
    auto tabs = std::make_shared<TabBarController>();
    // Only the first tab's screen loads when the tabs appear; B loads when its tab is first
    // chosen.
    tabs->setViewControllers({a, second});
    auto watcher = std::make_shared<TabWatcher>(log);
    tabs->setDelegate(watcher);
    window->setRootViewController(tabs);
    EXPECT_EQ(taken(), (Log{"A.load", "A.willAppear", "A.didAppear"}));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(tabs->view()->subviews().front(), tabs->contentView()) << "the content area comes first";
    // The content area fills the window above the tab bar, 480 − TabBar::kHeight points high.
    EXPECT_EQ(tabs->contentView()->frame(), (Rect{{0, 0}, {320, 480 - ui::TabBar::kHeight}}));
    ASSERT_EQ(tabs->tabBar()->buttons().size(), 2u);
    EXPECT_EQ(tabs->tabBar()->buttons()[1]->tag(), 1001);

    // Taps the tab bar button at index i.
    auto tapTab = [&](int i) { fingers->tap(*tabs->tabBar()->buttons()[size_t(i)]); };
    watcher->allow = false;
    // A refused switch logs only the question and keeps tab 0 selected.
    tapTab(1);
    EXPECT_EQ(taken(), Log{"tab.should"});
    EXPECT_EQ(tabs->selectedIndex(), 0);
    watcher->allow = true;
    // An allowed switch asks first, then runs the appearance calls, and reports didSelect last
    // with the new index.
    tapTab(1);
    EXPECT_EQ(taken(), (Log{"tab.should", "B.load", "A.willDisappear", "B.willAppear", "A.didDisappear",
                            "B.didAppear", "tab.did1"}));
    tapTab(1);
    EXPECT_EQ(taken(), (Log{"tab.should", "tab.did1"})) << "tapping the selected tab again is still reported";
    EXPECT_EQ(b->tabBarController(), tabs);

    // After a badge change, updating the items keeps two buttons and leaves tab 1 selected.
    second->tabBarItem.badgeValue = QStringLiteral("3");
    tabs->updateTabBarItems();
    EXPECT_EQ(tabs->tabBar()->buttons().size(), 2u);
    EXPECT_EQ(tabs->tabBar()->selectedIndex(), 1);
    EXPECT_TRUE(tabs->tabBar()->buttons()[1]->isSelected());
    pushed->setTitle(QStringLiteral("详情"));
    pushed->hidesBottomBarWhenPushed = true;
    // A screen with hidesBottomBarWhenPushed hides the tab bar while it is on top. The navigation
    // bar title follows later setTitle calls, and the back button shows because P is not the root.
    second->pushViewController(pushed, false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(second->navigationBar()->titleLabel()->text(), QStringLiteral("详情"));
    pushed->setTitle(QStringLiteral("商品详情"));
    EXPECT_EQ(second->navigationBar()->titleLabel()->text(), QStringLiteral("商品详情"));
    EXPECT_FALSE(second->navigationBar()->backButton()->isHidden());
    // Popping P shows the tab bar again.
    second->popViewControllerAnimated(false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    // A bar the app hid (it draws its own) stays hidden after a pushed screen.
    tabs->tabBar()->setHidden(true);
    second->pushViewController(pushed, false);
    second->popViewControllerAnimated(false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    tabs->tabBar()->setHidden(false);
    taken();

    // Selecting from code runs the appearance calls but skips both delegate calls. Index 7, past
    // the two tabs, is ignored.
    tabs->setSelectedIndex(0);
    EXPECT_EQ(taken(), (Log{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}))
        << "selecting from code leaves the delegate out";
    tabs->setSelectedIndex(7);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // A is on screen, while B and P under the unselected tab unload. P's view is still loaded from
    // its earlier pushes.
    ViewController::sendMemoryWarning();
    EXPECT_EQ(taken(), (Log{"B.unload", "P.unload"})) << "the hidden tab's screens let their views go";
    tabs->setSelectedIndex(1);
    EXPECT_EQ(taken(), (Log{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}))
        << "coming back to the tab loads its screen again";
    // The tab's top controller must be back inside the window after reselecting.
    EXPECT_TRUE(second->topViewController()->viewIfLoaded()->isDescendantOf(window.get()));
}

TEST_F(ControllerTest, TabsUnderAFullScreenCoverComeBackAfterAMemoryWarning)
{
    auto a = screen("A"), cover = screen("M");
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({a});
    window->setRootViewController(tabs);
    // The cover is presented straight from the tab controller, so the tabs and A are out of the
    // window when the memory warning arrives. Whatever unloaded is printed if A does not come
    // back.
    tabs->presentViewController(cover, false);
    taken();
    ViewController::sendMemoryWarning();
    const Log unloaded = taken();
    // After dismissal, the tabs' view must be in the window and A's view loaded again, inside the
    // content view and sized to its bounds.
    cover->dismissViewControllerAnimated(false);
    taken();
    ASSERT_TRUE(tabs->isViewLoaded());
    EXPECT_TRUE(tabs->view()->isDescendantOf(window.get()));
    ASSERT_TRUE(a->isViewLoaded()) << ::testing::PrintToString(unloaded);
    EXPECT_TRUE(a->viewIfLoaded()->isDescendantOf(tabs->contentView().get()));
    EXPECT_EQ(a->viewIfLoaded()->frame(), tabs->contentView()->bounds());
}

TEST_F(ControllerTest, TheBackSwipePopsOrSlidesBack)
{
    auto a = screen("A"), b = screen("B");
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    nav->pushViewController(b, false);
    taken();

    // Not from the edge: nothing.
    fingers->dragBy({100, 200}, {200, 0});
    // A drag starting at x = 100 is not an edge swipe; B gets it as an ordinary touch.
    EXPECT_EQ(taken(), Log{"B.touch"});

    // A short slow swipe: B slides back and the callbacks reverse.
    fingers->dragBy({5, 200}, {80, 0});
    // An 80-point drag from x = 5 stays under half of the 320-point width. The pop begins
    // (B.willDisappear, A.willAppear) and is then undone: the reversed calls run, B stays on top
    // at full frame and A's view is removed again.
    EXPECT_EQ(taken(), (Log{"B.touch", "B.willDisappear", "A.willAppear"}));
    advance(1);
    EXPECT_EQ(taken(), (Log{"A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->view()->frame(), window->bounds());
    EXPECT_EQ(a->view()->superview(), nullptr);

    // Past half way: it pops.
    fingers->dragBy({5, 200}, {200, 0});
    // A 200-point drag passes 160, so B is popped and loses its parent.
    advance(1);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(taken(), (Log{"B.touch", "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(b->parentViewController(), nullptr);

    // At the root, or when disabled, the edge swipe does nothing.
    fingers->dragBy({5, 200}, {200, 0});
    nav->pushViewController(b, false);
    // With the recognizer disabled, the same 200-point swipe over B leaves B on top.
    nav->interactivePopGestureRecognizer()->setEnabled(false);
    taken();
    fingers->dragBy({5, 200}, {200, 0});
    advance(1);
    EXPECT_EQ(nav->topViewController(), b);
}

// A controller that leaves (popped, swiped back, dismissed, replaced) is
// gone once its transition has ended: nothing the transition left behind
// holds it or its views.
TEST_F(ControllerTest, ControllersThatLeaveAreDestroyedWithTheirViews)
{
    using Route = std::function<void(NavigationController&, const std::shared_ptr<Screen>&)>;
    // Each route takes b off the stack or off the screen in a different way: with and without
    // animation, during or after a slide, through a swipe, a partial swipe, replacement and
    // dismissal.
    const std::vector<std::pair<const char*, Route>> routes = {
        {"animated push and pop",
         [](NavigationController& nav, const std::shared_ptr<Screen>& b) {
             nav.pushViewController(b, true);
             nav.popViewControllerAnimated(true);
         }},
        {"push, pop once the slide ended",
         [this](NavigationController& nav, const std::shared_ptr<Screen>& b) {
             nav.pushViewController(b, true);
             advance(1);
             nav.popViewControllerAnimated(true);
         }},
        {"without animation",
         [](NavigationController& nav, const std::shared_ptr<Screen>& b) {
             nav.pushViewController(b, false);
             nav.popViewControllerAnimated(false);
         }},
        {"swiped back",
         [this](NavigationController& nav, const std::shared_ptr<Screen>& b) {
             nav.pushViewController(b, false);
             fingers->dragBy({5, 200}, {200, 0});
         }},
        {"a swipe that slides back, then a pop",
         [this](NavigationController& nav, const std::shared_ptr<Screen>& b) {
             nav.pushViewController(b, false);
             fingers->dragBy({5, 200}, {40, 0});
             advance(1);
             nav.popViewControllerAnimated(true);
         }},
        {"replaced in the stack",
         [this](NavigationController& nav, const std::shared_ptr<Screen>& b) {
             nav.pushViewController(b, true);
             advance(1);
             nav.setViewControllers({nav.viewControllers().front(), screen("C")}, true);
         }},
        {"presented and dismissed",
         [this](NavigationController& nav, const std::shared_ptr<Screen>& b) {
             // The completions hold b strongly, so b can only expire if each completion is
             // released after it has run.
             nav.presentViewController(b, true, [b] { (void)b; });
             advance(1);
             b->dismissViewControllerAnimated(true, [b] { (void)b; });
         }},
    };
    for (const auto& [name, route] : routes) {
        SCOPED_TRACE(name);
        // A fresh stack for each route, so nothing one route left behind can keep another route's
        // screen alive.
        auto nav = std::make_shared<NavigationController>(screen("A"));
        window->setRootViewController(nav);
        std::weak_ptr<Screen> gone;
        std::weak_ptr<View> goneView, goneChild;
        {
            // b and its child are built in an inner scope, so after route returns the case keeps
            // only weak pointers to them.
            auto b = screen("B");
            auto child = std::make_shared<View>(Rect{{10, 10}, {50, 50}});
            b->view()->addSubview(child);
            gone = b, goneView = b->view(), goneChild = child;
            route(*nav, b);
        }
        // One second outlasts every transition; after it, b, its view and the child must all be
        // gone.
        advance(1);
        EXPECT_TRUE(gone.expired());
        EXPECT_TRUE(goneView.expired());
        EXPECT_TRUE(goneChild.expired());
        std::weak_ptr<NavigationController> weakNav = nav;
        // Replacing the window's root and dropping the last strong pointer must free the stack as
        // well.
        window->setRootViewController(screen("root"));
        nav.reset();
        advance(1);
        EXPECT_TRUE(weakNav.expired()) << "the stack itself, once out of the window";
    }

    // Alerts and action sheets, tapped away, go too.
    std::weak_ptr<ui::AlertView> goneAlert;
    std::weak_ptr<ui::ActionSheet> goneSheet;
    {
        // The alert has a cancel button and one other; button 1 is tapped once the alert is up.
        // Both the alert and the sheet are built with empty weak delegates.
        auto alert = std::make_shared<ui::AlertView>("title", "message", std::weak_ptr<ui::AlertViewDelegate>{},
                                                     "cancel", QStringList{"ok"});
        alert->show();
        advance(1);
        fingers->tap(ui::TouchSimulator::centerOf(*alert->buttonAtIndex(1)));
        auto sheet = std::make_shared<ui::ActionSheet>("title", std::weak_ptr<ui::ActionSheetDelegate>{}, "cancel");
        sheet->showInView(*window);
        goneAlert = alert, goneSheet = sheet;
    }
    advance(1);
    // The sheet must outlive the inner scope while it is shown. Tapping its button 0 and waiting a
    // second must then release both the sheet and the alert.
    ASSERT_NE(goneSheet.lock(), nullptr) << "shown until tapped";
    fingers->tap(ui::TouchSimulator::centerOf(*goneSheet.lock()->buttonAtIndex(0)));
    advance(1);
    EXPECT_TRUE(goneAlert.expired());
    EXPECT_TRUE(goneSheet.expired());
}

} // namespace
