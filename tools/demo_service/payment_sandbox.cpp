#include "payment_sandbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <cmath>

namespace demo {

namespace {

// Shown at the foot of the web page and returned as "note" in each 200 completion reply.
const QString kNote = QStringLiteral("演示沙箱付款：结果只记在本机的演示服务里，没有真实付款，也不会扣钱");

// Percent-encodes the text's UTF-8 bytes so it can stand as one value among "key=value" pairs or
// in a query; "&" becomes "%26", so an order id or title holding one cannot split a pair.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// "SP" plus a 64-bit system random value in 16 uppercase hex digits, zero-padded on the left:
// 0xabc gives "SP0000000000000ABC". The id is the table's primary key, so a repeated value makes
// issue()'s insert fail and return an empty object.
QString newPaymentId()
{
    const quint64 value = QRandomGenerator::system()->generate64();
    return QStringLiteral("SP") + QString::number(value, 16).rightJustified(16, QLatin1Char('0')).toUpper();
}

QString randomText(int length)
{
    // sizeof alphabet counts the closing NUL, so the bound below is 36 and only the 26 letters and
    // 10 digits are drawn.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return text;
}

// The body of every refusal: {"error": reason}, with "payment" added only when an id was given, so
// a request without one gets no empty field.
QJsonObject errorReply(const QString& reason, const QString& paymentId = QString())
{
    QJsonObject reply{{QStringLiteral("error"), reason}};
    if (!paymentId.isEmpty())
        reply.insert(QStringLiteral("payment"), paymentId);
    return reply;
}

} // namespace

PaymentSandbox::PaymentSandbox(QSqlDatabase db, QString baseUrl)
    : db_(std::move(db))
    , baseUrl_(std::move(baseUrl))
{
    QSqlQuery query(db_);
    // Both statements use IF NOT EXISTS, so each start on an existing database keeps its rows; the
    // index on order_id serves the per-order lookups in issue(), isPaid() and latestPaymentOf().
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS sandbox_payments ("
                              " id TEXT PRIMARY KEY,"
                              " order_id TEXT NOT NULL,"
                              " amount_fen INTEGER NOT NULL,"
                              " title TEXT NOT NULL DEFAULT '',"
                              " pay_type TEXT NOT NULL DEFAULT '',"
                              " state TEXT NOT NULL DEFAULT 'open',"
                              " created_at INTEGER NOT NULL,"
                              " completed_at INTEGER)"));
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS sandbox_payments_order ON sandbox_payments(order_id)"));
}

QString PaymentSandbox::yuanText(qint64 amountFen)
{
    // The sign is written once and the magnitude is split into yuan and two-digit fen: -5 gives
    // "-0.05", 36600 gives "366.00", 7 gives "0.07".
    const QString sign = amountFen < 0 ? QStringLiteral("-") : QString();
    const qint64 fen = amountFen < 0 ? -amountFen : amountFen;
    return sign + QString::number(fen / 100) + QLatin1Char('.') + QString::number(fen % 100).rightJustified(2, QLatin1Char('0'));
}

QJsonObject PaymentSandbox::issue(const QString& orderId, qint64 amountFen, const QString& title,
                                  const QString& payType, bool* alreadyPaid)
{
    // Cleared first, so a caller reading it after any empty return can tell a paid order from a
    // failed write.
    if (alreadyPaid)
        *alreadyPaid = false;
    // An empty order id gets no payment and is not reported as paid.
    if (orderId.isEmpty())
        return {};
    if (isPaid(orderId)) {
        if (alreadyPaid)
            *alreadyPaid = true;
        return {};
    }
    // An order has one open payment: the one issued last. Completing an
    // earlier one is refused as already ended.
    QSqlQuery replaced(db_);
    replaced.prepare(QStringLiteral("UPDATE sandbox_payments SET state = 'cancelled', completed_at = ? WHERE order_id = ? AND state = 'open'"));
    // completed_at also records when a replaced payment was cancelled.
    replaced.addBindValue(QDateTime::currentSecsSinceEpoch());
    replaced.addBindValue(orderId);
    if (!replaced.exec())
        return {};
    const QString id = newPaymentId();
    QSqlQuery insert(db_);
    insert.prepare(QStringLiteral("INSERT INTO sandbox_payments (id, order_id, amount_fen, title, pay_type, state, created_at)"
                                  " VALUES (?, ?, ?, ?, ?, 'open', ?)"));
    insert.addBindValue(id);
    insert.addBindValue(orderId);
    insert.addBindValue(amountFen);
    insert.addBindValue(title);
    insert.addBindValue(payType);
    insert.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!insert.exec())
        return {};

    // Every carrier names the sandbox the same way: its address and the
    // payment's id among "key=value" pairs, with the amount for the
    // stand-in's sheet.
    const QString yuan = yuanText(amountFen);
    const QString sandboxPairs =
        QStringLiteral("sandbox=%1&payment_id=%2&total_fee=%3").arg(encoded(baseUrl_), id, yuan);
    // The wallet's order string leads with the shop's order id and title, each encoded, then the
    // same sandbox pairs.
    const QString walletOrder = QStringLiteral("out_trade_no=%1&subject=%2&%3").arg(encoded(orderId), encoded(title), sandboxPairs);
    // The bank-card text carries the payment id twice: as "tn" and again among the sandbox pairs.
    const QString cardTransaction = QStringLiteral("tn=%1&%2").arg(id, sandboxPairs);
    const qint64 timeStamp = QDateTime::currentSecsSinceEpoch();
    const QString nonce = randomText(16);
    const QString sign = QString::fromLatin1(
        QCryptographicHash::hash((sandboxPairs + nonce + QString::number(timeStamp)).toUtf8(), QCryptographicHash::Md5)
            .toHex()
            .toUpper());
    const QJsonObject messaging{{QStringLiteral("partnerId"), QStringLiteral("sandbox")},
                                {QStringLiteral("prepayId"), sandboxPairs},
                                {QStringLiteral("nonceStr"), nonce},
                                {QStringLiteral("timeStamp"), timeStamp},
                                {QStringLiteral("package"), QStringLiteral("Sign=WXPay")},
                                {QStringLiteral("sign"), sign}};
    // Only payType "2" picks the bank-card text for "payInfo"; every other value, unknown ones
    // included, gets the wallet string. "payUrl" is baseUrl_ (ending in "/") plus "pay/<encoded
    // order>?payment=<id>", the form answer() matches.
    return {{QStringLiteral("payInfo"), payType == QLatin1String("2") ? cardTransaction : walletOrder},
            {QStringLiteral("weixinPayInfo"), messaging},
            {QStringLiteral("payUrl"), QStringLiteral("%1pay/%2?payment=%3").arg(baseUrl_, encoded(orderId), id)},
            {QStringLiteral("sandboxPaymentId"), id}};
}

bool PaymentSandbox::isPaid(const QString& orderId) const
{
    QSqlQuery query(db_);
    // Any row of the order in state 'paid' counts, whichever payment it was; a failed query reads
    // as not paid.
    query.prepare(QStringLiteral("SELECT 1 FROM sandbox_payments WHERE order_id = ? AND state = 'paid' LIMIT 1"));
    query.addBindValue(orderId);
    return query.exec() && query.next();
}

void PaymentSandbox::setPaidHandler(std::function<bool(const QString& orderId, qint64 amountFen)> handler)
{
    paidHandler_ = std::move(handler);
}

bool PaymentSandbox::findPayment(const QString& id, Payment* payment) const
{
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("SELECT id, order_id, amount_fen, title, state FROM sandbox_payments WHERE id = ?"));
    query.addBindValue(id);
    // Leaves *payment untouched when no row matches or the query fails.
    if (!query.exec() || !query.next())
        return false;
    *payment = {query.value(0).toString(), query.value(1).toString(), query.value(2).toLongLong(),
                query.value(3).toString(), query.value(4).toString()};
    return true;
}

bool PaymentSandbox::latestPaymentOf(const QString& orderId, Payment* payment) const
{
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("SELECT id FROM sandbox_payments WHERE order_id = ?"
                                 " ORDER BY state = 'open' DESC, created_at DESC, rowid DESC LIMIT 1"));
    query.addBindValue(orderId);
    if (!query.exec() || !query.next())
        return false;
    return findPayment(query.value(0).toString(), payment);
}

PaymentSandbox::Completion PaymentSandbox::complete(const QString& paymentId, const QString& outcome)
{
    if (paymentId.isEmpty())
        return {400, errorReply(QStringLiteral("no payment given"))};
    static const QMap<QString, QString> states{{QStringLiteral("success"), QStringLiteral("paid")},
                                               {QStringLiteral("cancel"), QStringLiteral("cancelled")},
                                               {QStringLiteral("fail"), QStringLiteral("failed")}};
    if (!states.contains(outcome))
        return {400, errorReply(QStringLiteral("the outcome is success, cancel or fail"), paymentId)};
    // The checks below run inside this transaction, so the state read by findPayment() and
    // isPaid() is the one the update acts on.
    if (!db_.transaction())
        return {500, errorReply(QStringLiteral("the sandbox cannot write: ") + db_.lastError().text(), paymentId)};
    // Every failure after the transaction begins goes through here, so each one rolls back and
    // leaves the row as it was.
    auto refuse = [this, &paymentId](int status, const QString& reason) {
        db_.rollback();
        return Completion{status, errorReply(reason, paymentId)};
    };
    Payment payment;
    if (!findPayment(paymentId, &payment))
        return refuse(404, QStringLiteral("unknown payment"));
    if (payment.state != QLatin1String("open"))
        return refuse(409, QStringLiteral("payment already completed (%1)").arg(payment.state));
    if (isPaid(payment.orderId))
        return refuse(409, QStringLiteral("order already paid by another payment"));
    QSqlQuery update(db_);
    // The update repeats "state = 'open'" and requires exactly one changed row, so a payment
    // cannot be completed twice even if its row changed after findPayment() read it.
    update.prepare(QStringLiteral("UPDATE sandbox_payments SET state = ?, completed_at = ? WHERE id = ? AND state = 'open'"));
    update.addBindValue(states.value(outcome));
    update.addBindValue(QDateTime::currentSecsSinceEpoch());
    update.addBindValue(paymentId);
    if (!update.exec() || update.numRowsAffected() != 1)
        return refuse(500, QStringLiteral("the sandbox cannot write: ") + update.lastError().text());
    const bool paid = outcome == QLatin1String("success");
    // The handler runs after the row is marked paid but before the commit, so its false answer
    // rolls back both; "cancel" and "fail" never call it.
    if (paid && paidHandler_ && !paidHandler_(payment.orderId, payment.amountFen))
        return refuse(409, QStringLiteral("the shop did not take the payment"));
    if (!db_.commit())
        return refuse(500, QStringLiteral("the sandbox cannot write: ") + db_.lastError().text());
    return {200,
            {{QStringLiteral("payment"), paymentId},
             {QStringLiteral("orderId"), payment.orderId},
             {QStringLiteral("outcome"), outcome},
             {QStringLiteral("paid"), paid},
             {QStringLiteral("note"), kNote}}};
}

bool PaymentSandbox::answer(const QString& verb, const QString& path, const QMap<QString, QString>& fields,
                            QByteArray* body, QByteArray* contentType, int* status)
{
    if (path == QLatin1String("/sandbox/complete")) {
        Completion completion;
        // Any verb but POST gets a 405 answer here, not false, so this path never falls through to
        // other handlers.
        if (verb != QLatin1String("POST"))
            completion = {405, errorReply(QStringLiteral("POST the payment and its outcome"))};
        else
            completion = complete(fields.value(QStringLiteral("payment")), fields.value(QStringLiteral("outcome")));
        *body = QJsonDocument(completion.reply).toJson(QJsonDocument::Compact);
        *contentType = "application/json";
        *status = completion.status;
        return true;
    }
    if (path.startsWith(QLatin1String("/pay/")) && verb == QLatin1String("GET")) {
        // mid(5) drops "/pay/", and the rest is percent-decoded as UTF-8, the reverse of encoded()
        // in issue(). A "/pay/" path with any verb but GET falls through to false.
        const QString orderId = QUrl::fromPercentEncoding(path.mid(5).toUtf8());
        *body = payPage(orderId, fields.value(QStringLiteral("payment")));
        *contentType = "text/html; charset=utf-8";
        *status = 200;
        return true;
    }
    return false;
}

QByteArray PaymentSandbox::payPage(const QString& orderId, const QString& paymentId) const
{
    Payment payment;
    // With no payment named, the order's latest one is shown. A named payment of another order
    // counts as not found, so no page shows one order's payment under another order's id.
    bool found = paymentId.isEmpty() ? latestPaymentOf(orderId, &payment) : findPayment(paymentId, &payment);
    if (found && payment.orderId != orderId)
        found = false;
    const QString paidLink = QStringLiteral("qova://payresult?orderId=") + encoded(orderId) + QStringLiteral("&success=1");
    QString content;
    if (!found) {
        content = QStringLiteral("<p>没有找到这笔待支付的款项。请回到应用重新发起支付。</p>");
    } else if (isPaid(orderId)) {
        content = QStringLiteral("<p>这个订单已经支付过了。</p><p><a class=\"link\" href=\"%1\">查看支付结果</a></p>")
                      .arg(paidLink.toHtmlEscaped());
    } else if (payment.state != QLatin1String("open")) {
        content = QStringLiteral("<p>这笔款项已经结束（%1）。请回到应用重新发起支付。</p>").arg(payment.state.toHtmlEscaped());
    } else {
        // Only an open payment of an unpaid order gets the buttons, with its amount in yuan and
        // its escaped title.
        content = QStringLiteral(
                      "<p class=\"amount\">¥%1</p><p>%2</p>"
                      "<button id=\"confirm\" data-outcome=\"success\">确认支付</button>"
                      "<button id=\"cancel\" class=\"secondary\" data-outcome=\"cancel\">取消</button>"
                      "<p id=\"message\"></p>")
                      .arg(yuanText(payment.amountFen), payment.title.toHtmlEscaped());
    }
    // The script reads the payment and the order from the page's data, so
    // nothing it takes from a request is ever written into script text.
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width\"><title>网页支付</title>"
        "<style>body{font-family:sans-serif;padding:16px;color:#333}"
        ".amount{font-size:28px;font-weight:bold;color:#e4393c;margin:8px 0}"
        "button{display:block;width:100%;height:44px;margin:12px 0;border:0;border-radius:4px;font-size:17px;"
        "background:#e4393c;color:#fff}button.secondary{background:#ddd;color:#333}"
        ".note{color:#888;font-size:13px}</style></head>"
        "<body data-payment=\"%1\" data-order=\"%2\"><h3>模拟支付</h3><p>订单 %3</p>%4"
        "<p class=\"note\">%5</p>"
        "<script>(function(){"
        "var d=document.body.dataset;"
        "function go(ok){location.href='qova://payresult?orderId='+encodeURIComponent(d.order)+'&success='+(ok?1:0);}"
        "var buttons=document.querySelectorAll('button[data-outcome]');"
        "buttons.forEach(function(b){b.addEventListener('click',function(){"
        "buttons.forEach(function(x){x.disabled=true;});"
        "var outcome=b.getAttribute('data-outcome');"
        "fetch('/sandbox/complete',{method:'POST',headers:{'Content-Type':'application/x-www-form-urlencoded'},"
        "body:'payment='+encodeURIComponent(d.payment)+'&outcome='+outcome})"
        ".then(function(r){return r.json().catch(function(){return {};}).then(function(j){"
        "if(!r.ok){document.getElementById('message').textContent='沙箱没有接受这次付款：'+(j.error||r.status);}"
        "go(r.ok&&j.paid===true);});})"
        ".catch(function(){document.getElementById('message').textContent='连不上沙箱';go(false);});"
        "});});})();</script></body></html>")
                             .arg(found ? payment.id.toHtmlEscaped() : QString(), orderId.toHtmlEscaped(),
                                  orderId.toHtmlEscaped(), content, kNote.toHtmlEscaped());
    return page.toUtf8();
}

} // namespace demo
