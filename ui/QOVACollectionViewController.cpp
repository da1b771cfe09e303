/*
 * Runs a paged waterfall list screen: viewDidLoad builds the list, pull header, load-more footer
 * and bar, and this object answers as the list's data source and delegates. Scrolling calls
 * loadMoreData and a deep pull calls refreshData. Both hand the data source to the PagedList,
 * whose Changed callback starts a spinner when an ask goes out and calls endLoad when the answer
 * comes. stopLoading ends the current ask from the screen side and records its serial so the later
 * answer is dropped. Row heights come from one TileHeight function shared by every instance.
 */
#include "ui/QOVACollectionViewController.h"

#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"

#include "core/QOVAStyleDataSource.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "ui/PagingAnimation.h"
#include "platform/views/label.h"

namespace {


// A function-local static, so every screen reads the one function installed by setTileHeight. It
// stays empty until set.
QOVACollectionViewController::TileHeight& tileHeight()
{
    static QOVACollectionViewController::TileHeight height;
    return height;
}


} // namespace

void QOVACollectionViewController::setTileHeight(TileHeight height)
{
    tileHeight() = std::move(height);
}

QOVACollectionViewController::QOVACollectionViewController()
{
    // The piece lives in the screen: `this` outlives each call.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    // Asked marks an ask going out; any other change is its end. If stopLoading recorded this
    // serial, the screen has already ended the ask, so the answer is dropped rather than ending it
    // twice.
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change != PagedList::Change::Asked) {
            if (ask.serial != endedByScreen_)
                endLoad(ask, change);
            return;
        }
        // Kept so stopLoading can check whether this ask is still the current one.
        lastAsk_ = ask;
        // A load-more spins the footer's spinner; a refresh spins the header's, and only if the
        // header still exists.
        if (!ask.refresh)
            loadMoreCell()->aivInM->startAnimating();
        else if (auto header = headerView.lock())
            header->aivInR->startAnimating();
    });
}

QOVACollectionViewController::~QOVACollectionViewController() = default;

std::shared_ptr<QOVAStyleDataSource> QOVACollectionViewController::dataSource()
{
    // Created on first use unless setDataSource supplied one before.
    if (!dataSource_)
        dataSource_ = std::make_shared<QOVAStyleDataSource>();
    return dataSource_;
}

std::shared_ptr<QOVALoadMoreCell> QOVACollectionViewController::loadMoreCell()
{
    if (!loadMoreCell_) {
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>(ui::TableViewCellStyle::Default, QOVALoadMoreCell::kReuseIdentifier);
        // Built once at full screen width and 44 high; viewDidLoad uses it as the list footer.
        loadMoreCell_->setFrame({{0, 0}, {device::info().screenWidth, 44}});
    }
    return loadMoreCell_;
}

void QOVACollectionViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    // The controller is cast to each protocol it is handed as. shared_from_this needs the screen
    // to already be owned by a shared_ptr when viewDidLoad runs.
    auto self = std::static_pointer_cast<QOVACollectionViewController>(shared_from_this());

    // At 65, under the bar that is added after it.
    auto list = std::make_shared<TouchAbleCollectionView>(ui::Rect{{0, 65}, {w, h - 65}});
    list->collectionViewDelegate = std::static_pointer_cast<WFCollectionViewDelegate>(self);
    list->collectionViewDataSource = std::static_pointer_cast<WFCollectionViewDataSource>(self);
    list->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    list->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    list->edgeBlank = 10;
    list->listBlank = 10;
    list->setBackgroundColor(ui::Color::clear());
    view()->addSubview(list);
    // Starts zero high at the origin; followPull drives it from the scroll offset.
    auto header = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, 0}});
    list->setHeaderView(header);
    list->setFooterView(loadMoreCell());
    collectionView = list;
    headerView = header;

    auto bar = NaviBarView::create(1, 5);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    view()->addSubview(bar);
    naviBarView = bar;
}

int QOVACollectionViewController::numberOfRowsInCollectionView(WFCollectionView&)
{
    return int(dataSource()->listArray().size());
}

double QOVACollectionViewController::heightForRowAtIndex(WFCollectionView& view, int index)
{
    const auto& items = dataSource()->listArray();
    // An out-of-range index or a missing TileHeight gives a height of 0 instead of reaching
    // items.at, which would throw.
    if (index < 0 || index >= items.size() || !tileHeight())
        return 0;
    return tileHeight()(items.at(index), view.colWidth());
}

bool QOVACollectionViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    // Only these two scroll callbacks are asked for; the others are not delivered to this screen.
    return op == ui::ScrollViewDelegate::Op::DidScroll || op == ui::ScrollViewDelegate::Op::DidEndDragging;
}

void QOVACollectionViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto ds = dataSource();
    // While a load runs, the header does not follow the pull and no further page is asked for.
    if (ds->isLoading)
        return;
    const double y = scrollView.contentOffset().y;
    if (auto header = headerView.lock())
        header->followPull(y);
    // More is asked for once the visible bottom is within 30 points of the content's end. For
    // example, offset 1380 plus height 600 gives 1980, which is greater than 2000 − 30, so a page
    // is requested unless noMoreData is set.
    if (!ds->noMoreData && y + scrollView.height() > scrollView.contentSize().height - 30)
        loadMoreData();
}

void QOVACollectionViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    // Only a pull past 40 points while idle starts a refresh: releasing at offset −50 refreshes,
    // while −30 does nothing.
    if (dataSource()->isLoading || scrollView.contentOffset().y >= -40)
        return;
    auto list = collectionView.lock();
    // Pins the list with a 65-point top inset and offset so the pulled header stays in view.
    // endRefresh animates both back to zero.
    paging::animateAllowingTouches([list] {
        if (!list)
            return;
        auto inset = list->contentInset();
        inset.top = 65;
        list->setContentInset(inset);
        list->setContentOffset({0, -65});
    });
    if (auto header = headerView.lock())
        header->refreshPromptLabel->setText(QStringLiteral("奋力更新中..."));
    refreshData();
}

void QOVACollectionViewController::refreshData()
{
    // The holder is set on every call, so a data source swapped in through setDataSource is the
    // one that gets paged.
    paging_.setHolder(dataSource());
    paging_.refresh();
}

void QOVACollectionViewController::loadMoreData()
{
    paging_.setHolder(dataSource());
    paging_.loadMore();
}

void QOVACollectionViewController::reloadLater()
{
    // The reload is posted to the main queue through a weak pointer, so a screen that is gone by
    // then does nothing.
    std::weak_ptr<QOVACollectionViewController> weak =
        std::static_pointer_cast<QOVACollectionViewController>(shared_from_this());
    base::onMain([weak] {
        if (auto self = weak.lock())
            if (auto list = self->collectionView.lock())
                list->reloadData();
    });
}

void QOVACollectionViewController::stopLoading()
{
    // The serial is recorded only while lastAsk_ is still current, so an ask that has already
    // ended cannot suppress the end of a later one.
    if (paging_.isCurrent(lastAsk_))
        endedByScreen_ = lastAsk_.serial;
    auto ds = dataSource();
    // The refresh case also clears isLoading, so after a refresh only endRefresh runs. A plain
    // load-more reaches the second branch instead.
    if (ds->isRefreshing) {
        ds->isLoading = false;
        ds->isRefreshing = false;
        endRefresh();
    }
    if (ds->isLoading) {
        ds->isLoading = false;
        endLoadingMore(ds);
    }
}

void QOVACollectionViewController::endLoad(const PagedList::Ask& ask, PagedList::Change)
{
    // The ask's own holder is used rather than the current data source, because the footer text
    // must reflect the page this answer was for.
    if (ask.refresh)
        endRefresh();
    else
        endLoadingMore(ask.holder);
}

void QOVACollectionViewController::endRefresh()
{
    auto header = headerView.lock();
    // The header spinner is stopped now and again once the slide-back animation finishes.
    if (header)
        header->aivInR->stopAnimating();
    auto list = collectionView.lock();
    std::weak_ptr<QOVACollectionViewController> weak =
        std::static_pointer_cast<QOVACollectionViewController>(shared_from_this());
    // Animates the inset and offset back to zero, undoing the pin from scrollViewDidEndDragging.
    // The list is reloaded only after that animation completes.
    paging::animateAllowingTouches([list] {
        if (!list)
            return;
        list->setContentInset({});
        list->setContentOffset({0, 0});
    }, [weak](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto header = self->headerView.lock())
            header->aivInR->stopAnimating();
        self->reloadLater();
    });
}

void QOVACollectionViewController::endLoadingMore(const std::shared_ptr<QOVAStyleDataSource>& ds)
{
    auto cell = loadMoreCell();
    cell->aivInM->stopAnimating();
    // The footer text depends on whether the data source reports that no more data can come.
    cell->morePromptLabel->setText(ds->noMoreData ? QStringLiteral("没有更多数据啦~") : QStringLiteral("加载更多"));
    reloadLater();
}

void QOVACollectionViewController::refreshView()
{
    if (dataSource()->isLoading)
        return;
    auto list = collectionView.lock();
    if (!list)
        return;
    std::weak_ptr<QOVACollectionViewController> weak =
        std::static_pointer_cast<QOVACollectionViewController>(shared_from_this());
    // The first lambda reports true when the screen is gone or a load is already running. The
    // second refreshes only if the screen is still alive.
    paging::pullHeaderThenRefresh(
        list,
        [weak] {
            auto self = weak.lock();
            return !self || self->dataSource()->isLoading;
        },
        [weak] {
            if (auto self = weak.lock())
                self->refreshData();
        });
}
