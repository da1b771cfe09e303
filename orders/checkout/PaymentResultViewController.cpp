/*
 * Shows an order's payment result above a paged list of recommended goods, rebuilding the top
 * block whenever the result changes. A failed or still-unknown payment starts as Checking, which
 * polls the service once a second until it answers paid or the tries run out, while three pink
 * dots cycle under a waiting picture. The first final answer rebuilds the block, reloads the list,
 * loads page one of recommendations and tells checkEnded once. Buttons and timers hold the
 * controller weakly, so nothing runs after it is gone.
 */
#include "orders/checkout/PaymentResultViewController.h"

#include "orders/OrderStyle.h"
#include "orders/checkout/LeaveCheckout.h"
#include "orders/checkout/PaymentViewController.h"

#include "goods/detail/GoodsDetailViewController.h"
#include "goods/lists/GoodsCollectionCell.h"

#include "api/QOVADotNetAPIManager.h"
#include "app/QOVAAppLinkManager.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/navigation_controller.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/views/gesture.h"

namespace {

using namespace orderstyle;



} // namespace

PaymentResultViewController::PaymentResultViewController(const QString& id, int payResultType)
    : orderId(id)
    , resultType_(payResultType)
{
    // A kit's cancel or failure proves nothing about the money: the service
    // is asked once before the failure shows.
    if (resultType_ == Failed) {
        confirmingFailure_ = true;
        resultType_ = Checking;
    }
    // Recommendations are paged kPageSize at a time through paging(), which calls requestPage for
    // each page it needs.
    PagedList::Rules rules;
    rules.pageSize = kPageSize;
    // A page is listed whole, as the service sends it.
    rules.keepsRepeats = true;
    paging().setRules(rules);
}

void PaymentResultViewController::viewDidLoad()
{
    QOVACollectionViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white(239.0 / 255));
    if (auto bar = naviBarView.lock())
        bar->setTitle(QStringLiteral("支付结果"));
    if (auto list = collectionView.lock())
        mainScrollView = list;
    buildResultBlock();
    // While checking, the list is reloaded to show only the waiting block; recommendations wait
    // for the check's end. A kit's failure gets one confirming ask, any other check up to kChecks.
    if (resultType_ == Checking) {
        if (auto list = collectionView.lock())
            list->reloadData();
        getOrderPayResultWithRetryCount(confirmingFailure_ ? 1 : kChecks);
    } else {
        refreshData();
    }
}

void PaymentResultViewController::buildResultBlock()
{
    const double W = device::info().screenWidth;
    // Sizes scale from a 320-point screen unless the app has set its own ratio.
    const double ratio = QOVAGlobalInstance::sharedInstance()->adaptiveRatio > 0
        ? QOVAGlobalInstance::sharedInstance()->adaptiveRatio
        : W / 320;
    auto list = collectionView.lock();
    if (!list)
        return;
    // The old block goes with its animation.
    list->setHeaderView(nullptr);
    resultHeaderView.reset();
    animationView.reset();
    // The block keeps the picture's 1242:927 proportions: a 375-point screen gives about 280
    // points, and the header adds 40 for the title row under it.
    const double pictureHeight = W * 927 / 1242;
    resultHeaderView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, pictureHeight + 40}});
    resultHeaderView->setBackgroundColor(ui::Color::clear());
    auto block = std::make_shared<ui::View>(ui::Rect{{0, 0}, {W, pictureHeight}});
    block->setBackgroundColor(ui::Color::white());
    resultHeaderView->addSubview(block);
    // The result picture above the buttons.
    pictureView = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {W, 170 * ratio - 8}});
    pictureView->setContentMode(ui::ContentMode::ScaleAspectFit);
    block->addSubview(pictureView);

    auto titleRow = std::make_shared<ui::View>(ui::Rect{{0, pictureHeight + 15}, {W, 20}});
    titleLabel = std::make_shared<ui::Label>(ui::Rect{{W / 2 - 55, 0}, {110, 20}});
    titleLabel->setFont(ui::Font::systemFont(15));
    titleLabel->setTextColor(ui::Color::white(102.0 / 255));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleRow->addSubview(titleLabel);
    // Two hairlines flank the 110-point title, each from 10 points in from the screen edge up to
    // the label.
    for (const ui::Rect& r : {ui::Rect{{10, 10}, {W / 2 - 55 - 10, hairline()}},
                              ui::Rect{{W / 2 + 55, 10}, {W / 2 - 55 - 10, hairline()}}}) {
        auto line = std::make_shared<ui::View>(r);
        line->setBackgroundColor(ui::Color::white(102.0 / 255));
        titleRow->addSubview(line);
    }
    resultHeaderView->addSubview(titleRow);

    // Buttons from an earlier build are dropped; only the paid and failed results make them again.
    leftButton.reset();
    rightButton.reset();
    auto self = std::static_pointer_cast<PaymentResultViewController>(shared_from_this());
    std::weak_ptr<PaymentResultViewController> weak = self;
    auto button = [&](double x, const QString& picture, void (PaymentResultViewController::*action)()) {
        auto b = std::make_shared<ui::Button>(ui::Rect{{x, 170 * ratio}, {107, 43}});
        if (!picture.isEmpty())
            b->setImage(ui::Image::named(picture), ui::ControlStates::Normal);
        // The action holds the controller weakly, so a press after the screen is gone does
        // nothing.
        b->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto s = weak.lock())
                ((*s).*action)();
        });
        block->addSubview(b);
        return b;
    };
    switch (resultType_) {
    case Checking:
        pictureView->setImage(ui::Image::named(QStringLiteral("payTipWating.png")));
        titleRow->setHidden(true);
        // No recommendations load while checking, so the load-more cell is hidden until the result
        // is known.
        loadMoreCell()->setHidden(true);
        // Three 4-point dots, 7 points apart and tagged 100 to 102 for animationWithDirection,
        // which starts a second later.
        animationView = std::make_shared<ui::View>(ui::Rect{{W / 2 - 9.5, 210}, {19, 5}});
        for (int i = 0; i < 3; ++i) {
            auto dot = std::make_shared<ui::View>(ui::Rect{{7.0 * i, 0.5}, {4, 4}});
            dot->setBackgroundColor(kPink);
            dot->setTag(100 + i);
            animationView->addSubview(dot);
        }
        resultHeaderView->addSubview(animationView);
        base::after(1, [weak] {
            if (auto s = weak.lock())
                s->animationWithDirection(13);
        });
        break;
    case Paid:
    case PaidByFriend:
        pictureView->setImage(ui::Image::named(resultType_ == Paid ? QStringLiteral("payTipSuccess.png")
                                                                   : QStringLiteral("payTipWeChatAgentSuccess.png")));
        titleLabel->setText(QStringLiteral("大家正在买"));
        leftButton = button(32, QStringLiteral("shopingContinue@3x.png"), &PaymentResultViewController::goOnShoppingPressed);
        rightButton = button(W - 32 - 107, QStringLiteral("viewOrders@3x.png"), &PaymentResultViewController::viewOrdersPressed);
        break;
    default:
        pictureView->setImage(ui::Image::named(QStringLiteral("payTipFail.png")));
        titleLabel->setText(QStringLiteral("你可能感兴趣"));
        // A failed payment has one button, centred: the 107-point button starts at half the screen
        // less 53.
        leftButton = button(W / 2 - 53, QStringLiteral("payAgain@3x.png"), &PaymentResultViewController::payAgainPressed);
        break;
    }
    if (resultType_ != Checking)
        loadMoreCell()->setHidden(false);
    list->setHeaderView(resultHeaderView);
}

void PaymentResultViewController::animationWithDirection(int direction)
{
    if (!animationView)
        return;
    // Dot 100 always shows; 13 shows two dots, 32 one and any other value all three, so the cycle
    // 13, 32, 21 draws two, one, then three dots.
    for (const auto& dot : animationView->subviews()) {
        if (dot->tag() == 100)
            dot->setHidden(false);
        else if (dot->tag() == 101)
            dot->setHidden(direction == 32);
        else if (dot->tag() == 102)
            dot->setHidden(direction == 32 || direction == 13);
    }
    // Each step schedules the next a second later; the chain ends only when the controller or the
    // animation view is gone.
    const int next = direction == 13 ? 32 : direction == 32 ? 21 : 13;
    std::weak_ptr<PaymentResultViewController> weak =
        std::static_pointer_cast<PaymentResultViewController>(shared_from_this());
    base::after(1, [weak, next] {
        if (auto s = weak.lock())
            s->animationWithDirection(next);
    });
}

void PaymentResultViewController::getOrderPayResultWithRetryCount(int count)
{
    // Tries used up without a paid answer: the result becomes Failed.
    if (count < 1) {
        getOrderPayResultFinishWithResultType(Failed);
        return;
    }
    ++checksSent_;
    std::weak_ptr<PaymentResultViewController> weak =
        std::static_pointer_cast<PaymentResultViewController>(shared_from_this());
    // Each ask holds only a weak reference, so a closed screen stops both the answer and any
    // retry.
    QOVADotNetAPIManager::getOrderPayResultWithOrderId(orderId, [weak, count](bool paid, const DotNetError& error) {
        auto self = weak.lock();
        if (!self)
            return;
        // Only a paid answer without error ends the check early; with count 3, three unpaid
        // answers lead to a fourth call with 0 and so to Failed.
        if (!error && paid) {
            self->getOrderPayResultFinishWithResultType(Paid);
            return;
        }
        // Not paid (yet), or no answer: asked again a second later; errors
        // are not shown.
        base::after(1, [weak, count] {
            if (auto s = weak.lock())
                s->getOrderPayResultWithRetryCount(count - 1);
        });
    });
}

void PaymentResultViewController::getOrderPayResultFinishWithResultType(int type)
{
    // Only the first ending while checking counts; any later answer is ignored.
    if (resultType_ != Checking)
        return;
    resultType_ = type;
    confirmingFailure_ = false;
    buildResultBlock();
    if (auto list = collectionView.lock())
        list->reloadData();
    refreshData();
    // The callback is moved out and cleared before it runs, so it is told at most once, with
    // whether the order was paid.
    if (auto told = std::move(checkEnded)) {
        checkEnded = nullptr;
        told(orderId, type == Paid);
    }
}

// Recommendations ----------------------------------------------------------------------

void PaymentResultViewController::requestPage(const PagedList::Ask& ask)
{
    // No pull reloads while the payment is checked; its end loads page 1.
    if (resultType_ == Checking && ask.refresh) {
        paging().failed(ask);
        return;
    }
    std::weak_ptr<PaymentResultViewController> weak =
        std::static_pointer_cast<PaymentResultViewController>(shared_from_this());
    // Only the buyer's own payment asks for kind 1; a friend's payment and a failure both ask for
    // 0.
    QOVADotNetAPIManager::getOrderRecommendGoodsListWithOrderId(
        orderId, resultType_ == Paid ? 1 : 0, ask.page, ask.pageSize,
        [weak, ask](const QList<std::shared_ptr<QOVAGoodsInfoData>>& goods, const std::optional<net::Error>& error) {
            auto self = weak.lock();
            if (!self)
                return;
            // On error the page is marked failed and the message shown two seconds later, if the
            // screen still exists.
            if (error) {
                const QString message = error->message;
                base::after(2, [weak, ask, message] {
                    if (auto s = weak.lock()) {
                        s->paging().failed(ask);
                        CommonUtils::popTipWithMessage(message);
                    }
                });
                return;
            }
            self->paging().loaded(ask, goods);
        });
}

std::shared_ptr<ui::View> PaymentResultViewController::cellForRowAtIndex(WFCollectionView& view, int index)
{
    auto cell = view.dequeueReusableViewForClass<GoodsCollectionCell>();
    // A new cell is styled and given its delegate once; reused cells keep both.
    if (!cell) {
        cell = GoodsCollectionCell::initWithColumnWidth(int(view.colWidth()));
        cell->layoutAsPaymentResultShow();
        cell->delegate = std::static_pointer_cast<QOVASelectGoodsDelegate>(
            std::static_pointer_cast<PaymentResultViewController>(shared_from_this()));
    }
    // An index past the list gives QList's default value, a null goods pointer.
    cell->fillCellWithObject(view, dataSource()->listArray().value(index), index);
    return cell;
}

double PaymentResultViewController::heightForRowAtIndex(WFCollectionView& view, int)
{
    // A square picture plus 22 points of text: a 170-point column gives 192.
    return view.colWidth() + 22;
}

void PaymentResultViewController::selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods)
{
    if (!goods)
        return;
    auto pager = std::make_shared<GoodsDetailViewController>();
    pager->setGoodsInfoData(goods);
    pager->setGoodsId(goods->goodsId);
    // The detail gets the whole list so it can page through the other recommended goods and scroll
    // this list along.
    pager->setGoodsInfoDataArray(dataSource());
    if (auto list = collectionView.lock())
        pager->slideDelegate = std::static_pointer_cast<QOVAScrollPositionDelegate>(list);
    pushViewController(pager, true);
}

void PaymentResultViewController::goOnShoppingPressed()
{
    // The checkout screens are left for more shopping.
    leaveCheckout(navigationController(), true);
}

void PaymentResultViewController::viewOrdersPressed()
{
    // The checkout is left first and the order then opened.
    leaveCheckout(navigationController(), false);
    QOVAAppLinkManager::sharedManager().goOrderViewWithOrderId(orderId, false);
}

void PaymentResultViewController::payAgainPressed()
{
    // Going back returns to the payment screen to try again.
    popViewControllerAnimated(true);
}

void PaymentResultViewController::naviBarLeftPressed(ui::Button&)
{
    // After a payment, back leaves the checkout like continuing to shop; otherwise it goes back a
    // screen.
    if (resultType_ == Paid || resultType_ == PaidByFriend)
        goOnShoppingPressed();
    else
        popViewControllerAnimated(true);
}
