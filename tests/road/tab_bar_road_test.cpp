// The app's tab bar on the road between tabs: a list that slid the bars
// away as it scrolled up does not strand the shopper when another road
// (a link, handed over or tapped in a page) changes the tab: the bar is back
// on screen for the tab now shown and takes taps, and the screen that slid
// it away shows its own bars again when it comes back.

#include "tests/road/road_support.h"

#include "app/AppShellInstall.h"
#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "app/StartupView.h"
#include "outfits/feeds/CategoryListView.h"
#include "outfits/feeds/ImpressHomeViewController.h"
#include "outfits/feeds/OutfitFeedsInstall.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/window.h"
#include "ui/NaviBarView.h"

namespace {

class TabBarRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        base::UserDefaults::standard().setBool(StartupView::kNewVersionTipKey, true); // no launch picture
        installAppShell();
        installOutfitFeeds();
        app = std::make_shared<QOVAAppDelegate>();
        QOVAAppDelegate::setShared(app);
        app->didFinishLaunchingWithOptions();
        settle();
        tabs = app->mainTabViewController;
        ASSERT_TRUE(tabs);
        home = std::dynamic_pointer_cast<ImpressHomeViewController>(tabs->impressViewController);
        ASSERT_TRUE(home);
    }
    void TearDown() override
    {
        if (app && app->window)
            app->window->setRootViewController(nullptr);
        QOVAAppDelegate::setShared(nullptr);
        tabs.reset();
        home.reset();
        app.reset();
        RoadTest::TearDown();
    }

    void tapOnScreen(const ui::View& view)
    {
        ui::TouchSimulator(app->window).tap(view);
        settle();
    }
    // Where the drawn bar's top lies against the screen's bottom edge.
    double barTop() const { return tabs->tabBarBkg->convertRectTo(tabs->tabBarBkg->bounds(), nullptr).origin.y; }
    double navigationBarTop() const { return home->view()->viewWithTag(NaviBarView::kTag)->frame().origin.y; }

    // 搭配 › 分类, dragged up fast: the page slides the bars away.
    void slideBarsAwayOnTheCategoryPage()
    {
        tapOnScreen(*home->view()->viewWithTag(ImpressHomeViewController::kSwitchTagBase + ImpressHomeViewController::Category));
        auto page = home->categoryView();
        ASSERT_TRUE(page);
        const ui::Rect shown = page->convertRectTo(page->bounds(), nullptr);
        ui::TouchSimulator(app->window)
            .dragBy({shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height * 0.7}, {0, -260}, 2000);
        settle();
        ASSERT_TRUE(tabs->isTabBarSlidAway());
        ASSERT_GE(barTop(), device::info().screenHeight) << "the bar is off the screen";
    }

    std::shared_ptr<QOVAAppDelegate> app;
    std::shared_ptr<MainTabViewController> tabs;
    std::shared_ptr<ImpressHomeViewController> home;
};

TEST_F(TabBarRoadTest, ALinkThatChangesTabBringsBackTheBarAListSlidAway)
{
    struct Case {
        const char* link;
        int tab;
    } const cases[] = {{"qova://discovery", 2}, {"qova://shopping", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        tapOnScreen(*tabs->tabTouchAreas[0]);
        ASSERT_EQ(tabs->selectedIndex(), 0);
        slideBarsAwayOnTheCategoryPage();
        if (HasFatalFailure())
            return;

        EXPECT_TRUE(app->openURL(QUrl(QString::fromLatin1(c.link))));
        settle();
        ASSERT_EQ(tabs->selectedIndex(), c.tab);
        EXPECT_FALSE(tabs->isTabBarSlidAway());
        EXPECT_DOUBLE_EQ(barTop(), device::info().screenHeight - MainTabViewController::kBarHeight);

        // The bar takes taps: back to 搭配, whose bars are back too.
        tapOnScreen(*tabs->tabTouchAreas[0]);
        EXPECT_EQ(tabs->selectedIndex(), 0);
        EXPECT_DOUBLE_EQ(navigationBarTop(), 0);
        EXPECT_DOUBLE_EQ(barTop(), device::info().screenHeight - MainTabViewController::kBarHeight);
    }
}

TEST_F(TabBarRoadTest, ATabTapWhileAListStillGlidesSwitchesTheTab)
{
    // 搭配 › 分类, flung up: the list glides on and the bars start sliding
    // away. A tap on a tab where the bar is still seen switches the tab
    // (rather than falling through to the list and only stopping its glide).
    struct Case {
        const char* name;
        double after; // seconds after the lift
        int tab;
    } const cases[] = {{"at once", 0.02, 1}, {"half way out", 0.15, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tapOnScreen(*tabs->tabTouchAreas[0]);
        ASSERT_EQ(tabs->selectedIndex(), 0);
        tapOnScreen(*home->view()->viewWithTag(ImpressHomeViewController::kSwitchTagBase + ImpressHomeViewController::Category));
        auto page = home->categoryView();
        ASSERT_TRUE(page);
        page->setContentOffset({0, 0});
        settle();
        const ui::Rect shown = page->convertRectTo(page->bounds(), nullptr);
        ui::TouchSimulator fingers(app->window);
        fingers.dragBy({shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height * 0.7}, {0, -200}, 2000);
        advance(c.after);
        ASSERT_TRUE(page->isDecelerating());
        ASSERT_TRUE(tabs->isTabBarSlidAway()) << "the fling slides the bars away";
        // Where the bar is seen now: still over the screen's lower edge.
        const ui::Rect bar = tabs->tabBarBkg->presentationFrame();
        ASSERT_LT(bar.minY() + 10, device::info().screenHeight);
        const ui::Rect area = tabs->tabTouchAreas[size_t(c.tab)]->frame();

        fingers.tap({bar.minX() + area.midX(), bar.minY() + 5});
        EXPECT_EQ(tabs->selectedIndex(), c.tab) << "the first tap switches the tab";
        settle();
        EXPECT_EQ(tabs->selectedIndex(), c.tab);
        EXPECT_FALSE(tabs->isTabBarSlidAway()) << "the new tab shows the bar";
    }
}

} // namespace
