#pragma once

#include "platform/views/table_view_cell.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}
class AddressCell;
class QOVAAddressData;

// What an address card asks of its list; all required.
class AddressCellDelegate {
public:
    virtual ~AddressCellDelegate() = default;
    virtual void deleteAddress(const std::shared_ptr<QOVAAddressData>& address, AddressCell& cell) = 0;
    virtual void editAddress(const std::shared_ptr<QOVAAddressData>& address) = 0;
    virtual void setDefaultAddress(const std::shared_ptr<QOVAAddressData>& address) = 0;
};

// One delivery address as a card: numbered title bar, receiver and phone,
// region and street, the default mark with "设为默认", edit and delete.
// Highlighted (the list's chosen row) the card turns pink.
class AddressCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("AddressCell");

    explicit AddressCell(const QString& reuseIdentifier = kReuseIdentifier);

    static double setCellHeight() { return 175; }

    void layoutWithAddressData(const std::shared_ptr<QOVAAddressData>& address, int index);
    // The default mark from the card's address.
    void setIsDefaultAddress();
    void setSelectedAddress(bool selected);
    void setSelected(bool selected, bool animated) override;
    using ui::TableViewCell::setSelected;

    void setDefaultPressed();
    void editbtn();
    void deleteCellBtn();

    std::weak_ptr<AddressCellDelegate> delegate;
    std::shared_ptr<ui::View> addressBgView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> addressLabel;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::Button> defaultView;
    std::shared_ptr<ui::Label> defaultLabel;
    std::shared_ptr<ui::Button> defaultButton;
    std::shared_ptr<ui::Button> delBtn;
    std::shared_ptr<ui::Button> editButton;
    std::weak_ptr<QOVAAddressData> addressData;
};
