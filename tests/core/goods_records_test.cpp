// Goods cards, the records that hang from goods, and the goods detail.

#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using namespace recordfixtures;

// Reads a fixture reply and returns the element under key in the named list; a missing list or key
// gives an empty map, so the record is read from no keys at all.
QVariantMap fixtureElement(const QString& fixture, const QString& list, const QString& key)
{
    const auto elements = safeDictionaryForKey(replyData(fixture), list).value_or(QVariantMap());
    return safeDictionaryForKey(elements, key).value_or(QVariantMap());
}

TEST(GoodsCard, StruckThroughPriceIsNeverBelowThePrice)
{
    // When originalPrice is below price it takes price, and if that is at most 0.01 it becomes 1.0
    // (0.005, 0.01, -5); an original not below the price is kept, so 0 against 0 stays 0. Numbers
    // sent as strings are read as numbers.
    struct Case {
        const char* json;
        float originalPrice;
    } const cases[] = {
        {R"({"price": 99, "originalPrice": 0})", 99},
        {R"({"price": 0.005, "originalPrice": 0})", 1.0f},  // would read as free: shows 1.0
        {R"({"price": 0.01, "originalPrice": null})", 1.0f}, // the float 0.01 is at most 0.01 in double
        {R"({"price": 0.02, "originalPrice": 0.01})", 0.02f},
        {R"({"price": 99, "originalPrice": 120})", 120},
        {R"({"price": 0, "originalPrice": 0})", 0},           // not below: stays 0
        {R"({"price": -5, "originalPrice": -10})", 1.0f},
        {R"({"price": "99", "originalPrice": "99.5"})", 99.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_FLOAT_EQ(QOVAGoodsData(parseJson(c.json)).originalPrice, c.originalPrice);
    }
}

TEST(GoodsCard, FallbackKeysAndTheirWrittenNames)
{
    // outerGoodsId 0 and soldInOuter "0" count as absent, so goodsId 42 and soldCount 17 are used
    // instead.
    const QOVAGoodsData goods(parseJson(R"({"outerGoodsId": 0, "goodsId": 42, "soldInOuter": "0", "soldCount": 17})"));
    EXPECT_EQ(goods.goodsId, 42);
    EXPECT_EQ(goods.monthlySold, 17);
    // The writer uses the outer key names only, so a cache copy is read through the primary keys.
    const QVariantMap written = goods.outputAsDictionary();
    EXPECT_EQ(written.value("outerGoodsId"), QVariant(qint64(42)));
    EXPECT_EQ(written.value("soldInOuter"), QVariant(17));
    EXPECT_FALSE(written.contains("goodsId"));
    EXPECT_FALSE(written.contains("soldCount"));

    // With both keys usable the outer ones win. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold; sent as a string it still reads to the exact 64-bit value.
    const QOVAGoodsData both(parseJson(R"({"outerGoodsId": "9007199254740993", "goodsId": 42, "soldInOuter": 3, "soldCount": 17})"));
    EXPECT_EQ(both.goodsId, 9007199254740993LL);
    EXPECT_EQ(both.monthlySold, 3);
}

TEST(GoodsCard, PictureSizeDefaultsToSixBySeven)
{
    // Sizes of 0.1 or less are replaced, width by 6 and height by 7; 0.11 and 0.2 are kept.
    QOVAGoodsData goods(parseJson(R"({"width": 0.1, "height": "0.2"})"));
    EXPECT_EQ(goods.picWidth(), 6.0f);
    EXPECT_EQ(goods.picHeight(), 0.2f);
    goods.setPicHeight(0);
    EXPECT_EQ(goods.picHeight(), 7.0f) << "the rule applies to sizes set later too";
    goods.setPicWidth(0.11f);
    EXPECT_EQ(goods.picWidth(), 0.11f);
}

TEST(GoodsCard, CacheCopyLosesTheUnwrittenFields)
{
    const QOVAGoodsData original(fixtureElement("goods.json", "goodsList", "0"));
    ASSERT_TRUE(original.timeLimitDiscountData);
    EXPECT_TRUE(original.isFutureGoods);
    EXPECT_EQ(original.goodsBuyLimit, 2);

    // Reading the written form back shows what the writer leaves out: the timed sale, the future
    // flag and the buy limit return as defaults, while the activity fields survive.
    const QOVAGoodsData copy(original.outputAsDictionary());
    EXPECT_FALSE(copy.timeLimitDiscountData);
    EXPECT_FALSE(copy.isFutureGoods);
    EXPECT_EQ(copy.goodsBuyLimit, 0);
    EXPECT_EQ(copy.activitySubject, "春季上新");
    EXPECT_EQ(copy.activityLink, "qova://activity?id=7");
}

TEST(GoodsCard, NegativeCodesSurviveTheUnsignedCacheForm)
{
    const QOVAGoodsData goods(parseJson(R"({"buyStatus": -1, "goodsType": -2})"));
    const QVariantMap written = goods.outputAsDictionary();
    // Negative codes are written as unsigned ints, yet reading them back through JSON text gives
    // -1 and -2 again.
    EXPECT_EQ(written.value("buyStatus").typeId(), QMetaType::UInt);
    const QOVAGoodsData copy(throughJsonText(written));
    EXPECT_EQ(copy.goodsBuyStatus, -1);
    EXPECT_EQ(copy.goodsType, -2);
}

TEST(GoodsCard, EqualByGoodsIdToGoodsOfItsClassOrASubclass)
{
    const auto card = std::make_shared<QOVAGoodsData>(parseJson(R"({"goodsId": 5, "name": "a"})"));
    const auto sameId = std::make_shared<QOVAGoodsData>(parseJson(R"({"outerGoodsId": 5, "name": "b", "price": 3})"));
    const auto otherId = std::make_shared<QOVAGoodsData>(parseJson(R"({"goodsId": 6, "name": "a"})"));
    const auto detail = std::make_shared<QOVAGoodsInfoData>(parseJson(R"({"goodsId": 5})"));
    const QOVAStyleDataSource unrelated;

    // Equality looks at the goods id only, so a different name and price still compare equal.
    EXPECT_TRUE(card->isEqual(*sameId));
    EXPECT_FALSE(card->isEqual(*otherId));
    EXPECT_TRUE(card->isEqual(*detail)) << "a detail is a card";
    EXPECT_FALSE(detail->isEqual(*card)) << "a card is not a detail";
    // A string id "5" reads to the same id as the number.
    EXPECT_TRUE(detail->isEqual(QOVAGoodsInfoData(parseJson(R"({"goodsId": "5"})"))));
    EXPECT_FALSE(card->isEqual(unrelated));

    // The paged list drops a goods item it already holds.
    QOVAStyleDataSource list;
    // The second batch holds only an id already listed, so it is dropped and the list stays at
    // two.
    list.addArrayData(QList<std::shared_ptr<QOVAGoodsData>>{card, otherId});
    list.addArrayData(QList<std::shared_ptr<QOVAGoodsData>>{sameId});
    EXPECT_EQ(list.listArray().size(), 2);
}

class TimedSale : public testsupport::MainLoopTest {};

TEST_F(TimedSale, StatusFollowsTheClock)
{
    // Worked from the whole second 1773568800: -10 gives 1773568790 and 3600 gives 1773572400.
    clock->setNow(1773568800.75);
    const TimeLimitDiscountData running(parseJson(R"({"startTimeLeft": -10, "endTimeLeft": "3600", "price": 59.5})"));
    EXPECT_EQ(running.startTime, 1773568790) << "counted from the whole second";
    EXPECT_EQ(running.endTime, 1773572400);
    EXPECT_FLOAT_EQ(running.price, 59.5f);
    EXPECT_EQ(running.status(), TimeLimitDiscountData::Running);

    const TimeLimitDiscountData later(parseJson(R"({"startTimeLeft": 60, "endTimeLeft": 3600})"));
    EXPECT_EQ(later.status(), TimeLimitDiscountData::NotStarted);
    // status() compares with the clock at call time: 1773568859.99 is still before the start
    // second 1773568860, and at exactly that second the sale is running.
    clock->setNow(1773568859.99);
    EXPECT_EQ(later.status(), TimeLimitDiscountData::NotStarted);
    clock->setNow(1773568860);
    EXPECT_EQ(later.status(), TimeLimitDiscountData::Running);

    clock->setNow(1773572399.5);
    EXPECT_EQ(running.status(), TimeLimitDiscountData::Running);
    // The end second itself counts as ended, while the start second counts as running.
    clock->setNow(1773572400);
    EXPECT_EQ(running.status(), TimeLimitDiscountData::Ended);
    EXPECT_EQ(later.status(), TimeLimitDiscountData::Ended);
}

TEST_F(TimedSale, TimesBeyondTheThirtyTwoBitRangeStopAtItsEnd)
{
    clock->setNow(2000000000);
    // 2000000000 + 2147483647 is past the 32-bit range, so the end stops at 2147483647, which is
    // still after now.
    const TimeLimitDiscountData sale(parseJson(R"({"startTimeLeft": 0, "endTimeLeft": 2147483647})"));
    EXPECT_EQ(sale.endTime, 2147483647);
    EXPECT_EQ(sale.status(), TimeLimitDiscountData::Running);
}

TEST(GoodsCategoryRank, SkirtsBeforeTrousersAndUnrankedLast)
{
    // Pairs of category id and expected rank: 2 and 3 swap places, 1 and 4 to 6 keep their own
    // number, and 0, 7 and -1 all rank 7.
    const int ranks[][2] = {{1, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 5}, {6, 6}, {0, 7}, {7, 7}, {-1, 7}};
    for (const auto& r : ranks)
        EXPECT_EQ(CommonUtils::getSortByCategoryId(r[0]), r[1]) << "category " << r[0];
}

TEST(GoodsSmallRecords, ReadTheirKeys)
{
    const QOVAGoodsInfoData detail(fixtureElement("goods_detail.json", "goodsList", "0"));
    ASSERT_TRUE(detail.qovaGoodsOwnerInfo);
    const QOVAGoodsOwnerInfo& owner = *detail.qovaGoodsOwnerInfo;
    // The id is above 2^53, so it must come through as an exact 64-bit integer.
    EXPECT_EQ(owner.userId, 9007199254740993LL);
    EXPECT_EQ(owner.userName, "大衣店");
    EXPECT_EQ(owner.fansCount, 1200);
    EXPECT_EQ(owner.goodCount, 300);
    EXPECT_EQ(owner.userType, 16);
    EXPECT_FLOAT_EQ(owner.goodPercent, 99.5f);
    EXPECT_EQ(owner.servicePoint, 5);
    EXPECT_FLOAT_EQ(owner.serviceDelta, -0.5f);
    EXPECT_TRUE(owner.brandAuth);

    ASSERT_EQ(detail.skuArray.size(), 2);
    const GoodsSKUData& sku = *detail.skuArray[0];
    EXPECT_EQ(sku.skuId, 501);
    EXPECT_EQ(sku.color, "驼色");
    EXPECT_EQ(sku.size, "M");
    EXPECT_EQ(sku.stockCount, 3);
    EXPECT_FLOAT_EQ(sku.price, 199);
    EXPECT_FLOAT_EQ(sku.originalPrice, 0) << "a variant's original price is taken as sent";
    EXPECT_EQ(detail.skuArray[1]->skuId, 502);
    EXPECT_FLOAT_EQ(detail.skuArray[1]->price, 209.5f);

    // Element 1 gives the outside-shop seller block instead of the own-shop one.
    const QOVAGoodsInfoData outside(fixtureElement("goods_detail.json", "goodsList", "1"));
    ASSERT_TRUE(outside.taobaoGoodsOwnerInfo);
    const TaobaoGoodsOwnerInfo& shop = *outside.taobaoGoodsOwnerInfo;
    EXPECT_EQ(shop.shopName, "外店");
    EXPECT_FLOAT_EQ(shop.goodPercent, 97.25f);
    EXPECT_EQ(shop.shopCollectCount, 800);
    EXPECT_FLOAT_EQ(shop.descriptionPoint, 4.8f);
    EXPECT_FLOAT_EQ(shop.servicePoint, 4.75f);
    EXPECT_FLOAT_EQ(shop.shippingPoint, 4.5f);
    EXPECT_FLOAT_EQ(shop.descriptionDelta, 0.25f);
    EXPECT_FLOAT_EQ(shop.serviceDelta, -0.125f);

    // Counts and the percent sent as strings are read as numbers, and a null badCount reads as 0.
    const GoodsStatisticsInfo counts(parseJson(
        R"({"commentCount": "10", "goodCount": 8, "middleCount": 1, "badCount": null, "goodPercent": "80.5"})"));
    EXPECT_EQ(counts.commentCount, 10);
    EXPECT_EQ(counts.goodCount, 8);
    EXPECT_EQ(counts.middleCount, 1);
    EXPECT_EQ(counts.badCount, 0);
    EXPECT_FLOAT_EQ(counts.goodPercent, 80.5f);
}

class GoodsDetail : public testsupport::MainLoopTest {};

TEST_F(GoodsDetail, ReadsTheDetailFields)
{
    // The clock is set before reading because the timed fields are fixed from the clock at that
    // moment.
    clock->setNow(1773568800.5);
    const QOVAGoodsInfoData detail(fixtureElement("goods_detail.json", "goodsList", "0"));
    EXPECT_EQ(detail.tagsArray, QStringList({"通勤", "2024"})) << "values without text are skipped";
    EXPECT_EQ(detail.skuColorsArray, QStringList({"白色", "红色", "黑色"})) << "numeric key order";
    EXPECT_EQ(detail.skuSizesArray, QStringList({"M", "L"}));
    EXPECT_TRUE(detail.preSell);
    EXPECT_FALSE(detail.isExtraDataComplete);
    EXPECT_FALSE(detail.taobaoGoodsOwnerInfo) << "own-shop goods have the own-shop seller block only";
    ASSERT_TRUE(detail.timeLimitDiscountData) << "the card's fields are read as the card reads them";

    // The main picture opens the detail pictures, its size read in whole points.
    ASSERT_EQ(detail.extraImageArray.size(), 1);
    EXPECT_EQ(detail.extraImageArray[0]->imageUrl, "http://img.example.test/goods/1001.jpg");
    // The picture's size is the detail width cut to whole points: 640.5 becomes 640, while the
    // detail itself keeps 640.5.
    EXPECT_EQ(detail.extraImageArray[0]->imageWidth(), 640.0f);
    EXPECT_EQ(detail.extraImageArray[0]->imageHeight(), 853.0f);
    EXPECT_EQ(detail.picWidth(), 640.5f);

    // Lists and paged holders are there before anything fills them.
    ASSERT_TRUE(detail.commentDataSource);
    ASSERT_TRUE(detail.taobaoCommentDataSource);
    // Two separate holders, so filling one comment list leaves the other as it was.
    EXPECT_NE(detail.commentDataSource, detail.taobaoCommentDataSource);
    // Even a detail made from nothing has its holder.
    EXPECT_TRUE(QOVAGoodsInfoData().commentDataSource);
    EXPECT_TRUE(detail.suitsArray.isEmpty());
    EXPECT_FALSE(detail.goodsStatisticsInfo);
}

TEST_F(GoodsDetail, SellerBlockFollowsTheGoodsKind)
{
    const char* owner = R"("ownerInfo": {"shopName": "S", "userId": 9})";
    // goodsType 1 gives the own-shop block, and any other kind or none gives the outside block; an
    // ownerInfo that is not an object, or none at all, gives neither.
    struct Case {
        QString json;
        bool ownShop, outsideShop;
    } const cases[] = {
        {QString(R"({"goodsType": 1, %1})").arg(owner), true, false},
        {QString(R"({"goodsType": "2", %1})").arg(owner), false, true},
        {QString(R"({%1})").arg(owner), false, true}, // no kind: outside shop
        {R"({"goodsType": 1, "ownerInfo": "x"})", false, false},
        {R"({"goodsType": 1})", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const QOVAGoodsInfoData detail(parseJson(c.json.toUtf8().constData()));
        EXPECT_EQ(bool(detail.qovaGoodsOwnerInfo), c.ownShop);
        EXPECT_EQ(bool(detail.taobaoGoodsOwnerInfo), c.outsideShop);
    }
}

TEST_F(GoodsDetail, NoMainPictureWithoutAnAddress)
{
    const QOVAGoodsInfoData detail(fixtureElement("goods_detail.json", "goodsList", "1"));
    EXPECT_TRUE(detail.extraImageArray.isEmpty());
    EXPECT_TRUE(detail.skuArray.isEmpty());

    // Width "0.5" cut to whole points is 0, so the picture falls back to 6; the missing height
    // falls back to 7.
    const QOVAGoodsInfoData small(parseJson(R"({"image": "a.jpg", "width": "0.5"})"));
    ASSERT_EQ(small.extraImageArray.size(), 1);
    EXPECT_EQ(small.extraImageArray[0]->imageWidth(), 6.0f) << "the picture's own size rule";
    EXPECT_EQ(small.extraImageArray[0]->imageHeight(), 7.0f);
}

TEST_F(GoodsDetail, SaleStartCountsFromTheMomentOfReading)
{
    // remainSeconds becomes an absolute shelvesTime at reading: 1000.5 cut to 1000, plus 100,
    // gives 1100; remainSeconds() later gives 1100 - 1000.5 = 99.5.
    clock->setNow(1000.5);
    const QOVAGoodsInfoData detail(parseJson(R"({"remainSeconds": "100"})"));
    EXPECT_EQ(detail.shelvesTime, 1100);
    EXPECT_EQ(detail.remainSeconds(), 99) << "99.5 seconds left, truncated";
    clock->setNow(1100);
    EXPECT_EQ(detail.remainSeconds(), 0);
    clock->setNow(1200.5);
    EXPECT_EQ(detail.remainSeconds(), -100) << "negative once passed";

    clock->setNow(5000);
    // A negative count puts the sale start in the past: 5000 - 60 = 4940.
    const QOVAGoodsInfoData passed(parseJson(R"({"remainSeconds": -60})"));
    EXPECT_EQ(passed.shelvesTime, 4940);
    EXPECT_EQ(passed.remainSeconds(), -60);
}

TEST_F(GoodsDetail, CachedCopyKeepsTheCardAndItsMainPictureOnly)
{
    clock->setNow(1773568800);
    const QOVAGoodsInfoData original(fixtureElement("goods_detail.json", "goodsList", "0"));
    // The clock moves between reading the original and reading the copy, so the copy's shelves
    // time shows which moment it came from.
    clock->setNow(1773570000);
    const QOVAGoodsInfoData copy(original.outputAsDictionary());

    EXPECT_EQ(copy.goodsId, original.goodsId);
    EXPECT_EQ(copy.name, original.name);
    EXPECT_EQ(copy.price, original.price);
    EXPECT_EQ(copy.originalPrice, original.originalPrice);
    EXPECT_EQ(copy.goodsType, 1);
    ASSERT_EQ(copy.extraImageArray.size(), 1);
    EXPECT_EQ(copy.extraImageArray[0]->imageUrl, original.extraImageArray[0]->imageUrl);
    EXPECT_EQ(copy.extraImageArray[0]->imageWidth(), 640.0f);
    // The variants, tags, colours, seller block, timed sale and pre-sell flag are not in the
    // written form, so the copy has them empty or false.
    EXPECT_TRUE(copy.skuArray.isEmpty());
    EXPECT_TRUE(copy.tagsArray.isEmpty());
    EXPECT_TRUE(copy.skuColorsArray.isEmpty());
    EXPECT_FALSE(copy.qovaGoodsOwnerInfo);
    EXPECT_FALSE(copy.timeLimitDiscountData);
    EXPECT_FALSE(copy.preSell);
    EXPECT_EQ(copy.shelvesTime, 1773570000) << "no seconds left in the cache: on sale from the moment of reading";
}

} // namespace
