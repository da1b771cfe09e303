// The readers answer the same whichever form the key comes in: a QString, a
// UTF-8 literal, or a read through a dictionary indexed once for many reads.

#include "core/ZNExtended.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Seventy characters long; the literal in LiteralKeysOfAnIndexReadAsTheirTexts spells out the same
// key, and its expected 7 holds only if the two match.
const QString kLongKey = QString("k").repeated(70);

// Each entry probes one rule: suitId is 2^53 + 1, which a double cannot hold exactly; count and
// price are numbers sent as text; the keys null, NULL and the empty key hold values that readers
// refuse; 名字 checks that non-ASCII keys survive the UTF-8 round trip.
QVariantMap sample()
{
    return {
        {"suitId", qlonglong(9007199254740993LL)},
        {"count", " 12abc"},
        {"price", "12.7"},
        {"flag", "yes"},
        {"off", false},
        {"nothing", QVariant::fromValue(nullptr)},
        {"empty", ""},
        {"null", "value under the key null"},
        {"NULL", 5},
        {"", "value under the empty key"},
        {"名字", "汉字"},
        {"nested", QVariantMap{{"a", 1}}},
        {"list", QVariantList{1}},
        {kLongKey, 7},
    };
}

TEST(KeyForms, EveryReaderAgreesForEveryKey)
{
    const QVariantMap dict = sample();
    const IndexedDictionary indexed(dict);
    // Keys are kept as UTF-8 bytes so each one can be passed both as a raw char pointer and,
    // decoded back, as a QString.
    QList<QByteArray> keys;
    for (auto it = dict.cbegin(); it != dict.cend(); ++it)
        keys << it.key().toUtf8();
    // Three absent keys: one unknown, one that differs from suitId only in case, and suitId with
    // three more UTF-8 bytes after it, so no reader may match loosely.
    keys << "missing" << "Suitid" << "suitId\xe2\x80\x8b";

    for (const QByteArray& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QString text = QString::fromUtf8(key);
        const char* raw = key.constData();
        EXPECT_EQ(safeStringForKey(dict, raw), safeStringForKey(dict, text));
        // QString equality treats a null and an empty string as equal, so null-ness is compared on
        // its own.
        EXPECT_EQ(safeStringForKey(dict, raw).isNull(), safeStringForKey(dict, text).isNull());
        EXPECT_EQ(safeIntForKey(dict, raw), safeIntForKey(dict, text));
        EXPECT_EQ(safeLongLongForKey(dict, raw), safeLongLongForKey(dict, text));
        EXPECT_EQ(safeFloatForKey(dict, raw), safeFloatForKey(dict, text));
        EXPECT_EQ(safeBoolForKey(dict, raw), safeBoolForKey(dict, text));
        EXPECT_EQ(safeDictionaryForKey(dict, raw).has_value(), safeDictionaryForKey(dict, text).has_value());
        EXPECT_EQ(getObjectForKey(dict, raw), getObjectForKey(dict, text));

        // Indexed reads are checked against QString reads on the plain map, which ties all three
        // key forms to one answer.
        EXPECT_EQ(safeStringForKey(indexed, raw), safeStringForKey(dict, text));
        EXPECT_EQ(safeStringForKey(indexed, raw).isNull(), safeStringForKey(dict, text).isNull());
        EXPECT_EQ(safeIntForKey(indexed, raw), safeIntForKey(dict, text));
        EXPECT_EQ(safeLongLongForKey(indexed, raw), safeLongLongForKey(dict, text));
        EXPECT_EQ(safeFloatForKey(indexed, raw), safeFloatForKey(dict, text));
        EXPECT_EQ(safeBoolForKey(indexed, raw), safeBoolForKey(dict, text));
        EXPECT_EQ(safeDictionaryForKey(indexed, raw).has_value(), safeDictionaryForKey(dict, text).has_value());
    }
}

TEST(KeyForms, LiteralKeysOfAnIndexReadAsTheirTexts)
{
    // Keys written as literals take the index's compile-time path.
    const QVariantMap dict = sample();
    const IndexedDictionary indexed(dict);
    EXPECT_EQ(safeLongLongForKey(indexed, "suitId"), 9007199254740993LL);
    // A leading space and trailing letters still read as 12.
    EXPECT_EQ(safeIntForKey(indexed, "count"), 12);
    EXPECT_DOUBLE_EQ(safeFloatForKey(indexed, "price"), 12.7);
    EXPECT_TRUE(safeBoolForKey(indexed, "flag"));
    EXPECT_TRUE(safeDictionaryForKey(indexed, "nested").has_value());
    EXPECT_EQ(safeStringForKey(indexed, "名字"), "汉字");
    // Keys readers do not take, though the dictionary has them.
    EXPECT_TRUE(safeStringForKey(indexed, "null").isNull());
    EXPECT_EQ(safeIntForKey(indexed, "NULL"), 0);
    EXPECT_TRUE(safeStringForKey(indexed, "").isNull());
    EXPECT_EQ(safeIntForKey(indexed, "Suitid"), 0);
    EXPECT_EQ(safeIntForKey(indexed, "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"), 7);
}

TEST(KeyForms, ANullKeyIsNoKeyAndAnEmptyDictionaryAnswersDefaults)
{
    const QVariantMap dict = sample();
    // A null pointer counts as no key at all, so every reader gives its default.
    const char* none = nullptr;
    EXPECT_TRUE(safeStringForKey(dict, none).isNull());
    EXPECT_EQ(safeIntForKey(dict, none), 0);
    EXPECT_FALSE(safeDictionaryForKey(dict, none).has_value());
    EXPECT_FALSE(getObjectForKey(dict, none).isValid());

    const QVariantMap emptyDict;
    const IndexedDictionary indexed(emptyDict);
    EXPECT_EQ(safeLongLongForKey(indexed, "suitId"), 0);
    EXPECT_TRUE(safeStringForKey(indexed, "count").isNull());
    // The map wrapped in a QVariant also works as a receiver and keeps the full 64-bit value.
    EXPECT_EQ(safeLongLongForKey(QVariant(dict), "suitId"), 9007199254740993LL) << "a QVariant receiver";
}

TEST(KeyForms, AnIndexStaysRightForLargeDictionaries)
{
    QVariantMap big;
    // Inside the loop, ASSERT_EQ stops the test at the first wrong read instead of reporting every
    // later one.
    for (int i = 0; i < 500; ++i)
        big.insert(QString("key%1").arg(i), i);
    const IndexedDictionary indexed(big);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(safeIntForKey(indexed, QString("key%1").arg(i).toUtf8().constData()), i);
    // key500 is one past the last inserted key, so it must read as absent.
    EXPECT_EQ(safeIntForKey(indexed, "key500"), 0);
}

} // namespace
