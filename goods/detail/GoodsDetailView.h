#pragma once

#include "platform/base/notification_center.h"
#include "platform/base/object.h"
#include "platform/views/table_view.h"
#include "platform/views/view.h"
#include "goods/detail/GoodsDetailRows.h"
#include "goods/detail/GoodsInfoCell.h"
#include "outfits/detail/BuySuitView.h"
#include "ui/CartGoodsDeleteDelegate.h"
#include "ui/PagedList.h"
#include "ui/PeopleRowCounts.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "ui/CountdownTimer.h"
#include "goods/QOVACollectGoodsDelegate.h"
#include "ui/QOVACommentCell.h"
#include "ui/TimerLabel.h"

#include <QList>

#include <memory>

class GoodsDetailViewController;
class QOVAGoodsInfoData;
class QOVAImageView;
class TouchAbleTableView;
namespace ui {
class Button;
class Control;
class ImageView;
class Label;
}

// The tabs of the page's last section.
enum GoodsDetailTab {
    kGoodsTabNone = 30000,
    kGoodsTabTeletext = 30001,
    kGoodsTabSize = 30002,
    kGoodsTabComment = 30003,
    kGoodsTabSuits = 30004,
};

// One page of the goods detail pager: one goods as a table of five sections
// (information, activity and coupons, service promise, shop, tabs), a bottom
// bar (like or add to cart, contact or share, buy or the sale countdown) and
// a floating cart button. It loads the detail, then once the user scrolls
// past the top headers the extra detail, then further review pages. The
// pager rebinds a page to other goods as the user swipes; every reply names
// the goods id it was asked for and is dropped when the page shows another.
class GoodsDetailView : public ui::View,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public CountdownTimerDelegate,
                        public TimerLabelDelegate,
                        public CartGoodsDeleteDelegate,
                        public QOVACollectGoodsDelegate,
                        public QOVACommentCellDelegate,
                        public GoodsInfoCellDelegate,
                        public GoodsCommentImagesDelegate,
                        public BuySuitDelegate,
                        public QOVACollectSuitDelegate {
public:
    enum Section { GoodsInfo, Activity, ServiceTip, Shop, Tabs, SectionCount };

    static std::shared_ptr<GoodsDetailView> create(const ui::Rect& frame);
    explicit GoodsDetailView(const ui::Rect& frame);
    ~GoodsDetailView() override;

    qint64 goodsId() const { return goodsId_; }
    void setGoodsId(qint64 goodsId) { goodsId_ = goodsId; }
    const std::shared_ptr<QOVAGoodsInfoData>& goodsInfoData() const { return goodsInfoData_; }
    void setGoodsInfoData(const std::shared_ptr<QOVAGoodsInfoData>& record) { goodsInfoData_ = record; }
    std::weak_ptr<GoodsDetailViewController> goodsVC;
    const std::shared_ptr<TouchAbleTableView>& tableView() const { return tableView_; }
    int currentSwitchType = kGoodsTabNone;
    bool isLoadingExtraData = false;

    // The pager's calls.
    void resetTableViewHeaderViews();
    void willDisplay();
    // The pager shows again: a change of the shop owner's counts that came
    // while it was covered is asked now.
    void appearing() { ownerCounts_.appearing(); }
    void checkDisplayShoppingCart();
    // The floating cart button fades out while the tab row or a button of the
    // page (the picture's like button) lies under it, so that none is
    // covered, and comes back once they have passed (ui/FloatingButtonRoom.h).
    void checkCartButtonOverTabs();

    // Requests and their replies.
    void getGoodsInfo();
    void getGoodsExtraInfo();
    void loadMoreData();
    void resetViewLayout();

    // Bar and actions.
    void buyGoods();
    void addToCart();
    void consultShopKeeper();
    void likeButtonPressed(ui::Control& sender);
    void goShoppingCart();
    void resetLikeGoodsImage();
    void checkDisplayBuyButton();

    // Section headers (built on first request while a record is present).
    std::shared_ptr<ui::View> goodsInfoView();
    std::shared_ptr<ui::View> activityView();
    std::shared_ptr<ui::View> serviceTipView();
    std::shared_ptr<ui::View> shopOwnerView();
    std::shared_ptr<ui::View> shopInfoView();
    std::shared_ptr<ui::View> switchHeaderView();
    // The header taps.
    void tapInServiceTip(int tag);
    void getShopCoupons();
    void goMyCouponList();
    void goActivityDetail();
    void tapInShopOwner();
    void changeType(ui::Button& button);
    // Text for the discount badge of price over original price; empty when
    // there is no saving to show.
    static QString discountText(float price, float originalPrice);
    // The text of a rating delta badge of the shop owner; empty within ±1.
    static QString serviceDeltaText(float delta);
    // The countdown text for s seconds left.
    static QString countdownText(int seconds);
    // The review statistics line.
    static QString commentCountText(int commentCount, int goodCount, int middleCount, int badCount, float goodPercent);

    std::shared_ptr<ui::View> bottomBar;
    std::shared_ptr<ui::Button> collectButton;
    std::shared_ptr<ui::ImageView> likeGoodsImageView;
    std::shared_ptr<ui::Button> addCartButton;
    std::shared_ptr<ui::Label> collectOrAddCartLabel;
    std::shared_ptr<ui::Button> consultButton;
    std::shared_ptr<ui::Label> consultLabel;
    std::shared_ptr<ui::Button> buyButton;
    std::weak_ptr<ui::Label> countdownLabel;
    std::unique_ptr<CountdownTimer> countdownTimer;
    std::weak_ptr<ui::Button> shoppingCartButton;
    std::shared_ptr<ui::View> addCarImageView;
    std::shared_ptr<ui::Label> shoppingCartCountLabel;
    std::shared_ptr<QOVAImageView> goodsImageView;

    // Table.
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override { return SectionCount; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // Roles.
    bool implements(CountdownTimerDelegate::Op) const override { return true; }
    void countdownTimeChange(int remainSeconds) override;
    bool implements(TimerLabelDelegate::Op) const override { return true; }
    void timeUp(TimerLabel& label) override;
    void needRefreshCartTipWithTotalCount(int totalCount) override;
    void didDeleteCartGoods(int deletedCount) override;
    bool implements(QOVACollectGoodsDelegate::Op) const override { return true; }
    void updateCollectGoodsWithGoodsId(qint64 goodsId, bool newCollectStatus) override;
    bool implements(QOVACommentCellDelegate::Op) const override { return false; }
    bool implements(GoodsInfoCellDelegate::Op) const override { return true; }
    void tapTheRecImageView(const std::shared_ptr<QOVASuitData>& suit) override;
    void goodsImageTapped(int tag) override;
    bool implements(GoodsCommentImagesDelegate::Op) const override { return true; }
    void selectImageWithImageView(const std::shared_ptr<QOVAImageView>& view, const QString& url) override;
    // The outfit bar of an outfit row opens the outfit's buy page.
    bool implements(BuySuitDelegate::Op) const override { return true; }
    void buyPackageWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) override;
    void didDeleteSuit() override {}

    // The first tab with content; kGoodsTabNone when none has.
    int firstTabWithContent() const;
    // Tabs with content, in tab order.
    QList<int> tabsWithContent() const;

private:
    void build();
    // The section headers built so far go: the next layout builds them anew.
    void dropHeaderViews();
    void getGoodsDataSuccess(const std::shared_ptr<QOVAGoodsInfoData>& record);
    void showLoadFailure(const QString& message);
    void checkExtraThreshold(double offsetY);
    void setupCountdown();
    void setCountdownText(int seconds);
    void showBadge(const QString& text);
    void tellCollectChanged();
    void addReviews(const QList<base::ObjectPtr>& reviews, bool firstPage);
    // Sends the request of a further page of reviews.
    void requestReviews(const PagedList::Ask& ask);
    bool isSelfGoods() const;
    std::shared_ptr<ui::TableViewCell> commentTipCell(ui::TableView& tableView, const QString& text);
    // The rows of the picture, size and outfit tabs and the own-shop reviews.
    std::shared_ptr<ui::TableViewCell> rowCellForTab(ui::TableView& tableView, ui::IndexPath indexPath);
    double rowHeightForTab(ui::TableView& tableView, ui::IndexPath indexPath);

    qint64 goodsId_ = 0;
    std::shared_ptr<QOVAGoodsInfoData> goodsInfoData_;
    std::shared_ptr<TouchAbleTableView> tableView_;
    std::shared_ptr<ui::View> goodsInfoView_, activityView_, serviceTipView_, shopInfoView_, shopOwnerView_,
        switchHeaderView_;
    bool cartButtonMade_ = false;
    // The badge follows a cart count changed elsewhere (an order placed).
    base::ScopedObserver cartCountObserver_;
    bool waitingForReload_ = false;
    // The shop owner's 粉丝 and 收到喜欢 follow each follow and like the
    // service took that moved them: the owner is asked again and the block
    // shows the newest answer.
    PeopleRowCounts ownerCounts_;
    // The paging of the record's own reviews after the first page, which
    // comes with the extra detail. Shared with the requests it sends.
    std::shared_ptr<PagedList> reviewPaging_ = std::make_shared<PagedList>();
};

// The review statistics row of the reviews tab.
class GoodsCommentCountCell : public ui::TableViewCell {
public:
    explicit GoodsCommentCountCell(const QString& reuseIdentifier);
    std::shared_ptr<ui::Label> infoLabel;
    void layoutCellWithGoodsStatisticsInfo(const std::shared_ptr<class GoodsStatisticsInfo>& info);
    static double heightForCell() { return 49; }
};
