/*
 * Runs a paged table screen. viewDidLoad builds the table, the refresh header and the bar. Scroll
 * events become refresh or load-more requests sent through the PagedList member. PagedList calls
 * back into requestPage to fetch a page, and into the changed callback, which starts the loading
 * display or ends the load through endLoad. The data source's isLoading, isRefreshing and
 * noMoreData flags, together with refreshViewRunning, decide which scroll events may start a load.
 * Ending a load puts the header or footer back and then reloads the table later on the main queue.
 */
#include "ui/QOVATableViewController.h"

#include "ui/PagedListFooter.h"

#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"

#include "core/QOVAStyleDataSource.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "ui/PagingAnimation.h"
#include "platform/views/label.h"

QOVATableViewController::QOVATableViewController()
{
    // The piece lives in the screen: `this` outlives each call.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    // The change callback has two cases: Asked means a request has just gone out, and any other
    // change means that ask has ended.
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change == PagedList::Change::Asked) {
            // Only a refresh ask calls startLoading here; an ask for a further page returns
            // without setting any flag.
            if (ask.refresh)
                startLoading();
            return;
        }
        endLoad(ask, change);
    });
}

QOVATableViewController::~QOVATableViewController() = default;

std::shared_ptr<QOVAStyleDataSource> QOVATableViewController::dataSource()
{
    // A data source set through setDataSource is kept as it is; one is made here only when none
    // has been set.
    if (!dataSource_)
        dataSource_ = std::make_shared<QOVAStyleDataSource>();
    return dataSource_;
}

std::shared_ptr<QOVALoadMoreCell> QOVATableViewController::loadMoreCell()
{
    // Both members point at the same cell, and the strong member keeps it alive, so every call
    // after the first returns the same load-more row.
    if (auto cell = loadMoreCell_.lock())
        return cell;
    auto cell = std::make_shared<QOVALoadMoreCell>();
    loadMoreCell_ = cell;
    loadMoreCellKept_ = cell;
    return cell;
}

void QOVATableViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    // The table starts below the 66-point bar: on a 320x568 screen its frame is (0, 66, 320, 502).
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    // shared_from_this requires that the controller is already owned by a shared_ptr when its view
    // loads.
    auto self = std::static_pointer_cast<QOVATableViewController>(shared_from_this());

    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 66}, {w, h - 66}}, ui::TableViewStyle::Plain);
    table->setRowHeight(70);
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(self);
    auto header = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, 0}});
    table->setTableHeaderView(header);
    view()->addSubview(table);
    tableView = table;
    headerView = header;

    auto bar = NaviBarView::create(1, 5);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    view()->addSubview(bar);
    naviBarView = bar;
}

bool QOVATableViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll || op == ui::ScrollViewDelegate::Op::DidEndDragging;
}

std::shared_ptr<ui::TableViewCell> QOVATableViewController::cellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    // Rows inside the item count get nullptr here for subclasses to fill. With 20 items, row 20
    // and every row after it get the load-more row.
    if (indexPath.row < dataSource()->listArray().size())
        return nullptr;
    auto cell = loadMoreCell();
    // Once noMoreData is set, the prompt text changes and nothing here changes it back.
    if (dataSource()->noMoreData)
        cell->morePromptLabel->setText(QStringLiteral("没有更多内容啦～"));
    return cell;
}

void QOVATableViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto ds = dataSource();
    // While a load is running the header does not follow the pull, and no new load can start.
    if (ds->isLoading)
        return;
    const double y = scrollView.contentOffset().y;
    if (auto header = headerView.lock())
        header->followPull(y, -40, 0);
    // The next page loads when the visible bottom comes within 30 points of the content end. With
    // a view height of 500 and a content height of 1000, any y above 470 triggers it.
    if (!ds->noMoreData && !refreshViewRunning
        && y + scrollView.height() > scrollView.contentSize().height - 30)
        loadMoreData();
}

void QOVATableViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    if (dataSource()->isLoading)
        return;
    // A top inset of 65 keeps the header visible while the refresh runs; endRefresh sets the inset
    // back to zero.
    if (scrollView.contentOffset().y < -40) {
        auto header = headerView.lock();
        // The animation captures the scroll view weakly, so it does not keep the view alive.
        std::weak_ptr<ui::View> list = scrollView.weak_from_this();
        paging::animateAllowingTouches([list, header] {
            if (auto l = std::static_pointer_cast<ui::ScrollView>(list.lock())) {
                auto inset = l->contentInset();
                inset.top = 65;
                l->setContentInset(inset);
            }
            if (header) {
                header->loadingMMView->setAlpha(1);
                header->refreshPromptLabel->setText(QStringLiteral("奋力更新中..."));
            }
        });
        refreshData();
    }
}

void QOVATableViewController::refreshData()
{
    // The holder is set again on every call, so each ask carries the data source in use at that
    // moment, even one replaced since.
    paging_.setHolder(dataSource());
    paging_.refresh();
}

void QOVATableViewController::loadMoreData()
{
    paging_.setHolder(dataSource());
    paging_.loadMore();
}

void QOVATableViewController::startLoading()
{
    auto ds = dataSource();
    ds->isLoading = true;
    // isRefreshing chooses the indicator: the header spinner for a refresh, or the footer cell for
    // a further page.
    if (ds->isRefreshing) {
        if (auto header = headerView.lock()) {
            header->aivInR->startAnimating();
            header->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
        }
    } else {
        paging::showLoadingMore(*loadMoreCell());
    }
}

void QOVATableViewController::stopLoading(const std::shared_ptr<QOVAStyleDataSource>& ds)
{
    if (!ds)
        return;
    if (ds->isRefreshing)
        endRefresh(ds);
    else
        endLoadingMore(ds);
}

// A further page ends at once. A refresh first marks the list as loading and refreshing, so scroll
// events stay ignored until the completion of the header animation clears both flags.
void QOVATableViewController::endLoad(const PagedList::Ask& ask, PagedList::Change)
{
    if (!ask.refresh) {
        endLoadingMore(ask.holder);
        return;
    }
    ask.holder->isLoading = true;
    ask.holder->isRefreshing = true;
    endRefresh(ask.holder);
}

void QOVATableViewController::endRefresh(const std::shared_ptr<QOVAStyleDataSource>& ds)
{
    std::weak_ptr<QOVATableViewController> weak =
        std::static_pointer_cast<QOVATableViewController>(shared_from_this());
    auto table = tableView.lock();
    auto header = headerView.lock();
    // Zeroing the inset and the offset slides the header back out of sight.
    paging::animateAllowingTouches([table, header] {
        if (table) {
            table->setContentInset({});
            table->setContentOffset({0, 0});
            if (table->contentOffset().y < 0)
                table->setContentOffset({0, 0});
        }
        if (header)
            header->loadingMMView->setAlpha(0);
    }, [weak, ds](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto header = self->headerView.lock()) {
            header->aivInR->stopAnimating();
            header->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
        }
        ds->isLoading = false;
        ds->isRefreshing = false;
        // refreshViewRunning is cleared here as well, so a refresh started by refreshView lets
        // load-more run again.
        self->refreshViewRunning = false;
        self->reloadLater();
    });
}

void QOVATableViewController::endLoadingMore(const std::shared_ptr<QOVAStyleDataSource>& ds)
{
    // A further page has no animation, so isLoading clears at once.
    ds->isLoading = false;
    paging::showLoadedMore(*loadMoreCell(), ds->noMoreData);
    reloadLater();
}

void QOVATableViewController::reloadLater()
{
    std::weak_ptr<QOVATableViewController> weak =
        std::static_pointer_cast<QOVATableViewController>(shared_from_this());
    // The reload is posted rather than run at once, so it happens after the current callback
    // returns; it is skipped if the controller or the table is gone.
    base::onMain([weak] {
        if (auto self = weak.lock())
            if (auto table = self->tableView.lock())
                table->reloadData();
    });
}

void QOVATableViewController::refreshView()
{
    if (dataSource()->isLoading)
        return;
    auto table = tableView.lock();
    if (!table)
        return;
    // The flag is set before the header is pulled, so scrollViewDidScroll does not load more while
    // the header moves.
    refreshViewRunning = true;
    std::weak_ptr<QOVATableViewController> weak =
        std::static_pointer_cast<QOVATableViewController>(shared_from_this());
    paging::pullHeaderThenRefresh(
        table,
        [weak] {
            auto self = weak.lock();
            // A controller that is gone gives the same answer as a running load.
            if (!self)
                return true;
            if (!self->dataSource()->isLoading)
                return false;
            // Another load got there first: the header goes away again. That
            // load is not a refresh, so nothing else would clear the flag and
            // the list could never load more.
            self->refreshViewRunning = false;
            return true;
        },
        [weak] {
            // The refresh starts only if the controller still exists when the header is in place.
            if (auto self = weak.lock())
                self->refreshData();
        });
}
