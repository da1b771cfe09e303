#pragma once

// People and the small messages around them: user profiles (also the
// signed-in user's own), a shopkeeper's shop block, people in lists, notices
// and chat sessions, recommended apps and the categories of liked items.
//
// User types (userType): 1 ordinary user, 2 star, 4 brand, 8 runway brand,
// 16 shopkeeper. Which profile fields are read depends on the type.

#include "platform/base/object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QOVACommentData;
class QOVAFansData;
class QOVAImageData;
class QOVAOwnerInfoData;

enum QOVAUserType : int {
    UserTypeOrdinary = 1,
    UserTypeStar = 2,
    UserTypeBrand = 4,
    UserTypeRunwayBrand = 8,
    UserTypeShopkeeper = 16,
};

// A user's profile. A read type of 0 becomes 1.
class QOVAUserData : public base::Object {
public:
    QOVAUserData() = default;
    explicit QOVAUserData(const QVariantMap& dict);

    // The cache form. Never written: userWeixin, shareLink, commentCount,
    // fansArray, allCollectCount, the four order counts and isSelf; a star's
    // or brand's introduction goes under "description" in place of
    // userDescription.
    QVariantMap outputAsDictionary() const;

    // Equal to profiles of this class (or a subclass) with the same userId.
    bool isEqual(const base::Object& other) const override;
    bool isEqualToUserData(const QOVAUserData& other) const { return userId == other.userId; }

    int userType = 0;
    qint64 userId = 0;
    QString userNickname;
    QString userEmail;
    QString userHeadPicUrl; // avatar picture address
    QString userBgPicUrl;   // cover picture address
    QString userSignature;
    QString userHomePage;
    int userBirthday = 0; // seconds since 1970
    int userGender = 0;
    QString userLocation;
    qint64 userQQ = 0;
    QString userWeixin;
    QString userstyle; // a shop's style text
    QString userJob;
    int userHeight = 0; // centimetres
    int userWeight = 0; // kilograms
    int pfeedCount = 0; // own outfits
    int goodCount = 0;
    int goodsCount = 0;        // goods of a shopkeeper
    int collectGoodsCount = 0; // liked goods
    int orderCount = 0;
    QString orderListURL;
    int collentSuitCount = 0; // liked outfits
    int suitCount = 0;
    int discussCount = 0;
    bool isFollowed = false; // the signed-in user follows this user
    bool isFans = false;     // this user follows the signed-in user
    int followCount = 0;
    int fansCount = 0;
    QList<std::shared_ptr<QOVAFansData>> followArray; // newest first
    QList<std::shared_ptr<QOVAFansData>> fansArray;   // newest first
    int unReadFansCount = 0;
    int unreadCollectCount = 0;
    int couponCount = 0;
    QString couponLink;
    QStringList goodsImages; // a shopkeeper's goods pictures
    std::shared_ptr<QOVACommentData> commentData;   // a comment shown on the profile
    std::shared_ptr<QOVAOwnerInfoData> ownerInfoData; // always present for a shopkeeper
    bool isPlatformUser = false; // the shop is run by the platform itself
    QString shareLink;
    QString alias; // other name of a star or brand
    QString createYear;
    QString creator;
    QString cdo;      // current designer of a brand
    QString content;  // introduction of a star or brand
    int bloodType = 0;
    int bust = 0;
    int waistline = 0;
    int hipline = 0;
    int commentCount = 0;
    int categoryId = 0;
    QString naviTitle; // title of the profile page
    bool isGoodsPublisher = false;
    bool isSelf = false; // the signed-in user's own profile
    int unPaidOrderCount = 0;
    int notShippedOrderCount = 0;
    int shippedOrderCount = 0;
    int canCommentOrderCount = 0; // orders waiting for a review
    int allCollectCount = 0;      // all liked items
    QString supportPhone;         // customer service number
    QString supportTime;          // customer service hours
    bool brandAuth = false;       // verified brand mark
    QString brandAuthName;
    QString defaultShipName; // a shopkeeper's default carrier
    QString userDescription;

private:
    void readPersonalPart(const QVariantMap& dict);
};

// The shop block of a shopkeeper's profile. Only the shop's figures are
// written: the owner's id, name, avatar, type and counts are not.
class QOVAOwnerInfoData : public base::Object {
public:
    QOVAOwnerInfoData() = default;
    explicit QOVAOwnerInfoData(const QVariantMap& dict);
    QVariantMap outputAsDictionary() const;

    qint64 userId = 0;
    QString username;
    QString avatar;
    int userType = 0;
    int fansCount = 0;
    int collectCount = 0;
    QString shopName;
    float goodPercent = 0;    // share of good reviews, in percent
    int shopCollectCount = 0; // users who liked the shop
    float descriptionPoint = 0;
    float servicePoint = 0;
    float shippingPoint = 0;
    float descriptionDelta = 0; // above (or below) other shops, in percent
    float serviceDelta = 0;
    float shippingDelta = 0;
    int canBroadcast = 0; // non-zero: may publish broadcast posts
};

// One person in a list of people (follow and fan lists, user search, likers,
// publishers of themes). Equal only to itself.
class QOVAFansData : public base::Object {
public:
    QOVAFansData() = default;
    explicit QOVAFansData(const QVariantMap& dict);
    // A person of a list keyed by user id: the id is the key; "goodCount",
    // "description" and "images" are not read.
    QOVAFansData(const QVariantMap& dict, qint64 userId);

    // Neither "description" nor "images" is written.
    QVariantMap outputAsDictionary() const;

    qint64 userId = 0;
    QString userNickname;
    QString userHeadPicUrl;
    int pfeedCount = 0; // own outfits
    int followCount = 0;
    QString recommendReason; // why the person is recommended
    int fansCount = 0;
    bool isFollowed = false;
    bool isFans = false;
    int createTime = 0; // seconds since 1970; lists are ordered by it
    bool isSelf = false; // the signed-in user
    int userType = 0;
    int goodCount = 0;
    bool brandAuth = false;
    QList<std::shared_ptr<QOVAImageData>> imageArray; // pictures shown with a recommended person
    QString thisDescription;

private:
    void readFields(const QVariantMap& dict);
};

// One notice of the notice list, or one chat session of the session list.
// Both lists are cached in the notice form, so a cached session comes back
// through the notice keys (and loses hadImage).
class QOVANotifyData : public base::Object {
public:
    // Every field at zero, false or absent; userType 1.
    QOVANotifyData() = default;
    // A notice (also the reader of both caches).
    explicit QOVANotifyData(const QVariantMap& dict);
    // A chat session row: QOVANotifyData(dict, QOVANotifyData::SessionRow).
    struct SessionRowTag {};
    static constexpr SessionRowTag SessionRow{};
    QOVANotifyData(const QVariantMap& dict, SessionRowTag);

    // The notice form: "param" holds the fields a notice reads from it.
    QVariantMap outputAsDictionary() const;

    // Equal to notices of this class (or a subclass) with the same noticeId.
    bool isEqual(const base::Object& other) const override;
    bool isEqualToNotifyData(const QOVANotifyData& other) const { return noticeId == other.noticeId; }

    qint64 noticeId = 0;
    bool isRead = false;
    qint64 userId = 0;
    QString userNickname;
    QString userAvatar;
    int created = 0; // seconds since 1970
    int type = 0;    // stored and written back; nothing decides by it
    QString content;
    bool hadImage = false; // a chat session's last message was a picture
    QString acme1;         // a web address
    QString picUrl;
    QString link;      // an in-app link
    qint64 pfeedId = 0; // the outfit the notice is about
    qint64 fUserId = 0; // that outfit's owner
    int mediaId = 0;    // a theme
    QString tag;
    int userType = 1;
    bool brandAuth = false;
    float heightForContent = 0; // nothing fills it
};

// One recommended app. Not written, equal only to itself.
class LinkAppData : public base::Object {
public:
    LinkAppData() = default;
    explicit LinkAppData(const QVariantMap& dict);

    QString linkName; // the app's name
    QString linkPic;  // its icon address
    QString linkUrl;  // opened outside the app once the user confirms
    QString reason;   // the line under the name
};

// One category of liked outfits or goods with its count. Not written, equal
// only to itself.
class QOVACollectCategoryData : public base::Object {
public:
    QOVACollectCategoryData() = default;
    explicit QOVACollectCategoryData(const QVariantMap& dict);

    QString name;
    int count = 0;
};
