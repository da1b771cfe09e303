/*
 * Tests the checkout payment flow and the payment result screen against a scripted service and the
 * device payment kits, which are reset and given outcomes per case. PayingTest routes the outside
 * apps' returns through AppShellRoad into the PAYMENT_SUCCESS and PAYMENT_FAILED notifications.
 * Its checkout() helper queues the service replies, shows a PaymentViewController and picks a
 * payment kind; tests then call payMoney() and advance the clock until a result screen appears.
 * The tests check that a result screen asks order.getPayResult before any paid verdict, that
 * presses during a payment change nothing, and that paying again reuses the order already placed.
 * ResultTest drives PaymentResultViewController alone, with a responder that counts the checks and
 * serves recommendation pages.
 */
#include "orders/checkout/PaymentResultViewController.h"
#include "goods/detail/GoodsDetailViewController.h"
#include "goods/lists/GoodsCollectionCell.h"
#include "orders/checkout/PaymentViewController.h"
#include "tests/orders/orders_support.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "ui/QOVARefreshHeaderView.h"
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

// Parses the demo reply for a method and keeps only its "data" map; if that key is absent, the
// QVariant conversions give an empty map.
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
    // Only payment responses post anything, and any errCode other than success posts
    // PAYMENT_FAILED, so a cancel and a failure read the same.
    void onResp(const device::MessagingResponse& response) override
    {
        if (response.kind == device::MessagingResponse::Kind::Payment)
            post(response.errCode == device::kMessagingSuccess);
    }
    // URLs with the wallet's return scheme are decoded here and reported as handled; everything
    // else goes to the messaging kit, which calls back onReq or onResp on this object.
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
        // Only a paid or unpaid flag travels in these notifications, with no order id.
        base::NotificationCenter::defaultCenter().post(paid ? QStringLiteral("PAYMENT_SUCCESS")
                                                                            : QStringLiteral("PAYMENT_FAILED"));
    }
};

class PayingTest : public orderstest::OrdersScreenTest {
protected:
    // The kits are process-wide singletons, so they are reset here; otherwise a previous test's
    // outcomes and recorded payments would leak into this one. The messaging app is registered and
    // made installed, answering Done.
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        device::WalletKit::shared().reset();
        device::BankCardPaymentPlugin::shared().reset();
        auto& messaging = device::MessagingAppKit::shared();
        messaging.reset();
        messaging.registerApp("wxe07c2b81f4d3a6c0");
        messaging.setApp(device::OutsideApp::installed(device::OutsideApp::Answer::Done));
        // Kit answers come back through the same return-to-app hook the shell uses, so they reach
        // the notifications by way of road.
        device::setReturnToApp([this](const QUrl& url) { return road.open(url); });
        auto& d = screens::directory();
        // The web page and pay-for-me screens are replaced with plain controllers that log into
        // opened, so tests can assert which screen opened; hideShare prints as 1 or 0.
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
        // The hook is cleared before the base teardown so that nothing can call into road, a
        // fixture member, after the fixture is gone.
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
        // Each reply is built when checkout() runs, so payData and paidByService must be set
        // before calling it.
        answer("order.preview", okReply(preview));
        answer("order.pay", okReply(payData));
        answer("order.getPayResult", okReply({{"payResult", paidByService}}));
        answer("order.getRecommendGoodsList", okReply({}));
        auto payment = std::make_shared<PaymentViewController>();
        payment->setGoodsArray({});
        show(payment);
        runUntilIdle();
        // Kind 0 leaves the preview's own selection. Selecting a kind sends a fresh preview, and
        // the half second lets it settle.
        if (kind && payment->paymentView) {
            payment->paymentView->selectPaymentType(kind);
            runUntilIdle();
            advance(0.5);
        }
        return payment;
    }
    // Collects every result screen on the navigation stack, so a size of 1 proves that a second
    // kit answer did not push another one.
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

    // Must outlive the return-to-app hook installed in SetUp.
    AppShellRoad road;
    QStringList opened;
    // Reply body for "order.pay"; tests drop fields from it to break one kind at a time.
    QVariantMap payData = demoData("order.pay");
    // The service's answer to every "order.getPayResult" queued by checkout().
    bool paidByService = false;
};

TEST_F(PayingTest, EveryKitKindAndOutcomeEndsInOneResultScreenThatAsksTheService)
{
    const struct {
        int kind;
        PaymentOutcome outcome;
        // Only the wallet kit's answer road is varied: callback only, return link only, or both,
        // which means two answers for one payment.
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
        // The kind is stored synchronously inside payMoney(), before any reply is processed.
        EXPECT_EQ(base::UserDefaults::standard().integerForKey("lastPaymentType"), c.kind) << "stored before paying";
        runUntilIdle();
        EXPECT_EQ(payParam("paymentType"), QString::number(c.kind));
        EXPECT_TRUE(results().isEmpty()) << "nothing before the kit answers";
        // The kits answer after kPaymentAnswerDelay; the extra half second puts the answer past
        // that point.
        advance(device::kPaymentAnswerDelay + 0.5);
        runUntilIdle();
        ASSERT_EQ(results().size(), 1);
        auto result = results().first();
        EXPECT_EQ(result->orderId, "20261212150001");
        // Whatever the kit said, the screen first asks the service; a paid
        // screen never shows on a kit's word.
        EXPECT_EQ(result->resultType(), PaymentResultViewController::Checking);
        EXPECT_EQ(sent("order.getPayResult"), checksBefore + 1);
        // Thirty seconds lets the result screen run all its checks; paidByService is false, so it
        // ends Failed.
        advance(30);
        runUntilIdle();
        EXPECT_EQ(results().size(), 1) << "the second answer of the same payment is not another result";
        EXPECT_EQ(result->resultType(), PaymentResultViewController::Failed) << "the service says unpaid";
        // A kit success makes the screen keep asking until 10 checks have gone; cancel or fail
        // gets one confirming check, e.g. kind 4 with Cancel gives 1.
        EXPECT_EQ(result->checksSent(), c.outcome == PaymentOutcome::Success ? 10 : 1);
    }
    // Payments are recorded across all cases, so first() is the first case of each kit.
    EXPECT_EQ(device::BankCardPaymentPlugin::shared().payments().first().mode, "00");
    EXPECT_EQ(device::WalletKit::shared().payments().first().fromScheme, "ridarovuvo");
    const auto& request = device::MessagingAppKit::shared().payRequests().first();
    EXPECT_EQ(request.prepayId, "wx20261212150001");
    EXPECT_EQ(request.partnerId, "1900000109");
    EXPECT_EQ(request.timeStamp, 1781270000);
}

TEST_F(PayingTest, WebPageKindOpensThePayUrl)
{
    // Kind 1 pays through a web page; the logged line shows the pay URL with hideShare 1.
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
        // prepayId sits inside the weixinPayInfo map, so the map is copied, edited and written
        // back.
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
        // Each broken reply shows the same tip and opens no result screen.
        EXPECT_TRUE(presenter->tips.contains(QStringLiteral("支付遇到问题，请稍后再试")));
        EXPECT_TRUE(results().isEmpty());
    }
    // None of the three kits and no web page were reached in any case.
    EXPECT_TRUE(device::BankCardPaymentPlugin::shared().payments().isEmpty());
    EXPECT_TRUE(device::WalletKit::shared().payments().isEmpty());
    EXPECT_TRUE(device::MessagingAppKit::shared().payRequests().isEmpty());
    EXPECT_TRUE(opened.isEmpty());

    // The messaging app missing or too old: a tip and no order placed.
    presenter->tips.clear();
    const int pays = sent("order.pay");
    // A default OutsideApp, then a TooOld one. Each refuses before "order.pay" is sent and adds
    // one tip, in that order.
    device::MessagingAppKit::shared().setApp({});
    checkout(4)->payMoney();
    device::MessagingAppKit::shared().setApp({device::OutsideApp::Presence::TooOld, device::OutsideApp::Answer::Done});
    checkout(4)->payMoney();
    EXPECT_EQ(presenter->tips, (QStringList{"您没有安装微信", "微信版本过低"}));
    EXPECT_EQ(sent("order.pay"), pays);
}

TEST_F(PayingTest, FreeOrderAndPayForMeStoreNoKind)
{
    // A stored kind of 2 must survive both payments below.
    base::UserDefaults::standard().setInteger("lastPaymentType", 2);
    QVariantMap free = demoData("order.preview");
    // A zero price with a single payment type: checkout(0) selects nothing, and
    // currentPaymentType() stays 0.
    free["price"] = 0;
    free["paymentTypes"] = QVariantMap{{"0", QVariantMap{{"paymentType", 1}, {"image", "http://127.0.0.1:8080/img/banner/pay-1.jpg"}}}};
    auto payment = checkout(0, free);
    ASSERT_EQ(payment->paymentView->currentPaymentType(), 0);
    payment->payMoney();
    runUntilIdle();
    advance(1);
    // A free order is sent as kind 4 but does not overwrite the stored kind.
    EXPECT_EQ(payParam("paymentType"), "4") << "a free order goes as kind 4";
    ASSERT_EQ(results().size(), 1);
    EXPECT_EQ(results().first()->resultType(), PaymentResultViewController::Checking);
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("lastPaymentType"), 2);

    // Kind 64 opens the pay-for-me screen, with no "order.pay" and no stored kind.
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
    // Held keeps the wallet from answering, and holding the transport keeps "order.pay" pending.
    // The second payMoney, the kind tap and the coupon change all fall inside that window.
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
    // Once released, only the wallet (kind 8) is called; the card kit for the tapped kind 2 never
    // is.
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

// All three kits get the same outcome, so whichever kind is chosen answers alike.
void setKitOutcome(PaymentOutcome outcome)
{
    device::BankCardPaymentPlugin::shared().setOutcome(outcome);
    device::MessagingAppKit::shared().setPaymentOutcome(outcome);
    device::WalletKit::shared().setOutcome(outcome);
}

// Declares only PaymentDone. It records each verdict and runs onDone at that moment, so a test can
// sample request counts when the verdict arrives.
class RecordingOrderList : public OrderStateChangeDelegate {
public:
    bool implements(Op op) const override { return op == Op::PaymentDone; }
    void paymentDone(bool success) override
    {
        done << success;
        if (onDone)
            onDone();
    }
    QList<bool> done;
    std::function<void()> onDone;
};

TEST_F(PayingTest, PayingAgainAfterAFailureOrAPageLeftPaysTheOrderAlreadyPlaced)
{
    // The first attempt places the order "20261212150001" (or pay for me
    // places "P64"); the user comes back to checkout, picks another kind,
    // which sends a preview, and pays again.
    const QString placed = "20261212150001";
    const struct {
        int first;
        PaymentOutcome outcome;
        int second;
    } cases[] = {
        {8, PaymentOutcome::Fail, 2},   {8, PaymentOutcome::Cancel, 4}, {2, PaymentOutcome::Cancel, 8},
        {2, PaymentOutcome::Fail, 1},   {4, PaymentOutcome::Fail, 8},   {4, PaymentOutcome::Cancel, 2},
        {1, PaymentOutcome::Success, 8}, // the web page: no answer comes back
        {64, PaymentOutcome::Success, 8}, // pay for me placed the order
    };
    // This pay-for-me screen writes "P64" into the order it receives, as if that screen had placed
    // the order.
    screens::directory().orders.agentPay.fill([](const std::shared_ptr<QOVAOrderData>& order) {
        order->orderId = "P64";
        return std::make_shared<QOVAViewController>();
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.first << " outcome " << int(c.outcome) << " then " << c.second);
        const QString expected = c.first == 64 ? QStringLiteral("P64") : placed;
        setKitOutcome(c.outcome);
        auto payment = checkout(c.first);
        payment->payMoney();
        runUntilIdle();
        // Non-success outcomes get one confirming check, and the extra seconds let the result
        // screen reach Failed. Kinds 1 and 64 produce no kit answer, so a web or pay-for-me screen
        // stays on top instead.
        advance(device::kPaymentAnswerDelay + 5);
        runUntilIdle();
        // Back on checkout: from the failed result, the web page or pay for me.
        if (auto result = std::dynamic_pointer_cast<PaymentResultViewController>(nav->topViewController())) {
            ASSERT_EQ(result->resultType(), PaymentResultViewController::Failed);
            result->payAgainPressed();
        } else {
            ASSERT_NE(nav->topViewController(), payment);
            nav->popViewControllerAnimated(false);
        }
        advance(1);
        ASSERT_EQ(nav->topViewController(), payment);

        const int pays = sent("order.pay");
        const int previews = sent("order.preview");
        payment->paymentView->selectPaymentType(c.second);
        runUntilIdle();
        advance(0.5);
        // Changing the kind previews the placed order by its id rather than the goods lines.
        EXPECT_EQ(sent("order.preview"), previews + 1) << "the new kind is previewed";
        EXPECT_EQ(lastParam("orderId"), expected) << "the preview is of the placed order";
        payment->payMoney();
        runUntilIdle();
        EXPECT_EQ(sent("order.pay"), pays + 1);
        EXPECT_EQ(payParam("orderId"), expected) << "paid by its id";
        // No goods lines in the second "order.pay" means the service is not asked to create
        // another order.
        EXPECT_TRUE(payParam("goods[0][skuId]").isEmpty()) << "no goods lines: no second order";
        EXPECT_EQ(payParam("paymentType"), QString::number(c.second));
        // Even when "P64" was paid, paying.orderId() holds the id from the latest "order.pay"
        // reply, which is the demo's "20261212150001".
        EXPECT_EQ(payment->paying.orderId(), placed) << "the order the service named last";
    }
}

TEST_F(PayingTest, NothingChangesOrIsSentAgainWhileTheKitIsOut)
{
    device::WalletKit::shared().setOutcome(PaymentOutcome::Held);
    auto payment = checkout(8);
    // The address at placement; the later didSelectAddressData(other) must not replace it.
    const auto address = payment->orderData->addressData;
    auto other = std::make_shared<QOVAAddressData>();
    other->addressId = 99;
    other->name = "别人";

    // While "order.pay" runs and while the wallet is out: presses change
    // nothing and send nothing.
    transport->setHolding(true);
    payment->payMoney();
    // Phase one runs while "order.pay" is still held; phase two runs after it is answered and the
    // held wallet is out.
    for (const bool kitOut : {false, true}) {
        SCOPED_TRACE(kitOut ? "wallet out" : "order.pay on its way");
        if (kitOut) {
            transport->releaseAll();
            transport->setHolding(false);
            runUntilIdle();
            ASSERT_EQ(device::WalletKit::shared().payments().size(), 1);
            // KitOut is the state once the wallet holds the payment.
            EXPECT_EQ(payment->paying.state(), CheckoutPaying::State::KitOut);
        }
        presenter->tips.clear();
        const int previews = sent("order.preview");
        const int screens = int(nav->viewControllers().size());
        payment->payMoney();
        payment->paymentView->selectPaymentType(2);
        payment->chooseCouponWithCouponListData(payment->orderData->orderCoupon);
        payment->changeAddress();
        payment->didSelectAddressData(other);
        if (kitOut)
            runUntilIdle();
        EXPECT_EQ(sent("order.pay"), 1) << "one payment";
        EXPECT_EQ(sent("order.preview"), previews) << "no preview";
        EXPECT_EQ(payment->paymentView->currentPaymentType(), 8);
        EXPECT_EQ(payment->orderData->addressData, address) << "the address the order was placed with";
        EXPECT_EQ(int(nav->viewControllers().size()), screens) << "no address list";
        // Two of the presses each add the same tip; the others are silently ignored.
        EXPECT_EQ(presenter->tips, (QStringList{"订单支付中，请稍后再修改", "订单支付中，请稍后再修改"}));
    }

    // The wallet answers: the result screen asks about the order that was paid.
    device::WalletKit::shared().releaseHeld(PaymentOutcome::Success);
    runUntilIdle();
    advance(device::kPaymentAnswerDelay + 0.1);
    ASSERT_EQ(results().size(), 1);
    EXPECT_EQ(results().first()->orderId, "20261212150001");
    EXPECT_EQ(lastParam("method"), "order.getPayResult");
    EXPECT_EQ(lastParam("orderId"), "20261212150001");
}

TEST_F(PayingTest, TheOrderListsHearOfAPaymentOnlyFromTheServicesCheck)
{
    const struct {
        PaymentOutcome kit;
        bool service;
        int checksBeforeTheVerdict;
    } cases[] = {
        {PaymentOutcome::Success, true, 1},
        {PaymentOutcome::Success, false, 10},
        {PaymentOutcome::Fail, true, 1}, // the money moved after all
        {PaymentOutcome::Cancel, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kit " << int(c.kit) << " service " << c.service);
        setKitOutcome(c.kit);
        paidByService = c.service;
        auto list = std::make_shared<RecordingOrderList>();
        auto payment = checkout(4);
        payment->delegate = list;
        const int checksBefore = sent("order.getPayResult");
        int checksAtTheVerdict = -1;
        // Captured by reference in the test body, so the count is taken at the moment the delegate
        // hears the verdict.
        list->onDone = [&] { checksAtTheVerdict = sent("order.getPayResult") - checksBefore; };
        payment->payMoney();
        runUntilIdle();
        advance(30);
        ASSERT_EQ(results().size(), 1);
        EXPECT_EQ(list->done, QList<bool>{c.service});
        EXPECT_EQ(checksAtTheVerdict, c.checksBeforeTheVerdict) << "told once the service answered, not on the kit's word";
        // Only a paid verdict ends in Done; unpaid returns the checkout to Choosing so the user
        // can pay again.
        EXPECT_EQ(payment->paying.state(), c.service ? CheckoutPaying::State::Done : CheckoutPaying::State::Choosing);
    }
}

// The result screen -------------------------------------------------------------------------

class ResultTest : public orderstest::OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        // The service says "paid" from the check numbered `paidAt` (0: never);
        // the check numbered `failingCheck` fails on the network.
        transport->setResponder([this](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
            const QString method = feedstest::param(request, "method");
            if (method == "order.getRecommendGoodsList") {
                // Logs each page request as "page/paidResult", e.g. "1/1" for page 1 asked after a
                // paid verdict.
                recommendationPages << feedstest::param(request, "page") + "/" + feedstest::param(request, "paidResult");
                return net::ScriptedTransport::Reply::withBody(
                    feedstest::param(request, "page") == "1" ? feedstest::demoReply(method) : okReply({}));
            }
            if (method != "order.getPayResult")
                return std::nullopt;
            ++checks;
            if (checks == failingCheck)
                return net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"});
            // Worked case: paidAt 10 answers unpaid to checks 1 to 9 and paid from check 10.
            // paidAt 0 never pays.
            return net::ScriptedTransport::Reply::withBody(okReply({{"payResult", paidAt > 0 && checks >= paidAt}}));
        });
    }
    std::shared_ptr<PaymentResultViewController> open(int type)
    {
        // Counters restart for each screen opened in the same test; the order is always "A1".
        checks = 0;
        recommendationPages.clear();
        auto result = std::make_shared<PaymentResultViewController>("A1", type);
        show(result);
        runUntilIdle();
        return result;
    }
    int checks = 0, paidAt = 0, failingCheck = 0;
    QStringList recommendationPages;
};

TEST_F(ResultTest, PaidAtTheTenthCheckFailedAfterTen)
{
    paidAt = 10;
    auto paid = open(PaymentResultViewController::Checking);
    EXPECT_EQ(feedstest::param(transport->requests().last(), "orderId"), "A1");
    EXPECT_TRUE(recommendationPages.isEmpty()) << "none while checking";
    advance(20);
    EXPECT_EQ(paid->checksSent(), 10);
    EXPECT_EQ(paid->resultType(), PaymentResultViewController::Paid);
    // Recommendations load only after the verdict; the 1 records that it was paid.
    EXPECT_EQ(recommendationPages, QStringList{"1/1"});
    EXPECT_EQ(paid->dataSource()->listArray().size(), 6);
    savePicture("pay-result-1.png");

    // Errors count as "not yet" and are not shown.
    paidAt = 11;
    failingCheck = 3;
    auto failed = open(PaymentResultViewController::Checking);
    savePicture("pay-result-0.png");
    advance(30);
    EXPECT_EQ(failed->checksSent(), 10);
    EXPECT_EQ(failed->resultType(), PaymentResultViewController::Failed);
    EXPECT_TRUE(presenter->tips.isEmpty());
    EXPECT_EQ(recommendationPages, QStringList{"1/0"});
    savePicture("pay-result-3.png");

    // The end of the list asks for the next page; an empty page ends paging.
    auto list = failed->collectionView.lock();
    list->layoutIfNeeded();
    // Scrolling to the bottom requests page 2, whose empty reply changes the load-more prompt to
    // its end text.
    list->setContentOffset({0, list->contentSize().height - list->height()});
    runUntilIdle();
    EXPECT_EQ(recommendationPages, (QStringList{"1/0", "2/0"}));
    EXPECT_EQ(failed->loadMoreCell()->morePromptLabel->text(), QStringLiteral("没有更多数据啦~"));
}

TEST_F(ResultTest, RecommendationsAreAWaterfallThatOpensTheGoodsPagerOverItself)
{
    // While the payment is checked a pull loads nothing.
    paidAt = 3;
    auto result = open(PaymentResultViewController::Checking);
    // With paidAt 3 the screen is still checking, so this pull sends nothing.
    result->refreshData();
    runUntilIdle();
    EXPECT_TRUE(recommendationPages.isEmpty());
    advance(5);
    ASSERT_EQ(result->resultType(), PaymentResultViewController::Paid);
    EXPECT_EQ(recommendationPages, QStringList{"1/1"});
    settle();
    savePicture("pay-result-waterfall.png");

    // Goods cells in their payment-result layout, the column's width + 22 high.
    auto list = result->collectionView.lock();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->headerView(), result->resultHeaderView) << "the result block heads the waterfall";
    list->layoutIfNeeded();
    std::shared_ptr<GoodsCollectionCell> first;
    for (const auto& [index, view] : list->visibleViews()) {
        auto cell = std::dynamic_pointer_cast<GoodsCollectionCell>(view);
        ASSERT_TRUE(cell) << index;
        EXPECT_TRUE(cell->isPaymentResultMode);
        // Each goods cell is its column's width plus 22 high.
        EXPECT_DOUBLE_EQ(cell->height(), list->colWidth() + 22);
        if (index == 0)
            first = cell;
    }
    ASSERT_TRUE(first);

    // A pull reloads page 1 and shows each goods once.
    result->refreshData();
    settle();
    EXPECT_EQ(recommendationPages, (QStringList{"1/1", "1/1"}));
    EXPECT_EQ(result->dataSource()->listArray().size(), 6);

    // A tapped goods opens the pager over the recommendations.
    list->layoutIfNeeded();
    first = std::dynamic_pointer_cast<GoodsCollectionCell>(list->visibleViews().at(0));
    ASSERT_TRUE(first);
    first->tapInGoodsImage();
    settle();
    auto pager = std::dynamic_pointer_cast<GoodsDetailViewController>(nav->topViewController());
    ASSERT_TRUE(pager);
    // The pager shares the result screen's data source and opens at the tapped goods.
    EXPECT_EQ(pager->goodsInfoDataArray(), result->dataSource());
    EXPECT_EQ(pager->goodsId(), std::dynamic_pointer_cast<QOVAGoodsData>(result->dataSource()->listArray().first())->goodsId);
}

TEST_F(ResultTest, AFailedFurtherPageIsTippedAfterTwoSecondsAndAskedAgainOnScroll)
{
    paidAt = 1;
    auto result = open(PaymentResultViewController::Checking);
    advance(3);
    ASSERT_EQ(result->resultType(), PaymentResultViewController::Paid);
    ASSERT_EQ(recommendationPages, QStringList{"1/1"});

    // The queued service error answers the page-2 request made by the scroll below.
    reply(feedstest::serviceError(QStringLiteral("网络不给力")));
    auto list = result->collectionView.lock();
    list->layoutIfNeeded();
    list->setContentOffset({0, list->contentSize().height - list->height()});
    runUntilIdle();
    EXPECT_EQ(sent("order.getRecommendGoodsList"), 2);
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_TRUE(presenter->tips.isEmpty());
    // The failure is held for two seconds: loading stays true and no tip shows until then.
    EXPECT_TRUE(result->dataSource()->isLoading) << "the failure waits two seconds";
    advance(2.1);
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("网络不给力"));
    EXPECT_FALSE(result->dataSource()->isLoading);
    EXPECT_EQ(result->loadMoreCell()->morePromptLabel->text(), QStringLiteral("加载更多"));
    EXPECT_EQ(result->dataSource()->listArray().size(), 6);

    // Scrolling away and back to the end asks for page 2 again, not page 3.
    list->setContentOffset({0, 0});
    list->setContentOffset({0, list->contentSize().height - list->height()});
    runUntilIdle();
    EXPECT_EQ(recommendationPages, (QStringList{"1/1", "2/1"})) << "the same page again";
}

TEST_F(ResultTest, AFailureIsConfirmedWithTheServiceOnce)
{
    paidAt = 1;
    // A screen opened as Failed asks the service once and turns Paid if the money did move.
    auto paidAfterAll = open(PaymentResultViewController::Failed);
    advance(5);
    EXPECT_EQ(paidAfterAll->checksSent(), 1);
    EXPECT_EQ(paidAfterAll->resultType(), PaymentResultViewController::Paid) << "the money did move";

    paidAt = 0;
    auto unpaid = open(PaymentResultViewController::Failed);
    advance(5);
    EXPECT_EQ(unpaid->checksSent(), 1);
    EXPECT_EQ(unpaid->resultType(), PaymentResultViewController::Failed);
    ASSERT_TRUE(unpaid->leftButton);
    EXPECT_EQ(unpaid->titleLabel->text(), QStringLiteral("你可能感兴趣"));
}

TEST_F(ResultTest, WaysBackPopBelowTheFirstCheckout)
{
    paidAt = 1;
    auto root = std::make_shared<QOVAViewController>();
    show(root);
    auto goodsPage = std::make_shared<QOVAViewController>();
    auto checkout = std::make_shared<PaymentViewController>();
    // Queued for the checkout's own preview.
    reply(feedstest::demoReply("order.preview"));
    nav->pushViewController(goodsPage, false);
    nav->pushViewController(checkout, false);
    auto result = std::make_shared<PaymentResultViewController>("A1", 0);
    nav->pushViewController(result, false);
    advance(3);
    ASSERT_EQ(result->resultType(), PaymentResultViewController::Paid);
    result->goOnShoppingPressed();
    advance(1);
    // Continue shopping pops below the checkout to the goods page, skipping both checkout and
    // result.
    EXPECT_EQ(nav->topViewController(), goodsPage);
}

} // namespace
