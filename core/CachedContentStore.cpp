/*
 * Keeps the single installed store in a function-local static, so installing and reading always
 * share one pointer, null until set.
 */
#include "core/CachedContentStore.h"

namespace {

std::shared_ptr<CachedContentStore>& installedStore()
{
    static std::shared_ptr<CachedContentStore> store;
    return store;
}

} // namespace

void setCachedContentStore(std::shared_ptr<CachedContentStore> store)
{
    installedStore() = std::move(store);
}

std::shared_ptr<CachedContentStore> cachedContentStore()
{
    return installedStore();
}
