/*
 * Reads the goods card and the small records that hang from it from service maps, and writes the
 * card, the package offer and the picture record back as maps. The card reader falls back between
 * paired keys, keeps originalPrice from dropping below price, and reads the nested "activity" and
 * "timeLimitDiscount" maps. Picture sizes are stored raw and pass through getters that substitute
 * a 6 by 7 default. The writers go through those getters too. TimeLimitDiscountData turns relative
 * seconds into absolute times when it is read, and compares them with the clock whenever its
 * status is asked for.
 */
#include "core/QOVAGoodsData.h"

#include "core/RecordSupport.h"

QOVAGoodsData::QOVAGoodsData(const QVariantMap& dictionary)
{
    const IndexedDictionary dict(dictionary); // some forty reads, most of absent keys
    // The outer id wins; "goodsId" is read only when "outerGoodsId" yields 0. The sold count falls
    // back from "soldInOuter" to "soldCount" in the same way. The writer uses only the outer keys,
    // so a card read back from its own map takes the first branch each time.
    goodsId = safeLongLongForKey(dict, "outerGoodsId");
    if (goodsId == 0)
        goodsId = safeLongLongForKey(dict, "goodsId");
    monthlySold = safeIntForKey(dict, "soldInOuter");
    if (monthlySold == 0)
        monthlySold = safeIntForKey(dict, "soldCount");
    categoryId = safeIntForKey(dict, "categoryId");
    collectCount = safeIntForKey(dict, "collectCount");
    price = float(safeFloatForKey(dict, "price"));
    // The raw value is kept here, 0 included; the default size is applied only when it is read
    // through picWidth() and picHeight().
    picWidth_ = float(safeFloatForKey(dict, "width"));
    picHeight_ = float(safeFloatForKey(dict, "height"));
    isCollected = safeBoolForKey(dict, "isCollected");
    isModifyPriceAtOrder = safeBoolForKey(dict, "isModifyPriceAtOrder");
    name = safeStringForKey(dict, "name");
    picUrl = safeStringForKey(dict, "image");
    buyLink = safeStringForKey(dict, "buyLink");
    shareLink = safeStringForKey(dict, "shareLink");

    // The struck-through price is never below the selling price; a price so
    // small that the two would read as free shows 1.0 instead.
    originalPrice = float(safeFloatForKey(dict, "originalPrice"));
    // Worked cases: price 59 with originalPrice 0 gives 59. Price 0.005 with originalPrice 0 gives
    // 0.005 first, then 1.0. With both at 0 the branch is skipped, so originalPrice stays 0.
    if (originalPrice < price) {
        originalPrice = price;
        // This compares in double. A price sent as 0.01 is stored as the float 0.0099999998, which
        // passes this test, so it also shows 1.0.
        if (double(originalPrice) <= 0.01)
            originalPrice = 1.0f;
    }

    isSoldOut = safeBoolForKey(dict, "isSoldOut");
    ownerName = safeStringForKey(dict, "ownerName");
    shopImage = safeStringForKey(dict, "shopImage");
    shopName = safeStringForKey(dict, "shopName");
    goodPercent = safeIntForKey(dict, "goodPercent");
    level = safeIntForKey(dict, "level");
    isTmall = safeBoolForKey(dict, "isTmall");
    isShippingFree = safeBoolForKey(dict, "isShippingFree");
    descriptionPoint = safeIntForKey(dict, "descriptionPoint");
    servicePoint = safeIntForKey(dict, "servicePoint");
    shippingPoint = safeIntForKey(dict, "shippingPoint");
    goodsBuyStatus = safeIntForKey(dict, "buyStatus");
    advice = safeStringForKey(dict, "description");
    goodsType = safeIntForKey(dict, "goodsType");
    // When "activity" is absent, an empty map is read instead, so subject and link get the
    // readers' missing-key values.
    const QVariantMap activity = safeDictionaryForKey(dict, "activity").value_or(QVariantMap());
    activitySubject = safeStringForKey(activity, "subject");
    activityLink = safeStringForKey(activity, "link");
    isFutureGoods = safeBoolForKey(dict, "futureGoods");
    goodsBuyLimit = safeIntForKey(dict, "goodsBuyLimit");
    // The discount record is created only when its map is present. Its relative times are anchored
    // to the clock at this moment.
    if (const std::optional<QVariantMap> discount = safeDictionaryForKey(dict, "timeLimitDiscount"))
        timeLimitDiscountData = std::make_shared<TimeLimitDiscountData>(*discount);
    iconId = safeLongLongForKey(dict, "iconId");
}

float QOVAGoodsData::picWidth() const
{
    // Each side falls back on its own, and any value at or below 0.1 does so, negatives included.
    // Width 0 with height 800 reads as 6 by 800.
    return picWidth_ <= 0.1f ? 6.0f : picWidth_;
}

float QOVAGoodsData::picHeight() const
{
    return picHeight_ <= 0.1f ? 7.0f : picHeight_;
}

QVariantMap QOVAGoodsData::outputAsDictionary() const
{
    QVariantMap out;
    // Only the outer keys are written, so reading this map back takes the first branch of each
    // fallback in the reader.
    safeSetObject(out, "outerGoodsId", goodsId);
    safeSetObject(out, "soldInOuter", monthlySold);
    safeSetObject(out, "categoryId", categoryId);
    safeSetObject(out, "collectCount", collectCount);
    safeSetObject(out, "price", price);
    // The size is written through the getters, so an unset size is stored as 6 and 7; once read
    // back, it can no longer be told apart from a real 6 by 7 picture.
    safeSetObject(out, "width", picWidth());
    safeSetObject(out, "height", picHeight());
    safeSetObject(out, "isCollected", isCollected);
    safeSetObject(out, "isModifyPriceAtOrder", isModifyPriceAtOrder);
    safeSetObject(out, "name", name);
    safeSetObject(out, "image", picUrl);
    safeSetObject(out, "buyLink", buyLink);
    safeSetObject(out, "shareLink", shareLink);
    safeSetObject(out, "originalPrice", originalPrice);
    safeSetObject(out, "isSoldOut", isSoldOut);
    safeSetObject(out, "ownerName", ownerName);
    safeSetObject(out, "shopImage", shopImage);
    safeSetObject(out, "shopName", shopName);
    safeSetObject(out, "goodPercent", goodPercent);
    safeSetObject(out, "level", level);
    safeSetObject(out, "isTmall", isTmall);
    safeSetObject(out, "isShippingFree", isShippingFree);
    safeSetObject(out, "descriptionPoint", descriptionPoint);
    safeSetObject(out, "servicePoint", servicePoint);
    safeSetObject(out, "shippingPoint", shippingPoint);
    // These are converted to unsigned 32-bit values, so a negative int is written as a large
    // number; for example, -1 becomes 4294967295.
    safeSetObject(out, "buyStatus", quint32(goodsBuyStatus));
    safeSetObject(out, "description", advice);
    safeSetObject(out, "goodsType", quint32(goodsType));
    // The activity fields are nested back under "activity", mirroring the layout the reader
    // expects.
    QVariantMap activity;
    safeSetObject(activity, "subject", activitySubject);
    safeSetObject(activity, "link", activityLink);
    safeSetObject(out, "activity", activity);
    safeSetObject(out, "iconId", iconId);
    return out;
}

bool QOVAGoodsData::isEqual(const base::Object& other) const
{
    // This matches by goodsId only, so a card accepts a detail with the same id. A detail's own
    // isEqual accepts only details, so the relation depends on which side is asked.
    const auto* goods = dynamic_cast<const QOVAGoodsData*>(&other);
    return goods && isEqualToGoodsData(*goods);
}

PackageDiscountData::PackageDiscountData(const QVariantMap& dict)
    : discountTitle(safeStringForKey(dict, "title"))
    , discountDescription(safeStringForKey(dict, "description"))
    , price(float(safeFloatForKey(dict, "price")))
    , originalPrice(float(safeFloatForKey(dict, "originalPrice")))
{
}

// Writes the same four keys the constructor reads, so the offer round-trips unchanged.
QVariantMap PackageDiscountData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "title", discountTitle);
    safeSetObject(out, "description", discountDescription);
    safeSetObject(out, "price", price);
    safeSetObject(out, "originalPrice", originalPrice);
    return out;
}

TimeLimitDiscountData::TimeLimitDiscountData(const QVariantMap& dict)
{
    // A single clock reading anchors both times, so start and end are measured from the same
    // instant.
    const qint64 now = recordNowSeconds();
    startTime = absoluteTimeFromSecondsLeft(now, safeIntForKey(dict, "startTimeLeft"));
    endTime = absoluteTimeFromSecondsLeft(now, safeIntForKey(dict, "endTimeLeft"));
    price = float(safeFloatForKey(dict, "price"));
}

// The end is checked first, so a sale whose end has passed is Ended even if its start lies ahead.
// Inside the window, now equal to startTime is Running, and now equal to endTime is Ended.
int TimeLimitDiscountData::status() const
{
    const qint64 now = recordNowSeconds();
    if (now < endTime)
        return now >= startTime ? Running : NotStarted;
    return Ended;
}

ExtraImageData::ExtraImageData(const QVariantMap& dict)
    : imageUrl(safeStringForKey(dict, "image"))
    , jumpLink(safeStringForKey(dict, "link"))
    , imageWidth_(float(safeFloatForKey(dict, "width")))
    , imageHeight_(float(safeFloatForKey(dict, "height")))
{
}

// The threshold here is 1.0 rather than the card's 0.1, so a stored 1 also falls back: 1 by 500
// reads as 6 by 500.
float ExtraImageData::imageWidth() const
{
    return imageWidth_ <= 1.0f ? 6.0f : imageWidth_;
}

float ExtraImageData::imageHeight() const
{
    return imageHeight_ <= 1.0f ? 7.0f : imageHeight_;
}

// imageCategory, sellerComment, sizeDescription and textHeight are left out as well. The size goes
// through the getters, so an unset size is written as 6 and 7.
QVariantMap ExtraImageData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "image", imageUrl);
    safeSetObject(out, "width", imageWidth());
    safeSetObject(out, "height", imageHeight());
    return out;
}

GoodsStatisticsInfo::GoodsStatisticsInfo(const QVariantMap& dict)
    : commentCount(safeIntForKey(dict, "commentCount"))
    , goodCount(safeIntForKey(dict, "goodCount"))
    , middleCount(safeIntForKey(dict, "middleCount"))
    , badCount(safeIntForKey(dict, "badCount"))
    , goodPercent(float(safeFloatForKey(dict, "goodPercent")))
{
}

// Unlike the card's int points, the points and deltas here are read as floats.
TaobaoGoodsOwnerInfo::TaobaoGoodsOwnerInfo(const QVariantMap& dict)
    : shopName(safeStringForKey(dict, "shopName"))
    , goodPercent(float(safeFloatForKey(dict, "goodPercent")))
    , shopCollectCount(safeIntForKey(dict, "shopCollectCount"))
    , descriptionPoint(float(safeFloatForKey(dict, "descriptionPoint")))
    , servicePoint(float(safeFloatForKey(dict, "servicePoint")))
    , shippingPoint(float(safeFloatForKey(dict, "shippingPoint")))
    , descriptionDelta(float(safeFloatForKey(dict, "descriptionDelta")))
    , serviceDelta(float(safeFloatForKey(dict, "serviceDelta")))
    , shippingDelta(float(safeFloatForKey(dict, "shippingDelta")))
{
}

// Within this block, servicePoint is read as an int while serviceDelta and goodPercent are read as
// floats.
QOVAGoodsOwnerInfo::QOVAGoodsOwnerInfo(const QVariantMap& dict)
    : userId(safeLongLongForKey(dict, "userId"))
    , userName(safeStringForKey(dict, "username"))
    , fansCount(safeIntForKey(dict, "fansCount"))
    , goodCount(safeIntForKey(dict, "goodCount"))
    , userType(safeIntForKey(dict, "userType"))
    , avatar(safeStringForKey(dict, "avatar"))
    , goodPercent(float(safeFloatForKey(dict, "goodPercent")))
    , servicePoint(safeIntForKey(dict, "servicePoint"))
    , serviceDelta(float(safeFloatForKey(dict, "serviceDelta")))
    , brandAuth(safeBoolForKey(dict, "brandAuth"))
{
}

GoodsProperty::GoodsProperty(const QVariantMap& dict)
    : propertyName(safeStringForKey(dict, "propertyName"))
    , value(safeStringForKey(dict, "value"))
{
}

// stockCount comes from the "stock" key. originalPrice is not clamped to price the way the card's
// is.
GoodsSKUData::GoodsSKUData(const QVariantMap& dict)
    : skuId(safeLongLongForKey(dict, "skuId"))
    , color(safeStringForKey(dict, "color"))
    , size(safeStringForKey(dict, "size"))
    , stockCount(safeIntForKey(dict, "stock"))
    , price(float(safeFloatForKey(dict, "price")))
    , originalPrice(float(safeFloatForKey(dict, "originalPrice")))
    , image(safeStringForKey(dict, "image"))
{
}
