/*
 * Turns an order reply into the order record and its nested shop groups, goods lines, coupons,
 * payment kinds, address and carrier, and builds the dictionaries that payment, review and address
 * requests send. The order constructor reads its own keys first, then its groups; each group has
 * already summed its lines' counts and stock flags. The order sums these once more, takes the
 * first group's shipping name, and counts lines by refund state to build refundInfo. Optional
 * sub-records are kept only when a chosen field has content. Picked review pictures and their
 * upload keys are held in parallel lists matched by position.
 */
#include "core/QOVAOrderData.h"

#include "core/KeyedList.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsData.h"
#include "core/RecordReaders.h"
#include "core/RecordSupport.h"
#include "core/RegionNames.h"

namespace {

// Character limit for a buyer's message to a shop in postMessagesArray.
constexpr qsizetype kMessageLimit = 100;
// Character limit for a review text in postGoodsCommentDictionary.
constexpr qsizetype kReviewLimit = 500;

} // namespace

// QOVAOrderData ---------------------------------------------------------------------

QOVAOrderData::QOVAOrderData(const QVariantMap& dict)
{
    orderId = safeStringForKey(dict, "orderId");
    status = safeIntForKey(dict, "status");
    // The address is read and then discarded unless it has a receiver's name, so addressData is
    // either null or named.
    if (auto address = readRecordIfPresent<QOVAAddressData>(dict, "shippingInfo"); address && !address->name.isEmpty())
        addressData = address;
    isComment = safeBoolForKey(dict, "isComment");
    statusDescription = safeStringForKey(dict, "statusDescription");
    shippingStatusArray = readKeyedList<OrderShippingStatusData>(dict, "shippingStatus");
    price = float(safeFloatForKey(dict, "price"));
    // The platform coupon list is built only from a present, non-empty dictionary; otherwise
    // orderCoupon stays null.
    if (const auto coupons = safeDictionaryForKey(dict, "platformDiscountList"); coupons && !coupons->isEmpty())
        orderCoupon = std::make_shared<OrderCouponListData>(*coupons);
    // The singular "paymentType" key fills paymentTypes; the plural "paymentTypes" key below is
    // the list of offered kinds.
    paymentTypes = quint32(safeIntForKey(dict, "paymentType"));
    // A kind with code 0 or no button picture is dropped, so every kept entry can be drawn and
    // sent.
    for (const auto& payment : readKeyedList<PaymentInfo>(dict, "paymentTypes")) {
        if (payment->paymentType != 0 && !payment->image.isEmpty())
            paymentInfoArray.append(payment);
    }
    shippingId = safeStringForKey(dict, "shippingId");
    // The carrier is kept when it has a name or a picture; an entry with only a link is dropped.
    if (auto provider = readRecordIfPresent<OrderShippingProviderInfo>(dict, "shippingProvider");
        provider && (!provider->name.isEmpty() || !provider->image.isEmpty()))
        providerInfo = provider;
    chatLink = safeStringForKey(dict, "chatLink");
    requestLink = safeStringForKey(dict, "requestLink");
    changeLogArray = readKeyedTextList(safeDictionaryForKey(dict, "changeLog"));
    canRemindShipping = safeBoolForKey(dict, "canRemindShipping");
    supportPhone = safeStringForKey(dict, "supportPhone");
    supportTime = safeStringForKey(dict, "supportTime");
    isAppendComment = safeBoolForKey(dict, "isAppendComment");
    canComment = safeBoolForKey(dict, "canComment");
    preSellOrder = safeBoolForKey(dict, "preSellOrder");
    isAgentPay = safeBoolForKey(dict, "isAgent");

    // Per-line refund tallies across all groups, turned into refundInfo below.
    int inProgress = 0, agreed = 0, refunded = 0, rejected = 0, cancelled = 0;
    orderGroupArray = readKeyedList<OrderGroupData>(dict, "groups");
    for (const auto& group : orderGroupArray) {
        // The first group whose shippingName is not null wins; later groups never overwrite it.
        if (shippingName.isNull() && !group->shippingName.isNull())
            shippingName = group->shippingName;
        // buyCount and originalPrice start at 0 from their initializers, so these are plain sums
        // of the groups; price is read from the reply, not summed.
        buyCount += group->buyCount;
        originalPrice += group->originalPrice;
        isOverStock = isOverStock || group->isOverStock;
        isSoldOut = isSoldOut || group->isSoldOut;
        for (const auto& line : group->orderGoodsArray) {
            // Only the four named states have counters; any other non-zero code, such as 1 or 3,
            // counts as in progress.
            switch (line->refundStatus) {
            case OrderGoodsData::NoRefund: break;
            case OrderGoodsData::RefundAgreed: ++agreed; break;
            case OrderGoodsData::RefundRejected: ++rejected; break;
            case OrderGoodsData::Refunded: ++refunded; break;
            case OrderGoodsData::RefundCancelled: ++cancelled; break;
            default: ++inProgress; break;
            }
        }
    }

    QString summary;
    // A zero count adds nothing. Each non-zero count is written as the number, then its text, then
    // a comma.
    const auto add = [&summary](int count, const QString& text) {
        if (count != 0)
            summary += QString::number(count) + text + QLatin1Char(',');
    };
    add(inProgress, QStringLiteral("件退款中"));
    add(agreed, QStringLiteral("件同意退款"));
    add(refunded, QStringLiteral("件已退款"));
    add(rejected, QStringLiteral("件退款驳回"));
    add(cancelled, QStringLiteral("件退款取消"));
    // Drops the trailing comma; on an empty summary chop does nothing. Example: two lines with
    // refundStatus 1 and one with 8 give "2件退款中,1件已退款".
    summary.chop(1);
    refundInfo = summary.isEmpty() ? QStringLiteral("") : summary;
}

// Lines appear in group order, then line order within each group, with no merging of equal goods.
QVariantList QOVAOrderData::postGoodsArray() const
{
    QVariantList goods;
    for (const auto& group : orderGroupArray) {
        for (const auto& line : group->orderGoodsArray)
            goods.append(line->postGoodsDictionary());
    }
    return goods;
}

QVariantList QOVAOrderData::postMessagesArray() const
{
    QVariantList messages;
    for (const auto& group : orderGroupArray) {
        // Groups without a message send nothing, so the list can be shorter than orderGroupArray
        // or empty.
        if (group->message.isEmpty())
            continue;
        messages.append(QVariantMap{
            {"businessUserId", group->userId},
            {"message", truncatedToLength(group->message, kMessageLimit)},
        });
    }
    return messages;
}

// OrderGroupData ------------------------------------------------------------------------

OrderGroupData::OrderGroupData(const QVariantMap& dict)
    : username(safeStringForKey(dict, "username"))
    , avatar(safeStringForKey(dict, "avatar"))
    , userId(safeLongLongForKey(dict, "userId"))
    , userType(safeIntForKey(dict, "userType"))
    , brandAuth(safeBoolForKey(dict, "brandAuth"))
    , totalPrice(float(safeFloatForKey(dict, "totalPrice")))
    , originalPrice(float(safeFloatForKey(dict, "originalPrice")))
    , shippingPrice(float(safeFloatForKey(dict, "shippingPrice")))
    , shippingName(safeStringForKey(dict, "shippingName"))
    , message(safeStringForKey(dict, "message"))
    , orderGoodsArray(readKeyedList<OrderGoodsData>(dict, "goodsList"))
{
    // The package discount is kept only when it has a title, matching how the order keeps its
    // address.
    if (auto package = readRecordIfPresent<OrderDiscountData>(dict, "packageDiscount"); package && !package->title.isEmpty())
        packageDiscountData = package;
    // A shop coupon list exists only for a present, non-empty "discount" dictionary.
    if (const auto coupons = safeDictionaryForKey(dict, "discount"); coupons && !coupons->isEmpty())
        shopCoupon = std::make_shared<OrderCouponListData>(*coupons);
    // orderGoodsArray is already filled by the member initializer, so the group's totals and flags
    // can be derived here from each line.
    for (const auto& line : orderGoodsArray) {
        buyCount += line->count;
        isOverStock = isOverStock || line->isOverStock;
        isSoldOut = isSoldOut || line->isSoldOut;
    }
}

// OrderGoodsData --------------------------------------------------------------------------

OrderGoodsData::OrderGoodsData(const QVariantMap& dict)
    : goodsId(safeStringForKey(dict, "goodsId"))
    , index(safeIntForKey(dict, "id"))
    , skuId(safeLongLongForKey(dict, "skuId"))
    , name(safeStringForKey(dict, "name"))
    , count(safeIntForKey(dict, "count"))
    , stockCount(safeIntForKey(dict, "stock"))
    , color(safeStringForKey(dict, "color"))
    , size(safeStringForKey(dict, "size"))
    , image(safeStringForKey(dict, "image"))
    , width(safeIntForKey(dict, "width"))
    , height(safeIntForKey(dict, "height"))
    , price(float(safeFloatForKey(dict, "price")))
    , originalPrice(float(safeFloatForKey(dict, "originalPrice")))
    , isSoldOut(safeBoolForKey(dict, "isSoldOut"))
    , comment(safeStringForKey(dict, "comment"))
    , orderGoodsVote(safeIntForKey(dict, "vote"))
    , isFutureGoods(safeBoolForKey(dict, "futureGoods"))
    , imagesArray(readKeyedTextList(safeDictionaryForKey(dict, "images")))
    , timeLimitDiscountData(readRecordIfPresent<TimeLimitDiscountData>(dict, "timeLimitDiscount"))
    , commentId(safeLongLongForKey(dict, "commentId"))
    , appendComment(safeStringForKey(dict, "appendComment"))
    , refundStatus(safeIntForKey(dict, "refundStatus"))
{
    // Derived, not read. With stock 1 and count 2 the line is over stock; with stock equal to
    // count it is not.
    isOverStock = stockCount < count;
}

QVariantMap OrderGoodsData::postGoodsDictionary() const
{
    return QVariantMap{
        {"goodsId", goodsId.isEmpty() ? QStringLiteral("") : goodsId},
        {"skuId", skuId},
        {"count", count},
    };
}

void OrderGoodsData::removePostImageAt(qsizetype index)
{
    // An out-of-range index leaves both lists untouched.
    if (index < 0 || index >= postImagesDataArray.size())
        return;
    postImagesDataArray.removeAt(index);
    // The key list can be shorter than the picture list while uploads are pending, so a missing
    // key is simply not removed.
    if (index < postImagesUrlArray.size())
        postImagesUrlArray.removeAt(index);
}

QVariantMap OrderGoodsData::postGoodsCommentDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "goodsId", goodsId);
    safeSetObject(out, "id", index);
    safeSetObject(out, "vote", orderGoodsVote);
    safeSetObject(out, "comment", truncatedToLength(comment, kReviewLimit));
    QVariantMap images;
    // Pictures are keyed by their position as decimal text. A key that is empty, or has no
    // non-null picture at its position, is skipped, leaving gaps: keys ["a", "", "c"] give entries
    // "0" and "2".
    for (qsizetype i = 0; i < postImagesUrlArray.size(); ++i) {
        const QString& key = postImagesUrlArray.at(i);
        if (key.isEmpty() || i >= postImagesDataArray.size() || postImagesDataArray.at(i).isNull())
            continue;
        // Width and height come from the picked image itself and are sent as doubles.
        const ui::Size size = postImagesDataArray.at(i).size();
        images.insert(QString::number(i), QVariantMap{
                                              {"path", key},
                                              {"width", double(size.width)},
                                              {"height", double(size.height)},
                                          });
    }
    safeSetObject(out, "images", images);
    return out;
}

// Small records ---------------------------------------------------------------------------

OrderShippingStatusData::OrderShippingStatusData(const QVariantMap& dict)
    : createTime(safeIntForKey(dict, "createTime"))
    , statusDescription(safeStringForKey(dict, "description"))
{
}

OrderDiscountData::OrderDiscountData(const QVariantMap& dict)
    : title(safeStringForKey(dict, "title"))
    , detail(safeStringForKey(dict, "detail"))
{
}

OrderShippingProviderInfo::OrderShippingProviderInfo(const QVariantMap& dict)
    : name(safeStringForKey(dict, "name"))
    , image(safeStringForKey(dict, "image"))
    , link(safeStringForKey(dict, "link"))
    , width_(float(safeFloatForKey(dict, "width")))
    , height_(float(safeFloatForKey(dict, "height")))
{
}

float OrderShippingProviderInfo::width() const
{
    // The negated test also catches not-a-number, since NaN > 0 is false; the default is stored in
    // the mutable field, so later reads skip the check.
    if (!(width_ > 0))
        width_ = 60;
    return width_;
}

float OrderShippingProviderInfo::height() const
{
    // Same rule as width(), with 17 as the stored default.
    if (!(height_ > 0))
        height_ = 17;
    return height_;
}

OrderCouponListData::OrderCouponListData(const QVariantMap& dict)
{
    // The no-coupon choice is built locally with couponId 1 and is always available, and it always
    // comes first in couponArray.
    auto none = std::make_shared<QOVACouponsData>();
    none->couponId = 1;
    none->isAvailable = true;
    couponArray.append(none);
    for (const auto& coupon : readKeyedList<QOVACouponsData>(dict)) {
        couponArray.append(coupon);
        // A later selected coupon overwrites an earlier one, so the last coupon sent as selected
        // wins.
        if (coupon->isSelected)
            selectedCouponData = coupon;
    }
    // An empty weak_ptr reports expired, so this is true when no coupon was sent as selected; the
    // no-coupon choice is then marked and used.
    if (selectedCouponData.expired()) {
        none->isSelected = true;
        selectedCouponData = none;
    }
}

PaymentInfo::PaymentInfo(const QVariantMap& dict)
    : paymentType(safeIntForKey(dict, "paymentType"))
    , image(safeStringForKey(dict, "image"))
    , isDefault(safeBoolForKey(dict, "isDefault"))
{
}

QOVAAddressData::QOVAAddressData(const QVariantMap& dict)
    : addressId(safeIntForKey(dict, "id"))
    , address(safeStringForKey(dict, "address"))
    , name(safeStringForKey(dict, "name"))
    , phone(safeStringForKey(dict, "phone"))
    , zipCode(safeStringForKey(dict, "zipCode"))
    , provinceId(safeIntForKey(dict, "provinceId"))
    , province(safeStringForKey(dict, "province"))
    , cityId(safeIntForKey(dict, "cityId"))
    , city(safeStringForKey(dict, "city"))
    , countyId(safeIntForKey(dict, "countyId"))
    , county(safeStringForKey(dict, "county"))
    , isDefault(safeBoolForKey(dict, "isDefault"))
{
    // With a province name present, the names are taken as sent and no lookup happens.
    if (!province.isEmpty())
        return;
    // The lookup overwrites all three names, including any city or county text the reply did
    // carry.
    const RegionNames names = lookUpRegionNames(provinceId, cityId, countyId);
    province = names.province;
    city = names.city;
    county = names.county;
}

// Neither addressId nor isDefault is included in what is sent.
QVariantMap QOVAAddressData::postAddressDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "address", address);
    safeSetObject(out, "phone", phone);
    safeSetObject(out, "provinceId", provinceId);
    safeSetObject(out, "cityId", cityId);
    safeSetObject(out, "countyId", countyId);
    safeSetObject(out, "zipCode", zipCode);
    safeSetObject(out, "name", name);
    return out;
}

OrderAgentPayTeletextData::OrderAgentPayTeletextData(const QVariantMap& dict)
    : teletextId(safeStringForKey(dict, "copyWriterId"))
    , type(safeIntForKey(dict, "type"))
    , content(safeStringForKey(dict, "content"))
    , placeholder(safeStringForKey(dict, "placeholder"))
    , image(safeStringForKey(dict, "image"))
{
}
