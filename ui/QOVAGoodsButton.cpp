#include "ui/QOVAGoodsButton.h"

#include "ui/QOVAImageView.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/delegate.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <algorithm>

namespace {

const ui::Color kPriceColour = ui::Color::rgb255(243, 3, 116);
const ui::Color kGrey155 = ui::Color::rgb255(155, 155, 155);

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Color& colour, double fontSize)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setTextColor(colour);
    l->setFont(ui::Font::systemFont(fontSize));
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

QString price(double value)
{
    return QString::asprintf("￥%g", value);
}

// The width a label's text takes within the label's box.
double textWidth(const ui::Label& l, ui::Size box)
{
    return ui::measureText(l.text(), l.font(), box, l.lineBreakMode()).width;
}

} // namespace

QOVAGoodsButton::QOVAGoodsButton(const ui::Rect& frame)
    : Button(frame)
{
    const double W = frame.size.width, H = frame.size.height, S = device::info().screenWidth;
    setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(237, 237, 237), frame.size),
                       ui::ControlStates::Normal);

    goodsImageView = std::make_shared<QOVAGoodsImageView>(ui::Rect{{5, 5}, {40, 40}});
    addSubview(goodsImageView);

    goodsNameLabel = label({{goodsImageView->right() + 5, 15}, {S - 150, 20}}, ui::Color::rgb255(57, 57, 57), 13);
    addSubview(goodsNameLabel);

    goodsPriceLabel = label({{goodsNameLabel->right() + 10, 15}, {50, 17}}, kPriceColour, 13);
    goodsPriceLabel->setTextAlignment(ui::TextAlignment::Center);
    goodsPriceLabel->setAdjustsFontSizeToFitWidth(true);
    addSubview(goodsPriceLabel);

    goodsOriginPriceLabel = label({{goodsPriceLabel->left(), goodsPriceLabel->bottom()}, {50, 17}}, kGrey155, 12);
    goodsOriginPriceLabel->setTextAlignment(ui::TextAlignment::Center);
    goodsOriginPriceLabel->setAdjustsFontSizeToFitWidth(true);
    addSubview(goodsOriginPriceLabel);

    lineView = std::make_shared<ui::View>(ui::Rect{{0, 9}, {50, 1}});
    lineView->setBackgroundColor(kGrey155);
    goodsOriginPriceLabel->addSubview(lineView);

    rightView = std::make_shared<ui::View>(ui::Rect{{W - 5, 0}, {5, H}});
    rightView->setBackgroundColor(ui::Color::rgb255(255, 121, 168));
    addSubview(rightView);

    // Placed once, from where the button stands in its parent now.
    arrowImageView = std::make_shared<ui::ImageView>(ui::Rect{{frame.maxX() - 35, 25}, {8, 15}});
    arrowImageView->setImage(ui::Image::named(QStringLiteral("arrow_notify@2x.png")));
    arrowImageView->setHidden(true);
    addSubview(arrowImageView);

    activityView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    activityView->sizeToFit();
    activityView->setCenter({W / 2, (H - 2) / 2});
    addSubview(activityView);
}

void QOVAGoodsButton::setIsSuitDetail(bool suitDetail)
{
    isSuitDetail_ = suitDetail;
    if (!suitDetail)
        return;
    setBackgroundImage(CommonUtils::imageFromColor(ui::Color::white(), size()), ui::ControlStates::Normal);
    goodsImageView->setFrame({{5, 5}, {55, 55}});
    const double S = device::info().screenWidth;
    goodsNameLabel->setFrame({{goodsImageView->right() + 10, 15}, {S - 150, 20}});
    rightView->setHidden(true);
    arrowImageView->setHidden(false);
    layer().setBorderColor(ui::Color::rgb255(224, 224, 224));
    layer().setBorderWidth(device::info().scale >= 2 ? 0.5 : 1);
    setClipsToBounds(true);
    layoutPrices();
}

void QOVAGoodsButton::setButtonLayout(const std::shared_ptr<QOVAGoodsData>& goods)
{
    if (!goods) {
        activityView->startAnimating();
        goodsImageView->setImage({});
        goodsNameLabel->setText({});
        goodsPriceLabel->setText({});
        prices_ = Prices::None;
        layoutPrices();
        return;
    }
    activityView->stopAnimating();
    goodsImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->picUrl, 100));
    goodsImageView->setIsFutureGoods(goods->isFutureGoods);

    if (goods->categoryId < 1 || goods->categoryId > 6)
        goodsNameLabel->setText(goods->name);
    else if (!goods->name.isEmpty())
        goodsNameLabel->setText(CommonUtils::getCategoryNameByCategoryId(goods->categoryId) + ':' + goods->name);
    else
        goodsNameLabel->setText(CommonUtils::getCategoryNameByCategoryId(goods->categoryId));

    if (goods->isSoldOut) {
        prices_ = Prices::SoldOut;
        goodsPriceLabel->setText(QStringLiteral("商品已下架"));
        goodsPriceLabel->setTextColor(kGrey155);
    } else if (goods->originalPrice != goods->price) {
        prices_ = Prices::Two;
        goodsPriceLabel->setText(price(goods->price));
        goodsOriginPriceLabel->setText(price(goods->originalPrice));
        goodsPriceLabel->setTextColor(kPriceColour);
    } else {
        prices_ = Prices::One;
        goodsPriceLabel->setText(price(goods->price));
        goodsPriceLabel->setTextColor(kPriceColour);
    }
    layoutPrices();
}

void QOVAGoodsButton::layoutPrices()
{
    // Every frame here follows from the look and the record alone, so that a
    // button given another record (a reused row) shows it as a new one would.
    goodsOriginPriceLabel->setHidden(prices_ != Prices::Two);
    if (prices_ == Prices::Two) {
        const double w = textWidth(*goodsOriginPriceLabel, {50, 17});
        lineView->setFrame({{(50 - w) / 2, lineView->top()}, {w, lineView->height()}});
    }
    const double W = width();
    if (isSuitDetail_) {
        // Under the name, left-aligned: the price as wide as its text, the
        // list price after it; the sold-out note in the name's width.
        const double left = goodsImageView->right() + 10, top = goodsNameLabel->bottom() + 5;
        const double room = prices_ == Prices::SoldOut ? goodsNameLabel->width() : 50;
        const double w = prices_ == Prices::None ? room : textWidth(*goodsPriceLabel, {room, 17});
        goodsPriceLabel->setFrame({{left, top}, {w, 17}});
        goodsOriginPriceLabel->setFrame({{goodsPriceLabel->right(), goodsNameLabel->bottom() + 6.5}, {50, 16}});
        return;
    }
    // Compact: a column right of the name, level with it (two prices stacked
    // in it); the sold-out note, wider than a price, takes the room up to the
    // stripe. Nothing goes under the name: the row is no taller than the
    // picture.
    const double left = goodsNameLabel->right() + 10;
    if (prices_ == Prices::SoldOut) {
        goodsPriceLabel->setFrame({{left, 15}, {std::max(50.0, W - 10 - left), 17}});
        return;
    }
    goodsPriceLabel->setFrame({{left, prices_ == Prices::Two ? 10.0 : 15.0}, {50, 17}});
    goodsOriginPriceLabel->setFrame({{left, goodsPriceLabel->bottom()}, {50, 17}});
}

QOVAGoodsView::QOVAGoodsView(const ui::Rect& frame)
    : View(frame)
{
    const double W = frame.size.width, H = frame.size.height, k = H / 118;
    const ui::Color grey = ui::Color::rgb255(102, 102, 102), teal = ui::Color::rgb255(93, 203, 209);
    setBackgroundColor(ui::Color::white());
    layer().setBorderWidth(0.5);
    layer().setBorderColor(ui::Color::rgb255(204, 204, 204));

    goodsImage = std::make_shared<QOVAImageView>(ui::Rect{{2, 2}, {W - 4, W - 4}});
    goodsImage->setContentMode(ui::ContentMode::ScaleAspectFit);
    goodsImage->setBackgroundColor(ui::Color::white());
    addSubview(goodsImage);

    nameLabel = label({{2 * k, W + 2 * k}, {0.6 * W, 10 * k}}, grey, 17);
    addSubview(nameLabel);
    priceLabel = label({{0.6 * W + 2 * k, W + 2}, {0.4 * W - 4 * k, 10 * k}}, teal, 17);
    priceLabel->setTextAlignment(ui::TextAlignment::Right);
    priceLabel->setAdjustsFontSizeToFitWidth(true);
    addSubview(priceLabel);
    auto sold = label({{2 * k, W + 15 * k}, {0.4 * W, 10 * k}}, grey, 9);
    sold->setText(QStringLiteral("月销:"));
    sold->setAdjustsFontSizeToFitWidth(true);
    addSubview(sold);
    monthSellCount = label({{0.6 * W + 2 * k, W + 15 * k}, {0.4 * W - 4 * k, 10 * k}}, teal, 9);
    monthSellCount->setTextAlignment(ui::TextAlignment::Right);
    monthSellCount->setAdjustsFontSizeToFitWidth(true);
    addSubview(monthSellCount);

    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& r) {
        if (auto tile = std::dynamic_pointer_cast<QOVAGoodsView>(r.view()))
            tile->tapGoodsView();
    }));
}

void QOVAGoodsView::setLayoutWithGoodsdata(const std::shared_ptr<QOVAGoodsData>& goods, int type)
{
    if (type != 0 || !goods)
        return;
    nameLabel->setText(goods->name);
    nameLabel->setFont(ui::Font::systemFont(9));
    goodsImage->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->picUrl, 200));
    priceLabel->setText(CommonUtils::wholeYuanText(goods->price));
    priceLabel->setFont(nameLabel->font());
    monthSellCount->setText(QStringLiteral("%1件").arg(goods->monthlySold));
    goodsData = goods;
}

void QOVAGoodsView::tapGoodsView()
{
    if (auto d = ui::answering(delegate, QOVAGoodsViewDelegate::Op::DidTouchGoodsView))
        d->didTouchGoodsView(goodsData);
}
