/*
 * Keeps the global suit tag list current. An update is needed when the list is empty or the local
 * stamp in user defaults is below the service stamp. updateSuitTagsIfNeeded then fetches all tags,
 * saves them locally, replaces the global list, copies the stamp and calls updated.
 */
#include "outfits/feeds/SuitTagsUpdate.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVATagData.h"
#include "platform/base/user_defaults.h"
#include "storage/QOVALocalDataManager.h"

namespace {
const QString kSuitUpdated = QStringLiteral("suitUpdated");
const QString kSuitLocalUpdated = QStringLiteral("suitLocalUpdated");
} // namespace

bool suitTagsNeedUpdate()
{
    auto& defaults = base::UserDefaults::standard();
    // Both stamps are read as integers, so raising kSuitUpdated elsewhere forces a new fetch on
    // the next call.
    return QOVAGlobalInstance::sharedInstance()->allSuitTagArray().isEmpty()
        || defaults.integerForKey(kSuitLocalUpdated) < defaults.integerForKey(kSuitUpdated);
}

void updateSuitTagsIfNeeded(std::function<void(const QList<std::shared_ptr<QOVASuitTag>>& tags)> updated)
{
    // When no update is needed, nothing is fetched and updated is not called.
    if (!suitTagsNeedUpdate())
        return;
    QOVADotNetAPIManager::getAllSuitTagList([updated = std::move(updated)](const QList<std::shared_ptr<QOVASuitTag>>& tags,
                                                                          const DotNetError& error) {
        if (error) {
            // On error, only the tip shows: nothing is stored, the stamp is not copied and updated
            // is not called, so the next call tries again.
            CommonUtils::popTipWithMessage(error->message);
            return;
        }
        QOVALocalDataManager::saveSuitTagsDataToLocal(tags);
        auto& all = QOVAGlobalInstance::sharedInstance()->allSuitTagArray();
        all.clear();
        all.append(tags);
        auto& defaults = base::UserDefaults::standard();
        // Copied only after success; the stamps then compare equal until kSuitUpdated changes.
        defaults.setObject(kSuitLocalUpdated, defaults.objectForKey(kSuitUpdated));
        defaults.synchronize();
        if (updated)
            updated(tags);
    });
}
