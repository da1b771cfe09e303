// Money on the app's own checkout against the demo shop and its payment
// sandbox: a failed payment paid again with another kind stays one order,
// two presses of the pay button make one order and one payment, and a
// preview after paying keeps the order's id.

#include "tests/road/road_support.h"

#include "orders/checkout/PaymentResultViewController.h"
#include "orders/checkout/PaymentTypeView.h"
#include "orders/checkout/PaymentViewController.h"

#include "core/QOVAOrderData.h"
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
        signIn();
        if (HasFatalFailure())
            return;
        // The buyer's address, as the address editor saves it.
        auto address = std::make_shared<QOVAAddressData>();
        address->name = QStringLiteral("林小夏");
        address->phone = QStringLiteral("13800001234");
        address->provinceId = 33;
        address->cityId = 3301;
        address->countyId = 330106;
        address->address = QStringLiteral("文三路 90 号");
        address->zipCode = QStringLiteral("310012");
        int saved = 0;
        QOVADotNetAPIManager::setAddressWithAddressData(address, [&](int id, const DotNetError&) { saved = id; });
        runUntilIdle();
        ASSERT_GT(saved, 0);
    }

    // Checkout of two pieces of an SKU in stock, shown with its preview.
    std::shared_ptr<PaymentViewController> openCheckout()
    {
        QSqlQuery sku = shop.store().run(QStringLiteral(
            "SELECT s.goods_id, s.id FROM skus s JOIN goods g ON g.id = s.goods_id WHERE s.stock >= 2 AND g.on_shelf = 1 "
            "AND g.presale = 0 AND g.sale_start <= ? ORDER BY s.goods_id LIMIT 1"),
                                         {qint64(base::now())});
        EXPECT_TRUE(sku.next()) << "nothing in stock";
        auto line = std::make_shared<OrderGoodsData>();
        line->goodsId = sku.value(0).toString();
        line->skuId = sku.value(1).toLongLong();
        line->count = 2;
        show(std::make_shared<QOVAViewController>());
        auto checkout = std::dynamic_pointer_cast<PaymentViewController>(screens::directory().orders.checkoutGoods({line}, 1));
        nav->pushViewController(checkout, false);
        settle();
        EXPECT_TRUE(checkout->orderData && checkout->orderData->addressData) << "no preview with the address";
        return checkout;
    }
    void choose(PaymentViewController& checkout, int kind)
    {
        auto button = checkout.paymentView ? checkout.paymentView->buttonForKind(kind) : nullptr;
        ASSERT_TRUE(button) << "no payment kind " << kind;
        checkout.tableView->scrollRectToVisible(button->convertRectTo(button->bounds(), checkout.tableView.get()), false);
        settle();
        tap(*button);
        ASSERT_EQ(checkout.paymentView->currentPaymentType(), kind);
    }
    int orders() { return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt(); }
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
