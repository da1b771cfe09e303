#include "platform/base/plist.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <random>
#include <string_view>
#include <sys/resource.h>

namespace {

using namespace base;

TEST(Plist, EveryKindOfValueRoundTrips)
{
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
    const auto back = plist::parse(plist::toXml(tree));
    ASSERT_TRUE(back);
    const QVariantMap m = back->toMap();
    EXPECT_EQ(m.value("text").toString(), "汉字 & <xml>");
    EXPECT_EQ(m.value("int").toLongLong(), 7);
    EXPECT_EQ(m.value("negative").toLongLong(), -5);
    EXPECT_EQ(m.value("id").toLongLong(), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(m.value("real").toDouble(), 2.5);
    EXPECT_EQ(m.value("yes").typeId(), QMetaType::Bool);
    EXPECT_TRUE(m.value("yes").toBool());
    EXPECT_FALSE(m.value("no").toBool());
    EXPECT_EQ(m.value("data").toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(m.value("date").toDateTime().toSecsSinceEpoch(), 1773568800);
    EXPECT_EQ(m.value("list").toList().at(2).toMap().value("0").toString(), "nested");
    EXPECT_EQ(m.value("empty").typeId(), QMetaType::QVariantMap);
}

TEST(Plist, ValuesAPropertyListCannotHoldAreLeftOut)
{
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
    f.write(plist::toXml(QVariantList{}).replace("<array/>", "<string>root</string>"));
    f.close();
    EXPECT_FALSE(plist::readFile(path)) << "a root that is neither dictionary nor array";
    ASSERT_TRUE(plist::writeFile(path, QVariantMap{{"a", 1}}, false));
    ASSERT_TRUE(plist::readFile(path));
    ASSERT_TRUE(plist::writeFile(path, QVariantList{"x"}, true));
    EXPECT_EQ(plist::readFile(path)->toList().value(0).toString(), "x");
    for (const QByteArray& junk : {QByteArray("<plist><dict><key>a</key>"), QByteArray("bplist00\x01\x02", 10),
                                   QByteArray(4096, '\xff')})
        EXPECT_FALSE(plist::parse(junk));
}

TEST(Plist, ANulCharacterInAnXmlTextIsNoPropertyList)
{
    using namespace std::string_view_literals;
    // libplist aborts the process on these; they read as no property list.
    for (const std::string_view body : {"<array><string>a\0b</string></array>"sv, "<dict><key>a\0b</key><true/></dict>"sv,
                                        "<array><string>a<![CDATA[\0]]>b</string></array>"sv}) {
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
    const qint64 before = QFileInfo(path).size();

    QVariantMap big;
    for (int i = 0; i < 2000; ++i)
        big.insert(QString::number(i), QString(40, QChar('x')));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const rlimit limit{rlim_t(before + 512), old.rlim_max}; // the disk fills up mid-write
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = plist::writeFile(path, big, true);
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
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - 978307200000LL;
        const qint64 sec = ms >= 0 || ms % 1000 == 0 ? ms / 1000 : ms / 1000 - 1;
        if (sec < std::numeric_limits<int32_t>::min() || sec > std::numeric_limits<int32_t>::max())
            return nullptr;
        return plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000));
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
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

QByteArray libplistXml(const QVariant& root)
{
    plist_t node = libplistNode(root, 0);
    if (!node)
        return QByteArray();
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    QByteArray out(xml, length);
    plist_to_xml_free(xml);
    plist_free(node);
    return out;
}

const QByteArray kProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n";

// The same document with a comment after the prolog: libplist skips the
// comment, the reader of the written layout does not take it, so this copy
// is always read by libplist.
QByteArray throughLibplist(const QByteArray& document)
{
    if (!document.startsWith(kProlog))
        return document;
    return QByteArray(document).insert(kProlog.size(), "<!-- any comment -->\n");
}

// Equal in kind and value all the way down (NaN equal to NaN).
::testing::AssertionResult sameTree(const QVariant& a, const QVariant& b, const QString& at = "root")
{
    if (a.typeId() != b.typeId())
        return ::testing::AssertionFailure() << at.toStdString() << ": " << a.typeName() << " vs " << b.typeName();
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.keys() != y.keys())
            return ::testing::AssertionFailure() << at.toStdString() << ": keys "
                                                 << x.keys().join(',').toStdString() << " vs "
                                                 << y.keys().join(',').toStdString();
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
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
        if ((std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << at.toStdString() << ": " << x << " vs " << y;
    }
    default:
        if (a == b)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << at.toStdString() << ": " << a.toString().toStdString() << " vs "
                                             << b.toString().toStdString();
    }
}

::testing::AssertionResult readsAsLibplistReadsIt(const QByteArray& document)
{
    const auto ours = plist::parse(document);
    const auto reference = plist::parse(throughLibplist(document));
    if (ours.has_value() != reference.has_value())
        return ::testing::AssertionFailure() << (ours ? "read" : "not read") << ", libplist: "
                                             << (reference ? "read" : "not read");
    return ours ? sameTree(*ours, *reference) : ::testing::AssertionSuccess();
}

QVariant nested(QVariant leaf, int levels)
{
    for (int i = 0; i < levels; ++i)
        leaf = QVariantList{leaf, i};
    return leaf;
}

// Trees with every kind of value and the corners of each.
QList<std::pair<const char*, QVariant>> sampleTrees()
{
    QVariantList reals;
    for (double d : {0.1, 89.9, 3.0, -0.5, 1e20, 1e-7, 123456789.123456789, 9007199254740993.0, 1.0 / 3, 5e-324,
                     -2.2250738585072014e-308, std::numeric_limits<double>::max(), 0.0, -0.0,
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        reals << d;
    reals << 0.1f << 640.0f;

    QVariantList integers{0, -1, 640, qlonglong(std::numeric_limits<qint64>::min()),
                          qlonglong(std::numeric_limits<qint64>::max()), std::numeric_limits<quint64>::max(),
                          quint64(1) << 63, 4000000000u, QVariant::fromValue<short>(-7),
                          QVariant::fromValue<uchar>(200)};

    const QString lone = QString(QChar(0xd83d));
    QVariantList strings{"", "plain", "a<b>&c\"d'e", "\t\r\n\x01 spaces  ", "汉字 碎花雪纺", "emoji 😀 x",
                         lone, lone + "x", QString(QChar(0xde00)) + "y", QString("cut") + QChar(0) + "here",
                         QString(QChar(0xffff)), QString(QChar(0x7ff)) + QChar(0x800), "&amp; &lt;"};

    QVariantList data;
    for (int depth = 0; depth <= 10; ++depth) {
        QVariantList lengths;
        for (int n : {0, 1, 2, 3, 4, 56, 57, 58, 59, 100, 300}) {
            QByteArray bytes(n, Qt::Uninitialized);
            for (int i = 0; i < n; ++i)
                bytes[i] = char(i * 37 + n);
            lengths << bytes;
        }
        data << nested(lengths, depth);
    }

    QVariantList dates;
    for (qint64 ms : {978307200000LL, 0LL, 1773568800000LL, 978307199500LL, 978307200500LL, 946684799999LL,
                      -1000000000000LL, 3000000000000LL, 978307200000LL - (1LL << 31) * 1000,
                      978307200000LL + ((1LL << 31) - 1) * 1000 + 999})
        dates << QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    dates << QDateTime::fromMSecsSinceEpoch(-5000000000000LL, Qt::UTC) // before the 32-bit range: left out
          << QDateTime::fromSecsSinceEpoch(1773568800).toLocalTime();

    QVariantMap keys{{"plain", 1}, {"a<b>&c", 2}, {"色彩", 3}, {QString("a") + QChar(0) + "b", 4},
                     {QString("a") + QChar(0) + "c", 5}, {QString(QChar(0)) + "z", 6}, {"b", QVariant()},
                     {QString("b") + QChar(0), 7}, {QString("c") + QChar(0), QVariant()}, {"c", 8}};
    QVariantMap lonelyKeys{{"?", 9}, {lone, 10}, {QString(QChar(0xde00)), QVariant()}, {"😀", 11}, {"z", 12}};

    QVariantMap outfit{{"suitId", 9007199254740000LL}, {"width", 640.0f}, {"price", 89.9}, {"isHot", true},
                       {"content", "今天的通勤搭配 & <小白鞋>"}, {"created", 1773000000},
                       {"colors", QVariantMap{{"0", 16711680}, {"1", 255}}}, {"tags", QStringList{"碎花", "通勤"}},
                       {"goods", QVariantHash{{"0", QVariantMap{{"goodsId", 3000001}, {"name", "裙"}}}}}};

    return {
        {"reals", reals},
        {"integers", integers},
        {"strings", strings},
        {"data at every indent", data},
        {"dates", dates},
        {"keys cut at a NUL", keys},
        {"keys with lone surrogates", lonelyKeys},
        {"outfit", QVariantMap{{"0", outfit}, {"1", outfit}}},
        {"empty and unwritable", QVariantMap{{"map", QVariantMap()}, {"list", QVariantList()},
                                             {"nulls", QVariantList{QVariant(), QVariant::fromValue(nullptr)}},
                                             {"only null", QVariantMap{{"x", QVariant()}}},
                                             {"point", QPoint(1, 2)}, {"strings", QStringList()}}},
        {"deeper than the limit", nested("leaf", 300)},
        {"nesting at the limit", nested(QVariantMap{{"k", QByteArray("abc")}}, 255)},
        {"string root", "just text"},
        {"absent root", QVariant()},
        {"unwritable root", QPoint(1, 2)},
    };
}

TEST(PlistXml, WritesTheBytesLibplistWrites)
{
    for (const auto& [name, tree] : sampleTrees())
        EXPECT_EQ(plist::toXml(tree).toStdString(), libplistXml(tree).toStdString()) << name;
}

TEST(PlistXml, ReadsWrittenFilesAsLibplistReadsThem)
{
    for (const auto& [name, tree] : sampleTrees()) {
        const QByteArray xml = libplistXml(tree);
        if (!xml.isEmpty())
            EXPECT_TRUE(readsAsLibplistReadsIt(xml)) << name;
    }
    const auto back = plist::parse(libplistXml(QVariantList{
        qlonglong(std::numeric_limits<qint64>::min()), std::numeric_limits<quint64>::max(), 89.9, "a<b>&c"}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toList(), QVariantList({qlonglong(std::numeric_limits<qint64>::min()), qlonglong(-1), 89.9,
                                            "a<b>&c"}));
}

// Spellings libplist reads but never writes, and broken ones: each reads as
// libplist reads it, whichever way that is.
TEST(PlistXml, OtherSpellingsReadAsLibplistReadsThem)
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
    for (const char* body : bodies) {
        const QByteArray document = kProlog + body + "\n</plist>\n";
        EXPECT_TRUE(readsAsLibplistReadsIt(document)) << body;
    }
    const QByteArray oldProlog = QByteArray(kProlog).replace("-//Apple//", "-//Apple Computer//");
    const auto older = plist::parse(oldProlog + "<dict><key>a</key><integer>1</integer></dict>\n</plist>\n");
    ASSERT_TRUE(older) << "another prolog";
    EXPECT_EQ(older->toMap().value("a").toLongLong(), 1);
    plist_t node = libplistNode(QVariantMap{{"a", "b"}}, 0);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bin, &length);
    const auto binary = plist::parse(QByteArray(bin, length));
    plist_to_bin_free(bin);
    plist_free(node);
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
    const QByteArray document = plist::toXml(tree);
    ASSERT_FALSE(document.isEmpty());
    const QByteArray body = document.mid(kProlog.size());
    const QByteArray interesting("<>/&;=#!-[] \t\n\0x09aZ+.", 22);
    std::mt19937 random(20240601);
    auto below = [&](qsizetype n) { return qsizetype(random() % quint32(std::max<qsizetype>(n, 1))); };
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = body;
        for (int edits = 1 + below(3); edits > 0 && !damaged.isEmpty(); --edits) {
            const qsizetype at = below(damaged.size());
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
        ASSERT_TRUE(readsAsLibplistReadsIt(kProlog + damaged)) << "round " << round;
    }
}

} // namespace
