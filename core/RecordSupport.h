#pragma once

// Small pieces shared by the record classes, beside the keyed lists of
// core/KeyedList.h.

#include "core/KeyedList.h"

#include <QStringList>

#include <memory>
#include <optional>

// The present time in whole seconds since 1970 (the platform clock, truncated):
// the moment from which "...TimeLeft" values are counted when a record is read.
qint64 recordNowSeconds();

// `now` plus the seconds left, as 32-bit seconds since 1970. A sum beyond the
// 32-bit range stops at its limit instead of wrapping round.
int absoluteTimeFromSecondsLeft(qint64 now, qint64 secondsLeft);

// A keyed list of texts in ascending numeric key order: each value read as
// text (a number gives its decimal text); values without text are skipped.
QStringList readKeyedTextList(const std::optional<QVariantMap>& list);

// Texts (or 32-bit numbers) written as a keyed list "0", "1", ... in list order.
QVariantMap writeKeyedTextList(const QStringList& texts);
QVariantMap writeKeyedIntList(const QList<int>& numbers);

// A nested record made only when its object is present (an empty object
// counts as present); otherwise absent.
template <class R>
std::shared_ptr<R> readRecordIfPresent(const QVariantMap& parent, const QString& key)
{
    const std::optional<QVariantMap> dict = safeDictionaryForKey(parent, key);
    return dict ? std::make_shared<R>(*dict) : nullptr;
}

// A keyed list read in ascending numeric key order, taking only the elements
// that are objects (other elements are skipped, not read as empty records).
template <class R>
QList<std::shared_ptr<R>> readKeyedObjectList(const std::optional<QVariantMap>& list)
{
    QList<std::shared_ptr<R>> out;
    if (!list)
        return out;
    for (const KeyedEntry& entry : sortedEntriesAscending(*list)) {
        if (const std::optional<QVariantMap> element = dictionaryFromValue(*entry.value))
            out.append(std::make_shared<R>(*element));
    }
    return out;
}
