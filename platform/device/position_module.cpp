// The position service library (device_modules.h): Qt Positioning only.

#include "platform/device/device_modules.h"

#include <QGeoPositionInfoSource>

namespace device {
namespace {

// Wraps one Qt position source, which it owns and deletes, and turns that source's signals into
// the Fix and Failure callbacks between start and stop.
class QtPosition : public PositionDevice {
public:
    explicit QtPosition(QGeoPositionInfoSource* source) : source_(source) {}
    ~QtPosition() override
    {
        stop();
        delete source_;
    }

    QString sourceName() const override { return source_->sourceName(); }
    void start(std::function<void(const Fix&)> fix, std::function<void(const Failure&)> failure) override
    {
        // A repeated start first drops the previous connections and updates, so only the latest
        // pair of callbacks is called.
        stop();
        running_ = true;
        QObject::connect(source_, &QGeoPositionInfoSource::positionUpdated, source_,
                         [fix](const QGeoPositionInfo& info) {
                             Fix f;
                             f.latitude = info.coordinate().latitude();
                             f.longitude = info.coordinate().longitude();
                             // A fix without a reported horizontal accuracy gets 1000, and an
                             // invalid coordinate overrides that with -1, marking it as no real
                             // position.
                             f.horizontalAccuracy = info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
                                 ? info.attribute(QGeoPositionInfo::HorizontalAccuracy)
                                 : 1000.0;
                             if (!info.coordinate().isValid())
                                 f.horizontalAccuracy = -1;
                             fix(f);
                         });
        QObject::connect(source_, &QGeoPositionInfoSource::errorOccurred, source_,
                         [failure](QGeoPositionInfoSource::Error error) {
                             // The first Failure field is true only for AccessError; the second
                             // carries Qt's error code as an int.
                             failure({error == QGeoPositionInfoSource::AccessError, int(error)});
                         });
        source_->startUpdates();
        // Without its service on the bus the source fails at once and says
        // so only through error().
        if (const auto error = source_->error(); error != QGeoPositionInfoSource::NoError)
            failure({error == QGeoPositionInfoSource::AccessError, int(error)});
    }
    void stop() override
    {
        if (!running_)
            return;
        running_ = false;
        // Both lambdas connected in start used source_ as their context, so disconnecting every
        // connection from source_ to source_ removes them both.
        QObject::disconnect(source_, nullptr, source_, nullptr);
        source_->stopUpdates();
    }

private:
    QGeoPositionInfoSource* source_;
    bool running_ = false;
};

class QtPositioning : public PositionModule {
public:
    std::unique_ptr<PositionDevice> openDefaultSource() override
    {
        // Null when Qt has no default position source, and the caller then gets no device.
        if (auto* source = QGeoPositionInfoSource::createDefaultSource(nullptr))
            return std::make_unique<QtPosition>(source);
        return nullptr;
    }
};

} // namespace
} // namespace device

// C linkage and default visibility let this be looked up by its plain name. A version other than
// kDeviceModulesVersion gets null, and every matching call returns the same static module.
extern "C" __attribute__((visibility("default"))) device::PositionModule* qova_position_module(int version)
{
    if (version != device::kDeviceModulesVersion)
        return nullptr;
    static device::QtPositioning positioning;
    return &positioning;
}
