#pragma once

// The comment list shared by fashion themes (type 0), users' comment boards
// (type 1) and outfits (type 2).

#include "ui/QOVACommentCell.h"
#include "ui/QOVATextInputView.h"
#include "ui/PagedList.h"
#include "ui/QOVAViewController.h"

#include "platform/net/http.h"
#include "platform/views/table_view.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <memory>

class CommentSending;
class QOVACommentData;
class QOVALoadMoreCell;
class QOVARefreshHeaderView;

// Lists the target's comments newest first, 20 a page, with pull-to-refresh
// and load-more; a registered user writes a comment or a reply, and once the
// service took it the comment shows on top with the floor the service gave
// (no reload). Writing asks for an account first. Avatars, links and outfit
// pictures in the rows open their pages.
class CommentListViewController : public QOVAViewController,
                                  public QOVATextInputViewDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public QOVACommentCellDelegate {
public:
    CommentListViewController();
    ~CommentListViewController() override;

    static constexpr int kPageSize = 20;

    int commentType = 0; // 0 theme, 1 user, 2 outfit; others load and send nothing
    qint64 mediaId = 0;
    qint64 userId = 0;
    qint64 suitId = 0;
    qint64 suitUserId = 0;
    QString titleStr;
    bool isPresented = false;
    // Told after a comment was sent: first that it was, then the new
    // comment once it is in the list. Both are told also when the list was
    // closed before the service's reply came (the reply holds them).
    std::function<void()> userDoComment;
    std::function<void(const std::shared_ptr<QOVACommentData>&)> userDoCommentWithCommentData;

    const QList<std::shared_ptr<QOVACommentData>>& commentArray() const { return commentArray_; }
    // The paging state, from the piece's holder; no further page while a
    // pull's refresh is on its way.
    bool isLoading() { return paging_.holder()->isLoading; }
    bool moreComment() { return !pulled_ && !paging_.holder()->noMoreData; }
    int currentPage() { return paging_.holder()->page; }
    PagedList& paging() { return paging_; }
    std::shared_ptr<TouchAbleTableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<QOVARefreshHeaderView> headerView() const { return headerView_.lock(); }
    std::shared_ptr<ui::View> commentBar() const { return commentBar_.lock(); }
    // The comment bar, made on first need and kept with what is written in it.
    std::shared_ptr<QOVATextInputView> textInputView();
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void refreshView();
    void refreshData();
    void loadMoreData();
    // Sends the request of one page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    void getCommentListSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVACommentData>>& page);
    void commentTapped();
    // What the reply of a sent comment needs, fixed when the comment was
    // taken: its text, the comment it answers and the opener's callbacks.
    struct SentComment {
        QString text;
        std::shared_ptr<QOVACommentData> target;
        std::function<void()> commented;
        std::function<void(const std::shared_ptr<QOVACommentData>&)> commentedWith;
    };
    // The reply of a sent comment: the opener hears of a comment the service
    // took (as its reply `data` tells it), and the list, while it is there,
    // shows it; a refused comment's text goes back to the list's bar.
    static void sendComplete(const std::weak_ptr<CommentListViewController>& list, const SentComment& sent,
                             const QVariantMap& data, const std::optional<net::Error>& error);
    void finishSend();
    void scrollToRow(int row, bool animated);

    // Appends a page to the list: the page's rows already held at its start
    // (looked for from the list's end) are dropped; from the first new row on
    // everything is appended. Answers whether the page had rows.
    static bool mergePage(QList<std::shared_ptr<QOVACommentData>>& list, const QList<std::shared_ptr<QOVACommentData>>& page);
    // Rows of the table: none before the first appearance; then the comments
    // and a load-more row from 20 comments on, at least one (the empty row).
    static int rowCount(bool appeared, int comments);

    // Text input
    bool implements(QOVATextInputViewDelegate::Op) const override { return true; }
    bool didClickedSendButtonWithText(const QString& text) override;

    // Rows
    bool implements(QOVACommentCellDelegate::Op) const override { return true; }
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override;
    void didTouchUpInsideReplyButton(ui::Button& button) override;
    void didTouchUpInSuitImageWithSuitId(qint64 suitId, qint64 userId) override;
    void didSelectUrlStr(const QString& url) override;
    using QOVAViewController::implements;
    bool implements(QOVARoundAvatarViewDelegate::Op op) const override { return QOVAViewController::implements(op); }

    // Bar
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;

    // Table
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

private:
    std::shared_ptr<CommentListViewController> self();
    bool mayWrite();
    std::shared_ptr<CommentSending> commentSending();
    // Whether the list is of a kind that loads (and sends).
    bool listsComments() const { return commentType >= 0 && commentType <= 2; }
    void startLoading(bool refresh);
    void stopLoading(bool refreshed);

    QList<std::shared_ptr<QOVACommentData>> commentArray_;
    PagedList paging_{{.pageSize = kPageSize}};
    // A pull asked for a refresh: no further page until a page comes or
    // the refresh fails.
    bool pulled_ = false;
    bool isFristDisplay_ = true;
    int currentReplyCommentIndex_ = -1;
    std::shared_ptr<QOVALoadMoreCell> loadMoreCell_;
    std::shared_ptr<QOVATextInputView> textInputView_;
    std::shared_ptr<CommentSending> commentSending_;
    std::weak_ptr<TouchAbleTableView> tableView_;
    std::weak_ptr<QOVARefreshHeaderView> headerView_;
    std::weak_ptr<ui::View> commentBar_;
};
