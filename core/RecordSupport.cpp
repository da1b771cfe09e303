/*
 * Helpers shared by the record classes: the clock reading for remaining-time fields, a clamped
 * move to 32-bit seconds, and conversion between lists and dictionaries keyed by position.
 */
#include "core/RecordSupport.h"

#include "platform/base/run_loop.h"

#include <cmath>
#include <limits>

qint64 recordNowSeconds()
{
    const double now = base::now();
    // A non-finite clock value gives 0 rather than an undefined conversion to an integer.
    if (!std::isfinite(now))
        return 0;
    return qint64(std::trunc(now));
}

int absoluteTimeFromSecondsLeft(qint64 now, qint64 secondsLeft)
{
    const qint64 sum = now + secondsLeft; // far from the 64-bit limits for any clock and 32-bit value
    // Example: now 2147483000 plus 1000 left gives 2147484000, which stops at 2147483647.
    if (sum > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(sum);
}

QStringList readKeyedTextList(const std::optional<QVariantMap>& list)
{
    QStringList out;
    if (!list)
        return out;
    // Empty texts are dropped, so positions in the result need not match the keys.
    for (const KeyedEntry& entry : sortedEntriesAscending(*list)) {
        const QString text = stringFromValue(*entry.value);
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

QVariantMap writeKeyedTextList(const QStringList& texts)
{
    QVariantMap out;
    for (qsizetype i = 0; i < texts.size(); ++i)
        safeSetObject(out, QString::number(i), texts.at(i));
    return out;
}

QVariantMap writeKeyedIntList(const QList<int>& numbers)
{
    QVariantMap out;
    for (qsizetype i = 0; i < numbers.size(); ++i)
        out.insert(QString::number(i), numbers.at(i));
    return out;
}
