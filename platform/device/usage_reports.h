#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace net { class Transport; }

namespace device {

// The usage-report kit. On the desktop nothing is reported anywhere: the kit
// keeps what the app asked of it (how it was started, the screens named), so
// that it can be looked at and tested. It never sends anything.
class UsageReports {
public:
    enum class SendPolicy { Realtime, AtLaunch, FixedInterval };

    struct Settings {
        QString appKey;
        QString channel;
        bool crashReports = false;
        bool logOutput = true;
        SendPolicy policy = SendPolicy::AtLaunch;
        double sendInterval = 0; // seconds, for FixedInterval
    };

    static UsageReports& shared();

    void start(const Settings& settings);
    // How the kit was last started; empty before.
    std::optional<Settings> settings() const { return settings_; }

    // The screen now shown, by name.
    void setTrackedViewName(const QString& name);
    // The names given, oldest first (the most recent 100).
    QStringList trackedViewNames() const { return viewNames_; }

    void reset();

private:
    std::optional<Settings> settings_;
    QStringList viewNames_;
};

// The channel-tracking ping: one GET, never read, to the tracking address
// that configuration names (the environment variable QOVA_TRACKING_URL, else
// the settings key "trackingBaseURL"). With no tracking address configured
// nothing is sent, so no identifier of this device leaves the machine
// unless someone chose so. `pathAndQuery` is appended to the address
// ("ping/<key>/?devicename=..."). Answers the address it was sent to, or an
// empty URL when nothing was sent. `transport` null: the network.
QUrl sendTrackingPing(const QString& pathAndQuery, std::shared_ptr<net::Transport> transport = nullptr);

} // namespace device
