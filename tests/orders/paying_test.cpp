#include "orders/checkout/PaymentResultViewController.h"
#include "orders/checkout/PaymentViewController.h"
#include "tests/orders/orders_support.h"

#include "core/QOVAOrderData.h"
#include "platform/base/json.h"
#include "platform/base/notification_center.h"
#include "platform/device/payment_kits.h"
#include "platform/device/social_kits.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <gtest/gtest.h>

namespace {

using device::PaymentOutcome;
using orderstest::okReply;

QVariantMap demoData(const QString& method)
{
    return base::parseJson(feedstest::demoReply(method)).toMap().value("data").toMap();
}

// What the app shell does with the outside apps' return addresses: the
// messaging app's payment answer and the wallet's return link become the
// payment notifications.
class AppShellRoad : public device::MessagingAppReceiver {
public:
    void onReq(const device::MessagingRequest&) override {}
    void onResp(const device::MessagingResponse& response) override
    {
        if (response.kind == device::MessagingResponse::Kind::Payment)
            post(response.errCode == device::kMessagingSuccess);
    }
    bool open(const QUrl& url)
    {
        if (url.scheme() == PaymentViewController::kWalletReturnScheme) {
            post(device::WalletKit::parseResult(url.query(QUrl::FullyDecoded)).isPaid());
            return true;
        }
        return device::MessagingAppKit::shared().handleOpenURL(url, *this);
    }
    static void post(bool paid)
    {
        base::NotificationCenter::defaultCenter().post(paid ? QStringLiteral("PAYMENT_SUCCESS")
                                                                            : QStringLiteral("PAYMENT_FAILED"));
    }
};

class PayingTest : public orderstest::OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        device::WalletKit::shared().reset();
        device::BankCardPaymentPlugin::shared().reset();
        auto& messaging = device::MessagingAppKit::shared();
        messaging.reset();
        messaging.registerApp("wxe07c2b81f4d3a6c0");
        messaging.setApp(device::OutsideApp::installed(device::OutsideApp::Answer::Done));
        device::setReturnToApp([this](const QUrl& url) { return road.open(url); });
        auto& d = screens::directory();
        d.uiKit.webPage.fill([this](const QString& url, bool, bool hideShare) {
            opened << QStringLiteral("web %1 %2").arg(url).arg(hideShare);
            return std::make_shared<QOVAViewController>();
        });
        d.orders.agentPay.fill([this](const std::shared_ptr<QOVAOrderData>&) {
            opened << QStringLiteral("pay for me");
            return std::make_shared<QOVAViewController>();
        });
    }
    void TearDown() override
    {
        device::setReturnToApp(nullptr);
        OrdersScreenTest::TearDown();
        device::WalletKit::shared().reset();
        device::BankCardPaymentPlugin::shared().reset();
        device::MessagingAppKit::shared().reset();
    }

    // Checkout on the demo's preview with the kind chosen; the service then
    // answers every method from the given replies.
    std::shared_ptr<PaymentViewController> checkout(int kind, const QVariantMap& preview = demoData("order.preview"))
    {
        answer("order.preview", okReply(preview));
        answer("order.pay", okReply(payData));
        answer("order.getPayResult", okReply({{"payResult", paidByService}}));
        answer("order.getRecommendGoodsList", okReply({}));
        auto payment = std::make_shared<PaymentViewController>();
        payment->setGoodsArray({});
        show(payment);
        runUntilIdle();
        if (kind && payment->paymentView) {
            payment->paymentView->selectPaymentType(kind);
            runUntilIdle();
            advance(0.5);
        }
        return payment;
    }
    QList<std::shared_ptr<PaymentResultViewController>> results() const
    {
        QList<std::shared_ptr<PaymentResultViewController>> all;
        for (const auto& screen : nav->viewControllers())
            if (auto r = std::dynamic_pointer_cast<PaymentResultViewController>(screen))
                all << r;
        return all;
    }
    // A parameter of the latest "order.pay".
    QString payParam(const QString& key) const
    {
        const auto all = transport->requests();
        for (auto r = all.rbegin(); r != all.rend(); ++r)
            if (feedstest::param(*r, "method") == "order.pay")
                return feedstest::param(*r, key);
        return "<none>";
    }

    AppShellRoad road;
    QStringList opened;
    QVariantMap payData = demoData("order.pay");
    bool paidByService = false;
};

TEST_F(PayingTest, EveryKitKindAndOutcomeEndsInOneResultScreenThatAsksTheService)
{
    const struct {
        int kind;
        PaymentOutcome outcome;
        device::WalletKit::AnswerRoad road;
    } cases[] = {
        {2, PaymentOutcome::Success, device::WalletKit::AnswerRoad::Both},
        {2, PaymentOutcome::Cancel, device::WalletKit::AnswerRoad::Both},
        {2, PaymentOutcome::Fail, device::WalletKit::AnswerRoad::Both},
        {4, PaymentOutcome::Success, device::WalletKit::AnswerRoad::Both},
        {4, PaymentOutcome::Cancel, device::WalletKit::AnswerRoad::Both},
        {4, PaymentOutcome::Fail, device::WalletKit::AnswerRoad::Both},
        {8, PaymentOutcome::Success, device::WalletKit::AnswerRoad::Both},
        {8, PaymentOutcome::Success, device::WalletKit::AnswerRoad::Callback},
        {8, PaymentOutcome::Success, device::WalletKit::AnswerRoad::ReturnLink},
        {8, PaymentOutcome::Cancel, device::WalletKit::AnswerRoad::Both},
        {8, PaymentOutcome::Fail, device::WalletKit::AnswerRoad::ReturnLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " outcome " << int(c.outcome) << " road " << int(c.road));
        device::BankCardPaymentPlugin::shared().setOutcome(c.outcome);
        device::MessagingAppKit::shared().setPaymentOutcome(c.outcome);
        device::WalletKit::shared().setOutcome(c.outcome);
        device::WalletKit::shared().setAnswerRoad(c.road);
        auto payment = checkout(c.kind);
        const int checksBefore = sent("order.getPayResult");
        payment->payMoney();
        EXPECT_EQ(base::UserDefaults::standard().integerForKey("lastPaymentType"), c.kind) << "stored before paying";
        runUntilIdle();
        EXPECT_EQ(payParam("paymentType"), QString::number(c.kind));
        EXPECT_TRUE(results().isEmpty()) << "nothing before the kit answers";
        advance(device::kPaymentAnswerDelay + 0.5);
        runUntilIdle();
        ASSERT_EQ(results().size(), 1);
        auto result = results().first();
        EXPECT_EQ(result->orderId, "20261212150001");
        // Whatever the kit said, the screen first asks the service; a paid
        // screen never shows on a kit's word.
        EXPECT_EQ(result->resultType(), PaymentResultViewController::Checking);
        EXPECT_EQ(sent("order.getPayResult"), checksBefore + 1);
        advance(30);
        runUntilIdle();
        EXPECT_EQ(results().size(), 1) << "the second answer of the same payment is not another result";
        EXPECT_EQ(result->resultType(), PaymentResultViewController::Failed) << "the service says unpaid";
        EXPECT_EQ(result->checksSent(), c.outcome == PaymentOutcome::Success ? 10 : 1);
    }
    EXPECT_EQ(device::BankCardPaymentPlugin::shared().payments().first().mode, "00");
    EXPECT_EQ(device::WalletKit::shared().payments().first().fromScheme, "ridarovuvo");
    const auto& request = device::MessagingAppKit::shared().payRequests().first();
    EXPECT_EQ(request.prepayId, "wx20261212150001");
    EXPECT_EQ(request.partnerId, "1900000109");
    EXPECT_EQ(request.timeStamp, 1781270000);
}

TEST_F(PayingTest, WebPageKindOpensThePayUrl)
{
    auto payment = checkout(1);
    payment->payMoney();
    runUntilIdle();
    EXPECT_EQ(opened, QStringList{"web http://127.0.0.1:8080/pay/20261212150001 1"});
}

TEST_F(PayingTest, RepliesWithoutWhatTheKindNeedsAndMissingAppsSendNothing)
{
    const struct {
        const char* name;
        int kind;
        const char* drop;
    } cases[] = {{"no payInfo for the card", 2, "payInfo"}, {"no payInfo for the wallet", 8, "payInfo"},
                 {"no prepayId", 4, "weixinPayInfo"}, {"no payUrl", 1, "payUrl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter->tips.clear();
        payData = demoData("order.pay");
        if (QString(c.drop) == "weixinPayInfo") {
            QVariantMap info = payData["weixinPayInfo"].toMap();
            info.remove("prepayId");
            payData["weixinPayInfo"] = info;
        } else {
            payData.remove(c.drop);
        }
        auto payment = checkout(c.kind);
        payment->payMoney();
        runUntilIdle();
        advance(5);
        EXPECT_TRUE(presenter->tips.contains(QStringLiteral("支付遇到问题，请稍后再试")));
        EXPECT_TRUE(results().isEmpty());
    }
    EXPECT_TRUE(device::BankCardPaymentPlugin::shared().payments().isEmpty());
    EXPECT_TRUE(device::WalletKit::shared().payments().isEmpty());
    EXPECT_TRUE(device::MessagingAppKit::shared().payRequests().isEmpty());
    EXPECT_TRUE(opened.isEmpty());

    // The messaging app missing or too old: a tip and no order placed.
    presenter->tips.clear();
    const int pays = sent("order.pay");
    device::MessagingAppKit::shared().setApp({});
    checkout(4)->payMoney();
    device::MessagingAppKit::shared().setApp({device::OutsideApp::Presence::TooOld, device::OutsideApp::Answer::Done});
    checkout(4)->payMoney();
    EXPECT_EQ(presenter->tips, (QStringList{"您没有安装微信", "微信版本过低"}));
    EXPECT_EQ(sent("order.pay"), pays);
}

TEST_F(PayingTest, FreeOrderAndPayForMeStoreNoKind)
{
    base::UserDefaults::standard().setInteger("lastPaymentType", 2);
    QVariantMap free = demoData("order.preview");
    free["price"] = 0;
    free["paymentTypes"] = QVariantMap{{"0", QVariantMap{{"paymentType", 1}, {"image", "http://127.0.0.1:8080/img/banner/pay-1.jpg"}}}};
    auto payment = checkout(0, free);
    ASSERT_EQ(payment->paymentView->currentPaymentType(), 0);
    payment->payMoney();
    runUntilIdle();
    advance(1);
    EXPECT_EQ(payParam("paymentType"), "4") << "a free order goes as kind 4";
    ASSERT_EQ(results().size(), 1);
    EXPECT_EQ(results().first()->resultType(), PaymentResultViewController::Checking);
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("lastPaymentType"), 2);

    auto agent = checkout(64);
    const int pays = sent("order.pay");
    agent->payMoney();
    advance(1);
    EXPECT_EQ(opened, QStringList{"pay for me"});
    EXPECT_EQ(sent("order.pay"), pays);
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("lastPaymentType"), 2);
}

TEST_F(PayingTest, AKindTappedWhileTheOrderIsPlacedChangesNothing)
{
    device::WalletKit::shared().setOutcome(PaymentOutcome::Held);
    auto payment = checkout(8);
    transport->setHolding(true);
    const int previews = sent("order.preview");
    payment->payMoney();
    payment->paymentView->selectPaymentType(2);
    payment->chooseCouponWithCouponListData(payment->orderData->orderCoupon);
    payment->payMoney();
    EXPECT_EQ(sent("order.preview"), previews) << "no preview while the order is placed";
    EXPECT_EQ(sent("order.pay"), 1) << "one order";
    EXPECT_EQ(payment->paymentView->currentPaymentType(), 8);
    transport->releaseAll();
    transport->setHolding(false);
    runUntilIdle();
    EXPECT_EQ(device::WalletKit::shared().payments().size(), 1) << "the kit of the kind sent";
    EXPECT_TRUE(device::BankCardPaymentPlugin::shared().payments().isEmpty());
}

TEST_F(PayingTest, AResultOnlyCountsWhileCheckoutIsOnTop)
{
    auto payment = checkout(4);
    payment->payMoney();
    runUntilIdle();
    // Another screen lies on top when the messaging app answers.
    nav->pushViewController(std::make_shared<QOVAViewController>(), false);
    advance(device::kPaymentAnswerDelay + 0.5);
    runUntilIdle();
    EXPECT_TRUE(results().isEmpty());
}

// The result screen -------------------------------------------------------------------------

class ResultTest : public orderstest::OrdersScreenTest {
protected:
    std::shared_ptr<PaymentResultViewController> open(int type)
    {
        auto result = std::make_shared<PaymentResultViewController>("A1", type);
        show(result);
        runUntilIdle();
        return result;
    }
    void answerChecks(int negatives)
    {
        for (int i = 0; i < negatives; ++i)
            reply(okReply({{"payResult", false}}));
        reply(okReply({{"payResult", true}}));
    }
};

TEST_F(ResultTest, PaidAtTheTenthCheckFailedAfterTen)
{
    answerChecks(9);
    auto paid = open(PaymentResultViewController::Checking);
    EXPECT_EQ(feedstest::param(transport->requests().last(), "orderId"), "A1");
    advance(20);
    EXPECT_EQ(paid->checksSent(), 10);
    EXPECT_EQ(paid->resultType(), PaymentResultViewController::Paid);
    savePicture("pay-result-1.png");

    transport->clearRequests();
    // Errors count as "not yet" and are not shown.
    failNetwork();
    answerChecks(10);
    auto failed = open(PaymentResultViewController::Checking);
    savePicture("pay-result-0.png");
    advance(30);
    EXPECT_EQ(failed->checksSent(), 10);
    EXPECT_EQ(failed->resultType(), PaymentResultViewController::Failed);
    EXPECT_TRUE(presenter->tips.isEmpty());
    savePicture("pay-result-3.png");
}

TEST_F(ResultTest, AFailureIsConfirmedWithTheServiceOnce)
{
    reply(okReply({{"payResult", true}}));
    auto paidAfterAll = open(PaymentResultViewController::Failed);
    advance(5);
    EXPECT_EQ(paidAfterAll->checksSent(), 1);
    EXPECT_EQ(paidAfterAll->resultType(), PaymentResultViewController::Paid) << "the money did move";

    reply(okReply({{"payResult", false}}));
    auto unpaid = open(PaymentResultViewController::Failed);
    advance(5);
    EXPECT_EQ(unpaid->checksSent(), 1);
    EXPECT_EQ(unpaid->resultType(), PaymentResultViewController::Failed);
    ASSERT_TRUE(unpaid->leftButton);
    EXPECT_EQ(unpaid->titleLabel->text(), QStringLiteral("你可能感兴趣"));
}

TEST_F(ResultTest, WaysBackPopBelowTheFirstCheckout)
{
    auto root = std::make_shared<QOVAViewController>();
    show(root);
    auto goodsPage = std::make_shared<QOVAViewController>();
    auto checkout = std::make_shared<PaymentViewController>();
    reply(orderstest::okReply(base::parseJson(feedstest::demoReply("order.preview")).toMap().value("data").toMap()));
    nav->pushViewController(goodsPage, false);
    nav->pushViewController(checkout, false);
    reply(okReply({{"payResult", true}}));
    auto result = std::make_shared<PaymentResultViewController>("A1", 0);
    nav->pushViewController(result, false);
    advance(3);
    ASSERT_EQ(result->resultType(), PaymentResultViewController::Paid);
    result->goOnShoppingPressed();
    advance(1);
    EXPECT_EQ(nav->topViewController(), goodsPage);
}

} // namespace
