/*
 * Runs the feedback conversation, or a complaint about orderId when that is set. Messages are
 * listed with the newest drawn last, above an input bar that follows the keyboard and the emoticon
 * panel. feedBackDataArray keeps records newest first and recordForRow reverses that, so row 0 is
 * the oldest. Paging goes through paging_: a refresh replaces the list and saves it on the device,
 * while loadMore, started by scrolling near the top, appends older pages and keeps the rows on
 * screen in place. A send allows one request at a time and, on success, prepends a record built on
 * the device. The keyboard observers live only while the screen is shown.
 */
#include "account/FeedbackListViewController.h"

#include "account/FeedBackViewCell.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "core/QOVAChatData.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/keyboard.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVAImagePickerViewController.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include <QRectF>

// The list starts from the records saved on the device, so the screen can draw them before any
// page arrives.
FeedbackListViewController::FeedbackListViewController()
    : feedBackDataArray(QOVALocalDataManager::loadFeedBackDataFromLocal())
{
    // The piece lives in the screen: `this` outlives each call.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
    // Only failures are handled here; a successful page goes through getFeedBackListSuccess. A
    // failure still reveals the list, stops the waiting view and resets the top loader.
    paging_.setChanged([this](const PagedList::Ask&, PagedList::Change change) {
        if (change != PagedList::Change::Failed)
            return;
        tableView->setHidden(false);
        waitingView()->stopAnimating();
        stopHotLoading();
    });
}

FeedbackListViewController::~FeedbackListViewController()
{
    if (messageInputView && messageInputView->textView)
        messageInputView->textView->setDelegate({});
}

void FeedbackListViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    trackedViewName = QStringLiteral("设置意见反馈页面");
    const auto& info = device::info();
    const double W = info.screenWidth;
    const double H = info.screenHeight;
    const bool complaint = !orderId.isEmpty();
    auto self = std::static_pointer_cast<FeedbackListViewController>(shared_from_this());
    std::weak_ptr<FeedbackListViewController> weak = self;
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    // The complaint screen's list is 50 points shorter, which leaves room for the order strip
    // above the input bar.
    tableView = std::make_shared<TouchAbleTableView>(ui::Rect{0, 46, W, complaint ? H - 136 : H - 86});
    tableView->setTag(kListTag);
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setShowBackToTopButton(false);
    if (complaint)
        tableView->setClipsToBounds(false);
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView->touchDelegate = std::weak_ptr<TouchScrollViewDelegate>(self);
    // The list stays hidden until there are records. scrollToBottomAnimated reveals it once there
    // are some.
    tableView->setHidden(feedBackDataArray.isEmpty());
    headerView = std::make_shared<QOVARefreshHeaderView>(ui::Rect{0, 0, W, 30});
    headerView->setBackgroundColor(ui::Color::clear());
    headerView->refreshPromptLabel->setText(QStringLiteral("--历史记录--"));
    tableView->setTableHeaderView(headerView);
    view()->addSubview(tableView);

    naviBar = NaviBarView::create(1, 0);
    naviBar->setTitle(complaint ? QStringLiteral("投诉维权") : QStringLiteral("意见反馈"));
    naviBar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBar);

    // The bar is placed so that only its kBarHeight strip shows at the bottom; the rest of its
    // 256-point height lies below the screen.
    messageInputView = QOVAMessageInputView::create({0, H - QOVAMessageInputView::kBarHeight, W, 256}, true);
    messageInputView->setTag(kInputTag);
    messageInputView->textView->setPlaceholder(QStringLiteral("说点什么吧"));
    messageInputView->delegate = std::weak_ptr<QOVAMessageInputViewDelegate>(self);
    messageInputView->textView->setDelegate(std::weak_ptr<ui::TextViewDelegate>(self));
    messageInputView->setHidden(true);
    messageInputView->imageButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->imagePressed();
    });
    if (complaint) {
        // The order strip sits at y -50 inside the input view, just above the bar, so it moves
        // whenever the bar moves.
        orderInfoView = std::make_shared<ui::View>(ui::Rect{0, -50, W, 50});
        orderInfoView->setBackgroundColor(ui::Color::white(1, 0.6));
        auto hairline = std::make_shared<ui::View>(ui::Rect{0, 0, W, 0.5});
        hairline->setBackgroundColor(ui::Color::rgb255(222, 222, 222));
        orderInfoView->addSubview(hairline);
        orderInfoLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, W, 50});
        orderInfoLabel->setBackgroundColor(ui::Color::clear());
        orderInfoLabel->setTextColor(ui::Color::rgb255(254, 96, 171));
        orderInfoLabel->setFont(ui::Font::systemFont(14));
        orderInfoLabel->setTextAlignment(ui::TextAlignment::Center);
        orderInfoLabel->setText(QStringLiteral("●   投诉订单编号：%1   ●").arg(orderId));
        orderInfoView->addSubview(orderInfoLabel);
        messageInputView->addSubview(orderInfoView);
    }
    view()->addSubview(messageInputView);

    // With saved records, the bar is shown at once but stays locked until the first answer to
    // requestPage unlocks it, whether that answer succeeds or fails.
    paging_.refresh();
    if (!feedBackDataArray.isEmpty()) {
        messageInputView->setHidden(false);
        messageInputView->setUserInteractionEnabled(false);
        scrollToBottomAnimated(false);
    }
}

void FeedbackListViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    std::weak_ptr<FeedbackListViewController> weak =
        std::static_pointer_cast<FeedbackListViewController>(shared_from_this());
    // Each observer lives in a ScopedObserver member. Assigning an empty one in viewWillDisappear
    // ends it, and each appearance registers a new one.
    showObserver_ = base::ScopedObserver(ui::kKeyboardWillShowNotification, [weak](const base::Notification& n) {
        if (auto screen = weak.lock())
            screen->keyboardWillShowHide(n, true);
    });
    hideObserver_ = base::ScopedObserver(ui::kKeyboardWillHideNotification, [weak](const base::Notification& n) {
        if (auto screen = weak.lock())
            screen->keyboardWillShowHide(n, false);
    });
}

void FeedbackListViewController::viewWillDisappear(bool animated)
{
    QOVAViewController::viewWillDisappear(animated);
    showObserver_ = {};
    hideObserver_ = {};
}

// Pages ---------------------------------------------------------------------------

void FeedbackListViewController::requestPage(const PagedList::Ask& ask)
{
    // Only a refresh shows the full-screen waiting view; an older page shows only the header's
    // loader.
    if (ask.refresh)
        waitingView()->startAnimating();
    std::weak_ptr<FeedbackListViewController> weak =
        std::static_pointer_cast<FeedbackListViewController>(shared_from_this());
    QOVADotNetAPIManager::getFeedBackListWithPage(
        ask.page, ask.pageSize, [weak, ask](const QList<std::shared_ptr<QOVAFeedBackData>>& records, const std::optional<net::Error>& error) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // The bar is unlocked on any answer, so an error does not leave it locked.
            screen->messageInputView->setUserInteractionEnabled(true);
            if (error) {
                // Two seconds on, the load ends with the service's words.
                paging::failAfterTip(weak, ask, QOVADotNetClient::displayText(*error));
                return;
            }
            screen->getFeedBackListSuccess(ask, records);
        });
}

void FeedbackListViewController::getFeedBackListSuccess(const PagedList::Ask& ask,
                                                        const QList<std::shared_ptr<QOVAFeedBackData>>& records)
{
    // The answer to an ask that is no longer current is dropped without touching the list.
    if (!paging_.isCurrent(ask))
        return;
    waitingView()->stopAnimating();
    messageInputView->setHidden(false);
    if (records.isEmpty())
        headerView->refreshPromptLabel->setText(kNoMore);
    // The first page's load ends before the list goes to its end; an older
    // page's only once the rows on screen are back in place, so that putting
    // them back asks for nothing.
    if (ask.refresh) {
        feedBackDataArray = records;
        QOVALocalDataManager::saveFeedBackDataToLocal(feedBackDataArray);
        // took is told whether the page was empty, and the header then shows kNoMore.
        paging_.took(ask, records.isEmpty());
        headerView->aivInR->stopAnimating();
        scrollToBottomAnimated(false);
        return;
    }
    if (!records.isEmpty()) {
        // Only the page's leading records that repeat listed ones are dropped.
        int first = 0;
        for (; first < records.size(); ++first) {
            const auto& record = records[first];
            const bool repeat = std::any_of(feedBackDataArray.begin(), feedBackDataArray.end(), [&](const auto& listed) {
                return listed->adminUserId == record->adminUserId && listed->createTime == record->createTime;
            });
            if (!repeat)
                break;
        }
        // The offset keeps its distance from the bottom. Example: a height of 1000 at offset 200
        // is 800 from the bottom; after the reload the height is 1600, so the offset becomes 800.
        const double heightBefore = tableView->contentSize().height;
        const double offsetBefore = tableView->contentOffset().y;
        feedBackDataArray.append(records.mid(first));
        tableView->reloadData();
        // The rows on screen stay where they were.
        tableView->setContentOffset({0, tableView->contentSize().height - (heightBefore - offsetBefore)});
    }
    paging_.took(ask, records.isEmpty());
    stopHotLoading();
}

void FeedbackListViewController::stopHotLoading()
{
    // The list is unlocked at once. The loader fades over 0.3 s and its spinner stops when the
    // fade ends; the header is held weakly throughout.
    tableView->setUserInteractionEnabled(true);
    std::weak_ptr<QOVARefreshHeaderView> header = headerView;
    ui::animate(0.3, 0, ui::AnimationOption::AllowUserInteraction, [header] {
        if (auto h = header.lock())
            h->loadingMMView->setAlpha(0);
    }, [header](bool) {
        if (auto h = header.lock())
            h->aivInR->stopAnimating();
    });
}

void FeedbackListViewController::scrollToBottomAnimated(bool animated)
{
    // The reload always happens. The scroll to the last row, which is the newest record, and the
    // reveal only happen when there are records.
    tableView->reloadData();
    if (feedBackDataArray.isEmpty())
        return;
    tableView->scrollToRowAtIndexPath({0, int(feedBackDataArray.size()) - 1}, ui::TableViewScrollPosition::Bottom, animated);
    tableView->setHidden(false);
}

void FeedbackListViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // More is asked for only when nothing is loading, more data remains and the offset is above
    // 30, the height of the header view. The loader fades in only if it is not already showing.
    if (isLoading() || !isMoreData() || scrollView.contentOffset().y >= 30)
        return;
    if (headerView->loadingMMView->alpha() == 0) {
        headerView->refreshPromptLabel->setText(QStringLiteral("奋力加载中～"));
        headerView->aivInR->startAnimating();
        std::weak_ptr<QOVARefreshHeaderView> header = headerView;
        ui::animate(0.3, [header] {
            if (auto h = header.lock())
                h->loadingMMView->setAlpha(1);
        });
    }
    paging_.loadMore();
}

// Rows -------------------------------------------------------------------------------

std::shared_ptr<QOVAFeedBackData> FeedbackListViewController::recordForRow(int row) const
{
    // QList::value returns a null pointer for an index out of range. heightForRowAtIndexPath then
    // returns 0 and the cell gets a null record.
    return feedBackDataArray.value(int(feedBackDataArray.size()) - 1 - row);
}

std::shared_ptr<ui::TableViewCell> FeedbackListViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath)
{
    // A reused cell is taken when the table has one; otherwise create builds a new one.
    auto cell = std::dynamic_pointer_cast<FeedBackViewCell>(table.dequeueReusableCellWithIdentifier(FeedBackViewCell::kReuseIdentifier));
    if (!cell)
        cell = FeedBackViewCell::create();
    cell->layoutWithFeedBackData(recordForRow(indexPath.row));
    return cell;
}

double FeedbackListViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    auto record = recordForRow(indexPath.row);
    return record ? FeedBackViewCell::heightForCellWithFeedBackData(*record) : 0;
}

// Sending ------------------------------------------------------------------------------

std::shared_ptr<QOVAFeedBackData> FeedbackListViewController::ownMessage() const
{
    // The record is filled from the current account. An adminUserId of 0 makes FeedBackViewCell
    // draw it on the right.
    auto record = std::make_shared<QOVAFeedBackData>();
    const auto user = QOVAAccountStore::defaultStore()->userInfo();
    record->userId = user->userId;
    record->createTime = int(base::now());
    record->userAvatar = user->userHeadPicUrl;
    record->adminUserId = 0;
    return record;
}

void FeedbackListViewController::sendComment()
{
    const QString text = messageInputView->textView->text();
    // Only a wholly empty text is refused; the tip shows and nothing is sent.
    if (text.isEmpty()) {
        CommonUtils::popTipWithMessage(kEmptyText);
        return;
    }
    sendFeedback(text, ui::Image());
}

void FeedbackListViewController::sendFeedback(const QString& text, const ui::Image& picture)
{
    // While a send is out, a second one is dropped. The flag is cleared on any answer.
    if (sending_)
        return;
    sending_ = true;
    const bool isPicture = !picture.isNull();
    // A picture send shows the waiting view; a text send locks only the input bar. The answer
    // undoes whichever of the two was done.
    if (isPicture)
        waitingView()->startAnimating();
    else
        messageInputView->setUserInteractionEnabled(false);
    std::weak_ptr<FeedbackListViewController> weak =
        std::static_pointer_cast<FeedbackListViewController>(shared_from_this());
    QOVADotNetAPIManager::sendFeedBackWithContent(
        text, picture, orderId, [weak, text, picture, isPicture](const QVariantMap&, const std::optional<net::Error>& error) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->sending_ = false;
            if (isPicture)
                screen->waitingView()->stopAnimating();
            else
                screen->messageInputView->setUserInteractionEnabled(true);
            if (error) {
                CommonUtils::popTipWithMessage(QOVADotNetClient::displayText(*error));
                return;
            }
            auto record = screen->ownMessage();
            if (isPicture) {
                record->commentImage = picture;
                record->picWidth = float(picture.size().width);
                // The picture's own size goes into the record, so pictureHeight scales it to 100
                // wide. Example: a 200x400 picture gives a height of 200. A height of 10 or less
                // is stored as 1.
                record->picHeight = picture.size().height > 10 ? float(picture.size().height) : 1;
            } else {
                record->setContent(text);
            }
            // Prepending makes the new message the newest record, which is drawn as the last row.
            screen->feedBackDataArray.prepend(record);
            if (isPicture) {
                screen->tableView->reloadData();
                screen->scrollToBottomAnimated(true);
            } else {
                // A text send goes on to finishSend. A picture send only reloads and scrolls,
                // because the bar's text was left untouched.
                screen->finishSend();
            }
        });
}

void FeedbackListViewController::finishSend()
{
    messageInputView->textView->setText(QString());
    // Re-running the height step after clearing lets the list's inset follow the emptied text
    // view.
    textViewDidChange(*messageInputView->textView);
    tableView->reloadData();
    scrollToBottomAnimated(true);
}

void FeedbackListViewController::imagePressed()
{
    std::weak_ptr<FeedbackListViewController> weak =
        std::static_pointer_cast<FeedbackListViewController>(shared_from_this());
    // Both picker callbacks dismiss the picker and drop it. If the directory gives no picker,
    // nothing is presented.
    imagePicker = screens::directory().uiKit.imagePicker(
        QOVAImagePickerViewController::PhotoLibrary,
        [weak](const ui::Image& picture) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->dismissViewControllerAnimated(true);
            screen->imagePicker.reset();
            screen->sendPicture(picture);
        },
        [weak] {
            if (auto screen = weak.lock()) {
                screen->dismissViewControllerAnimated(true);
                screen->imagePicker.reset();
            }
        });
    if (imagePicker)
        presentViewController(imagePicker, true);
    messageInputView->textView->resignFirstResponder();
    // Marking the keyboard as showing lets the coming hide notification through
    // keyboardWillShowHide's guard, so the bar follows the keyboard down.
    messageInputView->setIsKeyboardShowing(true);
}

void FeedbackListViewController::sendPicture(const ui::Image& picture)
{
    if (!picture.isNull())
        sendFeedback(QString(), picture);
}

// The input bar and the keyboard --------------------------------------------------------

void FeedbackListViewController::animateMessageInputViewWithDuration(double duration, double offset, int curve)
{
    std::weak_ptr<FeedbackListViewController> weak =
        std::static_pointer_cast<FeedbackListViewController>(shared_from_this());
    // The keyboard's curve value is shifted into the animation option bits starting at bit 16.
    ui::animate(duration, 0, ui::AnimationOptions(curve) << 16, [weak, offset] {
        auto screen = weak.lock();
        if (!screen)
            return;
        auto& input = *screen->messageInputView;
        // The bar's bottom edge is put at offset. The list's bottom inset is the covered height
        // under the bar, never negative. Example: a view 667 high with offset 409 and a bar 50
        // high puts the bar's top at 359 and gives an inset of 258.
        input.setTop(offset - QOVAMessageInputView::kBarHeight);
        const double bottom = std::max(0.0, screen->view()->height() - input.top() - QOVAMessageInputView::kBarHeight);
        auto insets = screen->tableView->contentInset();
        insets.bottom = bottom;
        screen->tableView->setContentInset(insets);
        auto indicator = screen->tableView->scrollIndicatorInsets();
        indicator.bottom = bottom;
        screen->tableView->setScrollIndicatorInsets(indicator);
    });
}

void FeedbackListViewController::keyboardWillShowHide(const base::Notification& notification, bool showing)
{
    if (!showing && !messageInputView->isKeyboardShowing())
        return; // the emoticon panel keeps the bar up
    const QRectF end = notification.userInfo.value(ui::kKeyboardFrameEndUserInfoKey).toRectF();
    const double duration = notification.userInfo.value(ui::kKeyboardAnimationDurationUserInfoKey).toDouble();
    const int curve = notification.userInfo.value(ui::kKeyboardAnimationCurveUserInfoKey).toInt();
    // The keyboard's end frame comes in screen coordinates and is converted into this view, so
    // top.y is where the bar's bottom goes.
    const ui::Point top = view()->convertPointFrom({end.x(), end.y()}, nullptr);
    animateMessageInputViewWithDuration(duration, top.y, curve);
}

bool FeedbackListViewController::implements(ui::TextViewDelegate::Op op) const
{
    using Op = ui::TextViewDelegate::Op;
    return op == Op::DidBeginEditing || op == Op::DidEndEditing || op == Op::ShouldChangeText || op == Op::DidChange;
}

void FeedbackListViewController::textViewDidBeginEditing(ui::TextView&)
{
    messageInputView->setIsKeyboardShowing(true);
    tableView->setUserInteractionEnabled(false);
    // The text view's first content height is recorded only once, on the first edit.
    // textViewDidChange measures growth from it.
    if (messageInputView->previousTextViewContentHeight == 0)
        messageInputView->previousTextViewContentHeight = messageInputView->textView->contentSize().height;
    scrollToBottomAnimated(true);
}

void FeedbackListViewController::textViewDidEndEditing(ui::TextView&)
{
    messageInputView->setIsKeyboardShowing(false);
    tableView->setUserInteractionEnabled(true);
}

bool FeedbackListViewController::shouldChangeTextInRange(ui::TextView& textView, ui::TextRange, const QString& text)
{
    // Return does not insert a line break. It closes the keyboard and sends the text instead.
    if (text == QLatin1String("\n")) {
        textView.resignFirstResponder();
        sendComment();
        return false;
    }
    return true;
}

void FeedbackListViewController::textViewDidChange(ui::TextView& textView)
{
    const double height = textView.contentSize().height;
    const double change = height - messageInputView->previousTextViewContentHeight;
    // Nothing happens when the height is unchanged or when growing would pass maxHeight. Example:
    // from 33 to 50 gives a change of 17, so both bottom insets grow by 17 and the list then jumps
    // to its end.
    if (change == 0 || height + change >= QOVAMessageInputView::maxHeight())
        return;
    std::weak_ptr<FeedbackListViewController> weak =
        std::static_pointer_cast<FeedbackListViewController>(shared_from_this());
    ui::animate(0.25, [weak, change] {
        auto screen = weak.lock();
        if (!screen)
            return;
        auto insets = screen->tableView->contentInset();
        insets.bottom += change;
        screen->tableView->setContentInset(insets);
        auto indicator = screen->tableView->scrollIndicatorInsets();
        indicator.bottom += change;
        screen->tableView->setScrollIndicatorInsets(indicator);
    }, [weak](bool) {
        if (auto screen = weak.lock())
            screen->scrollToBottomAnimated(false);
    });
}

void FeedbackListViewController::didTouchUpInsideEmotionSelectButtonWhenNoResponder()
{
    // The bar is raised so that its bottom sits kEmotionPanelHeight above the screen's bottom
    // edge, and the list is locked as it is while typing.
    animateMessageInputViewWithDuration(0.3, device::info().screenHeight - QOVAMessageInputView::kEmotionPanelHeight, 0);
    tableView->setUserInteractionEnabled(false);
    if (messageInputView->previousTextViewContentHeight == 0)
        messageInputView->previousTextViewContentHeight = messageInputView->textView->contentSize().height;
    scrollToBottomAnimated(true);
}

void FeedbackListViewController::didTapEmoticon()
{
    // Inserting an emoticon goes through the same height step as typing.
    textViewDidChange(*messageInputView->textView);
}

void FeedbackListViewController::touchAt(double y)
{
    // Touches on or below the bar's top are left alone. A touch above it unlocks the list and
    // closes the keyboard. If the keyboard was not showing, the bar slides to the screen's bottom
    // and is marked as following the keyboard again.
    if (y > messageInputView->top())
        return;
    tableView->setUserInteractionEnabled(true);
    messageInputView->textView->resignFirstResponder();
    if (!messageInputView->isKeyboardShowing()) {
        animateMessageInputViewWithDuration(0.3, device::info().screenHeight, 0);
        messageInputView->setIsKeyboardShowing(true);
    }
}

void FeedbackListViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    QOVAViewController::touchesBegan(touches, event);
    // Both overloads, for touches on the screen's view and for touches forwarded by the list, use
    // the first touch's y in the screen's view.
    if (!touches.empty())
        touchAt(touches.front()->locationInView(view().get()).y);
}

void FeedbackListViewController::touchesBegan(ui::ScrollView& scrollView, const ui::TouchSet& touches, const ui::Event& event)
{
    QOVAViewController::touchesBegan(scrollView, touches, event);
    if (!touches.empty())
        touchAt(touches.front()->locationInView(view().get()).y);
}
