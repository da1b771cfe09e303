// Tomorrow's outfit: the recommendation for the user's place, the weather and
// an occasion, the occasions, liking a recommended outfit, the reminder
// texts and the region library download.

#include "api/QOVAServiceSupport.h"

#include "api/QOVALocationData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/UserCounts.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"

using servicesupport::listReply;
using servicesupport::sendGet;

// Builds the request from the category, the two flags and the location, then answers the callback
// once per reply. On success, a location object still marked local gets the reply's city,
// temperature and weather written into it. When canRecommend is true the callback gets one suit,
// shareLink and the category. Otherwise it gets the outfits already given and shareMultiLink.
void QOVADotNetAPIManager::getRecommendWithCategoryId(
    int categoryId, bool update, bool isShared, const std::shared_ptr<QOVALocationData>& location,
    std::function<void(bool canRecommend, const std::shared_ptr<QOVASuitData>& suit, const QString& shareLink,
                       const std::shared_ptr<RecommendCategoryData>& category, const QOVASuitList& suits,
                       const std::shared_ptr<QOVALocationData>& location, const DotNetError& error)>
        block)
{
    QVariantMap own;
    own.insert("categoryId", categoryId);
    // Both flags go to the service as 1 or 0, not as booleans.
    own.insert("isUpdate", update ? 1 : 0);
    own.insert("isShared", isShared ? 1 : 0);
    // A null location, or one whose local flag is already cleared, adds no location fields at all.
    if (location && location->isLocationLocal) {
        own.insert("isRelocate", 1);
        // An unreliable local location sends isRelocate alone, with no place text and no
        // coordinates.
        if (location->isLocationReliable) {
            if (location->locationType != QOVALocationData::LocationByCoordinate) {
                safeSetObject(own, "location", location->locationString);
            } else {
                own.insert("lng", location->coordinate.longitude);
                own.insert("lat", location->coordinate.latitude);
            }
        }
    }
    // The lambda holds its own shared pointer to the location, so the object stays alive until the
    // reply arrives and can be updated there.
    sendGet("recommend.get", own,
            [location, block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (error) {
                    // The location stays pending, so the next request relocates again.
                    if (block)
                        block(false, nullptr, QString(), nullptr, {}, nullptr, error);
                    return;
                }
                // canRecommend is read before anything else so that both branches below see the
                // same value; a missing key reads as whatever safeBoolForKey gives for an absent
                // key.
                const bool canRecommend = safeBoolForKey(data, "canRecommend");
                // The caller's object is changed in place, so a later call that passes the same
                // object sends no relocation fields.
                if (location && location->isLocationLocal) {
                    location->isLocationLocal = false;
                    location->city = safeStringForKey(data, "location");
                    location->temperature = safeStringForKey(data, "temperature");
                    location->weather = safeIntForKey(data, "weather");
                }
                // The location is updated even when no callback was given; only the reply parsing
                // below is skipped.
                if (!block)
                    return;
                // A missing or non-object suit reads as an empty map, so the description is empty,
                // and in the recommend case the suit is built from that empty map.
                const QVariantMap suitDict = safeDictionaryForKey(data, "suit").value_or(QVariantMap());
                const QString description = safeStringForKey(suitDict, "recommendDescription");
                // In this case the list of given outfits is empty and the category comes from the
                // reply's category entry.
                if (canRecommend) {
                    auto suit = std::make_shared<QOVASuitData>(suitDict);
                    suit->recommendDescription = description;
                    block(true, suit, safeStringForKey(data, "shareLink"),
                          readRecord<RecommendCategoryData>(data, "category"), {}, location, std::nullopt);
                    return;
                }
                // Today's recommendations are used up: the ones already given.
                QOVASuitList given;
                const QVariantMap recommended = safeDictionaryForKey(data, "recommended").value_or(QVariantMap());
                // Entries that are not objects are dropped. The rest keep the order
                // sortedEntriesAscending gives over the keys of recommended.
                for (const KeyedEntry& item : sortedEntriesAscending(recommended)) {
                    const auto entryDict = dictionaryFromValue(*item.value);
                    if (!entryDict)
                        continue;
                    const QVariantMap& entry = *entryDict;
                    // Every given outfit carries its category name from the entry's name and the
                    // shared description from the suit object above.
                    auto suit = readRecord<QOVASuitData>(entry, "suit");
                    suit->recommendCategoryName = safeStringForKey(entry, "name");
                    suit->recommendDescription = description;
                    given.append(suit);
                }
                // Here the suit and the category are null, and the link comes from shareMultiLink
                // instead of shareLink.
                block(false, nullptr, safeStringForKey(data, "shareMultiLink"), nullptr, given, location, std::nullopt);
            });
}

// Non-object entries of the category list become empty records rather than being dropped.
void QOVADotNetAPIManager::getRecommendCategoryListWithBlock(RecordListBlock<RecommendCategoryData> block)
{
    sendGet("recommend.getCategoryList", {},
            listReply<RecommendCategoryData>(std::move(block), false, [](const QVariantMap& data) {
                return servicesupport::readList<RecommendCategoryData>(data, "list",
                                                                       servicesupport::StrayEntries::AsEmptyRecords);
            }));
}

void QOVADotNetAPIManager::collectRecommendWithSuitId(qint64 suitId, qint64 viewUserId,
                                                      std::function<void(const DotNetError& error)> block)
{
    QVariantMap own;
    own.insert("suitId", suitId);
    own.insert("viewUserId", viewUserId);
    // On success the OutfitLiked bit is set and the outfit like count goes up by one. The likes
    // change is then reported for viewUserId. The callback runs either way with the error.
    sendGet("recommend.collect", own, [viewUserId, block = std::move(block)](const QVariantMap&, const DotNetError& error) {
        if (!error) {
            auto* global = QOVAGlobalInstance::sharedInstance();
            global->userInfoChanged |= QOVAGlobalInstance::OutfitLiked;
            servicesupport::countOutfitLike(+1);
            usercounts::changed(QOVAGlobalInstance::ChangedLikes, viewUserId);
        }
        if (block)
            block(error);
    });
}

// The reply map and the error go to the callback unchanged.
void QOVADotNetAPIManager::getDressPlanRecommendWithBlock(DotNetBlock block)
{
    sendGet("recommend.getFeature", {}, std::move(block));
}

// The reply map and the error go to the callback unchanged.
void QOVADotNetAPIManager::getAddressInfoForUpdateWithBlock(DotNetBlock block)
{
    sendGet("location.get", {}, std::move(block));
}
