// The my tab's one-time cart tip in the app's own window: it lies over the
// tab while the tab shows and goes with it.

#include "tests/app/social_test_support.h"

#include "profile/HomePageViewController.h"
#include "profile/ProfileInstall.h"

#include "app/MainTabViewController.h"
#include "api/QOVADotNetAPIManager.h"
#include "platform/base/notification_center.h"
#include "platform/views/alert_view.h"
#include "platform/views/navigation_controller.h"

namespace {

class CartTipTest : public apptest::SocialTest {
protected:
    void SetUp() override
    {
        SocialTest::SetUp();
        installProfile();
        // The key is cleared before launch, so the my tab finds the tip not yet shown.
        base::UserDefaults::standard().setBool(HomePageViewController::kTipKey, false);
        launchSignedIn();
    }
    void TearDown() override
    {
        // Setting the key back to true after the test keeps the tip from showing in tests that run
        // after this one.
        base::UserDefaults::standard().setBool(HomePageViewController::kTipKey, true);
        SocialTest::TearDown();
    }
    // The my tab, shown.
    std::shared_ptr<HomePageViewController> showMyTab()
    {
        auto tabs = app->mainTabViewController;
        if (!tabs)
            return nullptr;
        // Index 3 is the my tab. The tab's own screen is the root of its navigation stack, and
        // this returns null when there are no tabs or a cast fails.
        tabs->setSelectedIndex(3);
        advance(1);
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(3));
        return stack ? std::dynamic_pointer_cast<HomePageViewController>(stack->viewControllers().front()) : nullptr;
    }
    bool onWindow(const std::weak_ptr<ui::View>& tip) const
    {
        // The tip is held weakly so the test does not keep it alive. It counts as on the window
        // only while it still exists and sits in the app's window.
        auto view = tip.lock();
        return view && view->window() == app->window;
    }
};

TEST_F(CartTipTest, TheTipGoesWithTheTab)
{
    struct Case {
        const char* name;
        std::function<void(HomePageViewController&)> leave;
    };
    const Case cases[] = {
        {"the session expired", [](HomePageViewController& tab) {
             // The expired-session case posts the notification, then presses button 0 of the alert
             // the tab raises in answer.
             base::NotificationCenter::defaultCenter().post(QStringLiteral("SESSION_WRONG"));
             ASSERT_TRUE(tab.sessionAlert());
             tab.clickedButtonAtIndex(*tab.sessionAlert(), 0);
         }},
        {"signed out", [this](HomePageViewController&) {
             QOVADotNetAPIManager::logoutWithBlock({});
             app->runLoginNaviController();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended at the log-in with no tabs, so each case after it signs in and
        // rebuilds the tabs before looking for the tip.
        if (!app->mainTabViewController) {
            signIn();
            app->runMainTabViewController();
            advance(1);
        }
        auto tab = showMyTab();
        ASSERT_TRUE(tab);
        std::weak_ptr<ui::View> tip = tab->tipView();
        ASSERT_TRUE(onWindow(tip)) << "the tip shows over the my tab";
        c.leave(*tab);
        // Dropping the test's strong hold on the tab means only the app's own references can keep
        // the tab, and so its tip, alive.
        tab.reset();
        advance(1);
        // After either way out, the tabs are gone and the tip must have left the window with them.
        EXPECT_FALSE(app->mainTabViewController);
        EXPECT_FALSE(onWindow(tip)) << "no tip over the log-in";
    }
}

} // namespace
