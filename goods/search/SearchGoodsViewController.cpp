/*
 * Shows the goods a keyword search returns in a waterfall, fetching pages through paging() and the
 * service's keyword call. requestPage sets the loading prompt, sends the request and drops any
 * reply whose ask paging() no longer treats as current. getGoodsSuccess appends only unseen goods,
 * reports the page to paging() and, after a refresh, schedules settleEmptyState. settleEmptyState
 * swaps the list header between the refresh header and an empty-result row that is built once.
 * Cells are dequeued by class and report taps back to this screen, which opens the goods detail.
 */
#include "goods/search/SearchGoodsViewController.h"

#include "goods/detail/GoodsDetailViewController.h"
#include "goods/lists/GoodsCollectionCell.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"

SearchGoodsViewController::SearchGoodsViewController()
{
    trackedViewName = QStringLiteral("搜索商品瀑布流界面");
}

void SearchGoodsViewController::viewDidLoad()
{
    QOVACollectionViewController::viewDidLoad();
    if (auto list = collectionView.lock()) {
        list->edgeBlank = 15;
        list->listBlank = 10;
        // The waterfall also serves as the screen's main scroll view.
        mainScrollView = list;
    }
    if (auto bar = naviBarView.lock())
        bar->setTitle(searchKeyString);
}

void SearchGoodsViewController::viewWillAppear(bool animated)
{
    QOVACollectionViewController::viewWillAppear(animated);
    // A screen whose first load failed tries again each time it is shown.
    if (!dataSource()->isRequested)
        refreshView();
}

void SearchGoodsViewController::requestPage(const PagedList::Ask& ask)
{
    // A load-more ask shows its prompt in the footer cell and a refresh shows it in the pull
    // header; the header is held weakly and is skipped if it is gone.
    if (!ask.refresh)
        loadMoreCell()->morePromptLabel->setText(QStringLiteral("正在奋力加载，稍等一下下"));
    else if (auto header = headerView.lock())
        header->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
    // The reply captures only a weak pointer, so a screen closed before the reply arrives is not
    // kept alive and the reply is dropped.
    std::weak_ptr<SearchGoodsViewController> weak = std::static_pointer_cast<SearchGoodsViewController>(shared_from_this());
    QOVADotNetAPIManager::getGoodsListWithKeyWords(
        searchKeyString, ask.page, ask.pageSize, [weak, ask](const QList<std::shared_ptr<QOVAGoodsInfoData>>& goods, const DotNetError& error) {
            auto self = weak.lock();
            // Replies to asks that paging() no longer considers current, such as one superseded by
            // a newer refresh, change nothing.
            if (!self || !self->paging().isCurrent(ask))
                return;
            if (error) {
                // On error the service message goes to the shared failure path and no goods are
                // taken.
                paging::failAfterTip(weak, ask, error->message);
                return;
            }
            self->getGoodsSuccess(ask, goods);
        });
}

void SearchGoodsViewController::getGoodsSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAGoodsInfoData>>& goods)
{
    auto ds = dataSource();
    // Only an empty page marks the end of the list; a page whose goods are all listed already does
    // not.
    ds->noMoreData = goods.isEmpty();
    // A refresh adds what page 1 brings that is not listed yet; nothing goes.
    for (const auto& g : goods)
        if (g && !ds->isDataExistWithData(*g))
            ds->mutableListArray().append(g);
    paging().took(ask, ds->noMoreData);
    if (ask.refresh) {
        std::weak_ptr<SearchGoodsViewController> weak = std::static_pointer_cast<SearchGoodsViewController>(shared_from_this());
        // The empty-state check runs 0.35 s later through a weak pointer, so it reads whatever the
        // list holds by then and does nothing if the screen is gone.
        base::after(0.35, [weak] {
            if (auto self = weak.lock())
                self->settleEmptyState();
        });
    }
}

std::shared_ptr<ui::View> SearchGoodsViewController::emptyHeader()
{
    // Built once and reused: settleEmptyState compares headerView() with this exact view, so a new
    // view on each call would make it swap headers every time.
    if (!emptyHeader_) {
        const double W = device::info().screenWidth;
        emptyHeader_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 300}});
        emptyHeader_->setBackgroundColor(ui::Color::clear());
        auto row = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, QString());
        row->setFrame({{0, 0}, {W, 300}});
        row->setNoneDisplayText(QStringLiteral("没有你要找的宝贝哦，试试其它搜索词吧"), 1);
        emptyHeader_->addSubview(row);
    }
    return emptyHeader_;
}

// The empty-list row stands under the refresh header, which stays so that a
// later pull still shows its prompt.
void SearchGoodsViewController::settleEmptyState()
{
    auto list = collectionView.lock();
    auto header = headerView.lock();
    if (!list || !header)
        return;
    auto ds = dataSource();
    if (ds->noMoreData && ds->listArray().isEmpty()) {
        auto empty = emptyHeader();
        // The comparison is by identity, so repeated calls do not move the refresh header again.
        if (list->headerView() != empty) {
            list->setHeaderView(empty); // takes the refresh header off the list
            empty->addSubview(header);
        }
    } else if (list->headerView() != header) {
        list->setHeaderView(header);
        header->removeFromSuperview(); // out of the empty row
    }
    list->reloadData();
}

std::shared_ptr<ui::View> SearchGoodsViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    auto cell = view.dequeueReusableViewForClass<GoodsCollectionCell>();
    if (!cell) {
        // The delegate is set only when a cell is created; reused cells keep it.
        cell = GoodsCollectionCell::initWithColumnWidth(int(view.colWidth()));
        cell->delegate = std::static_pointer_cast<QOVASelectGoodsDelegate>(
            std::static_pointer_cast<SearchGoodsViewController>(shared_from_this()));
    }
    // value(index) yields a null pointer for an index past the list rather than failing.
    cell->fillCellWithObject(view, dataSource()->listArray().value(index), index);
    return cell;
}

double SearchGoodsViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    return GoodsCollectionCell::rowHeightForObject(dataSource()->listArray().value(index), view.colWidth());
}

void SearchGoodsViewController::selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    GoodsDetailViewController::openOverWaterfall(*this, goods);
}
