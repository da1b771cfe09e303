// Tomorrow's outfit: the place the outfit is chosen for (the device's
// position, a city picked, the tip to pick one).

#include "outfits/detail/DressPlanningViewController.h"

#include "outfits/detail/DressPlanningParts.h"

#include "api/QOVALocationData.h"
#include "platform/views/animation.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"

using dressplanning::planHeight;
using dressplanning::planWidth;
using dressplanning::settings;

namespace {

// The city tip swells a little, then goes to `scale`; `done` runs once it is
// there, unless the tip has gone meanwhile.
void swellTipTo(const std::shared_ptr<ui::ImageView>& tip, double scale, ui::Completion done)
{
    // The tip is held weakly between the two 0.3 s stages, so the closures do not keep it alive.
    std::weak_ptr<ui::ImageView> weakTip = tip;
    ui::animate(0.3, [&] { tip->setTransform(ui::Transform::scale(1.1, 1.1)); }, [weakTip, scale, done](bool) {
        auto t = weakTip.lock();
        if (!t)
            return;
        // done receives the second stage's finished flag.
        ui::animate(0.3, [&] { t->setTransform(ui::Transform::scale(scale, scale)); }, done);
    });
}

} // namespace

void DressPlanningViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // Nothing is resolved unless the record is marked local; otherwise the record is used as it
    // stands.
    if (!locationData->isLocationLocal)
        return;
    // A named city needs no position: it is taken as reliable and requested at once, and
    // shouldReload goes out with this request only before being cleared.
    if (locationData->locationType == QOVALocationData::LocationByString && !locationData->locationString.isEmpty()) {
        locationData->isLocationReliable = true;
        shouldShowWeatherAdvice = true;
        requestRecommendWithCategoryId(currentCategoryId, false, shouldReload, locationData);
        shouldReload = false;
        return;
    }
    // With location services off, the tip shows the refused text and the request goes out without
    // a position, since locationFailed always requests.
    if (!device::LocationManager::locationServicesEnabled()) {
        locationFailed(true);
        return;
    }
    // A manager left from an earlier appearance is stopped before being replaced, so only one
    // reports back.
    if (locationManager)
        locationManager->stopUpdatingLocation();
    locationManager = std::make_shared<device::LocationManager>();
    locationManager->purpose = QStringLiteral("根据您当地的天气推荐搭配");
    locationManager->desiredAccuracy = 0;
    // Makes the update, failure and authorization callbacks below arrive on this controller.
    locationManager->delegate = self();
    locationManager->distanceFilter = 1000;
    checkLocationManagerAuthorizationStatus();
}

void DressPlanningViewController::checkLocationManagerAuthorizationStatus()
{
    using Status = device::AuthorizationStatus;
    // Remembered so didChangeAuthorizationStatus re-runs this only on a real change.
    const Status status = device::LocationManager::authorizationStatus();
    tempStatus = status;
    switch (status) {
    case Status::Restricted:
    case Status::Denied:
        // When updating was started without asking (the fallback below), the outcome is left to
        // didFailWithError, which reads the same flag as a refusal.
        if (requestAuthorizationForLocation)
            return;
        // Otherwise falls back to a city-name record marked unreliable, and the tip shows the
        // refused text.
        locationData->locationType = QOVALocationData::LocationByString;
        locationData->isLocationLocal = true;
        locationData->isLocationReliable = false;
        stopLocating();
        shouldShowWeatherAdvice = true;
        locationFailed(true);
        return;
    case Status::AuthorizedAlways:
    case Status::AuthorizedWhenInUse:
        // With no manager, as after stopLocating, nothing starts.
        if (locationManager)
            locationManager->startUpdatingLocation();
        return;
    case Status::NotDetermined:
        if (!locationManager)
            return;
        // Where asking for when-in-use access is available, the answer comes back through
        // didChangeAuthorizationStatus; otherwise updating starts directly and the flag marks that
        // a failure now means refusal.
        if (locationManager->respondsToRequestWhenInUseAuthorization()) {
            locationManager->requestWhenInUseAuthorization();
        } else {
            locationManager->startUpdatingLocation();
            requestAuthorizationForLocation = true;
        }
        return;
    }
}

void DressPlanningViewController::didChangeAuthorizationStatus(device::LocationManager&,
                                                                device::AuthorizationStatus status)
{
    // Repeated reports of the status last handled do nothing.
    if (status != tempStatus)
        checkLocationManagerAuthorizationStatus();
}

void DressPlanningViewController::stopLocating()
{
    if (locationManager) {
        locationManager->stopUpdatingLocation();
        // Once the manager is dropped, a later authorization change can no longer start updates,
        // because of the manager checks above.
        locationManager.reset();
    }
}

void DressPlanningViewController::didUpdateToLocation(device::LocationManager&, const device::LocationFix& fix,
                                                      const device::LocationFix&)
{
    // Only the first load uses a position; after endFirstLoad, late fixes are ignored.
    if (!isFirstLoad)
        return;
    requestAuthorizationForLocation = false;
    locationData->coordinate = {fix.latitude, fix.longitude};
    locationData->isLocationLocal = true;
    locationData->locationType = QOVALocationData::LocationByCoordinate;
    stopLocating();
    shouldShowWeatherAdvice = true;
    // A negative horizontalAccuracy is treated as no usable fix: the coordinate is still stored
    // but marked unreliable and the tip says locating failed; either branch sends a request.
    if (fix.horizontalAccuracy >= 0) {
        locationData->isLocationReliable = true;
        requestRecommendWithCategoryId(currentCategoryId, false, false, locationData);
    } else {
        locationData->isLocationReliable = false;
        locationFailed(false);
    }
}

void DressPlanningViewController::didFailWithError(device::LocationManager&, const device::LocationError&)
{
    if (!isFirstLoad)
        return;
    // Read before clearing: true only when updating began without asking for access, so the tip
    // shows the refused text.
    const bool refused = requestAuthorizationForLocation;
    requestAuthorizationForLocation = false;
    locationData->locationType = QOVALocationData::LocationByString;
    locationData->isLocationLocal = true;
    locationData->isLocationReliable = false;
    stopLocating();
    shouldShowWeatherAdvice = true;
    locationFailed(refused);
}

void DressPlanningViewController::locationFailed(bool refused)
{
    // The tip appears only until the user has closed it once; closeTip records that in settings.
    if (!settings().boolForKey(kChooseCityTipKey)) {
        auto tip = chooseCityTipView.lock();
        if (!tip) {
            // Built once and reused: chooseCityTipView is weak, and tipKeeper_ holds the tip until
            // hideTipViewWithAnimate drops both.
            const double W = planWidth(), H = planHeight();
            tip = std::make_shared<ui::ImageView>(
                ui::Rect{{10, H - kCardHeight - kBarHeight - 70}, {W - 20, 70}});
            tip->setImage(ui::Image::named(QStringLiteral("tipbg@2x.png"))
                              .resizable({13, 15, 21, 38}, ui::ResizingMode::Stretch));
            tip->setUserInteractionEnabled(true);
            auto text = std::make_shared<ui::Label>(ui::Rect{{9, 1}, {tip->width() - 10, 60}});
            text->setNumberOfLines(3);
            text->setLineBreakMode(ui::LineBreakMode::WordWrap);
            text->setFont(ui::Font::systemFont(14));
            text->setTextColor(ui::Color::white());
            text->setBackgroundColor(ui::Color::clear());
            tip->addSubview(text);
            chooseCityTipLabel = text;
            // In the list's first header, just above the card; made before
            // the header, it goes in when the header is.
            const double headerHeight = H - kCardHeight - kBarHeight;
            tip->setTop(headerHeight - 70);
            if (shadowHeaderView)
                shadowHeaderView->addSubview(tip);
            chooseCityTipView = tip;
            tipKeeper_ = tip;
        }
        if (auto text = chooseCityTipLabel.lock())
            text->setText(refused ? kRefusedTip : kFailedTip);
        // Starts at scale 0, invisible; showTipView makes dressPlanningAnimateViewDidEndTransition
        // grow it once the intro has gone.
        tip->setTransform(ui::Transform::scale(0, 0));
        showTipView = true;
    }
    // The request goes out whether or not the tip is shown, with the record as it stands.
    requestRecommendWithCategoryId(currentCategoryId, false, false, locationData);
}

void DressPlanningViewController::showTipViewWithAnimate()
{
    auto tip = chooseCityTipView.lock();
    if (!tip)
        return;
    std::weak_ptr<DressPlanningViewController> weak = self();
    std::weak_ptr<ui::ImageView> weakTip = tip;
    // Grows 1.1 → 0.9 → 1.0, 0.3 s per stage, and only then becomes tappable.
    swellTipTo(tip, 0.9, [weakTip, weak](bool) {
        auto t = weakTip.lock();
        if (!t)
            return;
        ui::animate(0.3, [&] { t->setTransform(ui::Transform::identity()); }, [weakTip, weak](bool) {
            auto t = weakTip.lock();
            // The empty check keeps a repeated show from adding a second tap recognizer.
            if (!t || !t->gestureRecognizers().empty())
                return;
            t->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
                if (auto s = weak.lock())
                    s->closeTip();
            }));
        });
    });
}

void DressPlanningViewController::hideTipViewWithAnimate()
{
    auto tip = chooseCityTipView.lock();
    if (!tip)
        return;
    std::weak_ptr<DressPlanningViewController> weak = self();
    std::weak_ptr<ui::ImageView> weakTip = tip;
    // Swells to 1.1, shrinks to 0.1, then leaves the view; both references are dropped, so the
    // next locationFailed would build a new tip.
    swellTipTo(tip, 0.1, [weakTip, weak](bool) {
        if (auto t = weakTip.lock())
            t->removeFromSuperview();
        if (auto s = weak.lock()) {
            s->chooseCityTipView.reset();
            s->tipKeeper_.reset();
        }
    });
}

void DressPlanningViewController::closeTip()
{
    // Stored before hiding, so the tip never comes back even if the hide is cut short.
    settings().setBool(kChooseCityTipKey, true);
    if (!chooseCityTipView.expired())
        hideTipViewWithAnimate();
}

void DressPlanningViewController::chooseCity()
{
    auto picker = std::make_shared<QOVASelectRegionController>();
    // The chosen city comes back through selectCity on this controller.
    picker->delegate = self();
    auto nav = std::make_shared<ui::NavigationController>(picker);
    nav->setNavigationBarHidden(true);
    presentViewController(nav, true);
    // Picking a city closes the tip for good.
    closeTip();
}

void DressPlanningViewController::selectCity(const QString& city)
{
    // Picking the same named city again sends no request.
    if (locationData->locationType == QOVALocationData::LocationByString && locationData->locationString == city)
        return;
    // A picked city counts as local and reliable, so later appearances request with it directly,
    // without locating.
    locationData->isLocationLocal = true;
    locationData->isLocationReliable = true;
    locationData->locationString = city;
    locationData->locationType = QOVALocationData::LocationByString;
    // Saved and flushed to settings under kUserLocationCityKey.
    settings().setString(kUserLocationCityKey, city);
    settings().synchronize();
    shouldShowWeatherAdvice = true;
    // Unlike the other calls shown, this one asks with shouldUpdate true.
    requestRecommendWithCategoryId(currentCategoryId, true, false, locationData);
}
