// The goods rows of a theme: goods groups and goods on sale.

#include "content/themes/GoodsRows.h"
#include "content/themes/ThemeMetrics.h"

#include "ui/QOVAGoodsButton.h"

#include "core/CommonUtils.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "platform/device/device_info.h"
#include "platform/views/gesture.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <cmath>

namespace {

// This is the same font and width as contentTextLabel (w - 24), with no height limit.
// heightForCellWithData and setGroupData both call it, so the row height and the laid-out card
// agree.
double summaryHeight(const QString& text)
{
    if (text.isEmpty())
        return 0;
    return ui::measureText(text, ui::Font::systemFont(12), ui::Size{themes::screenWidth() - 24, 100000}, ui::LineBreakMode::WordWrap)
        .height;
}

// Wires a tile's taps once. The closure holds the tile only weakly, so the recognizer attached to
// the tile does not keep the tile alive.
template <class Tile>
void tellTapsTo(const std::shared_ptr<Tile>& tile)
{
    std::weak_ptr<Tile> weak = tile;
    tile->setUserInteractionEnabled(true);
    tile->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        auto self = weak.lock();
        // A tap on a tile whose tile is gone, or that has no goods, does nothing.
        if (!self || !self->goodsData)
            return;
        // The delegate is read at tap time, so one assigned later through setDelegate is the one
        // told. It is told only if it answers DidTouchGoodsView.
        if (auto d = ui::answering(self->delegate, QOVAGoodsViewDelegate::Op::DidTouchGoodsView))
            d->didTouchGoodsView(self->goodsData);
    }));
}

} // namespace

// A goods group's tile.

GoodsView::GoodsView(const ui::Rect& frame)
    : QOVAImageView(frame)
{
    setBackgroundColor(ui::Color::white());
    setContentMode(ui::ContentMode::ScaleToFill);
    setClipsToBounds(true);
    layer().setBorderWidth(0.5);
    layer().setBorderColor(ui::Color::white(186 / 255.0));
    isOutImageView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {41, 41}});
    isOutImageView->setImage(ui::Image::named(QStringLiteral("isSoldOut.png")));
    isOutImageView->setHidden(true);
    addSubview(isOutImageView);
    // The frame is set again here because the sold-out badge exists only now; this call pins the
    // badge to the bottom-right corner.
    setFrame(frame);
}

void GoodsView::setFrame(const ui::Rect& frame)
{
    QOVAImageView::setFrame(frame);
    // The badge is null while the base part is still being built.
    if (isOutImageView)
        isOutImageView->setFrame({{frame.size.width - 41, frame.size.height - 41}, {41, 41}});
}

void GoodsView::setGoodsData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    goodsData = goods;
    if (!goods)
        return;
    // The image is requested at twice the tile width in points; for example, a 95 pt tile asks for
    // 190.
    setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->picUrl, int(width() * 2)));
    isOutImageView->setHidden(!goods->isSoldOut);
}

// The goods group row.

double GoodsGroupCell::scale()
{
    return themes::scaleFor(296, 24);
}

double GoodsGroupCell::gridHeight(qsizetype n)
{
    // Up to three goods fill one block, 195 scaled: a large tile with two small ones stacked at
    // its right. Each further row of three adds 100. For example, n = 4 gives 295 * scale, n = 7
    // gives 395 * scale, and n = 0 still gives 195 * scale.
    if (n <= 3)
        return 195 * scale();
    return (195 + 100 * ((n - 1) / 3)) * scale();
}

ui::Rect GoodsGroupCell::tileFrame(int i, double l)
{
    const double s = scale();
    if (i == 0)
        return {{5, l + 10}, {195 * s, 195 * s}};
    if (i == 1)
        return {{200 * s + 5, l + 10}, {95 * s, 95 * s}};
    if (i == 2)
        return {{200 * s + 5, l + 10 + 100 * s}, {95 * s, 95 * s}};
    // From the fourth tile on, tiles go three to a row, starting at row 2 (200 scaled down) under
    // the large tile. Tiles 3, 4 and 5 share a row and tile 6 starts the next.
    return {{5 + 100 * s * (i % 3), l + 10 + 100 * s * (i / 3 + 1)}, {95 * s, 95 * s}};
}

double GoodsGroupCell::heightForCellWithData(const std::shared_ptr<QOVAMediaSuitData>& group)
{
    if (!group)
        return 0;
    const double h = summaryHeight(group->content);
    // A summary block is the text plus 45 for the ribbon above it; with no summary the block is
    // zero.
    const double a = h > 0 ? h + 45 : 0;
    return a + gridHeight(group->goodsArray.size()) + 18 + 10;
}

GoodsGroupCell::GoodsGroupCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double w = themes::screenWidth();
    contentBkgdView = std::make_shared<ui::View>(ui::Rect{{7, 5}, {w - 14, 0}});
    contentBkgdView->setBackgroundColor(ui::Color::white());
    contentBkgdView->layer().setCornerRadius(2);
    contentBkgdView->layer().setBorderWidth(themes::hairline());
    contentBkgdView->layer().setBorderColor(ui::Color::white(204 / 255.0));
    contentBkgdView->setClipsToBounds(true);
    contentView()->addSubview(contentBkgdView);

    // The ribbon is added to the content view after the card and starts left of it (3 against 7).
    // It therefore hangs over the card's edge and is drawn above it.
    auto ribbon = std::make_shared<ui::ImageView>(ui::Rect{{3, 13}, {181, 34}});
    ribbon->setImage(ui::Image::named(QStringLiteral("topicTitleBackground.png")));
    contentView()->addSubview(ribbon);
    goodsTitleLabel = std::make_shared<ui::Label>(ui::Rect{{15, 2}, {161, 30}});
    goodsTitleLabel->setTextColor(ui::Color::white());
    goodsTitleLabel->setFont(ui::Font::systemFont(15));
    goodsTitleLabel->setAdjustsFontSizeToFitWidth(true);
    ribbon->addSubview(goodsTitleLabel);

    contentTextLabel = std::make_shared<ui::Label>(ui::Rect{{5, 47}, {w - 24, 0}});
    contentTextLabel->setTextColor(ui::Color::white(153 / 255.0));
    contentTextLabel->setFont(ui::Font::systemFont(12));
    contentTextLabel->setNumberOfLines(0);
    contentBkgdView->addSubview(contentTextLabel);
}

void GoodsGroupCell::setDelegate(const std::weak_ptr<QOVAGoodsViewDelegate>& d)
{
    // Tiles already built get the delegate here; tiles built later in setGroupData take it from
    // the delegate field.
    delegate = d;
    for (const auto& tile : goodsPicArray)
        tile->delegate = d;
}

void GoodsGroupCell::setGroupData(const std::shared_ptr<QOVAMediaSuitData>& group)
{
    // Groups of any other suit type are ignored, and the row keeps its previous content.
    if (!group || group->suitType != ContentThemeOfGoodsGroups)
        return;
    groupData = group;

    const double h = summaryHeight(group->content);
    const double a = h > 0 ? h + 45 : 0;
    contentTextLabel->setHidden(h <= 0);
    contentTextLabel->setHeight(h);
    contentTextLabel->setText(group->content);
    // Without a summary the grid starts under the ribbon, so that it fits
    // the card.
    const double summaryBottom = h > 0 ? contentTextLabel->bottom() : 35;

    const auto& goods = group->goodsArray;
    // Surplus tiles are removed from the end. Kept tiles are only moved and refilled, so taps are
    // wired once per tile; wiring a reused tile again would add a second recognizer.
    while (goodsPicArray.size() > goods.size()) {
        goodsPicArray.last()->removeFromSuperview();
        goodsPicArray.removeLast();
    }
    for (int i = 0; i < goods.size(); ++i) {
        const ui::Rect frame = tileFrame(i, summaryBottom);
        std::shared_ptr<GoodsView> tile;
        if (i < goodsPicArray.size()) {
            tile = goodsPicArray.at(i);
            tile->setFrame(frame);
        } else {
            tile = std::make_shared<GoodsView>(frame);
            tile->delegate = delegate;
            tellTapsTo(tile);
            contentBkgdView->addSubview(tile);
            goodsPicArray.append(tile);
        }
        tile->setGoodsData(goods.at(i));
    }
    goodsTitleLabel->setText(group->title);
    const double grid = gridHeight(goods.size());
    // Worked example at scale 1 with a 30 pt summary: a = 75, and three goods give a grid of 195,
    // so the card is 195 + 18 + 75 = 288 tall.
    contentBkgdView->setHeight(h > 0 ? grid + 18 + a : summaryBottom + 10 + grid + 8);
}

// A tile on sale.

QString SaleGoodsView::moneyText(float amount)
{
    // Whole amounts show no decimals (59 becomes ￥59). Other amounts show one decimal, so 59.5
    // stays ￥59.5 and 59.99 rounds to ￥60.0.
    if (amount == std::floor(amount))
        return QStringLiteral("￥%1").arg(int(amount));
    return QStringLiteral("￥%1").arg(double(amount), 0, 'f', 1);
}

QString SaleGoodsView::discountText(float price, float originalPrice, bool shippingFree)
{
    // The price is shown as a rounded percentage of the original price. An original price of zero
    // or less counts as no discount (100). For example, 59 of 99 is 59.6, which rounds to 60.
    const int rate = originalPrice > 0 ? int(std::lround(price / originalPrice * 100)) : 100;
    if (rate == 100)
        return shippingFree ? QStringLiteral("包邮") : QString();
    const QString free = shippingFree ? QStringLiteral("| 包邮") : QString();
    // The discount is written as tenths: a rate of 55 shows 5.5 and 60 shows 6. When shipping is
    // not free the text keeps a trailing space.
    if (rate % 10 != 0)
        return QStringLiteral("%1折 %2").arg(rate / 10.0, 0, 'f', 1).arg(free);
    return QStringLiteral("%1折 %2").arg(rate / 10).arg(free);
}

SaleGoodsView::SaleGoodsView(const ui::Rect& frame)
    : ui::View(frame)
{
    // The tile is a square image inset by 2, a dotted line just below it, then a 47-high panel.
    // That makes the side + 48 height GoodsSaleCell gives it.
    const double w = frame.size.width;
    setBackgroundColor(ui::Color::white());
    layer().setBorderWidth(0.5);
    layer().setBorderColor(ui::Color::white(186 / 255.0));

    goodsImageView = std::make_shared<QOVAImageView>(ui::Rect{{2, 2}, {w - 4, w - 4}});
    goodsImageView->setBackgroundColor(ui::Color::white());
    addSubview(goodsImageView);
    auto ants = std::make_shared<ui::ImageView>(ui::Rect{{0, w + 0.5}, {w, 1}});
    ants->setImage(ui::Image::named(QStringLiteral("antsLine.png")));
    addSubview(ants);

    auto panel = std::make_shared<ui::View>(ui::Rect{{0, w + 1}, {w, 47}});
    panel->setClipsToBounds(true);
    addSubview(panel);
    // The price box starts at -1,-1 and is 49 high inside a 47-high panel that clips. Its top,
    // left and bottom borders fall outside the clip, so only its right border shows.
    priceBackView = std::make_shared<ui::View>(ui::Rect{{-1, -1}, {52, 49}});
    priceBackView->layer().setBorderWidth(0.5);
    panel->addSubview(priceBackView);
    priceLabel = std::make_shared<ui::Label>(ui::Rect{{2, 8}, {48, 20}});
    priceLabel->setTextColor(ui::Color::white());
    priceLabel->setFont(ui::Font::boldSystemFont(20));
    priceLabel->setTextAlignment(ui::TextAlignment::Center);
    priceLabel->setAdjustsFontSizeToFitWidth(true);
    priceBackView->addSubview(priceLabel);
    originalPriceLabel = std::make_shared<ui::Label>(ui::Rect{{2, 30}, {48, 12}});
    originalPriceLabel->setFont(ui::Font::systemFont(10));
    originalPriceLabel->setTextAlignment(ui::TextAlignment::Center);
    priceBackView->addSubview(originalPriceLabel);
    lineView = std::make_shared<ui::View>(ui::Rect{{2, 35.5}, {0, 1}});
    priceBackView->addSubview(lineView);

    soldCountBackView = std::make_shared<ui::View>(ui::Rect{{52, 0}, {w - 52, 47}});
    soldCountBackView->setBackgroundColor(ui::Color::rgb255(255, 246, 246));
    panel->addSubview(soldCountBackView);
    soldCountLabel = std::make_shared<ui::Label>(ui::Rect{{5, 6}, {w - 62, 15}});
    soldCountLabel->setFont(ui::Font::systemFont(14));
    soldCountLabel->setTextAlignment(ui::TextAlignment::Right);
    soldCountBackView->addSubview(soldCountLabel);
    discountRateLabel = std::make_shared<ui::Label>(ui::Rect{{5, 26}, {w - 62, 14}});
    discountRateLabel->setFont(ui::Font::systemFont(12));
    discountRateLabel->setTextAlignment(ui::TextAlignment::Right);
    soldCountBackView->addSubview(discountRateLabel);
}

void SaleGoodsView::setGoodsData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    goodsData = goods;
    // A null goods hides the tile, which is how a pair with one goods shows only its left tile.
    setHidden(!goods);
    if (!goods)
        return;
    goodsImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->picUrl, 300));
    priceLabel->setText(moneyText(goods->price));
    // The same rate is computed as in discountText, so the strike line and the discount text
    // agree.
    const int rate = goods->originalPrice > 0 ? int(std::lround(goods->price / goods->originalPrice * 100)) : 100;
    const bool discounted = rate != 100;
    discountRateLabel->setText(discountText(goods->price, goods->originalPrice, goods->isShippingFree));
    originalPriceLabel->setHidden(!discounted);
    lineView->setHidden(!discounted);
    // With no original price to show, the price moves down to sit alone in the box.
    priceLabel->setTop(discounted ? 8 : 15);
    if (discounted) {
        const QString original = moneyText(goods->originalPrice);
        originalPriceLabel->setText(original);
        const double textWidth = ui::measureText(original, ui::Font::systemFont(10)).width + 2;
        // The rotation is cleared before the frame is set and applied after. The frame is measured
        // on the straight line, 2 wider than the original-price text and centred on it.
        lineView->setTransform(ui::Transform());
        lineView->setFrame({{originalPriceLabel->center().x - textWidth / 2, originalPriceLabel->center().y - 0.5},
                            {textWidth, 1}});
        lineView->setTransform(ui::Transform::rotation(0.08));
    }
    soldCountLabel->setText(QStringLiteral("销量:%1").arg(goods->monthlySold));

    // Sold-out goods switch to greys. Their discount text is overwritten by the sold-out text.
    const bool out = goods->isSoldOut;
    priceBackView->setBackgroundColor(out ? ui::Color::white(163 / 255.0) : ui::Color::rgb255(247, 100, 161));
    priceBackView->layer().setBorderColor(out ? ui::Color::white(130 / 255.0) : ui::Color::rgb255(231, 62, 133));
    originalPriceLabel->setTextColor(out ? ui::Color::white(85 / 255.0) : ui::Color::rgb255(197, 39, 105));
    lineView->setBackgroundColor(out ? ui::Color::white(102 / 255.0) : ui::Color::rgb255(197, 39, 105));
    soldCountLabel->setTextColor(out ? ui::Color::white(155 / 255.0) : ui::Color::white(51 / 255.0));
    discountRateLabel->setTextColor(out ? ui::Color::black() : ui::Color::rgb255(255, 121, 168));
    if (out)
        discountRateLabel->setText(QStringLiteral("已下架"));
}

// The row on sale.

double GoodsSaleCell::scale()
{
    return themes::scaleFor(310, 10);
}

double GoodsSaleCell::heightForCell()
{
    // Tiles are side + 48 high at y 7, so they end at 152 * scale + 55, which leaves 3 below.
    return 152 * scale() + 58;
}

GoodsSaleCell::GoodsSaleCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double t = scale();
    // The two tiles share the width: a 5 margin, a tile, a gap of 6 scaled, then the second tile.
    const double side = 152 * t;
    leftGoodsView = std::make_shared<SaleGoodsView>(ui::Rect{{5, 7}, {side, side + 48}});
    rightGoodsView = std::make_shared<SaleGoodsView>(ui::Rect{{5 + side + 6 * t, 7}, {side, side + 48}});
    for (const auto& tile : {leftGoodsView, rightGoodsView}) {
        tellTapsTo(tile);
        contentView()->addSubview(tile);
    }
    separatorImageView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {themes::screenWidth(), 1}});
    separatorImageView->setImage(ui::Image::named(QStringLiteral("antsLine.png")));
    // The separator stays hidden until setShowLine turns it on.
    separatorImageView->setHidden(true);
    contentView()->addSubview(separatorImageView);
}

void GoodsSaleCell::setDelegate(const std::weak_ptr<QOVAGoodsViewDelegate>& d)
{
    delegate = d;
    leftGoodsView->delegate = d;
    rightGoodsView->delegate = d;
}

void GoodsSaleCell::setGoodsData(const std::shared_ptr<QOVAMediaSuitData>& pair)
{
    goodsData = pair;
    // A null pair acts as an empty list, which hides both tiles.
    const auto goods = pair ? pair->goodsArray : QList<std::shared_ptr<QOVAGoodsData>>();
    leftGoodsView->setGoodsData(goods.size() > 0 ? goods.at(0) : nullptr);
    rightGoodsView->setGoodsData(goods.size() > 1 ? goods.at(1) : nullptr);
}

void GoodsSaleCell::setShowLine(bool show)
{
    separatorImageView->setHidden(!show);
}
