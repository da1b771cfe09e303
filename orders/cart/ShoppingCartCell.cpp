/*
 * Builds two cart views from order data: the goods row, and the shop header shown above a shop's
 * rows. ShoppingCartCell creates all of its subviews once, at positions fixed from the screen
 * width. layoutWithOrderGoodsData then fills them for one line, switching the card between 80 and
 * 110 points tall and between the normal and the greyed look. The row's tick writes the line's
 * isSelected and reports through the delegate. GroupHeaderView sums the ticked lines of its group
 * and reports its own tick. Both keep their data through weak pointers: once the data is gone, the
 * row fills nothing and its buttons do nothing.
 */
#include "orders/cart/ShoppingCartCell.h"

#include "orders/OrderStyle.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"

#include <cmath>

namespace {

using namespace orderstyle;



// Shared by the row tick and the shop tick. The Selected image alone shows the tick, and turning
// off highlight dimming keeps a press from flashing the picture.
std::shared_ptr<ui::Button> tickButton(const ui::Rect& frame)
{
    auto b = std::make_shared<ui::Button>(frame);
    b->setImage(ui::Image::named(QStringLiteral("payNormal.png")), ui::ControlStates::Normal);
    b->setImage(ui::Image::named(QStringLiteral("paySelect.png")), ui::ControlStates::Selected);
    b->setAdjustsImageWhenHighlighted(false);
    return b;
}


} // namespace

// Reads only isSoldOut and compares the stock with the quantity. For example, count 3 with
// stockCount 2 cannot be ticked, while stockCount 3 can. The cart screen uses the same test to
// decide which lines "tick all" and the cached ticks may change.
bool isSelectableCartGoods(const OrderGoodsData& goods)
{
    return !goods.isSoldOut && goods.stockCount >= goods.count;
}

// ShoppingCartCell ---------------------------------------------------------------------

ShoppingCartCell::ShoppingCartCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    // Every frame below is computed here from the screen width, once per cell.
    const double W = device::info().screenWidth;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(kBackground);
    contentView()->setBackgroundColor(ui::Color::clear());

    // The card is inset 10 points on each side and starts 80 tall. Because it clips, the discount
    // strip placed at y 80 stays out of sight until layoutWithOrderGoodsData grows the card to
    // 110.
    bgView = std::make_shared<ui::View>(ui::Rect{{10, 0}, {W - 20, 80}});
    bgView->setBackgroundColor(ui::Color::white());
    bgView->setClipsToBounds(true);
    contentView()->addSubview(bgView);

    addBtn = tickButton({{0, 20}, {40, 40}});
    bgView->addSubview(addBtn);
    goodsImageView = std::make_shared<QOVAGoodsImageView>(ui::Rect{{40, 15}, {50, 50}});
    bgView->addSubview(goodsImageView);

    // The name starts 5 points right of the picture, at x 95. Its width is W - 200, which is 120
    // points on a 320-wide screen. For sold-out or short-stock lines, layout narrows it to the
    // text so the mark can follow it.
    goodsNameLabel = label({{goodsImageView->right() + 5, 10}, {W - 200, 20}}, ui::Font::boldSystemFont(13), ui::Color::white(0.4));
    bgView->addSubview(goodsNameLabel);

    soldOutImageView = std::make_shared<ui::ImageView>(ui::Rect{{0, 8}, {55, 21}});
    soldOutImageView->layer().setCornerRadius(3);
    soldOutImageView->setClipsToBounds(true);
    // The label covers the whole mark, so its centred text sits on the mark's picture.
    disableLabel = label(soldOutImageView->bounds(), ui::Font::systemFont(9), ui::Color::white());
    disableLabel->setTextAlignment(ui::TextAlignment::Center);
    soldOutImageView->addSubview(disableLabel);
    soldOutImageView->setHidden(true);
    bgView->addSubview(soldOutImageView);

    // Each of the two property columns gets half of any width beyond 320. On a 375 screen, col1 =
    // 27.5 + 95 = 122.5 and col2 = 97.5. The rows sit at y1 = 30 + 2 = 32 and y2 = 52, under the
    // name's bottom.
    const double col1 = (W - 320) / 2 + 95;
    const double col2 = (W - 320) / 2 + 70;
    const double x1 = goodsNameLabel->left();
    const double x2 = x1 + col1 + 5;
    const double y1 = goodsNameLabel->bottom() + 2;
    const double y2 = y1 + 15 + 5;
    propertyLabel_1 = label({{x1, y1}, {col1, 15}}, ui::Font::boldSystemFont(11), ui::Color::white(0.6));
    propertyLabel_2 = label({{x2, y1}, {col2, 15}}, ui::Font::boldSystemFont(11), ui::Color::white(0.6));
    propertyLabel_3 = label({{x1, y2}, {col1, 15}}, ui::Font::boldSystemFont(11), ui::Color::white(0.6));
    propertyLabel_4 = label({{x2, y2}, {col2, 15}}, ui::Font::boldSystemFont(11), ui::Color::white(0.6));
    for (const auto& l : {propertyLabel_1, propertyLabel_2, propertyLabel_3, propertyLabel_4})
        bgView->addSubview(l);

    // Pinned to the card's right edge, which is bgView's width (W - 20), not the screen's.
    deleteBtn = std::make_shared<ui::Button>(ui::Rect{{bgView->width() - 40, 20}, {40, 40}});
    deleteBtn->setImage(ui::Image::named(QStringLiteral("deleteGoods.png")), ui::ControlStates::Normal);
    bgView->addSubview(deleteBtn);

    // The strip sits at y 80 inside the card, 10 points in from each side of the W - 20 card. It
    // shows only when a running discount makes the card 110 tall.
    timeLimitDiscountView = std::make_shared<ui::View>(ui::Rect{{10, 80}, {W - 40, 20}});
    timeLimitDiscountView->setBackgroundColor(ui::Color::white(240.0 / 255));
    auto clock = std::make_shared<ui::ImageView>(ui::Rect{{13, 4}, {12, 12}});
    clock->setImage(ui::Image::named(QStringLiteral("grayClock.png")));
    timeLimitDiscountView->addSubview(clock);
    discountLabel = label({{clock->right() + 4, 0}, {60, 20}}, ui::Font::systemFont(9), ui::Color::white(0.4));
    timeLimitDiscountView->addSubview(discountLabel);
    // The countdown fills the strip from 10 points after the rate label to 10 points before the
    // strip's end. The rate label ends at 25 + 4 + 60 = 89, so timerLeft is 99; on a 320 screen
    // the width is 280 - 10 - 99 = 171.
    const double timerLeft = discountLabel->right() + 10;
    timerLabel = std::make_shared<TimerLabel>(ui::Rect{{timerLeft, 0}, {timeLimitDiscountView->width() - 10 - timerLeft, 20}});
    timerLabel->setFont(ui::Font::systemFont(9));
    timerLabel->setTextColor(ui::Color::white(0.4));
    timerLabel->setBackgroundColor(ui::Color::clear());
    timerLabel->setTextAlignment(ui::TextAlignment::Right);
    timerLabel->preText = QStringLiteral("距离恢复原价还有:");
    timeLimitDiscountView->addSubview(timerLabel);
    timeLimitDiscountView->setHidden(true);
    bgView->addSubview(timeLimitDiscountView);

    // A separator at the top of the row, outside the card. The cart screen hides it on the first
    // row of each shop.
    lineView = std::make_shared<ui::ImageView>(ui::Rect{{10, 0}, {W - 20, 1}});
    lineView->setImage(ui::Image::named(QStringLiteral("antsLine.png")));
    contentView()->addSubview(lineView);

    // The row's own actions; the buttons live as long as the row.
    addBtn->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { addGoods(); });
    deleteBtn->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { deleteGoods(); });
}

// Uses the same running-discount test that layoutWithOrderGoodsData uses to set the card height,
// so the table's row height and the card always agree.
double ShoppingCartCell::heightForCellWithOrderGoodsData(const OrderGoodsData& goods)
{
    const auto& discount = goods.timeLimitDiscountData;
    return discount && discount->status() == TimeLimitDiscountData::Running ? 110 : 80;
}

// The rate is the price as a share of the original price. !(originalPrice > 0) also rejects NaN,
// and a non-finite price gives no text.
QString ShoppingCartCell::discountText(const OrderGoodsData& goods)
{
    // Without a usable original price there is no rate to show.
    if (!(goods.originalPrice > 0) || !std::isfinite(goods.price))
        return {};
    // For example, price 79 and originalPrice 100 give 79, which prints as "限时7.9折". Price 80
    // gives 80, which prints as "限时8折".
    const long tenths = std::lround(double(goods.price) / double(goods.originalPrice) * 100);
    if (tenths % 10 != 0)
        return QString::asprintf("限时%.1f折", double(tenths) / 10);
    return QString::asprintf("限时%d折", int(tenths / 10));
}

// The pointer is stored before the null test. A reused row given no goods therefore forgets its
// previous line, and its tick and delete buttons return at once.
void ShoppingCartCell::layoutWithOrderGoodsData(const std::shared_ptr<OrderGoodsData>& goods)
{
    orderGoodsData_ = goods;
    if (!goods)
        return;
    const double W = device::info().screenWidth;
    goodsNameLabel->setText(goods->name);
    goodsImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->image));
    goodsImageView->setIsFutureGoods(goods->isFutureGoods);

    propertyLabel_1->setText(QStringLiteral("款式：%1").arg(goods->color));
    propertyLabel_2->setText(QStringLiteral("尺码：%1").arg(goods->size));
    propertyLabel_3->setText(QString::asprintf("价格：￥%.2f", double(goods->price)));
    propertyLabel_4->setText(QStringLiteral("数量：%1").arg(goods->count));
    addBtn->setSelected(goods->isSelected);

    const auto& discount = goods->timeLimitDiscountData;
    // Height, strip visibility and the timer are set in both branches because rows are reused; a
    // row must not keep the previous line's discount.
    const bool running = discount && discount->status() == TimeLimitDiscountData::Running;
    if (running) {
        timeLimitDiscountView->setHidden(false);
        bgView->setHeight(110);
        discountLabel->setText(discountText(*goods));
        timerLabel->setDestinationTime(discount->endTime);
    } else {
        timeLimitDiscountView->setHidden(true);
        timerLabel->setIsDisCounting(false);
        bgView->setHeight(80);
    }

    // The mark shows for isOverStock too, with the short-stock picture and text. The colours and
    // name width are reset in the other branch for the same reuse reason.
    if (goods->isSoldOut || goods->isOverStock) {
        soldOutImageView->setHidden(false);
        // The mark's picture under its text.
        soldOutImageView->setImage(ui::Image::named(goods->isSoldOut ? QStringLiteral("shoppingCarSoldOut.png")
                                                                     : QStringLiteral("skuShort.png")));
        disableLabel->setText(goods->isSoldOut ? QStringLiteral("商品已下架") : QStringLiteral("库存不足"));
        bgView->setBackgroundColor(ui::Color::rgb255(247, 247, 247));
        for (const auto& l : {goodsNameLabel, propertyLabel_1, propertyLabel_2, propertyLabel_3, propertyLabel_4})
            l->setTextColor(ui::Color::white(0.8));
        // The name shrinks to its text, capped at W - 200. The 55-wide mark is then placed 5
        // points after the name's end and 2 points above its top.
        goodsNameLabel->setWidth(std::min(textWidth(*goodsNameLabel), W - 200));
        soldOutImageView->setFrame({{goodsNameLabel->right() + 5, goodsNameLabel->top() - 2}, {55, 21}});
    } else {
        soldOutImageView->setHidden(true);
        bgView->setBackgroundColor(ui::Color::white());
        goodsNameLabel->setTextColor(ui::Color::white(0.4));
        for (const auto& l : {propertyLabel_1, propertyLabel_2, propertyLabel_3, propertyLabel_4})
            l->setTextColor(ui::Color::white(0.6));
        goodsNameLabel->setWidth(W - 200);
    }
}

// Taps on lines that cannot be ticked are ignored. The new state is written into the goods, so
// headers and the screen read it from the model. The delegate is told only if it reports
// DidSelect.
void ShoppingCartCell::addGoods()
{
    auto goods = orderGoodsData();
    if (!goods || !isSelectableCartGoods(*goods))
        return;
    addBtn->setSelected(!addBtn->isSelected());
    goods->isSelected = addBtn->isSelected();
    if (auto d = delegate.lock(); d && d->implements(ShoppingCartCellDelegate::Op::DidSelect))
        d->didSelectShoppingCartCell(*this);
}

// Only forwards the press. The line stays in the data and on screen until the delegate removes it.
void ShoppingCartCell::deleteGoods()
{
    if (!orderGoodsData())
        return;
    if (auto d = delegate.lock(); d && d->implements(ShoppingCartCellDelegate::Op::DidDelete))
        d->didDeleteShoppingCartCell(*this);
}

// GroupHeaderView -------------------------------------------------------------------------

GroupHeaderView::GroupHeaderView() = default;

// The constructor is private, so headers exist only through this shared_ptr factory; the button
// action needs a weak_ptr to the header. With a null group the header shows no avatar or name and
// a total of 0.
std::shared_ptr<GroupHeaderView> GroupHeaderView::create(const std::shared_ptr<OrderGroupData>& group, int index)
{
    const double W = device::info().screenWidth;
    auto header = std::shared_ptr<GroupHeaderView>(new GroupHeaderView);
    header->setFrame({{0, 0}, {W, kHeight}});
    header->setBackgroundColor(kBackground);
    header->orderGroupData_ = group;
    header->index = index;

    // The card is 50 tall inside the 60-point header, 10 points from the top and sides, with a
    // half-point line along its bottom.
    auto card = std::make_shared<ui::View>(ui::Rect{{10, 10}, {W - 20, 50}});
    card->setBackgroundColor(ui::Color::white(249.0 / 255));
    auto bottomLine = std::make_shared<ui::View>(ui::Rect{{0, 49.5}, {W - 20, 0.5}});
    bottomLine->setBackgroundColor(ui::Color::white(224.0 / 255));
    card->addSubview(bottomLine);
    header->addSubview(card);

    header->allSelectButton = tickButton({{0, 5}, {40, 40}});
    card->addSubview(header->allSelectButton);
    header->avatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{40, 7}, {36, 36}});
    card->addSubview(header->avatarView);
    header->nameLabel = label({{header->avatarView->right() + 10, 17}, {120, 16}}, ui::Font::systemFont(13), ui::Color::white(0.2));
    header->nameLabel->setAdjustsFontSizeToFitWidth(true);
    card->addSubview(header->nameLabel);
    // The x positions here and for the price are placeholders: calculateTotalPrice places both
    // labels once it knows the price text.
    header->totalLabel = label({{0, 17}, {40, 16}}, ui::Font::systemFont(13), ui::Color::white(0.6));
    header->totalLabel->setTextAlignment(ui::TextAlignment::Right);
    header->totalLabel->setText(QStringLiteral("合计:"));
    card->addSubview(header->totalLabel);
    header->priceLabel = label({{0, 17}, {60, 16}}, ui::Font::systemFont(13), ui::Color::rgb255(248, 101, 146));
    header->priceLabel->setAdjustsFontSizeToFitWidth(true);
    card->addSubview(header->priceLabel);

    if (group) {
        header->avatarView->uid = group->userId;
        header->avatarView->userType = group->userType;
        header->avatarView->setIsBrandAuth(group->brandAuth);
        header->avatarView->setThumnailImageWithUrl(group->avatar);
        header->nameLabel->setText(group->username);
    }
    // The button is the header's own subview. Capturing the header strongly would let the header
    // keep itself alive.
    std::weak_ptr<GroupHeaderView> weak = header;
    header->allSelectButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto h = weak.lock())
            h->selectAllPressed();
    });
    // Run once here so the first display already shows the total and the tick.
    header->calculateTotalPrice();
    return header;
}

// For example: line A ticked at 10 × 2, B sold out and unticked, and C ticked at 5 × 1 give a sum
// of 25 with the tick on. If C were unticked, the tick would be off. Unticked lines that cannot be
// ticked never turn it off.
void GroupHeaderView::calculateTotalPrice()
{
    const double W = device::info().screenWidth;
    float sum = 0;
    bool allTicked = true;
    if (auto group = orderGroupData()) {
        for (const auto& goods : group->orderGoodsArray) {
            if (!goods)
                continue;
            if (goods->isSelected)
                sum += goods->price * float(goods->count);
            else if (isSelectableCartGoods(*goods))
                allTicked = false;
        }
    }
    // Requiring sum > 0 keeps a shop whose lines are all sold out, or all unticked and
    // unselectable, from showing as ticked.
    allSelectButton->setSelected(allTicked && sum > 0);
    totalPrice = sum;
    priceLabel->setText(QString::asprintf("￥%.2f", double(sum)));
    // The price label is sized to its text, so the caption "合计:" always sits directly to its left.
    const double width = textWidth(*priceLabel);
    // In the card's coordinates: 5 points in from its right edge.
    priceLabel->setFrame({{(W - 20) - width - 5, 17}, {width, 16}});
    totalLabel->setFrame({{priceLabel->left() - 40, 17}, {40, 16}});
}

// Flips only the header's button. The delegate changes the lines and then recomputes, which can
// turn the tick back off when nothing in the shop can be ticked.
void GroupHeaderView::selectAllPressed()
{
    allSelectButton->setSelected(!allSelectButton->isSelected());
    if (auto d = delegate.lock())
        d->didSelectAllWithGroupHeaderView(*this, allSelectButton->isSelected());
}
