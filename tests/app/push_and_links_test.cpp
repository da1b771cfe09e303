// Pushes in each application state, the device token, reminders, addresses
// opened into the app and the application's state changes.

#include "platform/device/payment_kits.h"
#include "tests/app/app_test_support.h"

#include "app/QOVALocalNoticeManager.h"
#include "app/StartupView.h"

#include "platform/device/application_state.h"
#include "platform/device/identifiers.h"
#include "platform/device/local_notifications.h"
#include "platform/device/remote_notifications.h"
#include "ui/QOVAViewController.h"

#include <QTemporaryDir>

namespace {

using apptest::AppTest;
using device::ApplicationState;

// Process-wide device state is reset in SetUp and TearDown: remote notifications, the application
// state and its listener, the icon badge, the unread flag and the notice manager's scheduler. Each
// test therefore starts from the same inactive state.
class PushAndLinksTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        base::UserDefaults::standard().setBool(StartupView::kNewVersionTipKey, true); // no launch image
        device::RemoteNotifications::shared().reset();
        device::setApplicationStateListener({});
        device::setApplicationState(ApplicationState::Inactive);
        device::setApplicationIconBadgeNumber(0);
        QOVAGlobalInstance::sharedInstance()->shouldReduceUnreadCount = false;
        ASSERT_TRUE(folder.isValid());
        // Notices are stored in a file in a fresh temporary folder, so stored notices never carry
        // over between tests. No desktop notifier is given.
        scheduler = std::make_unique<device::LocalNotificationScheduler>(folder.filePath(QStringLiteral("n.plist")), nullptr);
        QOVALocalNoticeManager::setScheduler(scheduler.get());

        auto& d = screens::directory();
        // Each factory records what it was asked as text, so tests compare plain string lists.
        d.goods.goodsDetail.fill([this](qint64 goodsId) {
            opened << QStringLiteral("goods %1").arg(goodsId);
            return std::make_shared<QOVAViewController>();
        });
        d.outfitDetail.dressPlanning.fill([this] {
            opened << QStringLiteral("dress planning");
            return std::make_shared<QOVAViewController>();
        });
        d.uiKit.webPage.fill([this](const QString& address, bool, bool) {
            opened << QStringLiteral("web %1").arg(address);
            return std::make_shared<QOVAViewController>();
        });
        // Records the name of each chat push notification; web page callbacks also record the
        // integer carried by the notification.
        observers.emplace_back(QStringLiteral("GET_CHAT_APNS"), [this](const base::Notification& n) { posted << n.name; });
        observers.emplace_back(QStringLiteral("WebViewJSCallback"), [this](const base::Notification& n) {
            posted << QStringLiteral("%1 %2").arg(n.name).arg(n.object.toInt());
        });
    }

    void TearDown() override
    {
        // Observers go first so nothing records into the fixture during teardown. The manager's
        // scheduler pointer is cleared before the fixture's scheduler is destroyed.
        observers.clear();
        device::RemoteNotifications::shared().reset();
        device::setApplicationStateListener({});
        device::setApplicationState(ApplicationState::Inactive);
        QOVALocalNoticeManager::setScheduler(nullptr);
        AppTest::TearDown();
    }

    void launchSignedIn()
    {
        signIn();
        app->didFinishLaunchingWithOptions();
        advance(1);
        ASSERT_TRUE(app->mainTabViewController);
        tabs = app->mainTabViewController;
        // Requests from launch are dropped, so counts see only what the test itself causes.
        transport->clearRequests();
    }

    // The value of a parameter of the first request of a method.
    QString sentParameter(const QString& method, const QString& name) const
    {
        // Scans requests in the order they were sent and stops at the first with that method. It
        // returns an empty string if the method was never sent or has no such parameter.
        for (const auto& request : transport->requests()) {
            if (apptest::methodOf(request) != method)
                continue;
            // GET requests carry their parameters in the URL; other requests carry them as a
            // form-encoded body. Escapes are decoded.
            const QUrlQuery query = request.method == "GET" ? QUrlQuery(request.url)
                                                            : QUrlQuery(QString::fromUtf8(request.body));
            return query.queryItemValue(name, QUrl::FullyDecoded);
        }
        return {};
    }

    QTemporaryDir folder;
    std::unique_ptr<device::LocalNotificationScheduler> scheduler;
    std::shared_ptr<MainTabViewController> tabs;
    QStringList opened;
    QStringList posted;
    std::vector<base::ScopedObserver> observers;
};

TEST_F(PushAndLinksTest, TheDeviceTokenReachesTheServiceOnceTheMainTabBarIsUp)
{
    signIn();
    app->didFinishLaunchingWithOptions();
    // Two ticks: push registration and the device upload need one more tick after the tab bar is
    // up.
    advance(2);
    EXPECT_TRUE(device::RemoteNotifications::shared().isRegistered());
    const QString token = sentParameter(QStringLiteral("user.setDevice"), QStringLiteral("device"));
    EXPECT_EQ(token, device::pushDeviceToken());
    // The token sent is 64 characters long and matches the stored push token.
    EXPECT_EQ(token.size(), 64);
    EXPECT_EQ(device::pushDeviceToken(), token); // kept
}

TEST_F(PushAndLinksTest, APushIsFollowedUnlessTheAppIsActive)
{
    launchSignedIn();
    // Notice 51 links to goods 9 and notice 52 to the page. A followed push whose link matches one
    // of them is expected to send notify.read for that notice id.
    overrides[QStringLiteral("user.getUnreadNotify")] = net::ScriptedTransport::Reply::withBody(
        R"({"result":0,"data":{"unread":{"51":{"param":{"link":"qova://goods?goodsId=9"},"content":"a"},)"
        R"("52":{"param":{"link":"http://a.test/%E8%A3%99?x=1"},"content":"b"}}}})");
    struct Row {
        ApplicationState state;
        QVariantMap payload;
        int badgeBefore;
        int badgeAfter;
        QStringList opened;
        QString readNotice; // "notify.read" sent for it; empty: none
        QStringList posted;
    } rows[] = {
        {ApplicationState::Background, {{"acme1", "qova://goods?goodsId=5000000000"}, {"pt", 0}}, 5, 4,
         {"goods 5000000000"}, "", {}},
        {ApplicationState::Inactive, {{"acme1", "http://a.test/裙?x=1"}}, 1, 0, {"web http://a.test/%E8%A3%99?x=1"}, "52", {}},
        {ApplicationState::Background, {{"acme1", "qova://goods?goodsId=9"}}, 0, 0, {"goods 9"}, "51", {}},
        {ApplicationState::Background, {{"acme1", "weixin://x"}, {"pt", "1"}}, 2, 1, {}, "", {}},
        {ApplicationState::Active, {{"acme1", "qova://goods?goodsId=9"}, {"pt", 1}}, 3, 3, {}, "", {"GET_CHAT_APNS"}},
        {ApplicationState::Active, {{"acme1", "qova://goods?goodsId=9"}, {"pt", "null"}}, 3, 3, {}, "", {}},
        {ApplicationState::Background, {}, 3, 3, {}, "", {}}, // an empty payload is no notice
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.payload.value(QStringLiteral("acme1")).toString().toStdString());
        // Five ticks let the work from the state change settle before the records are cleared for
        // this row.
        device::setApplicationState(row.state);
        advance(5);
        opened.clear();
        posted.clear();
        transport->clearRequests();
        app->lastApnsUrlString.clear();
        // The app's follow flags are reset so that each row's values come only from its own push.
        app->openAppType = 0;
        QOVAGlobalInstance::sharedInstance()->shouldReduceUnreadCount = false;
        device::setApplicationIconBadgeNumber(row.badgeBefore);

        device::RemoteNotifications::shared().deliver(row.payload);
        advance(1);

        EXPECT_EQ(opened, row.opened);
        EXPECT_EQ(device::applicationIconBadgeNumber(), row.badgeAfter);
        EXPECT_EQ(posted, row.posted);
        EXPECT_EQ(sentParameter(QStringLiteral("notify.read"), QStringLiteral("noticeId")), row.readNotice)
            << sentMethods().join(QLatin1Char(' ')).toStdString();
        // A push is followed only when the app is not active and the payload is not empty. It then
        // sets openAppType to 1, sets the reduce flag and asks user.getUnreadNotify once.
        const bool followed = row.state != ApplicationState::Active && !row.payload.isEmpty();
        EXPECT_EQ(app->openAppType, followed ? 1 : 0);
        EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->shouldReduceUnreadCount, followed);
        EXPECT_EQ(countSent(QStringLiteral("user.getUnreadNotify")), followed ? 1 : 0);
        // The last push address is kept only when something was opened.
        EXPECT_EQ(app->getLastApnsUrl(), row.opened.isEmpty() ? QString() : row.payload.value("acme1").toString());
        if (row.state == ApplicationState::Active)
            EXPECT_EQ(countSent(QStringLiteral("notify.getUnreadCount")), 1);
        if (!row.readNotice.isEmpty())
            EXPECT_EQ(countSent(QStringLiteral("notify.getUnreadCount")), 1); // after the read
    }
}

TEST_F(PushAndLinksTest, APushOpensNothingWhileTheMainTabBarIsNotUp)
{
    // Registration fails, so launch never brings up the tab bar.
    failMethod(QStringLiteral("user.register"));
    app->didFinishLaunchingWithOptions();
    advance(1);
    ASSERT_FALSE(app->mainTabViewController);
    app->didReceiveRemoteNotification({{"acme1", "qova://goods?goodsId=9"}});
    advance(1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(countSent(QStringLiteral("user.getUnreadNotify")), 1); // still marked read
}

TEST_F(PushAndLinksTest, APushThatLaunchedTheAppIsFollowed)
{
    signIn();
    LaunchOptions options;
    options.remoteNotification = {{"acme1", "qova://goods?goodsId=77"}};
    // A push passed in the launch options is followed once launch has finished, and its address is
    // kept.
    app->didFinishLaunchingWithOptions(options);
    advance(1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("goods 77")});
    EXPECT_EQ(app->lastApnsUrlString, QStringLiteral("qova://goods?goodsId=77"));
}

TEST_F(PushAndLinksTest, TheDressPlanReminderOpensDressPlanningUnlessTheAppIsActive)
{
    launchSignedIn();
    device::LocalNotification reminder;
    // The dress plan key marks the reminder; the diary key marks the weekly notice.
    reminder.userInfo = {{QOVALocalNoticeManager::kDressPlanNotificationKey, 1773500000}};
    device::LocalNotification weekly;
    weekly.userInfo = {{QOVALocalNoticeManager::kDiaryNotificationKey, 1}};

    device::setApplicationState(ApplicationState::Active);
    app->didReceiveLocalNotification(reminder);
    app->didReceiveLocalNotification(weekly);
    // While active, neither notice opens anything.
    EXPECT_TRUE(opened.isEmpty());

    device::setApplicationState(ApplicationState::Background);
    tabs->setSelectedIndex(0);
    app->didReceiveLocalNotification(weekly);
    EXPECT_TRUE(opened.isEmpty());
    // In the background the reminder opens dress planning and moves to tab 2; the weekly notice
    // opens nothing.
    app->didReceiveLocalNotification(reminder);
    advance(1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("dress planning")});
    EXPECT_EQ(tabs->selectedIndex(), 2);

    // Shown on the desktop while the app is in front: nothing opens until
    // the person opens the notice.
    class ShowingNotifier : public device::DesktopNotifier {
    public:
        // Returning true reports the notice as shown on the desktop.
        bool show(const device::LocalNotification&) override { return true; }
    };
    auto notifier = std::make_shared<ShowingNotifier>();
    device::LocalNotificationScheduler desktop(folder.filePath(QStringLiteral("desktop.plist")), notifier);
    QOVALocalNoticeManager::setScheduler(&desktop);
    // Makes the app listen to the desktop scheduler just installed.
    app->listenToPlatform();
    opened.clear();
    device::setApplicationState(ApplicationState::Active);
    // A fire date in the past lets the scheduler fire the notice on the next tick.
    reminder.fireDate = base::now() - 1;
    const quint64 id = desktop.schedule(reminder);
    advance(1);
    EXPECT_TRUE(opened.isEmpty());
    // Simulates the person opening the shown notice, which is expected to route like a background
    // reminder.
    notifier->opened(id);
    advance(1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("dress planning")});
    // Restored before desktop goes out of scope, because the manager keeps a pointer to it.
    QOVALocalNoticeManager::setScheduler(scheduler.get());
}

TEST_F(PushAndLinksTest, LinksFromOtherAppsAreRoutedFromTheRoot)
{
    launchSignedIn();
    tabs->setSelectedIndex(3);
    // The escaped id is decoded before use ("goods 3"), and routing starts from the first tab even
    // though tab 3 was selected.
    EXPECT_TRUE(app->openURL(QUrl(QStringLiteral("qova://goods?goodsId=%33"))));
    advance(1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("goods 3")});
    EXPECT_EQ(tabs->selectedIndex(), 0);

    // The newer entry keeps the inner address of a web page link escaped; the
    // older one decodes the whole link first.
    const QUrl webLink(QStringLiteral("qova://webviewlink?link=http%3A%2F%2Fa.test%2Fp%3Fq%3D1%26r%3D2"));
    opened.clear();
    EXPECT_TRUE(app->openURL(webLink));
    EXPECT_TRUE(app->handleOpenURL(webLink));
    // openURL opens the full inner address, query included; handleOpenURL opens only its path.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("web http://a.test/p?q=1&r=2"), QStringLiteral("web http://a.test/p")}));

    // The wallet's return is always taken; other apps' answers go to their kits.
    EXPECT_TRUE(app->openURL(QUrl(QStringLiteral("ridarovuvo://safepay/?result=1"))));
    // These two links return false.
    EXPECT_FALSE(app->openURL(QUrl(QStringLiteral("wb4081162948://response"))));
    EXPECT_FALSE(app->openURL(QUrl(QStringLiteral("wxe07c2b81f4d3a6c0://pay/?ret=0"))));
}

TEST_F(PushAndLinksTest, WalletReturnLinksAreReadByTheWalletKitAndOnlyPostTheResult)
{
    launchSignedIn();
    for (const char* name : {"PAYMENT_SUCCESS", "PAYMENT_FAILED"})
        observers.emplace_back(QString::fromLatin1(name), [this](const base::Notification& n) { posted << n.name; });
    const struct {
        device::PaymentOutcome outcome;
        const char* posted;
    } cases[] = {{device::PaymentOutcome::Success, "PAYMENT_SUCCESS"},
                 {device::PaymentOutcome::Cancel, "PAYMENT_FAILED"},
                 {device::PaymentOutcome::Fail, "PAYMENT_FAILED"}};
    for (const auto& c : cases) {
        posted.clear();
        // Each outcome's return link is built by the wallet kit itself. Success posts
        // PAYMENT_SUCCESS; cancel and fail both post PAYMENT_FAILED.
        const QUrl link = device::WalletKit::returnURL("ridarovuvo", device::WalletKit::resultText(c.outcome));
        EXPECT_TRUE(app->openURL(link));
        EXPECT_EQ(posted, QStringList{QString::fromLatin1(c.posted)});
    }
    // A return that says nothing readable is no payment.
    posted.clear();
    // The link is still taken (true) and counts as a failed payment.
    EXPECT_TRUE(app->openURL(QUrl(QStringLiteral("ridarovuvo://walletpay?garbage"))));
    EXPECT_EQ(posted, QStringList{QStringLiteral("PAYMENT_FAILED")});
}

// The shake lottery's animations, recorded.
class ShakeScreen : public QOVAViewController {};

TEST_F(PushAndLinksTest, TheApplicationStateFollowsItsStepsAndTellsTheWebPages)
{
    launchSignedIn();
    QStringList shake;
    auto& d = screens::directory();
    // Only ShakeScreen instances are recorded; any other screen passed in is ignored.
    d.promotions.shakeStartAllAnimations.fill([&shake](const screens::Screen& s) {
        if (std::dynamic_pointer_cast<ShakeScreen>(s))
            shake << QStringLiteral("start");
    });
    d.promotions.shakeStopAllAnimations.fill([&shake](const screens::Screen& s) {
        if (std::dynamic_pointer_cast<ShakeScreen>(s))
            shake << QStringLiteral("stop");
    });
    // A shop's web page presented over the tab bar goes when the app leaves.
    auto shopPage = std::make_shared<QOVAViewController>();
    // Only shopPage counts as a shop page, so only it is expected to be dismissed.
    d.uiKit.isTaobaoWebPage.fill([shopPage](const screens::Screen& s) { return s == shopPage; });
    app->presentModalNaviWithViewController(shopPage);
    tabs->navigationController()->pushViewController(std::make_shared<ShakeScreen>(), false);
    device::setApplicationState(ApplicationState::Active);
    advance(3);
    shake.clear();
    posted.clear();
    // Set to 1 so the test can see the move to background reset it.
    app->openAppType = 1;
    ASSERT_TRUE(tabs->presentedViewController());

    // No tick follows, so the callback with 2, the reset of openAppType and the dismissal are
    // expected during the state change itself.
    device::setApplicationState(ApplicationState::Background);
    EXPECT_EQ(posted, QStringList{QStringLiteral("WebViewJSCallback 2")});
    EXPECT_EQ(app->openAppType, 0);
    EXPECT_FALSE(tabs->presentedViewController());

    posted.clear();
    transport->clearRequests();
    device::setApplicationState(ApplicationState::Active);
    EXPECT_EQ(posted, QStringList{QStringLiteral("WebViewJSCallback 3")});
    // Becoming active posts the callback with 3 and restarts the shake screen's animations: stop
    // first, then start.
    EXPECT_EQ(shake, (QStringList{QStringLiteral("stop"), QStringLiteral("start")}));
    advance(3);
    // After three ticks, activation has sent exactly one start-up request.
    EXPECT_EQ(countSent(QStringLiteral("user.init")), 1); // the activation's start-up call
}

} // namespace
