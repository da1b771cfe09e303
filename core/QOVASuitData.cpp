/*
 * Reads outfit and link-tile records from the service's nested maps, writes them back in a cache
 * form, and merges a fuller record of the same outfit into a listed one. The constructor reads the
 * shared fields first and stops there for a link tile, so each outfit-only field of a tile keeps
 * its default. outputAsDictionary mirrors that split, and the constructor reads its result back.
 * updateSuit copies another record field by field, and getSuitDataInListArrayWithUserId finds the
 * listed record that such a merge should reach. QOVAImageData and SuitAddGoodsData are small
 * readers beside it.
 */
#include "core/QOVASuitData.h"

#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/RecordSupport.h"

#include <algorithm>

QOVASuitData::QOVASuitData(const QVariantMap& dictionary)
{
    const IndexedDictionary dict(dictionary); // some fifty reads
    // Every item, link tiles included.
    const QVariantMap activity = safeDictionaryForKey(dict, "activity").value_or(QVariantMap());
    activitySubject = safeStringForKey(activity, "subject");
    activityLink = safeStringForKey(activity, "link");
    feedType = safeIntForKey(dict, "type");
    picWidth_ = float(safeIntForKey(dict, "width"));
    picHeight_ = float(safeIntForKey(dict, "height"));
    picUrl = safeStringForKey(dict, "image");
    link = safeStringForKey(dict, "link");
    mediaId = safeIntForKey(dict, "mediaId");
    suitId = safeLongLongForKey(dict, "suitId");
    userId = safeLongLongForKey(dict, "userId");
    // isLinkTile depends on feedType, so "type" must be read before this check.
    if (isLinkTile())
        return;

    // Outfits.
    isCompleteData = false;
    CommentDataMoreData = true;
    currentCommentPage = 1;
    readCount = safeIntForKey(dict, "readCount");
    commentCount = safeIntForKey(dict, "commentCount");
    collectCount = safeIntForKey(dict, "collectCount");
    createTime = safeIntForKey(dict, "created");
    updateTime = safeIntForKey(dict, "updated");
    publishTime = safeIntForKey(dict, "publishTime");
    goodsCount = safeIntForKey(dict, "goodsCount");
    suitFrom = safeIntForKey(dict, "suitFrom");
    isSelfSuit = safeBoolForKey(dict, "isSelfSuit");
    isPrivate = safeBoolForKey(dict, "isPrivate");
    isHot = safeBoolForKey(dict, "isHot");
    isCollected = safeBoolForKey(dict, "isCollected");
    isFollowed = safeBoolForKey(dict, "isFollowed");
    isFans = safeBoolForKey(dict, "isFans");
    content = safeStringForKey(dict, "content");
    username = safeStringForKey(dict, "username");
    avatar = safeStringForKey(dict, "avatar");
    style = safeStringForKey(dict, "style");
    subjectName = safeStringForKey(dict, "mediaSubject");
    keypoint = safeStringForKey(dict, "keypoint");
    userType = safeIntForKey(dict, "userType");
    brandAuth = safeBoolForKey(dict, "brandAuth");
    shareLink = safeStringForKey(dict, "shareLink");
    shareDependency = safeStringForKey(dict, "shareDependency");
    // The discount object is kept only when it is present and has a non-empty title; otherwise
    // packageDiscountData stays null.
    if (const auto package = safeDictionaryForKey(dict, "packageDiscount"); package && !safeStringForKey(*package, "title").isEmpty())
        packageDiscountData = std::make_shared<PackageDiscountData>(*package);
    price = float(safeFloatForKey(dict, "price"));
    originalPrice = float(safeFloatForKey(dict, "originalPrice"));
    activityId = safeLongLongForKey(dict, "activityId");
    activityName = safeStringForKey(dict, "activityName");
    iconId = safeLongLongForKey(dict, "iconId");

    if (const auto colors = safeDictionaryForKey(dict, "colors")) {
        // Colour values are taken in ascending key order, not in the order the map was sent, and
        // each one is converted with intFromValue.
        for (const KeyedEntry& entry : sortedEntriesAscending(*colors))
            colorsArray.append(intFromValue(*entry.value));
    }
    tagsArray = readKeyedTextList(safeDictionaryForKey(dict, "tags"));
    goodsArray = readKeyedObjectList<QOVAGoodsData>(safeDictionaryForKey(dict, "goods"));
    // Goods are ordered right after reading, so any reader of goodsArray sees them already ranked.
    sortGoodsByCategory(goodsArray);

    // Comments arrive keyed by their ids; a comment without an id of its own
    // takes its key's (a 64-bit id).
    if (const auto comments = safeDictionaryForKey(dict, "commentList")) {
        // Keys are visited in ascending order, and each key is also handed to the comment as a
        // 64-bit number; entries that do not read as objects are skipped.
        for (const QString& key : sortedKeysAscendingArray(*comments)) {
            if (const auto comment = safeDictionaryForKey(*comments, key))
                commentArray.append(std::make_shared<QOVACommentData>(*comment, longLongFromValue(key)));
        }
        // The sort is stable, so comments with the same created time keep ascending key order:
        // created 300, 100, 300 under keys "1", "2", "3" end up ordered "1", "3", "2".
        std::stable_sort(commentArray.begin(), commentArray.end(),
                         [](const auto& a, const auto& b) { return a->created > b->created; });
    }
}

void QOVASuitData::sortGoodsByCategory(QList<std::shared_ptr<QOVAGoodsData>>& goods)
{
    // Goods whose categories get the same rank from CommonUtils::getSortByCategoryId keep their
    // incoming order.
    std::stable_sort(goods.begin(), goods.end(), [](const auto& a, const auto& b) {
        return CommonUtils::getSortByCategoryId(a->categoryId) < CommonUtils::getSortByCategoryId(b->categoryId);
    });
}

float QOVASuitData::picWidth() const
{
    // Any stored width up to 0.1, including 0 and negatives, reads as 6.
    return picWidth_ <= 0.1f ? 6.0f : picWidth_;
}

float QOVASuitData::picHeight() const
{
    // The result is either 7 or a value above 0.1, so it is always positive and width-over-height
    // ratios built from these getters are finite.
    return picHeight_ <= 0.1f ? 7.0f : picHeight_;
}

QVariantMap QOVASuitData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "type", feedType);
    // Width and height go through the getters, so a record read without a size is written as 6 by
    // 7 and reads back with those values stored.
    safeSetObject(out, "width", picWidth());
    safeSetObject(out, "height", picHeight());
    safeSetObject(out, "image", picUrl);
    safeSetObject(out, "mediaId", mediaId);
    // A link tile writes only the shared picture fields and its link; everything after this point
    // belongs to outfits.
    if (isLinkTile()) {
        safeSetObject(out, "link", link);
        return out;
    }
    safeSetObject(out, "userId", userId);
    safeSetObject(out, "suitId", suitId);
    safeSetObject(out, "readCount", readCount);
    safeSetObject(out, "commentCount", commentCount);
    safeSetObject(out, "collectCount", collectCount);
    safeSetObject(out, "created", createTime);
    safeSetObject(out, "updated", updateTime);
    safeSetObject(out, "publishTime", publishTime);
    safeSetObject(out, "goodsCount", goodsCount);
    safeSetObject(out, "suitFrom", suitFrom);
    safeSetObject(out, "isSelfSuit", isSelfSuit);
    safeSetObject(out, "isPrivate", isPrivate);
    safeSetObject(out, "isHot", isHot);
    safeSetObject(out, "isCollected", isCollected);
    safeSetObject(out, "isFans", isFans);
    safeSetObject(out, "isFollowed", isFollowed);
    safeSetRecord(out, "packageDiscount", packageDiscountData);
    safeSetObject(out, "activityId", activityId);
    safeSetObject(out, "activityName", activityName);
    safeSetObject(out, "content", content);
    safeSetObject(out, "username", username);
    safeSetObject(out, "avatar", avatar);
    safeSetObject(out, "style", style);
    safeSetObject(out, "userType", userType);
    safeSetObject(out, "brandAuth", brandAuth);
    safeSetObject(out, "shareLink", shareLink);
    safeSetObject(out, "shareDependency", shareDependency);
    safeSetObject(out, "iconId", iconId);
    // The activity texts go into a nested "activity" object, the shape the constructor reads them
    // from.
    QVariantMap activity;
    safeSetObject(activity, "subject", activitySubject);
    safeSetObject(activity, "link", activityLink);
    safeSetObject(out, "activity", activity);
    safeSetObject(out, "colors", writeKeyedIntList(colorsArray));
    safeSetObject(out, "tags", writeKeyedTextList(tagsArray));
    safeSetKeyedList(out, "goods", goodsArray);
    safeSetKeyedList(out, "commentList", commentArray);
    return out;
}

bool QOVASuitData::isEqualToSuit(const QOVASuitData& other) const
{
    // Identity is the pair of ids; a record with the same suitId but another userId is a different
    // outfit.
    return suitId == other.suitId && userId == other.userId;
}

bool QOVASuitData::isEqual(const base::Object& other) const
{
    // A failed dynamic_cast yields null, so an object that is not a QOVASuitData compares unequal.
    const auto* suit = dynamic_cast<const QOVASuitData*>(&other);
    return suit && isEqualToSuit(*suit);
}

void QOVASuitData::updateSuit(const QOVASuitData& other)
{
    suitId = other.suitId;
    userId = other.userId;
    // The getters are used, so an unset size in other arrives here stored as 6 by 7 rather than 0.
    picWidth_ = other.picWidth();
    picHeight_ = other.picHeight();
    readCount = other.readCount;
    commentCount = other.commentCount;
    collectCount = other.collectCount;
    mediaId = other.mediaId;
    createTime = other.createTime;
    updateTime = other.updateTime;
    publishTime = other.publishTime;
    goodsCount = other.goodsCount;
    suitFrom = other.suitFrom;
    isPrivate = other.isPrivate;
    isHot = other.isHot;
    isCollected = other.isCollected;
    isFans = other.isFans;
    isFollowed = other.isFollowed;
    picUrl = other.picUrl;
    content = other.content;
    username = other.username;
    avatar = other.avatar;
    style = other.style;
    subjectName = other.subjectName;
    keypoint = other.keypoint;
    colorsArray = other.colorsArray;
    tagsArray = other.tagsArray;
    // Copying these lists copies shared pointers, so both records then point at the same goods and
    // comment objects, and a change to one item shows through both.
    goodsArray = other.goodsArray;
    commentArray = other.commentArray;
    isCompleteData = other.isCompleteData;
    currentCommentPage = other.currentCommentPage;
    CommentDataMoreData = other.CommentDataMoreData;
    userType = other.userType;
    shareLink = other.shareLink;
    shareDependency = other.shareDependency;
    packageDiscountData = other.packageDiscountData;
    activityId = other.activityId;
    activityName = other.activityName;
    isSelfSuit = other.isSelfSuit;
    activityLink = other.activityLink;
    activitySubject = other.activitySubject;
    iconId = other.iconId;
}

std::shared_ptr<QOVASuitData> getSuitDataInListArrayWithUserId(const QOVAStyleDataSource& dataSource,
                                                               qint64 userId, qint64 suitId)
{
    // A linear scan over the holder's list; items that are not outfits fail the cast and are
    // passed over.
    for (const base::ObjectPtr& item : dataSource.listArray()) {
        auto suit = std::dynamic_pointer_cast<QOVASuitData>(item);
        // The match returned is the list's own object, so changes made through it show in the
        // list.
        if (suit && suit->userId == userId && suit->suitId == suitId)
            return suit;
    }
    return nullptr;
}

SuitAddGoodsData::SuitAddGoodsData(const QVariantMap& dict)
    : goodsId(safeLongLongForKey(dict, "goodsId"))
    , goodsImage(safeStringForKey(dict, "image"))
    , goodsName(safeStringForKey(dict, "name"))
{
}

QOVAImageData::QOVAImageData(const QVariantMap& dict)
    : imageUrl(safeStringForKey(dict, "image"))
    , imageWidth(safeIntForKey(dict, "width"))
    , imageHeight(safeIntForKey(dict, "height"))
{
}

QVariantMap QOVAImageData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "image", imageUrl);
    safeSetObject(out, "height", imageHeight);
    safeSetObject(out, "width", imageWidth);
    return out;
}
