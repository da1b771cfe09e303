/*
 * Builds and fills a table row for one half-price goods item. The constructor places
 * fixed-position subviews inside a white bordered box 310 wide and keeps only weak pointers to
 * them. layoutCellWithGoodsData locks those pointers and sets text, badges, colours and sizes from
 * the record, resetting every state a reused row may carry. heightForCellWithGoodsData has to
 * agree with the box height that layout produces, which grows with the measured recommendation
 * text. Taps on the picture and on the buy button both end in selectGoods.
 */
#include "goods/shopping/HalfPriceCell.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "platform/device/device_info.h"
#include "platform/views/gesture.h"
#include "platform/views/text_measure.h"

#include <cmath>

namespace {

const ui::Color kGrey204 = ui::Color::rgb255(204, 204, 204);
const ui::Color kGrey102 = ui::Color::rgb255(102, 102, 102);
const ui::Color kOnSale = ui::Color::rgb255(255, 102, 102);
const ui::Color kShippingGreen = ui::Color::rgb255(131, 205, 159);
const ui::Color kSalePrice = ui::Color::rgb255(248, 101, 146);
// Box height without a recommendation: the 165-point picture plus 5 points above and below.
constexpr double kContentHeight = 175;
const QString kAdvicePrefix = QStringLiteral("小编推荐：");

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Font& font, const ui::Color& color)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(font);
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// Measured at width 300, the advice label's width, with normal line height. Callers multiply by
// 1.4 to match the spaced text.
double adviceTextHeight(const QString& advice)
{
    return ui::measureText(kAdvicePrefix + advice, ui::Font::systemFont(10), 300).height;
}

// The recommendation: the prefix in a darker grey, the whole text at 1.4
// times the normal line height.
std::shared_ptr<const ui::StyledText> adviceText(const QString& advice)
{
    // Line spacing is added only when the system version number is above 6.9, but both height
    // callers apply the 1.4 factor either way.
    const bool spaced = device::info().systemVersionNumber() > 6.9;
    // Both parts are HTML-escaped, so characters such as < or & in the advice show as text instead
    // of becoming markup.
    const QString html = QStringLiteral("<p style='font-size:10pt;color:#666666;%1'><span style='color:#333333'>%2</span>%3</p>")
                             .arg(spaced ? QStringLiteral("line-height:1.4") : QString(), kAdvicePrefix.toHtmlEscaped(),
                                  advice.toHtmlEscaped());
    return std::make_shared<const ui::StyledText>(html);
}

} // namespace

HalfPriceCell::HalfPriceCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());

    auto box = std::make_shared<ui::View>(ui::Rect{{5, 8}, {310, kContentHeight}});
    box->setBackgroundColor(ui::Color::white());
    box->layer().setBorderWidth(0.5);
    box->layer().setBorderColor(ui::Color::rgb255(204, 204, 204, 0.7));
    contentView()->addSubview(box);
    goodsContentBkg = box;

    auto picture = std::make_shared<QOVAImageView>(ui::Rect{{5, 5}, {165, 165}});
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setBackgroundColor(ui::Color::white());
    picture->setUserInteractionEnabled(true);
    picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { selectGoods(); }));
    box->addSubview(picture);
    goodsImage = picture;

    auto name = label({{185, 8}, {115, 65}}, ui::Font::systemFont(13), ui::Color::rgb255(51, 51, 51));
    name->setNumberOfLines(2);
    name->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    box->addSubview(name);
    goodsNameLabel = name;

    auto price = label({{183, 76}, {110, 24}}, ui::Font::boldSystemFont(22), kSalePrice);
    price->setAdjustsFontSizeToFitWidth(true);
    box->addSubview(price);
    priceLabel = price;

    // The discount label starts at the triangle's right edge (247) and the shipping label at the
    // discount's right edge (275), so the three read as one badge.
    auto triangle = std::make_shared<TriangleView>(ui::Rect{{242, 64}, {5, 5}});
    triangle->setBackgroundColor(ui::Color::clear());
    box->addSubview(triangle);
    triangleView = triangle;

    auto discount = label({{triangle->right(), 56}, {28, 16}}, ui::Font::systemFont(11), ui::Color::white());
    discount->setTextAlignment(ui::TextAlignment::Center);
    discount->setClipsToBounds(true);
    box->addSubview(discount);
    disCountLabel = discount;

    auto free = label({{discount->right(), 56}, {28, 16}}, ui::Font::systemFont(11), ui::Color::white());
    free->setTextAlignment(ui::TextAlignment::Center);
    free->setText(QStringLiteral("包邮"));
    free->setClipsToBounds(true);
    box->addSubview(free);
    shippingFreeLabel = free;

    // Width 0 until layout measures the old price. The strike line at y 7 runs through the middle
    // of the 14-point label and gets the same width.
    auto before = label({{185, 101}, {0, 14}}, ui::Font::systemFont(12), kGrey102);
    before->setTextAlignment(ui::TextAlignment::Center);
    auto strike = std::make_shared<ui::View>(ui::Rect{{0, 7}, {0, 0.5}});
    strike->setBackgroundColor(kGrey102);
    before->addSubview(strike);
    box->addSubview(before);
    originalPriceLabel = before;
    originalPriceLine = strike;

    // Sits at x 240 (box width 310 − 70), on the old price's line.
    auto modify = label({{box->width() - 70, before->top()}, {60, 14}}, ui::Font::systemFont(9), ui::Color::white());
    modify->setBackgroundColor(kShippingGreen);
    modify->setTextAlignment(ui::TextAlignment::Center);
    modify->setText(QStringLiteral("拍后自动改价"));
    modify->setHidden(true);
    box->addSubview(modify);
    isModifyPriceAtOrderLabel = modify;

    auto buy = std::make_shared<ui::Button>(ui::Rect{{185, 117}, {92, 32}});
    buy->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    buy->titleLabel()->setFont(ui::Font::systemFont(14));
    buy->setBackgroundImage(ui::Image::named(QStringLiteral("halfPriceDetail@2x.png")), ui::ControlStates::Normal);
    buy->setClipsToBounds(true);
    buy->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { selectGoods(); });
    box->addSubview(buy);
    buyGoodsButton = buy;

    auto count = label({{185, 159}, {120, 10}}, ui::Font::systemFont(9), ui::Color::rgb255(153, 153, 153));
    box->addSubview(count);
    countLabel = count;

    // Sits just under the 175-point content with zero height; layout sizes and shows it only for
    // goods with a recommendation.
    auto adviceBox = std::make_shared<ui::View>(ui::Rect{{0, kContentHeight}, {310, 0}});
    adviceBox->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    adviceBox->setHidden(true);
    box->addSubview(adviceBox);
    adviceBkg = adviceBox;
    auto advice = std::make_shared<QOVARichTextLabel>(ui::Rect{{5, 5}, {300, 30}});
    advice->font = ui::Font::systemFont(10);
    advice->setBackgroundColor(ui::Color::clear());
    adviceBox->addSubview(advice);
    adviceLabel = advice;
}

std::shared_ptr<HalfPriceCell> HalfPriceCell::create(const QString& reuseIdentifier)
{
    return std::make_shared<HalfPriceCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
}

QString HalfPriceCell::priceText(float price)
{
    // Cents come from the truncated thousandths, so float error below a tenth of a cent is
    // dropped. Example: 59.9 gives q 59900 and cents 90, then "￥59.9"; 59.0 gives cents 0 and
    // whole yuan; 120.5 gives q 120500, which passes 100010 and falls to whole yuan.
    const qint64 q = qint64(double(price) * 1000);
    const qint64 cents = (q / 10) % 100;
    if (cents != 0 && q < 100010)
        return QStringLiteral("￥") + QString::asprintf("%.1f", std::round(double(price) * 10) / 10);
    return CommonUtils::wholeYuanText(price);
}

QString HalfPriceCell::discountText(float price, float originalPrice)
{
    // Without a price before the discount there is nothing to compare with
    // (the record lifts it to the sale price, so only both at 0 get here).
    if (!(originalPrice > 0))
        return {};
    // The ratio is truncated, not rounded. Example: 29.9 against 59.9 gives 49.9, then d 49 and
    // "4.9折"; 50 against 100 gives "5折". An equal price gives 100, which passes 99 and returns
    // empty.
    const double ratio = double(price) / double(originalPrice) * 100;
    // Catches a NaN or infinite sale price and a negative one.
    if (!std::isfinite(ratio) || ratio < 0)
        return {};
    const int d = int(ratio);
    if (d > 99)
        return {};
    if (d % 10 != 0)
        return QStringLiteral("%1.%2折").arg(d / 10).arg(d % 10);
    return QStringLiteral("%1折").arg(d / 10);
}

double HalfPriceCell::heightForCellWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    // 190 is the 8-point top offset, the 175-point box and a 7-point gap.
    if (!goods || goods->advice.isEmpty())
        return 190;
    // Mirrors layout: advice height × 1.4, plus 14 for the advice box, 175 for the content and 8
    // on top, leaves the same 7-point gap. Example: a 14-point text gives 19.6 + 204 = 223.6.
    return adviceTextHeight(goods->advice) * 1.4 + 189 + 15;
}

void HalfPriceCell::layoutCellWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    // A null record leaves every view, and the previous goodsData, as they were.
    if (!goods)
        return;
    goodsData = goods;
    goodsImage.lock()->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->picUrl, 400));
    auto name = goodsNameLabel.lock();
    name->setText(goods->name);
    // Fits at most 50 points of height, so long names stop at what the label's two lines can show.
    name->setHeight(ui::measureText(goods->name, name->font(), {110, 50}, ui::LineBreakMode::TruncateTail).height);

    auto box = goodsContentBkg.lock();
    auto adviceBox = adviceBkg.lock();
    if (!goods->advice.isEmpty()) {
        auto advice = adviceLabel.lock();
        advice->setWithAttributedString(adviceText(goods->advice), kAdvicePrefix + goods->advice);
        advice->setHeight(adviceTextHeight(goods->advice) * 1.4);
        adviceBox->setHidden(false);
        adviceBox->setHeight(advice->height() + 14);
        box->setHeight(adviceBox->height() + kContentHeight);
    } else {
        adviceBox->setHidden(true);
        box->setHeight(kContentHeight);
    }
    auto modify = isModifyPriceAtOrderLabel.lock();
    // Set from the record here, but hidden again below when the goods can no longer be bought.
    modify->setHidden(!goods->isModifyPriceAtOrder);

    auto price = priceLabel.lock();
    price->setText(priceText(goods->price));

    auto triangle = triangleView.lock();
    auto discount = disCountLabel.lock();
    auto before = originalPriceLabel.lock();
    auto free = shippingFreeLabel.lock();
    const QString off = discountText(goods->price, goods->originalPrice);
    const bool badge = !off.isEmpty();
    // All four badge views share one visibility: without discount text there is no badge, no old
    // price and no shipping label.
    for (const std::shared_ptr<ui::View>& v : {std::shared_ptr<ui::View>(triangle), std::shared_ptr<ui::View>(discount),
                                               std::shared_ptr<ui::View>(before), std::shared_ptr<ui::View>(free)})
        v->setHidden(!badge);
    if (badge) {
        discount->setText(off);
        before->setText(priceText(goods->originalPrice));
        // The old price label fits its text up to 60 points, and the strike line follows so it
        // never runs past the text.
        before->setWidth(ui::measureText(before->text(), before->font(), {60, 10}, ui::LineBreakMode::Clip).width);
        originalPriceLine.lock()->setWidth(before->width());
        discount->layer().setCornerRadius(2);
        // With free shipping the discount rounds only its left corners and the shipping label only
        // its right, so the pair forms one rounded shape. Without it the discount rounds all four
        // corners and the shipping label hides.
        if (goods->isShippingFree) {
            discount->layer().setMaskedCorners(ui::Layer::TopLeft | ui::Layer::BottomLeft);
            free->layer().setCornerRadius(2);
            free->layer().setMaskedCorners(ui::Layer::TopRight | ui::Layer::BottomRight);
        } else {
            discount->layer().setMaskedCorners(ui::Layer::AllCorners);
            free->setHidden(true);
        }
    }

    auto buy = buyGoodsButton.lock();
    // Any non-zero status greys the badges and price and disables the button. Status 1 shows the
    // sold-out title; every other value shows the ended title.
    if (goods->goodsBuyStatus != 0) {
        modify->setHidden(true);
        discount->setBackgroundColor(kGrey204);
        triangle->setTriangleColor(kGrey204);
        free->setBackgroundColor(kGrey204);
        price->setTextColor(kGrey102);
        buy->setUserInteractionEnabled(false);
        buy->setBackgroundImage(ui::Image::fromColor(kGrey204, buy->size()), ui::ControlStates::Normal);
        buy->setTitle(goods->goodsBuyStatus == 1 ? QStringLiteral("已抢光") : QStringLiteral("结束啦"), ui::ControlStates::Normal);
        buy->layer().setCornerRadius(2);
    } else {
        discount->setBackgroundColor(kOnSale);
        triangle->setTriangleColor(kOnSale);
        free->setBackgroundColor(kShippingGreen);
        price->setTextColor(kSalePrice);
        buy->setTitle(QString(), ui::ControlStates::Normal);
        buy->setUserInteractionEnabled(true);
        buy->setBackgroundImage(ui::Image::named(QStringLiteral("halfPriceDetail@2x.png")), ui::ControlStates::Normal);
        buy->layer().setCornerRadius(0);
    }
    // The wish count comes from collectCount and the sales count from monthlySold.
    countLabel.lock()->setText(QStringLiteral("想买%1人   月销%2件").arg(goods->collectCount).arg(goods->monthlySold));
}

void HalfPriceCell::selectGoods()
{
    // Picture taps stay active when the buy button is disabled, so an ended goods item can still
    // be selected through its picture.
    if (!goodsData)
        return;
    if (auto d = delegate.lock(); d && d->implements(QOVASelectGoodsDelegate::Op::SelectGoods))
        d->selectGoodsWithGoodsData(goodsData);
}
