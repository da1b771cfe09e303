#pragma once

#include "content/themes/SuitCell.h"

#include "outfits/detail/BuySuitView.h"
#include "goods/QOVACollectGoodsDelegate.h"
#include "ui/PagedList.h"
#include "ui/QOVACommentCell.h"
#include "ui/QOVAGoodsButton.h"
#include "ui/QOVATextInputView.h"
#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/table_view.h"

#include <array>
#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui
class CommentSending;
class NaviBarView;
class QOVALoadMoreCell;
class QOVAMediaData;
class QOVAStyleDataSource;
class TouchAbleTableView;

// The detail of a theme of outfit rows (1), goods-group rows (2) or sale
// goods (4): picture, description, coupons, publisher, the rows, links to
// more goods and outfits of its tags, the collect button, a related theme and
// the comments, paged 20 at a time. Commenting, replying, collecting,
// sharing and the floating cart button are its actions.
class FashionContentViewController : public QOVAViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public SuitCellDelegate,
                                     public BuySuitDelegate,
                                     public QOVAGoodsViewDelegate,
                                     public QOVACollectGoodsDelegate,
                                     public QOVACommentCellDelegate,
                                     public QOVATextInputViewDelegate {
public:
    enum Section {
        Picture,
        Description,
        Coupons,
        Publisher,
        Rows,
        MoreGoods,
        MoreOutfits,
        Collect,
        Related,
        CommentCount,
        Comments,
        kSectionCount,
    };
    static constexpr int kCommentPageSize = 20;
    static constexpr double kCommentBarHeight = 47;

    FashionContentViewController();
    ~FashionContentViewController() override;

    // Stores the id and loads the theme one loop turn later (after the
    // opener has pushed the screen).
    void setMediaId(qint64 mediaId);
    qint64 mediaId() const { return mediaId_; }

    std::shared_ptr<QOVAMediaData> mediaData;
    std::shared_ptr<QOVAStyleDataSource> commentDataSource;
    std::weak_ptr<TouchAbleTableView> detailTableView;
    std::shared_ptr<NaviBarView> naviBarView;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell;
    std::shared_ptr<ui::View> textInputTip;
    // The comment bar, made on first need and kept with what is written in it.
    std::shared_ptr<QOVATextInputView> textInputView;
    std::shared_ptr<ui::Button> shoppingCartButton;
    // The floating cart fades out while it lies over a button of the page
    // (ui/FloatingButtonRoom.h): after each reload and each movement.
    void keepCartOffControls();
    std::shared_ptr<ui::Label> shoppingCartCountLabel;
    std::weak_ptr<ui::ImageView> collectImage;
    std::weak_ptr<ui::Label> collectCountLabel;
    std::weak_ptr<ui::Label> commentCountLabel;
    std::weak_ptr<ui::Button> collectButton;
    int currentReplyCommentIndex = -1;
    bool shouldShowCartTip = false;

    // Decisions, from their inputs alone.
    static bool sectionShows(int section, const QOVAMediaData* media, const QOVAStyleDataSource* comments);
    static double pictureSectionHeight(const QOVAMediaData& media);
    static bool isEmptyCommentText(const QString& text);
    static bool showsCartButton(int cartCount, const QOVAMediaData* media);
    static QString cartBadgeText(int cartCount);

    // The section views, built on first request (null while absent).
    std::shared_ptr<ui::View> sectionView(int section);
    double sectionHeight(int section);

    void getMediaSucced(const std::shared_ptr<QOVAMediaData>& media);
    // The comments' paging, on commentDataSource.
    PagedList& paging() { return paging_; }
    // Sends the request of one comment page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    void stopLoading(PagedList::Change change);
    void goToTagView();
    void tapTheRelateSuitButton();
    void relatedMediaPressed();
    void commentBarFollows(double offsetY);

    // Actions.
    void commentTapped();
    void collectMedia();
    void finishSend();
    void scrollToRow(int row, bool animated);
    void checkDisplayShoppingCart();
    void checkShouldAnimateCartTip();
    void animateCartTipImage();
    void goShoppingCart();
    void share();

    // Screen.
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;

    // Table.
    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override { return kSectionCount; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& tableView, int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // Rows, views and the input.
    bool implements(SuitCellDelegate::Op) const override { return true; }
    void buyButtonPressed(const std::shared_ptr<QOVAGoodsData>& goods) override;
    bool implements(BuySuitDelegate::Op) const override { return true; }
    void buyPackageWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    bool implements(QOVAGoodsViewDelegate::Op) const override { return true; }
    void didTouchGoodsView(const std::shared_ptr<QOVAGoodsData>& goods) override;
    bool implements(QOVACollectGoodsDelegate::Op) const override { return true; }
    void updateCollectGoodsWithGoodsId(qint64 goodsId, bool isCollected) override;
    bool implements(QOVACommentCellDelegate::Op op) const override;
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override;
    void didTouchUpInsideReplyButton(ui::Button& button) override;
    bool implements(QOVATextInputViewDelegate::Op) const override { return true; }
    bool didClickedSendButtonWithText(const QString& text) override;

private:
    std::shared_ptr<ui::View> buildSection(int section);
    std::shared_ptr<ui::View> buildCollectView();
    std::shared_ptr<ui::View> buildTagLink(const QString& title, void (FashionContentViewController::*action)());
    std::shared_ptr<ui::View> buildRelatedView();
    std::shared_ptr<ui::View> buildCommentCountView();
    std::shared_ptr<ui::View> buildNoCommentTip();
    std::shared_ptr<ui::View> buildCouponView();
    std::shared_ptr<ui::View> buildPublisherView();
    void dropSectionViews();
    std::shared_ptr<QOVATextInputView> inputView();
    std::shared_ptr<CommentSending> commentSending();
    void showCollect(bool collected, int count);

    qint64 mediaId_ = 0;
    std::array<std::shared_ptr<ui::View>, kSectionCount> sections_;
    std::shared_ptr<ui::View> footer_;
    base::ScopedObserver bindObserver_;
    std::shared_ptr<CommentSending> commentSending_;
    PagedList paging_{{.pageSize = kCommentPageSize}};
};
