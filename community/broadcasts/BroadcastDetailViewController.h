#pragma once

// One shopkeeper broadcast in full: the card with the shop owner, title,
// time, brief and claimable coupons; the content items on a timeline; the
// comment count; the comments, 20 a page, asked as the reader nears the end;
// a comment bar that slides in while the comments are in view; writing
// comments and replies; sharing.

#include "community/broadcasts/BroadcastCommentCell.h"
#include "community/broadcasts/BroadcastVoteCell.h"

#include "ui/PagedList.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "ui/QOVAFollowButton.h"
#include "ui/QOVATextInputView.h"
#include "ui/QOVAViewController.h"

#include "platform/net/http.h"
#include "platform/views/table_view.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BroadcastData;
class CommentReplyData;
class CommentSending;
class QOVALoadMoreCell;
class QOVAStyleDataSource;
class TouchAbleTableView;

class BroadcastDetailViewController : public QOVAViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public QOVAFansDataDelegate,
                                      public broadcasts::VoteDelegate,
                                      public broadcasts::CommentCellDelegate,
                                      public QOVACollectSuitDelegate,
                                      public QOVATextInputViewDelegate {
public:
    BroadcastDetailViewController();
    ~BroadcastDetailViewController() override;

    static constexpr int kPageSize = 20;
    static constexpr double kCommentBarHeight = 47;
    // The room under the last section: the comment bar's height and a
    // little more, so the list's end note stays clear of the bar.
    static constexpr double kEndRoom = kCommentBarHeight + 10;

    qint64 broadcastId = 0;
    // The follow state the card's follow button last reported: the new state
    // at the tap, the old one again when the service refused.
    bool followChange = false;
    // Told of every such report (the opener's rows follow it).
    std::function<void(bool followed)> followChanged;

    const std::shared_ptr<BroadcastData>& broadcastData() const { return broadcastData_; }
    const std::shared_ptr<QOVAStyleDataSource>& commentDataSource() const { return commentDataSource_; }
    QList<std::shared_ptr<CommentReplyData>> comments() const;
    std::shared_ptr<CommentReplyData> commentAt(int index) const;
    int currentReplyCommentIndex() const { return currentReplyCommentIndex_; }
    std::shared_ptr<TouchAbleTableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::View> textInputTip() const { return textInputTip_.lock(); }
    // The comment bar, made on first need and kept with what is written in it.
    std::shared_ptr<QOVATextInputView> textInputView();
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();
    std::shared_ptr<QOVAFollowButton> followButton() const { return followButton_; }
    std::shared_ptr<ui::View> couponStrip() const { return couponStrip_; }

    // Section headers, built when the table asks for them.
    std::shared_ptr<ui::View> headView();
    std::shared_ptr<ui::View> commentCountView();
    std::shared_ptr<ui::View> nonCommentTipView();
    std::shared_ptr<ui::Label> commentCountLabel() const { return commentCountLabel_; }

    void viewDidLoad() override;

    void getBroadcastData();
    // Shows the record once the push has ended (checked every 0.1 s).
    void getBroadcastDataSuccess(const std::shared_ptr<BroadcastData>& record);
    // Sends the request of one comment page; the reply goes back to paging().
    void requestCommentPage(const PagedList::Ask& ask);
    PagedList& paging() { return paging_; }
    // The comment bar and the next comment page, as a scroll report does.
    void checkScrollPosition();
    void commentTapped();

    // Follow button
    bool implements(QOVAFansDataDelegate::Op) const override { return true; }
    void upDataFollowStatusWithUserId(qint64 userId, bool follow) override;
    // Vote row
    void voteDone() override;
    // Comment rows
    void didTouchUpInsideReplyButton(int index) override;
    // Outfit detail
    void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) override;
    void didDeleteSuit() override {}
    // Text input
    bool implements(QOVATextInputViewDelegate::Op) const override { return true; }
    bool didClickedSendButtonWithText(const QString& text) override;

    // Bar
    using QOVAViewController::implements;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    bool implements(QOVARoundAvatarViewDelegate::Op op) const override { return QOVAViewController::implements(op); }
    void naviBarLeftPressed(ui::Button& sender) override;
    void naviBarRightPressed(ui::Button& sender) override;

    // Table
    bool implements(ui::TableViewDataSource::Op op) const override;
    int numberOfSectionsInTableView(ui::TableView&) override { return 5; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView&, int section) override;
    double heightForFooterInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    std::shared_ptr<BroadcastDetailViewController> self();
    bool mayWrite();
    void startLoading();
    void stopLoading();
    void reload();
    void finishSend();
    std::shared_ptr<CommentSending> commentSending();
    void sendFinished(const QString& text, qint64 replyTo, const std::shared_ptr<CommentReplyData>& target,
                      const QVariantMap& data, const std::optional<net::Error>& error);

    std::shared_ptr<BroadcastData> broadcastData_;
    std::shared_ptr<QOVAStyleDataSource> commentDataSource_;
    // The comments, page after page as the list is scrolled to its end.
    PagedList paging_{{.pageSize = kPageSize}};
    std::weak_ptr<TouchAbleTableView> tableView_;
    std::shared_ptr<ui::View> headView_;
    std::shared_ptr<ui::View> commentCountView_;
    std::shared_ptr<ui::View> nonCommentTipView_;
    std::shared_ptr<ui::View> footerView_;
    std::shared_ptr<ui::Label> commentCountLabel_;
    std::shared_ptr<QOVAFollowButton> followButton_;
    std::shared_ptr<ui::View> couponStrip_;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    std::shared_ptr<QOVATextInputView> textInputView_;
    std::weak_ptr<ui::View> textInputTip_;
    int currentReplyCommentIndex_ = -1;
    std::shared_ptr<CommentSending> commentSending_;
};
