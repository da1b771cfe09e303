/*
 * Turns a parameter dictionary into form data. formPairs flattens nested maps and lists into
 * ordered name-value pairs by recursing through appendPairs, and formEncoded percent-escapes each
 * pair and joins them with ampersands. For multipart bodies, boundaryFor draws random boundaries
 * from makeBoundary until one occurs in no field value or file's data, and multipartBody writes
 * each field and file as a part delimited by it. The functions keep no state between calls.
 */
#include "platform/net/form_encoding.h"

#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace net {

namespace {

// Compares the case-folded texts first and uses the exact comparison only to break ties, so
// "apple" sorts before "Banana", and "B" before "b" because the upper-case letter has the smaller
// code unit.
bool keyLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a < b;
}

// A null key marks the top level, where a map entry's key is used bare; deeper levels append "[k]"
// or "[]". Empty maps and lists add nothing because their loops never run. For example {"a": {"b":
// [1, 2]}} gives "a[b][]"=1 and then "a[b][]"=2.
void appendPairs(FormPairs& out, const QString& key, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = value.typeId() == QMetaType::QVariantMap
            ? value.toMap()
            : [&] {
                  QVariantMap m;
                  const QVariantHash hash = value.toHash();
                  for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                      m.insert(it.key(), it.value());
                  return m;
              }();
        QStringList keys = map.keys();
        // map.keys() comes back in the map's case-sensitive order, so it is sorted again with
        // keyLess.
        std::sort(keys.begin(), keys.end(), keyLess);
        for (const QString& nested : keys)
            appendPairs(out, key.isNull() ? nested : key + u'[' + nested + u']', map.value(nested));
        return;
    }
    case QMetaType::QVariantList:
    // A QStringList is converted with toList, so each of its strings becomes one "[]" pair.
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        for (const QVariant& element : list)
            appendPairs(out, key + QStringLiteral("[]"), element);
        return;
    }
    default:
        // Strings, numbers, booleans and every other type become one pair through formValueText.
        out.append({key, formValueText(value)});
    }
}

// Works byte by byte over UTF-8, so a non-ASCII character becomes one %XX per byte: "é" is C3 A9
// and becomes "%C3%A9", and a space becomes "%20".
QByteArray percentEscaped(const QString& text, bool keepBrackets)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.' || c == '~' || (keepBrackets && (c == '[' || c == ']'));
        if (keep) {
            out += char(c);
        } else {
            out += '%';
            // High nibble first, then low: 0xC3 gives 'C' and then '3'.
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// A part's name inside its quoted header field: quote, CR and LF escaped.
QByteArray quotedName(const QString& name)
{
    QByteArray out = name.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

} // namespace

QString formValueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole doubles below 9e15 (under 2^53, so every integer there is exact) print without
        // fraction or exponent: 3.0 gives "3" and 1e10 gives "10000000000". NaN, infinities and
        // fractions take the shortest form, so 0.1 gives "0.1".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

FormPairs formPairs(const QVariantMap& parameters)
{
    FormPairs out;
    // The dictionary goes in as a single map value with a null key, so its entries become
    // top-level names without brackets.
    appendPairs(out, QString(), QVariant(parameters));
    return out;
}

QByteArray percentEscapedValue(const QString& text)
{
    return percentEscaped(text, false);
}

QByteArray percentEscapedKey(const QString& text)
{
    return percentEscaped(text, true);
}

QByteArray formEncoded(const QVariantMap& parameters)
{
    QByteArray out;
    for (const auto& [key, value] : formPairs(parameters)) {
        // An ampersand precedes every pair except the first, and an empty dictionary yields an
        // empty array.
        if (!out.isEmpty())
            out += '&';
        out += percentEscapedKey(key);
        out += '=';
        out += percentEscapedValue(value);
    }
    return out;
}

QByteArray makeBoundary()
{
    const quint64 a = QRandomGenerator::global()->generate64();
    // Zero-padding keeps the length fixed: every boundary is "Boundary+" followed by 16 upper-case
    // hex digits.
    return "Boundary+" + QByteArray::number(a, 16).rightJustified(16, '0').toUpper();
}

QByteArray boundaryFor(const FormPairs& fields, const QList<FormFile>& files)
{
    // Only field values and file data are searched for the boundary. Because it has 64 random
    // bits, a second attempt is rarely needed.
    for (;;) {
        const QByteArray boundary = makeBoundary();
        bool clash = false;
        for (const auto& field : fields)
            clash = clash || field.second.toUtf8().contains(boundary);
        for (const auto& file : files)
            clash = clash || file.data.contains(boundary);
        if (!clash)
            return boundary;
    }
}

QByteArray multipartBody(const FormPairs& fields, const QList<FormFile>& files, const QByteArray& boundary)
{
    QByteArray out;
    // This is only a capacity hint: 64 bytes for the closing line, plus each file's data and 160
    // bytes of headers per file, plus 96 bytes per field. The array still grows if the estimate
    // falls short.
    qsizetype size = 64;
    for (const auto& file : files)
        size += file.data.size() + 160;
    out.reserve(size + fields.size() * 96);
    for (const auto& [name, value] : fields) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + quotedName(name) + "\"\r\n\r\n";
        out += value.toUtf8();
        out += "\r\n";
    }
    for (const FormFile& file : files) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + quotedName(file.name) + "\"; filename=\""
            + quotedName(file.fileName) + "\"\r\n";
        out += "Content-Type: " + file.mimeType + "\r\n\r\n";
        out += file.data;
        out += "\r\n";
    }
    // The "--" after the last boundary closes the body.
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace net
