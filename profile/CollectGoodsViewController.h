#pragma once

// A waterfall of goods in one of two modes: the signed-in user's liked goods
// (narrowed by a liked-goods category, first page cached and shown at once)
// or the goods a shop owner published.

#include "profile/QOVAFilterViewController.h"

#include "ui/PagedList.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/QOVAViewController.h"
#include "ui/TouchAbleCollectionView.h"

#include <memory>

class QOVAGoodsInfoData;
class QOVALoadMoreCell;
class QOVAStyleDataSource;

class CollectGoodsViewController : public QOVAViewController,
                                   public WFCollectionViewDataSource,
                                   public WFCollectionViewDelegate,
                                   public ui::ScrollViewDelegate,
                                   public QOVASelectGoodsDelegate,
                                   public QOVAFilterViewDelegate {
public:
    static constexpr int kPageSize = 20;
    static constexpr double kFailureDelay = 2.0;

    CollectGoodsViewController();
    ~CollectGoodsViewController() override;

    // Published mode (the owner's goods); also drops the cached liked goods.
    void setIsGetUserList(bool published);
    bool isGetUserList() const { return isGetUserList_; }
    qint64 userId = 0;
    QString categoryName;
    std::shared_ptr<QOVAStyleDataSource> dataSource;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void refreshData();
    void loadMoreData();
    // Sends the request of one page; the reply goes back to paging_.
    void loadCollectListWithPage(const PagedList::Ask& ask);
    void getMyCollectSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAGoodsInfoData>>& goods);
    // A load is over: the waiting view stops; after a further page the
    // footer tells whether more may come.
    void stopLoading(bool refreshed);
    void reloadCollectionViewWithHeaderChanged(bool headerChanged);

    std::shared_ptr<TouchAbleCollectionView> collectionView() const { return collectionView_.lock(); }
    std::shared_ptr<NaviBarView> naviBarView() const { return naviBarView_.lock(); }
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();
    // The empty text of the mode.
    QString emptyText() const;

    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;
    void naviBarRightPressed(ui::Button& sender) override;

    int numberOfRowsInCollectionView(WFCollectionView& view) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;
    bool implements(WFCollectionViewDelegate::Op) const override { return false; }
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    bool implements(QOVASelectGoodsDelegate::Op op) const override { return op == QOVASelectGoodsDelegate::Op::SelectGoodsInfo; }
    void selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods) override;

    void didSelectCategory(const std::optional<QString>& name) override;

    using QOVAViewController::implements;

private:
    std::shared_ptr<CollectGoodsViewController> self();
    // Ends the load 2 s later with the tip, unless another category was
    // chosen meanwhile.
    void failList(const QString& message, const PagedList::Ask& ask);

    bool isGetUserList_ = false;
    // Only the newest ask counts: a page asked under the category left is
    // never listed, nor cached, as another's.
    PagedList paging_{{.pageSize = kPageSize}};
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    std::weak_ptr<TouchAbleCollectionView> collectionView_;
    std::weak_ptr<NaviBarView> naviBarView_;
};
