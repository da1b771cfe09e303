/*
 * Reads and writes content-theme records: QOVAExpressData (a theme item or an advert),
 * QOVAMediaData (a theme holding rows of QOVAMediaSuitData) and QOVAMediaBenefitData (a benefit
 * theme whose BenefitGoodsData are gathered into groups by groupId). Keyed sub-dictionaries are
 * read in the order sortedKeysAscendingArray gives, and rows are written back under keys "0", "1"
 * and so on, so their order round-trips. suitType decides which keys a theme and its rows read and
 * write; goods-on-sale rows each pair a left and a right goods. Picture sizes of 0.1 or less are
 * replaced by a default the first time an accessor reads them, and that default is what gets
 * cached.
 */
#include "core/QOVAExpressData.h"

#include "core/KeyedList.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAUserData.h"
#include "core/RecordReaders.h"
#include "core/RecordSupport.h"
#include "core/TextHeight.h"

#include <algorithm>

namespace {

// A stored size of 0.1 or less takes the default, which is kept from then on.
float sizeOrDefault(float& stored, float fallback)
{
    // For example, a stored 0 with fallback 127 is overwritten and returns 127, a stored 0.05 also
    // becomes 127, and 0.2 is kept.
    if (stored <= 0.1f)
        stored = fallback;
    return stored;
}

float screenWidthDefault()
{
    // Taken at call time, so a default stored once stays even if the screen width later changes.
    return float(mainScreenWidth());
}

std::shared_ptr<QOVAFansData> readPublisher(const QVariantMap& dict)
{
    return readRecord<QOVAFansData>(dict, "recommendUser");
}

} // namespace

// QOVAExpressData -------------------------------------------------------------------

QOVAExpressData::QOVAExpressData(const QVariantMap& dict)
{
    subject = textAsItComes(dict, "subject");
    brief = textAsItComes(dict, "brief");
    content = textAsItComes(dict, "content");
    bigCoverImageUrl = textAsItComes(dict, "bigCoverImage");
    smallCoverImageUrl = textAsItComes(dict, "smallCoverImage");
    categoryName = textAsItComes(dict, "categoryName");
    isOnTop = boolAsItComes(dict, "isOnTop");
    status = intAsItComes(dict, "status");
    sort = intAsItComes(dict, "sort");
    createTime = intAsItComes(dict, "publishTime");
    mediaId = safeLongLongForKey(dict, "mediaId");
    haveRead = boolAsItComes(dict, "haveRead");
    type = safeIntForKey(dict, "type");
    // An absent type, or a type of 0, counts as a theme of outfits.
    if (type == 0)
        type = ContentThemeOfOutfits;
    parseLink = safeStringForKey(dict, "jumpLink");
    advImage = textAsItComes(dict, "image");
    advLink = textAsItComes(dict, "link");
    // "sort" and "status" fill both the theme fields and the advert fields from the same key.
    advSort = intAsItComes(dict, "sort");
    advStatus = intAsItComes(dict, "status");
    advCreateTime = intAsItComes(dict, "createTime");
    advUpdateTime = intAsItComes(dict, "updateTime");
    shouldCloseWhenTapped = safeBoolForKey(dict, "closeMode");
    advWidth = safeIntForKey(dict, "width");
    advHeight = safeIntForKey(dict, "height");
}

QVariantMap QOVAExpressData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "subject", subject);
    safeSetObject(out, "brief", brief);
    safeSetObject(out, "content", content);
    safeSetObject(out, "bigCoverImage", bigCoverImageUrl);
    safeSetObject(out, "smallCoverImage", smallCoverImageUrl);
    safeSetObject(out, "categoryName", categoryName);
    safeSetObject(out, "isOnTop", isOnTop);
    // sort and status are written only once, from the advert copies. createTime goes out under
    // "publishTime" and advCreateTime under "createTime", matching the reader.
    safeSetObject(out, "publishTime", createTime);
    safeSetObject(out, "mediaId", mediaId);
    safeSetObject(out, "haveRead", haveRead);
    safeSetObject(out, "type", type);
    safeSetObject(out, "jumpLink", parseLink);
    safeSetObject(out, "image", advImage);
    safeSetObject(out, "link", advLink);
    safeSetObject(out, "sort", advSort);
    safeSetObject(out, "status", advStatus);
    safeSetObject(out, "createTime", advCreateTime);
    safeSetObject(out, "updateTime", advUpdateTime);
    safeSetObject(out, "closeMode", shouldCloseWhenTapped);
    safeSetObject(out, "width", advWidth);
    safeSetObject(out, "height", advHeight);
    return out;
}

bool QOVAExpressData::isEqual(const base::Object& other) const
{
    const auto* item = dynamic_cast<const QOVAExpressData*>(&other);
    return item && isEqualToExpressData(*item);
}

// QOVAMediaSuitData -----------------------------------------------------------------

QOVAMediaSuitData::QOVAMediaSuitData(const QVariantMap& dict, int mediaSuitType)
    : suitType(mediaSuitType)
{
    // suitType decides which keys are read. A type that matches neither branch still reads "goods"
    // below.
    if (suitType == ContentThemeOfOutfits) {
        userId = safeLongLongForKey(dict, "userId");
        suitId = safeLongLongForKey(dict, "suitId");
        setPicWidth(float(safeIntForKey(dict, "width")));
        setPicHeight(float(safeIntForKey(dict, "height")));
        readCount = safeIntForKey(dict, "readCount");
        commentCount = safeIntForKey(dict, "commentCount");
        collectCount = safeIntForKey(dict, "collectCount");
        mediaId = safeIntForKey(dict, "mediaId");
        goodsCount = safeIntForKey(dict, "goodsCount");
        publishTime = safeIntForKey(dict, "publishTime");
        createTime = safeIntForKey(dict, "created");
        updateTime = safeIntForKey(dict, "updated");
        isCollected = safeBoolForKey(dict, "isCollected");
        picUrl = safeStringForKey(dict, "image");
        content = safeStringForKey(dict, "content");
        // A packageDiscount without a title is ignored, leaving packageDiscountData null.
        if (const auto package = safeDictionaryForKey(dict, "packageDiscount");
            package && !safeStringForKey(*package, "title").isEmpty())
            packageDiscountData = std::make_shared<PackageDiscountData>(*package);
    } else if (suitType == ContentThemeOfGoodsGroups) {
        title = safeStringForKey(dict, "title");
        content = safeStringForKey(dict, "brief");
    }

    if (const auto goods = safeDictionaryForKey(dict, "goods")) {
        // Goods are taken in sorted key order; entries that are not dictionaries are skipped.
        for (const QString& key : sortedKeysAscendingArray(*goods)) {
            if (const auto element = safeDictionaryForKey(*goods, key))
                appendGoods(*element);
        }
    }

    if (suitType == ContentThemeOfOutfits) {
        // For outfits only, goods are sorted by category once all are in. The "coupons" object
        // then supplies the publisher, the description and the coupon list.
        sortGoodsByCategory(goodsArray);
        const QVariantMap coupons = safeDictionaryForKey(dict, "coupons").value_or(QVariantMap());
        publishUser = readPublisher(coupons);
        mediaDescription = safeStringForKey(coupons, "description");
        mediaCouponsArray = readKeyedList<QOVACouponsData>(coupons, "list");
    }
}

QOVAMediaSuitData::QOVAMediaSuitData(const QVariantMap& leftDict, const QVariantMap& rightDict)
    : suitType(ContentThemeOfGoodsOnSale)
{
    // An empty half adds nothing, so a pair with an empty right side holds one goods.
    if (!leftDict.isEmpty())
        appendGoods(leftDict);
    if (!rightDict.isEmpty())
        appendGoods(rightDict);
}

void QOVAMediaSuitData::appendGoods(const QVariantMap& goods)
{
    // Goods without a picture are dropped. If the left goods has no picture, the right goods ends
    // up at index 0 and is later written as the left half.
    auto item = std::make_shared<QOVAGoodsData>(goods);
    if (!item->picUrl.isEmpty())
        goodsArray.append(item);
}

QVariantMap QOVAMediaSuitData::outputAsDictionary() const
{
    QVariantMap out;
    // Goods-on-sale rows write nothing here; QOVAMediaData writes their goods through the left and
    // right accessors instead.
    if (suitType == ContentThemeOfGoodsOnSale)
        return out;
    if (suitType == ContentThemeOfGoodsGroups) {
        safeSetObject(out, "brief", content);
        safeSetObject(out, "title", title);
    } else if (suitType == ContentThemeOfOutfits) {
        safeSetObject(out, "userId", userId);
        safeSetObject(out, "suitId", suitId);
        safeSetObject(out, "width", picWidth());
        safeSetObject(out, "height", picHeight());
        safeSetObject(out, "readCount", readCount);
        safeSetObject(out, "commentCount", commentCount);
        safeSetObject(out, "collectCount", collectCount);
        safeSetObject(out, "mediaId", mediaId);
        safeSetObject(out, "created", createTime);
        safeSetObject(out, "updated", updateTime);
        safeSetObject(out, "publishTime", publishTime);
        safeSetObject(out, "goodsCount", goodsCount);
        safeSetObject(out, "isCollected", isCollected);
        safeSetObject(out, "image", picUrl);
        safeSetObject(out, "content", content);
        safeSetRecord(out, "packageDiscount", packageDiscountData);
    }
    // Goods are written for groups and outfits alike, as well as for any other type.
    safeSetKeyedList(out, "goods", goodsArray);
    if (suitType == ContentThemeOfOutfits) {
        QVariantMap coupons;
        safeSetKeyedList(coupons, "list", mediaCouponsArray);
        safeSetObject(coupons, "description", mediaDescription);
        safeSetRecord(coupons, "recommendUser", publishUser);
        safeSetObject(out, "coupons", coupons);
    }
    return out;
}

QVariantMap QOVAMediaSuitData::outputLeftDataAsDictionary() const
{
    // Returns index 0. After a dropped picture, that can be the goods that was sent on the right.
    if (suitType != ContentThemeOfGoodsOnSale || goodsArray.size() < 1)
        return QVariantMap();
    return goodsArray.at(0)->outputAsDictionary();
}

QVariantMap QOVAMediaSuitData::outputRightDataAsDictionary() const
{
    // Empty when fewer than two goods were kept.
    if (suitType != ContentThemeOfGoodsOnSale || goodsArray.size() < 2)
        return QVariantMap();
    return goodsArray.at(1)->outputAsDictionary();
}

// QOVAMediaData ---------------------------------------------------------------------

QOVAMediaData::QOVAMediaData() = default;

QOVAMediaData::QOVAMediaData(const QVariantMap& dict)
{
    mediaId = safeLongLongForKey(dict, "mediaId");
    subject = safeStringForKey(dict, "subject");
    content = safeStringForKey(dict, "content");
    createTime = safeIntForKey(dict, "publishTime");
    coverImageUrl = safeStringForKey(dict, "bigCoverImage");
    publishUser = readPublisher(dict);
    suitType = safeIntForKey(dict, "type");
    canUpload = safeBoolForKey(dict, "canUpload");
    canComment = safeBoolForKey(dict, "canComment");
    isShowSuitContent = safeBoolForKey(dict, "isShowSuitContent");
    briefImage = safeStringForKey(dict, "briefImage");
    // The brief and cover sizes are stored raw here; the accessors apply the defaults later.
    briefPicWidth_ = float(safeFloatForKey(dict, "briefImageWidth"));
    briefPicHeight_ = float(safeFloatForKey(dict, "briefImageHeight"));
    relatedSuitTag = safeStringForKey(dict, "relatedSuitTag");
    isSelfMedia = safeBoolForKey(dict, "isSelfMedia");
    isCollected = safeBoolForKey(dict, "isCollected");
    collectCount = safeIntForKey(dict, "collectCount");
    commentCount = safeIntForKey(dict, "commentCount");
    uploadButtonText = safeStringForKey(dict, "uploadButtonText");
    pfeedTitle = safeStringForKey(dict, "pfeedTitle");
    tagName = safeStringForKey(dict, "tagName");
    picWidth_ = float(safeFloatForKey(dict, "bigCoverImageWidth"));
    picHeight_ = float(safeFloatForKey(dict, "bigCoverImageHeight"));
    lastRefreshTime = double(safeIntForKey(dict, "lastRefreshTime"));
    shareLink = safeStringForKey(dict, "shareLink");

    // Rows.
    const QString rowsKey = suitType == ContentThemeOfGoodsOnSale ? QStringLiteral("goods")
        : suitType == ContentThemeOfGoodsGroups                  ? QStringLiteral("goodsGroups")
        : suitType == ContentThemeOfOutfits                      ? QStringLiteral("suit")
                                                                 : QString();
    // Rows are read only for the three known types. Any other type has no rows key, so suitArray
    // stays empty.
    if (const auto rows = rowsKey.isEmpty() ? std::nullopt : safeDictionaryForKey(dict, rowsKey)) {
        const QStringList keys = sortedKeysAscendingArray(*rows);
        if (suitType == ContentThemeOfGoodsOnSale) {
            // Keys are taken two at a time into one row. Five keys give rows (1st, 2nd), (3rd,
            // 4th) and (5th, empty).
            for (qsizetype i = 0; i < keys.size(); i += 2) {
                const QVariantMap left = safeDictionaryForKey(*rows, keys.at(i)).value_or(QVariantMap());
                const QVariantMap right = i + 1 < keys.size()
                    ? safeDictionaryForKey(*rows, keys.at(i + 1)).value_or(QVariantMap())
                    : QVariantMap();
                suitArray.append(std::make_shared<QOVAMediaSuitData>(left, right));
            }
        } else {
            for (const QString& key : keys) {
                const QVariantMap row = safeDictionaryForKey(*rows, key).value_or(QVariantMap());
                // Each row is read with the theme's own type, which picks the row's branch in
                // QOVAMediaSuitData.
                suitArray.append(std::make_shared<QOVAMediaSuitData>(row, suitType));
            }
        }
    }

    if (suitType == ContentThemeOfGoodsOnSale) {
        // Only goods-on-sale themes keep coupons at theme level; outfit rows read their own.
        const QVariantMap coupons = safeDictionaryForKey(dict, "coupons").value_or(QVariantMap());
        mediaDescription = safeStringForKey(coupons, "description");
        couponsArray = readKeyedList<QOVACouponsData>(coupons, "list");
    }

    // Only the first key in sorted order is read. An empty map is skipped, so constFirst always
    // has an element.
    if (const auto related = safeDictionaryForKey(dict, "relatedMediaData"); related && !related->isEmpty()) {
        const QString first = sortedKeysAscendingArray(*related).constFirst();
        relatedMediaData = std::make_shared<QOVAExpressData>(safeDictionaryForKey(*related, first).value_or(QVariantMap()));
    }

    if (const auto outfits = safeDictionaryForKey(dict, "pfeedList")) {
        for (const QString& key : sortedKeysAscendingArray(*outfits))
            pfeedArray.append(std::make_shared<QOVASuitData>(safeDictionaryForKey(*outfits, key).value_or(QVariantMap())));
        // Newest first by createTime; the stable sort keeps the key order between outfits with
        // equal times.
        std::stable_sort(pfeedArray.begin(), pfeedArray.end(),
                         [](const auto& a, const auto& b) { return a->createTime > b->createTime; });
    }
}

float QOVAMediaData::picWidth() const
{
    // The width defaults to the screen width and the height to 127; whichever default is taken
    // stays stored.
    return sizeOrDefault(picWidth_, screenWidthDefault());
}

float QOVAMediaData::picHeight() const
{
    return sizeOrDefault(picHeight_, 127.0f);
}

float QOVAMediaData::briefPicWidth() const
{
    return sizeOrDefault(briefPicWidth_, screenWidthDefault());
}

float QOVAMediaData::briefPicHeight() const
{
    return sizeOrDefault(briefPicHeight_, 127.0f);
}

QVariantMap QOVAMediaData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "subject", subject);
    safeSetObject(out, "content", content);
    safeSetObject(out, "publishTime", createTime);
    safeSetObject(out, "mediaId", mediaId);
    safeSetObject(out, "bigCoverImage", coverImageUrl);
    // Written through the accessors, so the defaults are what gets cached.
    safeSetObject(out, "bigCoverImageHeight", picHeight());
    safeSetObject(out, "bigCoverImageWidth", picWidth());
    safeSetRecord(out, "recommendUser", publishUser);
    safeSetObject(out, "type", suitType);
    safeSetObject(out, "lastRefreshTime", lastRefreshTime);
    safeSetObject(out, "commentCount", commentCount);
    safeSetObject(out, "canUpload", canUpload);
    safeSetObject(out, "canComment", canComment);
    safeSetObject(out, "isShowSuitContent", isShowSuitContent);
    safeSetObject(out, "uploadButtonText", uploadButtonText);
    safeSetObject(out, "pfeedTitle", pfeedTitle);
    safeSetObject(out, "briefImage", briefImage);
    safeSetObject(out, "briefImageHeight", briefPicHeight());
    safeSetObject(out, "briefImageWidth", briefPicWidth());
    safeSetObject(out, "tagName", tagName);
    safeSetObject(out, "shareLink", shareLink);
    safeSetObject(out, "relatedSuitTag", relatedSuitTag);
    safeSetObject(out, "isSelfMedia", isSelfMedia);

    // Written only with a non-zero mediaId, under key "0", so that the reader's first-key lookup
    // finds it.
    if (relatedMediaData && relatedMediaData->mediaId != 0)
        safeSetObject(out, "relatedMediaData", QVariantMap{{"0", relatedMediaData->outputAsDictionary()}});

    QVariantMap rows;
    if (suitType == ContentThemeOfGoodsOnSale) {
        // Both halves of every pair, an empty one too: pairs are read back
        // two keys at a time, and a missing half would pair the rest anew.
        for (qsizetype i = 0; i < suitArray.size(); ++i) {
            // Row i goes to keys 2i and 2i + 1; for example, row 1 writes "2" and "3".
            rows.insert(QString::number(2 * i), suitArray.at(i)->outputLeftDataAsDictionary());
            rows.insert(QString::number(2 * i + 1), suitArray.at(i)->outputRightDataAsDictionary());
        }
        safeSetObject(out, "goods", rows);
        QVariantMap coupons;
        safeSetKeyedList(coupons, "list", couponsArray);
        safeSetObject(coupons, "description", mediaDescription);
        safeSetObject(out, "coupons", coupons);
    } else if (suitType == ContentThemeOfOutfits || suitType == ContentThemeOfGoodsGroups) {
        // Outfits and goods groups write one key per row, using each row's own writer.
        for (qsizetype i = 0; i < suitArray.size(); ++i)
            safeSetObject(rows, QString::number(i), suitArray.at(i)->outputAsDictionary());
        safeSetObject(out, suitType == ContentThemeOfOutfits ? "suit" : "goodsGroups", rows);
    }

    // Outfits from "pfeedList" are written in their sorted newest-first order, which the reader
    // sorts again.
    safeSetKeyedList(out, "pfeedList", pfeedArray);
    return out;
}

// BenefitGoodsData ------------------------------------------------------------------

BenefitGoodsData::BenefitGoodsData(const QVariantMap& dict)
    : QOVAGoodsData(dict)
    , groupId(safeIntForKey(dict, "groupId"))
    , groupName(safeStringForKey(dict, "groupName"))
    , suitImage(safeStringForKey(dict, "suitImage"))
    , suitImageWidth_(float(safeFloatForKey(dict, "suitImageWidth")))
    , suitImageHeight_(float(safeFloatForKey(dict, "suitImageHeight")))
{
}

float BenefitGoodsData::suitImageWidth() const
{
    // The image defaults to 6 wide by 7 high, stored on first read.
    return sizeOrDefault(suitImageWidth_, 6.0f);
}

float BenefitGoodsData::suitImageHeight() const
{
    return sizeOrDefault(suitImageHeight_, 7.0f);
}

QVariantMap BenefitGoodsData::outputAsDictionary() const
{
    // The base goods keys come first, then the group keys and the suit-image keys, with sizes
    // written through the accessors.
    QVariantMap out = QOVAGoodsData::outputAsDictionary();
    safeSetObject(out, "groupId", groupId);
    safeSetObject(out, "groupName", groupName);
    safeSetObject(out, "suitImage", suitImage);
    safeSetObject(out, "suitImageHeight", suitImageHeight());
    safeSetObject(out, "suitImageWidth", suitImageWidth());
    return out;
}

// QOVAMediaBenefitData --------------------------------------------------------------

QOVAMediaBenefitData::QOVAMediaBenefitData(const QVariantMap& dict)
{
    mediaId = safeLongLongForKey(dict, "mediaId");
    subject = safeStringForKey(dict, "subject");
    publishUser = readPublisher(dict);
    suitType = safeIntForKey(dict, "type");
    brief = safeStringForKey(dict, "brief");
    content = safeStringForKey(dict, "content");
    briefImage = safeStringForKey(dict, "briefImage");
    briefPicWidth_ = float(safeFloatForKey(dict, "briefImageWidth"));
    briefPicHeight_ = float(safeFloatForKey(dict, "briefImageHeight"));
    shareLink = safeStringForKey(dict, "shareLink");
    // Paging starts at page 1, idle, with no more data. Appending a non-empty list then decides
    // noMoreData by whether that list had keys.
    currentPage = 1;
    isLoading = false;
    noMoreData = true;
    const QVariantMap list = safeDictionaryForKey(dict, "list").value_or(QVariantMap());
    // An empty list skips the append, so noMoreData stays true.
    if (!list.isEmpty())
        appendGroupDataWithDict(list);
    // Coupons are read as a keyed map directly under "coupons", with no "list" level.
    if (const auto coupons = safeDictionaryForKey(dict, "coupons"); coupons && !coupons->isEmpty())
        couponsArray = readKeyedList<QOVACouponsData>(*coupons);
}

void QOVAMediaBenefitData::appendGroupDataWithDict(const QVariantMap& list)
{
    const QStringList keys = sortedKeysAscendingArray(list);
    // A page with no keys marks the end; a non-empty page means more may follow.
    noMoreData = keys.isEmpty();
    for (const QString& key : keys) {
        auto goods = std::make_shared<BenefitGoodsData>(safeDictionaryForKey(list, key).value_or(QVariantMap()));
        // Finds the goods' group by groupId with a linear search. When no group matches, the first
        // goods of the new group supplies its id and name.
        const auto group = std::find_if(groupArray.cbegin(), groupArray.cend(),
                                        [&](const auto& g) { return g->groupId == goods->groupId; });
        if (group != groupArray.cend()) {
            auto& members = (*group)->goodsArray;
            // Goods that isEqual matches against a member of the group are skipped, so a page read
            // twice does not add its goods twice.
            const bool known = std::any_of(members.cbegin(), members.cend(),
                                           [&](const auto& member) { return member->isEqual(*goods); });
            if (!known)
                members.append(goods);
            continue;
        }
        auto fresh = std::make_shared<BenefitGroupData>();
        fresh->groupId = goods->groupId;
        fresh->groupName = goods->groupName;
        fresh->goodsArray.append(goods);
        groupArray.append(fresh);
    }
}

float QOVAMediaBenefitData::briefPicWidth() const
{
    return sizeOrDefault(briefPicWidth_, screenWidthDefault());
}

float QOVAMediaBenefitData::briefPicHeight() const
{
    return sizeOrDefault(briefPicHeight_, 127.0f);
}

QVariantMap QOVAMediaBenefitData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "subject", subject);
    safeSetObject(out, "mediaId", mediaId);
    safeSetRecord(out, "recommendUser", publishUser);
    safeSetObject(out, "type", suitType);
    safeSetObject(out, "briefImage", briefImage);
    safeSetObject(out, "briefImageHeight", briefPicHeight());
    safeSetObject(out, "briefImageWidth", briefPicWidth());
    safeSetObject(out, "brief", brief);
    safeSetObject(out, "shareLink", shareLink);
    safeSetObject(out, "content", content);
    safeSetKeyedList(out, "coupons", couponsArray);
    QVariantMap list;
    // Goods from all groups are flattened in group order into one list keyed "0", "1" and so on.
    // The reader then regroups them by groupId.
    int index = 0;
    for (const auto& group : groupArray) {
        for (const auto& goods : group->goodsArray)
            list.insert(QString::number(index++), goods->outputAsDictionary());
    }
    safeSetObject(out, "list", list);
    return out;
}
