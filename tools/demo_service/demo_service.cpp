/*
 * Answers the HTTP requests made to a local server: service calls on /api.php go to the shop when
 * one is set, then to the recorded replies; picture addresses are served from uploads or drawn and
 * cached; uploads, pushes, the payment sandbox, the shop's web pages, help pages and a privacy
 * page each have their own route; everything else gets a 404. handleRequest and missingHandler
 * both route through answerRequest, which picks an Answer, and respond, which writes it. listen
 * should run before setReplies and setShop, since both take baseUrl(), which stays empty until a
 * server is listening. The replies, the shop pointer, the sandbox, the drawn-picture cache and the
 * push queues persist between requests.
 */
#include "demo_service.h"

#include "category_tiles.h"
#include "help_pages.h"
#include "oauth_sandbox.h"
#include "shop.h"
#include "shop_json.h"
#include "uploaded_pictures.h"

#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QUrl>

#include <algorithm>

namespace demo {

namespace {

// Every service reply from answerService carries this type, while uploads and pushes answer as
// application/json.
constexpr const char* kJsonType = "text/html; charset=utf-8"; // what the real service sends

// The reply to a method that neither the shop nor the recorded replies know: result 1 with a
// message, as compact JSON.
QByteArray unknownMethodReply()
{
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), 1}, {QStringLiteral("msg"), QStringLiteral("未知的方法")}})
        .toJson(QJsonDocument::Compact);
}

// The value of the first header whose name matches regardless of case; an empty array both when
// the header is missing and when it is empty.
QByteArray headerOf(const QHttpServerRequest& request, const QByteArray& name)
{
    for (const auto& [key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QByteArray();
}

// Keeps the first value of each repeated name and ignores files; for "a=1&a=2" the map holds a →
// 1. The payment sandbox takes its parameters this way.
QMap<QString, QString> firstValues(const Fields& fields)
{
    QMap<QString, QString> values;
    for (const Field& field : fields.fields)
        if (!values.contains(field.name))
            values.insert(field.name, field.value);
    return values;
}

// Only GET, POST and HEAD get names of their own; any other method becomes "OTHER", which
// answerRequest's GET/POST checks never match, so it can reach only the sandbox, the shop pages or
// the 404.
QString verbOf(const QHttpServerRequest& request)
{
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    default:
        return QStringLiteral("OTHER");
    }
}

} // namespace

// Only a reference to the log is kept, so the log must outlive the service.
DemoService::DemoService(RequestLog& log)
    : log_(log)
{
}

// Listens on the loopback address only, and returns the port actually bound, which is the way to
// learn it when port 0 asks the system for a free one. On failure it returns 0 with the reason,
// and the server is deleted with server_ left as it was. The server is parented to this object and
// logs through log_.
quint16 DemoService::listen(quint16 port, QString* error)
{
    auto* server = new WatchedTcpServer(limits_, [this](const QString& line) { log_.write(line); }, this);
    if (!server->listen(QHostAddress::LocalHost, port)) {
        if (error)
            *error = server->errorString();
        delete server;
        return 0;
    }
    bind(server);
    server_ = server;
    return server->serverPort();
}

// Empty until listen has succeeded; otherwise the loopback address with the bound port and a
// trailing slash.
QString DemoService::baseUrl() const
{
    return server_ ? QStringLiteral("http://127.0.0.1:%1/").arg(server_->serverPort()) : QString();
}

// Rewrites the recorded service's base address in every reply to this server's, then records which
// kind of picture each address the replies name should be drawn as. This happens once here rather
// than per picture request.
void DemoService::setReplies(ReplyBook replies)
{
    replies_ = std::move(replies);
    const QString base = baseUrl();
    replies_.replaceAddresses(QString::fromLatin1(kRecordedBase), base);
    pictureKinds_.clear();
    replies_.forEachText([&](const QString& key, const QString& text, const QJsonObject& owner) {
        // Only addresses on this server that end like a picture are considered.
        if (!text.startsWith(base) || !hasPictureEnding(QUrl(text).path()))
            return;
        // A picture counts as a goods picture when the JSON object holding it has a goodsId,
        // outerGoodsId or price.
        const bool inGoods = owner.contains(QLatin1String("goodsId")) || owner.contains(QLatin1String("outerGoodsId"))
            || owner.contains(QLatin1String("price"));
        const QString path = QUrl(text).path();
        // When one path appears in several replies, the first one seen decides its kind.
        if (!pictureKinds_.contains(path))
            pictureKinds_.insert(path, pictureKindFor(path, key, inGoods));
    });
    // A shop set later gets these people in setShop instead.
    if (shop_)
        shop_->addRecordedPeople(replies_);
}

namespace {

// The shop's orders are paid at the sandbox: "order.pay" issues a sandbox
// payment inside the shop's write, and a success there marks the order paid
// inside the sandbox's.
class SandboxPayments : public PaymentProvider {
public:
    explicit SandboxPayments(PaymentSandbox& sandbox) : sandbox_(sandbox) {}
    QJsonObject issue(const QString& orderId, qint64 amountFen, const QString& title, const QString& payType,
                      bool* alreadyPaid) override
    {
        return sandbox_.issue(orderId, amountFen, title, payType, alreadyPaid);
    }

private:
    // Refers to the sandbox that DemoService owns in sandbox_, so the provider must not outlive
    // it.
    PaymentSandbox& sandbox_;
};

} // namespace

// The old shop loses its payment provider before the sandbox the provider refers to is destroyed;
// reversing the two would leave the shop holding a reference to a dead sandbox. With a null shop
// there is no sandbox either. Each new shop gets a fresh sandbox on its own database and the
// current base address, so listen must have run first.
void DemoService::setShop(Shop* shop)
{
    if (shop_)
        shop_->setPaymentProvider(nullptr);
    sandbox_.reset();
    shop_ = shop;
    if (!shop_)
        return;
    shop_->setBaseUrl(baseUrl());
    sandbox_ = std::make_unique<PaymentSandbox>(shop_->store().db(), baseUrl());
    // A successful payment is passed to this shop's markPaid; the handler holds the pointer it was
    // given, not shop_.
    sandbox_->setPaidHandler([shop](const QString& orderId, qint64 amountFen) { return shop->markPaid(orderId, amountFen); });
    shop_->setPaymentProvider(std::make_shared<SandboxPayments>(*sandbox_));
    // Both callbacks read replies_ through this, so a later setReplies is seen without calling
    // setShop again.
    shop_->setRecordedReplies([this](const QString& method, const Fields& fields) {
        return replies_.answer(method, [&fields](const QString& name) { return fields.value(name); });
    });
    // Pages differ from plain replies only in passing whether a later page was asked for, so that
    // the recorded lists come back emptied.
    shop_->setRecordedPages([this](const QString& method, const Fields& fields) {
        return replies_.answer(method, [&fields](const QString& name) { return fields.value(name); },
                               isAfterLastPage(fields));
    });
    shop_->addRecordedPeople(replies_);
}

// A fixed HTML page, encoded as UTF-8.
QByteArray DemoService::privacyPage()
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width\"><title>隐私条款</title></head>"
                          "<body style=\"font-family:sans-serif;padding:12px;color:#333\"><h3>隐私条款</h3>"
                          "<p>这是演示服务的隐私条款页面。</p></body></html>")
        .toUtf8();
}

// A paging field is "page", or a name that starts with "last", ends with "Id" and is longer than
// six characters, so "lastId" itself does not count. page=2 or lastGoodsId=123 means a later page,
// while page=1, lastGoodsId=0 and non-numeric values do not. The first paging field that qualifies
// decides.
bool DemoService::isAfterLastPage(const Fields& fields)
{
    for (const Field& field : fields.fields) {
        const bool paging = field.name == u"page"
            || (field.name.startsWith(u"last") && field.name.endsWith(u"Id") && field.name.size() > 6);
        if (!paging)
            continue;
        bool number = false;
        const qlonglong value = field.value.toLongLong(&number);
        if (number && value > (field.name == u"page" ? 1 : 0))
            return true;
    }
    return false;
}

// True when any Upgrade header mentions websocket, in any case.
bool DemoService::isWebSocketUpgrade(const QHttpServerRequest& request)
{
    for (const auto& [key, value] : request.headers())
        if (key.compare("Upgrade", Qt::CaseInsensitive) == 0 && value.toLower().contains("websocket"))
            return true;
    return false;
}

bool DemoService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // The HTTP server hands a WebSocket upgrade to missingHandler() after
    // this, whatever this answers, and closes the connection: it is answered
    // there, once.
    if (isWebSocketUpgrade(request))
        return false;
    // Whether the connection stays open depends on the request terms alone.
    respond(request, socket, answerRequest(request), false);
    return true;
}

void DemoService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // The service speaks no WebSocket: the upgrade is not made, and the
    // request is answered as it would be without it (RFC 9110 §7.8), as the
    // last on its connection, which the HTTP server closes after it. Requests
    // sent behind it on the connection go unanswered: the close tells their
    // client to send them again.
    log_.write(QStringLiteral("%1 %2: a WebSocket upgrade, not made; answered as a request and the connection closed")
                   .arg(verbOf(request), escapedForLog(request.url().path().left(300))));
    // Forced to be the last answer on the connection.
    respond(request, socket, answerRequest(request), true);
}

DemoService::Answer DemoService::answerRequest(const QHttpServerRequest& request)
{
    const QUrl url = request.url();
    const QString path = url.path();
    const QString verb = verbOf(request);
    const QByteArray contentType = headerOf(request, "Content-Type");

    Fields fields;
    // The query is taken still encoded so that readUrlEncoded does all the decoding, with '+' and
    // "%26" intact until then.
    fields.fields = readUrlEncoded(url.query(QUrl::FullyEncoded).toUtf8());
    // Stays true unless a multipart body lacks its closing boundary; only the /api.php branch
    // reports it, and the parts that were read are used either way.
    bool bodyRead = true;
    if (request.method() == QHttpServerRequest::Method::Post) {
        const QByteArray boundary = multipartBoundary(contentType);
        if (!boundary.isEmpty()) {
            const Fields parts = readMultipart(request.body(), boundary, &bodyRead);
            fields.fields += parts.fields;
            fields.files += parts.files;
        } else {
            fields.fields += readUrlEncoded(request.body());
        }
    }

    Answer answer;
    // Sign-in pages share /api.php with the service methods and are only recognised when a shop is
    // set.
    if (shop_ && path == u"/api.php" && (verb == u"GET" || verb == u"POST") && isOAuthPageRequest(fields)) {
        answerOAuthPage(*shop_, verb, fields, &answer.body, &answer.type, &answer.status);
        log_.write(QStringLiteral("%1 /api.php — the sign-in sandbox (%2): %3").arg(verb, QString::number(answer.status), describeParameters(fields)));
    } else if (path == u"/api.php" && (verb == u"GET" || verb == u"POST")) {
        if (!bodyRead)
            log_.write(QStringLiteral("WARNING %1 /api.php: the multipart body is not closed by its boundary").arg(verb));
        answer = answerService(verb, fields);
    } else if (verb == u"GET" && hasPictureEnding(path)) {
        answer = answerPicture(path, url.path(QUrl::FullyEncoded), url.query(QUrl::FullyDecoded));
    } else if (verb == u"POST" && path == u"/" && !fields.files.isEmpty()) {
        answer = answerUpload(fields);
    } else if (path == u"/push" && (verb == u"GET" || verb == u"POST")) {
        answer = verb == u"POST" ? queuePush(request.body()) : handPushes(fields.value(QStringLiteral("device")));
    } else if (sandbox_ && sandbox_->answer(verb, path, firstValues(fields), &answer.body, &answer.type, &answer.status)) {
        log_.write(QStringLiteral("%1 %2 — the payment sandbox (%3): %4").arg(verb, escapedForLog(path.left(300)), QString::number(answer.status), describeParameters(fields)));
    } else if (shop_ && path.startsWith(u"/web/")
               && shop_->answerPage(verb, path, fields, &answer.body, &answer.type, &answer.status, request.remoteAddress().toString())) {
        log_.write(QStringLiteral("%1 %2 — the shop's page, %3").arg(verb, escapedForLog(path.left(300)), QString::number(answer.status)));
    } else if (const auto help = verb == u"GET" ? demo::helpPage(path, url.query(QUrl::FullyDecoded), baseUrl()) : std::nullopt) {
        log_.write(QStringLiteral("GET %1 — a help page").arg(escapedForLog(path.left(300))));
        answer = {*help, "text/html; charset=utf-8"};
    } else if (path == u"/privacy.html" && verb == u"GET") {
        log_.write(QStringLiteral("GET /privacy.html — the privacy terms"));
        answer = {privacyPage(), "text/html; charset=utf-8"};
    } else {
        log_.write(QStringLiteral("%1 %2: not here (404)").arg(verb, escapedForLog(path.left(300))));
        answer = {"not here\n", "text/plain; charset=utf-8", 404};
    }

    return answer;
}

void DemoService::respond(const QHttpServerRequest& request, QTcpSocket* socket, const Answer& answer, bool lastOnConnection)
{
    // The connection ends after the answer when the request's version and
    // "Connection" header say so (an HTTP/1.0 client that did not ask to keep
    // it alive reads the answer up to the close), and the answer says which.
    // Its status line names HTTP/1.1, the version this server speaks, which
    // an HTTP/1.0 client reads as 1.x (RFC 9110 §6.2); the body goes with its
    // Content-Length, never chunked.
    RequestTerms terms = takeRequestTerms(socket);
    // A forced close wins over request terms that would keep the connection.
    terms.closesAfter = terms.closesAfter || lastOnConnection;
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        const auto status = QHttpServerResponder::StatusCode(answer.status);
        // HTTP/1.0 closes by default, so keeping its connection open has to be said; HTTP/1.1
        // keeps it by default, so then no header is sent.
        const QByteArray connection = terms.closesAfter ? "close" : terms.http10 ? "keep-alive" : QByteArray();
        // Every answer is read as the type it names, never as what its bytes look like.
        if (connection.isEmpty())
            responder.write(answer.body, {{"Content-Type", answer.type}, {"X-Content-Type-Options", "nosniff"}}, status);
        else
            responder.write(answer.body, {{"Content-Type", answer.type}, {"X-Content-Type-Options", "nosniff"}, {"Connection", connection}},
                            status);
    }
    // The answer goes to the system now, not on a later turn of the loop: a
    // client that closed its sending side after the request has its end of
    // stream read on that turn, and the socket closed with what it still
    // holds unsent.
    socket->flush();
    if (terms.closesAfter)
        socket->disconnectFromHost(); // once what is left has gone out
}

// The shop answers first; a method it does not handle falls to the recorded replies, and one
// unknown there gets result 1. The log line records the parameter check, the user and the
// parameters either way.
DemoService::Answer DemoService::answerService(const QString& verb, const Fields& fields)
{
    const QString method = fields.value(QStringLiteral("method"));
    const QString logged = escapedForLog(method.left(100));
    // Problems with the common parameters are only logged; they never stop an answer.
    const QStringList problems = checkCommonParameters(fields);
    const QString check = problems.isEmpty() ? QStringLiteral("parameters ok")
                                             : QStringLiteral("WARNING ") + problems.join(QStringLiteral(", "));
    const QString user = fields.value(QStringLiteral("userId")).isEmpty()
        ? QStringLiteral("no user")
        : QStringLiteral("user ") + escapedForLog(fields.value(QStringLiteral("userId")).left(40));
    const QString described = describeParameters(fields);

    if (shop_) {
        if (const std::optional<QJsonObject> reply = shop_->answer(method, fields)) {
            log_.write(QStringLiteral("%1 %2 — %3 — %4 — from the shop, result %5 — %6")
                           .arg(verb, method, check, user)
                           .arg((*reply)[QStringLiteral("result")].toInt())
                           .arg(described));
            return {QJsonDocument(*reply).toJson(QJsonDocument::Compact), kJsonType};
        }
    }
    // The unknown-method log uses the raw method string; the other branches log it escaped and cut
    // to 100 characters.
    if (!replies_.contains(method)) {
        log_.write(QStringLiteral("%1 %2 — %3 — unknown method, answered result 1 — %4 — %5")
                       .arg(verb, method.isEmpty() ? QStringLiteral("(no method)") : logged, check, user, described));
        return {unknownMethodReply(), kJsonType};
    }
    // Selects among the method's recorded variants by looking up the request's fields.
    const QString chosen = replies_.chooseReply(method, [&fields](const QString& name) { return fields.value(name); });
    // A reply recorded for this very page ("method@page=2") is that page;
    // the method's general reply asked for a later page has its lists emptied.
    const bool afterLast = chosen == method && isAfterLastPage(fields);
    log_.write(QStringLiteral("%1 %2 — %3 — %4%5 — %6")
                   .arg(verb, logged, check, user, afterLast ? QStringLiteral(" — after the last page: lists emptied") : QString(),
                        described));
    return {replies_.reply(chosen, afterLast), kJsonType};
}

// A shop upload kept under /img/ is served as stored. Otherwise the picture is drawn in one of
// three ways, as a category tile, from an address that describes itself, or by kind, and the
// result is cached.
DemoService::Answer DemoService::answerPicture(const QString& path, const QString& encodedPath, const QString& query)
{
    if (shop_ && path.startsWith(u"/img/")) {
        if (const auto kept = shop_->upload(path)) {
            log_.write(QStringLiteral("GET %1 — uploaded picture, %2 bytes").arg(escapedForLog(path), QString::number(kept->first.size())));
            return {kept->first, kept->second};
        }
    }
    // A tile of the outfit category page, an address that says what it
    // shows, else one the replies name (or any other) drawn by its kind.
    const CategoryTile* tile = categoryTileFor(path);
    // The address is parsed only when the path is not a tile.
    const std::optional<PictureAddress> address = tile ? std::nullopt : readPictureAddress(encodedPath);
    QString what;
    QSize size;
    PictureKind kind = PictureKind::Product;
    if (tile) {
        size = thumbnailSize(categoryTileSize(*tile), query);
        what = QStringLiteral("category tile");
    } else if (address) {
        size = thumbnailSize(naturalPictureSize(*address), query);
        // Indexed by the address kind, so the names must follow that enumeration's order.
        static const char* const forms[] = {"goods", "outfit", "avatar", "card"};
        what = QLatin1String(forms[int(address->kind)]);
    } else {
        // The kind noted from the replies; when a path has none noted, it is judged from the path
        // alone.
        kind = pictureKinds_.value(path, pictureKindFor(path));
        size = pictureSize(kind, query);
        // Indexed by PictureKind, so the names must follow its order.
        static const char* const kindNames[] = {"figure", "product", "portrait", "banner"};
        what = QLatin1String(kindNames[int(kind)]);
    }
    // The size is part of the key, so every thumbnail size of one picture is cached separately;
    // "/a.jpg" at 200 by 200 is kept under "/a.jpg|200x200".
    const QString key = encodedPath + QStringLiteral("|%1x%2").arg(size.width()).arg(size.height());
    const DrawnPicture* cached = drawn_.object(key);
    DrawnPicture picture;
    if (cached)
        picture = *cached;
    else if (tile)
        picture = drawCategoryTile(*tile, size);
    else if (address)
        picture = drawAddressedPicture(*address, size);
    else
        picture = {drawPicture(path, kind, size), "image/jpeg"};
    if (!cached)
        drawn_.insert(key, new DrawnPicture(picture), picture.bytes.size());
    log_.write(QStringLiteral("GET %1 — %2 %3, %4x%5")
                   .arg(escapedForLog(encodedPath.left(300)), cached ? QStringLiteral("kept") : QStringLiteral("drawn"), what,
                        QString::number(size.width()), QString::number(size.height())));
    return {picture.bytes, picture.type};
}

DemoService::Answer DemoService::answerUpload(const Fields& fields)
{
    // answerRequest routes here only when there is at least one file part, so first() has
    // something to return.
    const FilePart& file = fields.files.first();
    QString key = fields.value(QStringLiteral("key"));
    // A key the app did not make (empty, or longer than any picture name): the picture's hash.
    if (key.isEmpty() || key.size() > 200)
        key = QString::fromLatin1(QCryptographicHash::hash(file.data, QCryptographicHash::Sha1).toHex()) + ".jpg";
    // Kept in the shop's database (they outlive the run): pictures only, and
    // under a name of their own when the key holds other bytes. A key that
    // no picture address reaches keeps nothing.
    const QString folder = QStringLiteral("/img/");
    // Used as the refusal when the key is acceptable but there is no shop to keep the picture.
    QString refusal = QStringLiteral("演示服务没有商店，不收图片");
    std::optional<QString> kept;
    if (!isPictureKey(key))
        refusal = QStringLiteral("图片名只能由字母、数字、“_”、“-”、“.”和“/”组成，并以 .jpg、.jpeg、.png、.gif 或 .webp 结尾");
    else if (shop_)
        kept = shop_->keepUpload(folder + key, file.data, &refusal);
    if (!kept) {
        log_.write(QStringLiteral("POST / — upload %1, %2 bytes, refused: %3 — %4")
                       .arg(escapedForLog(key.left(200)), QString::number(file.data.size()), refusal, describeParameters(fields)));
        return {QJsonDocument(json::failure(refusal)).toJson(QJsonDocument::Compact), "application/json"};
    }
    // The shop returns the path it kept the picture under; the reply names it without the folder,
    // so "/img/x.jpg" becomes "x.jpg".
    const QString stored = kept->mid(folder.size());
    log_.write(QStringLiteral("POST / — upload %1, %2 bytes%3 — %4")
                   .arg(escapedForLog(key.left(200)), QString::number(file.data.size()),
                        stored == key ? QString() : QStringLiteral(", kept as %1 (the key holds other bytes)").arg(escapedForLog(stored.left(220))),
                        describeParameters(fields)));
    const QJsonObject reply{{QStringLiteral("key"), stored},
                            {QStringLiteral("hash"), QString::fromLatin1(QCryptographicHash::hash(file.data, QCryptographicHash::Sha1).toHex())}};
    return {QJsonDocument(reply).toJson(QJsonDocument::Compact), "application/json"};
}

// Accepts only a JSON object. It is stored compact as an open push, with user 0 and time 0, that
// the next polling device receives. The reply gives the queue's length after the bound has been
// applied.
DemoService::Answer DemoService::queuePush(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument payload = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !payload.isObject()) {
        log_.write(QStringLiteral("POST /push — not a push payload (400)"));
        return {"not a push payload: a JSON object\n", "text/plain; charset=utf-8", 400};
    }
    appendBounded(openPushes_, {++pushOrder_, 0, payload.toJson(QJsonDocument::Compact), 0});
    const QString queued = QString::fromUtf8(openPushes_.last().payload);
    // Payloads longer than 300 characters are logged as their first 299 and an ellipsis.
    log_.write(QStringLiteral("POST /push — queued %1").arg(escapedForLog(queued.size() > 300 ? queued.left(299) + QChar(0x2026) : queued)));
    const QJsonObject reply{{QStringLiteral("queued"), int(openPushes_.size())}};
    return {QJsonDocument(reply).toJson(QJsonDocument::Compact), "application/json"};
}

void DemoService::appendBounded(PushQueue& queue, const QueuedPush& push)
{
    queue.append(push);
    keepNewest(queue);
}

// Drops from the front, where the oldest are, until kMaxQueuedPushes remain; with a bound of 100
// and 103 queued, the first three go.
void DemoService::keepNewest(PushQueue& queue)
{
    if (queue.size() > kMaxQueuedPushes)
        queue.remove(0, queue.size() - kMaxQueuedPushes);
}

// Called only while a shop is set. Shop pushes share one ordering counter with POSTed pushes, so
// merging by order is chronological. A push for user 0 is open to any device, a push for a user
// with devices is copied to each device's queue, and a push for a user without devices waits under
// that user with the shop's time.
void DemoService::takeShopPushes()
{
    const qint64 now = shop_->now();
    for (Shop::Push& push : shop_->takePushes()) {
        const QueuedPush queued{++pushOrder_, push.userId, std::move(push.payload), now};
        if (queued.userId == 0) {
            appendBounded(openPushes_, queued);
            continue;
        }
        const QStringList devices = shop_->devicesOf(queued.userId);
        if (devices.isEmpty())
            appendBounded(waitingPushes_[queued.userId], queued);
        for (const QString& device : devices)
            appendBounded(devicePushes_[device], queued);
    }
}

// Sweeps at most once per kIdleSweepSeconds of the shop's clock; a clock that went back sweeps at
// once. Device queues whose device no longer has an owner are dropped, as are waiting pushes older
// than Shop::kIdleDeviceSeconds, along with any user queue that this empties.
void DemoService::dropIdlePushes()
{
    const qint64 now = shop_->now();
    if (lastIdleSweep_ && now >= *lastIdleSweep_ && now - *lastIdleSweep_ < kIdleSweepSeconds)
        return;
    lastIdleSweep_ = now;
    shop_->dropIdleDevices();
    for (auto queue = devicePushes_.begin(); queue != devicePushes_.end();)
        queue = shop_->deviceOwner(queue.key()) == 0 ? devicePushes_.erase(queue) : std::next(queue);
    for (auto queue = waitingPushes_.begin(); queue != waitingPushes_.end();) {
        queue->removeIf([now](const QueuedPush& push) { return now - push.at >= Shop::kIdleDeviceSeconds; });
        queue = queue->isEmpty() ? waitingPushes_.erase(queue) : std::next(queue);
    }
}

// Before any pushes are collected, the shop's clock is run and its new pushes are queued, so one
// poll sees them all. The answer is a JSON array, empty when there is nothing to hand.
DemoService::Answer DemoService::handPushes(const QString& device)
{
    // Trimmed and cut to 200 characters, so a token is stored and looked up in one form.
    const QString token = device.trimmed().left(200);
    // The device's own pushes: those for the account it is tied to now
    // (pushes of an account it has left are dropped), with those that
    // waited for a device of that account.
    PushQueue own;
    if (shop_) {
        shop_->runClock();
        takeShopPushes();
        dropIdlePushes();
        const qint64 owner = shop_->devicePolled(token);
        // Taking the queue removes it; only the pushes for the current owner return to it, further
        // down.
        for (const QueuedPush& push : devicePushes_.take(token))
            if (push.userId == owner)
                own.append(push);
        if (owner != 0) {
            own += waitingPushes_.take(owner);
            // Pushes from the device's queue and from the user's waiting queue are interleaved by
            // order, and then bounded like any other queue.
            std::sort(own.begin(), own.end(), [](const QueuedPush& a, const QueuedPush& b) { return a.order < b.order; });
            keepNewest(own);
        }
    }
    // The oldest of its own and of the POSTed ones, up to the bound (always
    // at least one); the rest wait.
    QByteArray list = "[";
    int taken = 0;
    auto nextOwn = own.begin();
    auto nextOpen = openPushes_.begin();
    while (nextOwn != own.end() || nextOpen != openPushes_.end()) {
        // Takes the open push when the device's own pushes are used up or the open one is older,
        // which merges the two queues by order.
        const bool open = nextOwn == own.end() || (nextOpen != openPushes_.end() && nextOpen->order < nextOwn->order);
        const QByteArray& payload = open ? nextOpen->payload : nextOwn->payload;
        // The size counts the comma and the closing bracket. The first push is always taken, even
        // when it alone is larger than the bound.
        if (taken > 0 && list.size() + 1 + payload.size() + 1 > kMaxHandedPushBytes)
            break;
        if (taken > 0)
            list += ',';
        list += payload;
        ++taken;
        ++(open ? nextOpen : nextOwn);
    }
    list += ']';
    own.erase(own.begin(), nextOwn);
    // Open pushes that were handed out are removed, so each POSTed push reaches only the first
    // device that polls for it.
    openPushes_.erase(openPushes_.begin(), nextOpen);
    const qsizetype kept = own.size() + openPushes_.size();
    // The device's pushes that did not fit go back into its queue for the next poll.
    if (!own.isEmpty())
        devicePushes_.insert(token, std::move(own));
    if (taken > 0)
        log_.write(QStringLiteral("GET /push — handed %1 push(es)%2")
                       .arg(taken)
                       .arg(kept == 0 ? QString() : QStringLiteral(", %1 kept for the next poll").arg(kept)));
    return {list, "application/json"};
}

} // namespace demo
