#pragma once

// Readers for the few fields that take a value "as it comes" rather than
// through the typed readers, and small text helpers of the records that build
// request parameters.

#include "core/ZNExtended.h"

#include <QString>
#include <QVariantMap>

// The value under the key as getObjectForKey() gives it, as text: a string is
// kept unchanged (also the text "null"), a number gives its decimal text, an
// empty string and anything else (null, objects, arrays) give a null QString.
QString textAsItComes(const QVariantMap& dict, const QString& key);
// The integer or truth value of the value as getObjectForKey() gives it: a
// number directly, text by its leading number; anything else 0 or false.
int intAsItComes(const QVariantMap& dict, const QString& key);
bool boolAsItComes(const QVariantMap& dict, const QString& key);

// The text cut to at most `limit` UTF-16 units, never in the middle of a
// character: a pair of surrogates that would be split is left out whole.
QString truncatedToLength(const QString& text, qsizetype limit);
