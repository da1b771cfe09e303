/*
 * Tests the shared screen base class QOVAViewController inside the app's two-level layout: a
 * window whose outer navigation stack holds a tab bar, and whose tab holds a stack of its own. The
 * BaseScreenTest fixture builds that layout. Each test advances the main loop so every push, pop
 * and presentation finishes before its expectations run. Teardown clears the screen directory so
 * makers filled by one test cannot open pages in the next. The Screen helper adds a bar and a
 * scroll list so navigation, the home button and offset restoring can be checked, while
 * TouchScreen with SystemVersionTest covers touch forwarding and the back swipe under different
 * reported system versions.
 */
#include "ui/QOVAViewController.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "core/QOVAGlobalInstance.h"
#include "platform/views/button.h"
#include "platform/views/image.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/scroll_view.h"
#include "platform/views/tab_bar_controller.h"
#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A screen with a bar; it may ask for a push while its view loads.
class Screen : public QOVAViewController {
public:
    // pageId is what the base reports as the current page once the screen appears, as the first
    // test checks with 7 and 9.
    explicit Screen(int id = 0) { pageId = id; }
    void viewDidLoad() override
    {
        QOVAViewController::viewDidLoad();
        // The bar's delegate is the screen itself, so taps on the bar's back and home buttons
        // reach this screen's pops.
        bar = NaviBarView::create(1, 0);
        bar->delegate = std::static_pointer_cast<QOVAViewController>(shared_from_this());
        view()->addSubview(bar);
        // Sits below the bar's 66-point strip; the 3000-point content lets offsets such as 120 or
        // 300 be set and read back.
        list = std::make_shared<ui::ScrollView>(ui::Rect{{0, 66}, {375, 600}});
        list->setContentSize({375, 3000});
        view()->addSubview(list);
        // Handing the list to mainScrollView is what lets the base save its offset when a memory
        // warning unloads the view and restore it on the rebuilt list.
        mainScrollView = list;
        // Asking for a push from inside viewDidLoad, while this screen is still sliding in,
        // exercises the deferred push that waits for the appear transition.
        if (pushOnLoad)
            pushViewController(pushOnLoad, false);
    }
    std::shared_ptr<NaviBarView> bar;
    std::shared_ptr<ui::ScrollView> list;
    // Null unless a test sets it; when set, the screen pushes it as soon as its view loads.
    std::shared_ptr<ui::ViewController> pushOnLoad;
};

class BaseScreenTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // Sized as a 375 by 667 phone screen; makeKeyAndVisible puts the stacks on view so screens
        // actually appear.
        window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
        window->makeKeyAndVisible();
        // The app's two levels: an outer stack holding the tab bar, a stack per tab.
        tabRoot = std::make_shared<Screen>(7);
        // tabRoot, page 7, is the root of the tab's own stack, yet screens it pushes go on the
        // outer stack, which is why later tests check outer rather than inner.
        inner = std::make_shared<ui::NavigationController>(tabRoot);
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({inner});
        outer = std::make_shared<ui::NavigationController>(tabs);
        // The outer stack shows no bar of its own; each Screen draws its NaviBarView instead.
        outer->setNavigationBarHidden(true);
        window->setRootViewController(outer);
        // One second lets the first appearance finish, so tabRoot has reported page 7 and set
        // isFinishedTransitions before any test runs.
        advance(1);
    }
    void TearDown() override
    {
        // Clears the makers tests fill into the screen directory, so a filled slot does not open
        // pages in a later test.
        screens::resetDirectory();
        MainLoopTest::TearDown();
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Screen> tabRoot;
    std::shared_ptr<ui::NavigationController> inner;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> outer;
};

TEST_F(BaseScreenTest, TabScreensPushOntoTheOuterStackAndReportTheirPage)
{
    // tabNavigationController gives the outer stack even from the tab's root, which lives in the
    // inner one.
    EXPECT_EQ(tabRoot->tabNavigationController(), outer);
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->currentPageId, 7);
    EXPECT_TRUE(tabRoot->isFinishedTransitions);
    EXPECT_EQ(tabRoot->view()->backgroundColor(), ui::Color::rgb255(250, 250, 250));

    auto next = std::make_shared<Screen>(9);
    tabRoot->pushViewController(next, false); // still animated
    EXPECT_TRUE(outer->isTransitioning());
    advance(1);
    EXPECT_EQ(outer->topViewController(), next);
    EXPECT_EQ(next->tabNavigationController(), outer);
    // Page 9 is reported once next has appeared, replacing tabRoot's 7.
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->currentPageId, 9);

    // The bar's left button pops the screen, leaving the tab bar on top of the outer stack.
    next->bar->leftButton->sendActions(ui::ControlEvent::TouchUpInside);
    advance(1);
    EXPECT_EQ(outer->topViewController(), tabs);
}

TEST_F(BaseScreenTest, PushAskedWhileLoadingWaitsForTheAppearTransition)
{
    auto third = std::make_shared<Screen>(3);
    auto second = std::make_shared<Screen>(2);
    second->pushOnLoad = third;
    // second loads its view during this animated push and asks for third from viewDidLoad.
    tabRoot->pushViewController(second, true);
    advance(0.1);
    // The second screen is still sliding in: the third waits.
    EXPECT_EQ(outer->topViewController(), second);
    EXPECT_FALSE(second->isFinishedTransitions);
    // Once the slide-in completes the deferred push goes through, leaving tabs, second and third
    // on the outer stack.
    advance(2);
    EXPECT_EQ(outer->topViewController(), third);
    EXPECT_EQ(outer->viewControllers().size(), 3u);
}

TEST_F(BaseScreenTest, PushFromAScreenThatNeverAppearsIsDroppedAfterTheBound)
{
    auto offstage = std::make_shared<Screen>();
    inner->pushViewController(offstage, false);
    advance(1);
    offstage->isFinishedTransitions = false; // as if its appearance were cut short
    std::weak_ptr<Screen> pushed;
    {
        // After this block only the test's weak pointer refers to target, so whether it is still
        // alive shows whether the pending push still holds it.
        auto target = std::make_shared<Screen>();
        pushed = target;
        offstage->pushViewController(target, true);
    }
    // Half a 0.1-second step short of kMaxPushRetries steps, the push is still pending and keeps
    // target alive.
    advance(QOVAViewController::kMaxPushRetries * 0.1 - 0.05);
    EXPECT_FALSE(pushed.expired()); // kept alive while it waits
    // Past the bound the push is given up: the target is released and no retry is left queued on
    // the main loop.
    advance(0.2);
    EXPECT_TRUE(pushed.expired());
    EXPECT_EQ(loop().pendingCount(), 0u);
}

TEST_F(BaseScreenTest, HomeButtonShowsFromDepthFiveUntilATabRootAppears)
{
    std::vector<std::shared_ptr<Screen>> screens;
    auto top = std::static_pointer_cast<QOVAViewController>(tabRoot);
    for (int i = 0; i < 4; ++i) { // outer stack: tabs + 4 screens = 5
        auto s = std::make_shared<Screen>();
        top->pushViewController(s, true);
        advance(1);
        screens.push_back(s);
        top = s;
    }
    // Five entries on the outer stack show the home button and set the shared
    // shouldShowNaviHomeButton flag.
    EXPECT_FALSE(screens[3]->bar->homeButton->isHidden());
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->shouldShowNaviHomeButton);
    screens[3]->popViewControllerAnimated(true);
    advance(1);
    EXPECT_FALSE(screens[2]->bar->homeButton->isHidden()); // depth 4 keeps it
    // and its title stands clear of it.
    EXPECT_GE(screens[2]->bar->titleLabel->frame().minX(), screens[2]->bar->homeButton->frame().maxX());

    // Home: back to the first screen of the stack.
    screens[2]->bar->homeButton->sendActions(ui::ControlEvent::TouchUpInside);
    advance(1);
    // Home pops the whole outer stack back to the tab bar; its root then reports depth 1 and
    // clears the flag.
    EXPECT_EQ(outer->topViewController(), tabs);
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->shouldShowNaviHomeButton); // tab root at depth 1
    auto again = std::make_shared<Screen>();
    tabRoot->pushViewController(again, true);
    advance(1);
    // A fresh push at depth 2 hides the button, and the title goes back to its usual kTitleInset.
    EXPECT_TRUE(again->bar->homeButton->isHidden());
    EXPECT_DOUBLE_EQ(again->bar->titleLabel->frame().minX(), NaviBarView::kTitleInset);
}

TEST_F(BaseScreenTest, ListOffsetSurvivesAMemoryWarningOnce)
{
    auto listScreen = std::make_shared<Screen>();
    tabRoot->pushViewController(listScreen, true);
    advance(1);
    auto covered = std::make_shared<Screen>();
    // Covering listScreen first means the memory warning hits a screen that is not on view.
    listScreen->pushViewController(covered, true);
    advance(1);
    listScreen->list->setContentOffset({0, 120});
    std::weak_ptr<ui::ScrollView> oldList = listScreen->list;
    // The warning unloads the view and keeps the list's offset, 120, in
    // lastScrollOffsetWhenPushed.
    listScreen->didReceiveMemoryWarning();
    EXPECT_FALSE(listScreen->isViewLoaded());
    EXPECT_EQ(listScreen->lastScrollOffsetWhenPushed.y, 120);
    // Uncovering rebuilds the view with a new list that gets 120 back; the saved value is then
    // reset to 0, so it is applied only once.
    covered->popViewControllerAnimated(true);
    advance(1);
    ASSERT_TRUE(listScreen->isViewLoaded());
    EXPECT_NE(listScreen->list, oldList.lock());
    EXPECT_EQ(listScreen->list->contentOffset().y, 120);
    EXPECT_EQ(listScreen->lastScrollOffsetWhenPushed.y, 0);

    // With no warning the list is never rebuilt, so 300 stays put by itself.
    listScreen->list->setContentOffset({0, 300});
    auto another = std::make_shared<Screen>();
    listScreen->pushViewController(another, true);
    advance(1);
    another->popViewControllerAnimated(true);
    advance(1);
    EXPECT_EQ(listScreen->list->contentOffset().y, 300); // where the user left it
}

TEST_F(BaseScreenTest, UserTapsOpenThePageOfTheirType)
{
    // Each case pairs a uid and user type with the page kind userPageKindFor should pick, nullopt
    // meaning no page.
    struct Case {
        qint64 uid;
        int type;
        std::optional<UserPageKind> kind;
    } cases[] = {
        {1000000001, 16, std::nullopt}, {1000000000, 1, std::nullopt}, {0, 2, std::nullopt},
        {5, 16, UserPageKind::Shopkeeper}, {5, 4, UserPageKind::Star}, {5, 2, UserPageKind::Star},
        {5, 8, UserPageKind::BrandStar}, {5, 3, UserPageKind::Diary}, {5, 17, UserPageKind::Diary},
        {5, -1, UserPageKind::Diary},
    };
    // Per the table, the two large uids and uid 0 get no page; otherwise type 16 opens the
    // shopkeeper page, 2 and 4 the star page, 8 the brand star page, and 3, 17 and -1 the diary.
    for (const auto& c : cases)
        EXPECT_EQ(userPageKindFor(c.uid, c.type), c.kind) << c.uid << " " << c.type;

    tabRoot->goUserDetailWithUid(5, 16); // no maker installed: nothing opens
    advance(1);
    EXPECT_EQ(outer->viewControllers().size(), 1u);

    // Each kind asks its own slot of the directory.
    std::vector<std::tuple<UserPageKind, qint64, int>> asked;
    // The slots are filled in place on the shared directory, which TearDown resets.
    auto& pages = screens::directory();
    // The shopkeeper and diary makers receive only a uid, so the type recorded for them is fixed
    // by the test.
    pages.profile.shopkeeperProfile.fill([&](qint64 uid) {
        asked.emplace_back(UserPageKind::Shopkeeper, uid, 16);
        return std::make_shared<Screen>();
    });
    pages.content.star.fill([&](qint64 uid, int type) {
        asked.emplace_back(UserPageKind::Star, uid, type);
        return std::make_shared<Screen>();
    });
    pages.content.brandStar.fill([&](qint64 uid, int type) {
        asked.emplace_back(UserPageKind::BrandStar, uid, type);
        return std::make_shared<Screen>();
    });
    pages.profile.diary.fill([&](qint64 uid) {
        asked.emplace_back(UserPageKind::Diary, uid, 1);
        return std::make_shared<Screen>();
    });
    // Type 8 must reach only the brand star maker, with uid and type passed through unchanged.
    tabRoot->goUserDetailWithUid(5, 8);
    advance(1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_tuple(UserPageKind::BrandStar, qint64(5), 8));
    EXPECT_EQ(outer->viewControllers().size(), 2u);
    // The opened user page is pushed with hidesBottomBarWhenPushed set, so the tab bar is hidden
    // under it.
    EXPECT_TRUE(outer->topViewController()->hidesBottomBarWhenPushed);
}

TEST_F(BaseScreenTest, AvatarTapsOpenTheUserPage)
{
    std::vector<qint64> opened;
    screens::directory().profile.shopkeeperProfile.fill([&](qint64 uid) {
        opened.push_back(uid);
        return std::make_shared<Screen>();
    });
    auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{100, 100}, {40, 40}});
    // With the screen as delegate, tapping an avatar for uid 77 and type 16 ends in the shopkeeper
    // maker and a push on the outer stack.
    avatar->delegate = std::static_pointer_cast<QOVAViewController>(tabRoot);
    tabRoot->view()->addSubview(avatar);
    avatar->uid = 77;
    avatar->userType = 16;
    avatar->tapAvatarView();
    advance(1);
    EXPECT_EQ(opened, (std::vector<qint64>{77}));
    EXPECT_EQ(outer->viewControllers().size(), 2u);
}

TEST_F(BaseScreenTest, TheOutfitPhotoCropComesUpInThePickerWhileItIsThere)
{
    std::shared_ptr<ui::ViewController> crop;
    std::vector<ui::Size> asked;
    std::function<void(const ui::Image&)> pass;
    // The maker records the size it was given, keeps the cut callback and returns whatever crop
    // holds at the time, so each part of the test can change what comes up.
    screens::directory().outfitDetail.selectImage.fill(
        [&](const ui::Image& picture, std::function<void(const ui::Image&)> passCut) {
            asked.push_back(picture.size());
            pass = std::move(passCut);
            return crop;
        });
    // The photo is 1280 by 1600; drawn down to 640 wide at the same 4 to 5 shape it becomes 640 by
    // 800.
    QImage photo(1280, 1600, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const ui::Image picture = ui::Image::fromQImage(photo);
    int cuts = 0;
    const auto countCut = [&](const ui::Image&) { ++cuts; };

    // A picker that is a stack: the crop step goes on it, from a picture
    // redrawn 640 points wide; its cut picture comes back.
    crop = std::make_shared<Screen>();
    auto stackPicker = std::make_shared<ui::NavigationController>(std::make_shared<Screen>());
    tabRoot->presentViewController(stackPicker, false);
    advance(1);
    // With a navigation controller as the picker, the crop screen is pushed onto it.
    showOutfitPhotoCrop(stackPicker, picture, countCut);
    advance(1);
    EXPECT_EQ(stackPicker->topViewController(), crop);
    EXPECT_EQ(asked, (std::vector<ui::Size>{{640, 800}}));
    ASSERT_TRUE(pass);
    // Calling the kept callback forwards a cut picture to countCut exactly once.
    pass(picture);
    EXPECT_EQ(cuts, 1);
    tabRoot->dismissViewControllerAnimated(false);
    advance(1);

    // Any other picker: over the top-most screen it shows, in a stack of its
    // own without a bar.
    crop = std::make_shared<Screen>();
    auto plainPicker = std::make_shared<Screen>();
    auto above = std::make_shared<Screen>();
    tabRoot->presentViewController(plainPicker, false);
    advance(1);
    plainPicker->presentViewController(above, false);
    advance(1);
    // plainPicker is not a stack, so the crop goes over above, the top-most screen presented from
    // it.
    showOutfitPhotoCrop(plainPicker, picture, countCut);
    advance(1);
    auto cropStack = std::dynamic_pointer_cast<ui::NavigationController>(above->presentedViewController());
    ASSERT_TRUE(cropStack);
    EXPECT_EQ(cropStack->topViewController(), crop);
    EXPECT_TRUE(cropStack->isNavigationBarHidden());

    // No crop step, or the picker gone: nothing comes up.
    crop = nullptr;
    // A null crop from the maker brings nothing up; above still presents only the earlier crop
    // stack.
    showOutfitPhotoCrop(plainPicker, picture, countCut);
    advance(1);
    EXPECT_EQ(above->presentedViewController(), cropStack);
    crop = std::make_shared<Screen>();
    std::weak_ptr<ui::ViewController> gone = std::make_shared<Screen>();
    // This picker's only owner is gone by the call, so the weak pointer is expired and the crop is
    // neither pushed nor presented.
    showOutfitPhotoCrop(gone, picture, countCut);
    advance(1);
    EXPECT_FALSE(crop->navigationController());
    EXPECT_FALSE(crop->presentingViewController());
}

TEST_F(BaseScreenTest, WaitingViewIsMadeOnceOverTheView)
{
    // waitingView creates its view on the first call and returns the same one afterwards, added
    // hidden over the screen's view.
    auto waiting = tabRoot->waitingView();
    EXPECT_EQ(tabRoot->waitingView(), waiting);
    EXPECT_EQ(waiting->superview(), tabRoot->view());
    EXPECT_TRUE(waiting->isHidden());
}

} // namespace

#include "platform/device/device_info.h"
#include "platform/views/gesture.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/qt_printers.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"

namespace {

// Picks which touch-forwarding list TouchScreen builds, so every case runs against all three.
enum class ListKind { Scroll, Table, Waterfall };

// A list screen whose list forwards its touches to the screen; the screen
// writes down the touches that reach its own handlers.
class TouchScreen : public QOVAViewController {
public:
    explicit TouchScreen(ListKind kind) : kind_(kind) {}
    void viewDidLoad() override
    {
        QOVAViewController::viewDidLoad();
        const ui::Rect frame{{0, 66}, {375, 600}};
        // Each list forwards its touches to this screen through touchDelegate.
        auto me = std::static_pointer_cast<QOVAViewController>(shared_from_this());
        switch (kind_) {
        case ListKind::Scroll: {
            auto scroll = std::make_shared<TouchAbleScrollView>(frame);
            scroll->touchDelegate = me;
            list = scroll;
            break;
        }
        case ListKind::Table: {
            auto table = std::make_shared<TouchAbleTableView>(frame);
            table->touchDelegate = me;
            list = table;
            break;
        }
        case ListKind::Waterfall: {
            auto waterfall = std::make_shared<TouchAbleCollectionView>(frame);
            waterfall->touchDelegate = me;
            list = waterfall;
            break;
        }
        }
        view()->addSubview(list);
        list->setContentSize({375, 3000});
    }
    using QOVAViewController::touchesBegan;
    using QOVAViewController::touchesCancelled;
    using QOVAViewController::touchesEnded;
    using QOVAViewController::touchesMoved;
    // Overriding one overload of a name hides the base's other overloads of it, so the using
    // declarations above keep the remaining base touch handlers visible.
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { seen << "began"; }
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override
    {
        // Consecutive moves fold into one entry, so a drag reads as a single moved however many
        // events the simulator sends.
        if (seen.isEmpty() || seen.last() != "moved")
            seen << "moved";
    }
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { seen << "ended"; }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { seen << "cancelled"; }
    std::shared_ptr<ui::ScrollView> list;
    // Names of the handlers reached, in order; tests join them with spaces to compare.
    QStringList seen;

private:
    ListKind kind_;
};

// Lets tests pretend to run on a given system version by editing the device info.
class SystemVersionTest : public BaseScreenTest {
protected:
    void useSystem(const char* version)
    {
        device::Info info = device::info();
        // Only systemVersion changes; the rest of the current device info is kept.
        info.systemVersion = QString::fromLatin1(version);
        device::setInfo(info);
    }
    void TearDown() override
    {
        // Restores the default device info so a version set here does not leak into later tests.
        device::setInfo(device::Info());
        BaseScreenTest::TearDown();
    }
};

TEST_F(SystemVersionTest, ForwardedTouchesReachTheScreenAndEveryEndTurnsScrollingOn)
{
    struct Case {
        const char* system;
        bool scrollsWhileTouched;
    } cases[] = {{"8.0", true}, {"7.0", true}, {"6.1", false}};
    for (const Case& c : cases)
    for (const ListKind kind : {ListKind::Scroll, ListKind::Table, ListKind::Waterfall}) {
        SCOPED_TRACE(c.system);
        SCOPED_TRACE(int(kind));
        useSystem(c.system);
        auto screen = std::make_shared<TouchScreen>(kind);
        tabRoot->pushViewController(screen, true);
        advance(1);
        ASSERT_EQ(outer->topViewController(), screen);
        ui::TouchSimulator fingers(window);

        // A touch that stays put and lifts.
        fingers.press(0, {100, 300});
        EXPECT_EQ(screen->list->isScrollEnabled(), c.scrollsWhileTouched);
        fingers.release(0, {100, 300});
        // Lifting the finger turns scrolling back on in every case.
        EXPECT_TRUE(screen->list->isScrollEnabled());
        EXPECT_EQ(screen->seen.join(' ').toStdString(), "began ended");

        // A touch that moves, then is taken away; scrolling was off before it
        // on a later system: the end turns it on all the same.
        screen->seen.clear();
        // Scrolling is switched off by hand first, so the check after the cancel shows that the
        // end itself turns it on.
        screen->list->setScrollEnabled(false);
        fingers.press(0, {100, 300});
        fingers.move(0, {100, 302});
        EXPECT_FALSE(screen->list->isScrollEnabled());
        fingers.cancel(0);
        EXPECT_TRUE(screen->list->isScrollEnabled());
        EXPECT_EQ(screen->seen.join(' ').toStdString(), "began moved cancelled");

        // Popping without animation and advancing leaves tabs on top for the next run.
        screen->popViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(SystemVersionTest, BackSwipeIsOnExactlyWhileTheOuterStackHoldsMoreThanOneScreen)
{
    auto swipe = outer->interactivePopGestureRecognizer();
    ASSERT_TRUE(swipe);
    EXPECT_FALSE(swipe->isEnabled()) << "the tab's root: nothing to go back to";
    auto second = std::make_shared<Screen>();
    tabRoot->pushViewController(second, true);
    advance(1);
    EXPECT_TRUE(swipe->isEnabled());

    // A screen loading its view turns it off until it has appeared.
    auto third = std::make_shared<Screen>();
    // Right after the push, while third is loading, the swipe is already off.
    second->pushViewController(third, true);
    EXPECT_FALSE(swipe->isEnabled());
    advance(1);
    EXPECT_TRUE(swipe->isEnabled());

    // A swipe from the left edge goes back a screen; at the tab's root it is off again.
    ui::TouchSimulator fingers(window);
    // A drag starting 2 points from the left edge acts as the back swipe.
    fingers.drag({2, 300}, {300, 300});
    advance(1);
    EXPECT_EQ(outer->topViewController(), second);
    EXPECT_TRUE(swipe->isEnabled());
    fingers.drag({2, 300}, {300, 300});
    advance(1);
    EXPECT_EQ(outer->topViewController(), tabs);
    EXPECT_FALSE(swipe->isEnabled());

    // Older systems leave the gesture alone.
    useSystem("6.1");
    swipe->setEnabled(true);
    auto old = std::make_shared<Screen>();
    tabRoot->pushViewController(old, true);
    advance(1);
    old->popViewControllerAnimated(true);
    advance(1);
    EXPECT_EQ(outer->topViewController(), tabs);
    EXPECT_TRUE(swipe->isEnabled());
}

} // namespace
