#include "platform/base/paths.h"

#include "platform/base/dispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace base {

namespace {
std::mutex pathsMutex;
QString chosenRoot;
QString chosenResources;
QString chosenGenerated;
bool generatedLooked = false;
std::atomic<int> foldersGeneration{0};

QString ensured(const QString& path)
{
    QDir().mkpath(path);
    return path;
}
} // namespace

void setDataRoot(const QString& path)
{
    std::lock_guard lock(pathsMutex);
    chosenRoot = QDir::cleanPath(QDir(path).absolutePath());
}

QString dataRoot()
{
    std::lock_guard lock(pathsMutex);
    if (chosenRoot.isEmpty()) {
        const QString env = qEnvironmentVariable("QOVA_DATA_ROOT");
        if (!env.isEmpty())
            chosenRoot = QDir::cleanPath(QDir(env).absolutePath());
        else
            chosenRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/qova";
    }
    return ensured(chosenRoot);
}

QString documentsPath() { return ensured(dataRoot() + "/Documents"); }
QString libraryPath() { return ensured(dataRoot() + "/Library"); }
QString cachesPath() { return ensured(dataRoot() + "/Library/Caches"); }
QString preferencesPath() { return ensured(dataRoot() + "/Library/Preferences"); }
QString tmpPath() { return ensured(dataRoot() + "/tmp"); }

void setResourcesPath(const QString& path)
{
    std::lock_guard lock(pathsMutex);
    chosenResources = QDir::cleanPath(QDir(path).absolutePath());
    ++foldersGeneration;
}

QString resourcesPath()
{
    std::lock_guard lock(pathsMutex);
    if (chosenResources.isEmpty()) {
        const QString env = qEnvironmentVariable("QOVA_RESOURCES");
        if (!env.isEmpty())
            chosenResources = env;
        else if (const QString tree = sourceTreePath(); !tree.isEmpty())
            chosenResources = tree + QStringLiteral("/resources");
    }
    return chosenResources;
}

QString sourceTreePath()
{
    static const QString tree = [] {
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (program.isEmpty())
            return QString();
        QDir folder(QFileInfo(program).path());
        do {
            QFile marker(folder.filePath(QStringLiteral("qova-source-tree")));
            if (marker.open(QIODevice::ReadOnly))
                return QString::fromUtf8(marker.readAll().trimmed());
        } while (folder.cdUp());
        return QString();
    }();
    return tree;
}

QString resourcePath(const QString& name)
{
    return joinPath(resourcesPath(), name);
}

void setGeneratedResourcesPath(const QString& path)
{
    std::lock_guard lock(pathsMutex);
    chosenGenerated = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
    generatedLooked = true;
    ++foldersGeneration;
}

int resourceFoldersGeneration()
{
    return foldersGeneration.load();
}

QString generatedResourcesPath()
{
    std::lock_guard lock(pathsMutex);
    if (generatedLooked)
        return chosenGenerated;
    const QString env = qEnvironmentVariable("QOVA_GENERATED_RESOURCES");
    if (!env.isEmpty()) {
        chosenGenerated = QDir::cleanPath(QDir(env).absolutePath());
    } else if (QCoreApplication::instance()) {
        // The build puts the pictures in <build>/pictures; the program and
        // the test executables sit in folders below it.
        QDir dir(QCoreApplication::applicationDirPath());
        for (int up = 0; up <= 3; ++up) {
            if (QFileInfo(dir.filePath(QStringLiteral("pictures/pictures.txt"))).isFile()) {
                chosenGenerated = QDir::cleanPath(dir.filePath(QStringLiteral("pictures")));
                break;
            }
            if (!dir.cdUp())
                break;
        }
    } else {
        return {}; // asked before the application exists: look again later
    }
    generatedLooked = true;
    return chosenGenerated;
}

QStringList applyPathArguments(const QStringList& arguments)
{
    QStringList rest;
    for (const QString& arg : arguments) {
        if (arg.startsWith("--data-root="))
            setDataRoot(arg.mid(int(qstrlen("--data-root="))));
        else if (arg.startsWith("--resources="))
            setResourcesPath(arg.mid(int(qstrlen("--resources="))));
        else
            rest << arg;
    }
    return rest;
}

QString joinPath(const QString& folder, const QString& name)
{
    // Every piece of the name stays below the folder: empty, "." and ".."
    // pieces are dropped rather than followed.
    QString joined = folder;
    while (joined.size() > 1 && joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    const QStringList pieces = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (piece == QLatin1String(".") || piece == QLatin1String(".."))
            continue;
        joined += QLatin1Char('/') + piece;
    }
    return joined;
}

namespace {
// Saves handed to the record thread and not yet written; an entry stays
// until its bytes are on disk, so that readers see them meanwhile.
struct BackgroundSaves {
    struct Entry {
        QByteArray bytes;
        quint64 version = 0;
    };
    std::mutex mutex;
    std::condition_variable written;
    QHash<QString, Entry> pending;
    QSet<QString> writing;
    quint64 nextVersion = 1;
    int queued = 0;
};

std::optional<QByteArray> readFromDisk(const QString& path, qint64 maxBytes);

BackgroundSaves& backgroundSaves()
{
    static BackgroundSaves* saves = new BackgroundSaves; // used up to the process's end
    return *saves;
}

bool writeNow(const QString& path, const QByteArray& bytes)
{
    // A file that already holds these bytes is left alone: writing it again
    // would only sync the disk (settings and caches are often saved unchanged).
    if (QFileInfo(path).size() == bytes.size()) {
        const std::optional<QByteArray> old = readFromDisk(path, bytes.size());
        if (old && *old == bytes)
            return true;
    }
    // Unbuffered, so a short write shows in write()'s count; the temporary
    // file is then dropped instead of being renamed over the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

// On the record thread: writes the latest bytes handed over for the path.
void writeSaved(const QString& path)
{
    BackgroundSaves& saves = backgroundSaves();
    std::unique_lock lock(saves.mutex);
    auto it = saves.pending.find(path);
    if (it != saves.pending.end()) {
        const BackgroundSaves::Entry entry = *it;
        saves.writing.insert(path);
        lock.unlock();
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!writeNow(path, entry.bytes))
            qWarning("could not save %s", qPrintable(path));
        lock.lock();
        saves.writing.remove(path);
        it = saves.pending.find(path);
        if (it != saves.pending.end() && it->version == entry.version)
            saves.pending.erase(it);
    }
    --saves.queued;
    saves.written.notify_all();
}
} // namespace

void saveFileInBackground(const QString& path, const QByteArray& bytes)
{
    BackgroundSaves& saves = backgroundSaves();
    {
        std::lock_guard lock(saves.mutex);
        saves.pending.insert(path, {bytes, saves.nextVersion++});
        ++saves.queued;
    }
    onRecordThread([path] { writeSaved(path); }, {});
}

void waitForFileSaves()
{
    {
        BackgroundSaves& saves = backgroundSaves();
        std::unique_lock lock(saves.mutex);
        saves.written.wait(lock, [&] { return saves.queued == 0; });
    }
    // And the jobs that wrote them have ended (they hand back to the main
    // loop after the last write).
    waitForRecordThread();
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    {
        // What was handed over for the path is replaced by these bytes, and
        // a write of it already under way ends first.
        BackgroundSaves& saves = backgroundSaves();
        std::unique_lock lock(saves.mutex);
        saves.pending.remove(path);
        saves.written.wait(lock, [&] { return !saves.writing.contains(path); });
    }
    return writeNow(path, bytes);
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes)
{
    {
        BackgroundSaves& saves = backgroundSaves();
        std::lock_guard lock(saves.mutex);
        if (auto it = saves.pending.constFind(path); it != saves.pending.constEnd()) {
            if (it->bytes.size() > maxBytes)
                return std::nullopt;
            return it->bytes;
        }
    }
    return readFromDisk(path, maxBytes);
}

namespace {
std::optional<QByteArray> readFromDisk(const QString& path, qint64 maxBytes)
{
    // Opened without blocking and checked on the open descriptor, so what is
    // read is what was checked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes)
        return std::nullopt;
    // A file that changes size while it is read is not taken either.
    QByteArray bytes = file.read(qint64(info.st_size) + 1);
    if (bytes.size() != info.st_size || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

} // namespace base
