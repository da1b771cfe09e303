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
#include <limits>
#include <map>

namespace net {

namespace {

constexpr int kMaxRedirects = 50;
// Requests that move at once to one host: as many as Qt opens connections to
// a host over HTTP/1.1.
constexpr int kMovingPerHost = 6;
constexpr int kLanes = kMostConnectionsPerHost;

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
// connection the server had closed); it first rewinds the body. Unless the
// request changes nothing at the service (HttpRequest::safeToRepeat), this
// body refuses to rewind before an answer's status has come, so Qt never
// sends it again on its own: the dropped request ends in an error, and the
// transport decides (finish()). A request whose body Qt read may have
// reached the service and fails; one whose body Qt never read never left,
// and the transport sends it once more on another connection. Every request
// carries one, a GET an empty one; it belongs to its reply. Qt writes no
// request whose body it has not read, so a body never read is a request that
// never left (an empty body is never read and tells nothing: such a request
// counts as sent).
class OneShotBody final : public QIODevice {
public:
    // `repeatable`: the request changes nothing at the service, and Qt may
    // send it again as it would any request.
    OneShotBody(QByteArray data, bool repeatable) : data_(std::move(data)), repeatable_(repeatable)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return data_.size() - read_ + QIODevice::bytesAvailable(); }
    bool reset() override
    {
        const auto* reply = qobject_cast<const QNetworkReply*>(parent());
        if (!repeatable_ && (!reply || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())) {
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
    bool repeatable_ = false;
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
// and the requests beyond the lanes a host may use wait here, where nothing
// else can end them. A lane keeps its connection to each host between
// requests; lanes are made as they are first needed.
//
// Every request is watched on the main loop's clock from the caller's send
// to its answer, waiting included: it fails once it has gone
// kNoProgressLimitSeconds without progress. One still waiting for a lane
// when less than kLeastTimeToAnswerSeconds of that is left fails then,
// unsent: it would go out with too little time for an answer, and its
// failure would tell of a request the service may have taken.
//
// A host has six lanes for requests that move. A request given a lane
// counts among the six until it has gone kStalledAfterSeconds without
// progress; then it holds its lane and no more, and the next request to the
// host goes. While a host has such a stalled request (a silent endpoint),
// the requests given a lane count among the six only once they show
// progress: the ones a burst to the silent endpoint put out at the same time
// do not each hold the others back for kStalledAfterSeconds more. No host
// has more than kMostConnectionsPerHost requests on lanes.
class NetworkTransport final : public Transport, public std::enable_shared_from_this<NetworkTransport> {
public:
    void send(const HttpRequest& request, Done done) override
    {
        const double sent = base::now();
        if (!base::isMainThread()) {
            base::onMain([self = shared_from_this(), request, done = std::move(done), sent]() mutable {
                self->start(request, std::move(done), sent);
            });
            return;
        }
        start(request, std::move(done), sent);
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
    static constexpr double kNever = -std::numeric_limits<double>::infinity();

    // A request of the caller, from its send to its answer: through the
    // redirects it follows, a sending once more, and its waits for a lane.
    struct Pending {
        HttpRequest request; // the hop under way
        Done done;
        int redirectsLeft = kMaxRedirects;
        bool resent = false; // sent again once already, after it never left
        // On the main loop's clock: when it last made progress (the caller
        // sent it, a redirect answered, a byte went out or came in), and
        // when it last showed it moves on its lane (progress there, or being
        // given the lane while its host had no stalled request).
        double progressed = 0;
        double movedAt = kNever;
        QString origin;
        int lane = -1; // none while it waits
        QNetworkReply* reply = nullptr;
        bool timedOut = false; // its reply was ended for want of progress
        base::TaskId check = 0;
    };
    using PendingPtr = std::shared_ptr<Pending>;
    // The requests on a host's lanes, and those waiting for one.
    struct Host {
        std::array<PendingPtr, kLanes> lanes;
        std::deque<PendingPtr> waiting;
    };

    // Main loop times are compared with a millisecond to spare: a task runs
    // at its due time, which the loop computes with rounding of its own.
    static bool reached(double now, double when) { return now >= when - 0.001; }
    static bool moving(const Pending& pending, double now)
    {
        return !reached(now, pending.movedAt + kStalledAfterSeconds);
    }
    // The last moment the request may still be given a lane.
    static double startBy(const Pending& pending)
    {
        return pending.progressed + kNoProgressLimitSeconds - kLeastTimeToAnswerSeconds;
    }

    void start(const HttpRequest& request, Done done, double sent)
    {
        auto pending = std::make_shared<Pending>();
        pending->request = request;
        pending->done = std::move(done);
        pending->progressed = sent;
        enqueue(pending, false);
    }

    // Lets the request wait for a lane (in front of the others when it
    // continues a request already under way), and sends what may go.
    void enqueue(const PendingPtr& pending, bool first)
    {
        pending->origin = originOf(pending->request.url);
        Host& host = hosts_[pending->origin];
        if (first)
            host.waiting.push_front(pending);
        else
            host.waiting.push_back(pending);
        watch(pending);
        pump(pending->origin);
    }

    // Sends the waiting requests to the host, in order, while fewer than
    // kMovingPerHost of its requests on lanes move and a lane is free. One
    // too late to start leaves the line unsent; its own check, due now,
    // fails it (never inside a caller's send()).
    void pump(const QString& origin)
    {
        const auto found = hosts_.find(origin);
        if (found == hosts_.end())
            return;
        Host& host = found->second;
        const double now = base::now();
        while (!host.waiting.empty()) {
            if (reached(now, startBy(*host.waiting.front()))) {
                PendingPtr late = std::move(host.waiting.front());
                host.waiting.pop_front();
                base::cancel(late->check);
                late->check = base::after(0, [self = shared_from_this(), late] { self->look(late); });
                continue;
            }
            int moves = 0;
            int free = -1;
            bool stalls = false;
            for (int lane = 0; lane < kLanes; ++lane) {
                if (!host.lanes[lane])
                    free = free < 0 ? lane : free;
                else if (moving(*host.lanes[lane], now))
                    ++moves;
                else
                    stalls = true;
            }
            if (moves >= kMovingPerHost || free < 0)
                break;
            PendingPtr next = std::move(host.waiting.front());
            host.waiting.pop_front();
            next->lane = free;
            next->movedAt = stalls ? kNever : now;
            host.lanes[free] = next;
            sendOn(next);
            watch(next);
        }
        forgetIfIdle(origin);
    }

    // Looks at the request again when it runs out of time (waiting: when it
    // may no longer start), or, on a lane, when it would stall if nothing
    // comes.
    void watch(const PendingPtr& pending)
    {
        base::cancel(pending->check);
        const double now = base::now();
        double due = pending->lane < 0 ? startBy(*pending) : pending->progressed + kNoProgressLimitSeconds;
        if (pending->lane >= 0 && moving(*pending, now))
            due = std::min(due, pending->movedAt + kStalledAfterSeconds);
        pending->check = base::after(std::max(0.0, due - now), [self = shared_from_this(), pending] { self->look(pending); });
    }

    void look(const PendingPtr& pending)
    {
        pending->check = 0;
        const double now = base::now();
        if (pending->lane < 0 ? reached(now, startBy(*pending)) : reached(now, pending->progressed + kNoProgressLimitSeconds))
            return timeOut(pending);
        if (pending->lane >= 0)
            pump(pending->origin); // it may have stalled, letting another request go
        watch(pending);
    }

    // Progress of the request on its lane: it renews its time, and a request
    // that had stalled moves again (and is looked at when it stalls anew).
    void progress(const PendingPtr& pending)
    {
        const double now = base::now();
        const bool wasMoving = moving(*pending, now);
        pending->progressed = now;
        pending->movedAt = now;
        if (!wasMoving && pending->lane >= 0)
            watch(pending);
    }

    void timeOut(const PendingPtr& pending)
    {
        if (QNetworkReply* reply = pending->reply) {
            // Ended through Qt's queue, after the start Qt queued when it
            // made the reply: a reply aborted before it started is sent all
            // the same. finish() tells the time-out, unless an answer came
            // first.
            QMetaObject::invokeMethod(
                reply,
                [pending, reply] {
                    if (reply->isRunning()) {
                        pending->timedOut = true;
                        reply->abort();
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        // It never got a lane: it ends unsent.
        const auto found = hosts_.find(pending->origin);
        if (found != hosts_.end()) {
            std::erase(found->second.waiting, pending);
            forgetIfIdle(pending->origin);
        }
        HttpResponse response;
        response.failure = Error{kNetworkErrorDomain, qint64(QNetworkReply::TimeoutError),
                                 describe(QNetworkReply::TimeoutError)};
        pending->done(std::move(response));
    }

    // Frees the request's lane for the next request to its host.
    void release(Pending& pending)
    {
        base::cancel(pending.check);
        pending.check = 0;
        pending.reply = nullptr;
        const auto found = hosts_.find(pending.origin);
        if (found == hosts_.end())
            return;
        found->second.lanes[size_t(pending.lane)].reset();
        pending.lane = -1;
        pump(pending.origin);
    }

    void forgetIfIdle(const QString& origin)
    {
        const auto host = hosts_.find(origin);
        if (host == hosts_.end())
            return;
        const auto& lanes = host->second.lanes;
        if (host->second.waiting.empty() && std::none_of(lanes.begin(), lanes.end(), [](const PendingPtr& p) { return bool(p); }))
            hosts_.erase(host);
    }

    // Sends the request on its lane. An answer that redirects is followed
    // here, as a new request with a body of its own: Qt, following it, would
    // rewind the one body, and could not tell a resending on the new
    // connection from it.
    void sendOn(const PendingPtr& pending)
    {
        const HttpRequest& request = pending->request;
        QNetworkRequest out(request.url);
        for (const auto& [name, value] : request.headers)
            out.setRawHeader(name, value);
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        out.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        out.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());

        auto* body = new OneShotBody(request.body, request.safeToRepeat);
        QNetworkReply* reply = manager(pending->lane).sendCustomRequest(out, request.method, body);
        body->setParent(reply);
        pending->reply = reply;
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
        // Progress: bytes of the request gone out, the answer's head, bytes
        // of its body come in.
        auto progressed = [self = shared_from_this(), pending](qint64 bytes, qint64) {
            if (bytes > 0)
                self->progress(pending);
        };
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, progressed);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progressed);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                         [self = shared_from_this(), pending] { self->progress(pending); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, guard);
        if (request.progress)
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                             [progress = request.progress](qint64 received, qint64 expected) {
                                 progress(received, expected);
                             });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, guard);
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [self = shared_from_this(), pending, reply, body, tooLarge] {
                             reply->deleteLater();
                             self->release(*pending);
                             self->finish(pending, *reply, *body, *tooLarge);
                         });
    }

    void finish(const PendingPtr& pending, QNetworkReply& reply, const OneShotBody& body, bool tooLarge)
    {
        const HttpRequest& request = pending->request;
        HttpResponse response;
        response.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.headers = reply.rawHeaderPairs();
        if (tooLarge) {
            response.failure = Error{kReplyErrorDomain, TooLarge, QStringLiteral("服务器的回应过大。")};
            pending->done(std::move(response));
            return;
        }
        QNetworkReply::NetworkError error = reply.error();
        if (pending->timedOut)
            error = QNetworkReply::TimeoutError;
        if (error == QNetworkReply::ContentReSendError && body.refusedRewind())
            error = QNetworkReply::RemoteHostClosedError; // the connection dropped; not sent again
        // A request whose connection dropped before any of it left goes once
        // more, on another connection, with the time it has left; so does
        // one that changes nothing at the service, when Qt's own sending
        // again failed too. One that may have reached the service (an empty
        // body tells nothing) is never sent twice.
        const bool neverLeft = !request.body.isEmpty() && !body.everRead();
        if (isDroppedConnection(error) && response.status == 0 && (neverLeft || request.safeToRepeat)
            && !pending->resent) {
            pending->resent = true;
            return enqueue(pending, true);
        }
        if (error == QNetworkReply::NoError && isRedirect(response.status)
            && reply.hasRawHeader("Location")) {
            if (pending->redirectsLeft <= 0)
                error = QNetworkReply::TooManyRedirectsError;
            else if (std::optional<HttpRequest> next = redirected(request, reply, response.status)) {
                pending->request = std::move(*next);
                --pending->redirectsLeft;
                pending->resent = false;
                pending->progressed = base::now(); // the answer was progress
                return enqueue(pending, true);
            } else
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
        pending->done(std::move(response));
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
