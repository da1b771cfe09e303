#pragma once

#include "outfits/feeds/ImpressCollectionCell.h"
#include "outfits/feeds/ImpressVCSyncDelegate.h"

#include "ui/CycleScrollView.h"
#include "ui/PagedList.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleCollectionView.h"

#include "platform/views/collection_view.h"
#include "platform/views/collection_view_layout.h"

#include <QList>

#include <memory>

class QOVAExpressData;
class QOVALoadMoreCell;
class QOVARefreshHeaderView;
class QOVAStyleDataSource;
class QOVASuitTag;
namespace base {
class Timer;
}
namespace ui {
class Button;
}

using QOVAExpressArray = QList<std::shared_ptr<QOVAExpressData>>;

// The "精选" page of the outfits tab: the outfits the service picks, 20 a
// page from "suit.getChoiceness", in balanced columns of picks cells under a
// banner of advertisements that turns every 5 seconds. The tab home owns the
// list holder (filled from the first-page cache) and the banner items. A
// refresh tells how many outfits are new; one that brings nothing new
// suggests a hot outfit tag, at most once in 600 seconds.
class ImpressHotListView : public QOVACollectionView,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegate,
                           public ui::BalancedColumnLayoutDelegate,
                           public CycleScrollViewDatasource,
                           public CycleScrollViewDelegate,
                           public QOVASelectSuitDelegate,
                           public QOVACollectSuitDelegate {
public:
    static constexpr int kPageSize = 20;
    static constexpr double kHeaderHeight = 83;
    static constexpr double kGap = 13;
    static constexpr double kCountTipTop = 108.5;
    static constexpr double kErrorTipDelay = 2.0;
    static constexpr double kBannerInterval = 5.0;
    static constexpr double kHintInterval = 600;
    static constexpr double kHintHold = 3.0;
    static constexpr int kHeaderTag = 99;
    static constexpr int kFooterTag = 11;
    static inline const QString kHeaderIdentifier = QStringLiteral("UICollectionReusableViewHeader");
    static inline const QString kFooterIdentifier = QStringLiteral("UICollectionReusableViewFooter");

    static std::shared_ptr<ImpressHotListView> create(const ui::Rect& frame);
    explicit ImpressHotListView(const ui::Rect& frame);
    ~ImpressHotListView() override;

    // (screen width − 13 × (columns + 1)) / columns.
    static double cellWidth();

    std::weak_ptr<ImpressVCSyncDelegate> barHideDelegate;
    // Taps on the cells' avatars (the tab home's user page handler).
    std::weak_ptr<QOVARoundAvatarViewDelegate> avatarDelegate;
    std::shared_ptr<QOVAStyleDataSource> styleDataSource() const { return styleDataSource_; }
    void setStyleDataSource(std::shared_ptr<QOVAStyleDataSource> dataSource);
    // The home's banner items; this page empties and refills them on every
    // refresh. Setting them redraws the header.
    std::shared_ptr<QOVAExpressArray> hotAdvDataArray() const { return hotAdvDataArray_; }
    void setHotAdvDataArray(std::shared_ptr<QOVAExpressArray> items);

    std::shared_ptr<QOVARefreshHeaderView> refreshHeader() const { return refreshHeader_; }
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell() const { return loadMoreCell_; }
    std::shared_ptr<ui::View> headerView() const { return headerView_; }
    // The banner, made when the first banner items arrive; hidden, not
    // removed, while there are none.
    std::shared_ptr<CycleScrollView> advScrollView() const { return advScrollView_; }
    std::shared_ptr<base::Timer> scrollTimer() const { return scrollTimer_; }
    // The hint of the last refresh without news, while it shows.
    std::shared_ptr<ui::Button> recommendButton() const { return recommendButton_.lock(); }
    double lastRecommendTime = 0;
    std::shared_ptr<QOVASuitTag> recommendTag;

    // Page contract of the tab home.
    void willSwipeIn();
    void willSwipeOut();
    void refreshView();
    void reloadData();

    void refreshData();
    void loadMoreData();
    void reloadCollectionViewWithHeaderChanged(bool changed);
    void recommendSuitTag(const std::shared_ptr<QOVASuitTag>& tag);
    void recommendSuitPressed();
    void hotHeaderTap(int index);
    void resetTimer();
    void invalidateTimer();
    void enableTimer();
    void scrollPage();

    // Open the detail pager on an outfit of the list by its ids.
    void doCommentWithFeedId(qint64 suitId, qint64 userId);
    void enterDetailWithFeedId(qint64 suitId, qint64 userId);

    // Collection view.
    bool implements(ui::CollectionViewDataSource::Op op) const override;
    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                  const QString& kind,
                                                                                  ui::IndexPath path) override;
    bool implements(ui::BalancedColumnLayoutDelegate::Op op) const override;
    ui::Size sizeForItemAtIndexPath(ui::CollectionView& view, ui::BalancedColumnLayout& layout, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::CollectionView& view, ui::BalancedColumnLayout& layout, int section) override;
    double heightForFooterInSection(ui::CollectionView& view, ui::BalancedColumnLayout& layout, int section) override;

    // Scrolling: pull to refresh, load more, the home's bars.
    bool implements(ui::CollectionViewDelegate::Op) const override { return false; }
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point& target) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

    // Banner.
    int numberOfPages() override;
    std::shared_ptr<ui::View> pageAtIndex(int index) override;
    bool implements(CycleScrollViewDelegate::Op op) const override;
    void pageDidChanged() override;

    // Cells and the detail pager.
    bool implements(QOVASelectSuitDelegate::Op op) const override;
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    void clickProductButton(const std::shared_ptr<QOVASuitData>& suit) override;
    // A like toggled in a cell already changed the list's own record.
    void updateCollectSuitWithSuitId(qint64, qint64, bool) override {}
    void didDeleteSuit() override {}

private:
    friend class FeedPageLoading;

    // Sends the request of one page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    // A page taken: a refresh is cached and may bring the hint.
    void pageLoaded(const PagedList::Ask& ask);
    void chooseHintTag();
    void reloadLater();
    std::shared_ptr<ui::View> tipView() const;
    std::shared_ptr<QOVASuitData> suitAt(int index) const;
    void openDetail(const std::shared_ptr<QOVASuitData>& suit, const screens::OutfitDetailScreens::SuitDetailOptions& options,
                    bool restoreBars);
    void push(const screens::Screen& screen, bool restoreBars);
    void hideBars(bool animated, bool hidden);
    std::shared_ptr<ImpressHotListView> self();

    std::shared_ptr<QOVAStyleDataSource> styleDataSource_;
    PagedList paging_{{.pageSize = kPageSize}};
    std::shared_ptr<QOVAExpressArray> hotAdvDataArray_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<QOVARefreshHeaderView> refreshHeader_;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    std::shared_ptr<CycleScrollView> advScrollView_;
    std::shared_ptr<base::Timer> scrollTimer_;
    std::weak_ptr<ui::Button> recommendButton_;
    bool inFront_ = false;
};
