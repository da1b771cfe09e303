// Cache files that do more than store one list: the keyed list files (one
// list per style, tag or group in one file), the media file keyed by id, the
// runway-show file, the tag-type look-ups, the diary insert and the two
// loaders that filter or wrap what they read.

#include "storage/QOVALocalDataManager.h"

#include "core/QOVAExpressData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"
#include "platform/base/run_loop.h"
#include "storage/CacheFile.h"
#include "storage/CacheFileNames.h"

namespace localcache {
namespace {

constexpr int kRunwayCategoryId = 1003;

// Replaces one entry of a keyed file, keeping the others. An entry without a
// key (a holder without a name) is not stored; the file is written anyway.
void replaceEntry(const QString& name, const QString& entryKey, const QVariantMap& entry)
{
    QVariantMap all = readDictionary(name).value_or(QVariantMap());
    safeSetObject(all, entryKey, entry);
    writeFile(name, all);
}

// The entry under the key; nothing when it is missing, empty or not a dictionary.
std::optional<QVariantMap> entryOf(const QVariantMap& dict, const QString& key)
{
    const QVariant entry = getObjectForKey(dict, key);
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return entry.toMap();
}

template <class R>
QVariantMap keyedEntry(const QString& listKey, const QOVAStyleDataSource& holder)
{
    return listWithTime(listKey, indexMapOfItems<R>(holder.listArray()), holder.lastRefreshTime);
}

// Fills a picked holder from its entry: the entry's time and its records.
template <class R>
void fillFromEntry(QOVAStyleDataSource& holder, const QVariantMap& entry, const QString& listKey)
{
    holder.lastRefreshTime = refreshTimeOf(entry);
    holder.addArrayData(readIndexMap<R>(entry, listKey));
}

} // namespace
} // namespace localcache

// Keyed list files ------------------------------------------------------------------------

void QOVALocalDataManager::saveStyleDressImpressDataToLocal(const QOVAStyleDataSource& holder)
{
    const QVariantMap entry = holder.categoryId == localcache::kRunwayCategoryId
        ? localcache::keyedEntry<QOVATStageData>(QStringLiteral("mediaList"), holder)
        : localcache::keyedEntry<QOVASuitData>(QStringLiteral("suitList"), holder);
    localcache::replaceEntry(localcache::names::styleDressImpress, holder.styleName, entry);
}

QVariantMap QOVALocalDataManager::loadAllStyleDressImpressFromLocal()
{
    return localcache::readDictionary(localcache::names::styleDressImpress).value_or(QVariantMap());
}

QOVALocalDataManager::Holder QOVALocalDataManager::getStyleDressImpressDataInDictData(
    const QVariantMap& dict, const QString& style, int categoryId)
{
    auto holder = std::make_shared<QOVAStyleDataSource>(style);
    holder->categoryId = categoryId;
    if (const std::optional<QVariantMap> entry = localcache::entryOf(dict, style)) {
        if (categoryId == localcache::kRunwayCategoryId)
            localcache::fillFromEntry<QOVATStageData>(*holder, *entry, QStringLiteral("mediaList"));
        else
            localcache::fillFromEntry<QOVASuitData>(*holder, *entry, QStringLiteral("suitList"));
    }
    return holder;
}

void QOVALocalDataManager::cleanStyleDressImpressCache()
{
    localcache::removeFile(localcache::names::styleDressImpress);
}

void QOVALocalDataManager::saveMenStyleDressImpressDataToLocal(const QOVAStyleDataSource& holder)
{
    localcache::replaceEntry(localcache::names::menStyleSuits, holder.styleName,
        localcache::keyedEntry<QOVASuitData>(QStringLiteral("suitList"), holder));
}

QVariantMap QOVALocalDataManager::loadAllMenStyleDressImpressFromLocal()
{
    return localcache::readDictionary(localcache::names::menStyleSuits).value_or(QVariantMap());
}

QOVALocalDataManager::Holder QOVALocalDataManager::getMenStyleDressImpressDataInDictData(
    const QVariantMap& dict, const QString& style)
{
    auto holder = std::make_shared<QOVAStyleDataSource>(style);
    if (const std::optional<QVariantMap> entry = localcache::entryOf(dict, style))
        localcache::fillFromEntry<QOVASuitData>(*holder, *entry, QStringLiteral("suitList"));
    return holder;
}

void QOVALocalDataManager::cleanMenStyleDressImpressCache()
{
    localcache::removeFile(localcache::names::menStyleSuits);
}

void QOVALocalDataManager::saveTagDressImpressDataToLocal(const QOVAStyleDataSource& holder, bool hasMedia)
{
    QVariantMap entry = localcache::keyedEntry<QOVASuitData>(QStringLiteral("data"), holder);
    entry.insert(QStringLiteral("hasMedia"), hasMedia);
    localcache::replaceEntry(localcache::names::tagDressImpress, holder.styleName, entry);
}

QVariantMap QOVALocalDataManager::loadAllTagDressImpressFromLocal()
{
    return localcache::readDictionary(localcache::names::tagDressImpress).value_or(QVariantMap());
}

QOVALocalDataManager::Holder QOVALocalDataManager::getTagDressImpressDataInDictData(
    const QVariantMap& dict, const QString& tag, bool* hasMedia)
{
    auto holder = std::make_shared<QOVAStyleDataSource>(tag);
    if (const std::optional<QVariantMap> entry = localcache::entryOf(dict, tag)) {
        if (hasMedia)
            *hasMedia = safeBoolForKey(*entry, "hasMedia");
        localcache::fillFromEntry<QOVASuitData>(*holder, *entry, QStringLiteral("data"));
    }
    return holder;
}

void QOVALocalDataManager::cleanTagDressImpressCache()
{
    localcache::removeFile(localcache::names::tagDressImpress);
}

void QOVALocalDataManager::saveGroupBrandDataToLocal(const QOVAStyleDataSource& holder)
{
    localcache::replaceEntry(localcache::names::groupBrands, QString::number(holder.categoryId),
        localcache::keyedEntry<QOVAUserData>(QStringLiteral("users"), holder));
}

QVariantMap QOVALocalDataManager::loadAllGroupBrandDataFromLocal()
{
    return localcache::readDictionary(localcache::names::groupBrands).value_or(QVariantMap());
}

QOVALocalDataManager::Holder QOVALocalDataManager::getGroupBrandDataInDictData(
    const QVariantMap& dict, const QString& groupName, int groupId)
{
    auto holder = std::make_shared<QOVAStyleDataSource>(groupName);
    holder->categoryId = groupId;
    if (const std::optional<QVariantMap> entry = localcache::entryOf(dict, QString::number(groupId)))
        localcache::fillFromEntry<QOVAUserData>(*holder, *entry, QStringLiteral("users"));
    return holder;
}

void QOVALocalDataManager::cleanGroupBrandDataCache()
{
    localcache::removeFile(localcache::names::groupBrands);
}

// Media file -----------------------------------------------------------------------------------

void QOVALocalDataManager::saveMediaDataToLocal(const QOVAMediaData& media)
{
    localcache::replaceEntry(localcache::names::media, QString::number(media.mediaId), media.outputAsDictionary());
}

void QOVALocalDataManager::saveMediaDataToLocalWithAllCacheDict(const QVariantMap& dict)
{
    localcache::writeFile(localcache::names::media, dict);
}

QVariantMap QOVALocalDataManager::loadAllMediaDataDictFromLocal()
{
    return localcache::readDictionary(localcache::names::media).value_or(QVariantMap());
}

std::shared_ptr<QOVAMediaData> QOVALocalDataManager::loadCacheMediaDataWithMediaId(qint64 mediaId)
{
    const std::optional<QVariantMap> entry
        = localcache::entryOf(loadAllMediaDataDictFromLocal(), QString::number(mediaId));
    return entry ? std::make_shared<QOVAMediaData>(*entry) : nullptr;
}

void QOVALocalDataManager::cleanMediaDataCache()
{
    localcache::removeFile(localcache::names::media);
}

// Runway shows ----------------------------------------------------------------------------------

void QOVALocalDataManager::saveTStageToLocalWithHotArray(
    const QOVAStyleDataSource& holder, const std::shared_ptr<QOVATStageData>& recommend)
{
    QVariantMap root;
    safeSetObject(root, QStringLiteral("hotList"), localcache::indexMapOfItems<QOVATStageData>(holder.listArray()));
    if (recommend)
        safeSetObject(root, QStringLiteral("today"), recommend->outputAsDictionary());
    root.insert(QStringLiteral("refreshTime"), holder.lastRefreshTime);
    localcache::writeFile(localcache::names::tStage, root);
}

QVariantMap QOVALocalDataManager::loadAllTStageCacheFromLocal()
{
    return localcache::readDictionary(localcache::names::tStage).value_or(QVariantMap());
}

QOVALocalDataManager::List<QOVATStageData> QOVALocalDataManager::getTStageHotArrayFromAllTStageDict(
    const QVariantMap& dict)
{
    List<QOVATStageData> shows;
    for (const auto& show : localcache::readIndexMap<QOVATStageData>(dict, QStringLiteral("hotList"))) {
        if (show->brandAvatar.size() > 4)
            shows.append(show);
    }
    return shows;
}

void QOVALocalDataManager::cleanTStageCache()
{
    localcache::removeFile(localcache::names::tStage);
}

// Tag-type look-ups -------------------------------------------------------------------------------

std::shared_ptr<QOVATagTypeData> QOVALocalDataManager::getTagsDataWithTagName(const QString& tagName, int* index)
{
    for (const auto& type : loadTagsTypeDataFromLocal()) {
        for (qsizetype i = 0; i < type->fixTagsArray.size(); ++i) {
            const auto& tag = type->fixTagsArray.at(i);
            if (tag && tag->tagName == tagName) {
                if (index)
                    *index = int(i);
                return type;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<QOVATagTypeData> QOVALocalDataManager::getTagsDataWithCategoryId(int categoryId)
{
    for (const auto& type : loadTagsTypeDataFromLocal()) {
        if (type->categoryId == categoryId)
            return type;
    }
    return nullptr;
}

// Diary insert ---------------------------------------------------------------------------------------

void QOVALocalDataManager::insertDiaryDataToLocal(const QVariantMap& diary)
{
    List<QOVASuitData> diaries = loadMyDiaryDataFromLocal().value_or(List<QOVASuitData>());
    auto suit = std::make_shared<QOVASuitData>();
    // Outfit ids are 64-bit; the whole value is kept.
    suit->suitId = safeLongLongForKey(diary, "feedId");
    suit->isPrivate = (safeLongLongForKey(diary, "feedFlags") & 1) != 0;
    suit->createTime = safeIntForKey(diary, "created");
    diaries.prepend(suit);
    saveMyDiaryDataToLocal(diaries);
}

// Filtering and wrapping loaders ------------------------------------------------------------------

QOVALocalDataManager::List<QOVACategoryData> QOVALocalDataManager::loadCategoryDataFromLocal()
{
    List<QOVACategoryData> categories;
    for (const auto& category : localcache::loadIndexedList<QOVACategoryData>(localcache::names::categories)
                                    .value_or(List<QOVACategoryData>())) {
        if (category->categoryId != localcache::kRunwayCategoryId)
            categories.append(category);
    }
    return categories;
}

std::optional<QOVALocalDataManager::TimedList<QOVABodyFitTag>> QOVALocalDataManager::loadBodyfitTagsDataFromLocal()
{
    const std::optional<QVariantMap> root = localcache::readDictionary(localcache::names::bodyFitTags);
    if (!root)
        return std::nullopt;
    TimedList<QOVABodyFitTag> tags;
    tags.data = localcache::readIndexMap<QOVABodyFitTag>(*root, QStringLiteral("data"));
    if (tags.data.isEmpty() || !isValid(getObjectForKey(*root, "refreshTime")))
        return std::nullopt;
    tags.refreshTime = localcache::refreshTimeOf(*root);
    return tags;
}
