#include "platform/device/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace device {

namespace {

const QByteArray kAcknowledgement = "ok\n";
// The answer of an app that takes no links (a headless one).
const QByteArray kDeclined = "no\n";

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

enum class Answer {
    Taken,      // the instance answered
    Declined,   // the instance runs but takes no links
    NoListener, // nothing listens on the name
    Cut,        // the connection ended (or the time ran out) unanswered
};

Answer knock(const QString& name, const QStringList& messages, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return socket.error() == QLocalSocket::SocketTimeoutError ? Answer::Cut : Answer::NoListener;
    socket.write(encode(messages));
    if (!socket.waitForBytesWritten(timeoutMs))
        return Answer::Cut;
    QByteArray answer;
    while (answer.size() < kAcknowledgement.size() && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    if (answer.startsWith(kAcknowledgement))
        return Answer::Taken;
    return answer.startsWith(kDeclined) ? Answer::Declined : Answer::Cut;
}

// Whether an instance listens on `name` (a socket file left by one that
// ended answers nothing).
bool answers(const QString& name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(1000))
        return false;
    probe.abort();
    return true;
}

} // namespace

// The data root's lock: an exclusive flock() on its lock file, held by the
// open file for as long as this object lives. The kernel lets go of it when
// the process ends, however it ends, so a lock is never left stale; and it
// costs no wait for the disk on the way to the first frame (QLockFile writes
// its file through to the disk before it answers). The file stays: removing
// it on the way out would let a start that opened it meanwhile lock a file
// no longer there.
//
// The lock is a regular file of the data root's own. Whatever else has its
// name (a symbolic link, dangling or to a file of the user's, a folder, a
// pipe, a device) is never opened through nor written: the start is refused
// and says so. The lock held is the file that has the name once locked: a
// file removed or replaced between the opening and the locking is let go of
// and the name locked again.
class SingleInstance::RootLock {
public:
    enum class Result {
        Locked,
        Taken,    // another open file holds it
        NotAFile, // something other than a regular file has the name
        Failed,
    };

    ~RootLock() { close(); }

    Result lock(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        // A name replaced over and over by someone else is given up on.
        for (int attempt = 0; attempt < 100; ++attempt) {
            close();
            struct stat named {};
            if (::lstat(name.constData(), &named) == 0 && !S_ISREG(named.st_mode))
                return Result::NotAFile;
            // No link followed, no wait on a pipe or a device that took the
            // name after the look above.
            fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == EOPNOTSUPP)
                    return Result::NotAFile;
                if (errno == ENOENT)
                    continue; // a folder on the way was replaced meanwhile
                return Result::Failed;
            }
            struct stat held {};
            if (::fstat(fd_, &held) != 0)
                return Result::Failed;
            if (!S_ISREG(held.st_mode))
                return Result::NotAFile;
            int locked;
            do
                locked = ::flock(fd_, LOCK_EX | LOCK_NB);
            while (locked != 0 && errno == EINTR);
            if (locked != 0)
                return errno == EWOULDBLOCK ? Result::Taken : Result::Failed;
            // Locked: the file that has the name now, or one gone from it.
            if (::lstat(name.constData(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino)
                continue;
            // Who holds it, for a person looking: nothing reads it, so a write
            // that fails is of no matter. Only into a file that has no other
            // name (a hard link's other name may be a file of the user's).
            if (held.st_nlink == 1) {
                const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
                if (::ftruncate(fd_, 0) == 0)
                    (void)!::pwrite(fd_, pid.constData(), size_t(pid.size()), 0);
            }
            return Result::Locked;
        }
        return Result::Failed;
    }

private:
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
};

QString SingleInstance::channelName(const QString& dataRoot)
{
    const QString canonical = QFileInfo(dataRoot).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(QDir(dataRoot).absolutePath()) : canonical;
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("qova-%1").arg(QString::fromLatin1(hash));
}

bool SingleInstance::handOver(const QString& name, const QStringList& messages, int timeoutMs)
{
    return knock(name, messages, timeoutMs) == Answer::Taken;
}

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

SingleInstance::Start SingleInstance::start(const QString& dataRoot, const QStringList& messages, bool takesLinks)
{
    error_.clear();
    if (!QDir().mkpath(dataRoot)) {
        error_ = QStringLiteral("cannot make the data root %1").arg(dataRoot);
        return Start::Refused;
    }
    const QString name = channelName(dataRoot);
    const QString lockPath = QDir(dataRoot).filePath(QStringLiteral("qova.lock"));
    QElapsedTimer unheard; // since the data root was found locked with nothing listening
    for (;;) {
        auto lock = std::make_unique<RootLock>();
        const RootLock::Result locked = lock->lock(lockPath);
        // The lock can be removed or replaced under a running app, which
        // then holds a file no longer there: an app that answers on the data
        // root's channel runs there whatever the lock said, and this start
        // hands over to it (or gives up) as to one holding the lock.
        const bool taken = locked == RootLock::Result::Taken || answers(name);
        if (!taken) {
            switch (locked) {
            case RootLock::Result::Locked:
                lock_ = std::move(lock);
                takesLinks_ = takesLinks;
                if (!serve(name))
                    qWarning("single instance: cannot listen on %s: %s", qPrintable(name), qPrintable(listenError_));
                return Start::First;
            case RootLock::Result::NotAFile:
                error_ = QStringLiteral("the lock %1 is not a file of the data root's own (a link, a folder or "
                                        "another kind of file): remove it")
                             .arg(lockPath);
                return Start::Refused;
            case RootLock::Result::Taken:
            case RootLock::Result::Failed:
                break;
            }
            error_ = QStringLiteral("cannot lock the data root %1").arg(dataRoot);
            return Start::Refused;
        }
        lock.reset();
        if (!takesLinks) {
            error_ = QStringLiteral("the app is running on the data root %1").arg(dataRoot);
            return Start::Refused;
        }
        // The app would cut it off, and this start knock again for ever.
        if (encode(messages).size() > kMaxBytes) {
            error_ = QStringLiteral("the link is too long to hand over to the app running on the data root %1").arg(dataRoot);
            return Start::Refused;
        }
        switch (knock(name, messages, -1)) {
        case Answer::Taken:
            return Start::HandedOver;
        case Answer::Declined:
            error_ = QStringLiteral("the app running on the data root %1 takes no links").arg(dataRoot);
            return Start::Refused;
        case Answer::Cut:
            // The app ended on the way: the lock is free now, or a start
            // quicker than this one has it.
            unheard.invalidate();
            break;
        case Answer::NoListener:
            // The app that answered has ended since: look again at once.
            if (locked != RootLock::Result::Taken)
                break;
            if (!unheard.isValid()) {
                unheard.start();
            } else if (unheard.hasExpired(kNoListenerPatienceMs)) {
                error_ = QStringLiteral("the app running on the data root %1 takes no links").arg(dataRoot);
                return Start::Refused;
            }
            QThread::msleep(50);
            break;
        }
    }
}

bool SingleInstance::listen(const QString& name, Receiver received)
{
    // An instance that answers holds the name. (Listening cannot tell: with
    // access options Qt moves its socket into place over any other.)
    if (answers(name))
        return false;
    received_ = std::move(received);
    takesLinks_ = true;
    if (serve(name))
        return true;
    qWarning("single instance: cannot listen on %s: %s", qPrintable(name), qPrintable(listenError_));
    return false;
}

bool SingleInstance::serve(const QString& name)
{
    // A socket left behind by an instance that ended.
    QLocalServer::removeServer(name);
    waiting_.clear();
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
    if (server_->listen(name))
        return true;
    listenError_ = server_->errorString();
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
            socket->write(takesLinks_ ? kAcknowledgement : kDeclined);
            socket->flush();
            socket->disconnectFromServer();
            buffer->clear();
            if (!takesLinks_)
                return;
            // Answered at once; what the messages ask for is done later.
            QStringList messages;
            if (!body.isEmpty()) {
                for (const QByteArray& line : body.split('\n')) {
                    if (messages.size() >= kMaxMessages)
                        break;
                    messages << QString::fromUtf8(line);
                }
            }
            waiting_ << messages;
            deliverSoon();
        });
    }
}

void SingleInstance::setReceiver(Receiver received)
{
    received_ = std::move(received);
    deliverSoon();
}

// One hand-over a turn of the loop: the starts still waiting are answered
// between two screens being built, not after all of them.
void SingleInstance::deliverSoon()
{
    if (deliveryQueued_ || waiting_.isEmpty() || !received_ || !server_)
        return;
    deliveryQueued_ = true;
    QMetaObject::invokeMethod(
        server_.get(),
        [this] {
            deliveryQueued_ = false;
            if (waiting_.isEmpty() || !received_)
                return;
            const QStringList messages = waiting_.takeFirst();
            const Receiver received = received_;
            received(messages);
            deliverSoon();
        },
        Qt::QueuedConnection);
}

} // namespace device
