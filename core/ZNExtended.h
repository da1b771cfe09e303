#pragma once

// Null-safe reading and writing of loosely typed value trees (parsed JSON,
// cache dictionaries, push payloads). Every read of such a tree goes through
// these functions; none of them fails: an unusable value gives the reader's
// default.
//
// Representation: absent = an invalid QVariant (or a null QString for text
// results); JSON null = a QVariant holding std::nullptr_t.

#include "platform/base/dispatch.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

// Tests on any value -----------------------------------------------------------

// Absent, null, or an empty string, dictionary or array.
bool isNull(const QVariant& value);
inline bool isValid(const QVariant& value) { return !isNull(value); }
// A string of length > 0 that is not "null" in any case.
bool isValidString(const QVariant& value);
bool isValidNumber(const QVariant& value);
// A number, or valid text.
bool isValidDigital(const QVariant& value);

// Dictionary readers -------------------------------------------------------------
// The key must be valid text; otherwise the default comes back at once.
// The QVariant overloads accept any value as receiver (a non-dictionary reads as empty).

QString safeStringForKey(const QVariantMap& dict, const QString& key);
int safeIntForKey(const QVariantMap& dict, const QString& key);
qint64 safeLongLongForKey(const QVariantMap& dict, const QString& key);
double safeFloatForKey(const QVariantMap& dict, const QString& key);
bool safeBoolForKey(const QVariantMap& dict, const QString& key);
std::optional<QVariantMap> safeDictionaryForKey(const QVariantMap& dict, const QString& key);
QVariant getObjectForKey(const QVariantMap& dict, const QString& key);

QString safeStringForKey(const QVariant& dict, const QString& key);
int safeIntForKey(const QVariant& dict, const QString& key);
qint64 safeLongLongForKey(const QVariant& dict, const QString& key);
double safeFloatForKey(const QVariant& dict, const QString& key);
bool safeBoolForKey(const QVariant& dict, const QString& key);
std::optional<QVariantMap> safeDictionaryForKey(const QVariant& dict, const QString& key);
QVariant getObjectForKey(const QVariant& dict, const QString& key);

// The same with the key as UTF-8 text, as written in the code ("suitId"):
// read exactly as its QString would be, without making one for a short
// ASCII key. A null pointer is no key.
QString safeStringForKey(const QVariantMap& dict, const char* key);
int safeIntForKey(const QVariantMap& dict, const char* key);
qint64 safeLongLongForKey(const QVariantMap& dict, const char* key);
double safeFloatForKey(const QVariantMap& dict, const char* key);
bool safeBoolForKey(const QVariantMap& dict, const char* key);
std::optional<QVariantMap> safeDictionaryForKey(const QVariantMap& dict, const char* key);
QVariant getObjectForKey(const QVariantMap& dict, const char* key);

QString safeStringForKey(const QVariant& dict, const char* key);
int safeIntForKey(const QVariant& dict, const char* key);
qint64 safeLongLongForKey(const QVariant& dict, const char* key);
double safeFloatForKey(const QVariant& dict, const char* key);
bool safeBoolForKey(const QVariant& dict, const char* key);
std::optional<QVariantMap> safeDictionaryForKey(const QVariant& dict, const char* key);
QVariant getObjectForKey(const QVariant& dict, const char* key);

// A dictionary read many times over (a record's constructor): its keys are
// hashed once, so that each read finds its entry without walking down the
// map. Every read gives exactly what the same read of the dictionary itself
// gives. It refers to the dictionary, which must stay alive and unchanged
// while it is used.
class IndexedDictionary {
public:
    explicit IndexedDictionary(const QVariantMap& dict);
    IndexedDictionary(QVariantMap&&) = delete; // would refer to a dictionary about to go
    IndexedDictionary(const IndexedDictionary&) = delete;
    IndexedDictionary& operator=(const IndexedDictionary&) = delete;

    // The value under the key; null when there is none.
    const QVariant* find(QStringView key) const;
    // The same for a key of ASCII characters.
    const QVariant* find(const char* asciiKey, qsizetype length) const;

private:
    struct Entry {
        const QChar* key;
        qsizetype length;
        const QVariant* value;
    };
    template <class Unit>
    const QVariant* lookUp(const Unit* key, qsizetype length) const;

    QVarLengthArray<Entry, 64> entries_;
    QVarLengthArray<int, 128> slots_; // open addressing: entry index + 1, 0 free
    quint32 mask_ = 0;
};

QString safeStringForKey(const IndexedDictionary& dict, const char* key);
int safeIntForKey(const IndexedDictionary& dict, const char* key);
qint64 safeLongLongForKey(const IndexedDictionary& dict, const char* key);
double safeFloatForKey(const IndexedDictionary& dict, const char* key);
bool safeBoolForKey(const IndexedDictionary& dict, const char* key);
std::optional<QVariantMap> safeDictionaryForKey(const IndexedDictionary& dict, const char* key);

// The keys in ascending order of their leading integer ("2" before "10").
QStringList sortedKeysAscendingArray(const QVariantMap& dict);

// Value conversions, as the readers apply them to one value.
QString stringFromValue(const QVariant& value);
int intFromValue(const QVariant& value);
qint64 longLongFromValue(const QVariant& value);
double floatFromValue(const QVariant& value);
bool boolFromValue(const QVariant& value);

// Dictionary writer ----------------------------------------------------------------

// Stores the value only when it isValid(); otherwise leaves the dictionary as it was.
void safeSetObject(QVariantMap& dict, const QString& key, const QVariant& value);

// Array readers and writers -------------------------------------------------------

QVariant getObjectAtIndex(const QVariantList& array, quint32 index);
QVariant getRandomObject(const QVariantList& array);
// Appends unless absent (null is appended).
void safeAddObject(QVariantList& array, const QVariant& value);
// Inserts unless absent; the index must lie in 0...count.
void safeInsertObject(QVariantList& array, const QVariant& value, qsizetype index);

// Typed lists of shared objects follow the same rule: nothing is added for a null pointer.
template <class T, class U>
void safeAddObject(QList<std::shared_ptr<T>>& array, const std::shared_ptr<U>& value)
{
    if (value)
        array.append(value);
}

// String helpers -------------------------------------------------------------------

// "+" becomes a blank, then percent escapes are decoded as UTF-8. A null
// QString when the escapes are malformed or do not form valid UTF-8.
QString stringByDecodingURLFormat(const QString& text);
QString trimWhitespace(const QString& text);

// Lifetime -------------------------------------------------------------------------

// Keeps an extra reference to the object until the main loop next runs, so an
// object held only weakly can reach its owner first. Main thread only.
template <class T>
std::shared_ptr<T> temporaryOwnership(std::shared_ptr<T> object)
{
    if (object)
        base::onMain([object] { /* released here */ });
    return object;
}

// Paths ---------------------------------------------------------------------------

// The path of the name inside the app's Documents folder.
QString documentFilePath(const QString& name);
