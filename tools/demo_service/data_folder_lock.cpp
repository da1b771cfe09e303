/*
 * Takes the folder's lock in one pass: makes the folder, opens it as a directory, then tries a
 * non-blocking exclusive flock, trying again only when a signal interrupts it. While the lock is
 * held the descriptor stays open, and the destructor's close() lets go of it.
 */
#include "data_folder_lock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace demo {

DataFolderLock::~DataFolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

DataFolderLock::Outcome DataFolderLock::lock(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        error_ = QStringLiteral("cannot make the data folder %1").arg(folder);
        return Outcome::Failed;
    }
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = QStringLiteral("cannot open the data folder %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return Outcome::Failed;
    }
    int locked;
    do
        locked = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0)
        return Outcome::Locked;
    // errno is saved before close(), which may change it; a lock another process holds gives Held
    // with no error text.
    const int why = errno;
    ::close(fd_);
    fd_ = -1;
    if (why == EWOULDBLOCK)
        return Outcome::Held;
    error_ = QStringLiteral("cannot lock the data folder %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(why)));
    return Outcome::Failed;
}

} // namespace demo
