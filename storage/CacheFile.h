#pragma once

// The file conventions of the list caches (QOVALocalDataManager): where a
// cache file lives, how it is read, written and removed, and the index maps
// that hold lists inside the files.

#include "core/ZNExtended.h"
#include "platform/base/object.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace localcache {

// The file of a name constant ("/QOVAActivityDataSource") in the Documents folder.
QString filePath(const QString& name);

// The file's root when it is a property-list dictionary (array). Nothing when
// the file is missing; a file that exists but is no property list of that root
// kind (or no regular file, or larger than property-list files may be) also
// gives nothing and is removed (a folder holding files is renamed aside).
std::optional<QVariantMap> readDictionary(const QString& name);
std::optional<QVariantList> readArray(const QString& name);

// Replaces the whole file in one step: a complete new file in the same folder
// renamed over the old one. False when it could not be written.
bool writeFile(const QString& name, const QVariant& root);

// Removes the file; a missing file or a failure is ignored.
void removeFile(const QString& name);

// The "refreshTime" of a file's root or entry, as stored (0 when absent).
double refreshTimeOf(const QVariantMap& dict);

// An index map of records: the item at position p under the key p, an item
// whose dictionary form is empty (or a null item) left out. `limit` stops
// after that many positions.
template <class R>
QVariantMap indexMap(const QList<std::shared_ptr<R>>& list, qsizetype limit = -1)
{
    QVariantMap out;
    const qsizetype count = limit < 0 ? list.size() : std::min(limit, list.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (const auto& record = list.at(i))
            safeSetObject(out, QString::number(i), record->outputAsDictionary());
    }
    return out;
}

// The same for a list holder's items, each of which should be an R; an item
// of another class is left out like an empty one.
template <class R>
QVariantMap indexMapOfItems(const QList<base::ObjectPtr>& items)
{
    QVariantMap out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (const auto record = std::dynamic_pointer_cast<R>(items.at(i)))
            safeSetObject(out, QString::number(i), record->outputAsDictionary());
    }
    return out;
}

// The records of an index map in ascending numeric order of the positions,
// each built by make(dictionary); values that are not dictionaries are
// skipped. Nothing for an absent map.
template <class R, class Make>
QList<std::shared_ptr<R>> readIndexMap(const std::optional<QVariantMap>& map, Make make)
{
    QList<std::shared_ptr<R>> out;
    if (!map)
        return out;
    const QStringList keys = sortedKeysAscendingArray(*map);
    out.reserve(keys.size());
    for (const QString& key : keys) {
        const QVariant& value = map->find(key).value();
        if (value.typeId() == QMetaType::QVariantMap)
            out.append(make(value.toMap()));
    }
    return out;
}

template <class R>
QList<std::shared_ptr<R>> readIndexMap(const std::optional<QVariantMap>& map)
{
    return readIndexMap<R>(map, [](const QVariantMap& dict) { return std::make_shared<R>(dict); });
}

// The index map under a key of a root or entry (absent unless a dictionary).
template <class R>
QList<std::shared_ptr<R>> readIndexMap(const QVariantMap& parent, const QString& key)
{
    return readIndexMap<R>(safeDictionaryForKey(parent, key));
}

// Indexed list files: the root is the index map itself.
template <class R>
bool saveIndexedList(const QString& name, const QList<std::shared_ptr<R>>& list, qsizetype limit = -1)
{
    return writeFile(name, indexMap(list, limit));
}

// Nothing when the file is missing or unreadable.
template <class R>
std::optional<QList<std::shared_ptr<R>>> loadIndexedList(const QString& name)
{
    const std::optional<QVariantMap> root = readDictionary(name);
    if (!root)
        return std::nullopt;
    return readIndexMap<R>(root);
}

// A root (or entry) holding one index map under `listKey` (left out when
// empty) and "refreshTime".
QVariantMap listWithTime(const QString& listKey, const QVariantMap& map, double refreshTime);

} // namespace localcache
