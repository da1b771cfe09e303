#include "platform/device/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace device {

namespace {

const QByteArray kAcknowledgement = "ok\n";

// Messages as lines; a line break inside one would split it, so none is kept.
QByteArray encode(const QStringList& messages)
{
    QByteArray bytes;
    for (QString message : messages.mid(0, SingleInstance::kMaxMessages)) {
        message.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        bytes += message.toUtf8() + '\n';
    }
    return bytes + '\n'; // an empty line ends the hand-over
}

} // namespace

QString SingleInstance::channelName(const QString& dataRoot)
{
    const QString canonical = QFileInfo(dataRoot).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(QDir(dataRoot).absolutePath()) : canonical;
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("qova-%1").arg(QString::fromLatin1(hash));
}

bool SingleInstance::handOver(const QString& name, const QStringList& messages, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encode(messages));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (answer.size() < kAcknowledgement.size() && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer.startsWith(kAcknowledgement);
}

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen(const QString& name, Receiver received)
{
    // An instance that answers holds the name. (Listening cannot tell: with
    // access options Qt moves its socket into place over any other.)
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(1000)) {
            probe.abort();
            return false;
        }
    }
    // A socket left behind by an instance that ended.
    QLocalServer::removeServer(name);
    received_ = std::move(received);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
    if (server_->listen(name))
        return true;
    qWarning("single instance: cannot listen on %s: %s", qPrintable(name), qPrintable(server_->errorString()));
    server_.reset();
    return false;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() > kMaxBytes) {
                socket->abort();
                return;
            }
            const qsizetype end = buffer->indexOf("\n\n");
            const bool empty = buffer->startsWith('\n');
            if (end < 0 && !empty)
                return;
            const QByteArray body = empty ? QByteArray() : buffer->left(end);
            socket->write(kAcknowledgement);
            socket->flush();
            socket->disconnectFromServer();
            buffer->clear();
            QStringList messages;
            if (!body.isEmpty()) {
                for (const QByteArray& line : body.split('\n')) {
                    if (messages.size() >= kMaxMessages)
                        break;
                    messages << QString::fromUtf8(line);
                }
            }
            if (received_)
                received_(messages);
        });
    }
}

} // namespace device
