#pragma once

#include "ui/PagedList.h"
#include "ui/QOVATableViewController.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/WFCollectionView.h"

#include <functional>
#include <memory>

// The base of the paged waterfall screens: the table screen's paging cycle on
// a touch-forwarding waterfall, with the load-more row as its footer.
class QOVACollectionViewController : public QOVAViewController,
                                     public QOVATableViewControllerProtocol,
                                     public WFCollectionViewDataSource,
                                     public WFCollectionViewDelegate,
                                     public ui::ScrollViewDelegate {
public:
    // The height of an outfit tile in a column; installed by the outfit lists,
    // whose tile cell it measures. Without it items are 0 high.
    using TileHeight = std::function<double(const base::ObjectPtr& item, double columnWidth)>;
    static void setTileHeight(TileHeight height);

    QOVACollectionViewController();
    ~QOVACollectionViewController() override;

    std::shared_ptr<QOVAStyleDataSource> dataSource();
    void setDataSource(std::shared_ptr<QOVAStyleDataSource> dataSource) { dataSource_ = std::move(dataSource); }

    std::weak_ptr<TouchAbleCollectionView> collectionView;
    std::weak_ptr<QOVARefreshHeaderView> headerView;
    std::weak_ptr<NaviBarView> naviBarView;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();

    void viewDidLoad() override;

    void loadDataWithPage(int) override {}
    PagedList& paging() { return paging_; }
    void refreshData();
    virtual void loadMoreData();
    void stopLoading();
    // The end of an ask answered through paging() (loaded, took or failed),
    // as stopLoading() ends it: the header slides back after a refresh, the
    // footer tells whether more may come after a further page.
    virtual void endLoad(const PagedList::Ask& ask, PagedList::Change change);
    void refreshView();

    int numberOfRowsInCollectionView(WFCollectionView&) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView&, int) override { return nullptr; }
    double heightForRowAtIndex(WFCollectionView& view, int index) override;

    using QOVAViewController::implements;
    bool implements(WFCollectionViewDelegate::Op) const override { return false; }
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

private:
    void reloadLater();
    // The end of a load: the header slides back after a refresh, the footer
    // tells whether more may come after a further page.
    void endRefresh();
    void endLoadingMore(const std::shared_ptr<QOVAStyleDataSource>& dataSource);
    std::shared_ptr<QOVAStyleDataSource> dataSource_;
    PagedList paging_;
    // The last ask sent, and the serial of one whose load the screen ended
    // itself (stopLoading) before answering: its answer ends nothing more.
    PagedList::Ask lastAsk_;
    quint64 endedByScreen_ = 0;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
};
