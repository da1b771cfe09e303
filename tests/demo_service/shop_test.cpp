// The demo shop answered from its own database, its replies read back
// through the app's own record readers: what a tapped item opens, how lists
// page, what the cart and the checkout count, how an order is made, paid
// and moved on.

#include "tools/demo_service/cards.h"
#include "tools/demo_service/payment_sandbox.h"
#include "tools/demo_service/shop.h"
#include "tools/demo_service/shop_words.h"
#include "tools/demo_service/store.h"

#include "core/QOVACommentData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVABannerData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVASuitData.h"
#include "core/QOVATagData.h"
#include "core/QOVAUserData.h"
#include "tests/support/demo_shop.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The fixture's clock starts here. The reproducibility test opens a second shop fixed at this same
// instant, so that both derive the same data.
constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China
// Replies build every picture and avatar address on this base, which is why the tests compare full
// addresses as kBase plus a path.
const QString kBase = QStringLiteral("http://127.0.0.1:9/");

// Each test gets a fresh shop from seed 7 with a 30-minute clock step, and two anonymous accounts,
// me and other, whose sessions are kept by user id. call, data and refusal all go through answer()
// with the chosen user's session, and the shop's clock reads the fixture's now at each request.
class ShopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::Shop::Options options;
        options.seed = 7;
        // The clock tests advance now in 30-minute steps to match this step, and the index test
        // asks for orders due after 1800 seconds.
        options.clockMinutes = 30;
        options.now = [this] { return now; };
        QString error;
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        shop.setBaseUrl(kBase);
        // Both accounts are registered signed out, as user 0, and each reply's userId and session
        // fill the fields in turn.
        for (qint64* user : {&me, &other}) {
            const QJsonObject account = shop.answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}, 0))->value("data").toObject();
            *user = account["userId"].toInteger();
            sessions.insert(*user, account["session"].toString());
        }
    }

    // The whole reply.
    QJsonObject call(const QString& method, const QVariantMap& own = {}, qint64 userId = -1)
    {
        // -1 picks the fixture's own account. 0 is passed through and has no entry in sessions, so
        // it sends an empty session; the tests use that as nobody signed in.
        if (userId == -1)
            userId = me;
        const std::optional<QJsonObject> reply = shop.answer(method, testsupport::demoFields(method, own, userId, sessions.value(userId)));
        // This is only an expectation, so an unmodelled method yields an empty object and the test
        // goes on, with the failure reported here.
        EXPECT_TRUE(reply.has_value()) << method.toStdString() << " is not modelled";
        return reply.value_or(QJsonObject());
    }
    // The reply's data, as the app's service client hands it on; fails the
    // test when the result is not 0.
    QVariantMap data(const QString& method, const QVariantMap& own = {}, qint64 userId = -1)
    {
        const QJsonObject reply = call(method, own, userId);
        // A missing result reads as -1, so a reply without one fails here too.
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(reply).toJson().toStdString();
        // The data is returned even after a failure, so the remaining expectations still run and
        // report.
        return reply["data"].toObject().toVariantMap();
    }
    // The refusal text of a reply that is not a success.
    QString refusal(const QString& method, const QVariantMap& own = {}, qint64 userId = -1)
    {
        const QJsonObject reply = call(method, own, userId);
        // A missing result reads as 0 here, so a reply without one fails this check: it is not a
        // refusal.
        EXPECT_NE(reply["result"].toInt(0), 0) << method.toStdString() << " succeeded";
        // The text sits under msg.message, and the refusal tests compare it word for word.
        return reply["msg"].toObject()["message"].toString();
    }
    // Lists come as maps keyed "0", "1", and so on. Reading by ascending index up to the first
    // missing key gives numeric order, unlike iterating the map, whose string keys sort "10"
    // before "2". It also stops at a gap: keys 0, 1 and 3 give two records.
    template <typename Record>
    static QList<std::shared_ptr<Record>> listOf(const QVariantMap& list)
    {
        QList<std::shared_ptr<Record>> out;
        for (int i = 0; list.contains(QString::number(i)); ++i)
            out.append(std::make_shared<Record>(list.value(QString::number(i)).toMap()));
        return out;
    }

    // A SKU of the goods with stock (from the detail the app reads).
    std::shared_ptr<GoodsSKUData> skuInStock(qint64 goodsId)
    {
        // Returns the first SKU with stock, in the detail's order, or null when no SKU has any.
        // placeOrder dereferences the result, so it is only given goods that buyableGoods has
        // already checked.
        const QOVAGoodsInfoData goods(data("goods.getInfo", {{"goodsId", goodsId}}));
        for (const auto& sku : goods.skuArray)
            if (sku->stockCount > 0)
                return sku;
        return nullptr;
    }
    // On-shelf goods with a SKU in stock, from the daily list.
    QList<qint64> buyableGoods(int wanted)
    {
        QList<qint64> out;
        // Walks the daily list page by page, at most 29 pages, until enough goods are found. A
        // page past the list's end holds none, and the loop simply tries the next one, so fewer
        // goods than wanted can come back; each test asserts the count.
        for (int page = 1; out.size() < wanted && page < 30; ++page) {
            const QOVADailyGoodsData day(data("goods.getDailyGoods", {{"page", page}}));
            // Each candidate costs a detail request through skuInStock. It is taken only when it
            // is not sold out, not already chosen and still needed.
            for (const auto& goods : day.dailyArray)
                if (!goods->isSoldOut && !out.contains(goods->goodsId) && out.size() < wanted && skuInStock(goods->goodsId))
                    out << goods->goodsId;
        }
        return out;
    }
    static QVariantMap line(qint64 goodsId, qint64 skuId, int count)
    {
        // goodsId goes as a string while skuId and count stay numbers; the count test sends count
        // as text too, to see how it is parsed.
        return {{"goodsId", QString::number(goodsId)}, {"skuId", skuId}, {"count", count}};
    }
    qint64 saveAddress()
    {
        // A complete address marked as the default. The region ids are ones the address test later
        // reads back as province and county names.
        return data("address.set", {{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33}, {"cityId", 3301},
                                    {"countyId", 330106}, {"address", "文三路 90 号"}, {"zipCode", "310012"}, {"isDefault", 1}})
            .value("id")
            .toLongLong();
    }
    // A new order of one piece of each goods; its id.
    QString placeOrder(const QList<qint64>& goods)
    {
        // paymentType 8 with a full address makes order.pay place a new order. Each goods gets one
        // piece of its first SKU in stock, entered as goods[0], goods[1] and so on.
        QVariantMap pay{{"address", payAddress()}, {"paymentType", 8}};
        for (int i = 0; i < goods.size(); ++i)
            pay.insert(QStringLiteral("goods[%1]").arg(i), line(goods[i], skuInStock(goods[i])->skuId, 1));
        return data("order.pay", pay)["orderId"].toString();
    }
    // The order paid at the payment provider, for its price.
    bool paidAtProvider(const QString& orderId)
    {
        // The amount is the order's stored price, in the unit markPaid takes; the sandbox test
        // hands markPaid an amount in fen. The result is markPaid's own, so it is false when the
        // shop refuses the payment, as it does for an order already paid or cancelled.
        const qint64 price = shop.store().value(QStringLiteral("SELECT price FROM orders WHERE id = ?"), {orderId}).toLongLong();
        return shop.store().write([&] { return shop.markPaid(orderId, price); });
    }
    // The same person and region as saveAddress, sent inline with an order instead of as a saved
    // address id.
    static QVariantMap payAddress()
    {
        return {{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33}, {"cityId", 3301}, {"countyId", 330106},
                {"address", "文三路 90 号"}, {"zipCode", "310012"}};
    }

    // Two anonymous accounts and their sessions.
    qint64 me = 0, other = 0;
    QHash<qint64, QString> sessions;
    // The shop reads this through the lambda set in SetUp, so tests move the shop's time by
    // changing it.
    qint64 now = kStart;
    demo::Shop shop;
};

// "米白碎花雪纺连衣裙" at /img/g/dress.floral/f5f0e6/<id>-0.jpg: the
// picture's garment and colour are the name's.
void expectPictureMatchesName(const QString& name, const QString& picture, qint64 goodsId)
{
    // The groups capture the garment key (a dotted variant after it is matched but not captured),
    // the six-digit hex colour and the goods id. The whole address must match, base included.
    static const QRegularExpression address(QStringLiteral("^http://127\\.0\\.0\\.1:9/img/g/([a-z]+)(?:\\.[a-z]+)*/([0-9a-f]{6})/(\\d+)-\\d\\.jpg$"));
    const QRegularExpressionMatch match = address.match(picture);
    ASSERT_TRUE(match.hasMatch()) << picture.toStdString();
    EXPECT_EQ(match.captured(3).toLongLong(), goodsId);
    // A key that no garment has gives null, and the assertion then stops before the name check
    // dereferences it.
    const demo::Garment* garment = demo::garmentByKey(match.captured(1));
    ASSERT_NE(garment, nullptr) << picture.toStdString();
    EXPECT_TRUE(name.endsWith(QString::fromUtf16(garment->name))) << name.toStdString() << " drawn as " << garment->key;
    bool colourNamed = false;
    // The flag keeps the verdict for the last colour whose name starts the goods name, so the hex
    // in the picture's address must be that colour's.
    for (const demo::Colour& colour : demo::colours())
        if (name.startsWith(QString::fromUtf16(colour.name)))
            colourNamed = match.captured(2) == QLatin1String(colour.hex);
    EXPECT_TRUE(colourNamed) << name.toStdString() << " drawn in " << match.captured(2).toStdString();
}

TEST_F(ShopTest, EveryTappedItemOpensItselfWithNameAndPictureAgreeing)
{
    // Two goods of the daily list open as themselves, each with its SKUs and shop.
    const QOVADailyGoodsData today(data("goods.getDailyGoods", {{"page", 1}}));
    // At least seven goods are required, although only the first four are opened below.
    ASSERT_GE(today.dailyArray.size(), 7);
    EXPECT_FALSE(today.dailyDescription.isEmpty());
    ASSERT_TRUE(today.bannerData);
    QSet<QString> names;
    for (const auto& listed : today.dailyArray.mid(0, 4)) {
        SCOPED_TRACE(listed->name.toStdString());
        expectPictureMatchesName(listed->name, listed->picUrl, listed->goodsId);
        const QOVAGoodsInfoData detail(data("goods.getInfo", {{"goodsId", listed->goodsId}}));
        EXPECT_EQ(detail.goodsId, listed->goodsId);
        EXPECT_EQ(detail.name, listed->name);
        EXPECT_EQ(detail.price, listed->price);
        EXPECT_EQ(detail.goodsType, 1);
        ASSERT_TRUE(detail.qovaGoodsOwnerInfo);
        EXPECT_FALSE(detail.qovaGoodsOwnerInfo->userName.isEmpty());
        EXPECT_FALSE(detail.skuArray.isEmpty());
        EXPECT_FALSE(detail.skuColorsArray.isEmpty());
        for (const auto& sku : detail.skuArray) {
            EXPECT_TRUE(detail.skuColorsArray.contains(sku->color));
            // demo::colourHex turns each SKU's colour name into hex, and the SKU's picture must
            // sit in that colour's folder, so each SKU pictures its own colour.
            EXPECT_TRUE(sku->image.contains(QStringLiteral("/") + demo::colourHex(sku->color) + QStringLiteral("/")))
                << sku->color.toStdString() << " " << sku->image.toStdString();
        }
        EXPECT_GE(detail.originalPrice, detail.price);
        // Name and id together, so four distinct entries mean four distinct goods even if two of
        // them shared a name.
        names.insert(detail.name + QString::number(detail.goodsId));
    }
    EXPECT_EQ(names.size(), 4);

    // The detail's extras and reviews are the asked goods'.
    const qint64 goodsId = today.dailyArray.first()->goodsId;
    const QVariantMap extra = data("goods.getExtra", {{"goodsId", goodsId}});
    // The teletext entry under key "1" is the size table: its type names sizes, and its first
    // image lies among the size-table pictures.
    EXPECT_TRUE(extra["teletext"].toMap()["1"].toMap()["type"].toString().contains(QStringLiteral("尺码")));
    EXPECT_TRUE(extra["teletext"].toMap()["1"].toMap()["images"].toMap()["0"].toMap()["image"].toString().contains("/img/c/sizetable/"));
    // The size table's picture is as large as the reply says, so that the
    // page draws it whole (its rows are as many as the goods' sizes).
    const QVariantMap table = extra["teletext"].toMap()["1"].toMap()["images"].toMap()["0"].toMap();
    // The size table's picture path carries its rows percent-encoded as section 4 of the path
    // split on '/'. Sections 0 to 3 are the empty text before the leading slash, then img, c and
    // sizetable. Once decoded, the rows are separated by '|'.
    const QString rows = QUrl::fromPercentEncoding(QUrl(table["image"].toString()).path(QUrl::FullyEncoded).section(u'/', 4, 4).toUtf8());
    EXPECT_GE(rows.count(u'|'), 1) << "a header and the sizes";
    // demo::sizeTableSize gives the pixel size that a table of those rows is drawn at, and the
    // reply's width and height must equal it.
    EXPECT_EQ(QSize(table["width"].toInt(), table["height"].toInt()), demo::sizeTableSize(rows));
    // Each outfit listed among the extras must wear the goods asked about.
    for (const auto& suit : listOf<QOVASuitData>(extra["suits"].toMap())) {
        bool holds = false;
        for (const auto& goods : suit->goodsArray)
            holds |= goods->goodsId == goodsId;
        EXPECT_TRUE(holds) << "outfit " << suit->suitId << " holds the goods";
    }
    // pageSize 50 takes every review onto one page, so their number can equal the extras'
    // commentCount as long as there are at most fifty.
    const auto reviews = listOf<QOVAGoodsCommentData>(data("goods.getCommentList", {{"outerGoodsId", goodsId}, {"page", 1}, {"pageSize", 50}}));
    EXPECT_EQ(reviews.size(), extra["commentStatistics"].toMap()["commentCount"].toInt());

    // An outfit opens as itself: its goods, the picture of those goods.
    for (const qint64 suitId : {demo::kFirstSuitId, demo::kFirstSuitId + 123}) {
        SCOPED_TRACE(suitId);
        const QOVASuitData suit(data("suit.getInfo", {{"suitId", suitId}}));
        EXPECT_EQ(suit.suitId, suitId);
        ASSERT_GE(suit.goodsArray.size(), 2);
        ASSERT_LE(suit.goodsArray.size(), 5);
        EXPECT_FALSE(suit.username.isEmpty());
        // An avatar's address is derived from the user id alone.
        EXPECT_EQ(suit.avatar, kBase + QStringLiteral("img/a/%1.jpg").arg(suit.userId));
        // The outfit picture's path is /img/o/<look>/<id>.jpg, where look joins garment-colour
        // parts with '+'. Each goods picture's path is /img/g/<garment>/<hex>/..., so parts 3 and
        // 4 joined by '-' rebuild the part the outfit picture shows for that goods, dotted variant
        // included.
        const QString look = QUrl(suit.picUrl).path().section(u'/', 3, 3);
        QStringList worn = look.split(u'+');
        QStringList expected;
        for (const auto& goods : suit.goodsArray) {
            const QStringList parts = QUrl(goods->picUrl).path().split(u'/');
            expected << parts[3] + u'-' + parts[4];
        }
        // Both lists are sorted, so the order of the garments in the picture does not matter.
        worn.sort();
        expected.sort();
        EXPECT_EQ(worn, expected) << suit.picUrl.toStdString();
        EXPECT_TRUE(suit.picUrl.endsWith(QStringLiteral("/%1.jpg").arg(suitId)));

        QList<qint64> skuGoods, suitGoods;
        for (const auto& goods : listOf<QOVAGoodsInfoData>(data("suit.getSkuInfo", {{"suitId", suitId}})["list"].toMap())) {
            EXPECT_FALSE(goods->skuArray.isEmpty());
            skuGoods << goods->goodsId;
        }
        for (const auto& goods : suit.goodsArray)
            suitGoods << goods->goodsId;
        std::sort(skuGoods.begin(), skuGoods.end());
        std::sort(suitGoods.begin(), suitGoods.end());
        EXPECT_EQ(skuGoods, suitGoods);
        const QVariantMap comments = data("suit.getCommentList", {{"suitId", suitId}, {"page", 1}, {"pageSize", 50}})["commentList"].toMap();
        // Sorting the pairs orders the comments by creation time, with ties by floor, so the
        // floors must rise strictly with time. Two comments of the same second pass when their
        // floors differ.
        QList<std::pair<qint64, int>> byTime; // (written, floor)
        for (auto it = comments.begin(); it != comments.end(); ++it) {
            // The map key is the comment's id, passed alongside its fields.
            const QOVACommentData comment(it.value().toMap(), it.key().toLongLong());
            EXPECT_FALSE(comment.content().isEmpty());
            byTime.append({comment.created, it.value().toMap()["floor"].toInt()});
        }
        std::sort(byTime.begin(), byTime.end());
        for (qsizetype i = 1; i < byTime.size(); ++i)
            EXPECT_LT(byTime[i - 1].second, byTime[i].second) << "a later comment has a higher floor";
    }

    // Unknown ids are refused, not answered with another record.
    EXPECT_EQ(refusal("goods.getInfo", {{"goodsId", 1}}), QStringLiteral("商品不存在"));
    // Each unknown id gets its own refusal text rather than the nearest record.
    EXPECT_EQ(refusal("suit.getInfo", {{"suitId", 99}}), QStringLiteral("搭配不存在"));
}

// A listed goods item as its cell shows it.
void expectGoodsCell(const QOVAGoodsData& goods)
{
    EXPECT_GT(goods.goodsId, 0);
    EXPECT_FALSE(goods.name.isEmpty());
    EXPECT_TRUE(goods.picUrl.contains(QStringLiteral("/img/g/"))) << goods.picUrl.toStdString();
    EXPECT_GT(goods.price, 0);
    // A listed price is never above the original price, and every listed goods item is expected to
    // be of type 1.
    EXPECT_GE(goods.originalPrice, goods.price);
    EXPECT_EQ(goods.goodsType, 1);
}

// A listed outfit as its cell shows it.
void expectSuitCell(const QOVASuitData& suit)
{
    EXPECT_GT(suit.suitId, 0);
    // Outfit cells are told apart by their folders: outfit pictures under /img/o/ and avatars
    // under /img/a/. They also need a positive picture width and height.
    EXPECT_TRUE(suit.picUrl.contains(QStringLiteral("/img/o/"))) << suit.picUrl.toStdString();
    EXPECT_FALSE(suit.username.isEmpty());
    EXPECT_TRUE(suit.avatar.contains(QStringLiteral("/img/a/")));
    EXPECT_GT(suit.picWidth(), 0);
    EXPECT_GT(suit.picHeight(), 0);
}

// Each row names a method, its parameters, a check on the data it returns and the asker. The loop
// calls data() for each row, so a non-zero result is flagged, and the check still runs on whatever
// came back.
TEST_F(ShopTest, EveryModelledListAndDetailReadsBackThroughTheAppsRecords)
{
    using Check = std::function<void(const QVariantMap& data)>;
    // goodsUnder and suitsUnder build a check for the list under one key. The ASSERT inside
    // returns only from that inner lambda, so an empty list ends that list's check but not the
    // other rows.
    auto goodsUnder = [](const char* key) -> Check {
        return [key](const QVariantMap& data) {
            const auto list = listOf<QOVAGoodsInfoData>(data[key].toMap());
            ASSERT_FALSE(list.isEmpty()) << key;
            for (const auto& goods : list)
                expectGoodsCell(*goods);
        };
    };
    auto suitsUnder = [](const char* key) -> Check {
        return [key](const QVariantMap& data) {
            const auto list = listOf<QOVASuitData>(data[key].toMap());
            ASSERT_FALSE(list.isEmpty()) << key;
            for (const auto& suit : list)
                expectSuitCell(*suit);
        };
    };
    // The goods and the outfit 42 past the first generated ones.
    const qint64 goodsId = demo::kFirstGoodsId + 42, suitId = demo::kFirstSuitId + 42;
    struct Row {
        const char* method;
        QVariantMap own;
        Check check;
        qint64 asker = -1; // 0: nobody signed in
    };
    const Row rows[] = {
        {"goods.getList", {{"page", 1}, {"pageSize", 20}, {"isHotSort", 1}}, goodsUnder("goodsList")},
        {"goods.getListByTag", {{"tag", QStringLiteral("半身裙")}, {"page", 1}, {"pageSize", 20}}, goodsUnder("goodsList")},
        {"goods.getListByCategory", {{"categoryId", 5}, {"page", 1}, {"pageSize", 20}},
         [&](const QVariantMap& data) {
             // A category list also carries its title, and it holds only goods of the asked
             // category.
             goodsUnder("goodsList")(data);
             EXPECT_EQ(data["title"].toString(), QStringLiteral("包包热卖"));
             for (const auto& goods : listOf<QOVAGoodsData>(data["goodsList"].toMap()))
                 EXPECT_EQ(goods->categoryId, 5);
         }},
        {"goods.getWeeklyHot", {{"page", 1}, {"pageSize", 20}}, goodsUnder("goodsList")},
        {"goods.search", {{"keyword", QStringLiteral("连衣裙")}, {"page", 1}, {"pageSize", 20}}, goodsUnder("goodsList")},
        {"goods.getListByUserId", {{"viewUserId", demo::kFirstShopId}, {"page", 1}, {"pageSize", 20}}, goodsUnder("goodsList")},
        {"goods.getDailyGoods", {{"page", 2}},
         [](const QVariantMap& data) {
             const QOVADailyGoodsData day(data);
             EXPECT_FALSE(day.dailyTag.isEmpty());
             EXPECT_GT(day.timestamp, 0);
             ASSERT_FALSE(day.dailyArray.isEmpty());
             for (const auto& goods : day.dailyArray)
                 expectGoodsCell(*goods);
         }},
        {"goods.getHalfPriceList", {{"page", 1}, {"pageSize", 1}},
         [](const QVariantMap& data) {
             // Only the first half-price day is read. The cent of slack lets a halved price round
             // up.
             const HalfPriceData day(data["list"].toMap()["0"].toMap());
             ASSERT_FALSE(day.goodsArray.isEmpty());
             for (const auto& goods : day.goodsArray)
                 EXPECT_LE(goods->price, goods->originalPrice / 2 + 0.01);
             // A half-price reply also carries a brand groupon with a name.
             EXPECT_EQ(QOVABrandGrouponData(data["brandGroupon"].toMap()).brandName.isEmpty(), false);
         }},
        {"goods.getInfo", {{"goodsId", goodsId}},
         [&](const QVariantMap& data) {
             const QOVAGoodsInfoData goods(data);
             expectGoodsCell(goods);
             EXPECT_EQ(goods.goodsId, goodsId);
             EXPECT_FALSE(goods.tagsArray.isEmpty());
             EXPECT_FALSE(goods.skuSizesArray.isEmpty());
             EXPECT_FALSE(goods.advice.isEmpty());
             EXPECT_FALSE(goods.shareLink.isEmpty());
         }},
        {"goods.getExtra", {{"goodsId", goodsId}},
         [](const QVariantMap& data) {
             EXPECT_FALSE(data["sellerMessage"].toString().isEmpty());
             // Three properties for the goods, and two for each review.
             EXPECT_EQ(data["properties"].toMap().size(), 3);
             const GoodsStatisticsInfo statistics(data["commentStatistics"].toMap());
             // The review count can never be below the count of good reviews.
             EXPECT_GE(statistics.commentCount, statistics.goodCount);
             for (const auto& review : listOf<QOVAGoodsCommentData>(data["commentList"].toMap())) {
                 EXPECT_FALSE(review->content.isEmpty());
                 EXPECT_FALSE(review->userName.isEmpty());
                 EXPECT_EQ(review->propertyArray.size(), 2);
             }
         }},
        {"goods.getCommentList", {{"outerGoodsId", goodsId}, {"page", 1}, {"pageSize", 3}},
         [](const QVariantMap& data) { EXPECT_LE(listOf<QOVAGoodsCommentData>(data).size(), 3); }},
        {"suit.getList", {{"page", 1}, {"pageSize", 20}}, suitsUnder("suitList"), 0}, // everyone's
        {"suit.getList", {{"viewUserId", demo::kFirstTalentId}, {"page", 1}, {"pageSize", 20}},
         [](const QVariantMap& data) {
             // With viewUserId set, the list holds only that talent's outfits; an empty list also
             // passes this check.
             for (const auto& suit : listOf<QOVASuitData>(data["suitList"].toMap()))
                 EXPECT_EQ(suit->userId, demo::kFirstTalentId);
         }},
        {"suit.getHot", {{"page", 1}, {"limit", 20}}, suitsUnder("hotList")},
        {"suit.getChoiceness", {{"page", 1}, {"pageSize", 20}}, suitsUnder("suits")},
        {"suit.getListByTag", {{"tag", QStringLiteral("连衣裙")}, {"page", 1}, {"pageSize", 20}}, suitsUnder("suits")},
        {"suit.getListByCategory", {{"category", QStringLiteral("通勤")}, {"page", 1}, {"pageSize", 20}}, suitsUnder("list")},
        {"suit.search", {{"keyword", QStringLiteral("约会")}, {"page", 1}, {"pageSize", 20}}, suitsUnder("suits")},
        {"suit.getInfo", {{"suitId", suitId}},
         [&](const QVariantMap& data) {
             const QOVASuitData suit(data);
             expectSuitCell(suit);
             EXPECT_EQ(suit.suitId, suitId);
             EXPECT_FALSE(suit.tagsArray.isEmpty());
             EXPECT_EQ(suit.goodsCount, suit.goodsArray.size());
             for (const auto& goods : suit.goodsArray)
                 expectGoodsCell(*goods);
         }},
        {"suit.getSkuInfo", {{"suitId", suitId}}, goodsUnder("list")},
        {"suit.getRecommendSuits", {{"suitId", suitId}},
         [&](const QVariantMap& data) {
             suitsUnder("list")(data);
             for (const auto& suit : listOf<QOVASuitData>(data["list"].toMap()))
                 EXPECT_NE(suit->suitId, suitId);
         }},
        {"suit.getListByAgeCategory", {{"ageCategory", 2}, {"page", 2}, {"pageSize", 20}}, suitsUnder("list")},
        {"suit.getListByFavoriteTags", {{"page", 1}, {"pageSize", 20}}, suitsUnder("list")},
        {"tilingSuit.getNewly", {{"page", 1}, {"pageSize", 20}}, suitsUnder("list")},
        {"tilingSuit.getWeekly", {{"page", 1}, {"pageSize", 20}}, suitsUnder("list")},
        {"suit.getCommentList", {{"suitId", suitId}, {"page", 1}, {"pageSize", 20}}, [](const QVariantMap&) {}},
        {"beautysuit.getRealSuitList", {{"page", 1}, {"pageSize", 20}},
         [&](const QVariantMap& data) {
             suitsUnder("list")(data);
             for (const auto& suit : listOf<QOVASuitData>(data["list"].toMap()))
                 EXPECT_EQ(suit->feedType, 1) << "a real outfit, not an advertisement tile";
         }},
        {"beautysuit.getRealSuitWeeklyList", {{"page", 1}, {"pageSize", 20}},
         [&](const QVariantMap& data) {
             suitsUnder("list")(data);
             // Starting at INT_MAX lets the first outfit pass; each later one may tie with the one
             // before but not exceed it.
             int lastCollects = INT_MAX;
             for (const auto& suit : listOf<QOVASuitData>(data["list"].toMap())) {
                 EXPECT_LE(suit->collectCount, lastCollects) << "most collected first";
                 lastCollects = suit->collectCount;
             }
         }},
        {"beautysuit.show", {},
         [&](const QVariantMap& data) {
             // The show page lists both real outfits and tiled outfits.
             suitsUnder("realSuits")(data);
             suitsUnder("tilingSuits")(data);
         }},
        {"beautysuit.getActivityInfo", {{"activityId", 32}, {"page", 1}, {"pageSize", 20}},
         [&](const QVariantMap& data) {
             // The activity comes back with the asked id.
             EXPECT_EQ(QOVAActivityData(data["activity"].toMap()).activityId, 32);
             suitsUnder("suits")(data);
         }},
        {"business.getRanking", {{"type", 1}},
         [](const QVariantMap& data) {
             // At least ten shops, in order of non-increasing fans, each showing exactly one
             // outfit.
             const auto shops = listOf<QOVAShopkeeperRankData>(data["users"].toMap());
             ASSERT_GE(shops.size(), 10);
             for (qsizetype i = 0; i < shops.size(); ++i) {
                 EXPECT_FALSE(shops[i]->name.isEmpty());
                 if (i > 0)
                     EXPECT_LE(shops[i]->fansCount, shops[i - 1]->fansCount) << "most followed first";
                 ASSERT_EQ(shops[i]->suitArray.size(), 1) << shops[i]->userId;
                 expectSuitCell(*shops[i]->suitArray[0]);
             }
         }},
        {"tag.getSuitList", {},
         [&](const QVariantMap& data) {
             // The lambda's parameter is named data, so the fixture's data() has to be reached as
             // this->data. Each tag listed must name at least one outfit when searched.
             const auto tags = listOf<QOVASuitTag>(data["list"].toMap());
             ASSERT_GE(tags.size(), 12);
             for (const auto& tag : tags) {
                 EXPECT_FALSE(tag->keyPoint.isEmpty());
                 EXPECT_FALSE(this->data("suit.getListByTag", {{"tag", tag->suitTagName->tagName}, {"page", 1}})["suits"].toMap().isEmpty())
                     << tag->suitTagName->tagName.toStdString() << " names no outfit";
             }
             EXPECT_FALSE(data["hot"].toMap().isEmpty());
         }},
        {"tag.getHotSuitList", {},
         [&](const QVariantMap& data) {
             const auto hot = listOf<QOVASuitTag>(data["hotList"].toMap());
             ASSERT_FALSE(hot.isEmpty());
             for (const auto& tag : hot)
                 EXPECT_FALSE(this->data("suit.getListByTag", {{"tag", tag->suitTagName->tagName}, {"page", 1}})["suits"].toMap().isEmpty());
             const auto combinations = listOf<QOVASuitTagCombination>(data["combinationList"].toMap());
             ASSERT_FALSE(combinations.isEmpty());
             for (const auto& combination : combinations) {
                 ASSERT_EQ(combination->tagArray.size(), 2);
                 EXPECT_TRUE(combination->image.contains("/img/o/")) << combination->image.toStdString();
                 // The combination's screen asks for both tags at once: each
                 // outfit it gets wears both.
                 const QString both = combination->tagArray[0]->tagName + u' ' + combination->tagArray[1]->tagName;
                 const auto suits = listOf<QOVASuitData>(this->data("suit.getListByTag", {{"tag", both}, {"page", 1}})["suits"].toMap());
                 ASSERT_FALSE(suits.isEmpty()) << both.toStdString();
                 for (const auto& suit : suits) {
                     const QOVASuitData full(this->data("suit.getInfo", {{"suitId", suit->suitId}}));
                     for (const auto& tag : combination->tagArray)
                         EXPECT_TRUE(full.tagsArray.contains(tag->tagName)) << suit->suitId << " lacks " << tag->tagName.toStdString();
                 }
             }
         }},
        {"media.getHotSuitList", {{"mediaId", 301}, {"page", 1}, {"pageSize", 20}}, suitsUnder("suitList")},
        {"media.getNewlySuitList", {{"mediaId", 301}, {"page", 1}, {"pageSize", 20}}, suitsUnder("suitList")},
        {"suit.getOfflinePatch", {{"pageSize", 3}},
         [](const QVariantMap& data) {
             // The patch groups outfits by style, and pageSize 3 caps each group at three; each
             // outfit's style must equal its group's name.
             const QVariantMap categories = data["categoryList"].toMap();
             ASSERT_GE(categories.size(), 5);
             for (const QVariant& value : categories) {
                 const QString name = value.toMap()["name"].toString();
                 const auto suits = listOf<QOVASuitData>(value.toMap()["suitList"].toMap());
                 ASSERT_FALSE(suits.isEmpty()) << name.toStdString();
                 ASSERT_LE(suits.size(), 3);
                 for (const auto& suit : suits) {
                     expectSuitCell(*suit);
                     EXPECT_EQ(suit->style, name);
                 }
             }
         }},
        {"male.getList", {{"page", 1}, {"pageSize", 20}}, suitsUnder("suits")},
        {"male.getNewly", {{"page", 1}, {"pageSize", 20}}, suitsUnder("suits")},
        {"male.getHot", {{"page", 1}, {"pageSize", 20}}, suitsUnder("suits")},
        {"male.getRecommendSuit", {}, [](const QVariantMap& data) { expectSuitCell(QOVASuitData(data)); }},
        {"suit.getHadGoodsList", {{"page", 1}, {"pageSize", 20}},
         [&](const QVariantMap& data) {
             suitsUnder("suits")(data);
             for (const auto& suit : listOf<QOVASuitData>(data["suits"].toMap()))
                 EXPECT_GE(suit->goodsCount, 2);
         }},
        {"suit.getInfoByIds", {{"suitIds", QVariantMap{{"0", suitId + 1}, {"1", 99}, {"2", suitId}}}},
         [&](const QVariantMap& data) {
             const auto suits = listOf<QOVASuitData>(data["suits"].toMap());
             ASSERT_EQ(suits.size(), 2) << "the unknown outfit left out";
             EXPECT_EQ(suits[0]->suitId, suitId + 1);
             EXPECT_EQ(suits[1]->suitId, suitId);
             expectSuitCell(*suits[0]);
         }},
        {"user.getBuyRecordGoods", {{"page", 1}, {"pageSize", 20}},
         [](const QVariantMap& data) { EXPECT_TRUE(data["goodsList"].toMap().isEmpty()) << "nothing bought yet"; }},
        {"order.getRecommendGoodsList", {{"orderId", "none"}, {"page", 1}, {"pageSize", 20}}, goodsUnder("goodsList")},
        {"goods.getAdvertisement", {},
         [](const QVariantMap& data) {
             const QVariantMap ads = data["advertisement"].toMap();
             ASSERT_EQ(ads.size(), 1);
             EXPECT_TRUE(ads.first().toMap()["image"].toString().contains("/img/c/banner/"));
         }},
        {"brandgroupon.get", {{"brandGrouponId", 3}},
         [](const QVariantMap& data) {
             const QOVABrandGrouponData groupon(data);
             EXPECT_EQ(groupon.brandGrouponId, 3);
             EXPECT_FALSE(groupon.brandName.isEmpty());
             // The forecast is a groupon other than the one asked for.
             EXPECT_NE(QOVABrandGrouponData(data["forecast"].toMap()).brandGrouponId, 3);
             const auto goods = listOf<QOVAGoodsData>(data["goodsList"].toMap());
             ASSERT_FALSE(goods.isEmpty());
             for (const auto& item : goods)
                 expectGoodsCell(*item);
         }},
        {"recommend.get", {{"categoryId", 2}, {"location", QStringLiteral("杭州市")}},
         [](const QVariantMap& data) {
             EXPECT_TRUE(data["canRecommend"].toBool());
             // The location comes back as the bare city name, without the suffix the request
             // carried.
             EXPECT_EQ(data["location"].toString(), QStringLiteral("杭州"));
             const QOVASuitData suit(data["suit"].toMap());
             expectSuitCell(suit);
             EXPECT_GE(suit.goodsArray.size(), 2);
             EXPECT_TRUE(data["suit"].toMap()["recommendDescription"].toString().contains(QStringLiteral("约会")));
         }},
        {"recommend.get", {{"categoryId", 1}, {"location", QStringLiteral("浙江省 宁波市")}},
         [](const QVariantMap& data) {
             // A city the picks do not know is still the city answered.
             EXPECT_EQ(data["location"].toString(), QStringLiteral("宁波"));
             // The pick's description begins with a phrase that names the asked city.
             EXPECT_TRUE(data["suit"].toMap()["recommendDescription"].toString().startsWith(QStringLiteral("明天宁波")));
             expectSuitCell(QOVASuitData(data["suit"].toMap()));
         }},
        {"user.getUserInfo", {},
         [&](const QVariantMap& data) {
             // Without fuserId, the profile is the asker's own.
             EXPECT_EQ(data["userId"].toLongLong(), me);
             EXPECT_FALSE(data["username"].toString().isEmpty());
         }},
        {"user.init", {}, [](const QVariantMap& data) { EXPECT_EQ(data["cartCount"].toInt(), 0); }},
        {"cart.get", {}, [](const QVariantMap& data) { EXPECT_TRUE(listOf<OrderGroupData>(data["groups"].toMap()).isEmpty()); }},
        {"address.getList", {}, [](const QVariantMap& data) { EXPECT_TRUE(data["addresses"].toMap().isEmpty()); }},
        {"order.getList", {{"status", 0}}, [](const QVariantMap& data) { EXPECT_TRUE(data.isEmpty()); }},
    };
    // SCOPED_TRACE labels each failure with the row's method and its parameters as compact JSON,
    // since this one test runs every row. The last rows check a fresh account: an empty cart, no
    // addresses, no orders.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " " + QJsonDocument(QJsonObject::fromVariantMap(row.own)).toJson(QJsonDocument::Compact).toStdString());
        row.check(data(QString::fromLatin1(row.method), row.own, row.asker));
    }
}

// Each case pages one list at sizes 10 and 20 until an empty page. It checks that no page exceeds
// the size, that only the last non-empty page is short, and that no id repeats. The id is an
// outfit's suitId or, for goods, its outerGoodsId.
TEST_F(ShopTest, ListsPageThroughTheirWholeListEndingShortThenEmpty)
{
    struct Case {
        const char* method;
        QVariantMap own;
        const char* key; // the list under "data"
        qint64 asker = -1; // 0: nobody signed in
    };
    const Case cases[] = {
        {"goods.getList", {}, "goodsList"},
        {"goods.getListByTag", {{"tag", QStringLiteral("上衣")}}, "goodsList"},
        {"goods.getListByCategory", {{"categoryId", 4}}, "goodsList"},
        {"goods.search", {{"keyword", QStringLiteral("米白")}}, "goodsList"},
        {"suit.getList", {}, "suitList", 0}, // everyone's
        {"suit.getListByTag", {{"tag", QStringLiteral("通勤")}}, "suits"},
        {"suit.getHot", {}, "hotList"},
        {"beautysuit.getRealSuitList", {}, "list"},
        {"beautysuit.getRealSuitWeeklyList", {}, "list"},
        {"male.getHot", {}, "suits"},
        {"male.getNewly", {}, "suits"},
        {"suit.getHadGoodsList", {}, "suits"},
        {"beautysuit.getActivityInfo", {{"activityId", 31}}, "suits"},
        {"media.getHotSuitList", {{"mediaId", 302}}, "suitList"},
    };
    for (const Case& c : cases) {
        for (const int size : {10, 20}) {
            SCOPED_TRACE(std::string(c.method) + " by " + std::to_string(size));
            QSet<qint64> seen;
            int page = 1;
            int lastSize = size;
            for (;; ++page) {
                QVariantMap own = c.own;
                own.insert("page", page);
                // suit.getHot takes its page size as limit; every other list takes pageSize.
                own.insert(std::string(c.method) == "suit.getHot" ? "limit" : "pageSize", size);
                const QVariantMap list = data(c.method, own, c.asker)[c.key].toMap();
                ASSERT_LE(list.size(), size);
                if (list.isEmpty())
                    break;
                // lastSize holds the previous page's length and starts at the full size, so a
                // non-empty page that follows a short one fails here.
                ASSERT_EQ(lastSize, size) << "a short page came before page " << page;
                lastSize = int(list.size());
                for (const QVariant& item : list) {
                    const QVariantMap record = item.toMap();
                    const qint64 id = record.contains("suitId") ? record["suitId"].toLongLong() : record["outerGoodsId"].toLongLong();
                    EXPECT_FALSE(seen.contains(id)) << id << " twice";
                    seen.insert(id);
                }
                // A list that never ends stops the test at page 100.
                ASSERT_LT(page, 100);
            }
            // At size 20, 45 items come as 20, 20 and 5, then an empty page, so lastSize 5 is
            // short. 40 items come as 20 and 20, then an empty page, so lastSize stays 20 and 40
            // is a multiple of 20.
            EXPECT_TRUE(lastSize < size || seen.size() % size == 0) << "only the last page is short";
            // There must be more than one page of items, so the paging itself is tested.
            EXPECT_GT(seen.size(), size) << "more than one page";
        }
    }
    // Everyone's outfits by the last one seen: the same list as by pages.
    QList<qint64> byPage, byLastId;
    for (int page = 1; page < 100; ++page) {
        const auto suits = listOf<QOVASuitData>(data("suit.getList", {{"page", page}, {"pageSize", 20}}, 0)["suitList"].toMap());
        if (suits.isEmpty())
            break;
        for (const auto& suit : suits)
            byPage << suit->suitId;
    }
    // Cursor paging: the first request carries no lastSuitId and each later one carries the last
    // id seen. It must give the same ids, in the same order, as numbered pages; the guard at 1000
    // ends a cursor that never advances.
    for (qint64 last = 0;;) {
        QVariantMap own{{"pageSize", 20}};
        if (last != 0)
            own.insert("lastSuitId", last);
        const auto suits = listOf<QOVASuitData>(data("suit.getList", own, 0)["suitList"].toMap());
        if (suits.isEmpty())
            break;
        for (const auto& suit : suits)
            byLastId << suit->suitId;
        last = suits.last()->suitId;
        ASSERT_LT(byLastId.size(), 1000);
    }
    EXPECT_EQ(byLastId, byPage);
    // Asked signed out, everyone's list holds every generated outfit, kSuitCount of them.
    EXPECT_EQ(byPage.size(), demo::kSuitCount);

    // A shop's goods are its own.
    for (const auto& goods : listOf<QOVAGoodsInfoData>(
             data("goods.getListByUserId", {{"viewUserId", demo::kFirstShopId + 3}, {"pageSize", 100}})["goodsList"].toMap()))
        EXPECT_EQ(QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", goods->goodsId}})).qovaGoodsOwnerInfo->userId,
                  demo::kFirstShopId + 3);
    // Every goods on the shelf is in the whole list once.
    QSet<qint64> all;
    // Nine pages of 100 reach up to 900 goods, and the set collapses repeats. Its size must exceed
    // 350 while staying within kGoodsCount.
    for (int page = 1; page < 10; ++page)
        for (const QVariant& item : data("goods.getList", {{"page", page}, {"pageSize", 100}})["goodsList"].toMap())
            all.insert(item.toMap()["outerGoodsId"].toLongLong());
    EXPECT_GT(all.size(), 350);
    EXPECT_LE(all.size(), demo::kGoodsCount);

    // The daily list: a day a page, back to its first day, then nothing.
    QSet<qint64> days;
    // Each page is one day, so kDailyDays pages give as many distinct day timestamps.
    for (int page = 1; page <= demo::kDailyDays; ++page) {
        const QOVADailyGoodsData day(data("goods.getDailyGoods", {{"page", page}}));
        EXPECT_FALSE(day.dailyArray.isEmpty()) << page;
        days.insert(day.timestamp);
    }
    EXPECT_EQ(days.size(), demo::kDailyDays);
    EXPECT_TRUE(QOVADailyGoodsData(data("goods.getDailyGoods", {{"page", demo::kDailyDays + 1}})).dailyArray.isEmpty());
    // Days later (a kept data folder), today's picks open the list and the
    // days since are in it.
    now += 40 * 86400;
    // Forty days on, page 1 is a day newer than any seen, and page kDailyDays + 40 still holds
    // goods, so the list has grown by the days that passed. The advertisement and the groupon are
    // still answered.
    const QOVADailyGoodsData later(data("goods.getDailyGoods", {{"page", 1}}));
    EXPECT_FALSE(later.dailyArray.isEmpty());
    EXPECT_GT(later.timestamp, *std::max_element(days.begin(), days.end()));
    EXPECT_FALSE(QOVADailyGoodsData(data("goods.getDailyGoods", {{"page", demo::kDailyDays + 40}})).dailyArray.isEmpty());
    EXPECT_FALSE(data("goods.getAdvertisement")["advertisement"].toMap().isEmpty());
    EXPECT_FALSE(data("goods.getHalfPriceList", {{"page", 1}, {"pageSize", 1}})["brandGroupon"].toMap().isEmpty());
    // Half-price days: the week's running ones, one a page.
    EXPECT_EQ(data("goods.getHalfPriceList", {{"page", 7}, {"pageSize", 1}})["list"].toMap().size(), 1);
    // At one day a page, page 7 holds a half-price day and page 8 none, so seven are running.
    EXPECT_TRUE(data("goods.getHalfPriceList", {{"page", 8}, {"pageSize", 1}})["list"].toMap().isEmpty());
    // The clock is set back, although the fixture is made anew for each test.
    now -= 40 * 86400;
}

// Every "suitId" and "goodsId" anywhere in the reply.
void collectIds(const QVariant& value, QSet<qint64>& suits, QSet<qint64>& goods)
{
    // Maps and lists are walked recursively. A suitId, goodsId or outerGoodsId value is taken and
    // not descended into, and every other map value is searched; values of any other type end the
    // branch. QJsonObject::toVariantMap turns nested objects and arrays into exactly these map and
    // list types.
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.key() == u"suitId")
                suits.insert(it.value().toLongLong());
            else if (it.key() == u"goodsId" || it.key() == u"outerGoodsId")
                goods.insert(it.value().toLongLong());
            else
                collectIds(it.value(), suits, goods);
        }
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList())
            collectIds(item, suits, goods);
    }
}

TEST_F(ShopTest, EveryOutfitAndGoodsAModelledListNamesOpensItself)
{
    // Every modelled method that reads (its name says "get", "show" or
    // "search"), asked for its first and a later page with the parameters
    // lists take: each outfit and goods item it names is the shop's own.
    const QVariantMap own{{"page", 1},
                          {"pageSize", 20},
                          {"tag", QStringLiteral("通勤")},
                          {"category", QStringLiteral("通勤")},
                          {"categoryId", 2},
                          {"keyword", QStringLiteral("连衣裙")},
                          {"viewUserId", demo::kFirstTalentId},
                          {"suitId", demo::kFirstSuitId + 5},
                          {"goodsId", demo::kFirstGoodsId + 5},
                          {"brandGrouponId", 1},
                          {"activityId", 31},
                          {"mediaId", 301},
                          {"type", 1}};
    QSet<qint64> suits, goods;
    QStringList asked;
    // Every modelled method whose part after the first dot starts with get, or is show or search,
    // is asked for pages 1 and 3. One shared parameter set serves all of them. Only successful
    // replies are searched for ids.
    for (const QString& method : demo::Shop::modelledMethods()) {
        const QString verb = method.section(u'.', 1);
        if (!verb.startsWith(u"get") && verb != u"show" && verb != u"search")
            continue;
        asked << method;
        for (const int page : {1, 3}) {
            QVariantMap params = own;
            params.insert("page", page);
            const QJsonObject reply = call(method, params);
            if (reply["result"].toInt() == 0)
                collectIds(reply["data"].toObject().toVariantMap(), suits, goods);
        }
    }
    // These methods must be among those asked, so the sweep cannot pass while they are missing
    // from the modelled list or renamed.
    for (const char* method : {"beautysuit.getRealSuitList", "beautysuit.show", "beautysuit.getActivityInfo", "business.getRanking", "male.getHot",
                               "suit.getHadGoodsList"})
        EXPECT_TRUE(asked.contains(QString::fromLatin1(method))) << method;
    // A missing or empty id reads as 0 through toLongLong, so 0 is dropped before anything is
    // opened.
    suits.remove(0);
    goods.remove(0);
    // More than a hundred of each keeps the sweep from passing on a handful of replies.
    EXPECT_GT(suits.size(), 100);
    EXPECT_GT(goods.size(), 100);
    // Each outfit found must open with result 0 and its own id, and each goods item must open too.
    for (const qint64 suitId : suits) {
        const QJsonObject reply = call("suit.getInfo", {{"suitId", suitId}});
        EXPECT_EQ(reply["result"].toInt(-1), 0) << "outfit " << suitId << " does not open";
        EXPECT_EQ(reply["data"].toObject()["suitId"].toInteger(), suitId);
    }
    for (const qint64 goodsId : goods) {
        const QJsonObject reply = call("goods.getInfo", {{"goodsId", goodsId}});
        EXPECT_EQ(reply["result"].toInt(-1), 0) << "goods " << goodsId << " does not open";
    }
}

TEST_F(ShopTest, TheFollowedFeedAndTheLikedStylesAreTheUsersOwn)
{
    // Nobody followed: no outfits, talents to follow.
    QVariantMap feed = data("social.getStatusList", {{"page", 1}, {"pageSize", 20}});
    EXPECT_TRUE(feed["statusList"].toMap().isEmpty());
    const auto suggested = listOf<QOVAUserData>(feed["recommendUser"].toMap());
    ASSERT_GE(suggested.size(), 2);
    // The first suggested talent is followed; the feed must then hold only that talent's outfits.
    const qint64 followed = suggested[0]->userId;
    data("social.follow", {{"targetUserId", followed}});
    // pageSize 100 gathers the followed talent's outfits onto one page.
    feed = data("social.getStatusList", {{"page", 1}, {"pageSize", 100}});
    const auto suits = listOf<QOVASuitData>(feed["statusList"].toMap());
    ASSERT_FALSE(suits.isEmpty());
    for (const auto& suit : suits) {
        EXPECT_EQ(suit->userId, followed);
        expectSuitCell(*suit);
    }
    // The suggestions leave out anyone already followed.
    for (const auto& user : listOf<QOVAUserData>(feed["recommendUser"].toMap()))
        EXPECT_NE(user->userId, followed) << "one already followed is not suggested";
    // The other account's feed stays empty, because a follow belongs to its follower alone.
    EXPECT_TRUE(data("social.getStatusList", {{"page", 1}}, other)["statusList"].toMap().isEmpty()) << "another user follows nobody";

    // Liked outfits counted by style.
    EXPECT_TRUE(data("suit.getCollectCategoryList")["list"].toMap().isEmpty());
    QHash<QString, int> expected;
    // Three outfits are liked, and each one's style is counted from its own detail, giving the
    // expected count per style.
    for (const qint64 suitId : {demo::kFirstSuitId + 1, demo::kFirstSuitId + 2, demo::kFirstSuitId + 3}) {
        data("suit.collectSuit", {{"suitId", suitId}});
        expected[QOVASuitData(data("suit.getInfo", {{"suitId", suitId}})).style] += 1;
    }
    data("suit.collectSuit", {{"suitId", demo::kFirstSuitId + 1}}); // twice: once
    QHash<QString, int> counted;
    for (const auto& style : listOf<QOVACollectCategoryData>(data("suit.getCollectCategoryList")["list"].toMap()))
        counted[style->name] = style->count;
    EXPECT_EQ(counted, expected);
    // Asked signed out, the styles list gives the same refusal as the other signed-out requests.
    EXPECT_EQ(refusal("suit.getCollectCategoryList", {}, 0), QStringLiteral("请先登录"));
}

TEST_F(ShopTest, AThemeArticleShowsTheShopsOutfitsAndGoods)
{
    struct Case {
        int kind;
        const char* holds; // "suit", "goodsGroups" or "goods"
    };
    // Article kinds 1, 2 and 4 hold outfits, goods groups and goods respectively. Each case takes
    // the lowest-id article of its kind.
    for (const Case& c : {Case{1, "suit"}, Case{2, "goodsGroups"}, Case{4, "goods"}}) {
        SCOPED_TRACE(c.holds);
        // published <= now keeps an article that is not out yet at the fixture's time from being
        // chosen.
        const qint64 mediaId =
            shop.store().value(QStringLiteral("SELECT MIN(id) FROM themes WHERE kind = ? AND published <= ?"), {c.kind, now}).toLongLong();
        ASSERT_GT(mediaId, 0);
        const QVariantMap article = data("media.getMedia", {{"mediaId", mediaId}});
        EXPECT_EQ(article["type"].toInt(), c.kind);
        EXPECT_FALSE(article["subject"].toString().isEmpty());
        // groups keeps each goods group apart for the one-category check; goods gathers every
        // goods item of the article, those in groups included.
        QList<QList<QVariantMap>> groups; // goods of one category each, for the goods groups
        QList<QVariantMap> goods;
        // Reads the numbered entries of a list map in index order, up to the first gap.
        auto goodsOf = [](const QVariantMap& list, QList<QVariantMap>& out) {
            for (int i = 0; list.contains(QString::number(i)); ++i)
                out << list[QString::number(i)].toMap();
        };
        if (std::string(c.holds) == "suit") {
            const auto suits = listOf<QOVASuitData>(article["suit"].toMap());
            EXPECT_GE(suits.size(), 2);
            // Each outfit in the article must list the same goods, in the same order, as its own
            // detail.
            for (const auto& suit : suits) {
                const QOVASuitData full(data("suit.getInfo", {{"suitId", suit->suitId}}));
                EXPECT_EQ(full.suitId, suit->suitId) << "a tapped outfit opens itself";
                QList<qint64> worn, listed;
                for (const auto& item : full.goodsArray)
                    worn << item->goodsId;
                for (const auto& item : suit->goodsArray)
                    listed << item->goodsId;
                EXPECT_EQ(listed, worn);
            }
        } else if (std::string(c.holds) == "goods") {
            goodsOf(article["goods"].toMap(), goods);
        } else {
            const QVariantMap list = article["goodsGroups"].toMap();
            for (int i = 0; list.contains(QString::number(i)); ++i) {
                groups.append(QList<QVariantMap>());
                goodsOf(list[QString::number(i)].toMap()["goods"].toMap(), groups.last());
                // The group's goods are also added to goods, so the cell, duplicate and detail
                // checks below cover them.
                goods += groups.last();
            }
            EXPECT_EQ(groups.size(), 3);
        }
        // Only an outfit article is without goods.
        EXPECT_EQ(goods.isEmpty(), std::string(c.holds) == "suit");
        // seen spans the whole article, groups included, so a goods item placed in two groups
        // fails too.
        QSet<qint64> seen;
        for (const QVariantMap& row : goods) {
            const QOVAGoodsData item(row);
            expectGoodsCell(item);
            EXPECT_FALSE(seen.contains(item.goodsId)) << "none twice";
            seen.insert(item.goodsId);
            const QOVAGoodsInfoData detail(data("goods.getInfo", {{"goodsId", item.goodsId}}));
            EXPECT_EQ(detail.name, item.name) << "a tapped goods item opens itself";
        }
        // Every goods item of a group must share the category of the group's first item.
        for (const QList<QVariantMap>& group : groups) {
            ASSERT_FALSE(group.isEmpty());
            for (const QVariantMap& row : group)
                EXPECT_EQ(QOVAGoodsData(row).categoryId, QOVAGoodsData(group.first()).categoryId) << "a group is of one category";
        }
    }
}

TEST_F(ShopTest, TheOutfitListsAnswerWithoutASessionAndAUsersOwnListsNeedOne)
{
    // Signed out (or before the first registration) the catalogue's lists
    // still show; the followed feed is empty with talents to follow.
    const char* open[] = {"beautysuit.show", "beautysuit.getRealSuitList", "beautysuit.getRealSuitWeeklyList",
                          "beautysuit.getActivityInfo", "tag.getSuitList", "tag.getHotSuitList", "male.getHot",
                          "business.getRanking", "media.getHotSuitList", "media.getNewlySuitList", "suit.getHadGoodsList",
                          "suit.getOfflinePatch", "social.getStatusList"};
    // Each open method is asked signed out with one parameter set that covers all of them; a
    // non-empty data object is all that is checked.
    for (const char* method : open) {
        const QVariantMap answer = data(method, {{"page", 1}, {"pageSize", 20}, {"activityId", 31}, {"mediaId", 301}, {"type", 1}}, 0);
        EXPECT_FALSE(answer.isEmpty()) << method;
    }
    const QVariantMap feed = data("social.getStatusList", {{"page", 1}}, 0);
    EXPECT_TRUE(feed["statusList"].toMap().isEmpty());
    EXPECT_FALSE(feed["recommendUser"].toMap().isEmpty());
    // These methods read or write the user's own things, so each one refuses a signed-out asker.
    // The parameters suit goods.comment and are sent to the others as well.
    for (const char* method : {"user.getBuyRecordGoods", "goods.comment", "suit.getCollectCategoryList"})
        EXPECT_EQ(refusal(method, {{"outerGoodsId", demo::kFirstGoodsId}, {"comment", "好"}}, 0), QStringLiteral("请先登录")) << method;
}

// The goods offered after an order follow what the asker's own order holds;
// another's order tells nothing of what it holds.
TEST_F(ShopTest, GoodsOfferedAfterAnOrderFollowOnlyTheAskersOwnOrder)
{
    // An order of one piece of the least hot goods of a category.
    const qint64 goodsId = shop.store().value(QStringLiteral("SELECT id FROM goods WHERE on_shelf = 1 ORDER BY hot, id LIMIT 1")).toLongLong();
    // The on-shelf goods with the lowest hot value (lowest id among ties), and its category, which
    // one's own order should lead the offered goods with.
    const QVariant category = shop.store().value(QStringLiteral("SELECT category_id FROM goods WHERE id = ?"), {goodsId});
    // Two orders are written straight into the store, T1 for me and T2 for the other account, each
    // with one line of that goods. Status 2 is the status a paid order shows elsewhere in these
    // tests.
    for (const auto& [orderId, owner] : {std::pair{QStringLiteral("T1"), me}, std::pair{QStringLiteral("T2"), other}}) {
        shop.store().run(QStringLiteral("INSERT INTO orders (id, user_id, status, price, postage, benefit, payment_type, address, created) "
                                        "VALUES (?, ?, 2, 100, 0, 0, 8, '', 0)"),
                         {orderId, owner});
        shop.store().run(QStringLiteral("INSERT INTO order_lines (order_id, position, shop_id, goods_id, sku_id, name, colour, size, "
                                        "price, original_price, count) VALUES (?, 0, 0, ?, 0, '', '', '', 100, 100, 1)"),
                         {orderId, goodsId});
    }
    // Returns the first of five offered goods for an order, asked as the given user, or null when
    // nothing is offered.
    const auto firstOffered = [&](const QString& orderId, qint64 asker) {
        const auto goods = listOf<QOVAGoodsData>(data("order.getRecommendGoodsList", {{"orderId", orderId}, {"page", 1}, {"pageSize", 5}}, asker)["goodsList"].toMap());
        return goods.isEmpty() ? std::shared_ptr<QOVAGoodsData>() : goods.first();
    };
    const auto mine = firstOffered(QStringLiteral("T1"), me);
    ASSERT_TRUE(mine);
    EXPECT_EQ(QVariant(shop.store().value(QStringLiteral("SELECT category_id FROM goods WHERE id = ?"), {mine->goodsId})), category)
        << "one's own order: its category first";
    // Asking with the other user's order and with an id no order has must lead with the same
    // goods, so the other user's order reveals nothing.
    const auto theirs = firstOffered(QStringLiteral("T2"), me);
    const auto none = firstOffered(QStringLiteral("none"), me);
    ASSERT_TRUE(theirs);
    ASSERT_TRUE(none);
    EXPECT_EQ(theirs->goodsId, none->goodsId) << "another's order reads as none";
}

TEST_F(ShopTest, OrdersAreNumberedAfterTheDaysLastAndFoundByStateThroughIndexes)
{
    const QList<qint64> goods = buyableGoods(2);
    ASSERT_EQ(goods.size(), 2);
    const QString first = placeOrder({goods[0]});
    // An id is fourteen characters: an eight-character day followed by a six-digit number, and the
    // day's first order is 000001.
    ASSERT_EQ(first.size(), 14) << first.toStdString();
    const QString day = first.left(8);
    EXPECT_EQ(first, day + "000001");
    // A gap in the day's numbers (an order renumbered by hand, a lost one):
    // the next order follows the highest, never reusing a number.
    ASSERT_TRUE(shop.store().write(
        [&] { return shop.store().run(QStringLiteral("UPDATE orders SET id = ? WHERE id = ?"), {day + "000007", first}).isActive(); }));
    // With the day's first order renumbered to 000007, the next order takes 000008. Numbering
    // follows the day's highest id, which the third query below reads with MAX over the day's
    // range of ids.
    EXPECT_EQ(placeOrder({goods[1]}), day + "000008");

    // What every request and every new order ask of the orders reads an
    // index, however many orders there are.
    const struct {
        const char* what;
        // The values match the rest of these tests. An unpaid order lapses after 86400 seconds.
        // The clock moves a paid order on after 1800 seconds. A shipped order gains a step every
        // 1800 seconds while shipping_steps is below 3.
        QString query;
        QVariantList values;
    } asked[] = {
        {"lapsed unpaid orders", "SELECT COUNT(*) FROM orders WHERE status = ? AND created + ? <= ?", {1, 86400, now}},
        {"orders due to move",
         "SELECT id FROM orders WHERE (status = ? AND paid + ? <= ?) OR (status = ? AND shipping_steps < ? AND shipped + "
         "(shipping_steps + 1) * ? <= ?)",
         {2, 1800, now, 4, 3, 1800, now}},
        {"the day's last number", "SELECT MAX(id) FROM orders WHERE id >= ? AND id <= ?", {day + "000000", day + "999999"}},
    };
    // Each query is prefixed with EXPLAIN QUERY PLAN, and SQLite answers with one row per step,
    // the step's text in column 3. A "SCAN orders" step would mean reading the whole table rather
    // than searching an index.
    for (const auto& a : asked) {
        QStringList plan;
        QSqlQuery rows = shop.store().run(QStringLiteral("EXPLAIN QUERY PLAN ") + a.query, a.values);
        while (rows.next())
            plan << rows.value(3).toString();
        EXPECT_FALSE(plan.join(u'|').contains(QStringLiteral("SCAN orders"))) << a.what << ": " << plan.join(u'|').toStdString();
    }
}

TEST_F(ShopTest, BoughtGoodsAreTheBuyersPaidOrdersGoodsAndGoodsCommentsAreKept)
{
    // Bought: only goods of the user's paid orders, each once, paging to the end.
    const QList<qint64> goods = buyableGoods(3);
    ASSERT_EQ(goods.size(), 3);
    // Three orders: the first holds goods 0 and 1, the second, a minute later, holds goods 1
    // again, and the third, with goods 2, is never paid.
    const QString paidOrder = placeOrder({goods[0], goods[1]});
    now += 60;
    const QString paidAgain = placeOrder({goods[1]});
    now += 60;
    placeOrder({goods[2]}); // never paid
    paidAtProvider(paidOrder);
    paidAtProvider(paidAgain);
    QList<qint64> bought;
    // One goods item a page; the loop reads until an empty page, at most nine pages.
    for (int page = 1; page < 10; ++page) {
        const QVariantMap list = data("user.getBuyRecordGoods", {{"page", page}, {"pageSize", 1}})["goodsList"].toMap();
        if (list.isEmpty())
            break;
        ASSERT_EQ(list.size(), 1);
        // Each bought item is read through SuitAddGoodsData, and its name must match the goods'
        // own detail.
        const SuitAddGoodsData item(list["0"].toMap());
        EXPECT_FALSE(item.goodsName.isEmpty());
        EXPECT_TRUE(item.goodsImage.contains(QStringLiteral("/img/g/"))) << item.goodsImage.toStdString();
        EXPECT_EQ(QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", item.goodsId}})).name, item.goodsName);
        bought << item.goodsId;
    }
    // Goods 1 comes first, from the later order, and only once although two orders hold it. Goods
    // 0 follows, and goods 2 of the unpaid order is absent.
    EXPECT_EQ(bought, (QList<qint64>{goods[1], goods[0]})) << "latest bought first, each once, the unpaid order left out";
    EXPECT_TRUE(data("user.getBuyRecordGoods", {{"page", 1}}, other)["goodsList"].toMap().isEmpty()) << "another buyer bought nothing";
    EXPECT_EQ(refusal("user.getBuyRecordGoods", {{"page", 1}}, 0), QStringLiteral("请先登录"));

    // A comment on goods is kept and listed with its reviews, newest first.
    const qint64 goodsId = goods[0];
    const GoodsStatisticsInfo before(data("goods.getExtra", {{"goodsId", goodsId}})["commentStatistics"].toMap());
    // The comment is sent with spaces around it, and the listed review holds it trimmed.
    const qint64 commentId = data("goods.comment", {{"outerGoodsId", goodsId}, {"comment", QStringLiteral("  面料很舒服  ")}})["commentId"].toLongLong();
    EXPECT_GT(commentId, 0);
    const auto reviews = listOf<QOVAGoodsCommentData>(data("goods.getCommentList", {{"outerGoodsId", goodsId}, {"page", 1}, {"pageSize", 100}}));
    ASSERT_FALSE(reviews.isEmpty());
    EXPECT_EQ(reviews.first()->content, QStringLiteral("面料很舒服"));
    EXPECT_FALSE(reviews.first()->userName.isEmpty());
    const GoodsStatisticsInfo after(data("goods.getExtra", {{"goodsId", goodsId}})["commentStatistics"].toMap());
    // A comment adds one to the count and nothing to the good count, so the good percentage stays
    // as it was.
    EXPECT_EQ(after.commentCount, before.commentCount + 1);
    EXPECT_EQ(after.goodCount, before.goodCount);
    EXPECT_FLOAT_EQ(after.goodPercent, before.goodPercent) << "a comment rates nothing";
    struct Refused {
        QVariantMap own;
        qint64 userId;
        const char* message;
    };
    // The refused cases are text that is blank once trimmed, 501 characters (one over the 500
    // limit), an unknown goods id, and a signed-out asker.
    const Refused refused[] = {
        {{{"outerGoodsId", goodsId}, {"comment", "   "}}, me, "请输入评论内容"},
        {{{"outerGoodsId", goodsId}, {"comment", QString(501, u'好')}}, me, "评论不能超过500字"},
        {{{"outerGoodsId", 1}, {"comment", QStringLiteral("好")}}, me, "商品不存在"},
        {{{"outerGoodsId", goodsId}, {"comment", QStringLiteral("好")}}, 0, "请先登录"},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(refusal("goods.comment", r.own, r.userId), QString::fromUtf8(r.message));
    // The list is read again to show that none of the refused comments was kept.
    EXPECT_EQ(listOf<QOVAGoodsCommentData>(data("goods.getCommentList", {{"outerGoodsId", goodsId}, {"page", 1}, {"pageSize", 100}})).size(),
              reviews.size())
        << "a refused comment is not kept";
}

TEST_F(ShopTest, BoughtGoodsAreOnlyThoseOfOrdersPaidAndKept)
{
    const QList<qint64> goods = buyableGoods(6);
    ASSERT_EQ(goods.size(), 6);
    // Lapses while the others are placed a day later, a minute apart.
    const QString lapsed = placeOrder({goods[5]});
    now += 24 * 3600;
    const QString kept = placeOrder({goods[0]});
    now += 60;
    const QString refunded = placeOrder({goods[1]});
    now += 60;
    const QString partly = placeOrder({goods[2], goods[3]});
    placeOrder({goods[4]}); // never paid
    // The three orders are paid at the provider; the lapsed order and the last order stay unpaid.
    for (const QString& id : {kept, refunded, partly})
        EXPECT_TRUE(paidAtProvider(id));
    // The whole order refunded through its refund page; one line of another
    // refunded alone.
    demo::Fields refund;
    // The refund page takes the order id and the token stored with the order, as the order's own
    // link carries it.
    refund.fields = {{"orderId", refunded},
                     {"token", shop.store().value(QStringLiteral("SELECT refund_token FROM orders WHERE id = ?"), {refunded}).toString()}};
    QByteArray body, type;
    int status = 0;
    // answerPage fills in body, type and status; 200 means the refund was taken.
    ASSERT_TRUE(shop.answerPage("POST", QStringLiteral("/web/refund"), refund, &body, &type, &status));
    ASSERT_EQ(status, 200);
    // One line of the partly refunded order is marked refunded straight in the store, with
    // refund_status 8.
    shop.store().run(QStringLiteral("UPDATE order_lines SET refund_status = 8 WHERE order_id = ? AND goods_id = ?"), {partly, goods[2]});
    // The clock is not run here, yet the lapsed order reads as 32, the status the unpaid-order
    // test sees once the clock cancels an order.
    ASSERT_EQ(QOVAOrderData(data("order.getInfo", {{"orderId", lapsed}})).status, 32);

    QList<qint64> bought;
    for (const auto& item : listOf<SuitAddGoodsData>(data("user.getBuyRecordGoods", {{"page", 1}, {"pageSize", 20}})["goodsList"].toMap()))
        bought << item->goodsId;
    // Latest first: goods 3, the kept line of the partly refunded order, which was placed last,
    // then goods 0 of the kept order.
    EXPECT_EQ(bought, (QList<qint64>{goods[3], goods[0]})) << "no unpaid, cancelled or refunded order, no refunded line";
}

TEST_F(ShopTest, SearchFindsNamesAndTagsAndNothingForStrangeText)
{
    // Each keyword must find goods, and every goods found must carry the expected word in its
    // name. For the third keyword, the word searched and the word required in the names differ.
    for (const auto& [keyword, expectedWord] : std::initializer_list<std::pair<const char*, const char*>>{
             {"阔腿裤", "阔腿裤"}, {"雪纺", "雪纺"}, {"小白鞋", "运动鞋"}}) {
        const auto goods = listOf<QOVAGoodsInfoData>(data("goods.search", {{"keyword", QString::fromUtf8(keyword)}, {"pageSize", 100}})["goodsList"].toMap());
        ASSERT_FALSE(goods.isEmpty()) << keyword;
        for (const auto& item : goods)
            EXPECT_TRUE(item->name.contains(QString::fromUtf8(expectedWord))) << keyword << ": " << item->name.toStdString();
    }
    // A percent sign, a phrase with a quote and an underscore must each find nothing, so the
    // keyword is matched as plain text, not as a pattern or as query text.
    EXPECT_TRUE(data("goods.search", {{"keyword", "%"}})["goodsList"].toMap().isEmpty());
    EXPECT_TRUE(data("goods.search", {{"keyword", "' OR 1=1 --"}})["goodsList"].toMap().isEmpty());
    EXPECT_TRUE(data("suit.search", {{"keyword", "_"}})["suits"].toMap().isEmpty());
}

TEST_F(ShopTest, TheCartTakesWhatIsInStockAndTheCheckoutCountsItsLines)
{
    const QList<qint64> goods = buyableGoods(3);
    ASSERT_EQ(goods.size(), 3);
    // One SKU in stock from each of three goods; the third goods is used only for the refusals.
    const auto first = skuInStock(goods[0]), second = skuInStock(goods[1]), third = skuInStock(goods[2]);

    EXPECT_EQ(data("cart.add", {{"goods[0]", line(goods[0], first->skuId, 1)}})["count"].toInt(), 1);
    EXPECT_EQ(data("cart.add", {{"goods[0]", line(goods[1], second->skuId, 2)}})["count"].toInt(), 3);
    // The count in each reply is the cart's total of pieces: 1, then 1 + 2 = 3, then the same SKU
    // again makes 4, added to its existing line.
    EXPECT_EQ(data("cart.add", {{"goods[0]", line(goods[0], first->skuId, 1)}})["count"].toInt(), 4) << "the same SKU adds up";
    // One piece more than the SKU's stock is refused, and an SKU id 1000000 past a real one is
    // refused as unknown goods.
    EXPECT_EQ(refusal("cart.add", {{"goods[0]", line(goods[2], third->skuId, third->stockCount + 1)}}), QStringLiteral("库存不足"));
    EXPECT_EQ(refusal("cart.add", {{"goods[0]", line(goods[2], third->skuId + 1000000, 1)}}), QStringLiteral("商品不存在"));
    EXPECT_EQ(data("user.init")["cartCount"].toInt(), 4);
    EXPECT_EQ(data("user.init", {}, other)["cartCount"].toInt(), 0) << "another user's cart";

    // Sold-out and off-shelf goods are refused with their reason.
    qint64 soldOutSku = 0;
    // Finds the first sold-out goods in the first four pages of 100; its first SKU is then offered
    // to the cart.
    for (int page = 1; page < 5 && soldOutSku == 0; ++page)
        for (const auto& item : listOf<QOVAGoodsInfoData>(data("goods.getList", {{"page", page}, {"pageSize", 100}})["goodsList"].toMap()))
            if (item->isSoldOut && soldOutSku == 0)
                soldOutSku = QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", item->goodsId}})).skuArray.first()->skuId;
    ASSERT_NE(soldOutSku, 0);
    EXPECT_EQ(refusal("cart.add", {{"goods[0]", line(soldOutSku / 100, soldOutSku, 1)}}), QStringLiteral("库存不足"));

    const auto groups = listOf<OrderGroupData>(data("cart.get")["groups"].toMap());
    int pieces = 0;
    QSet<qint64> skus;
    // Across the groups, the pieces add up to 4, from exactly the two SKUs added.
    for (const auto& group : groups) {
        EXPECT_FALSE(group->username.isEmpty());
        for (const auto& l : group->orderGoodsArray) {
            pieces += l->count;
            skus.insert(l->skuId);
            EXPECT_FALSE(l->name.isEmpty());
        }
    }
    EXPECT_EQ(pieces, 4);
    EXPECT_EQ(skus, (QSet<qint64>{first->skuId, second->skuId}));

    // The checkout shows the same lines and count, its total adds up.
    const QOVAOrderData preview(data("order.preview", {{"goods[0]", line(goods[0], first->skuId, 2)},
                                                       {"goods[1]", line(goods[1], second->skuId, 2)}}));
    // A preview has no order id, since nothing is placed.
    EXPECT_TRUE(preview.orderId.isEmpty());
    EXPECT_EQ(preview.buyCount, 4);
    double sum = 0;
    for (const auto& group : preview.orderGroupArray)
        sum += group->totalPrice;
    // The platform coupon the preview selected, if any. The weak pointer locks to null when none
    // is selected, and the coupon's favorablePrice is what comes off the sum of the groups'
    // totals.
    const double platformOff = preview.orderCoupon && preview.orderCoupon->selectedCouponData.lock()
        ? preview.orderCoupon->selectedCouponData.lock()->favorablePrice
        : 0;
    // The preview's price must equal the groups' totals less that platform discount, within a
    // cent.
    EXPECT_NEAR(preview.price, sum - platformOff, 0.01);
    // Five payment kinds, each with a picture from the payment pictures.
    ASSERT_EQ(preview.paymentInfoArray.size(), 5);
    for (const auto& kind : preview.paymentInfoArray)
        EXPECT_TRUE(kind->image.contains("/img/c/pay/")) << kind->image.toStdString();

    // Deleting a line takes it out.
    EXPECT_EQ(data("cart.delete", {{"goods[0]", line(goods[1], second->skuId, 2)}})["count"].toInt(), 2);
    // Deleting the second goods' line leaves 2 pieces in a single group.
    EXPECT_EQ(listOf<OrderGroupData>(data("cart.get")["groups"].toMap()).size(), 1);
}

TEST_F(ShopTest, APieceCountThatIsNotAWholeNumberFromOneUpIsRefusedAndChangesNothing)
{
    const QList<qint64> goods = buyableGoods(1);
    ASSERT_EQ(goods.size(), 1);
    const qint64 sku = skuInStock(goods[0])->skuId;
    // Stock is set to 5, so the accepted count of 2 leaves a known remainder.
    shop.store().write([&] { return shop.store().run(QStringLiteral("UPDATE skus SET stock = 5 WHERE id = ?"), {sku}).isActive(); });
    auto stock = [&] { return shop.store().value(QStringLiteral("SELECT stock FROM skus WHERE id = ?"), {sku}).toInt(); };
    auto orders = [&] { return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders WHERE user_id = ?"), {me}).toInt(); };
    const QString countRefused = QStringLiteral("购买数量须为正整数");
    // The refused counts are text, a fraction, an empty string, exponent form, 2147483648 (one
    // past the largest 32-bit int), zero, a negative and hex. Only "2" is taken, and it comes
    // last, so every refused case meets the untouched stock.
    const struct {
        const char* count;
        bool taken;
    } counts[] = {
        {"abc", false}, {"1.5", false}, {"", false},   {"1e3", false}, {"2147483648", false},
        {"0", false},   {"-1", false},  {"0x2", false}, {"2", true},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(std::string("count \"") + c.count + "\"");
        const QVariantMap sent{{"goodsId", QString::number(goods[0])}, {"skuId", sku}, {"count", QString::fromUtf8(c.count)}};
        // The cart count, stock and order count are read before each case, so a refused case can
        // be shown to change none of them.
        const int carted = data("user.init")["cartCount"].toInt(), stocked = stock(), placed = orders();
        if (!c.taken) {
            // The same refusal comes from all three ways a count enters: the cart, the checkout
            // preview and the payment.
            EXPECT_EQ(refusal("cart.add", {{"goods[0]", sent}}), countRefused);
            EXPECT_EQ(refusal("order.preview", {{"goods[0]", sent}}), countRefused);
            EXPECT_EQ(refusal("order.pay", {{"goods[0]", sent}, {"address", payAddress()}, {"paymentType", 8}}), countRefused);
            EXPECT_EQ(data("user.init")["cartCount"].toInt(), carted) << "the cart is as it was";
            EXPECT_EQ(stock(), stocked);
            EXPECT_EQ(orders(), placed) << "no order";
        } else {
            // Accepted, the count grows the cart by 2, the preview counts 2, and paying takes 2
            // from stock and adds one order.
            EXPECT_EQ(data("cart.add", {{"goods[0]", sent}})["count"].toInt(), carted + 2);
            EXPECT_EQ(QOVAOrderData(data("order.preview", {{"goods[0]", sent}})).buyCount, 2);
            data("order.pay", {{"goods[0]", sent}, {"address", payAddress()}, {"paymentType", 8}});
            EXPECT_EQ(stock(), stocked - 2);
            EXPECT_EQ(orders(), placed + 1);
        }
    }
}

TEST_F(ShopTest, AddressesAreKeptWithTheirRegionsAndOneDefault)
{
    EXPECT_TRUE(data("address.getList")["addresses"].toMap().isEmpty());
    const qint64 home = saveAddress();
    // The second address is not marked as the default, so the first one stays the default.
    const qint64 office = data("address.set", {{"name", "王佳"}, {"phone", "18600001111"}, {"provinceId", 11}, {"cityId", 1101},
                                               {"countyId", 110105}, {"address", "建国路 88 号"}})["id"].toLongLong();
    EXPECT_NE(home, office);
    // Province 11 with the city id of saveAddress's province is refused as a wrong region, and a
    // phone number of letters is refused.
    EXPECT_EQ(refusal("address.set", {{"name", "王佳"}, {"phone", "1"}, {"provinceId", 11}, {"cityId", 3301}, {"countyId", 330106},
                                      {"address", "x"}}),
              QStringLiteral("请选择正确的省市区"));
    EXPECT_EQ(refusal("address.set", {{"name", "王佳"}, {"phone", "abcdefghijk"}, {"provinceId", 11}, {"cityId", 1101},
                                      {"countyId", 110105}, {"address", "建国路 88 号"}}),
              QStringLiteral("请填写正确的手机号码"));
    // Each call asks for the list afresh, so every check sees the state after the latest change.
    auto list = [&] { return listOf<QOVAAddressData>(data("address.getList")["addresses"].toMap()); };
    ASSERT_EQ(list().size(), 2);
    EXPECT_TRUE(list()[0]->isDefault);
    // The region ids come back as names.
    EXPECT_EQ(list()[0]->province, QStringLiteral("浙江省"));
    EXPECT_EQ(list()[0]->county, QStringLiteral("西湖区"));
    data("address.setDefault", {{"id", office}});
    // After setDefault the list keeps its order, but the default moves to the second entry.
    EXPECT_FALSE(list()[0]->isDefault);
    EXPECT_TRUE(list()[1]->isDefault);
    // The checkout takes the chosen address.
    const QList<qint64> goods = buyableGoods(1);
    const auto sku = skuInStock(goods[0]);
    // The preview takes the address id it is given rather than the default, so the home address is
    // shown.
    const QOVAOrderData preview(data("order.preview", {{"goods[0]", line(goods[0], sku->skuId, 1)}, {"addressId", home}}));
    ASSERT_TRUE(preview.addressData);
    EXPECT_EQ(preview.addressData->name, QStringLiteral("林小夏"));
    data("address.delete", {{"id", office}});
    ASSERT_EQ(list().size(), 1);
    EXPECT_TRUE(list()[0]->isDefault) << "the one left is the default";
    // A deleted id is refused, and the other account has no addresses.
    EXPECT_EQ(refusal("address.delete", {{"id", office}}), QStringLiteral("地址不存在"));
    EXPECT_TRUE(data("address.getList", {}, other)["addresses"].toMap().isEmpty());
}

TEST_F(ShopTest, PayingMakesOneOrderAndPaysThatOrderAgain)
{
    const QList<qint64> goods = buyableGoods(2);
    const auto first = skuInStock(goods[0]), second = skuInStock(goods[1]);
    // Both lines are put in the cart first, so paying can be seen to take them out.
    data("cart.add", {{"goods[0]", line(goods[0], first->skuId, 1)}, {"goods[1]", line(goods[1], second->skuId, 1)}});
    const QVariantMap lines{{"goods[0]", line(goods[0], first->skuId, 1)}, {"goods[1]", line(goods[1], second->skuId, 1)}};
    const QOVAOrderData preview(data("order.preview", lines));

    QVariantMap pay = lines;
    pay.insert("address", payAddress());
    pay.insert("paymentType", 8);
    // The placed order's price must match the preview's.
    const QVariantMap paid = data("order.pay", pay);
    const QString orderId = paid["orderId"].toString();
    ASSERT_FALSE(orderId.isEmpty());
    EXPECT_NEAR(paid["price"].toDouble(), preview.price, 0.001);
    EXPECT_TRUE(data("cart.get")["groups"].toMap().isEmpty()) << "bought lines leave the cart";
    EXPECT_FALSE(data("order.getPayResult", {{"orderId", orderId}})["payResult"].toBool()) << "nobody has paid yet";

    // Paying again with another kind: the same order.
    const QVariantMap again = data("order.pay", {{"orderId", orderId}, {"paymentType", 2}});
    // Paying again by order id with another payment kind returns the same order at the same price,
    // not a second order.
    EXPECT_EQ(again["orderId"].toString(), orderId);
    EXPECT_NEAR(again["price"].toDouble(), preview.price, 0.001);
    // A preview by order id shows the placed order with its price and its address.
    const QOVAOrderData kept(data("order.preview", {{"orderId", orderId}}));
    EXPECT_EQ(kept.orderId, orderId);
    EXPECT_NEAR(kept.price, preview.price, 0.001);
    ASSERT_TRUE(kept.addressData);
    EXPECT_EQ(kept.addressData->name, QStringLiteral("林小夏"));
    // Status 1 lists the unpaid orders, and exactly this one is there.
    const auto unpaid = listOf<QOVAOrderData>(data("order.getList", {{"status", 1}, {"page", 1}, {"pageSize", 20}}));
    ASSERT_EQ(unpaid.size(), 1);
    EXPECT_EQ(unpaid[0]->orderId, orderId);

    // Paid once at the provider: the pay result says so, a third payment is refused.
    paidAtProvider(orderId);
    EXPECT_TRUE(data("order.getPayResult", {{"orderId", orderId}})["payResult"].toBool());
    // markPaid refuses a second payment of the same order.
    EXPECT_FALSE(paidAtProvider(orderId)) << "paid once";
    EXPECT_EQ(refusal("order.pay", {{"orderId", orderId}, {"paymentType", 8}}), QStringLiteral("订单已支付"));
    // Status 0 lists every order and status 2 the paid ones.
    EXPECT_EQ(listOf<QOVAOrderData>(data("order.getList", {{"status", 0}})).size(), 1) << "one order in all";
    EXPECT_EQ(listOf<QOVAOrderData>(data("order.getList", {{"status", 2}})).size(), 1);

    // Someone else's order is not theirs to see or pay.
    EXPECT_EQ(refusal("order.getInfo", {{"orderId", orderId}}, other), QStringLiteral("订单不存在"));
    // The other account gets neither the detail nor the payment, as though the order did not
    // exist, and its pay result reads false.
    EXPECT_EQ(refusal("order.pay", {{"orderId", orderId}, {"paymentType", 8}}, other), QStringLiteral("订单不存在"));
    EXPECT_FALSE(data("order.getPayResult", {{"orderId", orderId}}, other)["payResult"].toBool());
    // Without an address there is no order.
    QVariantMap noAddress = lines;
    noAddress.insert("paymentType", 8);
    // With lines but no address, order.pay refuses.
    EXPECT_EQ(refusal("order.pay", noAddress), QStringLiteral("请填写收货地址"));
}

TEST_F(ShopTest, AnUnpaidOrderHoldsItsPiecesUntilTheClockCancelsIt)
{
    const QList<qint64> goods = buyableGoods(1);
    ASSERT_EQ(goods.size(), 1);
    const qint64 sku = skuInStock(goods[0])->skuId;
    // Stock is set to 3 so the counts below are known.
    shop.store().write([&] { return shop.store().run(QStringLiteral("UPDATE skus SET stock = 3 WHERE id = ?"), {sku}).isActive(); });
    auto stock = [&] { return shop.store().value(QStringLiteral("SELECT stock FROM skus WHERE id = ?"), {sku}).toInt(); };

    // Lines of one SKU are counted together against its stock.
    const QVariantMap twice{{"goods[0]", line(goods[0], sku, 2)}, {"goods[1]", line(goods[0], sku, 2)}};
    // Two lines of the same SKU, 2 pieces each, make 4 against a stock of 3. They are refused in
    // both preview and payment, although each line would fit alone.
    EXPECT_EQ(refusal("order.preview", twice), QStringLiteral("库存不足"));
    QVariantMap payTwice = twice;
    payTwice.insert("address", payAddress());
    payTwice.insert("paymentType", 8);
    EXPECT_EQ(refusal("order.pay", payTwice), QStringLiteral("库存不足"));
    EXPECT_EQ(stock(), 3) << "nothing sold";

    // The whole stock in one unpaid order: held for it, so the order itself
    // stays payable wherever it shows, while others find the SKU gone.
    const QString orderId = data("order.pay", {{"goods[0]", line(goods[0], sku, 1)}, {"goods[1]", line(goods[0], sku, 2)},
                                               {"address", payAddress()}, {"paymentType", 8}})["orderId"].toString();
    // 1 + 2 pieces take the whole stock of 3, so the stock reads 0 while the order is still
    // unpaid.
    ASSERT_FALSE(orderId.isEmpty());
    EXPECT_EQ(stock(), 0);
    // value(0, default) supplies an empty order when the unpaid list is empty, so the loop then
    // fails on the id instead of dereferencing nothing.
    const QOVAOrderData listed = *listOf<QOVAOrderData>(data("order.getList", {{"status", 1}})).value(0, std::make_shared<QOVAOrderData>());
    const QOVAOrderData detail(data("order.getInfo", {{"orderId", orderId}}));
    const QOVAOrderData preview(data("order.preview", {{"orderId", orderId}}));
    // Wherever it shows, the order holding the stock is neither over stock nor sold out, so it
    // stays payable.
    for (const QOVAOrderData* order : {&listed, &detail, &preview}) {
        EXPECT_EQ(order->orderId, orderId);
        EXPECT_FALSE(order->isOverStock);
        EXPECT_FALSE(order->isSoldOut);
    }
    // The other account finds the SKU gone.
    EXPECT_EQ(refusal("cart.add", {{"goods[0]", line(goods[0], sku, 1)}}, other), QStringLiteral("库存不足"));
    EXPECT_EQ(data("order.pay", {{"orderId", orderId}, {"paymentType", 2}})["orderId"].toString(), orderId);

    // A day of the demo clock later the order is cancelled and its pieces are back.
    now += 24 * 3600 - 1;
    // One second short of 24 hours, the clock leaves the order unpaid (status 1). At exactly 24
    // hours it is cancelled (status 32) and its three pieces return.
    shop.runClock();
    EXPECT_EQ(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).status, 1);
    now += 1;
    shop.runClock();
    EXPECT_EQ(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).status, 32);
    EXPECT_EQ(stock(), 3);
    // A cancelled order refuses payment, reports no payment, and markPaid refuses it too.
    EXPECT_EQ(refusal("order.pay", {{"orderId", orderId}, {"paymentType", 8}}), QStringLiteral("订单已取消"));
    EXPECT_FALSE(data("order.getPayResult", {{"orderId", orderId}})["payResult"].toBool());
    EXPECT_FALSE(paidAtProvider(orderId)) << "a cancelled order is not paid";
    shop.runClock();
    // A second clock run does not return the pieces again, so the stock stays 3.
    EXPECT_EQ(stock(), 3) << "put back once";
}

TEST_F(ShopTest, ThePreviewAndThePaymentTakeTheCouponsTheBuyerChose)
{
    const QList<qint64> goods = buyableGoods(1);
    ASSERT_EQ(goods.size(), 1);
    const qint64 sku = skuInStock(goods[0])->skuId;
    shop.store().write([&] { return shop.store().run(QStringLiteral("UPDATE skus SET stock = 500 WHERE id = ?"), {sku}).isActive(); });
    // Enough pieces for the platform's and the shop's spend.
    const QOVAOrderData one(data("order.preview", {{"goods[0]", line(goods[0], sku, 1)}}));
    ASSERT_EQ(one.orderGroupArray.size(), 1);
    // The unit price comes from a one-piece preview, which has a single shop group.
    const double unit = one.orderGroupArray[0]->orderGoodsArray.value(0)->price;
    ASSERT_GT(unit, 0);
    // For example, a unit price of 89 gives ceil(300 / 89) = 4, plus 1, so 5 pieces and a goods
    // total of 445, above 300.
    const int count = int(std::ceil(300 / unit)) + 1;
    // Shop coupons are chosen per shop, under a key holding the shop group's userId.
    const QString shopKey = QStringLiteral("shopCoupons[%1]").arg(one.orderGroupArray[0]->userId);
    const double goodsTotal = unit * count; // ships free at this amount

    // Returns the id of the coupon a list has selected, or 0 when there is no list or nothing is
    // selected.
    auto selected = [](const std::shared_ptr<OrderCouponListData>& list) {
        auto coupon = list ? list->selectedCouponData.lock() : nullptr;
        return coupon ? coupon->couponId : 0;
    };
    struct Case {
        const char* platform;
        const char* shopCoupon; // null: not sent
        double off;             // yuan taken off; < 0: refused
        qint64 platformTaken, shopTaken;
    };
    // The rows fix the coupons' worth: 501 alone takes 20 off, 601 alone takes 10, and both
    // together take 30. The rows with a negative off must be refused.
    const Case cases[] = {
        {"0", nullptr, 30, 501, 601},  // nothing chosen yet: the best that applies
        {"1", nullptr, 10, 1, 601},    // "不使用优惠券" for the platform
        {"1", "1", 0, 1, 1},           // and for the shop
        {"501", "601", 30, 501, 601},
        {"0", "1", 20, 501, 1},
        {"502", nullptr, -1, 0, 0},    // offered but out of reach
        {"9999", nullptr, -1, 0, 0},   // never offered
        {"0", "9999", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " / " + (c.shopCoupon ? c.shopCoupon : "-"));
        // The shop's coupon is sent under its key only when the row names one, so a row without
        // one tests the shop's own choice.
        QVariantMap own{{"goods[0]", line(goods[0], sku, count)}, {"platformCouponId", c.platform}};
        if (c.shopCoupon)
            own.insert(shopKey, c.shopCoupon);
        // A refused coupon fails both the preview and the payment, and the count of all orders
        // shows that none was placed.
        if (c.off < 0) {
            EXPECT_EQ(refusal("order.preview", own), QStringLiteral("所选优惠券不能用于这个订单"));
            QVariantMap pay = own;
            pay.insert("address", payAddress());
            pay.insert("paymentType", 8);
            const int orders = shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt();
            EXPECT_EQ(refusal("order.pay", pay), QStringLiteral("所选优惠券不能用于这个订单"));
            EXPECT_EQ(shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt(), orders) << "no order placed";
            continue;
        }
        const QOVAOrderData preview(data("order.preview", own));
        // The price is the goods total less the row's discount.
        EXPECT_NEAR(preview.price, goodsTotal - c.off, 0.01);
        EXPECT_EQ(selected(preview.orderCoupon), c.platformTaken);
        EXPECT_EQ(selected(preview.orderGroupArray.value(0)->shopCoupon), c.shopTaken);
    }

    // Placed without the platform coupon: charged that total, and the order
    // keeps the choice until the buyer chooses again.
    QVariantMap pay{{"goods[0]", line(goods[0], sku, count)}, {"platformCouponId", "1"}, {"address", payAddress()}, {"paymentType", 8}};
    // Placed with the platform coupon declined, the order is charged 10 less, from the shop
    // coupon.
    const QVariantMap placed = data("order.pay", pay);
    const QString orderId = placed["orderId"].toString();
    EXPECT_NEAR(placed["price"].toDouble(), goodsTotal - 10, 0.01);
    // platformCouponId 0 on an existing order keeps its stored choice, so the preview still shows
    // 10 off. Choosing 501 in a preview shows 30 off, but the choice is not kept.
    EXPECT_NEAR(QOVAOrderData(data("order.preview", {{"orderId", orderId}, {"platformCouponId", 0}})).price, goodsTotal - 10, 0.01);
    EXPECT_NEAR(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).price, goodsTotal - 10, 0.01);
    EXPECT_NEAR(QOVAOrderData(data("order.preview", {{"orderId", orderId}, {"platformCouponId", 501}})).price, goodsTotal - 30, 0.01);
    EXPECT_NEAR(data("order.pay", {{"orderId", orderId}, {"paymentType", 2}})["price"].toDouble(), goodsTotal - 10, 0.01)
        << "a preview alone changes nothing";
    // Paying with 501 changes the order's choice to 30 off, and the order's detail then shows it.
    EXPECT_NEAR(data("order.pay", {{"orderId", orderId}, {"platformCouponId", 501}, {"paymentType", 2}})["price"].toDouble(),
                goodsTotal - 30, 0.01);
    EXPECT_NEAR(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).price, goodsTotal - 30, 0.01);
}

TEST_F(ShopTest, TheDemoClockShipsPaidOrdersAndTheBuyerReceivesAndReviews)
{
    const QList<qint64> goods = buyableGoods(1);
    const auto sku = skuInStock(goods[0]);
    const int stock = sku->stockCount;
    const QString orderId = data("order.pay", {{"goods[0]", line(goods[0], sku->skuId, 1)}, {"address", payAddress()}, {"paymentType", 8}})["orderId"].toString();
    EXPECT_EQ(skuInStock(goods[0]) ? QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", goods[0]}})).skuArray.size() : 0,
              QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", goods[0]}})).skuArray.size());
    for (const auto& s : QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", goods[0]}})).skuArray)
        if (s->skuId == sku->skuId)
            EXPECT_EQ(s->stockCount, stock - 1) << "the piece is held for the order";
    // Before shipping, receiving the goods is refused.
    EXPECT_EQ(refusal("order.receiveGoods", {{"orderId", orderId}}), QStringLiteral("订单还不能确认收货"));
    // One's own page counts the order under its state as it moves on.
    const auto counted = [&] {
        // Reads the asker's own order counts and lists each state with a positive count, for
        // example "notPaid1" or "shipped1".
        const QVariantMap counts = data("user.getUserInfo")["orderStatusCounts"].toMap();
        QStringList in;
        for (const char* key : {"notPaid", "notShipped", "shipped", "canComment"})
            if (counts.value(QLatin1String(key)).toInt() > 0)
                in << QString::fromLatin1(key) + QString::number(counts.value(QLatin1String(key)).toInt());
        return in.join(u' ');
    };
    EXPECT_EQ(counted(), QStringLiteral("notPaid1"));
    paidAtProvider(orderId);
    EXPECT_EQ(counted(), QStringLiteral("notShipped1"));
    // Before shipping, the address can still be changed and the seller can be reminded.
    QVariantMap moved = payAddress();
    moved.insert("name", QStringLiteral("王佳"));
    data("order.setAddress", {{"orderId", orderId}, {"address", moved}});
    EXPECT_EQ(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).addressData->name, QStringLiteral("王佳"));
    EXPECT_TRUE(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).canRemindShipping);
    EXPECT_EQ(data("order.remindShipping", {{"orderId", orderId}})["message"].toString(), QStringLiteral("已提醒卖家尽快发货"));

    // 29 minutes is one short of the 30-minute clock step, so the order is still paid and not
    // shipped, and nothing is pushed.
    now += 29 * 60;
    shop.runClock();
    EXPECT_EQ(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).status, 2);
    EXPECT_TRUE(shop.takePushes().isEmpty());
    // At 30 minutes the clock ships the order with one shipping step and sends one push to the
    // buyer, whose payload links to the order's view.
    now += 60;
    shop.runClock();
    const QOVAOrderData shipped(data("order.getInfo", {{"orderId", orderId}}));
    EXPECT_EQ(shipped.status, 4);
    EXPECT_FALSE(shipped.shippingId.isEmpty());
    EXPECT_EQ(shipped.shippingStatusArray.size(), 1);
    EXPECT_EQ(counted(), QStringLiteral("shipped1"));
    const QList<demo::Shop::Push> pushes = shop.takePushes();
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes[0].userId, me);
    EXPECT_EQ(QJsonDocument::fromJson(pushes[0].payload)["acme1"].toString(), QStringLiteral("qova://orderview?orderId=") + orderId);
    // Three more 30-minute steps add three shipping steps, four in all, without another push.
    now += 3 * 30 * 60;
    shop.runClock();
    EXPECT_EQ(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).shippingStatusArray.size(), 4);
    EXPECT_TRUE(shop.takePushes().isEmpty()) << "one notice for the shipping";

    // Once the order has shipped, a change of address is refused.
    EXPECT_EQ(refusal("order.setAddress", {{"orderId", orderId}, {"address", payAddress()}}), QStringLiteral("订单已发货，不能修改地址"));
    // Receiving moves the order to status 8 and allows a review.
    data("order.receiveGoods", {{"orderId", orderId}});
    const QOVAOrderData received(data("order.getInfo", {{"orderId", orderId}}));
    EXPECT_EQ(received.status, 8);
    EXPECT_TRUE(received.canComment);
    EXPECT_EQ(counted(), QStringLiteral("canComment1"));
    EXPECT_EQ(listOf<QOVAOrderData>(data("order.getList", {{"status", 8}})).size(), 1);

    const int before = int(data("goods.getCommentList", {{"outerGoodsId", goods[0]}, {"pageSize", 100}}).size());
    // The review carries a service score and one goods entry with a comment and an image path; the
    // image comes back as kBase followed by img/ and that path.
    data("order.comment", {{"orderId", orderId},
                           {"servicePoint", 5},
                           {"goodsList[0]", QVariantMap{{"goodsId", QString::number(goods[0])}, {"id", 1}, {"vote", 1},
                                                         {"comment", QStringLiteral("很合身")},
                                                         {"images", QVariantMap{{"0", QVariantMap{{"path", "review/abc.jpg"}}}}}}}});
    const auto reviews = listOf<QOVAGoodsCommentData>(data("goods.getCommentList", {{"outerGoodsId", goods[0]}, {"pageSize", 100}}));
    ASSERT_EQ(reviews.size(), before + 1);
    EXPECT_EQ(reviews[0]->content, QStringLiteral("很合身"));
    EXPECT_EQ(reviews[0]->imagesArray, QStringList{kBase + QStringLiteral("img/review/abc.jpg")});
    // Reviewed, the order moves to status 128 and a second review is refused, while an appended
    // comment joins the newest review.
    EXPECT_EQ(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).status, 128);
    EXPECT_EQ(refusal("order.comment", {{"orderId", orderId}}), QStringLiteral("订单还不能评价")) << "reviewed once";
    data("order.appendComment", {{"orderId", orderId}, {"goodsId", QString::number(goods[0])}, {"appendComment", QStringLiteral("洗过不变形")}});
    EXPECT_EQ(listOf<QOVAGoodsCommentData>(data("goods.getCommentList", {{"outerGoodsId", goods[0]}, {"pageSize", 100}}))[0]->appendComment,
              QStringLiteral("洗过不变形"));
}

// Once the buyer confirms the receipt, the parcel's last step says it was
// signed for, dated at the confirmation on the shop's clock, whether the
// courier had finished his round or not; the clock adds no step after it.
TEST_F(ShopTest, AReceivedOrdersLastShippingStepIsItsSigningAtTheReceipt)
{
    // Each case runs the clock intervalsAfterShipping + 1 times. The first run ships the order
    // with one step and each further run adds one step, so 3 gives 4 steps and 1 gives 2.
    const struct {
        const char* what;
        int intervalsAfterShipping;
        int stepsBefore;
    } cases[] = {
        {"after the courier's round", 3, 4},
        {"while the parcel is on its way", 1, 2},
    };
    const auto descriptions = [](const QOVAOrderData& order) {
        QStringList out;
        for (const auto& step : order.shippingStatusArray)
            out << step->statusDescription;
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString orderId = placeOrder(buyableGoods(1));
        ASSERT_TRUE(paidAtProvider(orderId));
        // Each run first moves now on by a 30-minute step.
        for (int i = 0; i <= c.intervalsAfterShipping; ++i) {
            now += 30 * 60;
            shop.runClock();
        }
        const QOVAOrderData shipped(data("order.getInfo", {{"orderId", orderId}}));
        ASSERT_EQ(shipped.shippingStatusArray.size(), c.stepsBefore);
        EXPECT_FALSE(descriptions(shipped).join(u'|').contains(QStringLiteral("签收"))) << "not before the receipt";

        // The receipt comes 7 minutes later, off the clock's steps, so its time can be told apart
        // from any step's time.
        now += 7 * 60;
        const qint64 receivedAt = now;
        data("order.receiveGoods", {{"orderId", orderId}});
        // Four more clock steps after the receipt add no step; only the signing is added.
        now += 4 * 30 * 60;
        shop.runClock();
        const QOVAOrderData received(data("order.getInfo", {{"orderId", orderId}}));
        ASSERT_EQ(received.shippingStatusArray.size(), c.stepsBefore + 1);
        // Steps are listed newest first, so the signing is the first entry and the earlier newest
        // step is now second.
        const auto& signedFor = *received.shippingStatusArray.first();
        EXPECT_TRUE(signedFor.statusDescription.startsWith(u'【')) << "the city, as the other steps name it";
        EXPECT_TRUE(signedFor.statusDescription.endsWith(QStringLiteral("】已签收，感谢使用顺丰速运")))
            << signedFor.statusDescription.toStdString();
        EXPECT_EQ(signedFor.createTime, receivedAt);
        EXPECT_GE(signedFor.createTime, received.shippingStatusArray[1]->createTime);
        // Dropping the signing leaves exactly the steps read before the receipt.
        EXPECT_EQ(descriptions(received).mid(1), descriptions(shipped)) << "the steps before stay as they were";
    }
}

// The shop owner's counts the app draws beside the name ("粉丝 %d  收到喜欢
// %d": the order review, the goods detail, the people search) are those the
// owner's own page gives.
TEST_F(ShopTest, AShopOwnersCountsOnEveryCardAreThoseOfTheOwnersPage)
{
    // Goods in stock of a shop with fans whose outfits were liked.
    QSqlQuery candidates = shop.store().run(
        "SELECT DISTINCT g.id, g.shop_id FROM goods g JOIN users u ON u.id = g.shop_id WHERE u.fans > 0 "
        "AND (SELECT COALESCE(SUM(collects), 0) FROM suits WHERE owner_id = g.shop_id) > 0 ORDER BY g.id");
    // The candidates are goods of shops that have fans and whose outfits were liked at least once,
    // in goods id order; the first with a SKU in stock is taken, together with its shop.
    qint64 goodsId = 0, owner = 0;
    while (goodsId == 0 && candidates.next())
        if (skuInStock(candidates.value(0).toLongLong()))
            std::tie(goodsId, owner) = std::pair{candidates.value(0).toLongLong(), candidates.value(1).toLongLong()};
    ASSERT_NE(goodsId, 0);
    // The owner's page gives the counts that every card must repeat.
    const QOVAUserData page(data("user.getUserInfo", {{"fuserId", owner}}));
    ASSERT_GT(page.fansCount, 0);
    ASSERT_GT(page.goodCount, 0);

    const QString orderId = placeOrder({goodsId});
    ASSERT_TRUE(paidAtProvider(orderId));
    // Four clock steps ship the order so that it can be received.
    for (int i = 0; i < 4; ++i) {
        now += 30 * 60;
        shop.runClock();
    }
    data("order.receiveGoods", {{"orderId", orderId}});
    ASSERT_EQ(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).status, 8) << "to be reviewed";

    QList<QVariantMap> searched;
    // The people search uses the owner's nickname as a prefix, and only the owner's row is kept.
    for (const QVariant& person : data("user.search", {{"prefixUsername", page.userNickname}, {"page", 1}, {"pageSize", 20}})["list"].toMap())
        if (person.toMap()["userId"].toLongLong() == owner)
            searched << person.toMap();
    ASSERT_EQ(searched.size(), 1) << "the search finds the shop";
    // Each card's counts are read from its own reply: the order review's owner info, the goods
    // detail's owner info and the search row.
    const struct {
        const char* card;
        int fans, likes;
    } cards[] = {
        {"the order review",
         QOVAGoodsOwnerInfo(data("order.getComments", {{"orderId", orderId}})["ownerInfo"].toMap()).fansCount,
         QOVAGoodsOwnerInfo(data("order.getComments", {{"orderId", orderId}})["ownerInfo"].toMap()).goodCount},
        {"the goods detail", QOVAGoodsOwnerInfo(data("goods.getInfo", {{"goodsId", goodsId}})["ownerInfo"].toMap()).fansCount,
         QOVAGoodsOwnerInfo(data("goods.getInfo", {{"goodsId", goodsId}})["ownerInfo"].toMap()).goodCount},
        {"the people search", QOVAFansData(searched[0]).fansCount, QOVAFansData(searched[0]).goodCount},
    };
    for (const auto& card : cards) {
        SCOPED_TRACE(card.card);
        EXPECT_EQ(card.fans, page.fansCount);
        EXPECT_EQ(card.likes, page.goodCount);
    }
}

TEST_F(ShopTest, APaidOrderIsRefundedOnceThroughItsOwnRefundPage)
{
    const QList<qint64> goods = buyableGoods(1);
    const auto sku = skuInStock(goods[0]);
    const int stock = sku->stockCount;
    const QString orderId = data("order.pay", {{"goods[0]", line(goods[0], sku->skuId, 2)}, {"address", payAddress()}, {"paymentType", 8}})["orderId"].toString();
    // Before payment, the order has no refund link.
    EXPECT_TRUE(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).requestLink.isEmpty()) << "nothing to refund before paying";
    paidAtProvider(orderId);
    // Once paid, its refund link leads to the refund page, with the token in the link's query.
    const QUrl link(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).requestLink);
    ASSERT_EQ(link.path(), QStringLiteral("/web/refund"));
    const QUrlQuery query(link);
    // page() asks the refund page with the given verb, the order id, a token and a reason. It
    // returns the body and sets status.
    auto page = [&](const QString& verb, const QString& token, int* status) {
        demo::Fields fields;
        fields.fields = {{"orderId", orderId}, {"token", token}, {"reason", QStringLiteral("尺码不合适")}};
        QByteArray body, type;
        EXPECT_TRUE(shop.answerPage(verb, QStringLiteral("/web/refund"), fields, &body, &type, status));
        return QString::fromUtf8(body);
    };
    int status = 0;
    const QString token = query.queryItemValue("token");
    EXPECT_TRUE(page("GET", token, &status).contains(QStringLiteral("申请退款")));
    EXPECT_EQ(status, 200);
    // A token with a character appended and an empty token are both answered 403, and the order
    // stays paid.
    page("POST", token + "0", &status);
    EXPECT_EQ(status, 403) << "another token";
    page("POST", QString(), &status);
    EXPECT_EQ(status, 403);
    EXPECT_EQ(QOVAOrderData(data("order.getInfo", {{"orderId", orderId}})).status, 2);

    // The right token refunds the order: 200, status 64, listed under status 64, with both pieces
    // back in stock.
    EXPECT_TRUE(page("POST", token, &status).contains(QStringLiteral("已退款")));
    EXPECT_EQ(status, 200);
    const QOVAOrderData refunded(data("order.getInfo", {{"orderId", orderId}}));
    EXPECT_EQ(refunded.status, 64);
    EXPECT_EQ(refunded.refundInfo, QStringLiteral("1件已退款")) << "one line";
    const auto refunds = listOf<QOVAOrderData>(data("order.getList", {{"status", 64}}));
    ASSERT_EQ(refunds.size(), 1);
    EXPECT_EQ(refunds[0]->orderId, orderId);
    for (const auto& s : QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", goods[0]}})).skuArray)
        if (s->skuId == sku->skuId)
            EXPECT_EQ(s->stockCount, stock) << "the pieces are back in stock";
    // A second refund is answered 409.
    page("POST", token, &status);
    EXPECT_EQ(status, 409) << "refunded once";
    EXPECT_FALSE(shop.answerPage("GET", QStringLiteral("/web/other"), {}, nullptr, nullptr, nullptr));
}

TEST_F(ShopTest, TheRegionTableIsTheAppsOwnAndTheDataComesOutTheSameFromTheSameSeed)
{
    // The app's own region table, read from the Qt resource, must equal the location.get data
    // exactly.
    QFile file(QStringLiteral(":/demo/addressLibrary.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QVariantMap regions = data("location.get");
    EXPECT_EQ(QJsonObject::fromVariantMap(regions), QJsonDocument::fromJson(file.readAll()).object());

    // A second shop from the same seed, at the fixed start, must answer exactly as the fixture's
    // shop does; the fixture's clock is still at kStart because now has not moved.
    demo::Shop again;
    demo::Shop::Options options;
    options.seed = 7;
    options.now = [] { return kStart; };
    QString error;
    ASSERT_TRUE(again.open(options, &error));
    again.setBaseUrl(kBase);
    // Page 3 of three lists, and one goods detail, are compared signed out, reply for reply.
    for (const char* method : {"goods.getDailyGoods", "suit.getList", "goods.getList"}) {
        const auto fields = testsupport::demoFields(QString::fromLatin1(method), {{"page", 3}}, 0);
        EXPECT_EQ(again.answer(QString::fromLatin1(method), fields), shop.answer(QString::fromLatin1(method), fields)) << method;
    }
    EXPECT_EQ(again.answer("goods.getInfo", testsupport::demoFields("goods.getInfo", {{"goodsId", demo::kFirstGoodsId + 77}}, 0)),
              shop.answer("goods.getInfo", testsupport::demoFields("goods.getInfo", {{"goodsId", demo::kFirstGoodsId + 77}}, 0)));

    // The same from any compiler: a name is drawn in parts, one draw after
    // another, and these are the names the shop has always made.
    QSqlQuery names = shop.store().run(QStringLiteral("SELECT name FROM users WHERE id IN (?, ?, ?) ORDER BY id"),
                                       {demo::kFirstTalentId, demo::kFirstUserId, demo::kFirstUserId + 1});
    QStringList made;
    while (names.next())
        made << names.value(0).toString();
    EXPECT_EQ(made, (QStringList {QStringLiteral("月可爱穿搭"), QStringLiteral("星妮爱穿搭"), QStringLiteral("月糖在路上")}));
}

TEST_F(ShopTest, AccountsKeepSaltedHashesAndAWrongSessionSignsOut)
{
    // Registered signed out, with an email, a password and a nickname.
    const QVariantMap made = data("user.register", {{"userEmail", "xia@example.test"}, {"userPassword", "secret-1"},
                                                    {"userNickname", QStringLiteral("小夏")}, {"isAutoRegister", 0}}, 0);
    const qint64 lu = made["userId"].toLongLong();
    ASSERT_GT(lu, 0);
    EXPECT_FALSE(made["session"].toString().isEmpty());
    // The same email is refused a second time, and a wrong password is refused.
    EXPECT_EQ(refusal("user.register", {{"userEmail", "xia@example.test"}, {"userPassword", "secret-2"}, {"userNickname", QStringLiteral("小夏二号")}}, 0),
              QStringLiteral("该邮箱已注册"));
    EXPECT_EQ(refusal("user.login", {{"userEmailOrNickname", "xia@example.test"}, {"userPassword", "wrong"}}, 0),
              QStringLiteral("用户名或密码错误"));
    // Signing in works by nickname as well as by email, and the new session is stored for later
    // calls.
    const QVariantMap signedIn = data("user.login", {{"userEmailOrNickname", QStringLiteral("小夏")}, {"userPassword", "secret-1"}}, 0);
    EXPECT_EQ(signedIn["userId"].toLongLong(), lu);
    sessions.insert(lu, signedIn["session"].toString());
    EXPECT_EQ(data("user.getUserInfo", {}, lu)["username"].toString(), QStringLiteral("小夏"));
    // Nothing but a salted hash is kept.
    QSqlQuery stored = shop.store().run(QStringLiteral("SELECT password_salt, password_hash FROM users WHERE id = ?"), {lu});
    ASSERT_TRUE(stored.next());
    EXPECT_FALSE(stored.value(1).toString().contains(QStringLiteral("secret-1")));
    // 64 hex characters, the hex form of a 32-byte key.
    EXPECT_EQ(stored.value(1).toString().size(), 64);
    // PBKDF2-HMAC-SHA256 of 4096 rounds over the kept salt, so that the
    // accounts kept before go on signing in.
    EXPECT_EQ(stored.value(1).toString(),
              QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, QByteArrayLiteral("secret-1"),
                                                                      stored.value(0).toString().toLatin1(), 4096, 32)
                                      .toHex()));
    // The two accounts have different salts.
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT COUNT(DISTINCT password_salt) FROM users WHERE id IN (?, ?)"), {lu, me}).toInt(), 2);

    // A changed password: a new session; the old ones end.
    const QString old = sessions.value(lu);
    const QString renewed = data("user.changeUserPassword", {{"oldUserPassword", "secret-1"}, {"newUserPassword", "secret-9"}}, lu)["session"].toString();
    EXPECT_FALSE(renewed.isEmpty());
    EXPECT_NE(renewed, old);
    // The old session now gets result 3, both from the start-up call and from the cart, while the
    // new session gets 0.
    const QJsonObject expired = call("user.init", {}, lu);
    EXPECT_EQ(expired["result"].toInt(), 3) << "the start-up reply signs the app out";
    EXPECT_EQ(call("cart.get", {}, lu)["result"].toInt(), 3);
    sessions.insert(lu, renewed);
    EXPECT_EQ(call("cart.get", {}, lu)["result"].toInt(), 0);
    // A forged session is answered like an ended one.
    sessions.insert(lu, QStringLiteral("s-forged"));
    EXPECT_EQ(call("order.getList", {}, lu)["result"].toInt(), 3);
    // Public lists answer as to nobody.
    EXPECT_EQ(call("goods.getList", {}, lu)["result"].toInt(), 0);
    // The new password signs in.
    EXPECT_EQ(data("user.login", {{"userEmailOrNickname", "xia@example.test"}, {"userPassword", "secret-9"}}, 0)["userId"].toLongLong(), lu);
}

TEST_F(ShopTest, TheDemoAccountSignsInWithItsPasswordOnly)
{
    EXPECT_EQ(data("user.login", {{"userEmailOrNickname", demo::kDemoAccountEmail}, {"userPassword", demo::kDemoAccountPassword}}, 0)["userId"]
                  .toLongLong(),
              demo::kDemoAccountId);
    // An empty password does not sign in the demo account.
    EXPECT_EQ(refusal("user.login", {{"userEmailOrNickname", demo::kDemoAccountEmail}, {"userPassword", ""}}, 0),
              QStringLiteral("用户名或密码错误"));
    // A generated person, named by id, cannot sign in with an empty password.
    EXPECT_EQ(refusal("user.login", {{"userEmailOrNickname", QString::number(demo::kFirstShopId)}, {"userPassword", ""}}, 0),
              QStringLiteral("用户名或密码错误"))
        << "generated people have no password to sign in with";
}

TEST_F(ShopTest, LikesAndFollowsCountOncePerUser)
{
    const qint64 goodsId = demo::kFirstGoodsId + 5;
    const int before = QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", goodsId}})).collectCount;
    // The reply's collectCount is the goods' total. The first like adds one, a repeat adds
    // nothing, and the other account's like adds one more.
    EXPECT_EQ(data("goods.collect", {{"outerGoodsId", goodsId}})["collectCount"].toInt(), before + 1);
    EXPECT_EQ(data("goods.collect", {{"outerGoodsId", goodsId}})["collectCount"].toInt(), before + 1) << "a second like is the same like";
    EXPECT_EQ(data("goods.collect", {{"outerGoodsId", goodsId}}, other)["collectCount"].toInt(), before + 2);
    const QOVAGoodsInfoData liked(data("goods.getInfo", {{"goodsId", goodsId}}));
    EXPECT_TRUE(liked.isCollected);
    // Signed out, isCollected is false although others liked the goods, so the flag belongs to the
    // asker.
    EXPECT_FALSE(QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", goodsId}}, 0)).isCollected);
    // The collect status is keyed by the goods id as a string.
    const QVariantMap status = data("goods.getCollectStatus", {{"outerGoodsIds[]", goodsId}});
    EXPECT_TRUE(status[QString::number(goodsId)].toMap()["isCollected"].toBool());
    const auto mine = listOf<QOVAGoodsInfoData>(data("goods.getCollectList", {{"viewUserId", me}})["goodsList"].toMap());
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0]->goodsId, goodsId);
    // Decollecting removes only the asker's like, back to before + 1, and a repeat changes
    // nothing.
    EXPECT_EQ(data("goods.decollect", {{"outerGoodsId", goodsId}})["collectCount"].toInt(), before + 1);
    EXPECT_EQ(data("goods.decollect", {{"outerGoodsId", goodsId}})["collectCount"].toInt(), before + 1);

    const qint64 suitId = demo::kFirstSuitId + 9;
    const int suitBefore = QOVASuitData(data("suit.getInfo", {{"suitId", suitId}})).collectCount;
    EXPECT_EQ(data("suit.collectSuit", {{"suitId", suitId}})["collectCount"].toInt(), suitBefore + 1);
    EXPECT_TRUE(QOVASuitData(data("suit.getInfo", {{"suitId", suitId}})).isCollected);
    const auto likedSuits = listOf<QOVASuitData>(data("suit.getCollectSuitList", {{"viewUserId", me}, {"page", 1}, {"pageSize", 20}})["suitList"].toMap());
    ASSERT_EQ(likedSuits.size(), 1);
    EXPECT_EQ(likedSuits[0]->suitId, suitId);
    // The new comment is listed under its own id.
    const qint64 commentId = data("suit.comment", {{"suitId", suitId}, {"content", QStringLiteral("好看")}})["commentId"].toLongLong();
    EXPECT_GT(commentId, 0);
    const QVariantMap comments = data("suit.getCommentList", {{"suitId", suitId}, {"pageSize", 100}})["commentList"].toMap();
    EXPECT_EQ(comments.value(QString::number(commentId)).toMap()["content"].toString(), QStringLiteral("好看"));

    const qint64 shopkeeper = demo::kFirstShopId;
    // Following twice leaves the fans count as it was after the first follow.
    const int fans = data("social.follow", {{"targetUserId", shopkeeper}})["fansCount"].toInt();
    EXPECT_EQ(data("social.follow", {{"targetUserId", shopkeeper}})["fansCount"].toInt(), fans);
    // The follow list and the fans list are maps keyed by user id.
    const QVariantMap following = data("social.getFollowList", {{"viewUserId", me}, {"page", 1}, {"pageSize", 20}});
    ASSERT_EQ(following.size(), 1);
    EXPECT_EQ(QOVAFansData(following.first().toMap(), following.firstKey().toLongLong()).userId, shopkeeper);
    EXPECT_FALSE(QOVAFansData(following.first().toMap(), shopkeeper).userNickname.isEmpty());
    EXPECT_TRUE(data("social.getFansList", {{"viewUserId", shopkeeper}, {"page", 1}, {"pageSize", 20}}).contains(QString::number(me)));
    // Unfollowing takes one fan away and empties the follow list.
    EXPECT_EQ(data("social.unfollow", {{"targetUserId", shopkeeper}})["fansCount"].toInt(), fans - 1);
    EXPECT_TRUE(data("social.getFollowList", {{"viewUserId", me}}).isEmpty());
    EXPECT_EQ(refusal("social.follow", {{"targetUserId", 1}}), QStringLiteral("用户不存在"));
    EXPECT_EQ(refusal("goods.collect", {{"outerGoodsId", goodsId}}, 0), QStringLiteral("请先登录"));
}

TEST_F(ShopTest, OutfitCommentsComeNewestFirstWithFloorsThatStayAndALaterCommentOnlyRepeats)
{
    // An outfit published under the id the app makes (seconds since 1970),
    // with 13 comments a minute apart.
    const qint64 suitId = 1773568801;
    data("suit.set", {{"suitId", suitId}, {"imagePath", "u/look.jpg"}, {"width", 600}, {"height", 900}, {"content", "通勤"}});
    for (int n = 1; n <= 13; ++n) {
        now += 60;
        // The comments alternate between the two accounts, odd ones mine. Each gets the next floor
        // and the current now as its time.
        const QVariantMap made = data("suit.comment", {{"suitId", suitId}, {"content", QStringLiteral("%1楼").arg(n)}}, n % 2 ? me : other);
        EXPECT_GT(made["commentId"].toLongLong(), 0);
        EXPECT_EQ(made["floor"].toInt(), n);
        EXPECT_EQ(made["created"].toLongLong(), now) << "dated as the shop keeps it";
    }
    // The floors of a list as the app shows it: newest first.
    auto floors = [](const QVariantMap& list) {
        // Sorts a list newest first by created time; stable_sort keeps comments with equal times
        // in map order. Each comment's content must read as its own floor's text.
        QList<std::shared_ptr<QOVACommentData>> comments;
        for (auto it = list.begin(); it != list.end(); ++it)
            comments << std::make_shared<QOVACommentData>(it.value().toMap(), it.key().toLongLong());
        std::stable_sort(comments.begin(), comments.end(), [](const auto& a, const auto& b) { return a->created > b->created; });
        QList<int> out;
        for (const auto& comment : comments) {
            EXPECT_EQ(comment->content(), QStringLiteral("%1楼").arg(comment->floor));
            out << comment->floor;
        }
        return out;
    };
    auto page = [&](int number) {
        return floors(data("suit.getCommentList", {{"suitId", suitId}, {"page", number}, {"pageSize", 10}})["commentList"].toMap());
    };
    // Pages of 10 from the newest: floors 13 to 4, then 3 to 1, then nothing.
    EXPECT_EQ(page(1), (QList<int>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(page(2), (QList<int>{3, 2, 1}));
    EXPECT_TRUE(page(3).isEmpty());
    EXPECT_EQ(floors(data("suit.getInfo", {{"suitId", suitId}})["commentList"].toMap()), (QList<int>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4}))
        << "the detail shows the newest ten";

    // A comment written after the first page was read: the next page starts
    // with the last one shown again, and none is left out.
    now += 60;
    EXPECT_EQ(data("suit.comment", {{"suitId", suitId}, {"content", QStringLiteral("14楼")}})["floor"].toInt(), 14);
    // With 14 comments, page 2 skips the newest ten, 14 to 5, so it starts with 4, the last floor
    // of the first page read earlier.
    EXPECT_EQ(page(2), (QList<int>{4, 3, 2, 1}));

    // A generated outfit's comments too: its newest on the first page.
    const qint64 generated = shop.store()
                                 .value(QStringLiteral("SELECT suit_id FROM suit_comments WHERE suit_id < ? GROUP BY suit_id "
                                                       "HAVING COUNT(*) > 3 ORDER BY suit_id LIMIT 1"),
                                        {suitId})
                                 .toLongLong();
    // The first generated outfit below the published one that has more than three comments.
    ASSERT_NE(generated, 0);
    const int count = shop.store().value(QStringLiteral("SELECT COUNT(*) FROM suit_comments WHERE suit_id = ?"), {generated}).toInt();
    const QVariantMap newest = data("suit.getCommentList", {{"suitId", generated}, {"page", 1}, {"pageSize", 2}})["commentList"].toMap();
    QList<int> shown;
    for (const QVariant& comment : newest)
        shown << comment.toMap()["floor"].toInt();
    std::sort(shown.begin(), shown.end());
    // The first page of two holds the two highest floors, count − 1 and count; they are sorted
    // because the map's order follows the comment ids.
    EXPECT_EQ(shown, (QList<int>{count - 1, count}));
}

} // namespace

namespace {

TEST(ShopStore, AnOlderDatabaseIsMigratedKeepingItsRowsAndANewerOneIsRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString error;
    {
        demo::Store store;
        ASSERT_TRUE(store.open(folder.path(), false, &error)) << error.toStdString();
        // A new store is at the current schema version.
        EXPECT_EQ(store.storedSchemaVersion(), demo::Store::schemaVersion());
        // Back to the first version's orders and users tables, holding an order and an account.
        ASSERT_TRUE(store.write([&] {
            // Inside one write, the tables are taken back to the first version: the later order
            // and user columns and two indexes are dropped, and every table missing from the first
            // version's list is dropped, leaving the sqlite_ tables alone.
            for (const char* column : {"refund_token", "refund_reason", "refunded", "platform_coupon", "shop_coupons"})
                store.run(QStringLiteral("ALTER TABLE orders DROP COLUMN %1").arg(QLatin1String(column)));
            for (const char* index : {"likes_target", "orders_status"})
                store.run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
            for (const char* column : {"birthday", "gender", "homepage", "qq", "weixin", "style", "job", "height", "weight", "avatar",
                                       "background"})
                store.run(QStringLiteral("ALTER TABLE users DROP COLUMN %1").arg(QLatin1String(column)));
            // The tables of the later versions go too.
            const QStringList first{"meta", "users", "sessions", "goods", "goods_tags", "skus", "reviews", "suits", "suit_goods",
                                    "suit_tags", "suit_comments", "likes", "daily", "half_price", "banners", "groupons",
                                    "recommendations", "regions", "cart", "addresses", "orders", "order_lines", "order_payments",
                                    "schema_version"};
            QStringList later;
            for (QSqlQuery tables = store.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")); tables.next();)
                if (!first.contains(tables.value(0).toString()) && !tables.value(0).toString().startsWith(u"sqlite_"))
                    later << tables.value(0).toString();
            for (const QString& table : later)
                store.run(QStringLiteral("DROP TABLE %1").arg(table));
            // Goods numbered as the first versions numbered their categories (2 skirts, 3 trousers).
            store.run(QStringLiteral("INSERT INTO goods (id, shop_id, name, category_id, garment, colour, material, cut, price, "
                                     "original_price, sale_start, sale_end, sold, collects, on_shelf, presale, shipping_free, "
                                     "description, seller_message, hot) VALUES (1, 101, '连衣裙', 2, 'dress', '白色', '', '', 1, 1, 0, 0, "
                                     "0, 0, 1, 0, 0, '', '', 0), (2, 101, '牛仔裤', 3, 'jeans', '白色', '', '', 1, 1, 0, 0, 0, 0, 1, 0, 0, "
                                     "'', '', 0)"));
            // An order and an account of the first version are added, and then the version is set
            // to 1.
            store.run(QStringLiteral("INSERT INTO orders (id, user_id, status, price, postage, benefit, payment_type, address, created) "
                                     "VALUES ('A1', 7, 2, 100, 0, 0, 8, '{}', 1)"));
            store.run(QStringLiteral("INSERT INTO users (id, name, kind, email, city) VALUES (7, '小夏', 0, 'xia@example.test', '杭州')"));
            store.run(QStringLiteral("UPDATE schema_version SET version = 1"));
            return true;
        })) << store.lastError().toStdString();
    }
    {
        demo::Store store;
        // Reopening migrates to the current version. The order keeps status 2, and the new columns
        // are filled: an empty refund token, platform coupon 0, an empty profile. Goods 1, of old
        // category 2, ends in category 3, and goods 2, of old category 3, ends in 2.
        ASSERT_TRUE(store.open(folder.path(), false, &error)) << error.toStdString();
        EXPECT_EQ(store.storedSchemaVersion(), demo::Store::schemaVersion());
        EXPECT_EQ(store.value(QStringLiteral("SELECT status FROM orders WHERE id = 'A1'")).toInt(), 2);
        EXPECT_EQ(store.value(QStringLiteral("SELECT refund_token FROM orders WHERE id = 'A1'")).toString(), QString(""));
        EXPECT_EQ(store.value(QStringLiteral("SELECT category_id FROM goods WHERE id = 1")).toInt(), 3) << "a dress is of the skirts";
        EXPECT_EQ(store.value(QStringLiteral("SELECT category_id FROM goods WHERE id = 2")).toInt(), 2) << "jeans are trousers";
        EXPECT_EQ(store.value(QStringLiteral("SELECT platform_coupon FROM orders WHERE id = 'A1'")).toInt(), 0) << "priced as before";
        QSqlQuery account = store.run(QStringLiteral("SELECT email, city, birthday, homepage, avatar FROM users WHERE id = 7"));
        ASSERT_TRUE(account.next());
        EXPECT_EQ((QVariantList{account.value(0), account.value(1), account.value(2), account.value(3), account.value(4)}),
                  (QVariantList{"xia@example.test", QStringLiteral("杭州"), 0, "", ""}))
            << "kept, with an empty profile";
        // A change that fails leaves nothing behind.
        EXPECT_FALSE(store.write([&] {
            // The update runs first and the insert then fails, so write returns false and the
            // update is undone; the status stays 2.
            store.run(QStringLiteral("UPDATE orders SET status = 64 WHERE id = 'A1'"));
            store.run(QStringLiteral("INSERT INTO orders (id) VALUES ('A2')")); // misses NOT NULL columns
            return true;
        }));
        EXPECT_EQ(store.value(QStringLiteral("SELECT status FROM orders WHERE id = 'A1'")).toInt(), 2);
        store.write([&] {
            // A version above the store's own is written, so the next open meets a newer database.
            store.run(QStringLiteral("UPDATE schema_version SET version = 99"));
            return true;
        });
    }
    demo::Store newer;
    // That open is refused with an error naming the reset option, and opening with reset starts
    // over with no orders.
    EXPECT_FALSE(newer.open(folder.path(), false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("--reset"))) << error.toStdString();
    demo::Store reset;
    EXPECT_TRUE(reset.open(folder.path(), true, &error)) << error.toStdString();
    EXPECT_EQ(reset.value(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt(), 0);
}

// The devices an older database kept, one an account: each kept under its
// push token with its account and model, a token two accounts named kept
// with the one that named it last; an account then has a device for each
// place it is signed in on.
TEST(ShopStore, TheDevicesOfAnOlderDatabaseAreKeptEachByItsToken)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString error;
    {
        demo::Store store;
        ASSERT_TRUE(store.open(folder.path(), false, &error)) << error.toStdString();
        ASSERT_TRUE(store.write([&] {
            // The devices table is replaced by the older form, with one row per user. The token
            // pad is named by two accounts, 8 and then 9, and one device has no model.
            store.run(QStringLiteral("DROP TABLE devices"));
            store.run(QStringLiteral("CREATE TABLE devices (user_id INTEGER PRIMARY KEY, token TEXT NOT NULL, model TEXT NOT NULL, "
                                     "updated INTEGER NOT NULL)"));
            store.run(QStringLiteral("INSERT INTO devices (user_id, token, model, updated) VALUES (7, 'phone', 'iPhone6,2', 100), "
                                     "(8, 'pad', 'iPad4,1', 200), (9, 'pad', 'iPad4,1', 300), (10, 'old', '', 50)"));
            store.run(QStringLiteral("UPDATE schema_version SET version = 13"));
            return true;
        })) << store.lastError().toStdString();
    }
    demo::Store store;
    ASSERT_TRUE(store.open(folder.path(), false, &error)) << error.toStdString();
    EXPECT_EQ(store.storedSchemaVersion(), demo::Store::schemaVersion());
    QStringList kept;
    for (QSqlQuery rows = store.run(QStringLiteral("SELECT token, user_id, model, updated FROM devices ORDER BY token")); rows.next();)
        kept << QStringLiteral("%1 %2 %3 %4").arg(rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString());
    // Devices are kept by token. The shared token stays with user 9, who named it last (updated
    // 300), and the empty model shows as a double space.
    EXPECT_EQ(kept, (QStringList{"old 10  50", "pad 9 iPad4,1 300", "phone 7 iPhone6,2 100"}));
    bool added = false;
    // The third argument reports whether a row was added. A second device for user 7 is added, so
    // an account can have several devices.
    store.run(QStringLiteral("INSERT INTO devices (token, user_id, model, updated) VALUES ('tablet', 7, '', 400)"), {}, &added);
    EXPECT_TRUE(added);
    EXPECT_EQ(store.value(QStringLiteral("SELECT COUNT(*) FROM devices WHERE user_id = 7")).toInt(), 2);
}

} // namespace

namespace {

// Encodes a solid-colour JPEG of the given size in memory, to upload as an outfit picture.
QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(60, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

TEST_F(ShopTest, AnOutfitIsPublishedWithItsPictureAndChangedOnlyByItsOwner)
{
    const QList<qint64> goods = buyableGoods(2);
    ASSERT_EQ(goods.size(), 2);
    // "suit.set" as the publish form sends it, with the picture as a file or none.
    auto publish = [&](qint64 suitId, QVariantMap own, const QByteArray& picture, qint64 user) {
        // publish sends suit.set as a form: the given fields and the outfit id, three goods
        // entries of which the middle one names no goods, and the picture as a file part when
        // there is one. It returns the raw reply.
        own.insert("suitId", suitId);
        demo::Fields fields = testsupport::demoFields("suit.set", own, user, sessions.value(user));
        fields.fields.append(demo::Field{"goodsList[]", QString::number(goods[0])});
        fields.fields.append(demo::Field{"goodsList[]", "999999999"}); // no such goods
        fields.fields.append(demo::Field{"goodsList[]", QString::number(goods[1])});
        if (!picture.isNull())
            fields.files.append(demo::FilePart{"image", "image.jpg", "image/jpeg", picture});
        return shop.answer("suit.set", fields).value_or(QJsonObject());
    };
    auto message = [](const QJsonObject& reply) { return reply["msg"].toObject()["message"].toString(); };
    // An id of the form the app makes, as in the comments test.
    const qint64 id = 1773568801;

    const QByteArray picture = jpeg(300, 350);
    ASSERT_EQ(publish(id, {{"content", "周末的碎花裙"}}, picture, me)["result"].toInt(-1), 0);
    const QOVASuitData made(data("suit.getInfo", {{"suitId", id}}));
    EXPECT_EQ(made.userId, me);
    EXPECT_EQ(made.content, QStringLiteral("周末的碎花裙"));
    EXPECT_EQ(made.goodsArray.size(), 2) << "unknown goods left out";
    // The stored picture is named by the SHA-1 of its bytes. mid(1) drops the path's leading
    // slash, since kBase ends with one.
    const QString path = QStringLiteral("/img/u/%1.jpg").arg(QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha1).toHex()));
    EXPECT_EQ(made.picUrl, kBase + path.mid(1));
    EXPECT_EQ(made.picWidth(), 300.0f);
    // shop.upload gives back the stored bytes first, and they must be the picture sent.
    const auto kept = shop.upload(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->first, picture);
    const auto mine = listOf<QOVASuitData>(data("suit.getList", {{"viewUserId", me}, {"page", 1}, {"pageSize", 20}})["suitList"].toMap());
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0]->picUrl, made.picUrl);

    // Someone else cannot change it; the owner can, and the picture stays.
    EXPECT_EQ(message(publish(id, {{"content", "改掉"}}, QByteArray(), other)), QStringLiteral("不能修改别人的穿搭"));
    // Another account's change is refused, while the owner's change without a picture keeps the
    // picture.
    ASSERT_EQ(publish(id, {{"content", "改过了"}}, QByteArray(), me)["result"].toInt(-1), 0);
    const QOVASuitData edited(data("suit.getInfo", {{"suitId", id}}));
    EXPECT_EQ(edited.content, QStringLiteral("改过了"));
    EXPECT_EQ(edited.picUrl, made.picUrl);

    // A picture uploaded before, named by its key.
    ASSERT_TRUE(shop.keepUpload("/img/k1.jpg", jpeg(120, 90)));
    // A picture kept beforehand is named by its key. The width and height sent give way to the
    // picture's own width, 120.
    ASSERT_EQ(publish(id + 1, {{"imagePath", "k1.jpg"}, {"width", 1}, {"height", 1}}, QByteArray(), me)["result"].toInt(-1), 0);
    const QOVASuitData byKey(data("suit.getInfo", {{"suitId", id + 1}}));
    EXPECT_EQ(byKey.picUrl, kBase + "img/k1.jpg");
    EXPECT_EQ(byKey.picWidth(), 120.0f) << "the picture's own size";

    // What is refused changes nothing.
    const struct {
        qint64 suitId;
        QVariantMap own;
        QByteArray picture;
        const char* refusal;
    } refused[] = {
        {id + 2, {}, QByteArray(), "请先选择照片"},
        {id + 2, {}, QByteArray("not a picture"), "图片无法读取"},
        {id + 2, {{"imagePath", "../../shop.sqlite"}}, QByteArray(), "图片地址不对"},
        {id + 2, {{"imagePath", "http://elsewhere/x.jpg"}}, QByteArray(), "图片地址不对"},
        {0, {}, picture, "穿搭不存在"},
    };
    // The refused cases are no picture, bytes that are not a picture, a path leading out of the
    // upload folder, a foreign address and outfit id 0.
    for (const auto& r : refused)
        EXPECT_EQ(message(publish(r.suitId, r.own, r.picture, me)), QString::fromUtf8(r.refusal)) << r.refusal;
    // id + 2 was used by every refused case but the last, yet no outfit opens under it.
    EXPECT_FALSE(refusal("suit.getInfo", {{"suitId", id + 2}}).isEmpty()) << "no outfit made";
    EXPECT_EQ(refusal("suit.set", {{"suitId", id + 3}}, 0), QStringLiteral("请先登录"));
}

} // namespace

namespace {

// The garment keys an outfit picture's address shows ("/img/o/dress-f5f0e6+heels-222222/5001.jpg").
QStringList garmentsDrawn(const QString& picture)
{
    static const QRegularExpression look(QStringLiteral("/img/o/([^/]+)/\\d+\\.jpg$"));
    QStringList keys;
    // Without a match, captured(1) is empty and SkipEmptyParts gives no keys, which the callers
    // check as an empty list.
    for (const QString& part : look.match(picture).captured(1).split(u'+', Qt::SkipEmptyParts))
        keys << part.section(u'-', 0, 0).section(u'.', 0, 0); // "skirt.check-f5f0e6": a check skirt
    return keys;
}

QString garmentKeyNamed(const QString& name)
{
    // Returns the key of the garment whose name equals name, or an empty string when no garment
    // has it.
    for (const demo::Garment& garment : demo::garments())
        if (QString::fromUtf16(garment.name) == name)
            return QString::fromLatin1(garment.key);
    return {};
}

TEST_F(ShopTest, EachFigureTypesSuggestionShowsAnOutfitWearingWhatItAdvisesAndOpensSuchOutfits)
{
    // For figure types 1 to 8, type 1's suggestions name two tags and the others one. Each
    // suggestion must draw the garments of all its tags, and its picture must be that of an outfit
    // the tags find.
    for (int type = 1; type <= 8; ++type) {
        SCOPED_TRACE(type);
        const QVariantMap reply = data("suit.getTagListByCategory", {{"categoryId", type}});
        const auto items = listOf<QOVACategoryTagData>(reply);
        ASSERT_GE(items.size(), 3);
        for (const auto& item : items) {
            SCOPED_TRACE(item->content.toStdString());
            EXPECT_FALSE(item->content.isEmpty());
            ASSERT_EQ(item->tagArray.size(), type == 1 ? 2 : 1);
            EXPECT_GT(item->width, 0);
            EXPECT_GT(item->height, 0);
            // The picture wears every garment the suggestion names.
            const QStringList drawn = garmentsDrawn(item->image);
            ASSERT_FALSE(drawn.isEmpty()) << item->image.toStdString();
            for (const QString& tag : item->tagArray)
                EXPECT_TRUE(drawn.contains(garmentKeyNamed(tag))) << tag.toStdString() << " not in " << item->image.toStdString();
            // Tapped: the outfits carrying its tags, the pictured one among them.
            const auto suits = listOf<QOVASuitData>(
                data("suit.getListByTag", {{"tag", item->tagArray.join(u' ')}, {"page", 1}, {"pageSize", 100}})["suits"].toMap());
            ASSERT_FALSE(suits.isEmpty());
            // The pictured outfit is one of those the tags find, matched by its picture address.
            bool pictured = false;
            for (const auto& suit : suits)
                pictured = pictured || suit->picUrl == item->image;
            EXPECT_TRUE(pictured);
        }
    }
    // Type 9 is refused.
    EXPECT_FALSE(refusal("suit.getTagListByCategory", {{"categoryId", 9}}).isEmpty());

    // The figure types of the hot tags, each pictured by an outfit.
    const auto figures = listOf<QOVABodyFitTag>(data("tag.getHotSuitList")["bodyOutfit"].toMap());
    // The hot tags' figure list has seven figures, each pictured by an outfit.
    ASSERT_EQ(figures.size(), 7);
    EXPECT_EQ(figures[0]->tagName, QStringLiteral("胖人"));
    for (const auto& figure : figures)
        EXPECT_FALSE(garmentsDrawn(figure->image).isEmpty()) << figure->image.toStdString();
}

TEST_F(ShopTest, NightMarketsPageThroughTheirGroupsOfGoodsAndOutfits)
{
    // None named: tonight's (it opens at 20:00, the clock says 12:00).
    const QVariantMap first = data("nightmarket.getInfo", {{"groupIndex", 0}, {"page", 1}, {"pageSize", 20}});
    const NightmarketData market(first);
    EXPECT_TRUE(market.subject.endsWith(QStringLiteral("夜市")));
    EXPECT_EQ(market.groupCount, 3);
    EXPECT_EQ(first["startTimeLeft"].toLongLong(), 8 * 3600);
    EXPECT_TRUE(market.topBanner->imageUrl.contains(QUrl::toPercentEncoding(market.subject))) << "a card with its title";
    const qint64 tonight = 3; // two days before the data was made, then today

    for (int group = 0; group < 3; ++group) {
        SCOPED_TRACE(group);
        // Tonight's market, asked by id, gives the same subject as the one chosen without an id.
        const QVariantMap page1 = data("nightmarket.getInfo", {{"nightMarketId", tonight}, {"groupIndex", group}, {"page", 1}, {"pageSize", 20}});
        EXPECT_EQ(page1["subject"].toString(), market.subject) << "tonight's";
        const NightmarketGroupDataSource shown(page1["group"].toMap());
        ASSERT_TRUE(shown.banner);
        EXPECT_TRUE(shown.banner->imageUrl.contains(QUrl::toPercentEncoding(shown.title)));
        // Groups 0 and 1 hold goods (type 2) and group 2 holds outfits (type 1).
        EXPECT_EQ(shown.type, group == 2 ? 1 : 2);
        const int count = page1["group"].toMap()["count"].toInt();
        ASSERT_GT(count, 20);
        // Every page to the end: short, then empty.
        QSet<qint64> seen;
        // The pages run one past maxPageCount, so the last one must be empty.
        for (int page = 1; page <= shown.maxPageCount + 1; ++page) {
            const QVariantMap groupData = data("nightmarket.getInfo", {{"nightMarketId", tonight}, {"groupIndex", group},
                                                                       {"page", page}, {"pageSize", 20}})["group"].toMap();
            // The expected length of each page: a count of 45 gives 20, 20 and 5, then 0.
            const int expected = std::clamp(count - (page - 1) * 20, 0, 20);
            if (shown.type == 1) {
                const auto suits = listOf<QOVASuitData>(groupData["suitList"].toMap());
                ASSERT_EQ(suits.size(), expected) << "page " << page;
                for (const auto& suit : suits) {
                    EXPECT_FALSE(garmentsDrawn(suit->picUrl).isEmpty());
                    seen.insert(suit->suitId);
                }
            } else {
                const auto goods = listOf<QOVAGoodsData>(groupData["goodsList"].toMap());
                ASSERT_EQ(goods.size(), expected) << "page " << page;
                for (const auto& item : goods) {
                    // The group's category, named in its title.
                    EXPECT_TRUE(shown.title.startsWith(QString::fromUtf16(demo::categoryById(item->categoryId)->name)))
                        << shown.title.toStdString() << " holds goods of category " << item->categoryId;
                    expectPictureMatchesName(item->name, item->picUrl, item->goodsId);
                    seen.insert(item->goodsId);
                }
            }
        }
        // Every item of the group was seen exactly once.
        EXPECT_EQ(seen.size(), count) << "each once";
    }
    // Group 3 is past the last group and comes back empty.
    EXPECT_TRUE(data("nightmarket.getInfo", {{"nightMarketId", tonight}, {"groupIndex", 3}})["group"].toMap().isEmpty());
    EXPECT_EQ(refusal("nightmarket.getInfo", {{"nightMarketId", 999}}), QStringLiteral("夜市不存在"));
    // Open to anyone.
    EXPECT_EQ(call("nightmarket.getInfo", {{"nightMarketId", tonight}}, 0)["result"].toInt(-1), 0);
}

TEST_F(ShopTest, NightMarketsOfferCouponsTheNextMarketAndGoodsInWindowsOfTheirOwn)
{
    const qint64 tonight = 3;
    now += 9 * 3600 + 1800; // 21:30, an hour and a half into tonight's market
    const QVariantMap first = data("nightmarket.getInfo", {{"nightMarketId", tonight}, {"groupIndex", 0}, {"page", 1}, {"pageSize", 20}});
    const NightmarketData market(first);
    EXPECT_FALSE(market.isEnd);
    // Two coupons, the first with status 1.
    ASSERT_EQ(market.couponsArray.size(), 2);
    EXPECT_EQ(market.couponsArray[0]->status, 1);
    ASSERT_TRUE(market.relatedBanner);
    EXPECT_EQ(market.relatedBanner->link, QStringLiteral("qova://nightmarket?nightMarketId=4")) << "tomorrow's";

    // Items 1, 2 and 3 of every four: over, not yet, on sale; the rest follow the group.
    const QVariantMap goods = first["group"].toMap()["goodsList"].toMap();
    const struct {
        int index;
        bool own;
        bool started, ended;
    } items[] = {{0, false, false, false}, {1, true, true, true}, {2, true, false, false}, {3, true, true, false}, {5, true, true, true}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.index);
        const QVariantMap window = goods[QString::number(item.index)].toMap()["timeLimitDiscount"].toMap();
        ASSERT_EQ(!window.isEmpty(), item.own);
        if (!item.own)
            continue;
        // A time left at or below zero means the window has started, or ended.
        EXPECT_EQ(window["startTimeLeft"].toLongLong() <= 0, item.started);
        EXPECT_EQ(window["endTimeLeft"].toLongLong() <= 0, item.ended);
        EXPECT_GT(window["price"].toDouble(), 0);
    }
    // Only the first group's goods, not the second's.
    const QVariantMap second = data("nightmarket.getInfo", {{"nightMarketId", tonight}, {"groupIndex", 1}, {"page", 1}, {"pageSize", 20}});
    // Item 1 of the second group has no window of its own.
    EXPECT_FALSE(second["group"].toMap()["goodsList"].toMap()["1"].toMap().contains("timeLimitDiscount"));

    // Market 13 sold out early: it has ended, days before its evening.
    const QVariantMap ended = data("nightmarket.getInfo", {{"nightMarketId", 13}, {"groupIndex", 0}, {"page", 1}, {"pageSize", 20}});
    // Market 13 has ended, and its banner points to another market.
    EXPECT_TRUE(NightmarketData(ended).isEnd);
    ASSERT_TRUE(NightmarketData(ended).relatedBanner);
    EXPECT_FALSE(NightmarketData(ended).relatedBanner->link.endsWith("=13"));
}

TEST_F(ShopTest, TheShakeLotteryGivesThreeDrawsADayAndOneMoreForTheDaysShare)
{
    auto recorded = [](const QString& method) {
        QFile file(testsupport::demoRepliesFolder() + QLatin1Char('/') + method + QStringLiteral(".json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    };
    // The recorded replies come from the replies folder by method name, so the recorded winners
    // show in the count reply.
    shop.setRecordedReplies([&](const QString& method, const demo::Fields&) { return recorded(method); });
    const ShakeShakeData start(data("coupon.getShakeCount"));
    EXPECT_EQ(start.count, 3);
    EXPECT_FALSE(start.isShare);
    EXPECT_EQ(start.recentAwardInfo.size(), 6) << "the recorded winner and messages";
    EXPECT_GT(start.userId, 0);

    const struct {
        int level;
        int price; // 0: no coupon
        int left;
    } draws[] = {{3, 20, 2}, {0, 0, 1}, {1, 10, 0}, {5, 0, 0}};
    // The levels are fixed for this seed. A draw made after the chances are spent still answers,
    // at level 5 with no coupon, and the count stays 0.
    for (const auto& d : draws) {
        SCOPED_TRACE(d.level);
        const QVariantMap won = data("coupon.shake");
        EXPECT_EQ(won["level"].toInt(), d.level);
        EXPECT_FALSE(won["shareLink"].toString().isEmpty());
        EXPECT_EQ(won["coupon"].toMap()["price"].toInt(), d.price);
        if (d.price > 0)
            EXPECT_GT(QOVACouponsData(won["coupon"].toMap()).userId, 0) << "a shop's coupon";
        EXPECT_EQ(ShakeShakeData(data("coupon.getShakeCount")).count, d.left);
    }
    // Another user's chances are their own.
    EXPECT_EQ(ShakeShakeData(data("coupon.getShakeCount", {}, other)).count, 3);

    // The day's share adds one draw, however often it is reported.
    EXPECT_TRUE(data("coupon.shareDone")["result"].toBool());
    // Reported twice, the share still adds a single draw.
    EXPECT_TRUE(data("coupon.shareDone")["result"].toBool());
    const ShakeShakeData shared(data("coupon.getShakeCount"));
    EXPECT_EQ(shared.count, 1);
    EXPECT_TRUE(shared.isShare);
    // The shared draw gives level 2; the next one, with no draws left, gives level 5 again.
    EXPECT_EQ(data("coupon.shake")["level"].toInt(), 2);
    EXPECT_EQ(data("coupon.shake")["level"].toInt(), 5);

    // A new day, three new draws.
    now += 86400;
    // A day later the count is back to three and the share is unused.
    EXPECT_EQ(ShakeShakeData(data("coupon.getShakeCount")).count, 3);
    EXPECT_FALSE(ShakeShakeData(data("coupon.getShakeCount")).isShare);
    EXPECT_FALSE(refusal("coupon.shake", {}, 0).isEmpty()) << "nobody signed in";
}

} // namespace

namespace {

TEST_F(ShopTest, TheSandboxOnTheShopsDatabasePaysOnlyTheShopsUnpaidOrdersAndEachOnce)
{
    // The sandbox works on the shop's own database and calls markPaid when a payment completes.
    demo::PaymentSandbox sandbox(shop.store().db(), kBase);
    sandbox.setPaidHandler([this](const QString& orderId, qint64 amountFen) { return shop.markPaid(orderId, amountFen); });
    // An order the shop does not know: refused, nothing paid.
    const QString unknown = sandbox.issue("O-unknown", 100, "t", "8").value("sandboxPaymentId").toString();
    ASSERT_FALSE(unknown.isEmpty());
    // A payment for an order the shop does not know is completed with 409, and nothing is paid.
    EXPECT_EQ(sandbox.complete(unknown, "success").status, 409);
    EXPECT_FALSE(sandbox.isPaid("O-unknown"));

    // The shop's own order: paid once, by its newest payment; the payment
    // it replaced and a second completion are refused.
    const QList<qint64> goods = buyableGoods(1);
    ASSERT_EQ(goods.size(), 1);
    QVariantMap pay{{"goods[0]", line(goods[0], skuInStock(goods[0])->skuId, 1)}, {"address", payAddress()}, {"paymentType", 8}};
    const QVariantMap placed = data("order.pay", pay);
    const QString orderId = placed["orderId"].toString();
    ASSERT_FALSE(orderId.isEmpty());
    // The price in yuan times 100, rounded, is the amount in fen the sandbox is given.
    const qint64 price = qRound64(placed["price"].toDouble() * 100);
    const QString first = sandbox.issue(orderId, price, "t", "8").value("sandboxPaymentId").toString();
    const QString second = sandbox.issue(orderId, price, "t", "2").value("sandboxPaymentId").toString();
    // Completing the newer of the two payments pays the order, while the replaced payment and a
    // repeat of the newer one are both answered 409.
    EXPECT_EQ(sandbox.complete(second, "success").status, 200);
    EXPECT_TRUE(data("order.getPayResult", {{"orderId", orderId}})["payResult"].toBool());
    EXPECT_EQ(sandbox.complete(first, "success").status, 409);
    EXPECT_EQ(sandbox.complete(second, "success").status, 409);
    // Only one paid order results.
    EXPECT_EQ(listOf<QOVAOrderData>(data("order.getList", {{"status", 2}})).size(), 1);
}

} // namespace

TEST_F(ShopTest, AnotherUsersProfileIsPublicAndFollowedAsTheShopKnows)
{
    const QVariantMap mine = data("user.getUserInfo");
    EXPECT_EQ(mine["userId"].toLongLong(), me);
    // My coupons are reached from my page only through the link it names.
    EXPECT_FALSE(mine["couponLink"].toString().isEmpty());
    // Following the other account shows as isFollowed 1 on their profile.
    data("social.follow", {{"targetUserId", other}});
    EXPECT_EQ(data("user.getUserInfo", {{"fuserId", other}})["isFollowed"].toInt(), 1);
    const QVariantMap theirs = data("user.getUserInfo", {{"fuserId", other}});
    EXPECT_EQ(theirs["userId"].toLongLong(), other);
    EXPECT_FALSE(theirs.contains("userEmail")) << "no mail address of another user";
    EXPECT_FALSE(theirs.contains("session"));
    EXPECT_FALSE(theirs.contains("couponLink") || theirs.contains("orderStatusCounts")) << "another user's own things";
    // An unknown user id is refused.
    EXPECT_EQ(refusal("user.getUserInfo", {{"fuserId", 987654321}}), QStringLiteral("用户不存在"));
}
