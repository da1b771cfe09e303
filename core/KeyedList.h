#pragma once

// Keyed lists and the record pattern.
//
// The service sends lists as dictionaries keyed "0", "1", "2", ...; they are
// read in ascending numeric order of their keys, never in the dictionary's
// own order, and written back the same way. A record is a class deriving from
// base::Object that is built from one dictionary (a constructor taking
// `const QVariantMap&`, where an empty map means "absent") and written back by
// `outputAsDictionary()`.

#include "core/ZNExtended.h"

#include <QList>

#include <memory>

// Reads a keyed list into records. An element that is not a dictionary still
// gives a record, with every field at its default.
template <class R>
QList<std::shared_ptr<R>> readKeyedList(const std::optional<QVariantMap>& list)
{
    QList<std::shared_ptr<R>> out;
    if (!list)
        return out;
    const KeyedEntries entries = sortedEntriesAscending(*list);
    out.reserve(entries.size());
    for (const KeyedEntry& entry : entries)
        safeAddObject(out, std::make_shared<R>(dictionaryFromValue(*entry.value).value_or(QVariantMap())));
    return out;
}

// Reads the keyed list found under `key` of `parent` (absent gives an empty list).
template <class R>
QList<std::shared_ptr<R>> readKeyedList(const QVariantMap& parent, const QString& key)
{
    return readKeyedList<R>(safeDictionaryForKey(parent, key));
}

// Writes records as a dictionary keyed "0", "1", ... in list order.
template <class R>
QVariantMap writeKeyedList(const QList<std::shared_ptr<R>>& list)
{
    QVariantMap out;
    int index = 0;
    for (const auto& record : list) {
        if (record)
            out.insert(QString::number(index), record->outputAsDictionary());
        ++index;
    }
    return out;
}

// Stores a list under the key only when it has elements.
template <class R>
void safeSetKeyedList(QVariantMap& dict, const QString& key, const QList<std::shared_ptr<R>>& list)
{
    if (!list.isEmpty())
        safeSetObject(dict, key, writeKeyedList(list));
}

// Stores a nested record under the key only when its dictionary is not empty.
template <class R>
void safeSetRecord(QVariantMap& dict, const QString& key, const std::shared_ptr<R>& record)
{
    if (record)
        safeSetObject(dict, key, record->outputAsDictionary());
}

// Builds a nested record from the dictionary under the key (absent gives a
// record with every field at its default).
template <class R>
std::shared_ptr<R> readRecord(const QVariantMap& parent, const QString& key)
{
    return std::make_shared<R>(safeDictionaryForKey(parent, key).value_or(QVariantMap()));
}
