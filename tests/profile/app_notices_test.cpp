// The my tab's app-wide observers: start-up settings, unread counts with the
// notice bar and the tab's badge, and the session expiry.

#include "tests/profile/profile_support.h"

#include "profile/HomePageViewController.h"

#include "api/QOVAAccountStore.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"
#include "platform/views/window.h"
#include "tests/support/layout_checks.h"

using namespace profiletest;

class AppNoticesTest : public ProfileTest {
protected:
    // Each test starts signed in, with the tip key set, scripted replies for pages and user info,
    // and the shared unread-lowering flag cleared.
    void SetUp() override
    {
        ProfileTest::SetUp();
        signInAs(kMe);
        base::UserDefaults::standard().setBool(HomePageViewController::kTipKey, true);
        answerPages("none", {}, QByteArray());
        answers_.insert("user.getUserInfo", okReply({{"userId", kMe}, {"username", "小鹿"}}));
        auto* global = QOVAGlobalInstance::sharedInstance();
        global->shouldReduceUnreadCount = false;
    }
    std::shared_ptr<HomePageViewController> open()
    {
        // Every call builds and shows a new screen, so its observers register anew.
        auto screen = std::make_shared<HomePageViewController>();
        show(screen);
        settle();
        return screen;
    }
    static void post(const QString& name, const QVariant& object = {})
    {
        base::NotificationCenter::defaultCenter().post(name, object);
    }
};

TEST_F(AppNoticesTest, StartUpSettingsKeepWhatTheReplyLeavesOut)
{
    auto screen = open();
    auto& defaults = base::UserDefaults::standard();
    // The stored values come first; the notice then carries an empty help address and no update
    // counters.
    defaults.setString("imageBaseURL", "http://127.0.0.1:8080/img/");
    defaults.setString("helpUrl", "http://127.0.0.1:8080/help");
    defaults.setInteger("tagsUpdated", 77);
    post("GET_INIT_SUCCESS", QVariantMap{{"imageBaseURL", "http://127.0.0.1:8080/img/"}, {"helpUrl", ""},
                                         {"QBoxUploadUrl", "http://127.0.0.1:8080/upload"}, {"QBoxUploadToken", "t0k"},
                                         {"useTaobaoJs", 0}, {"goodsOpenSwitch", 3}});
    EXPECT_EQ(defaults.stringForKey("imageBaseURL"), "http://127.0.0.1:8080/img/");
    EXPECT_EQ(defaults.stringForKey("helpUrl"), "http://127.0.0.1:8080/help") << "an empty help address keeps the stored one";
    // Counters absent from the reply are stored as 0, not left as they were.
    EXPECT_EQ(defaults.integerForKey("tagsUpdated"), 0) << "missing: 0";
    EXPECT_EQ(defaults.integerForKey("suitUpdated"), 0);
    auto* global = QOVAGlobalInstance::sharedInstance();
    EXPECT_EQ(global->qBoxUploadUrl, "http://127.0.0.1:8080/upload");
    EXPECT_EQ(global->qBoxUploadToken, "t0k");
    // The flag that came as 0 reads false.
    EXPECT_FALSE(global->useTaobaoJs);
    EXPECT_EQ(global->goodsOpenSwitch, 3);

    post("GET_INIT_SUCCESS", QVariantMap{{"tagsUpdated", 5}});
    EXPECT_EQ(defaults.integerForKey("tagsUpdated"), 5);
    // One tagsUpdated value sets both counters.
    EXPECT_EQ(defaults.integerForKey("suitUpdated"), 5);
    post("GET_INIT_SUCCESS", QStringLiteral("not a dictionary"));
    EXPECT_EQ(defaults.integerForKey("tagsUpdated"), 5) << "a reply that is no dictionary changes nothing";
    // The second notice had no upload token, so it was cleared; the non-dictionary one left that
    // as it was.
    EXPECT_EQ(global->qBoxUploadToken, "");
    // The shared instance outlives the test, so these flags are set back by hand.
    global->useTaobaoJs = true;
    global->goodsOpenSwitch = 0;
}

TEST_F(AppNoticesTest, RefreshPictureAnnouncedOnlyWhenOneCame)
{
    auto screen = open();
    int announced = 0;
    base::ScopedObserver done(QStringLiteral("DOWNLOAD_REFRESH_IMAGE_DONE"), [&](const base::Notification&) { ++announced; });
    // The first picture downloads, and its arrival is announced once.
    post("GET_INIT_SUCCESS", QVariantMap{{"refreshBackgroundImage", "http://127.0.0.1:8080/img/banner/refresh.jpg"}});
    settle();
    EXPECT_EQ(announced, 1);
    // From here picture requests get a 404, so the second download fails and nothing more is
    // announced.
    pictures->setResponder([](const net::HttpRequest&) {
        return std::optional(net::ScriptedTransport::Reply::withBody("not a picture", 404));
    });
    post("GET_INIT_SUCCESS", QVariantMap{{"refreshBackgroundImage", "http://127.0.0.1:8080/img/banner/missing.jpg"}});
    settle();
    EXPECT_EQ(announced, 1);
    QOVAGlobalInstance::sharedInstance()->refreshImageUrl.clear();
}

TEST_F(AppNoticesTest, CountsFillTheBarAndTheBadge)
{
    auto screen = open();
    struct Case {
        int notices;
        int sessions;
        bool reduce;
        int shownNotices;
        bool barShown;
    };
    // In {3, 2, false} the bar shows 3 notices and the badge 3 + 2 = 5. In {1, 0, true} the
    // lowering flag takes the single notice to 0, so the bar stays hidden.
    const Case cases[] = {{0, 0, false, 0, false}, {3, 2, false, 3, true}, {0, 0, true, 0, false}, {1, 0, true, 0, false}};
    auto* global = QOVAGlobalInstance::sharedInstance();
    for (const auto& c : cases) {
        global->shouldReduceUnreadCount = c.reduce;
        post("GET_UNREAD_NOTIFY_COUNT_SUCCESS", QVariantMap{{"count", c.notices}, {"messageBoardCount", c.sessions}});
        EXPECT_EQ(screen->newNotifyCount, c.shownNotices);
        EXPECT_EQ(screen->tabBadgeValue, c.shownNotices + c.sessions);
        EXPECT_EQ(!screen->notifyButton()->isHidden(), c.barShown);
        EXPECT_EQ(screen->notifyLabel()->text(), QStringLiteral("你有%1条新消息").arg(c.shownNotices + c.sessions));
        // The flag is cleared after the poll it lowered.
        EXPECT_FALSE(global->shouldReduceUnreadCount) << "the flag lowers one poll only";
        EXPECT_EQ(global->shouldRefreshNotifyList, c.shownNotices > 0);
        EXPECT_EQ(global->shouldRefreshSessionList, c.sessions > 0);
    }
    savePicture("my-tab-notice-bar.png");
    // The picture is saved again after a poll that shows the bar.
    post("GET_UNREAD_NOTIFY_COUNT_SUCCESS", QVariantMap{{"count", 3}, {"messageBoardCount", 2}});
    savePicture("my-tab-notice-bar.png");
}

// While the notice bar shows, the list ends at its top at every width: no
// row lies under the bar or loses the taps on its lower part to it, and the
// list still scrolls to its last row.
TEST_F(AppNoticesTest, NoRowLiesUnderTheNoticeBar)
{
    const struct {
        double width, height;
    } screens[] = {{320, 568}, {375, 667}, {414, 736}};
    for (const auto& size : screens) {
        SCOPED_TRACE(size.width);
        ScreenSize screenSize(size.width, size.height);
        window->setFrame({{0, 0}, {size.width, size.height}});
        auto screen = open();
        post("GET_UNREAD_NOTIFY_COUNT_SUCCESS", QVariantMap{{"count", 3}, {"messageBoardCount", 1}});
        settle();
        auto table = screen->tableView();
        auto bar = screen->notifyButton();
        ASSERT_FALSE(bar->isHidden());
        const ui::Rect barFrame = testsupport::rootFrame(*bar);
        // The bar's bottom meets the top of the tab bar.
        EXPECT_DOUBLE_EQ(barFrame.maxY(), size.height - HomePageViewController::kTabBarHeight);
        EXPECT_DOUBLE_EQ(testsupport::rootFrame(*table).maxY(), barFrame.minY());
        for (const double offset : {0.0, 1e6}) {
            // The second pass asks for an offset of the whole content height and then clamps it to
            // content height minus table height, at least 0. For example, 1,000 of content in a
            // 400-high table ends at 600, the last row's end.
            table->setContentOffset({0, offset == 0 ? 0 : table->contentSize().height});
            table->setContentOffset({0, std::min(table->contentOffset().y,
                                                 std::max(0.0, table->contentSize().height - table->height()))});
            table->layoutIfNeeded();
            ASSERT_FALSE(table->visibleCells().empty());
            for (const auto& cell : table->visibleCells()) {
                const ui::Rect shown = testsupport::visibleFrame(*cell);
                // The 0.01 allows for floating-point rounding in the converted frames.
                EXPECT_LE(shown.maxY(), barFrame.minY() + 0.01);
            }
            // A tap just above the bar reaches the list, one on the bar the bar.
            const ui::Point above{size.width / 2, barFrame.minY() - 2};
            auto hit = window->hitTest(above, nullptr);
            ASSERT_TRUE(hit);
            EXPECT_TRUE(hit->isDescendantOf(table.get()));
            auto onBar = window->hitTest(barFrame.center(), nullptr);
            ASSERT_TRUE(onBar);
            EXPECT_TRUE(onBar->isDescendantOf(bar.get()));
        }
        // The list's end shows whole above the bar.
        const auto last = table->visibleCells().back();
        EXPECT_LE(testsupport::rootFrame(*last).maxY(), barFrame.minY() + 0.01);

        post("GET_UNREAD_NOTIFY_COUNT_SUCCESS", QVariantMap{{"count", 0}, {"messageBoardCount", 0}});
        EXPECT_TRUE(bar->isHidden());
        // With the bar hidden, the list reaches down to where the bar's bottom was.
        EXPECT_DOUBLE_EQ(testsupport::rootFrame(*table).maxY(), barFrame.maxY()) << "down to the tab bar again";
        // The next width opens a new screen in an empty window.
        window->setRootViewController(nullptr);
    }
    window->setFrame({{0, 0}, {375, 667}});
}

TEST_F(AppNoticesTest, TwoExpiriesRaiseOneAlertAndAPollReachesOneTabAfterSigningInAgain)
{
    auto screen = open();
    // Two expiries are posted: the first raises the alert, and the second finds it already up and
    // raises none.
    post("SESSION_WRONG");
    auto alert = screen->sessionAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "登录信息超时，请重新登录");
    post("SESSION_WRONG");
    runUntilIdle();
    EXPECT_EQ(screen->sessionAlert(), alert) << "one alert";
    // Tapping button 0 closes the alert and resets the stored user id to 0.
    screen->clickedButtonAtIndex(*alert, 0);
    EXPECT_FALSE(screen->sessionAlert());
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("uerId"), 0);

    // Signed in again: the tab bar and its my tab are made anew.
    std::weak_ptr<HomePageViewController> old = screen;
    // Dropping the screen, the window's root and the navigation controller leaves nothing holding
    // the old controller, which the expired check proves.
    screen.reset();
    window->setRootViewController(nullptr);
    nav.reset();
    runUntilIdle();
    EXPECT_TRUE(old.expired());
    auto fresh = open();
    post("GET_UNREAD_NOTIFY_COUNT_SUCCESS", QVariantMap{{"count", 4}, {"messageBoardCount", 0}});
    EXPECT_EQ(fresh->newNotifyCount, 4);
    // The old tab's observer went with it, so only the fresh one answers the poll.
    EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount("GET_UNREAD_NOTIFY_COUNT_SUCCESS"),
              1) << "exactly one my tab answers";
}
