#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;

namespace device {

// One running app per data root, the way desktop programs take links. The
// app that starts first locks its data root (the lock file "qova.lock" in
// it, which a crashed app does not leave stuck: a lock whose process has
// ended is taken over) and listens on a local socket named after it. A later
// start on the same data root finds the lock taken, hands its messages (the
// links it was given) to the running app over that socket and exits; it
// never runs as a second app there. Two data roots never share a lock or a
// socket, so tests and parallel runs do not meet.
//
// The lock is a regular file of the data root: a link (to a file of the
// user's, or dangling), a folder or any other kind of file by that name is
// refused, never opened through nor written. A lock file removed or replaced
// while the app runs leaves the app holding a file no longer there; so every
// app listens, headless ones too, and a start that finds an app answering on
// the data root's socket hands over to it (or gives up) whatever the lock
// said.
//
// A hand-over: the later start connects and sends its messages, one line
// each, ended by an empty line; the running app answers "ok" from its event
// loop as soon as the hand-over has come in, before it acts on it, and gives
// the hand-overs to its receiver one per turn of the loop, in the order they
// came. An app that takes no links (headless) answers "no" and drops them.
// The later start waits for that answer as long as the connection stands:
// an app busy building a screen answers when its loop turns again. A
// connection that ends unanswered (the app ended meanwhile) sends the start
// back to the lock.
//
// A hand-over is at most kMaxBytes and carries at most its first
// kMaxMessages messages (each link opens a screen: a start given thousands
// of links opens one), whatever the other side sent.
class SingleInstance {
public:
    static constexpr qint64 kMaxBytes = 256 * 1024;
    static constexpr int kMaxMessages = 1;
    // How long a start keeps knocking while the data root is locked and
    // nothing listens for it (the app locks, then listens, at once): past
    // that the app there takes no hand-overs (it could not listen).
    static constexpr int kNoListenerPatienceMs = 10000;

    // The socket name of a data root.
    static QString channelName(const QString& dataRoot);

    enum class Start {
        First,      // this process has the data root now
        HandedOver, // the app that has it took the messages
        Refused,    // it could not be had nor handed over to: errorString() says why
    };
    // Takes the data root for this process: locks it and listens for later
    // starts, taking their links when `takesLinks` (a headless app answers
    // that it takes none). When another app has it (holds the lock, or
    // answers on the socket), a start that takes links hands its messages
    // over; a headless one (!takesLinks) only gives up. The receiver is set
    // with setReceiver().
    Start start(const QString& dataRoot, const QStringList& messages, bool takesLinks = true);
    QString errorString() const { return error_; }
    // Taking links from later starts (false for a headless start, and for
    // the first start of a data root whose socket could not be made: it
    // runs, and later starts give up).
    bool takesHandOvers() const { return server_ != nullptr && takesLinks_; }

    // Gives the messages to the instance listening on `name` and waits until
    // it has taken them, as long as the connection stands (at most timeoutMs
    // when that is not -1). False when none listens or it did not answer.
    static bool handOver(const QString& name, const QStringList& messages, int timeoutMs = -1);

    // Listens on `name`; each hand-over reaches the receiver on the main
    // thread with its messages in order (none: the later start only wanted
    // the app). False when another instance listens there (or the socket
    // cannot be made); a socket left behind by an instance that ended is
    // taken over.
    using Receiver = std::function<void(const QStringList& messages)>;
    bool listen(const QString& name, Receiver received);
    // Sets the receiver; hand-overs that came before it wait for it.
    void setReceiver(Receiver received);

    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

private:
    class RootLock;
    // Listens on `name`, whatever was there; false (listenError_ says why)
    // when the socket cannot be made.
    bool serve(const QString& name);
    void accept();
    void deliverSoon();

    // Declared first, so that it goes last: the data root stays locked until
    // the socket is closed.
    std::unique_ptr<RootLock> lock_;
    std::unique_ptr<QLocalServer> server_;
    Receiver received_;
    QList<QStringList> waiting_;
    bool deliveryQueued_ = false;
    bool takesLinks_ = true;
    QString error_;
    QString listenError_;
};

} // namespace device
