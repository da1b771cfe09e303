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

using namespace profiletest;

class AppNoticesTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        QOVAAccountStore::defaultStore()->userInfo()->userId = kMe;
        base::UserDefaults::standard().setBool(HomePageViewController::kTipKey, true);
        answerPages("none", {}, QByteArray());
        answers_.insert("user.getUserInfo", okReply({{"userId", kMe}, {"username", "小鹿"}}));
        auto* global = QOVAGlobalInstance::sharedInstance();
        global->shouldReduceUnreadCount = false;
    }
    std::shared_ptr<HomePageViewController> open()
    {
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
    defaults.setString("imageBaseURL", "http://127.0.0.1:8080/img/");
    defaults.setString("helpUrl", "http://127.0.0.1:8080/help");
    defaults.setInteger("tagsUpdated", 77);
    post("GET_INIT_SUCCESS", QVariantMap{{"imageBaseURL", "http://127.0.0.1:8080/img/"}, {"helpUrl", ""},
                                         {"QBoxUploadUrl", "http://127.0.0.1:8080/upload"}, {"QBoxUploadToken", "t0k"},
                                         {"useTaobaoJs", 0}, {"goodsOpenSwitch", 3}});
    EXPECT_EQ(defaults.stringForKey("imageBaseURL"), "http://127.0.0.1:8080/img/");
    EXPECT_EQ(defaults.stringForKey("helpUrl"), "http://127.0.0.1:8080/help") << "an empty help address keeps the stored one";
    EXPECT_EQ(defaults.integerForKey("tagsUpdated"), 0) << "missing: 0";
    EXPECT_EQ(defaults.integerForKey("suitUpdated"), 0);
    auto* global = QOVAGlobalInstance::sharedInstance();
    EXPECT_EQ(global->qBoxUploadUrl, "http://127.0.0.1:8080/upload");
    EXPECT_EQ(global->qBoxUploadToken, "t0k");
    EXPECT_FALSE(global->useTaobaoJs);
    EXPECT_EQ(global->goodsOpenSwitch, 3);

    post("GET_INIT_SUCCESS", QVariantMap{{"tagsUpdated", 5}});
    EXPECT_EQ(defaults.integerForKey("tagsUpdated"), 5);
    EXPECT_EQ(defaults.integerForKey("suitUpdated"), 5);
    post("GET_INIT_SUCCESS", QStringLiteral("not a dictionary"));
    EXPECT_EQ(defaults.integerForKey("tagsUpdated"), 5) << "a reply that is no dictionary changes nothing";
    EXPECT_EQ(global->qBoxUploadToken, "");
    global->useTaobaoJs = true;
    global->goodsOpenSwitch = 0;
}

TEST_F(AppNoticesTest, RefreshPictureAnnouncedOnlyWhenOneCame)
{
    auto screen = open();
    int announced = 0;
    base::ScopedObserver done(QStringLiteral("DOWNLOAD_REFRESH_IMAGE_DONE"), [&](const base::Notification&) { ++announced; });
    post("GET_INIT_SUCCESS", QVariantMap{{"refreshBackgroundImage", "http://127.0.0.1:8080/img/banner/refresh.jpg"}});
    settle();
    EXPECT_EQ(announced, 1);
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
    const Case cases[] = {{0, 0, false, 0, false}, {3, 2, false, 3, true}, {0, 0, true, 0, false}, {1, 0, true, 0, false}};
    auto* global = QOVAGlobalInstance::sharedInstance();
    for (const auto& c : cases) {
        global->shouldReduceUnreadCount = c.reduce;
        post("GET_UNREAD_NOTIFY_COUNT_SUCCESS", QVariantMap{{"count", c.notices}, {"messageBoardCount", c.sessions}});
        EXPECT_EQ(screen->newNotifyCount, c.shownNotices);
        EXPECT_EQ(screen->tabBadgeValue, c.shownNotices + c.sessions);
        EXPECT_EQ(!screen->notifyButton()->isHidden(), c.barShown);
        EXPECT_EQ(screen->notifyLabel()->text(), QStringLiteral("你有%1条新消息").arg(c.shownNotices + c.sessions));
        EXPECT_FALSE(global->shouldReduceUnreadCount) << "the flag lowers one poll only";
        EXPECT_EQ(global->shouldRefreshNotifyList, c.shownNotices > 0);
        EXPECT_EQ(global->shouldRefreshSessionList, c.sessions > 0);
    }
    savePicture("my-tab-notice-bar.png");
    post("GET_UNREAD_NOTIFY_COUNT_SUCCESS", QVariantMap{{"count", 3}, {"messageBoardCount", 2}});
    savePicture("my-tab-notice-bar.png");
}

TEST_F(AppNoticesTest, TwoExpiriesRaiseOneAlertAndAPollReachesOneTabAfterSigningInAgain)
{
    auto screen = open();
    post("SESSION_WRONG");
    auto alert = screen->sessionAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "登录信息超时，请重新登录");
    post("SESSION_WRONG");
    runUntilIdle();
    EXPECT_EQ(screen->sessionAlert(), alert) << "one alert";
    screen->clickedButtonAtIndex(*alert, 0);
    EXPECT_FALSE(screen->sessionAlert());
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("uerId"), 0);

    // Signed in again: the tab bar and its my tab are made anew.
    std::weak_ptr<HomePageViewController> old = screen;
    screen.reset();
    window->setRootViewController(nullptr);
    nav.reset();
    runUntilIdle();
    EXPECT_TRUE(old.expired());
    auto fresh = open();
    post("GET_UNREAD_NOTIFY_COUNT_SUCCESS", QVariantMap{{"count", 4}, {"messageBoardCount", 0}});
    EXPECT_EQ(fresh->newNotifyCount, 4);
    EXPECT_EQ(base::NotificationCenter::defaultCenter().observerCount("GET_UNREAD_NOTIFY_COUNT_SUCCESS"),
              1) << "exactly one my tab answers";
}
