/*
 * Tests how records move between dictionaries and objects: lists sent as dictionaries keyed by
 * index, nested records, and the typed field readers. TagRecord and LookRecord follow the record
 * pattern. Their constructor reads every field from a QVariantMap with the safe readers,
 * outputAsDictionary writes the fields back with the safeSet helpers, and isEqual compares ids
 * only. Input comes from JSON text through QJsonDocument. The round-trip tests feed the written
 * dictionary back into the constructor, both directly and through JSON text, and expect the same
 * fields.
 */
#include "core/KeyedList.h"
#include "platform/base/object.h"
#include "tests/support/qt_printers.h"
#include "tests/support/record_ids.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A small record of the usual shape: a tag with an id and a name.
class TagRecord : public base::Object {
public:
    // Each field goes through a safe reader, so an empty map gives tagId 0 and a null name.
    explicit TagRecord(const QVariantMap& dict = {})
        : tagId(safeLongLongForKey(dict, "tagId"))
        , name(safeStringForKey(dict, "name"))
    {
    }
    // A zero id is still written, but a null or empty name is not, so a tag at defaults writes
    // only {"tagId": 0}.
    QVariantMap outputAsDictionary() const
    {
        QVariantMap out;
        safeSetObject(out, "tagId", tagId);
        safeSetObject(out, "name", name);
        return out;
    }
    bool isEqual(const base::Object& other) const override
    {
        // dynamic_cast gives null for a record of another type, and the comparison then answers
        // false.
        const auto* tag = dynamic_cast<const TagRecord*>(&other);
        return tag && tag->tagId == tagId;
    }

    qint64 tagId = 0;
    QString name;
};

// An outfit-like record with one field of every kind the records use.
class LookRecord : public base::Object {
public:
    // readRecord gives a record at defaults even when mainTag is missing or not a dictionary.
    // readKeyedList gives an empty list for anything other than a dictionary keyed by index.
    explicit LookRecord(const QVariantMap& dict = {})
        : lookId(safeLongLongForKey(dict, "lookId"))
        , title(safeStringForKey(dict, "title"))
        , likeCount(safeIntForKey(dict, "likeCount"))
        , score(float(safeFloatForKey(dict, "score")))
        , isPublic(safeBoolForKey(dict, "isPublic"))
        , mainTag(readRecord<TagRecord>(dict, "mainTag"))
        , tags(readKeyedList<TagRecord>(dict, "tags"))
    {
    }
    // safeSetRecord writes nothing for a null pointer, and safeSetKeyedList writes nothing for an
    // empty list.
    QVariantMap outputAsDictionary() const
    {
        QVariantMap out;
        safeSetObject(out, "lookId", lookId);
        safeSetObject(out, "title", title);
        safeSetObject(out, "likeCount", likeCount);
        safeSetObject(out, "score", score);
        safeSetObject(out, "isPublic", isPublic);
        safeSetRecord(out, "mainTag", mainTag);
        safeSetKeyedList(out, "tags", tags);
        return out;
    }
    bool isEqual(const base::Object& other) const override
    {
        const auto* look = dynamic_cast<const LookRecord*>(&other);
        return look && look->lookId == lookId;
    }

    qint64 lookId = 0;
    QString title;
    int likeCount = 0;
    float score = 0;
    bool isPublic = false;
    // The constructor always fills this pointer, so it is null only after an explicit reset.
    std::shared_ptr<TagRecord> mainTag;
    QList<std::shared_ptr<TagRecord>> tags;
};

// A parse error is reported with EXPECT, not ASSERT, so the test carries on with whatever map
// toVariant produces.
QVariantMap parseJson(const char* json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.toVariant().toMap();
}

// Reduces a list to its tag ids, so two lists can be compared by their order alone.
QList<qint64> tagIds(const QList<std::shared_ptr<TagRecord>>& tags)
{
    return testsupport::idsOf(tags, &TagRecord::tagId);
}

// ASSERT_TRUE inside a void helper returns only from the helper, which skips the mainTag checks
// but not the rest of the calling test.
void expectDefaults(const LookRecord& look)
{
    EXPECT_EQ(look.lookId, 0);
    EXPECT_TRUE(look.title.isNull());
    EXPECT_EQ(look.likeCount, 0);
    EXPECT_EQ(look.score, 0.0f);
    EXPECT_FALSE(look.isPublic);
    ASSERT_TRUE(look.mainTag);
    EXPECT_EQ(look.mainTag->tagId, 0);
    EXPECT_TRUE(look.mainTag->name.isNull());
    EXPECT_TRUE(look.tags.isEmpty());
}

// The bad element still takes its slot, so the list keeps two entries and their positions.
TEST(KeyedList, ElementThatIsNotADictionaryGivesARecordAtDefaults)
{
    const QVariantMap parent = parseJson(R"({"tags": {"0": {"tagId": 7, "name": "denim"}, "1": "oops"}})");
    const auto tags = readKeyedList<TagRecord>(parent, "tags");
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0]->tagId, 7);
    EXPECT_EQ(tags[0]->name, "denim");
    EXPECT_EQ(tags[1]->tagId, 0);
    EXPECT_TRUE(tags[1]->name.isNull());
}

TEST(KeyedList, ReadsKeysInNumericOrder)
{
    // QVariantMap keeps "10" before "2"; the list must not.
    const QVariantMap parent = parseJson(
        R"({"tags": {"10": {"tagId": 110}, "2": {"tagId": 102}, "0": {"tagId": 100}, "1": {"tagId": 101}}})");
    // Sorted as numbers, the keys 0, 1, 2, 10 give 100, 101, 102, 110.
    EXPECT_EQ(tagIds(readKeyedList<TagRecord>(parent, "tags")), QList<qint64>({100, 101, 102, 110}));
}

TEST(KeyedList, ListNotSentAsAKeyedDictionaryIsEmpty)
{
    // An array, null, a string, an empty object and a missing key are all sent in forms other than
    // a keyed dictionary.
    const QVariantMap parent = parseJson(R"({
        "array": [{"tagId": 1}, {"tagId": 2}],
        "null": null,
        "text": "0",
        "empty": {}
    })");
    for (const char* key : {"array", "null", "text", "empty", "missing"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(readKeyedList<TagRecord>(parent, key).isEmpty());
    }
}

TEST(KeyedList, WriteUsesIndexKeysAndReadsBackInListOrder)
{
    // Twelve elements: "10" and "11" must come back after "9".
    QList<std::shared_ptr<TagRecord>> tags;
    for (int i = 0; i < 12; ++i) {
        auto tag = std::make_shared<TagRecord>();
        // The ids fall as i rises, so any reordering would show; key "9" holds 491 and key "11"
        // holds 489.
        tag->tagId = 500 - i;
        tags << tag;
    }
    const QVariantMap written = writeKeyedList(tags);
    ASSERT_EQ(written.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(safeLongLongForKey(safeDictionaryForKey(written, QString::number(i)).value_or(QVariantMap()), "tagId"),
                  500 - i);
    // Called without a key, readKeyedList reads the keyed dictionary itself.
    EXPECT_EQ(tagIds(readKeyedList<TagRecord>(written)), tagIds(tags));

    // A value already under the key must survive, which proves that an empty list leaves the key
    // untouched rather than clearing it.
    QVariantMap parent{{"tags", QString("kept")}};
    safeSetKeyedList(parent, "tags", QList<std::shared_ptr<TagRecord>>());
    EXPECT_EQ(parent.value("tags"), QVariant(QString("kept"))) << "an empty list writes nothing";
}

TEST(RecordPattern, ReadsFieldsFromParsedJson)
{
    // Text "12", "yes" and "3" read as their number and bool, a JSON null name reads as a null
    // string, and the unknown key is ignored.
    const LookRecord look(parseJson(R"({
        "lookId": 9007199254740993,
        "title": "Spring coat",
        "likeCount": "12",
        "score": 4.5,
        "isPublic": "yes",
        "mainTag": {"tagId": "3", "name": null},
        "tags": {"1": {"tagId": 20}, "0": {"tagId": 10, "name": "wool"}},
        "unknown": [1, 2]
    })"));
    EXPECT_EQ(look.lookId, 9007199254740993LL);
    EXPECT_EQ(look.title, "Spring coat");
    EXPECT_EQ(look.likeCount, 12);
    EXPECT_FLOAT_EQ(look.score, 4.5f);
    EXPECT_TRUE(look.isPublic);
    ASSERT_TRUE(look.mainTag);
    EXPECT_EQ(look.mainTag->tagId, 3);
    EXPECT_TRUE(look.mainTag->name.isNull());
    EXPECT_EQ(tagIds(look.tags), QList<qint64>({10, 20}));
    EXPECT_EQ(look.tags[0]->name, "wool");
}

TEST(RecordPattern, NullsAndWrongTypesGiveDefaults)
{
    // Every field has a value of the wrong kind, including the texts "null" and "NULL", and each
    // one must fall back to its default.
    const LookRecord look(parseJson(R"({
        "lookId": null, "title": "null", "likeCount": {}, "score": "NULL",
        "isPublic": [], "mainTag": "x", "tags": [{"tagId": 1}]
    })"));
    expectDefaults(look);
    expectDefaults(LookRecord(QVariantMap()));
}

TEST(RecordPattern, OutputRoundTripsThroughTheConstructor)
{
    const QVariantMap source = parseJson(R"({
        "lookId": 9007199254740993, "title": "Spring coat", "likeCount": 12, "score": 4.25,
        "isPublic": true, "mainTag": {"tagId": 3, "name": "coat"},
        "tags": {"0": {"tagId": 10, "name": "wool"}, "1": {"tagId": 20}}
    })");
    const LookRecord original(source);
    const QVariantMap written = original.outputAsDictionary();
    const LookRecord copy(written);

    EXPECT_EQ(copy.lookId, 9007199254740993LL);
    EXPECT_EQ(copy.title, original.title);
    EXPECT_EQ(copy.likeCount, 12);
    // score passes through float() on reading, so the copy is compared with the original rather
    // than with a literal.
    EXPECT_EQ(copy.score, original.score);
    EXPECT_TRUE(copy.isPublic);
    EXPECT_EQ(copy.mainTag->tagId, 3);
    EXPECT_EQ(copy.mainTag->name, "coat");
    EXPECT_EQ(tagIds(copy.tags), QList<qint64>({10, 20}));
    EXPECT_EQ(copy.tags[0]->name, "wool");
    EXPECT_TRUE(copy.tags[1]->name.isNull());
    // Writing the copy again gives the same dictionary, so a read after a write loses nothing that
    // was written.
    EXPECT_EQ(copy.outputAsDictionary(), written) << "writing is stable";

    // The cache file form survives a trip through JSON text as well.
    const QByteArray text = QJsonDocument::fromVariant(written).toJson();
    const LookRecord fromText(QJsonDocument::fromJson(text).toVariant().toMap());
    EXPECT_EQ(fromText.lookId, 9007199254740993LL);
    EXPECT_EQ(tagIds(fromText.tags), QList<qint64>({10, 20}));
}

TEST(RecordPattern, OutputWritesZeroNumbersButNoEmptyTextOrList)
{
    LookRecord look;
    look.title = "";
    const QVariantMap out = look.outputAsDictionary();

    for (const char* key : {"lookId", "likeCount", "score", "isPublic"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(out.contains(key));
        EXPECT_TRUE(isValidNumber(out.value(key)));
    }
    // The id must stay a 64-bit integer when written, not a double.
    EXPECT_EQ(out.value("lookId").typeId(), QMetaType::LongLong);
    EXPECT_EQ(out.value("isPublic"), QVariant(false));
    EXPECT_FALSE(out.contains("title"));
    EXPECT_FALSE(out.contains("tags"));
    // The nested tag at defaults still writes its zero id, and nothing for its empty name.
    EXPECT_EQ(out.value("mainTag"), QVariant(QVariantMap({{"tagId", qint64(0)}})));
}

TEST(RecordPattern, NoNestedRecordIsWrittenForAMissingOne)
{
    LookRecord look;
    look.mainTag.reset();
    EXPECT_FALSE(look.outputAsDictionary().contains("mainTag"));
}

} // namespace
