// Coupons, the shake state, night markets and the goods groups of the
// shopping tab.

#include "core/QOVABannerData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/record_ids.h"

#include <gtest/gtest.h>

namespace {

using namespace recordfixtures;

// Tests promotion records of the shopping tab: coupon titles by kind, when a coupon can be
// claimed, shop coupon lists, the shake state, night-market sales with banners, groups and paging,
// and the daily, bargain and half-price goods groups. Fixtures set the test clock with
// clock->setNow, so seconds-left values become absolute times. isStarted, isEnd and the timed-sale
// status are checked on both sides of their boundaries. Cached copies made with outputAsDictionary
// show which fields are dropped, and activities compare by id alone.
QList<qint64> goodsIds(const QList<std::shared_ptr<QOVAGoodsData>>& goods)
{
    return testsupport::idsOf(goods, &QOVAGoodsData::goodsId);
}

class Coupon : public testsupport::MainLoopTest {};

TEST_F(Coupon, TitleFollowsTheKindOfCoupon)
{
    // Each case pairs a coupon element with the title its couponDescription should give.
    struct Case {
        const char* json;
        const char* title;
    } const cases[] = {
        {R"({"couponId": 1, "price": 0, "favorablePrice": 0})", "不使用优惠券"},
        {R"({"couponId": 1, "price": 5})", "立减5元"}, // id 1 with a price: an ordinary coupon
        {R"({"couponId": 1, "type": 1, "reachPrice": 100, "favorablePrice": 20})", "满100减20元"},
        {R"({"type": 0, "reachPrice": "50", "favorablePrice": 10})", "满50减10元"}, // spend needed: spend-and-save
        {R"({"type": 2, "reachPrice": 0, "favorablePrice": 10})", "满0减10元"},
        {R"({"price": 20})", "立减20元"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(QOVACouponsData(parseJson(c.json)).couponDescription(), QString::fromUtf8(c.title));
    }
    // Type 0 with a reachPrice is read as type 1, the spend-and-save kind.
    EXPECT_EQ(QOVACouponsData(parseJson(R"({"type": 0, "reachPrice": 50})")).type, 1);
}

TEST_F(Coupon, ClaimingStartsAtTheSentMomentOrAfterTheSecondsLeft)
{
    // Now is 1773568800.6, and 3600 seconds left gives 1773572400, so the fraction is dropped
    // before adding.
    clock->setNow(1773568800.6);
    const QOVACouponsData inAnHour(parseJson(R"({"captureTimeLeft": 3600})"));
    EXPECT_EQ(inAnHour.captureDestinationTime, 1773572400);
    // With no time fields, the destination is the current moment, so the coupon is started at
    // once.
    const QOVACouponsData now(parseJson(R"({})"));
    // An absolute destination time wins over any seconds left.
    const QOVACouponsData fixed(parseJson(R"({"captureDestinationTime": 1773570000, "captureTimeLeft": 99999})"));
    EXPECT_EQ(fixed.captureDestinationTime, 1773570000);

    EXPECT_FALSE(inAnHour.isStarted());
    EXPECT_TRUE(now.isStarted());
    EXPECT_FALSE(fixed.isStarted());
    clock->setNow(1773570000);
    EXPECT_TRUE(fixed.isStarted());
    // 0.1 s before the destination is not yet started, while the exact moment is, so the test is
    // now >= destination.
    clock->setNow(1773572399.9);
    EXPECT_FALSE(inAnHour.isStarted());
    clock->setNow(1773572400);
    EXPECT_TRUE(inAnHour.isStarted());
}

TEST_F(Coupon, CachedCopyIsStartedAtOnce)
{
    clock->setNow(1773568800);
    const QOVACouponsData waiting(parseJson(R"({"couponId": 7, "captureDestinationTime": 1773600000, "captureTimeLeft": 500})"));
    const QVariantMap written = waiting.outputAsDictionary();
    EXPECT_FALSE(written.contains("captureDestinationTime"));
    EXPECT_FALSE(written.contains("captureTimeLeft"));
    const QOVACouponsData copy(written);
    // Neither time is written, so the copy's destination becomes the clock's now and it is started
    // at once.
    EXPECT_EQ(copy.captureDestinationTime, 1773568800);
    EXPECT_TRUE(copy.isStarted());
    EXPECT_FALSE(waiting.isStarted());
}

TEST_F(Coupon, ShopCouponsAreAllClaimable)
{
    // validCount comes as text; entries are ordered by key, and the non-object "gone" is dropped.
    const ShopCouponData shop(parseJson(R"({
        "validCount": "2",
        "couponList": {"1": {"couponId": 12, "status": 4}, "0": {"couponId": 11, "status": 2}, "2": "gone"}
    })"));
    EXPECT_EQ(shop.validCount, 2);
    EXPECT_EQ(shop.userId, 0) << "set by the caller";
    ASSERT_EQ(shop.couponListArray.size(), 2) << "entries that are not objects are skipped";
    EXPECT_EQ(shop.couponListArray[0]->couponId, 11);
    EXPECT_EQ(shop.couponListArray[1]->couponId, 12);
    // Whatever status is sent (4 or 2), each shop coupon is set to Claimable.
    for (const auto& coupon : shop.couponListArray)
        EXPECT_EQ(coupon->status, QOVACouponsData::Claimable);
    EXPECT_TRUE(ShopCouponData(QVariantMap()).couponListArray.isEmpty());
}

TEST(ShakeState, ReadsTheWinnerAndPrizeMessages)
{
    const ShakeShakeData shake(replyData("shake.json"));
    EXPECT_EQ(shake.count, 3);
    EXPECT_FALSE(shake.isShare);
    EXPECT_EQ(shake.shakeLink, "http://shop.example.test/shake?from=app");
    EXPECT_EQ(shake.userId, 88);
    EXPECT_EQ(shake.userName, "幸运儿");
    EXPECT_EQ(shake.userAvatar, "http://img.example.test/a/88.jpg");
    EXPECT_EQ(shake.userType, 1);
    EXPECT_EQ(shake.recentAwardInfo,
              QStringList({"小明 抽中了免单", "小红 抽中了5元优惠券", "小芳 抽中了10元优惠券"}));
}

class Nightmarket : public testsupport::MainLoopTest {};

TEST_F(Nightmarket, ReadsTheSaleFromItsFirstPage)
{
    clock->setNow(1773568800.9);
    const QVariantMap data = replyData("nightmarket.json");
    const NightmarketData sale(data);
    EXPECT_EQ(sale.nightmarketId, 0) << "not sent";
    EXPECT_EQ(sale.subject, "周五夜市");
    EXPECT_EQ(sale.content, "晚八点开抢");
    EXPECT_EQ(sale.shareContent, "夜市开抢啦");
    EXPECT_TRUE(sale.shareImage.isNull());
    EXPECT_EQ(sale.startTime, 1773568680);
    EXPECT_EQ(sale.endTime, 1773576000);
    EXPECT_FALSE(sale.isEnd);
    EXPECT_EQ(sale.groupCount, 2);

    ASSERT_TRUE(sale.topBanner) << "the banner of the sale's own object";
    EXPECT_EQ(sale.topBanner->imageUrl, "http://img.example.test/night/top.jpg");
    EXPECT_EQ(sale.topBanner->imageWidth, 640.0f);
    EXPECT_EQ(sale.topBanner->imageHeight, 0.3f) << "a banner is at least 0.3 high";
    EXPECT_EQ(sale.topBanner->link, "qova://nightmarket?id=12");
    ASSERT_TRUE(sale.relatedBanner);
    EXPECT_EQ(sale.relatedBanner->imageWidth, 1.0f) << "and at least 1.0 wide";
    EXPECT_EQ(sale.relatedBanner->link, "qova://theme?id=3");

    ASSERT_EQ(sale.couponsArray.size(), 2);
    EXPECT_EQ(sale.couponsArray[0]->couponId, 11);
    EXPECT_EQ(sale.couponsArray[1]->couponId, 12);
    EXPECT_TRUE(sale.groupArray.isEmpty()) << "the screen appends the groups";

    // An element with only a subject still gets a top banner but no related banner.
    const NightmarketData plain(parseJson(R"({"subject": "x"})"));
    EXPECT_FALSE(plain.relatedBanner);
    EXPECT_TRUE(plain.topBanner);
}

TEST_F(Nightmarket, EndsWhenNoTimeIsLeft)
{
    clock->setNow(1773568800);
    // The sale has ended when endTimeLeft is zero, negative (even as text) or missing; only a
    // positive value keeps it open.
    EXPECT_TRUE(NightmarketData(parseJson(R"({"endTimeLeft": 0})")).isEnd);
    EXPECT_TRUE(NightmarketData(parseJson(R"({"endTimeLeft": "-1"})")).isEnd);
    EXPECT_TRUE(NightmarketData(QVariantMap()).isEnd);
    EXPECT_FALSE(NightmarketData(parseJson(R"({"endTimeLeft": 1})")).isEnd);
}

TEST_F(Nightmarket, GroupPagesBannerAndTimedSale)
{
    clock->setNow(1773568800);
    const QVariantMap groupObject = safeDictionaryForKey(replyData("nightmarket.json"), "group").value_or(QVariantMap());
    const NightmarketGroupDataSource group(groupObject);
    EXPECT_EQ(group.title, "半价连衣裙");
    EXPECT_EQ(group.content, "限时半价");
    EXPECT_EQ(group.type, 2);
    EXPECT_EQ(group.maxPageCount, 2);
    ASSERT_TRUE(group.banner);
    EXPECT_EQ(group.banner->imageUrl, "http://img.example.test/night/g0.jpg");
    ASSERT_TRUE(group.timeLimitDiscountData);
    // The start is 60 s after now, hence NotStarted.
    EXPECT_EQ(group.timeLimitDiscountData->startTime, 1773568860);
    EXPECT_EQ(group.timeLimitDiscountData->status(), TimeLimitDiscountData::NotStarted);
    EXPECT_TRUE(group.listArray().isEmpty());

    // An empty image gives no banner, but endTimeLeft 60 still builds a timed sale that is
    // running.
    const NightmarketGroupDataSource noPicture(parseJson(R"({"title": "t", "image": "", "endTimeLeft": 60})"));
    EXPECT_FALSE(noPicture.banner);
    ASSERT_TRUE(noPicture.timeLimitDiscountData) << "the timed sale is built without a picture too";
    EXPECT_EQ(noPicture.timeLimitDiscountData->status(), TimeLimitDiscountData::Running);

    // maxPageCount is count divided by 20, rounded up: 20 gives 1, 21 gives 2, 41 gives 3, and the
    // largest int gives 107374183 without overflow.
    const int pages[][2] = {{0, 0}, {1, 1}, {20, 1}, {21, 2}, {40, 2}, {41, 3}, {2147483647, 107374183}};
    for (const auto& p : pages) {
        QVariantMap dict{{"count", p[0]}};
        EXPECT_EQ(NightmarketGroupDataSource(dict).maxPageCount, p[1]) << "count " << p[0];
    }
}

TEST_F(Nightmarket, NoMoreDataOnceEveryGroupIsLoadedAndTheLastIsComplete)
{
    // noMoreData needs as many loaded groups as groupCount, with the last one marked complete.
    NightmarketData sale(parseJson(R"({"groupCount": 2})"));
    EXPECT_FALSE(sale.noMoreData());
    auto first = std::make_shared<NightmarketGroupDataSource>(QVariantMap());
    first->noMoreData = true;
    sale.groupArray << first;
    EXPECT_FALSE(sale.noMoreData()) << "one of two groups loaded, though complete";
    auto second = std::make_shared<NightmarketGroupDataSource>(QVariantMap());
    // Both groups are loaded, but the last is not yet complete.
    sale.groupArray << second;
    EXPECT_FALSE(sale.noMoreData());
    second->noMoreData = true;
    EXPECT_TRUE(sale.noMoreData());

    NightmarketData none(parseJson(R"({"groupCount": 0})"));
    EXPECT_FALSE(none.noMoreData()) << "no group, no last group to say so";
}

TEST(GoodsGroups, DailyGroupKeepsGoodsWithPicturesInKeyOrder)
{
    const QOVADailyGoodsData day(replyData("daily_goods.json"));
    EXPECT_EQ(day.timestamp, 1773504000);
    EXPECT_EQ(day.dailyDescription, "今日上新：春季碎花");
    EXPECT_EQ(day.dailyTag, "每日精选");
    ASSERT_TRUE(day.bannerData);
    EXPECT_EQ(day.bannerData->link, "qova://theme?id=9");
    // Only goods with a picture are kept, in key order, which leaves 11 and 13.
    EXPECT_EQ(goodsIds(day.dailyArray), QList<qint64>({11, 13}));

    // An empty goods list and no banner: neither key is written, and a reread copy stays without a
    // banner.
    const QOVADailyGoodsData bare(parseJson(R"({"timestamp": 5, "goodsList": {}})"));
    EXPECT_FALSE(bare.bannerData);
    const QVariantMap written = bare.outputAsDictionary();
    EXPECT_FALSE(written.contains("banner"));
    EXPECT_FALSE(written.contains("goodsList"));
    EXPECT_FALSE(QOVADailyGoodsData(bare.outputAsDictionary()).bannerData);

    // A cached banner comes back, but without its link.
    const QOVADailyGoodsData copy(day.outputAsDictionary());
    ASSERT_TRUE(copy.bannerData);
    EXPECT_TRUE(copy.bannerData->link.isNull()) << "a cached banner has no link";
}

TEST(GoodsGroups, BargainGroupKeepsEveryEntry)
{
    const QVariantMap data = replyData("half_price_paged.json");
    const QOVACheapGoodsData group(safeDictionaryForKey(safeDictionaryForKey(data, "list").value_or(QVariantMap()), "0")
                                       .value_or(QVariantMap()));
    EXPECT_EQ(group.timestamp, 1773504000);
    EXPECT_EQ(group.groupTitle, "3月15日 特价");
    EXPECT_EQ(goodsIds(group.goodsArray), QList<qint64>({31, 32, 0}))
        << "goods without a picture stay; an entry that is not an object is an empty card";
}

TEST(GoodsGroups, HalfPriceGroupWithoutGoodsWritesItsDateOnly)
{
    // The date comes as text. The only goods entry has an empty image, so it is dropped, and the
    // written form holds just the date as a double.
    const HalfPriceData group(parseJson(R"({"date": "1773504000", "goodsList": {"0": {"goodsId": 1, "image": ""}}})"));
    EXPECT_TRUE(group.goodsArray.isEmpty());
    EXPECT_EQ(group.date, 1773504000.0);
    EXPECT_EQ(group.outputAsDictionary(), QVariantMap({{"date", 1773504000.0}}));
}

TEST(GoodsGroups, RecommendingCategoryReadsItsKeys)
{
    const RecommendCategoryData category(
        parseJson(R"({"categoryId": "3", "name": "半身裙", "description": "春夏首选", "image": "http://img.example.test/c/3.jpg"})"));
    // The id "3" reads as the integer 3, and "description" goes into content.
    EXPECT_EQ(category.categoryId, 3);
    EXPECT_EQ(category.categoryName, "半身裙");
    EXPECT_EQ(category.content, "春夏首选");
    EXPECT_EQ(category.image, "http://img.example.test/c/3.jpg");
}

TEST(Activity, EqualBySameIdWhateverElseDiffers)
{
    const QOVAActivityData a(parseJson(R"({"activityId": 7, "name": "A"})"));
    // The id given as text still matches; the name and isOpen are ignored.
    const QOVAActivityData b(parseJson(R"({"activityId": "7", "name": "B", "isOpen": 1})"));
    const QOVAActivityData c(parseJson(R"({"activityId": 8, "name": "A"})"));
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_FALSE(a.isEqual(c));
    // A record of another class is not equal.
    EXPECT_FALSE(a.isEqual(QOVABannerData()));
}

} // namespace
