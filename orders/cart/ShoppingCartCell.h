#pragma once

#include "ui/TimerLabel.h"

#include "platform/views/table_view_cell.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}
class GroupHeaderView;
class OrderGoodsData;
class OrderGroupData;
class QOVAGoodsImageView;
class QOVARoundAvatarView;
class ShoppingCartCell;

// A goods line of the cart can be ticked and counted: not sold out and
// enough in stock for its quantity.
bool isSelectableCartGoods(const OrderGoodsData& goods);

// What a cart row tells its screen; both optional.
class ShoppingCartCellDelegate {
public:
    enum class Op { DidSelect, DidDelete };
    virtual ~ShoppingCartCellDelegate() = default;
    virtual bool implements(Op op) const = 0;
    // The line's tick changed (the line's isSelected already holds it).
    virtual void didSelectShoppingCartCell(ShoppingCartCell&) {}
    // The delete button was pressed; the screen removes the line.
    virtual void didDeleteShoppingCartCell(ShoppingCartCell&) {}
};

// What a shop header tells its screen.
class GroupHeaderViewSelectDelegate {
public:
    virtual ~GroupHeaderViewSelectDelegate() = default;
    virtual void didSelectAllWithGroupHeaderView(GroupHeaderView& header, bool isSelect) = 0;
};

// One goods line of the cart: tick, picture, name, colour, size, price and
// quantity, the sold-out or short-stock mark, a running limited-time discount
// with its countdown, and the delete button.
class ShoppingCartCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ShoppingCartCell");

    explicit ShoppingCartCell(const QString& reuseIdentifier = kReuseIdentifier);

    void layoutWithOrderGoodsData(const std::shared_ptr<OrderGoodsData>& goods);
    // 110 with a running limited-time discount, else 80.
    static double heightForCellWithOrderGoodsData(const OrderGoodsData& goods);
    // "限时%d折" or "限时%.1f折" from the line's own prices; empty without a
    // usable original price.
    static QString discountText(const OrderGoodsData& goods);

    // The tick's and the delete button's actions.
    void addGoods();
    void deleteGoods();

    std::shared_ptr<OrderGoodsData> orderGoodsData() const { return orderGoodsData_.lock(); }
    std::weak_ptr<ShoppingCartCellDelegate> delegate;

    std::shared_ptr<ui::View> bgView;
    std::shared_ptr<ui::Button> addBtn;
    std::shared_ptr<ui::Button> deleteBtn;
    std::shared_ptr<QOVAGoodsImageView> goodsImageView;
    std::shared_ptr<ui::Label> goodsNameLabel;
    std::shared_ptr<ui::Label> propertyLabel_1, propertyLabel_2, propertyLabel_3, propertyLabel_4;
    std::shared_ptr<ui::ImageView> soldOutImageView;
    std::shared_ptr<ui::Label> disableLabel;
    std::shared_ptr<ui::View> timeLimitDiscountView;
    std::shared_ptr<ui::Label> discountLabel;
    std::shared_ptr<TimerLabel> timerLabel;
    std::shared_ptr<ui::ImageView> lineView;

private:
    std::weak_ptr<OrderGoodsData> orderGoodsData_;
};

// A shop's header in the cart: the shop tick, avatar and name, and the total
// of the shop's ticked lines.
class GroupHeaderView : public ui::View {
public:
    static constexpr double kHeight = 60;

    static std::shared_ptr<GroupHeaderView> create(const std::shared_ptr<OrderGroupData>& group, int index);

    // The shop total of the ticked lines and the shop tick: on when no
    // selectable line is unticked and the total is above 0.
    void calculateTotalPrice();
    void selectAllPressed();

    std::shared_ptr<OrderGroupData> orderGroupData() const { return orderGroupData_.lock(); }
    int index = 0;
    float totalPrice = 0;
    std::weak_ptr<GroupHeaderViewSelectDelegate> delegate;

    std::shared_ptr<ui::Button> allSelectButton;
    std::shared_ptr<QOVARoundAvatarView> avatarView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> totalLabel;

private:
    GroupHeaderView();
    std::weak_ptr<OrderGroupData> orderGroupData_;
};
