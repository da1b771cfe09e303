// Goods tags in their types, outfit tags with shown titles and aliases,
// category entries with their identity, brand groups and how-to-dress items;
// and the talent cards.

#include "core/QOVAGoodsData.h"
#include "core/QOVATagData.h"
#include "core/QOVATalentData.h"
#include "core/SignedInUser.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using namespace recordfixtures;

// Looks up a list object in a fixture reply and returns its element under key; a missing list or
// element gives an empty map, so the record is then built from nothing.
QVariantMap element(const char* fixture, const QString& key, const char* list = "list")
{
    const auto items = safeDictionaryForKey(replyData(fixture), list).value_or(QVariantMap());
    return safeDictionaryForKey(items, key).value_or(QVariantMap());
}

// Collects names in array order so one comparison checks both order and content.
QStringList tagNames(const QList<std::shared_ptr<QOVATagData>>& tags)
{
    QStringList out;
    for (const auto& tag : tags)
        out.append(tag->tagName);
    return out;
}

class TagRecordTest : public testsupport::MainLoopTest {};

TEST_F(TagRecordTest, ATagTypeListsItsTagsInKeyOrderUnderItsName)
{
    // The tags arrive under numeric keys and are expected in key order.
    const QOVATagTypeData type(element("tag_types.json", "0"));
    EXPECT_EQ(type.categoryId, 1);
    EXPECT_EQ(tagNames(type.fixTagsArray), QStringList({"卫衣", "T恤", "衬衫"}));
    ASSERT_EQ(type.flowTagsArray.size(), 2) << "an element that is no object is a tag with every field at its default";
    EXPECT_EQ(type.flowTagsArray.at(1)->tagName, "针织衫");
    // Each fixed and flowing tag must carry the type's name as typeName, though the name comes
    // from the enclosing type, not from the tag.
    for (const auto& tag : type.fixTagsArray + type.flowTagsArray)
        EXPECT_EQ(tag->typeName, "上衣");
    ASSERT_TRUE(type.weeklyHotImage);
    EXPECT_EQ(type.weeklyHotImage->imageUrl, "http://img.example.test/tag/hot.jpg");

    // Round trip: writing the type and reading it back keeps the tag names and sets typeName on
    // each tag again.
    const QOVATagTypeData cached(type.outputAsDictionary());
    EXPECT_EQ(tagNames(cached.fixTagsArray), tagNames(type.fixTagsArray));
    EXPECT_EQ(cached.fixTagsArray.at(0)->typeName, "上衣") << "set again when read back";

    // Element "1" has a weekly-hot object without a picture address, so no image is built or
    // written back; its empty tag list writes no "tags" key either.
    const QOVATagTypeData withoutPicture(element("tag_types.json", "1"));
    EXPECT_FALSE(withoutPicture.weeklyHotImage) << "a weekly-hot object without a picture address";
    EXPECT_FALSE(QOVATagTypeData(withoutPicture.outputAsDictionary()).weeklyHotImage);
    EXPECT_TRUE(withoutPicture.fixTagsArray.isEmpty());
    EXPECT_FALSE(withoutPicture.outputAsDictionary().contains("tags"));
}

TEST_F(TagRecordTest, AGoodsTagIsFoundUnderItsNameOrAnAlias)
{
    const QOVATagTypeData type(element("tag_types.json", "0"));
    const QOVATagData& hoodie = *type.fixTagsArray.at(0);
    EXPECT_EQ(hoodie.selectedTagName, "卫衣") << "its own name when none is sent (\"null\" is none)";
    EXPECT_EQ(hoodie.aliasArray, QStringList({"7"}));
    // When an alias is sent as the selected name, selectedTagName is that alias instead of the
    // tag's own name.
    const QOVATagData& shirt = *type.fixTagsArray.at(1);
    EXPECT_EQ(shirt.aliasArray, QStringList({"短袖", "体恤"}));
    EXPECT_EQ(shirt.selectedTagName, "短袖");

    // A tag read without aliases writes no "alias" key; once aliases are set they are written as
    // an object keyed "0", "1" and so on in list order.
    QOVATagData tag(parseJson(R"({"tagId": 3, "name": "衬衫"})"));
    EXPECT_FALSE(tag.outputAsDictionary().contains("alias"));
    tag.aliasArray = {"a", "b"};
    tag.selectedTagName = "b";
    EXPECT_EQ(tag.outputAsDictionary().value("alias").toMap(), (QVariantMap{{"0", "a"}, {"1", "b"}}));
    // Reading that written form back restores both the alias list and the selected alias.
    const QOVATagData cached(tag.outputAsDictionary());
    EXPECT_EQ(cached.selectedTagName, "b") << "the alias it was found under survives a cache";
    EXPECT_EQ(cached.aliasArray, QStringList({"a", "b"}));
}

TEST_F(TagRecordTest, AnOutfitTagShowsItsNameWithAHintWhenGivenNoTitle)
{
    // Without a title, showName is the tag name followed by a fixed suffix; the second alias shows
    // the same suffix on its own name.
    const QOVASuitTag floral(element("suit_tags.json", "0"));
    ASSERT_TRUE(floral.suitTagName);
    EXPECT_EQ(floral.suitTagName->tagName, "碎花");
    EXPECT_EQ(floral.suitTagName->showName, "碎花怎么搭");
    ASSERT_EQ(floral.aliasArray.size(), 2);
    EXPECT_EQ(floral.aliasArray.at(0)->showName, "小碎花这样搭");
    EXPECT_EQ(floral.aliasArray.at(1)->showName, "印花怎么搭");
    EXPECT_EQ(floral.selectedTagName, floral.suitTagName) << "its own name record, not a copy";

    // This element is expected to show a name without that suffix and has no aliases, so no
    // "alias" key is written.
    const QOVASuitTag denim(element("suit_tags.json", "1"));
    EXPECT_EQ(denim.suitTagName->showName, "牛仔单品");
    EXPECT_TRUE(denim.aliasArray.isEmpty());
    EXPECT_FALSE(denim.outputAsDictionary().contains("alias"));
}

TEST_F(TagRecordTest, CategoryEntriesAreTheSameByTypeNameAndId)
{
    struct Case {
        const char* first;
        const char* second;
        bool equal;
    };
    // Type 1 entries match on type, name and categoryId, ignoring tagId; types 2 and 3 match on
    // type, name and tagId, ignoring categoryId; entries without a name never match, even when
    // identical; a different name or type never matches.
    const Case cases[] = {
        {R"({"type": 1, "name": "通勤", "categoryId": 5, "tagId": 1})", R"({"type": 1, "name": "通勤", "categoryId": 5, "tagId": 2})", true},
        {R"({"type": 1, "name": "通勤", "categoryId": 5})", R"({"type": 1, "name": "通勤", "categoryId": 6})", false},
        {R"({"type": 2, "name": "碎花", "tagId": 7, "categoryId": 1})", R"({"type": 2, "name": "碎花", "tagId": 7, "categoryId": 2})", true},
        {R"({"type": 2, "name": "碎花", "tagId": 7})", R"({"type": 2, "name": "碎花", "tagId": 8})", false},
        {R"({"type": 3, "name": "x", "tagId": 7, "categoryId": 1})", R"({"type": 3, "name": "x", "tagId": 7, "categoryId": 2})", true},
        {R"({"type": 1, "categoryId": 5})", R"({"type": 1, "categoryId": 5})", false},
        {R"({"type": 1, "name": "a", "categoryId": 5})", R"({"type": 1, "name": "b", "categoryId": 5})", false},
        {R"({"type": 1, "name": "a", "categoryId": 5})", R"({"type": 2, "name": "a", "categoryId": 5})", false},
    };
    for (const Case& c : cases) {
        const QOVACategoryData first(parseJson(c.first));
        const QOVACategoryData second(parseJson(c.second));
        EXPECT_EQ(first.isEqual(second), c.equal) << c.first << " / " << c.second;
    }
    // A category entry is not equal to a record of another class such as a plain tag.
    const QOVACategoryData entry(parseJson(R"({"type": 1, "name": "a"})"));
    EXPECT_FALSE(entry.isEqual(QOVATagData()));
}

TEST_F(TagRecordTest, ASubscriptionNamesACategoryOrATag)
{
    // Type 2 subscribes by tagId; types 1 and 3 subscribe by categoryId, and the unused id is left
    // out of the map.
    EXPECT_EQ(QOVACategoryData(parseJson(R"({"type": 2, "tagId": 7, "categoryId": 3})")).subscribeDict(),
              (QVariantMap{{"type", 2}, {"tagId", 7}}));
    EXPECT_EQ(QOVACategoryData(parseJson(R"({"type": 1, "tagId": 7, "categoryId": 3})")).subscribeDict(),
              (QVariantMap{{"type", 1}, {"categoryId", 3}}));
    EXPECT_EQ(QOVACategoryData(parseJson(R"({"type": 3, "tagId": 7, "categoryId": 3})")).subscribeDict(),
              (QVariantMap{{"type", 3}, {"categoryId", 3}}))
        << "other types are named by category, though compared by tag";
}

TEST_F(TagRecordTest, ABrandGroupKeepsFivePicturesAndCachesThree)
{
    // All five pictures are read, but only the first three survive a write and read back; image4
    // and image5 come back null.
    const QOVABrandGroupData group(element("brand_groups.json", "0"));
    EXPECT_EQ(QStringList({group.image1, group.image2, group.image3, group.image4, group.image5}),
              QStringList({"http://img.example.test/bg/0.jpg", "http://img.example.test/bg/1.jpg",
                           "http://img.example.test/bg/2.jpg", "http://img.example.test/bg/3.jpg",
                           "http://img.example.test/bg/4.jpg"}));
    const QOVABrandGroupData cached(group.outputAsDictionary());
    EXPECT_EQ(cached.image3, group.image3);
    EXPECT_TRUE(cached.image4.isNull());
    EXPECT_TRUE(cached.image5.isNull());

    // An empty picture keeps its place through a cache.
    QOVABrandGroupData gap = group;
    gap.image2.clear();
    const QOVABrandGroupData gapCached(gap.outputAsDictionary());
    EXPECT_EQ(QStringList({gapCached.image1, gapCached.image2, gapCached.image3}),
              QStringList({group.image1, "", group.image3}));
    EXPECT_EQ(gapCached.outputAsDictionary(), gap.outputAsDictionary());

    // With the first picture missing, image1 stays null while image2 is still read, and no
    // "images" key is written, so the cache loses the whole set.
    const QOVABrandGroupData firstMissing(element("brand_groups.json", "1"));
    EXPECT_TRUE(firstMissing.image1.isNull());
    EXPECT_EQ(firstMissing.image2, "http://img.example.test/bg/x.jpg");
    EXPECT_FALSE(firstMissing.outputAsDictionary().contains("images"));
}

TEST_F(TagRecordTest, CombinationsBodyShapesAndHowToDressItems)
{
    // The third argument reads this fixture's "combinations" list instead of "list".
    const QOVASuitTagCombination combination(element("hot_suit_tags.json", "0", "combinations"));
    ASSERT_EQ(combination.tagArray.size(), 3);
    EXPECT_EQ(combination.tagArray.at(0)->tagName, "短上衣");
    EXPECT_EQ(combination.tagArray.at(1)->tagName, "阔腿裤");

    // Width as text and height as a number both read as floats; tags are ordered by numeric key,
    // "0", "2", "3", "4", "10", so 5 becomes "5", the object and null are skipped, and "c" under
    // "10" comes last.
    const QOVACategoryTagData item(parseJson(R"({"image": "i.jpg", "width": "300.5", "height": 400.25,
        "description": "说明", "tags": {"10": "c", "2": "b", "0": 5, "3": {"x": 1}, "4": null}})"));
    EXPECT_FLOAT_EQ(item.width, 300.5f);
    EXPECT_FLOAT_EQ(item.height, 400.25f);
    EXPECT_EQ(item.content, "说明");
    EXPECT_EQ(item.tagArray, QStringList({"5", "b", "c"})) << "entries that are no text or number are skipped";
}

// Talent cards ------------------------------------------------------------------------

class TalentRecordTest : public testsupport::MainLoopTest {
protected:
    // Resets the signed-in user so an id set by one test cannot make another test's card read as
    // the user's own.
    void TearDown() override
    {
        setSignedInUserId(0);
        MainLoopTest::TearDown();
    }
};

TEST_F(TalentRecordTest, ReadsTheCardWithItsDefaults)
{
    const QOVATalentData talent(element("talents.json", "0"));
    // 4294967297 is 2^32 + 1, so the id matches only if read at 64 bits.
    EXPECT_EQ(talent.userId, 4294967297LL);
    EXPECT_EQ(talent.sort, 12) << "the leading number of \" 12abc\"";
    EXPECT_EQ(talent.score, 95);
    EXPECT_EQ(talent.goodCount, 12) << "\"collectCount\" when \"goodCount\" is null";
    EXPECT_EQ(talent.talentDescription, "搭配爱好者，社区活跃用户");
    EXPECT_EQ(talent.imageNewArray, QStringList({"http://img.example.test/n/1.jpg", "http://img.example.test/n/2.jpg",
                                                 "http://img.example.test/n/10.jpg"}));
    EXPECT_EQ(talent.imageHotArray.size(), 1);
    EXPECT_EQ(talent.voteCount, 0);
    EXPECT_EQ(talent.userQQ, 9876543210LL);
    EXPECT_EQ(talent.userType, 0) << "read as sent, also when it is missing";
    EXPECT_TRUE(talent.isTalent);
    // A default-constructed card has userType 1, while a read card keeps the sent value, 0 when it
    // is missing.
    EXPECT_EQ(QOVATalentData().userType, 1);

    const QOVATalentData own(element("talents.json", "1"));
    EXPECT_EQ(own.goodCount, 3) << "\"goodCount\" first";
    EXPECT_EQ(own.talentDescription, "自己写的简介");

    struct Case {
        const char* json;
        int goodCount;
    };
    // goodCount falls back to collectCount when goodCount is missing or an empty string; a sent 0
    // or the text "null" stays 0 with no fallback.
    for (const Case& c : {Case{R"({"collectCount": 12})", 12}, Case{R"({"goodCount": "", "collectCount": 12})", 12},
                          Case{R"({"goodCount": 0, "collectCount": 12})", 0}, Case{R"({"goodCount": "null", "collectCount": 12})", 0}})
        EXPECT_EQ(QOVATalentData(parseJson(c.json)).goodCount, c.goodCount) << c.json;
}

TEST_F(TalentRecordTest, ACachedCardLosesItsScoreAndPictures)
{
    const QOVATalentData talent(element("talents.json", "0"));
    // A written and reread card keeps its identity, counts and text, but score and both picture
    // lists come back empty.
    const QOVATalentData cached(talent.outputAsDictionary());
    EXPECT_EQ(cached.score, 0);
    EXPECT_TRUE(cached.imageNewArray.isEmpty());
    EXPECT_TRUE(cached.imageHotArray.isEmpty());
    EXPECT_EQ(cached.sort, talent.sort);
    EXPECT_EQ(cached.goodCount, talent.goodCount);
    EXPECT_EQ(cached.joinTime, talent.joinTime);
    EXPECT_EQ(cached.userNickname, talent.userNickname);
    EXPECT_EQ(cached.talentDescription, talent.talentDescription);
    EXPECT_EQ(cached.userQQ, talent.userQQ);
}

TEST_F(TalentRecordTest, KnowsTheSignedInUserByTheFullId)
{
    // The fixture card's id is 2^32 + 1; signing in as 1 shares its low 32 bits, so a match there
    // would show the id cut to 32 bits.
    setSignedInUserId(4294967297LL);
    EXPECT_TRUE(QOVATalentData(element("talents.json", "0")).isSelf);
    setSignedInUserId(1); // the same low 32 bits
    EXPECT_FALSE(QOVATalentData(element("talents.json", "0")).isSelf) << "ids are compared at 64 bits";

    setSignedInUserId(55);
    // The two-argument constructor takes the user id from the passed reply key, overriding the
    // object's own userId, and isSelf is judged on that key.
    const QOVATalentData keyed(parseJson(R"({"userId": 2})"), 55);
    EXPECT_EQ(keyed.userId, 55) << "the reply's key, not the object's id";
    EXPECT_TRUE(keyed.isSelf);
    EXPECT_FALSE(QOVATalentData(parseJson(R"({"userId": 55})"), 2).isSelf);
}

} // namespace
