#pragma once

// Fashion themes: the items of theme lists (also advertisement banners inside
// outfit and goods lists), the detail of a theme of outfits, goods groups or
// goods on sale with its rows, and the benefit theme with its goods grouped
// and loaded page by page.
//
// Content types ("type"): 1, 2 and 4 themes, 8 runway show, 32 benefit theme,
// 64 activity theme.

#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "platform/base/object.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class QOVACouponsData;
class QOVAFansData;

enum QOVAContentType : int {
    ContentThemeOfOutfits = 1,
    ContentThemeOfGoodsGroups = 2,
    ContentThemeOfGoodsOnSale = 4,
    ContentRunwayShow = 8,
    ContentBenefitTheme = 32,
    ContentActivityTheme = 64,
};

// One item of a theme list, or an advertisement banner.
//
// Unlike other records most fields take their value as it comes: a text
// field keeps the text "null", a number or truth field reads text by its
// leading number. "sort" and "status" fill two fields each, and the banner
// ones (advSort, advStatus) are those written back.
class QOVAExpressData : public base::Object {
public:
    // Every field at its default; type 0.
    QOVAExpressData() = default;
    // A missing or zero "type" becomes 1.
    explicit QOVAExpressData(const QVariantMap& dict);

    QVariantMap outputAsDictionary() const;

    // Equal to items of this class (or a subclass) with the same mediaId.
    bool isEqual(const base::Object& other) const override;
    bool isEqualToExpressData(const QOVAExpressData& other) const { return mediaId == other.mediaId; }

    void print() const {}

    QString subject;
    QString brief;
    QString content;
    QString bigCoverImageUrl;
    QString smallCoverImageUrl;
    QString categoryName;
    bool isOnTop = false;
    int status = 0;
    int sort = 0;
    int createTime = 0; // publish time, seconds since 1970
    qint64 mediaId = 0;
    bool haveRead = false;
    int type = 0;      // content type
    QString parseLink; // followed when the content type opens no screen
    QString advImage;  // banner picture address
    QString advLink;
    int advSort = 0;
    int advStatus = 0;
    int advCreateTime = 0;
    int advUpdateTime = 0;
    bool shouldCloseWhenTapped = false; // the banner closes when tapped
    int advWidth = 0;
    int advHeight = 0;
};

// One row of a theme detail: an outfit (kind 1), a goods group (kind 2) or a
// pair of goods on sale (kind 4). It reads only its own keys: every other
// field of the outfit record keeps its default.
class QOVAMediaSuitData : public QOVASuitData {
public:
    QOVAMediaSuitData() = default;
    // A row of kind 1 or 2.
    QOVAMediaSuitData(const QVariantMap& dict, int mediaSuitType);
    // A row of kind 4 from the left and right goods objects (either may be empty).
    QOVAMediaSuitData(const QVariantMap& leftDict, const QVariantMap& rightDict);

    // Kind 4 writes nothing (the theme writes its goods itself); kind 2 its
    // text and title; kind 1 its outfit fields and its coupons block; both
    // then their goods.
    QVariantMap outputAsDictionary() const override;
    // For kind 4, the first or second goods item's form; empty otherwise.
    QVariantMap outputLeftDataAsDictionary() const;
    QVariantMap outputRightDataAsDictionary() const;

    int suitType = 0;
    QString title;            // title of a goods group
    QString mediaDescription; // kind 1
    std::shared_ptr<QOVAFansData> publishUser; // always present for kind 1
    QList<std::shared_ptr<QOVACouponsData>> mediaCouponsArray;

private:
    void appendGoods(const QVariantMap& goods);
};

// The detail of a theme of kind 1, 2 or 4.
class QOVAMediaData : public base::Object {
public:
    QOVAMediaData();
    explicit QOVAMediaData(const QVariantMap& dict);

    // "isCollected" and "collectCount" are not written.
    QVariantMap outputAsDictionary() const;

    void print() const {}

    // A stored size of 0.1 or less reads (and is stored) as the default: the
    // main screen's width for the widths, 127 for the heights.
    float picWidth() const;
    float picHeight() const;
    float briefPicWidth() const;
    float briefPicHeight() const;
    void setPicWidth(float width) { picWidth_ = width; }
    void setPicHeight(float height) { picHeight_ = height; }
    void setBriefPicWidth(float width) { briefPicWidth_ = width; }
    void setBriefPicHeight(float height) { briefPicHeight_ = height; }

    qint64 mediaId = 0;
    QString subject;
    QString content;
    int createTime = 0; // seconds since 1970
    QList<std::shared_ptr<QOVAMediaSuitData>> suitArray; // the rows
    QString coverImageUrl;
    std::shared_ptr<QOVAFansData> publishUser; // always present after reading
    int suitType = 0;                          // content type: 1, 2 or 4
    bool canUpload = false;
    bool canComment = false;
    bool isShowSuitContent = true;
    QString briefImage;
    QString relatedSuitTag; // offered as "更多“%@”搭配"
    QString mediaDescription; // kind 4
    std::shared_ptr<QOVAExpressData> relatedMediaData;
    bool isSelfMedia = false;
    bool isCollected = false; // liked by the signed-in user
    int collectCount = 0;
    int commentCount = 0;
    QString uploadButtonText;
    QString pfeedTitle;
    QList<std::shared_ptr<QOVASuitData>> pfeedArray; // newest first
    QString tagName; // offered as "更多“%@”单品"
    double lastRefreshTime = 0;
    QString shareLink;
    QList<std::shared_ptr<QOVACouponsData>> couponsArray; // kind 4

private:
    mutable float picWidth_ = 0;
    mutable float picHeight_ = 0;
    mutable float briefPicWidth_ = 0;
    mutable float briefPicHeight_ = 0;
};

// One goods item of a benefit theme.
class BenefitGoodsData : public QOVAGoodsData {
public:
    BenefitGoodsData() = default;
    explicit BenefitGoodsData(const QVariantMap& dict);

    // The goods card's form plus the group and the outfit picture.
    QVariantMap outputAsDictionary() const override;

    // A stored size of 0.1 or less reads (and is stored) as 6 by 7.
    float suitImageWidth() const;
    float suitImageHeight() const;
    void setSuitImageWidth(float width) { suitImageWidth_ = width; }
    void setSuitImageHeight(float height) { suitImageHeight_ = height; }

    int groupId = 0;
    QString groupName;
    QString suitImage; // an outfit that shows the goods

private:
    mutable float suitImageWidth_ = 0;
    mutable float suitImageHeight_ = 0;
};

// One goods group of a benefit theme. Made by the theme, never read or written.
class BenefitGroupData : public base::Object {
public:
    QList<std::shared_ptr<BenefitGoodsData>> goodsArray; // in the order they arrived
    QString groupName;
    int groupId = 0;
};

// The detail of a benefit theme, with its goods grouped and its paging state.
class QOVAMediaBenefitData : public base::Object {
public:
    QOVAMediaBenefitData() = default;
    // The first page: at page 1, not loading, noMoreData unless it held goods.
    explicit QOVAMediaBenefitData(const QVariantMap& dict);

    // Adds a page's keyed list of goods: each joins the first group of its
    // group id (unless an equal goods item is already there) or opens a new
    // group at the end. A page without goods sets noMoreData.
    void appendGroupDataWithDict(const QVariantMap& list);

    // The goods of all groups in one "list"; the paging state is not written.
    QVariantMap outputAsDictionary() const;

    float briefPicWidth() const;
    float briefPicHeight() const;
    void setBriefPicWidth(float width) { briefPicWidth_ = width; }
    void setBriefPicHeight(float height) { briefPicHeight_ = height; }

    qint64 mediaId = 0;
    QString subject;
    std::shared_ptr<QOVAFansData> publishUser; // always present after reading
    int suitType = 0;
    QString brief;
    QString content;
    QString briefImage;
    int currentPage = 0; // the last page loaded
    bool noMoreData = false;
    bool isLoading = false;
    QList<std::shared_ptr<BenefitGroupData>> groupArray;
    QList<std::shared_ptr<QOVACouponsData>> couponsArray;
    QString shareLink;

private:
    mutable float briefPicWidth_ = 0;
    mutable float briefPicHeight_ = 0;
};
