#pragma once

// The one-to-one conversation between the signed-in user and a shop or the
// service account, with the input panel docked at the bottom.

#include "community/chat/QOVAChatInputView.h"

#include "ui/PagedList.h"
#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/base/object.h"
#include "platform/net/http.h"
#include "platform/views/table_view.h"
#include "platform/views/text_view.h"

#include <QList>
#include <QString>

#include <memory>

class QOVAChatData;
class QOVAGoodsData;
class QOVAOrderData;
class QOVARefreshHeaderView;
class QOVAStyleDataSource;
class QOVASuitData;

// Shows the messages oldest at the top and newest at the bottom (the list
// holds them newest first, so rows are reversed). Loads the newest page when
// it opens and on a chat push, older pages when scrolled to the top, and
// sends text, a picture or both, tied to the outfit, goods or order it was
// opened for. The unread count of chat messages lights a dot on the right
// button, which opens the message centre's session tab.
class ChatViewController : public QOVAViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::TextViewDelegate,
                           public QOVAChatInputViewDelegate {
public:
    static constexpr int kPageSize = 20;

    ChatViewController();
    ~ChatViewController() override;

    qint64 viewUserId = 0;
    QString titleString;
    std::shared_ptr<QOVASuitData> suitData;
    std::shared_ptr<QOVAGoodsData> goodsData;
    std::shared_ptr<QOVAOrderData> orderData;

    std::shared_ptr<QOVAStyleDataSource> dataSource();
    std::shared_ptr<TouchAbleTableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<QOVAChatInputView> chatInputView() const { return chatInputView_.lock(); }
    std::shared_ptr<NaviBarView> naviBarView() const { return naviBarView_.lock(); }
    std::shared_ptr<QOVARefreshHeaderView> headerView() const { return headerView_.lock(); }
    std::shared_ptr<ui::View> noticePoint() const { return noticePoint_.lock(); }
    bool isSendingComment() const { return isSendingComment_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Asks the newest page (a chat push asks it too).
    void refreshData();
    // Sends the request of one page: the newest, or the page older than the
    // oldest message held (ask.after); the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    void getDataCompleteWithArray(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAChatData>>& page,
                                  qint64 lastCommentId, const std::optional<net::Error>& error);
    void sendComment();
    void sendCommentWithImage(const ui::Image& image);
    void reloadAndScrollToBottomAnimated(bool animated);
    void getChatAPNS();
    void getNotifySuccess(const QVariantMap& counts);
    void dismissInputView();
    void animateMessageInputViewWithDuration(double duration, double offset, int curve);
    void keyboardWillShowHide(const base::Notification& notification);
    void layoutAndAnimateMessageInputTextView();
    void takePhotoWithSourceType(int sourceType);
    void passImageValue(const ui::Image& picture);

    // Merging, as pure steps on the list (newest first).
    // An older page: its leading records already held are dropped, the rest
    // appended at the (oldest) end.
    static void mergeOlderPage(QList<base::ObjectPtr>& list, const QList<std::shared_ptr<QOVAChatData>>& page);
    // A newest page into a list that holds messages: every record not held
    // yet and newer than the oldest held one goes where its id places it.
    // The answers that came in between messages sent (each newer than the
    // message it answers, older than the next one sent) are kept that way;
    // records held already (the local echoes among them) stay as they are.
    static void mergeNewestPage(QList<base::ObjectPtr>& list, const QList<std::shared_ptr<QOVAChatData>>& page);
    // Puts a message into the list where its id places it (newest first); a
    // message held under the same id is replaced when `replacing`, else the
    // list stays as it is.
    static void placeMessage(QList<base::ObjectPtr>& list, const std::shared_ptr<QOVAChatData>& message, bool replacing);
    // The time lines of the messages held, after every page merged and
    // every message sent: above a message written more than 300 s after the
    // last time shown (see placeChatTimeLines), so the open chat shows them
    // as it does when opened again.
    static void placeTimeLines(const QList<base::ObjectPtr>& list);
    // The nickname of the first message not written by `ownUserId`.
    static QString otherPartyNickname(const QList<std::shared_ptr<QOVAChatData>>& page, qint64 ownUserId);
    // What stays in the field when a message sent from it went through: what
    // was typed after the text sent (all of it when the text sent was edited).
    static QString textLeftAfterSending(const QString& field, const QString& sent);
    // The tip shown when the screen opens about an outfit, goods or order.
    static QString contextTip(bool hasSuit, bool hasGoods, bool hasOrder);

    // The message of row `row` (the oldest at row 0).
    std::shared_ptr<QOVAChatData> messageAtRow(int row) const;

    // QOVAChatInputViewDelegate
    bool implements(QOVAChatInputViewDelegate::Op) const override { return true; }
    void didTouchUpInsideEmotionSelectButtonWhenNoResponder() override;
    void didSelectPic(bool fromAlbum) override;

    // Bar
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;
    void naviBarRightPressed(ui::Button& sender) override;

    // Table
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // Text view
    bool implements(ui::TextViewDelegate::Op op) const override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const QString& text) override;
    void textViewDidChange(ui::TextView& textView) override;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    using QOVAViewController::touchesBegan;

private:
    void buildViews();
    void showContextTip();
    std::shared_ptr<ChatViewController> self();

    std::shared_ptr<QOVAStyleDataSource> dataSource_;
    // Pages the messages, the newest first: an older page follows the oldest
    // message held.
    PagedList paging_{{.pageSize = kPageSize, .afterLastItem = true}};
    std::weak_ptr<TouchAbleTableView> tableView_;
    std::weak_ptr<QOVARefreshHeaderView> headerView_;
    std::weak_ptr<NaviBarView> naviBarView_;
    std::weak_ptr<QOVAChatInputView> chatInputView_;
    std::weak_ptr<ui::View> noticePoint_;
    std::weak_ptr<ui::ViewController> picker_;
    bool isSendingComment_ = false;
    bool sendWhenReplied_ = false; // the return key was pressed while a message was on its way
    base::ScopedObserver unreadObserver_;
    base::ScopedObserver pushObserver_;
    base::ScopedObserver keyboardObserver_;
    base::ScopedObserver textObserver_;
};
