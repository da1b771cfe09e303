/*
 * Builds and fills the bar for buying a whole outfit. The constructor lays out the price, the
 * struck-through original price, a round badge (prefix, number and suffix labels) and the amber
 * button. layoutViewWithSuitData sets the texts from the outfit's package discount. With no real
 * discount it collapses to the price alone; otherwise it sizes the price, the strike line and the
 * badge to their text, and layoutBadge splits the description around its digits. The button's
 * action reaches the bar as its superview and calls buySuit.
 */
#include "outfits/detail/BuySuitView.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"

namespace {

const ui::Color kPink = ui::Color::rgb255(255, 121, 168);
const ui::Color kAmber = ui::Color::rgb255(255, 182, 27);
const ui::Color kGrey = ui::Color::rgb255(145, 145, 145);
// This is the badge's side length. The badge's inner labels are this wide, and layoutBadge centres
// text against it.
const double kBadge = 42;

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(font);
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// The width the label's text takes on one line.
double textWidth(const ui::Label& l)
{
    return ui::measureText(l.text(), l.font()).width;
}

bool isDigit(QChar c)
{
    // Only ASCII 0 to 9 count, so full-width digits are treated like any other character.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

BuySuitView::BuySuitView(const ui::Rect& frame)
    : View(frame)
{
    const double W = frame.size.width, H = frame.size.height;
    layer().setBorderWidth(1);
    layer().setBorderColor(kAmber);

    // The price starts 150 wide; a refill with a discount shrinks it to its text.
    priceLabel = label({{9, 12}, {150, 20}}, ui::Font::boldSystemFont(20), kPink);
    priceLabel->setTextAlignment(ui::TextAlignment::Left);
    addSubview(priceLabel);

    originPriceLabel = label({{priceLabel->left() + 2, priceLabel->bottom() + 7}, {150, 14}},
                             ui::Font::boldSystemFont(12), kGrey);
    originPriceLabel->setTextAlignment(ui::TextAlignment::Left);
    addSubview(originPriceLabel);
    // The strike line runs 7 points down the 14-tall label. It is half a point thick on screens of
    // scale 2 or more and one point otherwise. Its x of -1 lets it start one point before the
    // text.
    lineView = std::make_shared<ui::View>(ui::Rect{{-1, 7}, {150, device::info().scale >= 2 ? 0.5 : 1.0}});
    lineView->setBackgroundColor(kGrey);
    originPriceLabel->addSubview(lineView);

    // The badge first sits 5 right of the 150-wide price label; layoutViewWithSuitData later moves
    // it to 8 right of the price text.
    discountBgView = std::make_shared<ui::ImageView>(ui::Rect{{priceLabel->right() + 5, 11}, {kBadge, kBadge}});
    discountBgView->setImage(ui::Image::named(QStringLiteral("dashesCricle@3x.png")));
    addSubview(discountBgView);
    disCountPreLabel = label({{0, 10}, {kBadge, 9}}, ui::Font::systemFont(8), kPink);
    disCountPreLabel->setTextAlignment(ui::TextAlignment::Center);
    discountBgView->addSubview(disCountPreLabel);
    disCountNumView = std::make_shared<ui::View>(ui::Rect{{0, 22}, {kBadge, 11}});
    disCountNumView->setBackgroundColor(ui::Color::clear());
    discountBgView->addSubview(disCountNumView);
    disCountLabel = label({{0, 0}, {kBadge, 10}}, ui::Font::systemFont(9), kPink);
    disCountLabel->setTextAlignment(ui::TextAlignment::Center);
    disCountLabel->setAdjustsFontSizeToFitWidth(true);
    disCountNumView->addSubview(disCountLabel);
    // The suffix starts with no width; layoutBadge sets its width from its text.
    disCountSuffixLabel = label({{0, 1}, {0, 9}}, ui::Font::systemFont(8), kPink);
    disCountNumView->addSubview(disCountSuffixLabel);

    // The button is 100 wide and sits 5 in from the right, top and bottom.
    button = std::make_shared<ui::Button>(ui::Rect{{W - 105, 5}, {100, H - 10}});
    button->setBackgroundImage(CommonUtils::imageFromColor(kAmber, button->size()), ui::ControlStates::Normal);
    button->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->setTitle(QStringLiteral("全套购  "), ui::ControlStates::Normal);
    auto arrow = std::make_shared<ui::ImageView>(ui::Rect{{75, 20}, {8, 15}});
    arrow->setImage(ui::Image::named(QStringLiteral("buySuitArrow@2x.png")));
    arrow->sizeToFit();
    // sizeToFit resizes the arrow to its image and may move it, so the origin is set again
    // afterwards.
    arrow->setOrigin({75, 20});
    button->addSubview(arrow);
    button->addAction(ui::ControlEvent::TouchUpInside, [](ui::Control& c) {
        // The bar is found as the button's direct superview, so the button must stay a direct
        // child of the bar.
        if (auto bar = std::dynamic_pointer_cast<BuySuitView>(c.superview()))
            bar->buySuit();
    });
    addSubview(button);
}

std::shared_ptr<BuySuitView> BuySuitView::withSuitData(const ui::Rect& frame, const std::shared_ptr<QOVASuitData>& suit)
{
    auto bar = std::make_shared<BuySuitView>(frame);
    bar->layoutViewWithSuitData(suit);
    return bar;
}

void BuySuitView::layoutViewWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    if (!suit || !suit->packageDiscountData)
        return;
    const PackageDiscountData& d = *suit->packageDiscountData;
    // suitData is weak, so buySuit sends nothing once the host has let the outfit go.
    suitData = suit;
    button->setTitle(QStringLiteral("%1  ").arg(d.discountTitle), ui::ControlStates::Normal);
    priceLabel->setText(QString::asprintf("￥%.2f", double(d.price)));

    // The check is done in float with a 0.1 margin. A price of 99.95 against an original of 100.00
    // differs by 0.05, so it is shown as having no discount.
    if (float(d.originalPrice - d.price) < 0.1f) {
        // Centred where a 16-point box at top 17 would centre it, yet tall
        // enough for its 20-point figures (a label clips what overhangs).
        priceLabel->setFrame({{12, 15}, {150, 20}});
        originPriceLabel->setHidden(true);
        disCountLabel->setHidden(true);
        discountBgView->setHidden(true);
        return;
    }

    // The price shrinks to its one-line width so the badge can follow right after it.
    priceLabel->setFrame({{priceLabel->left(), 12}, {textWidth(*priceLabel), 20}});
    originPriceLabel->setText(QString::asprintf("￥%.2f", double(d.originalPrice)));
    originPriceLabel->setWidth(textWidth(*originPriceLabel));
    // Two points wider than the text, together with its x of -1, makes the line overhang by one
    // point on each side.
    lineView->setWidth(originPriceLabel->width() + 2);

    // A bar refilled for an outfit without a description must not keep the
    // badge of the outfit it showed before.
    discountBgView->setHidden(d.discountDescription.isEmpty());
    if (!d.discountDescription.isEmpty())
        layoutBadge(d.discountDescription);

    // The badge is placed after the resized price even when it is hidden.
    discountBgView->setLeft(priceLabel->right() + 8);
    originPriceLabel->setHidden(false);
    disCountLabel->setHidden(false);
}

// "8.5折": number "8.5", suffix "折"; "立减20元": prefix "立减", number "20",
// suffix "元". Without digits the whole description is the number.
void BuySuitView::layoutBadge(const QString& description)
{
    qsizetype first = 0, last = description.size();
    while (first < last && !isDigit(description.at(first)))
        ++first;
    // Non-digits are trimmed from both ends, so the number runs from the first digit to the last,
    // keeping whatever lies between them: "A1B2C" gives "1B2".
    while (last > first && !isDigit(description.at(last - 1)))
        --last;
    const QString number = description.mid(first, last - first);

    if (!number.isEmpty()) {
        // No digit comes before the number, so its first occurrence is at the first digit, and the
        // prefix is exactly the leading non-digits.
        const qsizetype at = description.indexOf(number);
        const QString prefix = description.left(at);
        disCountPreLabel->setHidden(prefix.isEmpty());
        disCountPreLabel->setText(prefix);
        // With a prefix, the number row drops to 22, below the prefix label at 10. Without one it
        // sits at 17.
        disCountNumView->setTop(prefix.isEmpty() ? 17 : 22);
        disCountLabel->setText(number);
        disCountSuffixLabel->setText(description.mid(at + number.size()));
    } else {
        // No number to stand under a prefix: the description alone, where a
        // number without prefix would stand.
        disCountPreLabel->setHidden(true);
        disCountPreLabel->setText({});
        disCountNumView->setTop(17);
        disCountLabel->setText(description);
        disCountSuffixLabel->setText({});
    }

    // The number is measured in the 9-point font the badge is laid out for.
    disCountLabel->setFont(ui::Font::systemFont(9));
    const double numberWidth = textWidth(*disCountLabel), suffixWidth = textWidth(*disCountSuffixLabel);
    if (kBadge >= numberWidth + suffixWidth) {
        // Example: a number 22 wide and a suffix 10 wide fit in 42, so the number starts at (42 -
        // 32) / 2 = 5 and the suffix at 27.
        disCountLabel->setFrame({{(kBadge - numberWidth - suffixWidth) / 2, 0}, {numberWidth, 10}});
        disCountSuffixLabel->setFrame({{disCountLabel->right(), 1}, {suffixWidth, 9}});
    } else {
        // Too wide side by side: one label with both, shrunk to the badge.
        disCountLabel->setText(disCountLabel->text() + disCountSuffixLabel->text());
        disCountLabel->setFrame({{0, 0}, {kBadge, 10}});
        disCountSuffixLabel->setText({});
        disCountSuffixLabel->setWidth(0);
    }
}

void BuySuitView::buySuit()
{
    auto d = delegate.lock();
    auto suit = suitData.lock();
    // All three must hold. A gone delegate, a gone outfit or an op the delegate lacks means the
    // tap does nothing.
    if (d && suit && d->implements(BuySuitDelegate::Op::BuyPackage))
        d->buyPackageWithSuitData(suit);
}
