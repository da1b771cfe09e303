/*
 * Builds one delivery-address card inside a table cell and forwards its buttons to a weakly held
 * delegate. layoutWithAddressData stores a weak reference to the address and fills the labels; the
 * default, edit and delete actions reach the delegate only while both the address and the delegate
 * are still alive. Selection goes through setSelected into setSelectedAddress, which recolours the
 * card. The card sits 10 points in from the cell's edges and is 165 points tall, inside the
 * 175-point row that setCellHeight reports.
 */
#include "orders/address/AddressCell.h"

#include "orders/OrderStyle.h"
#include "orders/address/AddressStyle.h"

#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "storage/QOVAAddressLibrary.h"

namespace {

using namespace orderstyle;
using namespace addressstyle;


// The 35 × 37 size matches the height of the name and address rows, so each icon lines up with its
// label.
std::shared_ptr<ui::ImageView> icon(const QString& name, double y)
{
    auto v = std::make_shared<ui::ImageView>(ui::Rect{{0, y}, {35, 37}});
    v->setImage(ui::Image::named(name));
    v->setContentMode(ui::ContentMode::Center);
    return v;
}

} // namespace

AddressCell::AddressCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    // The card leaves 10 points on each side; on a 375-point screen it is 355 wide.
    const double W = device::info().screenWidth;
    const double cardWidth = W - 20;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(kPageGrey);
    contentView()->setBackgroundColor(ui::Color::clear());

    addressBgView = std::make_shared<ui::View>(ui::Rect{{10, 10}, {cardWidth, 165}});
    addressBgView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(addressBgView);

    // Rows from the top: title bar 0–45, name 45–82, address 82–119, dotted rule at 119, and the
    // default/edit row 120–165.
    titleLabel = label({{0, 0}, {cardWidth, 45}}, 15, kTitleGrey);
    titleLabel->setBackgroundColor(kTitleBarGrey);
    addressBgView->addSubview(titleLabel);
    // Placed at 44.5 and 0.5 high, so the hairline sits on the title bar's bottom edge.
    lineView = std::make_shared<ui::View>(ui::Rect{{0, 45 - 0.5}, {cardWidth, 0.5}});
    lineView->setBackgroundColor(kLineGrey);
    addressBgView->addSubview(lineView);

    addressBgView->addSubview(icon(QStringLiteral("addressAvatar.png"), 45));
    nameLabel = label({{35, 45}, {cardWidth - 45, 37}}, 11, kTextGrey);
    addressBgView->addSubview(nameLabel);
    addressBgView->addSubview(icon(QStringLiteral("addressLoca.png"), 82));
    addressLabel = label({{35, 82}, {cardWidth - 45, 37}}, 11, kTextGrey);
    addressLabel->setNumberOfLines(2);
    addressBgView->addSubview(addressLabel);

    auto dots = std::make_shared<ui::ImageView>(ui::Rect{{0, 119}, {cardWidth, 1}});
    dots->setImage(ui::Image::named(QStringLiteral("antsLine.png")));
    addressBgView->addSubview(dots);

    defaultButton = std::make_shared<ui::Button>(ui::Rect{{0, 120}, {35, 45}});
    defaultButton->setAdjustsImageWhenHighlighted(false);
    defaultButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { setDefaultPressed(); });
    addressBgView->addSubview(defaultButton);
    defaultView = defaultButton;
    defaultLabel = label({{35, 120}, {80, 45}}, 11, kTextGrey);
    defaultLabel->setText(QStringLiteral("设为默认"));
    // The label is made touchable so tapping its text does the same as tapping the round mark.
    defaultLabel->setUserInteractionEnabled(true);
    defaultLabel->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { setDefaultPressed(); }));
    addressBgView->addSubview(defaultLabel);

    editButton = std::make_shared<ui::Button>(ui::Rect{{cardWidth - 35, 120}, {35, 45}});
    editButton->setImage(ui::Image::named(QStringLiteral("address.png")), ui::ControlStates::Normal);
    editButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { editbtn(); });
    addressBgView->addSubview(editButton);

    // The delete button sits in the title bar's top-right corner, from 3 to 43 points down.
    delBtn = std::make_shared<ui::Button>(ui::Rect{{cardWidth - 40, 3}, {40, 40}});
    delBtn->setImage(ui::Image::named(QStringLiteral("deleteGoods.png")), ui::ControlStates::Normal);
    delBtn->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { deleteCellBtn(); });
    addressBgView->addSubview(delBtn);
}

// The title is numbered from one (index 0 shows "地址 1") and is set even when the address is null.
void AddressCell::layoutWithAddressData(const std::shared_ptr<QOVAAddressData>& address, int index)
{
    addressData = address;
    titleLabel->setText(QStringLiteral("   地址 %1").arg(index + 1));
    if (!address)
        return;
    nameLabel->setText(QStringLiteral("%1 | %2").arg(address->name, address->phone));
    // The library turns the three ids into a region string. The street is appended to it with no
    // separator.
    const QString region = QOVAAddressLibrary::sharedLibrary().getPCCStringWithProvinceId(
        address->provinceId, address->cityId, address->countyId);
    addressLabel->setText(region + address->address);
    setIsDefaultAddress();
}

void AddressCell::setIsDefaultAddress()
{
    // An address that has been released is styled as not default.
    const auto address = addressData.lock();
    const bool isDefault = address && address->isDefault;
    defaultButton->setImage(ui::Image::named(isDefault ? QStringLiteral("paySelect.png") : QStringLiteral("payNormal.png")),
                            ui::ControlStates::Normal);
    defaultLabel->setTextColor(isDefault ? kPink : kTextGrey);
}

void AddressCell::setSelected(bool selected, bool animated)
{
    // The base state is set first, then the card is recoloured to match.
    ui::TableViewCell::setSelected(selected, animated);
    setSelectedAddress(selected);
}

void AddressCell::setSelectedAddress(bool selected)
{
    // Selected: the whole card and its title bar turn pink, the title text turns white, the
    // hairline is hidden and the delete icon switches to its red image.
    addressBgView->setBackgroundColor(selected ? kPink : ui::Color::white());
    titleLabel->setBackgroundColor(selected ? kPink : kTitleBarGrey);
    titleLabel->setTextColor(selected ? ui::Color::white() : kTitleGrey);
    lineView->setHidden(selected);
    delBtn->setImage(ui::Image::named(selected ? QStringLiteral("deleteGoods_red.png") : QStringLiteral("deleteGoods.png")),
                     ui::ControlStates::Normal);
}

void AddressCell::setDefaultPressed()
{
    const auto address = addressData.lock();
    // Tapping the mark on an address that is already the default does nothing.
    if (!address || address->isDefault)
        return;
    if (auto d = delegate.lock())
        d->setDefaultAddress(address);
}

void AddressCell::editbtn()
{
    if (auto address = addressData.lock())
        if (auto d = delegate.lock())
            d->editAddress(address);
}

void AddressCell::deleteCellBtn()
{
    if (auto address = addressData.lock())
        if (auto d = delegate.lock())
            d->deleteAddress(address, *this);
}
