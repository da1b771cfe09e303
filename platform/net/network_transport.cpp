#include "platform/net/network_transport.h"

#include "platform/base/dispatch.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstring>

namespace net {

namespace {

constexpr int kTransferTimeoutMs = 60 * 1000;
constexpr int kMaxRedirects = 50;

QString describe(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("请求超时。");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("未能连接到服务器。");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("无法建立与服务器的安全连接。");
    default:
        return QStringLiteral("网络连接出错。");
    }
}

// The body of one request. Qt's HTTP layer sends a request again by itself
// when the connection drops before an answer (a reset, a kept-alive
// connection the server had closed); it first rewinds the body. This body
// refuses to rewind until an answer has come (a 307 or 308 asks for it), so
// such a request fails instead of reaching the service a second time. Every
// request carries one, a GET an empty one; it belongs to its reply.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray data) : data_(std::move(data)) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return data_.size() - read_ + QIODevice::bytesAvailable(); }
    bool reset() override
    {
        const auto* reply = qobject_cast<const QNetworkReply*>(parent());
        if (!reply || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            refusedRewind_ = true;
            return false;
        }
        read_ = 0;
        return true;
    }
    bool refusedRewind() const { return refusedRewind_; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 count = qMin(max, qint64(data_.size()) - read_);
        std::memcpy(out, data_.constData() + read_, size_t(count));
        read_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 read_ = 0;
    bool refusedRewind_ = false;
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

class NetworkTransport final : public Transport, public std::enable_shared_from_this<NetworkTransport> {
public:
    void send(const HttpRequest& request, Done done) override
    {
        if (!base::isMainThread()) {
            base::onMain([self = shared_from_this(), request, done = std::move(done)]() mutable {
                self->send(request, std::move(done));
            });
            return;
        }
        sendHop(request, std::move(done), kMaxRedirects);
    }

    void deleteCookies()
    {
        // A new jar holds none; the manager deletes the old one.
        if (manager_)
            manager_->setCookieJar(new QNetworkCookieJar);
    }

private:
    // Sends one request. An answer that redirects is followed here, as a new
    // request with a body of its own: Qt, following it, would rewind the one
    // body, and could not tell a resending on the new connection from it.
    void sendHop(const HttpRequest& request, Done done, int redirectsLeft)
    {
        QNetworkRequest out(request.url);
        for (const auto& [name, value] : request.headers)
            out.setRawHeader(name, value);
        out.setTransferTimeout(kTransferTimeoutMs);
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        out.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        out.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());

        auto* body = new OneShotBody(request.body);
        QNetworkReply* reply = manager().sendCustomRequest(out, request.method, body);
        body->setParent(reply);
        const qint64 limit = request.maxResponseBytes;
        auto tooLarge = std::make_shared<bool>(false);
        auto guard = [reply, limit, tooLarge] {
            if (*tooLarge || limit <= 0)
                return;
            const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
            if (reply->bytesAvailable() > limit || (declared.isValid() && declared.toLongLong() > limit)) {
                *tooLarge = true;
                reply->abort();
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, guard);
        if (request.progress)
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                             [progress = request.progress](qint64 received, qint64 expected) {
                                 progress(received, expected);
                             });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, guard);
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [self = shared_from_this(), request, reply, body, tooLarge, redirectsLeft,
                          done = std::move(done)]() mutable {
                             reply->deleteLater();
                             self->finish(request, *reply, *body, *tooLarge, redirectsLeft, std::move(done));
                         });
    }

    void finish(const HttpRequest& request, QNetworkReply& reply, const OneShotBody& body, bool tooLarge,
                int redirectsLeft, Done done)
    {
        HttpResponse response;
        response.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.headers = reply.rawHeaderPairs();
        if (tooLarge) {
            response.failure = Error{kReplyErrorDomain, TooLarge, QStringLiteral("服务器的回应过大。")};
            done(std::move(response));
            return;
        }
        QNetworkReply::NetworkError error = reply.error();
        if (error == QNetworkReply::ContentReSendError && body.refusedRewind())
            error = QNetworkReply::RemoteHostClosedError; // the connection dropped; not sent again
        if (error == QNetworkReply::NoError && isRedirect(response.status)
            && reply.hasRawHeader("Location")) {
            if (redirectsLeft <= 0)
                error = QNetworkReply::TooManyRedirectsError;
            else if (std::optional<HttpRequest> next = redirected(request, reply, response.status))
                return sendHop(*next, std::move(done), redirectsLeft - 1);
            else
                error = QNetworkReply::InsecureRedirectError;
        }
        response.body = reply.readAll();
        // Errors of the connection, the proxy or the protocol are failures
        // even after a status line (an answer cut short); the others stand
        // for an HTTP status, which the status tells.
        const bool transportError = error != QNetworkReply::NoError
            && (response.status == 0 || error < 200 || (error >= 300 && error < 400));
        if (transportError)
            response.failure = Error{kNetworkErrorDomain, qint64(error), describe(error)};
        done(std::move(response));
    }

    // The request a redirecting answer asks for, or nothing when it would go
    // elsewhere than HTTP or from a secure connection to an insecure one.
    static std::optional<HttpRequest> redirected(const HttpRequest& request, const QNetworkReply& reply, int status)
    {
        const QUrl target = reply.url().resolved(QUrl::fromEncoded(reply.rawHeader("Location")));
        const QString scheme = target.scheme().toLower();
        if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            || (reply.url().scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http")))
            return std::nullopt;
        HttpRequest next = request;
        next.url = target;
        // As browsers do: a See Other, or a moved POST, is fetched with a GET.
        if ((status == 303 && request.method != "HEAD") || ((status == 301 || status == 302) && request.method == "POST")) {
            next.method = "GET";
            next.body.clear();
            next.headers.removeIf([](const QPair<QByteArray, QByteArray>& header) {
                return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0
                    || header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
            });
        }
        return next;
    }

    QNetworkAccessManager& manager()
    {
        if (!manager_)
            manager_ = std::make_unique<QNetworkAccessManager>();
        return *manager_;
    }

    std::unique_ptr<QNetworkAccessManager> manager_;
};

std::shared_ptr<NetworkTransport> sharedNetworkTransport()
{
    // Never destroyed: the manager must not outlive the application object
    // in a static destructor.
    static auto* transport = new std::shared_ptr<NetworkTransport>(std::make_shared<NetworkTransport>());
    return *transport;
}

} // namespace

std::shared_ptr<Transport> networkTransport()
{
    return sharedNetworkTransport();
}

void deleteNetworkCookies()
{
    sharedNetworkTransport()->deleteCookies();
}

} // namespace net
