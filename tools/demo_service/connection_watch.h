#pragma once

// The listening socket of the demo service, which watches every connection
// before the HTTP server reads from it: it reads each request's head and
// counts its body as the bytes arrive, so a body over its bound is refused
// (413) and the connection closed before the server holds it, a head that
// is not whole within its deadline is answered 408 and the connection
// closed, and it closes connections that stay idle.

#include <QTcpServer>

#include <functional>

namespace demo {

struct ConnectionLimits {
    qint64 uploadBodyBytes = 64 * 1024 * 1024; // multipart bodies (picture uploads)
    qint64 otherBodyBytes = 1024 * 1024;       // every other body
    qint64 headBytes = 64 * 1024;              // the request line and headers
    int idleMs = 30 * 1000;                    // a connection with nothing read or written this long is closed
    int headMs = 10 * 1000;                    // a request head must be whole this long after its first byte
};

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
