// Orders and addresses: previewing, paying and following orders, goods
// reviews with their pictures, and the buyer's delivery addresses.

#include "api/QOVAServiceSupport.h"

#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAOrderData.h"

using servicesupport::dataOnSuccess;
using servicesupport::listReply;
using servicesupport::pageParams;
using servicesupport::readList;
using servicesupport::sendGet;

namespace orderservice {

// An entry of these lists that is not an object gives a record with every
// field at its default (the picture filters then drop such goods and cards).
constexpr servicesupport::StrayEntries kStray = servicesupport::StrayEntries::AsEmptyRecords;

// The failure of a review's picture uploads when there is no upload token.
const QString kUploadErrorDomain = QStringLiteral("Upload_Error");
// Message of the error that uploadMultipleCommentImagesToQiniu reports, with code -1, when the
// shared upload token is empty; commentOrderGoodsWithOrderId ignores that error and sends the
// review anyway.
const QString kNoUploadTokenText = QStringLiteral("上传token为空");

// Sets the shared refresh flag and also bumps ordersChanged, so a reader comparing the counter
// with an earlier value sees a change even when the flag was already true.
void markOrderCountsStale()
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    global->shouldRefreshOrderCount = true;
    ++global->ordersChanged;
}

// Base parameter map for the calls that address a single order; callers add their own keys to the
// copy it returns.
QVariantMap orderIdParams(const QString& orderId)
{
    QVariantMap own;
    safeSetObject(own, "orderId", orderId);
    return own;
}

// "<name>[0]", "<name>[1]", ... of the values, in order.
void setIndexed(QVariantMap& own, const QString& name, const QVariantList& values)
{
    // Indices count only the values given, so an empty list adds no keys at all.
    int index = 0;
    for (const QVariant& value : values)
        safeSetObject(own, QStringLiteral("%1[%2]").arg(name).arg(index++), value);
}

// Null lines are skipped rather than left as gaps, so indices stay dense: lines [A, null, B]
// become two entries, sent as goods[0] and goods[1].
QVariantList postGoodsList(const QList<std::shared_ptr<OrderGoodsData>>& lines)
{
    QVariantList out;
    for (const auto& line : lines)
        if (line)
            out.append(line->postGoodsDictionary());
    return out;
}

// The selected coupon is a weak reference; when there is no coupon list, or the selection is empty
// or has expired, this gives 0, so platformCouponId is always present in the pay parameters.
qint64 selectedCouponId(const std::shared_ptr<OrderCouponListData>& coupons)
{
    if (!coupons)
        return 0;
    const auto selected = coupons->selectedCouponData.lock();
    return selected ? selected->couponId : 0;
}

QVariantMap payParams(const QOVAOrderData& order, quint32 paymentType)
{
    QVariantMap own;
    // An order that already has an id is paid by that id alone; only an order without one sends
    // its goods lines, so the two are never sent together.
    if (!order.orderId.isEmpty())
        own.insert("orderId", order.orderId);
    else
        setIndexed(own, "goods", order.postGoodsArray());
    setIndexed(own, "messages", order.postMessagesArray());
    if (order.addressData)
        safeSetObject(own, "address", order.addressData->postAddressDictionary());
    own.insert("paymentType", paymentType);
    own.insert("platformCouponId", selectedCouponId(order.orderCoupon));
    // A fromPageId of 0 is left out instead of being sent.
    if (order.fromPageId != 0)
        own.insert("fromPageId", order.fromPageId);
    // Each group whose shop coupon list has a live selection adds one key named by the group's
    // userId, with the coupon id as text; for example userId 42 with coupon 7 gives
    // shopCoupons[42] = "7". Groups without a list or a selection add nothing.
    for (const auto& group : order.orderGroupArray) {
        if (!group || !group->shopCoupon)
            continue;
        if (const auto selected = group->shopCoupon->selectedCouponData.lock())
            own.insert(QStringLiteral("shopCoupons[%1]").arg(group->userId), QString::number(selected->couponId));
    }
    // The agent-pay copy and content go out only when the card has a non-empty teletextId.
    if (order.agentPayTeletextData && !order.agentPayTeletextData->teletextId.isEmpty()) {
        own.insert("agentCopyWriterId", order.agentPayTeletextData->teletextId);
        safeSetObject(own, "agentContent", order.agentPayTeletextData->content);
    }
    return own;
}

// The picked pictures of the lines that have no upload key yet, as parts
// "image_<goods id>[<position>]".
QList<QOVADotNetAPIManager::Picture> unuploadedPictures(const QList<std::shared_ptr<OrderGoodsData>>& lines)
{
    QList<QOVADotNetAPIManager::Picture> out;
    for (const auto& line : lines) {
        if (!line)
            continue;
        // value(i) yields an empty string past the end of postImagesUrlArray, so when the key list
        // is shorter than the picture list, every remaining picture counts as not uploaded.
        for (qsizetype i = 0; i < line->postImagesDataArray.size(); ++i) {
            if (!line->postImagesUrlArray.value(i).isEmpty())
                continue;
            // The part name uses the picture's position in its line, not a running count, so it
            // stays aligned with the key slots; for example, goods 12 whose second picture lacks a
            // key gives image_12[1].
            out.append({QStringLiteral("image_%1[%2]").arg(line->goodsId).arg(i), line->postImagesDataArray.at(i)});
        }
    }
    return out;
}

// Keeps the upload key at the picture's position (a later key for the same
// picture replaces the earlier one).
void keepUploadKey(OrderGoodsData& line, qsizetype position, const QString& key)
{
    // Pads with empty strings until the position exists; for example, an empty key list and
    // position 2 gets three entries with the key in the last. The padding slots stay keyless, so
    // unuploadedPictures still sends those pictures.
    while (line.postImagesUrlArray.size() <= position)
        line.postImagesUrlArray.append(QString());
    line.postImagesUrlArray[position] = key;
}

} // namespace orderservice

void QOVADotNetAPIManager::orderPreviewWithOrderId(const QString& orderId,
                                                   const QList<std::shared_ptr<OrderGoodsData>>& goods, int addressId,
                                                   qint64 orderCoupon, const QVariantMap& shopCouponList,
                                                   quint32 paymentType, int fromPageId, RecordBlock<QOVAOrderData> block)
{
    QVariantMap own;
    // Shop coupon entries are copied in first under their own keys; the fixed parameters inserted
    // after them follow.
    for (auto it = shopCouponList.cbegin(); it != shopCouponList.cend(); ++it)
        safeSetObject(own, it.key(), it.value());
    orderservice::setIndexed(own, "goods", orderservice::postGoodsList(goods));
    safeSetObject(own, "orderId", orderId);
    own.insert("addressId", addressId);
    own.insert("platformCouponId", orderCoupon);
    own.insert("paymentType", paymentType);
    if (fromPageId != 0)
        own.insert("fromPageId", fromPageId);
    // The counts are marked stale as soon as the preview is sent, whatever the reply turns out to
    // be.
    orderservice::markOrderCountsStale();
    sendGet("order.preview", own, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (block)
            block(error ? nullptr : std::make_shared<QOVAOrderData>(data), error);
    });
}

void QOVADotNetAPIManager::orderPayWithOrder(
    const std::shared_ptr<QOVAOrderData>& order, quint32 paymentType,
    std::function<void(const QString& orderId, const QString& payInfo, const QVariantMap& weixinPayInfo, float price,
                       const QString& title, const QString& payUrl, const DotNetError& error)>
        block)
{
    // A null order builds the parameters from a default-constructed record instead of
    // dereferencing null.
    const QVariantMap own = orderservice::payParams(order ? *order : QOVAOrderData(), paymentType);
    orderservice::markOrderCountsStale();
    // Unlike the other order calls, payment goes through the client's postWithParam with the
    // method-wrapped parameters rather than through sendGet.
    QOVADotNetClient::sharedClient()->postWithParam(
        constructParamWithMethod("order.pay", own),
        [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
            if (!block)
                return;
            if (error) {
                // On failure every value is empty or zero, and only the error carries information.
                block(QString(), QString(), QVariantMap(), 0, QString(), QString(), error);
                return;
            }
            // A missing weixinPayInfo dictionary becomes an empty map, and the price is narrowed
            // to float.
            block(safeStringForKey(data, "orderId"), safeStringForKey(data, "payInfo"),
                  safeDictionaryForKey(data, "weixinPayInfo").value_or(QVariantMap()),
                  float(safeFloatForKey(data, "price")), safeStringForKey(data, "title"),
                  safeStringForKey(data, "payUrl"), std::nullopt);
        });
}

void QOVADotNetAPIManager::orderModifyAddressWithOrderId(const QString& orderId,
                                                         const std::shared_ptr<QOVAAddressData>& address,
                                                         DotNetBlock block)
{
    QVariantMap own = orderservice::orderIdParams(orderId);
    // Without an address, only the order id is sent.
    if (address)
        safeSetObject(own, "address", address->postAddressDictionary());
    sendGet("order.setAddress", own, dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::getOrderListWithStatus(int status, int page, int pageSize,
                                                  RecordListBlock<QOVAOrderData> block)
{
    QVariantMap own = pageParams(page, pageSize);
    own.insert("status", status);
    sendGet("order.getList", own, listReply<QOVAOrderData>(std::move(block), false, [](const QVariantMap& data) {
                return readList<QOVAOrderData>(data, orderservice::kStray);
            }));
}

void QOVADotNetAPIManager::getOrderInfoWithOrderId(const QString& orderId, RecordBlock<QOVAOrderData> block)
{
    sendGet("order.getInfo", orderservice::orderIdParams(orderId),
            [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (block)
                    block(error ? nullptr : std::make_shared<QOVAOrderData>(data), error);
            });
}

void QOVADotNetAPIManager::getOrderCommentsInGoodsWithOrderId(
    const QString& orderId,
    std::function<void(const QList<std::shared_ptr<OrderGoodsData>>& goods, int status, bool isAppendComment,
                       const std::shared_ptr<QOVAGoodsOwnerInfo>& ownerInfo, const DotNetError& error)>
        block)
{
    sendGet("order.getComments", orderservice::orderIdParams(orderId),
            [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (!block)
                    return;
                if (error) {
                    block({}, 0, false, nullptr, error);
                    return;
                }
                // When the reply's status is 8, every line's orderGoodsVote is forced to 1 before
                // the block sees it; other statuses leave the values the reply gave.
                constexpr int kReceived = 8;
                const int status = safeIntForKey(data, "status");
                const auto lines = readList<OrderGoodsData>(data, "goodsList", orderservice::kStray);
                if (status == kReceived)
                    for (const auto& line : lines)
                        line->orderGoodsVote = 1;
                std::shared_ptr<QOVAGoodsOwnerInfo> owner;
                // The owner stays null unless ownerInfo is a dictionary in the reply.
                if (const auto dict = safeDictionaryForKey(data, "ownerInfo"))
                    owner = std::make_shared<QOVAGoodsOwnerInfo>(*dict);
                block(lines, status, safeBoolForKey(data, "isAppendComment"), owner, std::nullopt);
            });
}

void QOVADotNetAPIManager::commentOrderGoodsWithOrderId(const QString& orderId,
                                                        const QList<std::shared_ptr<OrderGoodsData>>& goodsArray,
                                                        int servicePoint, DotNetBlock block)
{
    orderservice::markOrderCountsStale();
    // Whatever became of the uploads, the review is sent; pictures without a
    // key travel inside it.
    uploadMultipleCommentImagesToQiniu(
        goodsArray, 0, 0, [orderId, goodsArray, servicePoint, block = std::move(block)](const DotNetError&) {
            // The captured goodsArray copy shares the same OrderGoodsData pointers as the one the
            // upload chain walks, so keys stored by keepUploadKey are visible here, and only the
            // pictures still without a key become multipart parts.
            tranditionalCommentOrderGoodsWithOrderId(orderId, goodsArray, servicePoint, block);
        });
}

void QOVADotNetAPIManager::tranditionalCommentOrderGoodsWithOrderId(
    const QString& orderId, const QList<std::shared_ptr<OrderGoodsData>>& goodsArray, int servicePoint,
    DotNetBlock block)
{
    QVariantMap own = orderservice::orderIdParams(orderId);
    own.insert("servicePoint", servicePoint);
    QVariantList reviews;
    // Each non-null line contributes its comment dictionary; they are sent as goodsList[0],
    // goodsList[1], and so on.
    for (const auto& line : goodsArray)
        if (line)
            reviews.append(line->postGoodsCommentDictionary());
    orderservice::setIndexed(own, "goodsList", reviews);
    // The counts are marked stale both when the review is sent and again after it succeeds.
    orderservice::markOrderCountsStale();
    postMultipartWithParam(constructParamWithMethod("order.comment", own), orderservice::unuploadedPictures(goodsArray),
                           QOVADotNetClient::TransportFailure::Reworded,
                           [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                               if (!error)
                                   orderservice::markOrderCountsStale();
                               if (block)
                                   block(data, error);
                           });
}

// Walks the pictures one at a time through recursion. goodsIndex moves on (imageIndex back to 0)
// when a line is null or its pictures are used up, and the walk finishes once goodsIndex passes
// the end. For example, with lines of 2 and 1 pictures it visits (0,0), (0,1), then (0,2) moves to
// (1,0), then (1,1) moves to (2,0), which ends the walk with no error.
void QOVADotNetAPIManager::uploadMultipleCommentImagesToQiniu(const QList<std::shared_ptr<OrderGoodsData>>& goodsArray,
                                                              int goodsIndex, int imageIndex,
                                                              std::function<void(const DotNetError& error)> block)
{
    // done holds block by reference; it is called only on paths that return before block is moved
    // into a recursive call or a reply lambda.
    const auto done = [&block](const DotNetError& error) {
        if (block)
            block(error);
    };
    // The token is checked at every step, so an empty token stops the walk even for an empty goods
    // list, and a token cleared partway through ends it at the next step.
    if (QOVAGlobalInstance::sharedInstance()->qBoxUploadToken.isEmpty()) {
        done(net::Error {orderservice::kUploadErrorDomain, -1, orderservice::kNoUploadTokenText});
        return;
    }
    if (goodsIndex < 0 || goodsIndex >= goodsArray.size()) {
        done(std::nullopt);
        return;
    }
    const std::shared_ptr<OrderGoodsData> line = goodsArray.at(goodsIndex);
    if (!line || imageIndex < 0 || imageIndex >= line->postImagesDataArray.size()) {
        uploadMultipleCommentImagesToQiniu(goodsArray, goodsIndex + 1, 0, std::move(block));
        return;
    }
    const ui::Image picture = line->postImagesDataArray.at(imageIndex);
    // The upload key is computed from the picture itself through
    // CommonUtils::sha1FromImageForComment.
    const QString key = CommonUtils::sha1FromImageForComment(picture);
    // The lambda holds line by shared pointer, so the record is still there when the reply stores
    // the key into it.
    uploadQiniuImage(picture, key,
                     [goodsArray, goodsIndex, imageIndex, line, key,
                      block = std::move(block)](const QVariantMap&, const DotNetError& error) {
                         // The first failed upload ends the walk with its error, and the remaining
                         // pictures are not tried; the failed one keeps no key and so travels
                         // inside the review.
                         if (error) {
                             if (block)
                                 block(error);
                             return;
                         }
                         // A key is recorded only after its upload succeeds; then the next picture
                         // of the same line is tried.
                         orderservice::keepUploadKey(*line, imageIndex, key);
                         uploadMultipleCommentImagesToQiniu(goodsArray, goodsIndex, imageIndex + 1, block);
                     });
}

void QOVADotNetAPIManager::appendCommentWithOrderId(const QString& orderId, qint64 commentId, const QString& goodsId,
                                                    const QString& appendComment, DotNetBlock block)
{
    QVariantMap own = orderservice::orderIdParams(orderId);
    own.insert("commentId", commentId);
    safeSetObject(own, "goodsId", goodsId);
    safeSetObject(own, "appendComment", appendComment);
    sendGet("order.appendComment", own, dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::receiveGoodsWithOrderId(const QString& orderId, DotNetBlock block)
{
    sendGet("order.receiveGoods", orderservice::orderIdParams(orderId),
            [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                // The counts are marked stale only after a successful receipt, and the block gets
                // an empty map on failure.
                if (!error)
                    orderservice::markOrderCountsStale();
                if (block)
                    block(error ? QVariantMap() : data, error);
            });
}

void QOVADotNetAPIManager::remindShippingWithOrderId(const QString& orderId, DotNetBlock block)
{
    sendGet("order.remindShipping", orderservice::orderIdParams(orderId), dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::getOrderPayResultWithOrderId(
    const QString& orderId, std::function<void(bool payResult, const DotNetError& error)> block)
{
    sendGet("order.getPayResult", orderservice::orderIdParams(orderId),
            [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
                if (block)
                    block(!error && safeBoolForKey(data, "payResult"), error);
            });
}

void QOVADotNetAPIManager::getOrderRecommendGoodsListWithOrderId(const QString& orderId, int paidResult, int page,
                                                                 int pageSize, RecordListBlock<QOVAGoodsInfoData> block)
{
    QVariantMap own = orderservice::orderIdParams(orderId);
    own.insert("paidResult", paidResult);
    // The paging keys are merged into the map that already holds the order id and paid result.
    own.insert(pageParams(page, pageSize));
    sendGet("order.getRecommendGoodsList", own,
            listReply<QOVAGoodsInfoData>(std::move(block), true, [](const QVariantMap& data) {
                // Goods with an empty picUrl are dropped from the page.
                return servicesupport::kept(readList<QOVAGoodsInfoData>(data, "goodsList", orderservice::kStray),
                                            [](const QOVAGoodsInfoData& goods) { return !goods.picUrl.isEmpty(); });
            }));
}

void QOVADotNetAPIManager::getOrderAgentPayTeleTextWithBlock(RecordListBlock<OrderAgentPayTeletextData> block)
{
    sendGet("order.getPayForAgentCopyWriter", {},
            listReply<OrderAgentPayTeletextData>(std::move(block), true, [](const QVariantMap& data) {
                return servicesupport::kept(
                    readList<OrderAgentPayTeletextData>(data, "list", orderservice::kStray),
                    [](const OrderAgentPayTeletextData& card) { return !card.image.isEmpty(); });
            }));
}

void QOVADotNetAPIManager::getAddressListWithBlock(RecordListBlock<QOVAAddressData> block)
{
    sendGet("address.getList", {}, listReply<QOVAAddressData>(std::move(block), false, [](const QVariantMap& data) {
                return readList<QOVAAddressData>(data, "addresses", orderservice::kStray);
            }));
}

void QOVADotNetAPIManager::setAddressWithAddressData(const std::shared_ptr<QOVAAddressData>& address,
                                                     std::function<void(int addressId, const DotNetError& error)> block)
{
    const QOVAAddressData empty;
    // A null address sends the field values of a default-constructed record instead of
    // dereferencing null.
    const QOVAAddressData& a = address ? *address : empty;
    QVariantMap own;
    own.insert("id", a.addressId);
    safeSetObject(own, "address", a.address);
    safeSetObject(own, "name", a.name);
    own.insert("provinceId", a.provinceId);
    own.insert("cityId", a.cityId);
    own.insert("countyId", a.countyId);
    safeSetObject(own, "zipCode", a.zipCode);
    // isDefault goes out as the integer 1 or 0.
    own.insert("isDefault", a.isDefault ? 1 : 0);
    safeSetObject(own, "phone", a.phone);
    sendGet("address.set", own, [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (block)
            block(error ? 0 : safeIntForKey(data, "id"), error);
    });
}

void QOVADotNetAPIManager::deleteAddressWithId(int addressId, DotNetBlock block)
{
    QVariantMap own;
    own.insert("id", addressId);
    sendGet("address.delete", own, dataOnSuccess(std::move(block)));
}

void QOVADotNetAPIManager::setDefaultAddressWithId(int addressId, DotNetBlock block)
{
    QVariantMap own;
    own.insert("id", addressId);
    sendGet("address.setDefault", own, dataOnSuccess(std::move(block)));
}
