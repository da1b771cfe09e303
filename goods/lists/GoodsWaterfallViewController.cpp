/*
 * Base controller for goods waterfalls built around a PagedList. paging_ asks for pages through
 * requestPage, subclasses answer with pageLoaded or pageFailed, and the pager's changed hook
 * either shows loading indicators (Asked) or ends the load through stopLoadingWithDataSource.
 * Scroll callbacks start a load-more near the bottom and a refresh after a pull past 40 points,
 * both only while the current list is not loading. headerView is set only in buildWaterfall, and
 * the refresh indicators and scroll handlers dereference it, so buildWaterfall must run before any
 * refresh or scroll. Cells read their goods by index from currentDataSource and report taps back
 * here to open the detail pager.
 */
#include "goods/lists/GoodsWaterfallViewController.h"

#include "goods/GoodsSeams.h"
#include "goods/lists/GoodsCollectionCell.h"

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "ui/PagedListFooter.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"

#include <QSet>

GoodsWaterfallViewController::GoodsWaterfallViewController(PagedList::Rules rules)
    : paging_(rules)
{
    // The piece lives in the screen: `this` outlives each call.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        // Any change other than Asked means a load ended. It goes to stopLoadingWithDataSource
        // even for a list not on screen, so that list's loadingEnded hook still runs.
        if (change != PagedList::Change::Asked) {
            stopLoadingWithDataSource(ask.holder, ask.refresh);
            return;
        }
        // The indicators belong to the list on screen; an ask for another list starts silently.
        if (ask.holder != currentDataSource())
            return;
        if (ask.refresh) {
            headerView->aivInR->startAnimating();
            headerView->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
        } else {
            paging::showLoadingMore(*loadMoreCell());
        }
    });
}

GoodsWaterfallViewController::~GoodsWaterfallViewController() = default;

std::shared_ptr<QOVALoadMoreCell> GoodsWaterfallViewController::loadMoreCell()
{
    // Created on first use and then kept, so the footer installed by buildWaterfall and the row
    // updated by showLoadMoreStateOf are the same view. It is as wide as the screen and 30 points
    // high.
    if (!loadMoreCell_) {
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QOVALoadMoreCell::kReuseIdentifier);
        loadMoreCell_->setFrame({{0, 0}, {device::info().screenWidth, 30}});
    }
    return loadMoreCell_;
}

std::shared_ptr<TouchAbleCollectionView> GoodsWaterfallViewController::buildWaterfall(const ui::Rect& frame,
                                                                                      double headerHeight)
{
    // The controller becomes the list's data source, delegate and scroll delegate, so it must
    // already be owned by a shared_ptr when this runs.
    auto self = std::static_pointer_cast<GoodsWaterfallViewController>(shared_from_this());
    const double w = device::info().screenWidth;
    auto list = std::make_shared<TouchAbleCollectionView>(frame);
    list->edgeBlank = 15;
    list->listBlank = 10;
    list->topBlank = 10;
    list->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    list->collectionViewDataSource = std::static_pointer_cast<WFCollectionViewDataSource>(self);
    list->collectionViewDelegate = std::static_pointer_cast<WFCollectionViewDelegate>(self);
    list->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, headerHeight}});
    // The refresh header sits inside a plain container of the same size; headerView keeps the
    // inner view for the pull animation, the spinner and the prompt.
    headerView = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, headerHeight}});
    header->addSubview(headerView);
    list->setHeaderView(header);
    list->setFooterView(loadMoreCell());
    view()->addSubview(list);
    collectionView = list;
    mainScrollView = list;
    return list;
}

int GoodsWaterfallViewController::numberOfRowsInCollectionView(WFCollectionView&)
{
    auto holder = currentDataSource();
    // Without a list the waterfall shows no rows.
    return holder ? int(holder->listArray().size()) : 0;
}

std::shared_ptr<QOVAGoodsData> GoodsWaterfallViewController::goodsAt(int index)
{
    auto holder = currentDataSource();
    // A missing list or an out-of-range index gives null, and so does an item that is not
    // QOVAGoodsData (through the dynamic cast). Both the fill and the height calculation then
    // receive null.
    if (!holder || index < 0 || index >= holder->listArray().size())
        return nullptr;
    return std::dynamic_pointer_cast<QOVAGoodsData>(holder->listArray().at(index));
}

std::shared_ptr<ui::View> GoodsWaterfallViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    auto cell = view.dequeueReusableViewForClass<GoodsCollectionCell>();
    // Only a newly made cell needs the delegate; a reused cell keeps the one it was given when it
    // was created.
    if (!cell) {
        cell = GoodsCollectionCell::initWithColumnWidth(int(view.colWidth()));
        cell->delegate = std::static_pointer_cast<GoodsWaterfallViewController>(shared_from_this());
    }
    cell->fillCellWithObject(view, goodsAt(index), index);
    return cell;
}

double GoodsWaterfallViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    return GoodsCollectionCell::rowHeightForObject(goodsAt(index), view.colWidth());
}

bool GoodsWaterfallViewController::implements(QOVASelectGoodsDelegate::Op op) const
{
    // Only goods selection is answered; every other operation of this delegate is reported as not
    // implemented.
    return op == QOVASelectGoodsDelegate::Op::SelectGoodsInfo;
}

void GoodsWaterfallViewController::selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    auto holder = currentDataSource();
    if (!goods || !holder)
        return;
    goods::GoodsDetailOptions options;
    options.goodsId = goods->goodsId;
    options.goodsInfoData = goods;
    // The pager gets the whole list holder along with the tapped record, and the waterfall as its
    // slide delegate when the list still exists.
    options.goodsInfoDataSource = holder;
    options.pageId = pageId;
    options.delegate = std::static_pointer_cast<GoodsWaterfallViewController>(shared_from_this());
    if (auto list = collectionView.lock())
        options.slideDelegate = std::static_pointer_cast<QOVAScrollPositionDelegate>(list);
    // Pushed only when the directory returns a screen.
    if (auto detail = screens::directory().goods.goodsDetailInList(options))
        pushViewController(detail, true);
}

void GoodsWaterfallViewController::updateCollectGoodsWithGoodsId(qint64 goodsId, bool isCollected)
{
    // The pager changes the listed record itself; the cells show it on their
    // next fill.
    Q_UNUSED(goodsId);
    Q_UNUSED(isCollected);
    // Both arguments are ignored: a reload redraws every visible cell from the records the pager
    // already changed.
    if (auto list = collectionView.lock())
        list->reloadData();
}

// Paging ---------------------------------------------------------------------

bool GoodsWaterfallViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll || op == ui::ScrollViewDelegate::Op::DidEndDragging;
}

void GoodsWaterfallViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto holder = currentDataSource();
    // While the list loads, the header does not follow the pull and no load-more starts, so there
    // is never a second request for the same list.
    if (!holder || holder->isLoading)
        return;
    const double y = scrollView.contentOffset().y;
    headerView->followPull(y);
    // Loads more once the bottom of the visible area is within 30 points of the content end.
    // Example: content 1000, view 600 and offset 380 give 980 > 970, so it loads. The y > 0 test
    // keeps a pulled-down list from triggering.
    if (y > 0 && y + scrollView.height() > scrollView.contentSize().height - 30 && !holder->noMoreData)
        loadMoreDataWithDataSource(holder);
}

void GoodsWaterfallViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    auto holder = currentDataSource();
    // Refreshes only on a release after the pull went more than 40 points above the top (an offset
    // below -40).
    if (!holder || holder->isLoading || scrollView.contentOffset().y >= -40)
        return;
    auto list = collectionView.lock();
    auto picture = headerView->loadingMMView;
    paging::animateAllowingTouches([list, picture] {
        if (picture)
            picture->setAlpha(1);
        if (!list)
            return;
        auto inset = list->contentInset();
        // A top inset of 65 keeps the header in view while the refresh runs;
        // stopLoadingWithDataSource resets the inset to zero afterwards.
        inset.top = 65;
        list->setContentInset(inset);
    });
    refreshData();
}

void GoodsWaterfallViewController::refreshView()
{
    auto holder = currentDataSource();
    auto list = collectionView.lock();
    if (!holder || holder->isLoading || !list)
        return;
    std::weak_ptr<GoodsWaterfallViewController> weak =
        std::static_pointer_cast<GoodsWaterfallViewController>(shared_from_this());
    // The first closure answers whether to skip (the screen is gone or its list is loading); the
    // second starts the refresh.
    paging::pullHeaderThenRefresh(
        list,
        [weak] {
            auto self = weak.lock();
            if (!self)
                return true;
            auto holder = self->currentDataSource();
            return holder && holder->isLoading;
        },
        [weak] {
            if (auto self = weak.lock())
                self->refreshData();
        });
}

void GoodsWaterfallViewController::refreshData()
{
    auto holder = currentDataSource();
    if (!holder)
        return;
    // The pager is pointed at the current holder before each refresh or load-more, so every ask
    // carries the list it was made for.
    paging_.setHolder(holder);
    paging_.refresh();
}

void GoodsWaterfallViewController::loadMoreDataWithDataSource(const std::shared_ptr<QOVAStyleDataSource>& holder)
{
    if (!holder)
        return;
    paging_.setHolder(holder);
    paging_.loadMore();
}

void GoodsWaterfallViewController::pageLoaded(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAGoodsData>>& goods)
{
    // A reply to an ask the pager no longer counts as current is dropped without being merged.
    if (!paging_.isCurrent(ask))
        return;
    const auto& holder = ask.holder;
    if (ask.refresh) {
        // Stamped on every refresh, whether or not the list is replaced.
        holder->lastRefreshTime = base::now();
        if (refreshReplacesList)
            holder->mutableListArray().clear();
    }
    // The ids already listed form a set, so goods repeated from earlier pages, or within this
    // page, are added once. Example: listed {1, 2} with a page [2, 3, 3] appends only 3.
    QSet<qint64> listed;
    for (const auto& item : holder->listArray())
        if (auto g = std::dynamic_pointer_cast<QOVAGoodsData>(item))
            listed.insert(g->goodsId);
    // The end test below uses the page as received, so a page made only of repeated goods does not
    // end the paging.
    for (const auto& g : goods) {
        if (!g || listed.contains(g->goodsId))
            continue;
        listed.insert(g->goodsId);
        holder->mutableListArray().append(g);
    }
    // The page, its end and the load's end (stopLoadingWithDataSource) go
    // through the piece.
    paging_.took(ask, goods.isEmpty());
}

void GoodsWaterfallViewController::pageFailed(const PagedList::Ask& ask, const QString& message)
{
    std::weak_ptr<GoodsWaterfallViewController> weak =
        std::static_pointer_cast<GoodsWaterfallViewController>(shared_from_this());
    // The tip and the failure both wait two seconds. If the screen is gone by then, the holder's
    // flags are cleared directly so the list does not stay loading.
    base::after(2.0, [weak, ask, message] {
        CommonUtils::popTipWithMessage(message);
        if (auto self = weak.lock())
            self->paging_.failed(ask);
        else
            ask.holder->isLoading = ask.holder->isRefreshing = false;
    });
}

bool GoodsWaterfallViewController::takesPageReply(GoodsWaterfallViewController* screen, const PagedList::Ask& ask,
                                                  const DotNetError& error)
{
    // With the screen gone, no pager will end the load, so the flags are cleared here.
    if (!screen) {
        ask.holder->isLoading = ask.holder->isRefreshing = false;
        return false;
    }
    if (error) {
        screen->pageFailed(ask, error->message);
        return false;
    }
    return true;
}

QList<std::shared_ptr<QOVAGoodsData>> GoodsWaterfallViewController::goodsOfReply(const QOVAGoodsInfoList& list)
{
    QList<std::shared_ptr<QOVAGoodsData>> goods;
    // Keeps the reply's order, one list item per goods.
    goods.reserve(list.size());
    for (const auto& g : list)
        goods.append(g);
    return goods;
}

void GoodsWaterfallViewController::showLoadMoreStateOf(const QOVAStyleDataSource& holder)
{
    // A loading list shows the spinner; otherwise the row's prompt depends on noMoreData.
    if (holder.isLoading)
        paging::showLoadingMore(*loadMoreCell());
    else
        paging::showLoadedMore(*loadMoreCell(), holder.noMoreData);
}

void GoodsWaterfallViewController::stopLoadingWithDataSource(const std::shared_ptr<QOVAStyleDataSource>& holder,
                                                             bool refreshed)
{
    if (!holder)
        return;
    // The subclass hook runs for every ended load, even of a list not on screen; the screen
    // updates below run only for the current list.
    loadingEnded(holder);
    if (holder != currentDataSource())
        return;
    auto list = collectionView.lock();
    if (list)
        list->setUserInteractionEnabled(true);
    std::weak_ptr<GoodsWaterfallViewController> weak =
        std::static_pointer_cast<GoodsWaterfallViewController>(shared_from_this());
    if (refreshed) {
        // The list stays busy until the header is back: no other load
        // starts meanwhile.
        holder->isLoading = true;
        auto picture = headerView->loadingMMView;
        paging::animateAllowingTouches([list, picture] {
            if (picture)
                picture->setAlpha(0);
            if (!list)
                return;
            // The inset and any negative offset return to zero so that the header slides out of
            // view.
            list->setContentInset({});
            if (list->contentOffset().y < 0)
                list->setContentOffset({0, 0});
        }, [weak, holder](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            self->headerView->aivInR->stopAnimating();
            self->headerView->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
            // Only after the header animation completes is the list free to load again, and the
            // load-more row then shows its final state.
            holder->isLoading = false;
            self->showLoadMoreStateOf(*holder);
            // The reload waits for the next turn of the main loop, after the animation's
            // completion has returned.
            base::onMain([weak] {
                if (auto self = weak.lock())
                    self->reloadAfterLoad(true);
            });
        });
        return;
    }
    // Without a refresh there is no animation: the row updates now and the reload follows on the
    // next turn.
    showLoadMoreStateOf(*holder);
    base::onMain([weak] {
        if (auto self = weak.lock())
            self->reloadAfterLoad(false);
    });
}

void GoodsWaterfallViewController::reloadAfterLoad(bool)
{
    // The base ignores the refresh flag and only reloads the waterfall.
    if (auto list = collectionView.lock())
        list->reloadData();
}
