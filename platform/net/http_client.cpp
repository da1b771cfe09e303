/*
 * Builds HTTP requests against a base URL and turns their answers into parsed JSON or an Error.
 * requestWithMethod and multipartFormRequest copy the default headers and reply limit under the
 * mutex, then put the encoded parameters into the query or the body. start wraps the completion in
 * a Pending and sends the request through the transport on the main thread. The transport's
 * callback passes the response to Pending::answer, which runs readJsonReply as a background job
 * and then hands the JSON and error to the completion. The mutex guards the transport, default
 * headers, acceptable types and size limit.
 */
#include "platform/net/http_client.h"

#include "platform/base/dispatch.h"
#include "platform/base/json.h"
#include "platform/device/device_info.h"
#include "platform/net/network_transport.h"
#include "platform/net/service_config.h"

#include <QCoreApplication>
#include <QLocale>

namespace net {

// Linear scan in which the first match wins; returns a null QByteArray when the name is absent.
QByteArray headerValue(const Headers& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QByteArray();
}

namespace {

// "Application/JSON; charset=utf-8" becomes "application/json".
QByteArray mediaType(const QByteArray& contentType)
{
    const qsizetype semicolon = contentType.indexOf(';');
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

// An empty body counts as blank, so an answer with no body and no Content-Type passes the type
// check.
bool isBlank(const QByteArray& body)
{
    for (const char c : body)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

// One request in flight. Whatever happens to the transport's callback, the
// completion runs once and the main loop's count of outside work is
// released once.
class Pending {
public:
    // beginWork counts this request as outstanding work on the main loop. answered_ flips only
    // once, so exactly one of answer() or the destructor calls endWork.
    Pending(HttpClient::Completion done, QSet<QByteArray> acceptable, qint64 maxBytes)
        : done_(std::move(done)), acceptable_(std::move(acceptable)), maxBytes_(maxBytes)
    {
        base::RunLoop::main().beginWork();
    }

    ~Pending()
    {
        // If answer() already ran, it released the work. Otherwise the last reference went away
        // without an answer, so the caller gets Dropped through onMain.
        if (answered_.exchange(true))
            return;
        // The transport let the request go without an answer.
        base::onMain([done = std::move(done_)] {
            if (done)
                done(QVariant(), Error{kReplyErrorDomain, Dropped, QStringLiteral("请求没有得到回应。")});
        });
        base::RunLoop::main().endWork();
    }

    void answer(HttpResponse response)
    {
        // The exchange makes answer one-shot, so a second response for the same request is
        // ignored.
        if (answered_.exchange(true))
            return;
        // The background lambda fills this shared reply and the second lambda passes it to the
        // completion; acceptable and maxBytes are copied in because done_ is moved out here.
        auto reply = std::make_shared<JsonReply>();
        base::onBackground(
            [reply, response = std::move(response), acceptable = acceptable_, maxBytes = maxBytes_] {
                *reply = readJsonReply(response, acceptable, maxBytes);
            },
            [reply, done = std::move(done_)] {
                if (done)
                    done(reply->json, reply->error);
            });
        base::RunLoop::main().endWork(); // after the background job has registered its own
    }

private:
    HttpClient::Completion done_;
    QSet<QByteArray> acceptable_;
    qint64 maxBytes_;
    std::atomic<bool> answered_{false};
};

} // namespace

// Checks run in a fixed order: transport failure, status, size, content type, blank body, parse. A
// 404 with a JSON body is therefore an HttpErrorDomain error with code 404. A blank body with an
// accepted or missing type gives no JSON and no error, while a blank text/html body is
// UnacceptableContentType.
JsonReply readJsonReply(const HttpResponse& response, const QSet<QByteArray>& acceptable, qint64 maxBytes)
{
    if (response.failure)
        return {QVariant(), response.failure};
    if (response.status < 200 || response.status > 299)
        return {QVariant(), Error{kHttpErrorDomain, response.status,
                                  QStringLiteral("服务器返回了错误状态 %1。").arg(response.status)}};
    // A maxBytes of zero or less turns this check off.
    if (maxBytes > 0 && response.body.size() > maxBytes)
        return {QVariant(), Error{kReplyErrorDomain, TooLarge, QStringLiteral("服务器的回应过大。")}};
    const QByteArray type = mediaType(response.header("Content-Type"));
    const bool blank = isBlank(response.body);
    if (!acceptable.contains(type) && !(blank && type.isEmpty()))
        return {QVariant(), Error{kReplyErrorDomain, UnacceptableContentType,
                                  QStringLiteral("服务器回应的内容类型不对：%1。").arg(QString::fromLatin1(type))}};
    if (blank)
        return {QVariant(), std::nullopt};
    base::JsonError error;
    QVariant json = base::parseJson(response.body, &error);
    // A parse stopped for exceeding its budget is reported as TooLarge rather than MalformedJson.
    if (!json.isValid() && error.overBudget)
        return {QVariant(), Error{kReplyErrorDomain, TooLarge, QStringLiteral("服务器的回应过大。")}};
    if (!json.isValid())
        return {QVariant(), Error{kReplyErrorDomain, MalformedJson,
                                  QStringLiteral("服务器的回应不是完整的JSON（%1，位置 %2）。")
                                      .arg(error.message)
                                      .arg(error.offset)}};
    return {std::move(json), std::nullopt};
}

// Uses a fixed name and version when the application sets none; a scale of 2 prints as
// "Scale/2.00".
QByteArray defaultUserAgent()
{
    const device::Info info = device::info();
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("QOVA");
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    return QStringLiteral("%1/%2 (%3; System %4; Scale/%5)")
        .arg(name, version, info.model, info.systemVersion)
        .arg(info.scale, 0, 'f', 2)
        .toUtf8();
}

// Takes at most six languages, weighted 1, 0.9 and so on down to 0.5: ["zh-CN", "en"] gives
// "zh-CN;q=1, en;q=0.9". One significant digit hides the rounding error in values like 1.0 - 0.3.
QByteArray defaultAcceptLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages().mid(0, 6);
    QStringList parts;
    for (int i = 0; i < languages.size(); ++i) {
        const double q = 1.0 - 0.1 * i;
        parts << QStringLiteral("%1;q=%2").arg(languages.at(i)).arg(q, 0, 'g', 1);
    }
    return parts.join(QStringLiteral(", ")).toUtf8();
}

// Reachability starts as Unknown. The notifier captures the shared atomic, not the client, so its
// stores never touch a destroyed client.
HttpClient::HttpClient(const QUrl& baseUrl, std::shared_ptr<Transport> transport)
    : baseUrl_(asBaseUrl(baseUrl))
    , transport_(std::move(transport))
    , acceptable_({"application/json", "text/json", "text/javascript"})
    , reachability_(std::make_shared<std::atomic<int>>(int(ReachabilityStatus::Unknown)))
{
    setDefaultHeader("User-Agent", defaultUserAgent());
    const QByteArray languages = defaultAcceptLanguage();
    if (!languages.isEmpty())
        setDefaultHeader("Accept-Language", languages);
    monitor_ = Reachability::forHost(baseUrl_.host());
    monitor_->startNotifier([status = reachability_](ReachabilityStatus s) { status->store(int(s)); });
}

HttpClient::~HttpClient()
{
    if (monitor_)
        monitor_->stopNotifier();
}

void HttpClient::setTransport(std::shared_ptr<Transport> transport)
{
    std::lock_guard lock(mutex_);
    transport_ = std::move(transport);
}

std::shared_ptr<Transport> HttpClient::transport() const
{
    std::lock_guard lock(mutex_);
    // With no transport set, networkTransport() is used.
    return transport_ ? transport_ : networkTransport();
}

void HttpClient::setDefaultHeader(const QByteArray& name, const QByteArray& value)
{
    std::lock_guard lock(mutex_);
    // Replaces any header of that name regardless of case; an empty value only removes it.
    defaultHeaders_.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (!value.isEmpty())
        defaultHeaders_.append({name, value});
}

QByteArray HttpClient::defaultHeader(const QByteArray& name) const
{
    std::lock_guard lock(mutex_);
    return headerValue(defaultHeaders_, name);
}

QSet<QByteArray> HttpClient::acceptableContentTypes() const
{
    std::lock_guard lock(mutex_);
    return acceptable_;
}

void HttpClient::addAcceptableContentType(const QByteArray& type)
{
    std::lock_guard lock(mutex_);
    // Stored trimmed and lower-cased to match mediaType's output, so "Text/Plain " later matches
    // "text/plain; charset=utf-8".
    acceptable_.insert(type.trimmed().toLower());
}

void HttpClient::setMaxReplyBytes(qint64 bytes)
{
    std::lock_guard lock(mutex_);
    maxReplyBytes_ = bytes;
}

QUrl HttpClient::urlForPath(const QString& path) const
{
    // Resolves by QUrl's rules: a path starting with "/" replaces the base's path, and an absolute
    // URL replaces the base entirely.
    return baseUrl_.resolved(QUrl(path));
}

HttpRequest HttpClient::requestWithMethod(const QByteArray& method, const QString& path,
                                          const QVariantMap& parameters) const
{
    HttpRequest request;
    request.method = method.toUpper();
    request.url = urlForPath(path);
    {
        std::lock_guard lock(mutex_);
        request.headers = defaultHeaders_;
        request.maxResponseBytes = maxReplyBytes_;
    }
    const QByteArray encoded = formEncoded(parameters);
    // GET, HEAD and DELETE carry parameters in the query, and only when there are any. Other
    // methods always get a urlencoded body and its Content-Type, even when empty. StrictMode keeps
    // the already escaped text as it is.
    if (request.method == "GET" || request.method == "HEAD" || request.method == "DELETE") {
        if (!encoded.isEmpty())
            request.url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    } else {
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8")});
        request.body = encoded;
    }
    return request;
}

HttpRequest HttpClient::multipartFormRequest(const QString& path, const QVariantMap& parameters,
                                             const QList<FormFile>& files) const
{
    HttpRequest request;
    request.method = "POST";
    request.url = urlForPath(path);
    {
        std::lock_guard lock(mutex_);
        request.headers = defaultHeaders_;
        request.maxResponseBytes = maxReplyBytes_;
    }
    // Fields are flattened as for form encoding but not percent-escaped. The boundary is chosen
    // afterwards so it avoids every value and file.
    const FormPairs fields = formPairs(parameters);
    const QByteArray boundary = boundaryFor(fields, files);
    request.headers.append({QByteArray("Content-Type"), "multipart/form-data; boundary=" + boundary});
    request.body = multipartBody(fields, files, boundary);
    return request;
}

// Acceptable types and the size limit are snapshotted here, so later setter calls do not affect
// this request.
void HttpClient::start(const HttpRequest& request, Completion done) const
{
    QSet<QByteArray> acceptable;
    qint64 maxBytes;
    {
        std::lock_guard lock(mutex_);
        acceptable = acceptable_;
        maxBytes = maxReplyBytes_;
    }
    auto pending = std::make_shared<Pending>(std::move(done), std::move(acceptable), maxBytes);
    // The transport is resolved now, on the calling thread. The Pending lives on in the
    // transport's callback, and destroying that callback without calling it reports Dropped.
    auto send = [transport = transport(), request, pending]() mutable {
        transport->send(request, [pending = std::move(pending)](HttpResponse response) {
            pending->answer(std::move(response));
        });
    };
    // Transports are driven from the main thread.
    if (base::isMainThread())
        send();
    else
        base::onMain(std::move(send));
}

namespace {

// A completion that hands a reply to `success` and an error to `failure`.
HttpClient::Completion splitCompletion(HttpClient::Success success, HttpClient::Failure failure)
{
    // Calls at most one of the two, and neither when the one chosen is null.
    return [success = std::move(success), failure = std::move(failure)](const QVariant& json,
                                                                         const std::optional<Error>& error) {
        if (error) {
            if (failure)
                failure(*error);
        } else if (success) {
            success(json);
        }
    };
}

} // namespace

void HttpClient::getPath(const QString& path, const QVariantMap& parameters, Success success, Failure failure) const
{
    start(requestWithMethod("GET", path, parameters), splitCompletion(std::move(success), std::move(failure)));
}

void HttpClient::postPath(const QString& path, const QVariantMap& parameters, Success success, Failure failure) const
{
    start(requestWithMethod("POST", path, parameters), splitCompletion(std::move(success), std::move(failure)));
}

} // namespace net
