#pragma once

// A process of another local user listening on a local socket, as one that
// took the name of the app's channel before the app would. It reads what a
// start tells it (up to the empty line that ends a hand-over), answers "ok"
// as the app would and passes what it read on to the test (heard()).
//
// Run as root, it is the user "nobody" from its listen() on (bound before,
// so that it can bind in a folder closed to that user); the kernel gives
// that user as the socket's peer. Run as anyone else, there is no other
// user to be, and it is the test's own (anotherUserAvailable() is false).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class StrangerSocket {
public:
    static constexpr uid_t kNobody = 65534;
    static bool anotherUserAvailable() { return ::geteuid() == 0; }

    // Makes `folder` another user's (when there is one to give it to), else
    // open to everyone: a channel folder of the user's there cannot be had.
    static bool makeStrangersFolder(const QString& folder)
    {
        if (!QDir().mkpath(folder))
            return false;
        const QByteArray name = QFile::encodeName(folder);
        return (anotherUserAvailable() ? ::chown(name.constData(), kNobody, kNobody) : ::chmod(name.constData(), 0777)) == 0;
    }

    // Listens on `path`, as another user when `asAnotherUser` and there is one.
    StrangerSocket(const QString& path, bool asAnotherUser)
        : uid_(asAnotherUser && anotherUserAvailable() ? kNobody : ::geteuid())
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (name.size() >= qsizetype(sizeof address.sun_path))
            return;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe2(report_, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0)
            serve(address, ready[1]); // never returns
        ::close(ready[1]);
        ::close(report_[1]);
        report_[1] = -1;
        char answer = 0;
        listening_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }

    ~StrangerSocket()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : report_)
            if (fd >= 0)
                ::close(fd);
    }
    StrangerSocket(const StrangerSocket&) = delete;
    StrangerSocket& operator=(const StrangerSocket&) = delete;

    bool listening() const { return listening_; }
    uid_t uid() const { return uid_; }

    // Everything it was told so far. A start that told it something has had
    // its answer, given after this was passed on: it is here once the start
    // returned.
    QByteArray heard()
    {
        char buffer[4096];
        ssize_t n;
        while (report_[0] >= 0 && (n = ::read(report_[0], buffer, sizeof buffer)) > 0)
            heard_.append(buffer, n);
        return heard_;
    }

private:
    // The child: system calls only (it was forked from a process with threads).
    [[noreturn]] void serve(const sockaddr_un& address, int ready)
    {
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool ok = listener >= 0 && ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (ok && uid_ != ::geteuid())
            ok = ::setgroups(0, nullptr) == 0 && ::setgid(uid_) == 0 && ::setuid(uid_) == 0;
        ok = ok && ::listen(listener, 16) == 0;
        (void)!::write(ready, ok ? "y" : "n", 1);
        if (!ok)
            ::_exit(1);
        for (;;) {
            const int connection = ::accept(listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            char buffer[4096];
            char last = '\n'; // an empty line at once: a start with no links
            ssize_t n;
            bool ended = false;
            while (!ended && (n = ::read(connection, buffer, sizeof buffer)) > 0) {
                (void)!::write(report_[1], buffer, size_t(n));
                for (ssize_t i = 0; i < n && !ended; ++i) {
                    ended = buffer[i] == '\n' && last == '\n';
                    last = buffer[i];
                }
            }
            (void)!::write(connection, "ok\n", 3);
            ::close(connection);
        }
    }

    uid_t uid_;
    pid_t pid_ = -1;
    int report_[2] = {-1, -1};
    bool listening_ = false;
    QByteArray heard_;
};

} // namespace testsupport
