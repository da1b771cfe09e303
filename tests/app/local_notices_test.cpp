/*
 * Tests the local-notice manager and its pop-ups against a fixture that swaps in a file-backed
 * notification scheduler, a queue of scripted random numbers and a forced network state. The
 * fixture also clears the manager's stored settings before each test. Tests call the manager's
 * static entry points directly, or through the app's launch and activation hooks. They then
 * inspect what was scheduled, what the settings hold, which requests the scripted transport saw
 * and which views sit in the window. Time moves only through the test clock. Delayed work is
 * checked by counting requests before and after advance(n) or runUntilIdle().
 */
#include "app/QOVALocalNoticeManager.h"
#include "app/QOVANoticePopView.h"
#include "app/StartupView.h"

#include "app_test_support.h"
#include "tests/support/layout_checks.h"
#include "tests/ui/picture_support.h"

#include "platform/base/paths.h"
#include "platform/device/local_notifications.h"
#include "platform/device/url_opener.h"
#include "platform/device/usage_reports.h"
#include "platform/net/reachability.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/touch_simulator.h"

#include <QDateTime>
#include <QTemporaryDir>

namespace {

using device::LocalNotification;
using Manager = QOVALocalNoticeManager;

// 2026-03-15 18:00:00 local time (UTC+8), the test clock's start.
QDateTime localTime(double seconds) { return QDateTime::fromSecsSinceEpoch(qint64(seconds)); }
// Turns a local wall-clock time into epoch seconds, so expected fire dates can be written as
// calendar times in the test clock's zone and compared through localTime.
double at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return double(QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch());
}

class LocalNoticesTest : public apptest::AppTest {
protected:
    // Each test gets a fresh scheduler stored in its own temporary directory. The manager takes
    // the scheduler and the random source through static setters, so both must be installed before
    // any manager call.
    void SetUp() override
    {
        AppTest::SetUp();
        // Stop before building the scheduler if the temporary directory could not be made, since
        // its plist path would be meaningless.
        ASSERT_TRUE(dir.isValid());
        scheduler = std::make_unique<device::LocalNotificationScheduler>(dir.filePath(QStringLiteral("n.plist")), nullptr);
        Manager::setScheduler(scheduler.get());
        // Tests load the values the manager will draw, in order, into randoms. Once the queue runs
        // out, every further draw is 0, which keeps unscripted draws predictable.
        Manager::setRandomSource([this] { return randoms.isEmpty() ? 0u : randoms.takeFirst(); });
        // Wi-Fi is the default state. The version-check tests switch to mobile data to show that
        // no request is made there.
        net::setSystemReachability(net::ReachabilityStatus::ViaWiFi);
        auto& d = base::UserDefaults::standard();
        // These settings persist across tests in the shared defaults. Clearing them means no test
        // sees a switch, a stored time, an activation count or a shown-advertisement id left
        // behind by an earlier one.
        for (const QString& key : {Manager::kDiaryNoticeStatusKey, Manager::kDressPlanIsOpenKey, Manager::kDressPlanHourKey,
                                   Manager::kDressPlanMinuteKey, Manager::kDressPlanLastEnterTimeKey, Manager::kNewVersionKey,
                                   Manager::kActiveCountKey, Manager::kFirstActiveDateKey, Manager::kEvaluateShown1Key,
                                   Manager::kEvaluateShown2Key, Manager::kEvaluateShown3Key, Manager::kEvaluateDoneKey,
                                   Manager::kLastAdvertisementIdKey})
            d.removeObjectForKey(key);
        device::clearOpenedURLs();
    }
    void TearDown() override
    {
        // The scheduler is owned by this fixture and destroyed with it. Unhooking it from the
        // manager before that keeps later tests from reaching a freed scheduler through the static
        // setter.
        Manager::setScheduler(nullptr);
        Manager::setRandomSource({});
        net::setSystemReachability(std::nullopt);
        AppTest::TearDown();
    }

    // Picks out the scheduled notifications whose userInfo carries the given key. This is how the
    // weekly diary reminder and the dress-plan reminders are told apart in one scheduler.
    QList<LocalNotification> withKey(const QString& key) const
    {
        QList<LocalNotification> out;
        for (const auto& n : scheduler->scheduledNotifications())
            if (n.userInfo.contains(key))
                out << n;
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<device::LocalNotificationScheduler> scheduler;
    // Queue of values returned by the random source installed in SetUp, consumed from the front.
    QList<quint32> randoms;
};

TEST_F(LocalNoticesTest, TheWeeklyReminderIsMadeOnceAtLaunchAndMovedOnByEachActivation)
{
    // The expected fire time of 20:05:07 a week after the test clock's start shows that a draw of
    // 65 lands on minute 5.
    randoms = {65, 7}; // minute 5, second 7
    Manager::scheduleDiaryNotification();
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey(Manager::kDiaryNoticeStatusKey));
    auto weekly = withKey(Manager::kDiaryNotificationKey);
    ASSERT_EQ(weekly.size(), 1);
    // The weekly reminder falls seven days after the start day at 20:00, plus the drawn minute and
    // second, and repeats weekly from there.
    EXPECT_EQ(localTime(weekly[0].fireDate), localTime(at(2026, 3, 22, 20, 5, 7)));
    EXPECT_EQ(weekly[0].repeat, LocalNotification::Repeat::Weekly);
    EXPECT_EQ(weekly[0].userInfo.value(Manager::kDiaryNotificationKey).toString(), QStringLiteral("hasCreated"));
    EXPECT_TRUE(weekly[0].alertBody.startsWith(QStringLiteral("你不在的这1周里")));

    // A second launch keeps it where it is.
    randoms = {30, 30};
    // The status flag set by the first call marks the reminder as made. A second launch with
    // different draws must therefore leave the single reminder and its fire date untouched.
    Manager::scheduleDiaryNotification();
    ASSERT_EQ(withKey(Manager::kDiaryNotificationKey).size(), 1);
    EXPECT_EQ(withKey(Manager::kDiaryNotificationKey)[0].fireDate, weekly[0].fireDate);

    // The activation three days later moves it a week from then.
    clock->advanceBy(3 * 86400);
    randoms = {0, 0};
    // Activation reschedules from the current time. Three days on, with draws of 0, the new date
    // is seven days after that day at exactly 20:00.
    Manager::reScheduleDiaryNotification();
    ASSERT_EQ(withKey(Manager::kDiaryNotificationKey).size(), 1);
    EXPECT_EQ(localTime(withKey(Manager::kDiaryNotificationKey)[0].fireDate), localTime(at(2026, 3, 25, 20, 0, 0)));

    // Switched off: launch cancels it, activation schedules none.
    base::UserDefaults::standard().setBool(Manager::kDiaryNoticeStatusKey, false);
    // With the switch stored as false, a launch removes the existing reminder and an activation
    // does not bring it back.
    Manager::scheduleDiaryNotification();
    EXPECT_TRUE(withKey(Manager::kDiaryNotificationKey).isEmpty());
    Manager::reScheduleDiaryNotification();
    EXPECT_TRUE(withKey(Manager::kDiaryNotificationKey).isEmpty());
}

TEST_F(LocalNoticesTest, DressPlanRemindersComeTheEveningBeforeAtTheUsersTime)
{
    auto& d = base::UserDefaults::standard();
    // Dress-plan reminders are built only while this switch is on. The last block turns it off to
    // show that everything is cancelled.
    d.setBool(Manager::kDressPlanIsOpenKey, true);
    // No time stored: an evening time is drawn and kept.
    randoms = {1, 61, 9, 9, 9};
    // The names sunday and monday are the midnights one and two days after the test clock's start
    // day, used as the reply's day keys.
    const qint64 sunday = qint64(at(2026, 3, 16, 0, 0));
    const qint64 monday = qint64(at(2026, 3, 17, 0, 0));
    // The scripted reply maps day timestamps to texts. The "0" key has no usable time and the last
    // entry has no text, so only the entries for sunday and monday become reminders.
    overrides[QStringLiteral("recommend.getFeature")] = net::ScriptedTransport::Reply::withBody(
        QStringLiteral(R"({"result":0,"data":{"recommendList":{"%1":"周二下雨","%2":"明天降温","0":"无","%3":""}}})")
            .arg(monday).arg(sunday).arg(monday + 86400).toUtf8());
    Manager::scheduleDressPlanNotificationWithToday(true);
    runUntilIdle();
    EXPECT_EQ(d.integerForKey(Manager::kDressPlanHourKey), 20);
    EXPECT_EQ(d.integerForKey(Manager::kDressPlanMinuteKey), 1);
    auto plans = withKey(Manager::kDressPlanNotificationKey);
    ASSERT_EQ(plans.size(), 2) << "entries with no text or no time are skipped";
    // The entry for sunday fires the evening before, on the start day, at the drawn 20:01:09. The
    // clock starts at 18:00 that day, so this is still ahead.
    EXPECT_EQ(localTime(plans[0].fireDate), localTime(at(2026, 3, 15, 20, 1, 9)));
    EXPECT_EQ(plans[0].alertBody, QStringLiteral("明天降温"));
    // Each reminder is keyed by the midnight of the day it fires on, one day before its entry's
    // day. That is sunday - 86400 here.
    EXPECT_EQ(plans[0].userInfo.value(Manager::kDressPlanNotificationKey).toLongLong(), sunday - 86400);
    EXPECT_EQ(plans[1].alertBody, QStringLiteral("周二下雨"));

    // A chosen 00:00 is a time like any other (Sunday's has passed by then).
    d.setInteger(Manager::kDressPlanHourKey, 0);
    d.setInteger(Manager::kDressPlanMinuteKey, 0);
    Manager::scheduleDressPlanNotificationWithToday(true);
    runUntilIdle();
    EXPECT_EQ(d.integerForKey(Manager::kDressPlanHourKey), 0);
    EXPECT_EQ(d.integerForKey(Manager::kDressPlanMinuteKey), 0);
    plans = withKey(Manager::kDressPlanNotificationKey);
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(localTime(plans[0].fireDate).toString("yyyy-MM-dd HH:mm"), QStringLiteral("2026-03-16 00:00"));

    // At 21:00 a reminder for tomorrow at 20:30 has passed; the stored pair is kept.
    d.setInteger(Manager::kDressPlanHourKey, 20);
    d.setInteger(Manager::kDressPlanMinuteKey, 30);
    // At 21:00 on the start day, sunday's 20:30 reminder on that day has passed. Monday's 20:30 on
    // the next day is still kept, and the stored 20:30 is not replaced by a draw.
    clock->setNow(at(2026, 3, 15, 21, 0));
    Manager::scheduleDressPlanNotificationWithToday(true);
    runUntilIdle();
    plans = withKey(Manager::kDressPlanNotificationKey);
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0].alertBody, QStringLiteral("周二下雨"));

    // Looked at since Monday's day began: no reminder for that day.
    d.setInteger(Manager::kDressPlanLastEnterTimeKey, monday - 86400 + 60);
    Manager::scheduleDressPlanNotificationWithToday(true);
    runUntilIdle();
    EXPECT_TRUE(withKey(Manager::kDressPlanNotificationKey).isEmpty());

    // A failed request leaves the reminders as they are; switching off cancels all.
    d.removeObjectForKey(Manager::kDressPlanLastEnterTimeKey);
    Manager::scheduleDressPlanNotificationWithToday(true);
    runUntilIdle();
    ASSERT_EQ(withKey(Manager::kDressPlanNotificationKey).size(), 1);
    // After the request fails, the one reminder from the previous successful run must survive, so
    // a failed fetch never empties the schedule.
    failMethod(QStringLiteral("recommend.getFeature"));
    Manager::scheduleDressPlanNotificationWithToday(true);
    runUntilIdle();
    EXPECT_EQ(withKey(Manager::kDressPlanNotificationKey).size(), 1);
    // Turning the switch off cancels the reminders at once, before any request completes, so no
    // runUntilIdle is needed.
    d.setBool(Manager::kDressPlanIsOpenKey, false);
    Manager::scheduleDressPlanNotificationWithToday(true);
    EXPECT_TRUE(withKey(Manager::kDressPlanNotificationKey).isEmpty());
}

TEST_F(LocalNoticesTest, RemovingTodaysDressPlanDropsEveryDayThatHasBegun)
{
    // One reminder is keyed to the start day's midnight, which has begun at the 18:00 clock, and
    // one to the next midnight, which has not. Both fire an hour from now, so only the key decides
    // removal.
    for (qint64 day : {qint64(at(2026, 3, 15, 0, 0)), qint64(at(2026, 3, 16, 0, 0))}) {
        LocalNotification n;
        n.fireDate = clock->now() + 3600;
        n.userInfo = {{Manager::kDressPlanNotificationKey, day}};
        scheduler->schedule(n);
    }
    Manager::removeTodayDressPlanNotification();
    const auto left = withKey(Manager::kDressPlanNotificationKey);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].userInfo.value(Manager::kDressPlanNotificationKey).toLongLong(), qint64(at(2026, 3, 16, 0, 0)));
}

// lastVersionNumber(last, current) is true only when last is strictly newer. Parts are compared as
// numbers, so 6.10 beats 6.9, and a trailing .0 makes no difference.
TEST(VersionNumbers, ComparesDottedVersionsPartByPart)
{
    const struct {
        const char* last;
        const char* current;
        bool newer;
    } rows[] = {
        {"6.9.1", "6.9", true}, {"6.9.0", "6.9", false}, {"6.10", "6.9", true}, {"6.9", "6.10", false},
        {"7", "6.9", true},     {"6.9", "6.9", false},   {"6", "6.9", false},   {"6.9.0.2", "6.9", true},
        {"", "6.9", false},     {"x", "6.9", false},     {"6.9b", "6.8", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QOVALocalNoticeManager::lastVersionNumber(QString::fromLatin1(row.last), QString::fromLatin1(row.current)),
                  row.newer)
            << row.last << " vs " << row.current;
}

TEST_F(LocalNoticesTest, TheVersionCheckStoresTheLatestVersionAndOffersOnlyANewerStableOne)
{
    const struct {
        const char* reply;
        // The stored column gives the version string expected in the settings afterwards. A null
        // version in the reply must remove the key rather than keep "old".
        const char* stored; // null: removed
        bool alert;
    } rows[] = {
        {R"({"version":"7.0","isStable":1,"content":"修复问题"})", "7.0", true},
        {R"({"version":"7.0","isStable":0,"content":"x"})", "7.0", false},
        {R"({"version":"6.9.0","isStable":1})", "6.9.0", false},
        {R"({"version":null,"isStable":1})", nullptr, false},
    };
    // On mobile data the launch makes no version request, so the rows below are the only source of
    // preLoginInit traffic.
    net::setSystemReachability(net::ReachabilityStatus::ViaWWAN); // no check at launch
    app->didFinishLaunchingWithOptions();
    advance(2);
    net::setSystemReachability(net::ReachabilityStatus::ViaWiFi);
    for (const auto& row : rows) {
        // Seeding "old" before each row shows that every reply overwrites or removes the stored
        // value.
        base::UserDefaults::standard().setString(Manager::kNewVersionKey, QStringLiteral("old"));
        overrides[QStringLiteral("user.preLoginInit")] = net::ScriptedTransport::Reply::withBody(
            QStringLiteral(R"({"result":0,"data":{"latestApp":%1}})").arg(QString::fromUtf8(row.reply)).toUtf8());
        Manager::checkVersionUpdate();
        runUntilIdle();
        // The check is deferred by a second, so right after runUntilIdle no request has gone out
        // yet.
        EXPECT_EQ(countSent(QStringLiteral("user.preLoginInit")), 0) << "a second later, not at once";
        advance(1);
        runUntilIdle();
        // Clearing the recorded requests keeps each row's count independent of the previous row.
        transport->clearRequests();
        const QVariant stored = base::UserDefaults::standard().objectForKey(Manager::kNewVersionKey);
        if (row.stored)
            EXPECT_EQ(stored.toString(), QString::fromUtf8(row.stored)) << row.reply;
        else
            EXPECT_FALSE(stored.isValid()) << row.reply;
        // The last alert view among the window's subviews is taken as the update prompt. Rows that
        // expect no alert rely on earlier alerts having been dismissed.
        std::shared_ptr<ui::AlertView> alert;
        for (const auto& view : app->window->subviews())
            if (auto a = std::dynamic_pointer_cast<ui::AlertView>(view))
                alert = a;
        EXPECT_EQ(bool(alert), row.alert) << row.reply;
        if (alert) {
            EXPECT_EQ(alert->title(), QStringLiteral("版本更新至7.0"));
            EXPECT_EQ(alert->message(), QStringLiteral("修复问题"));
            EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("继续使用"));
            EXPECT_EQ(alert->buttonTitleAtIndex(1), QStringLiteral("去更新"));
            // Dismissing with the first button and letting a second pass removes the alert from
            // the window before the next row scans for one.
            alert->dismissWithClickedButtonIndex(0, false);
            advance(1);
        }
    }

    // Not on Wi-Fi: nothing is asked.
    net::setSystemReachability(net::ReachabilityStatus::ViaWWAN);
    Manager::checkVersionUpdate();
    advance(2);
    EXPECT_EQ(countSent(QStringLiteral("user.preLoginInit")), 0);
}

TEST_F(LocalNoticesTest, GoingToUpdateShowsTheStoreSheetOrElseOpensTheStorePage)
{
    signIn();
    // The store link and store id come from the environment. The second part checks that the id 42
    // reaches the store-sheet provider.
    qputenv("QOVA_APP_STORE_LINK", "https://store.test/app/id42");
    qputenv("QOVA_APP_STORE_ID", "42");
    app->didFinishLaunchingWithOptions();
    advance(2);
    ASSERT_TRUE(app->mainTabViewController);
    overrides[QStringLiteral("user.preLoginInit")] = net::ScriptedTransport::Reply::withBody(
        R"({"result":0,"data":{"latestApp":{"version":"7.0","isStable":1,"content":"修复问题"}}})");
    // Runs a check with the scripted stable 7.0 reply and returns the alert it put in the window,
    // if any.
    auto updateAlert = [this] {
        Manager::checkVersionUpdate();
        advance(2);
        std::shared_ptr<ui::AlertView> alert;
        for (const auto& view : app->window->subviews())
            if (auto a = std::dynamic_pointer_cast<ui::AlertView>(view))
                alert = a;
        return alert;
    };

    // No sheet: the store page opens outside.
    device::clearOpenedURLs();
    auto alert = updateAlert();
    ASSERT_TRUE(alert);
    // With no store-sheet provider filled in, tapping the update button opens the store link
    // outside the app.
    ui::TouchSimulator(app->window).tap(*alert->buttonAtIndex(1));
    advance(1);
    EXPECT_EQ(device::openedURLs(), QList<QUrl>{QUrl(QStringLiteral("https://store.test/app/id42"))});

    // A sheet that answers is presented instead.
    auto sheet = std::make_shared<ui::ViewController>();
    qint64 askedId = 0;
    // Once a provider is filled in, its returned controller is presented from the main tab
    // controller, and no URL is opened.
    screens::directory().appShell.appStorePage.fill([&](qint64 id, const QString&) {
        askedId = id;
        return sheet;
    });
    device::clearOpenedURLs();
    alert = updateAlert();
    ASSERT_TRUE(alert);
    ui::TouchSimulator(app->window).tap(*alert->buttonAtIndex(1));
    advance(1);
    EXPECT_EQ(askedId, 42);
    EXPECT_EQ(app->mainTabViewController->presentedViewController(), sheet);
    EXPECT_TRUE(device::openedURLs().isEmpty());
    qunsetenv("QOVA_APP_STORE_LINK");
    qunsetenv("QOVA_APP_STORE_ID");
}

// The prompts count is cumulative because shown pop-ups are not dismissed in this test.
TEST_F(LocalNoticesTest, TheRatingPromptComesAtTheThresholdsAtMostThreeTimes)
{
    app->didFinishLaunchingWithOptions();
    auto prompts = [this] {
        int n = 0;
        for (const auto& view : app->window->subviews())
            n += std::dynamic_pointer_cast<QOVANoticePopView>(view) ? 1 : 0;
        return n;
    };
    auto activate = [&] {
        Manager::checkEvaluationStatus();
        advance(2);
    };
    auto& d = base::UserDefaults::standard();

    // Nine activations on the start day, then five days pass. The tenth activation meets both the
    // count and the days threshold and shows the first prompt.
    for (int i = 1; i <= 9; ++i)
        activate();
    clock->advanceBy(5 * 86400);
    EXPECT_EQ(prompts(), 0) << "nine activations are not enough";
    activate();
    EXPECT_EQ(prompts(), 1) << "the tenth activation, five days on";
    EXPECT_TRUE(d.boolForKey(Manager::kEvaluateShown1Key));

    // Opened from a push: not counted, no prompt.
    app->openAppType = 1;
    activate();
    EXPECT_EQ(d.integerForKey(Manager::kActiveCountKey), 10);
    app->openAppType = 0;

    // Activations 11 through 30 reach the second count, but only five days have passed, so no
    // second prompt.
    for (int i = 11; i <= 30; ++i)
        activate();
    EXPECT_EQ(prompts(), 1) << "thirty activations but not thirty days";
    // After 25 more days, 30 in all, activation 31 brings the second prompt and activation 32 the
    // third. The shown flags then stop any further prompt.
    clock->advanceBy(25 * 86400);
    activate();
    EXPECT_EQ(prompts(), 2);
    activate();
    EXPECT_EQ(prompts(), 3);
    EXPECT_TRUE(d.boolForKey(Manager::kEvaluateShown3Key));
    for (int i = 0; i < 5; ++i)
        activate();
    EXPECT_EQ(prompts(), 3) << "never a fourth";
}

TEST_F(LocalNoticesTest, TheRatePopUpsAnswers)
{
    app->didFinishLaunchingWithOptions();
    auto& d = base::UserDefaults::standard();
    advance(2); // what the launch writes is written
    // Reads the defaults file's bytes after flushing and waiting for pending saves. This lets the
    // test prove that closing the pop-up writes nothing at all.
    auto stored = [&d] {
        d.synchronize();
        base::waitForFileSaves();
        QFile file(d.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray storedBefore = stored();

    // Close: nothing is written, the pop-up goes.
    auto pop = QOVANoticePopView::show();
    ASSERT_TRUE(pop);
    advance(1);
    // Once the appearance has run, the mask behind the pop-up is half transparent.
    EXPECT_DOUBLE_EQ(pop->maskView->alpha(), 0.5);
    // The close path removes the pop-up but leaves the done flag unset and the stored file
    // byte-for-byte unchanged, so the question can come again.
    pop->noMoreNotice();
    advance(1);
    EXPECT_FALSE(pop->superview());
    EXPECT_FALSE(d.contains(Manager::kEvaluateDoneKey));
    EXPECT_EQ(stored(), storedBefore);

    // Rate: the store page opens and the question never comes again.
    pop = QOVANoticePopView::show();
    advance(1);
    // Rating sets the done flag and opens one URL with the itms-apps scheme, then removes the
    // pop-up.
    pop->goITunesToStarApp();
    advance(1);
    EXPECT_FALSE(pop->superview());
    EXPECT_TRUE(d.boolForKey(Manager::kEvaluateDoneKey));
    ASSERT_EQ(device::openedURLs().size(), 1);
    EXPECT_EQ(device::openedURLs()[0].scheme(), QStringLiteral("itms-apps"));

    // The number passed picks between two URL shapes: 6.1 gives the review-list path, 7.0 a path
    // starting with /app/id.
    EXPECT_TRUE(QOVANoticePopView::storeReviewUrl(6.1).path().endsWith(QStringLiteral("viewContentsUserReviews")));
    EXPECT_TRUE(QOVANoticePopView::storeReviewUrl(7.0).path().startsWith(QStringLiteral("/app/id")));
}

TEST_F(LocalNoticesTest, TheAdvertisementShowsOncePerIdAndOnlyThePictureFollowsItsLink)
{
    signIn();
    // Past the new-version tip, so the launch picture goes by itself.
    base::UserDefaults::standard().setBool(StartupView::kNewVersionTipKey, true);
    app->didFinishLaunchingWithOptions();
    advance(10);
    auto host = app->window->rootViewController()->view();
    ASSERT_DOUBLE_EQ(host->alpha(), 1);
    QStringList links;
    screens::directory().appShell.openAppLink.fill([&](const QString& link, bool, bool) {
        links << link;
        return true;
    });
    const QVariantMap ad{{QStringLiteral("advertisementId"), 7},
                         {QStringLiteral("image"), QStringLiteral("http://127.0.0.1/ad.jpg")},
                         {QStringLiteral("url"), QStringLiteral("qova://goodsdetail?id=3")}};
    uitest::ScriptedPictures pictures;
    // Every picture request is answered with a small red picture, so the overlay can appear.
    pictures.transport->setResponder([](const net::HttpRequest&) { return uitest::ScriptedPictures::picture(ui::Color::red(), 20, 20); });

    Manager::showAdvertisement(ad);
    runUntilIdle();
    advance(1);
    auto overlay = host->viewWithTag(Manager::kAdvertisementViewTag);
    ASSERT_TRUE(overlay);
    EXPECT_DOUBLE_EQ(overlay->alpha(), 1);

    // The dimmed area closes it without following the link.
    ui::TouchSimulator(host).tap(ui::Point{10, 10});
    advance(1);
    EXPECT_FALSE(host->viewWithTag(Manager::kAdvertisementViewTag));
    EXPECT_TRUE(links.isEmpty());

    // Id 7 was already shown, so showing it again adds no overlay.
    Manager::showAdvertisement(ad);
    runUntilIdle();
    EXPECT_FALSE(host->viewWithTag(Manager::kAdvertisementViewTag)) << "the same advertisement only once";

    QVariantMap next = ad;
    next[QStringLiteral("advertisementId")] = 8;
    Manager::showAdvertisement(next);
    runUntilIdle();
    advance(1);
    ASSERT_TRUE(host->viewWithTag(Manager::kAdvertisementViewTag));
    // A tap in the middle of the host hits the centred picture, which closes the overlay and
    // follows its link.
    ui::TouchSimulator(host).tap(ui::Point{host->width() / 2, host->height() / 2});
    advance(1);
    EXPECT_FALSE(host->viewWithTag(Manager::kAdvertisementViewTag));
    EXPECT_EQ(links, QStringList{QStringLiteral("qova://goodsdetail?id=3")});

    // A picture that does not load: the overlay goes unseen, the id counts.
    pictures.transport->setResponder([](const net::HttpRequest&) { return net::ScriptedTransport::Reply::withBody("", 404); });
    next[QStringLiteral("advertisementId")] = 9;
    next[QStringLiteral("image")] = QStringLiteral("http://127.0.0.1/missing.jpg");
    Manager::showAdvertisement(next);
    runUntilIdle();
    EXPECT_FALSE(host->viewWithTag(Manager::kAdvertisementViewTag));
    EXPECT_EQ(base::UserDefaults::standard().integerForKey(Manager::kLastAdvertisementIdKey), 9);
}

} // namespace

namespace {

TEST_F(LocalNoticesTest, TheAdvertisementBoxIsAsTallAsItsPictureAndThePictureFollowsTheLink)
{
    signIn();
    base::UserDefaults::standard().setBool(StartupView::kNewVersionTipKey, true);
    app->didFinishLaunchingWithOptions();
    advance(10);
    auto host = app->window->rootViewController()->view();
    QStringList links;
    screens::directory().appShell.openAppLink.fill([&](const QString& link, bool, bool) {
        links << link;
        return true;
    });
    struct Case {
        int width, height;    // of the picture the service sends
        double pictureHeight; // in the 251-point column
    };
    // The picture is scaled to the 251-point column width. 500x250 gives 125.5, expected as 126.
    // 500x500 gives 251. 300x600 would give 502 but is expected at 380, so tall pictures are
    // capped.
    const Case cases[] = {{500, 250, 126}, {500, 500, 251}, {300, 600, 380}};
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.width).arg(c.height).toStdString());
        uitest::ScriptedPictures pictures;
        pictures.transport->setResponder(
            [&](const net::HttpRequest&) { return uitest::ScriptedPictures::picture(ui::Color::red(), c.width, c.height); });
        // The link uses id before the increment (20, 21, 22), while the advertisement id and image
        // name use the incremented value. Every case is therefore a new advertisement.
        const QString link = QStringLiteral("qova://goodsdetail?id=%1").arg(id);
        Manager::showAdvertisement({{QStringLiteral("advertisementId"), ++id},
                                    {QStringLiteral("image"), QStringLiteral("http://127.0.0.1/ad%1.jpg").arg(id)},
                                    {QStringLiteral("url"), link}});
        runUntilIdle();
        advance(1);
        auto overlay = host->viewWithTag(Manager::kAdvertisementViewTag);
        ASSERT_TRUE(overlay);
        ASSERT_EQ(overlay->subviews().size(), 1u);
        const auto box = overlay->subviews().front();
        ASSERT_EQ(box->subviews().size(), 1u);
        const auto picture = box->subviews().front();
        // The white box is the picture with a 3-point edge, in the middle.
        EXPECT_EQ(picture->frame(), (ui::Rect{{3, 3}, {251, c.pictureHeight}}));
        // The box width 257 is the 251-point column plus 3 points on each side. Its height is
        // likewise the picture height plus 6.
        EXPECT_EQ(box->size(), (ui::Size{257, c.pictureHeight + 6}));
        EXPECT_EQ(box->center(), (ui::Point{host->width() / 2, host->height() / 2}));
        for (const auto& mark : picture->subviews())
            EXPECT_TRUE(testsupport::inside(*mark, *host)) << "the close mark shows whole";
        const ui::Rect shown = testsupport::rootFrame(*picture);

        // The tap lands 10 points above the bottom of the shown picture, so it hits the picture
        // itself and must follow that case's link.
        ui::TouchSimulator(host).tap(ui::Point{shown.midX(), shown.maxY() - 10});
        advance(1);
        EXPECT_FALSE(host->viewWithTag(Manager::kAdvertisementViewTag));
        EXPECT_EQ(links, QStringList{link});
        links.clear();
    }
}

TEST_F(LocalNoticesTest, TheLaunchStartsTheUsageReportsChecksTheVersionAndSchedulesTheWeeklyReminder)
{
    // Resetting the shared reports object shows that the launch itself supplies these settings.
    device::UsageReports::shared().reset();
    app->didFinishLaunchingWithOptions();
    const auto settings = device::UsageReports::shared().settings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->appKey, QStringLiteral("c7387c4e3dfe07ce8ff3f067"));
    EXPECT_EQ(settings->channel, QStringLiteral("App Store"));
    EXPECT_TRUE(settings->crashReports);
    EXPECT_FALSE(settings->logOutput);
    EXPECT_EQ(settings->policy, device::UsageReports::SendPolicy::FixedInterval);
    EXPECT_EQ(settings->sendInterval, 10);
    // The weekly diary reminder is scheduled during launch itself, before any idle run.
    EXPECT_EQ(withKey(Manager::kDiaryNotificationKey).size(), 1);
    runUntilIdle();
    // The version check waits a second after launch: none is sent on idle, and one is sent after
    // advance(1).
    EXPECT_EQ(countSent(QStringLiteral("user.preLoginInit")), 0);
    advance(1);
    EXPECT_EQ(countSent(QStringLiteral("user.preLoginInit")), 1) << "the version check a second after launch";
}

TEST_F(LocalNoticesTest, AnActivationMovesTheWeeklyReminderCountsForTheRatingAndRebuildsDressPlans)
{
    signIn();
    base::UserDefaults::standard().setBool(Manager::kDressPlanIsOpenKey, true);
    app->didFinishLaunchingWithOptions();
    runUntilIdle();
    transport->clearRequests();
    // Activating a day after launch moves the weekly reminder to more than six days past the new
    // now, and sends one user.init request.
    clock->advanceBy(86400);
    app->applicationDidBecomeActive();
    runUntilIdle();
    EXPECT_EQ(countSent(QStringLiteral("user.init")), 1);
    ASSERT_EQ(withKey(Manager::kDiaryNotificationKey).size(), 1);
    EXPECT_GT(withKey(Manager::kDiaryNotificationKey)[0].fireDate, clock->now() + 6 * 86400);
    // Two seconds on, the activation has been counted for the rating prompt, but the dress-plan
    // request waits until the third second.
    advance(2);
    EXPECT_EQ(base::UserDefaults::standard().integerForKey(Manager::kActiveCountKey), 1);
    EXPECT_EQ(countSent(QStringLiteral("recommend.getFeature")), 0);
    advance(1);
    EXPECT_EQ(countSent(QStringLiteral("recommend.getFeature")), 1) << "dress plans three seconds after";
}

} // namespace
