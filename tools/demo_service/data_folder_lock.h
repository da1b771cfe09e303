#pragma once

#include <QString>

namespace demo {

// The demo service's hold on its data folder, so that two services never
// write one shop's database, log or pictures at once: an exclusive flock()
// on the folder itself, taken before anything is written there and held as
// long as this object lives. The kernel lets go of it when the process ends,
// however it ends, so it is never left stale, and it adds no file to the
// folder.
class DataFolderLock {
public:
    enum class Outcome {
        Locked,
        Held,   // another process holds the folder
        Failed, // the folder cannot be made or opened (see error())
    };

    DataFolderLock() = default;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    // Makes the folder when there is none yet (a folder nobody holds).
    Outcome lock(const QString& folder);
    QString error() const { return error_; }

private:
    int fd_ = -1;
    QString error_;
};

} // namespace demo
