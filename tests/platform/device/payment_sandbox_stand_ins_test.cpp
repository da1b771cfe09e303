// The payment stand-ins against a sandbox payment provider on loopback: the
// sandbox hears the outcome before the app does, a refusal becomes "fail",
// payment data without a sandbox is answered as it always was, and the
// stand-ins' own sheet lets the person choose.

#include "platform/device/payment_kits.h"
#include "platform/device/payment_sheet.h"
#include "platform/device/social_kits.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/window.h"

#include "tests/platform/net/loopback_server.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using device::PaymentOutcome;
using testsupport::LoopbackServer;

enum class Kind { Wallet, Card, Messaging };
const char* kindName(Kind kind)
{
    return kind == Kind::Wallet ? "wallet" : kind == Kind::Card ? "bank card" : "messaging app";
}
const Kind kKinds[] = {Kind::Wallet, Kind::Card, Kind::Messaging};

// These texts are also what the tests expect in the "outcome" field of the form posted to the
// sandbox, and sandboxAnswer compares against "success". "?" covers a value outside the five
// cases.
const char* outcomeName(PaymentOutcome outcome)
{
    switch (outcome) {
    case PaymentOutcome::Success: return "success";
    case PaymentOutcome::Cancel: return "cancel";
    case PaymentOutcome::Fail: return "fail";
    case PaymentOutcome::Held: return "held";
    case PaymentOutcome::Ask: return "ask";
    }
    return "?";
}

// Collects each result text the card plugin delivers. told() turns them into outcomes with
// paymentOutcomeFromText.
struct CardDelegate : device::BankCardPaymentDelegate {
    void bankCardPaymentResult(const QString& result) override { results << result; }
    QStringList results;
};

// Records only the errCode of each response. Requests are ignored because the payment tests never
// expect one.
struct MessagingReceiver : device::MessagingAppReceiver {
    void onReq(const device::MessagingRequest&) override {}
    void onResp(const device::MessagingResponse& response) override { codes << response.errCode; }
    QList<int> codes;
};

// The sandbox's answer to a completion, as the demo service gives it.
LoopbackServer::Response sandboxAnswer(const LoopbackServer::Request& request)
{
    // Echoes the payment id and sets paid to true only when the posted outcome is exactly
    // "success". For example, a body of payment=SP1&outcome=cancel gives
    // {"payment":"SP1","paid":false}.
    const QUrlQuery form(QString::fromUtf8(request.body));
    const bool paid = form.queryItemValue("outcome") == "success";
    return {200, "application/json",
            QByteArray(R"({"payment":")") + form.queryItemValue("payment").toUtf8() + R"(","paid":)"
                + (paid ? "true" : "false") + "}"};
}

// The kits are process-wide singletons, so they are reset both before and after each test to keep
// held, pending or configured state from crossing tests.
class StandInSandboxTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        resetKits();
        device::setReturnToApp([this](const QUrl& url) {
            returned << url;
            return true;
        });
        // With the callback road the wallet delivers its result through the payOrder callback,
        // which feeds walletResults.
        device::WalletKit::shared().setAnswerRoad(device::WalletKit::AnswerRoad::Callback);
        auto& messaging = device::MessagingAppKit::shared();
        // The same registration and installed app the messaging kit needs before it sends
        // anything. The app answers Done, so each reply comes back on the hook above.
        messaging.registerApp("wxe07c2b81f4d3a6c0");
        messaging.setApp(device::OutsideApp::installed(device::OutsideApp::Answer::Done));
        // Stops the test at once if the loopback server could not start listening.
        ASSERT_TRUE(sandbox.isListening());
        sandbox.setHandler(sandboxAnswer);
    }
    void TearDown() override
    {
        // The hook is cleared first because it captures this, so an answer still queued on the
        // main loop cannot reach a destroyed fixture.
        device::setReturnToApp(nullptr);
        MainLoopTest::TearDown();
        resetKits();
    }
    static void resetKits()
    {
        device::WalletKit::shared().reset();
        device::BankCardPaymentPlugin::shared().reset();
        device::MessagingAppKit::shared().reset();
    }

    // Payment data naming the test's sandbox, as the demo service writes it.
    QString sandboxData(const QString& paymentId = "SP1", const QString& address = QString()) const
    {
        // A null address means the test's own sandbox, while an empty one is kept as given. That
        // is how the "no sandbox address" case produces "sandbox=" with nothing after it.
        // total_fee=366.00 is the amount the sheet test later finds as ¥366.00.
        const QString base = address.isNull() ? sandbox.baseUrl() : address;
        return "sandbox=" + QString::fromLatin1(QUrl::toPercentEncoding(base)) + "&payment_id=" + paymentId
            + "&total_fee=366.00";
    }

    // Hands the payment data to the kind's stand-in, set to the outcome.
    void pay(Kind kind, const QString& data, PaymentOutcome outcome)
    {
        // Each kind takes the data differently. The wallet gets it after out_trade_no=1&, the card
        // gets it as the raw first argument with "00", and messaging gets it as prepayId. An
        // ASSERT here returns only from this helper, not from the calling test.
        switch (kind) {
        case Kind::Wallet:
            device::WalletKit::shared().setOutcome(outcome);
            ASSERT_TRUE(device::WalletKit::shared().payOrder("out_trade_no=1&" + data, "ridarovuvo",
                                                             [this](const QString& r) { walletResults << r; }));
            break;
        case Kind::Card:
            device::BankCardPaymentPlugin::shared().setOutcome(outcome);
            ASSERT_TRUE(device::BankCardPaymentPlugin::shared().startPay(data, "00", {}, card));
            break;
        case Kind::Messaging: {
            device::MessagingAppKit::shared().setPaymentOutcome(outcome);
            device::MessagingPayRequest request;
            request.prepayId = data;
            ASSERT_TRUE(device::MessagingAppKit::shared().sendPayReq(request));
            break;
        }
        }
    }

    // What the kind's stand-in has told the app so far, as outcomes.
    QList<PaymentOutcome> told(Kind kind)
    {
        // Rebuilds the outcomes from what has been collected, so calling it twice gives the same
        // list. The wallet maps status code 9000 to Success, 6001 to Cancel and any other code to
        // Fail. Messaging maps errCode 0 to Success, -2 to Cancel and anything else to Fail.
        QList<PaymentOutcome> outcomes;
        switch (kind) {
        case Kind::Wallet:
            for (const QString& text : walletResults) {
                const int code = device::WalletKit::parseResult(text).statusCode;
                outcomes << (code == 9000 ? PaymentOutcome::Success : code == 6001 ? PaymentOutcome::Cancel : PaymentOutcome::Fail);
            }
            break;
        case Kind::Card:
            for (const QString& text : card->results)
                outcomes << device::paymentOutcomeFromText(text);
            break;
        case Kind::Messaging: {
            // A fresh receiver on each call, because all of returned is replayed every time and a
            // reused one would count replies twice.
            MessagingReceiver receiver;
            for (const QUrl& url : returned)
                device::MessagingAppKit::shared().handleOpenURL(url, receiver);
            for (int code : receiver.codes)
                outcomes << (code == 0 ? PaymentOutcome::Success : code == -2 ? PaymentOutcome::Cancel : PaymentOutcome::Fail);
            break;
        }
        }
        return outcomes;
    }

    // Lets the sandbox answer and the stand-in's delay pass.
    void settle()
    {
        runUntilIdle();
        advance(device::kPaymentAnswerDelay + 0.1);
    }

    LoopbackServer sandbox;
    QList<QUrl> returned;
    QStringList walletResults;
    // Passed to startPay and also kept here, so told() can read the card results.
    std::shared_ptr<CardDelegate> card = std::make_shared<CardDelegate>();
};

TEST_F(StandInSandboxTest, EachStandInCompletesAtTheSandboxWithItsOutcomeBeforeAnsweringTheApp)
{
    for (Kind kind : kKinds) {
        for (PaymentOutcome outcome : {PaymentOutcome::Success, PaymentOutcome::Cancel, PaymentOutcome::Fail}) {
            SCOPED_TRACE(std::string(kindName(kind)) + " " + outcomeName(outcome));
            const qsizetype before = sandbox.requests().size();
            // A distinct id for each kind and outcome pair, so the posted form can be matched to
            // this round.
            const QString id = QString("SP-%1-%2").arg(int(kind)).arg(int(outcome));
            pay(kind, sandboxData(id), outcome);
            // Checked before settle(): the app must hear nothing until the sandbox exchange has
            // run.
            EXPECT_TRUE(told(kind).isEmpty()) << "nothing told before the sandbox answered";
            settle();
            ASSERT_EQ(sandbox.requests().size(), before + 1);
            const auto& request = sandbox.requests().last();
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.path(), "/sandbox/complete");
            const QUrlQuery form(QString::fromUtf8(request.body));
            EXPECT_EQ(form.queryItemValue("payment"), id);
            EXPECT_EQ(form.queryItemValue("outcome"), outcomeName(outcome));
            EXPECT_EQ(told(kind), QList<PaymentOutcome>{outcome});
            // The collected lists grow across rounds, and told() reads all of them, so they are
            // emptied before the next pair.
            walletResults.clear();
            card->results.clear();
            returned.clear();
        }
    }
}

TEST_F(StandInSandboxTest, WhatTheSandboxDoesNotTakeIsAnsweredFail)
{
    const struct {
        const char* name;
        PaymentOutcome outcome;
        LoopbackServer::Response answer;
        QString address; // null: the test's sandbox
        bool reachesSandbox;
    } cases[] = {
        {"a second completion", PaymentOutcome::Success,
         {409, "application/json", R"({"error":"payment already completed: paid"})"}, {}, true},
        {"an unknown payment", PaymentOutcome::Cancel, {404, "application/json", R"({"error":"unknown payment"})"}, {}, true},
        {"a success the sandbox did not mark paid", PaymentOutcome::Success,
         {200, "application/json", R"({"paid":false})"}, {}, true},
        {"paid as a text, not a truth value", PaymentOutcome::Success, {200, "application/json", R"({"paid":"yes"})"}, {}, true},
        {"an answer that is not JSON", PaymentOutcome::Success, {200, "application/json", "paid"}, {}, true},
        {"no answer at all", PaymentOutcome::Success, {.reset = true}, {}, true},
        {"a sandbox on another host", PaymentOutcome::Success, {}, "http://sandbox.example.com/", false},
        {"a sandbox over https", PaymentOutcome::Success, {}, "https://127.0.0.1:1/", false},
        {"no sandbox address", PaymentOutcome::Success, {}, "", false},
    };
    for (Kind kind : kKinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kindName(kind)) + ": " + c.name);
            const qsizetype before = sandbox.requests().size();
            // Replaces sandboxAnswer with this case's canned reply, whatever the request was.
            sandbox.setHandler([&c](const LoopbackServer::Request&) { return c.answer; });
            pay(kind, sandboxData("SP9", c.address), c.outcome);
            settle();
            EXPECT_EQ(sandbox.requests().size(), before + (c.reachesSandbox ? 1 : 0));
            EXPECT_EQ(told(kind), QList<PaymentOutcome>{PaymentOutcome::Fail});
            walletResults.clear();
            card->results.clear();
            returned.clear();
        }
    }
    // Payment data naming a sandbox without a payment id is not sent either.
    pay(Kind::Wallet, "sandbox=" + QUrl::toPercentEncoding(sandbox.baseUrl()), PaymentOutcome::Success);
    const qsizetype before = sandbox.requests().size();
    settle();
    EXPECT_EQ(sandbox.requests().size(), before);
    EXPECT_EQ(told(Kind::Wallet), QList<PaymentOutcome>{PaymentOutcome::Fail});
}

TEST_F(StandInSandboxTest, DataWithoutASandboxIsAnsweredAsBeforeAndHeldPaymentsWaitForTheirRelease)
{
    // The recorded replies' payment data names no sandbox.
    const QString recorded[] = {"partner=2088&out_trade_no=201603150001", "tn-1", "wx01"};
    for (Kind kind : kKinds) {
        SCOPED_TRACE(kindName(kind));
        pay(kind, recorded[int(kind)], PaymentOutcome::Success);
        settle();
        EXPECT_EQ(told(kind), QList<PaymentOutcome>{PaymentOutcome::Success});
    }
    EXPECT_TRUE(sandbox.requests().isEmpty());

    // A held sandbox payment reaches the sandbox only with its release.
    walletResults.clear();
    // Held keeps the wallet payment back. Neither the sandbox nor the app hears anything until
    // releaseHeld gives it an outcome, which here is Cancel.
    pay(Kind::Wallet, sandboxData("SP-held"), PaymentOutcome::Held);
    settle();
    EXPECT_TRUE(sandbox.requests().isEmpty());
    EXPECT_TRUE(walletResults.isEmpty());
    device::WalletKit::shared().releaseHeld(PaymentOutcome::Cancel);
    settle();
    ASSERT_EQ(sandbox.requests().size(), 1);
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(sandbox.requests().first().body)).queryItemValue("outcome"), "cancel");
    EXPECT_EQ(told(Kind::Wallet), QList<PaymentOutcome>{PaymentOutcome::Cancel});

    // A reset while the sandbox is asked drops the answer.
    walletResults.clear();
    // The reset comes before settle(), while the sandbox exchange is still pending, so its answer
    // must not reach walletResults.
    pay(Kind::Wallet, sandboxData("SP-reset"), PaymentOutcome::Success);
    device::WalletKit::shared().reset();
    settle();
    EXPECT_TRUE(walletResults.isEmpty());

    // Tests and the headless tour run on Qt's offscreen platform: unless the
    // outcome is configured, the stand-ins answer "cancel" there.
    EXPECT_FALSE(device::appShowsInWindow());
    if (qEnvironmentVariableIsEmpty("QOVA_PAYMENT_OUTCOME"))
        EXPECT_EQ(device::configuredPaymentOutcome(), PaymentOutcome::Cancel);
}

TEST_F(StandInSandboxTest, AskedOnItsSheetTheStandInCompletesWhatThePersonChose)
{
    // A key, visible window gives the action sheet somewhere to appear. It is dropped near the end
    // to check the case where there is no window.
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
    window->makeKeyAndVisible();
    const struct {
        Kind kind;
        bool confirm;
        PaymentOutcome expected;
    } cases[] = {
        {Kind::Wallet, true, PaymentOutcome::Success},  {Kind::Wallet, false, PaymentOutcome::Cancel},
        {Kind::Card, true, PaymentOutcome::Success},    {Kind::Card, false, PaymentOutcome::Cancel},
        {Kind::Messaging, true, PaymentOutcome::Success}, {Kind::Messaging, false, PaymentOutcome::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + (c.confirm ? " confirmed" : " cancelled"));
        const qsizetype before = sandbox.requests().size();
        pay(c.kind, sandboxData("SP-ask"), PaymentOutcome::Ask);
        // runUntilIdle, not settle, so the sheet is showing and nothing has been posted or told
        // yet.
        runUntilIdle();
        auto sheet = ui::ActionSheet::visibleSheet();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->title().startsWith(device::kPaymentSheetTitle));
        // The amount in the title comes from total_fee=366.00 in sandboxData.
        EXPECT_TRUE(sheet->title().contains(QStringLiteral("¥366.00")));
        EXPECT_TRUE(sheet->title().contains(QStringLiteral("不会真实付款")));
        // The confirm button is the first other button, and the cancel button is looked up
        // separately through cancelButtonIndex.
        const int confirm = sheet->firstOtherButtonIndex();
        EXPECT_EQ(sheet->buttonTitleAtIndex(confirm), device::kPaymentSheetConfirm);
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), device::kPaymentSheetCancel);
        EXPECT_EQ(sandbox.requests().size(), before) << "nothing is sent while the person decides";
        auto button = sheet->buttonAtIndex(c.confirm ? confirm : sheet->cancelButtonIndex());
        ASSERT_TRUE(button);
        // Simulates a tap, which settles the payment with Success for confirm or Cancel for
        // cancel.
        button->sendActions(ui::ControlEvent::TouchUpInside);
        settle();
        // One more second lets the sheet's slide-away finish before its visibility is checked.
        advance(1); // the sheet slides away
        EXPECT_FALSE(sheet->isVisible());
        ASSERT_EQ(sandbox.requests().size(), before + 1);
        EXPECT_EQ(QUrlQuery(QString::fromUtf8(sandbox.requests().last().body)).queryItemValue("outcome"),
                  outcomeName(c.expected));
        EXPECT_EQ(told(c.kind), QList<PaymentOutcome>{c.expected});
        walletResults.clear();
        card->results.clear();
        returned.clear();
    }

    // Without a window nobody can answer: cancelled, and the sandbox hears it.
    window.reset();
    const qsizetype before = sandbox.requests().size();
    pay(Kind::Wallet, sandboxData("SP-nobody"), PaymentOutcome::Ask);
    settle();
    EXPECT_FALSE(ui::ActionSheet::visibleSheet());
    ASSERT_EQ(sandbox.requests().size(), before + 1);
    EXPECT_EQ(told(Kind::Wallet), QList<PaymentOutcome>{PaymentOutcome::Cancel});
}

TEST_F(StandInSandboxTest, PaymentDataNamesItsSandboxAmongItsPairs)
{
    const struct {
        const char* data;
        bool names;
        const char* address;
        const char* id;
        const char* amount;
        bool onLoopback;
    } cases[] = {
        {"out_trade_no=1&sandbox=http%3A%2F%2F127.0.0.1%3A8080%2F&payment_id=SP1&total_fee=9.90", true,
         "http://127.0.0.1:8080/", "SP1", "9.90", true},
        {"sandbox=http%3A%2F%2Flocalhost%3A9%2F&payment_id=SP2", true, "http://localhost:9/", "SP2", "", true},
        {"sandbox=http%3A%2F%2F%5B%3A%3A1%5D%3A9%2F&payment_id=SP3", true, "http://[::1]:9/", "SP3", "", true},
        {"sandbox=http%3A%2F%2F10.0.0.1%2F&payment_id=SP4", true, "http://10.0.0.1/", "SP4", "", false},
        {"sandbox=http%3A%2F%2F127.0.0.1%2F&payment_id=SP5&payment_id=OTHER", true, "http://127.0.0.1/", "SP5", "", true},
        {"sandbox=http%3A%2F%2F127.0.0.1%2F", true, "http://127.0.0.1/", "", "", false},
        {"partner=2088&out_trade_no=201603150001", false, "", "", "", false},
        {"wx20261212150001", false, "", "", "", false},
        {"", false, "", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const auto payment = device::sandboxPaymentIn(QString::fromUtf8(c.data));
        ASSERT_EQ(payment.has_value(), c.names);
        if (!payment)
            continue;
        EXPECT_EQ(payment->sandbox, QUrl(c.address));
        EXPECT_EQ(payment->paymentId, c.id);
        EXPECT_EQ(payment->amount, c.amount);
        EXPECT_EQ(payment->isOnLoopback(), c.onLoopback);
    }
}

} // namespace
