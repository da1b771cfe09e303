// One outfit: its detail, comments, likes and likers, the outfits recommended
// under it, the goods to buy it, and publishing, sharing and deleting the
// signed-in user's own outfits.

#include "api/QOVAServiceSupport.h"

#include "core/CommonUtils.h"
#include "core/QOVACommentData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/UserCounts.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"

using servicesupport::dataOnSuccess;
using servicesupport::listReply;
using servicesupport::pageParams;
using servicesupport::produce;
using servicesupport::readList;
using servicesupport::sendGet;

namespace outfitdetail {

// An entry of these lists that is not an object gives a record with every
// field at its default.
constexpr servicesupport::StrayEntries kStray = servicesupport::StrayEntries::AsEmptyRecords;

// The recommended-outfit list is cut to this many entries before any record is built, so records
// past it are never parsed.
constexpr int kRecommendedSuitCount = 6;

// These are the parameters each outfit call here starts from, and callers add their own keys to
// the returned map. Example: suitParams(42, 7) gives {"suitId": 42, "viewUserId": 7}.
QVariantMap suitParams(qint64 suitId, qint64 viewUserId)
{
    QVariantMap own;
    own.insert("suitId", suitId);
    own.insert("viewUserId", viewUserId);
    return own;
}

// Ids keep their order and duplicates. An empty input gives an empty list, which callers still
// pass to safeSetObject.
QVariantList idList(const QList<qint64>& ids)
{
    QVariantList out;
    for (const qint64 id : ids)
        out.append(id);
    return out;
}

// Goods that can be bought: not sold out, and some variant in stock.
bool canBeBought(const QOVAGoodsInfoData& goods)
{
    // A sold-out item is rejected before its variants are looked at, whatever their stock counts
    // say.
    if (goods.isSoldOut)
        return false;
    // A null variant counts as out of stock, and an item with no variants cannot be bought.
    // Example: stock counts {0, 3} give true, and {0, 0} or {} give false.
    return std::any_of(goods.skuArray.cbegin(), goods.skuArray.cend(),
                       [](const std::shared_ptr<GoodsSKUData>& sku) { return sku && sku->stockCount > 0; });
}

// The like bookkeeping after the service took a like (+1) or took one back
// (-1) of an outfit of `owner`. The outfit record itself is the caller's to
// update.
void keepOutfitLike(int step, qint64 owner)
{
    // Only a like (step > 0) sets the OutfitLiked flag; taking a like back never clears it. The
    // like count, the home-page flag and the counts for `owner` change in both directions.
    auto* global = QOVAGlobalInstance::sharedInstance();
    if (step > 0)
        global->userInfoChanged |= QOVAGlobalInstance::OutfitLiked;
    servicesupport::countOutfitLike(step);
    global->impressHomePageLikeChanged = true;
    usercounts::changed(QOVAGlobalInstance::ChangedLikes, owner);
}

DotNetBlock likeReply(int step, qint64 owner, DotNetBlock block)
{
    // The bookkeeping runs only on success and before the caller's block, so the block already
    // sees the updated counts. On error the block gets an empty map with the error, never the
    // partial reply.
    return [step, owner, block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (!error)
            keepOutfitLike(step, owner);
        if (block)
            block(error ? QVariantMap() : data, error);
    };
}

} // namespace outfitdetail

void QOVADotNetAPIManager::getSuitDetail(qint64 suitId, qint64 viewUserId, int commentCount, int collectCount,
                                         RecordBlock<QOVASuitData> block)
{
    // The two "need" counts ask the service for at most that many comments and likers inside the
    // outfit info.
    QVariantMap own = outfitdetail::suitParams(suitId, viewUserId);
    own.insert("needCommentCount", commentCount);
    own.insert("needCollectCount", collectCount);
    sendGet("suit.getInfo", own, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        // With no block the request is still sent, but its reply is neither parsed nor kept.
        if (!block)
            return;
        if (error) {
            block(nullptr, error);
            return;
        }
        // The record is built by the first lambda and handed to the block by the second.
        // isCompleteData marks it as read from the full info call rather than from a list entry.
        produce<std::shared_ptr<QOVASuitData>>(
            true,
            [data] {
                auto suit = std::make_shared<QOVASuitData>(data);
                suit->isCompleteData = true;
                return suit;
            },
            [block](std::shared_ptr<QOVASuitData> suit) { block(suit, std::nullopt); });
    });
}

void QOVADotNetAPIManager::getSuitCommentListWithSuitId(qint64 suitId, qint64 viewUserId, int limit, int page,
                                                        RecordListBlock<QOVACommentData> block)
{
    QVariantMap own = outfitdetail::suitParams(suitId, viewUserId);
    own.insert("page", page);
    own.insert("pageSize", limit);
    sendGet(
        "suit.getCommentList", own, listReply<QOVACommentData>(std::move(block), false, [](const QVariantMap& data) {
            QList<std::shared_ptr<QOVACommentData>> comments;
            const QVariantMap list = safeDictionaryForKey(data, "commentList").value_or(QVariantMap());
            for (auto it = list.cbegin(); it != list.cend(); ++it)
                comments.append(std::make_shared<QOVACommentData>(
                    dictionaryFromValue(it.value()).value_or(QVariantMap()), longLongFromValue(it.key())));
            // Newest comments come first by created. The stable sort keeps QVariantMap's ascending
            // key order among comments with equal times.
            std::stable_sort(comments.begin(), comments.end(),
                             [](const auto& a, const auto& b) { return a->created > b->created; });
            return comments;
        }));
}

void QOVADotNetAPIManager::commentSuitWithSuitId(qint64 suitId, qint64 viewUserId, const QString& content,
                                                 qint64 replyToUserId, DotNetBlock block)
{
    QVariantMap own = outfitdetail::suitParams(suitId, viewUserId);
    safeSetObject(own, "content", content);
    // A zero replyToUserId makes a plain comment, so the key is left out rather than sent as 0.
    if (replyToUserId != 0)
        own.insert("replyToUserId", replyToUserId);
    sendGet("suit.comment", own, dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::collectSuitWithSuitId(qint64 suitId, qint64 viewUserId, DotNetBlock block)
{
    // The like goes through likeReply with +1. The id handed on as the owner for the count update
    // is viewUserId.
    sendGet("suit.collectSuit", outfitdetail::suitParams(suitId, viewUserId),
            outfitdetail::likeReply(+1, viewUserId, std::move(block)));
}

void QOVADotNetAPIManager::deCollectSuitWithSuitId(qint64 suitId, qint64 viewUserId, DotNetBlock block)
{
    // This is the same path as a like with step -1. It lowers the like count but leaves the
    // OutfitLiked flag as it was.
    sendGet("suit.decollectSuit", outfitdetail::suitParams(suitId, viewUserId),
            outfitdetail::likeReply(-1, viewUserId, std::move(block)));
}

void QOVADotNetAPIManager::getCollectUserListWithSuitId(qint64 suitId, qint64 viewUserId, int page, int pageSize,
                                                        RecordListBlock<QOVAFansData> block)
{
    QVariantMap own = outfitdetail::suitParams(suitId, viewUserId);
    // QVariantMap::insert(map) overwrites equal keys, so page fields from pageParams replace any
    // of the same name.
    own.insert(pageParams(page, pageSize));
    sendGet("suit.getCollectUserList", own,
            listReply<QOVAFansData>(std::move(block), false, [](const QVariantMap& data) {
                // Likers whose userId is 0 are dropped, including entries that were not objects
                // and so came out with every field at its default.
                return servicesupport::kept(readList<QOVAFansData>(data, "collectList", outfitdetail::kStray),
                                            [](const QOVAFansData& user) { return user.userId != 0; });
            }));
}

void QOVADotNetAPIManager::getRecommendSuitWithSuitId(qint64 suitId, qint64 viewUserId,
                                                      RecordListBlock<QOVASuitData> block)
{
    // Without a block nothing is sent at all, unlike getSuitDetail, which sends the request and
    // ignores the reply.
    if (!block)
        return;
    sendGet("suit.getRecommendSuits", outfitdetail::suitParams(suitId, viewUserId),
            listReply<QOVASuitData>(std::move(block), true, [](const QVariantMap& data) {
                const QVariantMap list = safeDictionaryForKey(data, "list").value_or(QVariantMap());
                QVariantMap first;
                // mid(0, 6) takes at most six keys in the order sortedKeysAscendingArray gives. A
                // shorter list is taken whole.
                for (const QString& key : sortedKeysAscendingArray(list).mid(0, outfitdetail::kRecommendedSuitCount))
                    first.insert(key, list.value(key));
                // This readList form reads the values of the trimmed map itself, not a list under
                // a key.
                return readList<QOVASuitData>(first, outfitdetail::kStray);
            }));
}

void QOVADotNetAPIManager::getSuitSkuInfoWithSuitId(
    qint64 suitId, qint64 viewUserId,
    std::function<void(const QOVAGoodsInfoList& goods, int discount, const DotNetError& error)> block)
{
    sendGet("suit.getSkuInfo", outfitdetail::suitParams(suitId, viewUserId),
            [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (!block)
                    return;
                if (error) {
                    // On error the goods list is empty and the discount is 0.
                    block({}, 0, error);
                    return;
                }
                // Only goods that canBeBought accepts reach the block. The discount is read from
                // the same reply whatever the goods filter kept.
                block(servicesupport::kept(readList<QOVAGoodsInfoData>(data, "list", outfitdetail::kStray),
                                           outfitdetail::canBeBought),
                      safeIntForKey(data, "discount"), std::nullopt);
            });
}

void QOVADotNetAPIManager::deleteSuits(const QList<qint64>& suitIds, DotNetBlock block)
{
    QVariantMap own;
    // The ids travel as a list under "suitIds" in the order given.
    safeSetObject(own, "suitIds", outfitdetail::idList(suitIds));
    sendGet("suit.delete", own, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        // Here the caller's block runs before the count update, the reverse of likeReply. Code
        // inside the block therefore still sees the old own-outfit counts.
        if (block)
            block(error ? QVariantMap() : data, error);
        if (!error)
            usercounts::changed(QOVAGlobalInstance::ChangedOwnOutfits);
    });
}

void QOVADotNetAPIManager::addOrModifySuit(qint64 suitId, const ui::Image& image, const QString& content,
                                           qint64 created, qint64 updated, const QList<qint64>& goodsIds, int suitFrom,
                                           qint64 activityId, DotNetBlock block)
{
    // With no picture or no upload token, the edit goes straight to "suit.set". Only when both are
    // present is the picture first sent to cloud storage.
    if (image.isNull() || QOVAGlobalInstance::sharedInstance()->qBoxUploadToken.isEmpty()) {
        tranditionalModifySuit(suitId, image, QString(), 0, 0, content, created, updated, goodsIds, suitFrom,
                               activityId, std::move(block));
        return;
    }
    // The storage key is derived from the picture itself, so the same picture always gives the
    // same key.
    const QString key = CommonUtils::sha1FromImageForSuit(image);
    // `=` copies the picture, text and id list into the callback, because it runs after this
    // method has returned. The block is moved in once and reused on either branch.
    uploadQiniuImage(image, key, [=, block = std::move(block)](const QVariantMap&, const DotNetError& error) {
        // A picture that could not go to cloud storage travels inside "suit.set".
        if (error)
            tranditionalModifySuit(suitId, image, QString(), 0, 0, content, created, updated, goodsIds, suitFrom,
                                   activityId, block);
        else
            tranditionalModifySuit(suitId, ui::Image(), key, image.pixelWidth(), image.pixelHeight(), content, created,
                                   updated, goodsIds, suitFrom, activityId, block);
    });
}

void QOVADotNetAPIManager::tranditionalModifySuit(qint64 suitId, const ui::Image& image, const QString& imagePath,
                                                  int imageWidth, int imageHeight, const QString& content,
                                                  qint64 created, qint64 updated, const QList<qint64>& goodsIds,
                                                  int suitFrom, qint64 activityId, DotNetBlock block)
{
    QVariantMap own;
    own.insert("suitId", suitId);
    safeSetObject(own, "content", content);
    own.insert("created", created);
    own.insert("updated", updated);
    // Every outfit set through this call is sent as public.
    own.insert("isPrivate", 0);
    safeSetObject(own, "imagePath", imagePath);
    safeSetObject(own, "goodsList", outfitdetail::idList(goodsIds));
    own.insert("suitFrom", suitFrom);
    own.insert("activityId", activityId);
    // Width and height are omitted when zero. That happens whenever the picture travels inside the
    // request instead of by storage key.
    if (imageWidth != 0)
        own.insert("width", imageWidth);
    if (imageHeight != 0)
        own.insert("height", imageHeight);
    // fileParts skips a null picture, so an edit without one posts only the fields.
    postMultipartWithParam(constructParamWithMethod("suit.set", own), {{"image", image}},
                           QOVADotNetClient::TransportFailure::Reworded, std::move(block));
    // The own-outfit flag is set as soon as the request starts, not on its reply, so it is raised
    // even if the service later fails.
    QOVAGlobalInstance::sharedInstance()->userInfoChanged |= QOVAGlobalInstance::ChangedOwnOutfits;
}

void QOVADotNetAPIManager::shareSuitWithImage(const ui::Image& image, qint64 suitId, qint64 viewUserId,
                                              const QString& content, const QList<int>& platformIds, DotNetBlock block)
{
    QVariantMap own;
    own.insert("suitId", suitId);
    // A zero viewer id is left out of the request instead of being sent.
    if (viewUserId != 0)
        own.insert("viewUserId", viewUserId);
    safeSetObject(own, "content", content);
    QVariantList platforms;
    for (const int platform : platformIds)
        platforms.append(platform);
    // The platform ids go as a list in the caller's order.
    safeSetObject(own, "platformIds", platforms);
    postMultipartWithParam(constructParamWithMethod("suit.share", own), {{"image", image}},
                           QOVADotNetClient::TransportFailure::Reworded, std::move(block));
}

void QOVADotNetAPIManager::getAllSuitIdsWithBlock(
    std::function<void(const QList<qint64>& suitIds, const DotNetError& error)> block)
{
    // The call takes no parameters beyond the method name.
    sendGet("suit.getAllSuitIds", {}, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (!block)
            return;
        if (error) {
            block({}, error);
            return;
        }
        QList<qint64> ids;
        const QVariantMap list = safeDictionaryForKey(data, "suitIds").value_or(QVariantMap());
        // Values that are not numbers are skipped. The ids come in the order
        // sortedEntriesAscending gives for the keys of "suitIds".
        for (const KeyedEntry& item : sortedEntriesAscending(list))
            if (isValidDigital(*item.value))
                ids.append(longLongFromValue(*item.value));
        block(ids, std::nullopt);
    });
}

void QOVADotNetAPIManager::getSuitInfoWithSuitIds(const QList<qint64>& suitIds, DotNetBlock block)
{
    QVariantMap own;
    safeSetObject(own, "suitIds", outfitdetail::idList(suitIds));
    // The caller's block receives the reply as sent, with no parsing and no count bookkeeping.
    sendGet("suit.getInfoByIds", own, std::move(block));
}
