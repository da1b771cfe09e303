/*
 * Keeps one process-wide reachability state that every monitor shares: a pin, an environment
 * override, and the status last measured by Qt's backend. systemReachability resolves them in that
 * order, loading the backend lazily on the main thread on an early call. Started monitors register
 * in an observer map under a token. A new pin or a backend change walks that map, drops expired
 * entries, and has each live monitor post a fresh report to the main loop.
 */
#include "platform/net/reachability.h"

#include "platform/base/dispatch.h"
#include "platform/net/service_config.h"

#include <QCoreApplication>
#include <QNetworkInformation>

#include <atomic>
#include <map>
#include <mutex>

namespace net {

namespace {

// The mutex guards everything except measured. That field is atomic so the backend's signal
// handler and readers on any thread can use it without the lock. measured starts at ViaWiFi, the
// same default as an Unknown backend answer. Tokens start at 1 because 0 marks a monitor that is
// not registered.
struct SystemState {
    std::mutex mutex;
    std::optional<ReachabilityStatus> pinned;
    std::atomic<int> measured{int(ReachabilityStatus::ViaWiFi)};
    bool backendTried = false;
    quint64 nextToken = 1;
    std::map<quint64, std::weak_ptr<Reachability>> observers;
};

SystemState& state()
{
    // Never deleted, so monitor destructors that run late in shutdown still find the mutex and the
    // map.
    static SystemState* s = new SystemState; // lives for the whole process
    return *s;
}

std::optional<ReachabilityStatus> fromEnvironment()
{
    // Read again on every call and matched ignoring case and surrounding space, so " WiFi " gives
    // ViaWiFi; an unset or unrecognised value gives nullopt.
    const QString value = qEnvironmentVariable("QOVA_NETWORK").trimmed().toLower();
    if (value == QLatin1String("none"))
        return ReachabilityStatus::NotReachable;
    if (value == QLatin1String("wwan"))
        return ReachabilityStatus::ViaWWAN;
    if (value == QLatin1String("wifi"))
        return ReachabilityStatus::ViaWiFi;
    return std::nullopt;
}

ReachabilityStatus fromBackend(const QNetworkInformation& info)
{
    switch (info.reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
        return ReachabilityStatus::NotReachable;
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        return info.transportMedium() == QNetworkInformation::TransportMedium::Cellular
            ? ReachabilityStatus::ViaWWAN
            : ReachabilityStatus::ViaWiFi;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return ReachabilityStatus::ViaWiFi;
}

void notifyObservers();

// Loads Qt's backend once, on the main thread, unless the state is pinned.
void ensureBackend()
{
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        // The flag is set before the plugin loads, so a failed load is never retried. A call that
        // is off the main thread, comes before the application exists, or arrives while pinned
        // returns without setting it, so a later call can still try.
        if (s.backendTried || s.pinned || !QCoreApplication::instance() || !base::isMainThread())
            return;
        s.backendTried = true;
    }
    // An environment override still leaves the flag set, so this process never loads the backend,
    // even if the variable later disappears.
    if (fromEnvironment())
        return;
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance())
        return;
    auto* info = QNetworkInformation::instance();
    s.measured = int(fromBackend(*info));
    // Both signals share one handler that re-reads reachability and medium together, since either
    // one changes the result. Using info as the context ties the connections to the backend
    // object.
    auto changed = [info] {
        state().measured = int(fromBackend(*info));
        notifyObservers();
    };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, changed);
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, changed);
}

void notifyObservers()
{
    // Strong references are gathered under the lock and the reports are posted after it is
    // released, because startNotifier takes the same mutex.
    std::vector<std::shared_ptr<Reachability>> live;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        for (auto it = s.observers.begin(); it != s.observers.end();) {
            if (auto strong = it->second.lock()) {
                live.push_back(std::move(strong));
                ++it;
            } else {
                it = s.observers.erase(it);
            }
        }
    }
    for (auto& monitor : live)
        monitor->startNotifier(nullptr); // reports again, to the callback it has
}

} // namespace

ReachabilityStatus systemReachability()
{
    ensureBackend();
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.pinned)
            return *s.pinned;
    }
    if (const auto fixed = fromEnvironment())
        return *fixed;
    return ReachabilityStatus(s.measured.load());
}

void setSystemReachability(std::optional<ReachabilityStatus> pinned)
{
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // nullopt clears the pin. Observers are told in either case, even when the value is
        // unchanged.
        s.pinned = pinned;
    }
    notifyObservers();
}

std::shared_ptr<Reachability> Reachability::forHost(const QString& host)
{
    // Built with new because the constructor is private. A monitor must be owned by a shared_ptr,
    // since startNotifier calls weak_from_this.
    return std::shared_ptr<Reachability>(new Reachability(Kind::Host, host));
}

std::shared_ptr<Reachability> Reachability::forInternet()
{
    return std::shared_ptr<Reachability>(new Reachability(Kind::Internet, QString()));
}

std::shared_ptr<Reachability> Reachability::forLocalWiFi()
{
    return std::shared_ptr<Reachability>(new Reachability(Kind::LocalWiFi, QString()));
}

Reachability::Reachability(Kind kind, QString host)
    : kind_(kind), host_(std::move(host))
{
}

Reachability::~Reachability()
{
    if (token_) {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.observers.erase(token_);
    }
}

ReachabilityStatus Reachability::currentStatus() const
{
    bool pinned;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // This check covers the environment too, so with QOVA_NETWORK=none a monitor for
        // "localhost" reports NotReachable.
        pinned = s.pinned.has_value() || fromEnvironment().has_value();
    }
    // This machine answers whatever the network does: the system's monitor
    // (a plugin loaded on the main thread) is not needed to tell.
    if (kind_ == Kind::Host && !pinned && isLoopbackHost(host_))
        return ReachabilityStatus::ViaWiFi;
    const ReachabilityStatus system = systemReachability();
    switch (kind_) {
    case Kind::Host:
        return system;
    case Kind::Internet:
        return system;
    case Kind::LocalWiFi:
        // For example, a system status of ViaWWAN reports NotReachable to a local Wi-Fi monitor.
        return system == ReachabilityStatus::ViaWiFi ? ReachabilityStatus::ViaWiFi : ReachabilityStatus::NotReachable;
    }
    return system;
}

void Reachability::startNotifier(Callback callback)
{
    // A null callback keeps the stored one, which lets notifyObservers ask for a repeat report.
    // With nothing stored, the monitor neither registers nor reports.
    if (callback)
        callback_ = std::move(callback);
    if (!callback_)
        return;
    if (!token_) {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        token_ = s.nextToken++;
        s.observers.emplace(token_, weak_from_this());
    }
    // The weak capture means a monitor destroyed before this turn runs reports nothing.
    base::onMain([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->report();
    });
}

void Reachability::stopNotifier()
{
    // Clearing the callback silences any report that is already posted but has not yet run.
    callback_ = nullptr;
    if (token_) {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.observers.erase(token_);
        token_ = 0;
    }
}

void Reachability::report()
{
    if (callback_)
        callback_(currentStatus());
}

} // namespace net
