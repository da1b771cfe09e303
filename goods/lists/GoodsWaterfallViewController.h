#pragma once

#include "goods/QOVACollectGoodsDelegate.h"

#include "api/QOVAServiceRecordTypes.h"

#include "ui/NaviBarView.h"
#include "ui/PagedList.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/QOVAViewController.h"
#include "ui/TouchAbleCollectionView.h"

#include <QString>

#include <memory>

class QOVAGoodsData;
class QOVAStyleDataSource;

// The base of the goods waterfalls (goods of a tag, weekly hot goods): the
// shared goods cell at the column width, the paging cycle (a PagedList) with
// its pull-to-refresh header and load-more row, and the goods detail pager on
// a tap with the whole list to swipe through.
//
// A subclass says which paged list is in use (currentDataSource), sends the
// request for a page (requestPage) and answers with pageLoaded or
// pageFailed. Every list keeps its own loading state, so a reply for a list
// no longer in use is kept in it without touching the screen.
class GoodsWaterfallViewController : public QOVAViewController,
                                     public WFCollectionViewDataSource,
                                     public WFCollectionViewDelegate,
                                     public ui::ScrollViewDelegate,
                                     public QOVASelectGoodsDelegate,
                                     public QOVACollectGoodsDelegate {
public:
    explicit GoodsWaterfallViewController(PagedList::Rules rules = {});
    ~GoodsWaterfallViewController() override;

    virtual std::shared_ptr<QOVAStyleDataSource> currentDataSource() = 0;

    // Scrolls to the top, brings the refresh header into view and refreshes
    // (not while the list in use loads).
    void refreshView();
    void refreshData();
    void loadMoreDataWithDataSource(const std::shared_ptr<QOVAStyleDataSource>& holder);
    PagedList& paging() { return paging_; }

    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();
    std::weak_ptr<TouchAbleCollectionView> collectionView;
    std::shared_ptr<QOVARefreshHeaderView> headerView;
    std::weak_ptr<NaviBarView> naviBarView;

    // Waterfall.
    int numberOfRowsInCollectionView(WFCollectionView& view) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;
    using QOVAViewController::implements;
    bool implements(WFCollectionViewDelegate::Op) const override { return false; }
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Goods cells and the detail pager.
    bool implements(QOVASelectGoodsDelegate::Op op) const override;
    void selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods) override;
    bool implements(QOVACollectGoodsDelegate::Op) const override { return true; }
    void updateCollectGoodsWithGoodsId(qint64 goodsId, bool isCollected) override;

protected:
    // Sends the request of a page for the ask's list; answers come through
    // pageLoaded / pageFailed.
    virtual void requestPage(const PagedList::Ask& ask) = 0;
    // After a page's list changed, on the next loop turn: the waterfall
    // shows it (screens with a header above the goods redraw it too).
    virtual void reloadAfterLoad(bool refreshed);
    // A load of the list ended (page merged or failure told), before the
    // screen shows it.
    virtual void loadingEnded(const std::shared_ptr<QOVAStyleDataSource>&) {}
    // The prompt and the spinner of the load-more row for the list in use.
    void showLoadMoreStateOf(const QOVAStyleDataSource& holder);

    // Builds the waterfall in the frame with the paging cycle's header and
    // footer; `headerHeight` is the height of the view above the goods.
    std::shared_ptr<TouchAbleCollectionView> buildWaterfall(const ui::Rect& frame, double headerHeight);
    // A page came: `goods` merged (already-listed goods dropped), the page
    // number kept, loading ended.
    void pageLoaded(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAGoodsData>>& goods);
    // A request failed: two seconds later the error's text and the end of
    // the loading; until then the list counts as loading.
    void pageFailed(const PagedList::Ask& ask, const QString& message);
    // Whether a page's reply goes on to the screen: not when the screen is
    // gone (the list just stops loading) nor when the request failed (told
    // through pageFailed).
    static bool takesPageReply(GoodsWaterfallViewController* screen, const PagedList::Ask& ask, const DotNetError& error);
    // The goods of a page's reply as list items.
    static QList<std::shared_ptr<QOVAGoodsData>> goodsOfReply(const QOVAGoodsInfoList& list);
    std::shared_ptr<QOVAGoodsData> goodsAt(int index);

    // A refresh replaces the list (weekly hot) or adds page 1's new goods
    // after the ones shown (goods of a tag).
    bool refreshReplacesList = true;

private:
    // A load of the list ended: the header goes back after a refresh, the
    // load-more row tells whether more may come, the list is shown again.
    void stopLoadingWithDataSource(const std::shared_ptr<QOVAStyleDataSource>& holder, bool refreshed);

    PagedList paging_;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
};
