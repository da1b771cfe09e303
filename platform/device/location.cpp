#include "platform/device/location.h"

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_modules.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QtDebug>

#include <mutex>

namespace device {

namespace {

// How long the desktop's position service may take before a start counts
// as failed (it may wait for a permission dialog or a network look-up).
constexpr double kSystemSourceTimeout = 10;
constexpr int kBusQueryTimeoutMs = 2000;
const QString kGeoClueService = QStringLiteral("org.freedesktop.GeoClue2");

// A fixed place (or a fixed refusal) from the environment or the settings.
class FixedLocationSource : public LocationSource {
public:
    enum class Kind { Place, Off, Denied, None };
    Kind kind = Kind::None;
    LocationFix place;

    bool servicesEnabled() const override { return kind != Kind::Off; }
    AuthorizationStatus authorizationStatus() const override
    {
        return kind == Kind::Denied ? AuthorizationStatus::Denied : AuthorizationStatus::AuthorizedWhenInUse;
    }
    void requestWhenInUse(std::function<void(AuthorizationStatus)>) override {}
    void start(std::function<void(const LocationFix&)> fix, std::function<void(const LocationError&)> failure) override
    {
        const auto token = std::make_shared<bool>(true);
        token_ = token;
        const Kind k = kind;
        LocationFix p = place;
        base::onMain([token, k, p, fix = std::move(fix), failure = std::move(failure)]() mutable {
            if (!*token)
                return;
            if (k == Kind::Place) {
                p.timestamp = base::now();
                fix(p);
            } else {
                failure({k == Kind::Denied ? LocationErrorCode::Denied : LocationErrorCode::LocationUnknown,
                         QStringLiteral("no position source on this machine")});
            }
        });
    }
    void stop() override
    {
        if (token_)
            *token_ = false;
        token_.reset();
    }

private:
    std::shared_ptr<bool> token_;
};

// The desktop's position service through Qt Positioning (loaded with the
// first source asked for).
class SystemLocationSource : public LocationSource {
public:
    explicit SystemLocationSource(std::unique_ptr<PositionDevice> source) : source_(std::move(source)) {}
    ~SystemLocationSource() override { stop(); }

    bool servicesEnabled() const override { return true; }
    AuthorizationStatus authorizationStatus() const override { return AuthorizationStatus::AuthorizedWhenInUse; }
    void requestWhenInUse(std::function<void(AuthorizationStatus)>) override {}
    void start(std::function<void(const LocationFix&)> fix, std::function<void(const LocationError&)> failure) override
    {
        stop();
        const auto token = std::make_shared<bool>(true);
        token_ = token;
        auto answered = std::make_shared<bool>(false);
        auto failed = [token, answered, failure](const PositionDevice::Failure& f) {
            if (!*token || *answered)
                return;
            *answered = true;
            const LocationError e{f.denied ? LocationErrorCode::Denied : LocationErrorCode::LocationUnknown,
                                  QStringLiteral("position service error %1").arg(f.code)};
            base::onMain([token, failure, e] {
                if (*token)
                    failure(e);
            });
        };
        base::after(kSystemSourceTimeout, [token, answered, failure] {
            if (!*token || *answered)
                return;
            *answered = true;
            failure({LocationErrorCode::LocationUnknown, QStringLiteral("the position service did not answer")});
        });
        source_->start(
            [token, answered, fix](const PositionDevice::Fix& p) {
                if (!*token)
                    return;
                *answered = true;
                LocationFix f;
                f.latitude = p.latitude;
                f.longitude = p.longitude;
                f.horizontalAccuracy = p.horizontalAccuracy;
                f.timestamp = base::now();
                base::onMain([token, fix, f] {
                    if (*token)
                        fix(f);
                });
            },
            failed);
    }
    void stop() override
    {
        if (token_) {
            *token_ = false;
            token_.reset();
            source_->stop();
        }
    }

private:
    std::unique_ptr<PositionDevice> source_;
    std::shared_ptr<bool> token_;
};

// "lat,lng", "off" or "denied".
std::shared_ptr<FixedLocationSource> fixedFrom(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return nullptr;
    auto source = std::make_shared<FixedLocationSource>();
    if (t == QLatin1String("off")) {
        source->kind = FixedLocationSource::Kind::Off;
        return source;
    }
    if (t == QLatin1String("denied")) {
        source->kind = FixedLocationSource::Kind::Denied;
        return source;
    }
    const QStringList parts = t.split(QLatin1Char(','));
    bool okLat = false, okLng = false;
    const double lat = parts.value(0).trimmed().toDouble(&okLat);
    const double lng = parts.value(1).trimmed().toDouble(&okLng);
    if (parts.size() != 2 || !okLat || !okLng || std::abs(lat) > 90 || std::abs(lng) > 180) {
        qWarning("location: \"%s\" is not \"lat,lng\", \"off\" or \"denied\"; ignored", qPrintable(text));
        return nullptr;
    }
    source->kind = FixedLocationSource::Kind::Place;
    source->place.latitude = lat;
    source->place.longitude = lng;
    source->place.horizontalAccuracy = 100;
    return source;
}

// Qt's GeoClue source waits without end when the service is not on the
// system bus, so it is used only where the bus has the service or can start
// it.
bool geoClueReachable()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    if (bus.interface() && bus.interface()->isServiceRegistered(kGeoClueService))
        return true;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kBusQueryTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toStringList().contains(kGeoClueService);
}

std::shared_ptr<LocationSource> makeDefaultSource()
{
    if (auto fixed = fixedFrom(qEnvironmentVariable("QOVA_LOCATION")))
        return fixed;
    if (auto fixed = fixedFrom(base::UserDefaults::standard().stringForKey(QStringLiteral("desktopLocation"))))
        return fixed;
    PositionModule* positioning = positionModule();
    if (auto source = positioning ? positioning->openDefaultSource() : nullptr) {
        if (source->sourceName() != QLatin1String("geoclue2") || geoClueReachable())
            return std::make_shared<SystemLocationSource>(std::move(source));
    }
    return std::make_shared<FixedLocationSource>();
}

std::mutex sourceMutex;
std::shared_ptr<LocationSource>& sourceSlot()
{
    static std::shared_ptr<LocationSource> source;
    return source;
}

} // namespace

std::shared_ptr<LocationSource> locationSourceFromText(const QString& text)
{
    return fixedFrom(text);
}

std::shared_ptr<LocationSource> locationSource()
{
    std::lock_guard lock(sourceMutex);
    auto& slot = sourceSlot();
    if (!slot)
        slot = makeDefaultSource();
    return slot;
}

void setLocationSource(std::shared_ptr<LocationSource> source)
{
    std::lock_guard lock(sourceMutex);
    sourceSlot() = std::move(source);
}

LocationManager::LocationManager() = default;

LocationManager::~LocationManager()
{
    *alive_ = false;
    if (updating_)
        locationSource()->stop();
}

bool LocationManager::locationServicesEnabled()
{
    return locationSource()->servicesEnabled();
}

AuthorizationStatus LocationManager::authorizationStatus()
{
    return locationSource()->authorizationStatus();
}

void LocationManager::requestWhenInUseAuthorization()
{
    std::weak_ptr<LocationManager> weak = weak_from_this();
    locationSource()->requestWhenInUse([weak](AuthorizationStatus status) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto d = self->delegate.lock(); d && d->implements(LocationManagerDelegate::Op::DidChangeAuthorization))
            d->didChangeAuthorizationStatus(*self, status);
    });
}

void LocationManager::startUpdatingLocation()
{
    updating_ = true;
    const std::shared_ptr<bool> alive = alive_;
    LocationManager* self = this;
    locationSource()->start(
        [alive, self](const LocationFix& fix) {
            if (*alive && self->updating_)
                self->report(fix);
        },
        [alive, self](const LocationError& error) {
            if (*alive && self->updating_)
                self->fail(error);
        });
}

void LocationManager::stopUpdatingLocation()
{
    if (!updating_)
        return;
    updating_ = false;
    locationSource()->stop();
}

void LocationManager::report(const LocationFix& fix)
{
    const LocationFix previous = last_;
    last_ = fix;
    // The delegate may drop this manager while it is told.
    auto keep = shared_from_this();
    if (auto d = delegate.lock(); d && d->implements(LocationManagerDelegate::Op::DidUpdateLocation))
        d->didUpdateToLocation(*this, fix, previous);
}

void LocationManager::fail(const LocationError& error)
{
    auto keep = shared_from_this();
    if (auto d = delegate.lock(); d && d->implements(LocationManagerDelegate::Op::DidFail))
        d->didFailWithError(*this, error);
}

void ScriptedLocationSource::requestWhenInUse(std::function<void(AuthorizationStatus)> answered)
{
    ++requests;
    if (answer == AuthorizationStatus::NotDetermined)
        return;
    const AuthorizationStatus a = answer;
    base::onMain([this, a, answered = std::move(answered)] {
        status = a;
        answered(a);
    });
}

void ScriptedLocationSource::start(std::function<void(const LocationFix&)> fix,
                                   std::function<void(const LocationError&)> failure)
{
    ++starts;
    fix_ = std::move(fix);
    failure_ = std::move(failure);
    if (fixOnStart || failureOnStart) {
        base::onMain([this] {
            if (fixOnStart && fix_)
                deliver(*fixOnStart);
            else if (failureOnStart && failure_)
                deliverFailure(*failureOnStart);
        });
    }
}

void ScriptedLocationSource::stop()
{
    fix_ = nullptr;
    failure_ = nullptr;
}

void ScriptedLocationSource::deliver(const LocationFix& fix)
{
    if (auto f = fix_)
        f(fix);
}

void ScriptedLocationSource::deliverFailure(const LocationError& error)
{
    if (auto f = failure_)
        f(error);
}

} // namespace device
