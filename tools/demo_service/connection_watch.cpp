#include "connection_watch.h"

#include "request_log.h"

#include <QQueue>
#include <QTcpSocket>
#include <QTimer>

namespace demo {

namespace {

// The target of the request line at the start of a head, as far as it came.
QByteArray requestTarget(const QByteArray& head)
{
    const qsizetype lineEnd = head.indexOf('\n');
    const QList<QByteArray> requestLine = head.left(lineEnd < 0 ? 400 : std::min<qsizetype>(lineEnd, 400)).trimmed().split(' ');
    return requestLine.size() > 1 ? requestLine[1] : QByteArray();
}

// The terms of a whole head: its request line's version and the options of
// its "Connection" headers.
RequestTerms termsOf(const QList<QByteArray>& lines)
{
    RequestTerms terms;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    terms.http10 = requestLine.size() > 2 && requestLine[2] == "HTTP/1.0";
    bool close = false, keepAlive = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0 || lines[i].left(colon).trimmed().compare("Connection", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& option : lines[i].mid(colon + 1).split(',')) {
            close = close || option.trimmed().compare("close", Qt::CaseInsensitive) == 0;
            keepAlive = keepAlive || option.trimmed().compare("keep-alive", Qt::CaseInsensitive) == 0;
        }
    }
    terms.closesAfter = close || (terms.http10 && !keepAlive);
    return terms;
}

// Where one connection is in its stream of requests, read from the bytes as
// they arrive (the HTTP server reads the same bytes after this has seen them).
class Watch : public QObject {
public:
    Watch(QTcpSocket* socket, const ConnectionLimits& limits, std::function<void(const QString&)> log)
        : QObject(socket), socket_(socket), limits_(limits), log_(std::move(log))
    {
        idle_.setSingleShot(true);
        idle_.setInterval(limits_.idleMs);
        QObject::connect(&idle_, &QTimer::timeout, this, [this] { closeIdle(); });
        QObject::connect(socket_, &QTcpSocket::bytesWritten, this, [this] { idle_.start(); });
        idle_.start();
        // Bytes that trickle in keep the connection from being idle; a head
        // sent that way still ends at its deadline.
        headDeadline_.setSingleShot(true);
        headDeadline_.setInterval(limits_.headMs);
        QObject::connect(&headDeadline_, &QTimer::timeout, this, [this] {
            if (refused_ || socket_->state() != QAbstractSocket::ConnectedState)
                return;
            target_ = requestTarget(head_);
            refuse(408, "Request Timeout", QStringLiteral("a request head not whole within %1 ms").arg(limits_.headMs));
        });
    }

    // Runs before the server's reading: looks at the bytes it has not seen.
    void beforeServer()
    {
        idle_.start();
        if (refused_) {
            socket_->readAll(); // nothing more reaches the server
            return;
        }
        const qint64 available = socket_->bytesAvailable();
        if (available > unread_)
            take(socket_->peek(available).mid(unread_));
        if (refused_)
            socket_->readAll();
    }
    // Runs after the server's reading: what it left stays for its next turn.
    void afterServer() { unread_ = socket_->bytesAvailable(); }

    RequestTerms takeTerms() { return terms_.isEmpty() ? RequestTerms() : terms_.dequeue(); }

private:
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer };

    void take(QByteArray data)
    {
        while (!data.isEmpty() && !refused_) {
            switch (stage_) {
            case Stage::Head: {
                // Empty lines between requests are allowed.
                if (head_.isEmpty()) {
                    qsizetype skip = 0;
                    while (skip < data.size() && (data[skip] == '\r' || data[skip] == '\n'))
                        ++skip;
                    data.remove(0, skip);
                    if (data.isEmpty())
                        return;
                    headDeadline_.start();
                }
                // At most the bound is kept; the end is looked for in the new bytes.
                const qsizetype kept = head_.size();
                head_ += data.left(limits_.headBytes + 4 - kept);
                const qsizetype end = head_.indexOf("\r\n\r\n", std::max<qsizetype>(0, kept - 3));
                if (end < 0 && head_.size() < limits_.headBytes + 4)
                    return;
                if (end < 0 || end > limits_.headBytes) {
                    target_ = requestTarget(head_);
                    refuse(431, "Request Header Fields Too Large", QStringLiteral("a request head over %1 bytes").arg(limits_.headBytes));
                    return;
                }
                data.remove(0, end + 4 - kept); // what follows the head stays
                headDeadline_.stop();
                const QByteArray head = head_.left(end);
                head_.clear();
                startBody(head);
                break;
            }
            case Stage::Body: {
                const qint64 n = std::min<qint64>(bodyLeft_, data.size());
                bodyLeft_ -= n;
                data.remove(0, n);
                if (bodyLeft_ == 0)
                    stage_ = Stage::Head;
                break;
            }
            case Stage::ChunkSize:
            case Stage::Trailer: {
                const qsizetype lineEnd = data.indexOf('\n');
                line_ += data.left(lineEnd < 0 ? data.size() : lineEnd + 1);
                data.remove(0, lineEnd < 0 ? data.size() : lineEnd + 1);
                if (line_.size() > 4096) {
                    refuse(400, "Bad Request", QStringLiteral("a chunk line over 4096 bytes"));
                    return;
                }
                if (lineEnd < 0)
                    return;
                const QByteArray line = line_.trimmed();
                line_.clear();
                if (stage_ == Stage::Trailer) {
                    if (line.isEmpty())
                        stage_ = Stage::Head;
                    break;
                }
                bool ok = false;
                const qint64 size = line.split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    refuse(400, "Bad Request", QStringLiteral("a chunk size that is not a number"));
                    return;
                }
                if (size > bodyLimit_ - bodySeen_) {
                    refuse(413, "Payload Too Large", QStringLiteral("a chunked body over %1 bytes").arg(bodyLimit_));
                    return;
                }
                bodySeen_ += size;
                bodyLeft_ = size;
                stage_ = size == 0 ? Stage::Trailer : Stage::ChunkData;
                break;
            }
            case Stage::ChunkData: {
                const qint64 n = std::min<qint64>(bodyLeft_, data.size());
                bodyLeft_ -= n;
                data.remove(0, n);
                if (bodyLeft_ == 0) {
                    stage_ = Stage::ChunkEnd;
                    bodyLeft_ = 2;
                }
                break;
            }
            case Stage::ChunkEnd: {
                const qint64 n = std::min<qint64>(bodyLeft_, data.size());
                bodyLeft_ -= n;
                data.remove(0, n);
                if (bodyLeft_ == 0)
                    stage_ = Stage::ChunkSize;
                break;
            }
            }
        }
    }

    // A whole head: the terms of its answer are kept for the server's turn,
    // unless the request is refused here and never reaches the server.
    void startBody(const QByteArray& head)
    {
        const QList<QByteArray> lines = head.split('\n');
        frameBody(head, lines);
        if (!refused_)
            terms_.enqueue(termsOf(lines));
    }

    // Reads the head's request line and the headers that frame the body.
    void frameBody(const QByteArray& head, const QList<QByteArray>& lines)
    {
        target_ = requestTarget(head);
        QByteArray length, encoding, type;
        int lengths = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "content-length") {
                if (lengths++ > 0 && value != length) {
                    refuse(400, "Bad Request", QStringLiteral("two different Content-Length headers"));
                    return;
                }
                length = value;
            } else if (name == "transfer-encoding") {
                encoding = value.toLower();
            } else if (name == "content-type") {
                type = value.toLower();
            }
        }
        bodyLimit_ = type.startsWith("multipart/form-data") ? limits_.uploadBodyBytes : limits_.otherBodyBytes;
        bodySeen_ = 0;
        if (encoding.contains("chunked")) {
            stage_ = Stage::ChunkSize;
            return;
        }
        if (length.isEmpty()) {
            stage_ = Stage::Head;
            return;
        }
        bool ok = false;
        const qint64 declared = length.toLongLong(&ok);
        if (!ok || declared < 0) {
            refuse(400, "Bad Request", QStringLiteral("a Content-Length that is not a number"));
            return;
        }
        if (declared > bodyLimit_) {
            refuse(413, "Payload Too Large", QStringLiteral("a body of %1 bytes, over %2").arg(declared).arg(bodyLimit_));
            return;
        }
        bodyLeft_ = declared;
        stage_ = declared > 0 ? Stage::Body : Stage::Head;
    }

    // Answers the status and closes the connection once the answer is out.
    void refuse(int status, const QByteArray& reason, const QString& why)
    {
        refused_ = true;
        headDeadline_.stop();
        const QString target = escapedForLog(QString::fromUtf8(target_.left(200)));
        log_(QStringLiteral("%1: refused (%2), %3, the connection closed")
                 .arg(target.isEmpty() ? QStringLiteral("(no request line)") : target, QString::number(status), why));
        const QByteArray body = reason + '\n';
        socket_->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                       + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket_->disconnectFromHost();
    }

    void closeIdle()
    {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            return;
        log_(QStringLiteral("a connection idle for %1 ms closed").arg(limits_.idleMs));
        socket_->disconnectFromHost();
    }

    QTcpSocket* socket_;
    ConnectionLimits limits_;
    std::function<void(const QString&)> log_;
    QTimer idle_;
    QTimer headDeadline_;
    Stage stage_ = Stage::Head;
    QByteArray head_, line_, target_;
    qint64 bodyLeft_ = 0, bodyLimit_ = 0, bodySeen_ = 0;
    qint64 unread_ = 0;
    bool refused_ = false;
    // The terms of the heads read whose requests the server has not taken.
    QQueue<RequestTerms> terms_;
};

} // namespace

RequestTerms takeRequestTerms(QTcpSocket* socket)
{
    for (QObject* child : socket->children())
        if (auto* watch = dynamic_cast<Watch*>(child))
            return watch->takeTerms();
    return RequestTerms();
}

WatchedTcpServer::WatchedTcpServer(ConnectionLimits limits, std::function<void(const QString&)> log, QObject* parent)
    : QTcpServer(parent), limits_(limits), log_(std::move(log))
{
}

void WatchedTcpServer::incomingConnection(qintptr handle)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    auto* watch = new Watch(socket, limits_, log_);
    // Connected before the HTTP server takes the socket, so this runs first;
    // the second connection, made on the first bytes, runs after it.
    QObject::connect(socket, &QTcpSocket::readyRead, watch, [watch, socket, connectedAfter = false]() mutable {
        if (!connectedAfter) {
            connectedAfter = true;
            QObject::connect(socket, &QTcpSocket::readyRead, watch, [watch] { watch->afterServer(); });
        }
        watch->beforeServer();
    });
    addPendingConnection(socket);
}

} // namespace demo
