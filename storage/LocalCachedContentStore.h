#pragma once

// The start-up content and outfit tag caches that core loads and saves
// through core/CachedContentStore.h, kept in the list cache files of
// QOVALocalDataManager.

#include "core/CachedContentStore.h"

class LocalCachedContentStore : public CachedContentStore {
public:
    std::shared_ptr<PlatformServiceInfo> loadPlatformServiceInfoFromLocal() override;
    void savePlatformServiceInfoToLocal(const PlatformServiceInfo& info) override;
    QList<std::shared_ptr<StartupImageInfo>> loadStartupImageArrayFromLocal() override;
    void saveStartupImageArrayInfoToLocal(const QList<std::shared_ptr<StartupImageInfo>>& images) override;
    std::shared_ptr<IconListDataInfo> loadIconListCacheDictFromLocal() override;
    void saveIconListDataInfoToLocal(const IconListDataInfo& icons) override;
    QList<std::shared_ptr<QOVASuitTag>> loadSuitTagsDataFromLocal() override;
    QList<std::shared_ptr<QOVASuitTag>> loadHotSuitTagsDataFromLocal(double* lastRefreshTime) override;
};

// Installs the cache files as core's store of cached content. The app does
// this at start-up, before the global state is first used.
void installLocalCachedContentStore();
