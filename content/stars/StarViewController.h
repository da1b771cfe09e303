#pragma once

#include "content/stars/StarHeader.h"

#include "outfits/feeds/ImpressCollectionCell.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "ui/PagedList.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVAViewController.h"
#include "ui/WFCollectionView.h"

#include "platform/views/scroll_view.h"

#include <QString>

#include <functional>
#include <memory>

class NaviBarView;
class QOVALoadMoreCell;
class QOVAStyleDataSource;
class QOVASuitData;
class QOVAUserData;
class TouchAbleCollectionView;

// The public page of a star (user type 2) or a brand (4): the header with
// cover, avatar, name, follow button and the bar of fans, facts and
// discussion, and under it a waterfall of the user's outfits, 20 a page.
// The record and the first page are asked side by side on appearing; the
// outfits show only once both have answered.
class StarViewController : public QOVAViewController,
                           public WFCollectionViewDataSource,
                           public WFCollectionViewDelegate,
                           public ui::ScrollViewDelegate,
                           public QOVASelectSuitDelegate,
                           public QOVACollectSuitDelegate,
                           public QOVAFansDataDelegate {
public:
    static constexpr int kPageSize = 20;

    StarViewController(qint64 userId, int userType);
    ~StarViewController() override;

    qint64 userId = 0;
    int userType = 0;
    std::shared_ptr<QOVAUserData> userData;
    std::shared_ptr<QOVAStyleDataSource> dataSource;
    std::weak_ptr<TouchAbleCollectionView> collectionView;
    std::shared_ptr<ui::View> headerView();   // null without a record
    std::shared_ptr<ui::View> animatingView(); // null unless the record is there and the list never answered
    std::shared_ptr<NaviBarView> naviBar;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();
    // The header last built (its buttons), for the taps.
    StarHeader header;
    bool dataChanged = false;

    // How the share leaves the page (the user share sheet by default).
    std::function<void(const QString& shareLink, qint64 userId, const QString& imageUrl)> share;

    void getUserData();
    PagedList& paging() { return paging_; }
    void refreshData();
    void loadMoreData();
    // Sends the request of one page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    void stopLoading();
    void reloadCollectionViewWithHeaderChanged(bool headerChanged);

    void tapTheFans();
    void tapTheIntroduction();
    void tapTheDiscuss();
    // A comment was posted on the user's board.
    void userDoComment();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;
    using QOVAViewController::implements;

    int numberOfRowsInCollectionView(WFCollectionView& view) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;
    bool implements(WFCollectionViewDelegate::Op) const override { return false; }
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    bool implements(QOVASelectSuitDelegate::Op op) const override;
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) override;
    void didDeleteSuit() override {}

    bool implements(QOVAFansDataDelegate::Op) const override { return true; }
    void upDataFollowStatusWithUserId(qint64 userId, bool follow) override;

private:
    std::shared_ptr<QOVASuitData> suitAt(int index) const;
    PagedList paging_{{.pageSize = kPageSize}};
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::View> animatingView_;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    std::shared_ptr<ui::View> headerHolder_;
};
