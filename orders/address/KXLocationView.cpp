#include "orders/address/KXLocationView.h"

#include "platform/device/device_info.h"
#include "storage/QOVAAddressLibrary.h"

namespace {

int indexOfId(const QList<std::shared_ptr<AddressItemData>>& items, int id)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->addressId == id)
            return i;
    return -1;
}

} // namespace

std::shared_ptr<KXLocationView> KXLocationView::create(const ui::Rect& frame)
{
    auto view = std::make_shared<KXLocationView>(frame);
    view->locatePicker = std::make_shared<ui::PickerView>(ui::Rect{{0, 0}, {device::info().screenWidth, 200}});
    view->locatePicker->showsSelectionIndicator = true;
    view->locatePicker->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(view));
    view->locatePicker->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(view));
    view->addSubview(view->locatePicker);
    return view;
}

KXLocationView::KXLocationView(const ui::Rect& frame) : ui::View(frame)
{
    provinceArray = QOVAAddressLibrary::sharedLibrary().sortedProvinceItemsArray();
    readCities();
}

KXLocationView::~KXLocationView() = default;

void KXLocationView::readCities()
{
    const auto province = provinceArray.value(provinceIndex);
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
    if (auto d = ui::answering(delegate, LocationViewDelegate::Op::DidSelectProvince))
        d->didSelectProvince(provinceArray.value(provinceIndex), cityArray.value(cityIndex), countyArray.value(countyIndex));
}

void KXLocationView::scrollWithProvinceId(int provinceId, int cityId, int countyId)
{
    if (provinceId < 0 || cityId < 0 || countyId < 0)
        return;
    const int p = indexOfId(provinceArray, provinceId);
    if (p < 0)
        return;
    const auto cities = provinceArray[p]->sortedSubItemsArray();
    const int c = indexOfId(cities, cityId);
    if (c < 0)
        return;
    const auto counties = cities[c]->sortedSubItemsArray();
    const int k = indexOfId(counties, countyId);
    if (k < 0)
        return;
    provinceIndex = p;
    cityIndex = c;
    countyIndex = k;
    cityArray = cities;
    countyArray = counties;
    if (!locatePicker)
        return;
    locatePicker->reloadAllComponents();
    locatePicker->selectRow(p, 0, false);
    locatePicker->selectRow(c, 1, false);
    locatePicker->selectRow(k, 2, false);
}
