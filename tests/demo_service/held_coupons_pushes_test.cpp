// The demo service over HTTP, as the app meets it: a coupon won by shaking
// is kept among the winner's coupons and offered (and first chosen) at
// checkout; the push notices the shop makes about an order reach only the
// devices of the account that placed it, each of them, however many pushes
// other accounts are sent.

#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAOrderData.h"
#include "platform/net/http_client.h"
#include "tests/support/demo_service.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"
#include "tools/demo_service/data_generator.h"
#include "tools/demo_service/shop.h"

#include <QJsonDocument>
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct Account {
    QString userId, session;
};

class HeldCouponsAndPushesTest : public testsupport::MainLoopTest {
protected:
    // The service with the demo clock moving a paid order on at every request.
    void SetUp() override
    {
        MainLoopTest::SetUp();
        QOVA_START_DEMO_SERVICE(service, {testsupport::recordedRepliesFolder(), testsupport::demoRepliesFolder()},
                                {QStringLiteral("--clock-minutes"), QStringLiteral("0")});
        client = std::make_unique<net::HttpClient>(QUrl(service.baseUrl()));
        client->addAcceptableContentType("text/html");
        client->addAcceptableContentType("text/plain");
    }

    QVariant send(const net::HttpRequest& request)
    {
        QVariant answer;
        client->start(request, [&](const QVariant& json, const std::optional<net::Error>& error) {
            EXPECT_FALSE(error.has_value()) << (error ? error->message.toStdString() : "");
            answer = json;
        });
        runUntilIdle();
        return answer;
    }
    QVariantMap call(const Account& who, const QString& method, QVariantMap parameters = {})
    {
        parameters.insert("method", method);
        parameters.insert("version", "6.9");
        parameters.insert("deviceType", 1);
        if (!who.userId.isEmpty()) {
            parameters.insert("userId", who.userId);
            parameters.insert("session", who.session);
        }
        return send(client->requestWithMethod("POST", "api.php", parameters)).toMap();
    }
    QVariantMap data(const Account& who, const QString& method, const QVariantMap& parameters = {})
    {
        const QVariantMap reply = call(who, method, parameters);
        EXPECT_EQ(reply["result"].toInt(), 0) << method.toStdString() << ": " << QJsonDocument::fromVariant(reply).toJson().toStdString();
        return reply["data"].toMap();
    }
    Account newAccount()
    {
        const QVariantMap account = data({}, "user.register", {{"isAutoRegister", 1}});
        return {account["userId"].toString(), account["session"].toString()};
    }
    // A line of one piece of goods in stock (of the shop, when named)
    // costing less than `below` yuan.
    QVariantMap lineInStock(const Account& who, double below = 1e9, qint64 shopId = 0)
    {
        for (int page = 1; page < 10; ++page) {
            QList<std::shared_ptr<QOVAGoodsData>> listed = QOVADailyGoodsData(data(who, "goods.getDailyGoods", {{"page", page}})).dailyArray;
            if (shopId != 0) {
                listed.clear();
                for (const QVariant& goods : data(who, "goods.getListByUserId", {{"viewUserId", shopId}, {"page", page}})["goodsList"].toMap())
                    listed << std::make_shared<QOVAGoodsData>(goods.toMap());
            }
            for (const auto& goods : listed) {
                if (goods->isSoldOut || used.contains(goods->goodsId))
                    continue;
                const QOVAGoodsInfoData detail(data(who, "goods.getInfo", {{"goodsId", goods->goodsId}}));
                if (detail.price >= below)
                    continue;
                for (const auto& sku : detail.skuArray) {
                    if (sku->stockCount > 0) {
                        used.insert(goods->goodsId);
                        return {{"goodsId", QString::number(goods->goodsId)}, {"skuId", sku->skuId}, {"count", 1}};
                    }
                }
            }
        }
        ADD_FAILURE() << "no goods in stock";
        return {};
    }
    static QVariantMap address()
    {
        return {{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33}, {"cityId", 3301},
                {"countyId", 330106}, {"address", "文三路 90 号"}, {"zipCode", "310012"}};
    }
    // A new order of one line, paid at the sandbox; its id.
    QString paidOrder(const Account& who)
    {
        const QVariantMap placed =
            data(who, "order.pay", {{"goods", QVariantMap{{"0", lineInStock(who)}}}, {"address", address()}, {"paymentType", 8}});
        send(client->requestWithMethod("POST", "sandbox/complete", {{"payment", placed["sandboxPaymentId"]}, {"outcome", "success"}}));
        EXPECT_TRUE(data(who, "order.getPayResult", {{"orderId", placed["orderId"]}})["payResult"].toBool());
        return placed["orderId"].toString();
    }
    // The order links of the pushes handed to a poll naming the device
    // (none: a poll naming no device).
    QStringList pushesFor(const QString& device)
    {
        QVariantMap query;
        if (!device.isEmpty())
            query.insert("device", device);
        QStringList links;
        for (const QVariant& push : send(client->requestWithMethod("GET", "push", query)).toList())
            links << push.toMap()["acme1"].toString();
        return links;
    }
    // A message to the party (a shop, the assistant), whose answer the shop
    // tells the sender's devices by a chat push.
    void chat(const Account& who, qint64 party, const QString& text)
    {
        data(who, "chat.send", {{"viewUserId", party}, {"goodsId", 0}, {"orderId", "0"}, {"suitId", 0}, {"suitUserId", 0}, {"comment", text}});
    }
    static QString chatLink(qint64 party) { return QStringLiteral("qova://dialog?viewUserId=%1").arg(party); }
    QList<std::shared_ptr<QOVACouponsData>> myCoupons(const Account& who, int type)
    {
        QList<std::shared_ptr<QOVACouponsData>> out;
        const QVariantMap list = data(who, "coupon.getList", {{"type", type}, {"page", 1}, {"pageSize", 50}})["list"].toMap();
        for (const QVariant& coupon : list)
            out << std::make_shared<QOVACouponsData>(coupon.toMap());
        return out;
    }

    testsupport::DemoService service;
    std::unique_ptr<net::HttpClient> client;
    QSet<qint64> used;
};

TEST_F(HeldCouponsAndPushesTest, AShakePrizeIsKeptListedCountedAndChosenFirstAtCheckout)
{
    const Account me = newAccount();
    struct Draw {
        int level;
        int off, reach; // yuan; 0 off: no coupon
    };
    const Draw draws[] = {{3, 20, 199}, {0, 0, 0}, {1, 10, 0}, {5, 0, 0}};
    QList<qint64> won;
    qint64 smallPrize = 0, prizeShop = 0;
    for (const Draw& draw : draws) {
        SCOPED_TRACE("level " + std::to_string(draw.level));
        const QVariantMap shaken = data(me, "coupon.shake");
        EXPECT_EQ(shaken["level"].toInt(), draw.level);
        const QOVACouponsData coupon(shaken["coupon"].toMap());
        if (draw.off == 0) {
            EXPECT_EQ(coupon.couponId, 0);
            continue;
        }
        EXPECT_EQ(coupon.favorablePrice, draw.off);
        EXPECT_EQ(coupon.reachPrice, draw.reach);
        ASSERT_NE(coupon.couponId, 0);
        won << coupon.couponId;
        smallPrize = coupon.couponId;
        prizeShop = coupon.userId;
        // The shop the coupon names opens.
        EXPECT_EQ(data(me, "user.getUserInfo", {{"fuserId", coupon.userId}})["userId"].toLongLong(), coupon.userId);
    }
    EXPECT_EQ(data(me, "coupon.getShakeCount")["count"].toInt(), 0);

    QList<qint64> listed;
    for (const auto& coupon : myCoupons(me, 0))
        listed << coupon->couponId;
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, won) << "my coupons list both prizes";
    EXPECT_EQ(data(me, "user.getUserInfo")["couponCount"].toInt(), won.size());
    const QStringList recent = data(me, "coupon.getShakeCount")["recentAwardInfo"].toMap().value("0").toString().split(' ');
    EXPECT_EQ(recent.value(0), data(me, "user.getUserInfo")["username"].toString()) << "the latest prize is named first";

    // A first checkout of the shop's goods under the other coupons' spend
    // takes the smaller prize.
    ASSERT_GT(prizeShop, 0);
    const QVariantMap line = lineInStock(me, 150, prizeShop);
    const QOVAOrderData preview(data(me, "order.preview", {{"goods[0]", line}, {"platformCouponId", 0}}));
    ASSERT_EQ(preview.orderGroupArray.size(), 1);
    ASSERT_TRUE(preview.orderGroupArray[0]->shopCoupon);
    const auto chosen = preview.orderGroupArray[0]->shopCoupon->selectedCouponData.lock();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->couponId, smallPrize);
    const QVariantMap paid = data(me, "order.pay",
                                  {{"goods", QVariantMap{{"0", line}}}, {"address", address()}, {"paymentType", 8}, {"platformCouponId", 1},
                                   {QStringLiteral("shopCoupons[%1]").arg(prizeShop), smallPrize}});
    EXPECT_NEAR(paid["price"].toDouble(), preview.price, 0.01);
    const auto usedCoupons = myCoupons(me, 1);
    ASSERT_EQ(usedCoupons.size(), 1);
    EXPECT_EQ(usedCoupons[0]->couponId, smallPrize);
    EXPECT_EQ(usedCoupons[0]->orderId, paid["orderId"].toString());
}

TEST_F(HeldCouponsAndPushesTest, AnOrdersPushReachesOnlyTheDevicesOfItsBuyer)
{
    const Account buyer = newAccount(), other = newAccount();
    data(buyer, "user.setDevice", {{"device", "a1a1"}});
    data(other, "user.setDevice", {{"device", "b2b2"}});

    const QString first = paidOrder(buyer);
    const QString link = QStringLiteral("qova://orderview?orderId=");
    EXPECT_EQ(pushesFor("b2b2"), QStringList()) << "another account's device";
    EXPECT_EQ(pushesFor(QString()), QStringList()) << "a poll that names no device";
    EXPECT_EQ(pushesFor("a1a1"), QStringList{link + first});
    EXPECT_EQ(pushesFor("a1a1"), QStringList()) << "handed once";

    // The device signs in to the other account: the buyer's next push waits
    // for a device of the buyer's; the start-up call names it again.
    data(other, "user.setDevice", {{"device", "a1a1"}});
    const QString second = paidOrder(buyer);
    EXPECT_EQ(pushesFor("a1a1"), QStringList());
    data(buyer, "user.init", {{"device", "a1a1"}, {"clientVersion", "6.9"}});
    EXPECT_EQ(pushesFor("a1a1"), QStringList{link + second});

    // Signed out on the device: the account's pushes no longer reach it.
    paidOrder(buyer);
    data(buyer, "user.logout", {{"device", "a1a1"}});
    EXPECT_EQ(pushesFor("a1a1"), QStringList());
}

// Pushes are kept for each device: an account sent more messages than any
// device keeps answers for loses the oldest of its own, never another
// account's waiting answer.
TEST_F(HeldCouponsAndPushesTest, OneAccountsManyPushesLeaveAnothersWaitingPush)
{
    const Account quiet = newAccount(), busy = newAccount();
    data(quiet, "user.setDevice", {{"device", "q1q1"}});
    data(busy, "user.setDevice", {{"device", "b1b1"}});
    chat(quiet, demo::kFirstShopId, QStringLiteral("在吗"));
    // More than a device keeps: the first few to the assistant, then a
    // hundred to the shop.
    for (int i = 0; i < 20; ++i)
        chat(busy, demo::kAssistantId, QStringLiteral("你好 %1").arg(i));
    for (int i = 0; i < 100; ++i)
        chat(busy, demo::kFirstShopId, QStringLiteral("这件有货吗 %1").arg(i));

    EXPECT_EQ(pushesFor("q1q1"), QStringList{chatLink(demo::kFirstShopId)}) << "the quiet account's answer waited";
    const QStringList busyPushes = pushesFor("b1b1");
    EXPECT_EQ(busyPushes, QStringList(100, chatLink(demo::kFirstShopId))) << "the newest hundred of its own";
    EXPECT_EQ(pushesFor("b1b1"), QStringList());
}

// One account signed in on two devices (two sessions, each device named by
// its own): each device gets each push once; the device that signs out gets
// no more, the other still does.
TEST_F(HeldCouponsAndPushesTest, EveryDeviceOfAnAccountGetsItsPushesUntilItSignsOut)
{
    const QVariantMap made = data({}, "user.register", {{"userEmail", "two@example.test"}, {"userNickname", QStringLiteral("两台手机")},
                                                        {"userPassword", "secret-2"}, {"isAutoRegister", 0}});
    const Account phone{made["userId"].toString(), made["session"].toString()};
    const QVariantMap signedIn = data({}, "user.login", {{"userEmailOrNickname", "two@example.test"}, {"userPassword", "secret-2"}});
    const Account tablet{signedIn["userId"].toString(), signedIn["session"].toString()};
    ASSERT_EQ(tablet.userId, phone.userId);
    ASSERT_NE(tablet.session, phone.session);
    data(phone, "user.init", {{"device", "p1p1"}, {"clientVersion", "6.9"}});
    data(tablet, "user.setDevice", {{"device", "t2t2"}});

    const QString link = QStringLiteral("qova://orderview?orderId=");
    const QString first = paidOrder(phone);
    EXPECT_EQ(pushesFor("p1p1"), QStringList{link + first});
    EXPECT_EQ(pushesFor("t2t2"), QStringList{link + first});
    EXPECT_EQ(pushesFor("p1p1"), QStringList()) << "handed once to each";

    data(tablet, "user.logout", {{"device", "t2t2"}});
    const QString second = paidOrder(phone);
    EXPECT_EQ(pushesFor("t2t2"), QStringList()) << "signed out there";
    EXPECT_EQ(pushesFor("p1p1"), QStringList{link + second}) << "still signed in here";
}

// A device belongs to the session that named it: however that session
// ends — signed out without naming the device, the password changed on
// another phone, the (anonymous) account merged into another — the device
// gets nothing more, not the answer already waiting for it nor a later
// order's notice; the account's device that goes on still gets them.
TEST_F(HeldCouponsAndPushesTest, ADeviceGetsNoPushesOnceItsSessionEndsByAnyRoad)
{
    struct Road {
        const char* name;
        bool anonymous; // the ended session is an anonymous account's, merged in
        std::function<void(Account& phone, const Account& tablet)> end;
    };
    const Road roads[] = {
        {"signed out there, the device not named", false, [&](Account&, const Account& tablet) { data(tablet, "user.logout"); }},
        {"the password changed on the phone", false,
         [&](Account& phone, const Account&) {
             phone.session = data(phone, "user.changeUserPassword", {{"oldUserPassword", "secret-2"}, {"newUserPassword", "secret-3"}})["session"]
                                 .toString();
         }},
        {"merged into the account signed in on the phone", true,
         [&](Account& phone, const Account& tablet) {
             data(phone, "user.dataMergeIn", {{"fromUserId", tablet.userId}, {"fromUserSession", tablet.session}});
         }},
    };
    const QString orderLink = QStringLiteral("qova://orderview?orderId=");
    int n = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ++n;
        const QString mail = QStringLiteral("road%1@example.test").arg(n);
        const QVariantMap made = data({}, "user.register", {{"userEmail", mail}, {"userNickname", QStringLiteral("换密码%1").arg(n)},
                                                            {"userPassword", "secret-2"}, {"isAutoRegister", 0}});
        Account phone{made["userId"].toString(), made["session"].toString()};
        Account tablet = newAccount();
        if (!road.anonymous) {
            const QVariantMap signedIn = data({}, "user.login", {{"userEmailOrNickname", mail}, {"userPassword", "secret-2"}});
            tablet = {signedIn["userId"].toString(), signedIn["session"].toString()};
        }
        const QString phoneDevice = QStringLiteral("phone%1").arg(n), tabletDevice = QStringLiteral("tablet%1").arg(n);
        data(phone, "user.init", {{"device", phoneDevice}, {"clientVersion", "6.9"}});
        data(tablet, "user.setDevice", {{"device", tabletDevice}});
        chat(tablet, demo::kAssistantId, QStringLiteral("在吗")); // its answer waits for the tablet

        road.end(phone, tablet);
        const QString order = paidOrder(phone);
        EXPECT_EQ(pushesFor(tabletDevice), QStringList()) << "nothing once its session ended";
        const QStringList onPhone = pushesFor(phoneDevice);
        EXPECT_TRUE(onPhone.contains(orderLink + order)) << onPhone.join(u' ').toStdString();
        EXPECT_EQ(onPhone.contains(chatLink(demo::kAssistantId)), !road.anonymous) << "the account's own answer, once";
    }
}

} // namespace
