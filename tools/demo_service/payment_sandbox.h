#pragma once

// The demo service's sandbox payment provider. "order.pay" issues a sandbox
// payment of an order and hands the app payment data that names it (the
// sandbox's loopback address and the payment's id); the app's payment
// stand-ins (the wallet, the bank-card plug-in, the messaging app) and the
// web payment page complete it here with the outcome the person chose. Only
// a "success" completion marks an order paid. No money moves anywhere: a
// sandbox payment is a row in a table on this machine.
//
// HTTP:
//   POST /sandbox/complete   form: payment, outcome = success|cancel|fail
//       200 {"payment","orderId","outcome","paid","note"}
//       400 a missing payment or an unknown outcome; 404 an unknown payment;
//       409 a payment completed before (a later payment of its order
//       cancels it), an order paid by another payment, or a payment the
//       shop did not take (not of the order's price, or the order gone).
//       Errors: {"error": reason}.
//   GET  /pay/<orderId>[?payment=ID]   the web payment page with "确认支付"
//       and "取消"; after the sandbox answered it opens the app's
//       "qova://payresult" link.

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

namespace demo {

class PaymentSandbox {
public:
    // Works on the given open database; creates its table "sandbox_payments"
    // if missing. baseUrl: the service's "http://127.0.0.1:PORT/".
    PaymentSandbox(QSqlDatabase db, QString baseUrl);

    // A new sandbox payment of the order for the amount (fen) by the kind the
    // app chose ("payType" as the app sends its "paymentType": "8" the
    // wallet, "2" the bank card, "4" the messaging app, "1" the web page).
    // Answers the fields to merge into "order.pay"'s data: "payInfo" (the
    // wallet's order string, or the bank-card transaction text for "2"),
    // "weixinPayInfo", "payUrl" and "sandboxPaymentId". The order's earlier
    // open payments are cancelled: it has one open payment, the newest. It
    // writes without a transaction of its own, so it may run inside the
    // caller's. An order already paid gets no new payment (an empty object
    // and `alreadyPaid`); so does a failed write (an empty object).
    QJsonObject issue(const QString& orderId, qint64 amountFen, const QString& title, const QString& payType,
                      bool* alreadyPaid = nullptr);

    // Whether a payment of the order succeeded at the sandbox.
    bool isPaid(const QString& orderId) const;

    // Called once, inside the sandbox's write transaction, when a payment of
    // an order succeeds, with the amount paid (fen). Answering false (the
    // order is not there to pay, or costs another amount) rolls the payment
    // back.
    void setPaidHandler(std::function<bool(const QString& orderId, qint64 amountFen)> handler);

    // The HTTP side (see above). Returns false for other paths.
    bool answer(const QString& verb, const QString& path, const QMap<QString, QString>& fields, QByteArray* body,
                QByteArray* contentType, int* status);

    // What completing a payment came to (the JSON answer and its status).
    struct Completion {
        int status = 200;
        QJsonObject reply;
    };
    Completion complete(const QString& paymentId, const QString& outcome);

    // "366.00" for 36600 fen.
    static QString yuanText(qint64 amountFen);

private:
    struct Payment {
        QString id;
        QString orderId;
        qint64 amountFen = 0;
        QString title;
        QString state; // "open", "paid", "cancelled", "failed"
    };
    bool findPayment(const QString& id, Payment* payment) const;
    // The order's newest payment still open, else its newest one.
    bool latestPaymentOf(const QString& orderId, Payment* payment) const;
    QByteArray payPage(const QString& orderId, const QString& paymentId) const;

    QSqlDatabase db_;
    QString baseUrl_;
    std::function<bool(const QString&, qint64)> paidHandler_;
};

} // namespace demo
