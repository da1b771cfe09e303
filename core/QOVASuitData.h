#pragma once

// Outfits: a photo of a dressed person (or a flat lay) with the goods that
// make it up, its owner, counts, flags and, once the detail is loaded, its
// comments. Outfit lists also carry link tiles (a picture that opens a link)
// in the same record, told apart by feedType.

#include "platform/base/object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class PackageDiscountData;
class QOVACommentData;
class QOVAGoodsData;
class QOVAStyleDataSource;
class ShopCouponData;

class QOVASuitData : public base::Object {
public:
    // An empty record (the publishing screen fills a new own outfit by hand).
    QOVASuitData() = default;
    explicit QOVASuitData(const QVariantMap& dict);

    // The cache form, read back by the constructor. A link tile writes its
    // picture, size, theme id and link only; an outfit writes everything but
    // its link, "keypoint", "mediaSubject", the prices and the fields that
    // screens fill.
    virtual QVariantMap outputAsDictionary() const;

    // Equal to outfits of this class (or a subclass) with the same suitId and userId.
    bool isEqual(const base::Object& other) const override;
    bool isEqualToSuit(const QOVASuitData& other) const;

    // Merges another record of the same outfit (typically the full detail)
    // into this one. Keeps this record's brandAuth, feedType, link, prices,
    // recommendation texts, tags, shop coupons and recommended outfits.
    void updateSuit(const QOVASuitData& other);

    // feedType 2 and 4 are link tiles; anything else is an outfit.
    bool isLinkTile() const { return feedType == 2 || feedType == 4; }

    // The picture's size; a stored value of at most 0.1 reads as 6 by 7, so
    // an outfit without a size shows at 6:7.
    float picWidth() const;
    float picHeight() const;
    void setPicWidth(float width) { picWidth_ = width; }
    void setPicHeight(float height) { picHeight_ = height; }

    // Orders goods by the rank of their category (skirts before trousers,
    // unranked categories last), keeping the order of goods of equal rank.
    static void sortGoodsByCategory(QList<std::shared_ptr<QOVAGoodsData>>& goods);

    QString activitySubject;
    QString activityLink;
    qint64 userId = 0; // the owner
    qint64 suitId = 0;
    int readCount = 0;
    int commentCount = 0;
    int collectCount = 0; // likes ("collect" is the service's word for a like)
    int mediaId = 0;      // theme id; the advertisement id of an advertisement tile
    int createTime = 0;   // seconds since 1970
    int updateTime = 0;
    int publishTime = 0;
    int goodsCount = 0;
    int suitFrom = 0; // 0 a real person, 1 a flat lay
    bool isSelfSuit = false;
    bool isPrivate = false;
    bool isHot = false;
    bool isCollected = false; // liked by the signed-in user
    bool isFollowed = false;  // the signed-in user follows the owner
    bool isFans = false;      // the owner follows the signed-in user
    QString picUrl;
    QString content;
    QString username;
    QString avatar;
    QString style;
    QString subjectName; // not written
    QString keypoint;    // not written
    QString recommendCategoryName; // set by the dress recommendation
    QString recommendDescription;  // set by the dress recommendation
    QList<int> colorsArray;
    QStringList tagsArray;
    QList<std::shared_ptr<QOVAGoodsData>> goodsArray;     // by category rank
    QList<std::shared_ptr<QOVACommentData>> commentArray; // newest first
    bool isCompleteData = false;  // the full detail was loaded into the record
    int currentCommentPage = 0;   // the comment page loaded last
    bool CommentDataMoreData = false; // more comment pages may exist
    int userType = 0;
    bool brandAuth = false;
    int feedType = 0;
    QString link; // a link tile's in-app or web link
    QString shareLink;
    QString shareDependency;
    std::shared_ptr<PackageDiscountData> packageDiscountData; // absent unless it has a title
    float price = 0;         // not written
    float originalPrice = 0; // not written
    qint64 activityId = 0;
    QString activityName;
    QVariantList tags; // no reader fills it
    std::shared_ptr<ShopCouponData> shopCouponData; // the owner's shop coupons, set by the detail screen
    QList<std::shared_ptr<QOVASuitData>> recommendSuitArray; // filled by the detail screen
    bool recommendSuitComplete = false;
    qint64 iconId = 0; // an icon of the start-up icon list; 0 or less: none

private:
    float picWidth_ = 0;
    float picHeight_ = 0;
};

// The first item of the holder's list that is an outfit of this owner and id;
// absent when there is none. Outfit screens find the item a detail screen
// changed with it.
std::shared_ptr<QOVASuitData> getSuitDataInListArrayWithUserId(const QOVAStyleDataSource& dataSource,
                                                               qint64 userId, qint64 suitId);

// One bought goods item offered for linking to an own outfit.
class SuitAddGoodsData : public base::Object {
public:
    SuitAddGoodsData() = default;
    explicit SuitAddGoodsData(const QVariantMap& dict);

    qint64 goodsId = 0;
    QString goodsImage;
    QString goodsName;
    bool isSelected = false; // toggled by the linking screen
};

// A picture with its size.
class QOVAImageData : public base::Object {
public:
    QOVAImageData() = default;
    explicit QOVAImageData(const QVariantMap& dict);
    QVariantMap outputAsDictionary() const;

    QString imageUrl;
    int imageWidth = 0;
    int imageHeight = 0;
};
