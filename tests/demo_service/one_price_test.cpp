// One price for a goods item at any moment in the demo shop: the half-price
// list, the other lists, the detail with its SKUs, the cart, the checkout
// and the order all charge what the list showed; a half-price day shows and
// halves its goods from its start for a week, not before and not after.

#include "tools/demo_service/shop.h"

#include "tests/support/demo_shop.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAOrderData.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China
constexpr qint64 kDay = 86400;

qint64 fen(double yuan)
{
    return qRound64(yuan * 100);
}

class OnePriceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::Shop::Options options;
        options.seed = 7;
        options.now = [this] { return now; };
        QString error;
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        shop.setBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
        const QJsonObject account =
            shop.answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}))->value("data").toObject();
        me = account["userId"].toInteger();
        session = account["session"].toString();
        ASSERT_NE(me, 0);
    }

    QJsonObject call(const QString& method, const QVariantMap& own)
    {
        const std::optional<QJsonObject> reply = shop.answer(method, testsupport::demoFields(method, own, me, session));
        EXPECT_TRUE(reply.has_value()) << method.toStdString() << " is not modelled";
        return reply.value_or(QJsonObject());
    }
    QVariantMap data(const QString& method, const QVariantMap& own = {})
    {
        const QJsonObject reply = call(method, own);
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(reply).toJson().toStdString();
        return reply["data"].toObject().toVariantMap();
    }

    // The half-price days the list shows now, page by page (one day a page)
    // until an empty page.
    QList<std::shared_ptr<QOVACheapGoodsData>> halfPriceDays()
    {
        QList<std::shared_ptr<QOVACheapGoodsData>> days;
        for (int page = 1; page <= 100; ++page) {
            const QVariantMap list = data("goods.getHalfPriceList", {{"page", page}, {"pageSize", 1}})["list"].toMap();
            if (list.isEmpty())
                return days;
            days << std::make_shared<QOVACheapGoodsData>(list["0"].toMap());
        }
        ADD_FAILURE() << "the half-price list never ends";
        return days;
    }
    // The goods' price in the half-price list now, in fen; 0 when not listed.
    qint64 halfPriceListed(qint64 goodsId)
    {
        for (const auto& day : halfPriceDays())
            for (const auto& goods : day->goodsArray)
                if (goods->goodsId == goodsId)
                    return fen(goods->price);
        return 0;
    }
    qint64 detailPrice(qint64 goodsId) { return fen(QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", goodsId}})).price); }
    // The goods' own price and its original price, in fen, as the shop keeps them.
    std::pair<qint64, qint64> keptPrices(qint64 goodsId)
    {
        QSqlQuery row = shop.store().run(QStringLiteral("SELECT price, original_price FROM goods WHERE id = ?"), {goodsId});
        EXPECT_TRUE(row.next()) << goodsId;
        return {row.value(0).toLongLong(), row.value(1).toLongLong()};
    }

    qint64 now = kStart;
    qint64 me = 0;
    QString session;
    demo::Shop shop;
};

TEST_F(OnePriceTest, TheListsPriceIsTheDetailsTheCartsTheCheckoutsAndTheOrdersCharge)
{
    const qint64 today = demo::dayStart(now);
    struct Case {
        const char* what;
        qint64 day; // the half-price day holding the goods
        bool half;  // the goods cost half their original price now
    };
    const Case cases[] = {
        {"goods of today's half-price day", today, true},
        {"goods of tomorrow's half-price day only", today + kDay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Goods of the day in stock and on sale, in no half-price day running now,
        // whose price alone is the whole charge (free postage, under every benefit).
        QSqlQuery candidates = shop.store().run(
            QStringLiteral("SELECT DISTINCT h.goods_id, s.id FROM half_price h JOIN goods g ON g.id = h.goods_id "
                           "JOIN skus s ON s.goods_id = g.id WHERE h.day = ? AND g.on_shelf = 1 AND g.presale = 0 "
                           "AND g.sale_start <= ? AND s.stock > 0 AND (? OR h.goods_id NOT IN "
                           "(SELECT goods_id FROM half_price WHERE day BETWEEN ? AND ?)) ORDER BY h.position, s.id"),
            {c.day, now, c.half, today - 6 * kDay, today});
        qint64 goodsId = 0, skuId = 0, price = 0;
        while (goodsId == 0 && candidates.next()) {
            const QOVAGoodsInfoData detail(data("goods.getInfo", {{"goodsId", candidates.value(0)}}));
            const qint64 p = fen(detail.price);
            if ((detail.isShippingFree || p >= 9900) && p < 20000)
                goodsId = candidates.value(0).toLongLong(), skuId = candidates.value(1).toLongLong(), price = p;
        }
        ASSERT_NE(goodsId, 0) << "no goods to buy on that day";
        const auto [own, original] = keptPrices(goodsId);
        EXPECT_EQ(price, c.half ? (original + 1) / 2 : own);

        // The lists: the half-price list while its day runs, and the shop's own.
        EXPECT_EQ(halfPriceListed(goodsId), c.half ? price : 0);
        const qint64 shopId = shop.store().value(QStringLiteral("SELECT shop_id FROM goods WHERE id = ?"), {goodsId}).toLongLong();
        qint64 inShopList = 0;
        for (const QVariant& item : data("goods.getListByUserId", {{"viewUserId", shopId}, {"page", 1}, {"pageSize", 100}})["goodsList"].toMap())
            if (QOVAGoodsData(item.toMap()).goodsId == goodsId)
                inShopList = fen(QOVAGoodsData(item.toMap()).price);
        EXPECT_EQ(inShopList, price);

        // The detail and each of its SKUs.
        const QOVAGoodsInfoData detail(data("goods.getInfo", {{"goodsId", goodsId}}));
        ASSERT_FALSE(detail.skuArray.isEmpty());
        for (const auto& sku : detail.skuArray)
            EXPECT_EQ(fen(sku->price), price) << "SKU " << sku->skuId;

        // The cart line.
        const QVariantMap line{{"goodsId", QString::number(goodsId)}, {"skuId", skuId}, {"count", 1}};
        data("cart.add", {{"goods[0]", line}});
        const QOVAOrderData cart(data("cart.get"));
        ASSERT_EQ(cart.orderGroupArray.size(), 1);
        ASSERT_EQ(cart.orderGroupArray[0]->orderGoodsArray.size(), 1);
        EXPECT_EQ(fen(cart.orderGroupArray[0]->orderGoodsArray[0]->price), price);

        // The checkout, and what paying charges.
        const QOVAOrderData preview(data("order.preview", {{"goods[0]", line}}));
        ASSERT_EQ(preview.orderGroupArray.size(), 1);
        EXPECT_EQ(fen(preview.orderGroupArray[0]->orderGoodsArray[0]->price), price);
        EXPECT_EQ(fen(preview.price), price);
        const QVariantMap address{{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33}, {"cityId", 3301},
                                  {"countyId", 330106}, {"address", "文三路 90 号"}, {"zipCode", "310012"}};
        const QVariantMap paid = data("order.pay", {{"goods[0]", line}, {"address", address}, {"paymentType", 8}});
        const QString orderId = paid["orderId"].toString();
        ASSERT_FALSE(orderId.isEmpty());
        EXPECT_EQ(fen(paid["price"].toDouble()), price);
        EXPECT_EQ(shop.store().value(QStringLiteral("SELECT amount FROM order_payments WHERE order_id = ?"), {orderId}).toLongLong(), price);
        EXPECT_EQ(shop.store().value(QStringLiteral("SELECT price FROM order_lines WHERE order_id = ?"), {orderId}).toLongLong(), price);
    }
}

TEST_F(OnePriceTest, AHalfPriceDayIsListedAndHalvesItsGoodsFromItsStartForAWeek)
{
    // A later day with goods in no other half-price day, whose half price is below their own.
    QSqlQuery only = shop.store().run(
        QStringLiteral("SELECT h.day, h.goods_id FROM half_price h JOIN goods g ON g.id = h.goods_id "
                       "WHERE h.day > ? AND (g.original_price + 1) / 2 < g.price "
                       "AND NOT EXISTS (SELECT 1 FROM half_price o WHERE o.goods_id = h.goods_id AND o.day != h.day) "
                       "ORDER BY h.day, h.goods_id LIMIT 1"),
        {demo::dayStart(now)});
    ASSERT_TRUE(only.next());
    const qint64 start = only.value(0).toLongLong(), goodsId = only.value(1).toLongLong();
    const auto [own, original] = keptPrices(goodsId);

    struct Moment {
        const char* what;
        qint64 at;
        bool runs;
    };
    const Moment moments[] = {
        {"the last second before its day", start - 1, false},
        {"its day's start", start, true},
        {"its week's last second", start + 7 * kDay - 1, true},
        {"a week after its start", start + 7 * kDay, false},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        now = m.at;
        const auto days = halfPriceDays();
        ASSERT_FALSE(days.isEmpty()) << "an earlier day runs at each moment";
        bool listed = false;
        for (int i = 0; i < days.size(); ++i) {
            // Each header's date falls on its day, the newest day first; no day is yet to come.
            const qint64 day = demo::dayStart(days[i]->timestamp);
            EXPECT_LE(day, now);
            EXPECT_GT(day + 7 * kDay, now);
            if (i > 0)
                EXPECT_LT(day, demo::dayStart(days[i - 1]->timestamp));
            listed |= day == start;
        }
        EXPECT_EQ(listed, m.runs);
        if (m.runs)
            EXPECT_EQ(halfPriceListed(goodsId), (original + 1) / 2);
        EXPECT_EQ(detailPrice(goodsId), m.runs ? (original + 1) / 2 : own);
    }
}

} // namespace
