// Tomorrow's outfit: the list over the picture (its headers, the goods rows,
// the bar's fading) and the card's tap.

#include "outfits/detail/DressPlanningViewController.h"

#include "outfits/detail/DressPlanningParts.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "outfits/detail/GoodsCell.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/table_view_cell.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include <algorithm>

using dressplanning::kVeilAlpha;
using dressplanning::planHeight;
using dressplanning::planWidth;

namespace {

// Returns a white view at kVeilAlpha, the same tint as the card and the rows, so the rows, the buy
// bar section and the filler match.
std::shared_ptr<ui::View> veil(const ui::Rect& frame)
{
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(ui::Color::white(1, kVeilAlpha));
    return v;
}

} // namespace

int DressPlanningViewController::goodsCount() const
{
    // With no suit there are no goods. Section 2 is then empty and the filler grows to fill its
    // place.
    return suitData ? int(suitData->goodsArray.size()) : 0;
}

bool DressPlanningViewController::showsBuyBar() const
{
    // The buy bar needs a non-empty discount title and at least two goods; a single item is never
    // offered as a package.
    return suitData && suitData->packageDiscountData && !suitData->packageDiscountData->discountTitle.isEmpty()
        && goodsCount() >= 2;
}

double DressPlanningViewController::fillerHeight() const
{
    // The filler takes up the screen height left under the header, the card and the rows, so a
    // short list can still scroll the card up to the bar. With H = 667 and 3 goods it is 667 − 140
    // − 70 − 225 = 232. With 8 goods the result is negative, so it is clamped to 1.
    return std::max(1.0, planHeight() - kCardHeight - kBarHeight - kRowHeight * goodsCount());
}

bool DressPlanningViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    // Only these three table ops are reported, so the table asks for nothing else, such as row
    // heights; rows take the table's own kRowHeight.
    return op == Op::HeightForHeader || op == Op::ViewForHeader || op == Op::DidSelectRow;
}

bool DressPlanningViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

int DressPlanningViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Sections 0, 1, 3 and 4 are headers with no rows. Only section 2 lists the goods.
    return section == 2 ? goodsCount() : 0;
}

std::shared_ptr<ui::TableViewCell> DressPlanningViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath indexPath)
{
    static const QString kIdentifier = QStringLiteral("DressPlanGoodsCell");
    // The cell's styling is set only when the cell is first made; a reused cell keeps it, and only
    // its goods change.
    auto cell = std::dynamic_pointer_cast<GoodsCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
    if (!cell) {
        cell = std::make_shared<GoodsCell>(kIdentifier);
        cell->setBackgroundColor(ui::Color::clear());
        cell->contentView()->setBackgroundColor(ui::Color::white(1, kVeilAlpha));
        // Subviews of the content view take no touches, so a tap reaches the table's own row
        // selection.
        cell->contentView()->setUserInteractionEnabled(false);
    }
    // `QList::value` gives a null pointer for a row outside the list, so the cell is cleared
    // rather than indexing past the end.
    cell->setGoodsData(suitData ? suitData->goodsArray.value(indexPath.row) : nullptr);
    return cell;
}

// Section 0 leaves room above the card. The table starts kBarHeight down the screen, so the card
// ends exactly at the screen's bottom. With H = 667 this header is 667 − 140 − 70 = 457, and the
// card spans screen y 527 to 667.
double DressPlanningViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0: return planHeight() - kCardHeight - kBarHeight;
    case 1: return kCardHeight;
    case 3: return showsBuyBar() ? kBuyBarSectionHeight : 0;
    case 4: return fillerHeight();
    default: return 0;
    }
}

std::shared_ptr<ui::View> DressPlanningViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    const double W = planWidth(), H = planHeight();
    switch (section) {
    case 0:
        // Built once and cached, so the same veil and city tip come back each time the table asks
        // for this header again.
        if (!shadowHeaderView) {
            const double height = H - kCardHeight - kBarHeight;
            shadowHeaderView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, height}});
            shadowHeaderView->setBackgroundColor(ui::Color::clear());
            shadowHeaderView->setClipsToBounds(false);
            // The veil runs from a full screen height above the header down to the header's
            // bottom. Clipping is off, so it can cover the picture behind the bar as the header
            // scrolls up. It starts at the bar background's alpha so that the two stay in step.
            shadowView = std::make_shared<ui::View>(ui::Rect{{0, -H}, {W, H + height}});
            shadowView->setBackgroundColor(ui::Color::white());
            auto bar = naviBkgColorView.lock();
            shadowView->setAlpha(bar ? bar->alpha() : 0);
            shadowView->setUserInteractionEnabled(false);
            shadowHeaderView->addSubview(shadowView);
            if (auto tip = chooseCityTipView.lock())
                shadowHeaderView->addSubview(tip);
        }
        return shadowHeaderView;
    case 1:
        return infoView();
    case 3: {
        if (!showsBuyBar())
            return nullptr;
        auto header = veil({{0, 0}, {W, kBuyBarSectionHeight}});
        // A new bar is made on every call and kept in `buyBarHeader_`, so the header outlives the
        // table's use of it. It is inset 15 on each side.
        auto buyBar = BuySuitView::withSuitData({{15, 10}, {W - 30, 65}}, suitData);
        buyBar->setBackgroundColor(ui::Color::white());
        buyBar->delegate = self();
        header->addSubview(buyBar);
        buyBarHeader_ = header;
        return header;
    }
    case 4: {
        const double height = fillerHeight();
        auto filler = veil({{0, 0}, {W, height}});
        // The inner veil reaches a screen height below the filler's bottom.
        filler->addSubview(veil({{0, 0}, {W, H + height}}));
        fillerView_ = filler;
        return filler;
    }
    default:
        return nullptr;
    }
}

void DressPlanningViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    const auto goods = suitData ? suitData->goodsArray.value(indexPath.row) : nullptr;
    if (!goods)
        return;
    screens::GoodsDetailOptions options;
    options.goodsId = goods->goodsId;
    options.pageId = pageId;
    // The detail list gets every non-null goods item of the suit. `goodsId` picks which one opens
    // first.
    for (const auto& g : suitData->goodsArray)
        if (g)
            options.goodsInfoDataArray << g;
    pushViewController(screens::directory().goods.goodsDetailInList(options), true);
}

void DressPlanningViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto bar = naviBkgColorView.lock();
    if (!bar)
        return;
    const double y = scrollView.contentOffset().y;
    const double alpha = bar->alpha();
    double target = -1;
    // The bar is faded only when the offset crosses 0. At y > 0 with alpha 0 the target becomes
    // kVeilAlpha. At y ≤ 0 with alpha kVeilAlpha the target becomes 0. Any other scroll leaves
    // target at −1 and returns, so no animation runs on each scroll step.
    if (alpha == 0 && y > 0)
        target = kVeilAlpha;
    else if (alpha == kVeilAlpha && y <= 0)
        target = 0;
    if (target < 0)
        return;
    auto veilView = shadowView;
    // The city tip sits just above the card, in the header the list scrolls
    // away: once the list leaves the top it fades with the veil's coming,
    // or its last lines would show cut off as a dark strip over the card.
    auto tip = chooseCityTipView.lock();
    ui::animate(0.3, [&] {
        bar->setAlpha(target);
        if (veilView)
            veilView->setAlpha(target);
        if (tip)
            tip->setAlpha(target == 0 ? 1 : 0);
    });
}

void DressPlanningViewController::tapInInfoView()
{
    auto table = tableView.lock();
    if (!table)
        return;
    const double T = planHeight() - kCardHeight - kBarHeight;
    // The tap toggles between two rest points. At offset T (457 when H = 667) the card's top sits
    // right under the bar. At offset 0 the card rests at the screen's bottom. Any offset at or
    // past T goes back to 0.
    table->setContentOffset({0, table->contentOffset().y >= T ? 0.0 : T}, true);
}

bool DressPlanningViewController::implements(ui::GestureRecognizerDelegate::Op op) const
{
    return op == ui::GestureRecognizerDelegate::Op::ShouldReceiveTouch;
}

bool DressPlanningViewController::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch)
{
    // Touches on a button are refused, so a tap on the like button does not also scroll the table.
    return !std::dynamic_pointer_cast<ui::Button>(touch.view());
}
