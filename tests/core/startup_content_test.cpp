// The start-up content kept across launches: service-promise pictures, corner
// icons and launch pictures; their downloads (through the shared downloader on
// a scripted transport), the cache forms with their pictures, and when each
// group is written to its cache. Also the global state's launch pictures and
// outfit tag lists.

#include "core/CachedContentStore.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVATagData.h"
#include "core/StartupContentData.h"
#include "platform/base/plist.h"
#include "platform/net/image_downloader.h"
#include "platform/net/scripted_transport.h"
#include "platform/views/color.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using namespace recordfixtures;

// Gives the PNG bytes of a solid green picture. The responder serves 4 by 3 and 40 by 30 pictures,
// so a test can tell which download landed by its width.
QByteArray png(int width, int height)
{
    return ui::Image::fromColor(ui::Color::green(), ui::Size{double(width), double(height)}).pngData();
}

// A dictionary as a property-list cache file would give it back.
QVariantMap throughPlist(const QVariantMap& dict)
{
    // Goes through property-list XML and back, so values come back as a real cache file would
    // return them. A failed parse gives an empty map.
    const std::optional<QVariant> parsed = base::plist::parse(base::plist::toXml(dict));
    return parsed ? parsed->toMap() : QVariantMap();
}

// Keeps what is saved, in the form of the cache files.
class MemoryStore : public CachedContentStore {
public:
    // Each load builds a new record from the last saved form, so tests read exactly what was
    // written.
    std::shared_ptr<PlatformServiceInfo> loadPlatformServiceInfoFromLocal() override
    {
        return std::make_shared<PlatformServiceInfo>(service);
    }
    void savePlatformServiceInfoToLocal(const PlatformServiceInfo& info) override
    {
        // Tests assert on these counters to see when, and how often, each group is written to its
        // cache.
        ++serviceSaves;
        service = throughPlist(info.outputAsDictionary());
    }
    QList<std::shared_ptr<StartupImageInfo>> loadStartupImageArrayFromLocal() override
    {
        QList<std::shared_ptr<StartupImageInfo>> out;
        // The launch entries are read in the order sortedKeysAscendingArray gives. They are built
        // with StartupImageInfo::CacheForm, the form the store itself saved.
        for (const QString& key : sortedKeysAscendingArray(launch))
            out.append(std::make_shared<StartupImageInfo>(launch.value(key).toMap(), StartupImageInfo::CacheForm));
        return out;
    }
    void saveStartupImageArrayInfoToLocal(const QList<std::shared_ptr<StartupImageInfo>>& images) override
    {
        ++launchSaves;
        QVariantMap out;
        // Each image's position is its key, so the saved map holds the keys "0" to "n-1".
        for (int i = 0; i < images.size(); ++i)
            out.insert(QString::number(i), images.at(i)->outputAsDictionary());
        launch = throughPlist(out);
    }
    std::shared_ptr<IconListDataInfo> loadIconListCacheDictFromLocal() override
    {
        return std::make_shared<IconListDataInfo>(icons);
    }
    void saveIconListDataInfoToLocal(const IconListDataInfo& list) override
    {
        ++iconSaves;
        icons = throughPlist(list.outputAsDictionary());
    }
    // The tag lists are handed back as they are, with no property-list trip.
    QList<std::shared_ptr<QOVASuitTag>> loadSuitTagsDataFromLocal() override { return suitTags; }
    QList<std::shared_ptr<QOVASuitTag>> loadHotSuitTagsDataFromLocal(double* lastRefreshTime) override
    {
        // The refresh time is only written when the caller asks for it.
        if (lastRefreshTime)
            *lastRefreshTime = 1773000000;
        return hotTags;
    }

    // The saved forms stay public so tests can read, change or clear them.
    QVariantMap service, launch, icons;
    int serviceSaves = 0, launchSaves = 0, iconSaves = 0;
    QList<std::shared_ptr<QOVASuitTag>> suitTags, hotTags;
};

// Pictures answered from a script: every address ending in ".png" is a
// picture of 4 x 3 pixels, "...broken.png" a 404.
class StartupContentTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // "broken.png" is checked before "large.png", and any other path gets a 4 by 3 picture.
        // This is why a test can count requests and tell the pictures apart.
        transport->setResponder([](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
            const QString path = request.url.path();
            if (path.endsWith(QLatin1String("broken.png")))
                return net::ScriptedTransport::Reply::withBody("missing", 404);
            if (path.endsWith(QLatin1String("large.png")))
                return net::ScriptedTransport::Reply::withBody(png(40, 30), 200, "image/png");
            return net::ScriptedTransport::Reply::withBody(png(4, 3), 200, "image/png");
        });
        // The downloader gets its own folder, and its disk is cleared first, so no picture from an
        // earlier run is served without a request.
        net::ImageDownloader::Options options;
        options.folder = QStringLiteral("StartupContentTest");
        downloader = std::make_shared<net::ImageDownloader>(transport, options);
        downloader->clearDisk();
        // Records that download through the shared downloader now use this one and its scripted
        // transport. Their saves go to the memory store.
        net::ImageDownloader::setShared(downloader);
        setCachedContentStore(store);
    }
    void TearDown() override
    {
        // The store is unhooked, the disk cleared and the shared downloader removed before the
        // main loop's own tear-down.
        setCachedContentStore(nullptr);
        downloader->clearDisk();
        net::ImageDownloader::setShared(nullptr);
        MainLoopTest::TearDown();
    }

    // The number of requests the transport has seen. Tests use it to prove a picture came from
    // memory or a cache form rather than from a new download.
    int requests() const { return transport->requestCount(); }

    // The transport is created as a member, before SetUp runs, so SetUp can give it its responder.
    std::shared_ptr<net::ScriptedTransport> transport = std::make_shared<net::ScriptedTransport>();
    std::shared_ptr<net::ImageDownloader> downloader;
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
};

const char* const kPromise = R"({"promiseImage": "http://img.example.test/promise.png", "promiseLink": "qova://help",
    "promiseImageWidth": 320, "promiseImageHeight": "40.5",
    "futurePromiseImage": "http://img.example.test/future.png", "futurePromiseLink": "qova://help/future",
    "futurePromiseWidth": 300, "futurePromiseHeight": 30})";

TEST_F(StartupContentTest, PromisePicturesAreSavedOnceBothHaveArrived)
{
    PlatformServiceInfo info;
    info.updateWithDict(parseJson(kPromise));
    // Both downloads start inside updateWithDict, and nothing is saved while either one is on its
    // way.
    EXPECT_TRUE(info.promiseImageLoading);
    EXPECT_TRUE(info.futurePromiseImageLoading);
    EXPECT_EQ(store->serviceSaves, 0) << "not while a picture is on its way";
    runUntilIdle();
    EXPECT_EQ(requests(), 2);
    EXPECT_FALSE(info.promiseImageLoading);
    EXPECT_EQ(info.promiseImage.pixelWidth(), 4);
    EXPECT_EQ(info.futurePromiseImage.pixelWidth(), 4);
    EXPECT_EQ(store->serviceSaves, 1);
    EXPECT_FLOAT_EQ(info.promiseImageHeight, 40.5f);

    // The same values again: nothing downloaded, nothing written.
    info.updateWithDict(parseJson(kPromise));
    runUntilIdle();
    EXPECT_EQ(requests(), 2);
    EXPECT_EQ(store->serviceSaves, 1);

    // Read back from the cache: every field and both pictures, no download.
    const PlatformServiceInfo cached(store->service);
    EXPECT_EQ(cached.futurePromiseImageUrl, "http://img.example.test/future.png");
    EXPECT_EQ(cached.futurePromiseLink, "qova://help/future");
    EXPECT_FLOAT_EQ(cached.futurePromiseImageWidth, 300);
    EXPECT_FLOAT_EQ(cached.futurePromiseImageHeight, 30);
    EXPECT_EQ(cached.promiseLink, "qova://help");
    EXPECT_EQ(cached.futurePromiseImage.pixelWidth(), 4);
    EXPECT_EQ(cached.promiseImage.pixelHeight(), 3);
    runUntilIdle();
    EXPECT_EQ(requests(), 2);
    EXPECT_TRUE(sameJson(cached.outputAsDictionary(), info.outputAsDictionary()));

    // An empty promise picture drops the picture, and the cache is written at once.
    QVariantMap withoutPromise = parseJson(kPromise);
    // With the promise URL empty and no download pending, the save happens during updateWithDict
    // itself. The save is also without "promiseImageData".
    withoutPromise.insert("promiseImage", "");
    info.updateWithDict(withoutPromise);
    EXPECT_TRUE(info.promiseImage.isNull());
    EXPECT_FALSE(info.futurePromiseImage.isNull()) << "an unchanged text keeps its picture";
    EXPECT_EQ(store->serviceSaves, 2);
    EXPECT_FALSE(store->service.contains("promiseImageData"));
    runUntilIdle();
    EXPECT_EQ(requests(), 2);

    // Built from an empty dictionary, and with the store's service form still empty in this test,
    // the URL stays null.
    EXPECT_TRUE(PlatformServiceInfo(QVariantMap()).promiseImageUrl.isNull()) << "an empty record without a cache";
}

TEST_F(StartupContentTest, AFailedPromisePictureIsAskedForAgainByTheNextReply)
{
    QVariantMap reply = parseJson(kPromise);
    reply.insert("promiseImage", "http://img.example.test/broken.png");
    PlatformServiceInfo info;
    // The promise picture gets a 404 while the future picture arrives. A single save follows once
    // neither is still on its way.
    info.updateWithDict(reply);
    runUntilIdle();
    EXPECT_TRUE(info.promiseImage.isNull());
    EXPECT_FALSE(info.promiseImageLoading);
    EXPECT_FALSE(info.futurePromiseImage.isNull());
    EXPECT_EQ(store->serviceSaves, 1) << "written once no picture is on its way, whichever ended last";

    // The same reply again leads to one more request, for the picture that failed (3 in all).
    info.updateWithDict(reply);
    runUntilIdle();
    EXPECT_EQ(requests(), 3) << "the missing picture only";
}

TEST_F(StartupContentTest, APictureThatArrivesAfterItsTextChangedIsNotKept)
{
    // Answers come in either order; the picture kept is the one of the text held.
    for (const int first : {0, 1}) {
        SCOPED_TRACE(first);
        // Memory and disk are cleared on each pass, so the second pass downloads again instead of
        // reusing the first pass's pictures.
        downloader->clearMemory();
        downloader->clearDisk();
        // Holding keeps both requests unanswered, so the two passes can release them in the two
        // orders.
        transport->setHolding(true);
        PlatformServiceInfo info;
        info.updateWithDict(parseJson(R"({"promiseImage": "http://img.example.test/old.png"})"));
        info.updateWithDict(parseJson(R"({"promiseImage": "http://img.example.test/new-large.png"})"));
        ASSERT_EQ(transport->heldCount(), 2);
        transport->release(first);
        transport->release(0);
        transport->setHolding(false);
        runUntilIdle();
        EXPECT_EQ(info.promiseImageUrl, "http://img.example.test/new-large.png");
        // A width of 40 identifies the "new-large" picture; the old one would be 4 wide.
        EXPECT_EQ(info.promiseImage.pixelWidth(), 40) << "the old picture does not replace the new one";
        EXPECT_FALSE(info.promiseImageLoading);
    }
}

// Two promise pictures plus one launch picture make three held requests.
TEST_F(StartupContentTest, ARecordGoneBeforeItsPictureIsNotTouched)
{
    transport->setHolding(true);
    auto info = std::make_shared<PlatformServiceInfo>();
    info->updateWithDict(parseJson(kPromise));
    auto launch = std::make_unique<StartupImageInfo>(parseJson(R"({"image": "http://img.example.test/launch.png"})"));
    ASSERT_EQ(transport->heldCount(), 3);
    // Both records are destroyed before their replies arrive. The replies must then neither reach
    // them nor cause a save.
    info.reset();
    launch.reset();
    transport->releaseAll();
    runUntilIdle();
    EXPECT_EQ(store->serviceSaves, 0);
}

TEST_F(StartupContentTest, IconsWithAnIdAndAnAddressAreKeptAndCached)
{
    IconListDataInfo icons;
    // The icon under "0" has id 0, the one under "1" has an empty address, and the one under "4"
    // is no dictionary, so all three are dropped. The id under "2" is given as text and is too
    // large for a double to hold exactly.
    icons.updateWithDict(parseJson(R"({
        "2": {"iconId": "9007199254740993", "icon": "http://img.example.test/icon/hot.png"},
        "0": {"iconId": 0, "icon": "http://img.example.test/icon/none.png"},
        "1": {"iconId": 5, "icon": ""},
        "3": {"iconId": 7, "icon": "http://img.example.test/icon/new.png"},
        "4": "not an icon"})"));
    // The icons are kept keyed by the id as text. Map order is text order, so "7" comes before
    // "9007199254740993".
    EXPECT_EQ(icons.listDict.keys(), QStringList({"7", "9007199254740993"}));
    EXPECT_EQ(store->iconSaves, 0);
    runUntilIdle();
    EXPECT_EQ(requests(), 2) << "only kept icons are downloaded";
    EXPECT_EQ(store->iconSaves, 1) << "written once, after the last download";
    EXPECT_EQ(icons.getImageWithIconId(7).pixelWidth(), 4);
    EXPECT_TRUE(icons.getImageWithIconId(5).isNull());

    // The cache form numbers the icons from "1" in ascending order of their ids.
    EXPECT_EQ(store->icons.keys(), QStringList({"1", "2"})) << "keyed from 1 in ascending order of the ids";
    const IconListDataInfo cached(store->icons);
    runUntilIdle();
    EXPECT_EQ(requests(), 2) << "cached icons bring their pictures";
    EXPECT_EQ(cached.listDict.keys(), icons.listDict.keys());
    EXPECT_EQ(cached.listDict.value("9007199254740993")->iconUrl, "http://img.example.test/icon/hot.png");
    EXPECT_EQ(cached.getImageWithIconId(9007199254740993LL).pixelHeight(), 3);
    EXPECT_EQ(store->iconSaves, 1) << "reading the cache writes nothing";

    // A cached icon whose bytes are no picture is fetched again.
    QVariantMap damaged = store->icons;
    QVariantMap first = damaged.value("1").toMap();
    first.insert("iconData", QByteArray("not a picture"));
    damaged.insert("1", first);
    const IconListDataInfo repaired(damaged);
    EXPECT_TRUE(repaired.listDict.value("7")->isImageDownloading);
    runUntilIdle();
    EXPECT_EQ(repaired.getImageWithIconId(7).pixelWidth(), 4);
    EXPECT_EQ(store->iconSaves, 2) << "written once the picture is there";
}

TEST_F(StartupContentTest, LaunchPicturesAreAvailableWithinTheirTimes)
{
    const qint64 now = qint64(clock->now());
    struct Case {
        int startOffset, endOffset, duration;
        bool picture;
        bool available;
    };
    // Offsets are seconds from the test clock's now. The table shows both ends of the time window
    // count as inside, a duration of 1 fails where 3 passes, and without a picture nothing is
    // available.
    const Case cases[] = {
        {-10, 10, 3, true, true},
        {-10, 0, 3, true, true},  // now is the end time
        {0, 10, 3, true, true},   // now is the start time
        {-10, 10, 1, true, false}, // shown for a second only
        {1, 10, 3, true, false},  // not started
        {-10, -1, 3, true, false}, // over
        {-10, 10, 3, false, false},
    };
    for (const Case& c : cases) {
        StartupImageInfo launch;
        // Start and end times are held as int, so the clock's time is cast down.
        launch.startTime = int(now + c.startOffset);
        launch.endTime = int(now + c.endOffset);
        launch.duration = c.duration;
        if (c.picture)
            launch.image = ui::Image::fromColor(ui::Color::red(), ui::Size{2, 2});
        EXPECT_EQ(launch.isAvailable(), c.available) << c.startOffset << " " << c.endOffset << " " << c.duration;
    }
    // With start and end left at 0, the launch picture counts as over even though it has a picture
    // and a duration.
    StartupImageInfo endless;
    endless.image = ui::Image::fromColor(ui::Color::red(), ui::Size{2, 2});
    endless.duration = 3;
    EXPECT_FALSE(endless.isAvailable()) << "an end time of 0";
}

TEST_F(StartupContentTest, TheGlobalStateSavesItsLaunchPicturesAfterTheLastDownload)
{
    // The global state builds its service and icon records even when the store holds nothing.
    QOVAGlobalInstance* global = QOVAGlobalInstance::sharedInstance();
    ASSERT_TRUE(global->platformServiceInfo) << "usable without a cache";
    ASSERT_TRUE(global->iconListDataInfo);

    // Map order puts the entry under "0" first even though it appears second in the text. It
    // carries its start time and duration as text.
    global->updateStartupImageInfoArrayWithDict(parseJson(R"({
        "1": {"image": "http://img.example.test/launch/broken.png", "startTime": 1, "endTime": 2000000000, "duration": 3},
        "0": {"image": "http://img.example.test/launch/a.png", "link": "qova://theme?id=3", "startTime": "1",
              "endTime": 2000000000, "duration": "3"},
        "2": {"link": "no picture"}})"));
    ASSERT_EQ(global->startupImageInfoArray.size(), 3);
    EXPECT_EQ(global->startupImageInfoArray.at(0)->link, "qova://theme?id=3");
    EXPECT_EQ(store->launchSaves, 0);
    runUntilIdle();
    // One save once both downloads have ended, although the entry "1" download gets a 404.
    EXPECT_EQ(store->launchSaves, 1) << "once, also when the last download failed";
    EXPECT_TRUE(global->startupImageInfoArray.at(0)->isAvailable());
    EXPECT_FALSE(global->startupImageInfoArray.at(1)->isAvailable());

    // This reads back through the store's cache form, the way a new launch would.
    const QList<std::shared_ptr<StartupImageInfo>> cached = store->loadStartupImageArrayFromLocal();
    ASSERT_EQ(cached.size(), 3);
    EXPECT_TRUE(cached.at(0)->isAvailable()) << "the picture comes back from the cache";
    EXPECT_EQ(cached.at(0)->duration, 3);
    EXPECT_TRUE(cached.at(1)->image.isNull());
    EXPECT_EQ(cached.at(2)->link, "no picture");

    // An empty dictionary clears the array and saves the empty state at once, with no download to
    // wait for.
    global->updateStartupImageInfoArrayWithDict(QVariantMap());
    EXPECT_TRUE(global->startupImageInfoArray.isEmpty());
    EXPECT_EQ(store->launchSaves, 2) << "the empty array is saved";
    EXPECT_TRUE(store->launch.isEmpty());
}

TEST_F(StartupContentTest, OutfitTagsComeFromTheirCachesAndAreFoundByNameOrAlias)
{
    // The lists are filled on first use; this is the only test that uses them.
    auto floral = std::make_shared<QOVASuitTag>(parseJson(R"({"tag": "碎花", "alias": {"0": {"name": "印花"}, "1": {"name": "小碎花"}}})"));
    // A tag with no aliases.
    auto denim = std::make_shared<QOVASuitTag>(parseJson(R"({"tag": "牛仔"})"));
    store->suitTags = {floral, denim};
    store->hotTags = {denim};

    QOVAGlobalInstance* global = QOVAGlobalInstance::sharedInstance();
    QList<std::shared_ptr<QOVASuitTag>>& all = global->allSuitTagArray();
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(&global->allSuitTagArray(), &all) << "the same list on later reads";
    EXPECT_EQ(global->hotSuitTagArray().size(), 1);
    // Emptying the store after the first read shows the global state kept its own list.
    store->suitTags.clear();
    EXPECT_EQ(global->allSuitTagArray().size(), 2) << "read from the cache once";

    // A look-up by alias returns the shared tag record itself and marks that alias as the selected
    // name.
    const auto byAlias = global->getSuitTagDataByTag("小碎花");
    EXPECT_EQ(byAlias, floral);
    EXPECT_EQ(byAlias->selectedTagName, floral->aliasArray.at(1));
    const auto byName = global->getSuitTagDataByTag("碎花");
    EXPECT_EQ(byName->selectedTagName, floral->suitTagName) << "the last look-up decides the shown name";

    // An unknown tag gets a new record whose name is the tag and whose shown name is the tag
    // followed by a fixed suffix. The selected name is that same name.
    const auto unknown = global->getSuitTagDataByTag("阔腿裤");
    EXPECT_EQ(unknown->suitTagName->tagName, "阔腿裤");
    EXPECT_EQ(unknown->suitTagName->showName, "阔腿裤怎么搭");
    EXPECT_EQ(unknown->selectedTagName, unknown->suitTagName);
    EXPECT_EQ(global->allSuitTagArray().size(), 2) << "an unknown tag is not added";
}

} // namespace
