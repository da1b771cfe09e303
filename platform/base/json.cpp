#include "platform/base/json.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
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

// Builds a variant holding the value, moved in (no reference counting on the
// way), in raw storage.
template <class T>
void constructVariant(void* place, T&& value)
{
    using Value = std::decay_t<T>;
    QVariant* variant = new (place) QVariant(QMetaType::fromType<Value>());
    // Not shared yet: written in place without detaching.
    *static_cast<Value*>(const_cast<void*>(variant->constData())) = std::forward<T>(value);
}

// Texts that repeat from read to read (object keys, "1", "null", a tag) are
// copied once into memory that is never given back, and handed out as strings
// over that copy (QString::fromRawData). A reply's tree holds such a string
// in every one of its objects: copied and dropped, it touches no reference
// count, where a shared string took a locked increment for each copy and a
// locked decrement for each member of a freed tree, all on the one count of
// its text. The memory is bounded for the whole program: once it is spent,
// texts stay ordinary shared strings.
class LastingTexts {
public:
    static constexpr qsizetype kMaxBytes = 512 * 1024;

    // A string over a lasting copy of the text, or a null string once the
    // memory is spent. Any thread.
    static QString keep(QStringView text)
    {
        const size_t bytes = (size_t(text.size()) * sizeof(char16_t) + 7) & ~size_t(7);
        thread_local Chunk* chunk = nullptr;
        thread_local size_t used = 0;
        if (!chunk || used + bytes > Chunk::kBytes) {
            if (bytes > Chunk::kBytes || !take(sizeof(Chunk)))
                return QString();
            // Linked to the others from a global, so that it stays reachable.
            chunk = new Chunk;
            chunk->next = head().load(std::memory_order_relaxed);
            while (!head().compare_exchange_weak(chunk->next, chunk, std::memory_order_release))
                ;
            used = 0;
        }
        char16_t* copy = reinterpret_cast<char16_t*>(chunk->bytes + used);
        std::memcpy(copy, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        used += bytes;
        return QString::fromRawData(reinterpret_cast<const QChar*>(copy), text.size());
    }

private:
    struct Chunk {
        static constexpr size_t kBytes = 16 * 1024 - sizeof(void*);
        Chunk* next = nullptr;
        alignas(8) unsigned char bytes[kBytes];
    };

    static std::atomic<Chunk*>& head()
    {
        static std::atomic<Chunk*> chunks{nullptr};
        return chunks;
    }

    static bool take(qsizetype bytes)
    {
        static std::atomic<qsizetype> left{kMaxBytes};
        qsizetype now = left.load(std::memory_order_relaxed);
        do {
            if (now < bytes)
                return false;
        } while (!left.compare_exchange_weak(now, now - bytes, std::memory_order_relaxed));
        return true;
    }
};

// Object keys, and short values such as "1", "null" or a tag, repeat from one
// element of a list to the next and from one reply to the next: equal texts
// share one string instead of each getting its own copy, and are decoded
// once; a text found again moves to a lasting copy (LastingTexts). The
// strings are found by the bytes of their JSON text (between the quotes,
// escapes as written), which give one string only. A table of small sets by
// hash; a new text takes the place in its set used longest ago, so that the
// keys of every element of a list stay while texts seen once (the keys of a
// keyed list, ids) make way. 4 << setBits strings at most.
class StringCache {
public:
    static constexpr qsizetype kMaxLength = 32;

    explicit StringCache(int setBits) : setBits_(setBits), slots_(size_t(kWays) << setBits) {}

    // The bytes of a text to look up (at most kMaxLength), read eight at a time.
    struct Text {
        const char* bytes;
        qsizetype size;
        quint64 first = 0; // the first eight bytes (fewer: the rest zero)
        quint64 last = 0;  // the last eight, from the ninth byte on
        quint64 hash = 0;
    };

    // `readable`: how many bytes from `bytes` on may be read (at least `size`).
    static Text textOf(const char* bytes, qsizetype size, qsizetype readable)
    {
        Text text{bytes, size};
        quint64 mixed = 0;
        if (size >= 8) {
            text.first = load64(bytes);
            text.last = size > 8 ? load64(bytes + size - 8) : 0;
            for (qsizetype i = 8; i + 8 < size; i += 8)
                mixed = (mixed ^ load64(bytes + i)) * 0x9E3779B97F4A7C15ull;
        } else if (readable >= 8) {
            // The bytes of the text only (in the low bits: little-endian).
            text.first = size ? load64(bytes) & (~0ull >> (64 - 8 * size)) : 0;
        } else {
            std::memcpy(&text.first, bytes, size_t(size));
        }
        quint64 h = (text.first * 0x9E3779B97F4A7C15ull) ^ (text.last * 0xC2B2AE3D27D4EB4Full) ^ mixed ^ quint64(size);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        text.hash = h;
        return text;
    }

    // The string of the text, or null.
    const QString* find(const Text& text)
    {
        Slot* const set = setOf(text.hash);
        for (int w = 0; w < kWays; ++w) {
            Slot& slot = set[w];
            if (slot.hash == text.hash && slot.size == text.size && sameBytes(slot, text)) {
                slot.used = ++clock_;
                if (!slot.lasting) {
                    // Found again: worth a lasting copy (tried once).
                    slot.lasting = true;
                    if (!slot.string.isEmpty())
                        if (QString lasting = LastingTexts::keep(slot.string); !lasting.isNull())
                            slot.string = std::move(lasting);
                }
                return &slot.string;
            }
        }
        return nullptr;
    }

    // Keeps the string of the text in place of the one of its set used
    // longest ago.
    const QString& add(const Text& text, QString string)
    {
        Slot* const set = setOf(text.hash);
        Slot* slot = set;
        for (int w = 1; w < kWays; ++w)
            if (set[w].used < slot->used)
                slot = &set[w];
        slot->hash = text.hash;
        slot->size = text.size;
        slot->used = ++clock_;
        slot->lasting = false;
        std::memset(slot->bytes, 0, sizeof slot->bytes);
        std::memcpy(slot->bytes, text.bytes, size_t(text.size));
        slot->string = std::move(string);
        return slot->string;
    }

private:
    static constexpr int kWays = 4;
    struct Slot {
        quint64 hash = 0;
        qsizetype size = -1; // free
        quint64 used = 0;    // when last found or added (0: never)
        bool lasting = false; // the string is a lasting copy, or could not be made one
        char bytes[kMaxLength] = {}; // zero after the text
        QString string;
    };

    static quint64 load64(const char* p)
    {
        quint64 w;
        std::memcpy(&w, p, 8);
        return w;
    }

    static bool sameBytes(const Slot& slot, const Text& text)
    {
        if (text.size <= 16)
            return load64(slot.bytes) == text.first
                && (text.size <= 8 || load64(slot.bytes + text.size - 8) == text.last);
        return std::memcmp(slot.bytes, text.bytes, size_t(text.size)) == 0;
    }

    Slot* setOf(quint64 hash) { return &slots_[(hash >> (64 - setBits_)) * kWays]; }

    int setBits_;
    quint64 clock_ = 0;
    std::vector<Slot> slots_;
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

// An object member waiting for its map. The value is built in place once read
// and moved into the map once; a moved-from QVariant holds nothing, so it is
// not destroyed then (only values never moved out are).
struct Entry {
    QString key;
    bool hasValue = false;
    alignas(QVariant) unsigned char storage[sizeof(QVariant)];

    Entry() = default;
    Entry(Entry&&) noexcept = default;
    Entry& operator=(Entry&&) noexcept = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    QVariant& value() { return *std::launder(reinterpret_cast<QVariant*>(storage)); }
    // A value read but not moved out (a repeated key's, or one left by an error).
    void discardValue()
    {
        if (hasValue)
            value().~QVariant();
        hasValue = false;
    }
};
// Entries move about in their list as it grows: a QVariant (and what it holds
// in place) may be moved byte for byte.
static_assert(QTypeInfo<QVariant>::isRelocatable);

// Where a value is built: storage of its own, or (without one) an entry on
// the list, found again by its index as the list may grow while the value is
// read. Two words, passed in registers.
struct Place {
    void* storage = nullptr;
    size_t index = 0;
};

// Storage for one value read outside an object (the document, an array
// element); moved out, or destroyed, by its owner.
struct ValueStorage {
    alignas(QVariant) unsigned char bytes[sizeof(QVariant)];
    QVariant& value() { return *std::launder(reinterpret_cast<QVariant*>(bytes)); }
};

// A key sequence and the order that sorts it. Keys are told apart by the
// address of their text: the shape holds its keys, so an address it knows
// cannot have been given to another text, and object keys are shared strings
// (see StringCache), so a repeated sequence has the same addresses.
struct Shape {
    std::vector<QString> keys;
    std::vector<quint32> order;
    bool hasRepeats = false;
};

// What a read keeps from one call to the next on its thread: the shared
// strings, the orders of the object shapes seen, and the lists the entries of
// open objects and the string being decoded wait on (reused, they spare every
// call their allocations). Some 140 KB, at most about 370 KB.
struct Workspace {
    static constexpr int kShapeSetBits = 3;
    static constexpr int kShapeWays = 4;
    // Objects with more entries than this (keyed lists of many elements) are
    // sorted every time rather than kept.
    static constexpr size_t kMaxShapeSize = 128;
    // Entries, and units, beyond this many are given back after a read.
    static constexpr size_t kKeptEntries = 1024;
    static constexpr size_t kKeptUnits = 16384;

    StringCache keys{8};
    StringCache values{7};
    Shape shapes[kShapeWays << kShapeSetBits];
    // The entries of every open object, innermost last.
    std::vector<Entry> entries;
    // The UTF-16 units of the string being read.
    std::vector<char16_t> units;
    // The order of an object too large to keep its shape.
    std::vector<std::pair<const QString*, quint32>> bigOrder;
    bool inUse = false;
};

class Reader {
public:
    Reader(const char* begin, const char* end, int maxDepth, qint64 memoryBudget, Workspace& workspace)
        : begin_(begin), p_(begin), end_(end), maxDepth_(maxDepth), budget_(memoryBudget), ws_(workspace)
    {
    }

    bool readDocument(QVariant& out)
    {
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0)
            p_ += 3;
        ValueStorage document;
        if (!readValue(Place{document.bytes}))
            return false;
        QVariant& value = document.value();
        skipSpace();
        const bool whole = p_ == end_;
        if (whole)
            out = std::move(value);
        value.~QVariant();
        return whole || fail("unexpected text after the value");
    }

    const char* errorMessage() const { return error_; }
    bool overBudget() const { return overBudget_; }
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

    void* addressOf(Place place)
    {
        return place.storage ? place.storage : static_cast<void*>(ws_.entries[place.index].storage);
    }
    void built(Place place)
    {
        if (!place.storage)
            ws_.entries[place.index].hasValue = true;
    }
    template <class... Args>
    void emplace(Place place, Args&&... args)
    {
        new (addressOf(place)) QVariant(std::forward<Args>(args)...);
        built(place);
    }
    template <class T>
    void emplaceMoved(Place place, T&& value)
    {
        constructVariant(addressOf(place), std::forward<T>(value));
        built(place);
    }

    // What the values read so far take in memory, about, counted against the
    // budget: a value's variant; an object member's map node besides it; a
    // container's own block; a new string (shared ones cost nothing more);
    // and the list of open objects' entries, each time it grows longer than
    // ever before in this read (as it grows it is copied: twice its size).
    static constexpr qint64 kValueBytes = 32;
    static constexpr qint64 kMemberBytes = 64;
    static constexpr qint64 kContainerBytes = 64;
    static constexpr qint64 kStringBytes = 32;
    static constexpr qint64 kOpenEntryBytes = 2 * qint64(sizeof(Entry));

    bool spend(qint64 bytes)
    {
        budget_ -= bytes;
        if (budget_ >= 0) [[likely]]
            return true;
        overBudget_ = true;
        return fail("too many values for the size of the text");
    }

    // Reads a value and, unless it fails, builds it at the place.
    bool readValue(Place place)
    {
        if (!spend(kValueBytes))
            return false;
        skipSpace();
        if (p_ == end_)
            return fail("unexpected end of text");
        switch (*p_) {
        case '{':
            return readObject(place);
        case '[':
            return readArray(place);
        case '"': {
            QString text;
            if (!readString(text, false))
                return false;
            emplaceMoved(place, std::move(text));
            return true;
        }
        case 't':
            if (!readWord("true", 4))
                return false;
            emplace(place, true);
            return true;
        case 'f':
            if (!readWord("false", 5))
                return false;
            emplace(place, false);
            return true;
        case 'n':
            if (!readWord("null", 4))
                return false;
            emplace(place, QMetaType::fromType<std::nullptr_t>());
            return true;
        default:
            if (*p_ == '-' || isDigit(*p_))
                return readNumber(place);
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

    // What follows a member or an element: a ',' (`more` set) or the
    // container's closing character (`more` cleared), read past.
    bool readSeparator(char closing, bool& more)
    {
        skipSpace();
        if (p_ == end_)
            return fail("unexpected end of text");
        if (*p_ != ',' && *p_ != closing)
            return fail(closing == '}' ? "expected ',' or '}'" : "expected ',' or ']'");
        more = *p_++ == ',';
        return true;
    }

    bool enter()
    {
        if (++depth_ > maxDepth_)
            return fail("nesting too deep");
        return true;
    }

    bool readObject(Place place)
    {
        if (!enter())
            return false;
        ++p_; // '{'
        // The entries in text order, above those of the objects around.
        std::vector<Entry>& entries = ws_.entries;
        const size_t base = entries.size();
        skipSpace();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
        } else {
            if (!spend(kContainerBytes))
                return false;
            for (bool more = true; more;) {
                skipSpace();
                if (p_ == end_)
                    return fail("unexpected end of text");
                if (*p_ != '"')
                    return fail("expected a quoted key");
                if (!spend(entries.size() < mostEntries_ ? kMemberBytes : kMemberBytes + kOpenEntryBytes))
                    return false;
                const size_t index = entries.size();
                mostEntries_ = std::max(mostEntries_, index + 1);
                if (!readString(entries.emplace_back().key, true))
                    return false;
                skipSpace();
                if (p_ == end_)
                    return fail("unexpected end of text");
                if (*p_ != ':')
                    return fail("expected ':'");
                ++p_;
                if (!readValue(Place{nullptr, index}) || !readSeparator('}', more))
                    return false;
            }
        }
        --depth_;
        emplaceMoved(place, makeMap(entries.data() + base, entries.size() - base));
        entries.resize(base);
        return true;
    }

    // The map of the entries, filled in key order (each insertion at the end).
    // Every value is moved out or discarded.
    QVariantMap makeMap(Entry* entries, size_t n)
    {
        std::map<QString, QVariant> map;
        auto moveIn = [&map](Entry& entry) {
            map.emplace_hint(map.end(), std::move(entry.key), std::move(entry.value()));
            entry.hasValue = false;
        };
        if (n <= 1) {
            if (n == 1)
                moveIn(entries[0]);
            return QVariantMap(std::move(map));
        }
        if (n > Workspace::kMaxShapeSize) {
            // Sorted by key, equal keys in text order: the last one is kept.
            auto& order = ws_.bigOrder;
            order.resize(n);
            for (size_t i = 0; i < n; ++i)
                order[i] = {&entries[i].key, quint32(i)};
            std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
                const int c = QtPrivate::compareStrings(*a.first, *b.first);
                return c < 0 || (c == 0 && a.second < b.second);
            });
            for (size_t k = 0; k < n; ++k) {
                Entry& entry = entries[order[k].second];
                if (k + 1 < n && *order[k + 1].first == entry.key)
                    entry.discardValue();
                else
                    moveIn(entry);
            }
            return QVariantMap(std::move(map));
        }
        const Shape& shape = shapeOf(entries, n);
        for (size_t k = 0; k < n; ++k) {
            Entry& entry = entries[shape.order[k]];
            if (shape.hasRepeats && k + 1 < n && entries[shape.order[k + 1]].key == entry.key)
                entry.discardValue(); // a repeated key keeps its last value
            else
                moveIn(entry);
        }
        return QVariantMap(std::move(map));
    }

    // The shape of the entries' key sequence, sorted now if it is new.
    const Shape& shapeOf(const Entry* entries, size_t n)
    {
        quint64 hash = n;
        for (size_t i = 0; i < n; ++i)
            hash = (hash ^ quint64(quintptr(entries[i].key.constData()))) * 0x9E3779B97F4A7C15ull;
        // A set of shapes, the one used last first.
        Shape* const set = &ws_.shapes[(hash >> (64 - Workspace::kShapeSetBits)) * Workspace::kShapeWays];
        for (int w = 0; w < Workspace::kShapeWays; ++w) {
            const Shape& shape = set[w];
            bool same = shape.keys.size() == n;
            for (size_t i = 0; same && i < n; ++i)
                same = entries[i].key.constData() == shape.keys[i].constData()
                    && entries[i].key.size() == shape.keys[i].size();
            if (same) {
                if (w)
                    std::rotate(set, set + w, set + w + 1);
                return set[0];
            }
        }
        // A new shape, in place of the one used longest ago.
        std::rotate(set, set + Workspace::kShapeWays - 1, set + Workspace::kShapeWays);
        Shape& shape = set[0];
        shape.order.resize(n);
        for (size_t i = 0; i < n; ++i)
            shape.order[i] = quint32(i);
        // Equal keys: the later one last, so that it is the one kept.
        std::stable_sort(shape.order.begin(), shape.order.end(),
                         [&](quint32 a, quint32 b) { return entries[a].key < entries[b].key; });
        shape.hasRepeats = false;
        for (size_t k = 1; k < n; ++k)
            shape.hasRepeats = shape.hasRepeats || entries[shape.order[k - 1]].key == entries[shape.order[k]].key;
        shape.keys.resize(n);
        for (size_t i = 0; i < n; ++i)
            shape.keys[i] = entries[i].key; // held, so that the addresses stay theirs
        return shape;
    }

    bool readArray(Place place)
    {
        if (!enter())
            return false;
        ++p_; // '['
        QVariantList items;
        skipSpace();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
        } else {
            if (!spend(kContainerBytes))
                return false;
            for (bool more = true; more;) {
                ValueStorage item;
                if (!readValue(Place{item.bytes}))
                    return false;
                items.emplaceBack(std::move(item.value())); // leaves nothing to destroy
                if (!readSeparator(']', more))
                    return false;
            }
        }
        --depth_;
        emplaceMoved(place, std::move(items));
        return true;
    }

    // Four hexadecimal digits at p (which must hold at least four bytes).
    static int hex4(const char* p)
    {
        const int a = hexDigitValue(p[0]), b = hexDigitValue(p[1]), c = hexDigitValue(p[2]), d = hexDigitValue(p[3]);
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
            const qsizetype size = p - start;
            p_ = p + 1;
            if (size <= (isKey ? Cache::kMaxLength : kShortAsciiValue)) {
                Cache& cache = isKey ? ws_.keys : ws_.values;
                const Cache::Text text = Cache::textOf(start, size, end_ - start);
                if (const QString* known = cache.find(text))
                    out = QString(*known);
                else if (!spend(kStringBytes + 2 * size))
                    return false;
                else
                    out = QString(cache.add(text, QString::fromLatin1(start, size)));
            } else {
                if (!spend(kStringBytes + 2 * size))
                    return false;
                out = QString::fromLatin1(start, size);
            }
            return true;
        }
        const char* close = closingQuote(p);
        if (!close)
            return fail("unterminated string", end_);
        // Short texts (a tag, a name) are decoded once while they repeat.
        Cache* cache = nullptr;
        Cache::Text text{};
        if (close - start <= (isKey ? Cache::kMaxLength : kShortTextValue)) {
            cache = isKey ? &ws_.keys : &ws_.values;
            text = Cache::textOf(start, close - start, end_ - start);
            if (const QString* known = cache->find(text)) {
                out = QString(*known);
                p_ = close + 1;
                return true;
            }
        }

        // Decoded into the workspace's buffer, then copied into a string of
        // the exact size. Every byte gives at most one UTF-16 unit (a
        // four-byte sequence two); the block decoders write up to 16 units
        // where they keep 10.
        std::vector<char16_t>& units = ws_.units;
        if (units.size() < size_t(close - start + 16))
            units.resize(size_t(close - start + 16));
        char16_t* const first = units.data();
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
        if (!spend(kStringBytes + 2 * (o - first)))
            return false;
        out = QString(reinterpret_cast<const QChar*>(first), o - first);
        if (cache)
            cache->add(text, out);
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

    bool readNumber(Place place)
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
                emplace(place, negative ? qlonglong(0 - magnitude) : qlonglong(magnitude));
                return true;
            }
        }

        double value = 0;
        const auto result = std::from_chars(start, p, value);
        if (result.ec == std::errc() && std::isfinite(value)) {
            emplace(place, value);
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
        emplace(place, negative ? -0.0 : 0.0);
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    int depth_ = 0;
    int maxDepth_;
    qint64 budget_;
    bool overBudget_ = false;
    size_t mostEntries_ = 0; // the longest the list of open entries has been
    const char* error_ = nullptr;
    const char* errorAt_ = nullptr;
    Workspace& ws_;
#if defined(QOVA_JSON_SSSE3)
    bool useSsse3_ = hasSsse3();
    bool useAvx2_ = useSsse3_ && hasAvx2();
#endif
    using Cache = StringCache;
    // Values of up to these many bytes are shared: ASCII ones ("1",
    // "null"), and ones with other characters or escapes (a tag, a name;
    // eight Chinese characters).
    static constexpr qsizetype kShortAsciiValue = 8;
    static constexpr qsizetype kShortTextValue = 24;
};

} // namespace

QVariant parseJson(QByteArrayView text, JsonError* error, int maxDepth, qint64 memoryBudget)
{
    thread_local std::unique_ptr<Workspace> threadWorkspace;
    if (!threadWorkspace)
        threadWorkspace = std::make_unique<Workspace>();
    std::unique_ptr<Workspace> ownWorkspace; // for a read begun inside another, should there be one
    Workspace* workspace = threadWorkspace.get();
    if (workspace->inUse) {
        ownWorkspace = std::make_unique<Workspace>();
        workspace = ownWorkspace.get();
    }
    // Left ready for the next read however this one ends.
    struct Release {
        Workspace* workspace;
        ~Release()
        {
            // After an error, the entries of the objects left open.
            for (Entry& entry : workspace->entries)
                entry.discardValue();
            workspace->entries.clear();
            if (workspace->entries.capacity() > Workspace::kKeptEntries)
                std::vector<Entry>().swap(workspace->entries);
            if (workspace->units.capacity() > Workspace::kKeptUnits)
                std::vector<char16_t>().swap(workspace->units);
            workspace->inUse = false;
        }
    } release{workspace};
    workspace->inUse = true;

    const char* begin = text.data() ? text.data() : "";
    const qint64 budget = memoryBudget < 0 ? jsonMemoryBudget(text.size()) : memoryBudget;
    Reader reader(begin, begin + text.size(), maxDepth, budget, *workspace);
    QVariant out;
    const bool read = reader.readDocument(out);

    if (read) {
        if (error)
            *error = JsonError();
        return out;
    }
    if (error) {
        error->message = QString::fromLatin1(reader.errorMessage());
        error->offset = reader.errorOffset();
        error->overBudget = reader.overBudget();
    }
    return QVariant();
}

} // namespace base
