// Outfit lists: the picks, lists by tag, category, age group, favourite tags
// and how-to-dress category, the flat-lay walls, hot lists, a user's outfits,
// liked outfits, outfits with goods, search and the offline bulk list.

#include "api/QOVAServiceSupport.h"

#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATStageData.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"

using servicesupport::listReply;
using servicesupport::pageParams;
using servicesupport::produce;
using servicesupport::readList;
using servicesupport::sendGet;

namespace outfitlists {

// An entry of these lists that is not an object still gives a record, with
// every field at its default (the picture filter then drops such outfits).
constexpr servicesupport::StrayEntries kStray = servicesupport::StrayEntries::AsEmptyRecords;

// For this category id the list arrives as shows under "mediaList" rather than outfits under
// "suits".
constexpr int kRunwayCategoryId = 1003;

// Outfits whose picture address is too short to be one are not shown.
QOVASuitList pictured(const QOVASuitList& suits)
{
    // Example: a picUrl of "a.jpg" (5 characters) is kept, while "" or "x.pn" is dropped. Records
    // built from non-object entries have an empty picUrl and fall out here.
    return servicesupport::kept(suits, [](const QOVASuitData& suit) { return suit.picUrl.size() >= 5; });
}

QOVASuitList picturedSuits(const QVariantMap& data, const QString& key)
{
    return pictured(readList<QOVASuitData>(data, key, outfitlists::kStray));
}

// The advertisements of the picks and the hot list: an object keyed by
// advertisement id, larger "sort" first, then later "createTime"; each
// record takes its key as mediaId. An entry that is not an object gives a
// record of defaults, as in the lists.
QOVAExpressList advertisements(const QVariantMap& data)
{
    // A missing or non-object "advertisement" gives an empty list.
    const QVariantMap ads = safeDictionaryForKey(data, "advertisement").value_or(QVariantMap());
    QStringList keys = ads.keys();
    // Example: ads with (sort 5, createTime 10), (sort 5, createTime 20) and (sort 9) come out as
    // sort 9, then createTime 20, then createTime 10. Entries that compare equal keep
    // QVariantMap's ascending key order.
    std::stable_sort(keys.begin(), keys.end(), [&ads](const QString& a, const QString& b) {
        // A value that is not an object converts to an empty map, so it sorts with sort and
        // createTime both 0.
        const QVariantMap x = ads.value(a).toMap();
        const QVariantMap y = ads.value(b).toMap();
        const qint64 sortX = safeLongLongForKey(x, "sort");
        const qint64 sortY = safeLongLongForKey(y, "sort");
        if (sortX != sortY)
            return sortX > sortY;
        return safeLongLongForKey(x, "createTime") > safeLongLongForKey(y, "createTime");
    });
    QOVAExpressList out;
    for (const QString& key : keys) {
        auto ad = std::make_shared<QOVAExpressData>(ads.value(key).toMap());
        // The map key, not any field inside the record, supplies mediaId.
        ad->mediaId = intFromValue(key);
        out.append(ad);
    }
    return out;
}

// Both lists cross from the builder lambda to the block as one value.
struct SuitsAndExpress {
    QOVASuitList suits;
    QOVAExpressList express;
};

using SuitsAndExpressBlock =
    std::function<void(const QOVASuitList& suits, const QOVAExpressList& express, const DotNetError& error)>;

// Outfits under `suitsKey` and express records read by `readExpress`, on the
// background pool.
DotNetBlock suitsAndExpressReply(SuitsAndExpressBlock block, QString suitsKey,
                                 std::function<QOVAExpressList(const QVariantMap&)> readExpress)
{
    return [block = std::move(block), suitsKey, readExpress](const QVariantMap& data, const DotNetError& error) {
        // A missing block is checked only when the reply arrives; the request is always sent.
        if (!block)
            return;
        if (error) {
            block({}, {}, error);
            return;
        }
        produce<SuitsAndExpress>(
            true,
            [data, suitsKey, readExpress] {
                // Only the outfits pass the picture filter. Express records are whatever
                // readExpress returns, unfiltered.
                return SuitsAndExpress {picturedSuits(data, suitsKey), readExpress(data)};
            },
            [block](SuitsAndExpress result) { block(result.suits, result.express, std::nullopt); });
    };
}

// This reader drops outfits with short picture addresses.
std::function<QOVASuitList(const QVariantMap&)> picturedUnder(const QString& key)
{
    return [key](const QVariantMap& data) { return picturedSuits(data, key); };
}

// This reader keeps every entry, including default records from non-object values.
std::function<QOVASuitList(const QVariantMap&)> allUnder(const QString& key)
{
    return [key](const QVariantMap& data) { return readList<QOVASuitData>(data, key, outfitlists::kStray); };
}

} // namespace outfitlists

void QOVADotNetAPIManager::getChoicenessSuitWithPage(
    int page, int pageSize,
    std::function<void(const QOVASuitList& suits, const QOVAExpressList& advertisements, const DotNetError& error)>
        block)
{
    // The picks read outfits from "suits" and advertisements ordered as in advertisements().
    sendGet("suit.getChoiceness", pageParams(page, pageSize),
            outfitlists::suitsAndExpressReply(std::move(block), "suits", outfitlists::advertisements));
}

void QOVADotNetAPIManager::getSuitListByTagWithPage(
    int page, int pageSize, const QString& tag, const QVariantMap& params,
    std::function<void(const QOVASuitList& suits, bool hasMedia, const QString& shareLink, const QString& keypoint,
                       const std::shared_ptr<ExtraImageData>& image, const DotNetError& error)>
        block)
{
    // The caller's params are copied first, so page, pageSize and tag override any keys of the
    // same name in them.
    QVariantMap own = params;
    own.insert("pageSize", pageSize);
    own.insert("page", page);
    safeSetObject(own, "tag", tag);
    // The five results travel together from the builder to the block.
    struct Result {
        QOVASuitList suits;
        bool hasMedia = false;
        QString shareLink;
        QString keypoint;
        std::shared_ptr<ExtraImageData> image;
    };
    sendGet("suit.getListByTag", own, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (!block)
            return;
        if (error) {
            // On error hasMedia is false, both strings are empty and the image is null.
            block({}, false, QString(), QString(), nullptr, error);
            return;
        }
        produce<Result>(
            true,
            [data] {
                Result r;
                r.suits = outfitlists::picturedSuits(data, "suits");
                r.hasMedia = safeBoolForKey(data, "hasMedia");
                r.shareLink = safeStringForKey(data, "shareLink");
                r.keypoint = safeStringForKey(data, "keypoint");
                // The image record is built from the whole reply map, not from a sub-object, and
                // only when "image" is a non-empty string. Otherwise the block gets null.
                if (!safeStringForKey(data, "image").isEmpty())
                    r.image = std::make_shared<ExtraImageData>(data);
                return r;
            },
            [block](Result r) { block(r.suits, r.hasMedia, r.shareLink, r.keypoint, r.image, std::nullopt); });
    });
}

void QOVADotNetAPIManager::getNewSuitListWithPage(int page, int pageSize, const QString& style,
                                                  RecordListBlock<QOVASuitData> block)
{
    QVariantMap own = pageParams(page, pageSize);
    // The style string is sent as "category".
    safeSetObject(own, "category", style);
    sendGet("suit.getListByCategory", own,
            listReply<QOVASuitData>(std::move(block), true, outfitlists::picturedUnder("suits")));
}

void QOVADotNetAPIManager::getNewSuitListWithPage(
    int page, int pageSize, const QString& style, int categoryId,
    std::function<void(const QList<base::ObjectPtr>& items, const DotNetError& error)> block)
{
    QVariantMap own = pageParams(page, pageSize);
    safeSetObject(own, "category", style);
    sendGet("suit.getListByCategory", own,
            listReply<base::Object>(std::move(block), true, [categoryId](const QVariantMap& data) {
                // categoryId is never sent; it only chooses how the reply is read. Any id other
                // than the runway one gives picture-filtered outfits.
                if (categoryId != outfitlists::kRunwayCategoryId)
                    return servicesupport::asObjects(outfitlists::picturedSuits(data, "suits"));
                // Shows are kept only when brandAvatar has at least 5 characters, the same length
                // rule used for outfit pictures.
                return servicesupport::asObjects(servicesupport::kept(
                    readList<QOVATStageData>(data, "mediaList", outfitlists::kStray),
                    [](const QOVATStageData& show) { return show.brandAvatar.size() >= 5; }));
            }));
}

void QOVADotNetAPIManager::getMenNewSuitListWithPage(int page, int pageSize, const QString& style,
                                                     RecordListBlock<QOVASuitData> block)
{
    QVariantMap own = pageParams(page, pageSize);
    safeSetObject(own, "category", style);
    // The only difference from the first getNewSuitListWithPage overload is the extra appType
    // value of 2.
    own.insert("appType", 2);
    sendGet("suit.getListByCategory", own,
            listReply<QOVASuitData>(std::move(block), true, outfitlists::picturedUnder("suits")));
}

void QOVADotNetAPIManager::getListByAgeCategoryWithPage(
    int page, int pageSize, int ageCategory,
    std::function<void(const QOVASuitList& suits, const QString& shareLink, const DotNetError& error)> block)
{
    // Without a block the request is never sent. The reply is read directly in the callback,
    // without produce.
    if (!block)
        return;
    QVariantMap own = pageParams(page, pageSize);
    own.insert("ageCategory", ageCategory);
    sendGet("suit.getListByAgeCategory", own,
            [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (error) {
                    block({}, QString(), error);
                    return;
                }
                // No picture filter is applied here, so default records from non-object entries
                // reach the block.
                block(readList<QOVASuitData>(data, "list", outfitlists::kStray), safeStringForKey(data, "shareLink"),
                      std::nullopt);
            });
}

void QOVADotNetAPIManager::getSuitListByFavoriteTagsWithPage(int page, int pageSize,
                                                             RecordListBlock<QOVASuitData> block)
{
    if (!block)
        return;
    // The favourite-tag list is unfiltered and read from "list".
    sendGet("suit.getListByFavoriteTags", pageParams(page, pageSize),
            listReply<QOVASuitData>(std::move(block), false, outfitlists::allUnder("list")));
}

void QOVADotNetAPIManager::getTagListByCategory(
    int categoryId,
    std::function<void(const QList<std::shared_ptr<QOVACategoryTagData>>& items, int categoryId,
                       const DotNetError& error)>
        block)
{
    if (!block)
        return;
    QVariantMap own;
    own.insert("categoryId", categoryId);
    sendGet("suit.getTagListByCategory", own,
            [block = std::move(block), categoryId](const QVariantMap& data, const DotNetError& error) {
                if (error) {
                    block({}, 0, error);
                    return;
                }
                // The tags are read from the values of the reply map itself.
                block(readList<QOVACategoryTagData>(data, outfitlists::kStray), categoryId, std::nullopt);
            });
}

void QOVADotNetAPIManager::getNewlyTilingSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block)
{
    sendGet("tilingSuit.getNewly", pageParams(page, pageSize),
            listReply<QOVASuitData>(std::move(block), true, [page](const QVariantMap& data) {
                QOVASuitList items;
                const auto ad = safeDictionaryForKey(data, "advertisement");
                // The advertisement tile is added only on page 1 or lower and only when
                // "advertisement" is an object. Example: page 2 never gets the tile even if the
                // reply has one.
                if (page <= 1 && ad) {
                    QVariantMap tile = *ad;
                    // The tile is an outfit record built from the advertisement with "type" forced
                    // to 2. Its mediaId comes from "advertisementId".
                    tile.insert("type", 2);
                    auto link = std::make_shared<QOVASuitData>(tile);
                    link->mediaId = safeIntForKey(*ad, "advertisementId");
                    items.append(link);
                }
                // Outfits follow the tile, so the tile is always first.
                items.append(outfitlists::picturedSuits(data, "list"));
                return items;
            }));
}

void QOVADotNetAPIManager::getWeeklyTilingSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block)
{
    // The weekly wall reads "list" through the picture filter and has no tile.
    sendGet("tilingSuit.getWeekly", pageParams(page, pageSize),
            listReply<QOVASuitData>(std::move(block), true, outfitlists::picturedUnder("list")));
}

void QOVADotNetAPIManager::getHotSuitWithLimit(
    int limit, int page, const QString& style,
    std::function<void(const QOVASuitList& suits, const QOVAExpressList& advertisements, const DotNetError& error)>
        block)
{
    QVariantMap own;
    // The hot list pages by "limit" rather than "pageSize".
    own.insert("limit", limit);
    own.insert("page", page);
    safeSetObject(own, "category", style);
    sendGet("suit.getHot", own,
            outfitlists::suitsAndExpressReply(std::move(block), "hotList", outfitlists::advertisements));
}

void QOVADotNetAPIManager::getMenHotSuitWithLimit(
    int limit, int page,
    std::function<void(const QOVASuitList& suits, const QOVAExpressList& themes, const DotNetError& error)> block)
{
    QVariantMap own;
    own.insert("limit", limit);
    own.insert("page", page);
    own.insert("appType", 2);
    // The men's hot list reads its second list from "mediaList" unsorted, instead of the sorted
    // advertisements.
    sendGet("suit.getHot", own,
            outfitlists::suitsAndExpressReply(std::move(block), "hotList", [](const QVariantMap& data) {
                return readList<QOVAExpressData>(data, "mediaList", outfitlists::kStray);
            }));
}

void QOVADotNetAPIManager::getSuitListWithPage(int page, int pageSize, qint64 viewUserId,
                                               RecordListBlock<QOVASuitData> block)
{
    QVariantMap own = pageParams(page, pageSize);
    // A zero viewer id is omitted rather than sent as 0.
    if (viewUserId != 0)
        own.insert("viewUserId", viewUserId);
    sendGet("suit.getList", own, listReply<QOVASuitData>(std::move(block), true, outfitlists::allUnder("suitList")));
}

void QOVADotNetAPIManager::getUserSuitListWithPage(
    int page, int pageSize, qint64 userId,
    std::function<void(const QOVASuitList& suits, const QOVASuitList& recommendSuits, const DotNetError& error)> block)
{
    if (!block)
        return;
    QVariantMap own = pageParams(page, pageSize);
    if (userId != 0)
        own.insert("viewUserId", userId);
    // Both lists are read unfiltered from the same reply.
    sendGet("suit.getList", own, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (error) {
            block({}, {}, error);
            return;
        }
        block(readList<QOVASuitData>(data, "suitList", outfitlists::kStray),
              readList<QOVASuitData>(data, "recommendSuitList", outfitlists::kStray), std::nullopt);
    });
}

void QOVADotNetAPIManager::getCollectSuitListWithPage(int page, int pageSize, qint64 userID,
                                                      const QString& categoryName, RecordListBlock<QOVASuitData> block)
{
    // This overload needs a block before sending and also sends categoryName. The overload below
    // sends without checking and has no category.
    if (!block)
        return;
    QVariantMap own = pageParams(page, pageSize);
    own.insert("viewUserId", userID);
    safeSetObject(own, "categoryName", categoryName);
    sendGet("suit.getCollectSuitList", own,
            listReply<QOVASuitData>(std::move(block), false, outfitlists::allUnder("suitList")));
}

void QOVADotNetAPIManager::getCollectSuitListWithPage(int page, int pageSize, qint64 viewUserId,
                                                      RecordListBlock<QOVASuitData> block)
{
    QVariantMap own = pageParams(page, pageSize);
    own.insert("viewUserId", viewUserId);
    sendGet("suit.getCollectSuitList", own,
            listReply<QOVASuitData>(std::move(block), false, outfitlists::allUnder("suitList")));
}

void QOVADotNetAPIManager::getCollectCategoryListWithBlock(RecordListBlock<QOVACollectCategoryData> block)
{
    if (!block)
        return;
    // The request sends no parameters of its own.
    sendGet("suit.getCollectCategoryList", {},
            listReply<QOVACollectCategoryData>(std::move(block), false, [](const QVariantMap& data) {
                return readList<QOVACollectCategoryData>(data, "list", outfitlists::kStray);
            }));
}

void QOVADotNetAPIManager::getHadGoodsListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block)
{
    // Outfits with goods are read unfiltered from "suits".
    sendGet("suit.getHadGoodsList", pageParams(page, pageSize),
            listReply<QOVASuitData>(std::move(block), true, outfitlists::allUnder("suits")));
}

void QOVADotNetAPIManager::searchSuitWithPage(int page, int pageSize, const QString& keywords,
                                              RecordListBlock<QOVASuitData> block)
{
    QVariantMap own = pageParams(page, pageSize);
    safeSetObject(own, "keyword", keywords);
    // Search results pass the picture filter.
    sendGet("suit.search", own, listReply<QOVASuitData>(std::move(block), true, outfitlists::picturedUnder("suits")));
}

void QOVADotNetAPIManager::getOfflineSuitListWithPageSize(
    int pageSize, std::function<void(const QMap<QString, QOVASuitList>& categories, const DotNetError& error)> block)
{
    QVariantMap own;
    own.insert("pageSize", pageSize);
    using Categories = QMap<QString, QOVASuitList>;
    sendGet("suit.getOfflinePatch", own, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (!block)
            return;
        if (error) {
            block({}, error);
            return;
        }
        produce<Categories>(
            true,
            [data] {
                Categories out;
                const QVariantMap list = safeDictionaryForKey(data, "categoryList").value_or(QVariantMap());
                // Categories are read in the order sortedEntriesAscending gives. Entries that are
                // not objects, or that have an empty name, are skipped.
                for (const KeyedEntry& item : sortedEntriesAscending(list)) {
                    const auto categoryDict = dictionaryFromValue(*item.value);
                    if (!categoryDict)
                        continue;
                    const QVariantMap& category = *categoryDict;
                    const QString name = safeStringForKey(category, "name");
                    if (!name.isEmpty())
                        out.insert(name, outfitlists::picturedSuits(category, "suitList"));
                }
                return out;
            },
            [block](Categories categories) { block(categories, std::nullopt); });
    });
}
