#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace net {

enum class ReachabilityStatus : int {
    Unknown = -1,      // no report yet
    NotReachable = 0,
    ViaWWAN = 1,       // over the mobile network
    ViaWiFi = 2,       // over Wi-Fi or another local network
};

// The machine's own connection to the internet, as the monitors report it.
// From Qt's network information backend where one loads (Ethernet and Wi-Fi
// count as Wi-Fi, a cellular medium as mobile); when the system cannot tell,
// a Wi-Fi connection is assumed (a failed request still reports itself).
// QOVA_NETWORK=none|wwan|wifi in the environment, or setSystemReachability(),
// pins the state (tests, and running the app as if offline).
ReachabilityStatus systemReachability();
void setSystemReachability(std::optional<ReachabilityStatus> pinned);

// A reachability monitor: of one host, of the internet in general, or of the
// local Wi-Fi. It answers at once (currentStatus) and, once started, reports
// on the main loop: first on a later turn, then after every change, until it
// is stopped or destroyed. Monitors send no traffic; a host on the loopback
// interface is always reachable (unless the state is pinned).
class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    using Callback = std::function<void(ReachabilityStatus)>;

    static std::shared_ptr<Reachability> forHost(const QString& host);
    static std::shared_ptr<Reachability> forInternet();
    static std::shared_ptr<Reachability> forLocalWiFi();

    ~Reachability();

    ReachabilityStatus currentStatus() const;
    void startNotifier(Callback callback);
    void stopNotifier();

    enum class Kind { Host, Internet, LocalWiFi };

private:
    Reachability(Kind kind, QString host);
    void report();

    Kind kind_;
    QString host_;
    Callback callback_;
    quint64 token_ = 0;
};

} // namespace net
