#pragma once

#include "platform/views/picker_view.h"
#include "platform/views/view.h"

namespace ui {
class Toolbar;
}

#include <QList>

#include <memory>

class AddressItemData;

// Told of the region the wheels show and of the two toolbar buttons; each
// optional. A missing city or county arrives as null.
class LocationViewDelegate {
public:
    enum class Op { DidSelectProvince, CancelChoose, ChooseLocate };
    virtual ~LocationViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void didSelectProvince(const std::shared_ptr<AddressItemData>& /*province*/,
                                   const std::shared_ptr<AddressItemData>& /*city*/,
                                   const std::shared_ptr<AddressItemData>& /*county*/)
    {
    }
    virtual void cancelChoose() {}
    virtual void chooseLocate() {}
};

// Province, city and county on three wheels, from the region library in its
// sort order, under a toolbar ("取消", "确定"). Turning a wheel resets the
// wheels to its right to their first entry and reports all three.
class KXLocationView : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    static constexpr double kToolbarHeight = 44;
    static constexpr double kPickerHeight = 216;
    // The whole sheet: the toolbar over the wheels.
    static constexpr double kHeight = kToolbarHeight + kPickerHeight;

    // Made through create(): the wheels need the view's own pointer.
    static std::shared_ptr<KXLocationView> create(const ui::Rect& frame);
    explicit KXLocationView(const ui::Rect& frame);
    ~KXLocationView() override;

    // Turns the wheels to these ids, without telling the delegate; they move
    // only when all three are found (a negative province id: nothing).
    void scrollWithProvinceId(int provinceId, int cityId, int countyId);
    // Turns the wheels to these rows, without telling the delegate (rows
    // out of range: nothing).
    void turnToRows(int province, int city, int county);
    // The entries the wheels show (null where a wheel is empty).
    std::shared_ptr<AddressItemData> shownProvince() const;
    std::shared_ptr<AddressItemData> shownCity() const;
    std::shared_ptr<AddressItemData> shownCounty() const;

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 3; }
    int numberOfRowsInComponent(ui::PickerView& picker, int component) override;
    bool implements(ui::PickerViewDelegate::Op op) const override;
    QString titleForRow(ui::PickerView& picker, int row, int component) override;
    void didSelectRow(ui::PickerView& picker, int row, int component) override;

    std::shared_ptr<ui::PickerView> locatePicker;
    std::shared_ptr<ui::Toolbar> toolbar;
    std::weak_ptr<LocationViewDelegate> delegate;
    QList<std::shared_ptr<AddressItemData>> provinceArray;
    QList<std::shared_ptr<AddressItemData>> cityArray;
    QList<std::shared_ptr<AddressItemData>> countyArray;
    int provinceIndex = 0;
    int cityIndex = 0;
    int countyIndex = 0;

private:
    void readCities();
    void readCounties();
    const QList<std::shared_ptr<AddressItemData>>& entries(int component) const;
};
