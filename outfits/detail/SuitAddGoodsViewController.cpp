// The bought-goods picker of the publish form: loading the purchase
// history page by page, ticking, and handing the choice back.

#include "outfits/detail/SuitAddGoodsViewController.h"

#include "outfits/detail/SuitAddGoodsCell.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/table_view.h"
#include "ui/NaviBarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

#include <algorithm>

namespace {

const ui::Color kPickerPink = ui::Color::rgb255(255, 121, 168);
constexpr double kConfirmBarHeight = 55;
constexpr double kEmptyRowHeight = 255;
constexpr double kLoadMoreHeight = 30;
// Once 6 or more goods are loaded, the table shows one extra row after them, 30 points high, and
// the base controller supplies its cell.
constexpr int kLoadMoreFrom = 6;

// Builds the grey, right-aligned 11-point caption used twice in the confirm bar; the two lines sit
// at y 15 and 32 and end 30 points left of the button.
std::shared_ptr<ui::Label> hintLabel(const ui::Rect& frame, const QString& text)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setTextAlignment(ui::TextAlignment::Right);
    l->setTextColor(ui::Color::rgb255(153, 153, 153));
    l->setFont(ui::Font::systemFont(11));
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

} // namespace

SuitAddGoodsViewController::SuitAddGoodsViewController()
{
    trackedViewName = QStringLiteral("上传搭配选择商品页面");
    // The list has no pull to refresh: page 1 is asked afresh (whatever the
    // holder had) but merged and ended as any further page, in the footer.
    // The piece lives in the screen: `this` outlives each call.
    paging().setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change == PagedList::Change::Asked)
            ask.holder->isRefreshing = false;
        else
            stopLoading(ask.holder);
    });
}

SuitAddGoodsViewController::~SuitAddGoodsViewController() = default;

// Replaces any earlier ids and resets the count to the list's length, so duplicate ids each count;
// the ticks themselves are applied in viewDidLoad or as pages arrive.
void SuitAddGoodsViewController::setSelectedIdsArray(const QList<qint64>& ids)
{
    selectedIds_ = ids;
    selectedCount_ = int(ids.size());
}

// Example: passed {5, 9} with loaded goods 9 (unticked) and 12 (ticked) gives {5, 12}. 5 is kept
// because it is not loaded, 9 is dropped because it is loaded but unticked, and 12 is added; the
// contains checks keep each id once.
QList<qint64> SuitAddGoodsViewController::confirmedIds(const QList<qint64>& passed,
                                                       const QList<std::shared_ptr<SuitAddGoodsData>>& loaded)
{
    QList<qint64> out;
    for (const qint64 id : passed) {
        const bool isLoaded = std::any_of(loaded.begin(), loaded.end(), [id](const auto& g) { return g->goodsId == id; });
        if (!isLoaded && !out.contains(id))
            out << id;
    }
    for (const auto& g : loaded)
        if (g->isSelected && !out.contains(g->goodsId))
            out << g->goodsId;
    return out;
}

// Keeps only the data source's entries that are SuitAddGoodsData, in list order; the const_cast
// lets this const method reach dataSource().
QList<std::shared_ptr<SuitAddGoodsData>> SuitAddGoodsViewController::goods() const
{
    QList<std::shared_ptr<SuitAddGoodsData>> out;
    for (const auto& object : const_cast<SuitAddGoodsViewController*>(this)->dataSource()->listArray())
        if (auto g = std::dynamic_pointer_cast<SuitAddGoodsData>(object))
            out << g;
    return out;
}

void SuitAddGoodsViewController::viewDidLoad()
{
    QOVATableViewController::viewDidLoad();
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    std::weak_ptr<SuitAddGoodsViewController> weak =
        std::static_pointer_cast<SuitAddGoodsViewController>(shared_from_this());
    if (auto bar = naviBarView.lock())
        bar->setTitle(QStringLiteral("选择搭配商品"));
    if (auto table = tableView.lock()) {
        table->setBackgroundColor(ui::Color::clear());
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        table->setTableHeaderView(nullptr);
        auto frame = table->frame();
        // The table gives up the confirm bar's 55 points at its bottom, so its last rows are not
        // covered by the bar placed at H - 55.
        frame.size.height -= kConfirmBarHeight;
        table->setFrame(frame);
    }

    auto bottom = std::make_shared<ui::View>(ui::Rect{0, H - kConfirmBarHeight, W, kConfirmBarHeight});
    bottom->setBackgroundColor(ui::Color::white());
    bottom->layer().setShadowRadius(2);
    bottom->layer().setShadowOpacity(0.2);
    bottom->layer().setShadowColor(ui::Color::black());
    auto confirm = std::make_shared<ui::Button>(ui::Rect{W - 105, 14, 90, 30});
    confirm->setBackgroundColor(kPickerPink);
    confirm->setTitle(QStringLiteral("确认"), ui::ControlStates::Normal);
    confirm->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    confirm->titleLabel()->setFont(ui::Font::systemFont(14));
    // The action captures the screen weakly, so the button does not keep a closed screen alive.
    confirm->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->confirmPressed();
    });
    bottom->addSubview(confirm);
    bottom->addSubview(hintLabel({W - 305, 15, 170, 12}, QStringLiteral("请选择搭配中存在的单品，否则")));
    bottom->addSubview(hintLabel({W - 305, 32, 170, 12}, QStringLiteral("搭配不会通过审核哦")));
    view()->addSubview(bottom);
    bottomView = bottom;

    auto ds = dataSource();
    // With nothing cached, or with the holder asking for a refresh, the waiting view is raised
    // over the table and the confirm bar stays hidden until a non-empty first page arrives.
    if (ds->listArray().isEmpty() || ds->needRefresh()) {
        auto waiting = waitingView();
        view()->bringSubviewToFront(waiting.get());
        waiting->startAnimating();
        bottom->setHidden(true);
        refreshData();
    } else {
        // Cached goods get their ticks set to exactly whether their id was passed in, so a tick
        // left over from an earlier visit is cleared.
        for (const auto& g : goods())
            g->isSelected = selectedIds_.contains(g->goodsId);
    }
}

// Asks the service for page ask.page of kPageSize goods; the reply is ignored once the screen is
// gone or paging() no longer treats this ask as current.
void SuitAddGoodsViewController::requestPage(const PagedList::Ask& ask)
{
    std::weak_ptr<SuitAddGoodsViewController> weak =
        std::static_pointer_cast<SuitAddGoodsViewController>(shared_from_this());
    QOVADotNetAPIManager::getBuyRecordGoodsWithPage(
        ask.page, kPageSize, [weak, ask](const QList<std::shared_ptr<SuitAddGoodsData>>& list, const DotNetError& error) {
            auto self = weak.lock();
            if (!self || !self->paging().isCurrent(ask))
                return;
            self->waitingView()->stopAnimating();
            if (error) {
                // The failure is reported two seconds later, and only if the screen still exists
                // at that moment.
                base::after(2, [weak, ask, message = error->message] {
                    auto me = weak.lock();
                    if (!me)
                        return;
                    me->paging().failed(ask);
                    CommonUtils::popTipWithMessage(message);
                });
                return;
            }
            // Page 1 empties the holder's list instead of appending, stamps the refresh time, and
            // shows the confirm bar only when at least one good came back, so an empty history
            // keeps the bar hidden.
            if (ask.page == 1) {
                ask.holder->mutableListArray().clear();
                ask.holder->lastRefreshTime = base::now();
                if (!list.isEmpty())
                    if (auto bar = self->bottomView.lock())
                        bar->setHidden(false);
            }
            // Goods whose ids were passed in arrive already ticked.
            for (const auto& g : list)
                if (self->selectedIds_.contains(g->goodsId))
                    g->isSelected = true;
            // An empty page, and only that, ends the list.
            self->paging().loaded(ask, list);
        });
}

void SuitAddGoodsViewController::confirmPressed()
{
    // Without a handler the button does nothing at all, not even pop the screen.
    if (!didSelect_)
        return;
    const auto chosen = confirmedIds(selectedIds_, goods());
    auto keep = shared_from_this(); // the handler may drop the opener's hold
    didSelect_(chosen);
    popViewControllerAnimated(true);
}

void SuitAddGoodsViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}

// The tick state is read from the cell's button rather than from the record. Unticking floors the
// count at 0 and removes every copy of the id from selectedIds_. Ticking is refused with a tip
// once the count reaches kMaxGoods: with 6 ticked, a seventh tap only shows the tip.
void SuitAddGoodsViewController::addGoods(SuitAddGoodsCell& cell)
{
    auto record = cell.suitAddGoodsData();
    auto button = cell.addBtn.lock();
    if (!record || !button)
        return;
    if (button->isSelected()) {
        selectedCount_ = std::max(0, selectedCount_ - 1);
        button->setSelected(false);
        record->isSelected = false;
        selectedIds_.removeAll(record->goodsId);
        return;
    }
    if (selectedCount_ >= kMaxGoods) {
        CommonUtils::popTipWithMessage(QStringLiteral("最多只能添加6件商品哦"));
        return;
    }
    ++selectedCount_;
    button->setSelected(true);
    record->isSelected = true;
}

// Table --------------------------------------------------------------------------------

bool SuitAddGoodsViewController::implements(ui::TableViewDelegate::Op op) const
{
    // Only the row-height op is claimed here, so the table asks heightForRowAtIndexPath for every
    // row.
    return op == ui::TableViewDelegate::Op::HeightForRow;
}

// An empty list shows its single empty row only after noMoreData is set, so nothing shows while
// the first page loads. Example: 5 goods give 5 rows, and 6 goods give 7 rows.
int SuitAddGoodsViewController::numberOfRowsInSection(ui::TableView&, int)
{
    const auto ds = dataSource();
    const int n = int(ds->listArray().size());
    if (n == 0)
        return ds->noMoreData ? 1 : 0;
    return n >= kLoadMoreFrom ? n + 1 : n;
}

std::shared_ptr<ui::TableViewCell> SuitAddGoodsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath path)
{
    const auto list = goods();
    if (list.isEmpty()) {
        // The empty-list cell is reused under kEmptyRow and shows kEmptyText.
        auto cell = std::dynamic_pointer_cast<NoneMyDressImpressListCell>(table.dequeueReusableCellWithIdentifier(kEmptyRow));
        if (!cell)
            cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, kEmptyRow);
        cell->setNoneDisplayText(kEmptyText, 1);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        return cell;
    }
    // Rows past the goods, which is the trailing load-more row, come from the base controller.
    if (path.row >= list.size())
        return QOVATableViewController::cellForRowAtIndexPath(table, path);
    auto cell = std::dynamic_pointer_cast<SuitAddGoodsCell>(
        table.dequeueReusableCellWithIdentifier(SuitAddGoodsCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<SuitAddGoodsCell>();
        std::weak_ptr<SuitAddGoodsViewController> weak =
            std::static_pointer_cast<SuitAddGoodsViewController>(shared_from_this());
        // The tick callback is wired only when a cell is created; reused cells keep it, and it
        // captures the screen weakly.
        cell->ticked = [weak](SuitAddGoodsCell& row) {
            if (auto s = weak.lock())
                s->addGoods(row);
        };
    }
    cell->layoutWithGoodsData(list.at(path.row));
    return cell;
}

double SuitAddGoodsViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    // With no goods the one empty row is 255 high. Otherwise goods rows take the cell height and
    // the trailing row is 30: with 6 goods, rows 0–5 use SuitAddGoodsCell::kHeight and row 6 is
    // 30.
    const int n = int(dataSource()->listArray().size());
    if (n == 0)
        return kEmptyRowHeight;
    return path.row < n ? SuitAddGoodsCell::kHeight : kLoadMoreHeight;
}

void SuitAddGoodsViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (dataSource()->isLoading)
        return;
    // Scrolling is passed to the base class only when the visible bottom is within 30 points of
    // the content's end. Example: offset 700 plus height 600 gives 1300, which is more than a 1320
    // content height minus 30, so it passes.
    if (scrollView.contentOffset().y + scrollView.height() > scrollView.contentSize().height - 30)
        QOVATableViewController::scrollViewDidScroll(scrollView);
}
