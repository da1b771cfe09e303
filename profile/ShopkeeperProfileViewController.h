#pragma once

// A shop owner's homepage: a cover, a header over its lower part (avatar,
// shop name, counts, the brand strip, the service-score row, follow and chat
// buttons and the tab strip) and one vertical list per tab in a horizontal
// pager. Whichever list scrolls moves the header with it until the tab strip
// sticks under the status bar; every other list is kept at the same offset.

#include "profile/QOVARecommendShowBoard.h"

#include "outfits/feeds/ImpressCollectionCell.h"
#include "ui/PagedList.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/QOVAViewController.h"
#include "ui/ScreenDirectory.h"
#include "ui/WFCollectionView.h"

#include "community/broadcasts/ShopperBroadcastTableViewCell.h"

#include "core/UserCounts.h"
#include "platform/base/notification_center.h"
#include "platform/views/scroll_view.h"
#include "platform/views/table_view.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace net {
struct Error;
}
class QOVAFollowButton;
class QOVAImageView;
class QOVAPassEventView;
class QOVAReviewLevelView;
class QOVAStyleDataSource;
class QOVASuitData;
class QOVAGoodsInfoData;
class TouchAbleCollectionView;
class QOVAUserData;
class ShopCouponData;
class QOVABroadcastData;
namespace ui {
class Button;
class Label;
class View;
} // namespace ui

class ShopkeeperProfileViewController : public QOVAViewController,
                                        public ui::TableViewDelegate,
                                        public ui::TableViewDataSource,
                                        public broadcasts::ShopperBroadcastTableViewCellDelegate,
                                        public WFCollectionViewDataSource,
                                        public WFCollectionViewDelegate,
                                        public QOVARecommendShowBoardDelegate,
                                        public QOVASelectSuitDelegate,
                                        public QOVASelectGoodsDelegate {
public:
    // Tabs, by their button tags.
    enum Tab { SuitTab = 1, GoodsTab = 2, BroadcastTab = 3, IntroduceTab = 4 };
    static constexpr double kCoverHeight = 162;
    static constexpr int kPagerTag = 1;

    ShopkeeperProfileViewController();
    ~ShopkeeperProfileViewController() override;

    void setUserId(qint64 userId) { userId_ = userId; }
    qint64 userId() const { return userId_; }

    std::shared_ptr<QOVAUserData> userData;
    std::shared_ptr<ShopCouponData> shopCouponData;
    std::shared_ptr<QOVAStyleDataSource> suitDatasource;
    std::shared_ptr<QOVAStyleDataSource> goodsDatasource;
    QList<base::ObjectPtr> recommendSuitList;
    QList<base::ObjectPtr> recommendGoodList;
    std::shared_ptr<QOVAStyleDataSource> broadcastDatasource; // made on first use
    std::weak_ptr<QOVABroadcastData> broadcastData;          // the row tapped last
    static constexpr int kPageSize = 20;
    int currentSelectType = SuitTab;
    double lastMemWarningOffset = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void tapBackButton();
    void tapShareButton();
    void tapTheMessageBoardView();
    void tapSelectButton(ui::Button& button);
    // Shows the tab currentSelectType.
    void currentSTypeAction();
    // Keeps every list at vertical offset y and moves the header with it.
    void adjustTopBgViewHeight(double y);
    // Lines a list brought on screen up with the header's present position.
    void setupScrollViewContentOffset(ui::ScrollView& list);

    void reloadSuitListCollection();
    void reloadGoodListCollection();
    void reloadBroadcastTableView();
    void reloadIntroduceListView();

    // The next page of the tab shown (outfits, goods or broadcasts).
    void loadMoreData();
    // A follow change made in the detail opened from the broadcast tab.
    void followChanged(bool followed);
    std::shared_ptr<QOVAStyleDataSource> broadcastSource();
    // The waterfall headers: the coupon box, then the recommendation board.
    void reloadSuitListHeaderView();
    void reloadGoodsListHeaderView();
    void getShopCoupons();

    // The header's full height (the bottom of the tab block).
    double headerBottom() const;
    // Tab buttons in bar order.
    const QList<std::shared_ptr<ui::Button>>& tabButtons() const { return nonDataTipIconViews_; }
    // The list of a tab (tags 1 to 4), made on first use.
    std::shared_ptr<ui::ScrollView> listForTab(int tab);
    // The list of a tab when it exists.
    std::shared_ptr<ui::ScrollView> existingList(int tab) const;

    // Views, for the screens opened from here and the tests.
    std::shared_ptr<QOVAImageView> majorImageView() const { return majorImageView_.lock(); }
    std::shared_ptr<ui::ScrollView> subScrollView() const { return subScrollView_.lock(); }
    std::shared_ptr<QOVAPassEventView> topBgView() const { return topBgView_.lock(); }
    std::shared_ptr<ui::View> shopkeeperInfoView() const { return shopkeeperInfoView_; }
    std::shared_ptr<ui::View> messageBoardView() const { return messageBoardView_; }
    std::shared_ptr<ui::View> nonDataTipView() const { return nonDataTipView_; }
    std::shared_ptr<ui::Label> userNamelabel() const { return userNamelabel_.lock(); }
    std::shared_ptr<ui::Label> fansAndLoveLabel() const { return fansAndLoveLabel_.lock(); }
    std::shared_ptr<ui::Label> serviceLabel() const { return serviceLabel_.lock(); }
    std::shared_ptr<QOVAReviewLevelView> reviewLevelView() const { return reviewLevelView_.lock(); }
    std::shared_ptr<ui::Label> goodRateLabel() const { return goodRateLabel_.lock(); }
    std::shared_ptr<ui::Label> shopGoodRateLabel() const { return shopGoodRateLabel_.lock(); }
    std::shared_ptr<ui::View> authLoomiraBgView() const { return authLoomiraBgView_.lock(); }
    std::shared_ptr<ui::Label> brandAuthNameLabel() const { return brandAuthNameLabel_.lock(); }
    std::shared_ptr<ui::View> authLogoImageView() const { return authLogoImageView_.lock(); }
    std::shared_ptr<QOVAFollowButton> followButton() const { return followButton_.lock(); }
    std::shared_ptr<ui::Button> chatButton() const { return chatButton_.lock(); }
    std::shared_ptr<ui::Button> shareButton() const { return shareButton_.lock(); }
    std::shared_ptr<ui::Button> backButton() const { return backButton_.lock(); }
    std::shared_ptr<ui::View> buttonIndexView() const { return buttonIndexView_.lock(); }
    std::shared_ptr<ui::View> topNavBarBgView() const { return topNavBarBgView_.lock(); }
    std::shared_ptr<ui::View> topStatuesBarBgView() const { return topStatuesBarBgView_.lock(); }

    // Scrolling of the pager and the lists
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

    // Waterfalls
    int numberOfRowsInCollectionView(WFCollectionView& view) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;
    bool implements(WFCollectionViewDelegate::Op) const override { return false; }
    // Broadcast table
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void avatarViewTouch(QOVARoundAvatarView& avatar) override;
    // Outfit and goods cells
    bool implements(QOVASelectSuitDelegate::Op op) const override { return op == QOVASelectSuitDelegate::Op::SelectSuit; }
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    bool implements(QOVASelectGoodsDelegate::Op op) const override { return op == QOVASelectGoodsDelegate::Op::SelectGoodsInfo; }
    void selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods) override;
    // Recommendation board
    void tapRecommendShowBoardImage(const base::ObjectPtr& item, int type) override;

    using QOVAViewController::implements;

private:
    std::shared_ptr<ShopkeeperProfileViewController> self();
    // The broadcast tab's rows take the comment count of the user's own comment.
    base::ScopedObserver commentCountObserver_;
    // The counts shown (粉丝, 获得喜欢) follow each change the service took
    // that moved them: the profile is asked again and only the newest answer
    // is shown.
    usercounts::Watch countsWatch_;
    int profileAsk_ = 0;
    void requestCoupons();
    // Asks the profile and lays the page out with it; quietly (a change of
    // counts), with no waiting sign or tip, and only its counts and follow
    // state shown again.
    void requestProfile(bool quietly = false);
    void layoutSubViews();
    void loadUserDataSuccessful();
    std::shared_ptr<ui::View> makeShopkeeperInfoView();
    std::shared_ptr<ui::View> makeMessageBoardView();
    std::shared_ptr<ui::View> makeNonDataTipView();
    void stackHeader();
    double indicatorLeft(double offsetX) const;
    void showStuckHeader(bool stuck);
    std::shared_ptr<ui::ScrollView> makeList(int tab);
    void loadMoreCheck(ui::ScrollView& list);
    void rebuildWaterfallHeader(int tab);
    void redrawWaterfall(int tab);
    // The pages of the outfit, goods and broadcast tabs (one holder each;
    // ShopkeeperProfileLists.cpp): a tab never answered asks its page 1 as
    // the next one; only the reply to the ask still out on a tab is taken.
    PagedList followTabs();
    void loadNextPage(const std::shared_ptr<QOVAStyleDataSource>& source);
    void requestTabPage(const PagedList::Ask& ask);
    // Whether a reply's page is taken: its ask is still out and it did not
    // fail (a failure says why and lets the tab ask again).
    bool takesPage(const PagedList::Ask& ask, const std::optional<net::Error>& error);
    template <class Record>
    void takeTabPage(int tab, const PagedList::Ask& ask, const QList<std::shared_ptr<Record>>& items,
                     const QList<std::shared_ptr<Record>>& recommended, const std::optional<net::Error>& error);
    void takeBroadcastPage(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVABroadcastData>>& rows,
                           const std::optional<net::Error>& error);
    void openSuitDetail(const std::shared_ptr<QOVASuitData>& suit, const std::shared_ptr<QOVAStyleDataSource>& list,
                        const std::shared_ptr<ui::ScrollView>& follower);
    void openGoodsDetail(const screens::GoodsDetailOptions& options, const std::shared_ptr<ui::ScrollView>& follower);

    PagedList tabPaging_ = followTabs();
    qint64 userId_ = 0;
    bool adjusting_ = false; // other lists are being moved with the scrolled one
    QList<std::shared_ptr<ui::Button>> nonDataTipIconViews_;
    std::shared_ptr<ui::View> shopkeeperInfoView_;
    std::shared_ptr<ui::View> messageBoardView_;
    std::shared_ptr<ui::View> nonDataTipView_;
    std::weak_ptr<ui::ScrollView> lists_[4];
    std::weak_ptr<QOVAImageView> majorImageView_;
    std::weak_ptr<ui::ScrollView> subScrollView_;
    std::weak_ptr<QOVAPassEventView> topBgView_;
    std::weak_ptr<QOVAImageView> roundavatarView_;
    std::weak_ptr<ui::Label> userNamelabel_;
    std::weak_ptr<ui::Label> fansAndLoveLabel_;
    std::weak_ptr<ui::View> authLoomiraBgView_;
    std::weak_ptr<ui::Label> brandAuthNameLabel_;
    std::weak_ptr<ui::View> authLogoImageView_;
    std::weak_ptr<ui::Label> serviceLabel_;
    std::weak_ptr<QOVAReviewLevelView> reviewLevelView_;
    std::weak_ptr<ui::Label> goodRateLabel_;
    std::weak_ptr<ui::Label> shopGoodRateLabel_;
    std::weak_ptr<QOVAFollowButton> followButton_;
    std::weak_ptr<ui::Button> chatButton_;
    std::weak_ptr<ui::Button> shareButton_;
    std::weak_ptr<ui::Button> backButton_;
    std::weak_ptr<ui::View> buttonIndexView_;
    std::weak_ptr<ui::View> topNavBarBgView_;
    std::weak_ptr<ui::View> topStatuesBarBgView_;
};
