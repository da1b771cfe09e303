#include "platform/net/network_transport.h"

#include "platform/base/dispatch.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>

namespace net {

namespace {

constexpr int kTransferTimeoutMs = 60 * 1000;
constexpr int kMaxRedirects = 50;
// Requests in flight to one host at once: as many as Qt opens connections to
// a host over HTTP/1.1.
constexpr int kLanes = 6;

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
// request carries one, a GET an empty one; it belongs to its reply. It also
// tells whether Qt ever read it: Qt writes no request whose body it has not
// read, so a body never read is a request that never left (an empty body is
// never read and tells nothing).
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
    bool everRead() const { return everRead_; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        everRead_ = true;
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
    bool everRead_ = false;
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A dropped connection: what a reset, or a connection closed before the
// answer, ends in.
bool isDroppedConnection(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::UnknownNetworkError;
}

// Where a request goes, as Qt shares connections: scheme, host and port.
QString originOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

// Qt fails every request waiting for a connection to a host when one
// connection to that host fails, though none of them was sent. So each
// manager here (a lane) is given at most one request to a host at a time,
// and the requests beyond kLanes wait here, where nothing else can end
// them. A lane keeps its connection to each host between requests.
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
        admit(Hop{request, std::move(done), kMaxRedirects, false}, false);
    }

    void deleteCookies()
    {
        // A new jar holds none; every lane takes it before the old one goes.
        auto fresh = std::make_unique<QNetworkCookieJar>();
        for (const auto& lane : lanes_)
            if (lane)
                useJar(*lane, *fresh);
        jar_ = std::move(fresh);
    }

private:
    // One request to send, with what follows it.
    struct Hop {
        HttpRequest request;
        Done done;
        int redirectsLeft = 0;
        bool resent = false; // sent again once already, after it never left
    };
    // The lanes busy with a host, and the requests waiting for one.
    struct Host {
        std::array<bool, kLanes> busy{};
        std::deque<Hop> waiting;
    };

    // Sends the hop on a lane free for its host, or lets it wait (in front
    // of the others when it continues a request already under way).
    void admit(Hop hop, bool first)
    {
        const QString origin = originOf(hop.request.url);
        Host& host = hosts_[origin];
        for (int lane = 0; lane < kLanes; ++lane)
            if (!host.busy[lane]) {
                host.busy[lane] = true;
                return sendOn(lane, origin, std::move(hop));
            }
        if (first)
            host.waiting.push_front(std::move(hop));
        else
            host.waiting.push_back(std::move(hop));
    }

    void release(int lane, const QString& origin)
    {
        const auto found = hosts_.find(origin);
        if (found == hosts_.end())
            return;
        Host& host = found->second;
        if (!host.waiting.empty()) {
            Hop next = std::move(host.waiting.front());
            host.waiting.pop_front();
            return sendOn(lane, origin, std::move(next));
        }
        host.busy[lane] = false;
        if (std::none_of(host.busy.begin(), host.busy.end(), [](bool busy) { return busy; }))
            hosts_.erase(found);
    }

    // Sends one request. An answer that redirects is followed here, as a new
    // request with a body of its own: Qt, following it, would rewind the one
    // body, and could not tell a resending on the new connection from it.
    void sendOn(int lane, const QString& origin, Hop hop)
    {
        const HttpRequest& request = hop.request;
        QNetworkRequest out(request.url);
        for (const auto& [name, value] : request.headers)
            out.setRawHeader(name, value);
        out.setTransferTimeout(kTransferTimeoutMs);
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        out.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        out.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());

        auto* body = new OneShotBody(request.body);
        QNetworkReply* reply = manager(lane).sendCustomRequest(out, request.method, body);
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
                         [self = shared_from_this(), lane, origin, reply, body, tooLarge,
                          hop = std::move(hop)]() mutable {
                             reply->deleteLater();
                             self->release(lane, origin);
                             self->finish(std::move(hop), *reply, *body, *tooLarge);
                         });
    }

    void finish(Hop hop, QNetworkReply& reply, const OneShotBody& body, bool tooLarge)
    {
        const HttpRequest& request = hop.request;
        HttpResponse response;
        response.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.headers = reply.rawHeaderPairs();
        if (tooLarge) {
            response.failure = Error{kReplyErrorDomain, TooLarge, QStringLiteral("服务器的回应过大。")};
            hop.done(std::move(response));
            return;
        }
        QNetworkReply::NetworkError error = reply.error();
        if (error == QNetworkReply::ContentReSendError && body.refusedRewind())
            error = QNetworkReply::RemoteHostClosedError; // the connection dropped; not sent again
        // A request whose connection dropped before any of it left goes once
        // more, on another connection; one that may have reached the service
        // (an empty body tells nothing) is never sent twice.
        if (isDroppedConnection(error) && response.status == 0 && !request.body.isEmpty() && !body.everRead()
            && !hop.resent) {
            hop.resent = true;
            return admit(std::move(hop), true);
        }
        if (error == QNetworkReply::NoError && isRedirect(response.status)
            && reply.hasRawHeader("Location")) {
            if (hop.redirectsLeft <= 0)
                error = QNetworkReply::TooManyRedirectsError;
            else if (std::optional<HttpRequest> next = redirected(request, reply, response.status))
                return admit(Hop{*next, std::move(hop.done), hop.redirectsLeft - 1, false}, true);
            else
                error = QNetworkReply::InsecureRedirectError;
        }
        // A reply that ended in an error may be closed (an abort, a time-out);
        // it has no body then.
        if (reply.isOpen())
            response.body = reply.readAll();
        // Errors of the connection, the proxy or the protocol are failures
        // even after a status line (an answer cut short); the others stand
        // for an HTTP status, which the status tells.
        const bool transportError = error != QNetworkReply::NoError
            && (response.status == 0 || error < 200 || (error >= 300 && error < 400));
        if (transportError)
            response.failure = Error{kNetworkErrorDomain, qint64(error), describe(error)};
        hop.done(std::move(response));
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

    // The cookie jar is the transport's; every lane shares it.
    static void useJar(QNetworkAccessManager& manager, QNetworkCookieJar& jar)
    {
        manager.setCookieJar(&jar);
        jar.setParent(nullptr);
    }

    // A lane's manager, made when first needed (each runs a thread of its own).
    QNetworkAccessManager& manager(int lane)
    {
        std::unique_ptr<QNetworkAccessManager>& manager = lanes_[size_t(lane)];
        if (!manager) {
            manager = std::make_unique<QNetworkAccessManager>();
            if (!jar_)
                jar_ = std::make_unique<QNetworkCookieJar>();
            useJar(*manager, *jar_);
        }
        return *manager;
    }

    std::unique_ptr<QNetworkCookieJar> jar_;
    std::array<std::unique_ptr<QNetworkAccessManager>, kLanes> lanes_;
    std::map<QString, Host> hosts_;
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
