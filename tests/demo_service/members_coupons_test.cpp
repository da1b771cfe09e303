// The members' methods and the coupons of the demo shop, answered from its
// database: what a write keeps and the read that shows it (also after the
// store is opened again), the refusals, the people every list names, the
// coupon counts that must agree, the held coupons at checkout, and the small
// pages the links name.

#include "tools/demo_service/data_generator.h"
#include "tools/demo_service/shop.h"
#include "tools/demo_service/shop_json.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVATalentData.h"
#include "core/QOVAUserData.h"
#include "tests/support/demo_shop.h"
#include "tests/support/qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>

namespace {

constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China
const QString kBase = QStringLiteral("http://127.0.0.1:9/");

// Each test gets its own temporary folder and a shop opened on it with a clock that reads `now`.
// SetUp registers two anonymous accounts, `me` and `other`, and signs in the demo account. Every
// session is kept by user id, so `call` can send the right one for whichever account it speaks as.
class MembersCouponsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shop's store lives in this folder, so every test starts from freshly generated data
        // and leaves nothing behind. A failed ASSERT here only leaves SetUp.
        ASSERT_TRUE(folder.isValid());
        open();
        // The loop writes through the pointers, so one registration body fills both `me` and
        // `other` in that order.
        for (qint64* user : {&me, &other}) {
            // User id 0 sends the registration without any account. `isAutoRegister` 1 yields an
            // account that `user.checkNonPassword` later reports as having no password.
            const QJsonObject account =
                shop->answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}, 0))->value("data").toObject();
            *user = account["userId"].toInteger();
            sessions.insert(*user, account["session"].toString());
        }
        // The demo account signs in with its password here. Its session is stored under
        // `kDemoAccountId`, so calls made as that id are accepted.
        const QJsonObject demo =
            shop->answer("user.login", testsupport::demoFields("user.login", {{"userEmailOrNickname", "lu@example.test"}, {"userPassword", "secret1"}}))
                ->value("data")
                .toObject();
        sessions.insert(demo::kDemoAccountId, demo["session"].toString());
    }

    // The shop on the test's folder, opened (again).
    void open()
    {
        // Assigning the new shop destroys the previous one before `open` runs on the same folder.
        // Tests that call `open()` without `shop.reset()` rely on this.
        shop = std::make_unique<demo::Shop>();
        demo::Shop::Options options;
        options.dataFolder = folder.path();
        options.seed = 7;
        // The clock captures `this` and reads `now` on every call. A test moves time by changing
        // `now`, and the running shop sees the new value without being reopened.
        options.now = [this] { return now; };
        QString error;
        // An ASSERT failure here only returns from `open`, and the caller carries on.
        ASSERT_TRUE(shop->open(options, &error)) << error.toStdString();
        shop->setBaseUrl(kBase);
    }

    // A `userId` of -1 stands for `me`. The session is looked up in `sessions`, so an id never
    // stored sends an empty session.
    QJsonObject call(const QString& method, const QVariantMap& own = {}, qint64 userId = -1)
    {
        if (userId == -1)
            userId = me;
        const std::optional<QJsonObject> reply = shop->answer(method, testsupport::demoFields(method, own, userId, sessions.value(userId)));
        // A method the shop does not model records a failure and yields an empty object. Its
        // result then reads as the default that `data` and `refusal` choose.
        EXPECT_TRUE(reply.has_value()) << method.toStdString() << " is not modelled";
        return reply.value_or(QJsonObject());
    }
    QVariantMap data(const QString& method, const QVariantMap& own = {}, qint64 userId = -1)
    {
        const QJsonObject reply = call(method, own, userId);
        // The default -1 makes a reply without a `result` count as a failure rather than as 0,
        // which means success.
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(reply).toJson().toStdString();
        return reply["data"].toObject().toVariantMap();
    }
    QString refusal(const QString& method, const QVariantMap& own = {}, qint64 userId = -1)
    {
        const QJsonObject reply = call(method, own, userId);
        // Here the default is 0, so a reply without a `result` is flagged as an unexpected
        // success.
        EXPECT_NE(reply["result"].toInt(0), 0) << method.toStdString() << " succeeded";
        return reply["msg"].toObject()["message"].toString();
    }
    // Lists arrive as maps keyed "0", "1", and so on. Reading stops at the first missing index, so
    // a list with a gap ends early, and an empty map gives an empty list.
    template <typename Record>
    static QList<std::shared_ptr<Record>> listOf(const QVariantMap& list)
    {
        QList<std::shared_ptr<Record>> out;
        for (int i = 0; list.contains(QString::number(i)); ++i)
            out.append(std::make_shared<Record>(list.value(QString::number(i)).toMap()));
        return out;
    }
    // Judging by the tests below, type 0 lists unused coupons, 1 those taken by orders, and 2
    // those that have run out. A page size of 100 keeps a whole list on one page.
    QList<std::shared_ptr<QOVACouponsData>> myCoupons(int type, qint64 userId = -1)
    {
        return listOf<QOVACouponsData>(data("coupon.getList", {{"type", type}, {"page", 1}, {"pageSize", 100}}, userId)["list"].toMap());
    }
    // The fields of an address's query, as the service reads them.
    static demo::Fields fields(const QUrl& address)
    {
        // Items are decoded fully and kept in their order, with repeated names kept, matching what
        // `answerPage` receives for a GET.
        demo::Fields out;
        for (const auto& [name, value] : QUrlQuery(address).queryItems(QUrl::FullyDecoded))
            out.fields.append({name, value});
        return out;
    }
    int events(const QString& method)
    {
        // This counts rows in the events table for one method name, with no limit on time or user.
        return shop->store().value(QStringLiteral("SELECT COUNT(*) FROM events WHERE method = ?"), {method}).toInt();
    }
    // A shop with claimable coupons and goods on sale, and its best coupon's
    // definition id.
    std::pair<qint64, qint64> shopWithCoupon()
    {
        // The query keeps only shops that have on-shelf, non-presale goods with a size in stock,
        // then takes the coupon with the largest `off`; ties go to the smaller shop id. The
        // definition id is built as shop id × 100 + position, so shop 12 at position 3 gives 1203.
        // {0, 0} means no such shop exists.
        QSqlQuery row = shop->store().run(QStringLiteral(
            "SELECT c.shop_id, c.shop_id * 100 + c.position FROM shop_coupons c WHERE c.shop_id IN "
            "(SELECT g.shop_id FROM goods g JOIN skus s ON s.goods_id = g.id WHERE g.on_shelf = 1 AND g.presale = 0 AND s.stock > 0) "
            "ORDER BY c.off DESC, c.shop_id LIMIT 1"));
        return row.next() ? std::pair{row.value(0).toLongLong(), row.value(1).toLongLong()} : std::pair<qint64, qint64>{0, 0};
    }

    // The first goods of the shop on sale with a size in stock, that size's
    // stock set to `stock`: {goods id, size id}, {0, 0} where there is none.
    std::pair<qint64, qint64> stockedGoods(qint64 shopId, int stock)
    {
        // Picking by the smallest goods id makes the choice repeatable on the same store.
        QSqlQuery row = shop->store().run(QStringLiteral("SELECT g.id, s.id FROM goods g JOIN skus s ON s.goods_id = g.id WHERE g.shop_id = ? "
                                                         "AND g.on_shelf = 1 AND g.presale = 0 AND s.stock > 0 ORDER BY g.id LIMIT 1"),
                                          {shopId});
        if (!row.next())
            return {0, 0};
        const qint64 goodsId = row.value(0).toLongLong(), skuId = row.value(1).toLongLong();
        // The chosen size's stock is overwritten inside a store write whose lambda reports whether
        // the update ran. This lets later orders buy many units, such as 40 per order, without
        // running out.
        shop->store().write([&] { return shop->store().run(QStringLiteral("UPDATE skus SET stock = ? WHERE id = ?"), {stock, skuId}).isActive(); });
        return {goodsId, skuId};
    }

    // The temporary folder owns the shop's files and removes them when the fixture ends.
    QTemporaryDir folder;
    std::unique_ptr<demo::Shop> shop;
    qint64 me = 0, other = 0;
    // Maps account ids to their current session. Tests replace an entry whenever a sign-in or a
    // password change hands out a new session.
    QHash<qint64, QString> sessions;
    // Every test starts at `kStart`. Moving `now` forward is how coupons run out, orders lapse and
    // rate limits expire.
    qint64 now = kStart;
};

TEST_F(MembersCouponsTest, EachWriteIsShownByItsReadAlsoAfterTheStoreOpensAgain)
{
    // The bindings are copied into plain constants, which the case lambdas below capture by
    // reference.
    const auto [foundShop, foundDefinition] = shopWithCoupon();
    const qint64 shopId = foundShop, definitionId = foundDefinition;
    ASSERT_GT(definitionId, 0);
    // The smallest suit id and the smallest on-shelf goods id serve as fixed targets for the likes
    // and shares below.
    const qint64 suitId = shop->store().value(QStringLiteral("SELECT MIN(id) FROM suits")).toLongLong();
    const qint64 goodsId = shop->store().value(QStringLiteral("SELECT MIN(id) FROM goods WHERE on_shelf = 1")).toLongLong();
    struct Case {
        const char* name;
        std::function<void()> write;
        std::function<void()> read; // checks what the write left
    };
    const Case cases[] = {
        {"favourite tags: no empty text, no repeat, in order",
         [&] {
             // A first set of tags is stored. The second set below then replaces it, so the
             // expected list holds no copy of the first.
             data("user.setFavoriteTags", {{"tags[]", "通勤"}});
             QVariantMap own;
             // The fields are built by hand because a QVariantMap cannot hold the repeated key
             // "tags[]". The blank and all-space entries are dropped, and the repeated tag keeps
             // only one place.
             demo::Fields fields = testsupport::demoFields("user.setFavoriteTags", {}, me, sessions.value(me));
             for (const char* tag : {"约会", "", "  ", "通勤", "度假"})
                 fields.fields.append({QStringLiteral("tags[]"), QString::fromUtf8(tag)});
             // The success flag sits inside `data`, as `result` 1, not at the reply's top level.
             EXPECT_EQ(shop->answer("user.setFavoriteTags", fields)->value("data").toObject()["result"].toInt(), 1);
         },
         [&] {
             EXPECT_EQ(data("user.getFavoriteTags")["list"].toMap(),
                       (QVariantMap{{"0", "约会"}, {"1", "通勤"}, {"2", "度假"}}));
         }},
        {"a fan removed",
         [&] {
             // `other` follows `me`, then `me` removes `other` as a fan. Both sides' counts must
             // fall back to 0.
             data("social.follow", {{"targetUserId", me}}, other);
             data("social.removeFans", {{"targetUserId", other}});
         },
         [&] {
             EXPECT_FALSE(data("social.getFansList").contains(QString::number(other)));
             EXPECT_EQ(QOVAUserData(data("user.getUserInfo")).fansCount, 0);
             EXPECT_EQ(QOVAUserData(data("user.getUserInfo", {{"fuserId", other}})).followCount, 0);
         }},
        {"a talent application waits for review",
         [&] { EXPECT_EQ(data("talent.apply")["status"].toInt(), 1); },
         [&] { EXPECT_EQ(data("talent.getApplyStatus")["status"].toInt(), 1); }},
        {"a claimed shop coupon",
         [&] { EXPECT_EQ(data("coupon.getCoupon", {{"definitionId", definitionId}})["status"].toInt(), 2); },
         [&] {
             const auto coupons = myCoupons(0);
             ASSERT_EQ(coupons.size(), 1);
             EXPECT_EQ(coupons[0]->definitionId, definitionId);
             // A claimed coupon's `userId` holds the id of the shop that issued it, not the
             // holder's.
             EXPECT_EQ(coupons[0]->userId, shopId);
             EXPECT_LE(coupons[0]->startTime, now);
             EXPECT_GT(coupons[0]->endTime, now);
             const QVariantMap offered = data("coupon.getInfoByViewUserId", {{"viewUserId", shopId}});
             EXPECT_EQ(offered["validCount"].toInt(), 1);
             // On the shop's page only the claimed definition shows status 2; every other offer
             // there shows 1.
             for (const auto& coupon : listOf<QOVACouponsData>(offered["couponList"].toMap()))
                 EXPECT_EQ(coupon->status, coupon->definitionId == definitionId ? 2 : 1);
             EXPECT_EQ(data("user.getUserInfo")["couponCount"].toInt(), 1);
         }},
        {"the anonymous account's likes move into the account signed in",
         [&] {
             // `other` likes a goods item and the suit, and `me` already likes the same suit. The
             // merge then reports 0 merged suits because the duplicate adds nothing new.
             data("goods.collect", {{"goodsId", goodsId}}, other);
             data("suit.collectSuit", {{"suitId", suitId}}, other);
             data("suit.collectSuit", {{"suitId", suitId}});
             EXPECT_EQ(data("user.dataMergeIn", {{"fromUserId", other}, {"fromUserSession", sessions.value(other)}})["mergedSuitCount"].toInt(), 0);
         },
         [&] {
             EXPECT_EQ(data("goods.getCollectList")["goodsList"].toMap().size(), 1);
             EXPECT_EQ(QOVAUserData(data("user.getUserInfo")).collentSuitCount, 1);
             // After the merge the anonymous account keeps no likes. Its goods like moved, and its
             // suit like was not doubled, so the suit count stays 1.
             EXPECT_EQ(shop->store().value(QStringLiteral("SELECT COUNT(*) FROM likes WHERE user_id = ?"), {other}).toInt(), 0);
             EXPECT_EQ(call("user.getUserInfo", {}, other)["result"].toInt(), demo::json::kSessionExpired) << "its session ended";
         }},
        {"the logging methods keep one event each",
         [&] {
             // Each logging method is called once here. The read expects exactly one event row per
             // method and the device token stored for `me`.
             data("statistics.click", {{"type", 113}, {"subType", 1}, {"subTypeId", 3}});
             data("advertisement.click", {{"advertisementId", 91}, {"type", 2}});
             data("user.setDevice", {{"device", "token-1"}});
             data("user.share", {{"type", 5}, {"Share_Platform", "1"}});
             data("suit.share", {{"suitId", suitId}, {"content", "好看"}});
         },
         [&] {
             for (const char* method : {"statistics.click", "advertisement.click", "user.setDevice", "user.share", "suit.share"})
                 EXPECT_EQ(events(QString::fromLatin1(method)), 1) << method;
             EXPECT_EQ(shop->store().value(QStringLiteral("SELECT token FROM devices WHERE user_id = ?"), {me}).toString(), "token-1");
             // Sharing again answers status 3 under the key "1". On reopening, the events table
             // still holds one `user.share` row, so the repeated share logs no second event.
             EXPECT_EQ(data("user.share", {{"type", 5}, {"Share_Platform", "1"}})["1"].toMap()["status"].toInt(), 3)
                 << "the same share again";
         }},
    };
    // All cases share one store and run in order, so each read sees every earlier write. The
    // coupon case counts on no earlier case claiming a coupon.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        c.read();
    }
    // Kept: the same reads on the store opened again.
    shop.reset();
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("reopened: ") + c.name);
        if (std::string(c.name).starts_with("the anonymous"))
            continue; // its read checks the ended session, which needs no second look
        // The logging read is not run again, because it would share a second time. Instead the
        // event count proves the first read's repeated share left no row.
        if (std::string(c.name).starts_with("the logging")) {
            EXPECT_EQ(events("user.share"), 1);
            continue;
        }
        c.read();
    }
}

TEST_F(MembersCouponsTest, RefusalsSayWhyAndChangeNothing)
{
    struct Case {
        const char* method;
        QVariantMap own;
        QString said;
    };
    // The 21 tag keys run from "tags[00]" to "tags[20]". The two-digit padding keeps the map's
    // sorted key order equal to numeric order, so "tags[02]" comes before "tags[10]".
    QVariantMap manyTags;
    for (int i = 0; i < 21; ++i)
        manyTags.insert(QStringLiteral("tags[%1]").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("标签%1").arg(i));
    // Definition 0 and an unknown id get the same refusal. Merging with a wrong session, and
    // merging an account into itself, are refused alike.
    const Case cases[] = {
        {"coupon.getCoupon", {{"definitionId", 987654321}}, "优惠券不存在"},
        {"coupon.getCoupon", {{"definitionId", 0}}, "优惠券不存在"},
        {"coupon.getList", {{"type", 5}}, "没有这种优惠券"},
        {"user.dataMergeIn", {{"fromUserId", other}, {"fromUserSession", "s-wrong"}}, "匿名账号不存在或已合并"},
        {"user.dataMergeIn", {{"fromUserId", me}, {"fromUserSession", sessions.value(me)}}, "匿名账号不存在或已合并"},
        {"social.removeFans", {{"targetUserId", 99999999}}, "用户不存在"},
        {"user.setFavoriteTags", manyTags, "最多选择20个标签"},
        {"user.sendPasswordToEmail", {{"userEmail", "nobody@example.test"}}, "该邮箱还没有注册"},
        {"suit.share", {{"suitId", 99999999}}, "搭配不存在"},
        {"user.setDevice", {}, "缺少设备标识"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(refusal(c.method, c.own), c.said);
    }
    // Nothing from the refusals stuck: no coupon claimed, no tags stored. `other` still has
    // exactly one session, so the failed merge did not end it.
    EXPECT_EQ(myCoupons(0).size(), 0);
    EXPECT_EQ(data("user.getFavoriteTags")["list"].toMap().size(), 0);
    EXPECT_EQ(shop->store().value(QStringLiteral("SELECT COUNT(*) FROM sessions WHERE user_id = ?"), {other}).toInt(), 1);

    // The nickname check says what the profile change would refuse.
    const QString taken = QOVAUserData(data("user.getUserInfo", {}, other)).userNickname;
    EXPECT_EQ(data("user.checkNickname", {{"userNickname", taken}})["result"].toInt(), 1);
    EXPECT_EQ(data("user.checkNickname", {{"userNickname", "从没用过的名字"}})["result"].toInt(), 0);
    // `me` registered without a password, so the flag is 1. The demo account signed in with one,
    // so it is 0.
    EXPECT_EQ(data("user.checkNonPassword")["isNonPassword"].toInt(), 1) << "an anonymous account";
    EXPECT_EQ(data("user.checkNonPassword", {}, demo::kDemoAccountId)["isNonPassword"].toInt(), 0);
}

TEST_F(MembersCouponsTest, TheCheckoutOffersTheCouponsOneHoldsAndAnOrderUsesThem)
{
    const auto [foundShop, foundDefinition] = shopWithCoupon();
    const qint64 shopId = foundShop, definitionId = foundDefinition;
    ASSERT_GT(shopId, 0);
    // Stock is set to 500 so the larger count worked out below always fits.
    const auto [stockedId, stockedSku] = stockedGoods(shopId, 500);
    const qint64 goodsId = stockedId, skuId = stockedSku;
    ASSERT_GT(skuId, 0);
    data("coupon.getCoupon", {{"definitionId", definitionId}});
    const auto held = myCoupons(0);
    ASSERT_EQ(held.size(), 1);
    const qint64 couponId = held[0]->couponId;
    const double off = held[0]->favorablePrice;

    const auto lines = [&](int count) {
        return QVariantMap{{"goodsId", QString::number(goodsId)}, {"skuId", skuId}, {"count", count}};
    };
    // One unit priced with the platform coupon field set to 1 gives the unit price. The value 1 is
    // also what `without` uses below to leave the shop's coupon out.
    const QOVAOrderData one(data("order.preview", {{"goods[0]", lines(1)}, {"platformCouponId", 1}}));
    const double unit = one.orderGroupArray.value(0)->orderGoodsArray.value(0)->price;
    ASSERT_GT(unit, 0);
    // The count is raised so the subtotal clears the coupon's threshold. For example, a threshold
    // of 199 and a unit price of 60 give ceil(3.32) + 1 = 5 units, a subtotal of 300.
    const int count = int(std::ceil(held[0]->reachPrice / unit)) + 1;
    const QString shopKey = QStringLiteral("shopCoupons[%1]").arg(shopId);
    QVariantMap withCoupon{{"goods[0]", lines(count)}, {"platformCouponId", 1}, {shopKey, couponId}};
    QVariantMap without = withCoupon;
    without.insert(shopKey, 1);
    const QOVAOrderData offered(data("order.preview", withCoupon));
    // This is the shop-coupon block of the first order group. The held coupon must be listed as
    // available and already selected.
    const auto& shopCoupons = offered.orderGroupArray.value(0)->shopCoupon;
    ASSERT_TRUE(shopCoupons);
    bool listed = false;
    for (const auto& coupon : shopCoupons->couponArray)
        listed |= coupon->couponId == couponId && coupon->isAvailable;
    EXPECT_TRUE(listed) << "the held coupon is offered for its shop's goods";
    // `selectedCouponData` is a weak pointer, locked here to reach the chosen coupon.
    EXPECT_EQ(shopCoupons->selectedCouponData.lock()->couponId, couponId);
    // Pricing the same lines without the shop coupon costs exactly the coupon's discount more,
    // within a cent.
    EXPECT_NEAR(QOVAOrderData(data("order.preview", without)).price - offered.price, off, 0.01);

    // Paid with it: used by the order, no longer offered, counted nowhere as unused.
    QVariantMap pay = withCoupon;
    pay.insert("address", QVariantMap{{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33}, {"cityId", 3301},
                                      {"countyId", 330106}, {"address", "文三路 90 号"}, {"zipCode", "310012"}});
    pay.insert("paymentType", 8);
    // `order.pay` creates the order and returns its id. The order stays unpaid, which is why it
    // lapses further down.
    const QString orderId = data("order.pay", pay)["orderId"].toString();
    ASSERT_FALSE(orderId.isEmpty());
    // The coupon moves from the unused list to the used list, named by this order, and the user's
    // coupon count drops to 0.
    const auto used = myCoupons(1);
    ASSERT_EQ(used.size(), 1);
    EXPECT_EQ(used[0]->orderId, orderId);
    EXPECT_EQ(myCoupons(0).size(), 0);
    EXPECT_EQ(data("user.getUserInfo")["couponCount"].toInt(), 0);
    // A fresh preview offering the same coupon is refused, because the coupon is bound to the
    // first order.
    EXPECT_EQ(refusal("order.preview", withCoupon), QStringLiteral("所选优惠券不能用于这个订单")) << "not offered to a second order";
    // Previewed by its own order id, the order keeps the coupon and prices exactly as the first
    // offer did.
    EXPECT_EQ(data("order.preview", {{"orderId", orderId}, {shopKey, couponId}})["price"].toDouble(), offered.price)
        << "still the order's own";

    // The order lapses unpaid: the coupon is the buyer's again.
    now += 25 * 3600;
    shop->runClock();
    EXPECT_EQ(myCoupons(1).size(), 0);
    EXPECT_EQ(myCoupons(0).size(), 1);
}

TEST_F(MembersCouponsTest, CouponCountsAgreeAndLieAroundTheShopsDay)
{
    const qint64 demoUser = demo::kDemoAccountId;
    // The demo account comes with at least three unused coupons. The profile count must equal the
    // length of that list.
    const auto unused = myCoupons(0, demoUser);
    EXPECT_GE(unused.size(), 3) << "the demo account holds coupons from the start";
    EXPECT_EQ(data("user.getUserInfo", {}, demoUser)["couponCount"].toInt(), unused.size());
    const qint64 someShop = shop->store().value(QStringLiteral("SELECT MIN(shop_id) FROM shop_coupons")).toLongLong();
    // The demo account's `validCount` on the page of the shop with the smallest id must equal its
    // whole unused list.
    const QVariantMap offered = data("coupon.getInfoByViewUserId", {{"viewUserId", someShop}}, demoUser);
    EXPECT_EQ(offered["validCount"].toInt(), unused.size());
    EXPECT_FALSE(offered["couponList"].toMap().isEmpty()) << QJsonDocument::fromVariant(offered).toJson().toStdString();
    // Each unused coupon has started, has not ended, and ends within 60 days. That bound is what
    // makes the 40-day jump below useful.
    for (const auto& coupon : unused) {
        EXPECT_LE(coupon->startTime, now);
        EXPECT_GE(coupon->endTime, now);
        EXPECT_LT(coupon->endTime, now + 60 * 86400);
    }
    // Every coupon on the run-out list has an end time before `now`.
    for (const auto& coupon : myCoupons(2, demoUser))
        EXPECT_LT(coupon->endTime, now);
    // Each used coupon's order opens for the demo account and returns the same order id.
    for (const auto& coupon : myCoupons(1, demoUser))
        EXPECT_EQ(data("order.getInfo", {{"orderId", coupon->orderId}}, demoUser)["orderId"].toString(), coupon->orderId)
            << "a used coupon names an order of the account";
    // Weeks later the same coupons have run out: the counts still agree.
    now += 40 * 86400;
    // The demo account signs in again, with user id 0 so no session is sent. The new session
    // replaces the stored one for the calls that follow.
    sessions.insert(demoUser, data("user.login", {{"userEmailOrNickname", "lu@example.test"}, {"userPassword", "secret1"}}, 0)["session"].toString());
    EXPECT_EQ(myCoupons(0, demoUser).size(), 0);
    EXPECT_EQ(data("user.getUserInfo", {}, demoUser)["couponCount"].toInt(), 0);
    const QVariantMap list = data("coupon.getList", {{"type", 0}}, demoUser);
    const QString instructions = list["instructionLink"].toString();
    EXPECT_TRUE(instructions.startsWith(kBase));
    // The instructions link must point at the shop's own base and at a path `promotionPage`
    // accepts.
    EXPECT_TRUE(demo::promotionPage(QUrl(instructions).path()).has_value()) << instructions.toStdString();
    const QUrl exchange(list["exchangeCouponLink"].toString());
    EXPECT_TRUE(exchange.toString().startsWith(kBase));
    QByteArray body, type;
    int status = 0;
    // The exchange link's token travels in its query, so `fields` turns that query into the form
    // the GET reads.
    EXPECT_TRUE(shop->answerPage("GET", exchange.path(), fields(exchange), &body, &type, &status));
    EXPECT_EQ(status, 200) << "the user's exchange page";
}

// The exchange page a user's coupon list names knows that user by its token;
// what each code does there. The code field and the page's other answers
// are tried on the app's own screens (tests/road/web).
TEST_F(MembersCouponsTest, ACodeIsExchangedOnTheUsersOwnPageOnceAndOnlyWhileItRuns)
{
    // Each account's exchange link comes from its coupon list. The same account always gets the
    // same link, and a different account gets a different one.
    auto pageOf = [&](qint64 userId) { return QUrl(data("coupon.getList", {{"type", 0}}, userId)["exchangeCouponLink"].toString()); };
    const QUrl mine = pageOf(me);
    EXPECT_EQ(pageOf(me), mine) << "the same page every time";
    EXPECT_NE(pageOf(other), mine);
    const QString token = QUrlQuery(mine).queryItemValue("token");
    ASSERT_GE(token.size(), 32);

    // Posts one code with a page token and checks the status. The page body is returned so callers
    // can look for text in it.
    const auto exchange = [&](const QString& pageToken, const QString& code, int expectedStatus) {
        QByteArray body, type;
        int status = 0;
        demo::Fields form;
        form.fields = {{"token", pageToken}, {"code", code}};
        EXPECT_TRUE(shop->answerPage("POST", "/web/coupon/exchange", form, &body, &type, &status));
        EXPECT_EQ(status, expectedStatus) << QString::fromUtf8(body).toStdString();
        return QString::fromUtf8(body);
    };
    // This counts coupons held by every account, so the check after the refusals catches a coupon
    // given to anyone.
    const auto held = [&] { return shop->store().value("SELECT COUNT(*) FROM user_coupons").toInt(); };
    const int before = held();
    // An empty token and an unknown token are both refused with 403. An expired code gets 410 and
    // a blank code 400, all on a valid page.
    const struct {
        const char* what;
        QString token, code;
        int status;
    } refused[] = {
        {"no page", "", "QOVA20", 403},
        {"a guessed page", QString(32, u'0'), "QOVA20", 403},
        {"an expired code", token, "OLD10", 410},
        {"no code", token, "  ", 400},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        exchange(c.token, c.code, c.status);
    }
    EXPECT_EQ(held(), before) << "nothing given";

    // A code typed in small letters with spaces is the same code; once an account.
    EXPECT_TRUE(exchange(token, " qova 20 ", 200).contains(QStringLiteral("满199减20")));
    exchange(token, "QOVA20", 409);
    const auto unused = myCoupons(0);
    ASSERT_EQ(unused.size(), 1);
    // The exchanged coupon needs a subtotal of 199 and takes 20 off.
    EXPECT_EQ(unused[0]->reachPrice, 199);
    EXPECT_EQ(unused[0]->favorablePrice, 20);
    // The shop's page has it claimed; another account exchanges the code too.
    const QVariantMap offers = data("coupon.getInfoByViewUserId", {{"viewUserId", unused[0]->userId}});
    int claimed = 0;
    for (const QVariant& offer : offers["couponList"].toMap())
        claimed += offer.toMap()["status"].toInt() == 2;
    EXPECT_EQ(claimed, 1);
    // Codes are counted per account: `other` exchanges the same code successfully.
    exchange(QUrlQuery(pageOf(other)).queryItemValue("token"), "QOVA20", 200);
    // Claimed on the shop's page first: the code does not give it twice.
    const qint64 forty = shop->store().value("SELECT definition_id FROM coupon_codes WHERE code = 'QOVA40'").toLongLong();
    ASSERT_GT(forty, 0);
    EXPECT_EQ(data("coupon.getCoupon", {{"definitionId", forty}})["status"].toInt(), 2);
    exchange(token, "QOVA40", 409);
    // `me` now holds two unused coupons: one from QOVA20 and one claimed for QOVA40's definition.
    EXPECT_EQ(myCoupons(0).size(), 2);
}

// Codes cannot be found by trying them: a few wrong codes a minute an
// account, then every code waits out the minute, a right one too; another
// account is not held up. The page's address ends with the account's
// sessions (a changed password, signing out of the last one) and a new one
// opens it.
TEST_F(MembersCouponsTest, WrongCodesWaitOutTheMinuteAndThePageEndsWithTheSessions)
{
    // Reads just the `token` item from an account's exchange link.
    const auto pageOf = [&](qint64 userId) {
        return QUrlQuery(QUrl(data("coupon.getList", {{"type", 0}}, userId)["exchangeCouponLink"].toString())).queryItemValue("token");
    };
    const auto exchange = [&](const QString& token, const QString& code) {
        QByteArray body, type;
        int status = 0;
        demo::Fields form;
        form.fields = {{"token", token}, {"code", code}};
        EXPECT_TRUE(shop->answerPage("POST", "/web/coupon/exchange", form, &body, &type, &status));
        return std::pair{status, QString::fromUtf8(body)};
    };
    // A page counts as open only while a GET with its token answers 200.
    const auto opens = [&](const QString& token) {
        QByteArray body, type;
        int status = 0;
        demo::Fields query;
        query.fields = {{"token", token}};
        EXPECT_TRUE(shop->answerPage("GET", "/web/coupon/exchange", query, &body, &type, &status));
        return status == 200;
    };
    const QString mine = pageOf(me);
    // Five unknown codes plus one expired code are sent. The expired code is not counted, so the
    // count stands at 5 wrong.
    for (const char* guess : {"AAAAAA", "AAAAAB", "AAAAAC", "OLD10", "AAAAAD", "AAAAAE"})
        exchange(mine, QString::fromLatin1(guess)); // an expired code is no wrong one
    // This sixth wrong code within the minute is answered 429, with the wait message on the page.
    const auto [status, page] = exchange(mine, "AAAAAF");
    EXPECT_EQ(status, 429);
    EXPECT_TRUE(page.contains(QStringLiteral("兑换码输错次数太多，请60秒后再试"))) << page.toStdString();
    // After 59 seconds a right code still gets 429, and the coupon list shows nothing was
    // exchanged.
    now += 59;
    EXPECT_EQ(exchange(mine, "QOVA20").first, 429) << "the right code waits too";
    EXPECT_TRUE(myCoupons(0).isEmpty()) << "nothing exchanged";
    // `other` is not held back: its wrong code gets the plain 404 and its right code succeeds.
    EXPECT_EQ(exchange(pageOf(other), "AAAAAA").first, 404) << "another account tries its own codes";
    EXPECT_EQ(exchange(pageOf(other), "QOVA20").first, 200);
    // At 60 seconds after the first wrong code the limit has passed, and `me`'s right code
    // succeeds.
    now += 1;
    EXPECT_EQ(exchange(mine, "QOVA20").first, 200) << "the minute is out";
    EXPECT_EQ(myCoupons(0).size(), 1);
    // The limit is kept with the shop's data.
    for (int i = 0; i < 5; ++i)
        exchange(mine, QStringLiteral("BBBBB%1").arg(i));
    // `open()` replaces the shop on the same folder, so the count must have been written to the
    // store to survive.
    open();
    EXPECT_EQ(exchange(mine, "QOVA40").first, 429);

    // A changed password ends the page with the other sessions.
    ASSERT_TRUE(opens(pageOf(demo::kDemoAccountId)));
    const QString demoPage = pageOf(demo::kDemoAccountId);
    // A password change returns a new session, which replaces the demo account's entry. The old
    // page token then neither opens nor accepts codes.
    sessions.insert(demo::kDemoAccountId,
                    data("user.changeUserPassword", {{"oldUserPassword", "secret1"}, {"newUserPassword", "secret2"}}, demo::kDemoAccountId)["session"]
                        .toString());
    EXPECT_FALSE(opens(demoPage));
    EXPECT_EQ(exchange(demoPage, "QOVA20").first, 403);
    // Asking for the link again yields a different token, and that page opens.
    const QString renewed = pageOf(demo::kDemoAccountId);
    EXPECT_NE(renewed, demoPage);
    EXPECT_TRUE(opens(renewed));
    // Signed out of one of two sessions the page stays; out of the last, it ends.
    const QString otherPage = pageOf(other);
    // The current session is set aside. A second sign-in adds another session, and only that one
    // is then signed out.
    const QString first = sessions.value(demo::kDemoAccountId);
    sessions.insert(demo::kDemoAccountId,
                    data("user.login", {{"userEmailOrNickname", "lu@example.test"}, {"userPassword", "secret2"}}, 0)["session"].toString());
    data("user.logout", {}, demo::kDemoAccountId);
    EXPECT_TRUE(opens(renewed)) << "still signed in with the first session";
    // The first session is put back and signed out too. With no sessions left, the renewed page
    // closes, while `other`'s page stays open.
    sessions.insert(demo::kDemoAccountId, first);
    data("user.logout", {}, demo::kDemoAccountId);
    EXPECT_FALSE(opens(renewed));
    EXPECT_TRUE(opens(otherPage)) << "another account's page";
}

// Wrong codes from many addresses count together for the whole shop: past
// ten a second over the minute every code of a client that guessed waits, a
// right one too, however it spreads its guesses over accounts and
// addresses; a client that sent no wrong code has its code checked.
TEST_F(MembersCouponsTest, TheWholeShopsWrongCodesHoldBackOnlyThoseGuessing)
{
    // The token comes from `exchangePageAddress` rather than the coupon list, and the last
    // argument names the client the request comes from.
    const auto exchange = [&](qint64 userId, const QString& code, const QString& client) {
        QByteArray body, type;
        int status = 0;
        demo::Fields form;
        form.fields = {{"token", QUrlQuery(QUrl(demo::exchangePageAddress(*shop, userId))).queryItemValue("token")}, {"code", code}};
        EXPECT_TRUE(shop->answerPage("POST", "/web/coupon/exchange", form, &body, &type, &status, client));
        return std::pair{status, QString::fromUtf8(body)};
    };
    // Registers another anonymous account and returns its id. Its session is not stored, since the
    // exchange page needs only the token.
    const auto fresh = [&] {
        return shop->answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}, 0))
            ->value("data")
            .toObject()["userId"]
            .toInteger();
    };
    const auto guessAddress = [](int address) { return QStringLiteral("198.51.100.%1").arg(address); };
    // Ten addresses, each up to its own limit through twelve accounts.
    int wrong = 0;
    // Ten clients each send 60 wrong codes through 12 new accounts, five per account, all without
    // moving the clock. That makes 600 wrong codes in one minute, and each one must still get a
    // plain 404.
    for (int address = 0; address < 10; ++address)
        for (int account = 0; account < 12; ++account) {
            const qint64 userId = fresh();
            for (int guess = 0; guess < 5; ++guess)
                wrong += exchange(userId, QStringLiteral("ZZ%1%2%3").arg(address).arg(account).arg(guess), guessAddress(address)).first == 404;
        }
    EXPECT_EQ(wrong, 600);

    // Past the shop's limit a client that guessed (its address, or its
    // account from another address) is told the same for every code, its
    // first code on a new account too.
    const qint64 guesser = fresh();
    // A new client's first wrong code is still checked, and that code makes this client and
    // `guesser` count as guessing.
    EXPECT_EQ(exchange(guesser, "ZZNEW1", "198.51.100.77").first, 404) << "a new address's first code is checked";
    // A guessing client is held back through a new account on its client, its account on a new
    // client, or both. Every code gets 429 with the crowding message: a right one, a wrong one,
    // and an expired one.
    const struct {
        const char* what;
        qint64 userId;
        QString client;
    } guessing[] = {
        {"a new account on a guessing address", fresh(), QStringLiteral("198.51.100.77")},
        {"a guessing account on a new address", guesser, QStringLiteral("198.51.100.78")},
        {"the same account and address", guesser, QStringLiteral("198.51.100.77")},
    };
    for (const auto& g : guessing) {
        SCOPED_TRACE(g.what);
        for (const char* code : {"QOVA20", "ZZWRONG", "OLD10"}) {
            const auto [status, page] = exchange(g.userId, QString::fromLatin1(code), g.client);
            EXPECT_EQ(status, 429) << code;
            EXPECT_TRUE(page.contains(QStringLiteral("兑换的人太多了，请60秒后再试"))) << page.toStdString();
        }
    }
    const auto coupons = [&](qint64 userId) {
        return shop->store().value("SELECT COUNT(*) FROM user_coupons WHERE user_id = ?", {userId}).toInt();
    };
    EXPECT_EQ(coupons(guesser), 0);

    // A new account on a quiet address: its right code is taken at once.
    const qint64 latecomer = fresh();
    EXPECT_EQ(exchange(latecomer, "QOVA20", "203.0.113.9").first, 200);
    EXPECT_EQ(coupons(latecomer), 1);
    EXPECT_EQ(exchange(latecomer, "QOVA40", "203.0.113.9").first, 200) << "a right code counts against none";
    // After 60 seconds the guessing client's right code goes through.
    now += 60;
    EXPECT_EQ(exchange(guesser, "QOVA20", "198.51.100.77").first, 200) << "the minute is out";
}

// A coupon given once a person stays one an account holds, whatever brings
// two together or frees one: a merge of two accounts whose orders each took
// it, an order lapsing, priced again without it, paid and refunded. Those
// paid orders took stay with them, and no second usable one comes back.
TEST_F(MembersCouponsTest, ACouponGivenOnceAPersonStaysOneAnAccountHoldsWhateverMergesOrFreesIt)
{
    const auto [foundShop, foundDefinition] = shopWithCoupon();
    const qint64 shopId = foundShop, definitionId = foundDefinition;
    ASSERT_GT(definitionId, 0);
    const auto [stockedId, stockedSku] = stockedGoods(shopId, 5000);
    const qint64 goodsId = stockedId, skuId = stockedSku;
    ASSERT_GT(skuId, 0);
    const QString shopKey = QStringLiteral("shopCoupons[%1]").arg(shopId);
    // Registers an anonymous account and stores its session, so `data` and the merge can speak as
    // it.
    const auto fresh = [&] {
        const QJsonObject account =
            shop->answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}, 0))->value("data").toObject();
        sessions.insert(account["userId"].toInteger(), account["session"].toString());
        return account["userId"].toInteger();
    };
    // The user's coupons of the definition: unused (not run out), taken by
    // an unpaid order, taken by an order paid for (refunded or not).
    struct Held {
        int unused = 0, unpaid = 0, paid = 0;
    };
    // Counts only this definition's coupons. Used coupons are split by `isPaid`; a refunded order
    // stays under paid.
    const auto held = [&](qint64 userId) {
        Held out;
        for (const auto& coupon : myCoupons(0, userId))
            out.unused += coupon->definitionId == definitionId;
        for (const auto& coupon : myCoupons(1, userId))
            if (coupon->definitionId == definitionId)
                ++(coupon->isPaid ? out.paid : out.unpaid);
        return out;
    };
    // Returns the first unused coupon of the definition, or 0 when there is none.
    const auto unusedCoupon = [&](qint64 userId) {
        for (const auto& coupon : myCoupons(0, userId))
            if (coupon->definitionId == definitionId)
                return coupon->couponId;
        return qint64(0);
    };
    const QVariantMap address{{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33}, {"cityId", 3301},
                              {"countyId", 330106}, {"address", "文三路 90 号"}, {"zipCode", "310012"}};
    // Each order buys 40 units, enough to clear the coupon's threshold. Stock was set to 5000 so
    // the many orders below never run out.
    const QVariantMap line{{"goodsId", QString::number(goodsId)}, {"skuId", skuId}, {"count", 40}};
    // A new order taking the user's coupon of the definition.
    const auto order = [&](qint64 userId) {
        const qint64 couponId = unusedCoupon(userId);
        EXPECT_GT(couponId, 0);
        return data("order.pay", {{"goods[0]", line}, {"platformCouponId", 1}, {shopKey, couponId}, {"address", address}, {"paymentType", 8}},
                    userId)["orderId"]
            .toString();
    };
    // Reads the stored order price as an integer, the same unit as `off` below.
    const auto price = [&](const QString& orderId) {
        return shop->store().value(QStringLiteral("SELECT price FROM orders WHERE id = ?"), {orderId}).toLongLong();
    };
    const auto paid = [&](const QString& orderId) {
        // Marks the order paid at its own stored price inside a store write. The ASSERT fails the
        // step if the mark is refused.
        ASSERT_TRUE(shop->store().write([&] { return shop->markPaid(orderId, price(orderId)); })) << orderId.toStdString();
    };
    const auto refund = [&](const QString& orderId) {
        demo::Fields form;
        // The refund page needs the order's stored `refund_token` together with its id.
        form.fields = {{"orderId", orderId}, {"token", shop->store().value(QStringLiteral("SELECT refund_token FROM orders WHERE id = ?"), {orderId}).toString()}};
        QByteArray body, type;
        int status = 0;
        ASSERT_TRUE(shop->answerPage("POST", QStringLiteral("/web/refund"), form, &body, &type, &status));
        ASSERT_EQ(status, 200) << QString::fromUtf8(body).toStdString();
    };

    // This names what happened before the steps run: both orders unpaid, both paid, only `into`'s
    // own order paid, or the two accounts' rows moved together directly in the store.
    enum class Before { BothUnpaid, BothPaid, OwnPaid, MergedBefore };
    qint64 into = 0, from = 0, off = 0;
    QString own, anonymous, later; // the account's order, the anonymous one's, one placed after the merge
    qint64 anonymousPrice = 0;
    // The anonymous account `from` is merged into `into`, speaking as `into` with `from`'s stored
    // session.
    const auto merge = [&] { data("user.dataMergeIn", {{"fromUserId", from}, {"fromUserSession", sessions.value(from)}}, into); };
    const auto lapse = [&] {
        now += 25 * 3600;
        shop->runClock();
    };
    // Claiming the definition again answers status 2, yet the steps expect no extra unused coupon
    // afterwards.
    const auto claimAgain = [&] { EXPECT_EQ(data("coupon.getCoupon", {{"definitionId", definitionId}}, into)["status"].toInt(), 2); };
    const struct Step {
        const char* what;
        std::function<void()> act;
        // After each step `into` must hold exactly these counts, and `from` must hold no coupons
        // at all.
        Held expected; // the account's, after the step
    } bothUnpaid[] = {
        {"the merge: the anonymous order is priced without its coupon",
         [&] {
             merge();
             EXPECT_EQ(price(anonymous), anonymousPrice + off);
         },
         {0, 1, 0}},
        {"both orders lapse", lapse, {1, 0, 0}},
        {"claimed again", claimAgain, {1, 0, 0}},
        {"a new order takes it; another cannot",
         [&] {
             // The coupon id is read before ordering, so the preview below offers the very coupon
             // the new order took.
             const qint64 couponId = unusedCoupon(into);
             later = order(into);
             EXPECT_EQ(refusal("order.preview", {{"goods[0]", line}, {"platformCouponId", 1}, {shopKey, couponId}}, into),
                       QStringLiteral("所选优惠券不能用于这个订单"));
         },
         {0, 1, 0}},
        {"the order priced again without it",
         [&] { data("order.pay", {{"orderId", later}, {"platformCouponId", 1}, {shopKey, 1}, {"paymentType", 8}}, into); }, {1, 0, 0}},
        {"priced again with it and paid",
         [&] {
             data("order.pay", {{"orderId", later}, {"platformCouponId", 1}, {shopKey, unusedCoupon(into)}, {"paymentType", 8}}, into);
             paid(later);
         },
         {0, 0, 1}},
        {"the paid order refunded", [&] { refund(later); }, {0, 0, 1}},
        {"a day later", lapse, {0, 0, 1}},
    },
      bothPaid[] = {
          {"the merge: both paid orders keep theirs", merge, {0, 0, 2}},
          {"one refunded", [&] { refund(own); }, {0, 0, 2}},
          {"claimed again", claimAgain, {0, 0, 2}},
          {"a day later", lapse, {0, 0, 2}},
      },
      ownPaid[] = {
          {"the merge: the paid order keeps its coupon, the unpaid one is priced without",
           [&] {
               merge();
               EXPECT_EQ(price(anonymous), anonymousPrice + off);
           },
           {0, 0, 1}},
          {"the unpaid order lapses", lapse, {0, 0, 1}},
          {"claimed again", claimAgain, {0, 0, 1}},
      },
      // Data merged by a shop that kept both: the lapse gives one back.
      mergedBefore[] = {
          {"merged keeping both",
           [&] {
               // This moves `from`'s orders and coupons to `into` straight in the store, without
               // the merge, leaving `into` with two unpaid coupons of one definition.
               for (const char* table : {"orders", "user_coupons"})
                   shop->store().run(QStringLiteral("UPDATE %1 SET user_id = ? WHERE user_id = ?").arg(QLatin1String(table)), {into, from});
           },
           {0, 2, 0}},
          {"both orders lapse", lapse, {1, 0, 0}},
          {"a new order takes it", [&] { later = order(into); }, {0, 1, 0}},
          {"that order lapses", lapse, {1, 0, 0}},
      };
    const struct {
        const char* name;
        Before before;
        std::span<const Step> steps;
    } cases[] = {
        {"both coupons on unpaid orders", Before::BothUnpaid, bothUnpaid},
        {"both on paid orders", Before::BothPaid, bothPaid},
        {"the account's paid, the anonymous one's unpaid", Before::OwnPaid, ownPaid},
        {"both on unpaid orders, merged before", Before::MergedBefore, mergedBefore},
    };
    // Each case starts from two new accounts that both claim the coupon and order with it. The
    // steps then run against `into`.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        into = fresh();
        from = fresh();
        for (const qint64 userId : {into, from})
            data("coupon.getCoupon", {{"definitionId", definitionId}}, userId);
        const auto coupons = myCoupons(0, into);
        ASSERT_FALSE(coupons.isEmpty());
        // `off` is the discount in hundredths, in the same unit as the stored price. For example,
        // a discount of 20 gives 2000.
        off = qint64(std::llround(coupons[0]->favorablePrice * 100));
        ASSERT_GT(off, 0);
        own = order(into);
        anonymous = order(from);
        ASSERT_FALSE(own.isEmpty());
        ASSERT_FALSE(anonymous.isEmpty());
        if (c.before == Before::BothPaid || c.before == Before::OwnPaid)
            paid(own);
        if (c.before == Before::BothPaid)
            paid(anonymous);
        // The anonymous order's price is read after any payment, as the base that the merge steps
        // compare against.
        anonymousPrice = price(anonymous);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.act();
            const Held seen = held(into);
            EXPECT_EQ(seen.unused, step.expected.unused);
            EXPECT_EQ(seen.unpaid, step.expected.unpaid);
            EXPECT_EQ(seen.paid, step.expected.paid);
            EXPECT_EQ(shop->store().value(QStringLiteral("SELECT COUNT(*) FROM user_coupons WHERE user_id = ?"), {from}).toInt(), 0)
                << "the anonymous account holds none";
        }
    }
}

// A shop made before the codes: its notice hands out a code and opens the
// user's exchange page, where the code works.
TEST_F(MembersCouponsTest, AShopMadeBeforeTheCodesHandsOutACodeInItsNotice)
{
    // Listing the notices first makes the shop create them, so the update below has notice rows to
    // change.
    data("notify.getList", {{"page", 1}, {"pageSize", 20}}); // the notices made
    demo::Store& store = shop->store();
    // This drops the code tables and the exchange-page table, rewrites the exchange notice's text,
    // and sets the schema version to 11. The store then looks like one made before the codes.
    ASSERT_TRUE(store.write([&] {
        store.run("DROP TABLE coupon_codes");
        store.run("DROP TABLE code_exchanges");
        store.run("DROP TABLE exchange_pages");
        store.run("UPDATE notices SET content = '积分可以兑换优惠券啦' WHERE ref = 'exchange'");
        store.run("UPDATE schema_version SET version = 11");
        return true;
    }));
    // Reopening the older store must bring back a notice whose content names QOVA20 and whose link
    // opens the exchange page. The last such notice in the list wins.
    open();
    QUrl page;
    for (const QVariant& notice : data("notify.getList", {{"page", 1}, {"pageSize", 20}}))
        if (notice.toMap()["content"].toString().contains("QOVA20"))
            page = QUrl(notice.toMap()["param"].toMap()["link"].toString());
    ASSERT_EQ(page.path(), "/web/coupon/exchange") << "the notice that hands out QOVA20 opens the exchange page";
    QByteArray body, type;
    int status = 0;
    demo::Fields form;
    form.fields = {{"token", QUrlQuery(page).queryItemValue("token")}, {"code", "QOVA20"}};
    // This is counted before the exchange, since the store may already hold a coupon from another
    // notice.
    const auto held = myCoupons(0).size(); // the sale notice's coupon among them
    EXPECT_TRUE(shop->answerPage("POST", page.path(), form, &body, &type, &status));
    EXPECT_EQ(status, 200) << QString::fromUtf8(body).toStdString();
    EXPECT_EQ(myCoupons(0).size(), held + 1);
}

TEST_F(MembersCouponsTest, EveryPersonTheListsNameOpensAsThatPerson)
{
    const QVariantMap page{{"page", 1}, {"pageSize", 10}};
    QList<std::pair<qint64, QString>> named; // id, name as listed
    // The new-user list is keyed by user id, so its key supplies the id. The other lists carry the
    // id inside each record.
    const auto add = [&](const QVariantMap& keyed, bool keyIsId) {
        for (auto it = keyed.begin(); it != keyed.end(); ++it) {
            const QOVATalentData card = keyIsId ? QOVATalentData(it.value().toMap(), it.key().toLongLong()) : QOVATalentData(it.value().toMap());
            named.append({card.userId, card.userNickname});
        }
    };
    add(data("talent.getNewUserList", page), true);
    add(data("talent.getTopUserList", page)["list"].toMap(), false);
    add(data("talent.getWeekTopUserList", page)["list"].toMap(), false);
    add(data("talent.getDailyRecommendList", page), false);
    add(data("talent.getStyleList", QVariantMap{{"style", 1}, {"page", 1}, {"pageSize", 10}}), false);
    // At least 20 people must be named across the five lists.
    ASSERT_GE(named.size(), 20);
    // Each of these ids that exists in the users table is checked too, with its stored name.
    for (const qint64 clash : {203, 204, 212})
        if (shop->store().value(QStringLiteral("SELECT COUNT(*) FROM users WHERE id = ?"), {clash}).toInt() == 1)
            named.append({clash, shop->store().value(QStringLiteral("SELECT name FROM users WHERE id = ?"), {clash}).toString()});
    // Opening each named id must return that same id with the nickname the list showed.
    for (const auto& [id, name] : named) {
        SCOPED_TRACE(id);
        const QOVAUserData person(data("user.getUserInfo", {{"fuserId", id}}));
        EXPECT_EQ(person.userId, id);
        EXPECT_EQ(person.userNickname, name) << "one person for each id";
    }
    const QVariantMap ranking = data("talent.getTopUserList", page);
    // `me` is no talent, so its own rank is 0. The first ranked user has kind 2 in the users
    // table.
    EXPECT_EQ(ranking["yourRank"].toInt(), 0) << "not a talent";
    const qint64 talent = listOf<QOVATalentData>(ranking["list"].toMap()).value(0)->userId;
    // A talent sees their own place.
    EXPECT_EQ(shop->store().value(QStringLiteral("SELECT kind FROM users WHERE id = ?"), {talent}).toInt(), 2);
    EXPECT_EQ(data("talent.getApplyStatus", {}, demo::kDemoAccountId)["status"].toInt(), 0);
}

TEST_F(MembersCouponsTest, AShopsRatingIsTheSameOnItsGoodsAndOnItsOwnPage)
{
    // One on-shelf goods item per shop: the one with the smallest id.
    QSqlQuery rows = shop->store().run(QStringLiteral("SELECT shop_id, MIN(id) FROM goods WHERE on_shelf = 1 GROUP BY shop_id"));
    QList<std::pair<qint64, qint64>> shops;
    while (rows.next())
        shops.append({rows.value(0).toLongLong(), rows.value(1).toLongLong()});
    ASSERT_FALSE(shops.isEmpty());
    int unrated = 0;
    for (const auto& [shopId, goodsId] : shops) {
        SCOPED_TRACE(shopId);
        const QVariantMap owner = data("goods.getInfo", {{"goodsId", goodsId}})["ownerInfo"].toMap();
        const QVariantMap page = data("user.getUserInfo", {{"fuserId", shopId}})["ownerInfo"].toMap();
        // A shop counts as rated on its goods when `servicePoint` is at least 1, and on its own
        // page when `goodPercent` is above 0. Both views must agree, and at least one shop must be
        // unrated.
        const bool ratedOnGoods = owner["servicePoint"].toInt() >= 1;
        const bool ratedOnPage = page["goodPercent"].toDouble() > 0;
        EXPECT_EQ(ratedOnGoods, ratedOnPage);
        unrated += ratedOnPage ? 0 : 1;
    }
    EXPECT_GE(unrated, 1) << "the shop without a rating is among them";
}

TEST_F(MembersCouponsTest, TheStartUpAndTheLinksComeFromTheShop)
{
    const qint64 goodsId = shop->store().value(QStringLiteral("SELECT MIN(g.id) FROM goods g JOIN skus s ON s.goods_id = g.id "
                                                              "WHERE g.on_shelf = 1 AND g.presale = 0 AND s.stock > 0")).toLongLong();
    const qint64 skuId = shop->store().value(QStringLiteral("SELECT MIN(id) FROM skus WHERE goods_id = ? AND stock > 0"), {goodsId}).toLongLong();
    // One unit added to the cart must show up as `cartCount` 1 at start-up. The device token sent
    // with the start-up is stored for `me`.
    data("cart.add", {{"goods[0]", QVariantMap{{"goodsId", QString::number(goodsId)}, {"skuId", skuId}, {"count", 1}}}});
    const QVariantMap init = data("user.init", {{"clientVersion", "6.9"}, {"device", "token-2"}});
    EXPECT_EQ(init["cartCount"].toInt(), 1);
    EXPECT_TRUE(init["imageBaseURL"].toString().startsWith(kBase));
    EXPECT_EQ(shop->store().value(QStringLiteral("SELECT token FROM devices WHERE user_id = ?"), {me}).toString(), "token-2");
    // The themes published since the last start.
    const auto publish = [&](qint64 id, qint64 when) {
        shop->store().write([&] {
            return shop->store()
                .run(QStringLiteral("INSERT INTO themes (id, kind, owner_id, subject, brief, content, category, tag, season, year, show_type, "
                                    "location, published) VALUES (?, 1, 0, 's', '', '', '', '', '', '', '', '', ?)"),
                     {id, when})
                .isActive();
        });
    };
    // The last week's themes as the theme list shows them.
    int lastWeek = 0;
    // Only the first 50 listed themes are counted, keeping those published within the last 7 days.
    for (const QVariant& item : data("media.getList", {{"page", 1}, {"pageSize", 50}})["list"].toMap())
        lastWeek += item.toMap()["publishTime"].toLongLong() > now - 7 * 86400;
    // Two start-ups in a row: the second finds nothing new since the first.
    data("user.init");
    EXPECT_EQ(data("user.init")["unreadThemeCount"].toInt(), 0) << "nothing new since";
    now += 60;
    // One theme is published now and one dated 30 days back. After the next start-up only the new
    // one is unread, because the old one is dated before the last start.
    publish(990001, now);
    publish(990002, now - 30 * 86400);
    now += 60;
    EXPECT_EQ(data("user.init")["unreadThemeCount"].toInt(), 1);
    // `other` has never started, so it is shown the last week's themes plus the new one. The
    // 30-day-old theme falls outside that week.
    EXPECT_EQ(data("user.init", {}, other)["unreadThemeCount"].toInt(), lastWeek + 1) << "another's first start: the last week's";

    const QVariantMap links = data("user.getLinks", {{"page", 1}, {"pageSize", 20}});
    // Every recommended app fits on one page of 20, and each link must lead to a page
    // `promotionPage` accepts.
    EXPECT_EQ(links.size(), demo::kRecommendedApps);
    for (const QVariant& link : links) {
        const QString address = link.toMap()["linkUrl"].toString();
        EXPECT_TRUE(demo::promotionPage(QUrl(address).path()).has_value()) << address.toStdString();
    }
    // Page 2 with size 8 returns everything after the first 8. That holds only while the total is
    // more than 8 and at most 16.
    EXPECT_EQ(data("user.getLinks", {{"page", 2}, {"pageSize", 8}}).size(), demo::kRecommendedApps - 8);

    // These paths must be accepted by `promotionPage`, and the four in the next list must be
    // refused.
    for (const char* path : {"/web/sale/1212", "/web/help", "/help/coupon.html", "/coupon/exchange.html"})
        EXPECT_TRUE(demo::promotionPage(QString::fromLatin1(path)).has_value()) << path;
    for (const char* path : {"/web/sale/", "/web/sale/x", "/apps/99", "/help/other.html"})
        EXPECT_FALSE(demo::promotionPage(QString::fromLatin1(path)).has_value()) << path;

    // A shop owner's link is their own page, served by the shop.
    const qint64 keeper = shop->store().value(QStringLiteral("SELECT MIN(shop_id) FROM goods")).toLongLong();
    EXPECT_EQ(data("business.amIShopKeeper")["result"].toInt(), 0);
    const QString page = QStringLiteral("/web/shop/%1").arg(keeper);
    QByteArray body, type;
    int status = 0;
    ASSERT_TRUE(shop->answerPage("GET", page, demo::Fields(), &body, &type, &status));
    EXPECT_EQ(status, 200);
    // A page for an id that is not a shop is not served: `answerPage` returns false.
    EXPECT_FALSE(shop->answerPage("GET", QStringLiteral("/web/shop/%1").arg(me), demo::Fields(), &body, &type, &status));
}

} // namespace
