#pragma once

// Runway shows (a brand's show of a season with the outfits shown) and
// activity themes (titled groups of outfits or goods, then related themes).

#include "platform/base/object.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class ExtraImageData;
class QOVAExpressData;
class QOVAFansData;
class QOVAGoodsData;
class QOVASuitData;

// One runway show in a list.
class QOVATStageData : public base::Object {
public:
    QOVATStageData() = default;
    explicit QOVATStageData(const QVariantMap& dict);

    QVariantMap outputAsDictionary() const;

    // Equal to shows of this class (or a subclass) with the same mediaId.
    bool isEqual(const base::Object& other) const override;
    bool isEqualToTStageData(const QOVATStageData& other) const { return mediaId == other.mediaId; }
    // The brand and the year as the show's rows name them, apart ("Maison
    // Qiu 2026"): run together, a name ending in letters read as one word.
    QString brandAndYear() const { return brand + u' ' + year; }

    qint64 mediaId = 0; // 64-bit, as the service's ids
    QString brand;
    QString year;
    QString season;
    QString location; // where the show took place
    QString subject;
    QString smallCoverImage;
    QString brandAvatar; // the brand's avatar address
    qint64 userId = 0;   // the brand's user id
    int showTime = 0;
    QString showTypeName;
};

// One row of a runway show's grid: two outfits scaled to one height that
// fills the screen width less 28 points, or a last outfit alone (right is
// absent and rowHeight 0).
struct TStageGridRow {
    std::shared_ptr<QOVASuitData> left;
    std::shared_ptr<QOVASuitData> right;
    float rowHeight = 0;
};

// The detail of a runway show. Equal only to itself.
class TStageMediaData : public base::Object {
public:
    TStageMediaData() = default;
    explicit TStageMediaData(const QVariantMap& dict);

    // "publishTime" holds createTime; neither the publisher nor the grid is written.
    QVariantMap outputAsDictionary() const;

    qint64 mediaId = 0;
    int type = 0; // content type (8)
    QString location;
    int publishTime = 0; // date of the show
    qint64 userId = 0;   // the brand's user id
    bool isShowSuitContent = false;
    QString subject;
    QString content;
    int createTime = 0;
    QString bigCoverImageUrl;
    int commentCount = 0;
    // Outfits whose picture address has at least 4 characters, in key order.
    QList<std::shared_ptr<QOVASuitData>> suitListArray;
    QList<TStageGridRow> suitGridArray;
    QString smallCoverImageUrl;
    QString season;
    QString year;
    QString showTypeName;
    QString alias;
    QString shareLink;
    std::shared_ptr<QOVAFansData> recommendUser; // always present after reading
};

// One group of an activity theme: outfits (type 1) or goods (type 2). Not
// written, equal only to itself.
class MediaActivityGroupData : public base::Object {
public:
    enum Kind { Outfits = 1, Goods = 2 };

    MediaActivityGroupData() = default;
    explicit MediaActivityGroupData(const QVariantMap& dict);

    int type = 0;
    QString title;
    QString content;
    QString suitTag;  // outfit tag of the group
    QString goodsTag; // goods tag of the group
    // Absent when not sent or when it is one of the service's own accounts.
    std::shared_ptr<QOVAFansData> recommendUser;
    std::shared_ptr<ExtraImageData> banner;
    QList<std::shared_ptr<QOVASuitData>> suitArray;
    QList<std::shared_ptr<QOVAGoodsData>> goodsArray;
};

// The detail of an activity theme. Not written, equal only to itself.
class MediaActivityData : public base::Object {
public:
    MediaActivityData() = default;
    explicit MediaActivityData(const QVariantMap& dict);

    // A stored size below 0.1 reads (and is stored) as 10 by 1.
    float briefImageWidth() const;
    float briefImageHeight() const;
    void setBriefImageWidth(float width) { briefImageWidth_ = width; }
    void setBriefImageHeight(float height) { briefImageHeight_ = height; }

    qint64 mediaId = 0;
    QString subject;
    QString brief;
    QString briefImage;
    QString content;
    int commentCount = 0;
    QList<std::shared_ptr<MediaActivityGroupData>> groupArray;
    // Related themes that have a banner picture, in key order.
    QList<std::shared_ptr<QOVAExpressData>> relatedMediaArray;
    bool canComment = false;
    QString shareLink;
    std::shared_ptr<QOVAFansData> recommendUser; // as in the groups
    bool isCollected = false; // liked by the signed-in user
    int collectCount = 0;

private:
    mutable float briefImageWidth_ = 0;
    mutable float briefImageHeight_ = 0;
};
