/*
 * Drives the coupon, shake, shop-coupon, night-market and statistics calls of QOVADotNetAPIManager
 * against scripted replies and checks both the pairs each one sends and what its callback
 * receives. A table of rows, each run alone through runRows, covers the successful replies.
 * Separate tests cover service and network errors, calls made without a callback, and the
 * shop-coupon cache in the global instance with its 600-second lifetime. That cache is shared
 * process state, so the fixture empties it before every test.
 */
#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "tests/api/service_table.h"

namespace {

using Manager = QOVADotNetAPIManager;
using servicetest::Calls;
using servicetest::Row;
using servicetest::serviceFixture;

class CouponServiceTest : public servicetest::ServiceTableTest {
protected:
    void SetUp() override
    {
        ServiceTableTest::SetUp();
        // The cache lives in the shared global instance. Without this, entries from an earlier
        // test would answer later ones and break the counts of requests sent.
        QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.clear();
    }
};

TEST_F(CouponServiceTest, EveryOperationSendsItsParametersAndReadsItsReply)
{
    // Calls records how often a callback ran, whether it was on the main thread and the error it
    // got. Every callback below feeds its error into it.
    Calls calls;
    QList<std::shared_ptr<QOVACouponsData>> coupons;
    QString instructionLink, exchangeLink, shareLink;
    int number = -1;
    bool flag = false;
    std::shared_ptr<QOVACouponsData> coupon;
    std::shared_ptr<ShakeShakeData> shake;
    std::shared_ptr<ShopCouponData> shop;
    std::shared_ptr<NightmarketData> nightmarket;
    std::shared_ptr<NightmarketGroupDataSource> group;
    QList<base::ObjectPtr> items;
    QVariantMap data;
    // This serves the statistics calls, whose callback receives the raw data map. It keeps that
    // map for the checks.
    auto passThrough = [&](const QVariantMap& d, const std::optional<net::Error>& e) {
        calls(e);
        data = d;
    };

    // Each row holds a name, the call to make, the service method it must name, the pairs it must
    // send, the reply to answer with, and checks on what came back. Rows whose checks are empty
    // test only the request.
    const QList<Row> rows{
        {"coupon list",
         [&] {
             Manager::getCouponListWithType(1, 2, 20, [&](const auto& list, const QString& a, const QString& b, const auto& e) {
                 calls(e);
                 coupons = list;
                 instructionLink = a;
                 exchangeLink = b;
             });
         },
         "coupon.getList",
         {"type=1", "page=2", "pageSize=20"},
         serviceFixture("coupon.getList"),
         [&] {
             // Key order; the entry that is not an object is skipped.
             ASSERT_EQ(coupons.size(), 2);
             EXPECT_EQ(coupons.at(0)->couponId, 701);
             EXPECT_EQ(coupons.at(1)->couponId, 702);
             // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. The id only
             // matches if it is read as a 64-bit integer.
             EXPECT_EQ(coupons.at(1)->userId, 9007199254740993LL);
             EXPECT_EQ(instructionLink, "http://127.0.0.1:8080/help/coupon.html");
             EXPECT_EQ(exchangeLink, "http://127.0.0.1:8080/coupon/exchange.html");
         }},
        {"claim",
         [&] {
             Manager::getCouponWithDefinitionId(9007199254740993LL, [&](int status, const auto& e) {
                 calls(e);
                 number = status;
             });
         },
         "coupon.getCoupon",
         {"definitionId=9007199254740993"},
         serviceFixture("coupon.getCoupon"),
         [&] { EXPECT_EQ(number, QOVACouponsData::Claimed); }},
        {"shake",
         [&] {
             Manager::shakeForCouponWithBlock([&](int level, const QString& link, const auto& c, const auto& e) {
                 calls(e);
                 number = level;
                 shareLink = link;
                 coupon = c;
             });
         },
         "coupon.shake",
         {},
         serviceFixture("coupon.shake"),
         [&] {
             EXPECT_EQ(number, 3);
             EXPECT_EQ(shareLink, "http://127.0.0.1:8080/shake/share?id=88");
             ASSERT_TRUE(coupon);
             EXPECT_EQ(coupon->couponId, 880);
             EXPECT_EQ(coupon->definitionId, 4401);
         }},
        {"shake count",
         [&] {
             Manager::getShakeDataWithBlock([&](const auto& s, const auto& e) {
                 calls(e);
                 shake = s;
             });
         },
         "coupon.getShakeCount",
         {},
         serviceFixture("coupon.getShakeCount"),
         [&] {
             ASSERT_TRUE(shake);
             EXPECT_EQ(shake->count, 2);
             EXPECT_EQ(shake->userId, 515);
             // The award texts come back in the reply's order.
             EXPECT_EQ(shake->recentAwardInfo, QStringList({"小美 摇到了免单券", "乐乐 摇到了20元现金券"}));
         }},
        {"shake share done",
         [&] {
             Manager::getShakeShareDoneWithBlock([&](bool done, const auto& e) {
                 calls(e);
                 flag = done;
             });
         },
         "coupon.shareDone",
         {},
         serviceFixture("coupon.shareDone"),
         [&] { EXPECT_TRUE(flag); }},
        {"shop coupons",
         [&] {
             Manager::getCouponInfoWithUserId(9007199254740993LL, [&](const auto& s, const auto& e) {
                 calls(e);
                 shop = s;
             });
         },
         "coupon.getInfoByViewUserId",
         {"viewUserId=9007199254740993"},
         serviceFixture("coupon.getInfoByViewUserId"),
         [&] {
             ASSERT_TRUE(shop);
             // The record carries the user id that was asked for.
             EXPECT_EQ(shop->userId, 9007199254740993LL) << "the shop asked for";
             ASSERT_EQ(shop->couponListArray.size(), 2);
             EXPECT_EQ(shop->couponListArray.at(0)->definitionId, 3301);
             const QVariantMap entry =
                 QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.value("9007199254740993").toMap();
             EXPECT_EQ(entry.value("refreshTime").toLongLong(), qint64(base::now()));
             EXPECT_EQ(entry.value("couponData").value<base::ObjectPtr>(), shop);
         }},
        {"night market, first page of the first group",
         [&] {
             Manager::getNightmarketInfoWithId(12, 0, 1, 20, [&](const auto& n, const auto& g, const auto& i, const auto& e) {
                 calls(e);
                 nightmarket = n;
                 group = g;
                 items = i;
             });
         },
         "nightmarket.getInfo",
         {"nightMarketId=12", "groupIndex=0", "page=1", "pageSize=20"},
         serviceFixture("nightmarket.getInfo"),
         [&] {
             ASSERT_TRUE(nightmarket);
             EXPECT_EQ(nightmarket->subject, "周五夜市");
             EXPECT_EQ(nightmarket->groupCount, 3);
             ASSERT_TRUE(group);
             EXPECT_EQ(group->title, "连衣裙专场");
             EXPECT_EQ(group->maxPageCount, 3);
             // The goods win over the outfits; the element that is not an object is skipped.
             ASSERT_EQ(items.size(), 2);
             auto first = std::dynamic_pointer_cast<QOVAGoodsData>(items.at(0));
             ASSERT_TRUE(first);
             EXPECT_EQ(first->goodsId, 5001);
         }},
        {"click statistics",
         [&] { Manager::clickStatisticsWithType(113, 1, 9007199254740993LL, passThrough); },
         "statistics.click",
         {"type=113", "subType=1", "subTypeId=9007199254740993"},
         serviceFixture("statistics.click"),
         [&] { EXPECT_EQ(data.value("status"), QVariant(qlonglong(1))); }},
        {"share statistics",
         [&] { Manager::shareStatisticsWithShareType(12, 103, passThrough); },
         "statistics.click",
         {"type=103", "shareType=12"},
         serviceFixture("statistics.click"),
         {}},
        {"hot outfit link statistics",
         [&] { Manager::clickWithShareType(0, 112, 7001, passThrough); },
         "statistics.click",
         {"type=112", "shareType=0", "suitId=7001"},
         serviceFixture("statistics.click"),
         {}},
    };
    for (const Row& row : rows) {
        // Each row runs alone with the counter reset, so the count of one is that row's own
        // callback.
        calls.reset();
        runRows({row});
        EXPECT_EQ(calls.count, 1) << row.name;
        EXPECT_TRUE(calls.onMain) << row.name;
        EXPECT_FALSE(calls.error.has_value()) << row.name;
    }
}

// On an error every operation answers once with its empty values, reads
// nothing and changes nothing.
TEST_F(CouponServiceTest, ErrorShapes)
{
    // serviceError is the body every non-network case replies with. Its message is the
    // expired-login text checked below.
    const auto serviceError = servicetest::serviceError();
    struct Case {
        const char* name;
        std::function<void(Calls&)> send;
        // When true, the case fails at the network level instead of receiving a service error
        // body.
        bool transport;
    };
    const Case cases[] = {
        {"coupon list",
         [](Calls& calls) {
             Manager::getCouponListWithType(0, 1, 20, [&calls](const auto& list, const QString& a, const QString& b, const auto& e) {
                 calls(e);
                 EXPECT_TRUE(list.isEmpty());
                 EXPECT_TRUE(a.isNull());
                 EXPECT_TRUE(b.isNull());
             });
         },
         false},
        {"claim reports claimable",
         [](Calls& calls) {
             Manager::getCouponWithDefinitionId(1, [&calls](int status, const auto& e) {
                 calls(e);
                 // A failed claim reports Claimable, not a zero or unknown status.
                 EXPECT_EQ(status, QOVACouponsData::Claimable);
             });
         },
         false},
        {"shake reports level 100",
         [](Calls& calls) {
             Manager::shakeForCouponWithBlock([&calls](int level, const QString& link, const auto& c, const auto& e) {
                 calls(e);
                 // A failed shake reports level 100, with no link and no coupon.
                 EXPECT_EQ(level, 100);
                 EXPECT_TRUE(link.isNull());
                 EXPECT_FALSE(c);
             });
         },
         true},
        {"shake count",
         [](Calls& calls) {
             Manager::getShakeDataWithBlock([&calls](const auto& s, const auto& e) {
                 calls(e);
                 EXPECT_FALSE(s);
             });
         },
         false},
        {"share done",
         [](Calls& calls) {
             Manager::getShakeShareDoneWithBlock([&calls](bool done, const auto& e) {
                 calls(e);
                 EXPECT_FALSE(done);
             });
         },
         false},
        {"shop coupons",
         [](Calls& calls) {
             Manager::getCouponInfoWithUserId(77, [&calls](const auto& s, const auto& e) {
                 calls(e);
                 EXPECT_FALSE(s);
             });
         },
         false},
        {"night market",
         [](Calls& calls) {
             Manager::getNightmarketInfoWithId(12, 0, 1, 20, [&calls](const auto& n, const auto& g, const auto& i, const auto& e) {
                 calls(e);
                 EXPECT_FALSE(n);
                 EXPECT_FALSE(g);
                 EXPECT_TRUE(i.isEmpty());
             });
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.transport)
            transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"}));
        else
            reply(serviceError);
        Calls calls;
        c.send(calls);
        runUntilIdle();
        // Every failing call answers exactly once, and always with an error.
        EXPECT_EQ(calls.count, 1);
        ASSERT_TRUE(calls.error.has_value());
        EXPECT_EQ(calls.error->message, c.transport ? kWeakNetworkText : QString("登录已过期，请重新登录"));
    }
    // A failed shop call stores nothing, so a later call cannot be answered from a failure.
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.isEmpty()) << "a failure is not cached";
}

TEST_F(CouponServiceTest, WithoutABlockSomeSendNothing)
{
    // These four return without a request when given no callback, so the count stays at zero.
    Manager::shakeForCouponWithBlock(nullptr);
    Manager::getShakeDataWithBlock(nullptr);
    Manager::getShakeShareDoneWithBlock(nullptr);
    Manager::getCouponInfoWithUserId(5, nullptr);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0);

    // The statistics are sent without one.
    reply(serviceFixture("statistics.click"));
    // A statistics call is still sent with a null callback, and the scripted reply is consumed
    // with nobody to tell.
    Manager::clickStatisticsWithType(117, 0, 0, nullptr);
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 1);
}

TEST_F(CouponServiceTest, ShopCouponsAnswerFromTheCacheForTenMinutes)
{
    int calls = 0;
    std::shared_ptr<ShopCouponData> shop;
    auto ask = [&] {
        Manager::getCouponInfoWithUserId(88, [&](const auto& s, const auto&) {
            ++calls;
            shop = s;
        });
    };
    reply(serviceFixture("coupon.getInfoByViewUserId"));
    ask();
    runUntilIdle();
    ASSERT_EQ(calls, 1);
    const std::shared_ptr<ShopCouponData> first = shop;

    // Within 600 seconds: answered inside the call, nothing sent.
    advance(600);
    ask();
    // The cached answer arrives synchronously. The count rises before runUntilIdle is ever called.
    EXPECT_EQ(calls, 2) << "answered before the call returned";
    EXPECT_EQ(shop, first);
    EXPECT_EQ(transport->requestCount(), 1);

    // 601 seconds after it was stored: asked again.
    advance(1);
    reply(serviceFixture("coupon.getInfoByViewUserId"));
    ask();
    EXPECT_EQ(calls, 2);
    runUntilIdle();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(transport->requestCount(), 2);
    // The fresh reply replaces the cached record with a new object.
    EXPECT_NE(shop, first);

    // Another shop is not answered from this one's entry.
    reply(serviceFixture("coupon.getInfoByViewUserId"));
    // Entries are keyed by user id, so 89 misses the entry for 88 and sends a request.
    Manager::getCouponInfoWithUserId(89, [&](const auto&, const auto&) { ++calls; });
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 3);
}

TEST_F(CouponServiceTest, AShopWithoutCouponsIsNeverCached)
{
    for (int i = 0; i < 2; ++i) {
        // A shop with an empty couponList still yields a record, but never enters the cache. Both
        // rounds send a request.
        reply(R"({"result":0,"data":{"validCount":0,"couponList":{}}})");
        std::shared_ptr<ShopCouponData> shop;
        Manager::getCouponInfoWithUserId(88, [&](const auto& s, const auto&) { shop = s; });
        runUntilIdle();
        ASSERT_TRUE(shop);
        EXPECT_TRUE(shop->couponListArray.isEmpty());
    }
    EXPECT_EQ(transport->requestCount(), 2);
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.isEmpty());

    // An entry that does not hold a record is asked for again, not trusted.
    QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.insert(
        "88", QVariantMap{{"couponData", "text"}, {"refreshTime", qlonglong(base::now())}});
    reply(serviceFixture("coupon.getInfoByViewUserId"));
    Manager::getCouponInfoWithUserId(88, [](const auto&, const auto&) {});
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 3);
}

TEST_F(CouponServiceTest, NightMarketPagesCarryTheSaleAndTheGroupOnlyWhereDue)
{
    struct Case {
        int groupIndex, page;
        QByteArray body;
        bool nightmarket, group;
        bool outfits;
        int items;
    };
    const QByteArray outfitsOnly =
        R"({"result":0,"data":{"group":{"title":"t","goodsList":{},"suitList":{"0":{"suitId":1},"1":{"suitId":2}}}}})";
    // The sale record comes only with group 0's first page, and the group record only with a first
    // page, even from an empty data object. A later page gives just the items.
    const Case cases[] = {
        {2, 1, serviceFixture("nightmarket.getInfo"), false, true, false, 2},
        {0, 2, serviceFixture("nightmarket.getInfo"), false, false, false, 2},
        {1, 1, outfitsOnly, false, true, true, 2},
        {0, 1, R"({"result":0,"data":{}})", true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.groupIndex << "/" << c.page);
        reply(c.body);
        std::shared_ptr<NightmarketData> nightmarket;
        std::shared_ptr<NightmarketGroupDataSource> group;
        QList<base::ObjectPtr> items;
        Manager::getNightmarketInfoWithId(12, c.groupIndex, c.page, 20, [&](const auto& n, const auto& g, const auto& i, const auto&) {
            nightmarket = n;
            group = g;
            items = i;
        });
        runUntilIdle();
        EXPECT_EQ(bool(nightmarket), c.nightmarket);
        EXPECT_EQ(bool(group), c.group);
        ASSERT_EQ(items.size(), c.items);
        for (const auto& item : items)
            EXPECT_EQ(bool(std::dynamic_pointer_cast<QOVASuitData>(item)), c.outfits);
    }
}

TEST_F(CouponServiceTest, AShakeWithoutACouponStillGivesACouponRecord)
{
    // Level 0 comes without a coupon object, yet the callback still gets a record whose couponId
    // is 0.
    reply(R"({"result":0,"data":{"level":0}})");
    std::shared_ptr<QOVACouponsData> coupon;
    Manager::shakeForCouponWithBlock([&](int, const QString&, const auto& c, const auto&) { coupon = c; });
    runUntilIdle();
    ASSERT_TRUE(coupon);
    EXPECT_EQ(coupon->couponId, 0);
    // The claim time is stamped with base::now() when the reply is read, not taken from the reply.
    EXPECT_EQ(coupon->captureDestinationTime, int(base::now())) << "claim starts when read";
}

} // namespace
