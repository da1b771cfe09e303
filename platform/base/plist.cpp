#include "platform/base/plist.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <plist/plist.h>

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
#include <utility>
#include <vector>

namespace base::plist {

namespace {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
constexpr qint64 kPlistEpoch = 978307200;

struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

struct MallocDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Malloced = std::unique_ptr<T, MallocDeleter>;

// Nesting deeper than this is left out when writing and reading.
constexpr int kMaxDepth = 256;

// How every XML property list written here (and by libplist) begins.
constexpr char kProlog[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n";

// The XML writer. It writes exactly the bytes libplist's plist_to_xml writes
// for the tree the value would convert to (tab indentation, the three escaped
// characters, libplist's number, date and data layouts), without building that
// tree: one pass over the QVariant tree into one growing buffer.
class XmlWriter {
public:
    QByteArray finish(const QVariant& root)
    {
        append(kProlog);
        if (!value(root, 0))
            return QByteArray();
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

    // UTF-8 as QString::toUtf8() gives it (a lone surrogate becomes '?'), cut
    // at the first NUL as a C string would be, with <, > and & escaped.
    void text(QStringView s)
    {
        char* const begin = room(s.size() * 5);
        char* p = begin;
        const char16_t* in = s.utf16();
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = in[i];
            if (c < 0x80) {
                switch (c) {
                case 0:
                    i = n;
                    break;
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
                default:
                    *p++ = char(c);
                }
            } else if (c < 0x800) {
                *p++ = char(0xc0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3f));
            } else if (!QChar::isSurrogate(c)) {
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
                *p++ = '?';
            }
        }
        length_ += p - begin;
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

    // Whole seconds (the fraction cut toward zero, as libplist stores the
    // date as a double), UTC.
    void date(int depth, int32_t sec, int32_t usec)
    {
        const qint64 t = qint64(sec + usec / 1000000.0) + kPlistEpoch;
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

    // Whether another key could have the same bytes: a key is cut at a NUL,
    // and a lone surrogate is written as '?'.
    static bool mayShareBytes(QStringView key)
    {
        for (const QChar c : key) {
            if (c.isNull() || c.isSurrogate())
                return true;
        }
        return false;
    }

    // Keys are C strings of UTF-8 in a property list: keys with the same
    // bytes are one key, at the place of the first, with the value of the
    // last that could be written.
    bool dictionaryByBytes(const QVariantMap& map, int depth)
    {
        std::vector<std::pair<QByteArray, const QVariant*>> entries;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!writable(it.value(), depth + 1))
                continue;
            QByteArray key = it.key().toUtf8();
            if (const qsizetype nul = key.indexOf('\0'); nul >= 0)
                key.truncate(nul);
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
                escaped(key);
                append("</key>\n");
                value(*v, depth + 1);
            }
            return !entries.empty();
        });
        return true;
    }

    // UTF-8 bytes with <, > and & escaped.
    void escaped(QByteArrayView bytes)
    {
        for (const char c : bytes) {
            switch (c) {
            case '<':
                append("&lt;");
                break;
            case '>':
                append("&gt;");
                break;
            case '&':
                append("&amp;");
                break;
            default:
                append(&c, 1);
            }
        }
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

    static std::optional<std::pair<int32_t, int32_t>> plistDate(const QDateTime& when)
    {
        const qint64 ms = when.toMSecsSinceEpoch() - kPlistEpoch * 1000;
        qint64 sec = ms / 1000;
        qint64 usec = (ms % 1000) * 1000;
        if (usec < 0) {
            usec += 1000000;
            sec -= 1;
        }
        if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return std::pair{int32_t(sec), int32_t(usec)};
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
    // property list cannot hold it.
    bool value(const QVariant& v, int depth)
    {
        if (depth > kMaxDepth)
            return false;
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
            // Stored as the two's-complement bit pattern; read back as signed.
            integer(depth, qint64(v.toULongLong()));
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            real(depth, v.toDouble());
            return true;
        case QMetaType::QByteArray:
            data(depth, *static_cast<const QByteArray*>(v.constData()));
            return true;
        case QMetaType::QDateTime: {
            const auto when = plistDate(v.toDateTime());
            if (!when)
                return false;
            date(depth, when->first, when->second);
            return true;
        }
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
};

// The reader of that same layout: straight from the bytes into the value
// tree, with no libplist tree in between. It takes only what the writer
// above (or libplist) writes: the prolog as written, elements without
// attributes, comments or CDATA, text with the three escapes, decimal
// integers, reals as written, whole-second UTC dates, base64 data in whole
// groups, nesting within the limit, no key twice. On anything else it gives
// up and the document goes to libplist, so a document reads the same on
// either road.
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

    // Element text with &lt; &gt; &amp; undone; no NUL and no other entity.
    std::optional<QString> text()
    {
        const std::string_view raw = rawText();
        if (raw.find('\0') != std::string_view::npos)
            return std::nullopt;
        if (raw.find('&') == std::string_view::npos)
            return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        std::string plain;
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
            } else {
                return std::nullopt;
            }
        }
        return QString::fromUtf8(plain.data(), qsizetype(plain.size()));
    }

    // Decimal, no sign but '-', no leading zero; read back as signed 64 bits.
    static std::optional<qint64> integer(std::string_view digits)
    {
        const bool negative = digits.starts_with('-');
        if (negative)
            digits.remove_prefix(1);
        if (digits.empty() || (digits.size() > 1 && digits[0] == '0'))
            return std::nullopt;
        uint64_t magnitude = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        if (error != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        return qint64(negative ? 0 - magnitude : magnitude);
    }

    static std::optional<double> real(std::string_view digits)
    {
        if (digits == "nan")
            return std::numeric_limits<double>::quiet_NaN();
        if (digits == "+infinity")
            return std::numeric_limits<double>::infinity();
        if (digits == "-infinity")
            return -std::numeric_limits<double>::infinity();
        if (digits.empty() || !(digits[0] == '-' || digits[0] == '.' || (digits[0] >= '0' && digits[0] <= '9')))
            return std::nullopt;
        double d = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
        if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(d))
            return std::nullopt;
        return d;
    }

    // "YYYY-MM-DDTHH:MM:SSZ", a real calendar date, seconds since the
    // property-list epoch within 32 bits.
    static std::optional<QDateTime> date(std::string_view stamp)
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
        // Days since 1970-01-01 of a civil date (proleptic Gregorian).
        const qint64 y = year - (month <= 2 ? 1 : 0);
        const qint64 era = (y >= 0 ? y : y - 399) / 400;
        const qint64 yoe = y - era * 400;
        const qint64 doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
        const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        const qint64 days = era * 146097 + doe - 719468;
        const qint64 sinceEpoch = days * 86400 + hour * 3600 + minute * 60 + second - kPlistEpoch;
        if (sinceEpoch < std::numeric_limits<int32_t>::min() || sinceEpoch > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch((sinceEpoch + kPlistEpoch) * 1000, Qt::UTC);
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
            return leaf(out, integer(rawText()), "</integer>");
        if (take("<real>"))
            return leaf(out, real(rawText()), "</real>");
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
            return leaf(out, date(rawText()), "</date>");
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

QVariant fromNode(plist_t node, int depth)
{
    if (!node || depth > kMaxDepth)
        return QVariant();
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return QVariant(qlonglong(static_cast<int64_t>(v)));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_STRING: {
        char* raw = nullptr;
        plist_get_string_val(node, &raw);
        Malloced<char> owned(raw);
        return QVariant(QString::fromUtf8(raw ? raw : ""));
    }
    case PLIST_DATA: {
        char* raw = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &raw, &length);
        Malloced<char> owned(raw);
        return QVariant(QByteArray(raw ? raw : "", raw ? qsizetype(length) : 0));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        const qint64 ms = (qint64(sec) + kPlistEpoch) * 1000 + usec / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            QVariant v = fromNode(plist_array_get_item(node, i), depth + 1);
            if (v.isValid())
                list << v;
        }
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        Malloced<void> ownedIter(iter);
        for (;;) {
            char* key = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, iter, &key, &child);
            Malloced<char> ownedKey(key);
            if (!child)
                break;
            QVariant v = fromNode(child, depth + 1);
            // Keys mostly come in order (a written map's order): the end is
            // the place to look first.
            if (v.isValid() && key)
                map.insert(map.cend(), QString::fromUtf8(key), v);
        }
        return map;
    }
    default:
        return QVariant();
    }
}

} // namespace

std::optional<QVariant> parse(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    if (auto v = XmlReader(bytes).read())
        return v;
    // XML has no NUL character, and libplist aborts on one inside a text.
    if (!plist_is_binary(bytes.constData(), uint32_t(bytes.size())) && bytes.contains('\0'))
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &raw);
    Node root(raw);
    if (!root)
        return std::nullopt;
    QVariant v = fromNode(raw, 0);
    if (!v.isValid())
        return std::nullopt;
    return v;
}

QByteArray toXml(const QVariant& root)
{
    return XmlWriter().finish(root);
}

std::optional<QVariant> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto value = parse(file.readAll());
    if (!value)
        return std::nullopt;
    const int type = value->typeId();
    if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList)
        return std::nullopt;
    return value;
}

bool writeFile(const QString& path, const QVariant& root, bool atomically)
{
    const QByteArray xml = toXml(root);
    if (xml.isEmpty())
        return false;
    if (atomically) {
        // Unbuffered, with the count checked: a short write (a full disk) must
        // cancel, never rename a truncated file over the good one.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        if (file.write(xml) != xml.size()) {
            file.cancelWriting();
            file.commit();
            return false;
        }
        return file.commit();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    return file.write(xml) == xml.size();
}

} // namespace base::plist
