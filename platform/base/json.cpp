#include "platform/base/json.h"

#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#include <tmmintrin.h>
#define QOVA_JSON_SSSE3 1
#endif

namespace base {

namespace {

// Moves a value into a variant (no reference counting on the way).
template <class T>
QVariant variantFrom(T&& value)
{
    QVariant out(QMetaType::fromType<std::decay_t<T>>());
    *static_cast<std::decay_t<T>*>(out.data()) = std::forward<T>(value);
    return out;
}

// Object keys, and short values such as "1" or "null", repeat from one
// element of a list to the next: equal texts share one string instead of
// each getting its own copy. A small table by hash; a clash replaces.
class StringCache {
public:
    QString intern(const char* bytes, qsizetype size)
    {
        if (size > kMaxLength)
            return QString::fromLatin1(bytes, size);
        quint32 hash = 2166136261u;
        for (qsizetype i = 0; i < size; ++i)
            hash = (hash ^ quint8(bytes[i])) * 16777619u;
        Slot& slot = slots_[hash % kSlots];
        if (slot.size == size && slot.bytes && std::memcmp(slot.bytes, bytes, size_t(size)) == 0)
            return slot.key;
        slot.bytes = bytes;
        slot.size = size;
        slot.key = QString::fromLatin1(bytes, size);
        return slot.key;
    }

private:
    static constexpr qsizetype kMaxLength = 48;
    static constexpr int kSlots = 512;
    struct Slot {
        const char* bytes = nullptr; // into the text being read, which outlives the cache
        qsizetype size = -1;
        QString key;
    };
    Slot slots_[kSlots];
};

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The first byte at or after p that is not printable ASCII other than '"'
// and '\\' (or end).
inline const char* plainAsciiEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed compare: bytes >= 0x80 are negative, so this catches both
        // control characters and the start of multi-byte sequences.
        const __m128i special = _mm_or_si128(_mm_cmplt_epi8(v, space),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
        const int mask = _mm_movemask_epi8(special);
        if (mask)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
            return p;
        ++p;
    }
    return p;
}

#if defined(QOVA_JSON_SSSE3)
// Chinese text is runs of three-byte sequences. Decodes five of them (15
// bytes, read as 16) at a time while the bytes are exactly such sequences of
// valid characters; stops at anything else for the general loop. Reads 16
// bytes at a time below `limit` and writes 8 units where it keeps 5.
__attribute__((target("ssse3"))) void decodeThreeByteRuns(const char*& position, const char* limit, char16_t*& output)
{
    // Local copies: stores through `output` could otherwise alias them.
    const char* p = position;
    char16_t* o = output;
    const __m128i patternMask = _mm_setr_epi8(char(0xF0), char(0xC0), char(0xC0), char(0xF0), char(0xC0), char(0xC0),
                                              char(0xF0), char(0xC0), char(0xC0), char(0xF0), char(0xC0), char(0xC0),
                                              char(0xF0), char(0xC0), char(0xC0), 0);
    const __m128i pattern = _mm_setr_epi8(char(0xE0), char(0x80), char(0x80), char(0xE0), char(0x80), char(0x80),
                                          char(0xE0), char(0x80), char(0x80), char(0xE0), char(0x80), char(0x80),
                                          char(0xE0), char(0x80), char(0x80), 0);
    // Lane k (16 bits): lead byte high, first continuation low; and the
    // second continuation alone.
    const __m128i leadAndFirst = _mm_setr_epi8(1, 0, 4, 3, 7, 6, 10, 9, 13, 12, -1, -1, -1, -1, -1, -1);
    const __m128i second = _mm_setr_epi8(2, -1, 5, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1);
    const __m128i high = _mm_set1_epi16(0xF800);
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    while (limit - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, patternMask), pattern)) != 0xFFFF)
            break;
        const __m128i a = _mm_shuffle_epi8(v, leadAndFirst);
        const __m128i b = _mm_shuffle_epi8(v, second);
        const __m128i u = _mm_or_si128(
            _mm_or_si128(_mm_slli_epi16(_mm_and_si128(a, _mm_set1_epi16(0x0F00)), 4),
                         _mm_slli_epi16(_mm_and_si128(a, _mm_set1_epi16(0x003F)), 6)),
            _mm_and_si128(b, _mm_set1_epi16(0x003F)));
        // Overlong forms (below U+0800) and surrogates are not characters.
        const __m128i top = _mm_and_si128(u, high);
        const __m128i bad = _mm_or_si128(_mm_cmpeq_epi16(top, _mm_setzero_si128()), _mm_cmpeq_epi16(top, surrogate));
        if (_mm_movemask_epi8(bad) & 0x3FF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), u);
        o += 5;
        p += 15;
    }
    position = p;
    output = o;
}

// The same, ten sequences (30 bytes, read as 31) at a time: the two halves of
// an AVX2 register each take five. Writes 13 units where it keeps 10.
__attribute__((target("avx2"))) void decodeThreeByteRunsWide(const char*& position, const char* limit,
                                                             char16_t*& output)
{
    const char* p = position;
    char16_t* o = output;
    const __m128i patternMask128 = _mm_setr_epi8(char(0xF0), char(0xC0), char(0xC0), char(0xF0), char(0xC0),
                                                 char(0xC0), char(0xF0), char(0xC0), char(0xC0), char(0xF0),
                                                 char(0xC0), char(0xC0), char(0xF0), char(0xC0), char(0xC0), 0);
    const __m128i pattern128 = _mm_setr_epi8(char(0xE0), char(0x80), char(0x80), char(0xE0), char(0x80), char(0x80),
                                             char(0xE0), char(0x80), char(0x80), char(0xE0), char(0x80), char(0x80),
                                             char(0xE0), char(0x80), char(0x80), 0);
    const __m128i leadAndFirst128 = _mm_setr_epi8(1, 0, 4, 3, 7, 6, 10, 9, 13, 12, -1, -1, -1, -1, -1, -1);
    const __m128i second128 = _mm_setr_epi8(2, -1, 5, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1);
    const __m256i patternMask = _mm256_broadcastsi128_si256(patternMask128);
    const __m256i pattern = _mm256_broadcastsi128_si256(pattern128);
    const __m256i leadAndFirst = _mm256_broadcastsi128_si256(leadAndFirst128);
    const __m256i second = _mm256_broadcastsi128_si256(second128);
    const __m256i high = _mm256_set1_epi16(short(0xF800));
    const __m256i surrogate = _mm256_set1_epi16(short(0xD800));
    const __m256i lowNibble = _mm256_set1_epi16(0x0F00);
    const __m256i sixBits = _mm256_set1_epi16(0x003F);
    while (limit - p >= 31) {
        const __m256i v = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 15)), 1);
        if (unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(v, patternMask), pattern))) != 0xFFFFFFFFu)
            break;
        const __m256i a = _mm256_shuffle_epi8(v, leadAndFirst);
        const __m256i b = _mm256_shuffle_epi8(v, second);
        const __m256i u = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(a, lowNibble), 4),
                                                          _mm256_slli_epi16(_mm256_and_si256(a, sixBits), 6)),
                                          _mm256_and_si256(b, sixBits));
        const __m256i top = _mm256_and_si256(u, high);
        const __m256i bad = _mm256_or_si256(_mm256_cmpeq_epi16(top, _mm256_setzero_si256()),
                                            _mm256_cmpeq_epi16(top, surrogate));
        if (unsigned(_mm256_movemask_epi8(bad)) & 0x03FF03FFu)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(u));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 5), _mm256_extracti128_si256(u, 1));
        o += 10;
        p += 30;
    }
    position = p;
    output = o;
}

bool hasAvx2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

bool hasSsse3()
{
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}
#endif

class Reader {
public:
    Reader(const char* begin, const char* end, int maxDepth)
        : begin_(begin), p_(begin), end_(end), maxDepth_(maxDepth)
    {
    }

    bool readDocument(QVariant& out)
    {
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0)
            p_ += 3;
        if (!readValue(out))
            return false;
        skipSpace();
        if (p_ != end_)
            return fail("unexpected text after the value");
        return true;
    }

    const char* errorMessage() const { return error_; }
    qsizetype errorOffset() const { return errorAt_ ? errorAt_ - begin_ : -1; }

private:
    bool fail(const char* message) { return fail(message, p_); }
    bool fail(const char* message, const char* at)
    {
        if (!error_) {
            error_ = message;
            errorAt_ = at;
        }
        return false;
    }

    void skipSpace()
    {
        while (p_ < end_) {
            const char c = *p_;
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                break;
            ++p_;
        }
    }

    bool readValue(QVariant& out)
    {
        skipSpace();
        if (p_ == end_)
            return fail("unexpected end of text");
        switch (*p_) {
        case '{':
            return readObject(out);
        case '[':
            return readArray(out);
        case '"': {
            QString text;
            if (!readString(text, false))
                return false;
            out = variantFrom(std::move(text));
            return true;
        }
        case 't':
            if (!readWord("true", 4))
                return false;
            out = QVariant(true);
            return true;
        case 'f':
            if (!readWord("false", 5))
                return false;
            out = QVariant(false);
            return true;
        case 'n':
            if (!readWord("null", 4))
                return false;
            out = QVariant::fromValue(nullptr);
            return true;
        default:
            if (*p_ == '-' || isDigit(*p_))
                return readNumber(out);
            return fail("unexpected character");
        }
    }

    bool readWord(const char* word, qsizetype size)
    {
        if (end_ - p_ < size) {
            // Say "end of text" for a cut-off word, "unexpected" for a wrong one.
            if (std::memcmp(p_, word, size_t(end_ - p_)) == 0)
                return fail("unexpected end of text", end_);
            return fail("unexpected character");
        }
        if (std::memcmp(p_, word, size_t(size)) != 0)
            return fail("unexpected character");
        p_ += size;
        return true;
    }

    bool enter()
    {
        if (++depth_ > maxDepth_)
            return fail("nesting too deep");
        return true;
    }

    bool readObject(QVariant& out)
    {
        if (!enter())
            return false;
        ++p_; // '{'
        // The entries in text order, on a list reused by every object at
        // this depth.
        if (pending_.size() < size_t(depth_))
            pending_.resize(size_t(depth_));
        auto& entries = pending_[size_t(depth_ - 1)];
        entries.clear();
        skipSpace();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                skipSpace();
                if (p_ == end_)
                    return fail("unexpected end of text");
                if (*p_ != '"')
                    return fail("expected a quoted key");
                QString key;
                if (!readString(key, true))
                    return false;
                skipSpace();
                if (p_ == end_)
                    return fail("unexpected end of text");
                if (*p_ != ':')
                    return fail("expected ':'");
                ++p_;
                QVariant value;
                if (!readValue(value))
                    return false;
                entries.emplace_back(std::move(key), std::move(value));
                skipSpace();
                if (p_ == end_)
                    return fail("unexpected end of text");
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ == '}') {
                    ++p_;
                    break;
                }
                return fail("expected ',' or '}'");
            }
        }
        --depth_;
        out = variantFrom(makeMap(entries));
        entries.clear();
        return true;
    }

    // The map of the entries. The elements of a list mostly share their keys
    // in the same order, so the sorted order of the last key sequence is
    // kept and the map is filled in key order (each insertion at the end).
    QVariantMap makeMap(std::vector<std::pair<QString, QVariant>>& entries)
    {
        const size_t n = entries.size();
        bool same = n == orderKeys_.size();
        for (size_t i = 0; same && i < n; ++i)
            same = entries[i].first.constData() == orderKeys_[i].constData()
                && entries[i].first.size() == orderKeys_[i].size();
        if (!same) {
            order_.resize(n);
            for (size_t i = 0; i < n; ++i)
                order_[i] = quint32(i);
            // Equal keys: the later one last, so that it is the one kept.
            std::stable_sort(order_.begin(), order_.end(),
                             [&](quint32 a, quint32 b) { return entries[a].first < entries[b].first; });
            orderHasRepeats_ = false;
            for (size_t k = 1; k < n; ++k)
                orderHasRepeats_ = orderHasRepeats_ || entries[order_[k - 1]].first == entries[order_[k]].first;
            orderKeys_.resize(n);
            for (size_t i = 0; i < n; ++i)
                orderKeys_[i] = entries[i].first; // held, so that the addresses stay theirs
        }
        std::map<QString, QVariant> map;
        for (size_t k = 0; k < n; ++k) {
            auto& entry = entries[order_[k]];
            if (orderHasRepeats_ && k + 1 < n && entries[order_[k + 1]].first == entry.first)
                continue; // a repeated key keeps its last value
            map.emplace_hint(map.end(), std::move(entry.first), std::move(entry.second));
        }
        return QVariantMap(std::move(map));
    }

    bool readArray(QVariant& out)
    {
        if (!enter())
            return false;
        ++p_; // '['
        QVariantList items;
        skipSpace();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
        } else {
            for (;;) {
                QVariant value;
                if (!readValue(value))
                    return false;
                items.emplaceBack(std::move(value));
                skipSpace();
                if (p_ == end_)
                    return fail("unexpected end of text");
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ == ']') {
                    ++p_;
                    break;
                }
                return fail("expected ',' or ']'");
            }
        }
        --depth_;
        out = variantFrom(std::move(items));
        return true;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Four hexadecimal digits at p (which must hold at least four bytes).
    static int hex4(const char* p)
    {
        const int a = hexValue(p[0]), b = hexValue(p[1]), c = hexValue(p[2]), d = hexValue(p[3]);
        if ((a | b | c | d) < 0)
            return -1;
        return (a << 12) | (b << 8) | (c << 4) | d;
    }

    // The closing quote of the string whose text starts at p (escapes
    // skipped), or nullptr when the text ends first.
    const char* closingQuote(const char* p) const
    {
        for (;;) {
#if defined(__SSE2__)
            const __m128i quote = _mm_set1_epi8('"');
            const __m128i backslash = _mm_set1_epi8('\\');
            while (end_ - p >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
                if (mask) {
                    p += __builtin_ctz(unsigned(mask));
                    break;
                }
                p += 16;
            }
#endif
            while (p < end_ && *p != '"' && *p != '\\')
                ++p;
            if (p >= end_)
                return nullptr;
            if (*p == '"')
                return p;
            p += 2; // an escape: the next character cannot close the string
            if (p >= end_)
                return nullptr;
        }
    }

    bool readString(QString& out, bool isKey)
    {
        const char* start = ++p_; // after '"'
        const char* p = plainAsciiEnd(start, end_);
        if (p < end_ && *p == '"') {
            // The common case: printable ASCII without escapes.
            if (isKey)
                out = keys_.intern(start, p - start);
            else if (p - start <= kShortValue)
                out = values_.intern(start, p - start);
            else
                out = QString::fromLatin1(start, p - start);
            p_ = p + 1;
            return true;
        }
        const char* close = closingQuote(p);
        if (!close)
            return fail("unterminated string", end_);

        // Every byte gives at most one UTF-16 unit (a four-byte sequence
        // two); the block decoders write up to 16 units where they keep 10.
        QString text(close - start + 16, Qt::Uninitialized);
        char16_t* const first = reinterpret_cast<char16_t*>(text.data());
        char16_t* o = first;
        for (const char* c = start; c < p; ++c)
            *o++ = char16_t(static_cast<unsigned char>(*c));

        // Multi-byte sequences need no end checks: the closing quote is not a
        // continuation byte, so a sequence cut short by it fails the checks.
        while (p < close) {
            // Three-byte sequences (most Chinese text) first: by blocks, then
            // one at a time, checked and decoded from one little-endian load
            // (p + 3 <= close < end_).
#if defined(QOVA_JSON_SSSE3)
            if (close - p >= 16 && useSsse3_) {
                if (useAvx2_)
                    decodeThreeByteRunsWide(p, close, o);
                decodeThreeByteRuns(p, close, o);
                if (p >= close)
                    break;
            }
#endif
            if (close - p >= 3) {
                quint32 w; // the fourth byte is at most the closing quote
                std::memcpy(&w, p, 4);
                if ((w & 0xC0C0F0u) == 0x8080E0u) {
                    const char32_t u = ((w & 0x0Fu) << 12) | ((w & 0x3F00u) >> 2) | ((w & 0x3F0000u) >> 16);
                    if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
                        return fail("invalid UTF-8", p);
                    *o++ = char16_t(u);
                    p += 3;
                    continue;
                }
            }
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c < 0x80) {
                if (c == '\\') {
                    if (!readEscape(p, o))
                        return false;
                    continue;
                }
                if (c < 0x20)
                    return fail("control character in string", p);
                const char* runEnd = plainAsciiEnd(p, close);
                for (; p < runEnd; ++p)
                    *o++ = char16_t(static_cast<unsigned char>(*p));
            } else if (c >= 0xC2 && c < 0xE0) {
                if (!isContinuation(p[1]))
                    return fail("invalid UTF-8", p);
                *o++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
                p += 2;
            } else if (c >= 0xF0 && c < 0xF5) {
                if (!isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
                    return fail("invalid UTF-8", p);
                const char32_t u = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
                if (u < 0x10000 || u > 0x10FFFF)
                    return fail("invalid UTF-8", p);
                *o++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
                *o++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
                p += 4;
            } else {
                return fail("invalid UTF-8", p);
            }
        }
        text.resize(o - first);
        // Chinese text takes a third of the units its bytes allowed for: give
        // the rest back (shrinking in place, without a copy).
        if (text.capacity() - text.size() > 32)
            text.squeeze();
        out = std::move(text);
        p_ = close + 1;
        return true;
    }

    bool readEscape(const char*& p, char16_t*& o)
    {
        // p at the backslash
        // p at the backslash, which closingQuote() saw followed by a character
        const char e = p[1];
        switch (e) {
        case '"': *o++ = u'"'; break;
        case '\\': *o++ = u'\\'; break;
        case '/': *o++ = u'/'; break;
        case 'b': *o++ = u'\b'; break;
        case 'f': *o++ = u'\f'; break;
        case 'n': *o++ = u'\n'; break;
        case 'r': *o++ = u'\r'; break;
        case 't': *o++ = u'\t'; break;
        case 'u': {
            if (end_ - p < 6) // the closing quote comes within the four digits
                return fail("invalid \\u escape", p);
            const int u = hex4(p + 2);
            if (u < 0)
                return fail("invalid \\u escape", p);
            p += 6;
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (end_ - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                    const int low = hex4(p + 2);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        *o++ = char16_t(u);
                        *o++ = char16_t(low);
                        p += 6;
                        return true;
                    }
                }
                *o++ = u'\xFFFD';
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                *o++ = u'\xFFFD';
            } else {
                *o++ = char16_t(u);
            }
            return true;
        }
        default:
            return fail("invalid escape", p);
        }
        p += 2;
        return true;
    }

    bool readNumber(QVariant& out)
    {
        const char* start = p_;
        const char* p = p_;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        if (p == end_)
            return fail("unexpected end of text", p);
        const char* intStart = p;
        if (*p == '0') {
            ++p;
            if (p < end_ && isDigit(*p))
                return fail("leading zero in number", p);
        } else if (isDigit(*p)) {
            while (p < end_ && isDigit(*p))
                ++p;
        } else {
            return fail("invalid number", p);
        }
        const char* intEnd = p;
        bool integral = true;
        const char* fracStart = nullptr;
        long exponent = 0;
        if (p < end_ && *p == '.') {
            integral = false;
            fracStart = ++p;
            if (p == end_)
                return fail("unexpected end of text", p);
            if (!isDigit(*p))
                return fail("invalid number", p);
            while (p < end_ && isDigit(*p))
                ++p;
        }
        if (p < end_ && (*p == 'e' || *p == 'E')) {
            integral = false;
            ++p;
            bool negativeExponent = false;
            if (p < end_ && (*p == '+' || *p == '-'))
                negativeExponent = *p++ == '-';
            if (p == end_)
                return fail("unexpected end of text", p);
            if (!isDigit(*p))
                return fail("invalid number", p);
            while (p < end_ && isDigit(*p)) {
                if (exponent < 100000000)
                    exponent = exponent * 10 + (*p - '0');
                ++p;
            }
            if (negativeExponent)
                exponent = -exponent;
        }
        p_ = p;

        if (integral && intEnd - intStart <= 19) {
            quint64 magnitude = 0;
            for (const char* d = intStart; d < intEnd; ++d)
                magnitude = magnitude * 10 + quint64(*d - '0');
            const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
            if (magnitude <= limit) {
                out = QVariant(negative ? qlonglong(0 - magnitude) : qlonglong(magnitude));
                return true;
            }
        }

        double value = 0;
        const auto result = std::from_chars(start, p, value);
        if (result.ec == std::errc() && std::isfinite(value)) {
            out = QVariant(value);
            return true;
        }
        // Out of range: a number too large for a double is an error; one too
        // small reads as zero.
        long magnitudeExponent;
        if (!(intEnd - intStart == 1 && *intStart == '0')) {
            magnitudeExponent = long(intEnd - intStart);
        } else {
            long zeros = 0;
            for (const char* d = fracStart; d && d < end_ && *d == '0'; ++d)
                ++zeros;
            magnitudeExponent = -zeros;
        }
        if (magnitudeExponent + exponent > 0)
            return fail("number out of range", start);
        out = QVariant(negative ? -0.0 : 0.0);
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    int depth_ = 0;
    int maxDepth_;
    const char* error_ = nullptr;
    const char* errorAt_ = nullptr;
    // One list per depth; a deque, so that growing it moves no list in use.
    std::deque<std::vector<std::pair<QString, QVariant>>> pending_;
    std::vector<QString> orderKeys_;
    std::vector<quint32> order_;
    bool orderHasRepeats_ = false;
#if defined(QOVA_JSON_SSSE3)
    bool useSsse3_ = hasSsse3();
    bool useAvx2_ = useSsse3_ && hasAvx2();
#endif
    static constexpr qsizetype kShortValue = 8;
    StringCache keys_;
    StringCache values_;
};

} // namespace

QVariant parseJson(QByteArrayView text, JsonError* error, int maxDepth)
{
    const char* begin = text.data() ? text.data() : "";
    auto reader = std::make_unique<Reader>(begin, begin + text.size(), maxDepth);
    QVariant out;
    if (reader->readDocument(out)) {
        if (error)
            *error = JsonError();
        return out;
    }
    if (error) {
        error->message = QString::fromLatin1(reader->errorMessage());
        error->offset = reader->errorOffset();
    }
    return QVariant();
}

} // namespace base
