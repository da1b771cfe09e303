// One goods item and the cart: the goods detail and its extras, reviews, a
// comment, likes with the liked-goods lists, the look-up of an outside-shop
// goods item, and the cart with its count.

#include "api/QOVAServiceSupport.h"

#include "core/QOVACommentData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"

using servicesupport::listReply;
using servicesupport::pageParams;
using servicesupport::produce;
using servicesupport::readList;
using servicesupport::sendGet;
using servicesupport::StrayEntries;

namespace goodsdetail {

// An entry of these lists that is not an object is skipped, except in the
// liked goods with their categories, the cart and the detail's pictures,
// where every entry gives a record.
constexpr StrayEntries kStray = StrayEntries::Skipped;

// The outside-shop look-up found nothing.
const QString kGoodsNotFoundText = QStringLiteral("没有找到相对应的商品哦");

// Returns an error in kDotNetErrorDomain with code -1. An empty text falls back to
// kGoodsNotFoundText, so goodsNotFound() and goodsNotFound with an empty service message give the
// same error.
net::Error goodsNotFound(const QString& text = QString())
{
    return net::Error {kDotNetErrorDomain, -1, text.isEmpty() ? kGoodsNotFoundText : text};
}

// Comments, likes and the like status key the goods by outerGoodsId, while goods.getInfo and
// goods.getExtra send goodsId instead.
QVariantMap goodsIdParams(qint64 goodsId)
{
    QVariantMap own;
    own.insert("outerGoodsId", goodsId);
    return own;
}

// After the service took a like (+1) or took one back (-1).
DotNetBlock goodsLikeReply(int step, DotNetBlock block)
{
    // The like count and the ChangedLikes bit move only when the call succeeded and userData() is
    // set. The callback gets an empty map whenever there is an error.
    return [step, block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (!error) {
            if (QOVAGlobalInstance::sharedInstance()->userData()) {
                servicesupport::countGoodsLike(step);
                QOVAGlobalInstance::sharedInstance()->userInfoChanged |= QOVAGlobalInstance::ChangedLikes;
            }
        }
        if (block)
            block(error ? QVariantMap() : data, error);
    };
}

// "goods[0]", "goods[1]", ... of the lines.
QVariantMap cartGoodsParams(const QList<std::shared_ptr<OrderGoodsData>>& lines)
{
    QVariantMap own;
    int index = 0;
    // index counts every line, so a null line keeps its slot and is sent as an empty map. For
    // example, lines {a, null, b} give goods[0] from a, an empty goods[1], and goods[2] from b.
    for (const auto& line : lines)
        safeSetObject(own, QStringLiteral("goods[%1]").arg(index++),
                      line ? line->postGoodsDictionary() : QVariantMap());
    return own;
}

void takeCartCount(const QVariantMap& data)
{
    // The reply's count replaces the global cartCount; callers do this only after a successful
    // reply.
    QOVAGlobalInstance::sharedInstance()->cartCount = safeIntForKey(data, "count");
}

// Gathers the six lists that getGoodsExtraDataWithGoodsId hands to its callback, so
// readGoodsExtras can return them as one value.
struct GoodsExtras {
    QOVASuitList suits;
    ExtraImageList teletext;
    QList<std::shared_ptr<GoodsProperty>> properties;
    QList<base::ObjectPtr> comments;
    ExtraImageList sizeInfo;
    std::shared_ptr<GoodsStatisticsInfo> statistics;
};

// isSelfGoods changes three things. It adds the seller message and size description rows, tags
// teletext images by type and picks the size images, and chooses the comment record type.
GoodsExtras readGoodsExtras(const QVariantMap& data, bool isSelfGoods)
{
    GoodsExtras out;

    // Outfits with two or more goods, or with a picture; pictured ones first.
    out.suits =
        servicesupport::kept(readList<QOVASuitData>(data, "suits", goodsdetail::kStray), [](const QOVASuitData& suit) {
            // An outfit with one goods and no picture is dropped; one with a single goods but a
            // picture is kept.
            return suit.goodsArray.size() >= 2 || !suit.picUrl.isEmpty();
        });
    // stable_partition keeps the service's order inside each part. For example, [A without
    // picture, B with, C with] becomes [B, C, A].
    std::stable_partition(out.suits.begin(), out.suits.end(), [](const auto& suit) { return !suit->picUrl.isEmpty(); });

    // When present, the seller message row is always the first teletext row, ahead of every image.
    if (isSelfGoods) {
        const QString sellerMessage = safeStringForKey(data, "sellerMessage");
        if (!sellerMessage.isEmpty()) {
            auto row = std::make_shared<ExtraImageData>();
            row->sellerComment = sellerMessage;
            out.teletext.append(row);
        }
    }
    const QVariantMap groups = safeDictionaryForKey(data, "teletext").value_or(QVariantMap());
    // Groups are visited in the order sortedKeysAscendingArray gives for their keys. A group value
    // that is not an object is skipped.
    for (const QString& key : sortedKeysAscendingArray(groups)) {
        const auto group = safeDictionaryForKey(groups, key);
        if (!group)
            continue;
        // Image entries that are not objects still give empty records here, so the group's image
        // count matches its list length.
        const ExtraImageList images = readList<ExtraImageData>(*group, "images", StrayEntries::AsEmptyRecords);
        out.teletext.append(images);
        // For other goods the images are only appended; they get no type tag and no size
        // selection.
        if (!isSelfGoods)
            continue;
        const QString type = safeStringForKey(*group, "type");
        // Only the group's first image is tagged with the group type; an empty type still
        // overwrites imageCategory.
        if (!images.isEmpty())
            images.first()->imageCategory = type;
        // A group with no type, or a type containing "尺码", also goes to sizeInfo. Both lists then
        // share the same image objects.
        if (type.isEmpty() || type.contains(QStringLiteral("尺码")))
            out.sizeInfo.append(images);
    }
    if (isSelfGoods) {
        // The size description row goes last in both teletext and sizeInfo, as one shared object.
        const QString sizeDescription = safeStringForKey(data, "sizeDescription");
        if (!sizeDescription.isEmpty()) {
            auto row = std::make_shared<ExtraImageData>();
            row->sizeDescription = sizeDescription;
            out.teletext.append(row);
            out.sizeInfo.append(row);
        }
    }

    out.properties = readList<GoodsProperty>(data, "properties", goodsdetail::kStray);
    // Self goods read QOVAGoodsCommentData and other goods TaobaoGoodsCommentData. Both are turned
    // into base objects so one list type serves either case.
    out.comments = isSelfGoods
        ? servicesupport::asObjects(readList<QOVAGoodsCommentData>(data, "commentList", goodsdetail::kStray))
        : servicesupport::asObjects(readList<TaobaoGoodsCommentData>(data, "commentList", goodsdetail::kStray));
    // statistics stays null when the reply has no commentStatistics object.
    if (const auto statistics = safeDictionaryForKey(data, "commentStatistics"))
        out.statistics = std::make_shared<GoodsStatisticsInfo>(*statistics);
    return out;
}

} // namespace goodsdetail

void QOVADotNetAPIManager::getGoodsInfoByGoodsId(qint64 goodsId, RecordBlock<QOVAGoodsInfoData> block)
{
    QVariantMap own;
    own.insert("goodsId", goodsId);
    // Without a callback the reply is ignored. On error the callback gets null, and otherwise the
    // info record is built from the whole reply map.
    sendGet("goods.getInfo", own, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (!block)
            return;
        if (error) {
            block(nullptr, error);
            return;
        }
        produce<std::shared_ptr<QOVAGoodsInfoData>>(
            true, [data] { return std::make_shared<QOVAGoodsInfoData>(data); },
            [block](std::shared_ptr<QOVAGoodsInfoData> goods) { block(goods, std::nullopt); });
    });
}

void QOVADotNetAPIManager::getGoodsExtraDataWithGoodsId(
    qint64 goodsId, bool isSelfGoods,
    std::function<void(const QOVASuitList& suits, const ExtraImageList& teletext,
                       const QList<std::shared_ptr<GoodsProperty>>& properties, const QList<base::ObjectPtr>& comments,
                       const ExtraImageList& sizeInfo, const std::shared_ptr<GoodsStatisticsInfo>& statistics,
                       const DotNetError& error)>
        block)
{
    QVariantMap own;
    own.insert("goodsId", goodsId);
    // The reply is parsed only when a callback exists. On error every list is empty and statistics
    // is null.
    sendGet("goods.getExtra", own,
            [isSelfGoods, block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (!block)
                    return;
                if (error) {
                    block({}, {}, {}, {}, {}, nullptr, error);
                    return;
                }
                const goodsdetail::GoodsExtras extras = goodsdetail::readGoodsExtras(data, isSelfGoods);
                block(extras.suits, extras.teletext, extras.properties, extras.comments, extras.sizeInfo,
                      extras.statistics, std::nullopt);
            });
}

void QOVADotNetAPIManager::getGoodsCommentListWithOuterGoodsId(
    qint64 goodsId, int page, int pageSize, bool isSelfGoods,
    std::function<void(const QList<base::ObjectPtr>& comments, const DotNetError& error)> block)
{
    QVariantMap own = goodsdetail::goodsIdParams(goodsId);
    own.insert(pageParams(page, pageSize));
    // Self goods read QOVAGoodsCommentData and others QOVACommentData, a different record type
    // from the Taobao comments of the goods extras.
    sendGet("goods.getCommentList", own,
            listReply<base::Object>(std::move(block), true, [isSelfGoods](const QVariantMap& data) {
                return isSelfGoods
                    ? servicesupport::asObjects(readList<QOVAGoodsCommentData>(data, goodsdetail::kStray))
                    : servicesupport::asObjects(readList<QOVACommentData>(data, goodsdetail::kStray));
            }));
}

void QOVADotNetAPIManager::commentGoodsWithGoodsId(qint64 goodsId, const QString& content, qint64 replyToUserId,
                                                   DotNetBlock block)
{
    QVariantMap own = goodsdetail::goodsIdParams(goodsId);
    safeSetObject(own, "comment", content);
    // replyToUserId is sent only when it is non-zero.
    if (replyToUserId != 0)
        own.insert("replyToUserId", replyToUserId);
    sendGet("goods.comment", own, servicesupport::dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::collectGoodsWithGoodsId(qint64 goodsId, DotNetBlock block)
{
    sendGet("goods.collect", goodsdetail::goodsIdParams(goodsId), goodsdetail::goodsLikeReply(+1, std::move(block)));
}

void QOVADotNetAPIManager::collectGoodsFromDefaultWithGoodsId(qint64 goodsId, DotNetBlock block)
{
    // Sends the same goods.collect request as collectGoodsWithGoodsId, with the same count and
    // flag updates.
    collectGoodsWithGoodsId(goodsId, std::move(block));
}

void QOVADotNetAPIManager::decollectGoodsWithGoodsId(qint64 goodsId, DotNetBlock block)
{
    // The -1 step lowers the goods like count when the service confirms the removal.
    sendGet("goods.decollect", goodsdetail::goodsIdParams(goodsId), goodsdetail::goodsLikeReply(-1, std::move(block)));
}

void QOVADotNetAPIManager::getGoodsCollectListWithUserID(qint64 userID, int page, int pageSize,
                                                         const QString& categoryName,
                                                         RecordListBlock<QOVAGoodsInfoData> block)
{
    // Without a callback no request is made at all.
    if (!block)
        return;
    QVariantMap own = pageParams(page, pageSize);
    own.insert("viewUserId", userID);
    safeSetObject(own, "categoryName", categoryName);
    sendGet("goods.getCollectList", own,
            listReply<QOVAGoodsInfoData>(std::move(block), false, [](const QVariantMap& data) {
                // Non-object entries become empty records here. getCollectGoodsListWithPage, on
                // the same endpoint, skips them and sends no categoryName.
                return readList<QOVAGoodsInfoData>(data, "goodsList", StrayEntries::AsEmptyRecords);
            }));
}

void QOVADotNetAPIManager::getCollectGoodsListWithPage(int page, int pageSize, qint64 viewUserId,
                                                       RecordListBlock<QOVAGoodsInfoData> block)
{
    QVariantMap own = pageParams(page, pageSize);
    own.insert("viewUserId", viewUserId);
    sendGet("goods.getCollectList", own,
            listReply<QOVAGoodsInfoData>(std::move(block), true, [](const QVariantMap& data) {
                return readList<QOVAGoodsInfoData>(data, "goodsList", goodsdetail::kStray);
            }));
}

void QOVADotNetAPIManager::getGoodsCollectCategoryListWithBlock(RecordListBlock<QOVACollectCategoryData> block)
{
    if (!block)
        return;
    sendGet("goods.getCollectCategoryList", {},
            listReply<QOVACollectCategoryData>(std::move(block), false, [](const QVariantMap& data) {
                return readList<QOVACollectCategoryData>(data, "list", StrayEntries::AsEmptyRecords);
            }));
}

void QOVADotNetAPIManager::getGoodsCollectStatusWithGoodsId(
    qint64 goodsId,
    std::function<void(qint64 goodsId, bool isCollected, int collectCount, const DotNetError& error)> block)
{
    QVariantMap own;
    // The single id goes as a one-element list under outerGoodsIds.
    own.insert("outerGoodsIds", QVariantList {goodsId});
    sendGet("goods.getCollectStatus", own,
            [goodsId, block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (!block)
                    return;
                if (error) {
                    block(0, false, 0, error);
                    return;
                }
                // The reply's first value in the map's key order is taken as this goods' status.
                const QVariant first = data.isEmpty() ? QVariant() : data.first();
                // An empty reply, or a first value that is not an object, answers with goodsId 0,
                // not liked, count 0 and no error.
                if (first.typeId() != QMetaType::QVariantMap) {
                    block(0, false, 0, std::nullopt);
                    return;
                }
                const QVariantMap status = first.toMap();
                block(goodsId, safeBoolForKey(status, "isCollected"), safeIntForKey(status, "collectCount"),
                      std::nullopt);
            });
}

// Status 1 means found, 0 means still looking, and 2 means failed with the service's message.
// retryLimit counts the extra requests allowed. For example, 3 allows up to four requests, about a
// second apart, before not-found is reported.
void QOVADotNetAPIManager::parseTaobaoGoodsWithLinkOrId(
    const QString& linkOrId, quint32 retryLimit,
    std::function<void(const std::shared_ptr<QOVAGoodsData>& goods, const DotNetError& error)> block)
{
    // Without a callback no request is made, so retries never start either.
    if (!block)
        return;
    QVariantMap own;
    safeSetObject(own, "taobaoLinkOrID", linkOrId);
    sendGet("goods.parseTaobaoGoods", own,
            [linkOrId, retryLimit, block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (error) {
                    block(nullptr, error);
                    return;
                }
                switch (safeIntForKey(data, "status")) {
                case 1:
                    block(readRecord<QOVAGoodsData>(data, "goods"), std::nullopt);
                    return;
                case 0:
                    // Still looking: ask again a second later while tries are left.
                    if (retryLimit > 0) {
                        base::after(1.0, [linkOrId, retryLimit, block] {
                            parseTaobaoGoodsWithLinkOrId(linkOrId, retryLimit - 1, block);
                        });
                        return;
                    }
                    block(nullptr, goodsdetail::goodsNotFound());
                    return;
                case 2:
                    // An empty service message falls back to the default not-found text.
                    block(nullptr, goodsdetail::goodsNotFound(safeStringForKey(data, "message")));
                    return;
                default:
                    // A status the app does not know ends the look-up as not found, so
                    // the caller is always answered.
                    block(nullptr, goodsdetail::goodsNotFound());
                    return;
                }
            });
}

void QOVADotNetAPIManager::getCartListWithBlock(RecordListBlock<OrderGroupData> block)
{
    // Cart groups that are not objects become empty records.
    sendGet("cart.get", {}, listReply<OrderGroupData>(std::move(block), false, [](const QVariantMap& data) {
                return readList<OrderGroupData>(data, "groups", StrayEntries::AsEmptyRecords);
            }));
}

void QOVADotNetAPIManager::addGoodsToCartWithGoods(const std::shared_ptr<OrderGoodsData>& goods,
                                                   std::function<void(int count, const DotNetError& error)> block)
{
    // The single goods is sent as goods[0].
    sendGet("cart.add", goodsdetail::cartGoodsParams({goods}),
            [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                // cartCount is updated before the callback runs, so the callback already sees the
                // new global count; the callback gets 0 on error.
                if (!error)
                    goodsdetail::takeCartCount(data);
                if (block)
                    block(error ? 0 : safeIntForKey(data, "count"), error);
            });
}

void QOVADotNetAPIManager::addGoodsListToCartWithGoodsList(
    const QList<std::shared_ptr<OrderGoodsData>>& goodsList,
    std::function<void(int count, const DotNetError& error)> block)
{
    sendGet("cart.add", goodsdetail::cartGoodsParams(goodsList),
            [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                // With no callback the reply is ignored, so cartCount is not updated here, unlike
                // addGoodsToCartWithGoods.
                if (!block)
                    return;
                if (error) {
                    block(0, error);
                    return;
                }
                goodsdetail::takeCartCount(data);
                block(safeIntForKey(data, "count"), std::nullopt);
            });
}

void QOVADotNetAPIManager::deleteGoodsFromCartWithGoods(const std::shared_ptr<OrderGoodsData>& goods, DotNetBlock block)
{
    sendGet("cart.delete", goodsdetail::cartGoodsParams({goods}),
            [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                // A successful delete also replaces cartCount with the reply's count before the
                // callback gets the data.
                if (!error)
                    goodsdetail::takeCartCount(data);
                if (block)
                    block(error ? QVariantMap() : data, error);
            });
}
