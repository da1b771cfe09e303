#pragma once

// The last copy of each list the service sent, one property-list file per
// list in the Documents folder, so a screen can show its content at once when
// it is created.
//
// Class operations only: nothing is kept in memory; each operation builds one
// file path, reads, writes or removes that file and returns. Main thread only
// (the read-change-write operations rely on never overlapping).
//
// Files are XML property lists whose root is a dictionary (one file's root is
// an array). Lists inside them are index maps: a dictionary from the decimal
// position ("0", "1", ...) to the item's dictionary form; an item whose form is
// empty is left out, so positions can have gaps, and an empty index map is
// left out of its parent. Reading takes the positions in ascending numeric
// order.
//
// Every save replaces the whole file in one step (a complete new file renamed
// over the old one), so a crash or a full disk during a save leaves the old
// list. A file that is missing, cannot be parsed or has the wrong root kind
// loads as that file's missing-file result; one that exists but cannot be read
// as a property list is removed at that moment. Failed writes and removes are
// silent.
//
// The store does not judge freshness: files with a "refreshTime" (seconds
// since 1970) hand it back and the screen decides. Only the shake cache
// expires by itself, after 3600 seconds.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

class HalfPriceData;
class IconListDataInfo;
class PlatformServiceInfo;
class QOVAActivityData;
class QOVABodyFitTag;
class QOVABrandGroupData;
class QOVABroadcastCategoryData;
class QOVABroadcastData;
class QOVACategoryData;
class QOVACheapGoodsData;
class QOVADailyGoodsData;
class QOVAExpressData;
class QOVAFeedBackData;
class QOVAGoodsInfoData;
class QOVAMediaData;
class QOVANotifyData;
class QOVAShopkeeperRankData;
class QOVAStyleDataSource;
class QOVASuitData;
class QOVASuitTag;
class QOVASuitTagCombination;
class QOVATStageData;
class QOVATagData;
class QOVATagTypeData;
class QOVATalentData;
class QOVAUserData;
class ShakeShakeData;
class StartupImageInfo;

class QOVALocalDataManager {
public:
    template <class R>
    using List = QList<std::shared_ptr<R>>;
    using Holder = std::shared_ptr<QOVAStyleDataSource>;

    // A list read back with the time stored beside it (0 when none was).
    template <class R>
    struct TimedList {
        List<R> data;
        double refreshTime = 0;
    };

    // Outfits kept for offline reading, by category key.
    using OfflineLists = QMap<QString, List<QOVASuitData>>;

    QOVALocalDataManager() = delete;

    // Outfit activities: the holder's list; the clock at the save becomes the
    // refresh time, in the file and in the holder. Loads through the holder's
    // addArrayData; an empty list comes back with refresh time 0.
    static void saveActivityDataToLocal(QOVAStyleDataSource& holder);
    static Holder loadActivityListDataFromLocal();

    // Fashion themes, with the holder's own refresh time.
    static void saveSubjectDataToLocal(const QOVAStyleDataSource& holder);
    static Holder loadSubjectDataFromLocal();
    static void cleanSubjectDataCache();

    // Goods tag types with their tags (empty list when missing).
    static void saveTagsTypeDataToLocal(const List<QOVATagTypeData>& list);
    static List<QOVATagTypeData> loadTagsTypeDataFromLocal();
    static void cleanTagsTypeDataCache();
    // The first tag type holding a tag of exactly that name, with the tag's
    // position among the type's fixed tags written to *index; null (and
    // *index untouched) when none does.
    static std::shared_ptr<QOVATagTypeData> getTagsDataWithTagName(const QString& tagName, int* index);
    // The first tag type of that category, or null.
    static std::shared_ptr<QOVATagTypeData> getTagsDataWithCategoryId(int categoryId);

    // All outfit tags (empty list when missing).
    static void saveSuitTagsDataToLocal(const List<QOVASuitTag>& list);
    static List<QOVASuitTag> loadSuitTagsDataFromLocal();
    static void cleanSuitTagsDataCache();

    // A user's outfit diary (absent when missing).
    static void saveMyDiaryDataToLocal(const List<QOVASuitData>& list);
    static std::optional<List<QOVASuitData>> loadMyDiaryDataFromLocal();
    static void cleanMyDiaryDataCache();
    // Puts a diary entry of the per-user store first in the diary list, as an
    // outfit: its attributes "feedId" (the outfit id, 64-bit), "feedFlags"
    // (bit 0: private) and "created".
    static void insertDiaryDataToLocal(const QVariantMap& diary);

    // Collected goods (absent when missing).
    static void saveMyCollectDataToLocal(const List<QOVAGoodsInfoData>& list);
    static std::optional<List<QOVAGoodsInfoData>> loadMyCollectDataFromLocal();
    static void cleanMyCollectDataCache();

    // Collected themes (absent when missing).
    static void saveCollectMediaDataToLocal(const List<QOVAExpressData>& list);
    static std::optional<List<QOVAExpressData>> loadCollectMediaDataFromLocal();
    static void cleanCollectMediaDataCache();

    // Collected outfits (empty list when missing).
    static void saveCollectSuitToLocal(const List<QOVASuitData>& list);
    static List<QOVASuitData> loadCollectSuitFromLocal();
    static void cleanCollectSuitCache();

    // Chat conversations and notices: at most the first 100 are stored.
    static void saveSessionToLocal(const List<QOVANotifyData>& list);
    static List<QOVANotifyData> loadSessionDataFromLocal();
    static void saveNotifyToLocal(const List<QOVANotifyData>& list);
    static List<QOVANotifyData> loadNotifyDataFromLocal();
    static void cleanNotifyDataCache();
    // Marks the first stored notice with that id and created time read; writes
    // nothing when there is none.
    static void userReadNotify(qint64 noticeId, int created);
    // Marks every stored notice read (and writes the file also when empty).
    static void userReadAllNotify();

    // The shopkeepers' broadcast categories, stamped with the clock. A save
    // that was written also removes the post lists of the categories it no
    // longer holds (and nothing else).
    static void saveBroadcastCategoryListToLocal(const List<QOVABroadcastCategoryData>& list);
    static TimedList<QOVABroadcastCategoryData> loadBroadcastCategoryListFromLocal();
    // The posts of one category, in a file of its own, stamped with the clock.
    static void saveBroadcastListToLocal(const List<QOVABroadcastData>& list, qint64 categoryId);
    static TimedList<QOVABroadcastData> loadBroadcastListFromLocalCategoryId(qint64 categoryId);
    // Gives the post the comment count in every stored list that holds it
    // (all categories and each one stored), keeping each list's time.
    static void saveBroadcastCommentCount(qint64 broadcastId, int commentCount);
    // Removes the file of the bare broadcast prefix (no category id).
    static void cleanBroadcastListCache();

    // Outfits tab: picks and followed users (empty lists when missing).
    static void saveDressImpressDataToLocal(const List<QOVASuitData>& list);
    static List<QOVASuitData> loadDressImpressFromLocal();
    static void cleanDressImpressCache();
    static void saveFollowDressImpressDataToLocal(const List<QOVASuitData>& list);
    static List<QOVASuitData> loadFollowDressImpressFromLocal();
    static void cleanFollowDressImpressCache();

    // Shopkeeper rankings, new and hot (empty lists when missing).
    static void saveNewShopkeeperToLocal(const List<QOVAShopkeeperRankData>& list);
    static List<QOVAShopkeeperRankData> loadNewShopkeeperFromLocal();
    static void saveHotShopkeeperToLocal(const List<QOVAShopkeeperRankData>& list);
    static List<QOVAShopkeeperRankData> loadHotShopkeeperFromLocal();

    // The feedback conversation (empty list when missing).
    static void saveFeedBackDataToLocal(const List<QOVAFeedBackData>& list);
    static List<QOVAFeedBackData> loadFeedBackDataFromLocal();
    static void cleanFeedBackDataCache();

    // Keyed list files: one entry per style, tag or group in one file. A save
    // replaces only its own entry (an entry of a holder without a name is not
    // stored); load-all gives the file's whole dictionary (empty when
    // missing), from which the get...InDictData operations pick one entry
    // into a new holder (empty, refresh time 0, without the entry).
    //
    // Outfits of a category by style: the list is runway shows for category
    // 1003, outfits for any other.
    static void saveStyleDressImpressDataToLocal(const QOVAStyleDataSource& holder);
    static QVariantMap loadAllStyleDressImpressFromLocal();
    static Holder getStyleDressImpressDataInDictData(const QVariantMap& dict, const QString& style, int categoryId);
    static void cleanStyleDressImpressCache();
    // Men's outfits by style.
    static void saveMenStyleDressImpressDataToLocal(const QOVAStyleDataSource& holder);
    static QVariantMap loadAllMenStyleDressImpressFromLocal();
    static Holder getMenStyleDressImpressDataInDictData(const QVariantMap& dict, const QString& style);
    static void cleanMenStyleDressImpressCache();
    // Outfits by tag, with whether the tag has themes; the pick writes that
    // flag to *hasMedia only when the entry exists.
    static void saveTagDressImpressDataToLocal(const QOVAStyleDataSource& holder, bool hasMedia);
    static QVariantMap loadAllTagDressImpressFromLocal();
    static Holder getTagDressImpressDataInDictData(const QVariantMap& dict, const QString& tag, bool* hasMedia);
    static void cleanTagDressImpressCache();
    // Brands of a group, keyed by the holder's categoryId (the group id).
    static void saveGroupBrandDataToLocal(const QOVAStyleDataSource& holder);
    static QVariantMap loadAllGroupBrandDataFromLocal();
    static Holder getGroupBrandDataInDictData(const QVariantMap& dict, const QString& groupName, int groupId);
    static void cleanGroupBrandDataCache();

    // Themes keyed by media id.
    static void saveMediaDataToLocal(const QOVAMediaData& media);
    static void saveMediaDataToLocalWithAllCacheDict(const QVariantMap& dict);
    static QVariantMap loadAllMediaDataDictFromLocal();
    static std::shared_ptr<QOVAMediaData> loadCacheMediaDataWithMediaId(qint64 mediaId);
    static void cleanMediaDataCache();

    // Runway shows ("hotList"), today's recommendation ("today") and the
    // holder's refresh time ("refreshTime").
    static void saveTStageToLocalWithHotArray(
        const QOVAStyleDataSource& holder, const std::shared_ptr<QOVATStageData>& recommend);
    static QVariantMap loadAllTStageCacheFromLocal();
    // The hot list of a loaded runway dictionary, keeping only shows whose
    // brand avatar address is longer than 4 characters.
    static List<QOVATStageData> getTStageHotArrayFromAllTStageDict(const QVariantMap& dict);
    static void cleanTStageCache();

    // Runway brands (absent when missing).
    static void saveTStageBrandUserListWithArray(const List<QOVAUserData>& list);
    static std::optional<List<QOVAUserData>> loadAllTStageBrandUserListFromLocal();
    static void cleanTStageBrandCache();

    // Shopping tab: daily picks and half-price days (null when missing).
    static void saveDailyGoodsDataToLocal(const QOVADailyGoodsData& goods);
    static std::shared_ptr<QOVADailyGoodsData> loadDailyGoodsDataFromLocal();
    static void cleanDailyGoodsDataCache();
    static void saveCheapGoodsDataToLocal(const QOVACheapGoodsData& goods);
    static std::shared_ptr<QOVACheapGoodsData> loadCheapGoodsDataFromLocal();

    // Outfits kept for offline reading. Categories without outfits are left
    // out; a load gives each category newest first (by publish time).
    static void saveOfflineListDataToLocal(const OfflineLists& lists);
    static OfflineLists loadOfflineListDataFromLocal();
    static void cleanOfflineListData();

    // Raw dictionaries, stored and returned as given (absent when missing).
    static void saveBeautyShowDictToLocal(const QVariantMap& dict);
    static std::optional<QVariantMap> loadBeautyShowDictFromLocal();
    static void saveAddressInfoToLocal(const QVariantMap& dict);
    static std::optional<QVariantMap> loadAddressUpdatedDictionary();
    // Which cart lines are ticked: sku id (decimal text) -> boolean.
    static void saveShoppingSelectCartCacheToLocal(const QVariantMap& dict);
    static std::optional<QVariantMap> loadShoppingCartSelectCacheFromLocal();
    static void cleanShoppingCartSelectCache();
    static void saveTalentSquareDataToLocal(const QVariantMap& dict);
    static std::optional<QVariantMap> loadTalentSquareDataToLocal();
    // The one file whose root is an array: style names.
    static void saveStyleStringsToLocal(const QVariantList& styles);
    static std::optional<QVariantList> loadStyleStringsFromLocal();
    static void cleanStyleStringsCache();

    // Outfit shows (flat-lay and worn, newest and this week), weekly hot goods
    // and the men's outfits: the holder's list with its own refresh time,
    // loaded through addArrayData (empty holder when missing).
    static void saveNewlyTilingSuitDataToLocal(const QOVAStyleDataSource& holder);
    static Holder loadNewlyTilingSuitData();
    static void cleanNewlyTilingSuitCache();
    static void saveWeeklyTilingSuitDataToLocal(const QOVAStyleDataSource& holder);
    static Holder loadWeeklyTilingSuitData();
    static void cleanWeeklyTilingSuitCache();
    static void saveNewlyRealSuitDataToLocal(const QOVAStyleDataSource& holder);
    static Holder loadNewlyRealSuitData();
    static void saveWeeklyRealSuitDataToLocal(const QOVAStyleDataSource& holder);
    static Holder loadWeeklyRealSuitData();
    static void saveWeeklyHotGoodsDataToLocal(const QOVAStyleDataSource& holder);
    static Holder loadWeeklyHotGoodsData();
    static void cleanWeeklyHotGoodsCache();
    static void saveMaleDressImpressDataToLocal(const QOVAStyleDataSource& holder);
    static Holder loadMaleDressImpressData();
    static void cleanMaleDressImpressCache();

    // Searched outfit tags, goods tags and brands (empty lists when missing).
    static void saveHowToDressSearchHistory(const List<QOVASuitTag>& list);
    static List<QOVASuitTag> loadHowToDressSearchHistory();
    static void cleanHowToDressSearchHistory();
    static void saveSearchTagSearchHistory(const List<QOVATagData>& list);
    static List<QOVATagData> loadSearchTagSearchHistory();
    static void cleanSearchTagSearchHistory();
    static void saveSearchBrandSearchHistory(const List<QOVAUserData>& list);
    static List<QOVAUserData> loadSearchBrandSearchHistory();
    static void cleanSearchBrandSearchHistory();

    // Search words for outfits, goods and users; empty words are not kept.
    // The load empties the three lists first, also without a file.
    static void saveSearchHistoryWithSuitHistory(
        const QStringList& suitHistory, const QStringList& goodsHistory, const QStringList& userHistory);
    static void loadSearchHistoryWithSuitHistory(
        QStringList& suitHistory, QStringList& goodsHistory, QStringList& userHistory);
    static void cleanSearchHistoryCache();

    // Start-up content with its pictures. The two single records always come
    // back (with empty fields without a file); launch pictures as a list.
    static void savePlatformServiceInfoToLocal(const PlatformServiceInfo& info);
    static std::shared_ptr<PlatformServiceInfo> loadPlatformServiceInfoFromLocal();
    static void cleanPlatformServiceInfo();
    static void saveStartupImageArrayInfoToLocal(const List<StartupImageInfo>& list);
    static List<StartupImageInfo> loadStartupImageArrayFromLocal();
    static void cleanStartupImageArrayInfo();
    static void saveIconListDataInfoToLocal(const IconListDataInfo& icons);
    static std::shared_ptr<IconListDataInfo> loadIconListCacheDictFromLocal();
    static void cleanIconListDataInfoCache();
    // The launch-picture file of an older version: only removed.
    static void cleanStartupImageInfo();

    // The custom outfit list, stamped with the clock (the holder is not);
    // the load appends the records directly and keeps the stored time.
    static void saveCustomSuitCacheToLocal(const QOVAStyleDataSource& holder);
    static Holder loadCustomSuitCacheFromLocal();
    static void cleanCustomSuitCache();

    // Hot outfit tags and brand groups with a time the caller gives; the
    // load writes the stored time (0 when missing) to *lastRefreshTime.
    static void saveHotSuitTagsDataToLocal(const List<QOVASuitTag>& list, double lastRefreshTime);
    static List<QOVASuitTag> loadHotSuitTagsDataFromLocalSetLastRefreshTime(double* lastRefreshTime);
    static void cleanHotSuitTagsDataCache();
    static void saveBrandGroupDataToLacal(const List<QOVABrandGroupData>& list, double lastRefreshTime);
    static List<QOVABrandGroupData> loadBrandGroupDataFromLocalSetLastRefreshTime(double* lastRefreshTime);
    static void cleanBrandGroupDataCache();

    // The shake lottery's state, stamped with the clock; null when missing or
    // stored more than 3600 seconds ago.
    static void saveShakeShakeDataToLocal(const ShakeShakeData& shake);
    static std::shared_ptr<ShakeShakeData> loadShakeShakeData();
    static void cleanShakeShakeDataCache();

    // Body-fit tags stamped with the clock; the load gives them with their
    // time, or nothing when no tag or no time is stored.
    static void saveBodyfitTagsDataToLocal(const List<QOVABodyFitTag>& list);
    static std::optional<TimedList<QOVABodyFitTag>> loadBodyfitTagsDataFromLocal();
    static void cleanBodyfitTagsDataCache();

    // Lists kept by earlier screens.
    static void saveHotCombinationTagsToLocal(const List<QOVASuitTagCombination>& list);
    static List<QOVASuitTagCombination> loadHotCombinationTagsFromLocal();
    static void cleanHotCombinationTagsCache();
    static void saveMyImpressDataToLocal(const List<QOVASuitData>& list);
    static std::optional<List<QOVASuitData>> loadMyImpressDataFromLocal();
    static void cleanMyImpressDataCache();
    static void saveDiscoveryToLocal(const List<QOVASuitData>& list);
    static List<QOVASuitData> loadDiscoveryDataFromLocal();
    static void cleanDiscoveryDataCache();
    static void saveTalentDataToLocal(const List<QOVATalentData>& list);
    static List<QOVATalentData> loadTalentDataFromLocal();
    static void cleanTalentDataCache();
    // Categories; the load leaves out category 1003 (the runway entry the
    // discovery menu adds itself).
    static void saveCategoryDataToLocal(const List<QOVACategoryData>& list);
    static List<QOVACategoryData> loadCategoryDataFromLocal();
    static void cleanCategoryDataCache();
    static void saveHotShoppingListDataToLocal(const List<HalfPriceData>& list);
    static std::optional<List<HalfPriceData>> loadHotShoppingListDataFromLocal();
    static void cleanHotShoppingListDataCache();
    static void saveNewShoppingListDataToLocal(const List<QOVAGoodsInfoData>& list);
    static std::optional<List<QOVAGoodsInfoData>> loadNewShoppingListDataFromLocal();
    static void cleanNewShoppingListDataCache();
    static void saveMenCategoryArrayToLocal(const List<QOVACategoryData>& list);
    static List<QOVACategoryData> loadMenCategoryArrayFromLocal();
    static void cleanMenCategoryArrayCache();
    static void saveMenSubjectDataToLocal(const List<QOVAExpressData>& list);
    static List<QOVAExpressData> loadMenSubjectDataFromLocal();
    static void cleanMenSubjectCache();

    // Removes the 45 files of a full reset (not the lists without a remove
    // operation, the broadcast files, "my impress", the new shopping list or
    // the offline list).
    static void cleanAllCache();
    // Once per install (settings key "checkCacheV6_0"): drops the tag types.
    static void checkUpdateCleanCache();
};
