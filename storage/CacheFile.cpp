#include "storage/CacheFile.h"

#include "platform/base/paths.h"
#include "platform/base/plist.h"

#include <QFile>
#include <QSaveFile>

namespace localcache {

namespace {

// The file's root of the given kind; removes a file that is there but holds
// no such root, so it costs nothing on the next load.
std::optional<QVariant> readRoot(const QString& name, QMetaType::Type kind)
{
    const QString path = filePath(name);
    std::optional<QVariant> root = base::plist::readFile(path);
    if (root && root->typeId() == kind)
        return root;
    if (QFile::exists(path))
        QFile::remove(path);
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
    const QByteArray xml = base::plist::toXml(root);
    if (xml.isEmpty())
        return false;
    // Unbuffered, so a short write (a full disk) shows in write()'s count; the
    // temporary file is then dropped instead of being renamed over the old one.
    QSaveFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(xml) != xml.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
