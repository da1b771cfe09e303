/*
 * Checks the app's launch: which root screen it picks from the stored account state, and what it
 * sends before any reply. It also covers the order in which the window, root and launch image are
 * put up, and the unread-count poll, which must never run more than one timer. Other tests check
 * how modal screens stack over the top-most presented one, and how the launch image's
 * advertisement and new-version tip time their fade-in, withdrawal and taps. The last test checks
 * that termination saves the account store and runs the registered handlers. Most tests sign in
 * first and then drive time with `advance` or drain work with `runUntilIdle`.
 */
#include "tests/app/app_test_support.h"

#include "app/PlaceholderScreen.h"
#include "app/StartupView.h"
#include "app/TransitionViewController.h"

#include "core/StartupContentData.h"
#include "platform/base/lifecycle.h"
#include "platform/base/timer.h"
#include "platform/views/touch_simulator.h"

#include <optional>

namespace {

using apptest::AppTest;

// The three root screens a launch can end on.
enum class Root { MainTabBar, Login, Waiting };

class StartupTest : public AppTest {
protected:
    // Classifies the root by trying the tab bar first, then the transition screen. Anything else
    // is counted as Login, after checking that it is a placeholder with the log-in title. A wrong
    // root therefore fails an expectation here, while still returning Login.
    Root rootKind() const
    {
        auto screen = rootScreen();
        if (std::dynamic_pointer_cast<MainTabViewController>(screen))
            return Root::MainTabBar;
        if (auto transition = std::dynamic_pointer_cast<TransitionViewController>(screen)) {
            EXPECT_EQ(transition->transitionType(), TransitionViewController::Waiting);
            return Root::Waiting;
        }
        auto placeholder = std::dynamic_pointer_cast<PlaceholderScreen>(screen);
        EXPECT_TRUE(placeholder) << "unexpected root";
        if (placeholder)
            EXPECT_EQ(placeholder->placeholderTitle(), QStringLiteral("登录"));
        return Root::Login;
    }
};

TEST_F(StartupTest, RootFollowsTheAccountStateOnTheDevice)
{
    struct Case {
        const char* name;
        bool userId;
        bool anonymousHappened;
        // An empty optional leaves the failure key unset, which is not the same as storing false.
        // Compare the cases "clean device" and "failure stored as false".
        std::optional<bool> anonymousFailed;
        Root root;
        QStringList sentAtLaunch;
        bool pollRuns;
    } cases[] = {
        {"signed in", true, true, std::nullopt, Root::MainTabBar, {"user.init", "notify.getUnreadCount"}, true},
        {"signed in, failure kept", true, false, true, Root::MainTabBar, {"user.init", "notify.getUnreadCount"}, true},
        {"logged out after an anonymous account", false, true, std::nullopt, Root::Login, {}, false},
        {"logged out, failure kept", false, true, true, Root::Login, {}, false},
        {"clean device", false, false, std::nullopt, Root::Waiting, {"user.register"}, false},
        {"failure stored as false", false, false, false, Root::Waiting, {"user.register"}, false},
        // The root-less start: the waiting screen shows; nothing is sent before the activation.
        {"last registration failed", false, false, true, Root::Waiting, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case re-runs the fixture before writing its own account state, so the launch sees
        // only that case's settings.
        TearDown();
        SetUp();
        auto& defaults = base::UserDefaults::standard();
        if (c.userId)
            signIn();
        if (c.anonymousHappened)
            defaults.setBool(QOVAAppDelegate::kAnonymousHappenedKey, true);
        if (c.anonymousFailed)
            defaults.setBool(QOVAAppDelegate::kAnonymousFailedKey, *c.anonymousFailed);

        // What the launch itself does, before any reply.
        EXPECT_TRUE(app->didFinishLaunchingWithOptions());
        EXPECT_EQ(rootKind(), c.root);
        // This covers only what the launch sends synchronously. A stored registration failure on a
        // clean device sends nothing, where an unset or false one sends the registration.
        EXPECT_EQ(sentMethods(), c.sentAtLaunch);
        // The unread poll runs only when a user is signed in.
        EXPECT_EQ(app->noticeTimer() != nullptr, c.pollRuns);
        EXPECT_EQ(QOVADotNetAPIManager::getLoginSuccess(), c.userId);
        // Draining the replies here keeps them from reaching the next case's tear-down.
        runUntilIdle();
    }
}

TEST_F(StartupTest, LaunchRunsItsStepsInOrder)
{
    signIn();
    app->didFinishLaunchingWithOptions();
    runUntilIdle();

    // The outdated caches were looked at, the window is up with the main tab
    // bar as root, and the launch image (first launch of this version: the
    // tip) was added above the root, not below it.
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey(QStringLiteral("checkCacheV6_0")));
    ASSERT_TRUE(app->window);
    EXPECT_TRUE(app->window->isKeyWindow());
    EXPECT_TRUE(app->window->isVisible());
    ASSERT_TRUE(app->mainTabViewController);
    auto launch = std::dynamic_pointer_cast<StartupView>(app->window->subviews().back());
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->startUpType, StartupView::NewVersionTip);
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey(StartupView::kNewVersionTipKey));
    EXPECT_EQ(app->openAppType, 0);
    EXPECT_TRUE(app->lastApnsUrlString.isNull());
    ASSERT_TRUE(app->memoryTimer());
    EXPECT_TRUE(app->memoryTimer()->isValid());
    // The memory timer must be running with an interval of 5.
    EXPECT_EQ(app->memoryTimer()->interval(), 5);

    // A root installed later goes below the launch image.
    app->runLoginNaviController();
    // The launch image is still the last subview, so a later root does not cover it.
    EXPECT_EQ(app->window->subviews().back(), launch);
}

TEST_F(StartupTest, LogInRootUsesTheAccountScreenWithoutBackButton)
{
    std::vector<std::optional<bool>> asked;
    // The log-in screen factory is replaced so the test can record the back-button argument of
    // each request.
    screens::directory().account.login.fill([&](std::optional<bool> back) {
        asked.push_back(back);
        return std::make_shared<QOVAViewController>();
    });
    base::UserDefaults::standard().setBool(QOVAAppDelegate::kAnonymousHappenedKey, true);
    app->didFinishLaunchingWithOptions();
    runUntilIdle();
    ASSERT_EQ(asked.size(), 1u);
    // As a root, the log-in screen is asked for with false: no back button.
    EXPECT_EQ(asked[0], std::optional<bool>(false));
    EXPECT_EQ(app->window->rootViewController(), app->loginNaviController);
    EXPECT_TRUE(app->loginNaviController->isNavigationBarHidden());
    EXPECT_FALSE(app->mainTabViewController);

    // A second log-in root keeps the stack; the presented form leaves the
    // back button as the screen has it.
    app->runLoginNaviController();
    // Running the log-in root again reuses the existing stack without asking for a new screen.
    EXPECT_EQ(asked.size(), 1u);
    app->presentLoginNavigationController();
    ASSERT_EQ(asked.size(), 2u);
    // The presented form passes no value, leaving the choice to the screen.
    EXPECT_EQ(asked[1], std::nullopt);
}

TEST_F(StartupTest, UnreadPollRunsOneTimerAtATime)
{
    signIn();
    app->didFinishLaunchingWithOptions();
    runUntilIdle();
    EXPECT_EQ(countSent("notify.getUnreadCount"), 1); // asked at once

    // One 60-second interval brings the second poll.
    advance(60);
    EXPECT_EQ(countSent("notify.getUnreadCount"), 2);

    // Starting the main tab bar again restarts the poll, asks at once and
    // sends the start-up call again, but makes no second tab bar.
    auto tabs = app->mainTabViewController;
    app->runMainTabViewController();
    runUntilIdle();
    EXPECT_EQ(app->mainTabViewController, tabs);
    EXPECT_EQ(countSent("notify.getUnreadCount"), 3);
    // Re-running the tab bar sends the start-up call again but keeps the same tab bar object.
    EXPECT_EQ(countSent("user.init"), 2);
    app->startUnreadPoll();
    // Counting from the last restart, 60 s gives exactly one more poll, and a further 59 s gives
    // none. Extra timers would have added more than one.
    advance(60);
    EXPECT_EQ(countSent("notify.getUnreadCount"), 4); // one timer, not three
    advance(59);
    EXPECT_EQ(countSent("notify.getUnreadCount"), 4);
    advance(1);
    EXPECT_EQ(countSent("notify.getUnreadCount"), 5);

    // The log-in screen stops it, as root or presented.
    app->presentLoginNavigationController();
    // After 180 s with the log-in screen up, no poll has been sent and the timer is gone.
    advance(180);
    EXPECT_EQ(countSent("notify.getUnreadCount"), 5);
    EXPECT_FALSE(app->noticeTimer());
}

TEST_F(StartupTest, TheLogInGoesOverWhatIsPresentedAndThePollComesBackHoweverItCloses)
{
    auto login = std::make_shared<ui::ViewController>();
    // The factory hands back one fixed controller, so the test can find it in the presented chain.
    screens::directory().account.login.fill([&](std::optional<bool>) { return login; });
    signIn();
    app->didFinishLaunchingWithOptions();
    advance(2);
    auto tabs = app->mainTabViewController;
    ASSERT_TRUE(tabs);

    // Both ways of closing the log-in screen must restart the poll.
    for (const bool withTheChain : {false, true}) {
        SCOPED_TRACE(withTheChain ? "closed with the screens below it" : "closed by itself");
        // A web page is up, with a screen it opened over it.
        auto page = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        app->presentModalNaviWithViewController(page);
        advance(1);
        auto opened = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        app->presentModalNaviWithViewController(opened);
        advance(1);
        ASSERT_EQ(page->presentedViewController(), opened);

        // The log-in screen is wrapped in a navigation stack and goes over `opened`, the top-most
        // presented screen, not over the page.
        app->presentLoginNavigationController();
        advance(1);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(opened->presentedViewController());
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->topViewController(), login);
        EXPECT_TRUE(login->view()->window());
        // While the log-in screen is up, the poll is stopped.
        EXPECT_FALSE(app->noticeTimer());

        const int before = countSent("notify.getUnreadCount");
        if (withTheChain)
            tabs->dismissViewControllerAnimated(true);
        else
            login->dismissViewControllerAnimated(true);
        advance(1);
        EXPECT_TRUE(app->noticeTimer());
        advance(60);
        EXPECT_GT(countSent("notify.getUnreadCount"), before);
        // Closing whatever is still presented lets the next iteration start from the bare tab bar.
        tabs->dismissViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(StartupTest, ModalScreensGoOverTheTopMostPresentedOne)
{
    signIn();
    app->didFinishLaunchingWithOptions();
    advance(2);

    // Nothing is presented while the main tab bar is not up.
    auto stack = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    auto tabs = app->mainTabViewController;
    // Without a tab bar the request is dropped. It is not queued, so nothing appears once the tab
    // bar is restored.
    app->mainTabViewController.reset();
    app->presentModalNaviWithViewController(stack);
    advance(1);
    EXPECT_FALSE(tabs->presentedViewController());
    app->mainTabViewController = tabs;

    // A stack is presented as it is, with its bar hidden.
    app->presentModalNaviWithViewController(stack);
    advance(1);
    EXPECT_EQ(tabs->presentedViewController(), stack);
    EXPECT_TRUE(stack->isNavigationBarHidden());

    // A plain screen is wrapped, and goes over the top-most one.
    auto second = std::make_shared<ui::ViewController>();
    // A plain controller is wrapped in a new stack with a hidden bar and goes over the top-most
    // screen, here `stack`.
    app->presentModalNaviWithViewController(second);
    advance(1);
    auto wrapper = std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->topViewController(), second);
    EXPECT_TRUE(wrapper->isNavigationBarHidden());
    auto third = std::make_shared<ui::ViewController>();
    app->presentModalNaviWithViewController(third);
    advance(1);
    // The third screen lands on the wrapper, which is now the top-most.
    EXPECT_TRUE(wrapper->presentedViewController());
}

TEST_F(StartupTest, LaunchImageShowsAnAvailableAdvertisementForItsDuration)
{
    signIn();
    // With the tip already seen, the advertisement is what the launch image shows.
    base::UserDefaults::standard().setBool(StartupView::kNewVersionTipKey, true);
    auto ad = std::make_shared<StartupImageInfo>();
    ad->image = ui::Image::fromColor(ui::Color::rgb255(200, 100, 100), {10, 10});
    // The advertisement's window spans the present moment, so it counts as available.
    ad->startTime = int(base::now()) - 10;
    ad->endTime = int(base::now()) + 1000;
    ad->duration = 2;
    ad->link = QStringLiteral("qova://subject");
    QOVAGlobalInstance::sharedInstance()->startupImageInfoArray = {ad};
    QStringList opened;
    // The link must be opened from the root and not in a web view.
    screens::directory().appShell.openAppLink.fill([&](const QString& link, bool toRoot, bool inWebView) {
        EXPECT_TRUE(toRoot);
        EXPECT_FALSE(inWebView);
        opened << link;
        return true;
    });

    app->didFinishLaunchingWithOptions();
    runUntilIdle();
    auto launch = std::dynamic_pointer_cast<StartupView>(app->window->subviews().back());
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->startUpType, StartupView::Advertisement);
    EXPECT_FALSE(launch->isUserInteractionEnabled()); // taps count after the fade-in
    // The fade-in takes 0.8 s; only after it do taps count.
    advance(0.8);
    EXPECT_TRUE(launch->isUserInteractionEnabled());
    EXPECT_FALSE(launch->hasWithDraw);
    advance(0.41); // duration 2: the withdrawal starts 0.4 s after the fade-in
    EXPECT_TRUE(launch->hasWithDraw);
    // A tap once the withdrawal has started must not start it again.
    launch->tapStartupView(); // a tap during the withdrawal withdraws nothing twice
    advance(1);
    EXPECT_FALSE(launch->superview());
    // The advertisement's link is opened exactly once.
    EXPECT_EQ(opened, QStringList{QStringLiteral("qova://subject")});
}

TEST_F(StartupTest, NewVersionTipStaysUntilTappedAfterItsFadeIn)
{
    signIn();
    app->didFinishLaunchingWithOptions();
    runUntilIdle();
    auto launch = std::dynamic_pointer_cast<StartupView>(app->window->subviews().back());
    ASSERT_TRUE(launch);
    auto rootView = app->window->rootViewController()->view();
    ui::TouchSimulator fingers(app->window);
    // This tap falls in the fade-in and is ignored.
    fingers.tap(*launch); // during the fade-in: nothing
    advance(0.8);
    EXPECT_FALSE(launch->hasWithDraw);
    // The root view stays hidden behind the tip until the tip goes.
    EXPECT_EQ(rootView->alpha(), 0);
    advance(600); // never withdrawn by time
    EXPECT_TRUE(launch->superview());

    // A tap after the fade-in starts the withdrawal at once. After 0.8 s the tip is gone and the
    // root is fully visible.
    fingers.tap(*launch);
    EXPECT_TRUE(launch->hasWithDraw);
    advance(0.8);
    EXPECT_FALSE(launch->superview());
    EXPECT_EQ(rootView->alpha(), 1);
}

TEST_F(StartupTest, TerminationSavesTheStoreAndRunsTheHandlers)
{
    signIn();
    app->didFinishLaunchingWithOptions();
    runUntilIdle();
    int handlerRuns = 0;
    // A handler registered after launch must still run once at termination.
    base::addTerminationHandler([&] { ++handlerRuns; });
    QOVAAccountStore::defaultStore()->userInfo()->userNickname = QStringLiteral("小雨");
    app->applicationWillTerminate();
    EXPECT_EQ(handlerRuns, 1);
    // The store saved for user 500 carries the nickname changed after launch, so termination saved
    // the in-memory record.
    auto saved = QOVAInMemoryAccountStore::savedUserInfo(500);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->userNickname, QStringLiteral("小雨"));
}

} // namespace
