#include "storage/CacheFile.h"

#include "platform/base/paths.h"
#include "platform/base/plist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace localcache {

namespace {

// Clears the way of an unreadable cache, so it costs nothing on the next
// load: a file (or a FIFO, or a link) is removed, an empty folder too, and a
// folder holding anything is set aside whole rather than emptied.
void discardUnreadable(const QString& path)
{
    const QFileInfo entry(path);
    if (!entry.exists() && !entry.isSymLink())
        return;
    if (entry.isDir() && !entry.isSymLink()) {
        if (!QDir().rmdir(path))
            QDir().rename(path, path + QStringLiteral(".unreadable"));
        return;
    }
    QFile::remove(path);
}

// The file's root of the given kind; what is there but holds no such root is
// cleared away.
std::optional<QVariant> readRoot(const QString& name, QMetaType::Type kind)
{
    const QString path = filePath(name);
    std::optional<QVariant> root = base::plist::readFile(path);
    if (root && root->typeId() == kind)
        return root;
    discardUnreadable(path);
    return std::nullopt;
}

} // namespace

QString filePath(const QString& name)
{
    return base::joinPath(base::documentsPath(), name);
}

std::optional<QVariantMap> readDictionary(const QString& name)
{
    std::optional<QVariant> root = readRoot(name, QMetaType::QVariantMap);
    if (!root)
        return std::nullopt;
    return root->toMap();
}

std::optional<QVariantList> readArray(const QString& name)
{
    std::optional<QVariant> root = readRoot(name, QMetaType::QVariantList);
    if (!root)
        return std::nullopt;
    return root->toList();
}

bool writeFile(const QString& name, const QVariant& root)
{
    return base::plist::writeFile(filePath(name), root, true);
}

void removeFile(const QString& name)
{
    QFile::remove(filePath(name));
}

double refreshTimeOf(const QVariantMap& dict)
{
    return safeFloatForKey(dict, "refreshTime");
}

QVariantMap listWithTime(const QString& listKey, const QVariantMap& map, double refreshTime)
{
    QVariantMap root;
    safeSetObject(root, listKey, map);
    root.insert(QStringLiteral("refreshTime"), refreshTime);
    return root;
}

} // namespace localcache
