#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <QUrl>

#include <functional>
#include <memory>

namespace base {
class Timer;
}
namespace net {
class HttpClient;
class Transport;
}

namespace device {

// The push service as the app sees it. The desktop has no push service:
// registering makes this installation's device token (kept per data root,
// see pushDeviceToken()) and reports it, and payloads reach the app only
// when something on this machine delivers them: a test, or a local push
// host (the demo service) that the app asks for waiting payloads. Nothing
// is sent anywhere.
//
// Main thread only.
class RemoteNotifications {
public:
    using TokenHandler = std::function<void(const QByteArray& deviceToken)>;
    using FailureHandler = std::function<void(const QString& reason)>;
    using Receiver = std::function<void(const QVariantMap& payload)>;

    static RemoteNotifications& shared();

    // Registers for pushes: the device token is reported on a later turn of
    // the main loop (each registration reports it again). `failed` is kept
    // for the platform's shape; making a token does not fail here.
    void registerForRemoteNotifications(TokenHandler registered, FailureHandler failed = {});
    bool isRegistered() const { return registered_; }

    // Where delivered payloads go (the application delegate).
    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }

    // Delivers a payload as the push service would: to the receiver on the
    // next turn of the main loop. Payloads delivered while the app has not
    // registered are dropped, as the push service would not know the device;
    // every payload delivered is kept (the most recent 50).
    void deliver(const QVariantMap& payload);
    QList<QVariantMap> deliveredPayloads() const { return delivered_; }

    // Asks `address` every `interval` seconds, while registered, for the
    // payloads waiting there (a JSON array of objects) and delivers them.
    // An answer that is no such array is skipped. `transport` null: the
    // network. An empty address stops asking.
    void fetchPushesFrom(const QUrl& address, double interval = 2, std::shared_ptr<net::Transport> transport = nullptr);

    // Forgets registration, receiver, push host and record (tests).
    void reset();

    RemoteNotifications();
    ~RemoteNotifications();

private:
    bool registered_ = false;
    Receiver receiver_;
    QList<QVariantMap> delivered_;
    QUrl pushHost_;
    std::unique_ptr<net::HttpClient> pushClient_;
    std::shared_ptr<base::Timer> pushTimer_;
    bool fetching_ = false;
    quint64 pushGeneration_ = 0;

    void fetchPushes();
};

} // namespace device
