#pragma once

// Goods in groups (the daily, bargain and half-price lists of the shopping
// tab) and small list records: recommending categories, a shop's claimable
// coupons and outfit activities.

#include "platform/base/object.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class QOVABannerData;
class QOVACouponsData;
class QOVAGoodsData;

// One day group of the unpaged half-price list.
class HalfPriceData : public base::Object {
public:
    HalfPriceData() = default;
    explicit HalfPriceData(const QVariantMap& dict);
    QVariantMap outputAsDictionary() const;

    double date = 0; // the day, seconds since 1970
    // Only goods that have a picture are kept.
    QList<std::shared_ptr<QOVAGoodsData>> goodsArray;
};

// One recommending category of the dress recommendation.
class RecommendCategoryData : public base::Object {
public:
    RecommendCategoryData() = default;
    explicit RecommendCategoryData(const QVariantMap& dict);

    int categoryId = 0;
    QString categoryName;
    QString content;
    QString image;
};

// One shop's claimable coupons.
class ShopCouponData : public base::Object {
public:
    ShopCouponData() = default;
    explicit ShopCouponData(const QVariantMap& dict);

    // Every coupon listed here is claimable (status 1), whatever the reply says.
    QList<std::shared_ptr<QOVACouponsData>> couponListArray;
    int validCount = 0;
    qint64 userId = 0; // the shop owner asked about; set by the caller
};

// One day of the daily goods list.
class QOVADailyGoodsData : public base::Object {
public:
    QOVADailyGoodsData() = default;
    explicit QOVADailyGoodsData(const QVariantMap& dict);
    QVariantMap outputAsDictionary() const;

    int timestamp = 0; // the day, seconds since 1970
    QString dailyDescription;
    std::shared_ptr<QOVABannerData> bannerData; // absent unless sent
    QString dailyTag;
    // Only goods that have a picture are kept.
    QList<std::shared_ptr<QOVAGoodsData>> dailyArray;
};

// One day group of the paged bargain list.
class QOVACheapGoodsData : public base::Object {
public:
    QOVACheapGoodsData() = default;
    explicit QOVACheapGoodsData(const QVariantMap& dict);
    QVariantMap outputAsDictionary() const;

    qint64 timestamp = 0; // the day, seconds since 1970
    QString groupTitle;
    // Every entry, with or without a picture.
    QList<std::shared_ptr<QOVAGoodsData>> goodsArray;
};

// One outfit activity: users join it by publishing outfits.
class QOVAActivityData : public base::Object {
public:
    QOVAActivityData() = default;
    explicit QOVAActivityData(const QVariantMap& dict);
    QVariantMap outputAsDictionary() const;

    // Equal to activities of this class (or a subclass) with the same activityId.
    bool isEqual(const base::Object& other) const override;

    qint64 activityId = 0;
    QString image;
    QString name;
    bool isOpen = false; // takes entries
    int joinUserCount = 0;
    int suitCount = 0; // outfits entered
    QString activityDescription;
    int startTime = 0; // as sent
    int endTime = 0;
};
