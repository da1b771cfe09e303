/*
 * Shows notifications through the freedesktop D-Bus notification service and reports when the
 * person clicks one. show() sends Notify without waiting. When the reply arrives, the server's id
 * is mapped to the notice's own identifier. The service's ActionInvoked and NotificationClosed
 * signals land in NotificationSignals, which forwards them to its owner. A "default" action on a
 * mapped id calls opened, and a close drops the mapping.
 */
#include "platform/device/local_notifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QObject>

namespace device {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

class FreedesktopNotifier;

// Receives the service's signals (a D-Bus signal needs a slot to land in).
class NotificationSignals : public QObject {
    Q_OBJECT
public:
    explicit NotificationSignals(FreedesktopNotifier* owner) : owner_(owner) {}
public slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);
private:
    FreedesktopNotifier* owner_;
};

class FreedesktopNotifier final : public DesktopNotifier {
public:
    // signals_ is built with this before the body runs, so the subscriptions below can use it as
    // their receiver.
    explicit FreedesktopNotifier(const QDBusConnection& bus) : bus_(bus), signals_(this)
    {
        bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), &signals_,
                     SLOT(actionInvoked(uint, QString)));
        bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), &signals_,
                     SLOT(notificationClosed(uint, uint)));
    }

    bool show(const LocalNotification& notice) override
    {
        // False makes the caller keep the notice another way when there is no bus or no service on
        // it.
        if (!bus_.isConnected() || !bus_.interface() || !bus_.interface()->isServiceRegistered(kService))
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        QVariantMap hints;
        // The sound is only suppressed when asked; otherwise the server decides.
        if (!notice.playsDefaultSound)
            hints.insert(QStringLiteral("suppress-sound"), true);
        // The action key "default" here is the one serverAction() later accepts.
        call << QStringLiteral("QOVA")           // app_name
             << uint(0)                          // replaces_id
             << QString()                        // app_icon
             << QStringLiteral("QOVA")           // summary
             << notice.alertBody                 // body
             << QStringList{QStringLiteral("default"), QStringLiteral("打开")}
             << hints
             << int(-1);                         // expire timeout: the server's default
        // The watcher is a child of signals_, so an unanswered call is freed with the notifier.
        // The lambda's context of signals_ keeps it from running after the notifier is gone.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &signals_);
        const quint64 identifier = notice.identifier;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &signals_,
                         [this, identifier](QDBusPendingCallWatcher* w) {
                             QDBusPendingReply<uint> reply = *w;
                             // An error reply leaves no mapping, so clicks on that notification
                             // are ignored.
                             if (!reply.isError())
                                 byServerId_.insert(reply.value(), identifier);
                             w->deleteLater();
                         });
        return true;
    }

    void serverAction(uint id, const QString& action)
    {
        const auto it = byServerId_.constFind(id);
        // Ids not sent by this notifier, and any action other than "default", are ignored.
        if (it == byServerId_.constEnd() || action != QLatin1String("default"))
            return;
        const quint64 identifier = it.value();
        if (opened)
            opened(identifier);
    }

    // Once closed, the server id cannot be clicked, so the mapping is dropped to keep the hash
    // from growing.
    void serverClosed(uint id) { byServerId_.remove(id); }

private:
    QDBusConnection bus_;
    NotificationSignals signals_;
    QHash<uint, quint64> byServerId_;
};

void NotificationSignals::actionInvoked(uint id, const QString& action) { owner_->serverAction(id, action); }
void NotificationSignals::notificationClosed(uint id, uint) { owner_->serverClosed(id); }

} // namespace

std::shared_ptr<DesktopNotifier> freedesktopNotifier(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return nullptr;
    return std::make_shared<FreedesktopNotifier>(bus);
}

std::shared_ptr<DesktopNotifier> freedesktopNotifier()
{
    // Without a session bus address there is nothing to connect to, so no connection is attempted.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return nullptr;
    return freedesktopNotifier(QDBusConnection::sessionBus());
}

} // namespace device

#include "freedesktop_notifier.moc"
