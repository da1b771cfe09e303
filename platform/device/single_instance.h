#pragma once

#include <QLocalSocket>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;

namespace device {

// One running app per data root, the way desktop programs take links. The
// app that starts first locks its data root (an exclusive lock on the data
// root's folder itself, which a crashed app does not leave stuck: the kernel
// lets go of it when the process ends) and listens on the data root's
// channel. A later start on the same data root finds the lock taken, hands
// its messages (the links it was given) to the running app over that channel
// and exits; it never runs as a second app there. The lock alone decides who
// runs: no file removed under the running app (its socket, the file
// "qova.lock") lets a second one start. Two data roots never share a lock or
// a channel, so tests and parallel runs do not meet.
//
// The channel is a local socket in a folder only the user can enter
// (channelName(); when that folder is another user's, a private folder the
// app makes for itself), and each side asks the kernel who the other is (the
// peer's credentials): a start tells its links only to a process of the
// same user, and the app takes hand-overs only from one. A socket that is
// not the app's own (another user's, one left by an app that ended) is
// neither handed anything nor a reason not to start: the start that holds
// the lock puts its own in its place.
//
// Where the channel is depends on the environment (the runtime folder, the
// temporary folder), and a later start's may not be the app's (a shell
// without XDG_RUNTIME_DIR, su, ssh, another TMPDIR). So the app writes its
// socket's path into the data root's "qova.channel" (a folder of the user's
// own), and a later start knocks there first, then on the channel its own
// environment names. A start is refused only when nothing of the user's
// answers on either for kNoListenerPatienceMs.
//
// "qova.lock" in the data root names the process holding the lock (its pid,
// for a person looking: nothing reads it), written by that process only. It
// is a regular file of the data root's own: a link (to a file of the
// user's, or dangling), a folder or any other kind of file by that name is
// refused, never opened through nor written. "qova.channel" is read and
// written the same way (never through a link), by the lock's holder only.
//
// A hand-over: the later start connects and sends its messages, one line
// each, ended by an empty line. The running app keeps the hand-overs in the
// order they came and gives them to its receiver one per turn of its loop;
// it answers "ok" to a start as it gives that start's messages to the
// receiver, never before: "ok" means the link is opened. An app that takes
// no links (headless) answers "no" and drops them. An app that ends
// (stopTakingHandOvers(), and its destructor) answers "closing" to the
// hand-overs it has not given on yet and cuts off the ones still coming in;
// such a start goes back to the lock: it becomes the next app, or hands
// over to it (for at most kClosingPatienceMs while the closing app still
// holds the data root). The later start waits for the answer as long as the
// connection stands: an app busy building a screen (or not yet at its loop)
// answers when its loop turns again.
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
    // How long a start told "closing" (or cut off) keeps trying while the
    // closing app still holds the data root.
    static constexpr int kClosingPatienceMs = 60000;

    // The channel of a data root: a socket named after it in the user's
    // channel folder, $XDG_RUNTIME_DIR when that is a folder of the user's
    // that no one else may enter, else "qova-<uid>" in the temporary folder
    // (made so; taken only when it is the user's own and closed to others).
    // Empty when there is no such folder (the app then listens in a private
    // folder of its own: channel()).
    static QString channelName(const QString& dataRoot);
    // The socket this app listens on (empty when it takes no hand-overs).
    QString channel() const { return listeningName_; }

    enum class Start {
        First,      // this process has the data root now
        HandedOver, // the app that has it took the messages
        Refused,    // it could not be had nor handed over to: errorString() says why
    };
    // Takes the data root for this process: locks it and listens for later
    // starts, taking their links when `takesLinks` (a headless app answers
    // that it takes none). When another app holds the lock, a start that
    // takes links hands its messages over; a headless one (!takesLinks) only
    // gives up. Needs no application object: a start that hands over needs
    // no display. The receiver is set with setReceiver().
    Start start(const QString& dataRoot, const QStringList& messages, bool takesLinks = true);
    QString errorString() const { return error_; }
    // Later starts are answered from the event loop from now on; needs the
    // application object (start() calls it itself when there is one). Until
    // then they wait, connected.
    void answerFromLoop();
    // Taking links from later starts (false for a headless start, and for
    // the first start of a data root whose channel could not be made: it
    // runs, and later starts give up).
    bool takesHandOvers() const { return (server_ != nullptr || listening_ >= 0) && takesLinks_; }
    // The app ends: it takes no more hand-overs. The ones taken but not yet
    // given to the receiver are answered "closing", the ones still coming in
    // are cut off, and its socket and "qova.channel" are removed; the data
    // root stays locked until this object goes. Called as the app decides
    // to end (its window closed: from then on no hand-over is given on, from
    // the receiver too) or once the loop has ended, while the app still
    // holds everything else.
    void stopTakingHandOvers();
    // Hand-overs taken and not yet given to the receiver (nor answered).
    int handOversWaiting() const { return int(waiting_.size()); }

    // Gives the messages to the instance listening on `name` and waits until
    // it has taken them, as long as the connection stands (at most timeoutMs
    // when that is not -1). False when none of the user's listens or it did
    // not answer.
    static bool handOver(const QString& name, const QStringList& messages, int timeoutMs = -1);

    // Listens on `name`; each hand-over reaches the receiver on the main
    // thread with its messages in order (none: the later start only wanted
    // the app). False when another instance of the user's listens there (or
    // the socket cannot be made); any other socket there is replaced.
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
    // Binds and listens on `name`, whatever socket was there; false
    // (listenError_ says why) when it cannot.
    bool bind(const QString& name);
    void accept();
    void deliverSoon();
    void recordChannel();

    struct HandOver {
        QStringList messages;
        QPointer<QLocalSocket> from;
    };

    std::unique_ptr<RootLock> lock_;
    // The socket bound, until the loop answers on it (then server_ has it).
    int listening_ = -1;
    QString listeningName_;
    // The private folder the socket is in, made by this app (removed at its end).
    QString privateFolder_;
    QString dataRoot_;
    bool stopped_ = false;
    std::unique_ptr<QLocalServer> server_;
    Receiver received_;
    QList<HandOver> waiting_;
    bool deliveryQueued_ = false;
    // The receiver is being given a hand-over (on the server's turn).
    bool delivering_ = false;
    bool takesLinks_ = true;
    QString error_;
    QString listenError_;
};

} // namespace device
