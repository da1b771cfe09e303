/*
 * Implements the app-wide shared state as one process-wide object. On creation it loads the
 * platform service info, launch pictures and icon list from the cached content store, falling back
 * to empty objects when the store or a cache is missing. The outfit tag lists and the category
 * list are filled on first access. Launch pictures are saved only once none is still downloading.
 * A counted one-second timer posts the tick notification.
 */
#include "core/QOVAGlobalInstance.h"

#include "core/CachedContentStore.h"
#include "core/CommonUtils.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"
#include "core/StartupContentData.h"
#include "core/UserCounts.h"
#include "core/ZNExtended.h"
#include "platform/base/notification_center.h"
#include "platform/base/timer.h"
#include "platform/device/device_info.h"

QOVAGlobalInstance* QOVAGlobalInstance::sharedInstance()
{
    // Function-local static initialization runs once, even when the first calls come from several
    // threads at the same time.
    static QOVAGlobalInstance* instance = new QOVAGlobalInstance; // lives for the whole process
    return instance;
}

QOVAGlobalInstance::QOVAGlobalInstance()
{
    // The start-up content kept across launches.
    const auto store = cachedContentStore();
    platformServiceInfo = store ? store->loadPlatformServiceInfoFromLocal() : nullptr;
    if (!platformServiceInfo)
        platformServiceInfo = std::make_shared<PlatformServiceInfo>();
    if (store)
        startupImageInfoArray = store->loadStartupImageArrayFromLocal();
    // Cached pictures get this object as delegate, so each one that finishes downloading can call
    // checkUpdateStartUpImageCache.
    for (const auto& image : startupImageInfoArray) {
        if (image)
            image->delegate = this;
    }
    iconListDataInfo = store ? store->loadIconListCacheDictFromLocal() : nullptr;
    if (!iconListDataInfo)
        iconListDataInfo = std::make_shared<IconListDataInfo>();

    isInitProcessEnd = true;
    // Screen width relative to a 320-wide layout; for example, a 375-wide screen gives 1.171875.
    adaptiveRatio = device::info().screenWidth / 320.0;
}

QList<base::ObjectPtr>& QOVAGlobalInstance::categoryArray()
{
    if (!categoryArray_)
        categoryArray_.emplace();
    return *categoryArray_;
}

void QOVAGlobalInstance::updateStartupImageInfoArrayWithDict(const QVariantMap& list)
{
    startupImageInfoArray.clear();
    // Pictures follow the ascending key order. A key whose value is not a map still yields a
    // picture, built from an empty map.
    for (const QString& key : sortedKeysAscendingArray(list)) {
        auto image = std::make_shared<StartupImageInfo>(safeDictionaryForKey(list, key).value_or(QVariantMap()));
        image->delegate = this;
        startupImageInfoArray.append(image);
    }
    checkUpdateStartUpImageCache();
}

void QOVAGlobalInstance::checkUpdateStartUpImageCache()
{
    for (const auto& image : startupImageInfoArray) {
        // A single picture still loading postpones the save; its later delegate call retries it.
        if (image && image->imageLoading)
            return;
    }
    if (const auto store = cachedContentStore())
        store->saveStartupImageArrayInfoToLocal(startupImageInfoArray);
}

QList<std::shared_ptr<QOVASuitTag>>& QOVAGlobalInstance::allSuitTagArray()
{
    if (!allSuitTagArray_) {
        allSuitTagArray_.emplace();
        if (const auto store = cachedContentStore())
            *allSuitTagArray_ = store->loadSuitTagsDataFromLocal();
    }
    return *allSuitTagArray_;
}

QList<std::shared_ptr<QOVASuitTag>>& QOVAGlobalInstance::hotSuitTagArray()
{
    if (!hotSuitTagArray_) {
        hotSuitTagArray_.emplace();
        if (const auto store = cachedContentStore()) {
            double refreshTime = 0; // kept by the store; not needed here
            *hotSuitTagArray_ = store->loadHotSuitTagsDataFromLocal(&refreshTime);
        }
    }
    return *hotSuitTagArray_;
}

std::shared_ptr<QOVASuitTag> QOVAGlobalInstance::getSuitTagDataByTag(const QString& text)
{
    for (const auto& tag : allSuitTagArray()) {
        if (!tag)
            continue;
        // Within each tag the main name is checked before the aliases. The first matching tag
        // wins, and its selectedTagName is changed in place on the shared list entry.
        if (tag->suitTagName && tag->suitTagName->tagName == text) {
            tag->selectedTagName = tag->suitTagName;
            return tag;
        }
        for (const auto& alias : tag->aliasArray) {
            if (alias && alias->tagName == text) {
                tag->selectedTagName = alias;
                return tag;
            }
        }
    }
    auto tag = std::make_shared<QOVASuitTag>();
    tag->suitTagName = std::make_shared<QOVASuitTagName>(text, QOVASuitTagName::defaultShowName(text));
    tag->selectedTagName = tag->suitTagName;
    return tag;
}

void QOVAGlobalInstance::startTimer()
{
    // The count grows even while the timer already runs. For example, two starts and one stop
    // leave it at 1, so the tick continues.
    ++timerCount_;
    if (globalTimer_ && globalTimer_->isValid())
        return;
    globalTimer_ = base::Timer::scheduled(1.0, true, [this](base::Timer&) { timerFire(); });
}

void QOVAGlobalInstance::stopTimer()
{
    // Clamped so an unmatched stop cannot push the count below zero.
    timerCount_ = std::max(0, timerCount_ - 1);
    if (timerCount_ > 0)
        return;
    if (globalTimer_ && globalTimer_->isValid())
        globalTimer_->invalidate();
    globalTimer_.reset();
}

void QOVAGlobalInstance::timerFire()
{
    CommonUtils::postNotifyCenterName(kCounterFireNotification);
}
