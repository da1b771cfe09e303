/*
 * Builds the region picker sheet: three wheels below a toolbar, fed from the region library. The
 * view keeps each wheel's row and the city and county lists for the current province and city.
 * readCities and readCounties rebuild those lists downward whenever a higher choice changes.
 * Turning a wheel by hand reports the three shown entries to the delegate, while turnToRows and
 * scrollWithProvinceId move the wheels from code without reporting. The toolbar's two buttons only
 * forward to the delegate.
 */
#include "orders/address/KXLocationView.h"

#include "platform/device/device_info.h"
#include "platform/views/delegate.h"
#include "platform/views/toolbar.h"
#include "storage/QOVAAddressLibrary.h"

namespace {

int indexOfId(const QList<std::shared_ptr<AddressItemData>>& items, int id)
{
    // Returns the first row whose entry has this id. Null entries are skipped, and -1 means not
    // found.
    for (int i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->addressId == id)
            return i;
    return -1;
}

} // namespace

std::shared_ptr<KXLocationView> KXLocationView::create(const ui::Rect& frame)
{
    const double W = device::info().screenWidth;
    auto view = std::make_shared<KXLocationView>(frame);
    // The toolbar closures hold the view weakly. The view owns the toolbar, so a strong capture
    // would keep the view alive through its own buttons.
    std::weak_ptr<KXLocationView> weak = view;
    // The wheels sit under the 44-point toolbar, and both span the screen width.
    view->locatePicker = std::make_shared<ui::PickerView>(ui::Rect{{0, kToolbarHeight}, {W, kPickerHeight}});
    view->locatePicker->showsSelectionIndicator = true;
    view->locatePicker->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(view));
    view->locatePicker->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(view));
    view->addSubview(view->locatePicker);

    // "确定" takes the region the wheels show, also one never turned to;
    // "取消" leaves the choice to the form.
    const auto tell = [weak](LocationViewDelegate::Op op) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto d = ui::answering(self->delegate, op))
            op == LocationViewDelegate::Op::ChooseLocate ? d->chooseLocate() : d->cancelChoose();
    };
    view->toolbar = std::make_shared<ui::Toolbar>(ui::Rect{{0, 0}, {W, kToolbarHeight}});
    view->toolbar->setBarStyle(ui::BarStyle::Black);
    // The flexible space pushes "确定" to the right end; "取消" stays at the left.
    view->toolbar->setItems({
        std::make_shared<ui::BarButtonItem>(QStringLiteral("取消"), ui::BarButtonItemStyle::Bordered,
                                            [tell](ui::BarButtonItem&) { tell(LocationViewDelegate::Op::CancelChoose); }),
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace),
        std::make_shared<ui::BarButtonItem>(QStringLiteral("确定"), ui::BarButtonItemStyle::Bordered,
                                            [tell](ui::BarButtonItem&) { tell(LocationViewDelegate::Op::ChooseLocate); }),
    });
    view->addSubview(view->toolbar);
    return view;
}

KXLocationView::KXLocationView(const ui::Rect& frame) : ui::View(frame)
{
    provinceArray = QOVAAddressLibrary::sharedLibrary().sortedProvinceItemsArray();
    // With all indices at 0, this fills the cities of the first province and the counties of its
    // first city.
    readCities();
}

KXLocationView::~KXLocationView() = default;

void KXLocationView::readCities()
{
    const auto province = provinceArray.value(provinceIndex);
    // An index past the end gives null, and then an empty list.
    cityArray = province ? province->sortedSubItemsArray() : QList<std::shared_ptr<AddressItemData>>{};
    readCounties();
}

void KXLocationView::readCounties()
{
    const auto city = cityArray.value(cityIndex);
    countyArray = city ? city->sortedSubItemsArray() : QList<std::shared_ptr<AddressItemData>>{};
}

const QList<std::shared_ptr<AddressItemData>>& KXLocationView::entries(int component) const
{
    return component == 0 ? provinceArray : component == 1 ? cityArray : countyArray;
}

int KXLocationView::numberOfRowsInComponent(ui::PickerView&, int component)
{
    return int(entries(component).size());
}

bool KXLocationView::implements(ui::PickerViewDelegate::Op op) const
{
    return op == ui::PickerViewDelegate::Op::TitleForRow || op == ui::PickerViewDelegate::Op::DidSelectRow;
}

QString KXLocationView::titleForRow(ui::PickerView&, int row, int component)
{
    const auto item = entries(component).value(row);
    return item ? item->addressName : QString();
}

void KXLocationView::didSelectRow(ui::PickerView& picker, int row, int component)
{
    // Changing a wheel resets the ones to its right. Choosing province row 3 sets city and county
    // to row 0, loads province 3's cities and the counties of its first city, and redraws wheels 1
    // and 2.
    if (component == 0) {
        provinceIndex = row;
        cityIndex = 0;
        countyIndex = 0;
        readCities();
        picker.reloadComponent(1);
        picker.selectRow(0, 1, true);
        picker.reloadComponent(2);
        picker.selectRow(0, 2, true);
    } else if (component == 1) {
        cityIndex = row;
        countyIndex = 0;
        readCounties();
        picker.reloadComponent(2);
        picker.selectRow(0, 2, true);
    } else {
        countyIndex = row;
    }
    // All three entries are reported even when only the county wheel moved.
    if (auto d = ui::answering(delegate, LocationViewDelegate::Op::DidSelectProvince))
        d->didSelectProvince(shownProvince(), shownCity(), shownCounty());
}

std::shared_ptr<AddressItemData> KXLocationView::shownProvince() const { return provinceArray.value(provinceIndex); }
std::shared_ptr<AddressItemData> KXLocationView::shownCity() const { return cityArray.value(cityIndex); }
std::shared_ptr<AddressItemData> KXLocationView::shownCounty() const { return countyArray.value(countyIndex); }

void KXLocationView::turnToRows(int province, int city, int county)
{
    // Every row is checked before any state changes, so an invalid triple leaves the wheels as
    // they were.
    const auto p = provinceArray.value(province);
    if (!p)
        return;
    const auto cities = p->sortedSubItemsArray();
    const auto c = cities.value(city);
    const auto counties = c ? c->sortedSubItemsArray() : QList<std::shared_ptr<AddressItemData>>{};
    // Row 0 is accepted for an empty city or county list, so a province with no cities can still
    // be shown.
    if (city != 0 && !c)
        return;
    if (county != 0 && !counties.value(county))
        return;
    // The lists and indices are stored even when no picker has been made yet.
    provinceIndex = province;
    cityIndex = city;
    countyIndex = county;
    cityArray = cities;
    countyArray = counties;
    if (!locatePicker)
        return;
    locatePicker->reloadAllComponents();
    locatePicker->selectRow(province, 0, false);
    locatePicker->selectRow(city, 1, false);
    locatePicker->selectRow(county, 2, false);
}

void KXLocationView::scrollWithProvinceId(int provinceId, int cityId, int countyId)
{
    // A negative id in any place leaves the wheels unchanged.
    if (provinceId < 0 || cityId < 0 || countyId < 0)
        return;
    const int p = indexOfId(provinceArray, provinceId);
    if (p < 0)
        return;
    // Each level is looked up inside the one above: the city id is searched for only among the
    // found province's cities.
    const auto cities = provinceArray[p]->sortedSubItemsArray();
    const int c = indexOfId(cities, cityId);
    if (c < 0)
        return;
    const int k = indexOfId(cities[c]->sortedSubItemsArray(), countyId);
    if (k < 0)
        return;
    // For example, ids found at rows 5, 2 and 7 turn the wheels to those rows.
    turnToRows(p, c, k);
}
