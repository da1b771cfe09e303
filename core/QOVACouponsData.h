#pragma once

// Promotions: coupons, the shake lottery's state and the timed night-market
// sales with their groups. Times the service sends as seconds left become
// absolute times (whole seconds since 1970) when a record is read.

#include "core/QOVAStyleDataSource.h"
#include "platform/base/object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QOVABannerData;
class TimeLimitDiscountData;

// One coupon, or one coupon definition that can be claimed.
class QOVACouponsData : public base::Object {
public:
    QOVACouponsData() = default;
    explicit QOVACouponsData(const QVariantMap& dict);

    // The same keys as read, except "captureDestinationTime" and
    // "captureTimeLeft": a coupon read back from a cache counts as started.
    // "user" only when userId is not 0.
    QVariantMap outputAsDictionary() const;

    // "不使用优惠券" for the no-coupon choice, "满%d减%d元" for a
    // spend-and-save coupon, "立减%d元" for a plain one.
    QString couponDescription() const;
    // Claiming has started (from the clock on every call).
    bool isStarted() const;

    // Claim states of `status`.
    enum ClaimStatus { Claimable = 1, Claimed = 2, NoneLeft = 4 };

    int reachPrice = 0;     // spend needed for a spend-and-save coupon
    int favorablePrice = 0; // taken off once the spend is reached
    int startTime = 0;      // validity, seconds since 1970
    int endTime = 0;
    QString couponURL;
    int price = 0; // taken off by a plain coupon
    bool willExpired = false;
    qint64 userId = 0; // the shop owner who issues it
    QString username;
    int userType = 0;
    QString orderId; // the order it was used on
    bool isPaid = false;
    qint64 couponId = 0; // 1 for the "no coupon" choice of an order
    int type = 0;        // 0 plain, otherwise spend-and-save
    bool isAvailable = false;
    bool isSelected = false;
    int captureDestinationTime = 0; // when claiming starts, seconds since 1970
    int captureTime = 0;
    qint64 definitionId = 0; // the definition that claiming asks for
    int status = 0;
};

// The user's state in the shake lottery.
class ShakeShakeData : public base::Object {
public:
    ShakeShakeData() = default;
    explicit ShakeShakeData(const QVariantMap& dict);

    // The shake cache's form: "awardUser" always (with "userId", also 0),
    // "count", "isShared", "shareLink", "recentAwardInfo" when not empty.
    QVariantMap outputToDictionary() const;

    int count = 0;        // shakes left today
    bool isShare = false; // shared today
    QString shakeLink;    // the link a share sends
    // Today's winner of the free-order prize.
    qint64 userId = 0;
    QString userName;
    QString userAvatar;
    int userType = 0;
    QStringList recentAwardInfo; // recent prize messages
};

class NightmarketGroupDataSource;

// One night-market sale, read from the first page of its first group.
class NightmarketData : public base::Object {
public:
    NightmarketData() = default;
    explicit NightmarketData(const QVariantMap& dict);

    // All groupCount groups are loaded and the last has no more pages.
    bool noMoreData() const;

    qint64 nightmarketId = 0; // not sent; the screen keeps the id
    QString subject;
    QString content;
    QString shareLink;
    std::shared_ptr<QOVABannerData> topBanner; // from the sale's own object
    int startTime = 0;                         // seconds since 1970
    int endTime = 0;
    bool isEnd = false; // ended when it was read
    std::shared_ptr<QOVABannerData> relatedBanner; // absent unless sent
    int groupCount = 0;
    QString shareContent;
    QString shareImage;
    // Filled by the night-market screen, one group as its first page arrives.
    QList<std::shared_ptr<NightmarketGroupDataSource>> groupArray;
    QList<std::shared_ptr<QOVACouponsData>> couponsArray;
};

// One group of a night-market sale: a paged list of its goods or outfits.
class NightmarketGroupDataSource : public QOVAStyleDataSource {
public:
    NightmarketGroupDataSource() = default;
    explicit NightmarketGroupDataSource(const QVariantMap& dict);

    QString title;
    std::shared_ptr<QOVABannerData> banner; // from the group's object when it has an "image"
    QString content;
    int type = 0;         // 1 outfits, otherwise goods
    int maxPageCount = 0; // pages of 20
    std::shared_ptr<TimeLimitDiscountData> timeLimitDiscountData; // from the group's object
};
