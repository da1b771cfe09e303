#include "platform/net/network_transport.h"

#include "platform/base/dispatch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace net {

namespace {

constexpr int kTransferTimeoutMs = 60 * 1000;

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
        QNetworkRequest out(request.url);
        for (const auto& [name, value] : request.headers)
            out.setRawHeader(name, value);
        out.setTransferTimeout(kTransferTimeoutMs);

        QNetworkReply* reply = manager().sendCustomRequest(out, request.method, request.body);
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
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, tooLarge, done = std::move(done)] {
            HttpResponse response;
            response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            response.headers = reply->rawHeaderPairs();
            if (*tooLarge) {
                response.failure = Error{kReplyErrorDomain, TooLarge, QStringLiteral("服务器的回应过大。")};
            } else {
                response.body = reply->readAll();
                // Errors of the connection, the proxy or the protocol are
                // failures even after a status line (an answer cut short);
                // the others stand for an HTTP status, which the status tells.
                const int error = int(reply->error());
                const bool transportError = error != QNetworkReply::NoError
                    && (response.status == 0 || error < 200 || (error >= 300 && error < 400));
                if (transportError)
                    response.failure = Error{kNetworkErrorDomain, qint64(error), describe(reply->error())};
            }
            reply->deleteLater();
            done(std::move(response));
        });
    }

private:
    QNetworkAccessManager& manager()
    {
        if (!manager_)
            manager_ = std::make_unique<QNetworkAccessManager>();
        return *manager_;
    }

    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace

std::shared_ptr<Transport> networkTransport()
{
    // Never destroyed: the manager must not outlive the application object
    // in a static destructor.
    static auto* transport = new std::shared_ptr<NetworkTransport>(std::make_shared<NetworkTransport>());
    return *transport;
}

} // namespace net
