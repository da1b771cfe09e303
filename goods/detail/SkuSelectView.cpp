/*
 * Builds a sheet for choosing one SKU of a goods and a quantity: picture, name and price, a
 * minus/count/plus stepper, and flowed rows of colour and size buttons drawn from the goods' SKU
 * data. initWithOriginY constructs the view, builds its subviews and then sets the starting
 * enabled states, in that order. Choosing a colour or size disables the other axis's buttons that
 * have no stock in combination with it. Once both are chosen, showSkuRemainCount finds the SKU,
 * shows its stock, lowers the count if needed and records buySkuId. Selection, count and SKU
 * changes reach the delegate when it answers the matching op.
 */
#include "goods/detail/SkuSelectView.h"

#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsInfoData.h"
#include "platform/device/device_info.h"
#include "platform/views/delegate.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"
#include "ui/QOVAImageView.h"

#include <cmath>

namespace {

const ui::Color kSheetLine = ui::Color::rgb255(237, 237, 237);
const ui::Color kSheetGround = ui::Color::rgb255(250, 250, 250);
const ui::Color kSheetPrice = ui::Color::rgb255(248, 101, 146);
// The face colour of a chosen, highlighted or pressed option button.
const ui::Color kChosen = ui::Color::rgb255(109, 217, 216);
const ui::Color kButtonTitle = ui::Color::rgb255(102, 102, 102);
const ui::Color kDisabledFace = ui::Color::rgb255(247, 247, 247);
const ui::Color kDisabledTitle = ui::Color::rgb255(153, 153, 153);
const double kButtonHeight = 30;
// One button height plus a 10-point gap: the vertical pitch of flowed option rows.
const double kRowStep = 40;

std::shared_ptr<ui::Label> sheetLabel(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(font);
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

ui::Image sheetFace(const ui::Color& colour)
{
    // A small solid-colour image, so that each control state can be given its own button face.
    return ui::Image::fromColor(colour, {4, 4});
}

// A stepper stepperBox: 30 × 30 with a hairline border.
void stepperBox(ui::View& view)
{
    // Only the border is set here; the caller gives the frame. The same border also outlines the
    // count label and the choice panel.
    view.layer().setBorderWidth(1);
    view.layer().setBorderColor(kSheetLine);
}

} // namespace

std::shared_ptr<SkuSelectButton> SkuSelectButton::buttonWithTitle(const QString& title)
{
    const ui::Font font = ui::Font::systemFont(13);
    // The width is the title's measured width capped at 270, plus 20 padding. A title measuring 52
    // gives a 72-wide button; one measuring 300 gives 290.
    const double width = std::min(ui::measureText(title, font, 270, 1).width, 270.0) + 20;
    auto b = std::make_shared<SkuSelectButton>(ui::Rect{{0, 0}, {width, kButtonHeight}});
    b->titleLabel()->setFont(font);
    b->setTitle(title, ui::ControlStates::Normal);
    b->layer().setCornerRadius(2);
    b->layer().setMasksToBounds(true);
    b->layer().setBorderWidth(1);
    b->layer().setBorderColor(kSheetLine);
    b->setAdjustsImageWhenHighlighted(false);
    b->setAdjustsImageWhenDisabled(false);
    b->setBackgroundImage(sheetFace(ui::Color::white()), ui::ControlStates::Normal);
    b->setTitleColor(kButtonTitle, ui::ControlStates::Normal);
    // Selected together with Disabled keeps the chosen face, so a lone option auto-chosen without
    // stock still looks chosen.
    for (ui::ControlState state : {ui::ControlStates::Selected, ui::ControlStates::Highlighted,
                                   ui::ControlStates::Selected | ui::ControlStates::Highlighted,
                                   ui::ControlStates::Selected | ui::ControlStates::Disabled}) {
        b->setBackgroundImage(sheetFace(kChosen), state);
        b->setTitleColor(ui::Color::white(), state);
    }
    b->setBackgroundImage(sheetFace(kDisabledFace), ui::ControlStates::Disabled);
    b->setTitleColor(kDisabledTitle, ui::ControlStates::Disabled);
    return b;
}

// The height of 300 is replaced by build. A null goods is replaced by an empty QOVAGoodsInfoData
// so that build and the stock checks can dereference goodsInfoData.
SkuSelectView::SkuSelectView(double y, const std::shared_ptr<QOVAGoodsInfoData>& goods, bool isInGoodsView)
    : View(ui::Rect{{0, y}, {device::info().screenWidth, 300}})
    , goodsInfoData(goods ? goods : std::make_shared<QOVAGoodsInfoData>())
    , isInGoodsView_(isInGoodsView)
{
    setBackgroundColor(ui::Color::white());
}

std::shared_ptr<SkuSelectView> SkuSelectView::initWithOriginY(double y, const std::shared_ptr<QOVAGoodsInfoData>& goods,
                                                              bool isInGoodsView)
{
    // build calls shared_from_this, so it can only run after the shared_ptr owns the view, not
    // inside the constructor. initFirstDisplay must follow build because it reads the option
    // buttons.
    auto view = std::make_shared<SkuSelectView>(y, goods, isInGoodsView);
    view->build();
    view->initFirstDisplay();
    return view;
}

std::shared_ptr<SkuSelectView> SkuSelectView::initWithOriginY(double y, const std::shared_ptr<QOVAGoodsInfoData>& goods)
{
    // This overload gives the sheet form, which has the select toggle.
    return initWithOriginY(y, goods, false);
}

void SkuSelectView::build()
{
    const double W = width();
    const QOVAGoodsInfoData& goods = *goodsInfoData;
    std::weak_ptr<SkuSelectView> weak = std::static_pointer_cast<SkuSelectView>(shared_from_this());

    // Only outside the goods view does the row get a select toggle. The toggle starts selected and
    // shifts the picture 30 points to the right.
    if (!isInGoodsView_) {
        selectButton = std::make_shared<ui::Button>(ui::Rect{{0, 15}, {40, 55}});
        selectButton->setImage(ui::Image::named(QStringLiteral("payNormal.png")), ui::ControlStates::Normal);
        selectButton->setImage(ui::Image::named(QStringLiteral("paySelect.png")), ui::ControlStates::Selected);
        selectButton->setSelected(true);
        selectButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->selectGoods();
        });
        addSubview(selectButton);
    }

    goodsImageView = std::make_shared<QOVAGoodsImageView>(ui::Rect{{isInGoodsView_ ? 10.0 : 40.0, 15}, {55, 55}});
    goodsImageView->setIsFutureGoods(goods.isFutureGoods);
    goodsImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods.picUrl));
    addSubview(goodsImageView);

    // Name, price and stock text start 12 points right of the picture, wherever the picture sits.
    const double textLeft = goodsImageView->right() + 12;
    goodsNameLabel = sheetLabel({{textLeft, 17}, {W - 95, 13}}, ui::Font::boldSystemFont(13), ui::Color::black());
    goodsNameLabel->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    goodsNameLabel->setText(goods.name);
    addSubview(goodsNameLabel);

    priceLabel = sheetLabel({{textLeft, 49}, {60, 24}}, ui::Font::boldSystemFont(22), kSheetPrice);
    priceLabel->setAdjustsFontSizeToFitWidth(true);
    // The price is rounded to cents before formatting, so 19.9 shows as ￥19.90.
    priceLabel->setText(QString::asprintf("￥%.2f", std::round(double(goods.price) * 100) / 100));
    addSubview(priceLabel);

    // The stock text sits right of the price and stays hidden until both a colour and a size are
    // chosen.
    skuCountLabel = sheetLabel({{priceLabel->right() + 2, priceLabel->top() + 10}, {55, 12}}, ui::Font::systemFont(10),
                          ui::Color::darkGray());
    skuCountLabel->setAdjustsFontSizeToFitWidth(true);
    skuCountLabel->setHidden(true);
    addSubview(skuCountLabel);

    // The stepper: three boxes overlapping by their border.
    auto stepperButton = [&](const QString& sign, double left) {
        // Each stepper box is 30 × 30 at y 41.
        auto b = std::make_shared<ui::Button>(ui::Rect{{left, 41}, {30, 30}});
        stepperBox(*b);
        b->titleLabel()->setFont(ui::Font::boldSystemFont(18));
        b->setTitle(sign, ui::ControlStates::Normal);
        b->setTitleColor(ui::Color::darkGray(), ui::ControlStates::Normal);
        b->setAdjustsImageWhenHighlighted(false);
        addSubview(b);
        return b;
    };
    // The boxes overlap by 1 point so adjacent borders merge. On a 375-point view the minus spans
    // 275–305, the count 304–334 and the plus 333–363.
    subButton = stepperButton(QStringLiteral("－"), W - 100);
    // The minus starts grey because the count starts at 1.
    setFace(*subButton, true);
    subButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->subButtonPressed();
    });
    selectCountLabel = sheetLabel({{subButton->right() - 1, 41}, {30, 30}}, ui::Font::boldSystemFont(12), ui::Color::darkGray());
    selectCountLabel->setBackgroundColor(kSheetGround);
    selectCountLabel->setTextAlignment(ui::TextAlignment::Center);
    stepperBox(*selectCountLabel);
    selectCountLabel->setText(QStringLiteral("1"));
    addSubview(selectCountLabel);
    addButton = stepperButton(QStringLiteral("＋"), selectCountLabel->right() - 1);
    setFace(*addButton, false);
    addButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->addButtonPressed();
    });

    // The panel extends 1 point past each side so its side borders fall outside the view, leaving
    // only top and bottom lines. It starts 15 points below the picture.
    choicePanel = std::make_shared<ui::View>(ui::Rect{{-1, goodsImageView->bottom() + 15}, {W + 2, 100}});
    choicePanel->setBackgroundColor(kSheetGround);
    stepperBox(*choicePanel);
    addSubview(choicePanel);

    auto colourLabel = sheetLabel({{10, 13}, {60, 12}}, ui::Font::systemFont(12), ui::Color::black());
    colourLabel->setText(QStringLiteral("款式颜色："));
    choicePanel->addSubview(colourLabel);
    // The returned top of the last colour row is overwritten by the size call below; only the last
    // call's value sets the panel height.
    double lastBottom = flowButtons(colorButtonsArray, goods.skuColorsArray, colourLabel->bottom() + 5, true);
    // A lone colour is moved up beside its label instead of taking a row of its own.
    if (colorButtonsArray.size() == 1)
        colorButtonsArray.first()->setOrigin({colourLabel->right(), colourLabel->top() - 6});
    // Without colours this is 0, so the max below places the size label 15 points under the colour
    // label.
    const double colourBottom = colorButtonsArray.isEmpty() ? 0 : colorButtonsArray.last()->bottom() + 10;

    auto sizeLabel = sheetLabel({{10, std::max(colourBottom, colourLabel->bottom() + 15)}, {45, 12}}, ui::Font::systemFont(12),
                           ui::Color::black());
    sizeLabel->setText(QStringLiteral("尺码："));
    choicePanel->addSubview(sizeLabel);
    // lastBottom now holds the top of the last size row. With no sizes, it is the row top just
    // under the size label.
    lastBottom = flowButtons(sizeButtonsArray, goods.skuSizesArray, sizeLabel->bottom() + 5, false);

    // A greyed colour or size takes no tap itself; the tap falls through to
    // the panel, which says why it cannot be chosen.
    choicePanel->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
        auto self = weak.lock();
        if (!self)
            return;
        // The option buttons are the panel's subviews, so their frames and the tap point share the
        // panel's coordinates.
        const ui::Point at = tap.locationInView(self->choicePanel.get());
        for (const auto* buttons : {&self->colorButtonsArray, &self->sizeButtonsArray}) {
            for (const auto& b : *buttons) {
                // Only a disabled option shows the tip; a tap anywhere else on the panel does
                // nothing.
                if (!b->isEnabled() && b->frame().contains(at)) {
                    CommonUtils::popTipWithMessage(QStringLiteral("商品库存不足哦"));
                    return;
                }
            }
        }
    }));

    // The last row's top plus 40 leaves 10 points under its 30-high buttons. The whole view then
    // ends where the panel ends.
    choicePanel->setHeight(lastBottom + kRowStep);
    setHeight(choicePanel->bottom());
}

double SkuSelectView::flowButtons(QList<std::shared_ptr<SkuSelectButton>>& buttons, const QStringList& titles,
                                  double top, bool colours)
{
    // Lays buttons out left to right from x 10 with 10-point gaps. A button wraps to a new row
    // kRowStep lower when it plus a 10-point right margin would pass the view width. Each button's
    // tag is its title index, which the tap handlers store as colorIndex or sizeIndex.
    const double W = width();
    std::weak_ptr<SkuSelectView> weak = std::static_pointer_cast<SkuSelectView>(shared_from_this());
    double rowTop = top;
    std::shared_ptr<SkuSelectButton> previous;
    for (int i = 0; i < titles.size(); ++i) {
        auto b = SkuSelectButton::buttonWithTitle(titles.at(i));
        b->setTag(i);
        double left = 10;
        if (previous) {
            // On a 375-point view, a previous button ending at 300 and a 70-wide button give 300 +
            // 10 + 70 + 10 = 390 > 375, so the new button wraps to x 10 on the next row.
            if (previous->right() + 10 + b->width() + 10 > W)
                rowTop += kRowStep;
            else
                left = previous->right() + 10;
        }
        b->setOrigin({left, rowTop});
        b->addAction(ui::ControlEvent::TouchUpInside, [weak, colours](ui::Control& c) {
            if (auto self = weak.lock()) {
                if (colours)
                    self->colorButtonPressed(static_cast<ui::Button&>(c));
                else
                    self->sizeButtonPressed(static_cast<ui::Button&>(c));
            }
        });
        choicePanel->addSubview(b);
        buttons << b;
        previous = b;
    }
    // Returns the top of the last row, or top itself when there are no titles.
    return rowTop;
}

// A null colour or size matches any value on that axis. Null entries and SKUs with stock of 0 or
// less never count. For example, hasStock(&red, nullptr) is true if any red SKU of any size has
// stock.
bool SkuSelectView::hasStock(const QString* color, const QString* size) const
{
    for (const auto& sku : goodsInfoData->skuArray) {
        if (!sku || sku->stockCount <= 0)
            continue;
        if (color && sku->color != *color)
            continue;
        if (size && sku->size != *size)
            continue;
        return true;
    }
    return false;
}

void SkuSelectView::setFace(ui::Button& button, bool grey)
{
    // Grey marks a stepper direction that cannot go further. Only the background changes; the
    // button still takes taps.
    button.setBackgroundColor(grey ? kSheetGround : ui::Color::white());
}

int SkuSelectView::shownCount() const
{
    // The count is read back from the label text, not from buyCount; non-numeric text gives 0
    // through QString::toInt.
    return selectCountLabel->text().toInt();
}

void SkuSelectView::setCount(int count)
{
    // Keeps buyCount and the shown text in step, since different callers read each of them.
    buyCount = count;
    selectCountLabel->setText(QString::number(count));
}

void SkuSelectView::initFirstDisplay()
{
    // Each option starts enabled if any SKU with it has stock, whatever the other axis.
    for (const auto& b : colorButtonsArray) {
        const QString title = b->titleForState(ui::ControlStates::Normal);
        b->setEnabled(hasStock(&title, nullptr));
    }
    for (const auto& b : sizeButtonsArray) {
        const QString title = b->titleForState(ui::ControlStates::Normal);
        b->setEnabled(hasStock(nullptr, &title));
    }
    skuCountLabel->setHidden(true);
    // With no option chosen yet, showSkuRemainCount reports no SKU until both a colour and a size
    // are picked.
    colorIndex = -1;
    sizeIndex = -1;
    buyCount = 1;
    // A lone colour or size is chosen for the user, even without stock: the
    // other axis then shows what is left of it.
    if (colorButtonsArray.size() == 1)
        colorButtonPressed(*colorButtonsArray.first());
    if (sizeButtonsArray.size() == 1)
        sizeButtonPressed(*sizeButtonsArray.first());
}

void SkuSelectView::colorButtonPressed(ui::Button& button)
{
    // Tapping the chosen colour again does nothing. The chosen button also stops taking touches
    // until another colour is chosen.
    if (button.isSelected())
        return;
    button.setSelected(true);
    button.setUserInteractionEnabled(false);
    colorIndex = button.tag();
    const QString colour = button.titleForState(ui::ControlStates::Normal);
    for (const auto& other : colorButtonsArray) {
        if (other.get() == &button)
            continue;
        other->setSelected(false);
        other->setUserInteractionEnabled(true);
    }
    // Sizes are re-enabled by their stock in this colour. A chosen size with no stock in this
    // colour is dropped, so showSkuRemainCount then hides the stock and clears buySkuId.
    for (const auto& b : sizeButtonsArray) {
        const QString size = b->titleForState(ui::ControlStates::Normal);
        b->setEnabled(hasStock(&colour, &size));
        if (!b->isEnabled() && b->isSelected()) {
            b->setSelected(false);
            b->setUserInteractionEnabled(true);
            sizeIndex = -1;
        }
    }
    showSkuRemainCount();
    // Only a colour choice changes the picture.
    showPictureOfColour(colour);
}

void SkuSelectView::sizeButtonPressed(ui::Button& button)
{
    // Mirrors colorButtonPressed with the axes swapped. Colours are re-checked for stock with this
    // size, and a chosen colour without it is dropped; the picture is left as it is.
    if (button.isSelected())
        return;
    button.setSelected(true);
    button.setUserInteractionEnabled(false);
    sizeIndex = button.tag();
    const QString size = button.titleForState(ui::ControlStates::Normal);
    for (const auto& other : sizeButtonsArray) {
        if (other.get() == &button)
            continue;
        other->setSelected(false);
        other->setUserInteractionEnabled(true);
    }
    for (const auto& b : colorButtonsArray) {
        const QString colour = b->titleForState(ui::ControlStates::Normal);
        b->setEnabled(hasStock(&colour, &size));
        if (!b->isEnabled() && b->isSelected()) {
            b->setSelected(false);
            b->setUserInteractionEnabled(true);
            colorIndex = -1;
        }
    }
    showSkuRemainCount();
}

// The first SKU of the colour with a picture of its own decides; else the
// goods picture.
void SkuSelectView::showPictureOfColour(const QString& color)
{
    QString url = goodsInfoData->picUrl;
    for (const auto& sku : goodsInfoData->skuArray) {
        if (sku && sku->color == color && !sku->image.isEmpty()) {
            url = sku->image;
            break;
        }
    }
    goodsImageView->setWebImageWithURL(CommonUtils::thumbnailUrlString(url));
}

void SkuSelectView::showSkuRemainCount()
{
    // The indexes come from button tags, so they are checked against the array sizes as well as
    // against -1. An incomplete choice hides the stock and clears buySkuId, and the delegate is
    // not told.
    if (colorIndex < 0 || sizeIndex < 0 || colorIndex >= colorButtonsArray.size() || sizeIndex >= sizeButtonsArray.size()) {
        skuCountLabel->setHidden(true);
        buySkuId = 0;
        return;
    }
    const QString colour = colorButtonsArray.at(colorIndex)->titleForState(ui::ControlStates::Normal);
    const QString size = sizeButtonsArray.at(sizeIndex)->titleForState(ui::ControlStates::Normal);
    int stock = 0;
    buySkuId = 0;
    // The last matching SKU of the list wins.
    for (const auto& sku : goodsInfoData->skuArray) {
        if (sku && sku->color == colour && sku->size == size) {
            // If no SKU matches, the stock stays 0 and buySkuId stays 0.
            stock = sku->stockCount;
            buySkuId = sku->skuId;
        }
    }
    skuCountLabel->setText(QStringLiteral("库存%1件").arg(stock));
    skuCountLabel->setHidden(false);
    currentSkuCount = stock;
    // The count is lowered to the stock when it exceeds it: stock 2 with a count of 5 gives 2, and
    // stock 0 gives 0.
    if (currentSkuCount < buyCount)
        setCount(std::max(stock, 0));
    if (auto d = ui::answering(delegate, SkuSelectViewDelegate::Op::SkuChooseChanged))
        d->skuChooseChanged(*this);
}

void SkuSelectView::subButtonPressed()
{
    // From 3 the count goes to 2 and the minus stays white. From 2 it goes to 1 and the minus
    // turns grey. At 1 nothing changes, but the delegate is still told.
    const int n = shownCount();
    if (n >= 2) {
        setFace(*addButton, false);
        setCount(n - 1);
    }
    if (n <= 2)
        setFace(*subButton, true);
    if (auto d = ui::answering(delegate, SkuSelectViewDelegate::Op::SkuCountChanged))
        d->skuCountChanged(*this);
}

void SkuSelectView::addButtonPressed()
{
    int n = shownCount();
    // Raising the count needs a full choice and stock for one more. Each of these failed cases
    // only shows a tip and does not tell the delegate.
    if (colorIndex < 0) {
        CommonUtils::popTipWithMessage(QStringLiteral("请先选择对应的款式颜色哦"));
        return;
    }
    if (sizeIndex < 0) {
        CommonUtils::popTipWithMessage(QStringLiteral("请先选择对应的尺码哦"));
        return;
    }
    // currentSkuCount is the stock that showSkuRemainCount last found for the chosen SKU.
    if (currentSkuCount < n + 1) {
        CommonUtils::popTipWithMessage(QStringLiteral("商品库存不足哦"));
        return;
    }
    // A per-goods limit above 0 takes precedence; otherwise the global limit applies.
    const int limit = goodsInfoData->goodsBuyLimit > 0 ? goodsInfoData->goodsBuyLimit
                                                       : QOVAGlobalInstance::sharedInstance()->goodsBuyLimit();
    // With a limit of 5, a tap at 4 raises the count to 5 and greys the plus. A further tap, if
    // stock allows, only shows the limit tip naming 5. The delegate is told in both cases.
    if (n == limit)
        CommonUtils::popTipWithMessage(QStringLiteral("最多只能买%1件哦").arg(n));
    if (n < limit) {
        setFace(*subButton, false);
        setCount(n + 1);
        n += 1;
    }
    if (n >= limit)
        setFace(*addButton, true);
    if (auto d = ui::answering(delegate, SkuSelectViewDelegate::Op::SkuCountChanged))
        d->skuCountChanged(*this);
}

void SkuSelectView::selectGoods()
{
    // In the goods view there is no select toggle, so nothing happens.
    if (!selectButton)
        return;
    // Each press flips whether this goods is selected and then tells the delegate.
    selectButton->setSelected(!selectButton->isSelected());
    if (auto d = ui::answering(delegate, SkuSelectViewDelegate::Op::SkuSelectChanged))
        d->skuSelectChanged(*this);
}
