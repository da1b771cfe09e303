#include "outfits/detail/SuitDetailViewController.h"

#include "outfits/detail/SuitDetailView.h"

#include "api/QOVADotNetAPIManager.h"
#include "app/QOVAShareUtils.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVACommentData.h"
#include "core/QOVAUserData.h"
#include "platform/base/clock.h"
#include "core/QOVAStyleDataSource.h"
#include "ui/CommentSending.h"
#include "ui/QOVACollectSuitDelegate.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "core/QOVASuitData.h"
#include "core/SignedInUser.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image.h"
#include "platform/views/scroll_view.h"
#include "ui/NaviBarView.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"

namespace {

const double kTop = 65;

bool sameSuit(const QOVASuitData& a, const QOVASuitData& b)
{
    return a.suitId == b.suitId && a.userId == b.userId;
}

} // namespace

SuitDetailViewController::SuitDetailViewController()
{
    trackedViewName = QStringLiteral("搭配详情页面");
}

void SuitDetailViewController::setSuitDataArray(const std::shared_ptr<QOVAStyleDataSource>& list)
{
    suitOriginArray_ = list;
    const qsizetype oldCount = suitDataArray_.size();
    suitDataArray_.clear();
    if (list)
        for (const auto& item : list->listArray())
            if (auto suit = std::dynamic_pointer_cast<QOVASuitData>(item); suit && !suit->isLinkTile())
                suitDataArray_.append(suit);
    if (!suitData_ && userId_ != 0 && suitId_ != 0)
        for (const auto& suit : suitDataArray_)
            if (suit->suitId == suitId_ && suit->userId == userId_) {
                suitData_ = suit;
                break;
            }
    if (suitData_)
        loadCurrentPage();
    if (suitDataArray_.size() != oldCount && cycleScrollView_)
        cycleScrollView_->reloadData();
}

void SuitDetailViewController::setSuitId(qint64 suitId)
{
    suitId_ = suitId;
    if (!suitData_ && userId_ != 0)
        for (const auto& suit : suitDataArray_)
            if (suit->suitId == suitId_ && suit->userId == userId_)
                return setSuitData(suit);
}

void SuitDetailViewController::setUserId(qint64 userId)
{
    userId_ = userId;
    if (!suitData_ && suitId_ != 0)
        for (const auto& suit : suitDataArray_)
            if (suit->suitId == suitId_ && suit->userId == userId_)
                return setSuitData(suit);
}

void SuitDetailViewController::setSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    suitData_ = suit;
    if (!suitDataArray_.isEmpty())
        loadCurrentPage();
}

void SuitDetailViewController::loadCurrentPage()
{
    if (!suitData_)
        return;
    for (int i = 0; i < suitDataArray_.size(); ++i)
        if (sameSuit(*suitDataArray_.at(i), *suitData_)) {
            currentPage_ = i;
            return;
        }
}

void SuitDetailViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    auto self = std::static_pointer_cast<SuitDetailViewController>(shared_from_this());

    cycleScrollView_ = std::make_shared<TouchAbleCycleScrollView>(ui::Rect{{0, kTop}, {W, H - kTop}});
    cycleScrollView_->setCurPage(currentPage_);
    cycleScrollView_->delegate = std::static_pointer_cast<CycleScrollViewDelegate>(self);
    cycleScrollView_->setCanCycled(false);
    cycleScrollView_->setShowPageControl(false);
    if (auto scroller = cycleScrollView_->scrollView()) {
        scroller->setScrollEnabled(suitDataArray_.size() > 1);
        scroller->setScrollsToTop(false);
    }
    view()->addSubview(cycleScrollView_);
    cycleScrollView_->setDataSource(std::static_pointer_cast<CycleScrollViewDatasource>(self));

    naviBar_ = NaviBarView::create(1, 2);
    naviBar_->setTitle(QStringLiteral("搭配信息"));
    naviBar_->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBar_);
    checkDisplayNaviBar();
}

void SuitDetailViewController::checkDisplayNaviBar()
{
    if (!naviBar_ || !naviBar_->rightButton)
        return;
    auto& button = *naviBar_->rightButton;
    if (suitData_ && suitData_->isSelfSuit) {
        button.setHidden(false);
        button.setImage(ui::Image::named(QStringLiteral("newShare.png")), ui::ControlStates::Normal);
    } else if (suitData_ && suitData_->userId != 0 && suitData_->userId == signedInUserId()) {
        button.setHidden(false);
        button.setImage(ui::Image::named(QStringLiteral("myPrivateMore@2x.png")), ui::ControlStates::Normal);
    } else {
        button.setHidden(true);
    }
}

int SuitDetailViewController::numberOfPages()
{
    return suitDataArray_.isEmpty() ? 1 : int(suitDataArray_.size());
}

std::shared_ptr<SuitDetailView> SuitDetailViewController::viewAt(int index)
{
    auto& v = viewArray_[size_t(index % 3)];
    if (!v) {
        const double W = device::info().screenWidth, H = device::info().screenHeight;
        v = SuitDetailView::create({{0, 0}, {W, H - kTop}});
        v->suitVC = std::static_pointer_cast<SuitDetailViewController>(shared_from_this());
    }
    return v;
}

std::shared_ptr<ui::View> SuitDetailViewController::pageAtIndex(int index)
{
    std::shared_ptr<QOVASuitData> record;
    qint64 pageSuit = suitId_, pageUser = userId_;
    if (index >= 0 && index < suitDataArray_.size()) {
        record = suitDataArray_.at(index);
        pageSuit = record->suitId;
        pageUser = record->userId;
    } else {
        record = suitData_;
        if (record) {
            pageSuit = record->suitId;
            pageUser = record->userId;
        }
    }
    auto page = viewAt(std::max(0, index));
    if (page->suitId == pageSuit && page->userId == pageUser && (page->suitData() || !record))
        return page; // already shows that outfit
    page->tableView()->setContentOffset({0, 0});
    page->resetTableViewHeaderViews();
    page->setSuitData(record);
    page->suitId = pageSuit;
    page->userId = pageUser;
    if (index == currentPage_) {
        page->willDisplay(scrollingToGoods, scrollingToComment);
        scrollingToGoods = scrollingToComment = false;
    } else {
        page->willDisplay(false, false);
    }
    return page;
}

std::shared_ptr<SuitDetailView> SuitDetailViewController::currentSuitView() const
{
    return viewArray_[size_t(std::max(0, currentPage_) % 3)];
}

void SuitDetailViewController::pageDidChanged()
{
    const int old = currentPage_;
    currentPage_ = cycleScrollView_ ? cycleScrollView_->curPage() : currentPage_;
    if (currentPage_ >= 0 && currentPage_ < suitDataArray_.size())
        suitData_ = suitDataArray_.at(currentPage_);
    for (int i = 0; i < 3; ++i)
        if (viewArray_[size_t(i)])
            viewArray_[size_t(i)]->tableView()->setScrollsToTop(i == currentPage_ % 3);
    checkDisplayNaviBar();
    if (old != currentPage_)
        reportPosition();
}

void SuitDetailViewController::reportPosition()
{
    auto listener = slideDelegate.lock();
    if (!listener || !suitData_ || !suitOriginArray_)
        return;
    const auto& all = suitOriginArray_->listArray();
    for (int i = 0; i < all.size(); ++i)
        if (auto suit = std::dynamic_pointer_cast<QOVASuitData>(all.at(i)); suit && sameSuit(*suit, *suitData_))
            return listener->didSlideToPosition(i);
}

void SuitDetailViewController::reachToEnd()
{
    if (slideDelegate.lock())
        setSuitDataArray(suitOriginArray_);
}

void SuitDetailViewController::pageDidLoadSuit(const SuitDetailView& page)
{
    // Opened by ids: the page's loaded record becomes the current outfit
    // (right button, replies, comments and scroll requests read it).
    if (!suitData_ && suitDataArray_.isEmpty() && page.suitData())
        suitData_ = page.suitData();
    if (suitData_ && page.suitData() == suitData_)
        checkDisplayNaviBar();
}

bool SuitDetailViewController::implements(QOVASelectSuitDelegate::Op op) const
{
    using Op = QOVASelectSuitDelegate::Op;
    return op == Op::SelectSuit || op == Op::ClickProduct || op == Op::ClickGoComment;
}

void SuitDetailViewController::selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit)
{
    openRecommended(suit, false, false);
}

void SuitDetailViewController::openRecommended(const std::shared_ptr<QOVASuitData>& suit, bool toGoods, bool toComment)
{
    if (!suit)
        return;
    auto screen = std::make_shared<SuitDetailViewController>();
    screen->scrollingToGoods = toGoods;
    screen->scrollingToComment = toComment;
    screen->setUserId(suit->userId);
    screen->setSuitId(suit->suitId);
    screen->setSuitData(suit);
    screen->pageId = 20;
    auto list = std::make_shared<QOVAStyleDataSource>();
    if (suitData_)
        list->addArrayData(suitData_->recommendSuitArray);
    screen->setSuitDataArray(list);
    screen->hidesBottomBarWhenPushed = true;
    pushViewController(screen, true);
}

bool SuitDetailViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void SuitDetailViewController::naviBarRightPressed(ui::Button&)
{
    if (!suitData_)
        return;
    if (suitData_->isSelfSuit) {
        const QOVASuitData& s = *suitData_;
        QOVAShareUtils::showShareSuitWithUserId(s.userId, s.suitId, s.shareLink, s.username, s.content, s.picUrl);
        return;
    }
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        QOVADotNetAPIManager::presentLogin();
        return;
    }
    auto self = std::shared_ptr<ui::ActionSheetDelegate>(shared_from_this(), static_cast<ui::ActionSheetDelegate*>(this));
    auto sheet = std::make_shared<ui::ActionSheet>(QString(), self);
    sheet->addButtonWithTitle(QStringLiteral("编辑"));
    sheet->addButtonWithTitle(QStringLiteral("删除"));
    sheet->setDestructiveButtonIndex(1);
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(QStringLiteral("取消")));
    sheet->showInView(*view());
}

bool SuitDetailViewController::implements(ui::ActionSheetDelegate::Op op) const
{
    return op == ui::ActionSheetDelegate::Op::ClickedButtonAtIndex;
}

void SuitDetailViewController::clickedButtonAtIndex(ui::ActionSheet&, int index)
{
    if (index == 0)
        return editSuit();
    if (index != 1)
        return;
    auto self = std::shared_ptr<ui::AlertViewDelegate>(shared_from_this(), static_cast<ui::AlertViewDelegate*>(this));
    auto alert = std::make_shared<ui::AlertView>(QString(), QStringLiteral("确定要删除？"), self, QStringLiteral("取消"),
                                                 QStringList{QStringLiteral("确认")});
    alert->show();
}

bool SuitDetailViewController::implements(ui::AlertViewDelegate::Op op) const
{
    return op == ui::AlertViewDelegate::Op::ClickedButtonAtIndex;
}

void SuitDetailViewController::clickedButtonAtIndex(ui::AlertView&, int index)
{
    if (index == 1)
        deleteDiary();
}

void SuitDetailViewController::deleteDiary()
{
    if (!suitData_)
        return;
    if (auto waiting = waitingView())
        waiting->startAnimating();
    view()->setUserInteractionEnabled(false);
    std::weak_ptr<SuitDetailViewController> weak = std::static_pointer_cast<SuitDetailViewController>(shared_from_this());
    QOVADotNetAPIManager::deleteSuits({suitData_->suitId}, [weak](const QVariantMap&, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto waiting = self->waitingView())
            waiting->stopAnimating();
        self->view()->setUserInteractionEnabled(true);
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            return;
        }
        if (auto listener = self->delegate.lock())
            listener->didDeleteSuit();
        CommonUtils::popTipWithMessage(QStringLiteral("删除成功～"));
        self->popViewControllerAnimated(true);
    });
}

std::shared_ptr<QOVATextInputView> SuitDetailViewController::textInputView()
{
    return textInputViewFor(suitData_ ? suitData_->suitId : 0);
}

std::shared_ptr<QOVATextInputView> SuitDetailViewController::textInputViewFor(qint64 suitId)
{
    auto& input = textInputViews_[suitId];
    if (!input) {
        input = QOVATextInputView::create(ui::Rect{{0, 0}, view()->size()});
        input->delegate = std::static_pointer_cast<SuitDetailViewController>(shared_from_this());
    }
    return input;
}

bool SuitDetailViewController::implements(QOVACommentCellDelegate::Op op) const
{
    return op == QOVACommentCellDelegate::Op::DidTouchUpInsideReplyButton
           || op == QOVACommentCellDelegate::Op::DidTouchUpInsideAtRoundAvatarView;
}

void SuitDetailViewController::didTouchUpInsideReplyButton(ui::Button& button)
{
    replyToComment(button.tag());
}

void SuitDetailViewController::replyToComment(int index)
{
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        QOVADotNetAPIManager::presentLogin();
        return;
    }
    if (!suitData_ || index < 0 || index >= suitData_->commentArray.size())
        return;
    currentReplyCommentIndex_ = index;
    textInputView()->presentWithText(QStringLiteral("回复%1:").arg(suitData_->commentArray.at(index)->userNickname));
}

bool SuitDetailViewController::didClickedSendButtonWithText(const QString& text)
{
    if (!QOVADotNetAPIManager::isUserRegistered()) {
        textInputView()->dismiss();
        QOVADotNetAPIManager::presentLogin();
        return false;
    }
    if (!suitData_)
        return false;
    if (cycleScrollView_)
        cycleScrollView_->setUserInteractionEnabled(true);
    // The reply prefix erased: a plain comment.
    if (!text.startsWith(QStringLiteral("回复")))
        currentReplyCommentIndex_ = -1;
    const auto& comments = suitData_->commentArray;
    const auto target = currentReplyCommentIndex_ >= 0 && currentReplyCommentIndex_ < comments.size()
                            ? comments.at(currentReplyCommentIndex_)
                            : nullptr;
    // The reply target goes with this comment; the next one is a reply only
    // when a reply button asks for it again.
    currentReplyCommentIndex_ = -1;
    std::weak_ptr<SuitDetailViewController> weak = std::static_pointer_cast<SuitDetailViewController>(shared_from_this());
    if (!commentSending_)
        commentSending_ = CommentSending::showingOn(weak.lock());
    const std::shared_ptr<QOVASuitData> suit = suitData_;
    commentSending_->take([weak, suit, text, target](std::function<void()> replied) {
        QOVADotNetAPIManager::commentSuitWithSuitId(suit->suitId, suit->userId, text, target ? target->userId : 0,
            [weak, suit, text, target, replied](const QVariantMap& data, const std::optional<net::Error>& error) {
                replied();
                auto self = weak.lock();
                if (error) {
                    CommonUtils::popTipWithMessage(error->message);
                    // The text goes back to its outfit's bar, a reply still to whom it was written.
                    if (self) {
                        self->textInputViewFor(suit->suitId)->giveBack(text);
                        if (target && self->suitData_ == suit)
                            self->currentReplyCommentIndex_ = int(suit->commentArray.indexOf(target));
                    }
                } else {
                    auto comment = QOVACommentData::sentBySignedInUser(text, data);
                    suit->commentArray.insert(0, comment);
                    suit->commentCount += 1;
                    QOVATextInputView::showSentTip();
                }
                if (!self)
                    return;
                if (auto page = self->currentSuitView())
                    page->finishSend();
            });
    });
    return true;
}

void SuitDetailViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    if (shouldRefreshLayout_)
        if (auto page = currentSuitView())
            page->getImpressDetail();
}

void SuitDetailViewController::editSuit()
{
    auto page = currentSuitView();
    if (!suitData_ || !page)
        return;
    auto section = page->sectionView(SuitDetailView::Picture);
    const ui::Image snapshot = section ? CommonUtils::imageFromView(section->viewWithTag(1003)) : ui::Image();
    auto form = screens::directory().outfitDetail.editSuit(suitData_, snapshot);
    if (!form)
        return;
    pushViewController(form, true);
    shouldRefreshLayout_ = true;
}

void SuitDetailViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    auto page = currentSuitView();
    if (!page)
        return;
    // Opened from a list's comment button: the comment input comes up once,
    // through the same log-in gate as the page's comment button.
    if (shouldCommentDirectly && !commentedDirectly_) {
        commentedDirectly_ = true;
        page->commentMessage();
    }
    if (shouldShowCartTip) {
        shouldShowCartTip = false;
        page->animateCartTipImage();
    } else {
        page->checkDisplayShoppingCart();
    }
}
