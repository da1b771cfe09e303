#pragma once

// The outside payment facilities: the wallet app, the bank-card payment
// plug-in, and the question whether another app (by its URL scheme) is on
// the machine. The messaging app's payment belongs to its kit
// (social_kits.h) and answers with the same outcome as these.
//
// None of them exists on the desktop. Each kit here is a stand-in: it keeps
// what the app asked of it and answers, after a set delay on the main loop's
// clock, with the configured outcome, or with what the person chose on the
// stand-in's own sheet ("模拟支付" with the amount, "确认支付" / "取消";
// payment_sheet.h) when nothing is configured and the app shows in a window.
// Payment data that names a sandbox (the demo service's sandbox payment
// provider: its loopback address and the payment's id) is first completed
// there over loopback HTTP with that outcome, and the app is answered only
// after the sandbox answered; a sandbox that refuses or cannot be reached
// makes the answer "fail". Payment data without a sandbox is answered as it
// is. No money moves anywhere, and the stand-ins' messages say so: an answer
// "success" only says what a test or the person running the app chose. The
// app must still ask its service whether an order is paid.
//
// Configuration (read when a kit is first used or reset):
// QOVA_PAYMENT_OUTCOME "success", "cancel" or "fail"; unset, the person is
// asked where the app has a window, and "cancel" is answered where it has
// none (tests, the headless tour). QOVA_INSTALLED_APPS a comma-separated
// list of URL schemes of the apps on the machine (by default the wallet
// app's). Main thread only.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ui {
class ViewController;
}

namespace device {

// How a stand-in payment ends. Held: no answer until the test releases it.
// Ask: the person chooses on the stand-in's sheet (confirm: Success, cancel:
// Cancel); without a window to show it in, Cancel.
enum class PaymentOutcome { Success, Cancel, Fail, Held, Ask };

// "success", "cancel", "fail" (any case); anything else: cancel.
PaymentOutcome paymentOutcomeFromText(const QString& text);
// QOVA_PAYMENT_OUTCOME's outcome; unset: Ask where the app shows in a window
// (appShowsInWindow() of payment_sheet.h), else Cancel.
PaymentOutcome configuredPaymentOutcome();
// "success", "cancel", "fail" (what a sandbox is told); empty for the others.
QString paymentOutcomeText(PaymentOutcome outcome);
// Seconds a stand-in waits before it answers.
inline constexpr double kPaymentAnswerDelay = 1.0;

// Sandbox payments ---------------------------------------------------------------------

// A payment of a sandbox payment provider, as payment data names it among
// its "key=value&..." pairs: "sandbox" (the provider's address, percent
// encoded), "payment_id" and "total_fee" (the amount in yuan, "366.00").
struct SandboxPayment {
    QUrl sandbox;
    QString paymentId;
    QString amount;

    // Whether a stand-in may complete it there: an http address on this
    // machine (127.0.0.1, ::1, localhost) and an id. Nothing is ever sent
    // to another host.
    bool isOnLoopback() const;
};

// The pairs of payment data ("a=1&b=%E8%8A%B1"), decoded; later pairs of a
// key are ignored.
QMap<QString, QString> paymentDataPairs(const QString& paymentData);
// The sandbox payment that payment data (the wallet's order string, the
// bank-card transaction text, the messaging app's prepay id) names; none
// when it names no sandbox.
std::optional<SandboxPayment> sandboxPaymentIn(const QString& paymentData);

// Completes the payment at its sandbox with the outcome (a form POST of
// "payment" and "outcome" to "sandbox/complete" through net::HttpClient) and
// hands `done`, on the main loop, what the app is to be told: the outcome
// once the sandbox took it (a success only when it says the order is paid),
// Fail when it refused, could not be reached or is not on loopback.
void completeAtSandbox(const SandboxPayment& payment, PaymentOutcome outcome,
                       std::function<void(PaymentOutcome told)> done);
// Settles a stand-in's payment: payment data naming a sandbox is completed
// there first (completeAtSandbox); any other is answered with the outcome as
// it is, at once.
void settlePayment(const QString& paymentData, PaymentOutcome outcome, std::function<void(PaymentOutcome told)> done);
// Asks the person on the stand-in's sheet (payment_sheet.h) whether to pay
// the amount the data names; `chosen` hears Success or Cancel once.
void askForPayment(const QString& paymentData, std::function<void(PaymentOutcome chosen)> chosen);

// The payments a stand-in has taken, on their way to an answer: an Ask
// outcome asks the person on the stand-in's sheet first; a Held one is kept
// until a test's release names another outcome (a release as Held keeps
// them); any other is settled (settlePayment, with the request's payment
// data) and then answered with what the settling told. clear() forgets the
// kept ones and drops every answer still on its way.
template <class Request>
class StandInPayments {
public:
    using Answer = std::function<void(const Request& request, PaymentOutcome told)>;
    using DataOf = std::function<QString(const Request& request)>;
    StandInPayments(Answer answer, DataOf dataOf) : answer_(std::move(answer)), dataOf_(std::move(dataOf)) {}

    void take(Request request, PaymentOutcome outcome)
    {
        if (outcome == PaymentOutcome::Ask) {
            std::weak_ptr<char> alive = alive_;
            askForPayment(dataOf_(request), [this, alive, request](PaymentOutcome chosen) {
                if (!alive.expired())
                    take(request, chosen);
            });
        } else if (outcome == PaymentOutcome::Held) {
            held_.append(std::move(request));
        } else {
            settle(request, outcome);
        }
    }
    void release(PaymentOutcome outcome)
    {
        if (outcome == PaymentOutcome::Held)
            return;
        for (const Request& request : std::exchange(held_, {}))
            take(request, outcome);
    }
    void clear()
    {
        held_.clear();
        alive_ = std::make_shared<char>();
    }

private:
    void settle(const Request& request, PaymentOutcome outcome)
    {
        std::weak_ptr<char> alive = alive_;
        settlePayment(dataOf_(request), outcome, [this, alive, request](PaymentOutcome told) {
            if (!alive.expired())
                answer_(request, told);
        });
    }

    Answer answer_;
    DataOf dataOf_;
    QList<Request> held_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

// Installed apps --------------------------------------------------------------------

// Whether an app that opens addresses of the URL's scheme is on the machine.
bool canOpenURL(const QUrl& url);
// The schemes taken as installed (tests); resetInstalledApps: as configured.
void setInstalledAppSchemes(const QStringList& schemes);
void resetInstalledApps();

// Wallet app ------------------------------------------------------------------------

// The wallet's answer to a payment, read from its result text.
struct WalletResult {
    enum Status { Paid = 9000, Cancelled = 6001, Failed = 4000, Unreadable = -1 };
    int statusCode = Unreadable;
    QString statusMessage;
    bool isPaid() const { return statusCode == Paid; }
};

struct WalletPayment {
    QString orderString;
    QString fromScheme; // where the wallet returns to
};

class WalletKit {
public:
    static WalletKit& shared();

    // The wallet app's own URL scheme (whether it is installed is asked with
    // canOpenURL on an address of it).
    static QString appScheme();

    // Which way the wallet answers a payment: the callback given to payOrder,
    // a return address of the payer's scheme opened into the app (through
    // setReturnToApp of social_kits.h), or both.
    enum class AnswerRoad { Callback, ReturnLink, Both };

    // Hands an order to the wallet; the answer comes later by the road set.
    // An empty order string or scheme is refused (false, nothing kept).
    bool payOrder(const QString& orderString, const QString& fromScheme,
                  std::function<void(const QString& resultText)> callback);

    // The one reader of the wallet's result texts (callback and return
    // address alike): 9000 paid, 6001 cancelled, any other failed; a text
    // that is not a result reads as Unreadable with a message saying so.
    static WalletResult parseResult(const QString& resultText);
    // The result text of an outcome (what the stand-in answers).
    static QString resultText(PaymentOutcome outcome);
    // The return address carrying a result text.
    static QUrl returnURL(const QString& fromScheme, const QString& resultText);

    // Stand-in ------------------------------------------------------------
    void setOutcome(PaymentOutcome outcome) { outcome_ = outcome; }
    PaymentOutcome outcome() const { return outcome_; }
    void setAnswerRoad(AnswerRoad road) { road_ = road; }
    void setAnswerDelay(double seconds) { delay_ = seconds; }
    const QList<WalletPayment>& payments() const { return payments_; }
    // Answers the held payments with the outcome (Held keeps them).
    void releaseHeld(PaymentOutcome outcome);
    void reset();

private:
    WalletKit();
    struct Pending {
        WalletPayment payment;
        std::function<void(const QString&)> callback;
    };
    void answer(const Pending& pending, PaymentOutcome outcome);

    PaymentOutcome outcome_ = PaymentOutcome::Cancel;
    AnswerRoad road_ = AnswerRoad::Both;
    double delay_ = kPaymentAnswerDelay;
    QList<WalletPayment> payments_;
    StandInPayments<Pending> held_{[this](const Pending& pending, PaymentOutcome outcome) { answer(pending, outcome); },
                                   [](const Pending& pending) { return pending.payment.orderString; }};
};

// Bank-card payment plug-in ------------------------------------------------------------

// Receives the plug-in's result text: "success", "cancel" or "fail".
class BankCardPaymentDelegate {
public:
    virtual ~BankCardPaymentDelegate() = default;
    virtual void bankCardPaymentResult(const QString& result) = 0;
};

struct BankCardPayment {
    QString transactionText;
    QString mode; // "00" the service's production mode
    std::weak_ptr<ui::ViewController> presenter;
};

class BankCardPaymentPlugin {
public:
    static BankCardPaymentPlugin& shared();

    // Starts a payment over the presenting screen; the result goes to the
    // delegate later. An empty transaction text is refused (false).
    bool startPay(const QString& transactionText, const QString& mode, std::weak_ptr<ui::ViewController> presenter,
                  std::weak_ptr<BankCardPaymentDelegate> delegate);

    static QString resultText(PaymentOutcome outcome);

    // Stand-in ------------------------------------------------------------
    void setOutcome(PaymentOutcome outcome) { outcome_ = outcome; }
    PaymentOutcome outcome() const { return outcome_; }
    void setAnswerDelay(double seconds) { delay_ = seconds; }
    const QList<BankCardPayment>& payments() const { return payments_; }
    void releaseHeld(PaymentOutcome outcome);
    void reset();

private:
    BankCardPaymentPlugin();
    struct Pending {
        QString transactionText;
        std::weak_ptr<BankCardPaymentDelegate> delegate;
    };
    void answer(const Pending& pending, PaymentOutcome outcome);

    PaymentOutcome outcome_ = PaymentOutcome::Cancel;
    double delay_ = kPaymentAnswerDelay;
    QList<BankCardPayment> payments_;
    StandInPayments<Pending> held_{[this](const Pending& pending, PaymentOutcome outcome) { answer(pending, outcome); },
                                   [](const Pending& pending) { return pending.transactionText; }};
};

} // namespace device
