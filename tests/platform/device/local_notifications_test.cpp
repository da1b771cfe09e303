/*
 * Tests LocalNotificationScheduler, which keeps reminders in a property-list file at a given path
 * and fires each one when the test clock reaches its fireDate. When a reminder fires, it is shown
 * through a DesktopNotifier and handed to the receiver the app set; one-off reminders are then
 * dropped and weekly ones move a week on. Each test gets a fresh temporary folder and a
 * FakeNotifier whose availability it can switch. The later tests cover cancelling, the schedule
 * surviving across scheduler instances, when writes reach the file, unreadable files, reminders
 * already overdue, and the freedesktop notifier talking to a fake service on a private
 * dbus-daemon.
 */
#include "platform/device/local_notifications.h"

#include "platform/base/paths.h"
#include "tests/support/main_loop_test.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using device::LocalNotification;
using device::LocalNotificationScheduler;

// Times are seconds held as doubles, so a week is 7 * 24 * 3600 = 604800.
constexpr double kWeek = 7 * 24 * 3600;

// show records a notice and reports success only while available is true; the tests call the
// inherited opened hook directly to stand for a person clicking a shown reminder.
class FakeNotifier : public device::DesktopNotifier {
public:
    bool available = true;
    QList<LocalNotification> shown;
    bool show(const LocalNotification& notice) override
    {
        if (available)
            shown.append(notice);
        return available;
    }
};

// The identifier is left at its default because schedule assigns one and returns it; the fixed
// alert body is checked later as what reached the notifier.
LocalNotification notice(double fireDate, const QString& key, const QVariant& value,
                         LocalNotification::Repeat repeat = LocalNotification::Repeat::None)
{
    LocalNotification n;
    n.fireDate = fireDate;
    n.repeat = repeat;
    n.alertBody = QStringLiteral("该看看明天穿什么啦");
    n.userInfo = {{key, value}};
    return n;
}

struct Received {
    LocalNotification notice;
    // False when the reminder is delivered at its fire time, true when it comes back through a
    // click on the notifier.
    bool openedByPerson;
};

class LocalNotificationsTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("LocalNotifications.plist"));
        notifier = std::make_shared<FakeNotifier>();
    }

    // Every scheduler in a test uses the same path and appends to the same received list, so a
    // later instance reads what an earlier one stored, and deliveries from all of them are counted
    // together.
    std::unique_ptr<LocalNotificationScheduler> makeScheduler()
    {
        auto s = std::make_unique<LocalNotificationScheduler>(path, notifier);
        s->setReceiver([this](const LocalNotification& n, bool opened) { received.append({n, opened}); });
        return s;
    }

    QTemporaryDir dir;
    QString path;
    std::shared_ptr<FakeNotifier> notifier;
    QList<Received> received;
};

TEST_F(LocalNotificationsTest, DeliversEachReminderAtItsTimeAndMovesWeeklyOnesOn)
{
    auto scheduler = makeScheduler();
    const double now = clock->now();
    const quint64 weekly = scheduler->schedule(
        notice(now + 30, QStringLiteral("DiaryNotification"), QStringLiteral("hasCreated"), LocalNotification::Repeat::Weekly));
    const quint64 once = scheduler->schedule(notice(now + 60, QStringLiteral("DressPlanNotification"), qlonglong(now + 86400)));
    EXPECT_NE(weekly, once);

    // Trace: weekly is due at now+30 and once at now+60, so nothing fires at +29, weekly fires at
    // +30 and once fires at +60; weekly then moves to now+30+604800.
    advance(29);
    EXPECT_TRUE(received.isEmpty());

    advance(1);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].notice.identifier, weekly);
    EXPECT_FALSE(received[0].openedByPerson);
    ASSERT_EQ(notifier->shown.size(), 1);
    EXPECT_EQ(notifier->shown[0].alertBody, QStringLiteral("该看看明天穿什么啦"));

    advance(30);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[1].notice.identifier, once);

    const QList<LocalNotification> left = scheduler->scheduledNotifications();
    ASSERT_EQ(left.size(), 1) << "a one-off reminder is gone once delivered";
    EXPECT_EQ(left[0].identifier, weekly);
    EXPECT_DOUBLE_EQ(left[0].fireDate, now + 30 + kWeek);

    // The clock now stands at now+60+kWeek, which is past weekly's new date of now+30+kWeek, so it
    // fires a second time.
    advance(kWeek);
    EXPECT_EQ(received.size(), 3) << "the weekly reminder comes again a week later";
}

TEST_F(LocalNotificationsTest, RecordsWhatNoDesktopServiceCouldShowAndHandsOpenedOnesBack)
{
    auto scheduler = makeScheduler();
    // With no desktop service to show it, the scheduler keeps the reminder in
    // recordedNotifications and still delivers it to the receiver.
    notifier->available = false;
    scheduler->schedule(notice(clock->now() + 5, QStringLiteral("DiaryNotification"), QStringLiteral("hasCreated")));
    advance(5);
    ASSERT_EQ(scheduler->recordedNotifications().size(), 1);
    EXPECT_EQ(received.size(), 1) << "the app is told either way";

    notifier->available = true;
    const quint64 id = scheduler->schedule(notice(clock->now() + 5, QStringLiteral("DressPlanNotification"), 1));
    advance(5);
    // A reminder that the notifier did show is not added to the record, so the count stays at one.
    EXPECT_EQ(scheduler->recordedNotifications().size(), 1);
    ASSERT_EQ(received.size(), 2);

    notifier->opened(id); // the person clicks the shown reminder later
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received[2].notice.identifier, id);
    EXPECT_TRUE(received[2].openedByPerson);

    // An identifier the scheduler never issued must not reach the receiver.
    notifier->opened(9999); // unknown: nothing
    EXPECT_EQ(received.size(), 3);
}

TEST_F(LocalNotificationsTest, CancelsByMatchAndAll)
{
    auto scheduler = makeScheduler();
    const double now = clock->now();
    scheduler->schedule(notice(now + 10, QStringLiteral("DressPlanNotification"), 1));
    scheduler->schedule(notice(now + 20, QStringLiteral("DressPlanNotification"), 2));
    scheduler->schedule(notice(now + 30, QStringLiteral("DiaryNotification"), QStringLiteral("hasCreated")));

    // cancelWhere returns how many reminders it removed: here both DressPlanNotification ones.
    EXPECT_EQ(scheduler->cancelWhere([](const LocalNotification& n) {
        return n.userInfo.contains(QStringLiteral("DressPlanNotification"));
    }), 2);
    advance(60);
    ASSERT_EQ(received.size(), 1) << "a cancelled reminder never comes";
    EXPECT_TRUE(received[0].notice.userInfo.contains(QStringLiteral("DiaryNotification")));

    scheduler->schedule(notice(clock->now() + 10, QStringLiteral("x"), 1));
    scheduler->cancelAll();
    advance(60);
    EXPECT_EQ(received.size(), 1);
    EXPECT_TRUE(scheduler->scheduledNotifications().isEmpty());
}

TEST_F(LocalNotificationsTest, TheScheduleOutlivesTheProcessAndWhatCameDueMeanwhileIsTheSystemsToShow)
{
    const double now = clock->now();
    {
        auto scheduler = makeScheduler();
        scheduler->schedule(notice(now + 100, QStringLiteral("DressPlanNotification"), qlonglong(7)));
        scheduler->schedule(notice(now + 50, QStringLiteral("DiaryNotification"), QStringLiteral("hasCreated"),
                                   LocalNotification::Repeat::Weekly));
        scheduler->schedule(notice(now + 3 * kWeek, QStringLiteral("later"), true));
    }
    // The app comes back two weeks and a bit later.
    clock->advanceBy(2 * kWeek + 60);
    auto scheduler = makeScheduler();
    const QList<LocalNotification> left = scheduler->scheduledNotifications();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].userInfo.value(QStringLiteral("DiaryNotification")).toString(), QStringLiteral("hasCreated"));
    EXPECT_EQ(left[0].repeat, LocalNotification::Repeat::Weekly);
    EXPECT_DOUBLE_EQ(left[0].fireDate, now + 50 + 3 * kWeek) << "moved to its next date after now";
    EXPECT_EQ(left[1].userInfo.value(QStringLiteral("later")), QVariant(true));
    runUntilIdle();
    EXPECT_TRUE(received.isEmpty()) << "nothing is delivered twice or late";

    // New reminders never reuse an identifier of the stored ones.
    const quint64 fresh = scheduler->schedule(notice(clock->now() + 1, QStringLiteral("k"), 1));
    for (const LocalNotification& n : left)
        EXPECT_NE(n.identifier, fresh);
}

TEST_F(LocalNotificationsTest, ChangesReachTheFileOnTheNextTurnWhileTheSchedulerLives)
{
    auto scheduler = makeScheduler();
    scheduler->schedule(notice(clock->now() + 100, QStringLiteral("DiaryNotification"), QStringLiteral("hasCreated")));
    scheduler->cancelAll();
    const quint64 kept = scheduler->schedule(notice(clock->now() + 200, QStringLiteral("DressPlanNotification"), 3));
    // After the loop turn, the file holds only the state left once both changes were made: the
    // cancelled reminder is gone and the kept one is present.
    runUntilIdle();
    {
        // A scheduler with no notifier is used here only to read back what the file holds.
        LocalNotificationScheduler reader(path, nullptr);
        const QList<LocalNotification> stored = reader.scheduledNotifications();
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].identifier, kept);
    }
    scheduler->cancel(kept);
    scheduler->flush();
    LocalNotificationScheduler reader(path, nullptr);
    EXPECT_TRUE(reader.scheduledNotifications().isEmpty()) << "flush writes a waiting change at once";
}

TEST_F(LocalNotificationsTest, AnUnreadableScheduleIsAnEmptyOne)
{
    // The three inputs are bytes that are not a property list, a property list whose root is a
    // dict rather than an array, and an array whose first entry is a string rather than a dict.
    for (const QByteArray& bytes : {QByteArray("not a property list"), QByteArray("<?xml version=\"1.0\"?><plist><dict/></plist>"),
                                    QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string>"
                                               "<dict><key>identifier</key><integer>0</integer></dict></array></plist>")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        auto scheduler = makeScheduler();
        EXPECT_TRUE(scheduler->scheduledNotifications().isEmpty()) << bytes.constData();
        // Even on a discarded file, schedule hands out a nonzero identifier and the reminder is
        // delivered, so the three passes add up to three deliveries.
        EXPECT_NE(scheduler->schedule(notice(clock->now() + 1, QStringLiteral("k"), 1)), 0u);
        advance(1);
    }
    EXPECT_EQ(received.size(), 3);
}

TEST_F(LocalNotificationsTest, AReminderWhoseTimeHasPassedComesOnTheNextTurn)
{
    auto scheduler = makeScheduler();
    scheduler->schedule(notice(clock->now() - 10, QStringLiteral("k"), 1));
    runUntilIdle();
    EXPECT_EQ(received.size(), 1);
}

// Lets the bus's messages through until `done` holds, however long that
// takes (the test run's own limit is the only one).
template <typename Pred>
bool waitForBus(Pred done)
{
    while (!done()) {
        // Each pass handles queued bus messages for up to 20 ms and then sleeps briefly, so the
        // loop does not spin while it waits for the other connection.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

// A stand-in for the desktop's notification service on a private bus.
class FakeNotificationServer : public QDBusVirtualObject {
public:
    QList<QDBusMessage> calls;
    // Only Notify calls are handled and recorded; the reply numbers them 41 + count, so the first
    // call gets id 42, which the click signal later names. Returning false leaves every other
    // member unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Notify"))
            return false;
        calls.append(message);
        connection.send(message.createReply(QVariant::fromValue(uint(41 + calls.size()))));
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }
};

TEST_F(LocalNotificationsTest, ShowsRemindersThroughTheDesktopNotificationService)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    // Its socket in a folder of the test's, which goes with the test: the
    // session bus's own place is the shared temporary folder, where a
    // killed bus leaves its socket behind.
    QTemporaryDir socketFolder;
    ASSERT_TRUE(socketFolder.isValid());
    QProcess bus;
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                       QStringLiteral("--address=unix:dir=") + socketFolder.path()});
    // With --print-address the daemon writes its address as the first line of output; -1 waits for
    // it without a time limit.
    ASSERT_TRUE(bus.waitForReadyRead(-1));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());

    // Two separately named connections make the fake server and the notifier distinct peers on the
    // same bus.
    QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("fake-notification-server"));
    QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("notification-client"));
    ASSERT_TRUE(server.isConnected());
    ASSERT_TRUE(client.isConnected());

    auto desktop = device::freedesktopNotifier(client);
    ASSERT_TRUE(desktop);
    LocalNotification n = notice(0, QStringLiteral("DressPlanNotification"), 1);
    // No scheduler assigns an identifier here, so one is set by hand; the click must map the
    // server's id 42 back to 17.
    n.identifier = 17;
    EXPECT_FALSE(desktop->show(n)) << "no service on the bus yet";

    FakeNotificationServer fake;
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &fake));

    quint64 opened = 0;
    desktop->opened = [&](quint64 id) { opened = id; };
    EXPECT_TRUE(desktop->show(n));
    ASSERT_TRUE(waitForBus([&] { return !fake.calls.isEmpty(); }));
    ASSERT_EQ(fake.calls.size(), 1);
    const QList<QVariant> args = fake.calls[0].arguments();
    // Notify in the freedesktop notification protocol takes eight arguments; index 4 is the body
    // and index 5 is the action list, which must offer "default" so that a click on the reminder
    // itself reports back.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[4].toString(), QStringLiteral("该看看明天穿什么啦"));
    EXPECT_TRUE(args[5].toStringList().contains(QStringLiteral("default")));

    // The server answered id 42; the click may come before that answer has
    // reached the client (then it is for nobody), so click until it lands.
    QDBusMessage click = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                   QStringLiteral("org.freedesktop.Notifications"),
                                                   QStringLiteral("ActionInvoked"));
    click << uint(42) << QStringLiteral("default");
    EXPECT_TRUE(waitForBus([&] {
        server.send(click);
        return opened != 0;
    }));
    EXPECT_EQ(opened, 17u);

    // Disconnecting both named connections and killing the daemon keeps the private bus from
    // outliving the test; the socket folder is removed with socketFolder.
    server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-client"));
    bus.kill();
    bus.waitForFinished();
}

} // namespace
