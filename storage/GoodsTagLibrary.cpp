/*
 * Decides when the goods tag library must be downloaded, and downloads it. The check compares two
 * integer versions kept in user defaults. The fetch's reply writes the cache and then copies the
 * service's version over the local one, so the check stays false until the service's version rises
 * again or the cache is found empty.
 */
#include "storage/GoodsTagLibrary.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVATagData.h"
#include "storage/QOVALocalDataManager.h"

#include "platform/base/user_defaults.h"

namespace goodstags {

namespace {
const QString kServiceVersion = QStringLiteral("tagsUpdated");
const QString kLocalVersion = QStringLiteral("tagsLocalUpdated");
} // namespace

bool libraryNeedsFetch(bool cachedLibraryEmpty)
{
    if (cachedLibraryEmpty)
        return true;
    const auto& defaults = base::UserDefaults::standard();
    // Example: service 5 and local 4 give 4 < 5, so a fetch is needed; with neither key set, 0 < 0
    // is false.
    return defaults.integerForKey(kLocalVersion) < defaults.integerForKey(kServiceVersion);
}

void fetchLibrary(std::function<void(const QList<std::shared_ptr<QOVATagTypeData>>& types)> fetched,
                  std::function<void()> failed)
{
    QOVADotNetAPIManager::getTagsWithBlock(
        [fetched = std::move(fetched), failed = std::move(failed)](const QList<std::shared_ptr<QOVATagTypeData>>& types,
                                                                    const DotNetError& error) {
            if (error) {
                CommonUtils::popTipWithMessage(error->message);
                if (failed)
                    failed();
                return;
            }
            // The cache is written before the version, so an interruption between the two leaves
            // new data under the old version. That costs one more fetch, but never leaves an old
            // copy marked current.
            QOVALocalDataManager::saveTagsTypeDataToLocal(types);
            auto& defaults = base::UserDefaults::standard();
            // The stored object is copied as it is (an absent one stays absent).
            const QVariant serviceVersion = defaults.objectForKey(kServiceVersion);
            if (serviceVersion.isValid())
                defaults.setObject(kLocalVersion, serviceVersion);
            else
                defaults.removeObjectForKey(kLocalVersion);
            defaults.synchronize();
            if (fetched)
                fetched(types);
        });
}

} // namespace goodstags
