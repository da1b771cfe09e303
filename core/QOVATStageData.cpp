/*
 * Reads runway shows and activity themes from the service's nested maps and writes the show
 * records back in a cache form. A show's detail reads its outfits through QOVASuitData, drops
 * those without a usable picture address, then pairs them into grid rows whose height is computed
 * once, from the screen width at construction. A theme's detail reads its groups, each holding
 * outfits or goods by its type, and its related themes; the theme and its groups share
 * readRecommendUser to drop the service's own accounts.
 */
#include "core/QOVATStageData.h"

#include "core/KeyedList.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "core/RecordSupport.h"
#include "core/TextHeight.h"

namespace {

// The service's own accounts are never shown as the recommending user.
std::shared_ptr<QOVAFansData> readRecommendUser(const QVariantMap& dict)
{
    // An absent entry gives null, and a present one with userId 0 is dropped as well.
    auto user = readRecordIfPresent<QOVAFansData>(dict, "recommendUser");
    if (user && (user->userId == 0 || user->userId == 1000000000LL || user->userId == 1000000001LL))
        return nullptr;
    return user;
}

} // namespace

// QOVATStageData ---------------------------------------------------------------------

QOVATStageData::QOVATStageData(const QVariantMap& dict)
    : mediaId(safeLongLongForKey(dict, "mediaId"))
    , brand(safeStringForKey(dict, "brand"))
    , year(safeStringForKey(dict, "year"))
    , season(safeStringForKey(dict, "season"))
    , location(safeStringForKey(dict, "location"))
    , subject(safeStringForKey(dict, "subject"))
    , smallCoverImage(safeStringForKey(dict, "smallCoverImage"))
    , brandAvatar(safeStringForKey(dict, "avatar"))
    , userId(safeLongLongForKey(dict, "userId"))
    , showTime(safeIntForKey(dict, "showTime"))
    , showTypeName(safeStringForKey(dict, "showTypeName"))
{
}

// Writes back under the keys the constructor reads, with brandAvatar under "avatar".
QVariantMap QOVATStageData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "mediaId", mediaId);
    safeSetObject(out, "brand", brand);
    safeSetObject(out, "year", year);
    safeSetObject(out, "season", season);
    safeSetObject(out, "location", location);
    safeSetObject(out, "subject", subject);
    safeSetObject(out, "smallCoverImage", smallCoverImage);
    safeSetObject(out, "avatar", brandAvatar);
    safeSetObject(out, "userId", userId);
    safeSetObject(out, "showTime", showTime);
    safeSetObject(out, "showTypeName", showTypeName);
    return out;
}

bool QOVATStageData::isEqual(const base::Object& other) const
{
    // The cast fails for other classes, so only shows compare, and then by mediaId alone.
    const auto* show = dynamic_cast<const QOVATStageData*>(&other);
    return show && isEqualToTStageData(*show);
}

// TStageMediaData ---------------------------------------------------------------------

TStageMediaData::TStageMediaData(const QVariantMap& dict)
{
    mediaId = safeLongLongForKey(dict, "mediaId");
    type = safeIntForKey(dict, "type");
    location = safeStringForKey(dict, "location");
    publishTime = safeIntForKey(dict, "publishTime");
    userId = safeLongLongForKey(dict, "userId");
    isShowSuitContent = safeBoolForKey(dict, "isShowSuitContent");
    subject = safeStringForKey(dict, "subject");
    content = safeStringForKey(dict, "content");
    // createTime reads the same "publishTime" key, so after reading it equals publishTime.
    createTime = safeIntForKey(dict, "publishTime");
    bigCoverImageUrl = safeStringForKey(dict, "bigCoverImage");
    commentCount = safeIntForKey(dict, "commentCount");
    smallCoverImageUrl = safeStringForKey(dict, "smallCoverImage");
    season = safeStringForKey(dict, "season");
    year = safeStringForKey(dict, "year");
    showTypeName = safeStringForKey(dict, "showTypeName");
    alias = safeStringForKey(dict, "alias");
    shareLink = safeStringForKey(dict, "shareLink");
    // Unlike the theme readers, no account is filtered out here.
    recommendUser = readRecord<QOVAFansData>(dict, "recommendUser");

    if (const auto outfits = safeDictionaryForKey(dict, "suit")) {
        for (const QString& key : sortedKeysAscendingArray(*outfits)) {
            const QVariant element = getObjectForKey(*outfits, key);
            // Entries that are not objects are skipped rather than read as empty outfits.
            if (element.typeId() != QMetaType::QVariantMap)
                continue;
            auto outfit = std::make_shared<QOVASuitData>(element.toMap());
            // Empty or very short picture addresses fail this test, so such outfits appear neither
            // in the list nor in the grid.
            if (outfit->picUrl.size() >= 4)
                suitListArray.append(outfit);
        }
    }

    // Two by two, both pictures scaled to the height at which they fill the
    // screen width less the margins (10, 8 and 10).
    const double width = mainScreenWidth();
    // Worked example on a 375-point-wide screen: a 600 by 700 picture beside one sent without a
    // size (read as 6 by 7) gives ratios 0.857 + 0.857 = 1.714 and a row height of (375 − 28) /
    // 1.714 ≈ 202.4. The getters never return 0.1 or less, so ratios is positive.
    for (qsizetype i = 0; i < suitListArray.size(); i += 2) {
        const auto& left = suitListArray.at(i);
        // With an odd count the last outfit gets a row of its own with height 0, and the loop
        // ends.
        if (i + 1 >= suitListArray.size()) {
            suitGridArray.append({left, nullptr, 0});
            break;
        }
        const auto& right = suitListArray.at(i + 1);
        const double ratios = double(left->picWidth()) / left->picHeight() + double(right->picWidth()) / right->picHeight();
        suitGridArray.append({left, right, float((width - 28) / ratios)});
    }
}

// Neither recommendUser nor suitGridArray is written; reading the form back rebuilds the grid from
// "suit".
QVariantMap TStageMediaData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "mediaId", mediaId);
    safeSetObject(out, "type", type);
    safeSetObject(out, "location", location);
    safeSetObject(out, "publishTime", createTime);
    safeSetObject(out, "userId", userId);
    safeSetObject(out, "isShowSuitContent", isShowSuitContent);
    safeSetObject(out, "subject", subject);
    safeSetObject(out, "content", content);
    safeSetObject(out, "bigCoverImage", bigCoverImageUrl);
    safeSetObject(out, "commentCount", commentCount);
    safeSetObject(out, "alias", alias);
    safeSetObject(out, "smallCoverImage", smallCoverImageUrl);
    safeSetObject(out, "season", season);
    safeSetObject(out, "year", year);
    safeSetObject(out, "showTypeName", showTypeName);
    safeSetObject(out, "shareLink", shareLink);
    safeSetKeyedList(out, "suit", suitListArray);
    return out;
}

// MediaActivityGroupData ----------------------------------------------------------------

MediaActivityGroupData::MediaActivityGroupData(const QVariantMap& dict)
{
    type = safeIntForKey(dict, "type");
    title = safeStringForKey(dict, "title");
    content = safeStringForKey(dict, "content");
    suitTag = safeStringForKey(dict, "relatedSuitTag");
    goodsTag = safeStringForKey(dict, "tagName");
    recommendUser = readRecommendUser(dict);
    banner = readRecordIfPresent<ExtraImageData>(dict, "banner");
    // Only the list matching the type is read; any other type leaves both lists empty.
    if (type == Outfits)
        suitArray = readKeyedList<QOVASuitData>(dict, "suits");
    else if (type == Goods)
        goodsArray = readKeyedList<QOVAGoodsData>(dict, "goodsList");
}

// MediaActivityData ---------------------------------------------------------------------

MediaActivityData::MediaActivityData(const QVariantMap& dict)
{
    mediaId = safeLongLongForKey(dict, "mediaId");
    subject = safeStringForKey(dict, "subject");
    brief = safeStringForKey(dict, "brief");
    briefImage = safeStringForKey(dict, "briefImage");
    briefImageWidth_ = float(safeFloatForKey(dict, "briefImageWidth"));
    briefImageHeight_ = float(safeFloatForKey(dict, "briefImageHeight"));
    content = safeStringForKey(dict, "content");
    commentCount = safeIntForKey(dict, "commentCount");
    canComment = safeBoolForKey(dict, "canComment");
    shareLink = safeStringForKey(dict, "shareLink");
    isCollected = safeBoolForKey(dict, "isCollected");
    collectCount = safeIntForKey(dict, "collectCount");
    recommendUser = readRecommendUser(dict);

    // Related themes whose advImage is empty are left out.
    for (const auto& related : readKeyedList<QOVAExpressData>(dict, "relatedMediaData")) {
        if (!related->advImage.isEmpty())
            relatedMediaArray.append(related);
    }
    groupArray = readKeyedList<MediaActivityGroupData>(dict, "list");
}

float MediaActivityData::briefImageWidth() const
{
    // The getter is const but stores the fallback through the mutable member, so after the first
    // call the stored width is 10. Unlike QOVASuitData, exactly 0.1 is kept. Example: width and
    // height 0 read as 10 and 1, a 10:1 strip.
    if (briefImageWidth_ < 0.1f)
        briefImageWidth_ = 10.0f;
    return briefImageWidth_;
}

float MediaActivityData::briefImageHeight() const
{
    // Stored back the same way as the width.
    if (briefImageHeight_ < 0.1f)
        briefImageHeight_ = 1.0f;
    return briefImageHeight_;
}
