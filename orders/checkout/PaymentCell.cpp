#include "orders/checkout/PaymentCell.h"

#include "orders/OrderStyle.h"
#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/QOVARoundAvatarView.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace orderstyle;

const ui::Color kRose = ui::Color::rgb255(181, 168, 172);
const ui::Color kRefundPink = ui::Color::rgb255(255, 123, 148);




std::shared_ptr<ui::View> separator(int index, double width)
{
    if (index == 0) {
        auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, hairline()}});
        line->setBackgroundColor(ui::Color::white(224.0 / 255));
        return line;
    }
    auto dots = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {width, 1}});
    dots->setImage(ui::Image::named(QStringLiteral("dotted line.png")));
    return dots;
}

} // namespace

bool showsStockStateForOrderStatus(int status)
{
    return (status & 0x21) != 0;
}

RefundLook refundLookForStatus(int refundStatus)
{
    switch (refundStatus) {
    case OrderGoodsData::NoRefund: return {};
    case OrderGoodsData::RefundAgreed: return {QStringLiteral("同意退款"), false};
    case OrderGoodsData::RefundRejected: return {QStringLiteral("退款驳回"), false};
    case OrderGoodsData::Refunded: return {QStringLiteral("已退款"), true};
    case OrderGoodsData::RefundCancelled: return {QStringLiteral("退款取消"), true};
    default: return {QStringLiteral("退款中"), false};
    }
}

// PaymentGoodsView ------------------------------------------------------------------------

PaymentGoodsView::PaymentGoodsView(int index, double width)
    : ui::View(ui::Rect{{0, kHeight * index}, {width, kHeight}})
{
    setTag(index);
    restyleSeparator(index);
    goodsImageView = std::make_shared<QOVAGoodsImageView>(ui::Rect{{10, 15}, {50, 50}});
    addSubview(goodsImageView);
    nameLabel = label({{69, 14}, {width - 78, 16}}, 12, ui::Color::white(0.4));
    addSubview(nameLabel);
    soldOutLabel = label({{0, 14}, {60, 16}}, 11, ui::Color::white());
    soldOutLabel->setBackgroundColor(kRose);
    soldOutLabel->setTextAlignment(ui::TextAlignment::Center);
    soldOutLabel->layer().setCornerRadius(8);
    soldOutLabel->setClipsToBounds(true);
    soldOutLabel->setHidden(true);
    addSubview(soldOutLabel);
    refundLabel = label({{0, 14}, {60, 16}}, 11, kRefundPink);
    refundLabel->setTextAlignment(ui::TextAlignment::Center);
    refundLabel->layer().setCornerRadius(8);
    refundLabel->layer().setBorderWidth(hairline());
    refundLabel->layer().setBorderColor(kRefundPink);
    refundLabel->setClipsToBounds(true);
    refundLabel->setHidden(true);
    refundLabel->setUserInteractionEnabled(false);
    refundLabel->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { refundAction(); }));
    addSubview(refundLabel);
    colorInfoLabel = label({{69, 38}, {100, 14}}, 11, ui::Color::white(0.6));
    sizeInfoLabel = label({{175, 38}, {100, 14}}, 11, ui::Color::white(0.6));
    auto priceTip = label({{69, 59}, {33, 14}}, 11, ui::Color::white(0.6));
    priceTip->setText(QStringLiteral("价格："));
    priceTip->setTag(1);
    priceInfoLabel = label({{102, 59}, {118, 14}}, 11, ui::Color::white(0.2));
    countInfoLabel = label({{175, 59}, {100, 14}}, 11, ui::Color::white(0.6));
    for (const auto& l : {colorInfoLabel, sizeInfoLabel, priceTip, priceInfoLabel, countInfoLabel})
        addSubview(l);
    auto tap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
        auto goods = orderGoodsData();
        if (auto d = delegate.lock(); d && goods)
            d->selectGoodsWithGoodsId(goods->goodsId.toLongLong());
    });
    addGestureRecognizer(tap);
}

void PaymentGoodsView::restyleSeparator(int index)
{
    if (sepLine)
        sepLine->removeFromSuperview();
    sepLine = separator(index, width());
    addSubview(sepLine);
}

void PaymentGoodsView::setPaymentGoodsViewDelegate(std::weak_ptr<PaymentGoodsViewDelegate> delegate)
{
    paymentGoodsViewDelegate_ = std::move(delegate);
    refundLabel->setUserInteractionEnabled(!paymentGoodsViewDelegate_.expired());
}

void PaymentGoodsView::refundAction()
{
    if (auto d = paymentGoodsViewDelegate_.lock())
        d->refund();
}

void PaymentGoodsView::layoutViewWithGoodsData(const std::shared_ptr<OrderGoodsData>& goods, int orderState, int index)
{
    restyleSeparator(index);
    layoutViewWithGoodsData(goods, orderState);
}

void PaymentGoodsView::layoutViewWithGoodsData(const std::shared_ptr<OrderGoodsData>& goods, int orderState)
{
    goods_ = goods;
    if (!goods)
        return;
    goodsImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->image));
    goodsImageView->setIsFutureGoods(goods->isFutureGoods);
    nameLabel->setText(goods->name);

    const bool hasColor = !goods->color.isEmpty(), hasSize = !goods->size.isEmpty();
    colorInfoLabel->setHidden(!hasColor && !hasSize);
    sizeInfoLabel->setHidden(!(hasColor && hasSize));
    colorInfoLabel->setText(hasColor ? QStringLiteral("款式：%1").arg(goods->color) : QStringLiteral("尺码：%1").arg(goods->size));
    sizeInfoLabel->setText(QStringLiteral("尺码：%1").arg(goods->size));
    const double priceTop = (hasColor || hasSize) ? 59 : 38;
    for (const auto& child : subviews())
        if (child->tag() == 1)
            child->setTop(priceTop);
    priceInfoLabel->setTop(priceTop);
    countInfoLabel->setTop(priceTop);
    priceInfoLabel->setText(QString::asprintf("￥%g", double(goods->price)));
    countInfoLabel->setText(QStringLiteral("数量：%1").arg(goods->count));

    const bool marked = showsStockStateForOrderStatus(orderState) && (goods->isSoldOut || goods->isOverStock);
    soldOutLabel->setHidden(!marked);
    if (marked) {
        soldOutLabel->setText(goods->isSoldOut ? QStringLiteral("商品已下架") : QStringLiteral("库存不足"));
        soldOutLabel->setWidth(textWidth(*soldOutLabel) + soldOutLabel->height());
        setBackgroundColor(ui::Color::white(247.0 / 255));
        for (const auto& l : {nameLabel, colorInfoLabel, sizeInfoLabel, priceInfoLabel, countInfoLabel})
            l->setTextColor(ui::Color::white(0.8));
    } else {
        setBackgroundColor(ui::Color::clear());
        nameLabel->setTextColor(ui::Color::white(0.4));
        priceInfoLabel->setTextColor(ui::Color::white(0.2));
        for (const auto& l : {colorInfoLabel, sizeInfoLabel, countInfoLabel})
            l->setTextColor(ui::Color::white(0.6));
    }
    const RefundLook refund = refundLookForStatus(goods->refundStatus);
    refundLabel->setHidden(refund.text.isEmpty());
    if (!refund.text.isEmpty()) {
        const ui::Color colour = refund.finished ? kRose : kRefundPink;
        refundLabel->setText(refund.text);
        refundLabel->setTextColor(colour);
        refundLabel->layer().setBorderColor(colour);
        refundLabel->setWidth(textWidth(*refundLabel) + refundLabel->height());
    }
    const double room = width() - 78 - (marked ? soldOutLabel->width() + 5 : 0)
        - (refund.text.isEmpty() ? 0 : refundLabel->width() + 5);
    nameLabel->setWidth(std::max(0.0, std::min(textWidth(*nameLabel), room)));
    soldOutLabel->setLeft(nameLabel->right() + 5);
    refundLabel->setLeft((marked ? soldOutLabel->right() : nameLabel->right()) + 5);
}

// PaymentGoodsListView -----------------------------------------------------------------------

PaymentGoodsListView::PaymentGoodsListView(double width, double top)
    : ui::View(ui::Rect{{(device::info().screenWidth - width) / 2, top}, {width, 0}})
{
    setBackgroundColor(ui::Color::white());
}

void PaymentGoodsListView::setDelegate(std::weak_ptr<PaymentCellDelegate> delegate)
{
    delegate_ = delegate;
    for (const auto& row : viewArray)
        row->delegate = delegate;
}

double PaymentGoodsListView::layoutViewWithList(const QList<std::shared_ptr<OrderGoodsData>>& lines, int orderState)
{
    goodsArray = lines;
    const int count = int(lines.size());
    while (viewArray.size() > count)
        viewArray.takeLast()->removeFromSuperview();
    for (int i = 0; i < count; ++i) {
        if (i >= viewArray.size()) {
            auto row = std::make_shared<PaymentGoodsView>(i, width());
            row->delegate = delegate_;
            addSubview(row);
            viewArray << row;
        }
        viewArray.at(i)->layoutViewWithGoodsData(lines.at(i), orderState);
    }
    setHeight(PaymentGoodsView::kHeight * count);
    return height();
}

// PaymentShopBenefitCell ---------------------------------------------------------------------

PaymentShopBenefitCell::PaymentShopBenefitCell(int index, double width)
    : ui::View(ui::Rect{{0, kHeight * index}, {width, kHeight}})
{
    setTag(index);
    addSubview(separator(index, width));
    icon_ = std::make_shared<ui::ImageView>(ui::Rect{{15, 10}, {18, 18}});
    addSubview(icon_);
    titleLabel = label({{icon_->right() + 10, 10}, {100, 18}}, 11, ui::Color::white(136.0 / 255));
    addSubview(titleLabel);
}

void PaymentShopBenefitCell::layoutCellWithPackageDiscount(const QString& title, const QString& detail)
{
    const double W = device::info().screenWidth;
    if (containView)
        containView->removeFromSuperview();
    couponListData.reset();
    icon_->setImage(ui::Image::named(QStringLiteral("suitBenefitIcon.png")));
    titleLabel->setText(title);
    containView = std::make_shared<ui::View>(ui::Rect{{W - 125, 0}, {95, kHeight}});
    auto badge = label({{40, 8.5}, {55, 21}}, 10, ui::Color::white());
    badge->setBackgroundColor(kPink);
    badge->setTextAlignment(ui::TextAlignment::Center);
    badge->setText(detail);
    containView->addSubview(badge);
    addSubview(containView);
}

void PaymentShopBenefitCell::layoutCellWithOrderDiscountData(const std::shared_ptr<OrderCouponListData>& list)
{
    const double W = device::info().screenWidth;
    if (containView)
        containView->removeFromSuperview();
    couponListData = list;
    icon_->setImage(ui::Image::named(QStringLiteral("shopBenefitIcon.png")));
    titleLabel->setText(QStringLiteral("店铺优惠"));
    auto selected = list ? list->selectedCouponData.lock() : nullptr;
    auto text = label({{4, 0}, {60, 26}}, 11, ui::Color::white());
    text->setTextAlignment(ui::TextAlignment::Center);
    text->setText(selected ? selected->couponDescription() : QString());
    text->setWidth(std::clamp(textWidth(*text), 60.0, 180.0));
    text->setAdjustsFontSizeToFitWidth(true);
    const double badgeWidth = text->width() + 26;
    // The white text and the white arrow turned to point down, on the
    // stretched pink badge picture.
    auto badge = std::make_shared<ui::Button>(ui::Rect{{W - 30 - badgeWidth, 6}, {badgeWidth, 26}});
    auto ground = std::make_shared<ui::ImageView>(badge->bounds());
    ground->setImage(ui::Image::named(QStringLiteral("shopBenefitTextBkg@2x.png"))
                         .resizable({2, 2, 2, 2}, ui::ResizingMode::Stretch));
    ground->setUserInteractionEnabled(false);
    badge->addSubview(ground);
    badge->addSubview(text);
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {8, 13}});
    arrow->setImage(ui::Image::named(QStringLiteral("newWhiteArrow@2x.png")));
    arrow->setBackgroundColor(ui::Color::clear());
    arrow->setUserInteractionEnabled(false);
    arrow->setTransform(ui::Transform::rotation(M_PI / 2));
    arrow->setCenter({text->right() + 4 + 6.5, 13});
    badge->addSubview(arrow);
    badge->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { selectCoupon(); });
    containView = badge;
    addSubview(containView);
}

void PaymentShopBenefitCell::layoutCellWithShippingName(const QString& name, float price)
{
    const double W = device::info().screenWidth;
    if (containView)
        containView->removeFromSuperview();
    couponListData.reset();
    icon_->setImage(ui::Image::named(QStringLiteral("shippingIcon.png")));
    titleLabel->setText(QStringLiteral("运费"));
    auto text = label({{W - 125, 0}, {95, kHeight}}, 11, ui::Color::white(0.2));
    text->setTextAlignment(ui::TextAlignment::Right);
    text->setText(price != 0 ? QString::asprintf("%s  %.1f元", qPrintable(name), double(price))
                             : QStringLiteral("%1  包邮").arg(name));
    containView = text;
    addSubview(containView);
}

void PaymentShopBenefitCell::selectCoupon()
{
    if (!couponListData)
        return;
    if (auto d = delegate.lock())
        d->chooseCouponWithCouponListData(couponListData);
}

// PaymentCell -------------------------------------------------------------------------------------

PaymentCell::PaymentCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    const double W = device::info().screenWidth;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());

    auto header = std::make_shared<ui::View>(ui::Rect{{10, 0}, {W - 20, 52}});
    header->setBackgroundColor(ui::Color::white(249.0 / 255));
    shopKeeperAvatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 8}, {36, 36}});
    header->addSubview(shopKeeperAvatar);
    nameLabel = label({{56, 18}, {115, 16}}, 13, ui::Color::white(0.2));
    header->addSubview(nameLabel);
    priceLabel = label({{W - 20 - 14 - 70, 18}, {70, 16}}, 13, kPink);
    priceLabel->setAdjustsFontSizeToFitWidth(true);
    header->addSubview(priceLabel);
    priceTitleLabel = label({{W - 20 - 14 - 110, 18}, {40, 16}}, 13, ui::Color::white(0.2));
    priceTitleLabel->setText(QStringLiteral("合计 : "));
    priceTitleLabel->setTextAlignment(ui::TextAlignment::Right);
    header->addSubview(priceTitleLabel);
    contentView()->addSubview(header);

    goodsListView = std::make_shared<PaymentGoodsListView>(W - 20, 52);
    contentView()->addSubview(goodsListView);
    shopBenefitListView = std::make_shared<PaymentShopBenefitListView>(W - 20, 52);
    contentView()->addSubview(shopBenefitListView);

    messageView = std::make_shared<ui::View>(ui::Rect{{10, 52}, {W - 20, 70}});
    messageView->setBackgroundColor(ui::Color::white());
    auto topLine = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W - 20, hairline()}});
    topLine->setBackgroundColor(ui::Color::white(224.0 / 255));
    messageView->addSubview(topLine);
    auto box = std::make_shared<ui::View>(ui::Rect{{10, 10}, {W - 40, 50}});
    box->setBackgroundColor(ui::Color::white(250.0 / 255));
    box->layer().setBorderWidth(hairline());
    box->layer().setBorderColor(ui::Color::white(240.0 / 255));
    textView = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{{0, 0}, {W - 40, 50}});
    textView->setFont(ui::Font::systemFont(10));
    textView->setBackgroundColor(ui::Color::clear());
    textView->setPlaceholder(QStringLiteral("您对订单有特殊要求，可以在此备注"));
    box->addSubview(textView);
    messageView->addSubview(box);
    contentView()->addSubview(messageView);
}

PaymentShopBenefitListView::PaymentShopBenefitListView(double width, double top)
    : ui::View(ui::Rect{{(device::info().screenWidth - width) / 2, top}, {width, 0}})
{
    setBackgroundColor(ui::Color::white());
}

void PaymentShopBenefitListView::setDelegate(std::weak_ptr<PaymentCellDelegate> delegate)
{
    delegate_ = delegate;
    for (const auto& row : viewArray)
        row->delegate = delegate;
}

std::shared_ptr<PaymentShopBenefitCell> PaymentShopBenefitListView::getBenefiCellWithIndex(int index)
{
    while (viewArray.size() <= index) {
        auto row = std::make_shared<PaymentShopBenefitCell>(int(viewArray.size()), width());
        row->delegate = delegate_;
        addSubview(row);
        viewArray << row;
    }
    return viewArray.at(index);
}

double PaymentShopBenefitListView::layoutViewGroupData(const std::shared_ptr<OrderGroupData>& group)
{
    groupData = group;
    int rows = 0;
    if (group) {
        if (group->packageDiscountData)
            getBenefiCellWithIndex(rows++)->layoutCellWithPackageDiscount(group->packageDiscountData->title,
                                                                         group->packageDiscountData->detail);
        if (group->shopCoupon)
            getBenefiCellWithIndex(rows++)->layoutCellWithOrderDiscountData(group->shopCoupon);
        getBenefiCellWithIndex(rows++)->layoutCellWithShippingName(group->shippingName, group->shippingPrice);
    }
    while (viewArray.size() > rows)
        viewArray.takeLast()->removeFromSuperview();
    setHeight(PaymentShopBenefitCell::kHeight * rows);
    return height();
}

double PaymentCell::heightForCellWithOrderGroupData(const OrderGroupData& group)
{
    return 172 + PaymentGoodsView::kHeight * double(group.orderGoodsArray.size())
        + (group.packageDiscountData ? PaymentShopBenefitCell::kHeight : 0)
        + (group.shopCoupon ? PaymentShopBenefitCell::kHeight : 0);
}

void PaymentCell::setDelegate(std::weak_ptr<PaymentCellDelegate> delegate)
{
    delegate_ = delegate;
    goodsListView->setDelegate(delegate);
    shopBenefitListView->setDelegate(delegate);
}

void PaymentCell::setAvatarDelegate(std::weak_ptr<QOVARoundAvatarViewDelegate> delegate)
{
    shopKeeperAvatar->delegate = std::move(delegate);
}

void PaymentCell::layoutCellWithOrderGroupData(const std::shared_ptr<OrderGroupData>& group, int orderState, int index)
{
    group_ = group;
    textView->setTag(index);
    if (!textView->delegate())
        textView->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(
            std::static_pointer_cast<PaymentCell>(shared_from_this())));
    if (!group)
        return;
    shopKeeperAvatar->uid = group->userId;
    shopKeeperAvatar->userType = group->userType;
    shopKeeperAvatar->setThumnailImageWithUrl(group->avatar);
    nameLabel->setText(group->username);
    priceLabel->setText(QString::asprintf("￥%.2f", double(group->totalPrice)));

    goodsListView->layoutViewWithList(group->orderGoodsArray, orderState);

    shopBenefitListView->setTop(goodsListView->bottom());
    shopBenefitListView->layoutViewGroupData(group);
    messageView->setTop(shopBenefitListView->bottom());
    textView->setText(group->message);
}

bool PaymentCell::implements(ui::TextViewDelegate::Op op) const
{
    return op == ui::TextViewDelegate::Op::DidBeginEditing || op == ui::TextViewDelegate::Op::DidChange;
}

void PaymentCell::textViewDidBeginEditing(ui::TextView& view)
{
    if (auto d = delegate_.lock())
        d->messageDidBeginEditing(view.tag(), view);
}

void PaymentCell::textViewDidChange(ui::TextView& view)
{
    if (auto d = delegate_.lock())
        d->messageDidChange(view.tag(), view.text());
}
