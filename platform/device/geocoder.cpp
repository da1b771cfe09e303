/*
 * Answers reverse-geocoding requests from a test look-up when one is set, else from the configured
 * place. Every answer goes through base::onMain and reaches the caller only while the Geocoder's
 * alive_ flag is still held.
 */
#include "platform/device/geocoder.h"

#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"

#include <QStringList>

namespace device {
namespace {

PlaceLookup& lookupSlot()
{
    static PlaceLookup lookup;
    return lookup;
}

std::optional<Placemark> configuredPlace()
{
    const QString env = qEnvironmentVariable("QOVA_PLACE");
    if (!env.trimmed().isEmpty())
        return placemarkFromText(env);
    // A blank QOVA_PLACE falls back to the setting.
    return placemarkFromText(base::UserDefaults::standard().stringForKey(QStringLiteral("desktopPlace")));
}

} // namespace

std::optional<Placemark> placemarkFromText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // "A,B" gives area A, locality B and an empty sub-locality. Parts after the third are ignored.
    const QStringList parts = text.split(QLatin1Char(','));
    Placemark place;
    place.administrativeArea = parts.value(0).trimmed();
    place.locality = parts.value(1).trimmed();
    place.subLocality = parts.value(2).trimmed();
    return place;
}

void setPlaceLookup(PlaceLookup lookup)
{
    lookupSlot() = std::move(lookup);
}

void Geocoder::reverseGeocodeLocation(const LocationFix& fix, GeocodeCompletion done)
{
    // Counted for every call, including ones that fail or go to the test look-up.
    ++requests_;
    std::weak_ptr<bool> alive = alive_;
    // The completion is posted to the main loop even when the answer comes at once. The weak
    // pointer drops it if the geocoder is destroyed first.
    auto guarded = [alive, done = std::move(done)](const QList<Placemark>& places, const std::optional<GeocodeError>& error) {
        base::onMain([alive, done, places, error] {
            if (alive.lock())
                done(places, error);
        });
    };
    // A set look-up takes precedence over both the fix check and the configured place.
    if (lookupSlot()) {
        lookupSlot()(fix, guarded);
        return;
    }
    if (fix.horizontalAccuracy < 0) {
        guarded({}, GeocodeError{QStringLiteral("the position is not valid")});
        return;
    }
    const auto place = configuredPlace();
    // No configured place gives an empty list with no error.
    guarded(place ? QList<Placemark>{*place} : QList<Placemark>{}, std::nullopt);
}

} // namespace device
