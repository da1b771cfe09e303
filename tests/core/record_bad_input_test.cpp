// Any JSON value in any field: every record still reads, keeps the readers'
// defaults where the value is unusable, and writes a form it reads back the same.

#include "core/QOVABannerData.h"
#include "core/QOVACommentData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using namespace recordfixtures;

// Every key the records of this folder read.
const char* const kKeys[] = {
    "activity", "activityId", "activityName", "appendComment", "appendCommentTime", "avatar", "awardUser",
    "badCount", "banner", "brandAuth", "brandGrouponId", "brandImage", "brandName", "businessReply", "buyLink",
    "buyStatus", "captureDestinationTime", "captureTime", "captureTimeLeft", "categoryId", "collectCount", "color",
    "colors", "comment", "commentCount", "commentId", "commentList", "commentTime", "content", "count", "couponId",
    "couponList", "coupons", "couponURL", "createTime", "created", "date", "definitionId", "description",
    "descriptionDelta", "descriptionPoint", "discountText", "endTime", "endTimeLeft", "fansCount", "favorablePrice",
    "floor", "futureGoods", "goodCount", "goodPercent", "goods", "goodsBuyLimit", "goodsCount", "goodsId", "goodsList",
    "goodsType", "groupCount", "height", "iconId", "image", "images", "isAvailable", "isCollected", "isFans",
    "isFollowed", "isFromTaobao", "isHot", "isModifyPriceAtOrder", "isOpen", "isPaid", "isPrivate", "isSelected",
    "isSelfSuit", "isShared", "isShippingFree", "isShowGoodsDetail", "isSoldOut", "isTmall", "joinUserCount",
    "keypoint", "level", "link", "mediaId", "mediaSubject", "middleCount", "name", "orderId", "originalPrice",
    "outerGoodsId", "ownerInfo", "ownerName", "packageDiscount", "param1", "param2", "preSell", "price", "properties",
    "propertyName", "publishTime", "reachPrice", "readCount", "recentAwardInfo", "relatedInfo", "remainSeconds",
    "replyComment", "serviceDelta", "servicePoint", "shareContent", "shareDependency", "shareImage", "shareLink",
    "shippingDelta", "shippingPoint", "shopCollectCount", "shopImage", "shopName", "size", "sizes", "sku", "skuId",
    "soldCount", "soldInOuter", "startTime", "startTimeLeft", "status", "stock", "style", "subject", "suit",
    "suitCount", "suitFrom", "suitId", "tag", "tags", "timeLimitDiscount", "timestamp", "title", "type", "updated",
    "user", "userAvatar", "userId", "userInfo", "userNickname", "userType", "username", "validCount", "value",
    "width", "willExpired",
};

QVariantMap everyKey(const QVariant& value)
{
    QVariantMap dict;
    for (const char* key : kKeys)
        dict.insert(QString::fromLatin1(key), value);
    return dict;
}

// Reads the dictionary into the record, writes it, reads that back and
// checks that the second writing is the first.
template <class R>
void expectStableForm(const QVariantMap& dict, const char* name, const char* unstableKey = nullptr)
{
    // SCOPED_TRACE puts the family name into every failure raised below it. Together with the
    // value traced by the caller, a failure shows which record broke on which input.
    SCOPED_TRACE(name);
    // The first write already turns whatever the reader made of the bad value into a written form.
    // The check is that this form is a fixed point: reading it back and writing it again must give
    // the same map.
    QVariantMap written = R(dict).outputAsDictionary();
    QVariantMap again = R(written).outputAsDictionary();
    // For a record with an unstable key, that key is removed from both forms before they are
    // compared. The rest of the record is still checked.
    if (unstableKey) {
        written.remove(unstableKey);
        again.remove(unstableKey);
    }
    // On failure, both forms are printed as indented JSON so the changed field can be found.
    EXPECT_TRUE(again == written) << "written\n" << jsonText(written) << "then\n" << jsonText(again);
}

// Runs every record family, plus the records that only read, over one dictionary. A crash here
// fails the whole test; a mismatch names the family through expectStableForm's trace.
void readEveryRecord(const QVariantMap& dict)
{
    expectStableForm<QOVAGoodsData>(dict, "goods");
    expectStableForm<QOVAGoodsInfoData>(dict, "goods detail");
    expectStableForm<PackageDiscountData>(dict, "package");
    expectStableForm<ExtraImageData>(dict, "picture");
    expectStableForm<QOVABannerData>(dict, "banner");
    expectStableForm<QOVACouponsData>(dict, "coupon");
    expectStableForm<HalfPriceData>(dict, "half price");
    expectStableForm<QOVADailyGoodsData>(dict, "daily");
    expectStableForm<QOVACheapGoodsData>(dict, "bargain");
    expectStableForm<QOVAActivityData>(dict, "activity");
    expectStableForm<QOVACommentData>(dict, "comment");
    expectStableForm<TaobaoGoodsCommentData>(dict, "outside review");
    expectStableForm<CommentReplyData>(dict, "reply");
    // An outfit's comments are written keyed by position and read keyed by id,
    // the key standing in for a missing id: a comment without an id comes back
    // with its position as id.
    expectStableForm<QOVASuitData>(dict, "outfit", "commentList");
    expectStableForm<QOVAImageData>(dict, "image");
    expectStableForm<QOVAShopkeeperRankData>(dict, "ranking");

    // ShakeShakeData writes through outputToDictionary instead of outputAsDictionary, so it cannot
    // go through expectStableForm. The same fixed-point check is made inline.
    const ShakeShakeData shake(dict);
    EXPECT_TRUE(ShakeShakeData(shake.outputToDictionary()).outputToDictionary() == shake.outputToDictionary());

    // Records without a writer, and the computed fields.
    const NightmarketData sale(dict);
    (void)sale.noMoreData();
    // The group's time-limit discount is optional, so its status is only asked for when the reader
    // built one.
    const NightmarketGroupDataSource group(dict);
    if (group.timeLimitDiscountData)
        (void)group.timeLimitDiscountData->status();
    (void)QOVACouponsData(dict).isStarted();
    (void)QOVACouponsData(dict).couponDescription();
    (void)QOVAGoodsInfoData(dict).remainSeconds();
    (void)ShopCouponData(dict);
    (void)RecommendCategoryData(dict);
    (void)GoodsStatisticsInfo(dict);
    (void)TaobaoGoodsOwnerInfo(dict);
    (void)QOVAGoodsOwnerInfo(dict);
    (void)GoodsProperty(dict);
    (void)GoodsSKUData(dict);
    (void)SuitAddGoodsData(dict);
    (void)QOVAGoodsCommentData(dict);
    (void)QOVABrandGrouponData(dict);
}

// MainLoopTest is the base that the tests here build on.
class RecordBadInput : public testsupport::MainLoopTest {};

TEST_F(RecordBadInput, AnyValueInEveryField)
{
    // The values cover null and texts that look like null, empty and half-numeric texts, arrays,
    // and objects. One object has numeric keys shaped like a keyed list. Booleans, zero, a
    // negative number and a fraction follow. Doubles too large for any integer, integer texts
    // beyond 64 bits, and the 32- and 64-bit integer limits complete the list.
    const char* values[] = {
        "null", R"("null")", R"("NULL")", R"("")", R"("abc")", R"("  12abc")", "[]", "[1, {\"a\": 2}]", "{}",
        R"({"0": "x", "1": null, "2": [], "x": {"0": 1}})", "true", "false", "0", "-1", "0.05", "1e300", "-1e300",
        R"("99999999999999999999999")", R"("-99999999999999999999")", "2147483647", "-2147483648",
        "9223372036854775807",
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        // The value is wrapped as the field "v" of an object because parseJson turns its document
        // into a map. A bare scalar or array would give no map; wrapping lets the same parse yield
        // every kind of value, which .value("v") then takes back out.
        const QVariant parsed = parseJson(QByteArray(R"({"v": )").append(value).append("}").constData()).value("v");
        readEveryRecord(everyKey(parsed));
        // One level deeper: every nested object and keyed list holds the same.
        readEveryRecord(everyKey(everyKey(parsed)));
        // A keyed list whose element "0" is a whole dictionary of the value and whose element "1"
        // is the raw value. List readers thus meet a well-shaped element next to a bad one.
        readEveryRecord(everyKey(QVariantMap{{"0", everyKey(parsed)}, {"1", parsed}}));
    }
}

TEST_F(RecordBadInput, UnusableValuesGiveTheDefaults)
{
    // Six values that none of the readers can use as a number, a text or a record.
    for (const char* value : {"null", R"("null")", R"("")", "[]", "{}", "[1]"}) {
        SCOPED_TRACE(value);
        const QVariant parsed = parseJson(QByteArray(R"({"v": )").append(value).append("}").constData()).value("v");
        const QVariantMap dict = everyKey(parsed);

        const QOVAGoodsData goods(dict);
        EXPECT_EQ(goods.goodsId, 0);
        EXPECT_TRUE(goods.name.isNull());
        EXPECT_EQ(goods.price, 0);
        // A time-limit discount may only be built when the value converts to a map, as "{}" does.
        // For every other value the pointer must stay empty.
        EXPECT_FALSE(goods.timeLimitDiscountData && !parsed.canConvert<QVariantMap>());

        const QOVASuitData suit(dict);
        EXPECT_EQ(suit.suitId, 0);
        EXPECT_EQ(suit.feedType, 0);
        EXPECT_TRUE(suit.goodsArray.isEmpty());
        EXPECT_TRUE(suit.commentArray.isEmpty());
        EXPECT_TRUE(suit.tagsArray.isEmpty());

        const QOVACommentData comment(dict);
        EXPECT_EQ(comment.commentId, 0);
        EXPECT_TRUE(comment.content().isEmpty());
        // Even with no content, the comment reports a content height of 10.
        EXPECT_EQ(comment.heightForContent, 10);

        const QOVACouponsData coupon(dict);
        EXPECT_EQ(coupon.couponId, 0);
        EXPECT_EQ(coupon.userId, 0);
    }
}

} // namespace
