#pragma once

// A buyer's review of own-shop goods, a brand's group-buy offer and one row
// of the shop-owner ranking.

#include "platform/base/object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class GoodsProperty;
class QOVASuitData;

// A review of own-shop goods, with the buyer's chosen properties, pictures,
// a later addition and the seller's reply. Never cached.
class QOVAGoodsCommentData : public base::Object {
public:
    QOVAGoodsCommentData() = default;
    explicit QOVAGoodsCommentData(const QVariantMap& dict);

    // Equal to reviews of the receiver's class (or derived from it) with the
    // same commentId, userId and createTime.
    bool isEqual(const base::Object& other) const override;
    bool isEqualToCommentData(const QOVAGoodsCommentData& other) const;

    // heightForContent: the text in the 17-point system font within the
    // screen width less 70 (0 without text).
    void loadHeightForContent();

    qint64 commentId = 0;
    int createTime = 0; // seconds since 1970
    QString content;
    qint64 userId = 0; // the reviewer
    QString avatar;
    bool brandAuth = false;
    QString userName;
    int userType = 0;
    QList<std::shared_ptr<GoodsProperty>> propertyArray;
    // "name：value" for each property, separated by five blanks; absent
    // without properties.
    QString propertyString;
    QStringList imagesArray; // picture addresses
    QString appendComment;   // the buyer's later addition
    int appendCommentTime = 0;
    QString businessReply; // the seller's answer
    double heightForContent = 0;
};

// A brand's group-buy offer: one brand's goods at a discount until endTime.
// Never cached.
class QOVABrandGrouponData : public base::Object {
public:
    QOVABrandGrouponData() = default;
    explicit QOVABrandGrouponData(const QVariantMap& dict);

    qint64 brandGrouponId = 0;
    QString title;
    QString brandName;
    QString brandImage; // the brand's logo
    QString image;      // the offer's picture
    QString content;
    QString discountText;
    bool isShippingFree = false;
    int endTime = 0; // seconds since 1970
    int soldCount = 0;
    bool isShowGoodsDetail = false;
    QString shareLink;
    // From "userInfo": the brand's user.
    qint64 userID = 0;
    int userType = 0;
    bool isFollowed = false; // the signed-in user follows the brand's user
    bool isFans = false;     // the brand's user follows the signed-in user
};

// One shop owner of the ranking, with the outfit that represents the shop.
class QOVAShopkeeperRankData : public base::Object {
public:
    QOVAShopkeeperRankData() = default;
    explicit QOVAShopkeeperRankData(const QVariantMap& dict);

    // Every field under its key; "suit" as the first outfit's own form.
    QVariantMap outputAsDictionary() const;

    qint64 userId = 0;
    QString name;
    QString avatar;
    int userType = 0;
    bool brandAuth = false;
    bool isFollowed = false; // the signed-in user follows this shop owner
    bool isFans = false;     // this shop owner follows the signed-in user
    QString content;
    int fansCount = 0;
    int collectCount = 0;
    QList<std::shared_ptr<QOVASuitData>> suitArray; // the one outfit sent, if any
};
