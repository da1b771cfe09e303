// Broadcast categories with their sweep and post lists, notice read marks,
// search words, the shake lottery's age, offline outfits, and the versioned
// wipe.

#include "core/QOVAChatData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"
#include "platform/base/user_defaults.h"
#include "storage/QOVALocalDataManager.h"
#include "tests/storage/storage_test_support.h"

#include <QFileInfo>

#include <cmath>

#include <limits>

namespace {

using namespace storagetest;
using M = QOVALocalDataManager;

std::shared_ptr<QOVABroadcastCategoryData> category(qint64 id, const QString& name)
{
    // A category record built from its dictionary form; its id names the
    // QOVABroadcastDatasource<id> file that holds its posts.
    return std::make_shared<QOVABroadcastCategoryData>(QVariantMap{{"categoryId", id}, {"name", name}});
}

std::shared_ptr<QOVABroadcastData> post()
{
    // The first recorded post; its content does not matter here, only that a file gets written.
    return samples<QOVABroadcastData>("broadcasts", 1).first();
}

std::shared_ptr<QOVANotifyData> notice(qint64 id, int created, bool read = false)
{
    // Only the id, creation time and read mark are set; userReadNotify matches on the first two.
    auto n = std::make_shared<QOVANotifyData>();
    n->noticeId = id;
    n->created = created;
    n->isRead = read;
    return n;
}

using SpecialCaches = StorageTest;

TEST_F(SpecialCaches, SavingCategoriesSweepsThePostsOfVanishedOnes)
{
    // One post file for each of the category ids 0, 7 and 12, plus the category file and an
    // unrelated file, so the test can show that the sweep leaves non-post files alone.
    for (const qint64 id : {0, 7, 12})
        M::saveBroadcastListToLocal({post()}, id);
    writeFileRoot("QOVABroadcastDatasourceCategoryArray", QVariantMap());
    writeFileRoot("QOVAOtherCache", QVariantMap()); // not a broadcast file
    ASSERT_EQ(documentsEntries(),
        (QStringList{"QOVABroadcastDatasource0", "QOVABroadcastDatasource12", "QOVABroadcastDatasource7",
            "QOVABroadcastDatasourceCategoryArray", "QOVAOtherCache"}));

    // Categories 0 and 12 remain, so only the posts of category 7 are removed; the unrelated file
    // and the category file stay.
    M::saveBroadcastCategoryListToLocal({category(0, "全部"), category(12, "上新")});

    EXPECT_EQ(documentsEntries(),
        (QStringList{"QOVABroadcastDatasource0", "QOVABroadcastDatasource12", "QOVABroadcastDatasourceCategoryArray",
            "QOVAOtherCache"}));
    EXPECT_EQ(M::loadBroadcastListFromLocalCategoryId(12).data.size(), 1);
    EXPECT_TRUE(M::loadBroadcastListFromLocalCategoryId(7).data.isEmpty());
}

TEST_F(SpecialCaches, SavingCategoriesWithoutTheAllCategoryKeepsTheCategoryFile)
{
    M::saveBroadcastListToLocal({post()}, 0);
    M::saveBroadcastListToLocal({post()}, 12);
    // Category 0 is not listed, so its post file is swept like any other; only the listed ids keep
    // theirs.
    M::saveBroadcastCategoryListToLocal({category(12, "上新")});
    EXPECT_EQ(documentsEntries(), (QStringList{"QOVABroadcastDatasource12", "QOVABroadcastDatasourceCategoryArray"}));
    const auto categories = M::loadBroadcastCategoryListFromLocal();
    ASSERT_EQ(categories.data.size(), 1);
    EXPECT_EQ(categories.data.at(0)->categoryId, 12);
}

TEST_F(SpecialCaches, CategoriesWithLargeIdsKeepTheirPosts)
{
    // This is 2^53 + 1, which as a double rounds to 2^53, the value of big - 1; the sweep has to
    // compare ids as integers to keep the right file and drop the other.
    const qint64 big = 9007199254740993LL;
    M::saveBroadcastListToLocal({post()}, big);
    M::saveBroadcastListToLocal({post()}, big - 1);
    M::saveBroadcastCategoryListToLocal({category(0, "全部"), category(big, "大")});
    EXPECT_TRUE(fileExists("QOVABroadcastDatasource9007199254740993"));
    EXPECT_FALSE(fileExists("QOVABroadcastDatasource9007199254740992"));
    const auto categories = M::loadBroadcastCategoryListFromLocal();
    ASSERT_EQ(categories.data.size(), 2);
    EXPECT_EQ(categories.data.at(1)->categoryId, big);
}

TEST_F(SpecialCaches, ACategoryListThatCouldNotBeWrittenSweepsNothing)
{
    M::saveBroadcastListToLocal({post()}, 7);
    QList<std::shared_ptr<QOVABroadcastCategoryData>> categories{category(0, "全部")};
    for (int i = 0; i < 100; ++i)
        categories << category(1000 + i, "类目" + QString::number(i));
    {
        // 512 bytes is too little for 101 categories, so the write fails. The limit ends with the
        // block, before the check, which shows that no category file was left and no sweep
        // happened.
        const FileSizeLimit fullDisk(512);
        M::saveBroadcastCategoryListToLocal(categories);
    }
    EXPECT_EQ(documentsEntries(), QStringList{"QOVABroadcastDatasource7"});
}

TEST_F(SpecialCaches, BroadcastTimesComeBackAsStored)
{
    // A time 100 s past a multiple of 128 s: read as a single-precision
    // number it would come back 28 s late.
    const double stored = std::floor(clock->now() / 128) * 128 + 100.5;
    // Both saves stamp this time, and both loads must give it back exactly; with a clock at 1000 s
    // the stored value is 896 + 100.5 = 996.5.
    clock->setNow(stored);
    M::saveBroadcastCategoryListToLocal({category(0, "全部")});
    M::saveBroadcastListToLocal({post()}, 0);
    EXPECT_EQ(M::loadBroadcastCategoryListFromLocal().refreshTime, stored);
    EXPECT_EQ(M::loadBroadcastListFromLocalCategoryId(0).refreshTime, stored);
}

TEST_F(SpecialCaches, TheBareBroadcastFileHasItsOwnRemove)
{
    // A post file with no id in its name; cleanBroadcastListCache removes it while the file for
    // category 5 stays.
    writeFileRoot("QOVABroadcastDatasource", QVariantMap{{"x", 1}});
    M::saveBroadcastListToLocal({post()}, 5);
    M::cleanBroadcastListCache();
    EXPECT_EQ(documentsEntries(), QStringList{"QOVABroadcastDatasource5"});
}

TEST_F(SpecialCaches, ReadMarksChangeOnlyTheMatchingNotice)
{
    // Two notices share id 2 and differ in creation time, so a match has to use both.
    M::saveNotifyToLocal({notice(1, 100), notice(2, 200), notice(2, 300)});
    const QByteArray before = fileBytes("QOVANotifyDataSource");

    M::userReadNotify(2, 999);
    EXPECT_EQ(fileBytes("QOVANotifyDataSource"), before) << "the id matches, the time does not: nothing written";

    // Only the third notice, id 2 created at 300, gets marked.
    M::userReadNotify(2, 300);
    auto notices = M::loadNotifyDataFromLocal();
    ASSERT_EQ(notices.size(), 3);
    EXPECT_FALSE(notices.at(0)->isRead);
    EXPECT_FALSE(notices.at(1)->isRead);
    EXPECT_TRUE(notices.at(2)->isRead);

    M::userReadAllNotify();
    notices = M::loadNotifyDataFromLocal();
    for (const auto& n : notices)
        EXPECT_TRUE(n->isRead);
}

TEST_F(SpecialCaches, ReadingAllWithoutNoticesWritesAnEmptyFile)
{
    // With no notices, reading all still writes the file, as an empty dictionary; a single read
    // mark afterwards finds nothing to change.
    M::userReadAllNotify();
    ASSERT_TRUE(fileExists("QOVANotifyDataSource"));
    EXPECT_EQ(fileRoot("QOVANotifyDataSource"), QVariant(QVariantMap()));
    M::userReadNotify(1, 1);
    EXPECT_TRUE(M::loadNotifyDataFromLocal().isEmpty());
}

TEST_F(SpecialCaches, SearchWordsSkipEmptyOnes)
{
    // The empty word is dropped, but the others keep their original indices as keys ("0" and "2"),
    // and the empty suit list writes no key.
    M::saveSearchHistoryWithSuitHistory({}, {"a", "", "b"}, {"小明"});
    EXPECT_TRUE(sameForm(fileRoot("QOVASearchHistoryCache"),
        QVariantMap{{"goods", QVariantMap{{"0", "a"}, {"2", "b"}}}, {"user", QVariantMap{{"0", "小明"}}}}))
        << "no empty word, no empty list";

    QStringList suit{"old"}, goods, user;
    // Loading replaces what the lists held: suit starts as {"old"} and comes back empty.
    M::loadSearchHistoryWithSuitHistory(suit, goods, user);
    EXPECT_EQ(suit, QStringList{});
    EXPECT_EQ(goods, (QStringList{"a", "b"}));
    EXPECT_EQ(user, QStringList{"小明"});

    // Numbers read as their text; "null" and other values are skipped.
    writeFileRoot("QOVASearchHistoryCache",
        QVariantMap{{"suit", QVariantMap{{"0", 42}, {"1", "NULL"}, {"2", QVariantMap()}, {"10", "裙"}}},
            {"goods", "not a map"}});
    // A goods entry that is no dictionary reads as no words, and the missing user entry reads as
    // an empty list.
    M::loadSearchHistoryWithSuitHistory(suit, goods, user);
    EXPECT_EQ(suit, (QStringList{"42", "裙"}));
    EXPECT_EQ(goods, QStringList{});
    EXPECT_EQ(user, QStringList{});
}

TEST_F(SpecialCaches, TheShakeStateLastsAnHour)
{
    // The recorded shake state stored under key "0" of the fixture.
    const ShakeShakeData shake(QJsonDocument::fromJson(testsupport::readFixture("records/shake.written.json"))
                                   .toVariant()
                                   .toMap()
                                   .value("0")
                                   .toMap());
    M::saveShakeShakeDataToLocal(shake);
    EXPECT_EQ(fileRoot("ShakeShakeDataCache").toMap().value("refreshTime").toDouble(), clock->now());

    // Loads follow at 3599 s, 3600 s and 3601 s after the save: the state holds up to and
    // including one hour and is gone one second later.
    advance(3599);
    ASSERT_TRUE(M::loadShakeShakeData());
    EXPECT_EQ(M::loadShakeShakeData()->count, shake.count);
    advance(1);
    EXPECT_TRUE(M::loadShakeShakeData()) << "exactly an hour still counts";
    advance(1);
    EXPECT_FALSE(M::loadShakeShakeData());

    M::saveShakeShakeDataToLocal(shake);
    EXPECT_TRUE(M::loadShakeShakeData()) << "a new save starts a new hour";

    QVariantMap untimed = shake.outputToDictionary();
    writeFileRoot("ShakeShakeDataCache", untimed);
    EXPECT_FALSE(M::loadShakeShakeData()) << "a state without a time is old";

    // A time that is no number or lies ahead says nothing of the age: old.
    for (const double savedAt : {std::numeric_limits<double>::quiet_NaN(), clock->now() + 60,
                                 std::numeric_limits<double>::infinity()}) {
        // NaN, a time 60 s ahead and infinity each make the stored state count as old.
        QVariantMap timed = shake.outputToDictionary();
        timed.insert("refreshTime", savedAt);
        writeFileRoot("ShakeShakeDataCache", timed);
        EXPECT_FALSE(M::loadShakeShakeData()) << savedAt;
    }
}

TEST_F(SpecialCaches, OfflineOutfitsComeBackNewestFirstByCategory)
{
    auto suit = [](qint64 id, int publishTime) {
        return std::make_shared<QOVASuitData>(QVariantMap{{"suitId", id}, {"publishTime", publishTime}});
    };
    // The empty category "空" is not written to the file.
    M::saveOfflineListDataToLocal({{"上衣", {suit(1, 5), suit(2, 9), suit(3, 7)}}, {"裙子", {suit(4, 1)}}, {"空", {}}});
    EXPECT_EQ(fileRoot("QOVAOfflineListDataSource").toMap().keys(), (QStringList{"上衣", "裙子"}));

    const M::OfflineLists lists = M::loadOfflineListDataFromLocal();
    ASSERT_EQ(lists.keys(), (QStringList{"上衣", "裙子"}));
    QList<int> times;
    for (const auto& s : lists.value("上衣"))
        times << s->publishTime;
    // Loaded lists are ordered by publishTime, newest first: saved as 5, 9, 7, they come back as
    // 9, 7, 5.
    EXPECT_EQ(times, (QList<int>{9, 7, 5}));

    // Neither entry holds outfit records, so the load gives no categories at all.
    writeFileRoot("QOVAOfflineListDataSource", QVariantMap{{"a", "not a list"}, {"b", QVariantMap{{"0", 1}}}});
    EXPECT_TRUE(M::loadOfflineListDataFromLocal().isEmpty());
}

TEST_F(SpecialCaches, TheVersionedWipeDropsTheTagTypesOnce)
{
    // Without the mark, the next check wipes as if it had never run before.
    base::UserDefaults::standard().removeObjectForKey("checkCacheV6_0");
    const auto types = samples<QOVATagTypeData>("tag_types");
    M::saveTagsTypeDataToLocal(types);
    M::saveSuitTagsDataToLocal(samples<QOVASuitTag>("suit_tags"));

    // The wipe drops the tag-type file but leaves the suit-tag file.
    M::checkUpdateCleanCache();
    EXPECT_FALSE(fileExists("QOVATagsTypeDataSource"));
    EXPECT_TRUE(fileExists("QOVASuitTagsDataSource")) << "only the tag types go";
    // A second defaults object reading the same file sees the mark, so it was written out and not
    // only kept in memory.
    base::UserDefaults stored(base::UserDefaults::standard().filePath());
    EXPECT_TRUE(stored.boolForKey("checkCacheV6_0")) << "the mark is on disk at once";

    M::saveTagsTypeDataToLocal(types);
    // With the mark set, a second check wipes nothing and the saved tag types load back in full.
    M::checkUpdateCleanCache();
    EXPECT_EQ(M::loadTagsTypeDataFromLocal().size(), types.size()) << "the next launch keeps them";
}

} // namespace
