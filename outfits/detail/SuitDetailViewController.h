#pragma once

#include "outfits/feeds/ImpressCollectionCell.h"
#include "platform/views/alert_view.h"
#include "ui/CycleScrollView.h"
#include "ui/QOVACommentCell.h"
#include "ui/QOVATextInputView.h"
#include "ui/QOVAViewController.h"

#include <QHash>
#include <QList>

#include <array>
#include <memory>

class CommentSending;
class NaviBarView;
class QOVACollectSuitDelegate;
class QOVAScrollPositionDelegate;
class QOVAStyleDataSource;
class QOVASuitData;
class SuitDetailView;
class TouchAbleCycleScrollView;

// The outfit detail screen: a horizontal pager of outfit detail pages. Opened
// from a list it swipes through that list (link tiles left out) and tells
// the list the position of the outfit on screen as an index in the list's
// own array; opened by ids it shows the one outfit, which its page loads.
// Three page views serve any number of pages: page i uses view i mod 3.
class SuitDetailViewController : public QOVAViewController,
                                 public CycleScrollViewDatasource,
                                 public CycleScrollViewDelegate,
                                 public QOVASelectSuitDelegate,
                                 public ui::ActionSheetDelegate,
                                 public ui::AlertViewDelegate,
                                 public QOVATextInputViewDelegate,
                                 public QOVACommentCellDelegate {
public:
    SuitDetailViewController();

    qint64 suitId() const { return suitId_; }
    qint64 userId() const { return userId_; }
    void setSuitId(qint64 suitId);
    void setUserId(qint64 userId);
    // The current outfit: the record of the page on screen.
    const std::shared_ptr<QOVASuitData>& suitData() const { return suitData_; }
    void setSuitData(const std::shared_ptr<QOVASuitData>& suit);
    // The caller's list, held itself: read again when the last page is reached.
    void setSuitDataArray(const std::shared_ptr<QOVAStyleDataSource>& list);
    const QList<std::shared_ptr<QOVASuitData>>& suitDataArray() const { return suitDataArray_; }
    int currentPage() const { return currentPage_; }

    std::weak_ptr<QOVACollectSuitDelegate> delegate;
    std::weak_ptr<QOVAScrollPositionDelegate> slideDelegate;
    bool scrollingToGoods = false;   // one-shot, for the first page shown
    bool scrollingToComment = false; // one-shot; goods win when both are set
    bool shouldCommentDirectly = false;
    // Set by the outfit-buy screen once the outfit went into the cart: the
    // cart tip plays on the next appearance.
    bool shouldShowCartTip = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // Opens the publish form on the own outfit; from then on every
    // appearance reloads the current page.
    void editSuit();
    bool shouldRefreshLayout() const { return shouldRefreshLayout_; }

    // The page view of the current page.
    std::shared_ptr<SuitDetailView> currentSuitView() const;
    const std::shared_ptr<TouchAbleCycleScrollView>& cycleScrollView() const { return cycleScrollView_; }
    const std::shared_ptr<NaviBarView>& naviBar() const { return naviBar_; }
    // The bar's right button: share for a shop outfit, the owner's menu for
    // the signed-in user's own outfit, none otherwise.
    void checkDisplayNaviBar();
    // A page loaded its record; a screen opened by ids takes it as the
    // current outfit.
    void pageDidLoadSuit(const SuitDetailView& page);

    int numberOfPages() override;
    std::shared_ptr<ui::View> pageAtIndex(int index) override;
    bool implements(CycleScrollViewDelegate::Op) const override { return true; }
    void pageDidChanged() override;
    void reachToEnd() override;
    using QOVAViewController::implements;

    // Recommended outfits: a new pager over the current outfit's
    // recommendations, on the tapped one.
    bool implements(QOVASelectSuitDelegate::Op op) const override;
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override;
    void clickProductButton(const std::shared_ptr<QOVASuitData>& suit) override { openRecommended(suit, true, false); }
    void clickGoCommentButton(const std::shared_ptr<QOVASuitData>& suit) override { openRecommended(suit, false, true); }

    // The bar's right button: the share sheet of a shop outfit; the edit and
    // delete sheet of an own outfit.
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button&) override;
    bool implements(ui::ActionSheetDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    bool implements(ui::AlertViewDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override;
    // The comment input of the outfit shown, made on first use; each outfit
    // keeps its own with what is written in it.
    std::shared_ptr<QOVATextInputView> textInputView();
    int currentReplyCommentIndex() const { return currentReplyCommentIndex_; }
    // Replies to comment `index` of the current outfit ("回复<name>:").
    void replyToComment(int index);
    bool implements(QOVATextInputViewDelegate::Op) const override { return true; }
    bool didClickedSendButtonWithText(const QString& text) override;
    bool implements(QOVACommentCellDelegate::Op op) const override;
    void didTouchUpInsideReplyButton(ui::Button& button) override;
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override
    {
        QOVAViewController::didTouchUpInsideAtRoundAvatarView(avatar);
    }
    // Deletes the current outfit; on success the list is told and the screen goes.
    void deleteDiary();

private:
    void openRecommended(const std::shared_ptr<QOVASuitData>& suit, bool toGoods, bool toComment);
    void loadCurrentPage();
    std::shared_ptr<SuitDetailView> viewAt(int index);
    void reportPosition();

    qint64 suitId_ = 0;
    qint64 userId_ = 0;
    std::shared_ptr<QOVASuitData> suitData_;
    QList<std::shared_ptr<QOVASuitData>> suitDataArray_;
    std::shared_ptr<QOVAStyleDataSource> suitOriginArray_;
    std::array<std::shared_ptr<SuitDetailView>, 3> viewArray_;
    std::shared_ptr<TouchAbleCycleScrollView> cycleScrollView_;
    std::shared_ptr<NaviBarView> naviBar_;
    int currentPage_ = 0;
    int currentReplyCommentIndex_ = -1;
    bool shouldRefreshLayout_ = false;
    bool commentedDirectly_ = false;
    std::shared_ptr<QOVATextInputView> textInputViewFor(qint64 suitId);
    QHash<qint64, std::shared_ptr<QOVATextInputView>> textInputViews_;
    std::shared_ptr<CommentSending> commentSending_;
};
