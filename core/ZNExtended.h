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

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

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

    // The value the readers find under a key written in the code (UTF-8):
    // null when there is none, and under a key they do not take (empty or
    // "null"). Always inline, so that a literal key's length and hash are
    // worked out when compiling.
    Q_ALWAYS_INLINE const QVariant* findCodeKey(const char* key) const;

private:
    // The hash of a key (its UTF-16 units, or the bytes of an ASCII key).
    template <class Unit>
    static constexpr quint32 keyHash(const Unit* key, qsizetype length)
    {
        // A few units and the length: reader keys are short and differ in
        // their length or at their ends, and a look-up compares the key in
        // full anyway.
        auto unit = [key](qsizetype i) { return quint32(static_cast<std::make_unsigned_t<Unit>>(key[i])); };
        quint32 h = quint32(length);
        if (length > 0) {
            h = h * 31 + unit(0);
            h = h * 31 + unit(length / 2);
            h = h * 31 + unit(length - 1);
        }
        if (length > 3) {
            h = h * 31 + unit(1);
            h = h * 31 + unit(length - 2);
        }
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        return h;
    }

    struct Entry {
        const QChar* key;
        qsizetype length;
        const QVariant* value;
        quint32 hash;
    };
    template <class Unit>
    const QVariant* lookUp(const Unit* key, qsizetype length, quint32 hash) const;
    const QVariant* findAscii(const char* key, qsizetype length, quint32 hash) const;
    // findCodeKey() for a key that is not plain ASCII, or that readers do not take.
    const QVariant* findOtherCodeKey(const char* key, qsizetype length) const;

    QVarLengthArray<Entry, 64> entries_;
    QVarLengthArray<int, 128> slots_; // open addressing: entry index + 1, 0 free
    quint32 mask_ = 0;
};

Q_ALWAYS_INLINE QString safeStringForKey(const IndexedDictionary& dict, const char* key);
Q_ALWAYS_INLINE int safeIntForKey(const IndexedDictionary& dict, const char* key);
Q_ALWAYS_INLINE qint64 safeLongLongForKey(const IndexedDictionary& dict, const char* key);
Q_ALWAYS_INLINE double safeFloatForKey(const IndexedDictionary& dict, const char* key);
Q_ALWAYS_INLINE bool safeBoolForKey(const IndexedDictionary& dict, const char* key);
Q_ALWAYS_INLINE std::optional<QVariantMap> safeDictionaryForKey(const IndexedDictionary& dict, const char* key);

// The keys in ascending order of their leading integer ("2" before "10").
QStringList sortedKeysAscendingArray(const QVariantMap& dict);

// One entry of a dictionary read as a keyed list: its key, and the value a
// reader finds under it (the absent value under a key no reader takes, the
// empty text or "null").
struct KeyedEntry {
    const QString* key;
    const QVariant* value;
};
using KeyedEntries = QVarLengthArray<KeyedEntry, 16>;

// The entries in the order of sortedKeysAscendingArray(), without a look-up
// per key. They refer to the dictionary, which must stay alive and unchanged
// while they are used.
KeyedEntries sortedEntriesAscending(const QVariantMap& dict);

// Value conversions, as the readers apply them to one value.
QString stringFromValue(const QVariant& value);
// A dictionary (a hash converted to one); nothing for any other value.
std::optional<QVariantMap> dictionaryFromValue(const QVariant& value);
int intFromValue(const QVariant& value);
qint64 longLongFromValue(const QVariant& value);
double floatFromValue(const QVariant& value);
bool boolFromValue(const QVariant& value);

Q_ALWAYS_INLINE const QVariant* IndexedDictionary::findCodeKey(const char* key) const
{
    if (!key)
        return nullptr;
    const qsizetype length = qsizetype(std::char_traits<char>::length(key));
    // ASCII: no byte with its high bit set, looked for eight bytes at a time.
    auto word = [key](qsizetype at) {
        quint64 w;
        std::memcpy(&w, key + at, 8);
        return w;
    };
    quint64 high = 0;
    if (length >= 8) {
        for (qsizetype at = 0; at + 8 < length; at += 8)
            high |= word(at);
        high |= word(length - 8);
    } else {
        for (qsizetype i = 0; i < length; ++i)
            high |= static_cast<unsigned char>(key[i]);
    }
    bool plain = length > 0 && !(high & 0x8080808080808080ull);
    if (plain && length == 4) {
        auto lower = [key](int i) { return char(key[i] | 0x20); };
        plain = !(lower(0) == 'n' && lower(1) == 'u' && lower(2) == 'l' && lower(3) == 'l');
    }
    if (!plain)
        return findOtherCodeKey(key, length);
    return findAscii(key, length, keyHash(key, length));
}

// Absent values read as the conversions' defaults. Always inline, as
// findCodeKey() is.
Q_ALWAYS_INLINE QString safeStringForKey(const IndexedDictionary& dict, const char* key)
{
    const QVariant* value = dict.findCodeKey(key);
    return value ? stringFromValue(*value) : QString();
}

Q_ALWAYS_INLINE int safeIntForKey(const IndexedDictionary& dict, const char* key)
{
    const QVariant* value = dict.findCodeKey(key);
    return value ? intFromValue(*value) : 0;
}

Q_ALWAYS_INLINE qint64 safeLongLongForKey(const IndexedDictionary& dict, const char* key)
{
    const QVariant* value = dict.findCodeKey(key);
    return value ? longLongFromValue(*value) : 0;
}

Q_ALWAYS_INLINE double safeFloatForKey(const IndexedDictionary& dict, const char* key)
{
    const QVariant* value = dict.findCodeKey(key);
    return value ? floatFromValue(*value) : 0.0;
}

Q_ALWAYS_INLINE bool safeBoolForKey(const IndexedDictionary& dict, const char* key)
{
    const QVariant* value = dict.findCodeKey(key);
    return value && boolFromValue(*value);
}

Q_ALWAYS_INLINE std::optional<QVariantMap> safeDictionaryForKey(const IndexedDictionary& dict, const char* key)
{
    const QVariant* value = dict.findCodeKey(key);
    return value ? dictionaryFromValue(*value) : std::nullopt;
}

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
