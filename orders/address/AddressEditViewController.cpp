/*
 * Edits a copy of one delivery address in a form and saves it through the address service. The
 * region is set either with a picker that slides up from below the screen, or by locating the
 * device, reverse-geocoding the fix and matching the place names against the region library.
 * done() validates the fields and sends a further copy. On success it writes the result into the
 * original record, refreshes an address list found in the navigation stack, tells the delegate and
 * pops. Shared state: addressData is the working copy, regionOnOpening_ snapshots the region while
 * the picker is open, and saving_ and requestAuthorizationForLocation steer the save and locating
 * flows.
 */
#include "orders/address/AddressEditViewController.h"

#include "orders/OrderScreen.h"
#include "orders/OrderStyle.h"
#include "orders/address/AddressStyle.h"
#include "orders/address/AddressListViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/navigation_controller.h"
#include "storage/QOVAAddressLibrary.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

namespace {

using namespace orderstyle;
using namespace addressstyle;


// The first entry, in the given order, whose name holds the key.
std::shared_ptr<AddressItemData> matching(const QList<std::shared_ptr<AddressItemData>>& items, const QString& key)
{
    // The match is a substring test, and the first hit in list order wins. Null entries are
    // skipped; with no hit the result is null.
    for (const auto& item : items)
        if (item && item->addressName.contains(key))
            return item;
    return nullptr;
}

} // namespace

AddressEditViewController::AddressEditViewController(const std::shared_ptr<QOVAAddressData>& address)
    : originalAddress(address)
{
    trackedViewName = QStringLiteral("编辑收货地址页面");
    // Work happens on a copy, so the caller's record stays unchanged until a save succeeds.
    addressData = address ? std::make_shared<QOVAAddressData>(*address) : std::make_shared<QOVAAddressData>();
}

AddressEditViewController::~AddressEditViewController()
{
    // Updates are stopped when the screen is destroyed, in case a fix was still pending.
    if (locationManager)
        locationManager->stopUpdatingLocation();
}

std::shared_ptr<ui::TextField> AddressEditViewController::makeRow(int row, const QString& caption, double boxWidth)
{
    // Rows are 40 points apart: row 0 at y 10 and row 4 at y 170. Row 3 (y 130) is the region row
    // built by hand, and the form's height of 210 ends 10 points below row 4.
    const double y = 10 + 40 * row;
    auto captionLabel = label({{10, y}, {70, 30}}, 13, kTitleGrey);
    captionLabel->setText(caption);
    formView->addSubview(captionLabel);
    auto box = std::make_shared<ui::View>(ui::Rect{{80, y}, {boxWidth, 30}});
    box->setBackgroundColor(ui::Color::white());
    box->layer().setBorderWidth(0.5);
    box->layer().setBorderColor(kLineGrey);
    formView->addSubview(box);
    auto field = std::make_shared<ui::TextField>(ui::Rect{{5, 0}, {boxWidth - 10, 30}});
    field->setBackgroundColor(ui::Color::clear());
    field->setFont(ui::Font::systemFont(13));
    field->returnKeyType = ui::ReturnKeyType::Done;
    // The field's delegate is this controller, taken through shared_from_this. That needs the
    // controller to be owned by a shared_ptr by the time viewDidLoad runs.
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(
        std::static_pointer_cast<AddressEditViewController>(shared_from_this())));
    box->addSubview(field);
    return field;
}

void AddressEditViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    view()->setBackgroundColor(kPageGrey);
    auto self = std::static_pointer_cast<AddressEditViewController>(shared_from_this());

    // Starts below the 64-point navigation bar.
    scrollView = std::make_shared<TouchAbleScrollView>(ui::Rect{{0, 64}, {W, H - 64}});
    scrollView->setBackgroundColor(kPageGrey);
    // The content is one point taller than the frame, so the view always has room to scroll.
    scrollView->setContentSize({W, H - 64 + 1});
    scrollView->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    view()->addSubview(scrollView);

    orderscreen::addNaviBar(self, QStringLiteral("编辑收货地址"));

    formView = std::make_shared<ui::View>(ui::Rect{{10, 10}, {W - 20, 210}});
    formView->setBackgroundColor(ui::Color::white());
    scrollView->addSubview(formView);

    nameField = makeRow(0, QStringLiteral("收件人:"), W - 110);
    nameField->setText(addressData->name);
    phoneField = makeRow(1, QStringLiteral("手机号码:"), W - 110);
    phoneField->keyboardType = ui::KeyboardType::NumberPad;
    phoneField->setText(addressData->phone);
    zipCodeField = makeRow(2, QStringLiteral("邮政编码:"), W - 110);
    zipCodeField->keyboardType = ui::KeyboardType::NumberPad;
    zipCodeField->setText(addressData->zipCode);

    // Row 4: the region box with its drop-down button, and the locate button.
    auto areaCaption = label({{10, 130}, {70, 30}}, 13, kTitleGrey);
    areaCaption->setText(QStringLiteral("所在地区:"));
    formView->addSubview(areaCaption);
    // The box is 70 points narrower than the other boxes, leaving room for the 5-point gap and the
    // 35-point locate button. Tapping anywhere on it opens the picker.
    auto areaBox = std::make_shared<ui::View>(ui::Rect{{80, 130}, {W - 150, 30}});
    areaBox->setBackgroundColor(ui::Color::white());
    areaBox->layer().setBorderWidth(0.5);
    areaBox->layer().setBorderColor(kLineGrey);
    areaBox->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { selectAreaView(); }));
    formView->addSubview(areaBox);
    // The label stops 40 points short of the box edge so its text clears the 29-point arrow.
    areaLabel = label({{5, 0}, {areaBox->width() - 40, 30}}, 13, ui::Color::black());
    areaLabel->setAdjustsFontSizeToFitWidth(true);
    // The region text is shown only when a province is already set; a new address leaves it blank.
    if (addressData->provinceId > 0)
        areaLabel->setText(QOVAAddressLibrary::sharedLibrary().getPCCStringWithProvinceId(
            addressData->provinceId, addressData->cityId, addressData->countyId));
    areaBox->addSubview(areaLabel);
    // The 0.5 inset keeps the arrow inside the box's half-point border.
    auto arrow = std::make_shared<ui::Button>(ui::Rect{{areaBox->width() - 29.5, 0.5}, {29, 29}});
    arrow->setBackgroundColor(kTeal);
    arrow->setImage(ui::Image::named(QStringLiteral("areaDownArrow.png")), ui::ControlStates::Normal);
    arrow->setBackgroundImage(CommonUtils::buttonHighImage(), ui::ControlStates::Highlighted);
    arrow->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { selectAreaView(); });
    areaBox->addSubview(arrow);
    locateButton = std::make_shared<ui::Button>(ui::Rect{{areaBox->right() + 5, 130}, {35, 30}});
    locateButton->setImage(ui::Image::named(QStringLiteral("locateIcon@2x.png")), ui::ControlStates::Normal);
    locateButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { locateButtonPressed(); });
    formView->addSubview(locateButton);
    // The spinner is centred on the locate button and is swapped in for it while locating.
    activityIndicatorView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    activityIndicatorView->setCenter(locateButton->center());
    activityIndicatorView->setHidden(true);
    formView->addSubview(activityIndicatorView);

    addressField = makeRow(4, QStringLiteral("详细地址:"), W - 110);
    addressField->setText(addressData->address);

    // Boxes whose fields already hold text get the filled tint from the start.
    for (const auto& field : {nameField, phoneField, zipCodeField, addressField})
        setBackgroundColorOfTextField(*field);

    doneButton = std::make_shared<ui::Button>(ui::Rect{{10, formView->bottom() + 15}, {W - 20, 45}});
    doneButton->setBackgroundColor(kPink);
    doneButton->setTitle(QStringLiteral("完成"), ui::ControlStates::Normal);
    doneButton->titleLabel()->setFont(ui::Font::boldSystemFont(15));
    doneButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    doneButton->setBackgroundImage(CommonUtils::buttonHighImage(), ui::ControlStates::Highlighted);
    doneButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { done(); });
    scrollView->addSubview(doneButton);

    // The picker is created at y = H, just below the screen, so it stays hidden until
    // showLocationView slides it up. It is scrolled to the address's current ids first.
    locateView = KXLocationView::create({{0, H}, {W, KXLocationView::kHeight}});
    locateView->setBackgroundColor(ui::Color::white());
    locateView->setClipsToBounds(true);
    locateView->delegate = std::static_pointer_cast<LocationViewDelegate>(self);
    locateView->scrollWithProvinceId(addressData->provinceId, addressData->cityId, addressData->countyId);
    view()->addSubview(locateView);
}

void AddressEditViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // Focus goes to the name field only when it is empty, as on a new address.
    if (nameField && nameField->text().isEmpty())
        nameField->becomeFirstResponder();
}

void AddressEditViewController::setBackgroundColorOfTextField(ui::TextField& field)
{
    // The box is the field's superview created in makeRow. White means empty; kFilledBox means
    // filled.
    if (auto box = field.superview())
        box->setBackgroundColor(field.text().isEmpty() ? ui::Color::white() : kFilledBox);
}

// Fields -------------------------------------------------------------------------------

bool AddressEditViewController::implements(ui::TextFieldDelegate::Op op) const
{
    using Op = ui::TextFieldDelegate::Op;
    // Only these three text-field events are answered.
    return op == Op::DidBeginEditing || op == Op::DidEndEditing || op == Op::ShouldReturn;
}

void AddressEditViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    // Starting to type always closes the picker.
    dismissLocationView();
    if (&field != addressField.get())
        return;
    // Only the street field can sit under the keyboard. The bottom of its box, in scroll
    // coordinates, is kept 260 points above the scroll view's bottom. For example, a height of 600
    // gives a limit of 340; a field bottom of 380 scrolls the view by 40.
    const double bottom = field.convertRectTo(field.bounds(), scrollView.get()).maxY();
    const double limit = scrollView->height() - 260;
    if (bottom > limit) {
        const double by = bottom - limit;
        scrollView->setContentOffset({0, by}, true);
    }
}

void AddressEditViewController::textFieldDidEndEditing(ui::TextField& field)
{
    setBackgroundColorOfTextField(field);
    // Any field ending its edit scrolls the form back to the top.
    scrollView->setContentOffset({0, 0}, true);
}

bool AddressEditViewController::textFieldShouldReturn(ui::TextField& field)
{
    field.resignFirstResponder();
    return true;
}

void AddressEditViewController::touchesBegan(ui::ScrollView&, const ui::TouchSet&, const ui::Event&)
{
    // Touching the background ends editing and closes the picker.
    view()->endEditing(true);
    dismissLocationView();
}

// Region -------------------------------------------------------------------------------

void AddressEditViewController::selectAreaView()
{
    view()->endEditing(true);
    // The snapshot is taken only on the first opening; dismissLocationView clears it. It holds the
    // ids, names, label text and picker rows, so cancelChoose can undo any changes made while the
    // picker is open.
    if (locateView && !regionOnOpening_) {
        const auto& a = *addressData;
        regionOnOpening_ = RegionOnOpening{a.provinceId, a.cityId, a.countyId, a.province, a.city, a.county,
                                           areaLabel ? areaLabel->text() : QString(),
                                           {locateView->provinceIndex, locateView->cityIndex, locateView->countyIndex}};
    }
    showLocationView();
}

void AddressEditViewController::chooseLocate()
{
    // Confirming takes whatever rows the picker is currently showing.
    if (locateView)
        didSelectProvince(locateView->shownProvince(), locateView->shownCity(), locateView->shownCounty());
    dismissLocationView();
}

void AddressEditViewController::cancelChoose()
{
    // Without a snapshot, cancelling only closes the picker.
    if (const auto before = regionOnOpening_) {
        auto& a = *addressData;
        a.provinceId = before->provinceId;
        a.cityId = before->cityId;
        a.countyId = before->countyId;
        a.province = before->province;
        a.city = before->city;
        a.county = before->county;
        if (areaLabel)
            areaLabel->setText(before->areaText);
        if (locateView)
            locateView->turnToRows(before->rows[0], before->rows[1], before->rows[2]);
    }
    dismissLocationView();
}

void AddressEditViewController::showLocationView()
{
    const double H = device::info().screenHeight;
    std::weak_ptr<KXLocationView> picker = locateView;
    // The 0.3-second slide captures the picker weakly, so the animation does not keep it alive.
    ui::animate(0.3, [picker, H] {
        if (auto p = picker.lock())
            p->setFrame({{0, H - p->height()}, p->frame().size});
    });
}

void AddressEditViewController::dismissLocationView()
{
    // The snapshot is cleared even when there is no picker. Both confirm and cancel end here, so
    // every close ends the editing session.
    regionOnOpening_.reset();
    if (!locateView)
        return;
    const double H = device::info().screenHeight;
    std::weak_ptr<KXLocationView> picker = locateView;
    ui::animate(0.3, [picker, H] {
        if (auto p = picker.lock())
            p->setFrame({{0, H}, p->frame().size});
    });
}

void AddressEditViewController::didSelectProvince(const std::shared_ptr<AddressItemData>& province,
                                                  const std::shared_ptr<AddressItemData>& city,
                                                  const std::shared_ptr<AddressItemData>& county)
{
    // A missing part becomes id 0 and an empty name. The label joins the three names with no
    // separator.
    addressData->provinceId = province ? province->addressId : 0;
    addressData->cityId = city ? city->addressId : 0;
    addressData->countyId = county ? county->addressId : 0;
    addressData->province = province ? province->addressName : QString();
    addressData->city = city ? city->addressName : QString();
    addressData->county = county ? county->addressName : QString();
    if (areaLabel)
        areaLabel->setText(addressData->province + addressData->city + addressData->county);
}

// Locating -----------------------------------------------------------------------------

std::shared_ptr<device::LocationManager> AddressEditViewController::manager()
{
    // The manager is created on first use and reused. The Denied branch below drops it, so the
    // next press builds a new one.
    if (!locationManager) {
        locationManager = std::make_shared<device::LocationManager>();
        locationManager->desiredAccuracy = 0;
        locationManager->distanceFilter = 1000;
        locationManager->delegate = std::static_pointer_cast<device::LocationManagerDelegate>(
            std::static_pointer_cast<AddressEditViewController>(shared_from_this()));
    }
    return locationManager;
}

void AddressEditViewController::locateButtonPressed()
{
    // With location services off, the screen shows a failure tip and asks for nothing.
    if (!device::LocationManager::locationServicesEnabled()) {
        locationFailed();
        return;
    }
    checkLocationManagerAuthorizationStatus();
}

void AddressEditViewController::checkLocationManagerAuthorizationStatus()
{
    using S = device::AuthorizationStatus;
    const S status = device::LocationManager::authorizationStatus();
    // The last status seen is stored so didChangeAuthorizationStatus reruns this check only when
    // the status really changes.
    tempStatus = status;
    switch (status) {
    case S::Restricted:
    case S::Denied:
        // If updates were started without a permission prompt (the flag is set), the failure is
        // left to didFailWithError. Otherwise the tip is shown now and the manager is discarded.
        if (!requestAuthorizationForLocation) {
            locationFailed();
            if (locationManager)
                locationManager->stopUpdatingLocation();
            locationManager.reset();
        }
        break;
    case S::AuthorizedAlways:
    case S::AuthorizedWhenInUse:
        manager()->startUpdatingLocation();
        showActivityIndicatorView();
        break;
    case S::NotDetermined:
        // When the manager supports the when-in-use request, the answer comes back through
        // didChangeAuthorizationStatus, which reruns this switch. Otherwise updating starts at
        // once and the flag marks that permission was never asked for.
        if (manager()->respondsToRequestWhenInUseAuthorization()) {
            manager()->requestWhenInUseAuthorization();
        } else {
            manager()->startUpdatingLocation();
            showActivityIndicatorView();
            requestAuthorizationForLocation = true;
        }
        break;
    }
}

void AddressEditViewController::didChangeAuthorizationStatus(device::LocationManager&, device::AuthorizationStatus status)
{
    if (status != tempStatus)
        checkLocationManagerAuthorizationStatus();
}

void AddressEditViewController::didUpdateToLocation(device::LocationManager& manager, const device::LocationFix& fix,
                                                    const device::LocationFix&)
{
    // One fix is enough, so updating stops at the first one. The geocode callback holds the screen
    // weakly and does nothing once the screen is gone. Its error is ignored: an empty result only
    // hides the spinner, which stays visible until the callback runs.
    requestAuthorizationForLocation = false;
    manager.stopUpdatingLocation();
    if (!geocoder)
        geocoder = std::make_shared<device::Geocoder>();
    std::weak_ptr<AddressEditViewController> weak = std::static_pointer_cast<AddressEditViewController>(shared_from_this());
    geocoder->reverseGeocodeLocation(fix, [weak](const QList<device::Placemark>& places, const std::optional<device::GeocodeError>&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!places.isEmpty())
            self->displayLocationViewWithPlaceMark(places.first());
        self->hideActivityIndicatorView();
    });
}

void AddressEditViewController::didFailWithError(device::LocationManager& manager, const device::LocationError&)
{
    hideActivityIndicatorView();
    manager.stopUpdatingLocation();
    // A plain failure reports an unknown location. A failure after updating started without a
    // prompt clears the flag and asks the user to enable locating.
    if (!requestAuthorizationForLocation) {
        locationUnknown();
    } else {
        requestAuthorizationForLocation = false;
        locationFailed();
    }
}

void AddressEditViewController::displayLocationViewWithPlaceMark(const device::Placemark& placemark)
{
    // Each placemark name is matched by its first two characters. Any name shorter than two
    // characters, at any level, ends with the unknown-location tip.
    if (placemark.administrativeArea.size() < 2) {
        locationUnknown();
        return;
    }
    const QString provinceKey = placemark.administrativeArea.left(2);
    const auto province = matching(QOVAAddressLibrary::sharedLibrary().sortedProvinceItemsArray(), provinceKey);
    if (!province) {
        locationUnknown();
        return;
    }
    // A municipality's city entry carries the province's name.
    const QString cityKey = placemark.locality.size() < 2 ? provinceKey : placemark.locality.left(2);
    const auto cities = province->sortedSubItemsArray();
    auto city = matching(cities, cityKey);
    // The region file names a municipality's only city "市辖区", not after
    // the province: that one city is the municipality's.
    if (!city && cities.size() == 1)
        city = cities.first();
    // A county match needs a sub-locality of at least two characters.
    if (!city || placemark.subLocality.size() < 2) {
        locationUnknown();
        return;
    }
    const auto county = matching(city->sortedSubItemsArray(), placemark.subLocality.left(2));
    if (!county) {
        locationUnknown();
        return;
    }
    // The ids and the label are set first; the picker is then scrolled to the new ids.
    didSelectProvince(province, city, county);
    if (locateView)
        locateView->scrollWithProvinceId(addressData->provinceId, addressData->cityId, addressData->countyId);
}

void AddressEditViewController::locationFailed()
{
    CommonUtils::popTipWithMessage(QStringLiteral("定位失败，请开启定位功能"));
}

void AddressEditViewController::locationUnknown()
{
    CommonUtils::popTipWithMessage(QStringLiteral("定位失败，未找到相关位置"));
}

void AddressEditViewController::showActivityIndicatorView()
{
    // The spinner takes the button's place, so the user cannot press locate again until it is
    // hidden.
    locateButton->setHidden(true);
    activityIndicatorView->setHidden(false);
    activityIndicatorView->startAnimating();
}

void AddressEditViewController::hideActivityIndicatorView()
{
    activityIndicatorView->stopAnimating();
    activityIndicatorView->setHidden(true);
    locateButton->setHidden(false);
}

// Saving -------------------------------------------------------------------------------

void AddressEditViewController::done()
{
    // While a save is in flight, further taps are ignored.
    if (saving_)
        return;
    view()->endEditing(true);
    // The typed values go into the working copy before validation, so they are kept even when a
    // check fails.
    addressData->name = nameField->text();
    addressData->phone = phoneField->text();
    addressData->address = addressField->text();
    addressData->zipCode = zipCodeField->text();
    // Checks run in this order, and only the first failure is shown. The phone must be exactly 11
    // characters, a region needs a non-zero province id, and the zip code is not checked.
    QString problem;
    if (addressData->name.isEmpty())
        problem = QStringLiteral("请输入正确的收件人");
    else if (addressData->phone.size() != 11)
        problem = QStringLiteral("请输入正确的手机号码");
    else if (addressData->provinceId == 0)
        problem = QStringLiteral("请选择所在地区");
    else if (addressData->address.isEmpty())
        problem = QStringLiteral("请输入正确的地址");
    if (!problem.isEmpty()) {
        CommonUtils::popTipWithMessage(problem);
        return;
    }
    saving_ = true;
    // The form and the button stay locked until the service replies.
    waitingView()->startAnimating();
    formView->setUserInteractionEnabled(false);
    doneButton->setEnabled(false);
    std::weak_ptr<AddressEditViewController> weak = std::static_pointer_cast<AddressEditViewController>(shared_from_this());
    // The service gets its own copy, so the working copy and the original are untouched until the
    // reply arrives.
    auto sent = std::make_shared<QOVAAddressData>(*addressData);
    QOVADotNetAPIManager::setAddressWithAddressData(sent, [weak, sent](int addressId, const DotNetError& error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->saving_ = false;
        self->waitingView()->stopAnimating();
        self->formView->setUserInteractionEnabled(true);
        self->doneButton->setEnabled(true);
        // On error, the form is unlocked with the entered values kept, the message is shown and
        // the screen stays open.
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            return;
        }
        // Only a positive id from the service replaces the record's id; a non-positive one leaves
        // the existing id.
        if (addressId > 0)
            sent->addressId = addressId;
        // What the service saved becomes the record everyone holds.
        std::shared_ptr<QOVAAddressData> saved = sent;
        // An existing record is overwritten in place, so every holder of that shared_ptr sees the
        // saved values. For a new address the sent copy itself becomes the record.
        if (self->originalAddress) {
            *self->originalAddress = *sent;
            saved = self->originalAddress;
        }
        self->addressData = std::make_shared<QOVAAddressData>(*saved);
        CommonUtils::popTipWithMessage(QStringLiteral("保存成功"));
        if (auto nav = self->navigationController()) {
            // Only the first address list in the navigation stack is refreshed.
            for (const auto& screen : nav->viewControllers()) {
                if (auto list = std::dynamic_pointer_cast<AddressListViewController>(screen)) {
                    list->refreshData();
                    break;
                }
            }
        }
        // The delegate receives the saved record only when ui::answering returns it for
        // DidSelectAddressData.
        if (auto d = ui::answering(self->delegate, SelectAddressInListDelegate::Op::DidSelectAddressData))
            d->didSelectAddressData(saved);
        // The screen closes only after the list and the delegate have been updated.
        self->popViewControllerAnimated(true);
    });
}
