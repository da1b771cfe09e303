#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for end-to-end tests: it keeps every
// request exactly as it came over the wire and answers each with what the
// test's handler says, closing the connection after each answer (or, when
// the handler says so, resetting it without one, or holding it open without
// one). It runs on
// the main thread's Qt events, which the main loop's runUntilIdle() processes
// while a request is in flight.
//
// A request counts when the server has read it, which may be after the
// client saw something else happen (a web page shows its new address before
// its request is read). A test that counts requests waits for the count it
// expects; one that must also show that no further request came sends a
// marker (newMarker()) after whatever could have sent one and waits for it
// (hasMarker()): the server reads every request sent before a marker before
// it takes the marker, so the count is then final for all of them.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/ioctl.h>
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
    // As a request is read on one connection, every other kept-alive
    // connection (one that has had an answer) whose next request the server
    // has not read is closed at once, as a server at its limit of
    // connections closes its idle ones: a request already on its way there
    // is dropped unread.
    void setClosesIdleConnections(bool closes) { closesIdle_ = closes; }
    // Connections the server closed as idle, and how many of them had bytes
    // of a request come that the server never read.
    int idleClosed() const { return idleClosed_; }
    int idleClosedWithRequest() const { return idleClosedWithRequest_; }
    // Every request read so far, markers left out.
    const QList<Request>& requests() const { return requests_; }

    // A path no other request uses, for a marker request (GET, answered 200).
    QByteArray newMarker() { return kMarkerPath + QByteArray::number(++markers_); }
    // Whether the marker's request has come; once it has, so has every
    // request sent before it (see takeMarker()).
    bool hasMarker(const QByteArray& path) const { return markersSeen_.contains(path); }

private:
    static constexpr const char* kMarkerPath = "/.marker/";
    static constexpr const char* kHeld = "heldWithoutAnswer";
    static constexpr const char* kAnswered = "answeredOnce";

    void serve(QTcpSocket* socket)
    {
        sockets_.append(socket);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // Every whole request in what has come (a kept-alive connection
            // may bring more than one at a time).
            for (;;) {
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
                if (closesIdle_)
                    closeIdle(socket);
                request.body = buffer->mid(headEnd + 4, length);
                buffer->remove(0, headEnd + 4 + length);
                if (!answer(socket, request) || !keepAlive_)
                    return;
            }
        });
    }

    // Answers one request; false when nothing more is read on the connection
    // (it was reset, or is held without an answer).
    bool answer(QTcpSocket* socket, const Request& request)
    {
        Response response;
        if (request.path().startsWith(kMarkerPath)) {
            takeMarker(socket, request.path());
            response = {200, "text/plain", "marker"};
        } else {
            requests_.append(request);
            response = handler_ ? handler_(request) : Response{200, "text/html", R"({"result":0})"};
        }
        if (response.hold) {
            socket->setProperty(kHeld, true);
            return false;
        }
        if (response.reset) {
            const linger hard{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            socket->abort();
            socket->deleteLater();
            return false;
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
        socket->setProperty(kAnswered, true);
        if (!keepAlive_)
            socket->disconnectFromHost();
        return true;
    }

    void closeIdle(QTcpSocket* busy)
    {
        sockets_.removeAll(nullptr);
        const QList<QPointer<QTcpSocket>> open = sockets_;
        for (const QPointer<QTcpSocket>& socket : open) {
            if (!socket || socket == busy || socket->state() != QAbstractSocket::ConnectedState
                || !socket->property(kAnswered).toBool() || socket->property(kHeld).toBool()
                || socket->bytesToWrite() > 0)
                continue;
            int waiting = 0;
            ::ioctl(int(socket->socketDescriptor()), FIONREAD, &waiting);
            ++idleClosed_;
            idleClosedWithRequest_ += waiting > 0 || socket->bytesAvailable() > 0;
            sockets_.removeAll(socket);
            socket->abort(); // closes at once: unread bytes make the system reset the connection
            socket->deleteLater();
        }
    }

    // A request sent before the marker is in the system's hands by the time
    // the marker is read: its connection accepted or waiting to be, its
    // bytes waiting on it. Qt would hand them over on later turns of its
    // event loop, in an order of its own; they are read now, before the
    // marker counts as come.
    void takeMarker(QTcpSocket* markerSocket, const QByteArray& path)
    {
        if (!catchingUp_) {
            catchingUp_ = true;
            server_.waitForNewConnection(0); // accepts every connection already made
            const QList<QPointer<QTcpSocket>> open = sockets_;
            for (const QPointer<QTcpSocket>& socket : open)
                if (socket && socket != markerSocket && socket->state() == QAbstractSocket::ConnectedState)
                    socket->waitForReadyRead(0); // reads what has come, if anything (readyRead)
            sockets_.removeAll(nullptr);
            catchingUp_ = false;
        }
        markersSeen_.insert(path);
    }

    QTcpServer server_;
    Handler handler_;
    QList<Request> requests_;
    bool keepAlive_ = false;
    bool closesIdle_ = false;
    int idleClosed_ = 0;
    int idleClosedWithRequest_ = 0;
    QList<QPointer<QTcpSocket>> sockets_;
    bool catchingUp_ = false;
    int markers_ = 0;
    QSet<QByteArray> markersSeen_;
};

} // namespace testsupport
