#include "platform/base/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace base {

namespace {
std::mutex pathsMutex;
QString chosenRoot;
QString chosenResources;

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

} // namespace base
