#include "core/ZNExtended.h"

#include "platform/base/paths.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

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

// The leading decimal number of a text: white space, an optional sign, digits
// and, when `fraction` is set, a fraction and an exponent. Returns the
// matched characters (empty when the text does not begin with a number).
QByteArray leadingNumber(const QString& text, bool fraction)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    QByteArray out;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        out += char(text.at(i++).unicode());
    qsizetype digits = 0;
    auto isDigit = [&](qsizetype k) { return k < n && text.at(k) >= u'0' && text.at(k) <= u'9'; };
    while (isDigit(i)) {
        out += char(text.at(i++).unicode());
        ++digits;
    }
    if (fraction) {
        if (i < n && text.at(i) == u'.') {
            qsizetype j = i + 1;
            QByteArray frac = ".";
            while (isDigit(j)) {
                frac += char(text.at(j++).unicode());
                ++digits;
            }
            if (frac.size() > 1 || digits > 0) {
                out += frac;
                i = j;
            }
        }
        if (digits > 0 && i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
            qsizetype j = i + 1;
            QByteArray exp = "e";
            if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
                exp += char(text.at(j++).unicode());
            if (isDigit(j)) {
                while (isDigit(j))
                    exp += char(text.at(j++).unicode());
                out += exp;
            }
        }
    }
    if (digits == 0)
        return QByteArray();
    return out;
}

// Integer value of a text, saturating at the limits of the target width.
template <class Int>
Int textToInteger(const QString& text)
{
    QByteArray number = leadingNumber(text, false);
    if (number.isEmpty())
        return 0;
    const bool negative = number.startsWith('-');
    const char* begin = number.constData() + ((number.startsWith('-') || number.startsWith('+')) ? 1 : 0);
    const char* end = number.constData() + number.size();
    // Accumulate the magnitude with saturation.
    const unsigned long long limit = negative
        ? static_cast<unsigned long long>(std::numeric_limits<Int>::max()) + 1ULL
        : static_cast<unsigned long long>(std::numeric_limits<Int>::max());
    unsigned long long magnitude = 0;
    for (const char* p = begin; p != end; ++p) {
        const unsigned digit = unsigned(*p - '0');
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<Int>::min() : -static_cast<Int>(magnitude);
    return static_cast<Int>(magnitude);
}

double textToDouble(const QString& text)
{
    QByteArray number = leadingNumber(text, true);
    if (number.isEmpty())
        return 0.0;
    if (number.startsWith('+'))
        number.remove(0, 1);
    double value = 0.0;
    std::from_chars(number.constData(), number.constData() + number.size(), value);
    return value;
}

template <class Int>
Int doubleToInteger(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (d <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(d); // truncates toward zero
}

bool textToBool(const QString& text)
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

bool isValidKey(const QString& key)
{
    return !key.isEmpty() && key.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0;
}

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

QVariant valueForReaderKey(const QVariantMap& dict, const QString& key)
{
    if (!isValidKey(key))
        return QVariant();
    return dict.value(key);
}

} // namespace

// Tests ---------------------------------------------------------------------------

bool isNull(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::QVariantMap:
        return value.toMap().isEmpty();
    case QMetaType::QVariantHash:
        return value.toHash().isEmpty();
    case QMetaType::QVariantList:
        return value.toList().isEmpty();
    case QMetaType::QStringList:
        return value.toStringList().isEmpty();
    default:
        return false;
    }
}

bool isValidString(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    return !text.isEmpty() && text.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0;
}

bool isValidNumber(const QVariant& value)
{
    return isNumberType(value.typeId());
}

bool isValidDigital(const QVariant& value)
{
    return isValidNumber(value) || isValidString(value);
}

// Conversions -----------------------------------------------------------------------

QString stringFromValue(const QVariant& value)
{
    if (isValidString(value))
        return value.toString();
    if (!isValidNumber(value))
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isFloatingType(value.typeId())) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        if (value.typeId() == QMetaType::Float) {
            // The shortest text of the float itself: 12.7f reads "12.7", not
            // the digits of its widening to double ("12.699999809265137").
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.toFloat());
            if (result.ec == std::errc())
                return QString::fromLatin1(buffer, qsizetype(result.ptr - buffer));
        }
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong)
        return QString::number(value.toULongLong());
    return QString::number(value.toLongLong());
}

qint64 longLongFromValue(const QVariant& value)
{
    if (isValidNumber(value)) {
        if (isFloatingType(value.typeId()))
            return doubleToInteger<qint64>(value.toDouble());
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong)
            return static_cast<qint64>(value.toULongLong());
        return value.toLongLong();
    }
    if (isValidString(value))
        return textToInteger<qint64>(value.toString());
    return 0;
}

int intFromValue(const QVariant& value)
{
    if (isValidNumber(value)) {
        if (isFloatingType(value.typeId()))
            return doubleToInteger<int>(value.toDouble());
        // An integer of another width converts to 32 bits as integers do.
        return static_cast<int>(static_cast<quint32>(static_cast<quint64>(longLongFromValue(value))));
    }
    if (isValidString(value))
        return textToInteger<int>(value.toString());
    return 0;
}

double floatFromValue(const QVariant& value)
{
    if (isValidNumber(value)) {
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong)
            return double(value.toULongLong());
        return value.toDouble();
    }
    if (isValidString(value))
        return textToDouble(value.toString());
    return 0.0;
}

bool boolFromValue(const QVariant& value)
{
    if (isValidNumber(value)) {
        if (isFloatingType(value.typeId()))
            return value.toDouble() != 0.0;
        return value.toLongLong() != 0 || value.toULongLong() != 0;
    }
    if (isValidString(value))
        return textToBool(value.toString());
    return false;
}

// Dictionary readers ------------------------------------------------------------------

QString safeStringForKey(const QVariantMap& dict, const QString& key)
{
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
    const QVariant value = valueForReaderKey(dict, key);
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap storage;
        return asMap(value, storage);
    }
    return std::nullopt;
}

QVariant getObjectForKey(const QVariantMap& dict, const QString& key)
{
    if (key.isEmpty() || dict.isEmpty())
        return QVariant();
    const QVariant value = dict.value(key);
    if (isNull(value))
        return QVariant();
    return value;
}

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

QStringList sortedKeysAscendingArray(const QVariantMap& dict)
{
    QList<QPair<int, QString>> keyed;
    keyed.reserve(dict.size());
    for (auto it = dict.cbegin(); it != dict.cend(); ++it)
        keyed.append({textToInteger<int>(it.key()), it.key()});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList keys;
    keys.reserve(keyed.size());
    for (const auto& k : keyed)
        keys << k.second;
    return keys;
}

// Writers -------------------------------------------------------------------------------

void safeSetObject(QVariantMap& dict, const QString& key, const QVariant& value)
{
    if (key.isNull() || !isValid(value))
        return;
    dict.insert(key, value);
}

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
    const quint32 pick = QRandomGenerator::global()->generate();
    return getObjectAtIndex(array, quint32(pick % quint32(array.size())));
}

void safeAddObject(QVariantList& array, const QVariant& value)
{
    if (value.isValid())
        array.append(value);
}

void safeInsertObject(QVariantList& array, const QVariant& value, qsizetype index)
{
    if (!value.isValid())
        return;
    array.insert(qBound(qsizetype(0), index, array.size()), value);
}

// Strings ----------------------------------------------------------------------------

QString stringByDecodingURLFormat(const QString& text)
{
    QString spaced = text;
    spaced.replace(u'+', u' ');
    const QByteArray utf8 = spaced.toUtf8();
    QByteArray decoded;
    decoded.reserve(utf8.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c != '%') {
            decoded += c;
            continue;
        }
        const int hi = i + 1 < utf8.size() ? hex(utf8.at(i + 1)) : -1;
        const int lo = i + 2 < utf8.size() ? hex(utf8.at(i + 2)) : -1;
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

QString trimWhitespace(const QString& text)
{
    return text.trimmed();
}

QString documentFilePath(const QString& name)
{
    return base::joinPath(base::documentsPath(), name);
}
