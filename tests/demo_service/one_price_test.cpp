// One price for a goods item at any moment in the demo shop: the half-price
// list, the other lists, the detail with its SKUs, the cart, the checkout
// and the order all charge what the list showed; a half-price day shows and
// halves its goods from its start for a week, not before and not after. The
// payment the checkout opens is for the price its preview showed, and it is
// the order's one open payment; only a payment of the order's price pays
// it, and only while the order has not lapsed.

#include "tools/demo_service/payment_sandbox.h"
#include "tools/demo_service/shop.h"

#include "tests/support/demo_shop.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAOrderData.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Every test's clock starts here, because `now` is initialised from it; `demo::Shop::Options::now`
// reads that field, so the shop sees the same moment.
constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China
// Seconds in a day; a half-price week is `7 * kDay`, so its last second is `start + 7 * kDay - 1`.
constexpr qint64 kDay = 86400;

// Converts a price in yuan, as the replies carry it, into integer fen, as the store keeps it, so
// the two can be compared exactly.
qint64 fen(double yuan)
{
    // Rounds instead of truncating: a product such as 1998.9999999999998 becomes 1999, not 1998.
    return qRound64(yuan * 100);
}

// Fixture that opens a seeded demo shop on a test-controlled clock and registers one user. All
// requests run as that user, through `call` and `data`.
class OnePriceTest : public ::testing::Test {
protected:
    // Runs before each test, so every test gets a freshly opened shop and a new account. A failed
    // ASSERT here ends the test before its body runs.
    void SetUp() override
    {
        demo::Shop::Options options;
        options.seed = 7;
        // The lambda reads the `now` field at every call, so tests move the shop's clock just by
        // assigning `now`; there is no reopening.
        options.now = [this] { return now; };
        QString error;
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        shop.setBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
        // The reply's data object carries the new account. Its userId and session are passed with
        // every later request by `call`.
        const QJsonObject account =
            shop.answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}))->value("data").toObject();
        me = account["userId"].toInteger();
        session = account["session"].toString();
        // A zero id means registration gave no account, and every later request would be
        // anonymous.
        ASSERT_NE(me, 0);
    }

    // Sends one request with the user's credentials and returns the raw reply.
    QJsonObject call(const QString& method, const QVariantMap& own)
    {
        // An empty optional means the shop has no handler for the method. This records a failure
        // and yields an empty object.
        const std::optional<QJsonObject> reply = shop.answer(method, testsupport::demoFields(method, own, me, session));
        EXPECT_TRUE(reply.has_value()) << method.toStdString() << " is not modelled";
        // On an empty reply, `data` reads a result of -1, so a missing method also fails its
        // result check.
        return reply.value_or(QJsonObject());
    }
    // Calls a method that must succeed (result 0) and returns just its data as a map.
    QVariantMap data(const QString& method, const QVariantMap& own = {})
    {
        const QJsonObject reply = call(method, own);
        // On failure this prints the whole reply, and the test still continues with whatever data
        // came back, possibly empty.
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(reply).toJson().toStdString();
        return reply["data"].toObject().toVariantMap();
    }

    // The half-price days the list shows now, page by page (one day a page)
    // until an empty page.
    QList<std::shared_ptr<QOVACheapGoodsData>> halfPriceDays()
    {
        QList<std::shared_ptr<QOVACheapGoodsData>> days;
        // With a page size of 1, each page holds one day. The cap of 100 pages keeps a list that
        // never empties from looping forever.
        for (int page = 1; page <= 100; ++page) {
            // The list comes back as an object keyed by position, so the single day of a page sits
            // under "0".
            const QVariantMap list = data("goods.getHalfPriceList", {{"page", page}, {"pageSize", 1}})["list"].toMap();
            if (list.isEmpty())
                return days;
            // Days are kept in the order the pages gave them; the second test checks that this is
            // newest first.
            days << std::make_shared<QOVACheapGoodsData>(list["0"].toMap());
        }
        ADD_FAILURE() << "the half-price list never ends";
        return days;
    }
    // The goods' price in the half-price list now, in fen; 0 when not listed.
    qint64 halfPriceListed(qint64 goodsId)
    {
        // Returns the price from the first day, in list order, that holds the goods.
        for (const auto& day : halfPriceDays())
            for (const auto& goods : day->goodsArray)
                if (goods->goodsId == goodsId)
                    return fen(goods->price);
        return 0;
    }
    // The price the detail page shows now, in fen.
    qint64 detailPrice(qint64 goodsId) { return fen(QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", goodsId}})).price); }
    // The goods' own price and its original price, in fen, as the shop keeps them.
    std::pair<qint64, qint64> keptPrices(qint64 goodsId)
    {
        // Reads the stored columns directly, which are already in fen, bypassing every pricing
        // rule of the shop.
        QSqlQuery row = shop.store().run(QStringLiteral("SELECT price, original_price FROM goods WHERE id = ?"), {goodsId});
        // A missing row fails here, and the zero values that follow make the price checks fail
        // too.
        EXPECT_TRUE(row.next()) << goodsId;
        return {row.value(0).toLongLong(), row.value(1).toLongLong()};
    }

    // Moving this value moves the shop's clock; see the lambda in SetUp.
    qint64 now = kStart;
    // Zero until SetUp registers the user; `call` sends it with every request.
    qint64 me = 0;
    QString session;
    demo::Shop shop;
};

TEST_F(OnePriceTest, TheListsPriceIsTheDetailsTheCartsTheCheckoutsAndTheOrdersCharge)
{
    // Midnight of the current day as the shop reckons it; half-price days are stored by this
    // value.
    const qint64 today = demo::dayStart(now);
    struct Case {
        const char* what;
        qint64 day; // the half-price day holding the goods
        bool half;  // the goods cost half their original price now
    };
    // The second case checks that goods waiting for a future day are charged their own price
    // today, not half.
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
        // Takes the first candidate, in list position then SKU order, whose detail price passes
        // the filter. For example, 15000 fen with free shipping qualifies, while 25000 fen never
        // does.
        while (goodsId == 0 && candidates.next()) {
            const QOVAGoodsInfoData detail(data("goods.getInfo", {{"goodsId", candidates.value(0)}}));
            const qint64 p = fen(detail.price);
            if ((detail.isShippingFree || p >= 9900) && p < 20000)
                goodsId = candidates.value(0).toLongLong(), skuId = candidates.value(1).toLongLong(), price = p;
        }
        ASSERT_NE(goodsId, 0) << "no goods to buy on that day";
        const auto [own, original] = keptPrices(goodsId);
        // The half price rounds up to whole fen: an original price of 19999 fen gives (19999 + 1)
        // / 2 = 10000.
        EXPECT_EQ(price, c.half ? (original + 1) / 2 : own);

        // The lists: the half-price list while its day runs, and the shop's own.
        EXPECT_EQ(halfPriceListed(goodsId), c.half ? price : 0);
        // The shop's goods list is requested by the owning shop's id as the viewed user.
        const qint64 shopId = shop.store().value(QStringLiteral("SELECT shop_id FROM goods WHERE id = ?"), {goodsId}).toLongLong();
        qint64 inShopList = 0;
        // A page size of 100 assumes the goods are on the first page. If the goods appear twice,
        // the last entry wins.
        for (const QVariant& item : data("goods.getListByUserId", {{"viewUserId", shopId}, {"page", 1}, {"pageSize", 100}})["goodsList"].toMap())
            if (QOVAGoodsData(item.toMap()).goodsId == goodsId)
                inShopList = fen(QOVAGoodsData(item.toMap()).price);
        EXPECT_EQ(inShopList, price);

        // The detail and each of its SKUs.
        const QOVAGoodsInfoData detail(data("goods.getInfo", {{"goodsId", goodsId}}));
        ASSERT_FALSE(detail.skuArray.isEmpty());
        // Every SKU must carry the goods' price, not just the one used for the order.
        for (const auto& sku : detail.skuArray)
            EXPECT_EQ(fen(sku->price), price) << "SKU " << sku->skuId;

        // The cart line.
        const QVariantMap line{{"goodsId", QString::number(goodsId)}, {"skuId", skuId}, {"count", 1}};
        // The user is new in each test but not in each case, so later iterations assume the
        // previous order emptied the cart; the size check below depends on that.
        data("cart.add", {{"goods[0]", line}});
        const QOVAOrderData cart(data("cart.get"));
        ASSERT_EQ(cart.orderGroupArray.size(), 1);
        ASSERT_EQ(cart.orderGroupArray[0]->orderGoodsArray.size(), 1);
        EXPECT_EQ(fen(cart.orderGroupArray[0]->orderGoodsArray[0]->price), price);

        // The checkout, and what paying charges.
        const QOVAOrderData preview(data("order.preview", {{"goods[0]", line}}));
        ASSERT_EQ(preview.orderGroupArray.size(), 1);
        EXPECT_EQ(fen(preview.orderGroupArray[0]->orderGoodsArray[0]->price), price);
        // With one piece and a qualifying price, the preview total equals the unit price, which
        // confirms nothing was added for delivery.
        EXPECT_EQ(fen(preview.price), price);
        const QVariantMap address{{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33}, {"cityId", 3301},
                                  {"countyId", 330106}, {"address", "文三路 90 号"}, {"zipCode", "310012"}};
        // Paying places the order and returns its id and charged price.
        const QVariantMap paid = data("order.pay", {{"goods[0]", line}, {"address", address}, {"paymentType", 8}});
        const QString orderId = paid["orderId"].toString();
        ASSERT_FALSE(orderId.isEmpty());
        EXPECT_EQ(fen(paid["price"].toDouble()), price);
        // The payment record and the order line are stored in fen, so they compare directly with
        // `price`.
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
    // `own` is the price expected outside the week, and `(original + 1) / 2` the price inside it.
    const auto [own, original] = keptPrices(goodsId);

    struct Moment {
        const char* what;
        qint64 at;
        bool runs;
    };
    // Probes both edges of the half-open window [start, start + 7 days): one second before and at
    // each end.
    const Moment moments[] = {
        {"the last second before its day", start - 1, false},
        {"its day's start", start, true},
        {"its week's last second", start + 7 * kDay - 1, true},
        {"a week after its start", start + 7 * kDay, false},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        // Assigning the field moves the shop's clock before any request of this moment.
        now = m.at;
        const auto days = halfPriceDays();
        // The test relies on some earlier day still running, so the list is never empty even at
        // the probes outside the chosen day's week.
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

// The checkout paid at the sandbox on the shop's own database, as the demo
// service wires them.
class CheckoutPaymentTest : public OnePriceTest {
protected:
    // Adapts the sandbox to the shop's payment-provider interface by forwarding `issue`. It holds
    // a reference, so the sandbox must outlive the shop's use of it.
    struct SandboxProvider : demo::PaymentProvider {
        explicit SandboxProvider(demo::PaymentSandbox& sandbox) : sandbox(sandbox) {}
        QJsonObject issue(const QString& orderId, qint64 amountFen, const QString& title, const QString& payType,
                          bool* alreadyPaid) override
        {
            return sandbox.issue(orderId, amountFen, title, payType, alreadyPaid);
        }
        demo::PaymentSandbox& sandbox;
    };

    void SetUp() override
    {
        OnePriceTest::SetUp();
        // The sandbox shares the shop's database, which is why its `sandbox_payments` table can be
        // queried through `shop.store()`.
        sandbox = std::make_unique<demo::PaymentSandbox>(shop.store().db(), QStringLiteral("http://127.0.0.1:9/"));
        // When the sandbox completes a payment, the shop's `markPaid` decides with the order id
        // and amount. Its result is what the sandbox's completion status is checked against below.
        sandbox->setPaidHandler([this](const QString& orderId, qint64 amountFen) { return shop.markPaid(orderId, amountFen); });
        shop.setPaymentProvider(std::make_shared<SandboxProvider>(*sandbox));
    }
    // Detaches the provider while the sandbox still exists, because `sandbox` is destroyed before
    // `shop` and the shop would otherwise keep a dangling reference.
    void TearDown() override { shop.setPaymentProvider(nullptr); }

    static QVariantMap address()
    {
        return {{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33}, {"cityId", 3301},
                {"countyId", 330106}, {"address", "文三路 90 号"}, {"zipCode", "310012"}};
    }
    // A line of the goods' SKU with the most pieces, which is given 50 of them.
    QVariantMap lineOf(qint64 goodsId, int count)
    {
        // Picks the SKU with the most stock, with the lowest id breaking ties, so repeated calls
        // for the same goods give the same SKU.
        const qint64 sku = shop.store().value(QStringLiteral("SELECT id FROM skus WHERE goods_id = ? ORDER BY stock DESC, id LIMIT 1"),
                                              {goodsId}).toLongLong();
        EXPECT_NE(sku, 0) << goodsId;
        // The update runs when the line is built. In the cases table, that happens before any
        // order, so every case draws from 50 pieces. For example, at most 3 orders of 4 pieces for
        // the coupon goods, 12 in all.
        shop.store().run(QStringLiteral("UPDATE skus SET stock = 50 WHERE id = ?"), {sku});
        return {{"goodsId", QString::number(goodsId)}, {"skuId", sku}, {"count", count}};
    }
    qint64 shopOf(qint64 goodsId)
    {
        return shop.store().value(QStringLiteral("SELECT shop_id FROM goods WHERE id = ?"), {goodsId}).toLongLong();
    }
    // The detail page's price, which is what a line of one piece is charged.
    qint64 unitPrice(qint64 goodsId) { return detailPrice(goodsId); }
    // Goods on sale costing from 50 yuan to below `below` fen, skipping those given.
    qint64 goodsOnSale(const QList<qint64>& skipped, qint64 below)
    {
        QSqlQuery rows = shop.store().run(QStringLiteral("SELECT id FROM goods WHERE on_shelf = 1 AND presale = 0 AND sale_start <= ? "
                                                         "ORDER BY id"),
                                          {now});
        while (rows.next()) {
            const qint64 id = rows.value(0).toLongLong();
            // The 5000-fen floor keeps `reaching` small: at 5000 fen or more, at most 4 pieces
            // reach 20000.
            if (!skipped.contains(id) && unitPrice(id) >= 5000 && unitPrice(id) < below)
                return id;
        }
        ADD_FAILURE() << "no goods on sale";
        return 0;
    }
    // The amounts of the order's open payments at the sandbox.
    QList<qint64> openPayments(const QString& orderId)
    {
        // Ordering by rowid lists the payments in the order they were issued.
        QSqlQuery rows = shop.store().run(
            QStringLiteral("SELECT amount_fen FROM sandbox_payments WHERE order_id = ? AND state = 'open' ORDER BY rowid"), {orderId});
        QList<qint64> out;
        while (rows.next())
            out << rows.value(0).toLongLong();
        return out;
    }
    int orderStatus(const QString& orderId)
    {
        return QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).status;
    }
    qint64 orderPrice(const QString& orderId)
    {
        return shop.store().value(QStringLiteral("SELECT price FROM orders WHERE id = ?"), {orderId}).toLongLong();
    }

    std::unique_ptr<demo::PaymentSandbox> sandbox;
};

TEST_F(CheckoutPaymentTest, ThePaymentIsForWhatThePreviewShowedAndIsTheOrdersOnlyOpenOne)
{
    // Two goods of one outfit, bought from the outfit buy page.
    QSqlQuery outfit = shop.store().run(
        QStringLiteral("SELECT sg.suit_id, MIN(sg.goods_id), MAX(sg.goods_id) FROM suit_goods sg JOIN goods g ON g.id = sg.goods_id "
                       "WHERE g.on_shelf = 1 GROUP BY sg.suit_id HAVING COUNT(DISTINCT sg.goods_id) >= 2 ORDER BY sg.suit_id LIMIT 1"));
    ASSERT_TRUE(outfit.next());
    const qint64 outfitA = outfit.value(1).toLongLong(), outfitB = outfit.value(2).toLongLong();
    // Goods of today's half-price day, half their own price now.
    const qint64 half = shop.store()
                            .value(QStringLiteral("SELECT h.goods_id FROM half_price h JOIN goods g ON g.id = h.goods_id WHERE h.day = ? "
                                                  "AND g.on_shelf = 1 AND (g.original_price + 1) / 2 < g.price ORDER BY h.position LIMIT 1"),
                                   {demo::dayStart(now)})
                            .toLongLong();
    ASSERT_NE(half, 0);
    // Goods whose pieces reach their shop's coupon (its spend: 200 yuan).
    const qint64 couponGoods = goodsOnSale({outfitA, outfitB, half}, 20000);
    ASSERT_NE(couponGoods, 0);
    // Ceiling division: at 6000 fen a piece, (20000 + 5999) / 6000 = 4 pieces, 24000 fen, the
    // fewest that reach the spend.
    const int reaching = int((20000 + unitPrice(couponGoods) - 1) / unitPrice(couponGoods));
    // Coupon choices are keyed by shop id. The values 601 and 1 select "with" and "without" in the
    // cases below.
    const QString shopCoupon = QStringLiteral("shopCoupons[%1]").arg(shopOf(couponGoods));

    struct Step {
        QVariantMap request; // without "orderId": new lines
        bool sameOrder;      // pays the order the case placed, by its id
    };
    struct Case {
        const char* what;
        QList<Step> steps;
    };
    // The two repeat cases place an order first, then pay it again by id alone. They carry no
    // goods or address, so the shop must reprice the stored order.
    const Case cases[] = {
        {"the set price from the outfit buy page",
         {{{{"goods[0]", lineOf(outfitA, 1)}, {"goods[1]", lineOf(outfitB, 1)}, {"fromPageId", 11}}, false}}},
        {"a shop coupon", {{{{"goods[0]", lineOf(couponGoods, reaching)}, {shopCoupon, 601}}, false}}},
        {"a half-price day", {{{{"goods[0]", lineOf(half, 1)}}, false}}},
        {"no coupon", {{{{"goods[0]", lineOf(couponGoods, reaching)}, {shopCoupon, 1}}, false}}},
        {"an order paid again by id without its coupon",
         {{{{"goods[0]", lineOf(couponGoods, reaching)}, {shopCoupon, 601}}, false}, {{{shopCoupon, 1}}, true}}},
        {"an outfit order paid again by id from the outfit buy page",
         {{{{"goods[0]", lineOf(outfitA, 1)}, {"goods[1]", lineOf(outfitB, 1)}, {"fromPageId", 11}}, false},
          {{{"fromPageId", 11}}, true}}},
    };
    QSet<qint64> prices;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString orderId;
        qint64 shown = 0;
        for (const Step& step : c.steps) {
            // A repeat step gets the order id in both preview and pay, so the preview prices the
            // same order the payment is for.
            QVariantMap request = step.request;
            if (step.sameOrder)
                request.insert("orderId", orderId);
            shown = fen(QOVAOrderData(data("order.preview", request)).price);
            request.insert("paymentType", 8);
            // Only a new order needs a delivery address; repaying by id reuses the order's own.
            if (!step.sameOrder)
                request.insert("address", address());
            const QVariantMap paid = data("order.pay", request);
            // For a repeat step, this id must stay the placed order's id, so the open-payment
            // check applies to the same order.
            orderId = paid["orderId"].toString();
            ASSERT_FALSE(orderId.isEmpty());
            EXPECT_EQ(fen(paid["price"].toDouble()), shown);
            EXPECT_EQ(orderPrice(orderId), shown);
            // After repaying by id, the earlier payment must no longer be open; only the new one,
            // for the new price, remains.
            EXPECT_EQ(openPayments(orderId), QList<qint64>{shown}) << "one open payment, of the price shown";
        }
        // Keeps only each case's final price. The two repeat cases end at the "no coupon" and
        // outfit prices, so six cases give four values.
        prices.insert(shown);
        // What the preview showed pays the order.
        const QString payment = shop.store()
                                    .value(QStringLiteral("SELECT id FROM sandbox_payments WHERE order_id = ? AND state = 'open'"), {orderId})
                                    .toString();
        // Completing the one open payment must be accepted by the shop's paid handler.
        EXPECT_EQ(sandbox->complete(payment, "success").status, 200);
        EXPECT_EQ(orderStatus(orderId), 2);
    }
    // The four distinct prices are the outfit set, the coupon, the half price and plain goods; any
    // pair of equal prices drops the count.
    EXPECT_EQ(prices.size(), 4) << "the set rate, the coupon and the half price each change the price";
}

TEST_F(CheckoutPaymentTest, OnlyTheOrdersOpenPaymentAtItsPricePaysItAndOnlyBeforeItLapses)
{
    const qint64 goods = goodsOnSale({}, 20000);
    ASSERT_NE(goods, 0);
    // Same ceiling division as above, so the placed line reaches the shop coupon's spend when the
    // coupon is chosen.
    const int reaching = int((20000 + unitPrice(goods) - 1) / unitPrice(goods));
    const QString shopCoupon = QStringLiteral("shopCoupons[%1]").arg(shopOf(goods));
    const QVariantMap line = lineOf(goods, reaching);
    // The extra entries are inserted last, so they override the defaults when keys coincide.
    auto place = [&](const QVariantMap& extra = {}) {
        QVariantMap request{{"goods[0]", line}, {"address", address()}, {"paymentType", 8}};
        request.insert(extra);
        return data("order.pay", request);
    };
    // Each placed or repaid order returns the id of the sandbox payment it opened.
    auto paymentOf = [](const QVariantMap& paid) { return paid["sandboxPaymentId"].toString(); };
    auto stock = [&] { return shop.store().value(QStringLiteral("SELECT stock FROM skus WHERE id = ?"), {line["skuId"]}).toInt(); };

    {
        SCOPED_TRACE("a payment completed after its order lapsed");
        const int before = stock();
        const QVariantMap placed = place();
        const QString orderId = placed["orderId"].toString();
        // Placing an order takes its pieces out of stock before any payment.
        EXPECT_EQ(stock(), before - reaching);
        // One day later, the unpaid order is past its limit. The shop notices only when it next
        // runs, here during the completion.
        now += 24 * 3600;
        // Nothing else has asked the shop since: the completion runs the clock.
        EXPECT_EQ(sandbox->complete(paymentOf(placed), "success").status, 409);
        EXPECT_FALSE(sandbox->isPaid(orderId));
        EXPECT_EQ(orderStatus(orderId), 32) << "cancelled, not paid";
        EXPECT_EQ(stock(), before) << "its pieces are back";
    }
    {
        SCOPED_TRACE("a payment replaced by a later one of the order");
        const QVariantMap first = place({{shopCoupon, 601}});
        const QString orderId = first["orderId"].toString();
        // Repays the same order by id with the coupon let go, which opens a new payment at the
        // higher price.
        const QVariantMap again = data("order.pay", {{"orderId", orderId}, {"paymentType", 8}, {shopCoupon, 1}});
        ASSERT_GT(fen(again["price"].toDouble()), fen(first["price"].toDouble())) << "the coupon was let go";
        // The first payment was replaced, so completing it is refused even though it was issued
        // for this order.
        EXPECT_EQ(sandbox->complete(paymentOf(first), "success").status, 409);
        EXPECT_EQ(orderStatus(orderId), 1) << "nothing paid";
        EXPECT_EQ(sandbox->complete(paymentOf(again), "success").status, 200);
        EXPECT_EQ(orderStatus(orderId), 2);
        // Exactly one payment of the order ends paid, and its amount is the order's stored price.
        EXPECT_EQ(shop.store().value(QStringLiteral("SELECT amount_fen FROM sandbox_payments WHERE order_id = ? AND state = 'paid'"),
                                     {orderId}).toLongLong(),
                  orderPrice(orderId));
    }
    {
        SCOPED_TRACE("a payment for another amount than the order's");
        const QVariantMap placed = place();
        const QString orderId = placed["orderId"].toString();
        // Issues a second payment directly at the sandbox for 1000 fen less than the order's
        // price. The issue succeeds, but its completion must not pay the order.
        const QString other = sandbox->issue(orderId, fen(placed["price"].toDouble()) - 1000, "t", "8").value("sandboxPaymentId").toString();
        ASSERT_FALSE(other.isEmpty());
        EXPECT_EQ(sandbox->complete(other, "success").status, 409);
        EXPECT_EQ(orderStatus(orderId), 1) << "the order stays unpaid";
        EXPECT_FALSE(sandbox->isPaid(orderId));
    }
}

} // namespace
