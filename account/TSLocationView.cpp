/*
 * Lets the user choose a province and a city from a property list resource, on a two-column picker
 * with a toolbar. The picker's columns and titles come from provinces and from cities, the city
 * list of the chosen province. The current choice is kept in locate_: the province's name, and the
 * city's name and coordinates. The toolbar's Cancel and Confirm buttons hand control to the
 * location delegate.
 */
#include "account/TSLocationView.h"

#include "core/ZNExtended.h"
#include "platform/base/paths.h"
#include "platform/base/plist.h"
#include "platform/device/device_info.h"
#include "platform/views/toolbar.h"

namespace {

QVariantList citiesOf(const QVariantList& provinces, int row)
{
    // A negative row yields no cities.
    if (row < 0)
        return {};
    return getObjectForKey(getObjectAtIndex(provinces, quint32(row)), QStringLiteral("Cities")).toList();
}

} // namespace

std::shared_ptr<TSLocationView> TSLocationView::create(const ui::Rect& frame)
{
    // A missing or unreadable resource gives an empty list, and so a picker with no rows.
    const auto root = base::plist::readFile(base::resourcePath(kResourceName));
    return create(frame, root ? root->toList() : QVariantList());
}

std::shared_ptr<TSLocationView> TSLocationView::create(const ui::Rect& frame, const QVariantList& provinces)
{
    auto view = std::make_shared<TSLocationView>(frame);
    // build runs after make_shared, because it calls shared_from_this, which needs the owning
    // pointer to exist.
    view->build(provinces);
    return view;
}

TSLocationView::TSLocationView(const ui::Rect& frame)
    : ui::View(frame)
{
}

TSLocationView::~TSLocationView() = default;

void TSLocationView::build(const QVariantList& list)
{
    const double W = device::info().screenWidth;
    auto self = std::static_pointer_cast<TSLocationView>(shared_from_this());
    std::weak_ptr<TSLocationView> weak = self;

    provinces = list;
    // The starting choice matches the picker's first rows: the first province and its first city.
    cities = citiesOf(provinces, 0);
    locate_ = TSLocation();
    locate_.state = safeStringForKey(getObjectAtIndex(provinces, 0), QStringLiteral("State"));
    takeCity(0);

    locatePicker = std::make_shared<ui::PickerView>(ui::Rect{0, 44, W, 216});
    locatePicker->showsSelectionIndicator = true;
    locatePicker->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(self));
    locatePicker->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(self));
    addSubview(locatePicker);

    toolbar = std::make_shared<ui::Toolbar>(ui::Rect{0, 0, W, 44});
    toolbar->setBarStyle(ui::BarStyle::Black);
    toolbar->setItems({
        std::make_shared<ui::BarButtonItem>(QStringLiteral("取消"), ui::BarButtonItemStyle::Bordered,
                                            [weak](ui::BarButtonItem&) {
                                                if (auto picker = weak.lock())
                                                    picker->cancelChoose();
                                            }),
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace),
        std::make_shared<ui::BarButtonItem>(QStringLiteral("确定"), ui::BarButtonItemStyle::Bordered,
                                            [weak](ui::BarButtonItem&) {
                                                if (auto picker = weak.lock())
                                                    picker->chooseLocate();
                                            }),
    });
    addSubview(toolbar);
}

void TSLocationView::takeCity(int row)
{
    // A negative row yields an empty value, so the city is empty and both coordinates are 0.
    const QVariant chosen = row < 0 ? QVariant() : getObjectAtIndex(cities, quint32(row));
    locate_.city = safeStringForKey(chosen, QStringLiteral("city"));
    // The coordinates are read as strings; a missing or non-numeric one becomes 0.
    locate_.latitude = safeStringForKey(chosen, QStringLiteral("lat")).toDouble();
    locate_.longitude = safeStringForKey(chosen, QStringLiteral("lon")).toDouble();
}

int TSLocationView::numberOfRowsInComponent(ui::PickerView&, int component)
{
    if (component == 0)
        return int(provinces.size());
    if (component == 1)
        return int(cities.size());
    return 0;
}

bool TSLocationView::implements(ui::PickerViewDelegate::Op op) const
{
    return op == ui::PickerViewDelegate::Op::TitleForRow || op == ui::PickerViewDelegate::Op::DidSelectRow;
}

QString TSLocationView::titleForRow(ui::PickerView&, int row, int component)
{
    if (row < 0)
        return {};
    if (component == 0)
        return safeStringForKey(getObjectAtIndex(provinces, quint32(row)), QStringLiteral("State"));
    if (component == 1)
        return safeStringForKey(getObjectAtIndex(cities, quint32(row)), QStringLiteral("city"));
    return {};
}

void TSLocationView::didSelectRow(ui::PickerView& picker, int row, int component)
{
    if (component == 0) {
        // Changing the province replaces the city list. The city column is moved back to row 0
        // before its reload, so its selection and the stored first city agree.
        cities = citiesOf(provinces, row);
        picker.selectRow(0, 1, false);
        picker.reloadComponent(1);
        // A negative row falls back to the first province.
        locate_.state = safeStringForKey(getObjectAtIndex(provinces, quint32(std::max(row, 0))), QStringLiteral("State"));
        takeCity(0);
    } else if (component == 1) {
        takeCity(row);
    }
}

void TSLocationView::cancelChoose()
{
    auto delegate = locationDelegate();
    // Forwards only if a delegate is set and answers this call.
    if (delegate && delegate->implements(QOVALocationDelegate::Op::CancelChoose))
        delegate->cancelChoose();
}

void TSLocationView::chooseLocate()
{
    auto delegate = locationDelegate();
    if (delegate && delegate->implements(QOVALocationDelegate::Op::ChooseLocate))
        delegate->chooseLocate();
}
