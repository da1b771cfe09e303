#pragma once

// The listening socket of the demo service, which watches every connection
// before the HTTP server reads from it: it reads each request's head and
// counts its body as the bytes arrive, so a body over its bound is refused
// (413) and the connection closed before the server holds it, a head that
// is not whole within its deadline is answered 408 and the connection
// closed, and it closes connections that stay idle. It also reads from each
// head whether the connection persists after the answer (RFC 9112 §9.3).

#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace demo {

struct ConnectionLimits {
    qint64 uploadBodyBytes = 64 * 1024 * 1024; // multipart bodies (picture uploads)
    qint64 otherBodyBytes = 1024 * 1024;       // every other body
    qint64 headBytes = 64 * 1024;              // the request line and headers
    int idleMs = 30 * 1000;                    // a connection with nothing read or written this long is closed
    int headMs = 10 * 1000;                    // a request head must be whole this long after its first byte
};

// What the answer to a request depends on of its head: whether the
// connection ends after it (HTTP/1.1 unless "Connection" names "close";
// HTTP/1.0 unless it names "keep-alive") and whether the request came as
// HTTP/1.0.
struct RequestTerms {
    bool closesAfter = true;
    bool http10 = false;
};

// The terms of the next request the HTTP server takes from a socket of a
// WatchedTcpServer, in the order the requests came (taken once each). A
// socket without a watch, or with no head left, closes after the answer.
RequestTerms takeRequestTerms(QTcpSocket* socket);

class WatchedTcpServer : public QTcpServer {
public:
    // `log` gets one line for each refused request or closed connection.
    WatchedTcpServer(ConnectionLimits limits, std::function<void(const QString&)> log, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr handle) override;

private:
    ConnectionLimits limits_;
    std::function<void(const QString&)> log_;
};

} // namespace demo
