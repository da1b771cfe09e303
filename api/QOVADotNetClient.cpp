/*
 * Sends requests to the service's "api.php" endpoint through the base HTTP client and turns each
 * decoded JSON reply into data plus an optional error. getWithParam and postWithParam build the
 * request with serviceRequest and pass it to startChecked. startChecked checks for a transport
 * error first, then for a reply that is not an object, and then hands the rest to deliver, which
 * runs checkReply and replyData. Transport failures can be replaced by reworded, which keeps the
 * domain and code but swaps the text. The device token is guarded by a mutex, and the login flag
 * is atomic.
 */
#include "api/QOVADotNetClient.h"

#include "core/ZNExtended.h"
#include "platform/net/service_config.h"

namespace {

// A decoded reply that is JSON but not an object cannot carry the envelope.
std::optional<net::Error> envelopeFailure(const QVariant& json)
{
    // An invalid value (nothing decoded) is not rejected here; checkReply later finds no "result"
    // and reports success with empty data.
    if (!json.isValid() || json.typeId() == QMetaType::QVariantMap)
        return std::nullopt;
    return net::Error{net::kReplyErrorDomain, net::NotAnObject, QStringLiteral("服务器的回应不是JSON对象。")};
}

void deliver(const DotNetBlock& block, const QVariant& json)
{
    // Without a block nothing is checked or delivered.
    if (!block)
        return;
    std::optional<net::Error> error;
    // The return value is ignored because the data is delivered even with a service error, e.g.
    // {"result":3,"data":{"a":1}} gives {"a":1} plus an error of code 3.
    QOVADotNetClient::checkReply(json, &error);
    block(QOVADotNetClient::replyData(json), error);
}

} // namespace

QOVADotNetClient* QOVADotNetClient::sharedClient()
{
    // A function-local static is initialised once, even under concurrent first calls, and is never
    // deleted.
    static QOVADotNetClient* client = new QOVADotNetClient(net::serviceBaseUrl()); // lives for the process
    return client;
}

QOVADotNetClient::QOVADotNetClient(const QUrl& baseURL, std::shared_ptr<net::Transport> transport)
    : net::HttpClient(baseURL, std::move(transport))
{
    addAcceptableContentType("text/html");
    setDefaultHeader("Accept", "text/html");
    loginSuccess_ = false;
}

net::Error QOVADotNetClient::reworded(const net::Error& failure)
{
    return net::Error{failure.domain, failure.code, kWeakNetworkText};
}

QString QOVADotNetClient::displayText(const net::Error& error)
{
    return error.message.isEmpty() ? kDotNetErrorText : error.message;
}

void QOVADotNetClient::getPath(const QString& path, const QVariantMap& parameters, Success success,
                               Failure failure) const
{
    // Success passes through unchanged; a transport failure reaches the caller only with its text
    // reworded, and is dropped when no failure callback was given.
    net::HttpClient::getPath(path, parameters, std::move(success), [failure = std::move(failure)](const net::Error& e) {
        if (failure)
            failure(reworded(e));
    });
}

void QOVADotNetClient::postPath(const QString& path, const QVariantMap& parameters, Success success,
                                Failure failure) const
{
    net::HttpClient::postPath(path, parameters, std::move(success), [failure = std::move(failure)](const net::Error& e) {
        if (failure)
            failure(reworded(e));
    });
}

net::HttpRequest QOVADotNetClient::serviceRequest(const QByteArray& verb, const QVariantMap& param) const
{
    net::HttpRequest request = requestWithMethod(verb, QString::fromLatin1(kServicePath), param);
    // A missing "method" is read as an empty string, and methodOnlyReads decides for it.
    request.safeToRepeat = methodOnlyReads(param.value(QStringLiteral("method")).toString());
    return request;
}

void QOVADotNetClient::getWithParam(const QVariantMap& param, DotNetBlock block) const
{
    startChecked(serviceRequest("GET", param), TransportFailure::Reworded, std::move(block));
}

void QOVADotNetClient::postWithParam(const QVariantMap& param, DotNetBlock block) const
{
    startChecked(serviceRequest("POST", param), TransportFailure::Reworded, std::move(block));
}

void QOVADotNetClient::startChecked(const net::HttpRequest& request, TransportFailure failures, DotNetBlock block) const
{
    start(request, [failures, block = std::move(block)](const QVariant& json, const std::optional<net::Error>& error) {
        // A transport error wins over the envelope check, so a non-object reply is only reported
        // when the transport succeeded.
        std::optional<net::Error> failure = error ? error : envelopeFailure(json);
        if (failure) {
            if (block)
                block(QVariantMap(), failures == TransportFailure::Reworded ? reworded(*failure) : *failure);
            return;
        }
        deliver(block, json);
    });
}

bool QOVADotNetClient::parseResultJSON(const QVariant& reply, std::optional<net::Error>* error) const
{
    return checkReply(reply, error);
}

bool QOVADotNetClient::checkReply(const QVariant& reply, std::optional<net::Error>* error)
{
    if (error)
        error->reset();
    // A reply that is not an object is treated as an empty envelope, so it passes as success.
    const QVariantMap envelope = reply.typeId() == QMetaType::QVariantMap ? reply.toMap() : QVariantMap();
    const QVariant result = envelope.value(QStringLiteral("result"));
    if (!result.isValid())
        return true;
    const int type = result.typeId();
    const bool unusable = type == QMetaType::Nullptr || type == QMetaType::QVariantMap || type == QMetaType::QVariantList;
    // A null, object or array "result" gets code -1, so {"result":null} fails with code -1.
    const int code = unusable ? -1 : intFromValue(result);
    if (code == 0)
        return true;
    if (error) {
        const QVariant msg = envelope.value(QStringLiteral("msg"));
        // When "msg" is not an object, the fixed network text is used.
        const QString text = msg.typeId() == QMetaType::QVariantMap
            ? safeStringForKey(msg.toMap(), QStringLiteral("message"))
            : kDotNetErrorText;
        *error = net::Error{kDotNetErrorDomain, code, text};
    }
    return false;
}

QVariantMap QOVADotNetClient::replyData(const QVariant& reply)
{
    if (reply.typeId() != QMetaType::QVariantMap)
        return QVariantMap();
    const QVariant data = reply.toMap().value(QStringLiteral("data"));
    // A "data" that is missing or not an object yields an empty dictionary.
    return data.typeId() == QMetaType::QVariantMap ? data.toMap() : QVariantMap();
}

QString QOVADotNetClient::deviceToken() const
{
    // The token is copied out under the same mutex that setDeviceToken holds.
    std::lock_guard lock(tokenMutex_);
    return deviceToken_;
}

void QOVADotNetClient::setDeviceToken(const QString& token)
{
    std::lock_guard lock(tokenMutex_);
    deviceToken_ = token;
}
