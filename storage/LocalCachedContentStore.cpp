/*
 * Fulfils core's CachedContentStore by passing each load and save straight to the matching
 * QOVALocalDataManager call, with no state or conversion of its own.
 * installLocalCachedContentStore registers a new instance through setCachedContentStore.
 */
#include "storage/LocalCachedContentStore.h"

#include "core/QOVATagData.h"
#include "core/StartupContentData.h"
#include "storage/QOVALocalDataManager.h"

std::shared_ptr<PlatformServiceInfo> LocalCachedContentStore::loadPlatformServiceInfoFromLocal()
{
    return QOVALocalDataManager::loadPlatformServiceInfoFromLocal();
}

void LocalCachedContentStore::savePlatformServiceInfoToLocal(const PlatformServiceInfo& info)
{
    QOVALocalDataManager::savePlatformServiceInfoToLocal(info);
}

QList<std::shared_ptr<StartupImageInfo>> LocalCachedContentStore::loadStartupImageArrayFromLocal()
{
    return QOVALocalDataManager::loadStartupImageArrayFromLocal();
}

void LocalCachedContentStore::saveStartupImageArrayInfoToLocal(const QList<std::shared_ptr<StartupImageInfo>>& images)
{
    QOVALocalDataManager::saveStartupImageArrayInfoToLocal(images);
}

std::shared_ptr<IconListDataInfo> LocalCachedContentStore::loadIconListCacheDictFromLocal()
{
    return QOVALocalDataManager::loadIconListCacheDictFromLocal();
}

void LocalCachedContentStore::saveIconListDataInfoToLocal(const IconListDataInfo& icons)
{
    QOVALocalDataManager::saveIconListDataInfoToLocal(icons);
}

QList<std::shared_ptr<QOVASuitTag>> LocalCachedContentStore::loadSuitTagsDataFromLocal()
{
    return QOVALocalDataManager::loadSuitTagsDataFromLocal();
}

QList<std::shared_ptr<QOVASuitTag>> LocalCachedContentStore::loadHotSuitTagsDataFromLocal(double* lastRefreshTime)
{
    // The pointer goes to the data manager unchanged, and that call fills in the last refresh
    // time; what a null pointer does is up to that call.
    return QOVALocalDataManager::loadHotSuitTagsDataFromLocalSetLastRefreshTime(lastRefreshTime);
}

void installLocalCachedContentStore()
{
    // The store keeps no state, so any instance behaves like any other.
    setCachedContentStore(std::make_shared<LocalCachedContentStore>());
}
