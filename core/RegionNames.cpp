/*
 * Holds one process-wide region look-up behind a mutex and answers name queries through it,
 * clearing the names below any that was not found.
 */
#include "core/RegionNames.h"

#include <memory>
#include <mutex>

namespace {

std::mutex& lookupMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const RegionNameLookup>& installedLookup()
{
    static std::shared_ptr<const RegionNameLookup> lookup;
    return lookup;
}

} // namespace

void setRegionNameLookup(RegionNameLookup lookup)
{
    auto installed = lookup ? std::make_shared<const RegionNameLookup>(std::move(lookup)) : nullptr;
    std::lock_guard<std::mutex> lock(lookupMutex());
    installedLookup() = std::move(installed);
}

RegionNames lookUpRegionNames(int provinceId, int cityId, int countyId)
{
    std::shared_ptr<const RegionNameLookup> lookup;
    {
        std::lock_guard<std::mutex> lock(lookupMutex());
        // Only the pointer is copied under the lock, and the look-up runs after the lock is
        // released. The copy keeps that function alive even if another thread installs a new one.
        lookup = installedLookup();
    }
    if (!lookup)
        return {};
    RegionNames names = (*lookup)(provinceId, cityId, countyId);
    // A name below one that was not found is not kept either.
    if (names.province.isNull())
        names.city = QString();
    if (names.city.isNull())
        names.county = QString();
    return names;
}
