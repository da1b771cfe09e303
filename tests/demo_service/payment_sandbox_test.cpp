// The demo service's sandbox payment provider: on a database of the test's
// own (what it refuses, what it pays, the payment data it issues, its web
// page), and over HTTP with the running service, the app's payment
// stand-ins paying orders there.

#include "tools/demo_service/payment_sandbox.h"

#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "platform/device/payment_kits.h"
#include "platform/device/social_kits.h"
#include "platform/net/http_client.h"
#include "platform/net/network_transport.h"
#include "tests/support/demo_service.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <QJsonArray>
#include <QSet>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The address the sandbox writes into payment data and page links; the carrier test expects
// sandboxPaymentIn to report exactly this URL and a loopback host.
const QString kBase = QStringLiteral("http://127.0.0.1:8080/");

class PaymentSandboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter keeps connection names distinct across the tests of one process, so each
        // test opens its own in-memory database.
        static int opened = 0;
        connection = QStringLiteral("sandbox-test-%1").arg(++opened);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        sandbox = std::make_unique<demo::PaymentSandbox>(db, kBase);
        // The default handler takes every payment and records the order id and amount, which the
        // case table checks against one call of 36600 for a paid order.
        sandbox->setPaidHandler([this](const QString& orderId, qint64 amountFen) {
            handled << orderId;
            paidAmounts << amountFen;
            return true;
        });
    }
    void TearDown() override
    {
        // The sandbox goes before the database closes, and the fixture's handle is dropped before
        // removeDatabase, since Qt warns when a connection still in use is removed.
        sandbox.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }

    // Issues a 36600 fen payment for the order and returns its id, or an empty text when the reply
    // carries none, as for an order already paid.
    QString issue(const QString& orderId, const QString& payType = QStringLiteral("8"))
    {
        const QJsonObject data = sandbox->issue(orderId, 36600, QStringLiteral("碎花雪纺连衣裙等3件"), payType);
        return data.value(QStringLiteral("sandboxPaymentId")).toString();
    }
    // Fetches the order's page and requires a 200 HTML answer; a null paymentId sends no payment
    // field, so the sandbox picks the order's open payment.
    QByteArray page(const QString& orderId, const QString& paymentId = QString())
    {
        QByteArray body, type;
        int status = 0;
        QMap<QString, QString> fields;
        // isNull rather than isEmpty: an empty but non-null id is still sent as the field.
        if (!paymentId.isNull())
            fields.insert(QStringLiteral("payment"), paymentId);
        EXPECT_TRUE(sandbox->answer("GET", "/pay/" + QUrl::toPercentEncoding(orderId), fields, &body, &type, &status));
        EXPECT_EQ(status, 200);
        EXPECT_EQ(type, "text/html; charset=utf-8");
        return body;
    }

    QString connection;
    QSqlDatabase db;
    std::unique_ptr<demo::PaymentSandbox> sandbox;
    QStringList handled;
    QList<qint64> paidAmounts;
};

TEST_F(PaymentSandboxTest, OnlyASuccessOfAnOrdersOneOpenPaymentPaysItAndOnlyOnce)
{
    struct Step {
        // Steps name payments by letter and are mapped to issued ids below; any other text is sent
        // as the id itself.
        const char* payment; // "A", then "B": the order's payments (B issued after A); "C" issued when first named
        const char* outcome;
        int status;
    };
    const struct {
        const char* name;
        QList<Step> steps;
        bool paid;
    } cases[] = {
        {"a success pays", {{"B", "success", 200}}, true},
        {"a second completion is refused", {{"B", "success", 200}, {"B", "success", 409}, {"B", "cancel", 409}}, true},
        {"a cancel changes nothing and ends the payment", {{"B", "cancel", 200}, {"B", "success", 409}}, false},
        {"a failure changes nothing and ends the payment", {{"B", "fail", 200}, {"B", "success", 409}}, false},
        {"an unknown payment", {{"SP0000000000000000", "success", 404}}, false},
        {"no payment", {{"", "success", 400}}, false},
        {"an unknown outcome leaves the payment open", {{"B", "paid", 400}, {"B", "SUCCESS", 400}, {"B", "success", 200}}, true},
        {"the payment a later one replaced", {{"A", "success", 409}, {"A", "cancel", 409}, {"B", "success", 200}}, true},
        {"the replaced payment once the order is paid", {{"B", "success", 200}, {"A", "success", 409}}, true},
        {"paying again after a cancel", {{"B", "cancel", 200}, {"C", "success", 200}}, true},
    };
    // Each case gets its own order O1, O2 and so on, so payments of one case never reach another.
    int order = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handled.clear();
        paidAmounts.clear();
        const QString orderId = QStringLiteral("O%1").arg(++order);
        // A is issued first and B second, so B is the order's one open payment and A the replaced
        // one.
        QMap<QString, QString> ids{{"A", issue(orderId)}};
        ids.insert("B", issue(orderId));
        ASSERT_FALSE(ids["A"].isEmpty());
        ASSERT_NE(ids["A"], ids["B"]);
        for (const Step& step : c.steps) {
            const QString name = QString::fromUtf8(step.payment);
            // C is issued only when a step first names it, so it comes after any earlier cancel in
            // the case.
            if (name == "C" && !ids.contains(name))
                ids.insert(name, issue(orderId));
            // Names not in ids, such as the unknown SP id or the empty text, pass through
            // unchanged as the payment id.
            const QString id = ids.value(name, name);
            const auto done = sandbox->complete(id, QString::fromUtf8(step.outcome));
            EXPECT_EQ(done.status, step.status) << step.payment << " " << step.outcome;
            // A 200 reply names the order, carries the no-real-payment note and says paid only for
            // success; every refusal carries a non-empty error.
            if (done.status == 200) {
                EXPECT_EQ(done.reply.value("paid").toBool(), QLatin1String(step.outcome) == "success");
                EXPECT_EQ(done.reply.value("orderId").toString(), orderId);
                EXPECT_TRUE(done.reply.value("note").toString().contains(QStringLiteral("没有真实付款")));
            } else {
                EXPECT_FALSE(done.reply.value("error").toString().isEmpty());
            }
        }
        // After all steps the paid state, the handler's calls and the amount must agree: one call
        // with 36600 for a paid case, none for the rest.
        EXPECT_EQ(sandbox->isPaid(orderId), c.paid);
        EXPECT_EQ(handled, c.paid ? QStringList{orderId} : QStringList{});
        EXPECT_EQ(paidAmounts.size(), c.paid ? 1 : 0);
        EXPECT_EQ(paidAmounts.value(0), c.paid ? 36600 : 0) << "the shop is told the amount paid";
        // A paid order gets no new payment; an unpaid one does.
        bool alreadyPaid = false;
        // With the out-parameter, a paid order gets an empty object and the flag set, while an
        // unpaid one gets new payment data.
        const QJsonObject again = sandbox->issue(orderId, 36600, "t", "8", &alreadyPaid);
        EXPECT_EQ(alreadyPaid, c.paid);
        EXPECT_EQ(again.isEmpty(), c.paid);
    }
    // An order never issued a payment reads as unpaid.
    EXPECT_FALSE(sandbox->isPaid("O-never-issued"));
}

TEST_F(PaymentSandboxTest, APaymentTheShopDoesNotTakeIsRolledBackWithTheShopsWrites)
{
    // A small orders table in the sandbox's own database lets the test see whether the handler's
    // write survives.
    QSqlQuery(db).exec("CREATE TABLE orders (id TEXT PRIMARY KEY, state TEXT)");
    QSqlQuery(db).exec("INSERT INTO orders VALUES ('O1', 'unpaid')");
    bool take = false;
    int calls = 0;
    // The handler writes the order as paid and then returns take; while take is false the sandbox
    // must undo both its own change and that write, answering 409.
    sandbox->setPaidHandler([&](const QString& orderId, qint64) {
        ++calls;
        QSqlQuery update(db);
        update.prepare("UPDATE orders SET state = 'paid' WHERE id = ?");
        update.addBindValue(orderId);
        return update.exec() && take;
    });
    auto orderState = [&] {
        QSqlQuery query(db);
        query.exec("SELECT state FROM orders WHERE id = 'O1'");
        return query.next() ? query.value(0).toString() : QString();
    };
    const QString id = issue("O1");
    // 409 here with the payment still unpaid and the order row back at unpaid.
    EXPECT_EQ(sandbox->complete(id, "success").status, 409);
    EXPECT_FALSE(sandbox->isPaid("O1"));
    EXPECT_EQ(orderState(), "unpaid") << "the shop's write in the handler goes with the payment";
    // Cancel and failure never call the shop.
    const QString other = issue("O3");
    // A failed payment answers 200 without calling the handler, so calls stays at 1.
    EXPECT_EQ(sandbox->complete(other, "fail").status, 200);
    EXPECT_EQ(calls, 1);
    // The refused payment is still open and pays once the shop takes it.
    take = true;
    // The refusal left the payment open, so the same id succeeds once the handler returns true,
    // and the handler's write stays.
    EXPECT_EQ(sandbox->complete(id, "success").status, 200);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(sandbox->isPaid("O1"));
    EXPECT_EQ(orderState(), "paid");

    // A payment issued inside the shop's transaction goes with its rollback.
    ASSERT_TRUE(db.transaction());
    // The payment is issued inside an outer transaction on the same database, so the rollback
    // removes it and completing it reports 404, an unknown payment.
    const QString rolledBack = issue("O2");
    ASSERT_FALSE(rolledBack.isEmpty());
    ASSERT_TRUE(db.rollback());
    EXPECT_EQ(sandbox->complete(rolledBack, "success").status, 404);
}

TEST_F(PaymentSandboxTest, IssuedPaymentDataNamesTheSandboxInEachCarrier)
{
    // The title holds &, = and a space so the test can see the pairs encode it and read it back
    // whole.
    const QString title = QStringLiteral("A&B=C 碎花");
    for (const QString& payType : {QStringLiteral("8"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("1")}) {
        SCOPED_TRACE(payType.toStdString());
        // The space and slash in the order id show in the pay URL percent-encoded: "2026 12/8"
        // becomes "2026%2012%2F8".
        const QString orderId = QStringLiteral("2026 12/") + payType;
        const QJsonObject data = sandbox->issue(orderId, 36650, title, payType);
        const QString id = data.value("sandboxPaymentId").toString();
        ASSERT_TRUE(id.startsWith("SP"));
        const QString payInfo = data.value("payInfo").toString();
        const QMap<QString, QString> pairs = device::paymentDataPairs(payInfo);
        // For pay type 2 the text carries the payment id under tn; for the others it carries the
        // order id and the title.
        if (payType == "2") {
            EXPECT_EQ(pairs.value("tn"), id);
        } else {
            EXPECT_EQ(pairs.value("out_trade_no"), orderId);
            EXPECT_EQ(pairs.value("subject"), title) << "the title cannot break the pairs";
        }
        const QJsonObject messaging = data.value("weixinPayInfo").toObject();
        for (const char* key : {"partnerId", "prepayId", "nonceStr", "package", "sign"})
            EXPECT_FALSE(messaging.value(key).toString().isEmpty()) << key;
        // Every messaging field must be filled, since the app's request is built from them.
        EXPECT_GT(messaging.value("timeStamp").toInteger(), 0);
        // The stand-ins find the same payment in the wallet's or card's text
        // and in the messaging app's prepay id.
        for (const QString& carrier : {payInfo, messaging.value("prepayId").toString()}) {
            // Both the payment text and the prepay id must lead back to the same payment at kBase.
            const auto payment = device::sandboxPaymentIn(carrier);
            ASSERT_TRUE(payment.has_value()) << carrier.toStdString();
            EXPECT_EQ(payment->sandbox, QUrl(kBase));
            EXPECT_EQ(payment->paymentId, id);
            // 36650 fen is shown as "366.50": the yuan part and two digits of fen.
            EXPECT_EQ(payment->amount, "366.50");
            EXPECT_TRUE(payment->isOnLoopback());
        }
        EXPECT_EQ(data.value("payUrl").toString(), kBase + "pay/2026%2012%2F" + payType + "?payment=" + id);
    }
    // yuanText always keeps two fen digits: 5 gives "0.05" and 36600 gives "366.00".
    EXPECT_EQ(demo::PaymentSandbox::yuanText(5), "0.05");
    EXPECT_EQ(demo::PaymentSandbox::yuanText(36600), "366.00");
    // An empty order id gets no payment data at all.
    EXPECT_TRUE(sandbox->issue(QString(), 100, "t", "8").isEmpty()) << "no order, no payment";
}

TEST_F(PaymentSandboxTest, TheWebPageOffersBothButtonsOnlyWhileAPaymentIsOpen)
{
    const QString open = issue("O1");
    const QByteArray offered = page("O1", open);
    // While the payment is open the page offers confirm and cancel, the amount, the title, the
    // no-real-payment note, the completion path and the link back to the app.
    for (const char* text : {"确认支付", "取消", "¥366.00", "碎花雪纺连衣裙等3件", "没有真实付款", "/sandbox/complete",
                             "qova://payresult?orderId="})
        EXPECT_TRUE(offered.contains(text)) << text;
    EXPECT_TRUE(offered.contains(("data-payment=\"" + open + "\"").toUtf8()));
    // Without a payment named, the order's open payment.
    EXPECT_TRUE(page("O1").contains(("data-payment=\"" + open + "\"").toUtf8()));

    // After a success the page offers no confirm button and links back with success=1, with the
    // ampersand written as &amp; in the HTML.
    ASSERT_EQ(sandbox->complete(open, "success").status, 200);
    const QByteArray paid = page("O1", open);
    EXPECT_FALSE(paid.contains("确认支付"));
    EXPECT_TRUE(paid.contains("已经支付"));
    EXPECT_TRUE(paid.contains("qova://payresult?orderId=O1&amp;success=1"));

    const QString cancelled = issue("O2");
    ASSERT_EQ(sandbox->complete(cancelled, "cancel").status, 200);
    EXPECT_FALSE(page("O2", cancelled).contains("确认支付"));
    EXPECT_FALSE(page("O-unknown").contains("确认支付"));
    // Naming a payment of another order offers nothing, even while that payment is still open.
    EXPECT_FALSE(page("O2", open).contains("确认支付")) << "a payment of another order";

    // What a request names is written as text, never as markup or script.
    const QString hostile = QStringLiteral("<script>alert(1)</script>\"'");
    // The hostile text is used as the order id, so it reaches the page through the order as well
    // as the request.
    issue(hostile);
    const QByteArray escaped = page(hostile);
    EXPECT_FALSE(escaped.contains("<script>alert"));
    EXPECT_TRUE(escaped.contains("&lt;script&gt;alert(1)&lt;/script&gt;&quot;"));

    QByteArray body, type;
    int status = 0;
    // The completion path takes only POST: GET gets 405, and a POST for a payment already paid
    // gets 409 with a JSON error.
    EXPECT_TRUE(sandbox->answer("GET", "/sandbox/complete", {}, &body, &type, &status));
    EXPECT_EQ(status, 405);
    EXPECT_TRUE(sandbox->answer("POST", "/sandbox/complete", {{"payment", open}, {"outcome", "success"}}, &body, &type,
                                &status));
    EXPECT_EQ(status, 409);
    EXPECT_EQ(type, "application/json");
    EXPECT_FALSE(QJsonDocument::fromJson(body).object().value("error").toString().isEmpty());
    // answer returns false for a path it does not serve and for POST on a pay page.
    EXPECT_FALSE(sandbox->answer("GET", "/privacy.html", {}, &body, &type, &status));
    EXPECT_FALSE(sandbox->answer("POST", "/pay/O1", {}, &body, &type, &status));
}

// Over HTTP: the service issues payments in "order.pay" and the app's
// stand-ins complete them there.
class SandboxOverHttpTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        QOVA_START_DEMO_SERVICE(service);
        client = std::make_unique<net::HttpClient>(QUrl(service.baseUrl()));
        client->addAcceptableContentType("text/html");
        // The payment kits are shared singletons, so they are reset and set up afresh: the wallet
        // answers through the callback and the messaging app is registered and installed answering
        // done.
        device::WalletKit::shared().reset();
        device::BankCardPaymentPlugin::shared().reset();
        device::MessagingAppKit::shared().reset();
        device::WalletKit::shared().setAnswerRoad(device::WalletKit::AnswerRoad::Callback);
        device::MessagingAppKit::shared().registerApp("wxe07c2b81f4d3a6c0");
        device::MessagingAppKit::shared().setApp(device::OutsideApp::installed(device::OutsideApp::Answer::Done));
        // Messaging answers come back as URLs; the hook collects them for payWith to hand in.
        device::setReturnToApp([this](const QUrl& url) {
            returned << url;
            return true;
        });
        // Signing in comes last because it needs the client; every later call then carries the
        // user.
        signIn();
    }
    void TearDown() override
    {
        device::setReturnToApp(nullptr);
        MainLoopTest::TearDown();
        device::WalletKit::shared().reset();
        device::BankCardPaymentPlugin::shared().reset();
        device::MessagingAppKit::shared().reset();
    }

    QVariantMap call(const QString& method, QVariantMap parameters)
    {
        parameters.insert("method", method);
        parameters.insert("version", "6.9");
        parameters.insert("deviceType", 1);
        parameters.insert("fromPageId", 12);
        // The first call, user.register, goes without user and session because signIn has not set
        // them yet.
        if (!userId.isEmpty()) {
            parameters.insert("userId", userId);
            parameters.insert("session", session);
        }
        QVariantMap reply;
        client->start(client->requestWithMethod("POST", "api.php", parameters),
                      [&](const QVariant& json, const std::optional<net::Error>& error) {
                          EXPECT_FALSE(error.has_value()) << (error ? error->message.toStdString() : "");
                          reply = json.toMap();
                      });
        // The callback fills reply by reference, so it is read only after the request has
        // finished.
        runUntilIdle();
        return reply;
    }
    // Signs in as a new anonymous account of the shop.
    void signIn()
    {
        const QVariantMap account = call("user.register", {{"isAutoRegister", 1}})["data"].toMap();
        userId = account["userId"].toString();
        session = account["session"].toString();
        // Without both fields every later call would run signed out, so setup stops here.
        ASSERT_FALSE(userId.isEmpty() || session.isEmpty()) << QJsonDocument::fromVariant(account).toJson().toStdString();
    }
    // A line of goods in stock, from today's list as the app reads it.
    QVariantMap lineInStock()
    {
        // Walks pages 1 to 9 of daily goods, skipping sold-out goods and goods this fixture
        // already ordered, and returns the first with a sku in stock.
        for (int page = 1; page < 10; ++page) {
            const QOVADailyGoodsData day(call("goods.getDailyGoods", {{"page", page}})["data"].toMap());
            for (const auto& goods : day.dailyArray) {
                if (goods->isSoldOut || used.contains(goods->goodsId))
                    continue;
                const QOVAGoodsInfoData detail(call("goods.getInfo", {{"goodsId", goods->goodsId}})["data"].toMap());
                for (const auto& sku : detail.skuArray) {
                    if (sku->stockCount > 0) {
                        // Each goods id is used once, so several orders in one test take different
                        // goods.
                        used.insert(goods->goodsId);
                        return {{"goodsId", QString::number(goods->goodsId)}, {"skuId", sku->skuId}, {"count", 1}};
                    }
                }
            }
        }
        // No goods in stock fails the test and returns an empty line.
        ADD_FAILURE() << "no goods in stock";
        return {};
    }
    // "order.pay" of a new order of one line, by the kind.
    QVariantMap placeOrder(int kind)
    {
        const QVariantMap address{{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33}, {"cityId", 3301},
                                  {"countyId", 330106}, {"address", "文三路 90 号"}, {"zipCode", "310012"}};
        // Goods go as a map keyed "0", the first line of the order.
        return call("order.pay", {{"goods", QVariantMap{{"0", lineInStock()}}}, {"address", address}, {"paymentType", kind}});
    }
    bool paid(const QString& orderId)
    {
        return call("order.getPayResult", {{"orderId", orderId}})["data"].toMap()["payResult"].toBool();
    }

    // Pays the order data by the kind (8, 2 or 4) with the outcome; what the
    // stand-in told the app.
    device::PaymentOutcome payWith(int kind, const QVariantMap& data, device::PaymentOutcome outcome)
    {
        using device::PaymentOutcome;
        QStringList results;
        auto card = std::make_shared<CardResult>();
        returned.clear();
        if (kind == 8) {
            device::WalletKit::shared().setOutcome(outcome);
            device::WalletKit::shared().payOrder(data["payInfo"].toString(), "ridarovuvo",
                                                 [&](const QString& r) { results << r; });
        } else if (kind == 2) {
            device::BankCardPaymentPlugin::shared().setOutcome(outcome);
            device::BankCardPaymentPlugin::shared().startPay(data["payInfo"].toString(), "00", {}, card);
        } else {
            device::MessagingAppKit::shared().setPaymentOutcome(outcome);
            device::MessagingPayRequest request;
            request.prepayId = data["weixinPayInfo"].toMap()["prepayId"].toString();
            device::MessagingAppKit::shared().sendPayReq(request);
        }
        runUntilIdle();
        advance(device::kPaymentAnswerDelay + 0.1);
        if (kind == 8) {
            // Anything but exactly one wallet result reads as Held, meaning no clear answer.
            if (results.size() != 1)
                return PaymentOutcome::Held;
            const int code = device::WalletKit::parseResult(results.first()).statusCode;
            // 9000 maps to Success, 6001 to Cancel and any other code to Fail.
            return code == 9000 ? PaymentOutcome::Success : code == 6001 ? PaymentOutcome::Cancel : PaymentOutcome::Fail;
        }
        if (kind == 2)
            return card->results.size() == 1 ? device::paymentOutcomeFromText(card->results.first()) : PaymentOutcome::Held;
        struct Receiver : device::MessagingAppReceiver {
            void onReq(const device::MessagingRequest&) override {}
            void onResp(const device::MessagingResponse& r) override { codes << r.errCode; }
            QList<int> codes;
        } receiver;
        // The messaging app's answers arrive as URLs, which are fed back to the kit to reach the
        // receiver.
        for (const QUrl& url : returned)
            device::MessagingAppKit::shared().handleOpenURL(url, receiver);
        if (receiver.codes.size() != 1)
            return PaymentOutcome::Held;
        // An errCode of 0 maps to Success, -2 to Cancel and any other to Fail.
        return receiver.codes.first() == 0 ? PaymentOutcome::Success
            : receiver.codes.first() == -2 ? PaymentOutcome::Cancel
                                           : PaymentOutcome::Fail;
    }

    // Collects each result the card plugin reports, so payWith can require exactly one.
    struct CardResult : device::BankCardPaymentDelegate {
        void bankCardPaymentResult(const QString& result) override { results << result; }
        QStringList results;
    };

    testsupport::DemoService service;
    std::unique_ptr<net::HttpClient> client;
    QList<QUrl> returned;
    QString userId, session;
    // Goods ids already ordered by this fixture, which lineInStock skips.
    QSet<qint64> used;
};

TEST_F(SandboxOverHttpTest, EachKindPaysAtTheServiceAndOnlyASuccessMakesTheOrderPaid)
{
    using device::PaymentOutcome;
    // All nine pairs of kind and outcome, each on a new order.
    for (int kind : {8, 2, 4}) {
        for (PaymentOutcome outcome : {PaymentOutcome::Success, PaymentOutcome::Cancel, PaymentOutcome::Fail}) {
            SCOPED_TRACE(QString("kind %1, outcome %2").arg(kind).arg(device::paymentOutcomeText(outcome)).toStdString());
            const QVariantMap reply = placeOrder(kind);
            ASSERT_EQ(reply["result"].toInt(), 0) << QJsonDocument::fromVariant(reply).toJson().toStdString();
            const QVariantMap data = reply["data"].toMap();
            const QString orderId = data["orderId"].toString();
            ASSERT_FALSE(orderId.isEmpty());
            // payUrl must start with the service's pay page for this order, so the web page is
            // reachable for every kind.
            EXPECT_TRUE(data["payUrl"].toString().startsWith(service.baseUrl() + "pay/" + orderId));
            EXPECT_FALSE(paid(orderId));
            EXPECT_EQ(payWith(kind, data, outcome), outcome);
            EXPECT_EQ(paid(orderId), outcome == PaymentOutcome::Success);
            // The same payment cannot be completed twice.
            EXPECT_EQ(payWith(kind, data, PaymentOutcome::Success), PaymentOutcome::Fail);
            EXPECT_EQ(paid(orderId), outcome == PaymentOutcome::Success);
        }
    }
}

TEST_F(SandboxOverHttpTest, PayingAnOrderAgainKeepsItsIdAndAPaidOrderIsNotPaidTwice)
{
    using device::PaymentOutcome;
    const QVariantMap first = placeOrder(8)["data"].toMap();
    const QString orderId = first["orderId"].toString();
    ASSERT_FALSE(orderId.isEmpty());
    // A cancel leaves the order unpaid and open for a new payment.
    EXPECT_EQ(payWith(8, first, PaymentOutcome::Cancel), PaymentOutcome::Cancel);
    // The preview of the order keeps its id; a fresh preview has none.
    EXPECT_EQ(call("order.preview", {{"orderId", orderId}})["data"].toMap()["orderId"].toString(), orderId);
    EXPECT_EQ(call("order.preview", {{"goods", QVariantMap{{"0", lineInStock()}}}})["data"].toMap()["orderId"].toString(), "");
    // "重新支付" with another kind: the same order, a new payment.
    const QVariantMap again = call("order.pay", {{"paymentType", 4}, {"orderId", orderId}})["data"].toMap();
    EXPECT_EQ(again["orderId"].toString(), orderId);
    // Paying again with another kind keeps the order id but issues a new payment id.
    EXPECT_NE(again["sandboxPaymentId"], first["sandboxPaymentId"]);
    EXPECT_EQ(payWith(4, again, PaymentOutcome::Success), PaymentOutcome::Success);
    EXPECT_TRUE(paid(orderId));
    // A paid order is refused a new payment.
    const QVariantMap refused = call("order.pay", {{"paymentType", 8}, {"orderId", orderId}});
    // A paid order is refused with a non-zero result and the message 订单已支付.
    EXPECT_NE(refused["result"].toInt(), 0);
    EXPECT_EQ(refused["msg"].toMap()["message"].toString(), QStringLiteral("订单已支付"));
    // Two checkouts are two orders.
    EXPECT_NE(placeOrder(8)["data"].toMap()["orderId"].toString(), orderId);

    // The web page of the open payment; the page of the paid order offers no payment.
    const QVariantMap web = placeOrder(1)["data"].toMap();
    auto fetchPage = [&](const QString& address) {
        QByteArray body;
        // beginWork is matched by endWork in the response callback, so runUntilIdle returns with
        // the body already filled.
        loop().beginWork();
        net::networkTransport()->send({.method = "GET", .url = QUrl(address)}, [&](net::HttpResponse response) {
            body = response.body;
            base::RunLoop::main().endWork();
        });
        runUntilIdle();
        return QString::fromUtf8(body);
    };
    EXPECT_TRUE(fetchPage(web["payUrl"].toString()).contains(QStringLiteral("确认支付")));
    // The pay page of the paid order no longer offers the confirm button.
    EXPECT_FALSE(fetchPage(service.baseUrl() + "pay/" + orderId).contains(QStringLiteral("确认支付")));
}

} // namespace
