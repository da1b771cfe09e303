// The comment list: layout, loading and merging pages, writing and the taps
// in its rows.

#include "community/comments/CommentListViewController.h"

#include "community/CommunityMetrics.h"
#include "community/comments/CommentPageAnswer.h"

#include "ui/CommentSending.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "platform/base/dispatch.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"

namespace {

// Tag given to the comment bar view.
constexpr int kCommentBarTag = 2000;
const QString kCommentCellIdentifier = QStringLiteral("SuitDetailCell");
const QString kEmptyCellIdentifier = QStringLiteral("NoneMyDressImpressListCell");

} // namespace

// Each change from the paging piece is routed to the load UI. Asked starts the spinner for a
// refresh or a load-more. Any other change stops it, and pulled_ is cleared when the change is
// Loaded or the ask was a refresh.
CommentListViewController::CommentListViewController()
{
    trackedViewName = QStringLiteral("主题评论列表页面");
    // The piece lives in the screen: `this` outlives each call.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    paging_.setChanged([this](const PagedList::Ask& ask, PagedList::Change change) {
        if (change == PagedList::Change::Asked) {
            startLoading(ask.refresh);
            return;
        }
        if (change == PagedList::Change::Loaded || ask.refresh)
            pulled_ = false;
        stopLoading(ask.refresh);
    });
}

CommentListViewController::~CommentListViewController() = default;

// Works only while the screen is owned by a shared_ptr, which every delegate hookup and weak
// capture below depends on.
std::shared_ptr<CommentListViewController> CommentListViewController::self()
{
    return std::static_pointer_cast<CommentListViewController>(shared_from_this());
}

void CommentListViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = community::screenWidth();
    const double h = community::screenHeight();
    auto me = self();
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    // The table leaves 40 points at the bottom for the 47-point comment bar at h − 47. Its
    // 65-point header is the same height as the inset set when a drag pulls the list down.
    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 0}, {w, h - 40}});
    table->setTag(900);
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    auto header = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, 65}});
    table->setTableHeaderView(header);
    headerView_ = header;
    view()->addSubview(table);
    tableView_ = table;
    mainScrollView = table;

    auto bar = NaviBarView::create(1, 0);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(me);
    bar->setTitle(titleStr);
    view()->addSubview(bar);

    auto commentBar = std::make_shared<QOVATextInputTipView>(ui::Rect{{0, h - 47}, {w, 47}});
    commentBar->setTag(kCommentBarTag);
    commentBar->setUserInteractionEnabled(true);
    // Stays hidden until the first page arrives; getCommentListSuccess shows it.
    commentBar->setHidden(true);
    std::weak_ptr<CommentListViewController> weak = me;
    commentBar->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->commentTapped();
    }));
    view()->addSubview(commentBar);
    commentBar_ = commentBar;
}

void CommentListViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // Runs only on the first display, and only while there are no comments. Clearing
    // isFristDisplay_ and reloading first moves rowCount from 0 rows to at least 1 before the
    // refresh starts.
    if (commentArray_.isEmpty() && isFristDisplay_) {
        isFristDisplay_ = false;
        if (auto table = tableView())
            table->reloadData();
        refreshView();
    }
}

// Drops the footer cell only when the view is unloaded. loadMoreCell creates a new one on its next
// use.
void CommentListViewController::didReceiveMemoryWarning()
{
    QOVAViewController::didReceiveMemoryWarning();
    if (!isViewLoaded())
        loadMoreCell_.reset();
}

std::shared_ptr<QOVATextInputView> CommentListViewController::textInputView()
{
    return QOVATextInputView::heldFor(textInputView_, self());
}

std::shared_ptr<CommentSending> CommentListViewController::commentSending()
{
    return CommentSending::heldFor(commentSending_, self());
}

// Created lazily, and the same single cell is returned every time the table asks for the last row.
std::shared_ptr<QOVALoadMoreCell> CommentListViewController::loadMoreCell()
{
    if (!loadMoreCell_)
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>();
    return loadMoreCell_;
}

// Loading -----------------------------------------------------------------------

void CommentListViewController::refreshView()
{
    // Scrolls to the top and animates a 61-point inset to show the header. If a load starts during
    // that animation, the completion collapses the inset and does not start a refresh.
    if (isLoading())
        return;
    auto table = tableView();
    if (!table)
        return;
    pulled_ = true;
    table->setContentOffset({0, 0});
    std::weak_ptr<CommentListViewController> weak = self();
    ui::animate(0.3, 0, ui::AnimationOption::AllowUserInteraction, [&] {
        table->setContentInset({61, 0, 0, 0});
        table->setContentOffset({0, -61});
    }, [weak](bool) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (screen->isLoading()) {
            if (auto t = screen->tableView())
                ui::animate(0.3, [&] {
                    t->setContentInset({});
                    t->setContentOffset({0, 0});
                });
            return;
        }
        screen->refreshData();
    });
}

// Nothing is asked for while listsComments() is false, and loadMoreData also waits until
// moreComment() reports that more pages exist.
void CommentListViewController::refreshData()
{
    if (listsComments())
        paging_.refresh();
}

void CommentListViewController::loadMoreData()
{
    if (listsComments() && moreComment())
        paging_.loadMore();
}

// A load-more shows its progress in the footer cell, and a refresh shows it in the header.
void CommentListViewController::startLoading(bool refresh)
{
    if (!refresh) {
        paging::showLoadingMore(*loadMoreCell());
        return;
    }
    if (auto header = headerView()) {
        header->aivInR->startAnimating();
        header->refreshPromptLabel->setText(QStringLiteral("奋力更新中~"));
    }
}

// commentType picks the endpoint, and the argument order differs between them: media takes the
// page before the page size, while user and suit take the size first. Any other type asks for
// nothing.
void CommentListViewController::requestPage(const PagedList::Ask& ask)
{
    std::weak_ptr<CommentListViewController> weak = self();
    const int page = ask.page;
    auto done = [weak, ask](const QList<std::shared_ptr<QOVACommentData>>& rows, const DotNetError& error) {
        // A failure is quiet: the loading state ends 2 s later and the list stays.
        auto screen = community::screenForCommentPage(weak, ask, error.has_value());
        if (!screen)
            return;
        screen->getCommentListSuccess(ask, rows);
    };
    switch (commentType) {
    case 0:
        QOVADotNetAPIManager::getMediaCommentListWithMediaId(mediaId, page, kPageSize, done);
        break;
    case 1:
        QOVADotNetAPIManager::getUserCommentListWithViewUserId(userId, kPageSize, page, done);
        break;
    case 2:
        QOVADotNetAPIManager::getSuitCommentListWithSuitId(suitId, suitUserId, kPageSize, page, done);
        break;
    }
}

// Skips only the leading run of page rows whose ids already appear in the list, scanning the list
// from its end. For a list with ids [9, 8, 7] and a page of [7, 6, 5], 7 is found and 6 is not, so
// [6, 5] is appended. A null row, or the first row that is not found, stops the skipping. An empty
// page returns false.
bool CommentListViewController::mergePage(QList<std::shared_ptr<QOVACommentData>>& list,
                                          const QList<std::shared_ptr<QOVACommentData>>& page)
{
    if (page.isEmpty())
        return false;
    int skip = 0;
    if (!list.isEmpty()) {
        for (const auto& row : page) {
            bool found = false;
            for (auto it = list.crbegin(); it != list.crend(); ++it)
                if (*it && row && (*it)->commentId == row->commentId) {
                    found = true;
                    break;
                }
            if (!found)
                break;
            ++skip;
        }
    }
    list.append(page.mid(skip));
    return true;
}

// An answer for an ask that is no longer current is dropped. A refresh clears the list before
// merging, and an empty page is passed to took as the end of the list.
void CommentListViewController::getCommentListSuccess(const PagedList::Ask& ask,
                                                      const QList<std::shared_ptr<QOVACommentData>>& page)
{
    if (!paging_.isCurrent(ask))
        return;
    if (auto bar = commentBar())
        bar->setHidden(false);
    if (ask.refresh)
        commentArray_.clear();
    // The page, its end and the load's end (stopLoading) go through the piece.
    paging_.took(ask, !mergePage(commentArray_, page));
    if (auto table = tableView())
        table->reloadData();
}

// A refresh animates the inset back to zero and fades the header out, then stops its spinner once
// the animation ends. A load-more stops the footer's spinner and sets its prompt according to
// whether more comments remain.
void CommentListViewController::stopLoading(bool refreshed)
{
    auto table = tableView();
    if (table)
        table->setUserInteractionEnabled(true);
    if (refreshed) {
        auto header = headerView();
        std::weak_ptr<QOVARefreshHeaderView> weakHeader = header;
        ui::animate(0.3, 0, ui::AnimationOption::AllowUserInteraction, [&] {
            if (table) {
                table->setContentInset({});
                table->setContentOffset({0, 0});
            }
            if (header)
                header->loadingMMView->setAlpha(0);
        }, [weakHeader](bool) {
            if (auto h = weakHeader.lock())
                h->aivInR->stopAnimating();
        });
    } else {
        loadMoreCell()->aivInM->stopAnimating();
        loadMoreCell()->morePromptLabel->setText(moreComment() ? QStringLiteral("加载更多") : QStringLiteral("没有更多评论啦～"));
    }
}

// Scrolling ---------------------------------------------------------------------

bool CommentListViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll || op == ui::ScrollViewDelegate::Op::DidEndDragging;
}

// The -40 threshold switches the header prompt, and the alpha checks make each switch happen only
// once per crossing. A load-more starts within 30 points of the bottom: for a content height of
// 1000 and a view height of 600, an offset of 371 gives 971, which is more than 970, so it loads.
void CommentListViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (isLoading())
        return;
    const double y = scrollView.contentOffset().y;
    if (auto header = headerView()) {
        const bool pulled = y < -40;
        if (pulled && header->loadingMMView->alpha() == 0) {
            header->refreshPromptLabel->setText(QStringLiteral("松开即可更新"));
            ui::animate(0.3, [&] { header->loadingMMView->setAlpha(1); });
        } else if (!pulled && header->loadingMMView->alpha() == 1) {
            header->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
            ui::animate(0.3, [&] { header->loadingMMView->setAlpha(0); });
        }
    }
    if (moreComment() && y + scrollView.height() > scrollView.contentSize().height - 30)
        loadMoreData();
}

// Releasing the drag past -40 holds the header open with a 65-point inset and starts a refresh.
void CommentListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    if (isLoading() || scrollView.contentOffset().y >= -40)
        return;
    auto header = headerView();
    ui::animate(0.3, [&] {
        scrollView.setContentInset({65, 0, 0, 0});
        if (header)
            header->loadingMMView->setAlpha(1);
    });
    pulled_ = true;
    refreshData();
}

// Table -------------------------------------------------------------------------

int CommentListViewController::rowCount(bool appeared, int comments)
{
    if (!appeared)
        return 0;
    return std::max(1, comments + (comments >= kPageSize ? 1 : 0));
}

int CommentListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return rowCount(!isFristDisplay_, int(commentArray_.size()));
}

// An empty list gives the placeholder cell, and a row past the last comment gives the shared
// load-more cell. A reused comment cell keeps the delegate it was given when it was created.
std::shared_ptr<ui::TableViewCell> CommentListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    ui::IndexPath indexPath)
{
    const int row = indexPath.row;
    if (commentArray_.isEmpty()) {
        auto cell = std::dynamic_pointer_cast<NoneMyDressImpressListCell>(
            tableView.dequeueReusableCellWithIdentifier(kEmptyCellIdentifier));
        if (!cell)
            cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, kEmptyCellIdentifier);
        cell->setNoneDisplayText(QStringLiteral("还没有人评论哦,赶紧来抢沙发吧～"), 1);
        return cell;
    }
    if (row >= commentArray_.size()) {
        auto more = loadMoreCell();
        if (!moreComment())
            more->morePromptLabel->setText(QStringLiteral("没有更多评论啦～"));
        return more;
    }
    auto cell = std::dynamic_pointer_cast<QOVACommentCell>(tableView.dequeueReusableCellWithIdentifier(kCommentCellIdentifier));
    if (!cell) {
        cell = QOVACommentCell::create(kCommentCellIdentifier);
        cell->delegate = std::static_pointer_cast<QOVACommentCellDelegate>(self());
    }
    cell->setCellWithCommentData(commentArray_.at(row), row, commentType != 2);
    return cell;
}

bool CommentListViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow;
}

// These heights match the rows chosen in cellForRowAtIndexPath: 255 for the placeholder and 30 for
// the load-more row.
double CommentListViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    if (commentArray_.isEmpty())
        return 255;
    if (indexPath.row >= commentArray_.size())
        return 30;
    return QOVACommentCell::heightForCellWithWithCommentData(*commentArray_.at(indexPath.row), commentType != 2);
}

// Writing -----------------------------------------------------------------------

bool CommentListViewController::mayWrite()
{
    if (QOVADotNetAPIManager::isUserRegistered())
        return true;
    QOVADotNetAPIManager::presentLogin();
    return false;
}

void CommentListViewController::commentTapped()
{
    if (mayWrite())
        textInputView()->presentWithText(QString());
}

// The button's tag is read as the row. A tag outside the list is ignored.
void CommentListViewController::didTouchUpInsideReplyButton(ui::Button& button)
{
    if (!mayWrite())
        return;
    const int row = button.tag();
    if (row < 0 || row >= commentArray_.size())
        return;
    currentReplyCommentIndex_ = row;
    textInputView()->presentWithText(QOVATextInputView::replyPrompt(commentArray_.at(row)->userNickname));
}

bool CommentListViewController::didClickedSendButtonWithText(const QString& text)
{
    if (!textInputView()->signedInToSend())
        return false;
    if (commentType < 0 || commentType > 2) {
        finishSend(); // nothing to send to; the text stays in the bar
        return false;
    }
    // Text that no longer starts with the reply prefix is sent as a plain comment, even after a
    // reply button was tapped.
    if (!text.startsWith(QStringLiteral("回复")))
        currentReplyCommentIndex_ = -1;
    SentComment sent;
    sent.text = text;
    sent.target = currentReplyCommentIndex_ >= 0 && currentReplyCommentIndex_ < commentArray_.size()
                      ? commentArray_.at(currentReplyCommentIndex_)
                      : nullptr;
    sent.commented = userDoComment;
    sent.commentedWith = userDoCommentWithCommentData;
    // The reply target goes with this comment; the next one is a reply only
    // when a reply button asks for it again.
    currentReplyCommentIndex_ = -1;
    // The id of the user being replied to, or 0 for a plain comment. The ids are copied so the
    // request closure does not need the screen.
    const qint64 replyTo = sent.target ? sent.target->userId : 0;
    const int type = commentType;
    const qint64 media = mediaId, user = userId, suit = suitId, suitUser = suitUserId;
    // The reply holds what it needs to tell the opener, not the list.
    std::weak_ptr<CommentListViewController> weak = self();
    // The request closure is handed to commentSending. When the answer arrives, done calls replied
    // before sendComplete.
    commentSending()->take([weak, sent, replyTo, type, media, user, suit, suitUser](std::function<void()> replied) {
        auto done = [weak, sent, replied](const QVariantMap& data, const DotNetError& error) {
            replied();
            sendComplete(weak, sent, data, error);
        };
        switch (type) {
        case 0:
            QOVADotNetAPIManager::commentMediaWithMediaId(media, sent.text, replyTo, done);
            break;
        case 1:
            QOVADotNetAPIManager::commentUserWithViewUserId(user, sent.text, replyTo, done);
            break;
        // Only type 2 reaches this case, because types outside 0–2 returned earlier.
        default:
            QOVADotNetAPIManager::commentSuitWithSuitId(suit, suitUser, sent.text, replyTo, done);
            break;
        }
    });
    return true;
}

// On an error, the text goes back to the bar, and the reply target is looked up again by indexOf,
// which gives -1 if the target is no longer in the list. On success, both callbacks run even if
// the screen is gone, and the new comment is put first in the list.
void CommentListViewController::sendComplete(const std::weak_ptr<CommentListViewController>& list, const SentComment& sent,
                                             const QVariantMap& data, const std::optional<net::Error>& error)
{
    auto screen = list.lock();
    if (error) {
        CommonUtils::popTipWithMessage(error->message);
        if (!screen)
            return;
        // The text goes back to the bar, a reply still to whom it was written.
        screen->textInputView()->giveBack(sent.text);
        if (sent.target)
            screen->currentReplyCommentIndex_ = int(screen->commentArray_.indexOf(sent.target));
        screen->finishSend();
        return;
    }
    if (sent.commented)
        sent.commented();
    auto comment = QOVACommentData::sentBySignedInUser(sent.text, data);
    if (screen)
        screen->commentArray_.insert(0, comment);
    if (sent.commentedWith)
        sent.commentedWith(comment);
    QOVATextInputView::showSentTip();
    if (screen)
        screen->finishSend();
}

// Reloads the table at once, then scrolls to row 0 after one second if the screen still exists.
void CommentListViewController::finishSend()
{
    if (auto table = tableView())
        table->reloadData();
    std::weak_ptr<CommentListViewController> weak = self();
    base::after(1.0, [weak] {
        if (auto screen = weak.lock())
            screen->scrollToRow(0, true);
    });
}

// A row that is negative or past the table's row count is ignored. A valid one is scrolled into
// view at the bottom, and the table is unhidden.
void CommentListViewController::scrollToRow(int row, bool animated)
{
    auto table = tableView();
    if (row < 0 || !table || row >= table->numberOfRowsInSection(0))
        return;
    table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Bottom, animated);
    table->setHidden(false);
}

// Taps in the rows --------------------------------------------------------------

void CommentListViewController::didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar)
{
    goUserDetailWithUid(avatar.uid, avatar.userType);
}

// Pushes the web page only if the directory returns one, and likewise for the outfit detail below.
void CommentListViewController::didSelectUrlStr(const QString& url)
{
    if (auto page = screens::directory().uiKit.webPage(url, false, false))
        pushViewController(page, true);
}

void CommentListViewController::didTouchUpInSuitImageWithSuitId(qint64 suit, qint64 owner)
{
    if (auto detail = screens::directory().outfitDetail.suitDetail(owner, suit)) {
        detail->hidesBottomBarWhenPushed = true;
        pushViewController(detail, true);
    }
}

// Adds the left button to whatever ops the base controller already implements.
bool CommentListViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::LeftPressed || QOVAViewController::implements(op);
}

// A presented screen is dismissed; otherwise it is popped from the navigation stack.
void CommentListViewController::naviBarLeftPressed(ui::Button&)
{
    if (isPresented)
        dismissViewControllerAnimated(true);
    else
        popViewControllerAnimated(true);
}
