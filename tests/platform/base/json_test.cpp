#include "platform/base/json.h"
#include "tests/support/qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

QVariant parse(const QByteArray& text, base::JsonError* error = nullptr)
{
    return base::parseJson(text, error);
}

TEST(JsonTest, ScalarsBecomeTheTypesTheReadersTake)
{
    struct Case {
        const char* text;
        QVariant expected;
    };
    const Case cases[] = {
        {"0", QVariant(qlonglong(0))},
        {"-0", QVariant(qlonglong(0))},
        {"42", QVariant(qlonglong(42))},
        {"9007199254740993", QVariant(qlonglong(9007199254740993LL))}, // not representable as a double
        {"9223372036854775807", QVariant(std::numeric_limits<qlonglong>::max())},
        {"-9223372036854775808", QVariant(std::numeric_limits<qlonglong>::min())},
        {"9223372036854775808", QVariant(9223372036854775808.0)}, // past 64 bits: a double
        {"1.5", QVariant(1.5)},
        {"-0.25e1", QVariant(-2.5)},
        {"1E2", QVariant(100.0)},
        {"1e-400", QVariant(0.0)}, // too small for a double: zero
        {"true", QVariant(true)},
        {"false", QVariant(false)},
        {" \t\r\n7 \n", QVariant(qlonglong(7))},
    };
    for (const Case& c : cases) {
        const QVariant value = parse(c.text);
        EXPECT_EQ(value.typeId(), c.expected.typeId()) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
    const QVariant null = parse("null");
    EXPECT_TRUE(null.isValid());
    EXPECT_EQ(null.typeId(), QMetaType::Nullptr);
}

TEST(JsonTest, StringsDecodeEscapesAndUtf8)
{
    struct Case {
        QByteArray text;
        QString expected;
    };
    const Case cases[] = {
        {R"("")", QString("")},
        {R"("plain ascii")", QStringLiteral("plain ascii")},
        {R"("q\" b\\ s\/ \b\f\n\r\t")", QStringLiteral("q\" b\\ s/ \b\f\n\r\t")},
        {R"("\u00e9\u4E2D")", QStringLiteral("é中")},
        {R"("\ud83d\ude00")", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"\"\xE6\x98\xA5\xE5\xAD\xA3 \xC3\xA9 \xF0\x9F\x98\x80\"", QString::fromUtf8("春季 é 😀")},
        // An escaped half of a pair on its own is not a character.
        {R"("a\ud800b")", QStringLiteral("a\uFFFDb")},
        {R"("\udc00")", QStringLiteral("\uFFFD")},
        {R"("\ud800\u0041")", QStringLiteral("\uFFFDA")},
    };
    for (const Case& c : cases) {
        const QVariant value = parse(c.text);
        ASSERT_EQ(value.typeId(), QMetaType::QString) << c.text.constData();
        EXPECT_EQ(value.toString(), c.expected) << c.text.constData();
        EXPECT_FALSE(value.toString().isNull());
    }
}

TEST(JsonTest, LongMixedStringsMatchQtsDecoding)
{
    // Runs of Chinese text of every length around the block size of the fast
    // path, broken by ASCII, two- and four-byte characters and escapes.
    const QString chinese = QStringLiteral("面料柔软舒适，版型修身显瘦，适合春夏季节日常通勤与约会穿着。");
    const QString breaks[] = {QStringLiteral("a"), QStringLiteral("é"), QString::fromUtf8("😀"), QStringLiteral("\n\""),
                              QStringLiteral("\u4E2D")};
    for (int run = 0; run < 40; ++run) {
        const QString& middle = breaks[run % 5];
        const QString text = chinese.left(run) + middle + chinese.left((run * 7) % 31) + middle;
        const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        const QVariant value = parse(json);
        ASSERT_EQ(value.typeId(), QMetaType::QVariantList) << run;
        EXPECT_EQ(value.toList().value(0).toString(), text) << run;
    }
}

TEST(JsonTest, ObjectsAndArraysNest)
{
    const QVariant value = parse(R"({"list":{"1":{"id":2,"tags":["a",null,{}]},"0":{"id":1,"tags":[]}},"n":null})");
    ASSERT_EQ(value.typeId(), QMetaType::QVariantMap);
    const QVariantMap root = value.toMap();
    EXPECT_EQ(root.value("n").typeId(), QMetaType::Nullptr);
    const QVariantMap list = root.value("list").toMap();
    EXPECT_EQ(list.keys(), QStringList({"0", "1"}));
    EXPECT_EQ(list.value("0").toMap().value("id"), QVariant(qlonglong(1)));
    const QVariantList tags = list.value("1").toMap().value("tags").toList();
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags.at(0), QVariant("a"));
    EXPECT_EQ(tags.at(1).typeId(), QMetaType::Nullptr);
    EXPECT_EQ(tags.at(2).typeId(), QMetaType::QVariantMap);
    EXPECT_TRUE(list.value("0").toMap().value("tags").toList().isEmpty());
}

TEST(JsonTest, KeysInAnyOrderAndRepeatedKeysAcrossSiblings)
{
    // Siblings with the same keys in the same order, in another order, with a
    // further key, and with a key repeated: each object keeps its own values,
    // a repeated key its last one.
    const QVariantList list = parse(R"([{"b":1,"a":2},{"b":3,"a":4},{"a":5,"b":6},{"b":7,"a":8,"c":9},
                                        {"a":1,"a":2},{"a":3,"a":4},{"b":0,"a":10}])")
                                  .toList();
    ASSERT_EQ(list.size(), 7);
    const QVariantMap expected[] = {
        {{"a", 2LL}, {"b", 1LL}}, {{"a", 4LL}, {"b", 3LL}}, {{"a", 5LL}, {"b", 6LL}},
        {{"a", 8LL}, {"b", 7LL}, {"c", 9LL}}, {{"a", 2LL}}, {{"a", 4LL}}, {{"a", 10LL}, {"b", 0LL}},
    };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(list.at(i).toMap(), expected[i]) << i;
}

TEST(JsonTest, ALargeObjectKeepsTheLastValueOfARepeatedKey)
{
    // Many keys (a keyed list), one of them twice, in text order "0".."199".
    QByteArray text = "{";
    QVariantMap expected;
    for (int i = 0; i < 200; ++i) {
        text += QString(R"("%1":%2,)").arg(i).arg(i).toUtf8();
        expected.insert(QString::number(i), qlonglong(i));
    }
    text += R"("7":"last"})";
    expected.insert("7", "last");
    EXPECT_EQ(parse(text).toMap(), expected);
}

// Keys and short texts are shared between the trees a thread reads, found by
// their bytes: texts at the limits of that sharing, texts that differ only
// inside, and equal texts written differently must read right every time,
// after other texts have taken their places, and on another thread.
TEST(JsonTest, RepeatedTextsReadTheSameFromReadToRead)
{
    struct Case {
        const char* json; // a key and its value, as written
        QString key;
        QVariant value;
    };
    const QString middleA = "abcdefgh-middle-A-ijklmnop"; // same first and last eight bytes
    const QString middleB = "abcdefgh-middle-B-ijklmnop";
    const Case cases[] = {
        {R"("":"")", "", QString("")},
        {R"("a":"1")", "a", "1"},
        {R"("abcdefg":"abcdefg")", "abcdefg", "abcdefg"},
        {R"("abcdefgh":"abcdefgh")", "abcdefgh", "abcdefgh"},
        {R"("abcdefghi":"abcdefghi")", "abcdefghi", "abcdefghi"},
        {R"("abcdefghijklmnop":"null")", "abcdefghijklmnop", "null"},
        {R"("abcdefghijklmnopq":"NULL")", "abcdefghijklmnopq", "NULL"},
        {R"("abcdefgh-middle-A-ijklmnop":1)", middleA, qlonglong(1)},
        {R"("abcdefgh-middle-B-ijklmnop":2)", middleB, qlonglong(2)},
        {R"("0123456789abcdef0123456789abcdef":"x")", "0123456789abcdef0123456789abcdef", "x"},
        {R"("0123456789abcdef0123456789abcdefg":"y")", "0123456789abcdef0123456789abcdefg", "y"},
        {"\"名字\":\"甜美\"", "名字", "甜美"},
        {"\"tag\":\"春日穿搭大赛\"", "tag", "春日穿搭大赛"},        // 18 bytes: shared
        {"\"long\":\"春日穿搭大赛春日穿搭\"", "long", "春日穿搭大赛春日穿搭"}, // 30 bytes: not
        {R"("k\u00e9y":"a\"b")", "k\u00e9y", "a\"b"},
        {"\"k\u00e9y\":\"a\\u0022b\"", "k\u00e9y", "a\"b"}, // the same texts, written otherwise
        {R"("A":"\u0041")", "A", "A"},
        {R"("A":"A")", "A", "A"},
    };
    QByteArray text = "[";
    QVariantList expected;
    for (const Case& c : cases) {
        text += QByteArray("{") + c.json + "},";
        expected.append(QVariantMap{{c.key, c.value}});
    }
    text += R"({"abcdefgh-middle-A-ijklmnop":1,"abcdefgh-middle-B-ijklmnop":2}])";
    expected.append(QVariantMap{{middleA, qlonglong(1)}, {middleB, qlonglong(2)}});

    // Enough other keys and values to take every place the texts had.
    QByteArray others = "{";
    for (int i = 0; i < 3000; ++i)
        others += QString(R"("key%1":"v%2",)").arg(i).arg(i % 997).toUtf8();
    others += R"("":0})";

    // Every round's tree is kept: the texts it was given stay whole while
    // later reads, here and on a thread that has ended, find them again.
    QList<QVariantList> rounds;
    for (int round = 0; round < 3; ++round) {
        rounds.append(parse(text).toList());
        ASSERT_EQ(rounds.last().size(), expected.size()) << round;
        ASSERT_EQ(parse(others).toMap().size(), 3001);
    }
    std::thread([&] { rounds.append(parse(text).toList()); }).join();
    rounds.append(parse(text).toList());
    for (qsizetype round = 0; round < rounds.size(); ++round) {
        ASSERT_EQ(rounds.at(round).size(), expected.size()) << round;
        for (qsizetype i = 0; i < expected.size(); ++i)
            EXPECT_EQ(rounds.at(round).at(i), expected.at(i)) << "round " << round << ", case " << i;
    }
    // Short texts at the very end of the text read whole too.
    EXPECT_EQ(parse("\"ab\""), QVariant("ab"));
    EXPECT_EQ(parse("{\"a\":\"b\"}").toMap(), (QVariantMap{{"a", "b"}}));
}

TEST(JsonTest, TextsRepeatedBeyondTheirLastingMemoryReadWhole)
{
    // More texts found again than the lasting copies have room for (some
    // 800 KB of keys and values, each met twice in a row): the later ones
    // stay ordinary strings and read the same.
    constexpr int kTexts = 50000;
    QByteArray text = "[";
    for (int i = 0; i < kTexts; ++i) {
        const QByteArray member = QStringLiteral(R"({"k%1":"v%1"})").arg(i, 7, 10, QLatin1Char('0')).toUtf8();
        text += member + ',' + member + (i + 1 < kTexts ? "," : "]");
    }
    for (int round = 0; round < 2; ++round) {
        const QVariantList list = parse(text).toList();
        ASSERT_EQ(list.size(), 2 * kTexts) << round;
        for (int i = 0; i < kTexts; i += 997) {
            const QString number = QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
            const QVariantMap member{{"k" + number, "v" + number}};
            EXPECT_EQ(list.at(2 * i), member) << round << " " << i;
            EXPECT_EQ(list.at(2 * i + 1), member) << round << " " << i;
        }
        EXPECT_EQ(list.last(), (QVariantMap{{"k0049999", "v0049999"}})) << round;
    }
}

TEST(JsonTest, AReadThatFailsLeavesNothingForTheNext)
{
    const QByteArray text = R"({"list":{"0":{"id":1,"tags":["a",{"b":[1,2]}],"id2":2},"1":{"x":"y"}},"n":null})";
    const QVariant whole = QJsonDocument::fromJson(text).toVariant();
    for (qsizetype n = 1; n < text.size(); n += 3) {
        EXPECT_FALSE(parse(text.left(n)).isValid()) << n;
        EXPECT_EQ(parse(text), whole) << n;
    }
}

TEST(JsonTest, MatchesQtOnARealisticReply)
{
    QByteArray text = R"({"result":0,"msg":{"message":"成功"},"data":{"list":{)";
    for (int i = 0; i < 40; ++i) {
        if (i)
            text += ',';
        text += QString(R"("%1":{"suitId":%2,"userId":"%3","picWidth":640,"picHeight":853.5,"content":"%4",)"
                        R"("isCollected":%5,"collectCount":null,"tags":["连衣裙","春季",%6],"escaped":"a\"b\\c\u00e9"})")
                    .arg(i)
                    .arg(9007199254740000LL + i)
                    .arg(100000 + i)
                    .arg(QString("面料柔软舒适，版型修身显瘦。").repeated(i % 5))
                    .arg(i % 2 ? "true" : "false")
                    .arg(i * 1.25)
                    .toUtf8();
    }
    text += "}}}";
    const QVariant ours = parse(text);
    ASSERT_TRUE(ours.isValid());
    EXPECT_EQ(ours, QJsonDocument::fromJson(text).toVariant());
}

// Records as the service sends them, `count` of them in a keyed list.
QByteArray recordsReply(int count)
{
    QByteArray text = R"({"result":0,"data":{"list":{)";
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += QString(R"("%1":{"goodsId":%2,"name":"春季新款碎花雪纺连衣裙","price":"59.90","width":640,)"
                        R"("image":"http://img.example.test/goods/%2/abcdef.jpg","isCollected":false,)"
                        R"("tags":{"0":"碎花","1":"通勤"},"colors":[16711680,255],"buyLink":null})")
                    .arg(i)
                    .arg(3000000 + i)
                    .toUtf8();
    }
    return text + "}}}";
}

TEST(JsonTest, ATextOfManyTinyValuesIsRefusedBeyondItsMemoryBudget)
{
    // Read with the budget of a text of their size beyond the minimum: records
    // take five to seven bytes for each byte of text, tiny values up to
    // twenty-five.
    const auto read = [](const QByteArray& text, base::JsonError* error) {
        return base::parseJson(text, error, base::kJsonMaxDepth, base::kJsonMemoryPerTextByte * text.size());
    };
    const qsizetype size = 256 * 1024;
    const auto repeated = [size](const QByteArray& open, const QByteArray& item, const QByteArray& close) {
        return open + item.repeated(size / item.size()) + item.left(item.size() - 1) + close;
    };
    QByteArray numberedMembers = "{";
    for (int i = 0; numberedMembers.size() < size; ++i)
        numberedMembers += '"' + QByteArray::number(i) + "\":0,";
    numberedMembers += "\"end\":0}";
    const QByteArray tiny[] = {repeated("[", "0,", "]"), repeated("[", "{\"a\":0},", "]"), numberedMembers};
    for (const QByteArray& text : tiny) {
        ASSERT_TRUE(parse(text).isValid()) << text.left(12).constData();
        base::JsonError error;
        EXPECT_FALSE(read(text, &error).isValid()) << text.left(12).constData();
        EXPECT_TRUE(error.overBudget);
        EXPECT_FALSE(error.message.isEmpty());
        EXPECT_GT(error.offset, 0);
    }

    const QByteArray records = recordsReply(1200);
    ASSERT_GT(records.size(), size);
    base::JsonError error;
    const QVariant value = read(records, &error);
    EXPECT_EQ(value.toMap().value("data").toMap().value("list").toMap().size(), 1200) << error.message.toStdString();
    EXPECT_FALSE(error.overBudget);

    // The budget of a reply: ten bytes a byte, at least the minimum.
    EXPECT_EQ(base::jsonMemoryBudget(1024), base::kJsonMinMemoryBudget);
    EXPECT_EQ(base::jsonMemoryBudget(32 * 1024 * 1024), 320 * 1024 * 1024);
}

TEST(JsonTest, MalformedTextIsAnErrorWithAPlace)
{
    struct Case {
        QByteArray text;
        qsizetype offset; // -1: any
    };
    const Case cases[] = {
        {"", 0},
        {"   ", 3},
        {"{", 1},
        {"[1,2", 4},
        {R"({"a":1,})", 7},
        {"[1,]", 3},
        {"[1 2]", 3},
        {"[1}", 2},                  // an array closed as an object
        {R"({"a":1])", 6},           // an object closed as an array
        {R"({"a":1 "b":2})", 7},
        {R"({"a" 1})", 5},
        {R"({a:1})", 1},
        {"{'a':1}", 1},
        {"01", 1},
        {"-", 1},
        {"1.", 2},
        {".5", 0},
        {"1e", 2},
        {"1e+", 3},
        {"+1", 0},
        {"NaN", 0},
        {"Infinity", 0},
        {"tru", 3},
        {"nul", 3},
        {"nulL", 0},
        {"1e400", 0},
        {"-1e400", 0},
        {"[1] x", 4},
        {"// note\n1", 0},
        {R"("abc)", 4},
        {R"("abc\)", 5},
        {R"("a\x")", 2},
        {R"("\u12")", 1},
        {R"("\u12G4")", 1},
        {"\"tab\there\"", 4},
        {"\"\x01\"", 1},
        {"\"\xC3\x28\"", 1},         // lead byte without continuation
        {"\"\xC0\xAF\"", 1},         // overlong
        {"\"\xE0\x80\xAF\"", 1},     // overlong, three bytes
        {"\"\xED\xA0\x80\"", 1},     // encoded surrogate
        {"\"\xF4\x90\x80\x80\"", 1}, // past U+10FFFF
        {"\"\xE4\xB8\"", 1},         // cut short by the quote
        {"\"\xFF\"", 1},
        {"\"\x80\"", 1},
    };
    for (const Case& c : cases) {
        base::JsonError error;
        const QVariant value = parse(c.text, &error);
        EXPECT_FALSE(value.isValid()) << c.text.constData();
        EXPECT_FALSE(error.message.isEmpty()) << c.text.constData();
        if (c.offset >= 0)
            EXPECT_EQ(error.offset, c.offset) << c.text.constData() << " " << error.message.toStdString();
    }
}

TEST(JsonTest, EveryCutOfAnObjectIsAnError)
{
    const QByteArray text = R"({"a":[1,-2.5e3,true,false,null],"b":{"c":"中文\u00e9\"","d":{}},"e":"x"})";
    ASSERT_TRUE(parse(text).isValid());
    for (qsizetype n = 0; n < text.size(); ++n)
        EXPECT_FALSE(parse(text.left(n)).isValid()) << n;
    // A cut inside a multi-byte character, in a long string (the block path).
    const QByteArray chinese = "\"" + QString("面料柔软舒适版型修身显瘦").toUtf8() + "\"";
    for (qsizetype n = 1; n < chinese.size(); ++n)
        EXPECT_FALSE(parse(chinese.left(n)).isValid()) << n;
}

TEST(JsonTest, NestingIsLimited)
{
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    EXPECT_TRUE(parse(nested(base::kJsonMaxDepth)).isValid());
    base::JsonError error;
    EXPECT_FALSE(parse(nested(base::kJsonMaxDepth + 1), &error).isValid());
    EXPECT_EQ(error.offset, base::kJsonMaxDepth);
    // Far deeper than any stack could take: refused, not a crash.
    EXPECT_FALSE(parse(QByteArray(1000000, '[')).isValid());
    EXPECT_FALSE(base::parseJson(R"({"a":{"b":{}}})", nullptr, 2).isValid());
    EXPECT_TRUE(base::parseJson(R"({"a":{"b":{}}})", nullptr, 3).isValid());
}

TEST(JsonTest, ByteOrderMarkIsSkipped)
{
    EXPECT_EQ(parse("\xEF\xBB\xBF{\"a\":1}").toMap().value("a"), QVariant(qlonglong(1)));
    EXPECT_FALSE(parse("\xEF\xBB\xBF").isValid());
}

} // namespace
