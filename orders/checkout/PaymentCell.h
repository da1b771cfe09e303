#pragma once

#include "platform/views/table_view_cell.h"
#include "platform/views/text_view.h"

#include <QList>

#include <memory>

namespace ui {
class Label;
class View;
}
class OrderCouponListData;
class OrderGoodsData;
class OrderGroupData;
class QOVAGoodsImageView;
class QOVAPlaceholderTextView;
class QOVARoundAvatarView;
class QOVARoundAvatarViewDelegate;

// What a shop block asks of the checkout screen.
class PaymentCellDelegate {
public:
    virtual ~PaymentCellDelegate() = default;
    virtual void chooseCouponWithCouponListData(const std::shared_ptr<OrderCouponListData>& list) = 0;
    virtual void selectGoodsWithGoodsId(qint64 goodsId) = 0;
    // The message field of the group at the index.
    virtual void messageDidChange(int groupIndex, const QString& text) = 0;
    virtual void messageDidBeginEditing(int groupIndex, ui::View& field) = 0;
};

// Whether an order's goods rows show a line's stock state: only for an
// unpaid or cancelled order (status bits 0x21).
bool showsStockStateForOrderStatus(int status);

// A tap on a goods line's refund state (the order detail opens the refund page).
class PaymentGoodsViewDelegate {
public:
    virtual ~PaymentGoodsViewDelegate() = default;
    virtual void refund() = 0;
};

// The refund state of a goods line as its row shows it: the text ("" for
// none) and whether it is drawn in the muted rose of a finished refund
// rather than the refund pink.
struct RefundLook {
    QString text;
    bool finished = false;
};
RefundLook refundLookForStatus(int refundStatus);

// One goods line of an order: picture, name, colour and size, price, count,
// for an unpaid order the sold-out or short-stock mark, and the line's
// refund state.
class PaymentGoodsView : public ui::View {
public:
    static constexpr double kHeight = 80;
    PaymentGoodsView(int index, double width);
    void layoutViewWithGoodsData(const std::shared_ptr<OrderGoodsData>& goods, int orderState);
    // Also draws the separator of the row at the index: a hairline above
    // the first row, a dotted line above the others.
    void layoutViewWithGoodsData(const std::shared_ptr<OrderGoodsData>& goods, int orderState, int index);
    // The refund label takes taps only with a delegate.
    void setPaymentGoodsViewDelegate(std::weak_ptr<PaymentGoodsViewDelegate> delegate);
    void refundAction();

    std::weak_ptr<PaymentCellDelegate> delegate;
    std::shared_ptr<ui::View> sepLine;
    std::shared_ptr<QOVAGoodsImageView> goodsImageView;
    std::shared_ptr<ui::Label> nameLabel, colorInfoLabel, sizeInfoLabel, priceInfoLabel, countInfoLabel, soldOutLabel,
        refundLabel;
    std::shared_ptr<OrderGoodsData> orderGoodsData() const { return goods_.lock(); }

private:
    void restyleSeparator(int index);
    std::weak_ptr<OrderGoodsData> goods_;
    std::weak_ptr<PaymentGoodsViewDelegate> paymentGoodsViewDelegate_;
};

// The goods rows of a shop or an order, one under the other, 80 points
// each, the first under a hairline and the others under a dotted line.
class PaymentGoodsListView : public ui::View {
public:
    // Centred on the screen at the given top.
    PaymentGoodsListView(double width, double top);
    // Lays out one row per line (rows added or removed as needed) and
    // answers the new height.
    double layoutViewWithList(const QList<std::shared_ptr<OrderGoodsData>>& lines, int orderState);
    void setDelegate(std::weak_ptr<PaymentCellDelegate> delegate);

    QList<std::shared_ptr<PaymentGoodsView>> viewArray;
    QList<std::shared_ptr<OrderGoodsData>> goodsArray;

private:
    std::weak_ptr<PaymentCellDelegate> delegate_;
};

// One benefit row of a shop: package discount, shop coupon or postage.
class PaymentShopBenefitCell : public ui::View {
public:
    static constexpr double kHeight = 38;
    PaymentShopBenefitCell(int index, double width);
    void layoutCellWithPackageDiscount(const QString& title, const QString& detail);
    void layoutCellWithOrderDiscountData(const std::shared_ptr<OrderCouponListData>& list);
    void layoutCellWithShippingName(const QString& name, float price);
    void selectCoupon();

    std::weak_ptr<PaymentCellDelegate> delegate;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> containView;
    std::shared_ptr<OrderCouponListData> couponListData;

private:
    std::shared_ptr<ui::ImageView> icon_;
};

// A shop's benefit rows, one under the other: the package discount and the
// shop coupon when the group has them, and always the postage. Used by the
// checkout blocks and the order detail.
class PaymentShopBenefitListView : public ui::View {
public:
    // Centred on the screen at the given top.
    PaymentShopBenefitListView(double width, double top);
    // Lays the rows out for the group and answers the new height.
    double layoutViewGroupData(const std::shared_ptr<OrderGroupData>& group);
    void setDelegate(std::weak_ptr<PaymentCellDelegate> delegate);
    // The row at the index, made when missing.
    std::shared_ptr<PaymentShopBenefitCell> getBenefiCellWithIndex(int index);

    QList<std::shared_ptr<PaymentShopBenefitCell>> viewArray;
    std::shared_ptr<OrderGroupData> groupData;

private:
    std::weak_ptr<PaymentCellDelegate> delegate_;
};

// One shop's block on checkout: owner, goods, benefits, message and total.
class PaymentCell : public ui::TableViewCell, public ui::TextViewDelegate {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("PaymentCell");
    PaymentCell();

    // 172 + 80 per line + 38 with a package discount + 38 with a shop coupon list.
    static double heightForCellWithOrderGroupData(const OrderGroupData& group);
    void layoutCellWithOrderGroupData(const std::shared_ptr<OrderGroupData>& group, int orderState, int index);

    void setDelegate(std::weak_ptr<PaymentCellDelegate> delegate);
    void setAvatarDelegate(std::weak_ptr<QOVARoundAvatarViewDelegate> delegate);

    std::shared_ptr<QOVARoundAvatarView> shopKeeperAvatar;
    std::shared_ptr<ui::Label> nameLabel, priceTitleLabel, priceLabel;
    std::shared_ptr<PaymentGoodsListView> goodsListView;
    std::shared_ptr<ui::View> messageView;
    std::shared_ptr<PaymentShopBenefitListView> shopBenefitListView;
    std::shared_ptr<QOVAPlaceholderTextView> textView;

    // Message field.
    using ui::TextViewDelegate::implements;
    bool implements(ui::TextViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidChange(ui::TextView& view) override;

private:
    std::weak_ptr<PaymentCellDelegate> delegate_;
    std::weak_ptr<OrderGroupData> group_;
};
