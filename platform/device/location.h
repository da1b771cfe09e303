#pragma once

// Where the device is: location services, the person's permission, and
// position fixes, reported on the main loop.
//
// The source behind it is chosen once per process (replaceable with
// setLocationSource for tests):
// - a place given by QOVA_LOCATION ("lat,lng", or "off" for services switched
//   off, or "denied" for a refused permission), else by the setting
//   "desktopLocation" in the settings store (same forms);
// - else the desktop's own position service through Qt Positioning (GeoClue
//   where the system bus has it or can start it); no answer in 10 s fails;
// - else none: starting updates fails on the next loop turn.
// Permission counts as given unless the place says "denied".

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace device {

enum class AuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};

struct LocationFix {
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    // Metres; negative: the fix carries no valid position.
    double horizontalAccuracy = -1;
    double timestamp = 0; // seconds since 1970
};

// Failure codes of LocationError.
enum class LocationErrorCode { LocationUnknown = 0, Denied = 1, Network = 2 };

struct LocationError {
    LocationErrorCode code = LocationErrorCode::LocationUnknown;
    QString message;
};

class LocationManager;

// What a location manager reports, all optional.
class LocationManagerDelegate {
public:
    enum class Op { DidUpdateLocation, DidFail, DidChangeAuthorization };
    virtual ~LocationManagerDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void didUpdateToLocation(LocationManager& /*manager*/, const LocationFix& /*fix*/,
                                     const LocationFix& /*previous*/) {}
    virtual void didFailWithError(LocationManager& /*manager*/, const LocationError& /*error*/) {}
    virtual void didChangeAuthorizationStatus(LocationManager& /*manager*/, AuthorizationStatus /*status*/) {}
};

// The machinery behind every location manager: one per process.
class LocationSource {
public:
    virtual ~LocationSource() = default;
    virtual bool servicesEnabled() const = 0;
    virtual AuthorizationStatus authorizationStatus() const = 0;
    // Asks the person for permission while the app is in use; the answer
    // comes to `answered` on a later loop turn (not at all when there is
    // nothing to ask).
    virtual void requestWhenInUse(std::function<void(AuthorizationStatus)> answered) = 0;
    // Starts reporting fixes (or a failure) to the callbacks until stop().
    // Each report comes on a later loop turn.
    virtual void start(std::function<void(const LocationFix&)> fix,
                       std::function<void(const LocationError&)> failure) = 0;
    virtual void stop() = 0;
};

std::shared_ptr<LocationSource> locationSource();
// The fixed source a place text gives ("lat,lng", "off" or "denied"); null
// for anything else.
std::shared_ptr<LocationSource> locationSourceFromText(const QString& text);
// Null: back to the process's own choice.
void setLocationSource(std::shared_ptr<LocationSource> source);

// Asks for the position on behalf of one screen. Reports reach the delegate
// (held weakly) on the main loop while updates run; a manager that goes
// stops its updates.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    LocationManager();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    static bool locationServicesEnabled();
    static AuthorizationStatus authorizationStatus();

    // Always offered here; the answer arrives as a status change.
    bool respondsToRequestWhenInUseAuthorization() const { return true; }
    void requestWhenInUseAuthorization();
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }

    std::weak_ptr<LocationManagerDelegate> delegate;
    QString purpose;
    double desiredAccuracy = 0;  // metres; 0 the best there is
    double distanceFilter = 0;   // metres between fixes

private:
    void report(const LocationFix& fix);
    void fail(const LocationError& error);

    bool updating_ = false;
    LocationFix last_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A source for tests: its answers are set by the test.
class ScriptedLocationSource : public LocationSource {
public:
    bool enabled = true;
    AuthorizationStatus status = AuthorizationStatus::AuthorizedWhenInUse;
    // The status a permission request ends in (NotDetermined: no answer).
    AuthorizationStatus answer = AuthorizationStatus::AuthorizedWhenInUse;
    // Delivered on the loop turn after start(), when set.
    std::optional<LocationFix> fixOnStart;
    std::optional<LocationError> failureOnStart;

    bool servicesEnabled() const override { return enabled; }
    AuthorizationStatus authorizationStatus() const override { return status; }
    void requestWhenInUse(std::function<void(AuthorizationStatus)> answered) override;
    void start(std::function<void(const LocationFix&)> fix, std::function<void(const LocationError&)> failure) override;
    void stop() override;

    // Reports now to whoever runs updates.
    void deliver(const LocationFix& fix);
    void deliverFailure(const LocationError& error);
    bool running() const { return bool(fix_); }
    int starts = 0;
    int requests = 0;

private:
    std::function<void(const LocationFix&)> fix_;
    std::function<void(const LocationError&)> failure_;
};

} // namespace device
