/*
 * Tests the reading and writing of property lists in plist.h, with libplist as the reference. A
 * set of sample trees covers every kind of value and its corner cases. The writer must give
 * libplist's XML byte for byte, and the readers must read what libplist reads, except where a
 * table lists a reading that differs. Each XML document is also read a second time with a comment
 * after the prolog, which sends it to the full XML reader instead of the reader of the written
 * layout; the two readings must agree. Binary lists, depth and size limits, damaged input and file
 * handling are tested as well.
 */
#include "platform/base/plist.h"
#include "tests/platform/base/binary_plist.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace base;

TEST(Plist, EveryKindOfValueRoundTrips)
{
    // One value of each kind a list can hold. 9007199254740993 is 2^53 + 1, which no double holds
    // exactly, so it survives only if integers stay integers.
    const QVariantMap tree{
        {"text", "汉字 & <xml>"},
        {"int", qlonglong(7)},
        {"negative", qlonglong(-5)},
        {"id", qlonglong(9007199254740993LL)},
        {"real", 2.5},
        {"yes", true},
        {"no", false},
        {"data", QByteArray("\x00\xff", 2)},
        {"date", QDateTime::fromSecsSinceEpoch(1773568800, Qt::UTC)},
        {"list", QVariantList{1, "two", QVariantMap{{"0", "nested"}}}},
        {"empty", QVariantMap()},
    };
    // A round trip through the XML writer and back; parse gives no value on failure, hence the
    // ASSERT before the value is used.
    const auto back = plist::parse(plist::toXml(tree));
    ASSERT_TRUE(back);
    const QVariantMap m = back->toMap();
    EXPECT_EQ(m.value("text").toString(), "汉字 & <xml>");
    EXPECT_EQ(m.value("int").toLongLong(), 7);
    EXPECT_EQ(m.value("negative").toLongLong(), -5);
    EXPECT_EQ(m.value("id").toLongLong(), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(m.value("real").toDouble(), 2.5);
    // A boolean must come back as Bool, not as an integer that merely converts to true.
    EXPECT_EQ(m.value("yes").typeId(), QMetaType::Bool);
    EXPECT_TRUE(m.value("yes").toBool());
    EXPECT_FALSE(m.value("no").toBool());
    EXPECT_EQ(m.value("data").toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(m.value("date").toDateTime().toSecsSinceEpoch(), 1773568800);
    EXPECT_EQ(m.value("list").toList().at(2).toMap().value("0").toString(), "nested");
    // An empty dictionary must stay a map rather than vanish or turn into a list.
    EXPECT_EQ(m.value("empty").typeId(), QMetaType::QVariantMap);
}

TEST(Plist, ValuesAPropertyListCannotHoldAreLeftOut)
{
    // A null pointer value and an invalid QVariant have no property-list form, so their keys are
    // dropped and the rest is kept.
    const QVariantMap tree{{"null", QVariant::fromValue(nullptr)}, {"absent", QVariant()}, {"kept", 1}};
    const auto back = plist::parse(plist::toXml(tree));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toMap().keys(), QStringList({"kept"}));
}

TEST(Plist, FilesOfTheWrongKindReadAsMissing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.plist");
    EXPECT_FALSE(plist::readFile(path)) << "missing";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Makes a well-formed document whose root is a string by putting a string element where the
    // writer put the empty array.
    f.write(plist::toXml(QVariantList{}).replace("<array/>", "<string>root</string>"));
    f.close();
    EXPECT_FALSE(plist::readFile(path)) << "a root that is neither dictionary nor array";
    // The last argument picks an atomic write; both kinds must give a file that reads back.
    ASSERT_TRUE(plist::writeFile(path, QVariantMap{{"a", 1}}, false));
    ASSERT_TRUE(plist::readFile(path));
    ASSERT_TRUE(plist::writeFile(path, QVariantList{"x"}, true));
    EXPECT_EQ(plist::readFile(path)->toList().value(0).toString(), "x");
    // An unfinished XML document, the binary magic followed by two stray bytes, and 4096 bytes of
    // 0xff must each fail to parse.
    for (const QByteArray& junk : {QByteArray("<plist><dict><key>a</key>"), QByteArray("bplist00\x01\x02", 10),
                                   QByteArray(4096, '\xff')})
        EXPECT_FALSE(plist::parse(junk));
}

TEST(Plist, ANulCharacterInAnXmlTextIsNoPropertyList)
{
    using namespace std::string_view_literals;
    // XML has no NUL character, not even in CDATA.
    for (const std::string_view body : {"<array><string>a\0b</string></array>"sv, "<dict><key>a\0b</key><true/></dict>"sv,
                                        "<array><string>a<![CDATA[\0]]>b</string></array>"sv}) {
        // Each body replaces the empty array of a full written document; it comes from a
        // string_view with its length, so the NUL inside is kept where a C string would end.
        const QByteArray document =
            plist::toXml(QVariantList{}).replace("<array/>", QByteArray(body.data(), qsizetype(body.size())));
        EXPECT_FALSE(plist::parse(document)) << body.substr(0, 20);
    }
}

TEST(Plist, AnAtomicWriteCutShortByAFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.plist");
    ASSERT_TRUE(plist::writeFile(path, QVariantMap{{"kept", "old"}}, true));
    // The old file's size sets the limit below: the new file may grow only 512 bytes past it, far
    // less than the 2000 entries of 40 characters need.
    const qint64 before = QFileInfo(path).size();

    QVariantMap big;
    for (int i = 0; i < 2000; ++i)
        big.insert(QString::number(i), QString(40, QChar('x')));
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered; the hard limit stays, so the old limit can be set again
    // afterwards.
    const rlimit limit{rlim_t(before + 512), old.rlim_max}; // the disk fills up mid-write
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = plist::writeFile(path, big, true);
    // Restored straight away, before any check, so the limit reaches no other write in the
    // process.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(written) << "a short write is a failure";
    const auto back = plist::readFile(path);
    ASSERT_TRUE(back) << "the old file is still whole";
    EXPECT_EQ(back->toMap().value("kept").toString(), "old");
}

// libplist as the reference: the value converted node by node through its C
// interface (what a property list can hold, as plist.h describes) and
// written by plist_to_xml.
plist_t libplistNode(const QVariant& value, int depth)
{
    // Past depth 256 no node is made, and a caller that gets null leaves the value out, as the
    // dictionary and array cases do.
    if (depth > 256)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Signed kinds go through toLongLong, so a negative number keeps its two's-complement bits
        // in libplist's unsigned node; libplistValue reads those bits back as signed.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::ULongLong:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime: {
        // libplist dates count from 2001-01-01, 978307200 seconds after 1970, so the milliseconds
        // are moved to that epoch first.
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - 978307200000LL;
        // Floor division keeps the sub-second part from going negative: for ms = -500, ms % 1000
        // is -500, so sec is 0 - 1 = -1 and the microseconds are (-500 + 1000) * 1000 = 500000.
        const qint64 sec = ms >= 0 || ms % 1000 == 0 ? ms / 1000 : ms / 1000 - 1;
        // libplist holds the seconds in 32 bits; a date outside that range gets no node and is
        // left out.
        if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max())
            return nullptr;
        return plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000));
    }
    // A hash is read through toMap, so its keys come out in sorted order, like a map's.
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // A child that cannot be converted is skipped, and the dictionary keeps the remaining
            // keys.
            if (plist_t child = libplistNode(it.value(), depth + 1))
                plist_dict_set_item(dict, it.key().toUtf8().constData(), child);
        }
        return dict;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant& v : value.toList()) {
            if (plist_t child = libplistNode(v, depth + 1))
                plist_array_append_item(array, child);
        }
        return array;
    }
    default:
        return nullptr;
    }
}

// What libplist writes for the value, as XML or binary.
QByteArray libplistWrites(const QVariant& root, bool binary)
{
    // A root without a node, such as an invalid value or a QPoint, gives empty bytes; the tests
    // take empty output to mean that libplist cannot write the value.
    plist_t node = libplistNode(root, 0);
    if (!node)
        return QByteArray();
    char* bytes = nullptr;
    uint32_t length = 0;
    (binary ? plist_to_bin : plist_to_xml)(node, &bytes, &length);
    QByteArray out(bytes, length);
    (binary ? plist_to_bin_free : plist_to_xml_free)(bytes);
    plist_free(node);
    return out;
}

QByteArray libplistXml(const QVariant& root)
{
    return libplistWrites(root, false);
}

QByteArray libplistBinary(const QVariant& root)
{
    return libplistWrites(root, true);
}

// libplist's reading, converted node by node: the other reader the readers
// here are held to. Only for input libplist survives (no NUL in XML, no deep
// nesting).
QVariant libplistValue(plist_t node)
{
    // Any node kind not handled below comes back as an invalid QVariant.
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Cast back through int64_t, so the bits stored for a negative number read as that number
        // again.
        return QVariant(qlonglong(int64_t(v)));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_STRING: {
        char* raw = nullptr;
        plist_get_string_val(node, &raw);
        // A missing string reads as empty text rather than being handed to fromUtf8 as null.
        const QString text = QString::fromUtf8(raw ? raw : "");
        std::free(raw);
        return text;
    }
    case PLIST_DATA: {
        char* raw = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &raw, &length);
        // With no pointer the array is empty; the length counts only when there is data.
        const QByteArray bytes(raw ? raw : "", raw ? qsizetype(length) : 0);
        std::free(raw);
        return bytes;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Undoes the move to the 2001 epoch; the microseconds are cut to whole milliseconds.
        return QDateTime::fromMSecsSinceEpoch((qint64(sec) + 978307200) * 1000 + usec / 1000, Qt::UTC);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            list << libplistValue(plist_array_get_item(node, i));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        // Walks the dictionary until the iterator hands back no child; each key is copied into the
        // map and then freed.
        for (;;) {
            char* key = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, iter, &key, &child);
            if (!child)
                break;
            map.insert(QString::fromUtf8(key), libplistValue(child));
            std::free(key);
        }
        std::free(iter);
        return map;
    }
    default:
        return QVariant();
    }
}

std::optional<QVariant> libplistRead(const QByteArray& document)
{
    plist_t node = nullptr;
    // plist_from_memory takes XML or binary and leaves the node null when it cannot read the
    // document, which becomes "not read".
    plist_from_memory(document.constData(), uint32_t(document.size()), &node);
    if (!node)
        return std::nullopt;
    QVariant v = libplistValue(node);
    plist_free(node);
    return v;
}

// The prolog the writer puts before every document, up to the opening plist tag; shown and
// throughFullReader both depend on these exact bytes.
const QByteArray kProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n";

// The same document with a comment after the prolog: the reader of the
// written layout does not take it, so this copy is always read by the full
// XML reader.
QByteArray throughFullReader(const QByteArray& document)
{
    // A document that does not begin with this prolog has nowhere for the comment and is returned
    // as it is, so both readings are of the same bytes.
    if (!document.startsWith(kProlog))
        return document;
    // The comment goes right after the opening plist tag, before the root element.
    return QByteArray(document).insert(kProlog.size(), "<!-- any comment -->\n");
}

// Equal in kind and value all the way down (NaN equal to NaN).
::testing::AssertionResult sameTree(const QVariant& a, const QVariant& b, const QString& at = "root")
{
    // The kinds must match exactly, so an int against a long long or a float against a double
    // counts as a difference.
    if (a.typeId() != b.typeId())
        return ::testing::AssertionFailure() << at.toStdString() << ": " << a.typeName() << " vs " << b.typeName();
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // The key lists are compared first, in the map's sorted order, so a missing or extra key
        // is reported before any value.
        if (x.keys() != y.keys())
            return ::testing::AssertionFailure() << at.toStdString() << ": keys "
                                                 << x.keys().join(',').toStdString() << " vs "
                                                 << y.keys().join(',').toStdString();
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            // The path grows by each key or index, so a failure names the place where the trees
            // part.
            if (auto r = sameTree(it.value(), y.value(it.key()), at + "/" + it.key()); !r)
                return r;
        }
        return ::testing::AssertionSuccess();
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return ::testing::AssertionFailure() << at.toStdString() << ": " << x.size() << " vs " << y.size() << " items";
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (auto r = sameTree(x.at(i), y.at(i), at + "/" + QString::number(i)); !r)
                return r;
        }
        return ::testing::AssertionSuccess();
    }
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // NaN never equals itself, so two NaNs count as equal here; signbit tells 0.0 from -0.0,
        // which == treats as one value.
        if ((std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << at.toStdString() << ": " << x << " vs " << y;
    }
    default:
        // Every other kind is compared with QVariant's own equality.
        if (a == b)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << at.toStdString() << ": " << a.toString().toStdString() << " vs "
                                             << b.toString().toStdString();
    }
}

::testing::AssertionResult sameReading(const std::optional<QVariant>& a, const std::optional<QVariant>& b)
{
    // Both readers must agree on whether the document is read at all before their trees are
    // compared.
    if (a.has_value() != b.has_value())
        return ::testing::AssertionFailure() << (a ? "read" : "not read") << " vs " << (b ? "read" : "not read");
    return a ? sameTree(*a, *b) : ::testing::AssertionSuccess();
}

// The fast reader of the written layout and the full XML reader agree.
::testing::AssertionResult readsTheSameOnEitherRoad(const QByteArray& document)
{
    return sameReading(plist::parse(document), plist::parse(throughFullReader(document)));
}

QVariant nested(QVariant leaf, int levels)
{
    // Each level wraps the value in a two-item list with the level's index: nested(x, 2) is [[x,
    // 0], 1], and zero levels return the value itself.
    for (int i = 0; i < levels; ++i)
        leaf = QVariantList{leaf, i};
    return leaf;
}

// Trees with every kind of value and the corners of each, all of which
// libplist writes as well-formed XML.
QList<std::pair<const char*, QVariant>> sampleTrees()
{
    QVariantList reals;
    // Decimals that round badly, an integer beyond 2^53, the smallest subnormal, a negative value
    // at the normal minimum, the largest double, both zeros, NaN and both infinities.
    for (double d : {0.1, 89.9, 3.0, -0.5, 1e20, 1e-7, 123456789.123456789, 9007199254740993.0, 1.0 / 3, 5e-324,
                     -2.2250738585072014e-308, std::numeric_limits<double>::max(), 0.0, -0.0,
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        reals << d;
    // Floats are a kind of their own; libplistNode widens them to double, and the writer must give
    // the same bytes.
    reals << 0.1f << 640.0f;

    // The 64-bit extremes, unsigned values above the signed 32-bit range, and the short and
    // unsigned char kinds, spread over libplistNode's signed and unsigned branches.
    QVariantList integers{0, -1, 640, qlonglong(std::numeric_limits<qint64>::min()),
                          qlonglong(std::numeric_limits<qint64>::max()), quint64(1) << 62, 4000000000u,
                          QVariant::fromValue<short>(-7),
                          QVariant::fromValue<uchar>(200)};

    // Empty text, markup characters that need escaping, white space at the ends, CJK text, an
    // emoji outside the BMP, U+FFFD, the last two-byte and the first three-byte UTF-8 characters,
    // and text that looks like entities or a CDATA end.
    QVariantList strings{"", "plain", "a<b>&c\"d'e", "\t\n spaces  ", "汉字 碎花雪纺", "emoji 😀 x",
                         QString(QChar(0xfffd)), QString(QChar(0x7ff)) + QChar(0x800), "&amp; &lt;", "]]>"};

    QVariantList data;
    for (int depth = 0; depth <= 10; ++depth) {
        QVariantList lengths;
        // Short lengths and a run around 57 bytes; each set is nested from 0 to 10 list levels
        // deep, so the data is written at every one of those indents.
        for (int n : {0, 1, 2, 3, 4, 56, 57, 58, 59, 100, 300}) {
            QByteArray bytes(n, Qt::Uninitialized);
            for (int i = 0; i < n; ++i)
                bytes[i] = char(i * 37 + n);
            lengths << bytes;
        }
        data << nested(lengths, depth);
    }

    QVariantList dates;
    // The 2001 epoch, 1970, half a second on either side of 2001, a millisecond before a whole
    // second, dates well before 1970 and well after 2001, and the first and last seconds that
    // libplist's 32-bit count from 2001 holds, the last one with 999 ms.
    for (qint64 ms : {978307200000LL, 0LL, 1773568800000LL, 978307199500LL, 978307200500LL, 946684799999LL,
                      -1000000000000LL, 3000000000000LL, 978307200000LL - (1LL << 31) * 1000,
                      978307200000LL + ((1LL << 31) - 1) * 1000 + 999})
        dates << QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    // The same instant in local time: libplistNode uses only the instant, so the writer must
    // ignore the zone as well.
    dates << QDateTime::fromSecsSinceEpoch(1773568800).toLocalTime();

    // Keys that need escaping, a CJK key, an empty key, an emoji key, and a key whose value cannot
    // be written, which is left out.
    const QVariantMap keys{{"plain", 1}, {"a<b>&c", 2}, {"色彩", 3}, {"", 4}, {"b", QVariant()}, {"😀", 5}};

    // A record shaped like app data that mixes float, double, bool, CJK text, a string list and a
    // hash inside a map.
    QVariantMap outfit{{"suitId", 9007199254740000LL}, {"width", 640.0f}, {"price", 89.9}, {"isHot", true},
                       {"content", "今天的通勤搭配 & <小白鞋>"}, {"created", 1773000000},
                       {"colors", QVariantMap{{"0", 16711680}, {"1", 255}}}, {"tags", QStringList{"碎花", "通勤"}},
                       {"goods", QVariantHash{{"0", QVariantMap{{"goodsId", 3000001}, {"name", "裙"}}}}}};

    // In "empty and unwritable" the nulls and the point are dropped, which leaves "nulls" and
    // "only null" as empty containers. "nesting at the limit" wraps a map holding data in 255 list
    // levels, so the data sits at depth 256, the deepest libplistNode converts. libplistNode
    // converts neither the absent root nor the unwritable root, so their libplistXml is empty.
    return {
        {"reals", reals},
        {"integers", integers},
        {"strings", strings},
        {"data at every indent", data},
        {"dates", dates},
        {"keys", keys},
        {"outfit", QVariantMap{{"0", outfit}, {"1", outfit}}},
        {"empty and unwritable", QVariantMap{{"map", QVariantMap()}, {"list", QVariantList()},
                                             {"nulls", QVariantList{QVariant(), QVariant::fromValue(nullptr)}},
                                             {"only null", QVariantMap{{"x", QVariant()}}},
                                             {"point", QPoint(1, 2)}, {"strings", QStringList()}}},
        {"nesting at the limit", nested(QVariantMap{{"k", QByteArray("abc")}}, 255)},
        {"string root", "just text"},
        {"absent root", QVariant()},
        {"unwritable root", QPoint(1, 2)},
    };
}

TEST(PlistXml, WritesTheBytesLibplistWrites)
{
    // Compared as std::string so a mismatch prints as readable text.
    for (const auto& [name, tree] : sampleTrees())
        EXPECT_EQ(plist::toXml(tree).toStdString(), libplistXml(tree).toStdString()) << name;
}

TEST(PlistXml, ReadsWrittenFilesAsLibplistReadsThem)
{
    for (const auto& [name, tree] : sampleTrees()) {
        // The documents are libplist's, so the readers are tested on another writer's output;
        // roots that libplist cannot write are skipped.
        const QByteArray xml = libplistXml(tree);
        if (xml.isEmpty())
            continue;
        EXPECT_TRUE(readsTheSameOnEitherRoad(xml)) << name;
        EXPECT_TRUE(sameReading(plist::parse(xml), libplistRead(xml))) << name;
        // Written again, read again: the same bytes.
        EXPECT_EQ(plist::toXml(*plist::parse(xml)), xml) << name;
    }
}

// The reading of a document, shown as the one-element array holding it is
// written (or "none").
std::string shown(const std::optional<QVariant>& v)
{
    if (!v)
        return "none";
    // Skips the prolog and the outer "<array>" line (8 bytes), chops the 18 bytes of
    // "</array>\n</plist>\n", and folds the white space: a list holding 10 shows as "<array>
    // <integer>10</integer> </array>".
    return plist::toXml(QVariantList{*v}).mid(kProlog.size() + 8).chopped(18).simplified().toStdString();
}

// Spellings other writers use, and broken ones: each reads the same on either
// road, and as libplist reads it except where libplist reads what XML does
// not allow or a wrong value.
TEST(PlistXml, OtherSpellingsReadAsXmlDefinesThem)
{
    // One odd spelling per document: a document the reader gives up on goes
    // to libplist whole.
    const char* bodies[] = {
        "<dict></dict>",
        "<array>\n</array>",
        "<array><integer>010</integer></array>",
        "<array><integer>0x1f</integer></array>",
        "<array><integer>+5</integer></array>",
        "<array><integer> 7 </integer></array>",
        "<array><integer>-0</integer></array>",
        "<array><integer>18446744073709551616</integer></array>",
        "<array><integer>-18446744073709551615</integer></array>",
        "<array><integer></integer></array>",
        "<array><integer>12abc</integer></array>",
        "<array><real>1e400</real></array>",
        "<array><real>+1.5</real></array>",
        "<array><real>.5</real></array>",
        "<array><real> 2.5</real></array>",
        "<array><real>inf</real></array>",
        "<array><real>-nan</real></array>",
        "<array><real>0x1p3</real></array>",
        "<array><real>1e-400</real></array>",
        "<array><real>4.9406564584124654e-324</real></array>",
        "<array><real>1,5</real></array>",
        "<array><real></real></array>",
        "<array><string/></array>",
        "<array><true></true></array>",
        "<array><string>&quot;&apos;&#x41;&#66;</string></array>",
        "<array><string>&lt;&gt;&amp;</string></array>",
        "<array><string>&ltx;</string></array>",
        "<array><string>bad &unknown;</string></array>",
        "<array><string>no end &amp</string></array>",
        "<array><string><![CDATA[<raw>]]></string></array>",
        "<array><string>a<!-- c -->b</string></array>",
        "<array><string>\xc3\x28 invalid utf-8</string></array>",
        "<array><string>tab\tand\r\nlines</string></array>",
        "<array><string>raw > sign</string></array>",
        "<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>",
        "<dict><key>\xff</key><integer>1</integer><key>\xfe</key><integer>2</integer></dict>",
        "<dict><key>b</key><integer>1</integer><key>a</key><integer>2</integer></dict>",
        "<dict><key>a</key><key>b</key><integer>1</integer></dict>",
        "<dict><key>a</key></dict>",
        "<dict><integer>1</integer></dict>",
        "<array><key>a</key></array>",
        "<dict><!-- inside --><key>a</key><integer>1</integer></dict>",
        "<dict ><key >a</key ><integer>1</integer></dict >",
        "<array><data>QQ==QUI=</data></array>",
        "<array><data>QUJD\n\tREVG</data></array>",
        "<array><data>QUJD REVG</data></array>",
        "<array><data>QQ=</data></array>",
        "<array><data>QUJ</data></array>",
        "<array><data>====</data></array>",
        "<array><data>QQ==\nQUJD</data></array>",
        "<array><data>QU JD</data></array>",
        "<array><data></data></array>",
        "<array><data>Q*==</data></array>",
        "<array><date>2024-02-30T00:00:00Z</date></array>",
        "<array><date>2024-01-01T24:00:00Z</date></array>",
        "<array><date>2024-1-01T00:00:00Z</date></array>",
        "<array><date>1800-01-01T00:00:00Z</date></array>",
        "<array><date>2024-02-29T23:59:60Z</date></array>",
        "<array><date>2024-02-29T12:00:00.5Z</date></array>",
        "<array><date>1999-12-31T23:59:59Z</date></array>",
        "<array><integer>1</integer></array>\n</plist>\ntrailing",
        "<array><integer>1</integer></array><array/>",
        "<string>a string root</string>",
        "<integer>5</integer>",
        "<array><unknown/></array>",
        "<array><dict><key>k</key></array></dict>",
        "<array><array><integer>1</integer></array>",
    };
    // Where libplist reads otherwise: a wrong number, a date it cannot hold,
    // a raw carriage return kept, or something that is no well-formed
    // property list.
    const std::map<std::string_view, std::string_view> unlikeLibplist = {
        {"<array><integer>010</integer></array>", "<array> <integer>10</integer> </array>"},
        {"<array><integer>18446744073709551616</integer></array>", "none"},
        {"<array><integer>-18446744073709551615</integer></array>", "none"},
        {"<array><integer></integer></array>", "none"},
        {"<array><integer>12abc</integer></array>", "none"},
        {"<array><real>1e400</real></array>", "none"},
        {"<array><real>0x1p3</real></array>", "none"},
        {"<array><real>1e-400</real></array>", "none"},
        {"<array><real>1,5</real></array>", "none"},
        {"<array><real></real></array>", "none"},
        {"<array><string>&ltx;</string></array>", "none"},
        {"<array><string>\xc3\x28 invalid utf-8</string></array>", "none"},
        {"<array><string>tab\tand\r\nlines</string></array>", "<array> <string>tab and lines</string> </array>"},
        {"<dict><key>\xff</key><integer>1</integer><key>\xfe</key><integer>2</integer></dict>", "none"},
        {"<dict><key>a</key></dict>", "none"},
        {"<array><key>a</key></array>", "none"},
        {"<array><data>QQ==QUI=</data></array>", "none"},
        {"<array><data>QQ=</data></array>", "none"},
        {"<array><data>QUJ</data></array>", "<array> <data> QUI= </data> </array>"},
        {"<array><data>====</data></array>", "none"},
        {"<array><data>QQ==\nQUJD</data></array>", "none"},
        {"<array><data>Q*==</data></array>", "none"},
        {"<array><date>2024-02-30T00:00:00Z</date></array>", "none"},
        {"<array><date>2024-01-01T24:00:00Z</date></array>", "none"},
        {"<array><date>2024-1-01T00:00:00Z</date></array>", "none"},
        {"<array><date>1800-01-01T00:00:00Z</date></array>", "<array> <date>1800-01-01T00:00:00Z</date> </array>"},
        {"<array><date>2024-02-29T23:59:60Z</date></array>", "none"},
        {"<array><date>2024-02-29T12:00:00.5Z</date></array>", "none"},
        {"<array><integer>1</integer></array>\n</plist>\ntrailing", "none"},
        {"<array><integer>1</integer></array><array/>", "none"},
    };
    // Each body is wrapped in the written prolog and a closing tag, so throughFullReader can
    // insert its comment.
    for (const char* body : bodies) {
        const QByteArray document = kProlog + body + "\n</plist>\n";
        EXPECT_TRUE(readsTheSameOnEitherRoad(document)) << body;
        // Bodies listed in unlikeLibplist must give the reading shown there; all the others must
        // read exactly as libplist reads them.
        if (const auto unlike = unlikeLibplist.find(body); unlike != unlikeLibplist.end())
            EXPECT_EQ(shown(plist::parse(document)), unlike->second) << body;
        else
            EXPECT_TRUE(sameReading(plist::parse(document), libplistRead(document))) << body;
    }
    // The older DTD name in the prolog must still be accepted.
    const QByteArray oldProlog = QByteArray(kProlog).replace("-//Apple//", "-//Apple Computer//");
    const auto older = plist::parse(oldProlog + "<dict><key>a</key><integer>1</integer></dict>\n</plist>\n");
    ASSERT_TRUE(older) << "another prolog";
    EXPECT_EQ(older->toMap().value("a").toLongLong(), 1);
    const auto binary = plist::parse(libplistBinary(QVariantMap{{"a", "b"}}));
    ASSERT_TRUE(binary) << "binary";
    EXPECT_EQ(binary->toMap().value("a").toString(), "b");
}

TEST(PlistXml, DamagedFilesReadAsLibplistReadsThem)
{
    QVariantMap tree;
    for (const auto& [name, sample] : sampleTrees()) {
        if (QByteArray(name).contains("limit"))
            continue; // the deep ones make every copy large
        tree.insert(name, sample);
    }
    // All samples but the deep ones go into one dictionary that is written once; every damaged
    // copy starts from its body.
    const QByteArray document = plist::toXml(tree);
    ASSERT_FALSE(document.isEmpty());
    // Only the body is damaged and the prolog is put back whole, since a document without the
    // prolog would go to the same reader on both roads and prove nothing.
    const QByteArray body = document.mid(kProlog.size());
    // Bytes that matter to XML and to the written layout, given with an explicit length so the NUL
    // after the line feed is kept.
    const QByteArray interesting("<>/&;=#!-[] \t\n\0x09aZ+.", 22);
    // A fixed seed makes every run damage the document in the same way, so a failing round can be
    // repeated.
    std::mt19937 random(20240601);
    // A random index below n; an n of zero is taken as one, so below(0) is 0 instead of a division
    // by zero.
    auto below = [&](qsizetype n) { return qsizetype(random() % quint32(std::max<qsizetype>(n, 1))); };
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = body;
        // One to three edits; the loop stops early once the body has been cut away entirely.
        for (int edits = 1 + below(3); edits > 0 && !damaged.isEmpty(); --edits) {
            const qsizetype at = below(damaged.size());
            // Replaces one byte, removes up to 40 bytes, inserts a copy of up to 40 bytes from
            // elsewhere in the body, or cuts off the rest.
            switch (below(4)) {
            case 0:
                damaged[at] = interesting[below(interesting.size())];
                break;
            case 1:
                damaged.remove(at, 1 + below(40));
                break;
            case 2:
                damaged.insert(at, damaged.mid(below(damaged.size()), 1 + below(40)));
                break;
            default:
                damaged.truncate(at);
            }
        }
        // Only agreement between the two readings is required; damaged documents need not match
        // libplist.
        ASSERT_TRUE(readsTheSameOnEitherRoad(kProlog + damaged)) << "round " << round;
    }
}

// The texts of every <string> and <key> as Qt's XML reader reads them: the
// reader other programs would use. Nothing when the document is no
// well-formed XML.
std::optional<QStringList> textsAsXmlReadsThem(const QByteArray& document)
{
    QXmlStreamReader xml(document);
    QStringList texts;
    while (!xml.atEnd()) {
        // Only string and key elements are collected, in document order; readElementText resolves
        // entities and CDATA as an XML reader must.
        if (xml.readNext() == QXmlStreamReader::StartElement && (xml.name() == u"string" || xml.name() == u"key"))
            texts << xml.readElementText();
    }
    // An error anywhere, even after all the texts were read, means the document is not well-formed
    // XML.
    if (xml.hasError())
        return std::nullopt;
    return texts;
}

TEST(PlistXml, WritesOnlyWhatXmlCanCarry)
{
    // U+FFFD is what the writer must put in place of each character that XML cannot carry.
    const QChar replacement(0xfffd);
    // A high surrogate with no low surrogate after it.
    const QString lone(QChar(0xd83d));
    const struct {
        const char* what;
        QString text;
        QString readBack;
    } rows[] = {
        {"a control character", "a\x01z\x1f", QString("a") + replacement + "z" + replacement},
        {"a NUL keeps the rest of the text", QString("cut") + QChar(0) + "here", QString("cut") + replacement + "here"},
        {"carriage returns", "a\r\nb\rc", "a\r\nb\rc"},
        {"lone surrogates", lone + "x" + QChar(0xde00), replacement + QString("x") + replacement},
        {"non-characters", QString(QChar(0xfffe)) + QChar(0xffff), QString(replacement) + replacement},
        {"tab and line feed", "\t\n", "\t\n"},
        {"markup", "a<b>&c]]>", "a<b>&c]]>"},
    };
    for (const auto& row : rows) {
        // Names the row in every failure reported from this loop body.
        SCOPED_TRACE(row.what);
        // The row's text is both a key and a string, so both writing paths are checked.
        const QByteArray xml = plist::toXml(QVariantMap{{row.text, QVariantList{row.text}}});
        // Qt's reader must see the two texts, key first, which shows the written bytes are
        // well-formed XML.
        EXPECT_EQ(textsAsXmlReadsThem(xml), QStringList({row.readBack, row.readBack})) << "another XML reader";
        const auto back = plist::parse(xml);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, QVariant(QVariantMap{{row.readBack, QVariantList{row.readBack}}}));
        EXPECT_TRUE(readsTheSameOnEitherRoad(xml));
        EXPECT_EQ(plist::toXml(*back), xml) << "written again, the same bytes";
    }

    // Keys written alike are one key, with the value of the last.
    const QVariantMap keys{{"a\x01", 1}, {"a\x02", 2}, {QString("a") + QChar(0) + "b", 3}, {QString("a") + QChar(0) + "c", 4}};
    const auto back = plist::parse(plist::toXml(keys));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, QVariant(QVariantMap{{QString("a") + replacement, 2}, {QString("a") + replacement + "b", 3},
                                          {QString("a") + replacement + "c", 4}}));
}

// Only a document's first character is a byte-order mark: a key or a text
// beginning with U+FEFF keeps it, read on either road, after a document's
// mark or without one, and from a binary list. libplist writes these texts as
// we do, but its reader drops the character (as ours once did), so its
// reading is no reference here.
TEST(PlistXml, TextsBeginningWithUFeffKeepIt)
{
    const QString feff(QChar(0xfeff));
    const QByteArray bom("\xef\xbb\xbf");
    const QVariantMap tree{{feff + "key", feff + "汉字"}, {feff, QVariantList{feff, feff + "ascii", "a" + feff}},
                           {"plain", QVariantMap{{feff + "色彩", feff + feff}}}};
    // A dictionary root and a string root, both holding texts that begin with U+FEFF.
    for (const QVariant& root : {QVariant(tree), QVariant(feff + "root")}) {
        const QByteArray xml = plist::toXml(root);
        // The U+FEFF texts must be written byte for byte as libplist writes them.
        EXPECT_EQ(xml.toStdString(), libplistXml(root).toStdString());
        // Read from the written bytes, through the full reader, and each of those with a
        // byte-order mark in front.
        for (const QByteArray& document : {xml, throughFullReader(xml), bom + xml, bom + throughFullReader(xml)}) {
            const auto read = plist::parse(document);
            ASSERT_TRUE(read);
            EXPECT_TRUE(sameTree(*read, root));
        }
        EXPECT_EQ(plist::toXml(*plist::parse(xml)), xml) << "written again, the same bytes";
        // libplist's binary form of the same root must read with U+FEFF kept.
        const auto binary = plist::parse(libplistBinary(root));
        ASSERT_TRUE(binary);
        EXPECT_TRUE(sameTree(*binary, root));
    }
    // Qt's reader must also see U+FEFF at the start of a key, of a text, and as a key on its own.
    const auto texts = textsAsXmlReadsThem(plist::toXml(tree));
    ASSERT_TRUE(texts);
    EXPECT_TRUE(texts->contains(feff + "key") && texts->contains(feff + "汉字") && texts->contains(feff))
        << "another XML reader";
}

TEST(PlistXml, LineEndsAndAByteOrderMarkReadAsXmlDefinesThem)
{
    // XML turns CR LF and a lone CR into LF, in keys and texts alike, while &#13; is a carriage
    // return that stays: "a\r\nb\rc&#13;d" reads as "a\nb\nc\rd".
    const QByteArray document =
        kProlog + "<dict><key>k\r\ney</key><string>a\r\nb\rc&#13;d</string></dict>\r\n</plist>\r\n";
    const auto back = plist::parse(document);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, QVariant(QVariantMap{{"k\ney", "a\nb\nc\rd"}}));

    const QVariantMap tree{{"text", "汉字"}, {"list", QVariantList{qlonglong(1), 2.5, true}}};
    const QByteArray bom("\xef\xbb\xbf");
    // A byte-order mark before the prolog must be skipped on both roads.
    for (const QByteArray& written : {plist::toXml(tree), throughFullReader(plist::toXml(tree))}) {
        const auto read = plist::parse(bom + written);
        ASSERT_TRUE(read);
        EXPECT_TRUE(sameTree(*read, tree));
    }
    QTemporaryDir dir;
    QFile file(dir.filePath("bom.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bom + plist::toXml(tree));
    file.close();
    // readFile must accept the same mark at the start of a file.
    EXPECT_TRUE(plist::readFile(file.fileName())) << "a file beginning with a byte-order mark";
}

TEST(Plist, ATreeDeeperThanTheLimitIsNeitherWrittenNorRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("deep.plist");
    // nested("leaf", 256) puts the string at depth 256, the deepest allowed; it is written without
    // an atomic write and must read back whole.
    ASSERT_TRUE(plist::writeFile(path, nested("leaf", 256), false));
    const auto atLimit = plist::readFile(path);
    ASSERT_TRUE(atLimit);
    // Written again, the tree that was read gives the same XML, so nothing was cut at the limit.
    EXPECT_EQ(plist::toXml(*atLimit), plist::toXml(nested("leaf", 256)));

    // Both trees hold a value at depth 257: a string under 257 lists, and an empty map under 256
    // lists inside the root map.
    for (const QVariant& deeper : {nested("leaf", 257), QVariant(QVariantMap{{"k", nested(QVariantMap(), 256)}})}) {
        EXPECT_TRUE(plist::toXml(deeper).isEmpty()) << "never written cut short";
        // Refused before anything is written, so the file from above survives.
        EXPECT_FALSE(plist::writeFile(path, deeper, true));
    }
    EXPECT_TRUE(plist::readFile(path)) << "the file written before is kept";

    // Builds that many empty arrays nested one inside another; with 257 the innermost sits at
    // depth 256.
    auto arrays = [](int levels) {
        return kProlog + QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels) + "</plist>";
    };
    // 257 arrays are read and 258 refused, on the fast road and the full reader alike.
    EXPECT_TRUE(plist::parse(arrays(257)));
    EXPECT_TRUE(plist::parse(throughFullReader(arrays(257))));
    EXPECT_FALSE(plist::parse(arrays(258)));
    EXPECT_FALSE(plist::parse(throughFullReader(arrays(258))));
    EXPECT_FALSE(plist::parse(arrays(1000000)));
    // The binary reader keeps the same limit.
    EXPECT_FALSE(plist::parse(testsupport::nestedBinaryArrays(257 + 1)));
    EXPECT_TRUE(plist::parse(testsupport::nestedBinaryArrays(257)));
    EXPECT_FALSE(plist::parse(testsupport::nestedBinaryArrays(100000)));
}

TEST(Plist, NumbersAndDatesKeepTheirValuesOutsideLibplistsRange)
{
    // The largest unsigned value, 2^63 as unsigned, and both signed extremes.
    const QVariantList numbers{std::numeric_limits<quint64>::max(), quint64(1) << 63,
                               qlonglong(std::numeric_limits<qint64>::max()),
                               qlonglong(std::numeric_limits<qint64>::min())};
    QVariantList dates;
    // Dates from year 1 to 9999, several of them outside what libplist's 32-bit seconds hold.
    for (const char* stamp : {"0001-01-01T00:00:00Z", "1900-03-01T12:00:00Z", "1901-12-13T20:45:51Z",
                              "2038-01-19T03:14:08Z", "2069-01-19T03:14:08Z", "2100-02-28T23:59:59Z",
                              "9999-12-31T23:59:59Z"})
        dates << QDateTime::fromString(stamp, Qt::ISODate);
    for (const QVariant& tree : {QVariant(numbers), QVariant(dates)}) {
        const QByteArray xml = plist::toXml(tree);
        const auto back = plist::parse(xml);
        ASSERT_TRUE(back);
        EXPECT_TRUE(sameTree(*back, tree));
        EXPECT_TRUE(readsTheSameOnEitherRoad(xml));
    }
    // A decimal integer above the signed range reads back as an unsigned value instead of failing.
    EXPECT_EQ(plist::parse(kProlog + "<array><integer>18446744073709551615</integer></array></plist>")->toList(),
              QVariantList{QVariant(std::numeric_limits<quint64>::max())});
    // A year that has no four digits cannot be written, like other values a
    // property list cannot hold.
    EXPECT_EQ(shown(plist::parse(plist::toXml(QVariantList{
                  QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(-2, 12, 31), QTime(23, 59), Qt::UTC),
                  QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max(), Qt::UTC),
                  QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min(), Qt::UTC), 1}))),
              "<array> <integer>1</integer> </array>");
    EXPECT_EQ(shown(plist::parse(plist::toXml(QVariantList{QDateTime(QDate(-1, 1, 1), QTime(0, 0), Qt::UTC)}))),
              "<array> <date>0000-01-01T00:00:00Z</date> </array>")
        << "the year before 1 is year 0 in the written form";

    // Binary: a 16-byte integer that fits in 64 bits, one that does not, and
    // a date in 2100 (seconds since 2001 as a double).
    using testsupport::bigEndian;
    // Each 16-byte integer is two 8-byte halves: the upper half is 0 for the unsigned maximum, all
    // ones for minus one, and 1 for a value past 64 bits.
    const QByteArray unsignedMax = QByteArray("\x14", 1) + bigEndian(0, 8) + bigEndian(~quint64(0), 8);
    const QByteArray minusOne = QByteArray("\x14", 1) + bigEndian(~quint64(0), 8) + bigEndian(~quint64(0), 8);
    const QByteArray tooBig = QByteArray("\x14", 1) + bigEndian(1, 8) + bigEndian(0, 8);
    const double seconds2100 = double(QDateTime::fromString("2100-01-01T00:00:00Z", Qt::ISODate).toSecsSinceEpoch()
                                      - 978307200);
    quint64 bits;
    // The double's bits are copied out whole so they can be written as an 8-byte value.
    std::memcpy(&bits, &seconds2100, 8);
    const QByteArray date2100 = QByteArray("\x33", 1) + bigEndian(bits, 8);
    // Read as a list of the three values that follow the root object.
    const auto read = plist::parse(testsupport::binaryPlist({"\xa3\x01\x02\x03", unsignedMax, minusOne, date2100}));
    ASSERT_TRUE(read);
    EXPECT_TRUE(sameTree(*read, QVariantList{std::numeric_limits<quint64>::max(), qlonglong(-1),
                                              QDateTime::fromString("2100-01-01T00:00:00Z", Qt::ISODate)}));
    // One 16-byte integer that does not fit in 64 bits makes the whole list unreadable.
    EXPECT_FALSE(plist::parse(testsupport::binaryPlist({"\xa1\x01", tooBig})));
}

TEST(PlistBinary, ReadsWhatLibplistWrites)
{
    for (const auto& [name, tree] : sampleTrees()) {
        // Binary documents from libplist; roots that it cannot write give empty bytes and are
        // skipped.
        const QByteArray document = libplistBinary(tree);
        if (document.isEmpty())
            continue;
        const auto read = plist::parse(document);
        ASSERT_TRUE(read) << name;
        // Read from binary and written as XML, the result must equal libplist's XML for the source
        // tree, so nothing is lost on the way.
        EXPECT_EQ(plist::toXml(*read), libplistXml(tree)) << name;
        if (name == std::string_view("dates")) {
            // To the millisecond, where libplist's own reading is a second off
            // before 2001.
            for (qsizetype i = 0; i < tree.toList().size(); ++i)
                EXPECT_EQ(read->toList().value(i).toDateTime(), tree.toList().at(i).toDateTime()) << i;
        }
    }
}

TEST(PlistBinary, AStringHoldingANulIsReadWhole)
{
    // A root string "中\0" in UTF-16; libplist aborts the process on it.
    const QByteArray rootString = QByteArray::fromHex(
        "62706c6973743030624e2d000008000000000000010100000000000000010000000000000000000000000000000d");
    EXPECT_EQ(plist::parse(rootString), QVariant(QString("中") + QChar(0)));
    const auto dict = plist::parse(testsupport::binaryPlist({"\xd1\x01\x02", "\x51k", QByteArray("\x53" "a\0b", 4)}));
    ASSERT_TRUE(dict);
    // The NUL stays inside the text, and the text goes on past it.
    EXPECT_EQ(dict->toMap().value("k").toString(), QString("a") + QChar(0) + "b");
}

TEST(PlistBinary, DamagedAndHostileFilesAreNoPropertyList)
{
    using testsupport::bigEndian;
    using testsupport::binaryPlist;
    // A dictionary holding one list of two references to the same value, as the assertion below
    // shows; the rows damage copies of it.
    const QByteArray good = binaryPlist({"\xd1\x01\x02", "\x51k", "\xa2\x03\x03", "\x09"});
    ASSERT_EQ(plist::parse(good), QVariant(QVariantMap{{"k", QVariantList{true, true}}}));
    // Overwrites bytes counted back from the end of good and keeps its length, so that one field
    // of the trailer changes.
    auto patched = [&](qsizetype fromEnd, const QByteArray& bytes) {
        return QByteArray(good).replace(good.size() - fromEnd, bytes.size(), bytes);
    };
    // Every one an object referred to by itself, in a chain, past the file or
    // of a kind a property list of ours does not hold.
    QList<QByteArray> exponential;
    // A chain of 100 arrays that ends in one value, for the row about 2^100 values.
    for (int i = 0; i < 100; ++i)
        exponential << QByteArray("\xa2", 1) + char(i + 1) + char(i + 1);
    exponential << "\x09";
    const struct {
        const char* what;
        QByteArray document;
    } rows[] = {
        {"an array holding itself", binaryPlist({"\xa1\x00"})},
        {"a cycle of two", binaryPlist({"\xa1\x01", "\xa1\x00"})},
        {"a reference past the objects", binaryPlist({"\xa1\x05"})},
        {"a root past the objects", patched(16, bigEndian(9, 8))},
        {"no objects", patched(24, bigEndian(0, 8))},
        {"more objects than the table holds", patched(24, bigEndian(~quint64(0) / 2, 8))},
        {"the table past the end", patched(8, bigEndian(1u << 30, 8))},
        {"the table in the header", patched(8, bigEndian(2, 8))},
        {"an offset width of 3", patched(26, QByteArray(1, '\x03'))},
        {"a reference width of 0", patched(25, QByteArray(1, '\x00'))},
        {"an offset into the table", binaryPlist({"\xa1\x01", "\x09"}).replace(8 + 3 + 7, 1, "\x0b")},
        {"a string longer than the file", binaryPlist({"\x5f\x13\xff\xff\xff\xff"})},
        {"a count that is no integer", binaryPlist({"\x5f\x23\x00\x00"})},
        {"an array longer than the file", binaryPlist({"\xaf\x12\x7f\xff\xff\xff"})},
        {"a null", binaryPlist({"\xa1\x01", QByteArray(1, '\0')})},
        {"a set", binaryPlist({"\xc1\x01", "\x09"})},
        {"a UID", binaryPlist({"\x80\x01"})},
        {"a key that is no string", binaryPlist({"\xd1\x01\x01", "\x09"})},
        {"a 3-byte integer", binaryPlist({"\x13\x00\x00\x00\x00\x00\x00\x00\x01"})},
        {"100 levels of shared arrays, 2^100 values written out", binaryPlist(exponential)},
        {"too short", QByteArray("bplist00").append(31, '\0')},
        {"other magic", QByteArray(good).replace(0, 8, "bplist01")},
    };
    // Every row must read as no property list.
    for (const auto& row : rows)
        EXPECT_FALSE(plist::parse(row.document)) << row.what;

    // Shared objects within reason are fine.
    QList<QByteArray> shared{QByteArray("\xaf\x11\x03\xe8", 4) + QByteArray(1000, '\x01'), "\x5f\x10\x20" + QByteArray(32, 'x')};
    const auto read = plist::parse(binaryPlist(shared));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toList().size(), 1000);
    EXPECT_EQ(read->toList().last().toString(), QString(32, 'x'));

    // Random damage to a file libplist wrote: never a crash, and what is read
    // can be written.
    QVariant outfits;
    // Picks the "outfit" sample out of the trees.
    for (const auto& [name, tree] : sampleTrees()) {
        if (name == std::string_view("outfit"))
            outfits = tree;
    }
    // The undamaged binary file from libplist must read before any damage is done.
    const QByteArray written = libplistBinary(outfits);
    ASSERT_TRUE(plist::parse(written));
    // Seeded, so every run makes the same 3000 damaged copies.
    std::mt19937 random(20261212);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = written;
        // Overwrites one to four random bytes at random places.
        for (int edits = 1 + int(random() % 4); edits > 0; --edits)
            damaged[qsizetype(random() % quint32(damaged.size()))] = char(random());
        // Whatever is read must be writable: the write runs on every result, and its bytes are not
        // compared.
        if (const auto v = plist::parse(damaged))
            plist::toXml(*v);
    }
}

TEST(Plist, ReadFileTakesRegularFilesOfAtMost32MiBOnly)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.plist");
    // A FIFO has no writer, so opening it for reading and waiting on it blocks.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Read on another thread, so a blocking read shows up as a timeout instead of a hung test.
    auto reading = std::async(std::launch::async, [&] { return plist::readFile(fifo); });
    // A reading that blocks never ends: the wait is long enough for a
    // reading that does not, however busy the machine.
    if (reading.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        // Opening the write end lets a blocked open finish and closing it gives end of file, so
        // get() below returns.
        ADD_FAILURE() << "reading a FIFO blocks";
        ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK)); // let it go
    }
    // A FIFO is no regular file, so it reads as missing.
    EXPECT_FALSE(reading.get());

    EXPECT_FALSE(plist::readFile(dir.path())) << "a directory";

    // A list followed by white space up to the limit, and one byte more.
    constexpr qsizetype kLimit = 32 * 1024 * 1024;
    const QByteArray document = plist::toXml(QVariantList{"x"});
    for (const qsizetype size : {kLimit, kLimit + 1}) {
        QFile file(dir.filePath(QString("big%1.plist").arg(size)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Padded with spaces, so the file is exactly size bytes and still a valid document.
        file.write(document + QByteArray(size - document.size(), ' '));
        file.close();
        // Exactly 32 MiB is read; one byte more is refused.
        EXPECT_EQ(plist::readFile(file.fileName()).has_value(), size == kLimit) << size;
    }

    ASSERT_TRUE(plist::writeFile(dir.filePath("real.plist"), QVariantMap{{"a", 1}}, false));
    // A symbolic link is followed; only the file it points to has to be regular.
    ASSERT_TRUE(QFile::link(dir.filePath("real.plist"), dir.filePath("link.plist")));
    EXPECT_TRUE(plist::readFile(dir.filePath("link.plist"))) << "a link to a regular file";
}

} // namespace
