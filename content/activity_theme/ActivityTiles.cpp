// The activity theme's goods and outfit tiles, their rows and the related
// theme row.

#include "content/activity_theme/ActivityTiles.h"

#include "content/themes/ThemeMetrics.h"

#include "app/QOVAAppLinkManager.h"
#include "goods/lists/GoodsBadge.h"
#include "goods/lists/GoodsLikeToggle.h"
#include "ui/QOVAImageView.h"

#include "core/CommonUtils.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <cmath>

namespace {

// The grey behind the tile rows and the related theme row, which shows in the 10-point gaps.
const ui::Color kTileRowGrey = ui::Color::rgb255(246, 246, 246);

ui::Image likeImage(bool liked)
{
    return ui::Image::named(liked ? QStringLiteral("goodsLike.png") : QStringLiteral("goodsDislike.png"));
}

// Pictures fill their frame and are cropped, so any proportions fit the tile.
std::shared_ptr<QOVAImageView> tilePicture(const ui::Rect& frame)
{
    auto picture = std::make_shared<QOVAImageView>(frame);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setBackgroundColor(ui::Color::white());
    return picture;
}

std::shared_ptr<ui::Label> smallLabel(const ui::Rect& frame, const ui::Color& colour)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(10));
    label->setTextColor(colour);
    label->setTextAlignment(ui::TextAlignment::Left);
    return label;
}

std::shared_ptr<ui::ImageView> badgeView()
{
    // The badge starts hidden and 0 high. Each layout hides it again, and only
    // loadPictureAndBadge's callback can show it.
    auto badge = std::make_shared<ui::ImageView>(ui::Rect{{5, 0}, {20, 0}});
    badge->setHidden(true);
    return badge;
}

// Loads the picture and then looks up the badge, while the tile still shows
// the same record.
template <class Tile, class Record>
void loadPictureAndBadge(Tile* tile, const std::shared_ptr<QOVAImageView>& picture, const std::shared_ptr<Record>& record,
                         std::shared_ptr<Record> Tile::*held)
{
    // Only weak references are taken. The raw tile pointer is used only after the tile has been
    // locked.
    std::weak_ptr<ui::View> weakTile = tile->shared_from_this();
    std::weak_ptr<Record> weakRecord = record;
    picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(record->picUrl, 400),
                                [weakTile, weakRecord, tile, held](const QOVAImageView::Result&) {
                                    auto alive = weakTile.lock();
                                    auto shown = weakRecord.lock();
                                    // The member pointer `held` reads the record the tile shows
                                    // now. If the tile was given another record before the picture
                                    // arrived, the old record's badge is skipped.
                                    if (!alive || !shown || (tile->*held) != shown || !tile->platformServiceIcon)
                                        return;
                                    showGoodsBadge(*tile->platformServiceIcon, shown->iconId);
                                });
}

// The tile's heart and count as the record's like state stands.
template <class Tile, class Record>
void showLikeOf(Tile& tile, const Record& record)
{
    // The heart, the count and the count's colour all come from the record's isCollected and
    // collectCount.
    tile.collectionIcon->setImage(likeImage(record.isCollected));
    tile.collectionLabel->setText(QString::number(record.collectCount));
    tile.collectionLabel->setTextColor(activitytiles::countColour(record.isCollected));
}

// A row of two tiles on the rows' grey, 10 points apart and from the edges.
template <class Tile>
void placeTilePair(ui::TableViewCell& row, std::shared_ptr<Tile>& left, std::shared_ptr<Tile>& right)
{
    // Rows are not selectable; taps go to the tiles' own recognizers.
    row.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    row.contentView()->setBackgroundColor(kTileRowGrey);
    // At scale 1 the tiles are 145 wide. The left one spans x 10 to 155 and the right one 165 to
    // 310, leaving 10 to a 320 edge.
    const double t = Tile::tileWidth(), h = Tile::tileHeight();
    left = std::make_shared<Tile>(ui::Rect{{10, 10}, {t, h}});
    right = std::make_shared<Tile>(ui::Rect{{left->right() + 10, 10}, {t, h}});
    row.contentView()->addSubview(left);
    row.contentView()->addSubview(right);
}

} // namespace

namespace activitytiles {

double scale()
{
    // Example: on a 375-point screen, 355 / 300 ≈ 1.18, so a tile is about 171.6 wide.
    return themes::scaleFor(300, 20);
}

ui::Color countColour(bool liked)
{
    return liked ? ui::Color::rgb255(245, 105, 108) : ui::Color::rgb255(153, 153, 153);
}

} // namespace activitytiles

// Goods tile.

double ActivityGoodsView::tileWidth()
{
    return 145 * activitytiles::scale();
}

double ActivityGoodsView::tileHeight()
{
    // A square picture plus a 35-point strip for price and like: 145×180 at scale 1.
    return 145 * activitytiles::scale() + 35;
}

QString ActivityGoodsView::priceText(double price)
{
    return CommonUtils::wholeYuanText(price);
}

// Builds no parts, so every part pointer is null. layoutViewWithGoodsData stops when
// goodsImageView is null, and showLike stops when collectionIcon is null.
ActivityGoodsView::ActivityGoodsView(const ui::Rect& frame, NoParts)
    : ui::View(frame)
{
}

ActivityGoodsView::ActivityGoodsView(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::white());
    // The goods picture is square: its height p equals the tile width.
    const double t = frame.size.width, p = t;
    auto* self = this;
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) { self->tapInGoods(); }));
    goodsImageView = tilePicture({{0, 0}, {t, p}});
    addSubview(goodsImageView);
    platformServiceIcon = badgeView();
    addSubview(platformServiceIcon);
    priceLabel = smallLabel({{10, p + 13}, {70, 10}}, ui::Color::rgb255(255, 121, 168));
    addSubview(priceLabel);
    collectionIcon = std::make_shared<ui::ImageView>(ui::Rect{{t - 48, p + 12}, {13, 11}});
    addSubview(collectionIcon);
    collectionLabel = smallLabel({{collectionIcon->right() + 4, p + 13}, {30, 10}}, activitytiles::countColour(false));
    addSubview(collectionLabel);
    // The 40×29 transparent button spans x t - 65 to t - 25 over the strip. It covers the heart at
    // t - 48 and the start of the count.
    collectButton = std::make_shared<ui::Button>(ui::Rect{{t - 65, p}, {40, 29}});
    collectButton->setBackgroundColor(ui::Color::clear());
    collectButton->addAction(ui::ControlEvent::TouchUpInside, [self](ui::Control&) { self->collectPressed(); }, this);
    addSubview(collectButton);
}

void ActivityGoodsView::showLike()
{
    if (goodsData && collectionIcon)
        showLikeOf(*this, *goodsData);
}

void ActivityGoodsView::layoutViewWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    goodsData = goods;
    // The old badge is hidden before the new record loads, so it never shows on the wrong item.
    if (platformServiceIcon)
        platformServiceIcon->setHidden(true);
    // A null record hides the tile; a row with one item shows only its left tile.
    setHidden(!goods);
    if (!goods || !goodsImageView)
        return;
    loadPictureAndBadge(this, goodsImageView, goods, &ActivityGoodsView::goodsData);
    priceLabel->setText(priceText(goods->price));
    // While a like toggle for this record runs, the button ignores taps.
    collectButton->setUserInteractionEnabled(!GoodsLikeToggle::isRunning(*goods));
    showLike();
}

void ActivityGoodsView::tapInGoods()
{
    if (goodsData)
        QOVAAppLinkManager::sharedManager().goGoodsInfoWithGoodsId(goodsData->goodsId, false);
}

void ActivityGoodsView::collectPressed()
{
    // The record is copied into a local, so the toggle receives the item shown at tap time.
    if (auto goods = goodsData)
        toggleLikeOnTile(
            this, goods, &ActivityGoodsView::goodsData, [](ActivityGoodsView& tile) { tile.showLike(); },
            &GoodsLikeToggle::toggleGoods);
}

// Outfit tile.

double ActivitySuitView::tileWidth()
{
    return 145 * activitytiles::scale();
}

double ActivitySuitView::tileHeight()
{
    // The outfit picture is 200 × scale high, and the strip adds 35: 145×235 at scale 1.
    return 200 * activitytiles::scale() + 35;
}

ActivitySuitView::ActivitySuitView(const ui::Rect& frame, NoParts)
    : ui::View(frame)
{
}

ActivitySuitView::ActivitySuitView(const ui::Rect& frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::white());
    // The picture height is derived from the frame (height - 35), not from the width as in the
    // goods tile.
    const double t = frame.size.width, p = frame.size.height - 35;
    auto* self = this;
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) { self->tapInSuit(); }));
    suitImageView = tilePicture({{0, 0}, {t, p}});
    addSubview(suitImageView);
    platformServiceIcon = badgeView();
    addSubview(platformServiceIcon);
    goodsIcon = std::make_shared<ui::ImageView>(ui::Rect{{18, p + 11}, {10, 11}});
    goodsIcon->setImage(ui::Image::named(QStringLiteral("goodsIcon.png")));
    addSubview(goodsIcon);
    goodsCountLabel = smallLabel({{goodsIcon->right() + 5, p + 12}, {40, 10}}, ui::Color::rgb255(153, 153, 153));
    addSubview(goodsCountLabel);
    collectionIcon = std::make_shared<ui::ImageView>(ui::Rect{{t - 48, p + 13}, {13, 11}});
    addSubview(collectionIcon);
    collectionLabel = smallLabel({{collectionIcon->right() + 2, p + 12}, {30, 10}}, activitytiles::countColour(false));
    addSubview(collectionLabel);
    collectButton = std::make_shared<ui::Button>(ui::Rect{{t - 65, p}, {40, 29}});
    collectButton->setBackgroundColor(ui::Color::clear());
    collectButton->addAction(ui::ControlEvent::TouchUpInside, [self](ui::Control&) { self->collectPressed(); }, this);
    addSubview(collectButton);
}

void ActivitySuitView::showLike()
{
    if (suitData && collectionIcon)
        showLikeOf(*this, *suitData);
}

void ActivitySuitView::layoutViewWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    suitData = suit;
    if (platformServiceIcon)
        platformServiceIcon->setHidden(true);
    setHidden(!suit);
    if (!suit || !suitImageView)
        return;
    loadPictureAndBadge(this, suitImageView, suit, &ActivitySuitView::suitData);
    // A count of 0 hides both the icon and the number; the text is set either way.
    const bool hasGoods = suit->goodsCount != 0;
    goodsIcon->setHidden(!hasGoods);
    goodsCountLabel->setHidden(!hasGoods);
    goodsCountLabel->setText(QString::number(suit->goodsCount));
    collectButton->setUserInteractionEnabled(!GoodsLikeToggle::isRunning(*suit));
    showLike();
}

void ActivitySuitView::tapInSuit()
{
    // The outfit opens by both its owner's id and its own id.
    if (suitData)
        QOVAAppLinkManager::sharedManager().goSuitDetailWithUserId(suitData->userId, suitData->suitId, false);
}

void ActivitySuitView::collectPressed()
{
    if (auto suit = suitData)
        toggleLikeOnTile(
            this, suit, &ActivitySuitView::suitData, [](ActivitySuitView& tile) { tile.showLike(); },
            &GoodsLikeToggle::toggleSuit);
}

// Rows.

MediaActivityGoodsCell::MediaActivityGoodsCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    placeTilePair(*this, leftGoodsView, rightGoodsView);
}

double MediaActivityGoodsCell::heightForCell()
{
    // Tiles start at y 10 and reach the row's bottom, so each row's top gap separates it from the
    // row above. At scale 1 the row is 190 high.
    return ActivityGoodsView::tileHeight() + 10;
}

void MediaActivityGoodsCell::layoutCellWithSubGoodsArray(const QList<std::shared_ptr<QOVAGoodsData>>& goods)
{
    // Missing items become nullptr and hide their tile; items after the second are ignored.
    leftGoodsView->layoutViewWithGoodsData(goods.size() > 0 ? goods.at(0) : nullptr);
    rightGoodsView->layoutViewWithGoodsData(goods.size() > 1 ? goods.at(1) : nullptr);
}

MediaActivitySuitCell::MediaActivitySuitCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    placeTilePair(*this, leftSuitView, rightSuitView);
}

double MediaActivitySuitCell::heightForCell()
{
    return ActivitySuitView::tileHeight() + 10;
}

void MediaActivitySuitCell::layoutCellWithSubSuitArray(const QList<std::shared_ptr<QOVASuitData>>& suits)
{
    leftSuitView->layoutViewWithSuitData(suits.size() > 0 ? suits.at(0) : nullptr);
    rightSuitView->layoutViewWithSuitData(suits.size() > 1 ? suits.at(1) : nullptr);
}

RelatedMediaCell::RelatedMediaCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(kTileRowGrey);
    // The picture starts 0 high; layoutWithRelatedMedia sizes it from the record.
    mediaImage = std::make_shared<QOVAImageView>(ui::Rect{{10, 7}, {themes::screenWidth() - 20, 0}});
    mediaImage->setBackgroundColor(ui::Color::white());
    mediaImage->setUserInteractionEnabled(true);
    auto* self = this;
    mediaImage->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([self](ui::GestureRecognizer&) { self->tapInMediaView(); }));
    contentView()->addSubview(mediaImage);
}

double RelatedMediaCell::heightForRelatedMedia(const QOVAExpressData& media)
{
    if (media.advWidth <= 0 || themes::screenWidth() <= 10)
        return 0;
    // Example: on a 320 screen, a 600×400 picture gives a row 310 × 400 / 600 ≈ 206.7 high.
    return (themes::screenWidth() - 10) * media.advHeight / media.advWidth;
}

void RelatedMediaCell::layoutWithRelatedMedia(const std::shared_ptr<QOVAExpressData>& media)
{
    relatedMedia = media;
    // A null record keeps the old picture, but it clears relatedMedia, so taps then do nothing.
    if (!media)
        return;
    mediaImage->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(media->advImage));
    // The height is computed at the picture's own width (screen width - 20); a zero width gives
    // height 0.
    mediaImage->setHeight(media->advWidth > 0 ? std::max(0.0, mediaImage->width() * media->advHeight / media->advWidth) : 0);
}

void RelatedMediaCell::tapInMediaView()
{
    if (!relatedMedia)
        return;
    // advLink wins when present, otherwise parseLink is used; when both are empty a tap does
    // nothing.
    const QString link = !relatedMedia->advLink.isEmpty() ? relatedMedia->advLink : relatedMedia->parseLink;
    if (!link.isEmpty())
        QOVAAppLinkManager::sharedManager().parseLinkUrl(link, false, false);
}
