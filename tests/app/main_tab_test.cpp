/*
 * Drives the main tab bar through the app's real launch path and checks its tab screens, tab
 * switching, badges, discovery menu, photo publishing and where pushes land. Each test first calls
 * launchSignedIn. It fills the outfit home slot of the screen directory, signs in, launches and
 * advances one tick, then caches the MainTabViewController; the other helpers rely on that cached
 * pointer. Screens the app would open are replaced by filling directory slots with lambdas that
 * record what was asked and return bare controllers, so assertions read those records. Service
 * replies are steered through the overrides map and counted with countSent.
 */
#include "tests/app/app_test_support.h"

#include "app/DiscoveryViewController.h"
#include "app/PlaceholderScreen.h"
#include "app/StartupView.h"

#include "core/QOVATagData.h"
#include "platform/views/alert_view.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"
#include "ui/TouchAbleTableView.h"

namespace {

using apptest::AppTest;

// A tab's root screen that counts its refreshes.
class RefreshingScreen : public QOVAViewController, public TabRefreshable {
public:
    // Counts calls so a test can tell a refresh of the selected tab from a plain switch to it.
    void refreshView() override { ++refreshes; }
    // Starts at zero for each fresh screen; only refreshView changes it.
    int refreshes = 0;
};

class MainTabTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Set before any test launches the app, so launch already sees the tip as shown.
        base::UserDefaults::standard().setBool(StartupView::kNewVersionTipKey, true); // no launch image
    }

    // Launches signed in with the outfit home filled by a recording screen.
    void launchSignedIn()
    {
        // The screen is created before the slot is filled, and the lambda returns this member. The
        // tab bar therefore holds the very instance the tests compare against.
        outfitHome = std::make_shared<RefreshingScreen>();
        // Must be filled before didFinishLaunchingWithOptions builds the tabs, or the outfit tab
        // would get some other screen.
        screens::directory().outfitFeeds.impressHome.fill([this] { return outfitHome; });
        signIn();
        app->didFinishLaunchingWithOptions();
        // One tick lets the work queued by launch finish before the tab controller is read.
        advance(1);
        tabs = app->mainTabViewController;
        ASSERT_TRUE(tabs);
    }

    void tapTab(int index)
    {
        // The tap goes through the window's hit testing, like a real touch, instead of calling
        // setSelectedIndex. The index must lie in 0..kTabCount-1.
        ui::TouchSimulator fingers(app->window);
        fingers.tap(*tabs->tabTouchAreas[index]);
        advance(1);
    }

    std::shared_ptr<ui::ViewController> tabRoot(int index) const
    {
        // Assumes every tab is wrapped in a NavigationController. front() is the tab's root
        // screen, not whatever is pushed on top of it.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(index));
        return stack->viewControllers().front();
    }

    std::shared_ptr<DiscoveryViewController> discovery() const
    {
        // Tab 2 holds the discovery menu; the cast yields null if another screen sits there, which
        // callers check.
        return std::dynamic_pointer_cast<DiscoveryViewController>(tabRoot(2));
    }

    // Shared with the directory lambda filled in launchSignedIn, so it is the same object the tab
    // bar holds.
    std::shared_ptr<RefreshingScreen> outfitHome;
    // Set by launchSignedIn; every other helper reads it.
    std::shared_ptr<MainTabViewController> tabs;
};

TEST_F(MainTabTest, TabsWithoutTheirScreensShowAnEmptyScreenWithTheirTitle)
{
    launchSignedIn();
    EXPECT_EQ(tabs->impressViewController, outfitHome);
    const QString titles[] = {QStringLiteral("搭配"), QStringLiteral("单品"), QStringLiteral("发现"), QStringLiteral("我的")};
    for (int i = 0; i < MainTabViewController::kTabCount; ++i) {
        // Tags run from 1000 for the first tab to 1003 for the fourth.
        EXPECT_EQ(tabs->viewControllers()[i]->tabBarItem.tag, 1000 + i);
        EXPECT_EQ(tabs->tabBarLabels[i]->text(), titles[i]);
    }
    // Tabs 1 and 3 have no screen filled in the directory, so each gets a PlaceholderScreen titled
    // with its tab's title.
    auto shopping = std::dynamic_pointer_cast<PlaceholderScreen>(tabRoot(1));
    ASSERT_TRUE(shopping);
    EXPECT_EQ(shopping->placeholderTitle(), QStringLiteral("单品"));
    EXPECT_TRUE(discovery());
    auto mine = std::dynamic_pointer_cast<PlaceholderScreen>(tabRoot(3));
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->placeholderTitle(), QStringLiteral("我的"));
    // The stock tab bar is hidden; the tests read the controller's own labels, backgrounds and
    // touch areas instead.
    EXPECT_TRUE(tabs->tabBar()->isHidden());
}

TEST_F(MainTabTest, TappingTheSelectedTabAgainRefreshesItsTopScreen)
{
    launchSignedIn();
    // The outfit tab is selected right after launch.
    EXPECT_EQ(tabs->currentTabIndex(), 0);
    tapTab(0);
    // A tap on the tab that is already selected calls refreshView on its root screen, once.
    EXPECT_EQ(outfitHome->refreshes, 1);

    tapTab(1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(tabs->currentTabIndex(), 1);
    // Only the selected tab shows its background.
    EXPECT_FALSE(tabs->tabItemBgs[1]->isHidden());
    EXPECT_TRUE(tabs->tabItemBgs[0]->isHidden());
    // The selected label takes the highlight colour and the others the plain one.
    EXPECT_EQ(tabs->tabBarLabels[1]->textColor(), ui::Color::rgb255(36, 210, 231));
    EXPECT_EQ(tabs->tabBarLabels[0]->textColor(), ui::Color::rgb255(51, 51, 51));
    tapTab(1); // its screen cannot refresh: nothing happens
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(outfitHome->refreshes, 1);

    tapTab(0);
    EXPECT_EQ(outfitHome->refreshes, 1); // a switch is no refresh
    tapTab(0);
    // The second tap on an already selected tab is a refresh, so the count becomes 2.
    EXPECT_EQ(outfitHome->refreshes, 2);

    // The discovery menu keeps the bar in step when it appears.
    tabs->setSelectedIndex(2);
    // setSelectedIndex skips the touch areas; the tick lets the discovery menu appear, and that
    // appearance moves currentTabIndex.
    advance(1);
    EXPECT_EQ(tabs->currentTabIndex(), 2);
}

TEST_F(MainTabTest, BadgesFollowTheCounts)
{
    launchSignedIn();
    // The badge shows likes plus notices. For example, 3+4 shows "7", 6+4=10 shows "N", and sums
    // of 0 or below (0+0, -3+1) hide it.
    struct Case {
        int likes;
        int notices;
        QString shown; // empty: hidden
    } cases[] = {{3, 4, "7"}, {6, 4, "N"}, {0, 9, "9"}, {0, 0, ""}, {-3, 1, ""}};
    for (const Case& c : cases) {
        // Both counts are set in each round, so a case never sums with a value left over from the
        // previous one.
        tabs->updateBadgeValue(c.likes, false);
        tabs->updateBadgeValue(c.notices, true);
        EXPECT_EQ(tabs->badgeView->isHidden(), c.shown.isEmpty()) << c.likes << "+" << c.notices;
        if (!c.shown.isEmpty())
            EXPECT_EQ(tabs->badgeLabel->text(), c.shown);
    }

    // The start-up reply's unread themes (4) reach the discovery tab's badge
    // and the "主题" row.
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->unreadSubjectCount, 4);
    // Checked right after launch, with no extra update, so the badge was set from the start-up
    // reply itself.
    EXPECT_FALSE(tabs->discoveryBadgeView->isHidden());
    EXPECT_EQ(tabs->discoveryBadgeLabel->text(), QStringLiteral("4"));
    // The same cap applies: 9 shows "9", 10 shows "N" and 0 hides the badge.
    for (auto [count, shown] : {std::pair{9, "9"}, std::pair{10, "N"}, std::pair{0, ""}}) {
        QOVAGlobalInstance::sharedInstance()->unreadSubjectCount = count;
        // No tick follows the post, so the badge is expected to update while the notification is
        // being delivered.
        base::NotificationCenter::defaultCenter().post(QStringLiteral("GET_INIT_SUCCESS"));
        EXPECT_EQ(tabs->discoveryBadgeView->isHidden(), count == 0);
        if (count)
            EXPECT_EQ(tabs->discoveryBadgeLabel->text(), QString::fromUtf8(shown));
    }
}

TEST_F(MainTabTest, UnreadCountsMarkTheDiscoveryMenu)
{
    // The reply sets hasNewBroadcast, which the discovery menu is expected to mark.
    overrides["notify.getUnreadCount"] = net::ScriptedTransport::Reply::withBody(
        R"({"result":0,"msg":"","data":{"count":1,"hasNewFeedbackReply":false,"hasNewBroadcast":true}})");
    int posted = 0;
    // Counts the posts only while the observer is in scope; launch is expected to post exactly
    // once.
    base::ScopedObserver counts(QStringLiteral("GET_UNREAD_NOTIFY_COUNT_SUCCESS"), [&](const base::Notification&) { ++posted; });
    launchSignedIn();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->hasNewBroadcast);

    tapTab(2);
    auto menu = discovery();
    ASSERT_TRUE(menu && menu->isViewLoaded());
    EXPECT_FALSE(menu->unReadShopKeeperTip->isHidden());
    EXPECT_FALSE(menu->notifyImageView->isHidden());
    // The label shows the themes count from the start-up reply (4), not the count in this reply.
    EXPECT_EQ(menu->notifyLabel->text(), QStringLiteral("4"));

    // While their screens are not there, the rows open nothing and the
    // marks stay.
    menu->openEntry(0, 2);
    // Row 2 of section 0 is the broadcasts entry and row 0 the themes entry. Both slots are still
    // empty here.
    menu->openEntry(0, 0);
    EXPECT_FALSE(menu->unReadShopKeeperTip->isHidden());
    EXPECT_FALSE(menu->notifyImageView->isHidden());
    EXPECT_FALSE(tabs->discoveryBadgeView->isHidden());
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->hasNewBroadcast);
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->unreadSubjectCount, 4);

    // Opening the broadcasts clears the dot, opening the themes the count
    // (and the tab's badge); each list is told whether something is new.
    std::vector<bool> broadcastNew, themesNew;
    // The factories take the "is new" flag, and the test records each value it receives.
    screens::directory().community.shopperBroadcast.fill([&](bool isNew) {
        broadcastNew.push_back(isNew);
        return std::make_shared<QOVAViewController>();
    });
    screens::directory().content.subject.fill([&](bool isNew) {
        themesNew.push_back(isNew);
        return std::make_shared<QOVAViewController>();
    });
    menu->openEntry(0, 2);
    menu->openEntry(0, 0);
    // Each list is opened exactly once and told it is new, because the marks were still set when
    // it opened.
    EXPECT_EQ(broadcastNew, std::vector<bool>{true});
    EXPECT_EQ(themesNew, std::vector<bool>{true});
    EXPECT_TRUE(menu->unReadShopKeeperTip->isHidden());
    EXPECT_TRUE(menu->notifyImageView->isHidden());
    EXPECT_TRUE(tabs->discoveryBadgeView->isHidden());
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->hasNewBroadcast);
}

TEST_F(MainTabTest, DiscoveryEntriesOpenTheirScreens)
{
    launchSignedIn();
    tapTab(2);
    auto menu = discovery();
    ASSERT_TRUE(menu);

    // Rows per section and the lines under each group's last row.
    auto& table = *menu->tableView;
    // Sections 1, 3 and 5 are empty spacers; their 30-high headers draw the lines between the
    // groups.
    const int rows[] = {4, 0, 4, 0, 1, 0};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(table.numberOfRowsInSection(s), rows[s]);
    EXPECT_EQ(table.rectForHeaderInSection(1).height(), 30);
    EXPECT_EQ(table.rectForHeaderInSection(0).height(), 0);

    QStringList asked;
    auto& d = screens::directory();
    // Returns a factory that logs the name and yields a bare controller. name points to a string
    // literal, so capturing it by value keeps it valid.
    auto record = [&](const char* name) {
        return [&asked, name] {
            asked << QString::fromUtf8(name);
            return std::make_shared<QOVAViewController>();
        };
    };
    d.outfitFeeds.beautySuitShow.fill(record("晒美搭"));
    d.outfitFeeds.howToDress.fill(record("怎么搭"));
    d.outfitDetail.dressPlanning.fill(record("明天穿什么"));
    d.promotions.shakeShake.fill(record("优惠摇一摇"));
    d.community.interestedPersons.fill(record("找到感兴趣的人"));
    // The custom suit list ignores the tags it is handed and records under the same name.
    d.outfitFeeds.customSuitList.fill([&](const QStringList&) { return record("定制搭配")(); });
    d.outfitFeeds.customSuitTagSelector.fill(record("标签"));
    // The T-stage list is logged as category name plus id, which is the form the first case
    // expects.
    d.content.tStageList.fill([&](const std::shared_ptr<QOVACategoryData>& category) {
        asked << category->categoryName + QString::number(category->categoryId);
        return std::make_shared<QOVAViewController>();
    });

    struct Case {
        int section, row;
        QString asked;
        bool hidesBottomBar;
    } cases[] = {
        {0, 1, "T台秀1003", true}, {0, 3, "晒美搭", false}, {2, 0, "怎么搭", true},
        {2, 1, "明天穿什么", false}, {2, 3, "优惠摇一摇", true}, {4, 0, "找到感兴趣的人", true},
    };
    // Entry screens are pushed on the navigation controller that holds the tab bar, so each case
    // expects exactly two controllers there.
    auto outer = tabs->navigationController();
    for (const Case& c : cases) {
        asked.clear();
        ui::TouchSimulator fingers(app->window);
        // Scrolling and layout make sure the cell is loaded and on screen before it is fetched and
        // tapped.
        table.scrollToRowAtIndexPath(ui::IndexPath::forRow(c.row, c.section), ui::TableViewScrollPosition::Middle, false);
        table.layoutIfNeeded();
        auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(c.row, c.section));
        ASSERT_TRUE(cell);
        fingers.tap(*cell);
        advance(1);
        EXPECT_EQ(asked, QStringList{c.asked});
        ASSERT_EQ(outer->viewControllers().size(), 2u) << c.asked.toStdString();
        // Only some entries hide the bottom bar; the flag is read from the pushed screen.
        EXPECT_EQ(outer->topViewController()->hidesBottomBarWhenPushed, c.hidesBottomBar) << c.asked.toStdString();
        // Popping without animation and ticking leaves only the tab bar on the stack, ready for
        // the next case.
        outer->popViewControllerAnimated(false);
        advance(1);
    }

    // Custom outfits: the service's favourite tags are kept and the list
    // opens; the next time without asking the service.
    asked.clear();
    overrides["user.getFavoriteTags"] = net::ScriptedTransport::Reply::withBody(
        R"({"result":0,"msg":"","data":{"list":{"0":"通勤","1":"约会"}}})");
    // Section 2, row 2 is the custom outfits entry. It is opened directly, so the favourite-tags
    // request decides what comes next.
    menu->openEntry(2, 2);
    advance(1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("定制搭配")});
    // The service's tags are stored in user defaults in the order they were listed.
    EXPECT_EQ(base::UserDefaults::standard().stringArrayForKey(QOVAAppDelegate::kCustomSuitTagsKey),
              (QStringList{QStringLiteral("通勤"), QStringLiteral("约会")}));
    const int sent = countSent("user.getFavoriteTags");
    menu->openEntry(2, 2);
    advance(1);
    // With the tags already stored, the second open sends no request and opens the list again, so
    // asked now has 2 entries.
    EXPECT_EQ(countSent("user.getFavoriteTags"), sent);
    EXPECT_EQ(asked.size(), 2);

    // No tags at the service: the tag picker.
    base::UserDefaults::standard().removeObjectForKey(QOVAAppDelegate::kCustomSuitTagsKey);
    // An empty list from the service, with nothing stored, leads to the tag picker instead of the
    // list.
    overrides["user.getFavoriteTags"] = net::ScriptedTransport::Reply::withBody(R"({"result":0,"msg":"","data":{"list":{}}})");
    asked.clear();
    menu->openEntry(2, 2);
    advance(1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("标签")});
}

TEST_F(MainTabTest, PhotoPublishingNeedsARegisteredAccount)
{
    launchSignedIn();
    int logins = 0;
    // Counts log-in screens requested, whatever flag they are asked with.
    screens::directory().account.login.fill([&](std::optional<bool>) {
        ++logins;
        return std::make_shared<QOVAViewController>();
    });
    std::vector<int> pickers;
    // Records each picker's source; the two callbacks are ignored.
    screens::directory().uiKit.imagePicker.fill([&](int source, auto, auto) {
        pickers.push_back(source);
        return std::make_shared<QOVAViewController>();
    });

    // Without a camera: the library and cancel, none destructive.
    tabs->takePhotoWithSuitFrom(1, 42, QStringLiteral("夏日"));
    auto sheet = ui::ActionSheet::visibleSheet();
    ASSERT_TRUE(sheet);
    // Without a camera the sheet offers only the library and cancel.
    EXPECT_EQ(sheet->numberOfButtons(), 2);
    EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
    // The activity id passed in is kept on the controller for the later steps.
    EXPECT_EQ(tabs->activityId, 42);

    // The anonymous account gets the log-in screen, no picker.
    QOVAAccountStore::defaultStore()->userInfo()->userFlags = 0;
    // Button 0 is the library. userFlags 0 marks the account as anonymous, so the log-in screen is
    // asked for and no picker.
    tabs->clickedButtonAtIndex(*sheet, 0);
    advance(1);
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(pickers.empty());

    // A registered one gets the library.
    app->window->rootViewController()->dismissViewControllerAnimated(false);
    advance(1);
    QOVAAccountStore::defaultStore()->userInfo()->userFlags = UserInfo::Registered;
    // The same sheet is reused; with the Registered flag, button 0 now opens the library picker
    // with source 0.
    tabs->clickedButtonAtIndex(*sheet, 0);
    advance(1);
    EXPECT_EQ(pickers, std::vector<int>{0});
}

TEST_F(MainTabTest, APickedPhotoIsCroppedOverThePickerAndTheFormLandsOnTheOuterStack)
{
    launchSignedIn();
    std::function<void(const ui::Image&)> picked;
    auto picker = std::make_shared<QOVAViewController>();
    // Keeps the picker's done callback so the test can hand back a photo later.
    screens::directory().uiKit.imagePicker.fill([&](int, std::function<void(const ui::Image&)> done, auto) {
        picked = std::move(done);
        return picker;
    });
    std::function<void(const ui::Image&)> passImage;
    auto crop = std::make_shared<QOVAViewController>();
    // Keeps the crop step's callback, which passes the finished image onward.
    screens::directory().outfitDetail.selectImage.fill([&](const ui::Image&, std::function<void(const ui::Image&)> pass) {
        passImage = std::move(pass);
        return crop;
    });
    auto form = std::make_shared<QOVAViewController>();
    // Starts at -2 so that a real call passing 0 can be told apart.
    int suitFromAsked = -2;
    screens::directory().outfitDetail.diaryInfo.fill([&](const ui::Image&, qint64, int suitFrom, bool, const QString&) {
        suitFromAsked = suitFrom;
        return form;
    });
    tabs->takePhotoWithSuitFrom(0, 0, QString());
    tabs->clickedButtonAtIndex(*ui::ActionSheet::visibleSheet(), 0);
    advance(1);
    ASSERT_TRUE(picked);
    // Only the flow is checked; the image's size and colour do not matter.
    QImage photo(640, 800, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    picked(ui::Image::fromQImage(photo));
    advance(1);
    // The crop step is expected in its own navigation controller, presented by the picker.
    auto cropStack = std::dynamic_pointer_cast<ui::NavigationController>(picker->presentedViewController());
    ASSERT_TRUE(cropStack) << "the crop step comes up over the picker";
    EXPECT_EQ(cropStack->topViewController(), crop);
    ASSERT_TRUE(passImage);
    // Passing the cropped image is expected to close the picker and crop step and push the form
    // with suitFrom 0.
    passImage(ui::Image::fromQImage(photo));
    advance(1);
    EXPECT_EQ(suitFromAsked, 0);
    EXPECT_FALSE(tabs->presentedViewController()) << "the picker and the crop step are gone";
    auto outer = std::dynamic_pointer_cast<ui::NavigationController>(app->window->rootViewController());
    EXPECT_EQ(outer->topViewController(), form);
}

} // namespace

namespace {

TEST_F(MainTabTest, APushFromAnywhereLandsOnTheStackTheUserSees)
{
    launchSignedIn();
    auto outer = std::dynamic_pointer_cast<ui::NavigationController>(app->window->rootViewController());
    ASSERT_TRUE(outer);
    auto first = std::make_shared<QOVAViewController>();
    // With nothing presented, the directory's push goes onto the stack that holds the tab bar.
    screens::directory().appShell.pushViewController(first);
    advance(1);
    EXPECT_EQ(outer->topViewController(), first) << "above the tab bar";

    auto covering = std::make_shared<QOVAViewController>();
    // Once a navigation stack is presented over the tab bar, later pushes are expected there
    // instead.
    app->presentModalNaviWithViewController(covering);
    advance(1);
    auto second = std::make_shared<QOVAViewController>();
    screens::directory().appShell.pushViewController(second);
    advance(1);
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->topViewController(), second) << "on the stack presented over the tab bar";
    // The outer stack keeps its earlier top.
    EXPECT_EQ(outer->topViewController(), first);
}

} // namespace
