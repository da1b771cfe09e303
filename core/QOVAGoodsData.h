#pragma once

// Goods: the goods card and the small records that hang from goods.
//
// Two kinds of goods exist (goodsType): 1 own-shop goods, sold in the app
// with sizes, colours, a cart and payment; 2 outside-shop goods, opened as a
// web page at buyLink.

#include "platform/base/object.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class TimeLimitDiscountData;

// The goods card, as every list and outfit carries it. The goods detail
// (QOVAGoodsInfoData) derives from it.
class QOVAGoodsData : public base::Object {
public:
    QOVAGoodsData() = default;
    explicit QOVAGoodsData(const QVariantMap& dict);

    // The card as the caches store it. The id is written under "outerGoodsId"
    // and the sold count under "soldInOuter" only; isFutureGoods,
    // goodsBuyLimit and timeLimitDiscountData are not written.
    virtual QVariantMap outputAsDictionary() const;

    // Equal to goods of this class (or a subclass) with the same goodsId.
    bool isEqual(const base::Object& other) const override;
    bool isEqualToGoodsData(const QOVAGoodsData& other) const { return goodsId == other.goodsId; }

    // The picture's size; a stored value of at most 0.1 reads as 6 by 7, so a
    // goods item without a size shows at 6:7.
    float picWidth() const;
    float picHeight() const;
    void setPicWidth(float width) { picWidth_ = width; }
    void setPicHeight(float height) { picHeight_ = height; }

    qint64 goodsId = 0;
    int monthlySold = 0;
    int categoryId = 0;
    int collectCount = 0; // likes ("collect" is the service's word for a like)
    float price = 0;
    bool isCollected = false;
    bool isModifyPriceAtOrder = false;
    QString name;
    QString picUrl;
    QString buyLink;
    QString shareLink;
    float originalPrice = 0; // never below price once read (see the reader)
    bool isSoldOut = false;
    QString ownerName;
    QString shopImage;
    QString shopName;
    int goodPercent = 0;
    int level = 0;
    bool isTmall = false;
    bool isShippingFree = false;
    int descriptionPoint = 0;
    int servicePoint = 0;
    int shippingPoint = 0;
    int goodsBuyStatus = 0;
    QString advice;
    int goodsType = 0;
    QString activitySubject;
    QString activityLink;
    bool isFutureGoods = false;
    int goodsBuyLimit = 0; // most pieces in one order; not positive: the global limit
    std::shared_ptr<TimeLimitDiscountData> timeLimitDiscountData; // absent unless sent
    qint64 iconId = 0;

private:
    float picWidth_ = 0;
    float picHeight_ = 0;
};

// An outfit's package offer.
class PackageDiscountData : public base::Object {
public:
    PackageDiscountData() = default;
    explicit PackageDiscountData(const QVariantMap& dict);
    QVariantMap outputAsDictionary() const;

    QString discountTitle;
    QString discountDescription;
    float price = 0;
    float originalPrice = 0;
};

// A timed sale: the service sends the seconds left until its start and end,
// which become absolute times when the record is read.
class TimeLimitDiscountData : public base::Object {
public:
    TimeLimitDiscountData() = default;
    explicit TimeLimitDiscountData(const QVariantMap& dict);

    enum Status { NotStarted = 0, Running = 1, Ended = 2 };
    // From the clock on every call.
    int status() const;

    int startTime = 0; // seconds since 1970
    int endTime = 0;   // seconds since 1970
    float price = 0;
};

// A picture with optional texts (goods detail rows, tag groups, activity themes).
class ExtraImageData : public base::Object {
public:
    ExtraImageData() = default;
    explicit ExtraImageData(const QVariantMap& dict);

    // "image", "width" and "height" (through the size rule).
    QVariantMap outputAsDictionary() const;

    // A stored value of at most 1.0 reads as 6 by 7.
    float imageWidth() const;
    float imageHeight() const;
    void setImageWidth(float width) { imageWidth_ = width; }
    void setImageHeight(float height) { imageHeight_ = height; }

    QString imageUrl;
    QString imageCategory;   // group title of a detail row
    QString sellerComment;   // seller's message row
    QString sizeDescription; // size text row
    float textHeight = 0;    // laid-out text height, kept by the goods detail screen
    QString jumpLink;        // in-app or web link opened on tap; not written

private:
    float imageWidth_ = 0;
    float imageHeight_ = 0;
};

// Review counts of a goods item.
class GoodsStatisticsInfo : public base::Object {
public:
    GoodsStatisticsInfo() = default;
    explicit GoodsStatisticsInfo(const QVariantMap& dict);

    int commentCount = 0;
    int goodCount = 0;
    int middleCount = 0;
    int badCount = 0;
    float goodPercent = 0;
};

// The seller block of an outside-shop goods item.
class TaobaoGoodsOwnerInfo : public base::Object {
public:
    TaobaoGoodsOwnerInfo() = default;
    explicit TaobaoGoodsOwnerInfo(const QVariantMap& dict);

    QString shopName;
    float goodPercent = 0;
    int shopCollectCount = 0;
    float descriptionPoint = 0;
    float servicePoint = 0;
    float shippingPoint = 0;
    float descriptionDelta = 0;
    float serviceDelta = 0;
    float shippingDelta = 0;
};

// The seller block of an own-shop goods item.
class QOVAGoodsOwnerInfo : public base::Object {
public:
    QOVAGoodsOwnerInfo() = default;
    explicit QOVAGoodsOwnerInfo(const QVariantMap& dict);

    qint64 userId = 0;
    QString userName;
    int fansCount = 0;
    int goodCount = 0;
    int userType = 0;
    QString avatar;
    float goodPercent = 0;
    int servicePoint = 0;
    float serviceDelta = 0;
    bool brandAuth = false; // a verified brand
};

// One row of a property table.
class GoodsProperty : public base::Object {
public:
    GoodsProperty() = default;
    explicit GoodsProperty(const QVariantMap& dict);

    QString propertyName;
    QString value;
};

// One size-and-colour variant of own-shop goods.
class GoodsSKUData : public base::Object {
public:
    GoodsSKUData() = default;
    explicit GoodsSKUData(const QVariantMap& dict);

    qint64 skuId = 0;
    QString color;
    QString size;
    int stockCount = 0;
    float price = 0;
    float originalPrice = 0; // as sent
    QString image;
};
