/*
 * Reads the stored tag list from the device defaults and asks the service only when it is empty.
 * The names in the reply are written back and synchronized, so the next call takes the stored path
 * without a request.
 */
#include "app/CustomSuitsOpening.h"

#include "app/QOVAAppDelegate.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "platform/base/user_defaults.h"

namespace {

QStringList storedCustomSuitTags()
{
    QStringList tags;
    for (const QVariant& tag : base::UserDefaults::standard().arrayForKey(QOVAAppDelegate::kCustomSuitTagsKey))
        tags << tag.toString();
    return tags;
}

} // namespace

bool openCustomSuits(const std::function<void(const screens::Screen& screen)>& push)
{
    const QStringList stored = storedCustomSuitTags();
    if (!stored.isEmpty()) {
        auto screen = screens::directory().outfitFeeds.customSuitList(stored);
        if (!screen)
            return false;
        push(screen);
        return true;
    }
    // The true returned below means only that the request was sent. push runs later from the
    // reply, and if no screen can be made then, nothing is pushed.
    QOVADotNetAPIManager::getUserFavoriteTagsWithBlock([push](const QStringList& tags, const std::optional<net::Error>& error) {
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            return;
        }
        auto& pages = screens::directory().outfitFeeds;
        if (tags.isEmpty()) {
            if (auto selector = pages.customSuitTagSelector())
                push(selector);
            return;
        }
        auto& defaults = base::UserDefaults::standard();
        // Stored as a variant list of strings, the shape storedCustomSuitTags reads back with
        // toString.
        defaults.setObject(QOVAAppDelegate::kCustomSuitTagsKey, QVariant(QVariantList(tags.begin(), tags.end())));
        defaults.synchronize();
        if (auto list = pages.customSuitList(tags))
            push(list);
    });
    return true;
}
