/*
 * Builds the half-price goods tile and a table cell that holds two of these tiles side by side. A
 * tile lays out its views once in its constructor, at a width taken from the screen.
 * layoutViewWithData then fills the price, discount, shipping and sold-out state from a goods
 * record and remembers that record in goodsData. A tap on the picture goes to thisDelegate; a tap
 * on the heart runs GoodsLikeToggle, which redraws the heart only while the tile still shows the
 * toggled record. The cell passes the delegate, the data and the heart visibility to both tiles,
 * and hides any tile that gets no goods.
 */
#include "goods/lists/PriceCheapCell.h"

#include "goods/lists/GoodsBadge.h"
#include "goods/lists/GoodsLikeToggle.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "platform/device/device_info.h"
#include "platform/views/gesture.h"
#include "platform/views/text_measure.h"

#include <algorithm>
#include <cmath>

namespace {

const ui::Color kBuyable = ui::Color::rgb255(35, 210, 231);
const ui::Color kLightGrey = ui::Color::rgb255(204, 204, 204);
const ui::Color kLikeCount = ui::Color::rgb255(245, 106, 108);

double screenRatio()
{
    // Scale against a 320-point-wide screen: on a 375-point screen it is 1.171875, and every size
    // multiplied by it grows by that factor.
    return device::info().screenWidth / 320.0;
}

double textWidth(const ui::Label& label)
{
    return ui::measureText(label.text(), label.font()).width;
}

std::shared_ptr<ui::Label> badgeLabel(const QString& text, double x)
{
    // Each badge is 30 by 16 inside the 62-wide strip; x offsets of 0 and 31 place two badges side
    // by side with a 1-point gap.
    auto label = std::make_shared<ui::Label>(ui::Rect{{x, 0}, {30, 16}});
    label->setFont(ui::Font::systemFont(9));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(text);
    return label;
}

} // namespace

double PriceCheapView::tileWidth()
{
    // Half the screen less 30 points of margin, floored. Example: 375 gives floor(172.5) = 172.
    // The cell puts the tiles at 10 and 192, which leaves 11 points on the right.
    return std::floor((device::info().screenWidth - 30) / 2);
}

PriceCheapView::PriceCheapView()
    : ui::View(ui::Rect{{0, 0}, {tileWidth(), tileWidth() + 55}})
{
    const double w = tileWidth();
    const double k = screenRatio();
    setBackgroundColor(ui::Color::white());

    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, w}});
    picture->setUserInteractionEnabled(true);
    picture->setClipsToBounds(true);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { showImageTaped(); }));
    addSubview(picture);
    showImage = picture;

    // Starts hidden and zero-high; showGoodsBadge sets it once the picture has loaded.
    auto badge = std::make_shared<ui::ImageView>(ui::Rect{{5, 0}, {20, 0}});
    badge->setHidden(true);
    picture->addSubview(badge);
    platformServiceIcon = badge;

    // Sized and placed with the screen ratio; a corner radius of half its side makes it round. It
    // takes no touches, so taps reach the picture below.
    auto soldOut = std::make_shared<ui::View>(ui::Rect{{0, 0}, {60 * k, 60 * k}});
    soldOut->setCenter({w / 2, 65 * k});
    soldOut->setBackgroundColor(ui::Color(0, 0, 0, 0.6));
    soldOut->layer().setCornerRadius(30 * k);
    soldOut->setUserInteractionEnabled(false);
    auto soldOutText = std::make_shared<ui::Label>(soldOut->bounds());
    soldOutText->setText(QStringLiteral("抢光了"));
    soldOutText->setFont(ui::Font::systemFont(11 * k));
    soldOutText->setTextColor(ui::Color::white());
    soldOutText->setTextAlignment(ui::TextAlignment::Center);
    soldOut->addSubview(soldOutText);
    soldOut->setHidden(true);
    picture->addSubview(soldOut);
    soldOutView = soldOut;

    auto title = std::make_shared<ui::Label>(ui::Rect{{4, w + 8}, {k * 100, 15}});
    title->setFont(ui::Font::systemFont(13));
    title->setTextColor(ui::Color::rgb255(102, 102, 102));
    title->setBackgroundColor(ui::Color::clear());
    addSubview(title);
    titleLabel = title;

    // Two points left of the title, under it; the width is set on each fill from the text.
    auto price = std::make_shared<ui::Label>(ui::Rect{{title->left() - 2, title->bottom() + 6}, {0, 14}});
    price->setFont(ui::Font::systemFont(14));
    price->setBackgroundColor(ui::Color::clear());
    addSubview(price);
    rmbLabelBig = price;

    // 8 points high around its middle line; the text's own height keeps the
    // glyphs whole.
    auto listPrice = std::make_shared<ui::Label>(ui::Rect{{0, title->bottom() + 9}, {0, 12}});
    listPrice->setFont(ui::Font::systemFont(10));
    listPrice->setTextColor(kLightGrey);
    listPrice->setBackgroundColor(ui::Color::clear());
    addSubview(listPrice);
    rmbLabelSmall = listPrice;

    // Half a point high, centred 6 points below the label's top, which is the middle of the
    // 12-point-high list price.
    auto line = std::make_shared<ui::View>(ui::Rect{{0, listPrice->top() + 6 - 0.25}, {0, 0.5}});
    line->setBackgroundColor(kLightGrey);
    addSubview(line);
    markLine = line;

    // Right-aligned 4 points from the tile edge (w - 66 + 62 = w - 4).
    auto badges = std::make_shared<ui::View>(ui::Rect{{w - 66, w + 28}, {62, 16}});
    addSubview(badges);
    auto discount = badgeLabel(QString(), 0);
    badges->addSubview(discount);
    offCountLabel = discount;
    auto free = badgeLabel(QStringLiteral("包邮"), 31);
    badges->addSubview(free);
    shippingFreeLabel = free;

    auto heart = std::make_shared<ui::ImageView>(ui::Rect{{w - 42, w + 10}, {12, 11}});
    addSubview(heart);
    likeImage = heart;
    auto count = std::make_shared<ui::Label>(ui::Rect{{heart->right() + 3, heart->top()}, {36, 11}});
    count->setFont(ui::Font::systemFont(9));
    count->setTextColor(kLikeCount);
    count->setBackgroundColor(ui::Color::clear());
    addSubview(count);
    likeCountLabel = count;
    // A 22 by 21 tap area reaching 5 points around the 12 by 11 heart, so the small icon is easier
    // to hit.
    auto likeArea = std::make_shared<ui::View>(ui::Rect{{heart->left() - 5, heart->top() - 5}, {22, 21}});
    likeArea->setBackgroundColor(ui::Color::clear());
    likeArea->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { likeImageAction(); }));
    addSubview(likeArea);
    likeConverTapView = likeArea;
}

void PriceCheapView::layoutViewWithData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    goodsData = goods;
    // Hidden on every fill, including a null one, so a reused tile never shows the previous goods'
    // badge while the new picture loads.
    if (auto badge = platformServiceIcon.lock())
        badge->setHidden(true);
    if (!goods)
        return;
    std::weak_ptr<PriceCheapView> weak = std::static_pointer_cast<PriceCheapView>(shared_from_this());
    std::weak_ptr<QOVAGoodsData> shown = goods;
    if (auto picture = showImage.lock()) {
        picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->picUrl, 400),
                                    [weak, shown](const QOVAImageView::Result&) {
                                        auto self = weak.lock();
                                        auto record = shown.lock();
                                        if (self && record && self->goodsData == record)
                                            if (auto badge = self->platformServiceIcon.lock())
                                                showGoodsBadge(*badge, record->iconId);
                                    });
    }

    auto price = rmbLabelBig.lock();
    price->setText(CommonUtils::wholeYuanText(goods->price));
    price->setWidth(textWidth(*price));

    // Single precision, as the service's prices are; a list price of 0 reads
    // as 0.001, so it hides the badge rather than dividing by zero.
    const float d = std::max(goods->price, 0.001f) / std::max(goods->originalPrice, 0.001f) * 10.0f;
    auto discount = offCountLabel.lock();
    auto free = shippingFreeLabel.lock();
    discount->setHidden(!(d <= 9.99f));
    discount->setText(QString::asprintf("%.1f", double(d)) + QStringLiteral("折"));
    free->setHidden(!goods->isShippingFree);
    // Without the free-shipping badge, the discount badge moves into the right slot at x 31, so
    // the strip stays right-aligned.
    discount->setLeft(goods->isShippingFree ? 0 : 31);

    auto listPrice = rmbLabelSmall.lock();
    listPrice->setText(CommonUtils::wholeYuanText(goods->originalPrice));
    listPrice->setWidth(textWidth(*listPrice));
    // The list price follows the price 5 points to its right, and the strike line covers it
    // exactly.
    listPrice->setLeft(price->right() + 5);
    if (auto line = markLine.lock()) {
        line->setLeft(listPrice->left());
        line->setWidth(listPrice->width());
    }

    titleLabel.lock()->setText(goods->name);
    // Buyable only with a buy status of 0 and not sold out; otherwise the sold-out disc shows and
    // the price and both badges turn grey.
    const bool buyable = goods->goodsBuyStatus == 0 && !goods->isSoldOut;
    soldOutView.lock()->setHidden(buyable);
    price->setTextColor(buyable ? kBuyable : kLightGrey);
    discount->setBackgroundColor(buyable ? kBuyable : kLightGrey);
    free->setBackgroundColor(buyable ? kBuyable : kLightGrey);
    showLikeState();
}

void PriceCheapView::showLikeState()
{
    if (!goodsData)
        return;
    if (auto heart = likeImage.lock())
        heart->setImage(ui::Image::named(goodsData->isCollected ? QStringLiteral("suitLike.png")
                                                                : QStringLiteral("dislikeIcon.png")));
    if (auto count = likeCountLabel.lock())
        count->setText(QString::number(goodsData->collectCount));
}

void PriceCheapView::setHeartHidden(bool hidden)
{
    // Only ever hides: passing false changes nothing, so a tile with its heart hidden stays that
    // way.
    if (!hidden)
        return;
    heartHidden_ = true;
    for (const std::shared_ptr<ui::View>& v : {std::shared_ptr<ui::View>(likeImage.lock()),
                                               std::shared_ptr<ui::View>(likeConverTapView.lock()),
                                               std::shared_ptr<ui::View>(likeCountLabel.lock())})
        if (v)
            v->setHidden(true);
    if (auto title = titleLabel.lock())
        title->setWidth(tileWidth() - title->left());
}

void PriceCheapView::showImageTaped()
{
    if (!goodsData)
        return;
    // The delegate is asked whether it implements the selection before it is called.
    if (auto d = thisDelegate.lock(); d && d->implements(QOVAPriceCheapDelegate::Op::DidSelectCheapGoods))
        d->didSelectCheapGoods(goodsData);
}

void PriceCheapView::likeImageAction()
{
    // Heart taps are ignored once the heart is hidden or when there is no record.
    if (heartHidden_ || !goodsData)
        return;
    std::weak_ptr<PriceCheapView> weak = std::static_pointer_cast<PriceCheapView>(shared_from_this());
    std::weak_ptr<QOVAGoodsData> toggled = goodsData;
    GoodsLikeToggle::Observer observer;
    observer.changed = [weak, toggled] {
        auto self = weak.lock();
        auto record = toggled.lock();
        if (self && record && self->goodsData == record)
            self->showLikeState();
    };
    // The toggle is refused while this record's request is on its way, and then the heart does not
    // zoom. The observer sets no finished callback, so the tap area stays enabled and further taps
    // are refused by the toggle.
    if (!GoodsLikeToggle::toggleGoods(goodsData, observer))
        return;
    if (auto heart = likeImage.lock())
        CommonUtils::imageViewZoom(heart, shared_from_this(), 5);
}

// PriceCheapCell -------------------------------------------------------------

PriceCheapCell::PriceCheapCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto left = std::make_shared<PriceCheapView>();
    left->setOrigin({10, 0});
    // Both tiles stay hidden until layoutWithLeft gives them goods.
    left->setHidden(true);
    contentView()->addSubview(left);
    auto right = std::make_shared<PriceCheapView>();
    right->setOrigin({left->right() + 10, 0});
    right->setHidden(true);
    contentView()->addSubview(right);
    leftPriceCheapView = left;
    rightPriceCheapView = right;
}

std::shared_ptr<PriceCheapCell> PriceCheapCell::create(ui::TableViewCellStyle style, const QString& reuseIdentifier)
{
    return std::make_shared<PriceCheapCell>(style, reuseIdentifier);
}

void PriceCheapCell::setThisDelegate(const std::weak_ptr<QOVAPriceCheapDelegate>& delegate)
{
    for (auto& tile : {leftPriceCheapView.lock(), rightPriceCheapView.lock()})
        if (tile)
            tile->thisDelegate = delegate;
}

void PriceCheapCell::layoutWithLeft(const std::shared_ptr<QOVAGoodsData>& left,
                                    const std::shared_ptr<QOVAGoodsData>& right)
{
    // A null right goods, as for an odd count of goods, leaves the right tile hidden.
    for (auto [tile, goods] : {std::pair{leftPriceCheapView.lock(), left}, std::pair{rightPriceCheapView.lock(), right}}) {
        if (!tile)
            continue;
        tile->setHidden(!goods);
        if (goods)
            tile->layoutViewWithData(goods);
    }
}

void PriceCheapCell::setHeartHidden(bool hidden)
{
    for (auto& tile : {leftPriceCheapView.lock(), rightPriceCheapView.lock()})
        if (tile)
            tile->setHeartHidden(hidden);
}

double PriceCheapCell::getHeight()
{
    // The tile height (width plus 55) plus 10 points of row spacing, using the unfloored width.
    // Example: 375 gives 172.5 + 65 = 237.5.
    return (device::info().screenWidth - 30) / 2 + 65;
}
