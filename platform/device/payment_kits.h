#pragma once

// The outside payment facilities: the wallet app, the bank-card payment
// plug-in, and the question whether another app (by its URL scheme) is on
// the machine. The messaging app's payment belongs to its kit
// (social_kits.h) and answers with the same outcome as these.
//
// None of them exists on the desktop. Each kit here is a stand-in: it keeps
// what the app asked of it and, after a set delay on the main loop's clock,
// answers with the configured outcome. It shows nothing, and its messages
// say that the payment was simulated: no money moves, and an answer
// "success" only says what a test or the person running the app chose. The
// app must still ask its service whether an order is paid.
//
// Configuration (read when a kit is first used or reset):
// QOVA_PAYMENT_OUTCOME "success", "cancel" (the default) or "fail";
// QOVA_INSTALLED_APPS a comma-separated list of URL schemes of the apps on
// the machine (by default the wallet app's). Main thread only.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

namespace ui {
class ViewController;
}

namespace device {

// How a stand-in payment ends. Held: no answer until the test releases it.
enum class PaymentOutcome { Success, Cancel, Fail, Held };

// "success", "cancel", "fail" (any case); anything else: cancel.
PaymentOutcome paymentOutcomeFromText(const QString& text);
// QOVA_PAYMENT_OUTCOME's outcome.
PaymentOutcome configuredPaymentOutcome();
// Seconds a stand-in waits before it answers.
inline constexpr double kPaymentAnswerDelay = 1.0;

// The payments a stand-in keeps unanswered while its outcome is Held: any
// other outcome answers a payment at once, and a test's release answers all
// the kept ones with the outcome it names (Held keeps them).
template <class Request>
class HeldPayments {
public:
    using Answer = std::function<void(const Request& request, PaymentOutcome outcome)>;
    explicit HeldPayments(Answer answer) : answer_(std::move(answer)) {}

    void take(Request request, PaymentOutcome outcome)
    {
        if (outcome == PaymentOutcome::Held)
            held_.append(std::move(request));
        else
            answer_(request, outcome);
    }
    void release(PaymentOutcome outcome)
    {
        if (outcome == PaymentOutcome::Held)
            return;
        for (const Request& request : std::exchange(held_, {}))
            answer_(request, outcome);
    }
    void clear() { held_.clear(); }

private:
    Answer answer_;
    QList<Request> held_;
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
    HeldPayments<Pending> held_{[this](const Pending& pending, PaymentOutcome outcome) { answer(pending, outcome); }};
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
    void answer(const std::weak_ptr<BankCardPaymentDelegate>& delegate, PaymentOutcome outcome);

    PaymentOutcome outcome_ = PaymentOutcome::Cancel;
    double delay_ = kPaymentAnswerDelay;
    QList<BankCardPayment> payments_;
    HeldPayments<std::weak_ptr<BankCardPaymentDelegate>> held_{
        [this](const std::weak_ptr<BankCardPaymentDelegate>& delegate, PaymentOutcome outcome) {
            answer(delegate, outcome);
        }};
};

} // namespace device
