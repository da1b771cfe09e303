#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for end-to-end tests: it keeps every
// request exactly as it came over the wire and answers each with what the
// test's handler says, closing the connection after each answer (or, when
// the handler says so, resetting it without one, or holding it open without
// one). It runs on
// the main thread's Qt events, which the main loop's runUntilIdle() processes
// while a request is in flight.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <functional>
#include <memory>

namespace testsupport {

class LoopbackServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query, as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const
        {
            for (const auto& [key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            return QByteArray();
        }
        QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
        QByteArray query() const { return target.indexOf('?') < 0 ? QByteArray() : target.mid(target.indexOf('?') + 1); }
    };
    struct Response {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        // When set, the answer declares this length and ends after `body`
        // (an answer cut short).
        qint64 declaredLength = -1;
        // Further header lines ("Location: /elsewhere").
        QList<QByteArray> headers = {};
        // No answer at all: the connection is reset once the request is read.
        bool reset = false;
        // No answer at all: the request is read and the connection left open
        // without a word (a server that has stopped answering).
        bool hold = false;
    };
    using Handler = std::function<Response(const Request&)>;

    LoopbackServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    bool isListening() const { return server_.isListening(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // Connections stay open for further requests after an answer (as a
    // service behind a keep-alive front does) instead of closing.
    void setKeepAlive(bool keepAlive) { keepAlive_ = keepAlive; }
    const QList<Request>& requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            qint64 length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
                if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
            if (buffer->size() < headEnd + 4 + length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            buffer->remove(0, headEnd + 4 + length);
            requests_.append(request);
            const Response response = handler_ ? handler_(request) : Response{200, "text/html", R"({"result":0})"};
            if (response.hold)
                return;
            if (response.reset) {
                const linger hard{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                socket->abort();
                socket->deleteLater();
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Answer\r\n";
            out += "Content-Type: " + response.contentType + "\r\n";
            out += "Content-Length: "
                + QByteArray::number(response.declaredLength >= 0 ? response.declaredLength : response.body.size())
                + "\r\n";
            for (const QByteArray& line : response.headers)
                out += line + "\r\n";
            out += keepAlive_ ? "\r\n" : "Connection: close\r\n\r\n";
            out += response.body;
            socket->write(out);
            if (!keepAlive_)
                socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    Handler handler_;
    QList<Request> requests_;
    bool keepAlive_ = false;
};

} // namespace testsupport
