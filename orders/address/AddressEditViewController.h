#pragma once

#include "orders/address/AddressDelegates.h"
#include "orders/address/KXLocationView.h"
#include "ui/QOVAViewController.h"

#include "platform/device/geocoder.h"
#include "platform/device/location.h"
#include "platform/views/text_field.h"

#include <memory>
#include <optional>

namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
class View;
}
class QOVAAddressData;
class TouchAbleScrollView;

// Adds a delivery address or changes one: receiver, mobile number,
// postcode, region (on the three wheels, or from the device's position) and
// street. The form works on a copy of the address; the record handed in
// takes the copy's values only once the service has saved them.
class AddressEditViewController : public QOVAViewController,
                                  public ui::TextFieldDelegate,
                                  public LocationViewDelegate,
                                  public device::LocationManagerDelegate {
public:
    explicit AddressEditViewController(const std::shared_ptr<QOVAAddressData>& address);
    ~AddressEditViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    std::weak_ptr<SelectAddressInListDelegate> delegate;
    // Holds a delegate no one else keeps (a function handed to the editor).
    std::shared_ptr<SelectAddressInListDelegate> keptDelegate;
    // The copy the form edits.
    std::shared_ptr<QOVAAddressData> addressData;
    // The record handed in (none for a new address).
    std::shared_ptr<QOVAAddressData> originalAddress;

    std::shared_ptr<TouchAbleScrollView> scrollView;
    std::shared_ptr<ui::View> formView;
    std::shared_ptr<ui::TextField> nameField;
    std::shared_ptr<ui::TextField> phoneField;
    std::shared_ptr<ui::TextField> zipCodeField;
    std::shared_ptr<ui::TextField> addressField;
    std::shared_ptr<ui::Label> areaLabel;
    std::shared_ptr<ui::Button> locateButton;
    std::shared_ptr<ui::Button> doneButton;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView;
    std::shared_ptr<KXLocationView> locateView;
    std::shared_ptr<device::LocationManager> locationManager;
    std::shared_ptr<device::Geocoder> geocoder;
    device::AuthorizationStatus tempStatus = device::AuthorizationStatus::NotDetermined;
    bool requestAuthorizationForLocation = false;

    // The box of a field: light grey while it holds text, else white.
    void setBackgroundColorOfTextField(ui::TextField& field);
    // Checks the form and saves it.
    void done();
    bool isSaving() const { return saving_; }

    void selectAreaView();
    void showLocationView();
    void dismissLocationView();

    void didSelectProvince(const std::shared_ptr<AddressItemData>& province, const std::shared_ptr<AddressItemData>& city,
                           const std::shared_ptr<AddressItemData>& county) override;
    // The picker's toolbar: "确定" takes the region the wheels show and
    // closes it; "取消" puts back the region the form had when it opened.
    void chooseLocate() override;
    void cancelChoose() override;

    void locateButtonPressed();
    void checkLocationManagerAuthorizationStatus();
    void displayLocationViewWithPlaceMark(const device::Placemark& placemark);
    void locationFailed();
    void locationUnknown();
    void showActivityIndicatorView();
    void hideActivityIndicatorView();

    // Location.
    bool implements(device::LocationManagerDelegate::Op) const override { return true; }
    void didUpdateToLocation(device::LocationManager& manager, const device::LocationFix& fix,
                             const device::LocationFix& previous) override;
    void didFailWithError(device::LocationManager& manager, const device::LocationError& error) override;
    void didChangeAuthorizationStatus(device::LocationManager& manager, device::AuthorizationStatus status) override;

    // Fields.
    using QOVAViewController::implements;
    using QOVAViewController::touchesBegan;
    bool implements(LocationViewDelegate::Op) const override { return true; }
    bool implements(ui::TextFieldDelegate::Op op) const override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void touchesBegan(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event) override;

private:
    std::shared_ptr<device::LocationManager> manager();
    std::shared_ptr<ui::TextField> makeRow(int row, const QString& caption, double boxWidth);
    bool saving_ = false;
    // The form's region and the wheels' rows when the picker opened.
    struct RegionOnOpening {
        int provinceId = 0, cityId = 0, countyId = 0;
        QString province, city, county, areaText;
        int rows[3] = {0, 0, 0};
    };
    std::optional<RegionOnOpening> regionOnOpening_;
};
