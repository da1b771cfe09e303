/*
 * Loads one order's goods lines and shows one CommentGoodsCell per line in section 0, plus a
 * service block as section 1's header with the seller card, the star score and the submit button.
 * getCommentGoods fills goodsArray, orderState and ownerInfoData, then reloads the table. Until
 * that answer comes, goodsArray holds no value, so there are no rows and no service block. Rows
 * report text editing through the CommentGoodsCellDelegate methods, which shrink and restore the
 * table around the keyboard. submission checks every line, sends them all with the star score, and
 * on success tells the delegate and pops the screen.
 */
#include "orders/review/CommentGoodsViewController.h"

#include "orders/OrderScreen.h"
#include "orders/OrderStyle.h"
#include "orders/review/ReviewKeyboard.h"
#include "orders/review/ReviewStyle.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAReviewLevelView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

namespace {

using namespace orderstyle;
using namespace reviewstyle;

} // namespace

CommentGoodsViewController::CommentGoodsViewController(const QString& order) : orderId(order)
{
    trackedViewName = QStringLiteral("商品评价页面");
    // The three lambdas supply a visibility check, the rows to watch (only the seller, or none
    // before the owner is loaded) and a reload. The reload touches section 1 only when the service
    // block is shown, because otherwise that section is empty.
    ownerCounts_ = PeopleRowCounts([this] { return isViewInWindow(); },
                                   [this]() -> QList<PeopleRowCounts::Row> {
                                       if (!ownerInfoData)
                                           return {};
                                       return {PeopleRowCounts::rowOf(ownerInfoData)};
                                   },
                                   [this] {
                                       if (tableView && showsServiceBlock())
                                           tableView->reloadSections({1}, ui::TableViewRowAnimation::None);
                                   });
}

CommentGoodsViewController::~CommentGoodsViewController() = default;

void CommentGoodsViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double H = device::info().screenHeight;
    view()->setBackgroundColor(kPageGrey);
    // shared_from_this requires that the controller is already owned by a shared_ptr when the view
    // loads.
    auto self = std::static_pointer_cast<CommentGoodsViewController>(shared_from_this());

    // The table starts at screen height minus 64. giveBackKeyboardRoom restores exactly this
    // height, so the two values must stay equal.
    tableView = orderscreen::makeScreenTable(self, H - 64, kPageGrey);
    tableView->setClipsToBounds(false);
    view()->addSubview(tableView);
    mainScrollView = tableView;

    orderscreen::addNaviBar(self, QStringLiteral("评价"));

    // If goodsArray was filled before the view loads, no request is made.
    if (!goodsArray)
        getCommentGoods();
}

void CommentGoodsViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    ownerCounts_.appearing();
}

void CommentGoodsViewController::getCommentGoods()
{
    waitingView()->startAnimating();
    auto self = std::static_pointer_cast<CommentGoodsViewController>(shared_from_this());
    // The callback holds a strong pointer, so the controller stays alive until the answer arrives.
    // On error, goodsArray keeps its earlier state, so a first load that fails leaves the table
    // empty.
    QOVADotNetAPIManager::getOrderCommentsInGoodsWithOrderId(
        orderId, [self](const QList<std::shared_ptr<OrderGoodsData>>& goods, int status, bool,
                        const std::shared_ptr<QOVAGoodsOwnerInfo>& owner, const DotNetError& error) {
            self->waitingView()->stopAnimating();
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                return;
            }
            // Null entries are dropped here because the rows and submission dereference every line
            // without checking.
            QList<std::shared_ptr<OrderGoodsData>> lines;
            for (const auto& g : goods)
                if (g)
                    lines << g;
            self->goodsArray = lines;
            self->orderState = status;
            self->ownerInfoData = owner;
            self->tableView->reloadData();
        });
}

bool CommentGoodsViewController::showsServiceBlock() const
{
    // All three conditions are needed. For example, state 8 with zero lines shows no block and no
    // submit button.
    return goodsArray && !goodsArray->isEmpty() && orderState == kEditableState;
}

std::shared_ptr<ui::View> CommentGoodsViewController::makeServiceView()
{
    const double W = device::info().screenWidth;
    auto block = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, 213}});
    block->setBackgroundColor(ui::Color::clear());
    auto card = std::make_shared<ui::View>(ui::Rect{{10, 10}, {W - 20, 143}});
    card->setBackgroundColor(ui::Color::white());
    block->addSubview(card);

    // When no owner info is loaded, a default-constructed one fills the card's fields so the block
    // can still be built.
    const auto owner = ownerInfoData ? ownerInfoData : std::make_shared<QOVAGoodsOwnerInfo>();
    auto avatar = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 7}, {40, 40}});
    avatar->uid = owner->userId;
    avatar->userType = owner->userType;
    avatar->setIsBrandAuth(owner->brandAuth);
    avatar->setThumnailImageWithUrl(owner->avatar);
    avatar->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(
        std::static_pointer_cast<CommentGoodsViewController>(shared_from_this()));
    card->addSubview(avatar);
    auto name = label({{60, 15}, {card->width() - 70, 14}}, 12, ui::Color::black());
    name->setText(owner->userName);
    card->addSubview(name);
    // The counts line appears only when both numbers are non-zero. For example, 12 fans and 0
    // likes shows no line.
    if (owner->fansCount != 0 && owner->goodCount != 0) {
        auto counts = label({{60, name->bottom() + 8}, {card->width() - 70, 11}}, 9, kNoteGrey);
        counts->setText(QStringLiteral("粉丝 %1  收到喜欢 %2").arg(owner->fansCount).arg(owner->goodCount));
        card->addSubview(counts);
    }
    auto line1 = std::make_shared<ui::View>(ui::Rect{{0, 53}, {card->width(), hairline()}});
    line1->setBackgroundColor(kHairlineGrey);
    card->addSubview(line1);
    auto caption = label({{10, 53 + 15}, {80, 16}}, 14, ui::Color::black());
    caption->setText(QStringLiteral("服务评分"));
    card->addSubview(caption);
    // The level view is created once and then kept, so the chosen score survives the block being
    // rebuilt on every header request. removeFromSuperview detaches it from the previous card
    // before it is added to the new one.
    if (!reviewLevelView) {
        reviewLevelView = std::make_shared<QOVAReviewLevelView>(ui::Rect{{86, 53 + 12}, {140, 20}});
        reviewLevelView->starScale = 50;
        reviewLevelView->layoutWithTotalScale(50);
    }
    reviewLevelView->removeFromSuperview();
    card->addSubview(reviewLevelView);
    auto line2 = std::make_shared<ui::View>(ui::Rect{{0, 98}, {card->width(), hairline()}});
    line2->setBackgroundColor(kHairlineGrey);
    card->addSubview(line2);
    auto note1 = label({{10, 98 + 10}, {card->width() - 20, 11}}, 9, kNoteGrey);
    note1->setText(QStringLiteral("请对卖家的服务质量做出评价。"));
    card->addSubview(note1);
    auto note2 = label({{10, note1->bottom() + 8}, {card->width() - 20, 11}}, 9, kNoteGrey);
    note2->setText(QStringLiteral("服务态度好，沟通顺畅，请点亮五颗星！"));
    card->addSubview(note2);

    // The card ends at y 153, so the button spans y 163 to 208, which fits inside the 213-high
    // block. Its enabled state follows submitting_, so a block rebuilt during a send stays
    // disabled. The action captures a weak pointer, so the button does not keep the controller
    // alive.
    submitButton = std::make_shared<ui::Button>(ui::Rect{{10, card->bottom() + 10}, {card->width(), 45}});
    submitButton->setBackgroundColor(kPink);
    submitButton->setTitle(QStringLiteral("确认提交"), ui::ControlStates::Normal);
    submitButton->titleLabel()->setFont(ui::Font::boldSystemFont(15));
    submitButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    submitButton->setBackgroundImage(CommonUtils::buttonHighImage(), ui::ControlStates::Highlighted);
    submitButton->setEnabled(!submitting_);
    std::weak_ptr<CommentGoodsViewController> weak = std::static_pointer_cast<CommentGoodsViewController>(shared_from_this());
    submitButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->submission();
    });
    block->addSubview(submitButton);
    return block;
}

void CommentGoodsViewController::submission()
{
    // A press while the reviews are on their way sends nothing again.
    if (submitting_ || !goodsArray)
        return;
    view()->endEditing(true);
    // Lines are checked in row order, and the first failing line is scrolled to the middle with a
    // tip, and nothing is sent. For example, a vote of 2 with a 2-character comment fails, while a
    // vote of 1 with an empty comment passes.
    for (int row = 0; row < goodsArray->size(); ++row) {
        const auto& goods = goodsArray->at(row);
        QString problem;
        if (goods->orderGoodsVote == 0)
            problem = QStringLiteral("请评价所有商品");
        else if (goods->orderGoodsVote != 1 && goods->comment.size() < 5)
            problem = QStringLiteral("中差评不少于5个字哦");
        if (problem.isEmpty())
            continue;
        tableView->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, true);
        CommonUtils::popTipWithMessage(problem);
        return;
    }
    // submitting_ is set and the button disabled before the request starts. Both are cleared in
    // the callback on success and on error alike.
    submitting_ = true;
    if (submitButton)
        submitButton->setEnabled(false);
    waitingView()->startAnimating();
    std::weak_ptr<CommentGoodsViewController> weak = std::static_pointer_cast<CommentGoodsViewController>(shared_from_this());
    // If the service block was never built, the score falls back to 50.
    const int score = reviewLevelView ? reviewLevelView->starScale : 50;
    QOVADotNetAPIManager::commentOrderGoodsWithOrderId(orderId, *goodsArray, score,
                                                       [weak](const QVariantMap&, const DotNetError& error) {
        // If the screen is already gone when the answer arrives, nothing happens.
        auto self = weak.lock();
        if (!self)
            return;
        self->submitting_ = false;
        if (self->submitButton)
            self->submitButton->setEnabled(true);
        self->waitingView()->stopAnimating();
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            return;
        }
        CommonUtils::popTipWithMessage(QStringLiteral("评价成功"));
        // The delegate is told only if it answers CommentOrderDone.
        if (auto d = ui::answering(self->delegate, OrderStateChangeDelegate::Op::CommentOrderDone))
            d->commentOrderDone();
        self->popViewControllerAnimated(true);
    });
}

// Rows ---------------------------------------------------------------------------------

bool CommentGoodsViewController::implements(CommentGoodsCellDelegate::Op op) const
{
    // Only CellDidEndEditing is answered, so cells never call commentDone here.
    // scrollRectToVisitable is required and needs no check.
    return op == CommentGoodsCellDelegate::Op::CellDidEndEditing;
}

void CommentGoodsViewController::scrollRectToVisitable(ui::View& target)
{
    makeRoomForKeyboard(tableView, target);
}

void CommentGoodsViewController::cellDidEndEditing()
{
    giveBackKeyboardRoom(*tableView);
}

void CommentGoodsViewController::touchesBegan(ui::ScrollView&, const ui::TouchSet&, const ui::Event&)
{
    // A touch in the table ends any text editing on the screen.
    view()->endEditing(true);
}

// Table --------------------------------------------------------------------------------

bool CommentGoodsViewController::implements(ui::TableViewDataSource::Op op) const
{
    // Only the section count is announced as optional, and it is always 2.
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

bool CommentGoodsViewController::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    return op == Op::HeightForRow || op == Op::HeightForHeader || op == Op::ViewForHeader;
}

int CommentGoodsViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Section 1 never has rows; it shows only its header.
    return section == 0 && goodsArray ? int(goodsArray->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> CommentGoodsViewController::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    // The delegate is set only when a cell is created, and reused cells keep the one they already
    // have.
    auto cell = std::dynamic_pointer_cast<CommentGoodsCell>(table.dequeueReusableCellWithIdentifier(CommentGoodsCell::kReuseIdentifier));
    if (!cell) {
        cell = CommentGoodsCell::create();
        cell->delegate = std::static_pointer_cast<CommentGoodsCellDelegate>(
            std::static_pointer_cast<CommentGoodsViewController>(shared_from_this()));
    }
    // QList::value gives null for a row outside the list, and the cell is then laid out with null.
    cell->layoutCellWithOrderGoodsData(goodsArray ? goodsArray->value(path.row) : nullptr, orderState);
    return cell;
}

double CommentGoodsViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    return CommentGoodsCell::heightForCell();
}

double CommentGoodsViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    // 213 is the height of the block that makeServiceView builds.
    return section == 1 && showsServiceBlock() ? 213 : 0;
}

std::shared_ptr<ui::View> CommentGoodsViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    // A new block is built on every request, and only reviewLevelView carries over between builds.
    return section == 1 && showsServiceBlock() ? makeServiceView() : nullptr;
}
