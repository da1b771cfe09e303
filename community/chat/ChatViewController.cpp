// The chat screen: views, loading and merging pages, sending, the unread dot,
// moving the input panel and sending pictures.

#include "community/CommunityMetrics.h"
#include "community/chat/ChatViewController.h"

#include "community/CommunitySeams.h"
#include "community/chat/ChatCell.h"

#include "ui/QOVAImageView.h"
#include "ui/QOVAPlaceholderTextView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "app/QOVAAppDelegate.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "core/ZNExtended.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/device/identifiers.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/keyboard.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString kUnreadCountNotification = QStringLiteral("GET_UNREAD_NOTIFY_COUNT_SUCCESS");

std::shared_ptr<QOVAChatData> chatAt(const QList<base::ObjectPtr>& list, int index)
{
    if (index < 0 || index >= list.size())
        return nullptr;
    return std::dynamic_pointer_cast<QOVAChatData>(list.at(index));
}

} // namespace

ChatViewController::ChatViewController()
{
    trackedViewName = QStringLiteral("对话页面");
    paging_.setHolder(dataSource());
    // The piece lives in the screen: `this` outlives each call.
    paging_.setFetch([this](const PagedList::Ask& ask) { requestPage(ask); });
}

ChatViewController::~ChatViewController() = default;

std::shared_ptr<ChatViewController> ChatViewController::self()
{
    return std::static_pointer_cast<ChatViewController>(shared_from_this());
}

std::shared_ptr<QOVAStyleDataSource> ChatViewController::dataSource()
{
    if (!dataSource_)
        dataSource_ = std::make_shared<QOVAStyleDataSource>();
    return dataSource_;
}

void ChatViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    // The service account's common questions, once per process while none are held.
    if (QOVAGlobalInstance::sharedInstance()->chatCommonQuestions.isEmpty()) {
        QOVADotNetAPIManager::getChatCommonQuestionsWithBlock(
            [weak = std::weak_ptr<ChatViewController>(self())](const QList<std::shared_ptr<CommonQuestion>>& questions, const DotNetError& error) {
                QVariantList stored;
                if (!error)
                    for (const auto& question : questions)
                        stored.append(QVariant::fromValue(base::ObjectPtr(question)));
                QOVAGlobalInstance::sharedInstance()->chatCommonQuestions = stored;
                if (auto screen = weak.lock())
                    if (auto panel = screen->chatInputView())
                        panel->reLayoutCommonQuestionsView();
            });
    }
    std::weak_ptr<ChatViewController> weak = self();
    unreadObserver_ = base::ScopedObserver(kUnreadCountNotification, [weak](const base::Notification& n) {
        if (auto screen = weak.lock())
            screen->getNotifySuccess(n.object.toMap());
    });
    pushObserver_ = base::ScopedObserver(QOVAAppDelegate::kChatPushNotification, [weak](const base::Notification&) {
        if (auto screen = weak.lock())
            screen->getChatAPNS();
    });
    buildViews();
    refreshData();
    showContextTip();
}

void ChatViewController::buildViews()
{
    const double w = community::screenWidth();
    const double h = community::screenHeight();
    view()->setBackgroundColor(ui::Color::rgb255(251, 246, 242));
    auto me = self();

    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 66}, {w, h - 107}});
    table->setRowHeight(70);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    table->setShowBackToTopButton(false);
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto header = std::make_shared<QOVARefreshHeaderView>(ui::Rect{{0, 0}, {w, 0}});
    table->setTableHeaderView(header);
    headerView_ = header;
    view()->addSubview(table);
    tableView_ = table;

    auto panel = QOVAChatInputView::create({{0, h - QOVAChatInputView::kBarHeight}, {w, QOVAChatInputView::heightForContentView()}});
    panel->delegate = std::static_pointer_cast<QOVAChatInputViewDelegate>(me);
    panel->textView->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(me));
    view()->addSubview(panel);
    chatInputView_ = panel;

    auto bar = NaviBarView::create(1, 5);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(me);
    bar->rightButton->setFrame({{w - 35, 32}, {21, 21}});
    bar->rightButton->setImage(ui::Image::named(QStringLiteral("duiHuaIcon@2x.png")), ui::ControlStates::Normal);
    bar->titleLabel->setAdjustsFontSizeToFitWidth(true);
    bar->setTitle(titleString.isEmpty() ? QStringLiteral("联系卖家") : titleString);
    view()->addSubview(bar);
    naviBarView_ = bar;

    auto dot = std::make_shared<ui::View>(ui::Rect{{w - 15, 32}, {4, 4}});
    dot->setBackgroundColor(ui::Color::rgb255(255, 121, 168));
    dot->layer().setCornerRadius(2);
    dot->setHidden(true);
    view()->addSubview(dot);
    noticePoint_ = dot;
}

void ChatViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    std::weak_ptr<ChatViewController> weak = self();
    keyboardObserver_ = base::ScopedObserver(ui::kKeyboardWillShowNotification, [weak](const base::Notification& n) {
        if (auto screen = weak.lock())
            screen->keyboardWillShowHide(n);
    });
    // The text's height follows every change of the field's text.
    textObserver_ = base::ScopedObserver(ui::kTextViewTextDidChangeNotification, [weak](const base::Notification& n) {
        auto screen = weak.lock();
        auto panel = screen ? screen->chatInputView() : nullptr;
        if (panel && n.object.value<void*>() == static_cast<ui::TextEditor*>(panel->textView.get()))
            screen->layoutAndAnimateMessageInputTextView();
    });
}

void ChatViewController::viewWillDisappear(bool animated)
{
    QOVAViewController::viewWillDisappear(animated);
    keyboardObserver_.reset();
    textObserver_.reset();
}

QString ChatViewController::contextTip(bool hasSuit, bool hasGoods, bool hasOrder)
{
    if (hasSuit)
        return QStringLiteral("当前正在咨询搭配");
    if (hasGoods)
        return QStringLiteral("当前正在咨询单品");
    if (hasOrder)
        return QStringLiteral("当前正在咨询订单");
    return {};
}

void ChatViewController::showContextTip()
{
    const QString tip = contextTip(bool(suitData), bool(goodsData), bool(orderData));
    if (!tip.isEmpty())
        CommonUtils::popTipWithMessage(tip);
}

// Loading -----------------------------------------------------------------------

void ChatViewController::refreshData()
{
    paging_.refresh();
}

void ChatViewController::requestPage(const PagedList::Ask& ask)
{
    // With no message held, a further page is the newest page too.
    const auto oldest = std::dynamic_pointer_cast<QOVAChatData>(ask.after);
    const qint64 lastCommentId = oldest ? oldest->commentId : 0;
    std::weak_ptr<ChatViewController> weak = self();
    QOVADotNetAPIManager::getChatListWithViewUserId(
        viewUserId, lastCommentId, ask.pageSize,
        [weak, ask, lastCommentId](const QList<std::shared_ptr<QOVAChatData>>& page, const DotNetError& error) {
            auto screen = weak.lock();
            if (!screen || !screen->paging_.isCurrent(ask))
                return;
            // Until the first newest page arrives the badges learn that it was read.
            if (lastCommentId == 0 && !ask.holder->isRequested)
                QOVADotNetAPIManager::getUnreadNotifyCountWithBlock(nullptr);
            screen->getDataCompleteWithArray(ask, page, lastCommentId, error);
        });
}

void ChatViewController::mergeOlderPage(QList<base::ObjectPtr>& list, const QList<std::shared_ptr<QOVAChatData>>& page)
{
    QList<std::shared_ptr<QOVAChatData>> copy = page;
    if (!list.isEmpty()) {
        int leading = 0;
        for (const auto& record : page) {
            const bool held = std::any_of(list.crbegin(), list.crend(), [&](const base::ObjectPtr& item) {
                const auto chat = std::dynamic_pointer_cast<QOVAChatData>(item);
                return chat && record && chat->commentId == record->commentId;
            });
            if (!held)
                break;
            ++leading;
        }
        copy = page.mid(leading);
    }
    for (const auto& record : copy)
        list.append(record);
}

void ChatViewController::placeMessage(QList<base::ObjectPtr>& list, const std::shared_ptr<QOVAChatData>& message, bool replacing)
{
    int at = 0;
    for (; at < list.size(); ++at) {
        const auto held = chatAt(list, at);
        if (!held || held->commentId > message->commentId)
            continue;
        if (held->commentId == message->commentId) {
            if (replacing)
                list[at] = message;
            return;
        }
        break;
    }
    list.insert(at, message);
}

void ChatViewController::mergeNewestPage(QList<base::ObjectPtr>& list, const QList<std::shared_ptr<QOVAChatData>>& page)
{
    const auto oldest = chatAt(list, int(list.size()) - 1);
    const qint64 oldestId = oldest ? oldest->commentId : 0;
    for (const auto& record : page)
        if (record && record->commentId > oldestId)
            placeMessage(list, record, false);
}

void ChatViewController::placeTimeLines(const QList<base::ObjectPtr>& list)
{
    QList<std::shared_ptr<QOVAChatData>> messages;
    messages.reserve(list.size());
    for (const auto& item : list)
        if (auto message = std::dynamic_pointer_cast<QOVAChatData>(item))
            messages.append(message);
    placeChatTimeLines(messages);
}

QString ChatViewController::otherPartyNickname(const QList<std::shared_ptr<QOVAChatData>>& page, qint64 ownUserId)
{
    for (const auto& record : page)
        if (record && record->userId != ownUserId)
            return record->userNickname;
    return {};
}

void ChatViewController::getDataCompleteWithArray(const PagedList::Ask& ask,
                                                  const QList<std::shared_ptr<QOVAChatData>>& page,
                                                  qint64 lastCommentId, const std::optional<net::Error>& error)
{
    waitingView()->stopAnimating();
    if (error) {
        // The next scroll to the top asks the page again.
        paging_.failed(ask);
        CommonUtils::popTipWithMessage(error->message);
        return;
    }
    // Taken before the merge: the list is no longer loading when the table
    // reloads and scrolls. An empty page, and only that, ends the list.
    if (!paging_.took(ask, page.isEmpty()))
        return;
    auto list = ask.holder;
    auto table = tableView();
    auto header = headerView();

    if (lastCommentId != 0) {
        mergeOlderPage(list->mutableListArray(), page);
        placeTimeLines(list->listArray());
        if (table) {
            // The messages on screen stay where they are.
            const double h0 = table->contentSize().height;
            const double y0 = table->contentOffset().y;
            table->reloadData();
            const double h1 = table->contentSize().height;
            table->setContentOffset({0, h1 - (h0 - y0)});
        }
        if (header) {
            if (list->noMoreData)
                header->refreshPromptLabel->setText(QStringLiteral("没有更多了哦～"));
            std::weak_ptr<QOVARefreshHeaderView> weakHeader = header;
            ui::animate(0.3, 0, ui::AnimationOption::AllowUserInteraction,
                        [&] { header->loadingMMView->setAlpha(0); },
                        [weakHeader](bool) {
                            if (auto h = weakHeader.lock())
                                h->aivInR->stopAnimating();
                        });
        }
        return;
    }

    if (!list->listArray().isEmpty()) {
        mergeNewestPage(list->mutableListArray(), page);
    } else {
        for (const auto& record : page)
            list->mutableListArray().append(record);
        if (auto first = chatAt(list->listArray(), 0))
            first->loadHeightForContent();
        const QString nickname = otherPartyNickname(page, community::signedInUserId());
        if (!nickname.isEmpty())
            if (auto bar = naviBarView())
                bar->setTitle(nickname);
    }
    placeTimeLines(list->listArray());
    reloadAndScrollToBottomAnimated(false);
}

std::shared_ptr<QOVAChatData> ChatViewController::messageAtRow(int row) const
{
    if (!dataSource_)
        return nullptr;
    const auto& list = dataSource_->listArray();
    return chatAt(list, int(list.size()) - 1 - row);
}

void ChatViewController::reloadAndScrollToBottomAnimated(bool animated)
{
    auto table = tableView();
    if (!table)
        return;
    table->reloadData();
    const int rows = int(dataSource()->listArray().size());
    if (rows > 0) {
        table->scrollToRowAtIndexPath({0, rows - 1}, ui::TableViewScrollPosition::Bottom, animated);
        table->setHidden(false);
    }
}

// Sending -----------------------------------------------------------------------

void ChatViewController::sendComment()
{
    sendCommentWithImage(ui::Image());
}

QString ChatViewController::textLeftAfterSending(const QString& field, const QString& sent)
{
    return field.startsWith(sent) ? field.mid(sent.size()) : field;
}

void ChatViewController::sendCommentWithImage(const ui::Image& picture)
{
    if (isSendingComment_) {
        // The return key meanwhile: what is typed then goes once this one is through.
        if (picture.isNull())
            sendWhenReplied_ = true;
        return;
    }
    auto panel = chatInputView();
    const QString text = panel ? panel->textView->text() : QString();
    if (text.trimmed().isEmpty() && picture.isNull()) {
        CommonUtils::popTipWithMessage(QStringLiteral("请输入完整内容"));
        return;
    }
    waitingView()->startAnimating();
    isSendingComment_ = true;
    std::weak_ptr<ChatViewController> weak = self();
    const auto suit = suitData;
    const auto goods = goodsData;
    const auto order = orderData;
    QOVADotNetAPIManager::commentMessageBoardWithViewUserId(
        viewUserId, text, picture, order ? order->orderId : QString(), goods ? goods->goodsId : 0,
        suit ? suit->userId : 0, suit ? suit->suitId : 0,
        [weak, text, picture, suit, goods, order](qint64 commentId, const std::optional<net::Error>& error) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->waitingView()->stopAnimating();
            screen->isSendingComment_ = false;
            const bool sendNext = std::exchange(screen->sendWhenReplied_, false);
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                screen->dismissInputView();
                return;
            }
            // The echo shows what was sent (the field may have changed meanwhile).
            auto echo = std::make_shared<QOVAChatData>();
            echo->commentId = commentId;
            echo->userId = community::signedInUserId();
            echo->setContent(text);
            echo->created = int(base::now());
            if (const auto me = QOVAGlobalInstance::sharedInstance()->userData())
                echo->userAvatar = me->userHeadPicUrl;
            if (suit) {
                echo->suitLinkData = std::make_shared<SuitLinkData>();
                echo->suitLinkData->suitId = suit->suitId;
                echo->suitLinkData->userId = suit->userId;
            }
            echo->goodsData = goods;
            if (order) {
                echo->orderLinkData = std::make_shared<OrderLinkData>();
                echo->orderLinkData->orderId = order->orderId;
                echo->orderLinkData->status = order->status;
            }
            if (!picture.isNull()) {
                echo->commentImage = picture;
                echo->setPicWidth(float(picture.size().width));
                echo->setPicHeight(float(picture.size().height));
            }
            auto list = screen->dataSource();
            echo->loadHeightForContent();
            echo->chatCellHeight = ChatCell::heightForChatData(*echo);
            // A newest page that came meanwhile may hold the service's copy
            // (the echo takes its place) and answers newer than it.
            placeMessage(list->mutableListArray(), echo, true);
            placeTimeLines(list->listArray());
            // Only what was sent leaves the field: what was typed meanwhile
            // stays, and a field being typed in keeps the keyboard.
            auto panel = screen->chatInputView();
            const bool typing = panel && panel->textView->isFirstResponder();
            if (panel)
                panel->textView->setText(textLeftAfterSending(panel->textView->text(), text));
            auto table = screen->tableView();
            if (table && !typing) {
                table->setContentInset({});
                table->setScrollIndicatorInsets({});
            }
            screen->reloadAndScrollToBottomAnimated(true);
            if (!typing)
                screen->dismissInputView();
            if (sendNext && panel && !panel->textView->text().trimmed().isEmpty())
                screen->sendComment();
        });
}

// Unread dot and the message centre ---------------------------------------------

void ChatViewController::getChatAPNS()
{
    refreshData();
    QOVADotNetAPIManager::getUnreadNotifyCountWithBlock(nullptr);
}

void ChatViewController::getNotifySuccess(const QVariantMap& counts)
{
    const int n = safeIntForKey(counts, QStringLiteral("messageBoardCount"));
    QOVAGlobalInstance::sharedInstance()->shouldRefreshSessionList = n > 0;
    if (auto dot = noticePoint())
        dot->setHidden(n <= 0);
}

bool ChatViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::LeftPressed || op == QOVANaviBarDelegate::Op::RightPressed
           || QOVAViewController::implements(op);
}

void ChatViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}

void ChatViewController::naviBarRightPressed(ui::Button&)
{
    if (auto centre = community::seams().noticeList(2)) {
        centre->hidesBottomBarWhenPushed = true;
        pushViewController(centre, true);
    }
    device::setApplicationIconBadgeNumber(0);
    if (auto dot = noticePoint())
        dot->setHidden(true);
}

// Table -------------------------------------------------------------------------

int ChatViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return int(dataSource()->listArray().size());
}

std::shared_ptr<ui::TableViewCell> ChatViewController::cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath)
{
    auto cell = std::dynamic_pointer_cast<ChatCell>(tableView.dequeueReusableCellWithIdentifier(ChatCell::kReuseIdentifier));
    if (!cell) {
        cell = ChatCell::create();
        cell->avatarView->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(self());
    }
    cell->layoutWithChatData(messageAtRow(indexPath.row));
    return cell;
}

bool ChatViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow;
}

double ChatViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    const auto message = messageAtRow(indexPath.row);
    return message ? message->chatCellHeight : 0;
}

bool ChatViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

void ChatViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto table = tableView();
    if (&scrollView != table.get())
        return; // the text field scrolls too
    auto list = dataSource();
    if (list->isLoading || list->noMoreData || scrollView.contentOffset().y >= 30)
        return;
    if (auto header = headerView(); header && header->loadingMMView->alpha() == 0) {
        header->refreshPromptLabel->setText(QStringLiteral("奋力加载中～"));
        header->aivInR->startAnimating();
        ui::animate(0.3, 0, ui::AnimationOption::AllowUserInteraction, [&] { header->loadingMMView->setAlpha(1); });
    }
    paging_.loadMore();
}

// Input panel -------------------------------------------------------------------

bool ChatViewController::implements(ui::TextViewDelegate::Op op) const
{
    using Op = ui::TextViewDelegate::Op;
    return op == Op::DidBeginEditing || op == Op::DidEndEditing || op == Op::ShouldChangeText || op == Op::DidChange;
}

void ChatViewController::textViewDidBeginEditing(ui::TextView& textView)
{
    textView.becomeFirstResponder();
    auto panel = chatInputView();
    if (panel) {
        panel->setIsKeyboardShowing(true);
        if (panel->previousTextViewContentHeight == 0)
            panel->previousTextViewContentHeight = textView.contentSize().height;
    }
    if (auto table = tableView())
        table->setUserInteractionEnabled(false);
    reloadAndScrollToBottomAnimated(true);
}

void ChatViewController::textViewDidEndEditing(ui::TextView& textView)
{
    textView.resignFirstResponder();
    if (auto panel = chatInputView())
        panel->setIsKeyboardShowing(false);
    if (auto table = tableView())
        table->setUserInteractionEnabled(true);
}

bool ChatViewController::shouldChangeTextInRange(ui::TextView&, ui::TextRange, const QString& text)
{
    if (text == QLatin1String("\n")) {
        sendComment();
        return false;
    }
    return true;
}

void ChatViewController::textViewDidChange(ui::TextView&)
{
    layoutAndAnimateMessageInputTextView();
}

void ChatViewController::animateMessageInputViewWithDuration(double duration, double offset, int curve)
{
    auto panel = chatInputView();
    auto table = tableView();
    if (!panel)
        return;
    ui::animate(duration, 0, ui::AnimationOptions(curve) << 16, [&] {
        panel->setTop(offset - panel->inputBar->height());
        if (table) {
            const ui::EdgeInsets insets{0, 0, view()->height() - panel->top() - QOVAChatInputView::kBarHeight, 0};
            table->setContentInset(insets);
            table->setScrollIndicatorInsets(insets);
        }
        if (auto form = panel->heightWeightPopView.lock(); form && form->superview() && form->bottom() > offset)
            form->setBottom(offset - 10);
    });
}

void ChatViewController::keyboardWillShowHide(const base::Notification& notification)
{
    const QRectF end = notification.userInfo.value(ui::kKeyboardFrameEndUserInfoKey).toRectF();
    const double duration = notification.userInfo.value(ui::kKeyboardAnimationDurationUserInfoKey).toDouble();
    const int curve = notification.userInfo.value(ui::kKeyboardAnimationCurveUserInfoKey).toInt();
    auto root = view();
    while (auto above = root->superview())
        root = above;
    const ui::Rect keyboard = view()->convertRectFrom({{end.x(), end.y()}, {end.width(), end.height()}}, root.get());
    animateMessageInputViewWithDuration(duration, keyboard.origin.y, curve);
}

void ChatViewController::didTouchUpInsideEmotionSelectButtonWhenNoResponder()
{
    animateMessageInputViewWithDuration(0.3, community::screenHeight() - QOVAChatInputView::kAreaHeight, 0);
    if (auto table = tableView())
        table->setUserInteractionEnabled(false);
    if (auto panel = chatInputView(); panel && panel->previousTextViewContentHeight == 0)
        panel->previousTextViewContentHeight = panel->textView->contentSize().height;
    reloadAndScrollToBottomAnimated(true);
}

void ChatViewController::dismissInputView()
{
    auto panel = chatInputView();
    if (auto table = tableView())
        table->setUserInteractionEnabled(true);
    if (!panel)
        return;
    panel->textView->resignFirstResponder();
    if (!panel->isKeyboardShowing()) {
        animateMessageInputViewWithDuration(0.3, community::screenHeight(), 0);
        panel->setIsKeyboardShowing(true);
    }
}

void ChatViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    QOVAViewController::touchesBegan(touches, event);
    auto panel = chatInputView();
    if (touches.empty() || !panel)
        return;
    if (touches.front()->locationInView(view().get()).y <= panel->top())
        dismissInputView();
}

void ChatViewController::layoutAndAnimateMessageInputTextView()
{
    auto panel = chatInputView();
    auto table = tableView();
    if (!panel || !table)
        return;
    const auto& textView = panel->textView;
    const double maxHeight = QOVAChatInputView::maxHeight();
    const double h = std::ceil(textView->sizeThatFits(textView->frame().size).height);
    const double previous = panel->previousTextViewContentHeight;
    const bool shrinking = h < previous;
    double change = h - previous;
    if (!shrinking && (previous == maxHeight || textView->text().isEmpty()))
        change = 0;
    else
        change = std::min(change, maxHeight - previous);
    if (change != 0) {
        std::weak_ptr<QOVAChatInputView> weakPanel = panel;
        ui::animate(0.25, [&] {
            if (shrinking)
                panel->adjustTextViewHeightBy(change);
            const ui::Rect f = table->frame();
            table->setFrame({{0, f.origin.y - change}, {f.size.width, f.size.height + change}});
            if (!shrinking)
                panel->adjustTextViewHeightBy(change);
        });
    }
    panel->previousTextViewContentHeight = std::min(h, maxHeight);
    if (panel->previousTextViewContentHeight == maxHeight) {
        std::weak_ptr<QOVAChatInputView> weakPanel = panel;
        base::after(0.01, [weakPanel, h] {
            if (auto p = weakPanel.lock())
                p->textView->setContentOffset({0, h - p->textView->bounds().size.height}, true);
        });
    }
}

// Pictures ----------------------------------------------------------------------

void ChatViewController::didSelectPic(bool fromAlbum)
{
    takePhotoWithSourceType(fromAlbum ? 0 : 1);
}

void ChatViewController::takePhotoWithSourceType(int sourceType)
{
    std::weak_ptr<ChatViewController> weak = self();
    auto picker = screens::directory().uiKit.imagePicker(
        sourceType,
        [weak](const ui::Image& picture) {
            auto screen = weak.lock();
            if (!screen)
                return;
            showOutfitPhotoCrop(screen->picker_, picture, [weak](const ui::Image& cropped) {
                if (auto s = weak.lock())
                    s->passImageValue(cropped);
            });
        },
        [weak] {
            if (auto screen = weak.lock())
                if (screen->presentedViewController())
                    screen->dismissViewControllerAnimated(true);
        });
    if (picker) {
        picker_ = picker;
        if (presentedViewController()) {
            dismissViewControllerAnimated(true, [weak, picker] {
                if (auto screen = weak.lock())
                    screen->presentViewController(picker, true);
            });
        } else {
            presentViewController(picker, true);
        }
    }
    dismissInputView();
}

void ChatViewController::passImageValue(const ui::Image& picture)
{
    std::weak_ptr<ChatViewController> weak = self();
    const ui::Image kept = picture;
    auto send = [weak, kept] {
        if (auto screen = weak.lock())
            screen->sendCommentWithImage(kept);
    };
    if (presentedViewController())
        dismissViewControllerAnimated(true, send);
    else
        send();
}
