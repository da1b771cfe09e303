#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;

namespace device {

// One running app per data root, the way desktop programs take links: the
// first start listens on a local socket named after its data root; a later
// start with the same data root hands its messages (the links it was given)
// to the running one over that socket and exits. Two data roots never share
// a socket, so tests and parallel runs do not meet.
//
// A message is one line of text; a hand-over is at most kMaxBytes and
// carries at most its first kMaxMessages messages (each link opens a screen:
// a start given thousands of links opens one), whatever the other side sent.
class SingleInstance {
public:
    static constexpr qint64 kMaxBytes = 256 * 1024;
    static constexpr int kMaxMessages = 1;

    // The socket name of a data root.
    static QString channelName(const QString& dataRoot);

    // Gives the messages to the instance listening on `name` and waits (at
    // most timeoutMs) until it has taken them. False when none listens or it
    // did not answer in time.
    static bool handOver(const QString& name, const QStringList& messages, int timeoutMs = 5000);

    // Listens on `name`; each hand-over reaches `received` on the main
    // thread with its messages in order (none: the later start only wanted
    // the app). False when another instance listens there (or
    // the socket cannot be made); a socket left behind by an instance that
    // ended is taken over.
    using Receiver = std::function<void(const QStringList& messages)>;
    bool listen(const QString& name, Receiver received);
    // Replaces the receiver (hand-overs that come before one is set are dropped).
    void setReceiver(Receiver received) { received_ = std::move(received); }

    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

private:
    void accept();

    std::unique_ptr<QLocalServer> server_;
    Receiver received_;
};

} // namespace device
