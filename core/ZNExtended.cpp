/*
 * Reads loosely typed values parsed from service replies without failing. It has tests for null
 * and valid values, conversions of one QVariant to text, integer, double or truth value, and
 * readers that look a key up in a map (or in a variant holding a map or hash) and convert what
 * they find. For the safe…ForKey readers, an empty key or the text "null" in any case counts as
 * absent, and a missing or unusable value falls back to a null text, 0, false or no dictionary.
 * IndexedDictionary builds an open-addressing table over a map's own keys and values, and
 * sortedEntriesAscending orders entries by the integer their keys begin with.
 */
#include "core/ZNExtended.h"

#include "platform/base/json.h"
#include "platform/base/paths.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bool and the character types count as numbers too, so isValidNumber accepts them and the
// converters read them through their numeric paths.
bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isFloatingType(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Only the ASCII digits 0 to 9 count; any other Unicode digit ends a number here.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The leading decimal number of a text: white space, an optional sign, digits
// and, when `fraction` is set, a fraction and an exponent. Writes the
// matched characters to `out` (nothing when the text does not begin with a
// number).
template <class Buffer>
void leadingNumber(QStringView text, bool fraction, Buffer& out)
{
    // Examples: "  -12.5e3x" gives "-12.5e3", ".5" gives ".5" and "5." gives "5.". "1e" and "1e+"
    // give "1", because an exponent is taken only with a digit after it. "-", "." and "abc" give
    // nothing, and text after the number is ignored.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        out.append(char(text.at(i++).unicode()));
    qsizetype digits = 0;
    auto isDigit = [&](qsizetype k) { return k < n && isAsciiDigit(text.at(k)); };
    while (isDigit(i)) {
        out.append(char(text.at(i++).unicode()));
        ++digits;
    }
    if (fraction) {
        if (i < n && text.at(i) == u'.') {
            qsizetype j = i + 1;
            qsizetype fractionDigits = 0;
            while (isDigit(j)) {
                ++j;
                ++fractionDigits;
            }
            digits += fractionDigits;
            if (fractionDigits > 0 || digits > 0) {
                out.append('.');
                for (qsizetype k = i + 1; k < j; ++k)
                    out.append(char(text.at(k).unicode()));
                i = j;
            }
        }
        if (digits > 0 && i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
            qsizetype j = i + 1;
            const qsizetype signAt = j;
            if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
                ++j;
            if (isDigit(j)) {
                out.append('e');
                for (qsizetype k = signAt; k < j; ++k)
                    out.append(char(text.at(k).unicode()));
                while (isDigit(j))
                    out.append(char(text.at(j++).unicode()));
            }
        }
    }
    // A sign with no digit after it has already been written to out, so this clear is what makes
    // "+x" yield nothing.
    if (digits == 0)
        out.clear();
}

// Integer value of a text's leading number (white space, an optional sign,
// digits), saturating at the limits of the target width; 0 without one.
template <class Int>
Int textToInteger(QStringView text)
{
    // Saturation for int: "2147483648" holds 214748364 before its last digit 8, and (2147483647 -
    // 8) / 10 = 214748363 is smaller, so the result is 2147483647. For "-2147483648" the limit is
    // 2147483648, the bound is 214748364, the last digit fits and magnitude equals the limit,
    // which returns the minimum. "  +42abc" gives 42; "", "-" and "abc" give 0.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';
    if (i >= n || !isAsciiDigit(text.at(i)))
        return 0;
    // Accumulate the magnitude with saturation.
    const unsigned long long limit = negative
        ? static_cast<unsigned long long>(std::numeric_limits<Int>::max()) + 1ULL
        : static_cast<unsigned long long>(std::numeric_limits<Int>::max());
    unsigned long long magnitude = 0;
    for (; i < n && isAsciiDigit(text.at(i)); ++i) {
        const unsigned digit = unsigned(text.at(i).unicode() - u'0');
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // For a negative number the limit is one above the maximum, so magnitude reaching it means the
    // minimum. That value is returned directly because negating it after a cast to Int would not
    // fit.
    if (negative)
        return magnitude == limit ? std::numeric_limits<Int>::min() : -static_cast<Int>(magnitude);
    return static_cast<Int>(magnitude);
}

double textToDouble(QStringView text)
{
    QVarLengthArray<char, 64> number;
    leadingNumber(text, true, number);
    if (number.isEmpty())
        return 0.0;
    const char* begin = number.constData();
    // std::from_chars takes a leading minus but not a plus, so a plus is stepped over.
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    // A number beyond double's range leaves value untouched, so it reads 0.0.
    std::from_chars(begin, number.constData() + number.size(), value);
    return value;
}

template <class Int>
Int doubleToInteger(double d)
{
    if (std::isnan(d))
        return 0;
    // For a 64-bit Int, double(max) rounds up to 2^63, so this test also catches 2^63 itself,
    // which static_cast could not hold.
    if (d >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (d <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(d); // truncates toward zero
}

// Skips white space, a sign and leading zeros, then decides on one character: Y, y, T, t or a
// digit 1 to 9 means true. "yes", "True", "007" and "-1" are true; "", "0", "false" and "0.5" (a
// point follows the zero) are false.
bool textToBool(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < n && text.at(i) == u'0')
        ++i;
    if (i >= n)
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// "null" in any case: the service's word for nothing, in keys and values.
bool isNullText(QStringView text)
{
    // Exactly four characters, so " null" or "nullx" are ordinary texts.
    return text.size() == 4 && text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

// Every safe…ForKey reader and isValidString accept a key or text only when it is non-empty and
// not "null".
bool isValidKey(QStringView key)
{
    return !key.isEmpty() && !isNullText(key);
}

// The value of the type the variant holds, in place (the caller has checked
// the type).
template <class T>
const T& held(const QVariant& value)
{
    // Reads through constData with no conversion or copy, which is only right when the type
    // matches, so each caller tests typeId first.
    return *static_cast<const T*>(value.constData());
}

// The text a value holds, without copying it; null when it holds none.
const QString* textOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? &held<QString>(value) : nullptr;
}

// Fills the caller's storage and returns it. A map is copied in, a hash is copied pair by pair
// into the sorted map, and any other value leaves storage as passed; every caller passes it empty,
// so keys then read as their defaults.
const QVariantMap& asMap(const QVariant& value, QVariantMap& storage)
{
    if (value.typeId() == QMetaType::QVariantMap)
        storage = value.toMap();
    else if (value.typeId() == QMetaType::QVariantHash) {
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            storage.insert(it.key(), it.value());
    }
    return storage;
}

// A dictionary value as a map (a hash converted); nothing for anything else.
std::optional<QVariantMap> dictionaryOf(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::QVariantMap)
        return held<QVariantMap>(value);
    if (type == QMetaType::QVariantHash) {
        QVariantMap storage;
        return asMap(value, storage);
    }
    return std::nullopt;
}

const QVariant& absentValue()
{
    // A static invalid QVariant, so readers can return a reference for a missing key just as for a
    // found one.
    static const QVariant absent;
    return absent;
}

// The value under a valid key, in place; the absent value otherwise.
const QVariant& valueForReaderKey(const QVariantMap& dict, const QString& key)
{
    // The reference points into dict, so it holds only while the map lives unchanged; the readers
    // convert it at once.
    if (!isValidKey(key))
        return absentValue();
    const auto it = dict.constFind(key);
    return it == dict.constEnd() ? absentValue() : it.value();
}

// A key written in the code, as the QString it stands for. A short ASCII key
// is widened into the object's own buffer and viewed in place, so looking it
// up allocates nothing.
class CodeKey {
public:
    // A key of at most 64 ASCII characters is widened into buffer_, and text_ views that buffer
    // without owning it, so the text is good only while the CodeKey lives. A longer or non-ASCII
    // key is decoded from UTF-8 into an owned string. A null pointer leaves text_ null, which
    // isValidKey rejects.
    explicit CodeKey(const char* key)
    {
        if (!key)
            return;
        const size_t length = std::strlen(key);
        if (length <= sizeof buffer_ / sizeof buffer_[0]) {
            bool ascii = true;
            for (size_t i = 0; i < length && ascii; ++i) {
                ascii = static_cast<unsigned char>(key[i]) < 0x80;
                buffer_[i] = char16_t(key[i]);
            }
            if (ascii) {
                text_ = QString::fromRawData(reinterpret_cast<const QChar*>(buffer_), qsizetype(length));
                return;
            }
        }
        text_ = QString::fromUtf8(key, qsizetype(length));
    }
    // A copy would leave text_ viewing the source object's buffer, so copying and assignment are
    // deleted.
    CodeKey(const CodeKey&) = delete;
    CodeKey& operator=(const CodeKey&) = delete;

    const QString& text() const { return text_; }

private:
    char16_t buffer_[64];
    QString text_;
};

} // namespace

// Tests ---------------------------------------------------------------------------

bool isNull(const QVariant& value)
{
    // Besides no value and nullptr, an empty text, map, hash, list or string list counts as null.
    // Numbers never do, not even 0 or false, and neither does the text "null".
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::QString:
        return held<QString>(value).isEmpty();
    case QMetaType::QVariantMap:
        return held<QVariantMap>(value).isEmpty();
    case QMetaType::QVariantHash:
        return held<QVariantHash>(value).isEmpty();
    case QMetaType::QVariantList:
        return held<QVariantList>(value).isEmpty();
    case QMetaType::QStringList:
        return held<QStringList>(value).isEmpty();
    default:
        return false;
    }
}

// A text that is empty or "null" fails, and so does any number.
bool isValidString(const QVariant& value)
{
    const QString* text = textOf(value);
    return text && isValidKey(*text);
}

bool isValidNumber(const QVariant& value)
{
    return isNumberType(value.typeId());
}

// Any non-empty text other than "null" passes, even "abc", which the converters then read as 0.
bool isValidDigital(const QVariant& value)
{
    return isValidNumber(value) || isValidString(value);
}

// Conversions -----------------------------------------------------------------------

// The common types of parsed values (64-bit integers, doubles, truth values,
// texts) are read in place; the rest through QVariant's conversions.

QString stringFromValue(const QVariant& value)
{
    // Examples: "abc" stays "abc", while "" and "NULL" give a null text; 42 gives "42", true gives
    // "1", 3.0 gives "3" and 2.5 gives "2.5"; a map or list gives a null text.
    const int type = value.typeId();
    switch (type) {
    case QMetaType::QString: {
        const QString& text = held<QString>(value);
        return isValidKey(text) ? text : QString();
    }
    case QMetaType::LongLong:
        return QString::number(held<qlonglong>(value));
    case QMetaType::Int:
        return QString::number(held<int>(value));
    case QMetaType::Bool:
        return held<bool>(value) ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    if (!isNumberType(type))
        return QString();
    if (isFloatingType(type)) {
        const double d = value.toDouble();
        // A whole floating value below 1e15 in size is printed through qint64 as a plain integer.
        // Larger values, fractions and infinities go the shortest round-trip way below.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        if (type == QMetaType::Float) {
            // The shortest text of the float itself: 12.7f reads "12.7", not
            // the digits of its widening to double ("12.699999809265137").
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.toFloat());
            if (result.ec == std::errc())
                return QString::fromLatin1(buffer, qsizetype(result.ptr - buffer));
        }
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    // Unsigned types are read as unsigned, so a value above 2^63 - 1 prints its true digits.
    if (type == QMetaType::ULongLong || type == QMetaType::ULong)
        return QString::number(value.toULongLong());
    return QString::number(value.toLongLong());
}

// Texts saturate: "12abc" gives 12, "abc" gives 0 and "99999999999999999999" gives the 64-bit
// maximum. Doubles truncate and saturate through doubleToInteger, and true gives 1.
qint64 longLongFromValue(const QVariant& value)
{
    const int type = value.typeId();
    switch (type) {
    case QMetaType::LongLong:
        return held<qlonglong>(value);
    case QMetaType::Int:
        return held<int>(value);
    case QMetaType::Bool:
        return held<bool>(value) ? 1 : 0;
    case QMetaType::Double:
        return doubleToInteger<qint64>(held<double>(value));
    case QMetaType::QString: {
        const QString& text = held<QString>(value);
        return isValidKey(text) ? textToInteger<qint64>(text) : 0;
    }
    default:
        break;
    }
    if (isNumberType(type)) {
        if (isFloatingType(type))
            return doubleToInteger<qint64>(value.toDouble());
        // static_cast keeps the bits, so an unsigned value above 2^63 - 1 comes out negative.
        if (type == QMetaType::ULongLong || type == QMetaType::ULong)
            return static_cast<qint64>(value.toULongLong());
        return value.toLongLong();
    }
    return 0;
}

// Doubles and texts saturate at the int limits, but integers of other widths keep only their low
// 32 bits. A LongLong 3000000000 gives -1294967296, and 4294967301 (2^32 + 5) gives 5.
int intFromValue(const QVariant& value)
{
    const int type = value.typeId();
    switch (type) {
    case QMetaType::Double:
        return doubleToInteger<int>(held<double>(value));
    case QMetaType::QString: {
        const QString& text = held<QString>(value);
        return isValidKey(text) ? textToInteger<int>(text) : 0;
    }
    default:
        break;
    }
    if (isNumberType(type)) {
        if (isFloatingType(type))
            return doubleToInteger<int>(value.toDouble());
        // An integer of another width converts to 32 bits as integers do.
        return static_cast<int>(static_cast<quint32>(static_cast<quint64>(longLongFromValue(value))));
    }
    return 0;
}

double floatFromValue(const QVariant& value)
{
    const int type = value.typeId();
    switch (type) {
    case QMetaType::Double:
        return held<double>(value);
    case QMetaType::LongLong:
        return double(held<qlonglong>(value));
    case QMetaType::Int:
        return double(held<int>(value));
    case QMetaType::Bool:
        return held<bool>(value) ? 1.0 : 0.0;
    case QMetaType::QString: {
        const QString& text = held<QString>(value);
        // A text gives its leading number: "3.5kg" gives 3.5, " -2e3" gives -2000 and "kg" gives
        // 0.0.
        return isValidKey(text) ? textToDouble(text) : 0.0;
    }
    default:
        break;
    }
    if (isNumberType(type)) {
        if (type == QMetaType::ULongLong || type == QMetaType::ULong)
            return double(value.toULongLong());
        return value.toDouble();
    }
    return 0.0;
}

bool boolFromValue(const QVariant& value)
{
    const int type = value.typeId();
    switch (type) {
    case QMetaType::Bool:
        return held<bool>(value);
    case QMetaType::LongLong:
        return held<qlonglong>(value) != 0;
    case QMetaType::Int:
        return held<int>(value) != 0;
    case QMetaType::Double:
        return held<double>(value) != 0.0;
    case QMetaType::QString: {
        const QString& text = held<QString>(value);
        // "true", "Yes" and "2" are true; "false", "0" and "null" are false.
        return isValidKey(text) && textToBool(text);
    }
    default:
        break;
    }
    if (isNumberType(type)) {
        if (isFloatingType(type))
            return value.toDouble() != 0.0;
        return value.toLongLong() != 0 || value.toULongLong() != 0;
    }
    return false;
}

std::optional<QVariantMap> dictionaryFromValue(const QVariant& value)
{
    return dictionaryOf(value);
}

// Dictionary readers ------------------------------------------------------------------

QString safeStringForKey(const QVariantMap& dict, const QString& key)
{
    // Each reader takes the value under a valid key and converts it. An empty or "null" key, a
    // missing key or an unconvertible value gives the type's default.
    return stringFromValue(valueForReaderKey(dict, key));
}

int safeIntForKey(const QVariantMap& dict, const QString& key)
{
    return intFromValue(valueForReaderKey(dict, key));
}

qint64 safeLongLongForKey(const QVariantMap& dict, const QString& key)
{
    return longLongFromValue(valueForReaderKey(dict, key));
}

double safeFloatForKey(const QVariantMap& dict, const QString& key)
{
    return floatFromValue(valueForReaderKey(dict, key));
}

bool safeBoolForKey(const QVariantMap& dict, const QString& key)
{
    return boolFromValue(valueForReaderKey(dict, key));
}

std::optional<QVariantMap> safeDictionaryForKey(const QVariantMap& dict, const QString& key)
{
    return dictionaryOf(valueForReaderKey(dict, key));
}

// Unlike the safe readers, only an empty key is refused, so a "null" key is looked up. A value
// that isNull counts (no value, or an empty text or collection) comes back invalid; any other
// value comes back unconverted.
QVariant getObjectForKey(const QVariantMap& dict, const QString& key)
{
    if (key.isEmpty() || dict.isEmpty())
        return QVariant();
    const auto it = dict.constFind(key);
    if (it == dict.constEnd() || isNull(it.value()))
        return QVariant();
    return it.value();
}

// A variant holding neither a map nor a hash reads as an empty map, so every key gives the
// default. A hash is copied into a map on each call.
QString safeStringForKey(const QVariant& dict, const QString& key)
{
    QVariantMap storage;
    return safeStringForKey(asMap(dict, storage), key);
}

int safeIntForKey(const QVariant& dict, const QString& key)
{
    QVariantMap storage;
    return safeIntForKey(asMap(dict, storage), key);
}

qint64 safeLongLongForKey(const QVariant& dict, const QString& key)
{
    QVariantMap storage;
    return safeLongLongForKey(asMap(dict, storage), key);
}

double safeFloatForKey(const QVariant& dict, const QString& key)
{
    QVariantMap storage;
    return safeFloatForKey(asMap(dict, storage), key);
}

bool safeBoolForKey(const QVariant& dict, const QString& key)
{
    QVariantMap storage;
    return safeBoolForKey(asMap(dict, storage), key);
}

std::optional<QVariantMap> safeDictionaryForKey(const QVariant& dict, const QString& key)
{
    QVariantMap storage;
    return safeDictionaryForKey(asMap(dict, storage), key);
}

QVariant getObjectForKey(const QVariant& dict, const QString& key)
{
    QVariantMap storage;
    return getObjectForKey(asMap(dict, storage), key);
}

QString safeStringForKey(const QVariantMap& dict, const char* key)
{
    // The CodeKey temporary lives until this call has returned, so the text it views stays valid
    // for the whole lookup.
    return safeStringForKey(dict, CodeKey(key).text());
}

int safeIntForKey(const QVariantMap& dict, const char* key)
{
    return safeIntForKey(dict, CodeKey(key).text());
}

qint64 safeLongLongForKey(const QVariantMap& dict, const char* key)
{
    return safeLongLongForKey(dict, CodeKey(key).text());
}

double safeFloatForKey(const QVariantMap& dict, const char* key)
{
    return safeFloatForKey(dict, CodeKey(key).text());
}

bool safeBoolForKey(const QVariantMap& dict, const char* key)
{
    return safeBoolForKey(dict, CodeKey(key).text());
}

std::optional<QVariantMap> safeDictionaryForKey(const QVariantMap& dict, const char* key)
{
    return safeDictionaryForKey(dict, CodeKey(key).text());
}

QVariant getObjectForKey(const QVariantMap& dict, const char* key)
{
    return getObjectForKey(dict, CodeKey(key).text());
}

QString safeStringForKey(const QVariant& dict, const char* key)
{
    QVariantMap storage;
    return safeStringForKey(asMap(dict, storage), key);
}

int safeIntForKey(const QVariant& dict, const char* key)
{
    QVariantMap storage;
    return safeIntForKey(asMap(dict, storage), key);
}

qint64 safeLongLongForKey(const QVariant& dict, const char* key)
{
    QVariantMap storage;
    return safeLongLongForKey(asMap(dict, storage), key);
}

double safeFloatForKey(const QVariant& dict, const char* key)
{
    QVariantMap storage;
    return safeFloatForKey(asMap(dict, storage), key);
}

bool safeBoolForKey(const QVariant& dict, const char* key)
{
    QVariantMap storage;
    return safeBoolForKey(asMap(dict, storage), key);
}

std::optional<QVariantMap> safeDictionaryForKey(const QVariant& dict, const char* key)
{
    QVariantMap storage;
    return safeDictionaryForKey(asMap(dict, storage), key);
}

QVariant getObjectForKey(const QVariant& dict, const char* key)
{
    QVariantMap storage;
    return getObjectForKey(asMap(dict, storage), key);
}

// Indexed dictionaries ----------------------------------------------------------------

IndexedDictionary::IndexedDictionary(const QVariantMap& dict)
{
    // entries_ keeps pointers to the map's own key text and value, so the map must outlive the
    // index and stay unchanged. slots_ holds 0 for an empty slot and otherwise an entry's position
    // plus one. Capacity is the least power of two, at least 8, that is no smaller than twice the
    // entry count, so at most half the slots fill: 5 entries give 16 slots and mask 15.
    const qsizetype count = dict.size();
    entries_.reserve(count);
    quint32 capacity = 8;
    while (capacity < quint32(2 * count))
        capacity *= 2;
    mask_ = capacity - 1;
    slots_.resize(capacity);
    std::fill(slots_.begin(), slots_.end(), 0);
    for (auto it = dict.constBegin(); it != dict.constEnd(); ++it) {
        const QString& key = it.key();
        const quint32 hash = keyHash(reinterpret_cast<const char16_t*>(key.constData()), key.size());
        entries_.append({key.constData(), key.size(), &it.value(), hash});
        quint32 slot = hash & mask_;
        // Linear probing: a taken slot passes the entry on to the next one, wrapping through the
        // mask. QMap keys are unique, so no duplicate is checked.
        while (slots_[slot])
            slot = (slot + 1) & mask_;
        // Written after append, so entries_.size() is the new entry's position plus one, which
        // keeps 0 free to mean empty.
        slots_[slot] = int(entries_.size());
    }
}

namespace {

// Whether the UTF-16 text equals the text of the units (bytes standing for
// Latin-1 characters, or UTF-16 units).
bool sameUnits(const QChar* text, const char* units, qsizetype length)
{
#if defined(__SSE2__)
    // Eight bytes are widened to 16 bits with zeros and compared against eight QChars at once; all
    // sixteen mask bits set means all eight match. For length 11 the loop checks positions 0 to 7
    // and the last check covers 3 to 10; for length 8 only the last check runs.
    if (length >= 8) {
        // Eight at a time, the last eight overlapping the ones before.
        const __m128i zero = _mm_setzero_si128();
        auto same8 = [&](qsizetype at) {
            const __m128i wide = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(units + at)), zero);
            const __m128i have = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            return _mm_movemask_epi8(_mm_cmpeq_epi16(wide, have)) == 0xFFFF;
        };
        for (qsizetype at = 0; at + 8 < length; at += 8) {
            if (!same8(at))
                return false;
        }
        return same8(length - 8);
    }
#endif
    // Each byte is read as unsigned and widened, so a byte above 0x7F matches the Latin-1
    // character of that value, not a UTF-8 sequence.
    for (qsizetype i = 0; i < length; ++i) {
        if (text[i].unicode() != char16_t(static_cast<unsigned char>(units[i])))
            return false;
    }
    return true;
}

bool sameUnits(const QChar* text, const char16_t* units, qsizetype length)
{
    return std::memcmp(text, units, size_t(length) * sizeof(char16_t)) == 0;
}

} // namespace

template <class Unit>
const QVariant* IndexedDictionary::lookUp(const Unit* key, qsizetype length, quint32 hash) const
{
    // Probes from the hash's home slot until an empty slot, which exists because the table is at
    // most half full. The cheap hash and length tests run before the text comparison.
    for (quint32 slot = hash & mask_; slots_[slot]; slot = (slot + 1) & mask_) {
        const Entry& entry = entries_[slots_[slot] - 1];
        if (entry.hash == hash && entry.length == length && sameUnits(entry.key, key, length))
            return entry.value;
    }
    return nullptr;
}

const QVariant* IndexedDictionary::find(QStringView key) const
{
    return lookUp(key.utf16(), key.size(), keyHash(key.utf16(), key.size()));
}

const QVariant* IndexedDictionary::find(const char* asciiKey, qsizetype length) const
{
    return lookUp(asciiKey, length, keyHash(asciiKey, length));
}

// The caller supplies the hash, which must be the one keyHash gives for these units, or the probe
// starts at the wrong slot.
const QVariant* IndexedDictionary::findAscii(const char* key, qsizetype length, quint32 hash) const
{
    return lookUp(key, length, hash);
}

// The key is decoded from UTF-8 and looked up as UTF-16; an empty or "null" key finds nothing.
const QVariant* IndexedDictionary::findOtherCodeKey(const char* key, qsizetype length) const
{
    const QString text = QString::fromUtf8(key, length);
    return isValidKey(text) ? find(text) : nullptr;
}

// Orders entries by the integer each key begins with (a key without one ranks 0). QMap yields "1",
// "10", "2" in text order, ranked 1, 10, 2, and the sort gives 1, 2, 10. The sort runs only when
// that order is not already ascending, and it is stable, so equal ranks keep text order. The
// entries point into the map, which must outlive them.
KeyedEntries sortedEntriesAscending(const QVariantMap& dict)
{
    struct Ranked {
        int rank;
        KeyedEntry entry;
    };
    QVarLengthArray<Ranked, 16> ranked;
    ranked.reserve(dict.size());
    bool sorted = true;
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        const QString& key = it.key();
        const int rank = textToInteger<int>(key);
        sorted = sorted && (ranked.isEmpty() || ranked.back().rank <= rank);
        // An entry under an empty or "null" key keeps its place, but its value is the absent
        // value.
        ranked.append({rank, {&key, isValidKey(key) ? &it.value() : &absentValue()}});
    }
    if (!sorted)
        std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    KeyedEntries out;
    out.reserve(ranked.size());
    for (const Ranked& r : ranked)
        out.append(r.entry);
    return out;
}

QStringList sortedKeysAscendingArray(const QVariantMap& dict)
{
    QStringList keys;
    const KeyedEntries entries = sortedEntriesAscending(dict);
    keys.reserve(entries.size());
    for (const KeyedEntry& entry : entries)
        keys << *entry.key;
    return keys;
}

// Writers -------------------------------------------------------------------------------

void safeSetObject(QVariantMap& dict, const QString& key, const QVariant& value)
{
    // Only a null key is refused; an empty but non-null key is stored.
    if (key.isNull() || !isValid(value))
        return;
    dict.insert(key, value);
}

// An index past the end, or an element that isNull counts, gives an invalid QVariant.
QVariant getObjectAtIndex(const QVariantList& array, quint32 index)
{
    if (array.isEmpty() || qsizetype(index) >= array.size())
        return QVariant();
    const QVariant& value = array.at(qsizetype(index));
    return isNull(value) ? QVariant() : value;
}

QVariant getRandomObject(const QVariantList& array)
{
    if (array.isEmpty())
        return QVariant();
    // The random 32-bit number is reduced modulo the size. The element picked may be null-like,
    // which gives an invalid QVariant.
    const quint32 pick = QRandomGenerator::global()->generate();
    return getObjectAtIndex(array, quint32(pick % quint32(array.size())));
}

void safeAddObject(QVariantList& array, const QVariant& value)
{
    // Only QVariant::isValid is tested here, so an empty text or list is still appended, unlike
    // getObjectAtIndex's isNull test.
    if (value.isValid())
        array.append(value);
}

void safeInsertObject(QVariantList& array, const QVariant& value, qsizetype index)
{
    if (!value.isValid())
        return;
    // The index is clamped into 0..size: -3 inserts at the front, and 100 in a two-element list
    // inserts at the end.
    array.insert(qBound(qsizetype(0), index, array.size()), value);
}

// Strings ----------------------------------------------------------------------------

QString stringByDecodingURLFormat(const QString& text)
{
    // Every '+' becomes a space before decoding, so an escaped "%2B" still yields '+':
    // "a+b%2Bc%20d" gives "a b+c d". A '%' without two hex digits after it, or bytes that are not
    // valid UTF-8, make the result a null QString. An empty input gives an empty but non-null
    // text, so callers can tell failure from empty.
    QString spaced = text;
    spaced.replace(u'+', u' ');
    const QByteArray utf8 = spaced.toUtf8();
    QByteArray decoded;
    decoded.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c != '%') {
            decoded += c;
            continue;
        }
        // Escapes are decoded byte by byte over the UTF-8 form, so several of them can make up one
        // multi-byte character. A value below 0 marks a character that is not hex, and a digit
        // missing at the end counts the same way.
        const int hi = i + 1 < utf8.size() ? base::hexDigitValue(utf8.at(i + 1)) : -1;
        const int lo = i + 2 < utf8.size() ? base::hexDigitValue(utf8.at(i + 2)) : -1;
        if (hi < 0 || lo < 0)
            return QString();
        decoded += char(hi * 16 + lo);
        i += 2;
    }
    // ConvertInitialBom: an escaped U+FEFF at the start is text like any
    // other, not a byte order mark to drop.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString out = decoder.decode(decoded);
    if (decoder.hasError())
        return QString();
    if (out.isNull())
        out = QLatin1String(""); // an empty text is still a text, not absent
    return out;
}

// QString::trimmed drops white space at both ends, Unicode spaces included.
QString trimWhitespace(const QString& text)
{
    return text.trimmed();
}

QString documentFilePath(const QString& name)
{
    return base::joinPath(base::documentsPath(), name);
}
