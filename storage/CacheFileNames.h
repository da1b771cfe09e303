/*
 * Names each list cache file once, as a QString constant, so every reader, writer and remover of a
 * list refers to the same file. The constants are grouped by how the app uses them, and one name
 * belongs to an outdated file that is only deleted. Because each constant is declared inline, it
 * is a single object shared by every translation unit that includes this header.
 */
#pragma once

// The name constants of the list cache files. A file in the Documents folder
// bears its constant without the leading "/" and has no extension. Every file
// is shared by all accounts on the device.

#include <QString>

namespace localcache::names {

// Lists of the screens in use.
inline const QString activity = QStringLiteral("/QOVAActivityDataSource");
// The value, not the constant's name, ties a list to its file. Changing a value leaves what is
// stored under the old name unread, and two constants with equal text would share one file.
inline const QString subjects = QStringLiteral("/QOVAExpressDataSource");
inline const QString tagTypes = QStringLiteral("/QOVATagsTypeDataSource");
inline const QString suitTags = QStringLiteral("/QOVASuitTagsDataSource");
inline const QString myDiary = QStringLiteral("/QOVAMyDiaryDataSource");
inline const QString myCollect = QStringLiteral("/QOVAMyCollectDataSource");
inline const QString collectMedia = QStringLiteral("/QOVACollectMediaDataSource");
inline const QString collectSuit = QStringLiteral("/QOVACollectSuitDataSource");
inline const QString sessions = QStringLiteral("/QOVASessionDataSource");
inline const QString notices = QStringLiteral("/QOVANotifyDataSource");
// Every broadcast file begins with this prefix; a category's posts append its id.
inline const QString broadcastPrefix = QStringLiteral("/QOVABroadcastDatasource");
// This value begins with the text of broadcastPrefix, so anything that picks files by that prefix
// also takes in the category list. The lower-case "source" in both is part of the file name and
// must stay as written.
inline const QString broadcastCategories = QStringLiteral("/QOVABroadcastDatasourceCategoryArray");
inline const QString dressImpressHot = QStringLiteral("/QOVADressImpressHot");
inline const QString dressImpressFollow = QStringLiteral("/QOVADressImpressFollow");
inline const QString shopkeepersNew = QStringLiteral("/QOVAShopKeeperNew");
inline const QString shopkeepersHot = QStringLiteral("/QOVAShopKeeperHot");
inline const QString feedback = QStringLiteral("/QOVAFeedBackData");
inline const QString styleDressImpress = QStringLiteral("/QOVAStyleDressImpressDataSource");
inline const QString tStage = QStringLiteral("/QOVATStageDataSource");
// Its leading part differs from the other names. The text is matched exactly, case included, so
// only keeping it as written finds the files already stored.
inline const QString tStageBrands = QStringLiteral("/TStageBrandUserListDataSource");
inline const QString dailyGoods = QStringLiteral("/QOVADailyGoodsDataSource");
inline const QString cheapGoods = QStringLiteral("/QOVACheapGoodsDataSource");
inline const QString offlineList = QStringLiteral("/QOVAOfflineListDataSource");
inline const QString beautyShow = QStringLiteral("/QOVABeautyShowDictCache");
inline const QString newlyTiling = QStringLiteral("/QOVANewlyTilingDataSource");
inline const QString weeklyTiling = QStringLiteral("/QOVAWeeklyTilingDataSource");
inline const QString newlyReal = QStringLiteral("/QOVANewlyRealDataSource");
inline const QString weeklyReal = QStringLiteral("/QOVAWeeklyRealDataSource");
inline const QString weeklyHotGoods = QStringLiteral("/QOVAWeeklyHotGoodsDataSource");
inline const QString howToDressSearches = QStringLiteral("/QOVAHowToDressSearchHistoryDataSource");
inline const QString searchTagSearches = QStringLiteral("/QOVASearchTagHistoryDataSource");
// Search histories are kept in separate files per kind: this one, howToDressSearches,
// searchTagSearches and searchBrandSearches share no entries, and clearing one leaves the others.
inline const QString searchHistory = QStringLiteral("/QOVASearchHistoryCache");
inline const QString addressInfo = QStringLiteral("/QOVAAddressInfoCache");
inline const QString cartSelection = QStringLiteral("/QOVAShoppingSelectCartCache");
inline const QString platformServiceInfo = QStringLiteral("/QOVAPlatformServiceInfoCache");
// This is the launch-picture list in use. oldStartupImage differs from it only by the missing
// "Array", so deleting that old file never touches this one.
inline const QString startupImages = QStringLiteral("/QOVAStartupImageArrayInfoCache");
inline const QString iconList = QStringLiteral("/QOVAIconListInfoCache");
inline const QString customSuits = QStringLiteral("/QOVACustomSuitListCache");

// Read, but written by nothing in the app.
inline const QString hotSuitTags = QStringLiteral("/QOVAHotSuitTagsDataSource");
inline const QString shake = QStringLiteral("/ShakeShakeDataCache");

// Offered by the store; no screen uses them.
inline const QString media = QStringLiteral("/QOVAMediaDataSource");
// Removing one of these constants breaks any code that still names it, while a file of that name
// already on disk stays where it is.
inline const QString bodyFitTags = QStringLiteral("/QOVABodyFitDataSource");
inline const QString hotCombinationTags = QStringLiteral("/QOVAHotCombinationTagsDataSource");
inline const QString myImpress = QStringLiteral("/QOVAMyImpressDataSource");
inline const QString discovery = QStringLiteral("/QOVADiscoveryDataSource");
inline const QString talentSquare = QStringLiteral("/QOVATalentSquareDataSource");
inline const QString talents = QStringLiteral("/QOVATalentDataSource");
inline const QString styleStrings = QStringLiteral("/QOVAHotImpressStyles");
inline const QString categories = QStringLiteral("/QOVACategorys");
inline const QString tagDressImpress = QStringLiteral("/QOVATagDressImpressDataSource");
inline const QString hotShoppingList = QStringLiteral("/QOVAHotShoppingListDataSource");
inline const QString newShoppingList = QStringLiteral("/QOVANewShoppingListDataSource");
inline const QString menCategories = QStringLiteral("/QOVAMenCategoryDataSource");
inline const QString menStyleSuits = QStringLiteral("/QOVAStyleMenSuitsDataSource");
inline const QString maleDressImpress = QStringLiteral("/QOVAMaleDressImpressDataSource");
inline const QString menSubjects = QStringLiteral("/QOVAMenSubjectDataSource");
inline const QString groupBrands = QStringLiteral("/QOVAGroupBrandDataSource");
inline const QString brandGroups = QStringLiteral("/QOVABrandGroupDataSource");
inline const QString searchBrandSearches = QStringLiteral("/QOVASearchBrandHistoryDataSource");
// The launch-picture file of an older version: only removed.
inline const QString oldStartupImage = QStringLiteral("/QOVAStartupImageInfoCache");

} // namespace localcache::names
