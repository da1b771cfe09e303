/*
 * Reads promotion records from the service's dictionaries and writes coupons and shake state back
 * for caching. Times sent as seconds left are turned into absolute seconds at read time, so each
 * record's reference point is the moment it was read. Nested objects ("user", "awardUser") are
 * read as sub-dictionaries; an absent one acts as empty, and its fields stay zero. NightmarketData
 * holds its groups, but its constructor leaves groupArray empty, so noMoreData() depends on the
 * screen filling that list.
 */
#include "core/QOVACouponsData.h"

#include "core/QOVABannerData.h"
#include "core/QOVAGoodsData.h"
#include "core/RecordSupport.h"

QOVACouponsData::QOVACouponsData(const QVariantMap& dict)
{
    reachPrice = safeIntForKey(dict, "reachPrice");
    favorablePrice = safeIntForKey(dict, "favorablePrice");
    startTime = safeIntForKey(dict, "startTime");
    endTime = safeIntForKey(dict, "endTime");
    couponURL = safeStringForKey(dict, "couponURL");
    price = safeIntForKey(dict, "price");
    willExpired = safeBoolForKey(dict, "willExpired");
    // An absent "user" reads as an empty map, leaving userId 0, username empty and userType 0.
    const QVariantMap user = safeDictionaryForKey(dict, "user").value_or(QVariantMap());
    userId = safeLongLongForKey(user, "userId");
    username = safeStringForKey(user, "username");
    userType = safeIntForKey(user, "userType");
    orderId = safeStringForKey(dict, "orderId");
    isPaid = safeBoolForKey(dict, "isPaid");
    couponId = safeLongLongForKey(dict, "couponId");
    type = safeIntForKey(dict, "type");
    // An untyped coupon with a spend threshold counts as spend-and-save: type 0 with reachPrice
    // 100 becomes 1, while type 0 with reachPrice 0 stays plain.
    if (type == 0 && reachPrice != 0)
        type = 1;
    isAvailable = safeBoolForKey(dict, "isAvailable");
    isSelected = safeBoolForKey(dict, "isSelected");
    captureDestinationTime = safeIntForKey(dict, "captureDestinationTime");
    // "captureTimeLeft" is used only when no absolute time was sent, and it is anchored to the
    // moment of reading.
    if (captureDestinationTime == 0)
        captureDestinationTime = absoluteTimeFromSecondsLeft(recordNowSeconds(), safeIntForKey(dict, "captureTimeLeft"));
    captureTime = safeIntForKey(dict, "captureTime");
    definitionId = safeLongLongForKey(dict, "definitionId");
    status = safeIntForKey(dict, "status");
}

QVariantMap QOVACouponsData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "reachPrice", reachPrice);
    safeSetObject(out, "favorablePrice", favorablePrice);
    safeSetObject(out, "startTime", startTime);
    safeSetObject(out, "endTime", endTime);
    safeSetObject(out, "couponURL", couponURL);
    safeSetObject(out, "price", price);
    safeSetObject(out, "willExpired", willExpired);
    // The user block is skipped for userId 0, so a coupon without an issuer reads back with the
    // same zero fields.
    if (userId != 0) {
        QVariantMap user;
        safeSetObject(user, "userId", userId);
        safeSetObject(user, "username", username);
        safeSetObject(user, "userType", userType);
        safeSetObject(out, "user", user);
    }
    safeSetObject(out, "orderId", orderId);
    safeSetObject(out, "isPaid", isPaid);
    safeSetObject(out, "couponId", couponId);
    safeSetObject(out, "type", type);
    safeSetObject(out, "isAvailable", isAvailable);
    safeSetObject(out, "isSelected", isSelected);
    safeSetObject(out, "captureTime", captureTime);
    safeSetObject(out, "definitionId", definitionId);
    safeSetObject(out, "status", quint32(status));
    return out;
}

QString QOVACouponsData::couponDescription() const
{
    // The no-coupon text needs all three conditions: couponId 1 with a non-zero price or
    // favorablePrice falls through to the other texts.
    if (couponId == 1 && price == 0 && favorablePrice == 0)
        return QStringLiteral("不使用优惠券");
    // For example, type 1 with reachPrice 100 and favorablePrice 20 gives "满100减20元", and type 0
    // with price 5 gives "立减5元".
    if (type != 0)
        return QStringLiteral("满%1减%2元").arg(reachPrice).arg(favorablePrice);
    return QStringLiteral("立减%1元").arg(price);
}

bool QOVACouponsData::isStarted() const
{
    // The clock is read on each call, so the result can change without reading the record again. A
    // stored time of 0 always reads as started.
    return recordNowSeconds() >= captureDestinationTime;
}

ShakeShakeData::ShakeShakeData(const QVariantMap& dict)
{
    count = safeIntForKey(dict, "count");
    isShare = safeBoolForKey(dict, "isShared");
    shakeLink = safeStringForKey(dict, "shareLink");
    const QVariantMap awardUser = safeDictionaryForKey(dict, "awardUser").value_or(QVariantMap());
    userId = safeLongLongForKey(awardUser, "userId");
    userName = safeStringForKey(awardUser, "username");
    userAvatar = safeStringForKey(awardUser, "avatar");
    userType = safeIntForKey(awardUser, "userType");
    // An absent "recentAwardInfo" is passed on as an empty optional.
    recentAwardInfo = readKeyedTextList(safeDictionaryForKey(dict, "recentAwardInfo"));
}

QVariantMap ShakeShakeData::outputToDictionary() const
{
    QVariantMap out;
    // awardUser is written even when nobody has won, with userId 0.
    QVariantMap awardUser;
    safeSetObject(awardUser, "userId", userId);
    safeSetObject(awardUser, "username", userName);
    safeSetObject(awardUser, "avatar", userAvatar);
    safeSetObject(awardUser, "userType", userType);
    safeSetObject(out, "awardUser", awardUser);
    safeSetObject(out, "count", count);
    safeSetObject(out, "isShared", isShare);
    safeSetObject(out, "shareLink", shakeLink);
    safeSetObject(out, "recentAwardInfo", writeKeyedTextList(recentAwardInfo));
    return out;
}

NightmarketData::NightmarketData(const QVariantMap& dict)
{
    subject = safeStringForKey(dict, "subject");
    content = safeStringForKey(dict, "description");
    shareLink = safeStringForKey(dict, "shareLink");
    // The top banner is read from the sale's own dictionary, not from a sub-object.
    topBanner = std::make_shared<QOVABannerData>(dict);
    // A single "now" is used for both times and for isEnd, so the three agree with each other.
    const qint64 now = recordNowSeconds();
    startTime = absoluteTimeFromSecondsLeft(now, safeIntForKey(dict, "startTimeLeft"));
    endTime = absoluteTimeFromSecondsLeft(now, safeIntForKey(dict, "endTimeLeft"));
    // Fixed at read time; isEnd does not change later as the clock passes endTime.
    isEnd = now >= endTime;
    relatedBanner = readRecordIfPresent<QOVABannerData>(dict, "relatedInfo");
    groupCount = safeIntForKey(dict, "groupCount");
    shareContent = safeStringForKey(dict, "shareContent");
    shareImage = safeStringForKey(dict, "shareImage");
    couponsArray = readKeyedList<QOVACouponsData>(dict, "coupons");
}

bool NightmarketData::noMoreData() const
{
    // Not complete until groupArray has exactly groupCount entries. For example, 3 loaded out of 4
    // gives false, and so does an empty list even when groupCount is 0.
    if (groupArray.isEmpty() || groupArray.size() != groupCount)
        return false;
    const auto& last = groupArray.constLast();
    // A null last entry counts as having more to come.
    return last && last->noMoreData;
}

NightmarketGroupDataSource::NightmarketGroupDataSource(const QVariantMap& dict)
{
    title = safeStringForKey(dict, "title");
    // A banner is made only when an "image" is sent; otherwise it stays null.
    if (!safeStringForKey(dict, "image").isEmpty())
        banner = std::make_shared<QOVABannerData>(dict);
    content = safeStringForKey(dict, "description");
    type = safeIntForKey(dict, "type");
    // Whole pages of 20, counted without overflow for any count.
    const qint64 count = safeIntForKey(dict, "count");
    // Rounds up: a count of 41 gives (41 + 19) / 20 = 3 pages, 40 gives 2 and 0 gives 0.
    maxPageCount = int((count + 19) / 20);
    // Read from the same group dictionary as the other fields.
    timeLimitDiscountData = std::make_shared<TimeLimitDiscountData>(dict);
}
