#pragma once

#include "ui/PagedList.h"
#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <memory>

class QOVALoadMoreCell;
class QOVARefreshHeaderView;
class QOVAStyleDataSource;

// What a paged screen supplies: the request for one page.
class QOVATableViewControllerProtocol {
public:
    virtual ~QOVATableViewControllerProtocol() = default;
    // Sends the request of an ask and answers it with paging().loaded(),
    // took() or failed(): the base then ends the load (a reply to an ask no
    // longer out is dropped). By default the older form below.
    virtual void requestPage(const PagedList::Ask& ask) { loadDataWithPage(ask.page); }
    // Request page `page`; on the reply set the holder's page, merge with
    // addArrayData() and call stopLoading(); on a failure call stopLoading() too.
    virtual void loadDataWithPage(int page) = 0;
};

// The base of the paged table screens: a bar, a full-height list below it,
// the pull-to-refresh header and the load-more row, and the paging cycle
// (pull and release reloads page 1, reaching the bottom loads the next page),
// asked through paging() on the data source shown.
class QOVATableViewController : public QOVAViewController,
                                public QOVATableViewControllerProtocol,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    QOVATableViewController();
    ~QOVATableViewController() override;

    // Made on first use; subclasses may replace it before the view loads.
    std::shared_ptr<QOVAStyleDataSource> dataSource();
    void setDataSource(std::shared_ptr<QOVAStyleDataSource> dataSource) { dataSource_ = std::move(dataSource); }

    std::weak_ptr<TouchAbleTableView> tableView;
    std::weak_ptr<QOVARefreshHeaderView> headerView;
    std::weak_ptr<NaviBarView> naviBarView;
    bool refreshViewRunning = false;
    // Made on first use.
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();

    void viewDidLoad() override;

    void loadDataWithPage(int) override {}
    PagedList& paging() { return paging_; }
    void refreshData();
    void loadMoreData();
    void startLoading();
    void stopLoading(const std::shared_ptr<QOVAStyleDataSource>& dataSource);
    void stopLoading() { stopLoading(dataSource()); }
    // The end of an ask answered through paging() (loaded, took or failed),
    // as stopLoading() ends it: after a refresh the header slides back, the
    // list loading and refreshing until it is back; after a further page the
    // footer tells whether more may come.
    virtual void endLoad(const PagedList::Ask& ask, PagedList::Change change);
    // A refresh started by code: shows the header, then reloads page 1.
    void refreshView();

    // Table: no rows in the base; subclasses add one for the load-more row.
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op) const override { return false; }
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    int numberOfRowsInSection(ui::TableView&, int) override { return 0; }
    // Rows past the items: the load-more row; item rows belong to subclasses.
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

private:
    std::shared_ptr<QOVAStyleDataSource> dataSource_;
    PagedList paging_;
    // The end of a load: the header slides back after a refresh (the list
    // loading until it is back), the footer tells whether more may come
    // after a further page.
    void endRefresh(const std::shared_ptr<QOVAStyleDataSource>& dataSource);
    void endLoadingMore(const std::shared_ptr<QOVAStyleDataSource>& dataSource);
    void reloadLater();
    std::weak_ptr<QOVALoadMoreCell> loadMoreCell_;
    // Keeps the load-more row between reloads when the table holds it aside.
    std::shared_ptr<QOVALoadMoreCell> loadMoreCellKept_;
};
