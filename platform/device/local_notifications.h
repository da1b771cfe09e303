#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QDBusConnection;

namespace device {

// A reminder the app leaves with the system, to be shown at its time whether
// or not the app is running then.
struct LocalNotification {
    enum class Repeat { None, Weekly };

    double fireDate = 0;           // seconds since 1970; wall-clock time
    Repeat repeat = Repeat::None;  // a weekly one moves on a week each time it is due
    QString alertBody;
    int applicationIconBadgeNumber = 0;
    bool playsDefaultSound = true;
    QVariantMap userInfo;

    quint64 identifier = 0;        // given when scheduled; 0 before
};

// Shows a due reminder to the person outside the app (on the desktop: the
// desktop's notification service). A notifier that has no service to show
// it on answers false; the scheduler then keeps the reminder among the
// recorded ones.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    virtual bool show(const LocalNotification& notice) = 0;
    // Called when the person opens a shown reminder (clicks it).
    std::function<void(quint64 identifier)> opened;
};

// The desktop notification service (the freedesktop notification
// interface) over the session bus, or null when there is no session bus.
// show() answers false while no notification service is on the bus.
std::shared_ptr<DesktopNotifier> freedesktopNotifier();
// The same over a given bus (tests use a private one).
std::shared_ptr<DesktopNotifier> freedesktopNotifier(const QDBusConnection& bus);

// The system's schedule of reminders. It is kept in a property-list file, so
// it outlives the process; while the app runs, a timer on the main loop
// delivers each reminder at its time: shown through the desktop notifier
// (or recorded when there is none) and handed to the receiver. Reminders
// that came due while the app was not running were the system's to show: a
// one-off is gone at the next start, a weekly one has moved on to its next
// date. An unreadable schedule file counts as an empty schedule.
//
// Main thread only.
class LocalNotificationScheduler {
public:
    // How a reminder reaches the app: at its time while the app runs
    // (openedByPerson false), or when the person opens it from outside
    // (openedByPerson true).
    using Receiver = std::function<void(const LocalNotification& notice, bool openedByPerson)>;

    // The app's schedule, in the preferences folder of the data root, shown
    // through the desktop's notification service when there is one.
    static LocalNotificationScheduler& shared();

    LocalNotificationScheduler(const QString& filePath, std::shared_ptr<DesktopNotifier> notifier);
    ~LocalNotificationScheduler();
    LocalNotificationScheduler(const LocalNotificationScheduler&) = delete;
    LocalNotificationScheduler& operator=(const LocalNotificationScheduler&) = delete;

    // Adds the reminder and answers its identifier. A reminder whose time
    // has passed is delivered on the next turn of the main loop (a weekly one
    // then moves on).
    quint64 schedule(LocalNotification notice);
    QList<LocalNotification> scheduledNotifications() const;
    void cancel(quint64 identifier);
    void cancelAll();
    // Cancels every reminder for which `match` answers true; answers how many.
    int cancelWhere(const std::function<bool(const LocalNotification&)>& match);

    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

    // Reminders that came due while no desktop notifier could show them,
    // oldest first (the most recent 50).
    QList<LocalNotification> recordedNotifications() const { return recorded_; }

    // Changes reach the file once per turn of the main loop, after the last
    // of them (a cancel and a new reminder in one turn write once); this
    // writes a change still waiting at once. Destroying the scheduler does too.
    void flush();

private:
    void load();
    void saveSoon();
    void save() const;
    void rearm();
    void deliverDue();
    void personOpened(quint64 identifier);

    QString path_;
    std::shared_ptr<DesktopNotifier> notifier_;
    QList<LocalNotification> scheduled_;
    QList<LocalNotification> recorded_;
    // Shown reminders that may still be opened from outside (a one-off is no
    // longer scheduled when the person clicks it).
    QList<LocalNotification> shown_;
    quint64 nextIdentifier_ = 1;
    Receiver receiver_;
    quint64 task_ = 0; // the main loop's delivery task
    bool savePending_ = false;
    std::shared_ptr<bool> alive_;
};

} // namespace device
