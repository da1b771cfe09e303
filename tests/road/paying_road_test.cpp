// Money on the app's own checkout against the demo shop and its payment
// sandbox: a failed payment paid again with another kind stays one order,
// two presses of the pay button make one order and one payment, and a
// preview after paying keeps the order's id.

#include "tests/road/road_support.h"

#include "orders/checkout/PaymentResultViewController.h"
#include "orders/checkout/PaymentTypeView.h"
#include "orders/checkout/PaymentViewController.h"
#include "orders/order/MyOrdersViewController.h"
#include "orders/order/OrderCell.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAOrderData.h"
#include "platform/device/social_kits.h"
#include "platform/net/http_client.h"
#include "tests/support/qt_printers.h"
#include "ui/TouchAbleTableView.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using device::PaymentOutcome;

class PayingRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        signInWithAddress();
    }

    // Checkout of `count` pieces of an SKU in stock, shown with its
    // preview; `stock`: the SKU's stock is set to it first; `reach`: enough
    // pieces for that many yuan at the lowest price the SKU can have.
    // The SKU the checkout takes: its goods, id, the lowest price it can
    // have and its shop.
    QSqlQuery skuInStock()
    {
        QSqlQuery sku = shop.store().run(QStringLiteral(
            "SELECT s.goods_id, s.id, MIN(g.price, g.original_price / 2), g.shop_id FROM skus s JOIN goods g ON g.id = s.goods_id WHERE s.stock >= 2 AND g.on_shelf = 1 "
            "AND g.presale = 0 AND g.sale_start <= ? ORDER BY s.goods_id LIMIT 1"),
                                         {qint64(base::now())});
        EXPECT_TRUE(sku.next()) << "nothing in stock";
        return sku;
    }
    std::shared_ptr<PaymentViewController> openCheckout(int stock = 0, int count = 2, int reach = 0)
    {
        QSqlQuery sku = skuInStock();
        skuId = sku.value(1).toLongLong();
        if (stock > 0)
            shop.store().write([&] { return shop.store().run(QStringLiteral("UPDATE skus SET stock = ? WHERE id = ?"), {stock, skuId}).isActive(); });
        auto line = std::make_shared<OrderGoodsData>();
        line->goodsId = sku.value(0).toString();
        line->skuId = sku.value(1).toLongLong();
        line->count = reach > 0 ? int(reach * 100 / sku.value(2).toDouble()) + 1 : count;
        show(std::make_shared<QOVAViewController>());
        auto checkout = std::dynamic_pointer_cast<PaymentViewController>(screens::directory().orders.checkoutGoods({line}, 1));
        nav->pushViewController(checkout, false);
        settle();
        EXPECT_TRUE(checkout->orderData && checkout->orderData->addressData) << "no preview with the address";
        return checkout;
    }
    // The checkout can still pay: its kinds shown and its pay button there.
    static bool canPay(const PaymentViewController& checkout)
    {
        return checkout.paymentView && checkout.paymentView->window() && checkout.payButton && !checkout.payButton->isHidden()
            && checkout.bottomView && !checkout.bottomView->isHidden();
    }
    int orders() { return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt(); }
    int status(const QString& orderId)
    {
        return shop.store().value(QStringLiteral("SELECT status FROM orders WHERE id = ?"), {orderId}).toInt();
    }
    int paidPayments()
    {
        return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM sandbox_payments WHERE state = 'paid'")).toInt();
    }
    qint64 skuId = 0;
    int payments(const QString& orderId)
    {
        return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM sandbox_payments WHERE order_id = ?"), {orderId}).toInt();
    }
};

TEST_F(PayingRoadTest, AFailedPaymentPaidAgainWithAnotherKindIsOneOrderAndAPreviewKeepsItsId)
{
    auto checkout = openCheckout();
    ASSERT_TRUE(checkout && checkout->orderData);
    EXPECT_TRUE(checkout->orderData->orderId.isEmpty());
    const float price = checkout->orderData->price;

    // The wallet fails: the service, asked once, says unpaid.
    device::WalletKit::shared().setOutcome(PaymentOutcome::Fail);
    choose(*checkout, PaymentViewController::Wallet);
    tap(*checkout->payButton);
    advance(device::kPaymentAnswerDelay + 0.1);
    settle();
    auto result = topAs<PaymentResultViewController>();
    ASSERT_TRUE(result) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Failed);
    const QString orderId = checkout->paying.orderId();
    ASSERT_FALSE(orderId.isEmpty());
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(payments(orderId), 1);
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT status FROM orders WHERE id = ?"), {orderId}).toInt(), 1) << "unpaid";

    // "重新支付": back to checkout, which keeps the order; a new preview says so.
    ASSERT_TRUE(result->leftButton);
    tap(*result->leftButton);
    ASSERT_EQ(top(), checkout);
    const int previewsBefore = sentCount("order.preview");
    choose(*checkout, PaymentViewController::BankCard);
    EXPECT_GT(sentCount("order.preview"), previewsBefore) << "a change of kind asks a new preview";
    EXPECT_EQ(checkout->orderData->orderId, orderId) << "the preview after paying keeps the order id";
    EXPECT_FLOAT_EQ(checkout->orderData->price, price);

    // The bank card pays the same order.
    device::BankCardPaymentPlugin::shared().setOutcome(PaymentOutcome::Success);
    tap(*checkout->payButton);
    advance(device::kPaymentAnswerDelay + 0.1);
    settle();
    result = topAs<PaymentResultViewController>();
    ASSERT_TRUE(result) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Paid);
    EXPECT_EQ(checkout->paying.orderId(), orderId);
    EXPECT_EQ(sentCount("order.pay"), 2);
    EXPECT_EQ(orders(), 1) << "paying again placed no second order";
    EXPECT_EQ(payments(orderId), 2);
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT status FROM orders WHERE id = ?"), {orderId}).toInt(), 2) << "paid";
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT payment_type FROM orders WHERE id = ?"), {orderId}).toInt(),
              PaymentViewController::BankCard);
}

TEST_F(PayingRoadTest, TwoPressesOfPayMakeOneOrderAndOnePayment)
{
    auto checkout = openCheckout();
    ASSERT_TRUE(checkout && checkout->orderData);
    device::WalletKit::shared().setOutcome(PaymentOutcome::Held);
    choose(*checkout, PaymentViewController::Wallet);
    // The second press comes while the first request runs, the third while the wallet is out.
    ui::TouchSimulator(window).tap(*checkout->payButton);
    ui::TouchSimulator(window).tap(*checkout->payButton);
    settle();
    ui::TouchSimulator(window).tap(*checkout->payButton);
    settle();
    EXPECT_EQ(sentCount("order.pay"), 1);
    ASSERT_EQ(device::WalletKit::shared().payments().size(), 1);
    const QString orderId = checkout->paying.orderId();
    ASSERT_FALSE(orderId.isEmpty());
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(payments(orderId), 1);

    device::WalletKit::shared().releaseHeld(PaymentOutcome::Success);
    settle();
    auto result = topAs<PaymentResultViewController>();
    ASSERT_TRUE(result) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Paid);
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(payments(orderId), 1);
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT status FROM orders WHERE id = ?"), {orderId}).toInt(), 2) << "paid";
}

} // namespace

namespace {

TEST_F(PayingRoadTest, ACancelledPaymentOfTheWholeStockStaysPayableWithAnotherKind)
{
    // Two of the last three pieces: the order holds them once placed.
    auto checkout = openCheckout(3);
    ASSERT_TRUE(checkout && checkout->orderData);
    device::WalletKit::shared().setOutcome(PaymentOutcome::Cancel);
    auto result = pay(*checkout, PaymentViewController::Wallet);
    ASSERT_TRUE(result) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Failed);
    const QString orderId = checkout->paying.orderId();
    ASSERT_FALSE(orderId.isEmpty());

    // "重新支付", then the messaging app's payment, which is not installed here.
    device::MessagingAppKit::shared().setApp(device::OutsideApp{});
    ASSERT_TRUE(result->leftButton);
    tap(*result->leftButton);
    ASSERT_EQ(top(), checkout);
    choose(*checkout, PaymentViewController::MessagingApp);
    EXPECT_TRUE(canPay(*checkout)) << "the order's own pieces do not count against it";
    tap(*checkout->payButton);
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("您没有安装微信"))) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(top(), checkout);

    // Another kind pays the same order once.
    device::BankCardPaymentPlugin::shared().setOutcome(PaymentOutcome::Success);
    result = pay(*checkout, PaymentViewController::BankCard);
    ASSERT_TRUE(result) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Paid);
    EXPECT_EQ(checkout->paying.orderId(), orderId);
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(paidPayments(), 1);
    EXPECT_EQ(status(orderId), 2);
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT stock FROM skus WHERE id = ?"), {skuId}).toInt(), 1);
}

TEST_F(PayingRoadTest, AnUnpaidOrderIsPaidLaterFromMyOrders)
{
    auto checkout = openCheckout(2);
    ASSERT_TRUE(checkout && checkout->orderData);
    device::WalletKit::shared().setOutcome(PaymentOutcome::Fail);
    ASSERT_TRUE(pay(*checkout, PaymentViewController::Wallet));
    const QString orderId = checkout->paying.orderId();
    ASSERT_FALSE(orderId.isEmpty());
    nav->popToRootViewControllerAnimated(false);
    checkout.reset();
    settle();

    // "待付款" lists it with "去结算  ", which opens its checkout.
    auto list = std::dynamic_pointer_cast<MyOrdersViewController>(screens::directory().orders.myOrders());
    ASSERT_TRUE(list);
    nav->pushViewController(list, false);
    settle();
    for (const auto& button : list->tabs().switchButtons)
        if (button->titleForState(ui::ControlStates::Normal) == QStringLiteral("待付款"))
            tap(*button);
    ASSERT_EQ(list->orders().size(), 1);
    EXPECT_EQ(list->orders()[0]->orderId, orderId);
    auto table = list->tableView.lock();
    ASSERT_TRUE(table);
    auto row = std::dynamic_pointer_cast<OrderCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    auto settleButton = row->orderStateView->redButton;
    ASSERT_FALSE(settleButton->isHidden()) << "the order's own pieces do not make it over stock";
    EXPECT_EQ(settleButton->titleForState(ui::ControlStates::Normal), QStringLiteral("去结算  "));
    tap(*settleButton);
    auto again = topAs<PaymentViewController>();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pageId, MyOrdersViewController::kPageId);
    ASSERT_TRUE(again->orderData);
    EXPECT_EQ(again->orderData->orderId, orderId);
    EXPECT_TRUE(canPay(*again));

    device::BankCardPaymentPlugin::shared().setOutcome(PaymentOutcome::Success);
    auto result = pay(*again, PaymentViewController::BankCard);
    ASSERT_TRUE(result) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Paid);
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(status(orderId), 2);
    EXPECT_EQ(paidPayments(), 1);
}

TEST_F(PayingRoadTest, NoCouponChosenIsTheTotalCharged)
{
    // Enough pieces for the platform's coupon.
    auto checkout = openCheckout(5000, 0, 300);
    ASSERT_TRUE(checkout && checkout->orderData && checkout->orderData->orderCoupon);
    auto chosen = checkout->orderData->orderCoupon->selectedCouponData.lock();
    ASSERT_TRUE(chosen);
    ASSERT_NE(chosen->couponId, 1) << "the best coupon is taken first";
    const float withCoupon = checkout->orderData->price;

    // "不使用优惠券", as the chooser stores it.
    checkout->orderData->orderCoupon->selectedCouponData = checkout->orderData->orderCoupon->couponArray.first();
    checkout->selectCouponDoneWithCouponChanged(true);
    settle();
    ASSERT_TRUE(checkout->orderData && checkout->orderData->orderCoupon);
    EXPECT_EQ(checkout->orderData->orderCoupon->selectedCouponData.lock()->couponId, 1);
    const float withoutCoupon = checkout->orderData->price;
    EXPECT_NEAR(withoutCoupon - withCoupon, chosen->favorablePrice, 0.01);
    EXPECT_EQ(checkout->priceLabel->text(), QString::asprintf("￥%.02f", double(withoutCoupon)));

    auto result = pay(*checkout, PaymentViewController::Wallet);
    ASSERT_TRUE(result) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Paid);
    const QString orderId = checkout->paying.orderId();
    EXPECT_NEAR(shop.store().value(QStringLiteral("SELECT amount_fen FROM sandbox_payments WHERE order_id = ? AND state = 'paid'"),
                                   {orderId}).toLongLong() / 100.0,
                withoutCoupon, 0.01)
        << "the sandbox charged the total shown";
}

TEST_F(PayingRoadTest, AnOrderPricedAgainIsSettledOnlyByItsNewPaymentAndItsCouponIsUsedOnce)
{
    // A coupon of the goods' shop the buyer won at the shake: 15 yuan off
    // whatever the spend (a prize the account may hold beside its other
    // coupons: one of a kind it already holds would be dropped when freed).
    const qint64 couponId = demo::kFirstHeldCouponId + 7;
    const qint64 now = qint64(base::now());
    const qint64 shopId = skuInStock().value(3).toLongLong();
    ASSERT_TRUE(shop.store().write([&] {
        return shop.store()
            .run(QStringLiteral("INSERT INTO user_coupons (id, user_id, shop_id, definition_id, reach, off, starts, ends, claimed) "
                                "VALUES (?, ?, ?, ?, 0, 1500, ?, ?, ?)"),
                 {couponId, QOVAAccountStore::defaultStore()->userInfo()->userId, shopId, demo::kShakePrizeDefinitionBase + 1, now - 60,
                  now + 86400 * 7, now - 60})
            .isActive();
    }));
    auto checkout = openCheckout();
    ASSERT_TRUE(checkout && checkout->orderData && !checkout->orderData->orderGroupArray.isEmpty());
    auto couponOrder = [&] {
        return shop.store().value(QStringLiteral("SELECT order_id FROM user_coupons WHERE id = ?"), {couponId}).toString();
    };
    // The web payment page, left without paying: its payment stays open.
    screens::directory().uiKit.webPage.fill(
        [](const QString&, bool, bool) -> screens::Screen { return std::make_shared<QOVAViewController>(); });
    choose(*checkout, PaymentViewController::WebPage);
    auto group = checkout->orderData->orderGroupArray[0];
    ASSERT_TRUE(group->shopCoupon && group->shopCoupon->selectedCouponData.lock());
    ASSERT_EQ(group->shopCoupon->selectedCouponData.lock()->couponId, couponId) << "the best coupon is the buyer's own";
    const float withCoupon = checkout->orderData->price;
    tap(*checkout->payButton);
    const QString orderId = checkout->paying.orderId();
    ASSERT_FALSE(orderId.isEmpty()) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(couponOrder(), orderId);
    const QString first =
        shop.store().value(QStringLiteral("SELECT id FROM sandbox_payments WHERE order_id = ? ORDER BY rowid LIMIT 1"), {orderId}).toString();
    ASSERT_FALSE(first.isEmpty());
    nav->popViewControllerAnimated(false);
    settle();
    ASSERT_EQ(top(), checkout);

    // Paid again without the coupon ("不使用优惠券"): the same order at its new price.
    group = checkout->orderData->orderGroupArray[0];
    ASSERT_TRUE(group->shopCoupon && !group->shopCoupon->couponArray.isEmpty());
    group->shopCoupon->selectedCouponData = group->shopCoupon->couponArray.first();
    checkout->selectCouponDoneWithCouponChanged(true);
    settle();
    const float withoutCoupon = checkout->orderData->price;
    ASSERT_NEAR(withoutCoupon - withCoupon, 15, 0.01);
    device::WalletKit::shared().setOutcome(PaymentOutcome::Held);
    choose(*checkout, PaymentViewController::Wallet);
    tap(*checkout->payButton);
    ASSERT_EQ(device::WalletKit::shared().payments().size(), 1);
    EXPECT_EQ(couponOrder(), QString()) << "the coupon went back to the buyer";

    // The first page's payment is confirmed late: refused, the order unpaid.
    bool answered = false, paid = false;
    loop().beginWork();
    net::HttpClient(QUrl(service->baseUrl()))
        .postPath(QStringLiteral("sandbox/complete"), {{QStringLiteral("payment"), first}, {QStringLiteral("outcome"), QStringLiteral("success")}},
                  [&](const QVariant& json) {
                      answered = true;
                      paid = json.toMap().value(QStringLiteral("paid")).toBool();
                      base::RunLoop::main().endWork();
                  },
                  [&](const net::Error&) {
                      answered = true;
                      base::RunLoop::main().endWork();
                  });
    runUntilIdle();
    ASSERT_TRUE(answered);
    EXPECT_FALSE(paid);
    EXPECT_EQ(status(orderId), 1) << "unpaid";

    // The wallet pays the price the checkout showed.
    device::WalletKit::shared().releaseHeld(PaymentOutcome::Success);
    advance(device::kPaymentAnswerDelay + 0.1);
    settle();
    auto result = topAs<PaymentResultViewController>();
    ASSERT_TRUE(result) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Paid);
    EXPECT_EQ(status(orderId), 2);
    EXPECT_EQ(paidPayments(), 1);
    EXPECT_NEAR(shop.store().value(QStringLiteral("SELECT amount_fen FROM sandbox_payments WHERE state = 'paid'")).toLongLong() / 100.0,
                withoutCoupon, 0.01);
    EXPECT_NEAR(shop.store().value(QStringLiteral("SELECT price FROM orders WHERE id = ?"), {orderId}).toLongLong() / 100.0,
                withoutCoupon, 0.01);

    // The next order takes the coupon: the first one was paid without it.
    nav->popToRootViewControllerAnimated(false);
    checkout.reset();
    result.reset();
    settle();
    device::WalletKit::shared().setOutcome(PaymentOutcome::Success);
    auto next = openCheckout();
    ASSERT_TRUE(next && next->orderData);
    result = pay(*next, PaymentViewController::Wallet);
    ASSERT_TRUE(result) << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Paid);
    EXPECT_EQ(couponOrder(), next->paying.orderId());
}

} // namespace
