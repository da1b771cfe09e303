#include "platform/base/plist.h"

#include "platform/base/paths.h"

#include <QDateTime>
#include <QtDebug>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace base::plist {

namespace {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
constexpr qint64 kPlistEpoch = 978307200;

// A tree nested deeper than this is neither written nor read.
constexpr int kMaxDepth = 256;

// A property-list file larger than this is not read.
constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

// Whether XML can carry the UTF-16 unit (a surrogate only as half of a pair,
// which the caller checks).
constexpr bool xmlCarries(char16_t c)
{
    return c >= 0x20 ? c != 0xfffe && c != 0xffff : c == '\t' || c == '\n' || c == '\r';
}

// Text as written inside an element: UTF-8 with <, > and & escaped, a
// carriage return as a character reference (a raw one reads back as a line
// end), and every character XML cannot carry (a control character, NUL
// included, a lone surrogate, U+FFFE, U+FFFF) as U+FFFD, so the rest of the
// text is kept and the file stays well-formed for every XML reader; then
// `replaced` is set. At most five bytes per UTF-16 unit; returns the end.
char* encodeText(QStringView s, char* p, bool& replaced)
{
    const char16_t* in = s.utf16();
    const qsizetype n = s.size();
    auto replacement = [&p, &replaced] {
        replaced = true;
        *p++ = char(0xef);
        *p++ = char(0xbf);
        *p++ = char(0xbd);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            switch (c) {
            case '<':
                std::memcpy(p, "&lt;", 4);
                p += 4;
                break;
            case '>':
                std::memcpy(p, "&gt;", 4);
                p += 4;
                break;
            case '&':
                std::memcpy(p, "&amp;", 5);
                p += 5;
                break;
            case '\r':
                std::memcpy(p, "&#13;", 5);
                p += 5;
                break;
            default:
                if (xmlCarries(c))
                    *p++ = char(c);
                else
                    replacement();
            }
        } else if (c < 0x800) {
            *p++ = char(0xc0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3f));
        } else if (!QChar::isSurrogate(c)) {
            if (!xmlCarries(c)) {
                replacement();
                continue;
            }
            *p++ = char(0xe0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3f));
            *p++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, in[++i]);
            *p++ = char(0xf0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3f));
            *p++ = char(0x80 | ((u >> 6) & 0x3f));
            *p++ = char(0x80 | (u & 0x3f));
        } else {
            replacement();
        }
    }
    return p;
}

QByteArray encodedText(QStringView s, bool& replaced)
{
    QByteArray out(s.size() * 5, Qt::Uninitialized);
    out.truncate(encodeText(s, out.data(), replaced) - out.data());
    return out;
}

// How every XML property list written here (and by libplist) begins.
constexpr char kProlog[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n";

// The XML writer: one pass over the QVariant tree into one growing buffer, in
// libplist's layout (tab indentation, its number, date and data forms), so
// the bytes are those libplist writes for the same tree wherever libplist
// writes well-formed XML. Where it does not, this writer keeps to XML: see
// encodeText; integers above the signed 64-bit range are written unsigned;
// dates are written for every four-digit year.
class XmlWriter {
public:
    QByteArray finish(const QVariant& root)
    {
        append(kProlog);
        if (!value(root, 0) || tooDeep_)
            return QByteArray();
        if (replaced_)
            qWarning("plist: characters XML cannot carry were written as U+FFFD");
        append("</plist>\n");
        buffer_.resize(length_);
        return std::move(buffer_);
    }

private:
    // Room for n more bytes; the pointer stays good until the next call.
    char* room(qsizetype n)
    {
        if (length_ + n > buffer_.size())
            buffer_.resize(std::max(length_ + n, std::max<qsizetype>(buffer_.size() * 2, 16 * 1024)));
        return buffer_.data() + length_;
    }

    template <qsizetype N>
    void append(const char (&text)[N])
    {
        std::memcpy(room(N - 1), text, N - 1);
        length_ += N - 1;
    }

    void append(const char* text, qsizetype n)
    {
        std::memcpy(room(n), text, size_t(n));
        length_ += n;
    }

    void indent(int depth)
    {
        std::memset(room(depth), '\t', size_t(depth));
        length_ += depth;
    }

    void text(QStringView s)
    {
        char* const begin = room(s.size() * 5);
        length_ += encodeText(s, begin, replaced_) - begin;
    }

    void element(int depth, const char* open, qsizetype openLength, const char* content, qsizetype contentLength,
                 const char* close, qsizetype closeLength)
    {
        indent(depth);
        append(open, openLength);
        append(content, contentLength);
        append(close, closeLength);
    }

    void integer(int depth, qint64 v)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        element(depth, "<integer>", 9, digits, end - digits, "</integer>\n", 11);
    }

    // libplist's real: nan, +infinity, -infinity, 0.0 for either zero, else
    // %.17g with a point whatever the locale.
    void real(int depth, double d)
    {
        char digits[40];
        qsizetype n = 0;
        if (std::isnan(d)) {
            std::memcpy(digits, "nan", n = 3);
        } else if (std::isinf(d)) {
            std::memcpy(digits, d > 0 ? "+infinity" : "-infinity", n = 9);
        } else if (d == 0.0) {
            std::memcpy(digits, "0.0", n = 3);
        } else {
            n = std::to_chars(digits, digits + sizeof digits, d, std::chars_format::general, 17).ptr - digits;
        }
        element(depth, "<real>", 6, digits, n, "</real>\n", 8);
    }

    void unsignedInteger(int depth, quint64 v)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        element(depth, "<integer>", 9, digits, end - digits, "</integer>\n", 11);
    }

    // Whole seconds (the fraction cut toward zero from the property-list
    // epoch, as libplist does), UTC; false for a year that has no four digits.
    bool date(int depth, const QDateTime& when)
    {
        // 0000-01-01T00:00:00Z up to 10000-01-01 (exclusive), in milliseconds.
        constexpr qint64 kFirst = -62167219200000LL, kEnd = 253402300800000LL;
        const qint64 ms = when.isValid() ? when.toMSecsSinceEpoch() : kEnd;
        if (ms < kFirst || ms >= kEnd)
            return false;
        const qint64 t = (ms - kPlistEpoch * 1000) / 1000 + kPlistEpoch;
        qint64 days = t / 86400;
        qint64 rest = t % 86400;
        if (rest < 0) {
            rest += 86400;
            days -= 1;
        }
        // Civil date of a day count since 1970-01-01 (proleptic Gregorian).
        const qint64 z = days + 719468;
        const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
        const qint64 doe = z - era * 146097;
        const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const qint64 mp = (5 * doy + 2) / 153;
        const qint64 day = doy - (153 * mp + 2) / 5 + 1;
        const qint64 month = mp < 10 ? mp + 3 : mp - 9;
        const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
        char stamp[48];
        const int n = std::snprintf(stamp, sizeof stamp, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", (long long)year,
                                    (long long)month, (long long)day, (long long)(rest / 3600),
                                    (long long)(rest / 60 % 60), (long long)(rest % 60));
        element(depth, "<date>", 6, stamp, n, "</date>\n", 8);
        return true;
    }

    // Base64 lines of at most (76 - 8 * indent) characters, indented by at
    // most 8 tabs.
    void data(int depth, const QByteArray& bytes)
    {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        indent(depth);
        append("<data>\n");
        const int tabs = std::min(depth, 8);
        const qsizetype perLine = ((76 - tabs * 8) / 4) * 3;
        const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
        for (qsizetype at = 0; at < bytes.size(); at += perLine) {
            const qsizetype count = std::min(perLine, bytes.size() - at);
            indent(tabs);
            char* const begin = room((count + 2) / 3 * 4 + 1);
            char* p = begin;
            qsizetype i = at;
            for (; i + 3 <= at + count; i += 3) {
                const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
                *p++ = kAlphabet[v >> 18];
                *p++ = kAlphabet[(v >> 12) & 0x3f];
                *p++ = kAlphabet[(v >> 6) & 0x3f];
                *p++ = kAlphabet[v & 0x3f];
            }
            if (const qsizetype left = at + count - i) {
                const uint32_t v = (uint32_t(in[i]) << 16) | (left > 1 ? uint32_t(in[i + 1]) << 8 : 0);
                *p++ = kAlphabet[v >> 18];
                *p++ = kAlphabet[(v >> 12) & 0x3f];
                *p++ = left > 1 ? kAlphabet[(v >> 6) & 0x3f] : '=';
                *p++ = '=';
            }
            *p++ = '\n';
            length_ += p - begin;
        }
        indent(depth);
        append("</data>\n");
    }

    // A dictionary or array: "<tag/>" when no child was written.
    template <class Children>
    void container(int depth, const char* tag, qsizetype tagLength, Children&& children)
    {
        const qsizetype start = length_;
        indent(depth);
        append("<", 1);
        append(tag, tagLength);
        append(">\n", 2);
        if (!children()) {
            length_ = start;
            indent(depth);
            append("<", 1);
            append(tag, tagLength);
            append("/>\n", 3);
            return;
        }
        indent(depth);
        append("</", 2);
        append(tag, tagLength);
        append(">\n", 2);
    }

    // One entry; nothing (and false) when the value cannot be written.
    bool entry(QStringView key, const QVariant& v, int depth)
    {
        const qsizetype start = length_;
        indent(depth);
        append("<key>");
        text(key);
        append("</key>\n");
        if (value(v, depth))
            return true;
        length_ = start;
        return false;
    }

    bool dictionary(const QVariantMap& map, int depth)
    {
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (mayShareBytes(it.key()))
                return dictionaryByBytes(map, depth);
        }
        container(depth, "dict", 4, [&] {
            bool any = false;
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                any |= entry(it.key(), it.value(), depth + 1);
            return any;
        });
        return true;
    }

    // Whether another key could be written as the same text: one with a
    // character written as U+FFFD.
    static bool mayShareBytes(QStringView key)
    {
        for (const QChar c : key) {
            if (c.isSurrogate() || !xmlCarries(c.unicode()))
                return true;
        }
        return false;
    }

    // Keys written as the same text are one key, at the place of the first,
    // with the value of the last that could be written.
    bool dictionaryByBytes(const QVariantMap& map, int depth)
    {
        std::vector<std::pair<QByteArray, const QVariant*>> entries;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!writable(it.value(), depth + 1))
                continue;
            QByteArray key = encodedText(it.key(), replaced_);
            auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
            if (same == entries.end())
                entries.emplace_back(std::move(key), &it.value());
            else
                same->second = &it.value();
        }
        container(depth, "dict", 4, [&] {
            for (const auto& [key, v] : entries) {
                indent(depth + 1);
                append("<key>");
                append(key.constData(), key.size());
                append("</key>\n");
                value(*v, depth + 1);
            }
            return !entries.empty();
        });
        return true;
    }

    template <class List>
    bool array(const List& list, int depth)
    {
        container(depth, "array", 5, [&] {
            bool any = false;
            for (const auto& v : list) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>) {
                    indent(depth + 1);
                    append("<string>");
                    text(v);
                    append("</string>\n");
                    any = true;
                } else {
                    any |= value(v, depth + 1);
                }
            }
            return any;
        });
        return true;
    }

    // Whether value() writes it: written, then taken back.
    bool writable(const QVariant& v, int depth)
    {
        const qsizetype mark = length_;
        const bool written = value(v, depth);
        length_ = mark;
        return written;
    }

    // Writes the value at that depth; false (and nothing written) when a
    // property list cannot hold it. A value below the depth limit fails the
    // whole document.
    bool value(const QVariant& v, int depth)
    {
        if (depth > kMaxDepth) {
            tooDeep_ = true;
            return false;
        }
        switch (v.typeId()) {
        case QMetaType::QString:
            indent(depth);
            append("<string>");
            text(*static_cast<const QString*>(v.constData()));
            append("</string>\n");
            return true;
        case QMetaType::Bool:
            indent(depth);
            if (v.toBool())
                append("<true/>\n");
            else
                append("<false/>\n");
            return true;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            integer(depth, v.toLongLong());
            return true;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            unsignedInteger(depth, v.toULongLong());
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            real(depth, v.toDouble());
            return true;
        case QMetaType::QByteArray:
            data(depth, *static_cast<const QByteArray*>(v.constData()));
            return true;
        case QMetaType::QDateTime:
            return date(depth, *static_cast<const QDateTime*>(v.constData()));
        case QMetaType::QVariantMap:
            return dictionary(*static_cast<const QVariantMap*>(v.constData()), depth);
        case QMetaType::QVariantHash: {
            const QVariantHash& hash = *static_cast<const QVariantHash*>(v.constData());
            QVariantMap map;
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                map.insert(it.key(), it.value());
            return dictionary(map, depth);
        }
        case QMetaType::QVariantList:
            return array(*static_cast<const QVariantList*>(v.constData()), depth);
        case QMetaType::QStringList:
            return array(*static_cast<const QStringList*>(v.constData()), depth);
        default:
            return false;
        }
    }

    QByteArray buffer_;
    qsizetype length_ = 0;
    bool tooDeep_ = false;
    bool replaced_ = false;
};

// The scalars of XML property lists, in the spelling this writer uses
// (`strict`) or in any spelling other writers use (surrounding white space, a
// plus sign, leading zeros, hexadecimal integers, other words for infinity).
// Both spellings of one value read as the same value.

// Integers from -2^63 to 2^64 - 1: qlonglong, above 2^63 - 1 qulonglong.
// Nothing beyond, rather than a wrong number.
std::optional<QVariant> integerValue(std::string_view digits, bool strict)
{
    const bool negative = digits.starts_with('-');
    if (negative || (!strict && digits.starts_with('+')))
        digits.remove_prefix(1);
    int base = 10;
    if (!strict && (digits.starts_with("0x") || digits.starts_with("0X"))) {
        digits.remove_prefix(2);
        base = 16;
    }
    if (digits.empty() || (strict && digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (negative) {
        if (magnitude > uint64_t(1) << 63)
            return std::nullopt;
        return QVariant(qlonglong(0 - magnitude));
    }
    if (magnitude > uint64_t(std::numeric_limits<qint64>::max()))
        return QVariant(qulonglong(magnitude));
    return QVariant(qlonglong(magnitude));
}

std::optional<double> realValue(std::string_view digits, bool strict)
{
    if (digits == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (digits == "+infinity")
        return std::numeric_limits<double>::infinity();
    if (digits == "-infinity")
        return -std::numeric_limits<double>::infinity();
    if (strict) {
        if (digits.empty() || !(digits[0] == '-' || digits[0] == '.' || (digits[0] >= '0' && digits[0] <= '9')))
            return std::nullopt;
    } else if (digits.starts_with('+') && !digits.starts_with("+-")) {
        digits.remove_prefix(1);
    }
    double d = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
    if (error != std::errc() || end != digits.data() + digits.size() || (strict && !std::isfinite(d)))
        return std::nullopt;
    return d;
}

// "YYYY-MM-DDTHH:MM:SSZ", a real calendar date (proleptic Gregorian), UTC.
std::optional<QDateTime> dateValue(std::string_view stamp)
{
    if (stamp.size() != 20 || stamp[4] != '-' || stamp[7] != '-' || stamp[10] != 'T' || stamp[13] != ':'
        || stamp[16] != ':' || stamp[19] != 'Z')
        return std::nullopt;
    auto number = [&](size_t at, size_t n) -> int {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (stamp[i] < '0' || stamp[i] > '9')
                return -1;
            v = v * 10 + (stamp[i] - '0');
        }
        return v;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return std::nullopt;
    // Days since 1970-01-01 of a civil date.
    const qint64 y = year - (month <= 2 ? 1 : 0);
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const qint64 days = era * 146097 + doe - 719468;
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
}

// The reader of that same layout: straight from the bytes into the value
// tree. It takes only what the writer above writes: the prolog as written,
// elements without attributes, comments or CDATA, text with the writer's four
// escapes and only characters XML allows, numbers and dates as written, base64
// data in whole groups, nesting within the limit, no key twice. On anything
// else it gives up and the document goes to the full XML reader below, which
// reads the same document as the same tree.
class XmlReader {
public:
    explicit XmlReader(const QByteArray& bytes)
        : p_(bytes.constData())
        , end_(bytes.constData() + bytes.size())
    {
    }

    std::optional<QVariant> read()
    {
        if (!take(kProlog))
            return std::nullopt;
        QVariant root;
        skipSpace();
        if (!(at("<dict") || at("<array")) || !value(root, 0))
            return std::nullopt;
        skipSpace();
        if (!take("</plist>"))
            return std::nullopt;
        skipSpace();
        if (p_ != end_)
            return std::nullopt;
        return root;
    }

private:
    template <size_t N>
    bool at(const char (&text)[N]) const
    {
        return size_t(end_ - p_) >= N - 1 && std::memcmp(p_, text, N - 1) == 0;
    }

    template <size_t N>
    bool take(const char (&text)[N])
    {
        if (!at(text))
            return false;
        p_ += N - 1;
        return true;
    }

    void skipSpace()
    {
        while (p_ != end_ && (*p_ == '\n' || *p_ == '\t' || *p_ == ' ' || *p_ == '\r'))
            ++p_;
    }

    // The raw text up to the next '<'.
    std::string_view rawText()
    {
        const char* start = p_;
        const void* lt = std::memchr(p_, '<', size_t(end_ - p_));
        p_ = lt ? static_cast<const char*>(lt) : end_;
        return std::string_view(start, size_t(p_ - start));
    }

    // Element text with the writer's escapes undone. Gives up on text an
    // XML reader would read otherwise or refuse: a raw carriage return (read
    // as a line end), a character XML does not allow, bytes that are not
    // UTF-8, "]]>", any other reference.
    std::optional<QString> text()
    {
        const std::string_view raw = rawText();
        bool escapes = false;
        bool ascii = true;
        const size_t n = raw.size();
        for (size_t i = 0; i < n; ++i) {
            const uchar c = uchar(raw[i]);
            if (c < 0x20) {
                if (c != '\t' && c != '\n')
                    return std::nullopt;
            } else if (c == '&') {
                escapes = true;
            } else if (c >= 0x80) {
                ascii = false;
                // U+FFFE and U+FFFF
                if (c == 0xef && i + 2 < n && uchar(raw[i + 1]) == 0xbf && (uchar(raw[i + 2]) & 0xfe) == 0xbe)
                    return std::nullopt;
            } else if (c == '>' && i >= 2 && raw[i - 1] == ']' && raw[i - 2] == ']') {
                return std::nullopt;
            }
        }
        std::string plain;
        std::string_view bytes = raw;
        if (escapes) {
            plain.reserve(raw.size());
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] != '&') {
                    plain += raw[i];
                    continue;
                }
                const std::string_view rest = raw.substr(i);
                if (rest.starts_with("&lt;")) {
                    plain += '<';
                    i += 3;
                } else if (rest.starts_with("&gt;")) {
                    plain += '>';
                    i += 3;
                } else if (rest.starts_with("&amp;")) {
                    plain += '&';
                    i += 4;
                } else if (rest.starts_with("&#13;")) {
                    plain += '\r';
                    i += 4;
                } else {
                    return std::nullopt;
                }
            }
            bytes = plain;
        }
        if (ascii)
            return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        // A U+FEFF the text begins with is the text's (only the document's
        // first character is a byte-order mark): the decoder must not drop it.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString out = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        if (decoder.hasError())
            return std::nullopt;
        return out;
    }

    // Base64 in groups of four, lines split by white space, padding only at
    // the very end.
    static std::optional<QByteArray> data(std::string_view text)
    {
        static constexpr auto kValues = [] {
            std::array<int8_t, 256> v{};
            v.fill(-1);
            const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            for (int i = 0; i < 64; ++i)
                v[uchar(alphabet[i])] = int8_t(i);
            return v;
        }();
        QByteArray out;
        out.reserve(qsizetype(text.size() / 4 * 3));
        int group[4];
        int filled = 0;
        int padding = 0;
        for (const char c : text) {
            if (c == '\n' || c == '\t' || c == ' ' || c == '\r') {
                if (filled != 0)
                    return std::nullopt;
                continue;
            }
            if (padding > 0 && filled == 0)
                return std::nullopt; // something after the padded group
            if (c == '=') {
                if (filled < 2)
                    return std::nullopt;
                group[filled++] = 0;
                ++padding;
            } else {
                const int v = kValues[uchar(c)];
                if (v < 0 || padding > 0)
                    return std::nullopt;
                group[filled++] = v;
            }
            if (filled == 4) {
                const uint32_t bits = (uint32_t(group[0]) << 18) | (uint32_t(group[1]) << 12)
                    | (uint32_t(group[2]) << 6) | uint32_t(group[3]);
                out.append(char(bits >> 16));
                if (padding < 2)
                    out.append(char(bits >> 8));
                if (padding < 1)
                    out.append(char(bits));
                filled = 0;
            }
        }
        if (filled != 0 || (padding > 0 && out.isEmpty()))
            return std::nullopt;
        if (out.isEmpty())
            return QByteArray("", 0);
        return out;
    }

    template <class Content, size_t N>
    bool leaf(QVariant& out, const Content& content, const char (&close)[N])
    {
        if (!content)
            return false;
        out = QVariant(*content);
        return take(close);
    }

    bool value(QVariant& out, int depth)
    {
        if (depth > kMaxDepth || p_ == end_ || *p_ != '<')
            return false;
        if (take("<string>"))
            return leaf(out, text(), "</string>");
        if (take("<integer>"))
            return leaf(out, integerValue(rawText(), true), "</integer>");
        if (take("<real>"))
            return leaf(out, realValue(rawText(), true), "</real>");
        if (take("<true/>")) {
            out = QVariant(true);
            return true;
        }
        if (take("<false/>")) {
            out = QVariant(false);
            return true;
        }
        if (take("<dict>"))
            return dictionary(out, depth);
        if (take("<array>"))
            return array(out, depth);
        if (take("<dict/>")) {
            out = QVariantMap();
            return true;
        }
        if (take("<array/>")) {
            out = QVariantList();
            return true;
        }
        if (take("<date>"))
            return leaf(out, dateValue(rawText()), "</date>");
        if (take("<data>"))
            return leaf(out, data(rawText()), "</data>");
        return false;
    }

    bool dictionary(QVariant& out, int depth)
    {
        QVariantMap map;
        for (;;) {
            skipSpace();
            if (take("</dict>"))
                break;
            if (!take("<key>"))
                return false;
            std::optional<QString> key = text();
            if (!key || !take("</key>"))
                return false;
            skipSpace();
            QVariant child;
            if (!value(child, depth + 1))
                return false;
            const qsizetype before = map.size();
            // A written map comes in key order: the end is the place to look first.
            map.insert(map.cend(), *key, child);
            if (map.size() == before)
                return false;
        }
        out = std::move(map);
        return true;
    }

    bool array(QVariant& out, int depth)
    {
        QVariantList list;
        for (;;) {
            skipSpace();
            if (take("</array>"))
                break;
            QVariant child;
            if (!value(child, depth + 1))
                return false;
            list.append(std::move(child));
        }
        out = std::move(list);
        return true;
    }

    const char* p_;
    const char* const end_;
};

// Any XML property list, in the spelling of any writer, through Qt's XML
// reader: a byte-order mark, another encoding, comments, CDATA, character
// references and line ends are read as XML defines them, and what is no
// well-formed XML is no property list. Values are read as above; a key given
// twice keeps its last value.
class DocumentReader {
public:
    explicit DocumentReader(const QByteArray& bytes)
        : xml_(bytes)
    {
    }

    std::optional<QVariant> read()
    {
        if (!next() || xml_.tokenType() != QXmlStreamReader::StartElement || xml_.name() != u"plist")
            return std::nullopt;
        QVariant root;
        if (!next() || xml_.tokenType() != QXmlStreamReader::StartElement || !value(root, 0))
            return std::nullopt;
        if (!next() || xml_.tokenType() != QXmlStreamReader::EndElement)
            return std::nullopt;
        if (!next() || xml_.tokenType() != QXmlStreamReader::EndDocument)
            return std::nullopt;
        return root;
    }

private:
    // The next element's start or end or the document's end: white space,
    // comments and the like are passed over, other text is an error.
    bool next()
    {
        for (;;) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
                return true;
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            case QXmlStreamReader::Characters:
                if (!xml_.isWhitespace())
                    return false;
                break;
            default:
                return false;
            }
        }
    }

    // The text of the current element up to its end; no element inside.
    std::optional<QString> text()
    {
        QString out;
        for (;;) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::Characters:
                out += xml_.text();
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            case QXmlStreamReader::EndElement:
                return out;
            default:
                return std::nullopt;
            }
        }
    }

    // The text as UTF-8 without the white space around it.
    std::optional<std::string> scalar()
    {
        const std::optional<QString> content = text();
        if (!content)
            return std::nullopt;
        std::string bytes = content->toStdString();
        const size_t first = bytes.find_first_not_of(" \t\n\r");
        if (first == std::string::npos)
            return std::string();
        return bytes.substr(first, bytes.find_last_not_of(" \t\n\r") - first + 1);
    }

    bool value(QVariant& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        const QStringView name = xml_.name();
        if (name == u"string") {
            std::optional<QString> content = text();
            if (!content)
                return false;
            out = std::move(*content);
            return true;
        }
        if (name == u"dict" || name == u"array")
            return container(out, depth, name == u"dict");
        if (name == u"true" || name == u"false") {
            const bool yes = name == u"true";
            const std::optional<std::string> content = scalar();
            if (!content || !content->empty())
                return false;
            out = yes;
            return true;
        }
        if (name == u"integer")
            return assign(out, scalar(), [](const std::string& s) { return integerValue(s, false); });
        if (name == u"real")
            return assign(out, scalar(), [](const std::string& s) { return realValue(s, false); });
        if (name == u"date")
            return assign(out, scalar(), [](const std::string& s) { return dateValue(s); });
        if (name == u"data") {
            std::optional<QString> content = text();
            if (!content)
                return false;
            content->remove(QRegularExpression(QStringLiteral("\\s")));
            auto decoded = QByteArray::fromBase64Encoding(content->toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return false;
            out = QByteArray(*decoded);
            return true;
        }
        return false;
    }

    template <class Read>
    static bool assign(QVariant& out, const std::optional<std::string>& content, Read read)
    {
        if (!content)
            return false;
        const auto v = read(*content);
        if (!v)
            return false;
        out = QVariant(*v);
        return true;
    }

    // The children of a dictionary (key, value, key, ...) or an array, up to
    // its end.
    bool container(QVariant& out, int depth, bool isDictionary)
    {
        QVariantMap map;
        QVariantList list;
        for (;;) {
            if (!next())
                return false;
            if (xml_.tokenType() == QXmlStreamReader::EndElement)
                break;
            if (xml_.tokenType() != QXmlStreamReader::StartElement)
                return false;
            std::optional<QString> key;
            if (isDictionary) {
                if (xml_.name() != u"key" || !(key = text()) || !next()
                    || xml_.tokenType() != QXmlStreamReader::StartElement)
                    return false;
            }
            QVariant child;
            if (!value(child, depth + 1))
                return false;
            if (key)
                map.insert(*key, child);
            else
                list.append(std::move(child));
        }
        out = isDictionary ? QVariant(std::move(map)) : QVariant(std::move(list));
        return true;
    }

    QXmlStreamReader xml_;
};

// Binary property lists ("bplist00"), read here so that no hostile file
// reaches a reader that could abort or overflow on it. Every offset, count
// and reference is checked against the file; an object referred to twice is
// read once and shared. A reference back into an object being read, nesting
// past the limit, a tree that written out would hold far more values than
// the file has bytes (shared objects nested in one another), and kinds of
// object a property list of ours cannot hold (null, sets, UIDs) make the
// file unreadable.
class BinaryReader {
public:
    explicit BinaryReader(const QByteArray& bytes)
        : d_(reinterpret_cast<const uchar*>(bytes.constData()))
        , size_(quint64(bytes.size()))
    {
    }

    std::optional<QVariant> read()
    {
        if (size_ < 8 + 32 || std::memcmp(d_, "bplist00", 8) != 0)
            return std::nullopt;
        const uchar* trailer = d_ + size_ - 32;
        offsetWidth_ = trailer[6];
        refWidth_ = trailer[7];
        count_ = number(trailer + 8, 8);
        const quint64 top = number(trailer + 16, 8);
        table_ = number(trailer + 24, 8);
        auto width = [](int w) { return w == 1 || w == 2 || w == 4 || w == 8; };
        const quint64 tableEnd = size_ - 32;
        if (!width(offsetWidth_) || !width(refWidth_) || table_ < 8 || table_ > tableEnd || count_ == 0
            || count_ > (tableEnd - table_) / quint64(offsetWidth_) || top >= count_)
            return std::nullopt;
        QVariant root;
        Shape shape;
        if (!object(top, 0, root, shape))
            return std::nullopt;
        return root;
    }

private:
    // Of a value: the levels below it, and the values it holds written out.
    struct Shape {
        int height = 0;
        quint64 values = 1;
    };

    struct Read {
        QVariant value;
        Shape shape;
        bool busy = false;
    };

    quint64 valueLimit() const { return size_ + 1000000; }

    static quint64 number(const uchar* p, int width)
    {
        quint64 v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    // Whether n bytes at `at` lie among the objects.
    bool holds(quint64 at, quint64 n) const { return at >= 8 && at <= table_ && n <= table_ - at; }

    // The count of a variable-length object whose marker's low half is
    // `info`; `at` moves past an extended count.
    bool length(quint64& at, int info, quint64& n) const
    {
        if (info != 0xf) {
            n = quint64(info);
            return true;
        }
        if (!holds(at, 1) || (d_[at] >> 4) != 0x1 || (d_[at] & 0xf) > 3)
            return false;
        const int w = 1 << (d_[at] & 0xf);
        if (!holds(at + 1, quint64(w)))
            return false;
        n = number(d_ + at + 1, w);
        at += 1 + quint64(w);
        return true;
    }

    bool object(quint64 index, int depth, QVariant& out, Shape& shape)
    {
        if (depth > kMaxDepth || index >= count_)
            return false;
        const quint64 at = number(d_ + table_ + index * quint64(offsetWidth_), offsetWidth_);
        if (!holds(at, 1))
            return false;
        if (const auto known = read_.find(at); known != read_.end()) {
            if (known->second.busy || depth + known->second.shape.height > kMaxDepth)
                return false;
            out = known->second.value;
            shape = known->second.shape;
            return true;
        }
        shape = Shape();
        const int kind = d_[at] >> 4;
        const int info = d_[at] & 0xf;
        quint64 p = at + 1;
        switch (kind) {
        case 0x0:
            if (info != 0x8 && info != 0x9)
                return false;
            out = info == 0x9;
            return true;
        case 0x1: {
            if (info > 4 || !holds(p, quint64(1) << info))
                return false;
            const int w = 1 << info;
            if (w < 8) {
                out = qlonglong(number(d_ + p, w));
            } else if (w == 8) {
                out = qlonglong(int64_t(number(d_ + p, 8)));
            } else {
                // Sixteen bytes, signed: kept when it fits in 64 bits.
                const quint64 high = number(d_ + p, 8), low = number(d_ + p + 8, 8);
                if (high == 0)
                    out = low > quint64(std::numeric_limits<qint64>::max()) ? QVariant(qulonglong(low))
                                                                          : QVariant(qlonglong(low));
                else if (high == ~quint64(0) && (low >> 63) != 0)
                    out = qlonglong(int64_t(low));
                else
                    return false;
            }
            return true;
        }
        case 0x2:
            if (info == 2 && holds(p, 4)) {
                const quint32 bits = quint32(number(d_ + p, 4));
                float f;
                std::memcpy(&f, &bits, 4);
                out = double(f);
                return true;
            }
            if (info == 3 && holds(p, 8)) {
                out = realAt(p);
                return true;
            }
            return false;
        case 0x3: {
            if (info != 0x3 || !holds(p, 8))
                return false;
            // Seconds since the property-list epoch, to the millisecond.
            const double seconds = realAt(p);
            if (!std::isfinite(seconds) || std::abs(seconds) > 1e13)
                return false;
            const QDateTime when = QDateTime::fromMSecsSinceEpoch(
                qint64(std::llround(seconds * 1000)) + kPlistEpoch * 1000, Qt::UTC);
            if (!when.isValid())
                return false;
            out = when;
            return true;
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            quint64 n = 0;
            if (!length(p, info, n) || n > table_ || !holds(p, kind == 0x6 ? n * 2 : n))
                return false;
            const char* bytes = reinterpret_cast<const char*>(d_ + p);
            if (kind == 0x4) {
                out = QByteArray(bytes, qsizetype(n));
            } else if (kind == 0x5) {
                out = QString::fromLatin1(bytes, qsizetype(n));
            } else {
                QString text(qsizetype(n), Qt::Uninitialized);
                for (quint64 i = 0; i < n; ++i)
                    text[qsizetype(i)] = QChar(char16_t(number(d_ + p + 2 * i, 2)));
                out = std::move(text);
            }
            if (n >= 32)
                read_.emplace(at, Read{out, shape, false});
            return true;
        }
        case 0xa:
        case 0xd: {
            quint64 n = 0;
            const quint64 refs = kind == 0xd ? 2 : 1;
            if (!length(p, info, n) || n > table_ / refs || !holds(p, n * refs * quint64(refWidth_)))
                return false;
            read_[at].busy = true;
            const bool done = kind == 0xa ? array(p, n, depth, out, shape) : dictionary(p, n, depth, out, shape);
            if (!done)
                return false; // the whole file is given up: the mark may stay
            read_[at] = Read{out, shape, false};
            return true;
        }
        default:
            return false;
        }
    }

    double realAt(quint64 p) const
    {
        const quint64 bits = number(d_ + p, 8);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }

    quint64 ref(quint64 p, quint64 i) const { return number(d_ + p + i * quint64(refWidth_), refWidth_); }

    // Takes a child's shape into its parent's; false past the limit.
    bool add(Shape& parent, const Shape& child) const
    {
        parent.height = std::max(parent.height, child.height + 1);
        parent.values += child.values;
        return parent.values <= valueLimit();
    }

    bool array(quint64 p, quint64 n, int depth, QVariant& out, Shape& shape)
    {
        QVariantList list;
        list.reserve(qsizetype(n));
        for (quint64 i = 0; i < n; ++i) {
            QVariant child;
            Shape childShape;
            if (!object(ref(p, i), depth + 1, child, childShape) || !add(shape, childShape))
                return false;
            list.append(std::move(child));
        }
        out = std::move(list);
        return true;
    }

    bool dictionary(quint64 p, quint64 n, int depth, QVariant& out, Shape& shape)
    {
        QVariantMap map;
        for (quint64 i = 0; i < n; ++i) {
            QVariant key, child;
            Shape keyShape, childShape;
            if (!object(ref(p, i), depth + 1, key, keyShape) || key.typeId() != QMetaType::QString
                || !object(ref(p, n + i), depth + 1, child, childShape) || !add(shape, childShape))
                return false;
            map.insert(key.toString(), child);
        }
        out = std::move(map);
        return true;
    }

    const uchar* d_;
    const quint64 size_;
    int offsetWidth_ = 0;
    int refWidth_ = 0;
    quint64 count_ = 0;
    quint64 table_ = 0;
    std::unordered_map<quint64, Read> read_;
};

} // namespace

std::optional<QVariant> parse(const QByteArray& bytes)
{
    if (bytes.startsWith("bplist"))
        return BinaryReader(bytes).read();
    // A byte-order mark is no part of the document.
    const QByteArray document = bytes.startsWith("\xef\xbb\xbf") ? bytes.sliced(3) : bytes;
    if (document.isEmpty())
        return std::nullopt;
    if (auto v = XmlReader(document).read())
        return v;
    return DocumentReader(document).read();
}

QByteArray toXml(const QVariant& root)
{
    return XmlWriter().finish(root);
}

std::optional<QVariant> readFile(const QString& path)
{
    const std::optional<QByteArray> bytes = readRegularFile(path, kMaxFileBytes);
    if (!bytes)
        return std::nullopt;
    auto value = parse(*bytes);
    if (!value)
        return std::nullopt;
    const int type = value->typeId();
    if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList)
        return std::nullopt;
    return value;
}

bool saveFileInBackground(const QString& path, const QVariant& root)
{
    const QByteArray xml = toXml(root);
    if (xml.isEmpty())
        return false;
    base::saveFileInBackground(path, xml);
    return true;
}

bool writeFile(const QString& path, const QVariant& root, bool atomically)
{
    const QByteArray xml = toXml(root);
    if (xml.isEmpty())
        return false;
    if (atomically)
        return writeFileAtomically(path, xml);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    return file.write(xml) == xml.size();
}

} // namespace base::plist
