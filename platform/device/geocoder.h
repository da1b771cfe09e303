#pragma once

// Names the place of a position (reverse geocoding): administrative area,
// locality and sub-locality. No public host is asked: the answer comes from
// the place configured beside the position, QOVA_PLACE or else the setting
// "desktopPlace", in the form "province,city,district" (a part may be empty,
// e.g. "北京市,,朝阳区"). Without a configured place there is no placemark.
// Tests replace the look-up with setPlaceLookup.

#include "platform/device/location.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace device {

struct Placemark {
    QString administrativeArea; // province
    QString locality;           // city
    QString subLocality;        // district
};

struct GeocodeError {
    QString message;
};

using GeocodeCompletion = std::function<void(const QList<Placemark>& placemarks, const std::optional<GeocodeError>& error)>;
// Answers one request; the completion may run at once or later.
using PlaceLookup = std::function<void(const LocationFix& fix, GeocodeCompletion done)>;

// The configured place read from a text of the form above; nothing for an
// empty or blank text.
std::optional<Placemark> placemarkFromText(const QString& text);

// Null: back to the configured place.
void setPlaceLookup(PlaceLookup lookup);

class Geocoder {
public:
    Geocoder() = default;
    Geocoder(const Geocoder&) = delete;
    Geocoder& operator=(const Geocoder&) = delete;
    ~Geocoder() { *alive_ = false; }

    // The completion runs on a later turn of the main loop, unless the
    // geocoder has gone by then.
    void reverseGeocodeLocation(const LocationFix& fix, GeocodeCompletion done);
    int requests() const { return requests_; }

private:
    int requests_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace device
