#include "platform/device/single_instance.h"

#include <QCoreApplication>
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
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace device {

namespace {

const QByteArray kAcknowledgement = "ok\n";
// The answer of an app that takes no links (a headless one).
const QByteArray kDeclined = "no\n";
// The answer of an app that is ending to a hand-over it will not open.
const QByteArray kClosing = "closing\n";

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

// Whether the process at the other end of a connected local socket is the
// user's (the kernel's word: the credentials it took when it connected or
// listened).
bool peerIsOwn(qintptr descriptor)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return descriptor >= 0 && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && size == sizeof peer && peer.uid == ::geteuid();
}

// A folder only the user can enter: no link, the user's, closed to group
// and others.
bool isOwnClosedFolder(const QByteArray& path)
{
    struct stat folder {};
    return ::lstat(path.constData(), &folder) == 0 && S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid()
        && (folder.st_mode & 077) == 0;
}

constexpr qsizetype kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// The user's channel folder in this process's environment (see
// channelName()), or empty with `why`. `make`: the folder in the temporary
// folder is made when missing.
QString usualFolder(bool make, QString* why)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isOwnClosedFolder(runtime))
        return QFile::decodeName(runtime);
    const QString folder = QDir::tempPath() + QStringLiteral("/qova-%1").arg(::geteuid());
    const QByteArray encoded = QFile::encodeName(folder);
    if (make && ::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        *why = QStringLiteral("cannot make the folder %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (!isOwnClosedFolder(encoded)) {
        *why = QStringLiteral("the folder %1 is not the user's own or is open to others").arg(folder);
        return {};
    }
    return folder;
}

// The socket of `file` in `folder`, or empty with `why` when its path is too
// long for a socket.
QString socketIn(const QString& folder, const QString& file, QString* why)
{
    if (folder.isEmpty())
        return {};
    const QString path = folder + QLatin1Char('/') + file;
    if (QFile::encodeName(path).size() > kMaxSocketPath) {
        *why = QStringLiteral("the socket path %1 is too long").arg(path);
        return {};
    }
    return path;
}

// A folder of this process's own in the temporary folder (or /tmp), closed
// to others, for when the usual one cannot be had; empty when none can be made.
QString makePrivateFolder()
{
    for (const QString& base : {QDir::tempPath(), QStringLiteral("/tmp")}) {
        QByteArray pattern = QFile::encodeName(base + QStringLiteral("/qova-%1-XXXXXX").arg(::geteuid()));
        if (::mkdtemp(pattern.data()))
            return QFile::decodeName(pattern);
    }
    return {};
}

// Whether something listens on the socket `path`: a connection is taken, or
// waits to be. Only a socket that refuses (or no file there) is known dead;
// anything else is taken for a live app's.
bool socketListens(const QByteArray& path)
{
    if (path.size() > kMaxSocketPath)
        return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    ::close(fd);
    return connected || (error != ECONNREFUSED && error != ENOENT);
}

// Whether the recorded socket path `record` is the channel of the data root
// whose channel file is `file` (its socket is named after the data root): a
// copy of a data root carries its original's record.
bool namesOwnChannel(const QByteArray& record, const QByteArray& file)
{
    return record.startsWith('/') && record.endsWith('/' + file);
}

// The private folder and socket an app of this data root left (it was
// killed, or crashed) that recorded `socket`: removed when they are what
// such an app makes (a socket named `file`, the data root's own channel
// file, in a folder of the user's "qova-<uid>-XXXXXX" closed to others,
// holding nothing else) and nothing listens there any more. A copy of a
// data root carries the record of the app running on the original: its
// socket is named after the original, and it answers; that app's channel is
// never touched.
void removeLeftPrivateFolder(const QByteArray& socket, const QByteArray& file)
{
    const QByteArray folder = socket.left(socket.lastIndexOf('/'));
    const QByteArray prefix = "qova-" + QByteArray::number(::geteuid()) + '-';
    const QByteArray name = folder.mid(folder.lastIndexOf('/') + 1);
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 6 || !isOwnClosedFolder(folder))
        return;
    if (!namesOwnChannel(socket, file) || socketListens(socket))
        return;
    struct stat left {};
    if (::lstat(socket.constData(), &left) == 0 && S_ISSOCK(left.st_mode))
        ::unlink(socket.constData());
    ::rmdir(folder.constData());
}

constexpr const char* kChannelRecord = "qova.channel";
// What the record says while its app is closing.
const QByteArray kClosingRecord = "closing";

// What the data root's channel record says: a socket's path, "closing", or
// nothing (no record, or one that is not a regular file of the user's).
QByteArray readChannelRecord(const QString& dataRoot)
{
    const QByteArray name = QFile::encodeName(QDir(dataRoot).filePath(QLatin1String(kChannelRecord)));
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat record {};
    QByteArray bytes;
    if (::fstat(fd, &record) == 0 && S_ISREG(record.st_mode) && record.st_uid == ::geteuid() && record.st_size <= 4096) {
        bytes.resize(qsizetype(record.st_size));
        const ssize_t got = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
        bytes.resize(got > 0 ? qsizetype(got) : 0);
    }
    ::close(fd);
    bytes = bytes.trimmed();
    if (bytes == kClosingRecord || (bytes.startsWith('/') && bytes.size() <= kMaxSocketPath && !bytes.contains('\n')))
        return bytes;
    return {};
}

// Replaces the record with `bytes` (a new file renamed over it: a link of
// that name is replaced, never written through).
bool writeChannelRecord(const QString& dataRoot, const QByteArray& bytes)
{
    const QDir root(dataRoot);
    const QByteArray name = QFile::encodeName(root.filePath(QLatin1String(kChannelRecord)));
    const QByteArray temporary = name + '.' + QByteArray::number(qint64(::getpid()));
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray line = bytes + '\n';
    const bool written = ::write(fd, line.constData(), size_t(line.size())) == ssize_t(line.size());
    ::close(fd);
    if (written && ::rename(temporary.constData(), name.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

QString channelFile(const QString& dataRoot)
{
    const QString canonical = QFileInfo(dataRoot).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(QDir(dataRoot).absolutePath()) : canonical;
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("qova-%1").arg(QString::fromLatin1(hash));
}

enum class Answer {
    Taken,      // the instance answered
    Declined,   // the instance runs but takes no links
    NoListener, // nothing of the user's listens on the name
    Closing,    // the instance is ending: it took nothing
    Cut,        // the connection ended (or the time ran out) unanswered
};

Answer knock(const QString& name, const QStringList& messages, int timeoutMs)
{
    if (name.isEmpty())
        return Answer::NoListener;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return socket.error() == QLocalSocket::SocketTimeoutError ? Answer::Cut : Answer::NoListener;
    // Another user's process is told nothing.
    if (!peerIsOwn(socket.socketDescriptor())) {
        socket.abort();
        return Answer::NoListener;
    }
    socket.write(encode(messages));
    if (!socket.waitForBytesWritten(timeoutMs))
        return Answer::Cut;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    if (answer.startsWith(kAcknowledgement))
        return Answer::Taken;
    if (answer.startsWith(kClosing))
        return Answer::Closing;
    return answer.startsWith(kDeclined) ? Answer::Declined : Answer::Cut;
}

// Whether an instance of the user's listens on `name` (a socket file left
// by one that ended answers nothing).
bool answers(const QString& name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(1000))
        return false;
    const bool own = peerIsOwn(probe.socketDescriptor());
    probe.abort();
    return own;
}

} // namespace

// The data root's lock: an exclusive flock() on the data root's folder,
// held by the open folder for as long as this object lives. The kernel lets
// go of it when the process ends, however it ends, so a lock is never left
// stale; it costs no wait for the disk on the way to the first frame; and no
// file removed or replaced in the data root takes it away from the running
// app (a lock on a file there would stay with a file no longer there).
//
// Once locked, the holder writes its pid into the data root's "qova.lock".
// Whatever else has that name (a symbolic link, dangling or to a file of the
// user's, a folder, a pipe, a device) is never opened through nor written:
// the lock is let go of, and the start refused.
class SingleInstance::RootLock {
public:
    enum class Result {
        Locked,
        Taken,    // another process holds it
        NotAFile, // something other than a regular file has the name "qova.lock"
        Failed,
    };

    ~RootLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    Result lock(const QString& dataRoot)
    {
        fd_ = ::open(QFile::encodeName(dataRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return Result::Failed;
        int locked;
        do
            locked = ::flock(fd_, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0)
            return errno == EWOULDBLOCK ? Result::Taken : Result::Failed;
        return nameHolder(QDir(dataRoot).filePath(QStringLiteral("qova.lock")));
    }

private:
    static Result nameHolder(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat named {};
        if (::lstat(name.constData(), &named) == 0 && !S_ISREG(named.st_mode))
            return Result::NotAFile;
        // No link followed, no wait on a pipe or a device that took the name
        // after the look above.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == EOPNOTSUPP)
                return Result::NotAFile;
            return Result::Locked; // the pid is for a person looking: not written, of no matter
        }
        struct stat held {};
        Result result = Result::Locked;
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            result = Result::NotAFile;
        } else if (held.st_nlink == 1) {
            // Only into a file that has no other name (a hard link's other
            // name may be a file of the user's).
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (::ftruncate(fd, 0) == 0)
                (void)!::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
        }
        ::close(fd);
        return result;
    }

    int fd_ = -1;
};

QString SingleInstance::channelName(const QString& dataRoot)
{
    QString why;
    return socketIn(usualFolder(true, &why), channelFile(dataRoot), &why);
}

bool SingleInstance::handOver(const QString& name, const QStringList& messages, int timeoutMs)
{
    return knock(name, messages, timeoutMs) == Answer::Taken;
}

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: a start that has the lock next finds
    // none of this app's.
    stopTakingHandOvers();
    lock_.reset();
}

SingleInstance::Start SingleInstance::start(const QString& dataRoot, const QStringList& messages, bool takesLinks)
{
    error_.clear();
    if (!QDir().mkpath(dataRoot)) {
        error_ = QStringLiteral("cannot make the data root %1").arg(dataRoot);
        return Start::Refused;
    }
    const QString file = channelFile(dataRoot);
    // Where this start's own environment puts the channel: knocked on after
    // the one the running app recorded.
    QString noChannel;
    const QString usual = socketIn(usualFolder(false, &noChannel), file, &noChannel);
    const QString lockPath = QDir(dataRoot).filePath(QStringLiteral("qova.lock"));
    QElapsedTimer unheard; // since the data root was found locked with nothing listening
    QElapsedTimer closing; // since the app holding the data root was found closing
    for (;;) {
        auto lock = std::make_unique<RootLock>();
        switch (lock->lock(dataRoot)) {
        case RootLock::Result::Locked: {
            lock_ = std::move(lock);
            takesLinks_ = takesLinks;
            dataRoot_ = dataRoot;
            stopped_ = false;
            if (const QByteArray left = readChannelRecord(dataRoot); left.startsWith('/'))
                removeLeftPrivateFolder(left, QFile::encodeName(file));
            // The usual folder, made when missing; a private one of this
            // app's when that cannot be had (another user's, open to others).
            QString why;
            QString name = socketIn(usualFolder(true, &why), file, &why);
            if (name.isEmpty() || !bind(name)) {
                const QString usualWhy = name.isEmpty() ? why : listenError_;
                const QString folder = makePrivateFolder();
                name = socketIn(folder, file, &why);
                if (!name.isEmpty() && bind(name)) {
                    privateFolder_ = folder;
                } else {
                    if (!folder.isEmpty())
                        ::rmdir(QFile::encodeName(folder).constData());
                    listenError_ = usualWhy + QStringLiteral("; ") + (name.isEmpty() ? why : listenError_);
                }
            }
            if (listening_ >= 0) {
                recordChannel();
                if (QCoreApplication::instance())
                    answerFromLoop();
            } else {
                qWarning("single instance: cannot listen for later starts: %s", qPrintable(listenError_));
            }
            return Start::First;
        }
        case RootLock::Result::NotAFile:
            error_ = QStringLiteral("the lock %1 is not a file of the data root's own (a link, a folder or "
                                    "another kind of file): remove it")
                         .arg(lockPath);
            return Start::Refused;
        case RootLock::Result::Failed:
            error_ = QStringLiteral("cannot lock the data root %1").arg(dataRoot);
            return Start::Refused;
        case RootLock::Result::Taken:
            break;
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
        // The channel the running app recorded, then this environment's. A
        // record naming another data root's socket is none of this one's (a
        // copy of a data root carries its original's until the copy's own
        // app records its channel): its links stay with the app of this
        // data root.
        const QByteArray recorded = readChannelRecord(dataRoot);
        Answer answer = recorded == kClosingRecord ? Answer::Closing : Answer::NoListener;
        QStringList names;
        if (namesOwnChannel(recorded, QFile::encodeName(file)))
            names << QFile::decodeName(recorded);
        if (!usual.isEmpty() && !names.contains(usual))
            names << usual;
        for (const QString& name : names) {
            if (answer != Answer::NoListener)
                break;
            answer = knock(name, messages, -1);
        }
        switch (answer) {
        case Answer::Taken:
            return Start::HandedOver;
        case Answer::Declined:
            error_ = QStringLiteral("the app running on the data root %1 takes no links").arg(dataRoot);
            return Start::Refused;
        case Answer::Closing:
        case Answer::Cut:
            // The app is ending (or ended on the way): the lock is free soon,
            // or a start quicker than this one has it and listens.
            unheard.invalidate();
            if (!closing.isValid()) {
                closing.start();
            } else if (closing.hasExpired(kClosingPatienceMs)) {
                error_ = QStringLiteral("the app running on the data root %1 is closing and has not ended").arg(dataRoot);
                return Start::Refused;
            }
            QThread::msleep(20);
            break;
        case Answer::NoListener:
            if (!unheard.isValid()) {
                unheard.start();
            } else if (unheard.hasExpired(kNoListenerPatienceMs)) {
                const QString where = names.isEmpty() ? noChannel : names.join(QStringLiteral(", "));
                error_ = QStringLiteral("the app running on the data root %1 takes no links: nothing of the user's "
                                        "answers on its channel (%2)")
                             .arg(dataRoot, where);
                return Start::Refused;
            }
            QThread::msleep(50);
            break;
        }
    }
}

void SingleInstance::recordChannel()
{
    if (!dataRoot_.isEmpty() && !writeChannelRecord(dataRoot_, QFile::encodeName(listeningName_)))
        qWarning("single instance: cannot write %s in %s: starts from another environment will not find the app",
                 kChannelRecord, qPrintable(dataRoot_));
}

bool SingleInstance::listen(const QString& name, Receiver received)
{
    if (answers(name))
        return false;
    received_ = std::move(received);
    takesLinks_ = true;
    stopped_ = false;
    if (!bind(name)) {
        qWarning("single instance: cannot listen on %s: %s", qPrintable(name), qPrintable(listenError_));
        return false;
    }
    answerFromLoop();
    return server_ != nullptr;
}

bool SingleInstance::bind(const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    if (path.isEmpty() || path.size() > kMaxSocketPath) {
        listenError_ = QStringLiteral("the socket path %1 is empty or too long").arg(name);
        return false;
    }
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // A socket left by an app that ended, or anyone's that took the name:
    // the lock's holder listens there.
    struct stat named {};
    if (::lstat(path.constData(), &named) == 0 && !S_ISDIR(named.st_mode))
        ::unlink(path.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(fd, SOMAXCONN) != 0) {
        listenError_ = QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    listening_ = fd;
    listeningName_ = name;
    waiting_.clear();
    return true;
}

void SingleInstance::answerFromLoop()
{
    if (listening_ < 0 || server_ || stopped_)
        return;
    server_ = std::make_unique<QLocalServer>();
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
    // The server takes the socket over; the starts that connected meanwhile
    // are answered on the loop's first turns.
    if (server_->listen(qintptr(listening_))) {
        listening_ = -1;
        deliverSoon();
        return;
    }
    listenError_ = server_->errorString();
    qWarning("single instance: cannot listen for later starts: %s", qPrintable(listenError_));
    server_.reset();
    ::close(listening_);
    ::unlink(QFile::encodeName(listeningName_).constData());
    listening_ = -1;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Links come from the user's own processes only.
        if (!peerIsOwn(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        auto taken = std::make_shared<bool>(false);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer, taken] {
            if (*taken)
                return; // the whole hand-over came already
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
            buffer->clear();
            *taken = true;
            if (!takesLinks_) {
                socket->write(kDeclined);
                socket->flush();
                socket->disconnectFromServer();
                return;
            }
            // Answered when the receiver is given them: "ok" means opened.
            QStringList messages;
            if (!body.isEmpty()) {
                for (const QByteArray& line : body.split('\n')) {
                    if (messages.size() >= kMaxMessages)
                        break;
                    messages << QString::fromUtf8(line);
                }
            }
            waiting_ << HandOver {messages, socket};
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
    if (deliveryQueued_ || waiting_.isEmpty() || !received_ || !server_ || stopped_)
        return;
    deliveryQueued_ = true;
    QMetaObject::invokeMethod(
        server_.get(),
        [this] {
            deliveryQueued_ = false;
            if (waiting_.isEmpty() || !received_ || stopped_)
                return;
            const HandOver handOver = waiting_.takeFirst();
            if (QLocalSocket* socket = handOver.from.data()) {
                socket->write(kAcknowledgement);
                socket->flush();
                socket->disconnectFromServer();
            }
            const Receiver received = received_;
            delivering_ = true;
            received(handOver.messages);
            delivering_ = false;
            deliverSoon();
        },
        Qt::QueuedConnection);
}

void SingleInstance::stopTakingHandOvers()
{
    if (stopped_)
        return;
    stopped_ = true;
    // The hand-overs not given on yet: their starts try again, with the
    // next app or as it.
    for (const HandOver& handOver : std::as_const(waiting_)) {
        if (QLocalSocket* socket = handOver.from.data()) {
            socket->write(kClosing);
            socket->flush();
            socket->disconnectFromServer();
        }
    }
    waiting_.clear();
    const bool wasListening = server_ || listening_ >= 0;
    if (server_) {
        // Its connections go with the server: the starts still sending are
        // cut off. Stopped by the receiver (the link it opens closed the
        // window), the server goes once the delivery running on it returns.
        server_->close();
        const QList<QLocalSocket*> connections = server_->findChildren<QLocalSocket*>();
        for (QLocalSocket* connection : connections)
            connection->abort();
        if (delivering_)
            server_.release()->deleteLater();
        else
            server_.reset();
    }
    if (listening_ >= 0) {
        ::close(listening_);
        listening_ = -1;
    }
    if (wasListening && !listeningName_.isEmpty()) {
        ::unlink(QFile::encodeName(listeningName_).constData());
        // Starts from now on wait for the lock (or the next app's channel).
        if (lock_ && readChannelRecord(dataRoot_) == QFile::encodeName(listeningName_))
            writeChannelRecord(dataRoot_, kClosingRecord);
    }
    if (!privateFolder_.isEmpty()) {
        ::rmdir(QFile::encodeName(privateFolder_).constData());
        privateFolder_.clear();
    }
}

} // namespace device
