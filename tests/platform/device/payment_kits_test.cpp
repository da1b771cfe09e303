/*
 * Tests the payment kits: the wallet, the bank-card plugin and the messaging app. Each is a shared
 * singleton whose outcome, and for the wallet its answer road, the test sets. Answers come after
 * kPaymentAnswerDelay on the main loop, through a callback, a delegate, or a URL passed to the
 * return-to-app hook, which the fixture collects in returned. SetUp resets every kit and the
 * installed apps, then installs the hook. TearDown removes the hook and resets again, so no kit
 * state leaks between tests. A Held outcome leaves a payment unanswered until the test releases
 * it.
 */
#include "platform/device/payment_kits.h"
#include "platform/device/social_kits.h"

#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using device::PaymentOutcome;

class PaymentKitsTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        resetKits();
        // Records each return link and reports it handled by returning true.
        device::setReturnToApp([this](const QUrl& url) {
            returned << url;
            return true;
        });
    }
    void TearDown() override
    {
        device::setReturnToApp(nullptr);
        MainLoopTest::TearDown();
        // Runs after the base teardown, so anything the loop delivered during teardown is also
        // cleared.
        resetKits();
    }
    // The kits are process-wide singletons that keep outcomes, held payments and recorded payments
    // between tests.
    static void resetKits()
    {
        device::WalletKit::shared().reset();
        device::BankCardPaymentPlugin::shared().reset();
        device::MessagingAppKit::shared().reset();
        device::resetInstalledApps();
    }
    QList<QUrl> returned;
};

// Records each result text the card plugin delivers, in order.
struct CardDelegate : device::BankCardPaymentDelegate {
    void bankCardPaymentResult(const QString& result) override { results << result; }
    QStringList results;
};

// Outcome text is trimmed and case-insensitive, and anything unrecognised, empty included, reads
// as Cancel. The result reader takes resultStatus as either a string or a number. A missing
// status, text that is not JSON, or a JSON array gives -1. Every case still carries a non-empty
// message, and only 9000 counts as paid.
TEST_F(PaymentKitsTest, OutcomeTextAndWalletResultReader)
{
    EXPECT_EQ(device::paymentOutcomeFromText("success"), PaymentOutcome::Success);
    EXPECT_EQ(device::paymentOutcomeFromText(" FAIL "), PaymentOutcome::Fail);
    EXPECT_EQ(device::paymentOutcomeFromText(""), PaymentOutcome::Cancel);
    EXPECT_EQ(device::paymentOutcomeFromText("paid"), PaymentOutcome::Cancel);

    const struct {
        const char* text;
        int status;
    } cases[] = {
        {R"({"resultStatus":"9000","memo":"x"})", 9000},
        {R"({"resultStatus":6001})", 6001},
        {R"({"resultStatus":"4000"})", 4000},
        {R"({"resultStatus":"8000"})", 8000},
        {R"({"memo":"no status"})", -1},
        {"resultStatus=9000", -1},
        {"", -1},
        {R"(["9000"])", -1},
    };
    for (const auto& c : cases) {
        const auto result = device::WalletKit::parseResult(QString::fromUtf8(c.text));
        EXPECT_EQ(result.statusCode, c.status) << c.text;
        EXPECT_FALSE(result.statusMessage.isEmpty()) << c.text;
        EXPECT_EQ(result.isPaid(), c.status == 9000) << c.text;
    }
    // What the stand-in answers reads back as its outcome, and says so.
    EXPECT_EQ(device::WalletKit::parseResult(device::WalletKit::resultText(PaymentOutcome::Success)).statusCode, 9000);
    // Each outcome's result text must parse back to its own status: Cancel to 6001 here, Fail to
    // 4000 below.
    EXPECT_EQ(device::WalletKit::parseResult(device::WalletKit::resultText(PaymentOutcome::Cancel)).statusCode, 6001);
    const auto failed = device::WalletKit::parseResult(device::WalletKit::resultText(PaymentOutcome::Fail));
    EXPECT_EQ(failed.statusCode, 4000);
    EXPECT_TRUE(failed.statusMessage.contains(QStringLiteral("没有真实付款")));
}

// For each road nothing arrives 0.1 before the delay, and everything arrives by 0.1 after it.
// Callback gives one callback and no link, ReturnLink one link and no callback, and Both one of
// each.
TEST_F(PaymentKitsTest, WalletAnswersAfterTheDelayByEachRoad)
{
    auto& wallet = device::WalletKit::shared();
    const struct {
        const char* name;
        device::WalletKit::AnswerRoad road;
        int callbacks, links;
    } cases[] = {
        {"callback", device::WalletKit::AnswerRoad::Callback, 1, 0},
        {"return link", device::WalletKit::AnswerRoad::ReturnLink, 0, 1},
        {"both", device::WalletKit::AnswerRoad::Both, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        returned.clear();
        wallet.setOutcome(PaymentOutcome::Success);
        wallet.setAnswerRoad(c.road);
        QStringList results;
        // The second argument is the scheme of the return link checked below.
        ASSERT_TRUE(wallet.payOrder("order=1&sign=x", "ridarovuvo", [&](const QString& r) { results << r; }));
        advance(device::kPaymentAnswerDelay - 0.1);
        EXPECT_TRUE(results.isEmpty());
        EXPECT_TRUE(returned.isEmpty());
        advance(0.2);
        EXPECT_EQ(results.size(), c.callbacks);
        ASSERT_EQ(returned.size(), c.links);
        if (c.links) {
            EXPECT_EQ(returned.first().scheme(), "ridarovuvo");
            // The app reads the decoded query with the same reader.
            EXPECT_EQ(device::WalletKit::parseResult(returned.first().query(QUrl::FullyDecoded)).statusCode, 9000);
        }
    }
    // Three cases record three payments. An empty order string is refused and not recorded.
    EXPECT_EQ(wallet.payments().size(), 3);
    EXPECT_EQ(wallet.payments().first().orderString, "order=1&sign=x");
    EXPECT_FALSE(wallet.payOrder("", "ridarovuvo", nullptr));
    EXPECT_EQ(wallet.payments().size(), 3);
}

// A held wallet payment stays silent for 30 seconds and answers with 4000 once it is released as
// Fail.
TEST_F(PaymentKitsTest, HeldPaymentsAnswerOnlyWhenReleased)
{
    auto& wallet = device::WalletKit::shared();
    wallet.setOutcome(PaymentOutcome::Held);
    wallet.setAnswerRoad(device::WalletKit::AnswerRoad::Callback);
    QStringList results;
    wallet.payOrder("o", "ridarovuvo", [&](const QString& r) { results << r; });
    advance(30);
    EXPECT_TRUE(results.isEmpty());
    wallet.releaseHeld(PaymentOutcome::Fail);
    advance(2);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(device::WalletKit::parseResult(results.first()).statusCode, 4000);

    // The card plugin holds the same way, and a release as Success reaches the delegate as
    // "success".
    auto card = std::make_shared<CardDelegate>();
    auto& plugin = device::BankCardPaymentPlugin::shared();
    plugin.setOutcome(PaymentOutcome::Held);
    plugin.startPay("tn", "00", {}, card);
    advance(30);
    EXPECT_TRUE(card->results.isEmpty());
    plugin.releaseHeld(PaymentOutcome::Success);
    advance(2);
    EXPECT_EQ(card->results, QStringList{"success"});

    // The messaging app keeps two held payments and answers both on release.
    auto& messaging = device::MessagingAppKit::shared();
    messaging.registerApp("wxe07c2b81f4d3a6c0");
    messaging.setApp(device::OutsideApp::installed(device::OutsideApp::Answer::Done));
    messaging.setPaymentOutcome(PaymentOutcome::Held);
    returned.clear();
    ASSERT_TRUE(messaging.sendPayReq({}));
    ASSERT_TRUE(messaging.sendPayReq({}));
    advance(30);
    EXPECT_TRUE(returned.isEmpty());
    // Releasing as Held leaves both payments held. The Cancel release answers both, and the later
    // Success release finds nothing left to answer.
    messaging.releaseHeldPayments(PaymentOutcome::Held);
    advance(2);
    EXPECT_TRUE(returned.isEmpty()) << "a release as held keeps them";
    messaging.releaseHeldPayments(PaymentOutcome::Cancel);
    advance(2);
    EXPECT_EQ(returned.size(), 2);
    messaging.releaseHeldPayments(PaymentOutcome::Success);
    advance(2);
    EXPECT_EQ(returned.size(), 2) << "released payments are answered once";
}

// Each outcome maps to the plugin's result text. The last recorded payment keeps its mode, and an
// empty transaction number is refused.
TEST_F(PaymentKitsTest, CardPluginAnswersItsDelegateWhileItLives)
{
    auto& plugin = device::BankCardPaymentPlugin::shared();
    for (auto [outcome, text] : {std::pair{PaymentOutcome::Success, "success"}, std::pair{PaymentOutcome::Cancel, "cancel"},
                                 std::pair{PaymentOutcome::Fail, "fail"}}) {
        auto card = std::make_shared<CardDelegate>();
        plugin.setOutcome(outcome);
        ASSERT_TRUE(plugin.startPay("tn-1", "00", {}, card));
        advance(2);
        EXPECT_EQ(card->results, QStringList{text});
    }
    EXPECT_EQ(plugin.payments().last().mode, "00");
    EXPECT_FALSE(plugin.startPay("", "00", {}, {}));
    // A delegate gone before the answer is not called.
    auto gone = std::make_shared<CardDelegate>();
    plugin.startPay("tn-2", "00", {}, gone);
    // Drops the only owner before the answer. The test expects nothing to be called and the run to
    // go on.
    gone.reset();
    advance(2);
}

// The messaging app answers only through a return link, which handleOpenURL turns into onResp.
// Success gives error code 0, Cancel -2 and Fail -1.
TEST_F(PaymentKitsTest, MessagingPaymentAnswersWithThePaymentOutcome)
{
    auto& kit = device::MessagingAppKit::shared();
    kit.registerApp("wxe07c2b81f4d3a6c0");
    kit.setApp(device::OutsideApp::installed(device::OutsideApp::Answer::Done));
    struct Receiver : device::MessagingAppReceiver {
        void onReq(const device::MessagingRequest&) override {}
        void onResp(const device::MessagingResponse& r) override { codes << r.errCode; }
        QList<int> codes;
    };
    for (auto [outcome, code] : {std::pair{PaymentOutcome::Success, 0}, std::pair{PaymentOutcome::Cancel, -2},
                                 std::pair{PaymentOutcome::Fail, -1}}) {
        returned.clear();
        kit.setPaymentOutcome(outcome);
        device::MessagingPayRequest request;
        request.prepayId = "wx1";
        ASSERT_TRUE(kit.sendPayReq(request));
        // A plain loop turn is not enough, because the answer waits for the delay.
        runUntilIdle();
        EXPECT_TRUE(returned.isEmpty()) << "answers after the delay";
        advance(device::kPaymentAnswerDelay + 0.1);
        Receiver receiver;
        for (const QUrl& url : returned)
            kit.handleOpenURL(url, receiver);
        EXPECT_EQ(receiver.codes, QList<int>{code});
    }
}

TEST_F(PaymentKitsTest, InstalledAppsByScheme)
{
    EXPECT_TRUE(device::canOpenURL(QUrl(device::WalletKit::appScheme() + "://")));
    EXPECT_FALSE(device::canOpenURL(QUrl("otherapp://x")));
    EXPECT_FALSE(device::canOpenURL(QUrl("no-scheme")));
    device::setInstalledAppSchemes({"OtherApp"});
    EXPECT_TRUE(device::canOpenURL(QUrl("otherapp://x")));
    EXPECT_FALSE(device::canOpenURL(QUrl(device::WalletKit::appScheme() + "://")));
}

} // namespace
