// The shopping tab's goods taps (the buy page or the goods pager) and its
// table: sections, rows and the header of each day.

#include "goods/shopping/ShoppingViewController.h"

#include "goods/GoodsSeams.h"
#include "goods/shopping/ShoppingTabParts.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVABannerData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "platform/views/label.h"

using namespace shoppingtab;

// Goods --------------------------------------------------------------------------------------------

void ShoppingViewController::openBuyLink(const std::shared_ptr<QOVAGoodsData>& goods)
{
    // Callers reject a null goods before this, because goods is dereferenced here without a check.
    screens::openGoodsLink(goods->buyLink);
}

// Only in pager mode are the whole list and the slide delegate passed on; a single goods gets just
// its id, the page id and the collect delegate. If the directory returns a null page, nothing is
// pushed.
void ShoppingViewController::openGoodsDetail(const std::shared_ptr<QOVAGoodsData>& goods,
                                             const QList<std::shared_ptr<QOVAGoodsData>>& list, bool asPager)
{
    goods::GoodsDetailOptions options;
    options.goodsId = goods->goodsId;
    options.pageId = pageId;
    options.delegate = std::static_pointer_cast<QOVACollectGoodsDelegate>(self());
    if (asPager) {
        options.goodsInfoDataArray = list;
        options.slideDelegate = std::static_pointer_cast<QOVAScrollPositionDelegate>(self());
    }
    if (auto page = screens::directory().goods.goodsDetailInList(options))
        pushViewController(page, true);
}

void ShoppingViewController::didSelectDailyGoods(const std::shared_ptr<QOVAGoodsData>& goods)
{
    // Every day's goods are joined in day order, so an index into this list is the same position
    // that indexPathForGoodsPosition counts.
    QList<std::shared_ptr<QOVAGoodsData>> all;
    for (const auto& day : dailyDays())
        all += day->dailyArray;
    openDayGoods(goods, all);
}

void ShoppingViewController::didSelectCheapGoods(const std::shared_ptr<QOVAGoodsData>& goods)
{
    // The same flattening for the half-price days, in their goodsArray order.
    QList<std::shared_ptr<QOVAGoodsData>> all;
    for (const auto& day : halfPriceDays())
        all += day->goodsArray;
    openDayGoods(goods, all);
}

// A goods of one of the two day lists: its buy page when the service says
// so, else the goods pager over every goods of that list.
void ShoppingViewController::openDayGoods(const std::shared_ptr<QOVAGoodsData>& goods,
                                          const QList<std::shared_ptr<QOVAGoodsData>>& all)
{
    if (!goods)
        return;
    // One switch bit decides for both day lists, because both select methods above come through
    // here.
    if (QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch & QOVAGlobalInstance::OpenFromDailyGoods) {
        openBuyLink(goods);
        return;
    }
    openGoodsDetail(goods, all, true);
}

void ShoppingViewController::selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    if (!goods)
        return;
    // An empty buy link means the goods hasn't finished loading, so a tip is shown instead of
    // opening anything.
    if (goods->buyLink.isEmpty()) {
        CommonUtils::popTipWithMessage(QStringLiteral("请等待数据加载完成哦"));
        return;
    }
    // This bit is separate from the day lists' bit. When it is off, the detail page opens alone,
    // with no list and no pager.
    if (QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch & QOVAGlobalInstance::OpenFromShoppingLists) {
        openBuyLink(goods);
        return;
    }
    openGoodsDetail(goods, {}, false);
}

void ShoppingViewController::updateCollectGoodsWithGoodsId(qint64 goodsId, bool isCollected)
{
    // Both lists are updated whichever one is showing, so a later switch also shows the new
    // collect state.
    for (const auto& day : dailyDays())
        CommonUtils::updateCollectStatus(isCollected, goodsId, day->dailyArray);
    for (const auto& day : halfPriceDays())
        CommonUtils::updateCollectStatus(isCollected, goodsId, day->goodsArray);
    if (auto table = tableView.lock())
        reloadTable(*table);
}

std::optional<ui::IndexPath> ShoppingViewController::indexPathForGoodsPosition(int position)
{
    auto table = tableView.lock();
    if (!table)
        return std::nullopt;
    const int sections = numberOfSectionsInTableView(*table);
    int before = 0;
    for (int section = 0; section < sections; ++section) {
        // Header, search and tag sections have no rows and hold no goods, so only row sections
        // advance the count.
        if (numberOfRowsInSection(*table, section) == 0)
            continue;
        // The day whose rows this section holds.
        const int day = currentDataSourceType_ == DailyList ? (section - 3) / 3 : (section - 1) / 2;
        const int count = int(goodsOfDay(day).size());
        if (position < before + count) {
            // Each row holds two goods. Example: with half-price days of 5 and 4 goods, position 6
            // passes section 1 (before becomes 5) and lands in section 3 at row (6 - 5) / 2 = 0.
            const int row = std::max(0, (position - before) / 2);
            if (row < numberOfRowsInSection(*table, section))
                return ui::IndexPath{section, row};
            return std::nullopt;
        }
        before += count;
    }
    return std::nullopt;
}

void ShoppingViewController::didSlideToPosition(int position)
{
    auto table = tableView.lock();
    if (!table)
        return;
    // The table scrolls without animation to put the row in the middle; a position past every
    // goods scrolls nothing.
    if (const auto path = indexPathForGoodsPosition(position))
        table->scrollToRowAtIndexPath(*path, ui::TableViewScrollPosition::Middle, false);
}

// The table -------------------------------------------------------------------------------------------

bool ShoppingViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Reports which optional data-source calls this class answers: only the section count.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool ShoppingViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

bool ShoppingViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    using Op = ui::ScrollViewDelegate::Op;
    // These are the scroll calls that drive the bars, loading more and the pull to refresh.
    return op == Op::DidScroll || op == Op::WillEndDragging || op == Op::DidEndDragging;
}

int ShoppingViewController::numberOfSectionsInTableView(ui::TableView&)
{
    const int n = dayCount();
    // The daily list has a banner section and a search section, then three sections per day (a
    // header, the rows and a tag link), so 2 days make 8. The half-price list has a header and a
    // rows section per day, then one end-note section, so 2 days make 5.
    return currentDataSourceType_ == DailyList ? 3 * n + 2 : 2 * n + 1;
}

int ShoppingViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Only a day's rows section has rows. Daily sections 3, 6, 9 map to days 0, 1, 2, and
    // half-price sections 1, 3, 5 map the same way; every other section gets 0.
    int day = -1;
    if (currentDataSourceType_ == DailyList) {
        if (section >= 2 && (section - 2) % 3 == 1)
            day = (section - 2) / 3;
    } else if (section % 2 == 1) {
        day = section / 2;
    }
    if (day < 0)
        return 0;
    // The count rounds up: 5 goods make 3 rows, and the last row has no right goods.
    return int((goodsOfDay(day).size() + 1) / 2);
}

std::shared_ptr<ui::TableViewCell> ShoppingViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    // Uses the same section-to-day mapping as numberOfRowsInSection. The goods at 2 × row and 2 ×
    // row + 1 fill the two halves, and the right half is null when the count is odd.
    const int day = currentDataSourceType_ == DailyList ? (path.section - 2) / 3 : path.section / 2;
    const auto goods = goodsOfDay(day);
    const auto left = path.row * 2 < goods.size() ? goods.at(path.row * 2) : nullptr;
    const auto right = path.row * 2 + 1 < goods.size() ? goods.at(path.row * 2 + 1) : nullptr;
    if (currentDataSourceType_ == DailyList) {
        // A new cell gets the screen as its select delegate when it is made; a dequeued one
        // already has it. Either way the cell is laid out again, because a dequeued cell still
        // shows its last goods.
        auto cell = std::dynamic_pointer_cast<DailyGoodsCell>(table.dequeueReusableCellWithIdentifier(DailyGoodsCell::kIdentifier));
        if (!cell)
            cell = std::make_shared<DailyGoodsCell>(DailyGoodsCell::kIdentifier,
                                                    std::static_pointer_cast<QOVASelectDailyGoodsDelegate>(self()));
        cell->layoutWithLeft(left, right);
        return cell;
    }
    // The half-price list works the same way: the delegate is set only on a newly made cell.
    auto cell = std::dynamic_pointer_cast<PriceCheapCell>(
        table.dequeueReusableCellWithIdentifier(QString::fromLatin1(PriceCheapCell::kReuseIdentifier)));
    if (!cell) {
        cell = PriceCheapCell::create();
        cell->setThisDelegate(std::static_pointer_cast<QOVAPriceCheapDelegate>(self()));
    }
    cell->layoutWithLeft(left, right);
    return cell;
}

double ShoppingViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    return currentDataSourceType_ == DailyList ? DailyGoodsCell::heightForCell() : PriceCheapCell::getHeight();
}

double ShoppingViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    const double W = screenWidth();
    // These heights must match the views makeHeaderView builds for the same section. In the
    // half-price list, the last section is the 30-high end note once the list has ended, and a
    // blank 45 before that; even sections hold the 45-high day header.
    if (currentDataSourceType_ == HalfPriceList) {
        if (section == 2 * dayCount())
            return currentDataSource()->noMoreData ? 30 : 45;
        return section % 2 == 0 ? 45 : 0;
    }
    if (section == 0)
        return bannerHeaderView()->height();
    if (section == 1)
        return 60;
    const auto days = dailyDays();
    const int dayIndex = (section - 2) / 3;
    const auto day = dayIndex < days.size() ? days.at(dayIndex) : nullptr;
    switch ((section - 2) % 3) {
    case 0: {
        if (!day)
            return 40;
        // This matches dailyDayHeader: 40, or 70 with a description, plus the banner's truncated
        // height and 10. Example: width 375, a 750 × 300 image and a description give 70 + 150 +
        // 10 = 230.
        double h = day->dailyDescription.isEmpty() ? 40 : 70;
        if (day->bannerData && !day->bannerData->imageUrl.isEmpty())
            h += int(W * day->bannerData->imageHeight / day->bannerData->imageWidth) + 10;
        return h;
    }
    case 2: return day && !day->dailyTag.isEmpty() ? 40 : 0;
    default: return 0;
    }
}

void ShoppingViewController::reloadTable(ui::TableView& table)
{
    // Headers are cached per section, so the cache is cleared first and each header is rebuilt
    // from the new data; every reload in this class comes through here.
    headerCache_.clear();
    table.reloadData();
}

std::shared_ptr<ui::View> ShoppingViewController::viewForHeaderInSection(ui::TableView& table, int section)
{
    // Made once per section until the table is reloaded: scrolling brings
    // back the same views.
    if (auto cached = headerCache_.value(section))
        return cached;
    auto header = makeHeaderView(table, section);
    // A null header, as in a rows section, isn't cached and is asked for again each time.
    if (header)
        headerCache_.insert(section, header);
    return header;
}

std::shared_ptr<ui::View> ShoppingViewController::makeHeaderView(ui::TableView&, int section)
{
    if (currentDataSourceType_ == HalfPriceList) {
        if (section == 2 * dayCount())
            return currentDataSource()->noMoreData ? endNoteView() : std::make_shared<ui::View>(ui::Rect{{0, 0}, {screenWidth(), 45}});
        return section % 2 == 0 ? halfPriceDayHeader(section / 2) : nullptr;
    }
    if (section == 0)
        return bannerHeaderView();
    if (section == 1) {
        auto holder = std::make_shared<ui::View>(ui::Rect{{0, 0}, {screenWidth(), 60}});
        holder->setBackgroundColor(ui::Color::clear());
        // The holder keeps its 60 height even with no search bar, to match
        // heightForHeaderInSection.
        if (auto bar = SearchBarView::getSearchGoodsView())
            holder->addSubview(bar);
        return holder;
    }
    const int dayIndex = (section - 2) / 3;
    switch ((section - 2) % 3) {
    case 0: return dailyDayHeader(dayIndex);
    case 2: return tagLinkView(dayIndex);
    default: return nullptr;
    }
}
