// The cache files that store one list, one object or one raw container
// whole: indexed, stamped and named lists, objects and raw files; the start-up
// content; the removes and the two wipes.

#include "storage/QOVALocalDataManager.h"

#include "core/QOVAChatData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVATagData.h"
#include "core/QOVATalentData.h"
#include "core/QOVAUserData.h"
#include "core/StartupContentData.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "storage/CacheFile.h"
#include "storage/CacheFileNames.h"

namespace localcache {
namespace {

using Holder = QOVALocalDataManager::Holder;

// Stamped list: the holder's items under "data" with a refresh time.
template <class R>
void saveStampedItems(const QString& name, const QList<base::ObjectPtr>& items, double refreshTime)
{
    // Builds the index map from the holder's untyped items with R as the record type and writes it
    // under "data" with the refresh time the caller passes. Nothing here reads the clock, so the
    // file gets whatever time the holder already carried.
    writeFile(name, listWithTime(QStringLiteral("data"), indexMapOfItems<R>(items), refreshTime));
}

// Stamped list into a new holder through addArrayData; the refresh time is
// taken only when at least one record was read.
template <class R>
Holder loadStampedIntoHolder(const QString& name)
{
    // A new holder is made on every call, so callers always get one. With no readable file it
    // comes back empty, its lastRefreshTime as a new holder has it.
    auto holder = std::make_shared<QOVAStyleDataSource>();
    if (const std::optional<QVariantMap> root = readDictionary(name)) {
        // Records come from the map under "data", the key that saveStampedItems and
        // saveActivityDataToLocal write.
        const QList<std::shared_ptr<R>> records = readIndexMap<R>(*root, QStringLiteral("data"));
        // A file whose "data" map yields no records leaves both the list and the time untouched,
        // so an empty cache does not pass on its stored time. loadNamedList, by contrast, takes
        // the time even then.
        if (!records.isEmpty()) {
            holder->addArrayData(records);
            holder->lastRefreshTime = refreshTimeOf(*root);
        }
    }
    return holder;
}

// Stamped list with a time the caller passes and gets back.
template <class R>
void saveStampedWithTime(const QString& name, const QList<std::shared_ptr<R>>& list, double refreshTime)
{
    // Unlike saveStampedItems, this takes a typed list and uses indexMap on it. The time is
    // whatever the caller gives, and loadStampedWithTime hands it back through its out-parameter.
    writeFile(name, listWithTime(QStringLiteral("data"), indexMap(list), refreshTime));
}

// Reads a stamped list and reports its time. With no readable file the result is time 0 and an
// empty list; a file with a time but an empty "data" map gives that time and an empty list.
template <class R>
QList<std::shared_ptr<R>> loadStampedWithTime(const QString& name, double* refreshTime)
{
    const std::optional<QVariantMap> root = readDictionary(name);
    // A null pointer skips the time. Otherwise the pointer is written on every path, before the
    // early return, so the caller's variable never keeps an old value.
    if (refreshTime)
        *refreshTime = root ? refreshTimeOf(*root) : 0;
    if (!root)
        return {};
    return readIndexMap<R>(*root, QStringLiteral("data"));
}

// Named list: the holder's items under one list key with the holder's time.
template <class R>
void saveNamedList(const QString& name, const QString& listKey, const QOVAStyleDataSource& holder)
{
    // The holder's own lastRefreshTime is stored, so saving does not restamp the list. The records
    // go under the caller's key rather than "data", and loadNamedList must be given the same key.
    writeFile(name, listWithTime(listKey, indexMapOfItems<R>(holder.listArray()), holder.lastRefreshTime));
}

// The stored time also when the list is empty; the records (perhaps none)
// through addArrayData.
template <class R>
Holder loadNamedList(const QString& name, const QString& listKey)
{
    auto holder = std::make_shared<QOVAStyleDataSource>();
    if (const std::optional<QVariantMap> root = readDictionary(name)) {
        // The time is taken before the records and regardless of them, so a stored empty list
        // still brings back its time.
        holder->lastRefreshTime = refreshTimeOf(*root);
        // addArrayData is called even when readIndexMap finds nothing under listKey, which happens
        // when the key differs from the one saveNamedList wrote.
        holder->addArrayData(readIndexMap<R>(*root, listKey));
    }
    return holder;
}

// For callers that need not tell a missing file from a stored empty list: both come back as an
// empty list. The methods returning std::optional use loadIndexedList directly to keep the two
// apart.
template <class R>
QList<std::shared_ptr<R>> loadListOrEmpty(const QString& name)
{
    return loadIndexedList<R>(name).value_or(QList<std::shared_ptr<R>>());
}

// Object: the record built from the whole root; null without a file.
template <class R>
std::shared_ptr<R> loadObject(const QString& name)
{
    // A missing or unreadable file gives null rather than an empty object, so callers must check.
    // loadPlatformServiceInfoFromLocal and loadIconListCacheDictFromLocal instead always build an
    // object.
    const std::optional<QVariantMap> root = readDictionary(name);
    return root ? std::make_shared<R>(*root) : nullptr;
}

// The key under which five of the named outfit lists keep their records; the weekly hot goods list
// uses "list" instead. The saver and loader of each file must pass the same key.
const QString kSuitList = QStringLiteral("suitList");

} // namespace
} // namespace localcache

// Outfit activities -------------------------------------------------------------------

void QOVALocalDataManager::saveActivityDataToLocal(QOVAStyleDataSource& holder)
{
    const QVariantMap map = localcache::indexMapOfItems<QOVAActivityData>(holder.listArray());
    // One clock reading stamps both the holder in memory and the file, which is why the holder is
    // taken by non-const reference. Unlike saveSubjectDataToLocal, this restamps on every save.
    const double now = base::now();
    holder.lastRefreshTime = now;
    localcache::writeFile(localcache::names::activity, localcache::listWithTime(QStringLiteral("data"), map, now));
}

QOVALocalDataManager::Holder QOVALocalDataManager::loadActivityListDataFromLocal()
{
    // The time comes back only when at least one activity was read, through loadStampedIntoHolder.
    return localcache::loadStampedIntoHolder<QOVAActivityData>(localcache::names::activity);
}

// Fashion themes --------------------------------------------------------------------------

void QOVALocalDataManager::saveSubjectDataToLocal(const QOVAStyleDataSource& holder)
{
    // Subjects keep the holder's existing time rather than the clock, so a later load reports when
    // the holder was last stamped, not when it was saved.
    localcache::saveStampedItems<QOVAExpressData>(
        localcache::names::subjects, holder.listArray(), holder.lastRefreshTime);
}

QOVALocalDataManager::Holder QOVALocalDataManager::loadSubjectDataFromLocal()
{
    // The counterpart of saveSubjectDataToLocal. An empty subjects file yields an empty holder
    // without its stored time.
    return localcache::loadStampedIntoHolder<QOVAExpressData>(localcache::names::subjects);
}

void QOVALocalDataManager::cleanSubjectDataCache()
{
    // Removes only the subjects file; cleanAllCache calls this along with the others.
    localcache::removeFile(localcache::names::subjects);
}

// Tag types and outfit tags ----------------------------------------------------------------

void QOVALocalDataManager::saveTagsTypeDataToLocal(const List<QOVATagTypeData>& list)
{
    // Tag types are kept as an indexed list with no time stamp.
    localcache::saveIndexedList(localcache::names::tagTypes, list);
}

QOVALocalDataManager::List<QOVATagTypeData> QOVALocalDataManager::loadTagsTypeDataFromLocal()
{
    // A missing file and a stored empty list both give an empty list here.
    return localcache::loadListOrEmpty<QOVATagTypeData>(localcache::names::tagTypes);
}

void QOVALocalDataManager::cleanTagsTypeDataCache()
{
    // Called by cleanAllCache, and by checkUpdateCleanCache while its flag is unset.
    localcache::removeFile(localcache::names::tagTypes);
}

void QOVALocalDataManager::saveSuitTagsDataToLocal(const List<QOVASuitTag>& list)
{
    localcache::saveIndexedList(localcache::names::suitTags, list);
}

QOVALocalDataManager::List<QOVASuitTag> QOVALocalDataManager::loadSuitTagsDataFromLocal()
{
    // Empty list when there is no readable file; tag lists are never null.
    return localcache::loadListOrEmpty<QOVASuitTag>(localcache::names::suitTags);
}

void QOVALocalDataManager::cleanSuitTagsDataCache()
{
    localcache::removeFile(localcache::names::suitTags);
}

// Diary and collections -------------------------------------------------------------------

void QOVALocalDataManager::saveMyDiaryDataToLocal(const List<QOVASuitData>& list)
{
    localcache::saveIndexedList(localcache::names::myDiary, list);
}

std::optional<QOVALocalDataManager::List<QOVASuitData>> QOVALocalDataManager::loadMyDiaryDataFromLocal()
{
    // Returned as an optional, so callers can tell a diary list that cannot be read (none) from
    // one that was cached empty.
    return localcache::loadIndexedList<QOVASuitData>(localcache::names::myDiary);
}

void QOVALocalDataManager::cleanMyDiaryDataCache()
{
    localcache::removeFile(localcache::names::myDiary);
}

void QOVALocalDataManager::saveMyCollectDataToLocal(const List<QOVAGoodsInfoData>& list)
{
    localcache::saveIndexedList(localcache::names::myCollect, list);
}

std::optional<QOVALocalDataManager::List<QOVAGoodsInfoData>> QOVALocalDataManager::loadMyCollectDataFromLocal()
{
    // Optional for the same reason as the diary: none and empty are different answers.
    return localcache::loadIndexedList<QOVAGoodsInfoData>(localcache::names::myCollect);
}

void QOVALocalDataManager::cleanMyCollectDataCache()
{
    localcache::removeFile(localcache::names::myCollect);
}

void QOVALocalDataManager::saveCollectMediaDataToLocal(const List<QOVAExpressData>& list)
{
    localcache::saveIndexedList(localcache::names::collectMedia, list);
}

std::optional<QOVALocalDataManager::List<QOVAExpressData>> QOVALocalDataManager::loadCollectMediaDataFromLocal()
{
    // None when the collected media file cannot be read; an empty list when it was saved empty.
    return localcache::loadIndexedList<QOVAExpressData>(localcache::names::collectMedia);
}

void QOVALocalDataManager::cleanCollectMediaDataCache()
{
    localcache::removeFile(localcache::names::collectMedia);
}

void QOVALocalDataManager::saveCollectSuitToLocal(const List<QOVASuitData>& list)
{
    localcache::saveIndexedList(localcache::names::collectSuit, list);
}

QOVALocalDataManager::List<QOVASuitData> QOVALocalDataManager::loadCollectSuitFromLocal()
{
    // Collected outfits fall back to an empty list, unlike the collected goods and media above.
    return localcache::loadListOrEmpty<QOVASuitData>(localcache::names::collectSuit);
}

void QOVALocalDataManager::cleanCollectSuitCache()
{
    localcache::removeFile(localcache::names::collectSuit);
}

// Outfits tab, shopkeepers, feedback -------------------------------------------------------

void QOVALocalDataManager::saveDressImpressDataToLocal(const List<QOVASuitData>& list)
{
    // Hot and followed outfit lists are separate files of the same record type; saving one never
    // touches the other.
    localcache::saveIndexedList(localcache::names::dressImpressHot, list);
}

QOVALocalDataManager::List<QOVASuitData> QOVALocalDataManager::loadDressImpressFromLocal()
{
    // Empty list when there is no readable file.
    return localcache::loadListOrEmpty<QOVASuitData>(localcache::names::dressImpressHot);
}

void QOVALocalDataManager::cleanDressImpressCache()
{
    localcache::removeFile(localcache::names::dressImpressHot);
}

void QOVALocalDataManager::saveFollowDressImpressDataToLocal(const List<QOVASuitData>& list)
{
    localcache::saveIndexedList(localcache::names::dressImpressFollow, list);
}

QOVALocalDataManager::List<QOVASuitData> QOVALocalDataManager::loadFollowDressImpressFromLocal()
{
    return localcache::loadListOrEmpty<QOVASuitData>(localcache::names::dressImpressFollow);
}

void QOVALocalDataManager::cleanFollowDressImpressCache()
{
    localcache::removeFile(localcache::names::dressImpressFollow);
}

void QOVALocalDataManager::saveNewShopkeeperToLocal(const List<QOVAShopkeeperRankData>& list)
{
    // New and hot shopkeeper lists share a record type but are kept in separate files.
    localcache::saveIndexedList(localcache::names::shopkeepersNew, list);
}

QOVALocalDataManager::List<QOVAShopkeeperRankData> QOVALocalDataManager::loadNewShopkeeperFromLocal()
{
    return localcache::loadListOrEmpty<QOVAShopkeeperRankData>(localcache::names::shopkeepersNew);
}

void QOVALocalDataManager::saveHotShopkeeperToLocal(const List<QOVAShopkeeperRankData>& list)
{
    localcache::saveIndexedList(localcache::names::shopkeepersHot, list);
}

QOVALocalDataManager::List<QOVAShopkeeperRankData> QOVALocalDataManager::loadHotShopkeeperFromLocal()
{
    return localcache::loadListOrEmpty<QOVAShopkeeperRankData>(localcache::names::shopkeepersHot);
}

void QOVALocalDataManager::saveFeedBackDataToLocal(const List<QOVAFeedBackData>& list)
{
    // Feedback records as an indexed list with no time.
    localcache::saveIndexedList(localcache::names::feedback, list);
}

QOVALocalDataManager::List<QOVAFeedBackData> QOVALocalDataManager::loadFeedBackDataFromLocal()
{
    return localcache::loadListOrEmpty<QOVAFeedBackData>(localcache::names::feedback);
}

void QOVALocalDataManager::cleanFeedBackDataCache()
{
    localcache::removeFile(localcache::names::feedback);
}

// Runway brands ----------------------------------------------------------------------------

void QOVALocalDataManager::saveTStageBrandUserListWithArray(const List<QOVAUserData>& list)
{
    localcache::saveIndexedList(localcache::names::tStageBrands, list);
}

std::optional<QOVALocalDataManager::List<QOVAUserData>> QOVALocalDataManager::loadAllTStageBrandUserListFromLocal()
{
    // Callers take no order from this list; it comes back in position order.
    return localcache::loadIndexedList<QOVAUserData>(localcache::names::tStageBrands);
}

void QOVALocalDataManager::cleanTStageBrandCache()
{
    localcache::removeFile(localcache::names::tStageBrands);
}

// Shopping tab objects ---------------------------------------------------------------------

void QOVALocalDataManager::saveDailyGoodsDataToLocal(const QOVADailyGoodsData& goods)
{
    // The object writes itself with outputAsDictionary. The loader rebuilds it from that whole
    // dictionary, so the writer and the constructor must stay matched.
    localcache::writeFile(localcache::names::dailyGoods, goods.outputAsDictionary());
}

std::shared_ptr<QOVADailyGoodsData> QOVALocalDataManager::loadDailyGoodsDataFromLocal()
{
    // Null when no file can be read.
    return localcache::loadObject<QOVADailyGoodsData>(localcache::names::dailyGoods);
}

void QOVALocalDataManager::cleanDailyGoodsDataCache()
{
    localcache::removeFile(localcache::names::dailyGoods);
}

void QOVALocalDataManager::saveCheapGoodsDataToLocal(const QOVACheapGoodsData& goods)
{
    // Same form as the daily goods: the object's own dictionary is the whole file.
    localcache::writeFile(localcache::names::cheapGoods, goods.outputAsDictionary());
}

std::shared_ptr<QOVACheapGoodsData> QOVALocalDataManager::loadCheapGoodsDataFromLocal()
{
    // Null when no file can be read; there is no time stamp to read back.
    return localcache::loadObject<QOVACheapGoodsData>(localcache::names::cheapGoods);
}

// Raw files --------------------------------------------------------------------------------

void QOVALocalDataManager::saveBeautyShowDictToLocal(const QVariantMap& dict)
{
    // Stored exactly as given, with no time or index added. The loader returns none when the file
    // cannot be read as a dictionary.
    localcache::writeFile(localcache::names::beautyShow, dict);
}
std::optional<QVariantMap> QOVALocalDataManager::loadBeautyShowDictFromLocal()
{
    return localcache::readDictionary(localcache::names::beautyShow);
}

void QOVALocalDataManager::saveAddressInfoToLocal(const QVariantMap& dict)
{
    // Address info is a raw dictionary, written as given.
    localcache::writeFile(localcache::names::addressInfo, dict);
}
std::optional<QVariantMap> QOVALocalDataManager::loadAddressUpdatedDictionary()
{
    return localcache::readDictionary(localcache::names::addressInfo);
}

void QOVALocalDataManager::saveShoppingSelectCartCacheToLocal(const QVariantMap& dict)
{
    // The cart selection is a raw dictionary; cleanShoppingCartSelectCache removes it.
    localcache::writeFile(localcache::names::cartSelection, dict);
}

std::optional<QVariantMap> QOVALocalDataManager::loadShoppingCartSelectCacheFromLocal()
{
    return localcache::readDictionary(localcache::names::cartSelection);
}

void QOVALocalDataManager::cleanShoppingCartSelectCache()
{
    localcache::removeFile(localcache::names::cartSelection);
}

void QOVALocalDataManager::saveTalentSquareDataToLocal(const QVariantMap& dict)
{
    // A raw dictionary, written as given and read back as an optional.
    localcache::writeFile(localcache::names::talentSquare, dict);
}
std::optional<QVariantMap> QOVALocalDataManager::loadTalentSquareDataToLocal()
{
    return localcache::readDictionary(localcache::names::talentSquare);
}

void QOVALocalDataManager::saveStyleStringsToLocal(const QVariantList& styles)
{
    // A list rather than a dictionary, so the loader reads it with readArray.
    localcache::writeFile(localcache::names::styleStrings, styles);
}
std::optional<QVariantList> QOVALocalDataManager::loadStyleStringsFromLocal()
{
    return localcache::readArray(localcache::names::styleStrings);
}
void QOVALocalDataManager::cleanStyleStringsCache()
{
    localcache::removeFile(localcache::names::styleStrings);
}

// Named lists ------------------------------------------------------------------------------

void QOVALocalDataManager::saveNewlyTilingSuitDataToLocal(const QOVAStyleDataSource& holder)
{
    // This and the other kSuitList saves differ only in file name; each stores the holder's own
    // time.
    localcache::saveNamedList<QOVASuitData>(localcache::names::newlyTiling, localcache::kSuitList, holder);
}

QOVALocalDataManager::Holder QOVALocalDataManager::loadNewlyTilingSuitData()
{
    // The time comes back even when the stored list is empty.
    return localcache::loadNamedList<QOVASuitData>(localcache::names::newlyTiling, localcache::kSuitList);
}
void QOVALocalDataManager::cleanNewlyTilingSuitCache()
{
    localcache::removeFile(localcache::names::newlyTiling);
}

void QOVALocalDataManager::saveWeeklyTilingSuitDataToLocal(const QOVAStyleDataSource& holder)
{
    localcache::saveNamedList<QOVASuitData>(localcache::names::weeklyTiling, localcache::kSuitList, holder);
}

QOVALocalDataManager::Holder QOVALocalDataManager::loadWeeklyTilingSuitData()
{
    return localcache::loadNamedList<QOVASuitData>(localcache::names::weeklyTiling, localcache::kSuitList);
}
void QOVALocalDataManager::cleanWeeklyTilingSuitCache()
{
    localcache::removeFile(localcache::names::weeklyTiling);
}

void QOVALocalDataManager::saveNewlyRealSuitDataToLocal(const QOVAStyleDataSource& holder)
{
    // Saved like the other suit lists under kSuitList.
    localcache::saveNamedList<QOVASuitData>(localcache::names::newlyReal, localcache::kSuitList, holder);
}

QOVALocalDataManager::Holder QOVALocalDataManager::loadNewlyRealSuitData()
{
    return localcache::loadNamedList<QOVASuitData>(localcache::names::newlyReal, localcache::kSuitList);
}

void QOVALocalDataManager::saveWeeklyRealSuitDataToLocal(const QOVAStyleDataSource& holder)
{
    localcache::saveNamedList<QOVASuitData>(localcache::names::weeklyReal, localcache::kSuitList, holder);
}

QOVALocalDataManager::Holder QOVALocalDataManager::loadWeeklyRealSuitData()
{
    return localcache::loadNamedList<QOVASuitData>(localcache::names::weeklyReal, localcache::kSuitList);
}

void QOVALocalDataManager::saveWeeklyHotGoodsDataToLocal(const QOVAStyleDataSource& holder)
{
    // The only named list here keyed "list"; the loader below must use the same literal.
    localcache::saveNamedList<QOVAGoodsInfoData>(localcache::names::weeklyHotGoods, QStringLiteral("list"), holder);
}

QOVALocalDataManager::Holder QOVALocalDataManager::loadWeeklyHotGoodsData()
{
    return localcache::loadNamedList<QOVAGoodsInfoData>(localcache::names::weeklyHotGoods, QStringLiteral("list"));
}

void QOVALocalDataManager::cleanWeeklyHotGoodsCache()
{
    localcache::removeFile(localcache::names::weeklyHotGoods);
}

void QOVALocalDataManager::saveMaleDressImpressDataToLocal(const QOVAStyleDataSource& holder)
{
    localcache::saveNamedList<QOVASuitData>(localcache::names::maleDressImpress, localcache::kSuitList, holder);
}

QOVALocalDataManager::Holder QOVALocalDataManager::loadMaleDressImpressData()
{
    return localcache::loadNamedList<QOVASuitData>(localcache::names::maleDressImpress, localcache::kSuitList);
}

void QOVALocalDataManager::cleanMaleDressImpressCache()
{
    localcache::removeFile(localcache::names::maleDressImpress);
}

// Search histories of records --------------------------------------------------------------

void QOVALocalDataManager::saveHowToDressSearchHistory(const List<QOVASuitTag>& list)
{
    // Search history records kept as an indexed list, without a time.
    localcache::saveIndexedList(localcache::names::howToDressSearches, list);
}

QOVALocalDataManager::List<QOVASuitTag> QOVALocalDataManager::loadHowToDressSearchHistory()
{
    // Empty list when there is no history file.
    return localcache::loadListOrEmpty<QOVASuitTag>(localcache::names::howToDressSearches);
}

void QOVALocalDataManager::cleanHowToDressSearchHistory()
{
    localcache::removeFile(localcache::names::howToDressSearches);
}

void QOVALocalDataManager::saveSearchTagSearchHistory(const List<QOVATagData>& list)
{
    // Tag search history has its own file, separate from the how-to-dress history.
    localcache::saveIndexedList(localcache::names::searchTagSearches, list);
}

QOVALocalDataManager::List<QOVATagData> QOVALocalDataManager::loadSearchTagSearchHistory()
{
    return localcache::loadListOrEmpty<QOVATagData>(localcache::names::searchTagSearches);
}

void QOVALocalDataManager::cleanSearchTagSearchHistory()
{
    localcache::removeFile(localcache::names::searchTagSearches);
}

void QOVALocalDataManager::saveSearchBrandSearchHistory(const List<QOVAUserData>& list)
{
    // Brand search history has its own file as well; each history's clean method removes only that
    // file.
    localcache::saveIndexedList(localcache::names::searchBrandSearches, list);
}

QOVALocalDataManager::List<QOVAUserData> QOVALocalDataManager::loadSearchBrandSearchHistory()
{
    return localcache::loadListOrEmpty<QOVAUserData>(localcache::names::searchBrandSearches);
}

void QOVALocalDataManager::cleanSearchBrandSearchHistory()
{
    localcache::removeFile(localcache::names::searchBrandSearches);
}

// Start-up content ---------------------------------------------------------------------------

void QOVALocalDataManager::savePlatformServiceInfoToLocal(const PlatformServiceInfo& info)
{
    // Written through the object's outputAsDictionary and rebuilt from it by the loader below.
    localcache::writeFile(localcache::names::platformServiceInfo, info.outputAsDictionary());
}

std::shared_ptr<PlatformServiceInfo> QOVALocalDataManager::loadPlatformServiceInfoFromLocal()
{
    // Never null: with no readable file, the object is built from an empty map, unlike loadObject.
    // Callers get whatever the constructor makes of that map.
    return std::make_shared<PlatformServiceInfo>(
        localcache::readDictionary(localcache::names::platformServiceInfo).value_or(QVariantMap()));
}

void QOVALocalDataManager::cleanPlatformServiceInfo()
{
    localcache::removeFile(localcache::names::platformServiceInfo);
}

void QOVALocalDataManager::saveStartupImageArrayInfoToLocal(const List<StartupImageInfo>& list)
{
    // Saved with saveIndexedList but read with a custom builder below.
    localcache::saveIndexedList(localcache::names::startupImages, list);
}

QOVALocalDataManager::List<StartupImageInfo> QOVALocalDataManager::loadStartupImageArrayFromLocal()
{
    // The optional from readDictionary is passed on unopened, and each record is built with
    // StartupImageInfo::CacheForm rather than the plain dictionary constructor, so this reader
    // must match the form the records were written in.
    return localcache::readIndexMap<StartupImageInfo>(localcache::readDictionary(localcache::names::startupImages),
        [](const QVariantMap& dict) { return std::make_shared<StartupImageInfo>(dict, StartupImageInfo::CacheForm); });
}

void QOVALocalDataManager::cleanStartupImageArrayInfo()
{
    localcache::removeFile(localcache::names::startupImages);
}

void QOVALocalDataManager::saveIconListDataInfoToLocal(const IconListDataInfo& icons)
{
    // The icon list writes its own dictionary; the loader rebuilds it from the same map.
    localcache::writeFile(localcache::names::iconList, icons.outputAsDictionary());
}

std::shared_ptr<IconListDataInfo> QOVALocalDataManager::loadIconListCacheDictFromLocal()
{
    // Like the platform service info, this always returns an object, built from an empty map when
    // there is no file.
    return std::make_shared<IconListDataInfo>(
        localcache::readDictionary(localcache::names::iconList).value_or(QVariantMap()));
}

void QOVALocalDataManager::cleanIconListDataInfoCache()
{
    localcache::removeFile(localcache::names::iconList);
}

void QOVALocalDataManager::cleanStartupImageInfo()
{
    // Removes the file under names::oldStartupImage. This is a different file from the startup
    // image list that cleanStartupImageArrayInfo removes.
    localcache::removeFile(localcache::names::oldStartupImage);
}

// Custom outfit list -------------------------------------------------------------------------

void QOVALocalDataManager::saveCustomSuitCacheToLocal(const QOVAStyleDataSource& holder)
{
    const QVariantMap map = localcache::indexMapOfItems<QOVASuitData>(holder.listArray());
    // Stamped with the clock at save time instead of the holder's time, and the holder itself is
    // left unchanged, unlike saveActivityDataToLocal.
    localcache::writeFile(
        localcache::names::customSuits, localcache::listWithTime(QStringLiteral("data"), map, base::now()));
}

QOVALocalDataManager::Holder QOVALocalDataManager::loadCustomSuitCacheFromLocal()
{
    auto holder = std::make_shared<QOVAStyleDataSource>();
    if (const std::optional<QVariantMap> root = localcache::readDictionary(localcache::names::customSuits)) {
        // Records are appended straight to the list, bypassing addArrayData.
        for (const auto& suit : localcache::readIndexMap<QOVASuitData>(*root, QStringLiteral("data")))
            holder->mutableListArray().append(suit);
        // The stored time is taken even when no records were read.
        holder->lastRefreshTime = localcache::refreshTimeOf(*root);
    }
    return holder;
}

void QOVALocalDataManager::cleanCustomSuitCache()
{
    localcache::removeFile(localcache::names::customSuits);
}

// Lists with a time the caller gives -----------------------------------------------------------

void QOVALocalDataManager::saveHotSuitTagsDataToLocal(const List<QOVASuitTag>& list, double lastRefreshTime)
{
    // The file gets exactly the time the caller passes; the loader below returns it through its
    // pointer.
    localcache::saveStampedWithTime(localcache::names::hotSuitTags, list, lastRefreshTime);
}

QOVALocalDataManager::List<QOVASuitTag> QOVALocalDataManager::loadHotSuitTagsDataFromLocalSetLastRefreshTime(
    double* lastRefreshTime)
{
    // lastRefreshTime may be null. It is set to 0 when there is no readable file.
    return localcache::loadStampedWithTime<QOVASuitTag>(localcache::names::hotSuitTags, lastRefreshTime);
}

void QOVALocalDataManager::cleanHotSuitTagsDataCache()
{
    localcache::removeFile(localcache::names::hotSuitTags);
}

void QOVALocalDataManager::saveBrandGroupDataToLacal(const List<QOVABrandGroupData>& list, double lastRefreshTime)
{
    // Brand groups are stored the same way as the hot suit tags: an indexed list under "data" with
    // the caller's time.
    localcache::saveStampedWithTime(localcache::names::brandGroups, list, lastRefreshTime);
}

QOVALocalDataManager::List<QOVABrandGroupData> QOVALocalDataManager::loadBrandGroupDataFromLocalSetLastRefreshTime(
    double* lastRefreshTime)
{
    // Returns an empty list and time 0 when there is no readable file.
    return localcache::loadStampedWithTime<QOVABrandGroupData>(localcache::names::brandGroups, lastRefreshTime);
}

void QOVALocalDataManager::cleanBrandGroupDataCache()
{
    localcache::removeFile(localcache::names::brandGroups);
}

// Lists of earlier screens ---------------------------------------------------------------------

void QOVALocalDataManager::saveBodyfitTagsDataToLocal(const List<QOVABodyFitTag>& list)
{
    const QVariantMap map = localcache::indexMap(list);
    // Restamped with the current time on each save, so the stored time is when the list was
    // written.
    localcache::writeFile(
        localcache::names::bodyFitTags, localcache::listWithTime(QStringLiteral("data"), map, base::now()));
}

void QOVALocalDataManager::cleanBodyfitTagsDataCache()
{
    localcache::removeFile(localcache::names::bodyFitTags);
}

void QOVALocalDataManager::saveHotCombinationTagsToLocal(const List<QOVASuitTagCombination>& list)
{
    // Tag combinations as an indexed list with no time.
    localcache::saveIndexedList(localcache::names::hotCombinationTags, list);
}

QOVALocalDataManager::List<QOVASuitTagCombination> QOVALocalDataManager::loadHotCombinationTagsFromLocal()
{
    return localcache::loadListOrEmpty<QOVASuitTagCombination>(localcache::names::hotCombinationTags);
}

void QOVALocalDataManager::cleanHotCombinationTagsCache()
{
    localcache::removeFile(localcache::names::hotCombinationTags);
}

void QOVALocalDataManager::saveMyImpressDataToLocal(const List<QOVASuitData>& list)
{
    localcache::saveIndexedList(localcache::names::myImpress, list);
}

std::optional<QOVALocalDataManager::List<QOVASuitData>> QOVALocalDataManager::loadMyImpressDataFromLocal()
{
    // Optional, so an unreadable file (none) differs from an empty list.
    return localcache::loadIndexedList<QOVASuitData>(localcache::names::myImpress);
}

void QOVALocalDataManager::cleanMyImpressDataCache()
{
    localcache::removeFile(localcache::names::myImpress);
}

void QOVALocalDataManager::saveDiscoveryToLocal(const List<QOVASuitData>& list)
{
    // Discovery outfits as an indexed list; the loader gives an empty list when there is no file.
    localcache::saveIndexedList(localcache::names::discovery, list);
}

QOVALocalDataManager::List<QOVASuitData> QOVALocalDataManager::loadDiscoveryDataFromLocal()
{
    return localcache::loadListOrEmpty<QOVASuitData>(localcache::names::discovery);
}

void QOVALocalDataManager::cleanDiscoveryDataCache()
{
    localcache::removeFile(localcache::names::discovery);
}

void QOVALocalDataManager::saveTalentDataToLocal(const List<QOVATalentData>& list)
{
    // Talents as an indexed list with no time stamp.
    localcache::saveIndexedList(localcache::names::talents, list);
}

QOVALocalDataManager::List<QOVATalentData> QOVALocalDataManager::loadTalentDataFromLocal()
{
    return localcache::loadListOrEmpty<QOVATalentData>(localcache::names::talents);
}

void QOVALocalDataManager::cleanTalentDataCache()
{
    localcache::removeFile(localcache::names::talents);
}

void QOVALocalDataManager::saveCategoryDataToLocal(const List<QOVACategoryData>& list)
{
    // Categories as an indexed list; cleanCategoryDataCache removes the file.
    localcache::saveIndexedList(localcache::names::categories, list);
}

void QOVALocalDataManager::cleanCategoryDataCache()
{
    localcache::removeFile(localcache::names::categories);
}

void QOVALocalDataManager::saveHotShoppingListDataToLocal(const List<HalfPriceData>& list)
{
    localcache::saveIndexedList(localcache::names::hotShoppingList, list);
}

std::optional<QOVALocalDataManager::List<HalfPriceData>> QOVALocalDataManager::loadHotShoppingListDataFromLocal()
{
    // Optional, so callers can tell no cached list from an empty one.
    return localcache::loadIndexedList<HalfPriceData>(localcache::names::hotShoppingList);
}

void QOVALocalDataManager::cleanHotShoppingListDataCache()
{
    localcache::removeFile(localcache::names::hotShoppingList);
}

void QOVALocalDataManager::saveNewShoppingListDataToLocal(const List<QOVAGoodsInfoData>& list)
{
    localcache::saveIndexedList(localcache::names::newShoppingList, list);
}

std::optional<QOVALocalDataManager::List<QOVAGoodsInfoData>> QOVALocalDataManager::loadNewShoppingListDataFromLocal()
{
    // Same form as the hot shopping list, but a separate file holding a different record type.
    return localcache::loadIndexedList<QOVAGoodsInfoData>(localcache::names::newShoppingList);
}

void QOVALocalDataManager::cleanNewShoppingListDataCache()
{
    localcache::removeFile(localcache::names::newShoppingList);
}

void QOVALocalDataManager::saveMenCategoryArrayToLocal(const List<QOVACategoryData>& list)
{
    // Men's categories are kept apart from the categories file, though they share a record type.
    localcache::saveIndexedList(localcache::names::menCategories, list);
}

QOVALocalDataManager::List<QOVACategoryData> QOVALocalDataManager::loadMenCategoryArrayFromLocal()
{
    return localcache::loadListOrEmpty<QOVACategoryData>(localcache::names::menCategories);
}

void QOVALocalDataManager::cleanMenCategoryArrayCache()
{
    localcache::removeFile(localcache::names::menCategories);
}

void QOVALocalDataManager::saveMenSubjectDataToLocal(const List<QOVAExpressData>& list)
{
    // Men's subjects as a plain indexed list, unlike the stamped subjects file.
    localcache::saveIndexedList(localcache::names::menSubjects, list);
}

QOVALocalDataManager::List<QOVAExpressData> QOVALocalDataManager::loadMenSubjectDataFromLocal()
{
    return localcache::loadListOrEmpty<QOVAExpressData>(localcache::names::menSubjects);
}

void QOVALocalDataManager::cleanMenSubjectCache()
{
    localcache::removeFile(localcache::names::menSubjects);
}

// Wipes ------------------------------------------------------------------------------------------

void QOVALocalDataManager::cleanAllCache()
{
    // Each call defined in this file removes its own named file, so none of them depends on
    // another having run first. The same method runs again on a later call, and files already gone
    // are not recreated.
    cleanCustomSuitCache();
    cleanSubjectDataCache();
    cleanMediaDataCache();
    cleanSuitTagsDataCache();
    cleanHotSuitTagsDataCache();
    cleanHotCombinationTagsCache();
    cleanMyDiaryDataCache();
    cleanMyCollectDataCache();
    cleanCollectMediaDataCache();
    cleanNotifyDataCache();
    cleanDiscoveryDataCache();
    cleanCollectSuitCache();
    cleanTalentDataCache();
    cleanDressImpressCache();
    cleanFollowDressImpressCache();
    cleanStyleStringsCache();
    cleanCategoryDataCache();
    cleanFeedBackDataCache();
    cleanStyleDressImpressCache();
    cleanTagDressImpressCache();
    cleanTStageCache();
    cleanTStageBrandCache();
    cleanHotShoppingListDataCache();
    cleanDailyGoodsDataCache();
    cleanNewlyTilingSuitCache();
    cleanWeeklyTilingSuitCache();
    cleanWeeklyHotGoodsCache();
    cleanMenCategoryArrayCache();
    cleanMenStyleDressImpressCache();
    cleanMaleDressImpressCache();
    cleanMenSubjectCache();
    cleanHowToDressSearchHistory();
    cleanSearchTagSearchHistory();
    cleanGroupBrandDataCache();
    cleanBrandGroupDataCache();
    cleanSearchBrandSearchHistory();
    cleanShoppingCartSelectCache();
    cleanPlatformServiceInfo();
    cleanStartupImageInfo();
    cleanBodyfitTagsDataCache();
    cleanStartupImageArrayInfo();
    cleanIconListDataInfoCache();
    cleanTagsTypeDataCache();
    cleanSearchHistoryCache();
    cleanShakeShakeDataCache();
}

void QOVALocalDataManager::checkUpdateCleanCache()
{
    // The flag in the user defaults records whether this one-time clean has already run on this
    // device. A different key would make the clean run once more.
    const QString key = QStringLiteral("checkCacheV6_0");
    base::UserDefaults& defaults = base::UserDefaults::standard();
    // A set flag means the clean has already run, so every later call returns without touching any
    // file.
    if (defaults.boolForKey(key))
        return;
    // The file is removed before the flag is set. If the process ends between the two steps, the
    // clean runs again on the next call instead of being skipped.
    cleanTagsTypeDataCache();
    defaults.setBool(key, true);
    // Writes the flag out at once rather than waiting for the defaults to be written out later, so
    // the one-time clean is recorded as soon as it is done.
    defaults.synchronize();
}
