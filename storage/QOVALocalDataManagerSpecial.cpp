// Cache files with rules of their own: the broadcast categories (whose save
// sweeps the post lists of vanished categories) and the post list per
// category, the notices and conversations (at most 100, with read marks), the
// search words, the shake lottery state (which judges its own age) and the
// outfits kept for offline reading.

#include "storage/QOVALocalDataManager.h"

#include "core/QOVAChatData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "core/RecordSupport.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "storage/CacheFile.h"
#include "storage/CacheFileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace localcache {
namespace {

constexpr qsizetype kMostNotices = 100;
constexpr double kShakeLifetime = 3600;

QString broadcastListName(qint64 categoryId)
{
    return names::broadcastPrefix + QString::number(categoryId);
}

template <class R>
QOVALocalDataManager::TimedList<R> loadBroadcastFile(const QString& name)
{
    QOVALocalDataManager::TimedList<R> out;
    if (const std::optional<QVariantMap> root = readDictionary(name)) {
        out.data = readIndexMap<R>(*root, QStringLiteral("data"));
        // Read as stored, to the fraction of a second.
        out.refreshTime = refreshTimeOf(*root);
    }
    return out;
}

// Removes the broadcast post lists in the Documents folder whose category is
// not among the ids. The all-categories list reads as id 0 (no digits after
// the prefix, or "0"); the category file, which bears the same prefix, is
// never a post list.
void sweepBroadcastLists(const QSet<qint64>& keptIds)
{
    const QString prefix = names::broadcastPrefix.mid(1);
    const QString categoryFile = names::broadcastCategories.mid(1);
    const QDir documents(base::documentsPath());
    const QStringList entries = documents.entryList(
        QStringList{prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!entry.startsWith(prefix) || entry == categoryFile)
            continue;
        const qint64 id = longLongFromValue(QVariant(entry.mid(prefix.size())));
        if (keptIds.contains(id))
            continue;
        const QString path = documents.filePath(entry);
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

QVariantMap wordMap(const QStringList& words)
{
    QVariantMap map;
    for (qsizetype i = 0; i < words.size(); ++i)
        safeSetObject(map, QString::number(i), words.at(i));
    return map;
}

} // namespace
} // namespace localcache

// Broadcasts -----------------------------------------------------------------------------------

void QOVALocalDataManager::saveBroadcastCategoryListToLocal(const List<QOVABroadcastCategoryData>& list)
{
    QSet<qint64> ids;
    for (const auto& category : list) {
        if (category)
            ids.insert(category->categoryId);
    }
    const QVariantMap map = localcache::indexMap(list);
    if (!localcache::writeFile(
            localcache::names::broadcastCategories, localcache::listWithTime(QStringLiteral("data"), map, base::now())))
        return; // nothing is removed on the strength of a list that was not stored
    localcache::sweepBroadcastLists(ids);
}

QOVALocalDataManager::TimedList<QOVABroadcastCategoryData> QOVALocalDataManager::loadBroadcastCategoryListFromLocal()
{
    return localcache::loadBroadcastFile<QOVABroadcastCategoryData>(localcache::names::broadcastCategories);
}

void QOVALocalDataManager::saveBroadcastListToLocal(const List<QOVABroadcastData>& list, qint64 categoryId)
{
    const QVariantMap map = localcache::indexMap(list);
    localcache::writeFile(
        localcache::broadcastListName(categoryId), localcache::listWithTime(QStringLiteral("data"), map, base::now()));
}

QOVALocalDataManager::TimedList<QOVABroadcastData> QOVALocalDataManager::loadBroadcastListFromLocalCategoryId(
    qint64 categoryId)
{
    return localcache::loadBroadcastFile<QOVABroadcastData>(localcache::broadcastListName(categoryId));
}

void QOVALocalDataManager::saveBroadcastCommentCount(qint64 broadcastId, int commentCount)
{
    QList<qint64> categoryIds{0};
    for (const auto& category : loadBroadcastCategoryListFromLocal().data) {
        if (category && !categoryIds.contains(category->categoryId))
            categoryIds << category->categoryId;
    }
    for (const qint64 categoryId : categoryIds) {
        TimedList<QOVABroadcastData> stored = loadBroadcastListFromLocalCategoryId(categoryId);
        bool changed = false;
        for (const auto& row : stored.data) {
            if (row && row->broadcastID == broadcastId && row->commentCount != commentCount) {
                row->commentCount = commentCount;
                changed = true;
            }
        }
        if (changed)
            localcache::writeFile(localcache::broadcastListName(categoryId),
                                  localcache::listWithTime(QStringLiteral("data"), localcache::indexMap(stored.data),
                                                           stored.refreshTime));
    }
}

void QOVALocalDataManager::cleanBroadcastListCache()
{
    localcache::removeFile(localcache::names::broadcastPrefix);
}

// Notices and conversations ----------------------------------------------------------------------

void QOVALocalDataManager::saveSessionToLocal(const List<QOVANotifyData>& list)
{
    localcache::saveIndexedList(localcache::names::sessions, list, localcache::kMostNotices);
}

QOVALocalDataManager::List<QOVANotifyData> QOVALocalDataManager::loadSessionDataFromLocal()
{
    return localcache::loadIndexedList<QOVANotifyData>(localcache::names::sessions).value_or(List<QOVANotifyData>());
}

void QOVALocalDataManager::saveNotifyToLocal(const List<QOVANotifyData>& list)
{
    localcache::saveIndexedList(localcache::names::notices, list, localcache::kMostNotices);
}

QOVALocalDataManager::List<QOVANotifyData> QOVALocalDataManager::loadNotifyDataFromLocal()
{
    return localcache::loadIndexedList<QOVANotifyData>(localcache::names::notices).value_or(List<QOVANotifyData>());
}

void QOVALocalDataManager::cleanNotifyDataCache()
{
    localcache::removeFile(localcache::names::notices);
}

void QOVALocalDataManager::userReadNotify(qint64 noticeId, int created)
{
    const List<QOVANotifyData> notices = loadNotifyDataFromLocal();
    for (const auto& notice : notices) {
        if (notice->noticeId == noticeId && notice->created == created) {
            notice->isRead = true;
            saveNotifyToLocal(notices);
            return;
        }
    }
}

void QOVALocalDataManager::userReadAllNotify()
{
    const List<QOVANotifyData> notices = loadNotifyDataFromLocal();
    for (const auto& notice : notices)
        notice->isRead = true;
    saveNotifyToLocal(notices);
}

// Search words -------------------------------------------------------------------------------------

void QOVALocalDataManager::saveSearchHistoryWithSuitHistory(
    const QStringList& suitHistory, const QStringList& goodsHistory, const QStringList& userHistory)
{
    QVariantMap root;
    safeSetObject(root, QStringLiteral("suit"), localcache::wordMap(suitHistory));
    safeSetObject(root, QStringLiteral("goods"), localcache::wordMap(goodsHistory));
    safeSetObject(root, QStringLiteral("user"), localcache::wordMap(userHistory));
    localcache::writeFile(localcache::names::searchHistory, root);
}

void QOVALocalDataManager::loadSearchHistoryWithSuitHistory(
    QStringList& suitHistory, QStringList& goodsHistory, QStringList& userHistory)
{
    const QVariantMap root = localcache::readDictionary(localcache::names::searchHistory).value_or(QVariantMap());
    suitHistory = readKeyedTextList(safeDictionaryForKey(root, "suit"));
    goodsHistory = readKeyedTextList(safeDictionaryForKey(root, "goods"));
    userHistory = readKeyedTextList(safeDictionaryForKey(root, "user"));
}

void QOVALocalDataManager::cleanSearchHistoryCache()
{
    localcache::removeFile(localcache::names::searchHistory);
}

// Shake lottery ---------------------------------------------------------------------------------------

void QOVALocalDataManager::saveShakeShakeDataToLocal(const ShakeShakeData& shake)
{
    QVariantMap root = shake.outputToDictionary();
    root.insert(QStringLiteral("refreshTime"), base::now());
    localcache::writeFile(localcache::names::shake, root);
}

std::shared_ptr<ShakeShakeData> QOVALocalDataManager::loadShakeShakeData()
{
    const std::optional<QVariantMap> root = localcache::readDictionary(localcache::names::shake);
    if (!root)
        return nullptr;
    // Fresh only when saved within the lifetime before now: a time that is no
    // number or lies ahead tells nothing of the state's age.
    const double age = base::now() - localcache::refreshTimeOf(*root);
    if (!(age >= 0 && age <= localcache::kShakeLifetime))
        return nullptr;
    return std::make_shared<ShakeShakeData>(*root);
}

void QOVALocalDataManager::cleanShakeShakeDataCache()
{
    localcache::removeFile(localcache::names::shake);
}

// Offline outfits ---------------------------------------------------------------------------------------

void QOVALocalDataManager::saveOfflineListDataToLocal(const OfflineLists& lists)
{
    QVariantMap root;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        safeSetObject(root, it.key(), localcache::indexMap(it.value()));
    localcache::writeFile(localcache::names::offlineList, root);
}

QOVALocalDataManager::OfflineLists QOVALocalDataManager::loadOfflineListDataFromLocal()
{
    OfflineLists lists;
    const QVariantMap root = localcache::readDictionary(localcache::names::offlineList).value_or(QVariantMap());
    for (auto it = root.cbegin(); it != root.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap)
            continue;
        List<QOVASuitData> suits = localcache::readIndexMap<QOVASuitData>(it.value().toMap());
        if (suits.isEmpty())
            continue;
        // Newest first; equal times keep their positions.
        std::stable_sort(
            suits.begin(), suits.end(), [](const auto& a, const auto& b) { return a->publishTime > b->publishTime; });
        lists.insert(it.key(), suits);
    }
    return lists;
}

void QOVALocalDataManager::cleanOfflineListData()
{
    localcache::removeFile(localcache::names::offlineList);
}
