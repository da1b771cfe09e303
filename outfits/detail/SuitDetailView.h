#pragma once

#include "outfits/detail/BuySuitView.h"
#include "platform/views/image.h"
#include "platform/views/table_view.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/WFCollectionView.h"

#include <QList>

#include <array>
#include <memory>

class QOVACommentData;
class QOVAGoodsData;
class QOVALoadMoreCell;
class QOVASuitData;
class SuitDetailViewController;
class TouchAbleTableView;
namespace ui {
class ViewController;
class Button;
class ImageView;
class Label;
}

// One page of the outfit detail pager: one outfit as a table of twelve
// sections, most of whose content sits in section header views. It loads
// the outfit's detail unless the record holds it, further comment pages when
// scrolled near its end, and a shop's coupons. A page is rebound to other
// outfits by its pager; every reply acts on the record it was asked for and
// redraws only while the page still shows that record.
class SuitDetailView : public ui::View,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate,
                       public BuySuitDelegate,
                       public QOVASelectGoodsDelegate,
                       public WFCollectionViewDataSource {
public:
    enum Section {
        Avatar, Picture, GoodsTip, Goods, BuySuit, Content, Tags, Activity, ServiceTip, RecommendSuit,
        CommentTip, Comments, SectionCount
    };

    static std::shared_ptr<SuitDetailView> create(const ui::Rect& frame);
    explicit SuitDetailView(const ui::Rect& frame);

    qint64 suitId = 0;
    qint64 userId = 0;
    std::weak_ptr<SuitDetailViewController> suitVC;
    const std::shared_ptr<QOVASuitData>& suitData() const { return suitData_; }
    // Rebinding the page to another record leaves the requests made for the
    // old one running, but they no longer count as the page's loading.
    void setSuitData(const std::shared_ptr<QOVASuitData>& suit);
    const std::shared_ptr<TouchAbleTableView>& tableView() const { return tableView_; }
    bool isLoading() const { return isLoading_; }

    // The bar under the table: like, comment and share for an ordinary
    // outfit; consult, like and buy for a shop outfit; none without a record.
    void checkDisplayBottomBar();
    // The cart badge from the global cart count ("N" from 100).
    void checkDisplayShoppingCart();

    std::shared_ptr<ui::View> bottomBarInNormalSuit;
    std::shared_ptr<ui::View> bottomBarInSelfSuit;
    std::shared_ptr<ui::Button> commentButton;
    std::shared_ptr<ui::Button> collectButton;
    std::shared_ptr<ui::Button> shareButton;
    std::shared_ptr<ui::Button> consultButton;
    std::shared_ptr<ui::ImageView> likeImageView;
    std::shared_ptr<ui::Button> buyButton;
    std::shared_ptr<ui::Button> shoppingCartButton;
    // The floating cart fades out while it lies over a button of the page
    // (ui/FloatingButtonRoom.h): after each reload and each movement.
    void keepCartOffControls();
    std::shared_ptr<ui::ImageView> addCartImageView;
    std::shared_ptr<ui::Label> shoppingCartCountLabel;

    // Drops every section view, to be rebuilt for the record now bound.
    void resetTableViewHeaderViews();
    // Shows the bound record; loads its detail unless it holds it.
    void willDisplay(bool scrollToGoods, bool scrollToComment);
    void getImpressDetail();

    // The header view of a section, built on first use; none when the
    // section's test fails for the record.
    std::shared_ptr<ui::View> sectionView(int section);
    // Drops one section view.
    void dropSectionView(int section) { sections_[section].reset(); }

    // The recommended outfits of a shop outfit, asked once per record.
    void getRecommendSuitData();
    // The waterfall of section 9, while it exists.
    std::shared_ptr<WFCollectionView> collectionView() const { return collectionView_.lock(); }
    int numberOfRowsInCollectionView(WFCollectionView& view) override;
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;

    // Comments: one page after the last loaded one.
    void loadMoreComments();
    // Adds a loaded comment page to the record: repeats of comments shown
    // already are left out; an empty page ends the paging.
    static void appendCommentPage(QOVASuitData& suit, const QList<std::shared_ptr<QOVACommentData>>& page);

    // The table's data source and delegate.
    using ui::TableViewDataSource::implements;
    using ui::TableViewDelegate::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override { return SectionCount; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
    double heightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override { return sectionView(section); }
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // After a sent comment: the comment title is rebuilt, and 0.5 s later
    // the table reloads and shows the first comment.
    void finishSend();
    // Scrolls comment row `row` into view (the comment section's top without comments).
    void scrollToRow(int row);
    void commentMessage();
    // The picture that flies into the cart button after the outfit went into
    // the cart: grows 0.3 s, settles 0.2 s, flies 0.55 s, then goes.
    void animateCartTipImage();
    std::shared_ptr<ui::ImageView> cartTipImageView() const { return cartTip_.lock(); }
    void shareImpress();

    // Actions.
    // Like or unlike at once; the service's refusal is undone 2 s later.
    void collectOrDeCollectSuit();
    void consultShopKeeper();
    void buyButtonPressed();
    void goShoppingCart();
    void goMyCouponList();
    // The shop's coupons in their pop-up; a claim rebuilds the coupon rows.
    void getShopCoupons();
    void goCommentList();
    void goActivityDetail();
    void activityPressed();
    void tagPressed(const QString& tag);
    void tapInServiceTip();
    // The picture full screen, with a save button sliding in.
    void diaryImagePress();
    // Writes the picture to the photo album; the tip tells how it went.
    void saveImg();
    const std::shared_ptr<ui::Button>& saveButton() const { return saveButton_; }
    bool implements(BuySuitDelegate::Op) const override { return true; }
    void buyPackageWithSuitData(const std::shared_ptr<QOVASuitData>&) override { buyButtonPressed(); }
    bool implements(QOVASelectGoodsDelegate::Op) const override { return true; }
    void selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods) override;

private:
    std::shared_ptr<ui::View> buildSection(int section);
    std::shared_ptr<ui::View> avatarView();
    std::shared_ptr<ui::View> pictureView();
    std::shared_ptr<ui::View> goodsTipView();
    std::shared_ptr<ui::View> buySuitView();
    std::shared_ptr<ui::View> contentView();
    std::shared_ptr<ui::View> tagView();
    std::shared_ptr<ui::View> activityView();
    std::shared_ptr<ui::View> commentTipView();
    std::shared_ptr<ui::View> serviceTipView();
    std::shared_ptr<ui::View> recommendSuitView();
    // Lays the waterfall out to its content and section 9 to the waterfall.
    void relayoutRecommendSuits();
    void getSuitSuccess(const std::shared_ptr<QOVASuitData>& asked, const std::shared_ptr<QOVASuitData>& reply);
    void getShopCouponInfo(const std::shared_ptr<QOVASuitData>& asked);
    bool shows(const std::shared_ptr<QOVASuitData>& suit) const;
    void endLoading();
    void scrollToSection(int section);
    void push(const std::shared_ptr<ui::ViewController>& screen);

    std::shared_ptr<QOVASuitData> suitData_;
    std::shared_ptr<TouchAbleTableView> tableView_;
    std::array<std::shared_ptr<ui::View>, SectionCount> sections_;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    std::weak_ptr<ui::Label> commentCountLabel_;
    std::weak_ptr<WFCollectionView> collectionView_;
    std::shared_ptr<ui::Label> likeCaption_;
    std::shared_ptr<ui::Button> saveButton_;
    std::weak_ptr<ui::ImageView> cartTip_;
    ui::Image zoomedImage_;
    ui::Rect normalCollectButtonFrame_;
    ui::Rect selfCollectButtonFrame_;
    // isLoading_ belongs to the request numbered loadSerial_: a reply of an
    // older one (made before a rebinding) leaves the flag alone.
    bool isLoading_ = false;
    int loadSerial_ = 0;
    int beginLoading();
    void endLoading(int serial);
    bool scrollingToGoods_ = false;
    bool scrollingToComment_ = false;
};
