#pragma once

// Where the start-up content (service-promise pictures, corner icons, launch
// pictures) and the outfit tag lists are kept between launches.
//
// The files belong to the local storage layer, which lives above core: it
// installs its store here at start-up, and the global state and the start-up
// content records load and save through cachedContentStore(). While no store
// is installed nothing is kept: loads give empty content and saves are
// dropped. Main thread only, like the records that use it.

#include <QList>

#include <memory>

class IconListDataInfo;
class PlatformServiceInfo;
class QOVASuitTag;
class StartupImageInfo;

class CachedContentStore {
public:
    virtual ~CachedContentStore() = default;

    // Each load gives a usable value also without a cache file: a record
    // built from an absent dictionary, or an empty list.
    virtual std::shared_ptr<PlatformServiceInfo> loadPlatformServiceInfoFromLocal() = 0;
    virtual void savePlatformServiceInfoToLocal(const PlatformServiceInfo& info) = 0;
    virtual QList<std::shared_ptr<StartupImageInfo>> loadStartupImageArrayFromLocal() = 0;
    virtual void saveStartupImageArrayInfoToLocal(const QList<std::shared_ptr<StartupImageInfo>>& images) = 0;
    virtual std::shared_ptr<IconListDataInfo> loadIconListCacheDictFromLocal() = 0;
    virtual void saveIconListDataInfoToLocal(const IconListDataInfo& icons) = 0;
    // All outfit tags.
    virtual QList<std::shared_ptr<QOVASuitTag>> loadSuitTagsDataFromLocal() = 0;
    // The hot outfit tags with the time of their last refresh.
    virtual QList<std::shared_ptr<QOVASuitTag>> loadHotSuitTagsDataFromLocal(double* lastRefreshTime) = 0;
};

// Installs the store (null removes it).
void setCachedContentStore(std::shared_ptr<CachedContentStore> store);
// The installed store; null while none is.
std::shared_ptr<CachedContentStore> cachedContentStore();
