#pragma once

#include "platform/views/table_view_cell.h"
#include "platform/views/view.h"

#include <memory>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
}
class OrderCell;
class PaymentGoodsListView;
class QOVAOrderData;
class QOVARoundAvatarView;
class QOVARoundAvatarViewDelegate;

// The two buttons of an order row; both required.
class OrderCellActionDelegate {
public:
    virtual ~OrderCellActionDelegate() = default;
    // "物流信息".
    virtual void didSelectCellToCheckShippingInfoWithCell(OrderCell* cell) = 0;
    // The action button: pay, confirm receipt, review, follow-up review.
    virtual void didSelectCellButtonWithCell(OrderCell* cell) = 0;
};

// An order's status line: icon, status and description, the action button
// (pink) and "物流信息" (cyan), or a short tip.
class OrderStateView : public ui::View {
public:
    OrderStateView(double width, double top);
    void layoutViewWithOrderData(const QOVAOrderData& order);
    void redPressed();
    void greenPressed();

    std::weak_ptr<OrderCellActionDelegate> delegate;
    std::shared_ptr<ui::ImageView> statusIcon;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Button> redButton;
    std::shared_ptr<ui::Button> greenButton;
    std::shared_ptr<ui::Label> tipLabel;
};

// One order of a list: the shop (for a one-shop order), the total, up to two
// goods rows and the count of the rest, and the status line.
class OrderCell : public ui::TableViewCell, public OrderCellActionDelegate {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("OrderCell");

    static std::shared_ptr<OrderCell> create();
    OrderCell();

    void layoutCellWithOrderData(const std::shared_ptr<QOVAOrderData>& order);
    // 112 + 80 per goods line up to two, 317 from three lines on.
    static double heightForCellWithOrderData(const QOVAOrderData& order);

    void didSelectCellToCheckShippingInfoWithCell(OrderCell* cell) override;
    void didSelectCellButtonWithCell(OrderCell* cell) override;

    std::weak_ptr<OrderCellActionDelegate> delegate;
    std::weak_ptr<QOVARoundAvatarViewDelegate> avatarDelegate;
    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<QOVARoundAvatarView> shopKeeperAvatar;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> totalCaption;
    std::shared_ptr<ui::Label> priceLabel;
    // The first two goods lines (all of them up to two).
    std::shared_ptr<PaymentGoodsListView> goodsListView;
    std::shared_ptr<ui::View> totalView;
    std::shared_ptr<ui::Label> totalLabel;
    std::shared_ptr<OrderStateView> orderStateView;
    std::shared_ptr<ui::ImageView> isAgentPayTip;
    std::weak_ptr<QOVAOrderData> orderData;
};
