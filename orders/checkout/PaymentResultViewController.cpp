#include "orders/checkout/PaymentResultViewController.h"

#include "orders/OrderStyle.h"
#include "orders/checkout/LeaveCheckout.h"
#include "orders/checkout/PaymentViewController.h"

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
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsInfoData.h"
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
}

void PaymentResultViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    view()->setBackgroundColor(ui::Color::white(239.0 / 255));
    auto bar = NaviBarView::create(1, 0);
    bar->setTitle(QStringLiteral("支付结果"));
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(
        std::static_pointer_cast<PaymentResultViewController>(shared_from_this()));
    scrollView = std::make_shared<TouchAbleScrollView>(ui::Rect{{0, 64}, {W, device::info().screenHeight - 64}});
    scrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(
        std::static_pointer_cast<PaymentResultViewController>(shared_from_this())));
    view()->addSubview(scrollView);
    view()->addSubview(bar);
    footerLabel = label({{0, 0}, {W, 40}}, 13, ui::Color::white(0.6));
    footerLabel->setTextAlignment(ui::TextAlignment::Center);
    footerLabel->setText(QStringLiteral("加载更多"));
    scrollView->addSubview(footerLabel);
    buildResultBlock();
    if (resultType_ == Checking)
        getOrderPayResultWithRetryCount(confirmingFailure_ ? 1 : kChecks);
    else
        refreshData();
}

void PaymentResultViewController::buildResultBlock()
{
    const double W = device::info().screenWidth;
    const double ratio = QOVAGlobalInstance::sharedInstance()->adaptiveRatio > 0
        ? QOVAGlobalInstance::sharedInstance()->adaptiveRatio
        : W / 320;
    if (resultHeaderView)
        resultHeaderView->removeFromSuperview();
    animationView.reset();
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
    for (const ui::Rect& r : {ui::Rect{{10, 10}, {W / 2 - 55 - 10, hairline()}},
                              ui::Rect{{W / 2 + 55, 10}, {W / 2 - 55 - 10, hairline()}}}) {
        auto line = std::make_shared<ui::View>(r);
        line->setBackgroundColor(ui::Color::white(102.0 / 255));
        titleRow->addSubview(line);
    }
    resultHeaderView->addSubview(titleRow);

    leftButton.reset();
    rightButton.reset();
    auto self = std::static_pointer_cast<PaymentResultViewController>(shared_from_this());
    std::weak_ptr<PaymentResultViewController> weak = self;
    auto button = [&](double x, const QString& picture, void (PaymentResultViewController::*action)()) {
        auto b = std::make_shared<ui::Button>(ui::Rect{{x, 170 * ratio}, {107, 43}});
        if (!picture.isEmpty())
            b->setImage(ui::Image::named(picture), ui::ControlStates::Normal);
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
        footerLabel->setHidden(true);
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
        leftButton = button(32, QStringLiteral("shopingContinue.png"), &PaymentResultViewController::goOnShoppingPressed);
        rightButton = button(W - 32 - 107, QString(), &PaymentResultViewController::viewOrdersPressed);
        rightButton->setTitle(QStringLiteral("查看订单"), ui::ControlStates::Normal);
        rightButton->setTitleColor(ui::Color::white(0.4), ui::ControlStates::Normal);
        rightButton->titleLabel()->setFont(ui::Font::systemFont(15));
        rightButton->layer().setCornerRadius(21.5);
        rightButton->layer().setBorderWidth(1);
        rightButton->layer().setBorderColor(ui::Color::white(0.6));
        break;
    default:
        pictureView->setImage(ui::Image::named(QStringLiteral("payTipFail.png")));
        titleLabel->setText(QStringLiteral("你可能感兴趣"));
        leftButton = button(W / 2 - 53, QStringLiteral("payAgain.png"), &PaymentResultViewController::payAgainPressed);
        break;
    }
    if (resultType_ != Checking)
        footerLabel->setHidden(false);
    scrollView->addSubview(resultHeaderView);
    layoutGoods();
}

void PaymentResultViewController::animationWithDirection(int direction)
{
    if (!animationView)
        return;
    for (const auto& dot : animationView->subviews()) {
        if (dot->tag() == 100)
            dot->setHidden(false);
        else if (dot->tag() == 101)
            dot->setHidden(direction == 32);
        else if (dot->tag() == 102)
            dot->setHidden(direction == 32 || direction == 13);
    }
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
    if (count < 1) {
        getOrderPayResultFinishWithResultType(Failed);
        return;
    }
    ++checksSent_;
    std::weak_ptr<PaymentResultViewController> weak =
        std::static_pointer_cast<PaymentResultViewController>(shared_from_this());
    QOVADotNetAPIManager::getOrderPayResultWithOrderId(orderId, [weak, count](bool paid, const DotNetError& error) {
        auto self = weak.lock();
        if (!self)
            return;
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
    if (resultType_ != Checking)
        return;
    resultType_ = type;
    confirmingFailure_ = false;
    buildResultBlock();
    refreshData();
    if (auto told = std::move(checkEnded)) {
        checkEnded = nullptr;
        told(orderId, type == Paid);
    }
}

// Recommendations ----------------------------------------------------------------------

void PaymentResultViewController::refreshData()
{
    if (resultType_ == Checking || isLoading)
        return;
    loadDataWithPage(1);
}

void PaymentResultViewController::loadDataWithPage(int wanted)
{
    isLoading = true;
    std::weak_ptr<PaymentResultViewController> weak =
        std::static_pointer_cast<PaymentResultViewController>(shared_from_this());
    QOVADotNetAPIManager::getOrderRecommendGoodsListWithOrderId(
        orderId, resultType_ == Paid ? 1 : 0, wanted, kPageSize,
        [weak, wanted](const QList<std::shared_ptr<QOVAGoodsInfoData>>& goods, const std::optional<net::Error>& error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (error) {
                const QString message = error->message;
                base::after(2, [weak, message] {
                    if (auto s = weak.lock()) {
                        s->isLoading = false;
                        CommonUtils::popTipWithMessage(message);
                    }
                });
                return;
            }
            self->getGoodsSuccess(wanted, goods);
        });
}

void PaymentResultViewController::getGoodsSuccess(int loaded, const QList<std::shared_ptr<QOVAGoodsInfoData>>& goods)
{
    page = loaded;
    noMoreData = goods.isEmpty();
    if (loaded == 1)
        recommendedGoods.clear();
    for (const auto& g : goods)
        if (g)
            recommendedGoods << g;
    isLoading = false;
    footerLabel->setText(noMoreData ? QStringLiteral("没有更多数据啦~") : QStringLiteral("加载更多"));
    layoutGoods();
}

void PaymentResultViewController::layoutGoods()
{
    if (!scrollView || !resultHeaderView)
        return;
    const double W = device::info().screenWidth;
    const auto children = scrollView->subviews(); // a copy: removing changes the list
    for (const auto& child : children)
        if (child->tag() >= 1000)
            child->removeFromSuperview();
    // Two columns of square pictures with the name and the pink price.
    const double gap = 7, column = (W - 3 * gap) / 2, height = column + 22 + 36;
    const double top = resultHeaderView->bottom() + 10;
    std::weak_ptr<PaymentResultViewController> weak =
        std::static_pointer_cast<PaymentResultViewController>(shared_from_this());
    for (int i = 0; i < recommendedGoods.size(); ++i) {
        const auto& goods = recommendedGoods.at(i);
        auto tile = std::make_shared<ui::View>(ui::Rect{{gap + (column + gap) * (i % 2), top + (height + gap) * (i / 2)}, {column, height}});
        tile->setTag(1000 + i);
        tile->setBackgroundColor(ui::Color::white());
        auto picture = std::make_shared<QOVAGoodsImageView>(ui::Rect{{7, 7}, {column - 14, column - 14}});
        picture->setWebImageWithURL(CommonUtils::thumbnailUrlString(goods->picUrl));
        tile->addSubview(picture);
        auto name = label({{10, column - 2}, {column - 20, 18}}, 12, ui::Color::white(0.3));
        name->setText(goods->name);
        tile->addSubview(name);
        auto price = label({{10, column + 18}, {column - 20, 18}}, 13, kPink);
        price->setText(QString::asprintf("￥%.2f", double(goods->price)));
        tile->addSubview(price);
        tile->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, i](ui::GestureRecognizer&) {
            if (auto s = weak.lock())
                s->selectGoodsAtIndex(i);
        }));
        scrollView->addSubview(tile);
    }
    const int rows = int(recommendedGoods.size() + 1) / 2;
    footerLabel->setTop(top + (height + gap) * rows);
    scrollView->setContentSize({W, std::max(footerLabel->bottom() + 10, scrollView->height() + 1)});
}

void PaymentResultViewController::selectGoodsAtIndex(int index)
{
    auto goods = recommendedGoods.value(index);
    if (!goods)
        return;
    if (auto detail = screens::directory().goods.goodsDetail(goods->goodsId))
        pushViewController(detail, true);
}

void PaymentResultViewController::scrollViewDidScroll(ui::ScrollView& view)
{
    // Near the end: the next page.
    if (resultType_ == Checking || isLoading || noMoreData || recommendedGoods.isEmpty())
        return;
    if (view.contentOffset().y + view.height() >= view.contentSize().height - 30)
        loadDataWithPage(page + 1);
}

void PaymentResultViewController::goOnShoppingPressed()
{
    leaveCheckout(navigationController(), true);
}

void PaymentResultViewController::viewOrdersPressed()
{
    leaveCheckout(navigationController(), false);
    QOVAAppLinkManager::sharedManager().goOrderViewWithOrderId(orderId, false);
}

void PaymentResultViewController::payAgainPressed()
{
    popViewControllerAnimated(true);
}

void PaymentResultViewController::naviBarLeftPressed(ui::Button&)
{
    if (resultType_ == Paid || resultType_ == PaidByFriend)
        goOnShoppingPressed();
    else
        popViewControllerAnimated(true);
}
