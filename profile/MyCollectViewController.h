#pragma once

// What the signed-in user liked, in three tabs in the bar: outfits and goods
// as a waterfall, themes as a table. Each tab pages its own list, keeps its
// first page in its own cache and its scroll offset across switches; the one
// refresh header moves to the list in front.

#include "outfits/feeds/ImpressCollectionCell.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/PagedList.h"
#include "ui/QOVAViewController.h"
#include "ui/TouchAbleCollectionView.h"

#include "api/QOVAServiceRecordTypes.h"
#include "platform/views/table_view.h"

#include <QList>

#include <memory>

class NoneMyDressImpressListCell;
class QOVAExpressData;
class QOVAGoodsInfoData;
class QOVALoadMoreCell;
class QOVARefreshHeaderView;
class QOVAStyleDataSource;
class QOVASuitData;
namespace ui {
class Label;
}

class MyCollectViewController : public QOVAViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public WFCollectionViewDataSource,
                                public WFCollectionViewDelegate,
                                public QOVASelectSuitDelegate,
                                public QOVASelectGoodsDelegate {
public:
    static constexpr int kPageSize = 20;
    static constexpr int kFirstTitleTag = 6000;
    static constexpr double kFailureDelay = 2.0;
    static constexpr int kFooterFrom = 11; // items from which the load-more footer shows

    MyCollectViewController();
    ~MyCollectViewController() override;

    int currentSwitchType = 0; // 0 outfits, 1 goods, 2 themes; set before the view loads
    std::shared_ptr<QOVAStyleDataSource> suitDataSource;
    std::shared_ptr<QOVAStyleDataSource> goodsDataSource;
    std::shared_ptr<QOVAStyleDataSource> mediaDataSource;

    // The holder of the tab in front.
    std::shared_ptr<QOVAStyleDataSource> dataSource() const;
    std::shared_ptr<TouchAbleTableView> tableView() const { return table_.lock(); }
    std::shared_ptr<TouchAbleCollectionView> collectionView() const { return grid_.lock(); }
    std::shared_ptr<ui::ScrollView> currentScrollView() const;
    std::shared_ptr<QOVARefreshHeaderView> headerView() const { return header_; }
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();
    std::shared_ptr<NoneMyDressImpressListCell> collectionViewNoneDataView();
    std::shared_ptr<ui::View> selectLine() const { return selectLine_.lock(); }
    // Whether the list in front carries the load-more footer.
    bool showsLoadMoreFooter() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void changeSelectType(int type, bool animated);
    void typeTap(int tag);
    void handleSwipeFrom(bool rightSwipe);
    void refreshView();
    void refreshData();
    void loadMoreData();
    PagedList& paging() { return paging_; }

    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;

    // Themes table
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Outfit and goods grid
    int numberOfRowsInCollectionView(WFCollectionView& view) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;
    bool implements(WFCollectionViewDelegate::Op) const override { return false; }

    bool implements(QOVASelectSuitDelegate::Op op) const override;
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    void clickProductButton(const std::shared_ptr<QOVASuitData>& suit) override;
    void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) override;
    bool implements(QOVASelectGoodsDelegate::Op op) const override;
    void selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods) override;

    using QOVAViewController::implements;

private:
    std::shared_ptr<MyCollectViewController> self();
    std::shared_ptr<QOVAStyleDataSource> holderOf(int type) const;
    void updateHideView();
    void moveSelectLine(int type);
    void setEmptyPicture();
    void setFooterOfFront();
    // Sends the request of an ask for the tab in front; only the reply to
    // the ask still out on its holder is taken.
    void requestPage(const PagedList::Ask& ask);
    void received(const PagedList::Ask& ask, int type, const QList<base::ObjectPtr>& records, const DotNetError& error);
    // After a refresh the header slides back (the list loading until it is
    // back), after a further page the footer tells whether more may come.
    void endLoad(const PagedList::Ask& ask);
    void openSuit(const std::shared_ptr<QOVASuitData>& suit, bool toGoods);

    std::weak_ptr<ui::View> contentView_;
    std::weak_ptr<TouchAbleTableView> table_;
    std::weak_ptr<TouchAbleCollectionView> grid_;
    std::shared_ptr<QOVARefreshHeaderView> header_;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    // Each tab's page of kPageSize items (the default rules).
    PagedList paging_;
    std::shared_ptr<NoneMyDressImpressListCell> noneDataView_;
    std::weak_ptr<NaviBarView> naviBar_;
    std::weak_ptr<ui::View> selectLine_;
    QList<std::weak_ptr<ui::Label>> titles_;
};
