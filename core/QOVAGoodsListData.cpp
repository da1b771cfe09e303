/*
 * Builds the shopping-tab group records and several small list records from reply dictionaries,
 * and writes four of them back to dictionaries under the keys they were read from. Each
 * constructor pulls its fields with the safe*ForKey readers. Goods lists come from a keyed-object
 * dictionary read in key order. The half-price and daily groups share a helper that drops goods
 * without a picture, while the bargain group keeps every entry. A shop's coupons are all marked
 * claimable after reading, and activities compare equal by activityId alone.
 */
#include "core/QOVAGoodsListData.h"

#include "core/QOVABannerData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsData.h"
#include "core/RecordSupport.h"

namespace {

// A group's "goodsList": the object entries in key order, keeping only goods
// that have a picture.
QList<std::shared_ptr<QOVAGoodsData>> readGoodsWithPictures(const QVariantMap& group)
{
    QList<std::shared_ptr<QOVAGoodsData>> goods = readKeyedObjectList<QOVAGoodsData>(safeDictionaryForKey(group, "goodsList"));
    // Removal happens after reading, so a group whose goods all lack a picUrl ends up with an
    // empty list rather than being skipped.
    goods.removeIf([](const std::shared_ptr<QOVAGoodsData>& item) { return item->picUrl.isEmpty(); });
    return goods;
}

} // namespace

HalfPriceData::HalfPriceData(const QVariantMap& dict)
    : date(safeIntForKey(dict, "date"))
    , goodsArray(readGoodsWithPictures(dict))
{
}

QVariantMap HalfPriceData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "date", date);
    // Only the filtered goods are written, so reading a dictionary and writing it back loses any
    // goods that had no picture.
    safeSetKeyedList(out, "goodsList", goodsArray);
    return out;
}

RecommendCategoryData::RecommendCategoryData(const QVariantMap& dict)
    : categoryId(safeIntForKey(dict, "categoryId"))
    , categoryName(safeStringForKey(dict, "name"))
    , content(safeStringForKey(dict, "description"))
    , image(safeStringForKey(dict, "image"))
{
}

ShopCouponData::ShopCouponData(const QVariantMap& dict)
    : couponListArray(readKeyedObjectList<QOVACouponsData>(safeDictionaryForKey(dict, "couponList")))
    , validCount(safeIntForKey(dict, "validCount"))
{
    // Overrides whatever status each coupon was read with, so every coupon of the shop shows as
    // one the user can take.
    for (const auto& coupon : couponListArray)
        coupon->status = QOVACouponsData::Claimable;
}

QOVADailyGoodsData::QOVADailyGoodsData(const QVariantMap& dict)
    : timestamp(safeIntForKey(dict, "timestamp"))
    , dailyDescription(safeStringForKey(dict, "description"))
    , bannerData(readRecordIfPresent<QOVABannerData>(dict, "banner"))
    , dailyTag(safeStringForKey(dict, "tag"))
    , dailyArray(readGoodsWithPictures(dict))
{
}

QVariantMap QOVADailyGoodsData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "timestamp", timestamp);
    safeSetObject(out, "description", dailyDescription);
    safeSetRecord(out, "banner", bannerData);
    safeSetObject(out, "tag", dailyTag);
    safeSetKeyedList(out, "goodsList", dailyArray);
    return out;
}

QOVACheapGoodsData::QOVACheapGoodsData(const QVariantMap& dict)
    : timestamp(safeLongLongForKey(dict, "date"))
    , groupTitle(safeStringForKey(dict, "description"))
    , goodsArray(readKeyedList<QOVAGoodsData>(dict, "goodsList"))
{
}

QVariantMap QOVACheapGoodsData::outputAsDictionary() const
{
    QVariantMap out;
    // Written under "date", the key the constructor reads it from, so a round trip keeps the value
    // even though the member is named timestamp.
    safeSetObject(out, "date", timestamp);
    safeSetObject(out, "description", groupTitle);
    safeSetKeyedList(out, "goodsList", goodsArray);
    return out;
}

QOVAActivityData::QOVAActivityData(const QVariantMap& dict)
    : activityId(safeLongLongForKey(dict, "activityId"))
    , image(safeStringForKey(dict, "image"))
    , name(safeStringForKey(dict, "name"))
    , isOpen(safeBoolForKey(dict, "isOpen"))
    , joinUserCount(safeIntForKey(dict, "joinUserCount"))
    , suitCount(safeIntForKey(dict, "suitCount"))
    , activityDescription(safeStringForKey(dict, "description"))
    , startTime(safeIntForKey(dict, "startTime"))
    , endTime(safeIntForKey(dict, "endTime"))
{
}

QVariantMap QOVAActivityData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "activityId", activityId);
    safeSetObject(out, "image", image);
    safeSetObject(out, "name", name);
    safeSetObject(out, "isOpen", isOpen);
    safeSetObject(out, "joinUserCount", joinUserCount);
    safeSetObject(out, "suitCount", suitCount);
    safeSetObject(out, "description", activityDescription);
    safeSetObject(out, "startTime", startTime);
    safeSetObject(out, "endTime", endTime);
    return out;
}

bool QOVAActivityData::isEqual(const base::Object& other) const
{
    // dynamic_cast yields null for any object that is not this class or a subclass, which makes
    // the comparison false instead of reading a foreign activityId.
    const auto* activity = dynamic_cast<const QOVAActivityData*>(&other);
    return activity && activity->activityId == activityId;
}
