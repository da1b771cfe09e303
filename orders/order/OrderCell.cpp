/*
 * Lays out one order row in a list. A grey header band holds the shop's avatar and name (only for
 * a one-shop order) and a right-aligned total. Below it come at most two goods lines, then a
 * "共N个宝贝" band when there are three or more lines, then an OrderStateView whose icon, texts,
 * buttons and tip come from the order's status through kStatusRows and a switch. A tap on a status
 * button goes to the OrderStateView's delegate, which create sets to the owning cell. The cell
 * then forwards the tap to its own delegate with itself as the argument.
 * heightForCellWithOrderData reproduces the vertical stacking of layoutCellWithOrderData without
 * building views.
 */
#include "orders/order/OrderCell.h"

#include "orders/OrderStyle.h"
#include "orders/checkout/PaymentCell.h"

#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/styled_text.h"
#include "ui/QOVARoundAvatarView.h"

#include <cmath>

namespace {

using namespace orderstyle;

const ui::Color kCyanButton = ui::Color::rgb255(94, 213, 212);
const ui::Color kStatusGrey = ui::Color::rgb255(153, 153, 153);
const ui::Color kHeaderGrey = ui::Color::white(249.0 / 255);
const ui::Color kDark = ui::Color::white(51.0 / 255);

// Flattens every group's goods into one list in order, skipping null groups and null goods. An
// order with no groups gives an empty list.
QList<std::shared_ptr<OrderGoodsData>> goodsLines(const QOVAOrderData& order)
{
    QList<std::shared_ptr<OrderGoodsData>> lines;
    for (const auto& group : order.orderGroupArray)
        if (group)
            for (const auto& goods : group->orderGoodsArray)
                if (goods)
                    lines << goods;
    return lines;
}

// One status's look: the status value it matches, its icon file, its label text, and whether that
// label is pink or grey.
struct StatusRow {
    int status;
    const char* icon;
    const char* text;
    bool pink;
};

// Searched by exact status value in layoutViewWithOrderData. The values are single bits, so at
// most one row matches.
const StatusRow kStatusRows[] = {
    {1, "suitBenefitIcon@2x.png", "未付款订单", true},
    {2, "orderStatusUndelivered@2x.png", "已付款", true},
    {4, "shippingIcon@2x.png", "已发货", true},
    {8, "orderStatusReceived@2x.png", "已收货", false},
    {16, "orderStatusFinished@2x.png", "已完成", false},
    {32, "orderStatusFinished@2x.png", "已取消", false},
    {64, "orderStatusFinished@2x.png", "已退款", false},
    {128, "orderStatusFinished@2x.png", "已评价", false},
};

} // namespace

// OrderStateView -----------------------------------------------------------------------

OrderStateView::OrderStateView(double width, double top)
    : ui::View(ui::Rect{{(device::info().screenWidth - width) / 2, top}, {width, 56}})
{
    // The constructor centres the 56-high view horizontally from the screen width; with width W-20
    // that puts it at x 10.
    setBackgroundColor(ui::Color::white());
    auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, hairline()}});
    line->setBackgroundColor(ui::Color::white(224.0 / 255));
    addSubview(line);
    statusIcon = std::make_shared<ui::ImageView>(ui::Rect{{10, 19}, {18, 18}});
    addSubview(statusIcon);
    // The status and description labels share an x position; their tops are set per order in
    // layoutViewWithOrderData.
    statusLabel = label({{statusIcon->right() + 10, 0}, {65, 12}}, 11, kPink);
    addSubview(statusLabel);
    descriptionLabel = label({{statusIcon->right() + 10, 0}, {150, 12}}, 11, kStatusGrey);
    addSubview(descriptionLabel);
    tipLabel = label({{width - 10 - 120, 21}, {120, 13}}, 13, kStatusGrey);
    tipLabel->setTextAlignment(ui::TextAlignment::Right);
    addSubview(tipLabel);

    // Both buttons are 90 wide at the right edge, with the cyan one 5 points to the left of the
    // pink one.
    redButton = std::make_shared<ui::Button>(ui::Rect{{width - 10 - 90, 13}, {90, 30}});
    redButton->setBackgroundColor(kPink);
    redButton->titleLabel()->setFont(ui::Font::systemFont(13));
    redButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    // The arrow sits at x 72 of the 90-wide button. The pink button's titles end in two spaces,
    // which keeps the centred text clear of the arrow.
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{72, 7}, {7.5, 15}});
    arrow->setImage(ui::Image::named(QStringLiteral("buySuitArrow@2x.png")));
    redButton->addSubview(arrow);
    // The lambdas capture this, and the buttons are this view's own subviews.
    redButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { redPressed(); });
    addSubview(redButton);
    greenButton = std::make_shared<ui::Button>(ui::Rect{{redButton->left() - 5 - 90, 13}, {90, 30}});
    greenButton->setBackgroundColor(kCyanButton);
    greenButton->titleLabel()->setFont(ui::Font::systemFont(13));
    greenButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    greenButton->setTitle(QStringLiteral("物流信息"), ui::ControlStates::Normal);
    greenButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { greenPressed(); });
    addSubview(greenButton);
}

void OrderStateView::layoutViewWithOrderData(const QOVAOrderData& order)
{
    // A status absent from kStatusRows leaves row null, so none of the labels or buttons below are
    // set.
    const StatusRow* row = nullptr;
    for (const auto& r : kStatusRows)
        if (r.status == order.status)
            row = &r;
    if (row) {
        statusIcon->setImage(ui::Image::named(QString::fromLatin1(row->icon)));
        statusLabel->setText(QString::fromUtf8(row->text));
        statusLabel->setTextColor(row->pink ? kPink : kStatusGrey);
        QString description, red, tip;
        bool green = false;
        // Decides the description, the pink button's title, the tip and whether the logistics
        // button shows. Status 1 offers payment only when the order is neither over stock nor sold
        // out. Status 4 shows both buttons. Statuses 16 and 128 offer a follow-up review when one
        // is allowed and not yet written, and otherwise show a tip naming the state.
        switch (order.status) {
        case 1:
            description = order.statusDescription;
            if (!order.isOverStock && !order.isSoldOut)
                red = QStringLiteral("去结算  ");
            break;
        case 2:
            description = QStringLiteral("待发货");
            tip = QStringLiteral("等待卖家发货");
            break;
        case 4:
            red = QStringLiteral("确认收货  ");
            green = true;
            break;
        case 8:
            if (order.canComment)
                red = QStringLiteral("去评价  ");
            break;
        case 16:
        case 128:
            if (order.canComment && !order.isAppendComment)
                red = QStringLiteral("追加评价  ");
            else
                tip = order.status == 16 ? QStringLiteral("订单已完成") : QStringLiteral("订单已评价");
            break;
        case 32:
            tip = QStringLiteral("订单已取消");
            break;
        case 64:
            tip = QStringLiteral("订单已退款");
            break;
        }
        descriptionLabel->setText(description);
        redButton->setTitle(red, ui::ControlStates::Normal);
        // An empty title hides the pink button, and every field is set on each call, so a reused
        // row never keeps the previous order's buttons or tip.
        redButton->setHidden(red.isEmpty());
        greenButton->setHidden(!green);
        tipLabel->setText(tip);
        tipLabel->setHidden(tip.isEmpty());
    }
    // With a description, the status and description sit on two lines at tops 15 and 30. Without
    // one, the status alone sits at top 22.
    if (!descriptionLabel->text().isEmpty()) {
        statusLabel->setTop(15);
        descriptionLabel->setTop(30);
        descriptionLabel->setHidden(false);
    } else {
        descriptionLabel->setHidden(true);
        statusLabel->setTop(22);
    }
}

void OrderStateView::redPressed()
{
    // Passes nullptr because OrderCell's handler ignores the argument and puts in the cell itself.
    if (auto d = delegate.lock())
        d->didSelectCellButtonWithCell(nullptr);
}

void OrderStateView::greenPressed()
{
    if (auto d = delegate.lock())
        d->didSelectCellToCheckShippingInfoWithCell(nullptr);
}

// OrderCell ----------------------------------------------------------------------------

std::shared_ptr<OrderCell> OrderCell::create()
{
    // Rows must come from create: the state view's delegate needs a shared_ptr to the cell, which
    // the constructor cannot make. A cell built directly has an empty weak delegate there, so its
    // status buttons do nothing.
    auto cell = std::make_shared<OrderCell>();
    cell->orderStateView->delegate = std::static_pointer_cast<OrderCellActionDelegate>(cell);
    return cell;
}

OrderCell::OrderCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    const double W = device::info().screenWidth;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());

    // The header band is inset 10 on each side, 45 high, from y 10, so the goods list begins at y
    // 55.
    headerView = std::make_shared<ui::View>(ui::Rect{{10, 10}, {W - 20, 45}});
    headerView->setBackgroundColor(kHeaderGrey);
    contentView()->addSubview(headerView);
    shopKeeperAvatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 8}, {30, 30}});
    headerView->addSubview(shopKeeperAvatar);
    nameLabel = label({{shopKeeperAvatar->right() + 10, 16}, {115, 14}}, 13, kDark);
    nameLabel->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    headerView->addSubview(nameLabel);
    // These two frames are placeholders; layoutCellWithOrderData sizes both to their text and
    // right-aligns them.
    totalCaption = label({{headerView->width() - 130, 16}, {40, 14}}, 13, kDark);
    totalCaption->setText(QStringLiteral("合计 : "));
    headerView->addSubview(totalCaption);
    priceLabel = label({{headerView->width() - 90, 16}, {70, 14}}, 13, kPink);
    priceLabel->setTextAlignment(ui::TextAlignment::Right);
    headerView->addSubview(priceLabel);

    goodsListView = std::make_shared<PaymentGoodsListView>(W - 20, headerView->bottom());
    goodsListView->setClipsToBounds(true);
    // The goods lines are part of the order row: a finger on them selects the
    // row (a line's own tap would swallow the touch and open nothing).
    goodsListView->setUserInteractionEnabled(false);
    contentView()->addSubview(goodsListView);

    // The count band and the status view get their tops per order; they stack under the goods
    // list.
    totalView = std::make_shared<ui::View>(ui::Rect{{10, 0}, {W - 20, 45}});
    totalView->setBackgroundColor(ui::Color::white());
    auto dots = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {W - 20, 1}});
    dots->setImage(ui::Image::named(QStringLiteral("dotted line@2x.png")));
    totalView->addSubview(dots);
    totalLabel = label({{90, 15}, {W - 200, 12}}, 11, kStatusGrey);
    totalLabel->setTextAlignment(ui::TextAlignment::Center);
    totalView->addSubview(totalLabel);
    contentView()->addSubview(totalView);

    orderStateView = std::make_shared<OrderStateView>(W - 20, 0);
    contentView()->addSubview(orderStateView);

    // The tilted badge shows only for an order with isAgentPay set.
    isAgentPayTip = std::make_shared<ui::ImageView>(ui::Rect{{W / 2 - 2, 9}, {44, 15}});
    isAgentPayTip->setImage(ui::Image::named(QStringLiteral("orderAgentPayTip.png")));
    isAgentPayTip->setTransform(ui::Transform::rotation(12 * M_PI / 180));
    contentView()->addSubview(isAgentPayTip);
}

void OrderCell::layoutCellWithOrderData(const std::shared_ptr<QOVAOrderData>& order)
{
    // Stored as a weak reference. A null order is stored too, and returns with the previous
    // content left on screen.
    orderData = order;
    if (!order)
        return;
    shopKeeperAvatar->delegate = avatarDelegate;
    // A one-shop order means exactly one group, and that group must be non-null; otherwise the
    // avatar and name are hidden.
    const bool oneShop = order->orderGroupArray.size() == 1 && order->orderGroupArray.first();
    shopKeeperAvatar->setHidden(!oneShop);
    nameLabel->setHidden(!oneShop);
    if (oneShop) {
        const auto& group = *order->orderGroupArray.first();
        shopKeeperAvatar->uid = group.userId;
        shopKeeperAvatar->userType = group.userType;
        shopKeeperAvatar->setIsBrandAuth(group.brandAuth);
        shopKeeperAvatar->setThumnailImageWithUrl(group.avatar);
        nameLabel->setText(group.username);
    }
    // "合计 : " in the dark text, the amount in pink, right-aligned together.
    priceLabel->setText(QString::asprintf("￥%.2f", double(order->price)));
    const double amountWidth = textWidth(*priceLabel);
    priceLabel->setFrame({{headerView->width() - 20 - amountWidth, 16}, {amountWidth, 14}});
    totalCaption->setFrame({{priceLabel->left() - textWidth(*totalCaption), 16}, {textWidth(*totalCaption), 14}});

    const auto lines = goodsLines(*order);
    // Two lines or fewer are all shown; three or more show the first two, and the count band gives
    // the full number, e.g. "-  共3个宝贝  -".
    goodsListView->layoutViewWithList(lines.mid(0, lines.size() >= 3 ? 2 : lines.size()), order->status);
    double y = goodsListView->bottom();
    // The band is hidden for short orders, so y stays at the goods list's bottom.
    totalView->setHidden(lines.size() < 3);
    if (lines.size() >= 3) {
        totalView->setTop(y);
        totalLabel->setText(QStringLiteral("-  共%1个宝贝  -").arg(lines.size()));
        y = totalView->bottom();
    }
    orderStateView->setTop(y);
    orderStateView->layoutViewWithOrderData(*order);
    isAgentPayTip->setHidden(!order->isAgentPay);
}

double OrderCell::heightForCellWithOrderData(const QOVAOrderData& order)
{
    const auto n = goodsLines(order).size();
    // Must match the stacking in layoutCellWithOrderData. No lines gives 112, one gives 192 and
    // two give 272; from three on it is 272 plus the 45-high count band, which is 317.
    return n >= 3 ? 317 : 112 + 80.0 * double(n);
}

void OrderCell::didSelectCellToCheckShippingInfoWithCell(OrderCell*)
{
    // Ignores the argument from OrderStateView and passes this cell up, so the list delegate knows
    // which order was tapped.
    if (auto d = delegate.lock())
        d->didSelectCellToCheckShippingInfoWithCell(this);
}

void OrderCell::didSelectCellButtonWithCell(OrderCell*)
{
    if (auto d = delegate.lock())
        d->didSelectCellButtonWithCell(this);
}
