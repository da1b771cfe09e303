// Every list cache file: saved from records and read back equal, its result
// without a file, its result for damaged files (which are removed), its remove
// operation and whether the full reset removes it.

#include "core/QOVAChatData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVATagData.h"
#include "core/QOVATalentData.h"
#include "core/QOVAUserData.h"
#include "core/StartupContentData.h"
#include "platform/views/color.h"
#include "storage/QOVALocalDataManager.h"
#include "tests/storage/storage_test_support.h"

#include <algorithm>
#include <functional>

namespace {

using namespace storagetest;
using M = QOVALocalDataManager;

// The refresh time given to holders before they are saved. Rows stamped Stamp::Holder expect this
// value back, while Stamp::Clock rows expect base::now() at check time instead.
constexpr double kHolderTime = 1772000123.25; // a screen's own refresh time

// The kind of the property list's root. Every row but QOVAHotImpressStyles uses Dictionary.
enum class Root { Dictionary, Array };

// One cache file as the parameterized tests see it. save writes a sample; load and expected turn
// the loaded and the sampled data into value trees that sameForm compares; missing is what a load
// gives with no usable file. Each function builds its samples afresh when called.
struct CatalogueRow {
    std::string file; // in the Documents folder
    std::function<void()> save;
    std::function<QVariant()> load; // the load's result as a value tree
    std::function<QVariant()> expected; // what the load gives after the save
    std::function<QVariant()> missing; // what the load gives without a usable file
    // Rows left with a null remove are dropped from the CatalogueRemove suite by filesWithRemove.
    void (*remove)() = nullptr; // none for some files
    bool cleanAll = false; // removed by cleanAllCache
    Root root = Root::Dictionary;
};

// Lets gtest print a row by its file name instead of dumping its bytes.
void PrintTo(const CatalogueRow& row, std::ostream* os)
{
    *os << row.file;
}

// Real PNG bytes of a given size, for the picture fields of the start-up content records.
QByteArray png(int width, int height)
{
    return ui::Image::fromColor(ui::Color::green(), ui::Size{double(width), double(height)}).pngData();
}

// Goods tags: the fixed tags of the recorded tag types.
QList<std::shared_ptr<QOVATagData>> tagSamples()
{
    // Gathers the fixed tags of every recorded tag type into one flat list.
    QList<std::shared_ptr<QOVATagData>> tags;
    for (const auto& type : samples<QOVATagTypeData>("tag_types"))
        tags += type->fixTagsArray;
    return tags;
}

// Lists ------------------------------------------------------------------------------------

// The forms a list file keeps: a record whose form is empty is left out.
template <class R>
QVariant storedFormsOf(const QList<std::shared_ptr<R>>& records)
{
    QVariantList forms = formsOf(records).toList();
    // The file leaves out records whose form is empty, so the expected list must leave them out
    // too, or a correct load would look short.
    forms.removeIf([](const QVariant& form) { return form.toMap().isEmpty(); });
    return forms;
}

enum class Missing { EmptyList, Nil };

template <class R, class Load>
CatalogueRow indexed(std::string file, void (*save)(const QList<std::shared_ptr<R>>&), Load load,
    std::function<QList<std::shared_ptr<R>>()> sample, Missing missing, void (*remove)() = nullptr,
    bool cleanAll = false)
{
    // sample() runs again inside save and inside expected, so each works from freshly read
    // fixtures. The missing value is a null QVariant for Missing::Nil and an empty list for
    // Missing::EmptyList.
    return {file, [=] { save(sample()); }, [=] { return formsOf(load()); }, [=] { return storedFormsOf(sample()); },
        [=] { return missing == Missing::Nil ? QVariant() : QVariant(QVariantList()); }, remove, cleanAll};
}

template <class R>
std::function<QList<std::shared_ptr<R>>()> fixture(const char* name)
{
    // The lambda captures the pointer, not a copy of the text, so name must outlive the row. The
    // string literals passed in the catalogue do.
    return [name] { return samples<R>(name); };
}

enum class Stamp { Holder, Clock };

// Lists saved from a holder and loaded into a new one.
template <class R>
CatalogueRow held(std::string file, std::function<void(QOVAStyleDataSource&)> save, M::Holder (*load)(),
    const char* sample, Stamp stamp, void (*remove)() = nullptr, bool cleanAll = false)
{
    // The saved holder always carries kHolderTime. Expected uses that time too for Stamp::Holder,
    // or the clock for Stamp::Clock, where the file keeps its own save time.
    return {file, [=] { save(*holderOf(samples<R>(sample), kHolderTime)); }, [=] { return holderForm<R>(load()); },
        [=] { return holderForm<R>(holderOf(samples<R>(sample), stamp == Stamp::Clock ? base::now() : kHolderTime)); },
        [] { return emptyHolderForm<R>(); }, remove, cleanAll};
}

template <class R>
CatalogueRow named(std::string file, void (*save)(const QOVAStyleDataSource&), M::Holder (*load)(), const char* sample,
    void (*remove)() = nullptr, bool cleanAll = false)
{
    // Wraps a save that takes a const holder into the signature held expects.
    return held<R>(
        file, [save](QOVAStyleDataSource& h) { save(h); }, load, sample, Stamp::Holder, remove, cleanAll);
}

// Lists stored with a time the caller gives.
template <class R>
CatalogueRow withTime(std::string file, void (*save)(const QList<std::shared_ptr<R>>&, double),
    QList<std::shared_ptr<R>> (*load)(double*), const char* sample, void (*remove)())
{
    // Wraps a list and its time as {"data", "time"}. The load starts with time -1, so a load that
    // never writes the time cannot match. The missing form expects an empty list with time 0, so a
    // load without a file must set 0. These rows always count for cleanAll.
    auto form = [](const QVariant& list, double time) { return QVariant(QVariantMap{{"data", list}, {"time", time}}); };
    return {file, [=] { save(samples<R>(sample), kHolderTime); },
        [=] {
            double time = -1;
            const auto list = load(&time);
            return form(formsOf(list), time);
        },
        [=] { return form(formsOf(samples<R>(sample)), kHolderTime); }, [=] { return form(QVariantList(), 0); }, remove,
        true};
}

template <class R>
QVariant timedForm(const M::TimedList<R>& list)
{
    // Shows the list together with the refresh time the load returns beside it.
    return QVariantMap{{"data", formsOf(list.data)}, {"refreshTime", list.refreshTime}};
}

// Keyed files: one entry saved, picked back from the whole file.
CatalogueRow styleRow()
{
    // The file keeps several entries. This one is keyed by the name "通勤" and category 5, and the
    // load picks it back out of the whole file with those same keys.
    auto holder = [] {
        auto h = holderOf(samples<QOVASuitData>("outfits"), kHolderTime, "通勤");
        h->categoryId = 5;
        return h;
    };
    return {"QOVAStyleDressImpressDataSource", [=] { M::saveStyleDressImpressDataToLocal(*holder()); },
        [] {
            return holderForm<QOVASuitData>(
                M::getStyleDressImpressDataInDictData(M::loadAllStyleDressImpressFromLocal(), "通勤", 5));
        },
        [=] { return holderForm<QOVASuitData>(holder()); }, [] { return emptyHolderForm<QOVASuitData>(); },
        M::cleanStyleDressImpressCache, true};
}

CatalogueRow menStyleRow()
{
    // Only a name keys this file; there is no category id.
    auto holder = [] { return holderOf(samples<QOVASuitData>("outfits"), kHolderTime, "休闲"); };
    return {"QOVAStyleMenSuitsDataSource", [=] { M::saveMenStyleDressImpressDataToLocal(*holder()); },
        [] {
            return holderForm<QOVASuitData>(
                M::getMenStyleDressImpressDataInDictData(M::loadAllMenStyleDressImpressFromLocal(), "休闲"));
        },
        [=] { return holderForm<QOVASuitData>(holder()); }, [] { return emptyHolderForm<QOVASuitData>(); },
        M::cleanMenStyleDressImpressCache, true};
}

CatalogueRow tagRow()
{
    // A flag is saved beside the entry. The load hands it back through an out parameter that
    // starts false, so the missing form expects false.
    auto holder = [] { return holderOf(samples<QOVASuitData>("outfits"), kHolderTime, "碎花"); };
    auto form = [](const QVariant& held, bool hasMedia) {
        return QVariant(QVariantMap{{"holder", held}, {"hasMedia", hasMedia}});
    };
    return {"QOVATagDressImpressDataSource", [=] { M::saveTagDressImpressDataToLocal(*holder(), true); },
        [=] {
            // Starts false so the load's out value is compared, not a leftover one.
            bool hasMedia = false;
            const auto picked
                = M::getTagDressImpressDataInDictData(M::loadAllTagDressImpressFromLocal(), "碎花", &hasMedia);
            return form(holderForm<QOVASuitData>(picked), hasMedia);
        },
        [=] { return form(holderForm<QOVASuitData>(holder()), true); },
        [=] { return form(emptyHolderForm<QOVASuitData>(), false); }, M::cleanTagDressImpressCache, true};
}

CatalogueRow groupRow()
{
    auto holder = [] {
        auto h = holderOf(samples<QOVAUserData>("users"), kHolderTime, "国际大牌");
        h->categoryId = 7;
        return h;
    };
    return {"QOVAGroupBrandDataSource", [=] { M::saveGroupBrandDataToLocal(*holder()); },
        [] {
            return holderForm<QOVAUserData>(
                M::getGroupBrandDataInDictData(M::loadAllGroupBrandDataFromLocal(), "国际大牌", 7));
        },
        [=] { return holderForm<QOVAUserData>(holder()); }, [] { return emptyHolderForm<QOVAUserData>(); },
        M::cleanGroupBrandDataCache, true};
}

CatalogueRow mediaRow()
{
    // The load looks up by the sample's mediaId, so the saved theme is found under its own id.
    auto theme = [] { return samples<QOVAMediaData>("theme_on_sale").first(); };
    return {"QOVAMediaDataSource", [=] { M::saveMediaDataToLocal(*theme()); },
        [=] {
            const auto loaded = M::loadCacheMediaDataWithMediaId(theme()->mediaId);
            return loaded ? normalised(loaded->outputAsDictionary()) : QVariant();
        },
        [=] { return normalised(theme()->outputAsDictionary()); }, [] { return QVariant(); }, M::cleanMediaDataCache,
        true};
}

CatalogueRow runwayRow()
{
    // Shows the file as its hot list, the "today" entry and the refresh time. With an empty map
    // this gives the missing form.
    auto form = [](const QVariantMap& dict) {
        return QVariant(QVariantMap{{"hot", formsOf(M::getTStageHotArrayFromAllTStageDict(dict))},
            {"today", normalised(dict.value("today"))}, {"refreshTime", safeFloatForKey(dict, "refreshTime")}});
    };
    return {"QOVATStageDataSource",
        [] {
            const auto shows = samples<QOVATStageData>("runway_shows");
            M::saveTStageToLocalWithHotArray(*holderOf(shows, kHolderTime), shows.last());
        },
        [=] { return form(M::loadAllTStageCacheFromLocal()); },
        [] {
            const auto shows = samples<QOVATStageData>("runway_shows");
            // The second show's brand avatar "abc" is too short for the hot list.
            return QVariant(QVariantMap{{"hot", formsOf(shows.mid(0, 1))},
                {"today", normalised(shows.last()->outputAsDictionary())}, {"refreshTime", kHolderTime}});
        },
        [=] { return form(QVariantMap()); }, M::cleanTStageCache, true};
}

// Objects ----------------------------------------------------------------------------------------

template <class R>
QVariant objectForm(const std::shared_ptr<R>& object)
{
    // A null object gives a null QVariant, which is the missing result of object rows.
    return object ? normalised(object->outputAsDictionary()) : QVariant();
}

template <class R>
CatalogueRow object(std::string file, void (*save)(const R&), std::shared_ptr<R> (*load)(), const char* sample,
    void (*remove)() = nullptr, bool cleanAll = false)
{
    // Saves and expects the first record of the fixture.
    return {file, [=] { save(*samples<R>(sample).first()); }, [=] { return objectForm(load()); },
        [=] { return objectForm(samples<R>(sample).first()); }, [] { return QVariant(); }, remove, cleanAll};
}

// Start-up content, pictures included.
QVariantMap serviceInfoForm()
{
    // Sizes mix whole and fractional numbers, and both pictures carry PNG bytes, so a round trip
    // must keep number kinds and binary data.
    return {{"promiseImage", "http://img.example.test/promise.png"}, {"promiseLink", "qova://promise"},
        {"promiseImageWidth", 320.5}, {"promiseImageHeight", 40}, {"promiseImageData", png(8, 2)},
        {"futurePromiseImage", "http://img.example.test/future.png"}, {"futurePromiseLink", "qova://future"},
        {"futurePromiseWidth", 300}, {"futurePromiseHeight", 36.5}, {"futurePromiseImageData", png(6, 2)}};
}

QVariantMap iconListForm()
{
    // The second icon id is above 2^53, so a round trip through a double would change it.
    return {{"1", QVariantMap{{"iconId", 5}, {"icon", "http://img.example.test/i/5.png"}, {"iconData", png(3, 3)}}},
        {"2",
            QVariantMap{{"iconId", 9007199254740993LL}, {"icon", "http://img.example.test/i/big.png"},
                {"iconData", png(4, 4)}}}};
}

QList<std::shared_ptr<StartupImageInfo>> launchPictures()
{
    // The second picture has no link and no image data, so fields that are absent must stay absent
    // after a round trip.
    return {std::make_shared<StartupImageInfo>(
                QVariantMap{{"image", "http://img.example.test/l/1.jpg"}, {"link", "qova://suit?id=1"},
                    {"startTime", 1772000000}, {"endTime", 1775000000}, {"duration", 3}, {"imageData", png(6, 10)}},
                StartupImageInfo::CacheForm),
        std::make_shared<StartupImageInfo>(QVariantMap{{"image", "http://img.example.test/l/2.jpg"},
                                               {"startTime", 1772000000}, {"endTime", 1773000000}, {"duration", 2}},
            StartupImageInfo::CacheForm)};
}

// Raw containers ---------------------------------------------------------------------------------

CatalogueRow raw(std::string file, void (*save)(const QVariantMap&), std::optional<QVariantMap> (*load)(),
    QVariantMap sample, void (*remove)() = nullptr, bool cleanAll = false)
{
    // Loads return an optional map, which becomes a null QVariant when nothing was loaded.
    return {file, [=] { save(sample); },
        [=] {
            const auto loaded = load();
            return loaded ? QVariant(*loaded) : QVariant();
        },
        [=] { return QVariant(sample); }, [] { return QVariant(); }, remove, cleanAll};
}

// One reply with nested maps, an integer above 2^53, a fraction, a bool and raw bytes. It is
// shared by the raw rows.
const QVariantMap kRawReply{{"title", "晒搭配"},
    {"list",
        QVariantMap{{"0", QVariantMap{{"suitId", 9007199254740993LL}, {"image", "a.jpg"}}},
            {"1", QVariantMap{{"price", 19.9}, {"isHot", true}}}}},
    {"count", 2}, {"cover", QByteArray("\x89PNG\r\n", 6)}};

// Special files ----------------------------------------------------------------------------------

QList<std::shared_ptr<QOVASuitData>> newestFirst(QList<std::shared_ptr<QOVASuitData>> suits)
{
    // The file keeps the offline lists newest first by publishTime. A stable sort keeps equal
    // times in fixture order.
    std::stable_sort(
        suits.begin(), suits.end(), [](const auto& a, const auto& b) { return a->publishTime > b->publishTime; });
    return suits;
}

QVariant offlineForm(const M::OfflineLists& lists)
{
    // Maps each offline list name to the forms of its records.
    QVariantMap out;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        out.insert(it.key(), formsOf(it.value()));
    return out;
}

QVariant searchForm(const QStringList& suit, const QStringList& goods, const QStringList& user)
{
    return QVariantMap{{"suit", suit}, {"goods", goods}, {"user", user}};
}

QVariantMap shakeSample()
{
    // The shake fixture is a map of records; entry "0" is the sample.
    return QJsonDocument::fromJson(testsupport::readFixture("records/shake.written.json"))
        .toVariant()
        .toMap()
        .value("0")
        .toMap();
}

std::vector<CatalogueRow> catalogue()
{
    using S = QOVASuitData;
    // Each entry has its own file name, checked by the test at the end that compares all saved
    // names with kStoreFiles. Aggregate rows set root and cleanAll only where they differ from the
    // defaults.
    return {
        // Files in use.
        held<QOVAActivityData>("QOVAActivityDataSource", M::saveActivityDataToLocal, M::loadActivityListDataFromLocal,
            "activities", Stamp::Clock),
        held<QOVAExpressData>(
            "QOVAExpressDataSource", [](QOVAStyleDataSource& h) { M::saveSubjectDataToLocal(h); },
            M::loadSubjectDataFromLocal, "themes", Stamp::Holder, M::cleanSubjectDataCache, true),
        indexed<QOVATagTypeData>("QOVATagsTypeDataSource", M::saveTagsTypeDataToLocal, M::loadTagsTypeDataFromLocal,
            fixture<QOVATagTypeData>("tag_types"), Missing::EmptyList, M::cleanTagsTypeDataCache, true),
        indexed<QOVASuitTag>("QOVASuitTagsDataSource", M::saveSuitTagsDataToLocal, M::loadSuitTagsDataFromLocal,
            fixture<QOVASuitTag>("suit_tags"), Missing::EmptyList, M::cleanSuitTagsDataCache, true),
        indexed<S>("QOVAMyDiaryDataSource", M::saveMyDiaryDataToLocal, M::loadMyDiaryDataFromLocal,
            fixture<S>("outfits"), Missing::Nil, M::cleanMyDiaryDataCache, true),
        indexed<QOVAGoodsInfoData>("QOVAMyCollectDataSource", M::saveMyCollectDataToLocal,
            M::loadMyCollectDataFromLocal, fixture<QOVAGoodsInfoData>("goods_detail"), Missing::Nil,
            M::cleanMyCollectDataCache, true),
        indexed<QOVAExpressData>("QOVACollectMediaDataSource", M::saveCollectMediaDataToLocal,
            M::loadCollectMediaDataFromLocal, fixture<QOVAExpressData>("themes"), Missing::Nil,
            M::cleanCollectMediaDataCache, true),
        indexed<S>("QOVACollectSuitDataSource", M::saveCollectSuitToLocal, M::loadCollectSuitFromLocal,
            fixture<S>("outfits"), Missing::EmptyList, M::cleanCollectSuitCache, true),
        indexed<QOVANotifyData>("QOVASessionDataSource", M::saveSessionToLocal, M::loadSessionDataFromLocal,
            fixture<QOVANotifyData>("chat_sessions"), Missing::EmptyList),
        indexed<QOVANotifyData>("QOVANotifyDataSource", M::saveNotifyToLocal, M::loadNotifyDataFromLocal,
            fixture<QOVANotifyData>("notices"), Missing::EmptyList, M::cleanNotifyDataCache, true),
        {"QOVABroadcastDatasourceCategoryArray",
            [] { M::saveBroadcastCategoryListToLocal(samples<QOVABroadcastCategoryData>("broadcast_categories")); },
            [] { return timedForm(M::loadBroadcastCategoryListFromLocal()); },
            [] {
                // The category list is stamped with the clock when saved, so the expected time is
                // read at check time.
                return timedForm(M::TimedList<QOVABroadcastCategoryData>{
                    samples<QOVABroadcastCategoryData>("broadcast_categories"), base::now()});
            },
            [] { return timedForm(M::TimedList<QOVABroadcastCategoryData>{}); }},
        {"QOVABroadcastDatasource3", [] { M::saveBroadcastListToLocal(samples<QOVABroadcastData>("broadcasts"), 3); },
            [] { return timedForm(M::loadBroadcastListFromLocalCategoryId(3)); },
            [] {
                return timedForm(
                    M::TimedList<QOVABroadcastData>{samples<QOVABroadcastData>("broadcasts"), base::now()});
            },
            [] { return timedForm(M::TimedList<QOVABroadcastData>{}); }},
        indexed<S>("QOVADressImpressHot", M::saveDressImpressDataToLocal, M::loadDressImpressFromLocal,
            fixture<S>("outfits"), Missing::EmptyList, M::cleanDressImpressCache, true),
        indexed<S>("QOVADressImpressFollow", M::saveFollowDressImpressDataToLocal, M::loadFollowDressImpressFromLocal,
            fixture<S>("outfits"), Missing::EmptyList, M::cleanFollowDressImpressCache, true),
        indexed<QOVAShopkeeperRankData>("QOVAShopKeeperNew", M::saveNewShopkeeperToLocal, M::loadNewShopkeeperFromLocal,
            fixture<QOVAShopkeeperRankData>("shopkeeper_ranking"), Missing::EmptyList),
        indexed<QOVAShopkeeperRankData>("QOVAShopKeeperHot", M::saveHotShopkeeperToLocal, M::loadHotShopkeeperFromLocal,
            fixture<QOVAShopkeeperRankData>("shopkeeper_ranking"), Missing::EmptyList),
        indexed<QOVAFeedBackData>("QOVAFeedBackData", M::saveFeedBackDataToLocal, M::loadFeedBackDataFromLocal,
            fixture<QOVAFeedBackData>("feedback"), Missing::EmptyList, M::cleanFeedBackDataCache, true),
        styleRow(),
        runwayRow(),
        indexed<QOVAUserData>("TStageBrandUserListDataSource", M::saveTStageBrandUserListWithArray,
            M::loadAllTStageBrandUserListFromLocal, fixture<QOVAUserData>("users"), Missing::Nil,
            M::cleanTStageBrandCache, true),
        object<QOVADailyGoodsData>("QOVADailyGoodsDataSource", M::saveDailyGoodsDataToLocal,
            M::loadDailyGoodsDataFromLocal, "daily_goods", M::cleanDailyGoodsDataCache, true),
        object<QOVACheapGoodsData>("QOVACheapGoodsDataSource", M::saveCheapGoodsDataToLocal,
            M::loadCheapGoodsDataFromLocal, "half_price_paged"),
        {"QOVAOfflineListDataSource",
            [] {
                // The empty "空" list is not kept. The expected form below holds only "上衣".
                M::saveOfflineListDataToLocal({{"上衣", samples<S>("outfits")}, {"空", {}}});
            },
            [] { return offlineForm(M::loadOfflineListDataFromLocal()); },
            [] {
                return offlineForm({{"上衣", newestFirst(samples<S>("outfits"))}});
            },
            [] { return QVariant(QVariantMap()); }, M::cleanOfflineListData},
        raw("QOVABeautyShowDictCache", M::saveBeautyShowDictToLocal, M::loadBeautyShowDictFromLocal, kRawReply),
        named<S>("QOVANewlyTilingDataSource", M::saveNewlyTilingSuitDataToLocal, M::loadNewlyTilingSuitData, "outfits",
            M::cleanNewlyTilingSuitCache, true),
        named<S>("QOVAWeeklyTilingDataSource", M::saveWeeklyTilingSuitDataToLocal, M::loadWeeklyTilingSuitData,
            "outfits", M::cleanWeeklyTilingSuitCache, true),
        named<S>("QOVANewlyRealDataSource", M::saveNewlyRealSuitDataToLocal, M::loadNewlyRealSuitData, "outfits"),
        named<S>("QOVAWeeklyRealDataSource", M::saveWeeklyRealSuitDataToLocal, M::loadWeeklyRealSuitData, "outfits"),
        named<QOVAGoodsInfoData>("QOVAWeeklyHotGoodsDataSource", M::saveWeeklyHotGoodsDataToLocal,
            M::loadWeeklyHotGoodsData, "goods_detail", M::cleanWeeklyHotGoodsCache, true),
        indexed<QOVASuitTag>("QOVAHowToDressSearchHistoryDataSource", M::saveHowToDressSearchHistory,
            M::loadHowToDressSearchHistory, fixture<QOVASuitTag>("suit_tags"), Missing::EmptyList,
            M::cleanHowToDressSearchHistory, true),
        indexed<QOVATagData>("QOVASearchTagHistoryDataSource", M::saveSearchTagSearchHistory,
            M::loadSearchTagSearchHistory, tagSamples, Missing::EmptyList, M::cleanSearchTagSearchHistory, true),
        {"QOVASearchHistoryCache",
            [] {
                // Three separate lists, kept together in one file.
                M::saveSearchHistoryWithSuitHistory({"碎花裙", "通勤"}, {"T恤"}, {"小明", "Amy"});
            },
            [] {
                // Starts each list as "stale", so a load that fails to replace them cannot match.
                // The missing form shows that without a file all three come back empty.
                QStringList suit{"stale"}, goods{"stale"}, user{"stale"};
                M::loadSearchHistoryWithSuitHistory(suit, goods, user);
                return searchForm(suit, goods, user);
            },
            [] {
                return searchForm({"碎花裙", "通勤"}, {"T恤"}, {"小明", "Amy"});
            },
            [] { return searchForm({}, {}, {}); }, M::cleanSearchHistoryCache, true},
        raw("QOVAAddressInfoCache", M::saveAddressInfoToLocal, M::loadAddressUpdatedDictionary,
            {{"version", 3}, {"list", QVariantMap{{"110000", QVariantMap{{"name", "北京"}}}}}}),
        raw("QOVAShoppingSelectCartCache", M::saveShoppingSelectCartCacheToLocal,
            M::loadShoppingCartSelectCacheFromLocal, {{"9007199254740993", true}, {"12", false}},
            M::cleanShoppingCartSelectCache, true),
        {"QOVAPlatformServiceInfoCache",
            [] { M::savePlatformServiceInfoToLocal(PlatformServiceInfo(serviceInfoForm())); },
            [] { return objectForm(M::loadPlatformServiceInfoFromLocal()); },
            [] { return normalised(PlatformServiceInfo(serviceInfoForm()).outputAsDictionary()); },
            [] { return normalised(PlatformServiceInfo(QVariantMap()).outputAsDictionary()); },
            M::cleanPlatformServiceInfo, true},
        {"QOVAStartupImageArrayInfoCache", [] { M::saveStartupImageArrayInfoToLocal(launchPictures()); },
            [] { return formsOf(M::loadStartupImageArrayFromLocal()); }, [] { return formsOf(launchPictures()); },
            [] { return QVariant(QVariantList()); }, M::cleanStartupImageArrayInfo, true},
        {"QOVAIconListInfoCache", [] { M::saveIconListDataInfoToLocal(IconListDataInfo(iconListForm())); },
            [] { return objectForm(M::loadIconListCacheDictFromLocal()); },
            [] { return normalised(IconListDataInfo(iconListForm()).outputAsDictionary()); },
            [] { return normalised(IconListDataInfo(QVariantMap()).outputAsDictionary()); },
            M::cleanIconListDataInfoCache, true},
        held<S>(
            "QOVACustomSuitListCache", [](QOVAStyleDataSource& h) { M::saveCustomSuitCacheToLocal(h); },
            M::loadCustomSuitCacheFromLocal, "outfits", Stamp::Clock, M::cleanCustomSuitCache, true),

        // Read, written by nothing in the app.
        withTime<QOVASuitTag>("QOVAHotSuitTagsDataSource", M::saveHotSuitTagsDataToLocal,
            M::loadHotSuitTagsDataFromLocalSetLastRefreshTime, "suit_tags", M::cleanHotSuitTagsDataCache),
        {"ShakeShakeDataCache", [] { M::saveShakeShakeDataToLocal(ShakeShakeData(shakeSample())); },
            [] {
                const auto shake = M::loadShakeShakeData();
                return shake ? normalised(shake->outputToDictionary()) : QVariant();
            },
            [] { return normalised(ShakeShakeData(shakeSample()).outputToDictionary()); }, [] { return QVariant(); },
            M::cleanShakeShakeDataCache, true},

        // Offered by the store.
        mediaRow(),
        {"QOVABodyFitDataSource",
            [] { M::saveBodyfitTagsDataToLocal(samples<QOVABodyFitTag>("hot_suit_tags.body_fit")); },
            [] {
                const auto tags = M::loadBodyfitTagsDataFromLocal();
                return tags ? timedForm(*tags) : QVariant();
            },
            [] {
                return timedForm(
                    M::TimedList<QOVABodyFitTag>{samples<QOVABodyFitTag>("hot_suit_tags.body_fit"), base::now()});
            },
            [] { return QVariant(); }, M::cleanBodyfitTagsDataCache, true},
        indexed<QOVASuitTagCombination>("QOVAHotCombinationTagsDataSource", M::saveHotCombinationTagsToLocal,
            M::loadHotCombinationTagsFromLocal, fixture<QOVASuitTagCombination>("hot_suit_tags.combinations"),
            Missing::EmptyList, M::cleanHotCombinationTagsCache, true),
        indexed<S>("QOVAMyImpressDataSource", M::saveMyImpressDataToLocal, M::loadMyImpressDataFromLocal,
            fixture<S>("outfits"), Missing::Nil, M::cleanMyImpressDataCache, false),
        indexed<S>("QOVADiscoveryDataSource", M::saveDiscoveryToLocal, M::loadDiscoveryDataFromLocal,
            fixture<S>("outfits"), Missing::EmptyList, M::cleanDiscoveryDataCache, true),
        raw("QOVATalentSquareDataSource", M::saveTalentSquareDataToLocal, M::loadTalentSquareDataToLocal, kRawReply),
        indexed<QOVATalentData>("QOVATalentDataSource", M::saveTalentDataToLocal, M::loadTalentDataFromLocal,
            fixture<QOVATalentData>("talents"), Missing::EmptyList, M::cleanTalentDataCache, true),
        {"QOVAHotImpressStyles",
            [] {
                // The only row whose file has a list at its root.
                M::saveStyleStringsToLocal({"通勤", "甜美", "街头"});
            },
            [] {
                const auto styles = M::loadStyleStringsFromLocal();
                return styles ? QVariant(*styles) : QVariant();
            },
            [] {
                return QVariant(QVariantList{"通勤", "甜美", "街头"});
            },
            [] { return QVariant(); }, M::cleanStyleStringsCache, true, Root::Array},
        indexed<QOVACategoryData>("QOVACategorys", M::saveCategoryDataToLocal, M::loadCategoryDataFromLocal,
            fixture<QOVACategoryData>("categories"), Missing::EmptyList, M::cleanCategoryDataCache, true),
        tagRow(),
        indexed<HalfPriceData>("QOVAHotShoppingListDataSource", M::saveHotShoppingListDataToLocal,
            M::loadHotShoppingListDataFromLocal, fixture<HalfPriceData>("half_price"), Missing::Nil,
            M::cleanHotShoppingListDataCache, true),
        indexed<QOVAGoodsInfoData>("QOVANewShoppingListDataSource", M::saveNewShoppingListDataToLocal,
            M::loadNewShoppingListDataFromLocal, fixture<QOVAGoodsInfoData>("goods_detail"), Missing::Nil,
            M::cleanNewShoppingListDataCache, false),
        indexed<QOVACategoryData>("QOVAMenCategoryDataSource", M::saveMenCategoryArrayToLocal,
            M::loadMenCategoryArrayFromLocal, fixture<QOVACategoryData>("categories"), Missing::EmptyList,
            M::cleanMenCategoryArrayCache, true),
        menStyleRow(),
        named<S>("QOVAMaleDressImpressDataSource", M::saveMaleDressImpressDataToLocal, M::loadMaleDressImpressData,
            "outfits", M::cleanMaleDressImpressCache, true),
        indexed<QOVAExpressData>("QOVAMenSubjectDataSource", M::saveMenSubjectDataToLocal,
            M::loadMenSubjectDataFromLocal, fixture<QOVAExpressData>("themes"), Missing::EmptyList,
            M::cleanMenSubjectCache, true),
        groupRow(),
        withTime<QOVABrandGroupData>("QOVABrandGroupDataSource", M::saveBrandGroupDataToLacal,
            M::loadBrandGroupDataFromLocalSetLastRefreshTime, "brand_groups", M::cleanBrandGroupDataCache),
        indexed<QOVAUserData>("QOVASearchBrandHistoryDataSource", M::saveSearchBrandSearchHistory,
            M::loadSearchBrandSearchHistory, fixture<QOVAUserData>("users"), Missing::EmptyList,
            M::cleanSearchBrandSearchHistory, true),
    };
}

// Runs each test once per catalogue row. After a load with no file, no file may appear in the
// Documents folder.
class Catalogue : public StorageTest, public ::testing::WithParamInterface<CatalogueRow> { };

TEST_P(Catalogue, SavesAWholeXmlFileAndReadsTheSameRecordsBack)
{
    const CatalogueRow& row = GetParam();
    row.save();
    // Exactly one entry: the save writes its own file and leaves no temporary file beside it.
    EXPECT_EQ(documentsEntries(), QStringList{QString::fromStdString(row.file)}) << "one file, no temporary left";
    const QByteArray bytes = fileBytes(QString::fromStdString(row.file));
    EXPECT_TRUE(bytes.startsWith("<?xml")) << "an XML property list";
    EXPECT_TRUE(bytes.contains("<plist version=\"1.0\">"));
    const QVariant root = fileRoot(QString::fromStdString(row.file));
    // The root must be of the row's kind, a list or a map.
    EXPECT_EQ(root.typeId(), row.root == Root::Array ? QMetaType::QVariantList : QMetaType::QVariantMap);

    const QVariant expected = row.expected();
    EXPECT_TRUE(sameForm(row.load(), expected));
    // A second load must read the same, so the first load must not change or remove the file.
    EXPECT_TRUE(sameForm(row.load(), expected)) << "a load leaves the file as it was";
    // Checks the row itself: if the sample looked like the missing result, a load that lost the
    // data would still pass.
    EXPECT_NE(normalised(expected), normalised(row.missing())) << "the sample must show what was stored";
}

TEST_P(Catalogue, WithoutAFileGivesItsMissingResult)
{
    const CatalogueRow& row = GetParam();
    EXPECT_TRUE(sameForm(row.load(), row.missing()));
    EXPECT_TRUE(documentsEntries().isEmpty()) << "a load writes nothing";
}

TEST_P(Catalogue, ADamagedFileReadsAsMissingAndIsRemoved)
{
    const CatalogueRow& row = GetParam();
    const QString name = QString::fromStdString(row.file);
    row.save();
    const QByteArray good = fileBytes(name);
    // A well-formed property list, but with the other root kind.
    const QByteArray wrongRoot = row.root == Root::Array ? base::plist::toXml(QVariantMap{{"a", 1}})
                                                         : base::plist::toXml(QVariantList{"a", 1});
    // Each damage is written over the saved file in turn. The load must give the missing result
    // and remove the file, so the next damage starts with no file.
    const std::pair<const char*, QByteArray> damaged[] = {
        {"truncated", good.left(good.size() / 2)},
        {"empty", QByteArray()},
        {"not a property list", "{\"data\": {\"0\": {}}}"},
        {"binary noise", QByteArray("bplist00\xff\x01\x02garbage", 18)},
        {"wrong root kind", wrongRoot},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        writeFileBytes(name, bytes);
        EXPECT_TRUE(sameForm(row.load(), row.missing()));
        EXPECT_FALSE(fileExists(name)) << "the damaged file is removed";
    }
    // After those removals the file is written anew and read in full.
    row.save();
    EXPECT_TRUE(sameForm(row.load(), row.expected())) << "a later save is read again";
}

// A separate suite, so only rows with a remove operation are instantiated for it.
class CatalogueRemove : public Catalogue { };

TEST_P(CatalogueRemove, DeletesTheFile)
{
    const CatalogueRow& row = GetParam();
    row.save();
    row.remove();
    EXPECT_FALSE(fileExists(QString::fromStdString(row.file)));
    EXPECT_TRUE(sameForm(row.load(), row.missing()));
    // Removing a file that is no longer there must not fail or create anything.
    row.remove(); // nothing to remove: nothing happens
    EXPECT_TRUE(documentsEntries().isEmpty());
}

std::vector<CatalogueRow> filesWithRemove()
{
    std::vector<CatalogueRow> rows = catalogue();
    // Keeps only the rows that have a remove operation.
    std::erase_if(rows, [](const CatalogueRow& row) { return !row.remove; });
    return rows;
}

std::string rowName(const ::testing::TestParamInfo<CatalogueRow>& info)
{
    // Every file name here is letters and digits only, so each can serve as a gtest parameter
    // name.
    return info.param.file;
}

INSTANTIATE_TEST_SUITE_P(EveryFile, Catalogue, ::testing::ValuesIn(catalogue()), rowName);
INSTANTIATE_TEST_SUITE_P(EveryFileWithARemove, CatalogueRemove, ::testing::ValuesIn(filesWithRemove()), rowName);

// The sixty files the store knows, by their names in the Documents folder.
// The per-category broadcast lists count once (the catalogue saves category
// 3); the old launch-picture file has only its remove operation.
const QStringList kStoreFiles{"QOVAActivityDataSource", "QOVAExpressDataSource", "QOVATagsTypeDataSource",
    "QOVASuitTagsDataSource", "QOVAMyDiaryDataSource", "QOVAMyCollectDataSource", "QOVACollectMediaDataSource",
    "QOVACollectSuitDataSource", "QOVASessionDataSource", "QOVANotifyDataSource",
    "QOVABroadcastDatasourceCategoryArray", "QOVABroadcastDatasource3", "QOVADressImpressHot",
    "QOVADressImpressFollow", "QOVAShopKeeperNew", "QOVAShopKeeperHot", "QOVAFeedBackData",
    "QOVAStyleDressImpressDataSource", "QOVATStageDataSource", "TStageBrandUserListDataSource",
    "QOVADailyGoodsDataSource", "QOVACheapGoodsDataSource", "QOVAOfflineListDataSource", "QOVABeautyShowDictCache",
    "QOVANewlyTilingDataSource", "QOVAWeeklyTilingDataSource", "QOVANewlyRealDataSource", "QOVAWeeklyRealDataSource",
    "QOVAWeeklyHotGoodsDataSource", "QOVAHowToDressSearchHistoryDataSource", "QOVASearchTagHistoryDataSource",
    "QOVASearchHistoryCache", "QOVAAddressInfoCache", "QOVAShoppingSelectCartCache", "QOVAPlatformServiceInfoCache",
    "QOVAStartupImageArrayInfoCache", "QOVAIconListInfoCache", "QOVACustomSuitListCache", "QOVAHotSuitTagsDataSource",
    "ShakeShakeDataCache", "QOVAMediaDataSource", "QOVABodyFitDataSource", "QOVAHotCombinationTagsDataSource",
    "QOVAMyImpressDataSource", "QOVADiscoveryDataSource", "QOVATalentSquareDataSource", "QOVATalentDataSource",
    "QOVAHotImpressStyles", "QOVACategorys", "QOVATagDressImpressDataSource", "QOVAHotShoppingListDataSource",
    "QOVANewShoppingListDataSource", "QOVAMenCategoryDataSource", "QOVAStyleMenSuitsDataSource",
    "QOVAMaleDressImpressDataSource", "QOVAMenSubjectDataSource", "QOVAGroupBrandDataSource",
    "QOVABrandGroupDataSource", "QOVASearchBrandHistoryDataSource"};

TEST_F(StorageTest, TheSavesOfTheCatalogueWriteEveryFileOfTheStoreEachUnderItsOwnName)
{
    // 59 listed files plus the old launch-picture file make sixty.
    ASSERT_EQ(kStoreFiles.size() + 1, 60);
    for (const CatalogueRow& row : catalogue())
        row.save();
    QStringList expected = kStoreFiles;
    // The folder listing is compared in sorted order.
    expected.sort();
    EXPECT_EQ(documentsEntries(), expected) << "no save writes another's file, none is left out";

    // No save writes the old launch-picture file, so it is written directly. Its remove must
    // delete it and touch nothing else.
    writeFileRoot("QOVAStartupImageInfoCache", QVariantMap{{"image", "old.jpg"}});
    M::cleanStartupImageInfo();
    EXPECT_EQ(documentsEntries(), expected) << "the old launch-picture file goes, alone";
}

TEST_F(StorageTest, CleanAllRemovesTheFullResetFilesAndKeepsTheOthers)
{
    const std::vector<CatalogueRow> rows = catalogue();
    for (const CatalogueRow& row : rows)
        row.save();
    writeFileRoot("QOVAStartupImageInfoCache", QVariantMap{{"image", "old.jpg"}});
    // The broadcast file with no category in its name is not removed by cleanAllCache.
    writeFileRoot("QOVABroadcastDatasource", QVariantMap{{"data", QVariantMap()}});
    // All row files plus the two written by hand.
    ASSERT_EQ(documentsEntries().size(), qsizetype(rows.size() + 2));

    M::cleanAllCache();

    QStringList kept;
    for (const CatalogueRow& row : rows) {
        const QString name = QString::fromStdString(row.file);
        EXPECT_EQ(fileExists(name), !row.cleanAll) << row.file;
        if (!row.cleanAll) {
            kept << name;
            // A file the reset keeps must also keep its content.
            EXPECT_TRUE(sameForm(row.load(), row.expected())) << row.file << " keeps its content";
        }
    }
    kept << "QOVABroadcastDatasource";
    kept.sort();
    EXPECT_EQ(documentsEntries(), kept) << "the old launch-picture file goes, the bare broadcast file stays";
    // Removed files are the rows plus the old launch-picture file, less the kept rows. With 59
    // rows of which 15 are kept, that is 59 + 1 - 15 = 45.
    EXPECT_EQ(rows.size() + 1 - (kept.size() - 1), 45u) << "45 files removed";
}

} // namespace
