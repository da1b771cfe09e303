#include "platform/device/payment_kits.h"

#include "platform/base/dispatch.h"
#include "platform/base/json.h"
#include "platform/device/payment_sheet.h"
#include "platform/device/social_kits.h"
#include "platform/net/http_client.h"
#include "platform/net/service_config.h"

#include <QJsonDocument>
#include <QVariantMap>

namespace device {
namespace {

QStringList& installedSchemes()
{
    static QStringList schemes;
    return schemes;
}

bool& installedSchemesRead()
{
    static bool read = false;
    return read;
}

const QString kSimulated = QStringLiteral("，没有真实付款");

} // namespace

PaymentOutcome paymentOutcomeFromText(const QString& text)
{
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("success"))
        return PaymentOutcome::Success;
    if (value == QLatin1String("fail"))
        return PaymentOutcome::Fail;
    return PaymentOutcome::Cancel;
}

PaymentOutcome configuredPaymentOutcome()
{
    const QString configured = qEnvironmentVariable("QOVA_PAYMENT_OUTCOME");
    if (configured.isEmpty())
        return appShowsInWindow() ? PaymentOutcome::Ask : PaymentOutcome::Cancel;
    return paymentOutcomeFromText(configured);
}

QString paymentOutcomeText(PaymentOutcome outcome)
{
    switch (outcome) {
    case PaymentOutcome::Success:
        return QStringLiteral("success");
    case PaymentOutcome::Cancel:
        return QStringLiteral("cancel");
    case PaymentOutcome::Fail:
        return QStringLiteral("fail");
    case PaymentOutcome::Held:
    case PaymentOutcome::Ask:
        break;
    }
    return QString();
}

// Sandbox payments ---------------------------------------------------------------------

bool SandboxPayment::isOnLoopback() const
{
    return !paymentId.isEmpty() && net::isHttpOnThisMachine(sandbox);
}

QMap<QString, QString> paymentDataPairs(const QString& paymentData)
{
    QMap<QString, QString> pairs;
    for (const QString& piece : paymentData.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = QUrl::fromPercentEncoding(piece.left(equals).toUtf8());
        if (!pairs.contains(key))
            pairs.insert(key, QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8()));
    }
    return pairs;
}

std::optional<SandboxPayment> sandboxPaymentIn(const QString& paymentData)
{
    const QMap<QString, QString> pairs = paymentDataPairs(paymentData);
    if (!pairs.contains(QStringLiteral("sandbox")))
        return std::nullopt;
    return SandboxPayment{QUrl(pairs.value(QStringLiteral("sandbox")), QUrl::StrictMode),
                          pairs.value(QStringLiteral("payment_id")), pairs.value(QStringLiteral("total_fee"))};
}

void completeAtSandbox(const SandboxPayment& payment, PaymentOutcome outcome, std::function<void(PaymentOutcome told)> done)
{
    const QString outcomeText = paymentOutcomeText(outcome);
    if (!payment.isOnLoopback() || outcomeText.isEmpty()) {
        base::onMain([done = std::move(done)] { done(PaymentOutcome::Fail); });
        return;
    }
    // The client lives until its one completion has run.
    auto client = std::make_shared<net::HttpClient>(payment.sandbox);
    auto shared = std::make_shared<std::function<void(PaymentOutcome)>>(std::move(done));
    client->postPath(
        QStringLiteral("sandbox/complete"),
        {{QStringLiteral("payment"), payment.paymentId}, {QStringLiteral("outcome"), outcomeText}},
        [client, shared, outcome](const QVariant& json) {
            const QVariant paidValue = json.toMap().value(QStringLiteral("paid"));
            const bool paid = paidValue.typeId() == QMetaType::Bool && paidValue.toBool();
            const bool taken = json.typeId() == QMetaType::QVariantMap && (outcome != PaymentOutcome::Success || paid);
            (*shared)(taken ? outcome : PaymentOutcome::Fail);
        },
        [client, shared](const net::Error&) { (*shared)(PaymentOutcome::Fail); });
}

void settlePayment(const QString& paymentData, PaymentOutcome outcome, std::function<void(PaymentOutcome told)> done)
{
    if (const auto payment = sandboxPaymentIn(paymentData))
        completeAtSandbox(*payment, outcome, std::move(done));
    else
        done(outcome);
}

void askForPayment(const QString& paymentData, std::function<void(PaymentOutcome chosen)> chosen)
{
    showPaymentSheet(paymentDataPairs(paymentData).value(QStringLiteral("total_fee")), std::move(chosen));
}

// Installed apps --------------------------------------------------------------------

void resetInstalledApps()
{
    installedSchemesRead() = true;
    const QString configured = qEnvironmentVariable("QOVA_INSTALLED_APPS", WalletKit::appScheme());
    QStringList schemes;
    for (const QString& part : configured.split(QLatin1Char(','), Qt::SkipEmptyParts))
        schemes << part.trimmed().toLower();
    installedSchemes() = schemes;
}

void setInstalledAppSchemes(const QStringList& schemes)
{
    installedSchemesRead() = true;
    installedSchemes().clear();
    for (const QString& scheme : schemes)
        installedSchemes() << scheme.toLower();
}

bool canOpenURL(const QUrl& url)
{
    if (!installedSchemesRead())
        resetInstalledApps();
    const QString scheme = url.scheme().toLower();
    return !scheme.isEmpty() && installedSchemes().contains(scheme);
}

// Wallet app ------------------------------------------------------------------------

WalletKit& WalletKit::shared()
{
    static auto* kit = new WalletKit; // lives as long as the process
    return *kit;
}

WalletKit::WalletKit()
{
    reset();
}

QString WalletKit::appScheme()
{
    return QStringLiteral("qovawallet");
}

void WalletKit::reset()
{
    outcome_ = configuredPaymentOutcome();
    road_ = AnswerRoad::Both;
    delay_ = kPaymentAnswerDelay;
    payments_.clear();
    held_.clear();
}

bool WalletKit::payOrder(const QString& orderString, const QString& fromScheme,
                         std::function<void(const QString& resultText)> callback)
{
    if (orderString.isEmpty() || fromScheme.isEmpty())
        return false;
    Pending pending{{orderString, fromScheme}, std::move(callback)};
    payments_.append(pending.payment);
    held_.take(std::move(pending), outcome_);
    return true;
}

void WalletKit::releaseHeld(PaymentOutcome outcome)
{
    held_.release(outcome);
}

void WalletKit::answer(const Pending& pending, PaymentOutcome outcome)
{
    const QString text = resultText(outcome);
    if (road_ != AnswerRoad::ReturnLink && pending.callback) {
        auto callback = pending.callback;
        base::after(delay_, [callback, text] { callback(text); });
    }
    if (road_ != AnswerRoad::Callback)
        openAppLater(returnURL(pending.payment.fromScheme, text), delay_);
}

QString WalletKit::resultText(PaymentOutcome outcome)
{
    int status = WalletResult::Cancelled;
    QString message = QStringLiteral("模拟支付已取消") + kSimulated;
    if (outcome == PaymentOutcome::Success) {
        status = WalletResult::Paid;
        message = QStringLiteral("模拟支付已完成") + kSimulated;
    } else if (outcome == PaymentOutcome::Fail) {
        status = WalletResult::Failed;
        message = QStringLiteral("模拟支付失败") + kSimulated;
    }
    const QVariantMap result{{QStringLiteral("resultStatus"), status}, {QStringLiteral("memo"), message}};
    return QString::fromUtf8(QJsonDocument::fromVariant(result).toJson(QJsonDocument::Compact));
}

QUrl WalletKit::returnURL(const QString& fromScheme, const QString& resultText)
{
    QUrl url;
    url.setScheme(fromScheme);
    url.setHost(QStringLiteral("walletpay"));
    url.setQuery(QString::fromLatin1(QUrl::toPercentEncoding(resultText)), QUrl::StrictMode);
    return url;
}

WalletResult WalletKit::parseResult(const QString& resultText)
{
    WalletResult result;
    const QVariant parsed = base::parseJson(resultText.toUtf8());
    const QVariantMap map = parsed.toMap();
    const QVariant status = map.value(QStringLiteral("resultStatus"));
    bool ok = false;
    const int code = status.toString().toInt(&ok);
    if (parsed.typeId() != QMetaType::QVariantMap || !ok) {
        result.statusMessage = QStringLiteral("支付结果无法识别");
        return result;
    }
    result.statusCode = code;
    result.statusMessage = map.value(QStringLiteral("memo")).toString();
    if (result.statusMessage.isEmpty())
        result.statusMessage = code == WalletResult::Paid        ? QStringLiteral("支付已完成")
                               : code == WalletResult::Cancelled ? QStringLiteral("支付已取消")
                                                                 : QStringLiteral("支付失败");
    return result;
}

// Bank-card payment plug-in ------------------------------------------------------------

BankCardPaymentPlugin& BankCardPaymentPlugin::shared()
{
    static auto* plugin = new BankCardPaymentPlugin; // lives as long as the process
    return *plugin;
}

BankCardPaymentPlugin::BankCardPaymentPlugin()
{
    reset();
}

void BankCardPaymentPlugin::reset()
{
    outcome_ = configuredPaymentOutcome();
    delay_ = kPaymentAnswerDelay;
    payments_.clear();
    held_.clear();
}

bool BankCardPaymentPlugin::startPay(const QString& transactionText, const QString& mode,
                                     std::weak_ptr<ui::ViewController> presenter,
                                     std::weak_ptr<BankCardPaymentDelegate> delegate)
{
    if (transactionText.isEmpty())
        return false;
    payments_.append({transactionText, mode, std::move(presenter)});
    held_.take({transactionText, std::move(delegate)}, outcome_);
    return true;
}

void BankCardPaymentPlugin::releaseHeld(PaymentOutcome outcome)
{
    held_.release(outcome);
}

QString BankCardPaymentPlugin::resultText(PaymentOutcome outcome)
{
    switch (outcome) {
    case PaymentOutcome::Success:
        return QStringLiteral("success");
    case PaymentOutcome::Fail:
        return QStringLiteral("fail");
    default:
        return QStringLiteral("cancel");
    }
}

void BankCardPaymentPlugin::answer(const Pending& pending, PaymentOutcome outcome)
{
    const QString text = resultText(outcome);
    base::after(delay_, [delegate = pending.delegate, text] {
        if (auto d = delegate.lock())
            d->bankCardPaymentResult(text);
    });
}

} // namespace device
