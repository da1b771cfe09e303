/*
 * Builds the daily picks row: a table cell that sets two equal goods cards side by side and fills
 * each from a goods record. Each card lays out its picture, name, price and like button once in
 * its constructor. layoutWithGoodsInfoData then shows a record, holding it only weakly, or hides
 * the card. The picture's load callback adds the platform service badge later, and a picture tap
 * goes to the delegate. The like button hands the record to GoodsLikeToggle and redraws the heart
 * and count through its observer, but only while the card still shows that record.
 */
#include "goods/shopping/DailyGoodsCell.h"

#include "goods/lists/GoodsLikeToggle.h"

#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/StartupContentData.h"
#include "ui/QOVAImageView.h"

#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <cmath>

namespace dailycard {

// Line thickness for the separator: 0.5 points on screens of scale 2 or more (one pixel at scale
// 2), 1 point otherwise.
double hairline() { return device::info().scale >= 2 ? 0.5 : 1; }

} // namespace dailycard

// Card ------------------------------------------------------------------------------------

DailyGoodsView::DailyGoodsView(const ui::Rect& frame)
    : View(frame)
{
    setBackgroundColor(ui::Color::white());
    const double w = frame.size.width;

    // The picture is a square as wide as the card; every row below is placed from its bottom. With
    // w = 172 the name sits at y 180, the line at 200, and the price and like rows end near 228,
    // inside the card's s + 55 = 227 height.
    imageView = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, w}});
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    imageView->setUserInteractionEnabled(true);
    imageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { selectGoods(); }));
    addSubview(imageView);

    // Starts with zero height and stays hidden until applyBadgeRule knows the badge image and its
    // proportions.
    platformServiceIcon = std::make_shared<ui::ImageView>(ui::Rect{{5, 0}, {20, 0}});
    platformServiceIcon->setHidden(true);
    imageView->addSubview(platformServiceIcon);

    nameLabel = std::make_shared<ui::Label>(ui::Rect{{0, imageView->bottom() + 8}, {w, 13}});
    nameLabel->setFont(ui::Font::systemFont(12));
    nameLabel->setTextColor(ui::Color::white(0.4));
    nameLabel->setTextAlignment(ui::TextAlignment::Center);
    nameLabel->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    nameLabel->setBackgroundColor(ui::Color::clear());
    addSubview(nameLabel);

    auto line = std::make_shared<ui::View>(ui::Rect{{8, nameLabel->bottom() + 7}, {w - 16, dailycard::hairline()}});
    line->setBackgroundColor(ui::Color::white(228 / 255.0));
    addSubview(line);

    priceLabel = std::make_shared<ui::Label>(ui::Rect{{10, nameLabel->bottom() + 6}, {40, 29}});
    priceLabel->setFont(ui::Font::systemFont(12));
    priceLabel->setTextColor(kPriceColor);
    priceLabel->setTextAlignment(ui::TextAlignment::Left);
    priceLabel->setAdjustsFontSizeToFitWidth(true);
    priceLabel->setBackgroundColor(ui::Color::clear());
    addSubview(priceLabel);

    // The button's 55-point width holds the 13-point heart plus the count label at x 18; neither
    // child takes touches, so every tap inside reaches the button's action.
    collectButton = std::make_shared<ui::Button>(ui::Rect{{w - 55, nameLabel->bottom() + 5}, {55, 29}});
    collectButton->addAction(ui::ControlEvent::TouchUpInside,
                             [this](ui::Control& c) { collectPressed(static_cast<ui::Button&>(c)); });
    collectImageView = std::make_shared<ui::ImageView>(ui::Rect{{0, 9}, {13, 12}});
    collectImageView->setUserInteractionEnabled(false);
    collectButton->addSubview(collectImageView);
    collectLabel = std::make_shared<ui::Label>(ui::Rect{{18, 1}, {35, 28}});
    collectLabel->setFont(ui::Font::systemFont(12));
    collectLabel->setTextAlignment(ui::TextAlignment::Left);
    collectLabel->setAdjustsFontSizeToFitWidth(true);
    collectLabel->setBackgroundColor(ui::Color::clear());
    collectLabel->setUserInteractionEnabled(false);
    collectButton->addSubview(collectLabel);
    addSubview(collectButton);
}

QString DailyGoodsView::priceText(float price)
{
    if (price < 10)
        return QString::asprintf("￥%g", double(price));
    return CommonUtils::wholeYuanText(price);
}

ui::Size DailyGoodsView::badgeSize(const ui::Size& picture)
{
    // A zero or negative width gives ratio 0, so the badge falls to the 2-point height instead of
    // dividing by zero. Example: a 40×20 picture gives ratio 0.5 and a 20×10 badge; a 100×5
    // picture gives 0.05 and 20×2.
    const double ratio = picture.width > 0 ? picture.height / picture.width : 0;
    return {20, ratio < 0.1 ? 2 : 20 * ratio};
}

void DailyGoodsView::layoutWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    // The card is hidden rather than cleared, so its labels keep the old texts until a record is
    // shown again.
    if (!goods) {
        goodsInfoData_.reset();
        setHidden(true);
        return;
    }
    setHidden(false);
    goodsInfoData_ = goods;
    // Hides a badge left over from the card's previous record; it reappears only once the new
    // picture's callback finds a badge.
    platformServiceIcon->setHidden(true);

    // The callback holds the card weakly, so a picture that arrives after the card is gone does
    // nothing. shared_from_this needs the card to be owned by a shared_ptr, as the row's
    // make_shared does.
    std::weak_ptr<DailyGoodsView> weak = std::static_pointer_cast<DailyGoodsView>(shared_from_this());
    imageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->picUrl, 300), [weak](const QOVAImageView::Result&) {
        // Whatever the card shows once the picture has come, with or without success.
        if (auto card = weak.lock())
            card->applyBadgeRule();
    });
    priceLabel->setText(priceText(goods->price));
    showCollectState(*goods);
    nameLabel->setText(goods->name);
}

void DailyGoodsView::applyBadgeRule()
{
    const auto goods = goodsInfoData();
    // Reads the record the card holds when it runs, not when the load began. No icon id, no icon
    // list, or no image for that id leaves the badge hidden.
    if (!goods || goods->iconId <= 0)
        return;
    const auto& icons = QOVAGlobalInstance::sharedInstance()->iconListDataInfo;
    const ui::Image badge = icons ? icons->getImageWithIconId(goods->iconId) : ui::Image();
    if (badge.isNull())
        return;
    platformServiceIcon->setImage(badge);
    platformServiceIcon->setSize(badgeSize(badge.size()));
    platformServiceIcon->setHidden(false);
}

void DailyGoodsView::showCollectState(const QOVAGoodsData& goods)
{
    collectLabel->setText(QString::number(goods.collectCount));
    collectImageView->setImage(ui::Image::named(goods.isCollected ? QStringLiteral("goodsLike.png") : QStringLiteral("goodsDislike.png")));
    collectLabel->setTextColor(goods.isCollected ? kLikedColor : kNotLikedColor);
}

void DailyGoodsView::selectGoods()
{
    // The call goes out only if ui::answering yields a delegate for this op. The goods passed is
    // null once the list has let the record go.
    if (auto d = ui::answering(delegate, QOVASelectDailyGoodsDelegate::Op::DidSelectDailyGoods))
        d->didSelectDailyGoods(goodsInfoData());
}

void DailyGoodsView::collectPressed(ui::Button& button)
{
    const auto goods = goodsInfoData();
    if (!goods)
        return;
    // Card, record and button are all captured weakly, so a reply that comes after any of them is
    // gone touches nothing.
    std::weak_ptr<DailyGoodsView> weak = std::static_pointer_cast<DailyGoodsView>(shared_from_this());
    std::weak_ptr<QOVAGoodsData> weakGoods = goods;
    std::weak_ptr<ui::Button> weakButton = std::static_pointer_cast<ui::Button>(button.shared_from_this());
    GoodsLikeToggle::Observer observer;
    // Redraws the card from the record, while the card still shows it.
    observer.changed = [weak, weakGoods] {
        auto card = weak.lock();
        auto record = weakGoods.lock();
        // The pointer comparison stops a reused card, now showing another record, from being
        // redrawn with this one's state.
        if (card && record && card->goodsInfoData() == record)
            card->showCollectState(*record);
    };
    observer.finished = [weakButton](bool) {
        if (auto b = weakButton.lock())
            b->setUserInteractionEnabled(true);
    };
    // The card is not redrawn here; the heart and count change only through observer.changed. A
    // false return leaves the button enabled and plays no animation.
    if (!GoodsLikeToggle::toggleGoods(goods, std::move(observer)))
        return;
    // Blocks further taps until observer.finished re-enables the button, so one request is in
    // flight per card.
    button.setUserInteractionEnabled(false);
    CommonUtils::imageViewZoom(collectImageView, shared_from_this(), 5);
}

// Row ----------------------------------------------------------------------------------------

DailyGoodsCell::DailyGoodsCell(const QString& reuseIdentifier, std::weak_ptr<QOVASelectDailyGoodsDelegate> delegate)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    // Two cards plus three 10-point gaps fill the screen width. Example: width 375 gives s =
    // floor(172.5) = 172, with cards at x 10 and x 192.
    const double s = std::floor((device::info().screenWidth - 30) / 2);
    leftGoodsView = std::make_shared<DailyGoodsView>(ui::Rect{{10, 0}, {s, s + 55}});
    rightGoodsView = std::make_shared<DailyGoodsView>(ui::Rect{{leftGoodsView->right() + 10, 0}, {s, s + 55}});
    leftGoodsView->delegate = delegate;
    rightGoodsView->delegate = delegate;
    contentView()->addSubview(leftGoodsView);
    contentView()->addSubview(rightGoodsView);
}

void DailyGoodsCell::layoutWithLeft(const std::shared_ptr<QOVAGoodsData>& left, const std::shared_ptr<QOVAGoodsData>& right)
{
    leftGoodsView->layoutWithGoodsInfoData(left);
    rightGoodsView->layoutWithGoodsInfoData(right);
}

double DailyGoodsCell::heightForCell()
{
    // Not floored, so it can exceed the card height by a fraction more than 10. Example: width 375
    // gives 237.5 against a 227-point card.
    return (device::info().screenWidth - 30) / 2 + 65;
}
