// How lists sit in the cache files: index maps with gaps and their reading
// order, the refresh times of stamped and named lists, the 100-record cap,
// whole-file replacement, and the start-up content installed for core.

#include "core/CachedContentStore.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"
#include "core/StartupContentData.h"
#include "platform/views/color.h"
#include "storage/LocalCachedContentStore.h"
#include "storage/QOVALocalDataManager.h"
#include "tests/storage/storage_test_support.h"
#include "tests/support/record_ids.h"

#include <QDir>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace storagetest;
using M = QOVALocalDataManager;

// Outfit record with an optional publish time, which defaults to 0.
std::shared_ptr<QOVASuitData> outfit(qint64 suitId, int publishTime = 0)
{
    return std::make_shared<QOVASuitData>(QVariantMap{{"suitId", suitId}, {"publishTime", publishTime}});
}

QList<qint64> suitIds(const QList<std::shared_ptr<QOVASuitData>>& suits)
{
    return testsupport::idsOf(suits, &QOVASuitData::suitId);
}

// Reads the suit ids of a holder's items, in list order, for lists loaded back from the cache
// files.
QList<qint64> suitIds(const QOVAStyleDataSource& holder)
{
    QList<qint64> ids;
    for (const auto& item : holder.listArray())
        ids << std::dynamic_pointer_cast<QOVASuitData>(item)->suitId;
    return ids;
}

// Keys of a map-valued QVariant, which QVariantMap keeps sorted.
QStringList keysOf(const QVariant& map)
{
    return map.toMap().keys();
}

using ListFiles = StorageTest;

// The middle combination has an empty form, so it is not written. The file keeps positions "0" and
// "2" without renumbering, and loading closes the gap to two items.
TEST_F(ListFiles, AnItemWithAnEmptyFormLeavesAGapThatClosesOnLoad)
{
    const auto combinations = samples<QOVASuitTagCombination>("hot_suit_tags.combinations", 1);
    M::saveHotCombinationTagsToLocal(
        {combinations.first(), std::make_shared<QOVASuitTagCombination>(QVariantMap()), combinations.first()});
    EXPECT_EQ(keysOf(fileRoot("QOVAHotCombinationTagsDataSource")), (QStringList{"0", "2"}));
    EXPECT_EQ(M::loadHotCombinationTagsFromLocal().size(), 2);

    // In a holder, an item of another class than the file's is left out the same way.
    auto holder = holderOf(QList{outfit(1), outfit(3)}, 5);
    // The user ends up at position 1, between outfits 1 and 3. It is skipped as the wrong class,
    // so the stored keys are again "0" and "2".
    holder->mutableListArray().insert(1, std::make_shared<QOVAUserData>(QVariantMap{{"userId", 2}}));
    M::saveNewlyTilingSuitDataToLocal(*holder);
    EXPECT_EQ(keysOf(fileRoot("QOVANewlyTilingDataSource").toMap().value("suitList")), (QStringList{"0", "2"}));
    EXPECT_EQ(suitIds(*M::loadNewlyTilingSuitData()), (QList<qint64>{1, 3}));
}

// Keys are ordered as numbers, so "10" comes after "9" rather than after "1" as text order would
// put it.
TEST_F(ListFiles, PositionsAreReadInNumericOrderAndOtherValuesAreSkipped)
{
    writeFileBytes("QOVADressImpressHot", testsupport::readFixture("storage/outfits_out_of_order.plist"));
    const auto suits = M::loadDressImpressFromLocal();
    // "first" has no digits and counts as 0; the text under "3" is no outfit.
    EXPECT_EQ(suitIds(suits), (QList<qint64>{1, 2, 9, 10}));
    EXPECT_EQ(suits.at(3)->userId, 9007199254740993LL) << "64-bit ids stay exact";
    EXPECT_EQ(suits.at(3)->content, "第十");
    EXPECT_TRUE(suits.at(2)->isPrivate);
    // This file is kept, while a file that cannot be parsed at all is cleared.
    EXPECT_TRUE(fileExists("QOVADressImpressHot")) << "a file with unusable values inside is kept";
}

// A stamped list's save sets the holder's time to the clock's current time and writes only that
// time when the list is empty.
TEST_F(ListFiles, AnEmptyStampedListKeepsOnlyItsTime)
{
    QOVAStyleDataSource activities;
    activities.lastRefreshTime = 5;
    M::saveActivityDataToLocal(activities);
    EXPECT_EQ(activities.lastRefreshTime, clock->now()) << "the holder carries the time of the save";
    EXPECT_TRUE(sameForm(fileRoot("QOVAActivityDataSource"), QVariantMap{{"refreshTime", clock->now()}}));
    const auto loaded = M::loadActivityListDataFromLocal();
    EXPECT_TRUE(loaded->listArray().isEmpty());
    EXPECT_EQ(loaded->lastRefreshTime, 0) << "an empty activity list comes back without a time";

    QOVAStyleDataSource custom;
    custom.lastRefreshTime = 5;
    M::saveCustomSuitCacheToLocal(custom);
    EXPECT_EQ(custom.lastRefreshTime, 5) << "the custom list's holder is not stamped";
    // The clock moves 60 seconds so the stored time can be told apart from the time of loading.
    advance(60);
    const auto customLoaded = M::loadCustomSuitCacheFromLocal();
    EXPECT_TRUE(customLoaded->listArray().isEmpty());
    EXPECT_EQ(customLoaded->lastRefreshTime, clock->now() - 60) << "the custom list keeps the stored time";

    // A named list such as the weekly one writes the holder's own time, here 1772000000.5, rather
    // than stamping the current time.
    QOVAStyleDataSource weekly;
    weekly.lastRefreshTime = 1772000000.5;
    M::saveWeeklyRealSuitDataToLocal(weekly);
    EXPECT_TRUE(sameForm(fileRoot("QOVAWeeklyRealDataSource"), QVariantMap{{"refreshTime", 1772000000.5}}));
    const auto weeklyLoaded = M::loadWeeklyRealSuitData();
    EXPECT_EQ(weeklyLoaded->lastRefreshTime, 1772000000.5) << "a named list keeps its time also when empty";
    EXPECT_TRUE(weeklyLoaded->noMoreData) << "the empty list went through addArrayData";
}

// There are 150 notices with ascending created times. The file keeps positions 0 to 99, that is,
// the first hundred in the given order (ids 1000 to 1099), not the newest. Sessions are capped the
// same way.
TEST_F(ListFiles, NoticesAndConversationsKeepTheFirstHundred)
{
    QList<std::shared_ptr<QOVANotifyData>> notices;
    for (int i = 0; i < 150; ++i) {
        auto notice = std::make_shared<QOVANotifyData>();
        notice->noticeId = 1000 + i;
        notice->created = 1773000000 + i;
        notices << notice;
    }
    M::saveNotifyToLocal(notices);
    M::saveSessionToLocal(notices);
    for (const QString file : {"QOVANotifyDataSource", "QOVASessionDataSource"}) {
        SCOPED_TRACE(file.toStdString());
        const QStringList keys = keysOf(fileRoot(file));
        EXPECT_EQ(keys.size(), 100);
        EXPECT_TRUE(keys.contains("99"));
        EXPECT_FALSE(keys.contains("100"));
    }
    const auto loaded = M::loadNotifyDataFromLocal();
    ASSERT_EQ(loaded.size(), 100);
    EXPECT_EQ(loaded.first()->noticeId, 1000);
    EXPECT_EQ(loaded.last()->noticeId, 1099);
    EXPECT_EQ(M::loadSessionDataFromLocal().size(), 100);
}

// A hard link shares the file's data. Rewriting in place would change what the link shows, while
// writing a new file and renaming it over the name leaves the link on the old bytes.
TEST_F(ListFiles, ASaveReplacesTheFileInOneStep)
{
    M::saveDiscoveryToLocal({outfit(1)});
    // A second name for the old file: a save that rewrote the file in place
    // would change what it shows too.
    const QString link = documentsFile("old-discovery");
    ASSERT_EQ(
        ::link(documentsFile("QOVADiscoveryDataSource").toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    const QByteArray before = fileBytes("old-discovery");

    M::saveDiscoveryToLocal({outfit(2), outfit(3)});

    EXPECT_EQ(fileBytes("old-discovery"), before) << "the old file was not written over";
    EXPECT_EQ(suitIds(M::loadDiscoveryDataFromLocal()), (QList<qint64>{2, 3}));
    // The folder holds exactly these two names, so no temporary file is left behind.
    EXPECT_EQ(documentsEntries(), (QStringList{"QOVADiscoveryDataSource", "old-discovery"}))
        << "no temporary file left";
}

TEST_F(ListFiles, ASaveThatRunsOutOfSpaceLeavesTheOldList)
{
    M::saveDiscoveryToLocal({outfit(1)});
    const QByteArray before = fileBytes("QOVADiscoveryDataSource");
    QList<std::shared_ptr<QOVASuitData>> many;
    for (int i = 0; i < 200; ++i)
        many << outfit(i);
    {
        // For this scope, writing is limited to 100 bytes more than the one-outfit file, far less
        // than 200 outfits need. The save therefore fails part-way, and the old file must stay as
        // it was.
        const FileSizeLimit fullDisk(before.size() + 100);
        M::saveDiscoveryToLocal(many);
    }
    EXPECT_EQ(fileBytes("QOVADiscoveryDataSource"), before);
    EXPECT_EQ(suitIds(M::loadDiscoveryDataFromLocal()), (QList<qint64>{1}));
    EXPECT_EQ(documentsEntries(), QStringList{"QOVADiscoveryDataSource"}) << "no temporary file left";
}

// The stored time is read as a double whether it was written as an integer or, below, as decimal
// text.
TEST_F(ListFiles, AStoredTimeIsReadWhateverItsNumberKind)
{
    writeFileRoot("QOVAHotSuitTagsDataSource",
        QVariantMap{{"data", QVariantMap{{"0", QVariantMap{{"tag", "碎花"}}}}}, {"refreshTime", 1772000000}});
    double time = -1;
    EXPECT_EQ(M::loadHotSuitTagsDataFromLocalSetLastRefreshTime(&time).size(), 1);
    EXPECT_EQ(time, 1772000000.0) << "an integer time";
    // A null pointer for the time is accepted; the list is still returned.
    EXPECT_EQ(M::loadHotSuitTagsDataFromLocalSetLastRefreshTime(nullptr).size(), 1) << "the time may be left out";

    writeFileRoot("QOVANewlyTilingDataSource", QVariantMap{{"refreshTime", "1772000000.5"}});
    EXPECT_EQ(M::loadNewlyTilingSuitData()->lastRefreshTime, 1772000000.5) << "a time written as text";
}

TEST_F(ListFiles, AFileFromAnotherWriterWithAByteOrderMarkIsRead)
{
    M::saveDiscoveryToLocal({outfit(1), outfit(2)});
    // Adds the UTF-8 byte order mark, EF BB BF, in front of a valid file. The load skips it and
    // leaves the file in place.
    writeFileBytes("QOVADiscoveryDataSource", "\xef\xbb\xbf" + fileBytes("QOVADiscoveryDataSource"));
    EXPECT_EQ(suitIds(M::loadDiscoveryDataFromLocal()), (QList<qint64>{1, 2}));
    EXPECT_TRUE(fileExists("QOVADiscoveryDataSource")) << "kept";
}

TEST_F(ListFiles, WhatIsNoRegularFileOrTooLargeIsClearedLikeAnUnreadableFile)
{
    // Writes an unrelated cache file so the final listing can show that no other file was touched.
    M::saveTalentDataToLocal({});
    const QStringList others = documentsEntries();
    const QString name = "QOVADiscoveryDataSource";
    const QByteArray path = QFile::encodeName(documentsFile(name));

    // A FIFO: opened, it would wait for a writer forever.
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    // The load runs on its own thread so a load that blocks on the FIFO cannot hang the test
    // itself.
    auto loading = std::async(std::launch::async, [] { return M::loadDiscoveryDataFromLocal().size(); });
    // A load that blocks never ends: the wait is long enough for one that
    // does not, however busy the machine.
    if (loading.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        ADD_FAILURE() << "the load waits on the FIFO";
        ::close(::open(path.constData(), O_WRONLY | O_NONBLOCK)); // let it go
    }
    // The FIFO yields no items and is removed, as an unreadable file would be.
    EXPECT_EQ(loading.get(), 0);
    EXPECT_FALSE(fileExists(name));

    // An empty folder is removed; one holding a file is set aside whole.
    ASSERT_TRUE(QDir().mkdir(documentsFile(name)));
    EXPECT_TRUE(M::loadDiscoveryDataFromLocal().isEmpty());
    EXPECT_FALSE(fileExists(name));
    ASSERT_TRUE(QDir().mkdir(documentsFile(name)));
    writeFileBytes(name + "/inside", "kept");
    EXPECT_TRUE(M::loadDiscoveryDataFromLocal().isEmpty());
    EXPECT_FALSE(fileExists(name));
    // A folder that is not empty is renamed to the name plus ".unreadable", with its contents
    // intact.
    EXPECT_EQ(fileBytes(name + ".unreadable/inside"), "kept");

    // Larger than 32 MiB (a good list followed by white space): not read, and removed.
    M::saveDiscoveryToLocal({outfit(1)});
    const QByteArray document = fileBytes(name);
    // Pads with spaces to exactly 32 MiB plus one byte, so the file is a valid list but one byte
    // over the size limit.
    writeFileBytes(name, document + QByteArray(32 * 1024 * 1024 + 1 - document.size(), ' '));
    EXPECT_TRUE(M::loadDiscoveryDataFromLocal().isEmpty());
    EXPECT_FALSE(fileExists(name));

    // The expected listing is the earlier files plus the set-aside folder. The discovery file
    // itself is gone.
    QStringList expected = others;
    expected << name + ".unreadable";
    expected.sort();
    EXPECT_EQ(documentsEntries(), expected) << "no other file touched";
}

// Start-up content ------------------------------------------------------------------------------

class StartupContent : public StorageTest {
protected:
    // Installs the local cached-content store so cachedContentStore() returns it during the test.
    void SetUp() override
    {
        StorageTest::SetUp();
        installLocalCachedContentStore();
    }
    // Uninstalls the store before the base teardown, so no later test finds it still installed.
    void TearDown() override
    {
        setCachedContentStore(nullptr);
        StorageTest::TearDown();
    }

    // A solid-colour image of the given size. Round trips are checked by comparing its PNG data.
    static ui::Image picture(ui::Color color, double width, double height)
    {
        return ui::Image::fromColor(color, ui::Size{width, height});
    }
};

// The store created by installLocalCachedContentStore reads and writes the same cache files as the
// manager.
TEST_F(StartupContent, CoreLoadsAndSavesThroughTheCacheFiles)
{
    const auto store = cachedContentStore();
    ASSERT_TRUE(store);

    // Without files: usable empty values.
    EXPECT_TRUE(store->loadPlatformServiceInfoFromLocal()->promiseImage.isNull());
    EXPECT_TRUE(store->loadIconListCacheDictFromLocal()->listDict.isEmpty());
    EXPECT_TRUE(store->loadStartupImageArrayFromLocal().isEmpty());
    EXPECT_TRUE(store->loadSuitTagsDataFromLocal().isEmpty());
    double hotTime = -1;
    // With no file, the hot tags' time is set to 0 rather than left at -1.
    EXPECT_TRUE(store->loadHotSuitTagsDataFromLocal(&hotTime).isEmpty());
    EXPECT_EQ(hotTime, 0);

    PlatformServiceInfo service;
    service.promiseImageUrl = "promise.png";
    service.promiseImageWidth = 320;
    service.promiseImageHeight = 40.5;
    service.promiseImage = picture(ui::Color::green(), 16, 2);
    store->savePlatformServiceInfoToLocal(service);
    EXPECT_EQ(
        fileRoot("QOVAPlatformServiceInfoCache").toMap().value("promiseImageData").typeId(), QMetaType::QByteArray)
        << "the picture is kept as data";
    const auto service2 = store->loadPlatformServiceInfoFromLocal();
    EXPECT_EQ(service2->promiseImageUrl, "promise.png");
    // The height comes back as a float, and 40.5 is exact in a float.
    EXPECT_EQ(service2->promiseImageHeight, 40.5f);
    EXPECT_EQ(service2->promiseImage.pngData(), service.promiseImage.pngData()) << "the picture comes back whole";

    auto launch = std::make_shared<StartupImageInfo>();
    launch->imageUrl = "launch.jpg";
    launch->startTime = 1772000000;
    launch->endTime = 1775000000;
    launch->duration = 3;
    launch->image = picture(ui::Color::red(), 9, 16);
    store->saveStartupImageArrayInfoToLocal({launch});
    const auto launches = store->loadStartupImageArrayFromLocal();
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches.first()->imageUrl, "launch.jpg");
    EXPECT_TRUE(launches.first()->isAvailable()) << "the picture and its times are back, so it can show at once";

    // The icon map is keyed "1", but the image is looked up by its iconId 7, and its PNG bytes
    // come back as an image.
    IconListDataInfo icons(QVariantMap{{"1",
        QVariantMap{{"iconId", 7}, {"icon", "i.png"}, {"iconData", picture(ui::Color::blue(), 4, 4).pngData()}}}});
    store->saveIconListDataInfoToLocal(icons);
    EXPECT_FALSE(store->loadIconListCacheDictFromLocal()->getImageWithIconId(7).isNull());

    // Suit tags are saved through the manager and read through the store, so both use one file.
    M::saveSuitTagsDataToLocal(samples<QOVASuitTag>("suit_tags"));
    EXPECT_EQ(store->loadSuitTagsDataFromLocal().size(), 2);
}

} // namespace
