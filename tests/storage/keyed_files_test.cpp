// The keyed list files (one list per style, tag or group), the media file,
// the runway-show file, the tag-type look-ups, the diary insert and the
// filtering loaders.

#include "core/QOVAExpressData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"
#include "storage/QOVALocalDataManager.h"
#include "tests/storage/storage_test_support.h"

namespace {

using namespace storagetest;
using M = QOVALocalDataManager;

// Builds an outfit record that holds only its suit id. That is all the tests need, since they
// compare lists by id.
std::shared_ptr<QOVASuitData> outfit(qint64 suitId)
{
    return std::make_shared<QOVASuitData>(QVariantMap{{"suitId", suitId}});
}

// Builds a runway-show record from a media id and a brand avatar. The avatar's length decides
// whether the show counts as hot in the runway test below.
std::shared_ptr<QOVATStageData> show(int mediaId, const QString& avatar)
{
    return std::make_shared<QOVATStageData>(QVariantMap{{"mediaId", mediaId}, {"avatar", avatar}});
}

// Gives one id per item of the holder's list, in list order, read through the given accessor. An
// item whose dynamic type is not R gives -1, so an item of the wrong class shows in the comparison
// instead of silently dropping out.
template <class R>
QList<qint64> idsOf(const QOVAStyleDataSource& holder, qint64 (*id)(const R&))
{
    QList<qint64> ids;
    for (const auto& item : holder.listArray()) {
        const auto record = std::dynamic_pointer_cast<R>(item);
        ids << (record ? id(*record) : -1);
    }
    return ids;
}

// These are plain functions, not lambdas, because template deduction needs an actual function
// pointer to deduce R for idsOf.
qint64 suitIdOf(const QOVASuitData& suit)
{
    return suit.suitId;
}
qint64 mediaIdOf(const QOVATStageData& show)
{
    return show.mediaId;
}
qint64 userIdOf(const QOVAUserData& user)
{
    return user.userId;
}

using KeyedFiles = StorageTest;

// Style A is saved twice. The second save, with outfit 4 at time 300, replaces A's entry as a
// whole, and B keeps [3] at 200. The keys come back sorted because they are QVariantMap keys.
TEST_F(KeyedFiles, EachStyleKeepsItsOwnEntry)
{
    auto a = holderOf(QList{outfit(1), outfit(2)}, 100, "A");
    auto b = holderOf(QList{outfit(3)}, 200, "B");
    M::saveStyleDressImpressDataToLocal(*a);
    M::saveStyleDressImpressDataToLocal(*b);
    auto a2 = holderOf(QList{outfit(4)}, 300, "A");
    M::saveStyleDressImpressDataToLocal(*a2);

    const QVariantMap all = M::loadAllStyleDressImpressFromLocal();
    EXPECT_EQ(all.keys(), (QStringList{"A", "B"}));
    // The picked holder takes its name and category from the pick arguments. Here that is 5,
    // although the saved holder never set a category.
    const auto pickedA = M::getStyleDressImpressDataInDictData(all, "A", 5);
    EXPECT_EQ(idsOf(*pickedA, suitIdOf), QList<qint64>{4});
    EXPECT_EQ(pickedA->lastRefreshTime, 300);
    EXPECT_EQ(pickedA->styleName, "A");
    EXPECT_EQ(pickedA->categoryId, 5);
    const auto pickedB = M::getStyleDressImpressDataInDictData(all, "B", 5);
    EXPECT_EQ(idsOf(*pickedB, suitIdOf), QList<qint64>{3});
    EXPECT_EQ(pickedB->lastRefreshTime, 200);

    // A missing style still yields a holder, empty with time 0 but carrying the requested name, so
    // the result can be dereferenced directly.
    const auto none = M::getStyleDressImpressDataInDictData(all, "C", 5);
    EXPECT_TRUE(none->listArray().isEmpty());
    EXPECT_EQ(none->lastRefreshTime, 0);
    EXPECT_EQ(none->styleName, "C");
}

TEST_F(KeyedFiles, TheRunwayCategoryKeepsShowsInItsOwnList)
{
    // Category 1003 stores its shows under "mediaList" instead of an outfit list. The entry's key
    // set shows exactly which keys were written.
    auto runway = holderOf(QList{show(801, "http://a/1.jpg"), show(802, "http://a/2.jpg")}, 100, "秀场");
    runway->categoryId = 1003;
    M::saveStyleDressImpressDataToLocal(*runway);
    EXPECT_EQ(fileRoot("QOVAStyleDressImpressDataSource").toMap().value("秀场").toMap().keys(),
        (QStringList{"mediaList", "refreshTime"}));

    const QVariantMap all = M::loadAllStyleDressImpressFromLocal();
    const auto shows = M::getStyleDressImpressDataInDictData(all, "秀场", 1003);
    EXPECT_EQ(idsOf(*shows, mediaIdOf), (QList<qint64>{801, 802}));
    // Picking the same entry with category 5 looks for the outfit list, so it finds no items. The
    // entry's time of 100 is still read.
    const auto outfits = M::getStyleDressImpressDataInDictData(all, "秀场", 5);
    EXPECT_TRUE(outfits->listArray().isEmpty()) << "no outfit list in that entry";
    EXPECT_EQ(outfits->lastRefreshTime, 100) << "the entry's time still comes back";
}

// The men's style file follows the same rules. A holder with no style name adds nothing, while an
// empty string is a key of its own and sorts before "休闲".
TEST_F(KeyedFiles, AHolderWithoutANameAddsNoEntry)
{
    M::saveMenStyleDressImpressDataToLocal(*holderOf(QList{outfit(1)}, 1, "休闲"));
    M::saveMenStyleDressImpressDataToLocal(*holderOf(QList{outfit(2)}, 2)); // no style name
    EXPECT_EQ(M::loadAllMenStyleDressImpressFromLocal().keys(), QStringList{"休闲"});
    M::saveMenStyleDressImpressDataToLocal(*holderOf(QList{outfit(3)}, 3, ""));
    EXPECT_EQ(M::loadAllMenStyleDressImpressFromLocal().keys(), (QStringList{"", "休闲"})) << "an empty name is a key";
}

// Covers malformed entries. The text entry and the empty map both give no items and time 0.
// "noList" has a string where the list should be, so it gives no items, but its fractional time
// 42.5 is still read.
TEST_F(KeyedFiles, AnEntryThatIsNoDictionaryOrHasNoListPicksAsEmpty)
{
    const QVariantMap all{{"text", "not an entry"}, {"empty", QVariantMap()},
        {"noList", QVariantMap{{"refreshTime", 42.5}, {"suitList", "not a list"}}}};
    for (const QString style : {"text", "empty"}) {
        const auto holder = M::getMenStyleDressImpressDataInDictData(all, style);
        EXPECT_TRUE(holder->listArray().isEmpty());
        EXPECT_EQ(holder->lastRefreshTime, 0);
    }
    const auto holder = M::getMenStyleDressImpressDataInDictData(all, "noList");
    EXPECT_TRUE(holder->listArray().isEmpty());
    EXPECT_EQ(holder->lastRefreshTime, 42.5);
}

// The themes flag is saved inside each tag entry. The "格子" entry holds nothing but refreshTime 20
// and hasMedia false.
TEST_F(KeyedFiles, TagEntriesCarryWhetherTheTagHasThemes)
{
    M::saveTagDressImpressDataToLocal(*holderOf(QList{outfit(1)}, 10, "碎花"), true);
    M::saveTagDressImpressDataToLocal(*holderOf(QList<std::shared_ptr<QOVASuitData>>{}, 20, "格子"), false);
    EXPECT_TRUE(sameForm(fileRoot("QOVATagDressImpressDataSource").toMap().value("格子"),
        QVariantMap{{"refreshTime", 20}, {"hasMedia", false}}))
        << "an empty list is left out of its entry";

    const QVariantMap all = M::loadAllTagDressImpressFromLocal();
    // The out-parameter is written only when the tag has an entry. For "条纹" there is none, so the
    // true set beforehand survives.
    bool hasMedia = false;
    EXPECT_EQ(idsOf(*M::getTagDressImpressDataInDictData(all, "碎花", &hasMedia), suitIdOf), QList<qint64>{1});
    EXPECT_TRUE(hasMedia);
    M::getTagDressImpressDataInDictData(all, "格子", &hasMedia);
    EXPECT_FALSE(hasMedia);
    hasMedia = true;
    M::getTagDressImpressDataInDictData(all, "条纹", &hasMedia);
    EXPECT_TRUE(hasMedia) << "left as it was without an entry";
}

// A group entry is keyed by its category id written as decimal text, "7", not by its name. So
// picking with id 7 and a different name still finds it, and the holder takes the name given to
// the pick.
TEST_F(KeyedFiles, GroupsAreKeyedByTheirId)
{
    const auto users = samples<QOVAUserData>("users", 2);
    auto group = holderOf(users, 10, "国际大牌");
    group->categoryId = 7;
    M::saveGroupBrandDataToLocal(*group);
    EXPECT_EQ(M::loadAllGroupBrandDataFromLocal().keys(), QStringList{"7"});

    const auto picked = M::getGroupBrandDataInDictData(M::loadAllGroupBrandDataFromLocal(), "大牌", 7);
    EXPECT_EQ(idsOf(*picked, userIdOf), (QList<qint64>{users.at(0)->userId, users.at(1)->userId}));
    EXPECT_EQ(picked->styleName, "大牌");
    EXPECT_EQ(picked->categoryId, 7);
}

// The file stops in the middle of a key, so it cannot be parsed. The save does not fail: it starts
// a new file that holds only entry B.
TEST_F(KeyedFiles, ADamagedKeyedFileStartsAgainWithTheNewEntry)
{
    writeFileBytes("QOVAStyleDressImpressDataSource", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>A");
    M::saveStyleDressImpressDataToLocal(*holderOf(QList{outfit(1)}, 1, "B"));
    EXPECT_EQ(M::loadAllStyleDressImpressFromLocal().keys(), QStringList{"B"});
}

// The media file is keyed by the decimal media id. 9007199254740993 is 2^53 + 1, which a double
// cannot hold; a round trip through a double would turn it into its neighbour ...992, so the
// neighbour's miss shows the id stayed exact.
TEST_F(KeyedFiles, MediaAreKeptByTheirId)
{
    const auto theme = samples<QOVAMediaData>("theme_on_sale", 1).first();
    // The copy is built from the theme's dictionary form, so it differs from the theme only in its
    // id.
    auto big = std::make_shared<QOVAMediaData>(theme->outputAsDictionary());
    big->mediaId = 9007199254740993LL;
    M::saveMediaDataToLocal(*theme);
    M::saveMediaDataToLocal(*big);
    EXPECT_EQ(
        M::loadAllMediaDataDictFromLocal().keys(), (QStringList{QString::number(theme->mediaId), "9007199254740993"}));
    const auto loaded = M::loadCacheMediaDataWithMediaId(9007199254740993LL);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->mediaId, 9007199254740993LL);
    EXPECT_FALSE(M::loadCacheMediaDataWithMediaId(9007199254740992LL)) << "a neighbouring id is another theme";

    // Saving a whole dictionary replaces every stored medium with the given map.
    M::saveMediaDataToLocalWithAllCacheDict({{"5", theme->outputAsDictionary()}});
    EXPECT_EQ(M::loadAllMediaDataDictFromLocal().keys(), QStringList{"5"}) << "the whole file replaced";
}

// The hot list keeps only shows whose avatar has at least five characters. "abcd" (4) and "" are
// dropped; "abcde" and the URL stay, giving [2, 4]. The holder's time of 77 becomes the file's
// refreshTime.
TEST_F(KeyedFiles, TheHotRunwayListNeedsABrandAvatarOfFiveCharacters)
{
    auto shows = holderOf(QList{show(1, "abcd"), show(2, "abcde"), show(3, ""), show(4, "http://img/a.jpg")}, 77);
    // The second argument is the show of the day, stored under "today" next to the hot list.
    M::saveTStageToLocalWithHotArray(*shows, show(9, "today.jpg"));
    const QVariantMap all = M::loadAllTStageCacheFromLocal();
    QList<qint64> ids;
    for (const auto& hot : M::getTStageHotArrayFromAllTStageDict(all))
        ids << hot->mediaId;
    EXPECT_EQ(ids, (QList<qint64>{2, 4}));
    EXPECT_EQ(safeFloatForKey(all, "refreshTime"), 77);
    EXPECT_EQ(QOVATStageData(safeDictionaryForKey(all, "today").value_or(QVariantMap())).mediaId, 9);

    // An empty holder with no show of the day writes only refreshTime 0: no "hotList" key and no
    // "today" key.
    M::saveTStageToLocalWithHotArray(QOVAStyleDataSource(), nullptr);
    EXPECT_TRUE(sameForm(fileRoot("QOVATStageDataSource"), QVariantMap{{"refreshTime", 0}}));
    // A "hotList" value that is not a list gives an empty result.
    EXPECT_TRUE(M::getTStageHotArrayFromAllTStageDict({{"hotList", "no list"}}).isEmpty());
}

TEST_F(KeyedFiles, TagLookUpsFindTheFirstMatch)
{
    // Builds a tag type whose fixed tags are keyed "0", "1", and so on, with tagId = categoryId *
    // 10 + position.
    auto type = [](int categoryId, QStringList names) {
        QVariantMap fixed;
        for (int i = 0; i < names.size(); ++i)
            fixed.insert(QString::number(i), QVariantMap{{"name", names.at(i)}, {"tagId", categoryId * 10 + i}});
        return std::make_shared<QOVATagTypeData>(
            QVariantMap{{"categoryId", categoryId}, {"tags", QVariantMap{{"fixedTags", fixed}}}});
    };
    M::saveTagsTypeDataToLocal(
        {type(1, {"卫衣", "T恤"}), type(2, {"长裙", "短裙", "半身裙", "碎花"}), type(3, {"碎花"})});

    // "碎花" occurs in category 2 at position 3 and again in category 3. The search returns category
    // 2 and index 3, the first match in the saved order.
    int index = -1;
    const auto found = M::getTagsDataWithTagName("碎花", &index);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->categoryId, 2);
    EXPECT_EQ(index, 3);

    // A miss leaves the index untouched (42 stays 42). "t恤" does not match "T恤" because letter
    // case counts.
    index = 42;
    EXPECT_FALSE(M::getTagsDataWithTagName("t恤", &index)) << "names match exactly";
    EXPECT_EQ(index, 42);

    ASSERT_TRUE(M::getTagsDataWithCategoryId(3));
    EXPECT_EQ(M::getTagsDataWithCategoryId(3)->categoryId, 3);
    EXPECT_FALSE(M::getTagsDataWithCategoryId(4));

    // Clearing the tag-type cache makes both look-ups fail, even for names and ids that were
    // saved.
    M::cleanTagsTypeDataCache();
    EXPECT_FALSE(M::getTagsDataWithTagName("卫衣", &index));
    EXPECT_FALSE(M::getTagsDataWithCategoryId(1));
}

// An inserted diary entry becomes an outfit: feedId becomes suitId and created becomes createTime.
// feedFlags 3 has bit 0 set, so the entry is private.
TEST_F(KeyedFiles, ADiaryEntryGoesFirstAsAnOutfit)
{
    M::insertDiaryDataToLocal({{"feedId", 9007199254740993LL}, {"feedFlags", 3}, {"created", 1773000000}});
    auto diary = M::loadMyDiaryDataFromLocal();
    ASSERT_TRUE(diary);
    ASSERT_EQ(diary->size(), 1);
    EXPECT_EQ(diary->first()->suitId, 9007199254740993LL) << "the whole 64-bit id";
    EXPECT_TRUE(diary->first()->isPrivate);
    EXPECT_EQ(diary->first()->createTime, 1773000000);

    // The id is given as text "12" and is still read as a number. This newer entry goes to
    // position 0, ahead of the earlier one.
    M::insertDiaryDataToLocal({{"feedId", "12"}, {"feedFlags", 2}, {"created", 5}});
    diary = M::loadMyDiaryDataFromLocal();
    ASSERT_EQ(diary->size(), 2);
    EXPECT_EQ(diary->at(0)->suitId, 12);
    EXPECT_FALSE(diary->at(0)->isPrivate) << "only bit 0 marks a private diary";
    EXPECT_EQ(diary->at(1)->suitId, 9007199254740993LL);
}

// loadCategoryDataFromLocal drops category 1003, the runway category used above. The men's
// category loader keeps it.
TEST_F(KeyedFiles, CategoriesLeaveOutTheRunwayEntry)
{
    auto category = [](int id) {
        return std::make_shared<QOVACategoryData>(QVariantMap{{"categoryId", id}, {"type", 1}});
    };
    M::saveCategoryDataToLocal({category(1001), category(1003), category(1004)});
    QList<int> ids;
    for (const auto& c : M::loadCategoryDataFromLocal())
        ids << c->categoryId;
    EXPECT_EQ(ids, (QList<int>{1001, 1004}));
    M::saveMenCategoryArrayToLocal({category(1003)});
    EXPECT_EQ(M::loadMenCategoryArrayFromLocal().size(), 1) << "only the one loader filters";
}

// Loading body-fit tags yields nothing unless the file has both tags and a refresh time. Saving an
// empty list writes the time but no tags, and a hand-written file with tags but no time is
// refused. A real save stamps the clock's current time.
TEST_F(KeyedFiles, BodyFitTagsNeedTagsAndATime)
{
    M::saveBodyfitTagsDataToLocal({});
    EXPECT_TRUE(fileRoot("QOVABodyFitDataSource").toMap().contains("refreshTime"));
    EXPECT_FALSE(M::loadBodyfitTagsDataFromLocal()) << "no tags";

    writeFileRoot("QOVABodyFitDataSource", QVariantMap{{"data", QVariantMap{{"0", QVariantMap{{"tag", "梨形"}}}}}});
    EXPECT_FALSE(M::loadBodyfitTagsDataFromLocal()) << "no time";

    M::saveBodyfitTagsDataToLocal(samples<QOVABodyFitTag>("hot_suit_tags.body_fit"));
    const auto tags = M::loadBodyfitTagsDataFromLocal();
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->data.size(), 2);
    EXPECT_EQ(tags->refreshTime, clock->now());
}

} // namespace
