/*
 * Reads one dictionary field leniently, keeping a string or the text of a number, and cuts text to
 * a length without splitting a surrogate pair.
 */
#include "core/RecordReaders.h"

QString textAsItComes(const QVariantMap& dict, const QString& key)
{
    const QVariant value = getObjectForKey(dict, key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (isValidNumber(value))
        return stringFromValue(value);
    return QString();
}

int intAsItComes(const QVariantMap& dict, const QString& key)
{
    return intFromValue(getObjectForKey(dict, key));
}

bool boolAsItComes(const QVariantMap& dict, const QString& key)
{
    return boolFromValue(getObjectForKey(dict, key));
}

QString truncatedToLength(const QString& text, qsizetype limit)
{
    if (limit < 0)
        limit = 0;
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    // Example: with limit 3, where units 2 and 3 form one pair, end becomes 2 and two units come
    // back instead of half a character.
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}
