#pragma once

// Orders through checkout, payment, shipping, reviews and refunds, and the
// buyer's delivery addresses. These records are never cached: none is
// written back, and they are compared by identity. They also build the
// parameters that the order methods send.
//
// Order status bits: 1 not paid, 2 paid, 4 shipped, 8 received, 16 completed,
// 32 cancelled, 64 refunded, 128 commented. Payment kinds: 1 web payment
// page, 2 bank-card payment plug-in, 4 messaging-app payment, 8 wallet app,
// 64 pay-for-me.

#include "platform/base/object.h"
#include "platform/views/image.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class QOVACouponsData;
class TimeLimitDiscountData;
class QOVAAddressData;
class OrderGoodsData;
class OrderGroupData;
class OrderCouponListData;
class OrderShippingProviderInfo;
class OrderShippingStatusData;
class OrderAgentPayTeletextData;
class PaymentInfo;
class OrderDiscountData;

// One order, or the preview of an order about to be placed.
class QOVAOrderData : public base::Object {
public:
    QOVAOrderData() = default;
    explicit QOVAOrderData(const QVariantMap& dict);

    // The goods parameter of a payment: one postGoodsDictionary() per line,
    // group after group.
    QVariantList postGoodsArray() const;
    // The messages parameter of a payment: for each group with a message,
    // "businessUserId" and "message" (cut to its first 100 characters).
    QVariantList postMessagesArray() const;

    QString orderId;
    int status = 0; // one status bit
    std::shared_ptr<QOVAAddressData> addressData; // absent unless it has a receiver's name
    bool isComment = false;
    QString statusDescription;
    QList<std::shared_ptr<OrderShippingStatusData>> shippingStatusArray;
    float price = 0;         // the amount to pay
    float originalPrice = 0; // sum of the groups'
    std::shared_ptr<OrderCouponListData> orderCoupon; // the platform's coupons
    quint32 paymentTypes = 0;                        // the payment kind the reply names
    QList<std::shared_ptr<PaymentInfo>> paymentInfoArray; // kinds with a code and a picture
    QList<std::shared_ptr<OrderGroupData>> orderGroupArray; // one group per shop
    QString shippingId;   // the parcel's tracking number
    QString shippingName; // the first group's that has one
    std::shared_ptr<OrderShippingProviderInfo> providerInfo; // absent without a name or picture
    QString chatLink;
    QString requestLink;
    int buyCount = 0; // sum of the groups'
    QStringList changeLogArray;
    bool isOverStock = false;
    bool isSoldOut = false;
    bool canRemindShipping = false;
    QString supportPhone;
    QString supportTime;
    bool isAppendComment = false; // a follow-up comment was written
    bool canComment = false;
    bool preSellOrder = false;
    QString refundInfo; // "1件退款中,2件同意退款", "" when no line has a refund
    bool isAgentPay = false; // paid by another person
    // The pay-for-me card chosen before paying; never read from a reply.
    std::shared_ptr<OrderAgentPayTeletextData> agentPayTeletextData;
    // The page the goods were chosen on (the outfit buy page prices a set),
    // sent with the order's payment as its previews carried it, whichever
    // screen is current by then; never read from a reply.
    int fromPageId = 0;
};

// One shop's part of an order or of the cart.
class OrderGroupData : public base::Object {
public:
    OrderGroupData() = default;
    explicit OrderGroupData(const QVariantMap& dict);

    QString username; // the shop owner
    QString avatar;
    qint64 userId = 0;
    int userType = 0;
    bool brandAuth = false;
    float totalPrice = 0;
    float originalPrice = 0;
    float shippingPrice = 0;
    QString shippingName;
    QString message; // the buyer's message to the shop
    std::shared_ptr<OrderDiscountData> packageDiscountData; // absent unless it has a title
    std::shared_ptr<OrderCouponListData> shopCoupon;
    QList<std::shared_ptr<OrderGoodsData>> orderGoodsArray;
    int buyCount = 0; // sum of the lines' counts
    bool isOverStock = false;
    bool isSoldOut = false;
};

// One goods line of an order group or of the cart, also of a review reply.
class OrderGoodsData : public base::Object {
public:
    OrderGoodsData() = default;
    explicit OrderGoodsData(const QVariantMap& dict);

    // Refund states of refundStatus; any other non-zero value is a refund in progress.
    enum RefundStatus { NoRefund = 0, RefundAgreed = 2, RefundRejected = 4, Refunded = 8, RefundCancelled = 16 };

    // "goodsId" (an empty text when there is none), "skuId" and "count", always.
    QVariantMap postGoodsDictionary() const;
    // The review of the line: "goodsId", "id", "vote", "comment" (cut to its
    // first 500 characters) and "images" ({"path", "width", "height"} for each
    // uploaded picture), each only when it has a value.
    QVariantMap postGoodsCommentDictionary() const;

    QString goodsId;
    int index = 0; // the line's id
    qint64 skuId = 0;
    QString name;
    int count = 0;
    int stockCount = 0;
    QString color;
    QString size;
    QString image;
    int width = 0;
    int height = 0;
    float price = 0;
    float originalPrice = 0;
    bool isSoldOut = false;
    QString comment;        // the review text
    int orderGoodsVote = 0; // 1 good, 2 middle, 4 bad
    bool isOverStock = false; // fewer in stock than bought
    bool isFutureGoods = false;
    QStringList imagesArray; // pictures of the review
    QList<ui::Image> postImagesDataArray; // pictures picked for a new review
    QStringList postImagesUrlArray;       // their upload keys, at the same positions
    // Takes a picked picture out together with its upload key, so that the
    // later pictures keep theirs.
    void removePostImageAt(qsizetype index);
    std::shared_ptr<TimeLimitDiscountData> timeLimitDiscountData;
    qint64 commentId = 0;
    QString appendComment; // the follow-up comment
    QString appendInputText;
    int refundStatus = 0;
    bool isSelected = false;
};

// One step of the parcel's journey.
class OrderShippingStatusData : public base::Object {
public:
    OrderShippingStatusData() = default;
    explicit OrderShippingStatusData(const QVariantMap& dict);

    int createTime = 0; // seconds since 1970
    QString statusDescription;
};

// A discount text pair of a shop group.
class OrderDiscountData : public base::Object {
public:
    OrderDiscountData() = default;
    explicit OrderDiscountData(const QVariantMap& dict);

    QString title;
    QString detail;
};

// The carrier.
class OrderShippingProviderInfo : public base::Object {
public:
    OrderShippingProviderInfo() = default;
    explicit OrderShippingProviderInfo(const QVariantMap& dict);

    // A size that is not positive reads (and is kept) as 60 by 17.
    float width() const;
    float height() const;
    void setWidth(float width) { width_ = width; }
    void setHeight(float height) { height_ = height; }

    QString name;
    QString image;
    QString link;

private:
    mutable float width_ = 0;
    mutable float height_ = 0;
};

// The coupon choice of an order (platform coupons) or of a shop group (shop
// coupons). The first member is always the no-coupon choice.
class OrderCouponListData : public base::Object {
public:
    OrderCouponListData() = default;
    explicit OrderCouponListData(const QVariantMap& dict);

    QList<std::shared_ptr<QOVACouponsData>> couponArray;
    // The coupon in use: the last one sent as selected, else the no-coupon choice.
    std::weak_ptr<QOVACouponsData> selectedCouponData;
};

// One payment kind offered for an order.
class PaymentInfo : public base::Object {
public:
    PaymentInfo() = default;
    explicit PaymentInfo(const QVariantMap& dict);

    int paymentType = 0;
    QString image; // the kind's button picture
    bool isDefault = false;
};

// A delivery address.
class QOVAAddressData : public base::Object {
public:
    QOVAAddressData() = default;
    // Without a province name, the three names come from the region library.
    explicit QOVAAddressData(const QVariantMap& dict);

    // "address", "phone", "provinceId", "cityId", "countyId", "zipCode" and
    // "name"; empty texts are left out, the ids always present.
    QVariantMap postAddressDictionary() const;

    int addressId = 0;
    QString address; // street and house
    QString name;    // receiver
    QString phone;
    QString zipCode;
    int provinceId = 0;
    QString province;
    int cityId = 0;
    QString city;
    int countyId = 0;
    QString county;
    bool isDefault = false;
};

// One pay-for-me card sent to the friend who pays.
class OrderAgentPayTeletextData : public base::Object {
public:
    OrderAgentPayTeletextData() = default;
    explicit OrderAgentPayTeletextData(const QVariantMap& dict);

    QString teletextId; // sent as "agentCopyWriterId"
    int type = 0;
    QString content; // sent as "agentContent"
    QString placeholder;
    QString image;
};
