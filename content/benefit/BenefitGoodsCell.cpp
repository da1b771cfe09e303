// The benefit theme's goods row: card layout, price texts and the row height.

#include "content/benefit/BenefitGoodsCell.h"

#include "content/themes/ThemeMetrics.h"

#include "ui/QOVAImageView.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/QOVASmallWidgets.h"

#include "core/CommonUtils.h"
#include "core/QOVAExpressData.h"
#include "platform/views/button.h"
#include "platform/views/delegate.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

#include <cmath>

namespace {

const ui::Color kBenefitGreyLine = ui::Color::rgb255(204, 204, 204);
const ui::Color kBenefitSoldOut = ui::Color::rgb255(187, 187, 187);

std::shared_ptr<QOVAImageView> framedPicture()
{
    auto picture = std::make_shared<QOVAImageView>();
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setBackgroundColor(ui::Color::white());
    picture->layer().setBorderWidth(themes::hairline());
    picture->layer().setBorderColor(kBenefitGreyLine);
    return picture;
}

// The measured width is capped at maxWidth, so a long price cannot push the labels that follow
// past their room.
double textWidth(const QString& text, const ui::Font& font, double maxWidth, double maxHeight)
{
    return std::min(maxWidth, ui::measureText(text, font, ui::Size{maxWidth, maxHeight}, ui::LineBreakMode::WordWrap).width);
}

} // namespace

double BenefitGoodsCell::rowScale()
{
    // Every scaled size in the row uses this one factor, so the height functions and the
    // constructor's frames match.
    return themes::scaleFor(266, 54);
}

QString BenefitGoodsCell::priceText(double amount)
{
    // v is the amount in thousandths, truncated, and (v/10)%100 holds its cents. For 12.5, v =
    // 12500 and the cents are 50, so the text is "￥12.5". For 12.0 the cents are 0, and for 150.5
    // v is over 100010, so both go to wholeYuanText.
    const qint64 v = qint64(amount * 1000);
    if ((v / 10) % 100 != 0 && v < 100010)
        return QString::asprintf("￥%.1f", std::round(amount * 10) / 10);
    return CommonUtils::wholeYuanText(amount);
}

double BenefitGoodsCell::nameHeight(const BenefitGoodsData& goods)
{
    // The width matches goodsNameLabel's frame, so the measured height fits the label laid out in
    // the cell.
    return themes::textHeight(goods.name, 13, 108 * rowScale() + 12);
}

double BenefitGoodsCell::outfitHeight(const BenefitGoodsData& goods)
{
    // The outfit picture is 146·r wide and keeps the outfit image's aspect ratio.
    return 146 * rowScale() * goods.suitImageHeight() / goods.suitImageWidth();
}

double BenefitGoodsCell::heightForCellWithGoodsData(const BenefitGoodsData& goods)
{
    // The first term equals the outfit picture's height in the layout, since 119·r + 20 = 139·r.
    // The 87 is the 10 above and below that picture, the 57-high price strip, the card's top
    // offset of 5, and 5 left below the card.
    return std::max(outfitHeight(goods), nameHeight(goods) + 139 * rowScale()) + 87;
}

BenefitGoodsCell::BenefitGoodsCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double w = themes::screenWidth(), r = rowScale();

    // Heights of 0 here are filled in by layoutCellWithGoodsData for each item. The tap on the
    // card, like the detail button, opens the goods.
    containView = std::make_shared<ui::View>(ui::Rect{{10, 5}, {w - 20, 0}});
    containView->setBackgroundColor(ui::Color::white());
    containView->layer().setBorderWidth(themes::hairline());
    containView->layer().setBorderColor(kBenefitGreyLine);
    containView->setUserInteractionEnabled(true);
    auto* cell = this;
    containView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([cell](ui::GestureRecognizer&) {
        cell->goGoodsDetail();
    }));
    contentView()->addSubview(containView);

    imageContainView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w - 20, 0}});
    containView->addSubview(imageContainView);

    goodsNameLabel = std::make_shared<ui::Label>(ui::Rect{{13, 10}, {108 * r + 12, 0}});
    goodsNameLabel->setFont(ui::Font::systemFont(13));
    goodsNameLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
    goodsNameLabel->setTextAlignment(ui::TextAlignment::Right);
    goodsNameLabel->setNumberOfLines(0);
    imageContainView->addSubview(goodsNameLabel);

    goodsImage = framedPicture();
    // Only the goods picture's height is fixed; layout moves its top so its bottom lines up with
    // the outfit picture's bottom.
    goodsImage->setFrame({{25, 0}, {108 * r, 119 * r}});
    imageContainView->addSubview(goodsImage);

    suitImage = framedPicture();
    suitImage->setFrame({{120 * r + 25, 10}, {146 * r, 0}});
    imageContainView->addSubview(suitImage);

    // The tip's right edge, w − 73 + 53, equals the card width of w − 20, so it sits against the
    // card's right edge.
    tipLabel = std::make_shared<ui::Label>(ui::Rect{{w - 73, 0}, {53, 20.5}});
    tipLabel->setText(QStringLiteral("搭配展示"));
    tipLabel->setFont(ui::Font::systemFont(10));
    tipLabel->setTextColor(ui::Color::white());
    tipLabel->setTextAlignment(ui::TextAlignment::Center);
    tipLabel->setBackgroundColor(ui::Color::black().withAlpha(0.7));
    imageContainView->addSubview(tipLabel);

    priceContainView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w - 20, 57}});
    containView->addSubview(priceContainView);
    auto rule = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w - 20, themes::hairline()}});
    rule->setBackgroundColor(kBenefitGreyLine);
    priceContainView->addSubview(rule);

    priceLabel = std::make_shared<ui::Label>(ui::Rect{{10, 20}, {0, 20}});
    priceLabel->setFont(ui::Font::systemFont(19));
    priceLabel->setBackgroundColor(ui::Color::clear());
    priceContainView->addSubview(priceLabel);

    disCountLabel = std::make_shared<ui::Label>(ui::Rect{{0, 12}, {30, 16}});
    disCountLabel->setFont(ui::Font::systemFont(10));
    disCountLabel->setTextColor(ui::Color::white());
    disCountLabel->setTextAlignment(ui::TextAlignment::Center);
    disCountLabel->layer().setCornerRadius(2);
    disCountLabel->setClipsToBounds(true);
    priceContainView->addSubview(disCountLabel);

    triangleView = std::make_shared<TriangleView>(ui::Rect{{0, 20}, {4, 4}});
    priceContainView->addSubview(triangleView);

    originPriceLabel = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {0, 10}});
    originPriceLabel->setFont(ui::Font::systemFont(9));
    priceContainView->addSubview(originPriceLabel);
    // At y = 6 inside a label 10 high, this line strikes through the original price. Its width is
    // set to the label's width for each item.
    originPriceLine = std::make_shared<ui::View>(ui::Rect{{0, 6}, {0, themes::hairline()}});
    originPriceLabel->addSubview(originPriceLine);

    detailButton = std::make_shared<ui::Button>(ui::Rect{{w - 110, 12}, {81, 31}});
    detailButton->titleLabel()->setFont(ui::Font::systemFont(14));
    detailButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    detailButton->layer().setCornerRadius(3);
    detailButton->setClipsToBounds(true);
    detailButton->addAction(ui::ControlEvent::TouchUpInside, [cell](ui::Control&) { cell->goGoodsDetail(); }, this);
    priceContainView->addSubview(detailButton);
}

void BenefitGoodsCell::layoutCellWithGoodsData(const std::shared_ptr<BenefitGoodsData>& goods)
{
    goodsData = goods;
    // A null item is stored but leaves the previous item's layout on screen, and goGoodsDetail
    // then ignores taps.
    if (!goods)
        return;
    const double r = rowScale();
    goodsNameLabel->setText(goods->name);
    const double nameH = nameHeight(*goods);
    goodsNameLabel->setHeight(nameH);

    // The outfit picture is at least as tall as the name plus the goods picture and 20, so the
    // left column always fits beside it.
    suitImage->setHeight(std::max(outfitHeight(*goods), nameH + 119 * r + 20));
    suitImage->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->suitImage, 300));
    goodsImage->setTop(suitImage->bottom() - goodsImage->height());
    goodsImage->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->picUrl));
    // The tip sits 17 above the goods picture's bottom line.
    tipLabel->setTop(goodsImage->bottom() - 17 - tipLabel->height());
    imageContainView->setHeight(goodsImage->bottom() + 10);
    priceContainView->setTop(imageContainView->bottom());
    // The card ends at the price strip's bottom, which heightForCellWithGoodsData expects.
    containView->setHeight(priceContainView->bottom());

    priceLabel->setText(priceText(goods->price));
    priceLabel->setWidth(textWidth(priceLabel->text(), priceLabel->font(), 140, 20));

    const bool soldOut = goods->isSoldOut;
    const ui::Color badgeColour = soldOut ? kBenefitSoldOut : ui::Color::rgb255(255, 102, 102);
    const QString discount = CommonUtils::discountWithOriginalPrice(goods->originalPrice, goods->price);
    // An empty discount text hides the badge, its triangle and the original price together.
    const bool showsDiscount = !discount.isEmpty();
    disCountLabel->setHidden(!showsDiscount);
    triangleView->setHidden(!showsDiscount);
    originPriceLabel->setHidden(!showsDiscount);
    if (showsDiscount) {
        disCountLabel->setText(discount);
        originPriceLabel->setText(priceText(goods->originalPrice));
        originPriceLabel->setWidth(textWidth(originPriceLabel->text(), originPriceLabel->font(), 60, 10) + 2);
        originPriceLine->setWidth(originPriceLabel->width());
        // The badge starts 10 after the measured price, its triangle touches its left edge, and
        // the original price sits 6 below it.
        disCountLabel->setLeft(priceLabel->right() + 10);
        triangleView->setLeft(disCountLabel->left() - triangleView->width());
        originPriceLabel->setLeft(disCountLabel->left());
        originPriceLabel->setTop(disCountLabel->bottom() + 6);
    }

    priceLabel->setTextColor(soldOut ? kBenefitSoldOut : ui::Color::rgb255(248, 101, 146));
    originPriceLabel->setTextColor(soldOut ? kBenefitSoldOut : ui::Color::rgb255(102, 102, 102));
    originPriceLine->setBackgroundColor(soldOut ? kBenefitSoldOut : ui::Color::rgb255(140, 140, 140));
    disCountLabel->setBackgroundColor(badgeColour);
    triangleView->setTriangleColor(badgeColour);
    detailButton->setTitle(soldOut ? QStringLiteral("已抢光") : QStringLiteral("宝贝详情"), ui::ControlStates::Normal);
    detailButton->setBackgroundImage(
        CommonUtils::imageFromColor(soldOut ? ui::Color::rgb255(186, 187, 187) : ui::Color::rgb255(255, 135, 0),
                                    detailButton->frame().size),
        ui::ControlStates::Normal);
    // A sold-out button lets its touches through to the card, which still opens the goods.
    detailButton->setUserInteractionEnabled(!soldOut);
}

void BenefitGoodsCell::goGoodsDetail()
{
    if (!goodsData)
        return;
    // The item is sent only if the delegate answers the SelectGoods op.
    if (auto d = ui::answering(delegate, QOVASelectGoodsDelegate::Op::SelectGoods))
        d->selectGoodsWithGoodsData(goodsData);
}
