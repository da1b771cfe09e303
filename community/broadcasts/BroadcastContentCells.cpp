#include "community/broadcasts/BroadcastContentCells.h"

#include "community/CommunityMetrics.h"

#include "outfits/feeds/SuitLikeRow.h"
#include "ui/QOVAImageView.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/gesture.h"
#include "platform/views/text_measure.h"

#include <algorithm>

namespace broadcasts {

namespace {

const ui::Color kPink = ui::Color::rgb255(255, 121, 168);

std::shared_ptr<ui::Label> badgeLabel(const ui::Rect& frame, double fontSize, const ui::Color& colour)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(colour);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    return label;
}

std::shared_ptr<ui::View> roundBadge()
{
    auto badge = std::make_shared<ui::View>(ui::Rect{{community::screenWidth() - 105, 0}, {36, 36}});
    badge->setBackgroundColor(ui::Color::white(0, 0.7));
    badge->layer().setCornerRadius(18);
    badge->setClipsToBounds(true);
    return badge;
}

} // namespace

double textHeight(const QString& text, double fontSize, double width)
{
    if (text.isEmpty())
        return 0;
    return ui::measureText(text, ui::Font::systemFont(fontSize), ui::Size{width, 100000}, ui::LineBreakMode::WordWrap).height;
}

double textWidth(const QString& text, double fontSize)
{
    if (text.isEmpty())
        return 0;
    return ui::measureText(text, ui::Font::systemFont(fontSize)).width;
}

// Timeline ------------------------------------------------------------------------

BroadcastTimelineCell::BroadcastTimelineCell(const QString& reuseIdentifier, bool withCard)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    const double w = community::screenWidth();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    const auto& content = contentView();

    line = std::make_shared<ui::View>(ui::Rect{{12.5, 0}, {community::hairline(), 0}});
    line->setBackgroundColor(ui::Color::rgb255(204, 204, 204));
    content->addSubview(line);

    point = std::make_shared<ui::View>(ui::Rect{{9, 7}, {8, 8}});
    point->setBackgroundColor(kPink);
    point->layer().setCornerRadius(4);
    point->setClipsToBounds(true);
    content->addSubview(point);

    if (withCard) {
        whiteContainView = std::make_shared<ui::View>(ui::Rect{{29, 5}, {w - 38, 20}});
        whiteContainView->setBackgroundColor(ui::Color::white());
        whiteContainView->layer().setShadowColor(ui::Color::rgb255(5, 1, 1));
        whiteContainView->layer().setShadowOpacity(0.15);
        whiteContainView->layer().setShadowRadius(2);
        whiteContainView->layer().setShadowOffset({0, 0});
        whiteContainView->setClipsToBounds(false);
        content->addSubview(whiteContainView);
    }
}

void BroadcastTimelineCell::setCardHeight(double height)
{
    if (!whiteContainView)
        return;
    whiteContainView->setHeight(height);
    whiteContainView->layer().setShadowPath(whiteContainView->bounds());
}

void BroadcastTimelineCell::applyTimeline(bool isFirst, bool isLast, bool alwaysShowDot, double rowBottom)
{
    point->setHidden(!(alwaysShowDot || isFirst || isLast));
    const double top = isFirst ? point->bottom() : 0;
    line->setTop(top);
    if (isLast)
        line->setHeight(std::max(point->top() - top, 0.0));
    else
        line->setHeight(std::max(rowBottom - top, 0.0));
}

// Text ----------------------------------------------------------------------------

BroadcastContentCell::BroadcastContentCell()
    : BroadcastTimelineCell(kReuseIdentifier, false)
{
    contentLabel = std::make_shared<ui::Label>(ui::Rect{{29, 5}, {community::screenWidth() - 38, 0}});
    contentLabel->setBackgroundColor(ui::Color::clear());
    contentLabel->setFont(ui::Font::systemFont(12));
    contentLabel->setTextColor(ui::Color::rgb255(102, 102, 102));
    contentLabel->setNumberOfLines(0);
    contentView()->addSubview(contentLabel);
}

void BroadcastContentCell::layoutCellWithContent(const QString& content, bool isFirst, bool isLast)
{
    contentLabel->setText(content);
    contentLabel->setHeight(textHeight(content, 12, community::screenWidth() - 38));
    applyTimeline(isFirst, isLast, true, contentLabel->bottom() + 5);
}

double BroadcastContentCell::heightForCellWithContent(const QString& content)
{
    return textHeight(content, 12, community::screenWidth() - 38) + 10;
}

// Picture block -----------------------------------------------------------------------

BroadcastPictureCell::BroadcastPictureCell(const QString& reuseIdentifier)
    : BroadcastTimelineCell(reuseIdentifier, true)
{
    webImage = std::make_shared<QOVAImageView>(ui::Rect{{10, 10}, {community::screenWidth() - 58, 0}});
    whiteContainView->addSubview(webImage);
}

double BroadcastPictureCell::pictureHeight(double pictureWidth, double pictureHeight)
{
    // A record without a width has no shape to keep: a square.
    const double w = community::screenWidth() - 58;
    if (!(pictureWidth > 0) || !(pictureHeight > 0))
        return w;
    return w * pictureHeight / pictureWidth;
}

double BroadcastPictureCell::rowHeight(double pictureWidth, double pictureHeight)
{
    return BroadcastPictureCell::pictureHeight(pictureWidth, pictureHeight) + 20 + 10;
}

double BroadcastPictureCell::layoutPicture(const QString& url, double pictureWidth, double pictureHeight)
{
    const double h = BroadcastPictureCell::pictureHeight(pictureWidth, pictureHeight);
    webImage->setHeight(h);
    webImage->setWebImageWithURL(url.isEmpty() ? QString() : CommonUtils::bigThumbnailUrlString(url));
    setCardHeight(h + 20);
    return h;
}

// Outfit ----------------------------------------------------------------------------

std::shared_ptr<BroadcastSuitCell> BroadcastSuitCell::create()
{
    auto cell = std::make_shared<BroadcastSuitCell>();
    std::weak_ptr<BroadcastSuitCell> weak = cell;
    cell->collectBkgView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->collectButtonPressed();
    }));
    return cell;
}

BroadcastSuitCell::BroadcastSuitCell()
    : BroadcastPictureCell(kReuseIdentifier)
{
    webImage->setUserInteractionEnabled(true);
    collectBkgView = roundBadge();
    webImage->addSubview(collectBkgView);
    likeSuitImageView = std::make_shared<ui::ImageView>(ui::Rect{{11, 7}, {14, 13}});
    collectBkgView->addSubview(likeSuitImageView);
    collectCountLabel = badgeLabel({{3, 22}, {30, 10}}, 10, ui::Color::white());
    collectBkgView->addSubview(collectCountLabel);
}

void BroadcastSuitCell::showLike(bool liked, int count)
{
    likeSuitImageView->setImage(CommonUtils::imageFromFile(liked ? QStringLiteral("taobaoLike.png")
                                                                 : QStringLiteral("newDisLikeImage.png")));
    collectCountLabel->setText(QString::number(count));
}

void BroadcastSuitCell::layoutCellWithSuit(const std::shared_ptr<QOVASuitData>& suit, bool isFirst, bool isLast)
{
    suitData = suit;
    const double h = suit ? layoutPicture(suit->picUrl, suit->picWidth(), suit->picHeight()) : layoutPicture({}, 0, 0);
    collectBkgView->setBottom(h - 10);
    // A request of this record still on its way keeps the badge closed.
    collectBkgView->setUserInteractionEnabled(!suit || !suitlike::isRunning(*suit));
    showLike(suit && suit->isCollected, suit ? suit->collectCount : 0);
    applyTimeline(isFirst, isLast, false, whiteContainView->bottom() + 5);
}

double BroadcastSuitCell::heightForCellWithSuit(const std::shared_ptr<QOVASuitData>& suit)
{
    return suit ? rowHeight(suit->picWidth(), suit->picHeight()) : rowHeight(0, 0);
}

void BroadcastSuitCell::collectButtonPressed()
{
    if (!suitData || !collectBkgView->isUserInteractionEnabled())
        return;
    // A refusal has already put the record back as it was before the tap.
    suitlike::toggleInRow(std::static_pointer_cast<BroadcastSuitCell>(shared_from_this()), &BroadcastSuitCell::suitData,
                          &BroadcastSuitCell::collectBkgView, &BroadcastSuitCell::showLike);
}

// Goods -------------------------------------------------------------------------------

BroadcastGoodsCell::BroadcastGoodsCell()
    : BroadcastPictureCell(kReuseIdentifier)
{
    priceBkgView = roundBadge();
    webImage->addSubview(priceBkgView);
    priceLabel = badgeLabel({{0, 12}, {36, 11}}, 11, ui::Color::white());
    priceBkgView->addSubview(priceLabel);
    originPriceLabel = badgeLabel({{0, 25}, {36, 7}}, 7, ui::Color::white(1, 0.5));
    priceBkgView->addSubview(originPriceLabel);
    lineView = std::make_shared<ui::View>(ui::Rect{{0, 3}, {36, community::hairline()}});
    lineView->setBackgroundColor(ui::Color::white(1, 0.5));
    originPriceLabel->addSubview(lineView);
}

QString BroadcastGoodsCell::priceText(double price)
{
    return QStringLiteral("￥") + QString::asprintf("%g", price);
}

void BroadcastGoodsCell::layoutCellWithGoods(const std::shared_ptr<QOVAGoodsData>& goods, bool isFirst, bool isLast)
{
    const double h = goods ? layoutPicture(goods->picUrl, goods->picWidth(), goods->picHeight()) : layoutPicture({}, 0, 0);
    priceBkgView->setBottom(h - 10);
    const double price = goods ? double(goods->price) : 0;
    const double original = goods ? double(goods->originalPrice) : 0;
    priceLabel->setText(priceText(price));
    if (original != 0 && original > price) {
        originPriceLabel->setHidden(false);
        const QString text = priceText(original);
        originPriceLabel->setText(text);
        // Measured a size smaller than the label shows it.
        const double width = std::min(textWidth(text, 6), 36.0);
        lineView->setWidth(width);
        lineView->setLeft((36 - width) / 2);
    } else {
        originPriceLabel->setHidden(true);
    }
    applyTimeline(isFirst, isLast, false, whiteContainView->bottom() + 5);
}

double BroadcastGoodsCell::heightForCellWithGoods(const std::shared_ptr<QOVAGoodsData>& goods)
{
    return goods ? rowHeight(goods->picWidth(), goods->picHeight()) : rowHeight(0, 0);
}

// Picture ---------------------------------------------------------------------------

BroadcastImageCell::BroadcastImageCell()
    : BroadcastPictureCell(kReuseIdentifier)
{
}

void BroadcastImageCell::layoutCellWithImageData(const std::shared_ptr<ExtraImageData>& image, bool isFirst, bool isLast)
{
    if (image)
        layoutPicture(image->imageUrl, image->imageWidth(), image->imageHeight());
    else
        layoutPicture({}, 0, 0);
    applyTimeline(isFirst, isLast, false, whiteContainView->bottom() + 5);
}

double BroadcastImageCell::heightForCellWithImageData(const std::shared_ptr<ExtraImageData>& image)
{
    return image ? rowHeight(image->imageWidth(), image->imageHeight()) : rowHeight(0, 0);
}

} // namespace broadcasts
