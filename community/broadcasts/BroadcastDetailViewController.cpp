// The broadcast detail: the record (shown once the push has ended), the
// card, content and comment sections, comment paging, the comment bar and
// writing.

#include "community/broadcasts/BroadcastDetailViewController.h"

#include "community/CommunityMetrics.h"
#include "community/broadcasts/BroadcastContentCells.h"
#include "community/broadcasts/QOVAShopperBroadcastViewController.h"
#include "community/comments/CommentPageAnswer.h"

#include "app/QOVAShareUtils.h"
#include "ui/CommentSending.h"
#include "ui/NaviBarView.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "platform/base/dispatch.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <algorithm>

using namespace broadcasts;

namespace {

std::shared_ptr<ui::Label> detailLabel(const ui::Rect& frame, double fontSize, const ui::Color& colour)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(fontSize));
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

std::shared_ptr<ui::ImageView> dottedDivider(const ui::Rect& frame)
{
    auto line = std::make_shared<ui::ImageView>(frame);
    line->setImage(ui::Image::named(QStringLiteral("dotted line@2x.png")).resizable({}, ui::ResizingMode::Stretch));
    return line;
}

qint64 myUserId()
{
    const auto me = QOVAGlobalInstance::sharedInstance()->userData();
    return me ? me->userId : 0;
}

QString countText(int count)
{
    return QStringLiteral("%1条评论").arg(count);
}

} // namespace

BroadcastDetailViewController::BroadcastDetailViewController()
    : commentDataSource_(std::make_shared<QOVAStyleDataSource>(QStringLiteral("broadcastComments")))
{
    trackedViewName = QStringLiteral("店主广播详情页面");
    hidesBottomBarWhenPushed = true;
    // The piece lives in the screen: `this` outlives each call.
    paging_.setHolder(commentDataSource_);
    paging_.setFetch([this](const PagedList::Ask& ask) { requestCommentPage(ask); });
    paging_.setChanged([this](const PagedList::Ask&, PagedList::Change change) {
        if (change == PagedList::Change::Asked)
            startLoading();
        else
            stopLoading();
    });
}

BroadcastDetailViewController::~BroadcastDetailViewController() = default;

std::shared_ptr<BroadcastDetailViewController> BroadcastDetailViewController::self()
{
    return std::static_pointer_cast<BroadcastDetailViewController>(shared_from_this());
}

QList<std::shared_ptr<CommentReplyData>> BroadcastDetailViewController::comments() const
{
    QList<std::shared_ptr<CommentReplyData>> out;
    for (const auto& item : commentDataSource_->listArray())
        if (auto c = std::dynamic_pointer_cast<CommentReplyData>(item))
            out << c;
    return out;
}

std::shared_ptr<CommentReplyData> BroadcastDetailViewController::commentAt(int index) const
{
    const auto& list = commentDataSource_->listArray();
    return index >= 0 && index < list.size() ? std::dynamic_pointer_cast<CommentReplyData>(list.at(index)) : nullptr;
}

void BroadcastDetailViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = community::screenWidth();
    const double h = community::screenHeight();
    auto me = self();
    view()->setBackgroundColor(ui::Color::rgb255(0xFA, 0xFA, 0xFA));

    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 65}, {w, h - 65}});
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setClipsToBounds(false);
    table->setShowBackToTopButton(false);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(me);
    view()->addSubview(table);
    tableView_ = table;
    mainScrollView = table;

    auto tip = std::make_shared<QOVATextInputTipView>(ui::Rect{{0, h}, {w, kCommentBarHeight}});
    tip->setUserInteractionEnabled(true);
    std::weak_ptr<BroadcastDetailViewController> weak = me;
    tip->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->commentTapped();
    }));
    view()->addSubview(tip);
    textInputTip_ = tip;

    auto bar = NaviBarView::create(1, 2);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(me);
    bar->setTitle(QStringLiteral("详情"));
    view()->addSubview(bar);

    if (!broadcastData_)
        getBroadcastData();
}

std::shared_ptr<QOVATextInputView> BroadcastDetailViewController::textInputView()
{
    return QOVATextInputView::heldFor(textInputView_, self());
}

std::shared_ptr<CommentSending> BroadcastDetailViewController::commentSending()
{
    return CommentSending::heldFor(commentSending_, self());
}

std::shared_ptr<QOVALoadMoreCell> BroadcastDetailViewController::loadMoreCell()
{
    if (!loadMoreCell_)
        loadMoreCell_ = std::make_shared<QOVALoadMoreCell>();
    return loadMoreCell_;
}

void BroadcastDetailViewController::reload()
{
    if (auto table = tableView())
        table->reloadData();
}

// The record ------------------------------------------------------------------------

void BroadcastDetailViewController::getBroadcastData()
{
    waitingView()->startAnimating();
    auto me = self();
    QOVADotNetAPIManager::getBroadcastInfoWithBroadcastId(
        broadcastId, [me](const std::shared_ptr<BroadcastData>& record, const std::optional<net::Error>& error) {
            me->waitingView()->stopAnimating();
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                if (!me->broadcastData_)
                    me->showLoadFailure(error->message); // nothing to show: say why
                return;
            }
            if (record)
                me->getBroadcastDataSuccess(record);
        });
}

void BroadcastDetailViewController::getBroadcastDataSuccess(const std::shared_ptr<BroadcastData>& record)
{
    if (!isFinishedTransitions) {
        // The push is still running: look again shortly, while the screen lives.
        std::weak_ptr<BroadcastDetailViewController> weak = self();
        base::after(0.1, [weak, record] {
            if (auto screen = weak.lock())
                screen->getBroadcastDataSuccess(record);
        });
        return;
    }
    broadcastData_ = record;
    hideLoadFailure();
    headView_.reset();
    commentCountView_.reset();
    nonCommentTipView_.reset();
    reload();
    // The first comment page comes from the scroll check; a post too short
    // to scroll still gets it.
    checkScrollPosition();
}

// Headers -----------------------------------------------------------------------------

std::shared_ptr<ui::View> BroadcastDetailViewController::headView()
{
    if (headView_ || !broadcastData_)
        return headView_;
    const auto& data = *broadcastData_;
    const double w = community::screenWidth();
    const double hairline = community::hairline();

    auto card = std::make_shared<ui::View>(ui::Rect{{10, 10}, {w - 20, 100}});
    card->setBackgroundColor(ui::Color::white());
    card->layer().setShadowColor(ui::Color::rgb255(5, 1, 1));
    card->layer().setShadowOpacity(0.15);
    card->layer().setShadowRadius(2);
    card->layer().setShadowOffset({0, 0});
    card->setClipsToBounds(false);

    const auto keeper = data.shopKeeper;
    auto userArea = std::make_shared<ui::View>(ui::Rect{{0, 0}, {300, 82}});
    std::weak_ptr<BroadcastDetailViewController> weak = self();
    userArea->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, keeper](ui::GestureRecognizer&) {
        auto screen = weak.lock();
        if (screen && keeper)
            screen->goUserDetailWithUid(keeper->userId, keeper->userType);
    }));
    card->addSubview(userArea);

    auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{12, 13}, {57, 57}});
    if (keeper) {
        avatar->uid = keeper->userId;
        avatar->userType = keeper->userType;
        avatar->setThumnailImageWithUrl(keeper->userHeadPicUrl);
        avatar->setIsBrandAuth(keeper->brandAuth);
    }
    avatar->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(self());
    card->addSubview(avatar);

    auto name = detailLabel({{85, 21}, {190, 15}}, 15, ui::Color::rgb255(0x33, 0x33, 0x33));
    name->setText(keeper ? keeper->userNickname : QString());
    card->addSubview(name);

    followButton_ = std::make_shared<QOVAFollowButton>();
    if (keeper)
        followButton_->layoutWithTargetUserId(keeper->userId, keeper->userId == myUserId(), keeper->isFollowed,
                                              keeper->isFans, true, {83, 44});
    followButton_->delegate = std::static_pointer_cast<QOVAFansDataDelegate>(self());
    card->addSubview(followButton_);

    auto arrow = std::make_shared<ui::ImageView>(CommonUtils::imageFromFile(QStringLiteral("arrow_notify@2x.png")));
    arrow->setOrigin({w - 38, 34});
    card->addSubview(arrow);

    auto divider = dottedDivider({{0, 82}, {w - 20, hairline}});
    card->addSubview(divider);

    auto title = detailLabel({{10, divider->top() + 10}, {w - 40, 0}}, 13, ui::Color::rgb255(0x33, 0x33, 0x33));
    title->setNumberOfLines(0);
    title->setText(data.title);
    title->setHeight(textHeight(data.title, 13, w - 40));
    card->addSubview(title);

    auto time = detailLabel({{10, title->bottom() + 8}, {200, 10}}, 10, ui::Color::rgb255(0x99, 0x99, 0x99));
    time->setText(CommonUtils::dateStringFromDateInterval(data.publishTime));
    card->addSubview(time);

    auto brief = detailLabel({{10, time->bottom() + 9}, {w - 40, 0}}, 11, ui::Color::rgb255(0x66, 0x66, 0x66));
    brief->setNumberOfLines(0);
    brief->setText(data.brief);
    brief->setHeight(textHeight(data.brief, 11, w - 40));
    card->addSubview(brief);

    double bottom = brief->bottom();
    couponStrip_.reset();
    if (!data.couponsArray.isEmpty()) {
        auto& slot = screens::directory().promotions.couponGetListView;
        auto strip = slot.isFilled() ? slot(nullptr, w - 20, data.couponsArray) : nullptr;
        if (strip) {
            auto couponDivider = dottedDivider({{0, brief->bottom() + 9}, {300, hairline}});
            card->addSubview(couponDivider);
            strip->setOrigin({0, couponDivider->top() + 10});
            card->addSubview(strip);
            couponStrip_ = strip;
            bottom = strip->bottom();
        }
    }
    card->setHeight(bottom + 10);
    card->layer().setShadowPath(card->bounds());

    headView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, card->bottom() + 5}});
    headView_->addSubview(card);
    return headView_;
}

std::shared_ptr<ui::View> BroadcastDetailViewController::commentCountView()
{
    if (commentCountView_ || !broadcastData_)
        return commentCountView_;
    const double w = community::screenWidth();
    commentCountView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 30}});
    commentCountView_->setBackgroundColor(ui::Color::clear());
    commentCountLabel_ = detailLabel({{0, 8}, {0, 14}}, 11, ui::Color::rgb255(0x99, 0x99, 0x99));
    const QString text = countText(broadcastData_->commentCount);
    commentCountLabel_->setText(text);
    const double width = std::min(textWidth(text, 11), 260.0);
    commentCountLabel_->setFrame({{(w - width) / 2, 8}, {width, 14}});
    commentCountView_->addSubview(commentCountLabel_);
    const double x = commentCountLabel_->left();
    for (const double left : {9.5, w - x + 12}) {
        auto line = std::make_shared<ui::View>(ui::Rect{{left, 14}, {std::max(x - 20, 0.0), community::hairline()}});
        line->setBackgroundColor(ui::Color::rgb255(0xE0, 0xE0, 0xE0));
        commentCountView_->addSubview(line);
    }
    return commentCountView_;
}

std::shared_ptr<ui::View> BroadcastDetailViewController::nonCommentTipView()
{
    if (nonCommentTipView_ || !broadcastData_ || !commentDataSource_->listArray().isEmpty() || !commentDataSource_->noMoreData)
        return nonCommentTipView_;
    const double w = community::screenWidth();
    nonCommentTipView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 180}});
    nonCommentTipView_->setBackgroundColor(ui::Color::clear());
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{{(w - 96.5) / 2, 29}, {96.5, 84}});
    picture->setImage(ui::Image::named(QStringLiteral("nonCommentTip@2x.png")));
    nonCommentTipView_->addSubview(picture);
    auto label = detailLabel({{(w - 240) / 2, 128}, {240, 20}}, 12, ui::Color::rgb255(0xA9, 0xA9, 0xA9));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(QStringLiteral("快来发表评论吧"));
    nonCommentTipView_->addSubview(label);
    return nonCommentTipView_;
}

// Comments --------------------------------------------------------------------------

void BroadcastDetailViewController::startLoading()
{
    paging::showLoadingMore(*loadMoreCell());
}

void BroadcastDetailViewController::stopLoading()
{
    loadMoreCell()->aivInM->stopAnimating();
    loadMoreCell()->morePromptLabel->setText(commentDataSource_->noMoreData ? QStringLiteral("没有更多评论啦～")
                                                                          : QStringLiteral("加载更多"));
}

void BroadcastDetailViewController::requestCommentPage(const PagedList::Ask& ask)
{
    std::weak_ptr<BroadcastDetailViewController> weak = self();
    QOVADotNetAPIManager::getBroadcastCommentListWithBroadcastId(
        broadcastId, ask.page, ask.pageSize,
        [weak, ask](const QList<std::shared_ptr<CommentReplyData>>& rows, const std::optional<net::Error>& error) {
            // A failure is quiet; the page is asked again by the next scroll check.
            auto screen = community::screenForCommentPage(weak, ask, error.has_value());
            if (!screen)
                return;
            // The page, its end and the footer's words (stopLoading) go
            // through the piece.
            if (!screen->paging_.loaded(ask, rows))
                return;
            screen->nonCommentTipView_.reset();
            screen->reload();
        });
}

void BroadcastDetailViewController::checkScrollPosition()
{
    auto table = tableView();
    if (!table)
        return;
    const double h = community::screenHeight();
    const double w = community::screenWidth();
    const double top = table->rectForHeaderInSection(2).origin.y;
    const double bottom = table->contentOffset().y + table->height();
    if (auto tip = textInputTip()) {
        if (top < bottom && tip->top() >= h)
            ui::animate(0.3, [&] { tip->setFrame({{0, h - kCommentBarHeight}, {w, kCommentBarHeight}}); });
        else if (top >= bottom && tip->top() < h)
            ui::animate(0.3, [&] { tip->setFrame({{0, h}, {w, kCommentBarHeight}}); });
    }
    const auto& source = *commentDataSource_;
    if (!source.isLoading && broadcastData_ && !source.noMoreData
        && table->contentOffset().y + table->height() > table->contentSize().height - 30)
        paging_.loadMore();
}

bool BroadcastDetailViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

void BroadcastDetailViewController::scrollViewDidScroll(ui::ScrollView&)
{
    checkScrollPosition();
}

// Writing -------------------------------------------------------------------------------

bool BroadcastDetailViewController::mayWrite()
{
    if (QOVADotNetAPIManager::isUserRegistered())
        return true;
    QOVADotNetAPIManager::presentLogin();
    return false;
}

void BroadcastDetailViewController::commentTapped()
{
    if (mayWrite())
        textInputView()->presentWithText(QString());
}

void BroadcastDetailViewController::didTouchUpInsideReplyButton(int index)
{
    if (!mayWrite())
        return;
    const auto list = comments();
    if (index < 0 || index >= list.size())
        return;
    currentReplyCommentIndex_ = index;
    textInputView()->presentWithText(QOVATextInputView::replyPrompt(list.at(index)->userNickname));
}

bool BroadcastDetailViewController::didClickedSendButtonWithText(const QString& text)
{
    if (!textInputView()->signedInToSend())
        return false;
    if (QOVATextInputView::isEmptyComment(text)) {
        CommonUtils::popTipWithMessage(QStringLiteral("内容不能为空哦"));
        return false;
    }
    if (!text.startsWith(QStringLiteral("回复")))
        currentReplyCommentIndex_ = -1;
    const auto target = commentAt(currentReplyCommentIndex_);
    const qint64 replyTo = target ? target->commentId : 0;
    // The reply target goes with this comment; the next one is a reply only
    // when a reply button asks for it again.
    currentReplyCommentIndex_ = -1;
    // The reply holds the screen, the text and the target.
    auto me = self();
    const qint64 id = broadcastId;
    commentSending()->take([me, id, text, replyTo, target](std::function<void()> replied) {
        QOVADotNetAPIManager::commentBroadcastWithBroadcastId(
            id, text, replyTo, [me, text, replyTo, target, replied](const QVariantMap& data, const std::optional<net::Error>& error) {
                replied();
                me->sendFinished(text, replyTo, target, data, error);
            });
    });
    return true;
}

void BroadcastDetailViewController::sendFinished(const QString& text, qint64 replyTo,
                                                 const std::shared_ptr<CommentReplyData>& target, const QVariantMap& data,
                                                 const std::optional<net::Error>& error)
{
    if (error) {
        CommonUtils::popTipWithMessage(error->message);
        // The text goes back to the bar, a reply still to whom it was written.
        textInputView()->giveBack(text);
        if (target)
            currentReplyCommentIndex_ = int(comments().indexOf(target));
        finishSend();
        return;
    }
    CommonUtils::popTipWithMessage(QStringLiteral("评论已发送"));
    const auto me = QOVAGlobalInstance::sharedInstance()->userData();
    const qint64 myId = me ? me->userId : 0;
    const auto keeper = broadcastData_ ? broadcastData_->shopKeeper : nullptr;
    if (replyTo != 0 && keeper && myId == keeper->userId) {
        // The shop owner answers a comment: the answer shows under it (the
        // comment answered, wherever it stands now), only the first time.
        if (target && !target->replayComment) {
            const int colon = text.indexOf(QLatin1Char(':'));
            target->replayComment = QOVACommentData::sentBySignedInUser(colon >= 0 ? text.mid(colon + 1) : text, data);
        }
    } else {
        auto comment = CommentReplyData::sentBySignedInUser(text, data);
        commentDataSource_->mutableListArray().insert(0, comment);
        if (broadcastData_) {
            broadcastData_->commentCount += 1;
            if (commentCountLabel_)
                commentCountLabel_->setText(countText(broadcastData_->commentCount));
            QOVAShopperBroadcastViewController::commentCounted(broadcastId, broadcastData_->commentCount);
        }
    }
    finishSend();
}

void BroadcastDetailViewController::finishSend()
{
    nonCommentTipView_.reset();
    reload();
}

// Reports from the parts -----------------------------------------------------------------

void BroadcastDetailViewController::upDataFollowStatusWithUserId(qint64, bool follow)
{
    followChange = follow;
    if (followChanged)
        followChanged(follow);
}

void BroadcastDetailViewController::voteDone()
{
    reload();
}

void BroadcastDetailViewController::updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus)
{
    if (!broadcastData_)
        return;
    QList<std::shared_ptr<QOVASuitData>> suits;
    for (const auto& item : broadcastData_->contentArray)
        if (item && item->type == BroadcastContentData::Outfit)
            if (const auto* suit = std::get_if<std::shared_ptr<QOVASuitData>>(&item->contentData); suit && *suit)
                suits << *suit;
    CommonUtils::updateCollectStatus(newCollectStatus, suitId, userId, suits);
    reload();
}

// Bar ---------------------------------------------------------------------------------

bool BroadcastDetailViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::LeftPressed || op == QOVANaviBarDelegate::Op::RightPressed
        || QOVAViewController::implements(op);
}

void BroadcastDetailViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}

void BroadcastDetailViewController::naviBarRightPressed(ui::Button&)
{
    if (!broadcastData_)
        return;
    QOVAShareUtils::showShareBroadcastWithShareLink(broadcastData_->shareLink, broadcastData_->broadcastId,
                                                    broadcastData_->title, broadcastData_->brief);
}

// Table -------------------------------------------------------------------------------

bool BroadcastDetailViewController::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

int BroadcastDetailViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    if (section == 1)
        return broadcastData_ ? int(broadcastData_->contentArray.size()) : 0;
    if (section == 3) {
        const int n = int(commentDataSource_->listArray().size());
        return n == 0 ? 0 : n + 1;
    }
    return 0;
}

std::shared_ptr<ui::TableViewCell> BroadcastDetailViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                        ui::IndexPath indexPath)
{
    const int row = indexPath.row;
    if (indexPath.section == 3) {
        const auto comment = commentAt(row);
        if (!comment) {
            auto more = loadMoreCell();
            if (commentDataSource_->noMoreData)
                more->morePromptLabel->setText(QStringLiteral("没有更多评论啦～"));
            return more;
        }
        auto cell = std::dynamic_pointer_cast<BroadcastCommentCell>(
            tableView.dequeueReusableCellWithIdentifier(BroadcastCommentCell::kReuseIdentifier));
        if (!cell) {
            cell = BroadcastCommentCell::create();
            cell->delegate = std::static_pointer_cast<CommentCellDelegate>(self());
            cell->avatarView->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(self());
        }
        cell->layoutWithCommentData(comment, row);
        return cell;
    }
    if (indexPath.section != 1 || !broadcastData_ || row >= broadcastData_->contentArray.size())
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, QStringLiteral("empty"));
    const auto& item = broadcastData_->contentArray.at(row);
    const bool first = row == 0;
    const bool last = row == broadcastData_->contentArray.size() - 1;
    auto dequeue = [&](const QString& id) { return tableView.dequeueReusableCellWithIdentifier(id); };
    switch (item ? item->type : 0) {
    case BroadcastContentData::Text: {
        auto cell = std::dynamic_pointer_cast<BroadcastContentCell>(dequeue(BroadcastContentCell::kReuseIdentifier));
        if (!cell)
            cell = std::make_shared<BroadcastContentCell>();
        const auto* text = std::get_if<QString>(&item->contentData);
        cell->layoutCellWithContent(text ? *text : QString(), first, last);
        return cell;
    }
    case BroadcastContentData::Outfit: {
        auto cell = std::dynamic_pointer_cast<BroadcastSuitCell>(dequeue(BroadcastSuitCell::kReuseIdentifier));
        if (!cell)
            cell = BroadcastSuitCell::create();
        const auto* suit = std::get_if<std::shared_ptr<QOVASuitData>>(&item->contentData);
        cell->layoutCellWithSuit(suit ? *suit : nullptr, first, last);
        return cell;
    }
    case BroadcastContentData::Goods: {
        auto cell = std::dynamic_pointer_cast<BroadcastGoodsCell>(dequeue(BroadcastGoodsCell::kReuseIdentifier));
        if (!cell)
            cell = std::make_shared<BroadcastGoodsCell>();
        const auto* goods = std::get_if<std::shared_ptr<QOVAGoodsData>>(&item->contentData);
        cell->layoutCellWithGoods(goods ? *goods : nullptr, first, last);
        return cell;
    }
    case BroadcastContentData::Picture: {
        auto cell = std::dynamic_pointer_cast<BroadcastImageCell>(dequeue(BroadcastImageCell::kReuseIdentifier));
        if (!cell)
            cell = std::make_shared<BroadcastImageCell>();
        const auto* image = std::get_if<std::shared_ptr<ExtraImageData>>(&item->contentData);
        cell->layoutCellWithImageData(image ? *image : nullptr, first, last);
        return cell;
    }
    case BroadcastContentData::Vote: {
        auto cell = std::dynamic_pointer_cast<BroadcastVoteCell>(dequeue(BroadcastVoteCell::kReuseIdentifier));
        if (!cell) {
            cell = BroadcastVoteCell::create();
            cell->delegate = std::static_pointer_cast<VoteDelegate>(self());
        }
        const auto* vote = std::get_if<std::shared_ptr<BroadcastVoteData>>(&item->contentData);
        cell->layoutCellWithVoteData(vote ? *vote : nullptr, first, last);
        return cell;
    }
    default:
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, QStringLiteral("empty"));
    }
}

bool BroadcastDetailViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::HeightForFooter || op == Op::ViewForHeader
        || op == Op::ViewForFooter || op == Op::DidSelectRow;
}

double BroadcastDetailViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    const int row = indexPath.row;
    if (indexPath.section == 3) {
        const auto comment = commentAt(row);
        return comment ? BroadcastCommentCell::heightForCommentData(comment) : 32;
    }
    if (indexPath.section != 1 || !broadcastData_ || row >= broadcastData_->contentArray.size())
        return 0;
    const auto& item = broadcastData_->contentArray.at(row);
    if (!item)
        return 0;
    switch (item->type) {
    case BroadcastContentData::Text: {
        const auto* text = std::get_if<QString>(&item->contentData);
        return BroadcastContentCell::heightForCellWithContent(text ? *text : QString());
    }
    case BroadcastContentData::Outfit: {
        const auto* suit = std::get_if<std::shared_ptr<QOVASuitData>>(&item->contentData);
        return BroadcastSuitCell::heightForCellWithSuit(suit ? *suit : nullptr);
    }
    case BroadcastContentData::Goods: {
        const auto* goods = std::get_if<std::shared_ptr<QOVAGoodsData>>(&item->contentData);
        return BroadcastGoodsCell::heightForCellWithGoods(goods ? *goods : nullptr);
    }
    case BroadcastContentData::Picture: {
        const auto* image = std::get_if<std::shared_ptr<ExtraImageData>>(&item->contentData);
        return BroadcastImageCell::heightForCellWithImageData(image ? *image : nullptr);
    }
    case BroadcastContentData::Vote: {
        const auto* vote = std::get_if<std::shared_ptr<BroadcastVoteData>>(&item->contentData);
        return BroadcastVoteCell::heightForCellWithVoteData(vote ? *vote : nullptr);
    }
    default:
        return 0;
    }
}

std::shared_ptr<ui::View> BroadcastDetailViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0:
        return headView();
    case 2:
        return commentCountView();
    case 3:
        return nonCommentTipView();
    default:
        return nullptr;
    }
}

double BroadcastDetailViewController::heightForHeaderInSection(ui::TableView& tableView, int section)
{
    const auto view = viewForHeaderInSection(tableView, section);
    return view ? view->height() : 0;
}

std::shared_ptr<ui::View> BroadcastDetailViewController::viewForFooterInSection(ui::TableView&, int section)
{
    if (section != 4)
        return nullptr;
    if (!footerView_)
        footerView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {community::screenWidth(), kEndRoom}});
    return footerView_;
}

double BroadcastDetailViewController::heightForFooterInSection(ui::TableView&, int section)
{
    return section == 4 ? kEndRoom : 0;
}

void BroadcastDetailViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    if (indexPath.section != 1 || !broadcastData_ || indexPath.row >= broadcastData_->contentArray.size())
        return;
    const auto& item = broadcastData_->contentArray.at(indexPath.row);
    if (!item)
        return;
    auto& d = screens::directory();
    if (item->type == BroadcastContentData::Outfit) {
        const auto* suit = std::get_if<std::shared_ptr<QOVASuitData>>(&item->contentData);
        if (!suit || !*suit || !d.outfitDetail.suitDetailInList.isFilled())
            return;
        if (auto detail = d.outfitDetail.suitDetailInList(*suit, nullptr, std::static_pointer_cast<QOVACollectSuitDelegate>(self()),
                                                          {}, {})) {
            detail->hidesBottomBarWhenPushed = true;
            pushViewController(detail, true);
        }
    } else if (item->type == BroadcastContentData::Goods) {
        const auto* goods = std::get_if<std::shared_ptr<QOVAGoodsData>>(&item->contentData);
        if (!goods || !*goods || !d.goods.goodsDetail.isFilled())
            return;
        if (auto detail = d.goods.goodsDetail((*goods)->goodsId)) {
            detail->hidesBottomBarWhenPushed = true;
            pushViewController(detail, true);
        }
    }
}
