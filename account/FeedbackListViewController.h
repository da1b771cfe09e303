#pragma once

#include "ui/QOVAMessageInputView.h"
#include "ui/PagedList.h"
#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/image.h"
#include "platform/views/table_view.h"
#include "platform/views/text_view.h"

#include <QList>
#include <QString>

#include <memory>

class QOVAFeedBackData;
class QOVARefreshHeaderView;
class TouchAbleTableView;
namespace ui {
class Label;
}

// The user's conversation with customer service, oldest at the top: text
// (with emoticons) and photos go out, the service's answers come back into
// the same list. It starts from the cached first page, pages back in time
// when pulled to the top, and, given an order id, is the complaint about
// that order ("投诉维权"): a strip names the order and every message
// carries its id.
class FeedbackListViewController : public QOVAViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::TextViewDelegate,
                                   public QOVAMessageInputViewDelegate {
public:
    static constexpr int kPageSize = 10;
    static constexpr int kListTag = 200;
    static constexpr int kInputTag = 201;
    static inline const QString kEmptyText = QStringLiteral("请输入完整内容");
    static inline const QString kNoMore = QStringLiteral("没有更多了哦～");

    FeedbackListViewController();
    ~FeedbackListViewController() override;

    // Complaint mode: set before the screen shows.
    QString orderId;
    void setOrderId(const QString& id) { orderId = id; }

    // Newest first: row i shows the record at (count - 1 - i).
    QList<std::shared_ptr<QOVAFeedBackData>> feedBackDataArray;
    // The paging state, from the piece's holder: older pages are asked only
    // once the first one came.
    int currentPage() { return paging_.holder()->page; }
    bool isMoreData() { return paging_.holder()->isRequested && !paging_.holder()->noMoreData; }
    bool isLoading() { return paging_.holder()->isLoading; }
    PagedList& paging() { return paging_; }

    std::shared_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<QOVARefreshHeaderView> headerView;
    std::shared_ptr<QOVAMessageInputView> messageInputView;
    std::shared_ptr<ui::View> orderInfoView;
    std::shared_ptr<ui::Label> orderInfoLabel;
    std::shared_ptr<NaviBarView> naviBar;
    std::shared_ptr<ui::ViewController> imagePicker;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Sends the request of one page; the reply goes back to paging_.
    void requestPage(const PagedList::Ask& ask);
    void getFeedBackListSuccess(const PagedList::Ask& ask, const QList<std::shared_ptr<QOVAFeedBackData>>& records);
    void stopHotLoading();
    void scrollToBottomAnimated(bool animated);
    void sendComment();
    void finishSend();
    void imagePressed();
    void sendPicture(const ui::Image& picture);
    void animateMessageInputViewWithDuration(double duration, double offset, int curve);
    void keyboardWillShowHide(const base::Notification& notification, bool showing);

    // Table.
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int) override { return int(feedBackDataArray.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override { return op == ui::TableViewDelegate::Op::HeightForRow; }
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    bool implements(ui::ScrollViewDelegate::Op op) const override { return op == ui::ScrollViewDelegate::Op::DidScroll; }
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // The record a row shows.
    std::shared_ptr<QOVAFeedBackData> recordForRow(int row) const;

    // The text area.
    bool implements(ui::TextViewDelegate::Op op) const override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const QString& text) override;
    void textViewDidChange(ui::TextView& textView) override;

    // The input bar's emoticon panel.
    void didTouchUpInsideEmotionSelectButtonWhenNoResponder() override;
    void didTapEmoticon() override;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesBegan(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event) override;
    using QOVAViewController::implements;
    using QOVAViewController::touchesBegan;

private:
    void touchAt(double y);
    std::shared_ptr<QOVAFeedBackData> ownMessage() const;
    void sendFeedback(const QString& text, const ui::Image& picture);
    base::ScopedObserver showObserver_;
    base::ScopedObserver hideObserver_;
    bool sending_ = false;
    // Page 1 is the newest; pulling to the top asks older ones.
    PagedList paging_{{.pageSize = kPageSize}};
};
