/*
 * Builds a goods tile for a waterfall collection view: a picture sized to the goods' proportions
 * over a fixed-height bar with the price, a heart, the like count and a transparent like button.
 * fillCellWithObject runs on every reuse. It hides the badge, loads the thumbnail and shows the
 * badge once loading ends, sizes the picture unless the payment-result layout is set, and enables
 * the like button only while no like toggle runs for the goods. A single tap reports the goods to
 * the delegate. A double tap or the button starts GoodsLikeToggle, whose callbacks act only while
 * the cell still shows the toggled goods.
 */
#include "goods/lists/GoodsCollectionCell.h"

#include "goods/lists/GoodsBadge.h"
#include "goods/lists/GoodsLikeToggle.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "platform/views/text_measure.h"

#include <cmath>

namespace {

const ui::Color kLikedColor = ui::Color::rgb255(245, 105, 108);
const ui::Color kGreyText = ui::Color::rgb255(153, 153, 153);
constexpr int kSeparatorTag = 100;

} // namespace

std::shared_ptr<GoodsCollectionCell> GoodsCollectionCell::initWithColumnWidth(int columnWidth)
{
    return std::make_shared<GoodsCollectionCell>(columnWidth);
}

GoodsCollectionCell::GoodsCollectionCell(int columnWidth)
    : WFCollectionViewCell(columnWidth)
{
    const double w = columnWidth;
    setBackgroundColor(ui::Color::white());

    // The picture starts 0 high; fillCellWithObject or layoutAsPaymentResultShow gives it its
    // size.
    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, 0}});
    picture->setBackgroundColor(ui::Color::white());
    picture->setUserInteractionEnabled(true);
    addSubview(picture);
    goodsImageView = picture;

    // The badge sits inside the picture, 5 points from its left, and stays hidden until
    // showGoodsBadge finds an icon.
    platformServiceIcon = std::make_shared<ui::ImageView>(ui::Rect{{5, 0}, {20, 0}});
    platformServiceIcon->setHidden(true);
    picture->addSubview(platformServiceIcon);

    auto bar = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, kBarHeight}});
    addSubview(bar);
    infoContainView = bar;

    auto price = std::make_shared<ui::Label>(ui::Rect{{22, 9}, {45, 12}});
    price->setFont(ui::Font::systemFont(11));
    price->setTextColor(ui::Color::rgb255(71, 197, 220));
    price->setTextAlignment(ui::TextAlignment::Left);
    price->setBackgroundColor(ui::Color::clear());
    bar->addSubview(price);
    priceLabel = price;

    auto heart = std::make_shared<ui::ImageView>(ui::Rect{{w - 50, 9}, {13, 11}});
    bar->addSubview(heart);
    collectionIcon = heart;

    auto count = std::make_shared<ui::Label>(ui::Rect{{w - 32, 9}, {35, 12}});
    count->setFont(ui::Font::systemFont(11));
    count->setTextAlignment(ui::TextAlignment::Left);
    count->setBackgroundColor(ui::Color::clear());
    count->setAdjustsFontSizeToFitWidth(true);
    bar->addSubview(count);
    collectionLabel = count;

    // The transparent button covers the heart and the count, widening the tap area.
    auto button = std::make_shared<ui::Button>(ui::Rect{{w - 60, 0}, {40, kBarHeight}});
    button->setBackgroundColor(ui::Color::clear());
    bar->addSubview(button);
    collectButton = button;

    // The separator is tagged so the payment-result layout can find it later and hide it.
    auto line = std::make_shared<ui::View>(ui::Rect{{0, 28}, {140, 1}});
    line->setBackgroundColor(ui::Color::rgb255(235, 235, 235));
    line->setTag(kSeparatorTag);
    bar->addSubview(line);

    // The views carrying these actions live inside the cell, so the cell
    // outlives every call.
    singleTap_ = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { tapInGoodsImage(); });
    doubleTap_ = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { doubleTapInGoodsImage(); });
    doubleTap_->numberOfTapsRequired = 2;
    // The single tap waits for the double tap to fail, so a double tap likes the goods without
    // also opening them.
    singleTap_->requireToFail(doubleTap_);
    picture->addGestureRecognizer(singleTap_);
    picture->addGestureRecognizer(doubleTap_);
    button->addAction(ui::ControlEvent::TouchUpInside,
                      [this](ui::Control& c) { collectPressed(static_cast<ui::Button&>(c)); });
}

GoodsCollectionCell::~GoodsCollectionCell() = default;

std::shared_ptr<QOVAGoodsData> GoodsCollectionCell::goods() const
{
    return std::dynamic_pointer_cast<QOVAGoodsData>(object);
}

double GoodsCollectionCell::rowHeightForObject(const base::ObjectPtr& object, double columnWidth)
{
    auto goods = std::dynamic_pointer_cast<QOVAGoodsData>(object);
    // Anything other than goods takes just the bar's height.
    if (!goods)
        return kBarHeight;
    // The picture's height scales with the column: a 600×800 picture in a 150 column is 200 high,
    // plus the bar.
    return columnWidth * double(goods->picHeight()) / double(goods->picWidth()) + kBarHeight;
}

void GoodsCollectionCell::layoutAsPaymentResultShow()
{
    // The flag is set here and never cleared here, so a reused cell keeps this layout.
    isPaymentResultMode = true;
    const double w = columnWidth;
    if (auto picture = goodsImageView.lock())
        picture->setFrame({{7, 7}, {w - 14, w - 14}});
    if (auto bar = infoContainView.lock()) {
        bar->setTop(w - 7);
        if (auto line = bar->viewWithTag(kSeparatorTag))
            line->setHidden(true);
    }
    if (auto price = priceLabel.lock()) {
        price->setLeft(10);
        price->setTextColor(ui::Color::rgb255(255, 121, 168));
    }
    // The like parts move 5 points right. showCollectState then calls placeLikeParts, which sets
    // their positions from the count's width.
    for (const std::shared_ptr<ui::View>& v :
         {std::shared_ptr<ui::View>(collectButton.lock()), std::shared_ptr<ui::View>(collectionIcon.lock()),
          std::shared_ptr<ui::View>(collectionLabel.lock())})
        if (v)
            v->setLeft(v->left() + 5);
}

void GoodsCollectionCell::fillCellWithObject(WFCollectionView& view, const base::ObjectPtr& item, int at)
{
    WFCollectionViewCell::fillCellWithObject(view, item, at);
    // The badge is hidden on every fill so a reused cell never keeps the previous goods' badge.
    // showBadgeIcon shows it again.
    platformServiceIcon->setHidden(true);
    auto g = goods();
    if (!g)
        return;

    std::weak_ptr<GoodsCollectionCell> weak = std::static_pointer_cast<GoodsCollectionCell>(shared_from_this());
    if (auto picture = goodsImageView.lock()) {
        // The badge is shown once the picture's load ends, whatever the result, and is skipped if
        // the cell is gone.
        picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(g->picUrl, kThumbnailWidth),
                                    [weak](const QOVAImageView::Result&) {
                                        if (auto self = weak.lock())
                                            self->showBadgeIcon();
                                    });
    }
    if (auto price = priceLabel.lock())
        price->setText(CommonUtils::wholeYuanText(g->price));
    // In the payment-result layout the square frame from layoutAsPaymentResultShow is kept.
    if (!isPaymentResultMode) {
        const double h = columnWidth * double(g->picHeight()) / double(g->picWidth());
        if (auto picture = goodsImageView.lock())
            picture->setFrame({{0, 0}, {double(columnWidth), h}});
        if (auto bar = infoContainView.lock())
            bar->setTop(h);
    }
    if (auto button = collectButton.lock())
        button->setEnabled(!GoodsLikeToggle::isRunning(*g));
    showCollectState();
}

void GoodsCollectionCell::placeLikeParts()
{
    auto count = collectionLabel.lock();
    auto bar = infoContainView.lock();
    if (!count || !bar)
        return;
    // The count's width is measured unclipped at its own height. With a 20-wide count in a 150
    // bar, the count starts at 123, the button at 95 and the heart at 105.
    const double textWidth = ui::measureText(count->text(), count->font(), {0, count->height()},
                                             ui::LineBreakMode::Clip).width;
    count->setWidth(textWidth);
    count->setLeft(bar->width() - textWidth - 7);
    if (auto button = collectButton.lock())
        button->setLeft(count->left() - 28);
    if (auto heart = collectionIcon.lock())
        heart->setLeft(count->left() - 18);
}

void GoodsCollectionCell::showCollectState()
{
    auto g = goods();
    if (!g)
        return;
    const bool liked = g->isCollected;
    if (auto heart = collectionIcon.lock())
        heart->setImage(ui::Image::named(liked ? QStringLiteral("suitLike@2x.png") : QStringLiteral("dislikeIcon@2x.png")));
    if (auto count = collectionLabel.lock()) {
        count->setTextColor(liked ? kLikedColor : kGreyText);
        count->setText(QString::number(g->collectCount));
    }
    // Only the payment-result layout re-places the heart, count and button from the count's width.
    if (isPaymentResultMode)
        placeLikeParts();
}

void GoodsCollectionCell::showBadgeIcon()
{
    if (auto g = goods())
        showGoodsBadge(*platformServiceIcon, g->iconId);
}

void GoodsCollectionCell::tapInGoodsImage()
{
    auto g = goods();
    if (!g)
        return;
    if (auto d = delegate.lock(); d && d->implements(QOVASelectGoodsDelegate::Op::SelectGoodsInfo))
        d->selectGoodsWithGoodsInfoData(g);
}

void GoodsCollectionCell::doubleTapInGoodsImage()
{
    // A double tap acts as a press of the like button, so the same running check applies.
    if (auto button = collectButton.lock())
        collectPressed(*button);
}

void GoodsCollectionCell::collectPressed(ui::Button& sender)
{
    auto g = goods();
    // A second press while a toggle runs is ignored.
    if (!g || GoodsLikeToggle::isRunning(*g))
        return;
    auto self = std::static_pointer_cast<GoodsCollectionCell>(shared_from_this());
    std::weak_ptr<GoodsCollectionCell> weak = self;
    std::weak_ptr<ui::Button> button = std::static_pointer_cast<ui::Button>(sender.shared_from_this());
    std::weak_ptr<QOVAGoodsData> toggled = g;
    // Only while the cell still shows the goods it toggled.
    auto showing = [weak, toggled]() -> std::shared_ptr<GoodsCollectionCell> {
        auto cell = weak.lock();
        auto record = toggled.lock();
        return cell && record && cell->goods() == record ? cell : nullptr;
    };
    // The button stays disabled until the toggle finishes. If the cell has moved to other goods by
    // then, the button is left for the next fill to enable.
    sender.setEnabled(false);
    GoodsLikeToggle::Observer observer;
    observer.changed = [showing] {
        if (auto cell = showing())
            cell->showCollectState();
    };
    observer.finished = [showing, button](bool) {
        if (showing())
            if (auto b = button.lock())
                b->setEnabled(true);
    };
    GoodsLikeToggle::toggleGoods(g, observer);
    // The heart zooms right away, before the toggle's result arrives.
    if (auto heart = collectionIcon.lock())
        CommonUtils::imageViewZoom(heart, self, 5);
}
