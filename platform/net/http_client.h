#pragma once

#include "platform/net/form_encoding.h"
#include "platform/net/http.h"
#include "platform/net/reachability.h"

#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace net {

// A JSON reply read from an HTTP answer: the value (invalid for an empty
// body) or why it cannot be used.
struct JsonReply {
    QVariant json;
    std::optional<Error> error;
};

// Reads an answer as a JSON reply: a failure of the transport stays what it
// is; a status outside 200...299 is an HttpErrorDomain error; a body of more
// than `maxBytes`, a content type (its media type, without parameters, any
// case) outside `acceptable`, or a body that is not one whole JSON value is a
// ReplyErrorDomain error. A body of nothing but white space is an empty reply.
JsonReply readJsonReply(const HttpResponse& response, const QSet<QByteArray>& acceptable, qint64 maxBytes);

// An HTTP client bound to a base URL, with JSON replies: it builds requests
// from parameter dictionaries (see form_encoding.h), sends several at once,
// reads their replies off the main thread and hands every completion to the
// main loop, exactly once per request. It watches the reachability of its
// host from its creation.
//
// Building and sending are safe from any thread; completions always run on
// the main loop. A request in flight keeps the main loop's runUntilIdle()
// waiting (beginWork/endWork), so tests see its completion without sleeping.
class HttpClient {
public:
    using Completion = std::function<void(const QVariant& json, const std::optional<Error>& error)>;
    using Success = std::function<void(const QVariant& json)>;
    using Failure = std::function<void(const Error& error)>;

    // `transport` null: the network. The base URL's path is taken as a folder
    // ("http://host/v2" serves "http://host/v2/api.php").
    explicit HttpClient(const QUrl& baseUrl, std::shared_ptr<Transport> transport = nullptr);
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    QUrl baseUrl() const { return baseUrl_; }

    void setTransport(std::shared_ptr<Transport> transport);
    std::shared_ptr<Transport> transport() const;

    // Headers sent with every request. At creation: "User-Agent" (the app's
    // name and version, the device model, the system version, the screen
    // scale with two decimals) and "Accept-Language" (the preferred
    // languages). An empty value removes the header.
    void setDefaultHeader(const QByteArray& name, const QByteArray& value);
    QByteArray defaultHeader(const QByteArray& name) const;

    // Media types a JSON reply may come with; at creation "application/json",
    // "text/json" and "text/javascript".
    QSet<QByteArray> acceptableContentTypes() const;
    void addAcceptableContentType(const QByteArray& mediaType);

    // Requests from the largest reply body taken (32 MB at creation).
    void setMaxReplyBytes(qint64 bytes);

    QUrl urlForPath(const QString& path) const;
    // GET (and other methods without a body): the parameters in the query
    // string. POST: the parameters as a form body, with the content type
    // "application/x-www-form-urlencoded; charset=utf-8".
    HttpRequest requestWithMethod(const QByteArray& method, const QString& path, const QVariantMap& parameters) const;
    // A multipart/form-data POST: one text field per parameter pair, in the
    // order of formPairs(), then the files.
    HttpRequest multipartFormRequest(const QString& path, const QVariantMap& parameters,
                                     const QList<FormFile>& files) const;

    // Sends a request built above and reads its reply as JSON (readJsonReply).
    void start(const HttpRequest& request, Completion done) const;

    // The request operations for a path and parameters.
    virtual void getPath(const QString& path, const QVariantMap& parameters, Success success, Failure failure) const;
    virtual void postPath(const QString& path, const QVariantMap& parameters, Success success, Failure failure) const;

    // Unknown until the first report of the host's monitor.
    ReachabilityStatus networkReachabilityStatus() const { return ReachabilityStatus(reachability_->load()); }

private:
    QUrl baseUrl_;
    mutable std::mutex mutex_;
    std::shared_ptr<Transport> transport_;
    Headers defaultHeaders_;
    QSet<QByteArray> acceptable_;
    qint64 maxReplyBytes_ = 32 * 1024 * 1024;
    std::shared_ptr<std::atomic<int>> reachability_;
    std::shared_ptr<Reachability> monitor_;
};

// "Name/Version (Model; System 8.0; Scale/2.00)".
QByteArray defaultUserAgent();
// "zh-CN;q=1, en;q=0.9", from the system's preferred languages (at most six).
QByteArray defaultAcceptLanguage();

} // namespace net
