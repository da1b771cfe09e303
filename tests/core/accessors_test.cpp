#include "core/ZNExtended.h"
#include "platform/base/object.h"
#include "platform/base/paths.h"
#include "tests/support/qt_printers.h"
#include "tests/support/main_loop_test.h"

#include <QSet>

#include <gtest/gtest.h>

#include <limits>

namespace {

const QVariant kNull = QVariant::fromValue(nullptr);

// One value stored under "v" (or no entry at all) and what every typed
// reader must make of it.
struct ReadCase {
    const char* name;
    QVariant value; // invalid: no entry under "v"
    QString text;   // null QString: absent
    int i32;
    qint64 i64;
    double f;
    bool b;
};

const QString kAbsent;

QVariantMap withValue(const QVariant& value)
{
    QVariantMap dict{{"other", 1}};
    if (value.isValid())
        dict.insert("v", value);
    return dict;
}

TEST(DictionaryReaders, ConvertEachKindOfValueOrGiveTheDefault)
{
    constexpr int kMax32 = std::numeric_limits<int>::max();
    constexpr int kMin32 = std::numeric_limits<int>::min();
    constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
    const ReadCase cases[] = {
        // Unusable values: every reader's default.
        {"missing key", QVariant(), kAbsent, 0, 0, 0.0, false},
        {"JSON null", kNull, kAbsent, 0, 0, 0.0, false},
        {"empty text", QString(""), kAbsent, 0, 0, 0.0, false},
        {"text null", QString("null"), kAbsent, 0, 0, 0.0, false},
        {"text NULL", QString("NULL"), kAbsent, 0, 0, 0.0, false},
        {"text Null", QString("Null"), kAbsent, 0, 0, 0.0, false},
        {"dictionary", QVariantMap{{"7", 7}}, kAbsent, 0, 0, 0.0, false},
        {"array", QVariantList{7}, kAbsent, 0, 0, 0.0, false},
        {"bytes", QByteArray("7"), kAbsent, 0, 0, 0.0, false},

        // Numbers.
        {"int 7", 7, "7", 7, 7, 7.0, true},
        {"int 0", 0, "0", 0, 0, 0.0, false},
        {"int -7", -7, "-7", -7, -7, -7.0, true},
        {"64-bit id", qint64(9007199254740993LL), "9007199254740993", 1, 9007199254740993LL,
         9007199254740992.0, true},
        {"2^32 is non-zero", qint64(4294967296LL), "4294967296", 0, 4294967296LL, 4294967296.0, true},
        {"double 7.9", 7.9, "7.9", 7, 7, 7.9, true},
        {"double -7.9", -7.9, "-7.9", -7, -7, -7.9, true},
        {"double 12.0", 12.0, "12", 12, 12, 12.0, true},
        {"double 0.5", 0.5, "0.5", 0, 0, 0.5, true},
        {"float 12.7", 12.7f, "12.7", 12, 12, double(12.7f), true},
        {"true", true, "1", 1, 1, 1.0, true},
        {"false", false, "0", 0, 0, 0.0, false},

        // Texts read by their leading decimal number.
        {"blank then 12abc", QString(" 12abc"), " 12abc", 12, 12, 12.0, true},
        {"12.7", QString("12.7"), "12.7", 12, 12, 12.7, true},
        {"letters", QString("abc"), "abc", 0, 0, 0.0, false},
        {"+5", QString("+5"), "+5", 5, 5, 5.0, true},
        {"-7", QString("-7"), "-7", -7, -7, -7.0, true},
        {"leading zeros", QString("  +00012x"), "  +00012x", 12, 12, 12.0, true},
        {"eleven digits", QString("12345678901"), "12345678901", kMax32, 12345678901LL, 12345678901.0, true},
        {"eleven digits negative", QString("-12345678901"), "-12345678901", kMin32, -12345678901LL,
         -12345678901.0, true},
        {"64-bit id text", QString("9007199254740993"), "9007199254740993", kMax32, 9007199254740993LL,
         9007199254740992.0, true},
        {"twenty digits", QString("99999999999999999999"), "99999999999999999999", kMax32, kMax64, 1e20, true},
        {"exponent", QString("1e3"), "1e3", 1, 1, 1000.0, true},
        {"fraction only", QString(".5"), ".5", 0, 0, 0.5, false},
        {"negative fraction", QString(" -0.5"), " -0.5", 0, 0, -0.5, false},

        // Texts as booleans.
        {"text true", QString("true"), "true", 0, 0, 0.0, true},
        {"text TRUE", QString("TRUE"), "TRUE", 0, 0, 0.0, true},
        {"text yes", QString("yes"), "yes", 0, 0, 0.0, true},
        {"text Y", QString("Y"), "Y", 0, 0, 0.0, true},
        {"text 1", QString("1"), "1", 1, 1, 1.0, true},
        {"text 007", QString("007"), "007", 7, 7, 7.0, true},
        {"text false", QString("false"), "false", 0, 0, 0.0, false},
        {"text no", QString("no"), "no", 0, 0, 0.0, false},
        {"text 0", QString("0"), "0", 0, 0, 0.0, false},
        {"text 000", QString("000"), "000", 0, 0, 0.0, false},
    };

    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap dict = withValue(c.value);
        const QString text = safeStringForKey(dict, "v");
        EXPECT_EQ(text.isNull(), c.text.isNull());
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(safeIntForKey(dict, "v"), c.i32);
        EXPECT_EQ(safeLongLongForKey(dict, "v"), c.i64);
        EXPECT_DOUBLE_EQ(safeFloatForKey(dict, "v"), c.f);
        EXPECT_EQ(safeBoolForKey(dict, "v"), c.b);

        // A receiver given as a value reads the same way.
        EXPECT_EQ(safeLongLongForKey(QVariant(dict), "v"), c.i64);
    }
}

TEST(DictionaryReaders, EmptyOrNullKeyGivesTheDefaultEvenWhenPresent)
{
    const QVariantMap dict{
        {"", 5},
        {"null", QVariantMap{{"a", 1}}},
        {"NULL", QString("7")},
        {"Null", true},
    };
    for (const QString& key : {QString(), QString(""), QString("null"), QString("NULL"), QString("Null")}) {
        SCOPED_TRACE(key.isNull() ? std::string("(null key)") : key.toStdString());
        EXPECT_TRUE(safeStringForKey(dict, key).isNull());
        EXPECT_EQ(safeIntForKey(dict, key), 0);
        EXPECT_EQ(safeLongLongForKey(dict, key), 0);
        EXPECT_EQ(safeFloatForKey(dict, key), 0.0);
        EXPECT_FALSE(safeBoolForKey(dict, key));
        EXPECT_FALSE(safeDictionaryForKey(dict, key).has_value());
    }
}

TEST(DictionaryReaders, DictionaryReaderTakesOnlyDictionaries)
{
    const QVariantMap dict{
        {"full", QVariantMap{{"a", 1}}},
        {"empty", QVariantMap()},
        {"hash", QVariantHash{{"h", 2}}},
        {"list", QVariantList{QVariantMap{{"a", 1}}}},
        {"text", QString("{}")},
        {"null", kNull},
    };
    EXPECT_EQ(safeDictionaryForKey(dict, "full"), QVariantMap({{"a", 1}}));
    ASSERT_TRUE(safeDictionaryForKey(dict, "empty").has_value()) << "an empty dictionary is still a dictionary";
    EXPECT_TRUE(safeDictionaryForKey(dict, "empty")->isEmpty());
    EXPECT_EQ(safeDictionaryForKey(dict, "hash"), QVariantMap({{"h", 2}}));
    for (const char* key : {"list", "text", "null", "missing"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(safeDictionaryForKey(dict, key).has_value());
    }
    // A receiver that is not a dictionary reads as one without entries.
    EXPECT_FALSE(safeDictionaryForKey(QVariant(QVariantList{dict}), "full").has_value());
    EXPECT_EQ(safeIntForKey(QVariant(QString("full")), "full"), 0);
}

TEST(ValueTests, NullValidAndTextTests)
{
    struct Case {
        const char* name;
        QVariant value;
        bool null, validString, number, digital;
    };
    const Case cases[] = {
        {"absent", QVariant(), true, false, false, false},
        {"null", kNull, true, false, false, false},
        {"empty text", QString(""), true, false, false, false},
        {"text", QString("a"), false, true, false, true},
        {"text null", QString("nUlL"), false, false, false, false},
        {"empty dictionary", QVariantMap(), true, false, false, false},
        {"dictionary", QVariantMap{{"a", 1}}, false, false, false, false},
        {"empty array", QVariantList(), true, false, false, false},
        {"array", QVariantList{kNull}, false, false, false, false},
        {"zero", 0, false, false, true, true},
        {"false", false, false, false, true, true},
        {"double", 0.0, false, false, true, true},
        {"record", QVariant::fromValue(base::ObjectPtr(std::make_shared<base::Object>())), false, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isNull(c.value), c.null);
        EXPECT_EQ(isValid(c.value), !c.null);
        EXPECT_EQ(isValidString(c.value), c.validString);
        EXPECT_EQ(isValidNumber(c.value), c.number);
        EXPECT_EQ(isValidDigital(c.value), c.digital);
    }
}

TEST(GetObjectForKey, ReturnsOnlyUsableValuesAndTreatsNullAsAnOrdinaryKey)
{
    const auto record = base::ObjectPtr(std::make_shared<base::Object>());
    const QVariantMap dict{
        {"null value", kNull},
        {"empty text", QString("")},
        {"empty dictionary", QVariantMap()},
        {"empty array", QVariantList()},
        {"zero", 0},
        {"false", false},
        {"text null", QString("null")},
        {"null", QString("under the key null")},
        {"array", QVariantList{1}},
        {"record", QVariant::fromValue(record)},
        {"", QString("under the empty key")},
    };
    struct Case {
        const char* key;
        QVariant expected; // invalid: absent
    };
    const Case cases[] = {
        {"null value", QVariant()},
        {"empty text", QVariant()},
        {"empty dictionary", QVariant()},
        {"empty array", QVariant()},
        {"missing", QVariant()},
        {"", QVariant()},
        {"zero", 0},
        {"false", false},
        {"text null", QString("null")},
        {"null", QString("under the key null")},
        {"array", QVariantList{1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QVariant got = getObjectForKey(dict, c.key);
        EXPECT_EQ(got.isValid(), c.expected.isValid());
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_EQ(getObjectForKey(dict, "record").value<base::ObjectPtr>(), record);
    EXPECT_FALSE(getObjectForKey(dict, QString()).isValid());
    EXPECT_FALSE(getObjectForKey(QVariantMap(), "zero").isValid());
    EXPECT_FALSE(getObjectForKey(QVariant(QVariantList{1}), "0").isValid());
}

TEST(SortedKeys, AscendByLeadingInteger)
{
    EXPECT_EQ(sortedKeysAscendingArray({{"10", 1}, {"2", 1}, {"0", 1}}), QStringList({"0", "2", "10"}));
    EXPECT_EQ(sortedKeysAscendingArray({{"-3", 1}, {"11", 1}, {"9", 1}, {"100", 1}, {"1", 1}}),
              QStringList({"-3", "1", "9", "11", "100"}));
    // Keys that are not numbers read as 0.
    const QStringList mixed = sortedKeysAscendingArray({{"5", 1}, {"abc", 1}, {"-1", 1}});
    EXPECT_EQ(mixed, QStringList({"-1", "abc", "5"}));
    EXPECT_TRUE(sortedKeysAscendingArray({}).isEmpty());
}

TEST(SortedEntries, FollowTheKeyOrderWithTheValuesReadersFind)
{
    const QVariantMap dict{{"10", "ten"}, {"2", "two"}, {"null", "under null"}, {"", "under empty"},
                           {"x", "under x"}, {"-1", "minus one"}, {"02", "two again"}};
    const KeyedEntries entries = sortedEntriesAscending(dict);
    QStringList keys;
    for (const KeyedEntry& entry : entries) {
        keys << *entry.key;
        // The reader's value, in place; none under the keys readers do not take.
        if (entry.key->isEmpty() || *entry.key == "null")
            EXPECT_FALSE(entry.value->isValid()) << entry.key->toStdString();
        else
            EXPECT_EQ(entry.value, &*dict.constFind(*entry.key)) << entry.key->toStdString();
    }
    EXPECT_EQ(keys, sortedKeysAscendingArray(dict));
    EXPECT_EQ(keys, QStringList({"-1", "", "null", "x", "02", "2", "10"}));
    EXPECT_TRUE(sortedEntriesAscending({}).isEmpty());
}

TEST(SafeSetObject, StoresUsableValuesAndKeepsTheOldEntryOtherwise)
{
    struct Case {
        const char* name;
        QVariant value;
        bool stored;
    };
    const Case cases[] = {
        {"zero", 0, true},
        {"false", false, true},
        {"zero double", 0.0, true},
        {"text", QString("x"), true},
        {"text null", QString("null"), true},
        {"dictionary", QVariantMap{{"a", 1}}, true},
        {"array", QVariantList{1}, true},
        {"record", QVariant::fromValue(base::ObjectPtr(std::make_shared<base::Object>())), true},
        {"absent", QVariant(), false},
        {"null", kNull, false},
        {"empty text", QString(""), false},
        {"null text", QString(), false},
        {"empty dictionary", QVariantMap(), false},
        {"empty array", QVariantList(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap dict{{"k", QString("old")}};
        safeSetObject(dict, "k", c.value);
        ASSERT_TRUE(dict.contains("k"));
        if (c.stored) {
            EXPECT_EQ(dict.value("k").typeId(), c.value.typeId());
            EXPECT_EQ(dict.value("k"), c.value);
        } else {
            EXPECT_EQ(dict.value("k"), QVariant(QString("old")));
        }

        QVariantMap fresh;
        safeSetObject(fresh, "k", c.value);
        EXPECT_EQ(fresh.contains("k"), c.stored);
    }
}

TEST(SafeSetObject, AcceptsAnEmptyKeyButNotAMissingOne)
{
    QVariantMap dict;
    safeSetObject(dict, QString(""), 1);
    EXPECT_EQ(dict, QVariantMap({{"", 1}}));
    safeSetObject(dict, QString(), 2);
    EXPECT_EQ(dict, QVariantMap({{"", 1}}));
}

TEST(ArrayReaders, GetObjectAtIndexNeverFailsAndSkipsUnusableElements)
{
    const QVariantList array{1, kNull, QString(""), QString("x"), QVariantMap(), QVariantList(), 0};
    struct Case {
        quint32 index;
        QVariant expected;
    };
    const Case cases[] = {
        {0, 1},
        {1, QVariant()},
        {2, QVariant()},
        {3, QString("x")},
        {4, QVariant()},
        {5, QVariant()},
        {6, 0},
        {7, QVariant()}, // index == count
        {8, QVariant()},
        {0xFFFFFFFFu, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const QVariant got = getObjectAtIndex(array, c.index);
        EXPECT_EQ(got.isValid(), c.expected.isValid());
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_FALSE(getObjectAtIndex(QVariantList(), 0).isValid());
}

TEST(ArrayReaders, GetRandomObjectPicksAnyElementAndAnswersLikeGetObjectAtIndex)
{
    EXPECT_FALSE(getRandomObject(QVariantList()).isValid());
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(getRandomObject(QVariantList{kNull}).isValid());

    const QVariantList array{QString("a"), QString("b"), QString("c")};
    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        const QVariant got = getRandomObject(array);
        ASSERT_TRUE(array.contains(got)) << got.toString().toStdString();
        seen.insert(got.toString());
    }
    EXPECT_EQ(seen.size(), 3) << "every element is reachable";
}

TEST(ArrayWriters, AddAndInsertSkipOnlyAbsentValues)
{
    QVariantList array;
    safeAddObject(array, QVariant());
    safeAddObject(array, kNull);
    safeAddObject(array, QString(""));
    safeAddObject(array, 1);
    ASSERT_EQ(array.size(), 3);
    EXPECT_EQ(array.at(0).typeId(), QMetaType::Nullptr);
    EXPECT_EQ(array.at(1), QVariant(QString("")));
    EXPECT_EQ(array.at(2), QVariant(1));

    safeInsertObject(array, QVariant(), 0);
    EXPECT_EQ(array.size(), 3);
    safeInsertObject(array, QString("first"), 0);
    safeInsertObject(array, QString("last"), array.size());
    safeInsertObject(array, kNull, 2);
    EXPECT_EQ(array, QVariantList({QString("first"), kNull, kNull, QString(""), 1, QString("last")}));

    QList<std::shared_ptr<base::Object>> records;
    safeAddObject(records, std::shared_ptr<base::Object>());
    EXPECT_TRUE(records.isEmpty());
    safeAddObject(records, std::make_shared<base::Object>());
    EXPECT_EQ(records.size(), 1);
}

TEST(StringHelpers, DecodingURLFormat)
{
    struct Case {
        const char* name;
        QString input;
        QString expected; // null QString: absent
    };
    const Case cases[] = {
        {"plus and escape", "a+b%20c", "a b c"},
        {"escaped plus stays a plus", "1%2B1+%3D+2", "1+1 = 2"},
        {"escaped percent", "100%25", "100%"},
        {"UTF-8 Chinese", "%E4%B8%AD%E6%96%87", QString::fromUtf8("中文")},
        {"lowercase hex", "%e4%b8%ad", QString::fromUtf8("中")},
        {"literal Chinese", QString::fromUtf8("中+文"), QString::fromUtf8("中 文")},
        {"byte order mark is kept", "%EF%BB%BFa", QString(QChar(0xFEFF)) + "a"},
        {"no escapes", "plain", "plain"},
        {"empty", "", ""},
        {"invalid UTF-8", "%FF", QString()},
        {"truncated UTF-8", "%E4%B8", QString()},
        {"overlong UTF-8", "%C0%80", QString()},
        {"malformed escape", "%zz", QString()},
        {"half an escape", "ab%4", QString()},
        {"lone percent", "50%", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString got = stringByDecodingURLFormat(c.input);
        EXPECT_EQ(got.isNull(), c.expected.isNull());
        EXPECT_EQ(got, c.expected);
    }
}

TEST(StringHelpers, TrimWhitespaceRemovesBlanksAndLineBreaksAtBothEndsOnly)
{
    EXPECT_EQ(trimWhitespace(" \t\r\n a  b \n\r\t "), "a  b");
    EXPECT_EQ(trimWhitespace("ab"), "ab");
    EXPECT_EQ(trimWhitespace(" \n "), "");
}

TEST(DocumentFilePath, StaysInsideTheDocumentsFolder)
{
    const QString docs = base::documentsPath();
    ASSERT_FALSE(docs.isEmpty());
    EXPECT_EQ(documentFilePath("user_42.plist"), docs + "/user_42.plist");
    EXPECT_EQ(documentFilePath("sub/file"), docs + "/sub/file");
    for (const char* name : {"../x", "a/../../x", "/../../x"}) {
        SCOPED_TRACE(name);
        const QString path = documentFilePath(name);
        EXPECT_TRUE(path.startsWith(docs + "/")) << path.toStdString();
        EXPECT_FALSE(path.contains("..")) << path.toStdString();
        EXPECT_TRUE(path.endsWith("/x"));
    }
}

// A view held only weakly must survive until the main loop next turns, so
// that its creator can hand it to an owner first.
class TemporaryOwnershipTest : public testsupport::MainLoopTest {};

TEST_F(TemporaryOwnershipTest, KeepsTheObjectAliveUntilTheMainLoopTurns)
{
    std::weak_ptr<base::Object> weak;
    {
        const auto object = std::make_shared<base::Object>();
        EXPECT_EQ(temporaryOwnership(object), object);
        weak = object;
    }
    EXPECT_FALSE(weak.expired());
    runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(TemporaryOwnershipTest, NothingIsScheduledForANullObject)
{
    EXPECT_FALSE(temporaryOwnership(std::shared_ptr<base::Object>()));
    EXPECT_EQ(loop().pendingCount(), 0u);
}

} // namespace
