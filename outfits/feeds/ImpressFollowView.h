#pragma once

#include "outfits/feeds/ImpressCollectionCell.h"
#include "outfits/feeds/ImpressVCSyncDelegate.h"

#include "ui/PagedList.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleCollectionView.h"

#include "platform/views/scroll_view.h"

#include <memory>

class QOVALoadMoreCell;
class QOVARefreshHeaderView;
class QOVAStyleDataSource;
namespace ui {
class Button;
class Label;
}

// The "关注" page of the outfits tab: the outfits of the users the signed-in
// user follows, 20 a page from "social.getStatusList", in the shared outfit
// cell with its owner row. The tab home owns the list holder (filled from
// the first-page cache) and tells the page when it comes in front. When the
// followed users have nothing to show, an invitation to find people to
// follow sits under the header.
class ImpressFollowView : public TouchAbleCollectionView,
                          public WFCollectionViewDataSource,
                          public ui::ScrollViewDelegate,
                          public QOVASelectSuitDelegate,
                          public QOVACollectSuitDelegate {
public:
    static constexpr int kPageSize = 20;
    static constexpr double kHeaderHeight = 83;
    static constexpr double kCountTipTop = 108.5;
    static constexpr double kErrorTipDelay = 2.0;

    static std::shared_ptr<ImpressFollowView> create(const ui::Rect& frame);
    explicit ImpressFollowView(const ui::Rect& frame);
    ~ImpressFollowView() override;

    std::shared_ptr<QOVAStyleDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::shared_ptr<QOVAStyleDataSource> dataSource);
    std::weak_ptr<ImpressVCSyncDelegate> barHideDelegate;
    // Taps on the cells' avatars (the tab home's user page handler).
    std::weak_ptr<QOVARoundAvatarViewDelegate> avatarDelegate;

    std::shared_ptr<QOVARefreshHeaderView> refreshHeader() const { return refreshHeader_; }
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell() const { return loadMoreCell_; }
    // The invitation, made when the list is empty after a load that found no
    // more outfits; null otherwise.
    std::shared_ptr<ui::View> nonFollowDataTipView();
    std::shared_ptr<ui::Button> findInterestButton() const { return findInterestButton_; }

    // Page contract of the tab home.
    void willSwipeIn();
    void willSwipeOut();
    // A refresh the program starts: the header pulls down, then page 1.
    void refreshView();
    // Redraws from the holder, the invitation placed under the header.
    void reloadData();

    void refreshData();
    void loadMoreData();
    void findInterestPerson();

    // Waterfall.
    int numberOfRowsInCollectionView(WFCollectionView& view) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;

    // Scrolling: pull to refresh, load more, the home's bars.
    using TouchAbleCollectionView::implements;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point& target) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

    // Outfit cells and the detail pager.
    bool implements(QOVASelectSuitDelegate::Op op) const override;
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    void clickProductButton(const std::shared_ptr<QOVASuitData>& suit) override;
    void clickGoCommentButton(const std::shared_ptr<QOVASuitData>& suit) override;
    void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) override;
    void didDeleteSuit() override;

private:
    friend class FeedPageLoading;

    // Sends the request of one page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    // A refresh taken is cached.
    void pageLoaded(const PagedList::Ask& ask);
    void reloadLater();
    // The tab home's view, where the page's tips show.
    std::shared_ptr<ui::View> tipView() const;
    std::shared_ptr<QOVASuitData> suitAt(int index) const;
    void openDetail(const std::shared_ptr<QOVASuitData>& suit, const screens::OutfitDetailScreens::SuitDetailOptions& options,
                    bool restoreBars);
    void hideBars(bool animated, bool hidden);

    std::shared_ptr<QOVAStyleDataSource> dataSource_;
    PagedList paging_{{.pageSize = kPageSize}};
    std::shared_ptr<ui::View> header_;
    std::shared_ptr<QOVARefreshHeaderView> refreshHeader_;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    std::shared_ptr<ui::View> nonFollowDataTipView_;
    std::shared_ptr<ui::Button> findInterestButton_;
};
