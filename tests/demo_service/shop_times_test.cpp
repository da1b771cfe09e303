// The demo shop's data and answers are true to time and to what they name:
// what users write keeps the time it was written; no made-up comment is
// dated before what it was written on, and none is after now; an
// order's shipping steps are dated when they happened and stay so across
// restarts under another clock setting; a database made before opens
// mended; an outfit entered in an activity names it; sales count the pieces
// paid for; the sale notice's page offers what the notice says.

#include "tools/demo_service/data_generator.h"
#include "tools/demo_service/shop.h"
#include "tools/demo_service/store.h"

#include "core/QOVACommentData.h"
#include "core/QOVAGoodsCommentData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVASuitData.h"
#include "tests/support/demo_shop.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China
const QString kBase = QStringLiteral("http://127.0.0.1:9/");

// Each kind of commented thing: its made-up comments (written by the
// generated people, "c") dated before it or on it while it is not out yet
// (`now` bound), and the comments of anyone dated after `now` (bound once).
struct CommentedKind {
    const char* name;
    const char* madeUpMisdated;
    const char* datedAfterNow;
};
const CommentedKind kCommentedKinds[] = {
    {"outfits", "SELECT COUNT(*) FROM suit_comments c JOIN suits s ON s.id = c.suit_id WHERE (c.created < s.created OR s.created > ?)",
     "SELECT COUNT(*) FROM suit_comments WHERE created > ?"},
    {"themes",
     "SELECT COUNT(*) FROM comments c JOIN themes t ON t.id = c.target WHERE c.kind = 'media' AND (c.created < t.published OR t.published > ?)",
     "SELECT COUNT(*) FROM comments WHERE kind = 'media' AND created > ?"},
    {"broadcasts",
     "SELECT COUNT(*) FROM comments c JOIN broadcasts b ON b.id = c.target WHERE c.kind = 'broadcast' AND (c.created < b.created OR b.created > ?)",
     "SELECT COUNT(*) FROM comments WHERE kind = 'broadcast' AND (created > ? OR answered > ?)"},
    {"people's pages",
     "SELECT COUNT(*) FROM comments c JOIN users u ON u.id = c.target WHERE c.kind = 'user' AND (c.created < u.created OR u.created > ?)",
     "SELECT COUNT(*) FROM comments WHERE kind = 'user' AND created > ?"},
    {"goods", "SELECT COUNT(*) FROM reviews c JOIN goods g ON g.id = c.goods_id WHERE (c.created < g.sale_start OR g.sale_start > ?)",
     "SELECT COUNT(*) FROM reviews WHERE created > ? OR append_created > ?"},
};
// Of the rows "c": written by one of the generated people, not by an account.
const QString kMadeUp =
    QStringLiteral(" AND c.user_id < %1 AND c.user_id != %2").arg(demo::kFirstRegisteredId).arg(demo::kDemoAccountId);
// Every comment's and review's time, by table and id.
const QString kEveryTime = QStringLiteral(
    "SELECT 'outfit', id, created FROM suit_comments UNION ALL SELECT kind, id, created FROM comments "
    "UNION ALL SELECT 'review', id, created FROM reviews ORDER BY 1, 2");

class ShopTimesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        open(30);
        const QJsonObject account =
            shop->answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}))->value("data").toObject();
        me = account["userId"].toInteger();
        session = account["session"].toString();
    }

    // The shop (again) on the kept folder, with the clock's interval.
    void open(int clockMinutes)
    {
        shop.reset(); // closed before it is opened again
        shop = std::make_unique<demo::Shop>();
        demo::Shop::Options options;
        options.dataFolder = folder.path();
        options.seed = 7;
        options.clockMinutes = clockMinutes;
        options.now = [this] { return now; };
        QString error;
        ASSERT_TRUE(shop->open(options, &error)) << error.toStdString();
        shop->setBaseUrl(kBase);
    }

    QJsonObject call(const QString& method, const QVariantMap& own = {})
    {
        return shop->answer(method, testsupport::demoFields(method, own, me, session)).value_or(QJsonObject());
    }
    QVariantMap data(const QString& method, const QVariantMap& own = {})
    {
        const QJsonObject reply = call(method, own);
        EXPECT_EQ(reply["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(reply).toJson().toStdString();
        return reply["data"].toObject().toVariantMap();
    }
    qint64 number(const QString& sql, const QVariantList& values = {}) { return shop->store().value(sql, values).toLongLong(); }

    // Every comment list read once, as the app's pages read them: a theme's
    // or a person's first comments are made then.
    void readEveryCommentPage()
    {
        QSqlQuery themes = shop->store().run(QStringLiteral("SELECT id FROM themes WHERE published <= ?"), {now});
        QList<qint64> ids;
        while (themes.next())
            ids << themes.value(0).toLongLong();
        ASSERT_FALSE(ids.isEmpty());
        for (const qint64 id : ids)
            data("media.getCommentList", {{"mediaId", id}, {"page", 1}, {"pageSize", 50}});
        for (const qint64 person : {demo::kFirstShopId, demo::kFirstShopId + 7, demo::kFirstTalentId, demo::kFirstTalentId + 11,
                                    demo::kFirstUserId + 2, qint64(8801)})
            data("user.getCommentList", {{"viewUserId", person}, {"page", 1}, {"pageSize", 50}});
    }
    // Made-up comments of every kind dated before what they were written
    // on or on something not out yet, and anyone's dated after now.
    void expectEveryCommentTrueToTime()
    {
        for (const CommentedKind& kind : kCommentedKinds) {
            SCOPED_TRACE(kind.name);
            const QVariant misdated = shop->store().value(QString::fromLatin1(kind.madeUpMisdated) + kMadeUp, {now});
            ASSERT_TRUE(misdated.isValid()) << shop->store().lastError().toStdString();
            EXPECT_EQ(misdated.toLongLong(), 0) << "made-up comments older than what they were written on, or on what is not out";
            const QString afterNow = QString::fromLatin1(kind.datedAfterNow);
            const QVariantList bound(afterNow.count(u'?'), now);
            const QVariant count = shop->store().value(afterNow, bound);
            ASSERT_TRUE(count.isValid()) << shop->store().lastError().toStdString();
            EXPECT_EQ(count.toLongLong(), 0) << "comments written after now";
        }
        // Written in the order of their floors: none dated before one below it.
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM suit_comments a JOIN suit_comments b ON b.suit_id = a.suit_id "
                                        "AND b.id > a.id AND b.created < a.created")),
                  0);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM comments a JOIN comments b ON b.kind = a.kind AND b.target = a.target "
                                        "AND b.floor > a.floor AND b.created < a.created")),
                  0);
    }

    // Every comment's and review's time, as "table id time" lines.
    QStringList everyTime()
    {
        QStringList out;
        QSqlQuery rows = shop->store().run(kEveryTime);
        while (rows.next())
            out << QStringLiteral("%1 %2 %3").arg(rows.value(0).toString()).arg(rows.value(1).toLongLong()).arg(rows.value(2).toLongLong());
        return out;
    }

    QString placePaidOrder(qint64 goodsId, int count)
    {
        const qint64 sku = number(QStringLiteral("SELECT s.id FROM skus s WHERE s.goods_id = ? AND s.stock >= ? ORDER BY s.id LIMIT 1"),
                                  {goodsId, count});
        EXPECT_GT(sku, 0);
        const QVariantMap address{{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33}, {"cityId", 3301},
                                  {"countyId", 330106}, {"address", "文三路 90 号"}, {"zipCode", "310012"}};
        const QVariantMap placed = data(
            "order.pay", {{"goods[0]", QVariantMap{{"goodsId", QString::number(goodsId)}, {"skuId", sku}, {"count", count}}},
                          {"address", address},
                          {"paymentType", 8}});
        const QString orderId = placed["orderId"].toString();
        EXPECT_FALSE(orderId.isEmpty());
        const qint64 price = number(QStringLiteral("SELECT price FROM orders WHERE id = ?"), {orderId});
        EXPECT_TRUE(shop->store().write([&] { return shop->markPaid(orderId, price); }));
        return orderId;
    }
    // An order of one piece of the goods, paid, shipped and received.
    QString receivedOrder(qint64 goodsId)
    {
        const QString orderId = placePaidOrder(goodsId, 1);
        now += 31 * 60;
        shop->runClock();
        EXPECT_EQ(call("order.receiveGoods", {{"orderId", orderId}})["result"].toInt(-1), 0);
        return orderId;
    }
    // The buyer's review of the order's goods, kept now: its id.
    qint64 review(const QString& orderId, qint64 goodsId, const QString& text)
    {
        data("order.comment", {{"orderId", orderId},
                               {"goodsList[0]", QVariantMap{{"goodsId", QString::number(goodsId)}, {"vote", 1}, {"comment", text}}}});
        return number(QStringLiteral("SELECT id FROM reviews WHERE order_id = ?"), {orderId});
    }
    // Goods on presale, in stock, whose sale starts at least six hours on.
    qint64 presaleGoods()
    {
        return number(QStringLiteral("SELECT g.id FROM goods g WHERE g.on_shelf = 1 AND g.presale = 1 AND g.sale_start > ? + 6 * 3600 AND "
                                     "EXISTS (SELECT 1 FROM skus s WHERE s.goods_id = g.id AND s.stock >= 3) ORDER BY g.sale_start DESC LIMIT 1"),
                      {now});
    }
    qint64 buyableGoods()
    {
        return number(QStringLiteral("SELECT g.id FROM goods g WHERE g.on_shelf = 1 AND g.presale = 0 AND g.sale_start <= ? AND "
                                     "EXISTS (SELECT 1 FROM skus s WHERE s.goods_id = g.id AND s.stock >= 3) ORDER BY g.id LIMIT 1"),
                      {now});
    }
    // The shipping steps of the order as the app reads them, oldest first.
    QList<std::pair<int, QString>> steps(const QString& orderId)
    {
        const QOVAOrderData order(data("order.getInfo", {{"orderId", orderId}}));
        QList<std::pair<int, QString>> out;
        for (const auto& step : order.shippingStatusArray)
            out.prepend({step->createTime, step->statusDescription});
        return out;
    }

    QTemporaryDir folder;
    qint64 now = kStart;
    std::unique_ptr<demo::Shop> shop;
    qint64 me = 0;
    QString session;
};

TEST_F(ShopTimesTest, NoCommentIsDatedBeforeWhatItWasWrittenOnNorAfterNow)
{
    readEveryCommentPage();
    expectEveryCommentTrueToTime();

    // As the pages show them: the first outfit's comments and today's theme's.
    const QOVASuitData outfit(data("suit.getInfo", {{"suitId", demo::kFirstSuitId}}));
    ASSERT_GT(outfit.commentArray.size(), 0) << "the first outfit was made with comments";
    for (const auto& comment : outfit.commentArray)
        EXPECT_GE(comment->created, outfit.publishTime) << comment->content().toStdString();
    const qint64 today = number(QStringLiteral("SELECT id FROM themes WHERE published <= ? AND kind != 8 ORDER BY published DESC LIMIT 1"),
                                {now});
    const qint64 published = number(QStringLiteral("SELECT published FROM themes WHERE id = ?"), {today});
    EXPECT_GT(published, demo::dayStart(now) - 2 * 86400) << "a theme of the last two days";
    const QVariantMap comments = data("media.getCommentList", {{"mediaId", today}, {"page", 1}, {"pageSize", 50}})["commentList"].toMap();
    EXPECT_FALSE(comments.isEmpty());
    for (const QVariant& comment : comments) {
        EXPECT_GE(comment.toMap()["created"].toLongLong(), published);
        EXPECT_LE(comment.toMap()["created"].toLongLong(), now);
    }

    // A theme still to come has no comments to show and takes none.
    const qint64 coming = number(QStringLiteral("SELECT MIN(id) FROM themes WHERE published > ?"), {now});
    ASSERT_GT(coming, 0);
    EXPECT_NE(call("media.getCommentList", {{"mediaId", coming}})["result"].toInt(), 0);
    const QJsonObject refused = call("media.commentMedia", {{"mediaId", coming}, {"comment", "抢沙发"}});
    EXPECT_NE(refused["result"].toInt(), 0);
    EXPECT_EQ(refused["msg"]["message"].toString(), QStringLiteral("专题还未发布"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM comments WHERE kind = 'media' AND target = ?"), {coming}), 0);

    // Days later the same theme's first comments, made on its first reading,
    // follow its publication.
    now = number(QStringLiteral("SELECT published FROM themes WHERE id = ?"), {coming}) + 600;
    data("media.getCommentList", {{"mediaId", coming}});
    expectEveryCommentTrueToTime();
}

TEST_F(ShopTimesTest, WhatUsersWriteKeepsTheTimeItWasWrittenAcrossRestarts)
{
    // Goods on presale are sold ahead of their sale: bought, received,
    // reviewed and commented on before it starts.
    const qint64 onSale = buyableGoods(), presale = presaleGoods();
    ASSERT_GT(presale, 0);
    const QString onSaleOrder = placePaidOrder(onSale, 1), presaleOrder = placePaidOrder(presale, 1);
    now += 31 * 60;
    shop->runClock();
    for (const QString& orderId : {onSaleOrder, presaleOrder})
        ASSERT_EQ(call("order.receiveGoods", {{"orderId", orderId}})["result"].toInt(-1), 0);
    now += 60;
    const qint64 reviewed = now;
    const qint64 onSaleReview = review(onSaleOrder, onSale, QStringLiteral("很合身"));
    const qint64 presaleReview = review(presaleOrder, presale, QStringLiteral("预售到手，面料很好"));
    now += 9;
    const qint64 presaleComment = data("goods.comment", {{"outerGoodsId", presale}, {"comment", "什么时候开售？"}})["commentId"].toLongLong();
    // A theme still to come takes no comment; one the previous shop took
    // on it is kept as written.
    const qint64 coming = number(QStringLiteral("SELECT MIN(id) FROM themes WHERE published > ? + 6 * 3600"), {now});
    ASSERT_GT(coming, 0);
    const QJsonObject refused = call("media.commentMedia", {{"mediaId", coming}, {"comment", "期待"}});
    EXPECT_EQ(refused["msg"]["message"].toString(), QStringLiteral("专题还未发布"));
    ASSERT_TRUE(shop->store().write([&] {
        shop->store().run(QStringLiteral("INSERT INTO comments (kind, target, floor, user_id, content, created) VALUES ('media', ?, 1, ?, '期待', ?)"),
                          {coming, me, now});
        return true;
    }));
    const qint64 themeComment = number(QStringLiteral("SELECT id FROM comments WHERE kind = 'media' AND target = ? AND user_id = ?"), {coming, me});

    const struct {
        const char* name;
        const char* table;
        qint64 goodsId, id, written;
    } cases[] = {
        {"a review of goods on sale", "reviews", onSale, onSaleReview, reviewed},
        {"a review of goods on presale", "reviews", presale, presaleReview, reviewed},
        {"a comment on goods on presale", "reviews", presale, presaleComment, reviewed + 9},
        {"a comment on a theme not yet published", "comments", 0, themeComment, reviewed + 9},
    };
    for (int restart = 1; restart <= 2; ++restart) {
        now += 3600;
        open(30);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " after restart " + std::to_string(restart));
            ASSERT_GT(c.id, 0);
            EXPECT_EQ(number(QStringLiteral("SELECT created FROM %1 WHERE id = ?").arg(QLatin1String(c.table)), {c.id}), c.written);
            if (c.goodsId == 0)
                continue;
            // As the goods' page shows it.
            bool shown = false;
            for (const auto& item : data("goods.getCommentList", {{"outerGoodsId", c.goodsId}, {"pageSize", 100}})) {
                const QOVAGoodsCommentData shownReview(item.toMap());
                if (shownReview.commentId == c.id) {
                    shown = true;
                    EXPECT_EQ(shownReview.createTime, c.written);
                }
            }
            EXPECT_TRUE(shown);
        }
        EXPECT_GT(number(QStringLiteral("SELECT sale_start FROM goods WHERE id = ?"), {presale}), now) << "still on presale";
    }
}

TEST_F(ShopTimesTest, AnOldDatabaseOpensWithNothingAheadOfNowAndWhatUsersWroteAsWritten)
{
    // A database as earlier shops left it. Theirs on a theme still to come
    // and on goods on presale: made-up comments and reviews dated before
    // them, and some the start's mend moved to their future time; a user's
    // comments, written seconds ago, one so moved, and a review so moved
    // whose order still says when it was written.
    const qint64 presale = presaleGoods();
    ASSERT_GT(presale, 0);
    const qint64 saleStart = number(QStringLiteral("SELECT sale_start FROM goods WHERE id = ?"), {presale});
    const qint64 coming = number(QStringLiteral("SELECT MIN(id) FROM themes WHERE published > ? + 6 * 3600"), {now});
    ASSERT_GT(coming, 0);
    const qint64 published = number(QStringLiteral("SELECT published FROM themes WHERE id = ?"), {coming});
    const QString orderId = receivedOrder(presale);
    const qint64 reviewed = now;
    const qint64 movedReview = review(orderId, presale, QStringLiteral("预售到手，面料很好"));
    now += 9;
    const qint64 keptComment = data("goods.comment", {{"outerGoodsId", presale}, {"comment", "什么时候开售？"}})["commentId"].toLongLong();
    const qint64 movedComment = data("goods.comment", {{"outerGoodsId", presale}, {"comment", "有没有黑色？"}})["commentId"].toLongLong();
    const qint64 commented = now;
    ASSERT_TRUE(shop->store().write([&] {
        demo::Store& store = shop->store();
        for (int i = 0; i < 5; ++i)
            store.run(QStringLiteral("INSERT INTO reviews (goods_id, user_id, content, created, colour, size, pictures, vote) "
                                     "VALUES (?, ?, '不错', ?, '', '', 0, 1)"),
                      {presale, demo::kFirstUserId + i, i < 3 ? now - (i + 1) * 86400 : saleStart});
        for (int floor = 1; floor <= 3; ++floor)
            store.run(QStringLiteral("INSERT INTO comments (kind, target, floor, user_id, content, created) VALUES ('media', ?, ?, ?, '好看', ?)"),
                      {coming, floor, demo::kFirstUserId + floor, floor < 3 ? now - (4 - floor) * 3600 : published});
        store.run(QStringLiteral("INSERT OR IGNORE INTO comments_made (kind, target) VALUES ('media', ?)"), {coming});
        store.run(QStringLiteral("INSERT INTO comments (kind, target, floor, user_id, content, created) VALUES ('media', ?, 4, ?, '期待', ?)"),
                  {coming, me, now});
        store.run(QStringLiteral("UPDATE reviews SET created = ? WHERE id IN (?, ?)"), {saleStart, movedReview, movedComment});
        store.run(QStringLiteral("DELETE FROM meta WHERE key = 'comment_times_true'"));
        return true;
    }));
    const qint64 themeComment = number(QStringLiteral("SELECT id FROM comments WHERE kind = 'media' AND target = ? AND user_id = ?"), {coming, me});

    now += 3600;
    open(30);
    expectEveryCommentTrueToTime();
    const auto created = [&](const char* table, qint64 id) {
        return number(QStringLiteral("SELECT created FROM %1 WHERE id = ?").arg(QLatin1String(table)), {id});
    };
    EXPECT_EQ(created("reviews", keptComment), commented) << "a user's comment on presale goods";
    EXPECT_EQ(created("comments", themeComment), commented) << "a user's comment on a theme still to come";
    EXPECT_EQ(created("reviews", movedReview), reviewed) << "a review moved ahead: when its order was reviewed";
    EXPECT_GE(created("reviews", movedComment), commented) << "a comment moved ahead: no earlier than it was written";
    EXPECT_LE(created("reviews", movedComment), now);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE goods_id = ? AND user_id < ?"), {presale, demo::kFirstRegisteredId}), 0)
        << "no made-up review of goods not on sale yet";

    // Dated once: the next start changes nothing.
    const QStringList times = everyTime();
    now += 3600;
    open(30);
    EXPECT_EQ(everyTime(), times);

    // Once the theme is out, its first comments are made after it, above
    // the user's, which keeps its floor and time.
    now = published + 600;
    const QVariantMap comments = data("media.getCommentList", {{"mediaId", coming}, {"page", 1}, {"pageSize", 50}})["commentList"].toMap();
    ASSERT_GT(comments.size(), 1);
    for (const QVariant& comment : comments) {
        const QVariantMap c = comment.toMap();
        if (c["userId"].toLongLong() == me) {
            EXPECT_EQ(c["floor"].toInt(), 4);
            EXPECT_EQ(c["created"].toLongLong(), commented);
        } else {
            EXPECT_GT(c["floor"].toInt(), 4);
            EXPECT_GE(c["created"].toLongLong(), published);
        }
    }
    expectEveryCommentTrueToTime();
}

TEST_F(ShopTimesTest, ADatabaseMadeBeforeOpensWithItsCommentsAfterTheirSubjectsAndItsStepsDated)
{
    readEveryCommentPage();
    const QString orderId = placePaidOrder(buyableGoods(), 1);
    now += 31 * 60;
    shop->runClock(); // shipped
    now += 61 * 60;
    shop->runClock(); // two steps on
    const qint64 shipped = number(QStringLiteral("SELECT shipped FROM orders WHERE id = ?"), {orderId});
    ASSERT_GT(shipped, 0);
    ASSERT_EQ(number(QStringLiteral("SELECT shipping_steps FROM orders WHERE id = ?"), {orderId}), 2);

    // As a database of the version before held them: comments written a
    // month before, steps with no times of their own.
    const qint64 commentsBefore = number(QStringLiteral("SELECT COUNT(*) FROM suit_comments"));
    ASSERT_TRUE(shop->store().write([&] {
        shop->store().run(QStringLiteral("UPDATE suit_comments SET created = created - 40 * 86400"));
        shop->store().run(QStringLiteral("UPDATE comments SET created = created - 30 * 86400 WHERE kind IN ('media', 'user')"));
        shop->store().run(QStringLiteral("UPDATE reviews SET created = (SELECT sale_start FROM goods WHERE id = reviews.goods_id) - id "
                                         "WHERE id % 3 = 0"));
        shop->store().run(QStringLiteral("DROP TABLE order_steps"));
        shop->store().run(QStringLiteral("UPDATE schema_version SET version = 13"));
        shop->store().run(QStringLiteral("DELETE FROM meta WHERE key = 'comment_times_true'"));
        return true;
    }));
    ASSERT_GT(number(QString::fromLatin1(kCommentedKinds[0].madeUpMisdated) + kMadeUp, {now}), 0);

    now += 3600;
    open(120); // another clock setting
    EXPECT_EQ(shop->store().storedSchemaVersion(), demo::Store::schemaVersion());
    expectEveryCommentTrueToTime();
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM suit_comments")), commentsBefore) << "no comment lost";

    const auto dated = steps(orderId);
    ASSERT_EQ(dated.size(), 3);
    EXPECT_EQ(dated.first().first, shipped) << "the first step is the shipping";
    for (int i = 1; i < dated.size(); ++i) {
        EXPECT_GT(dated[i].first, dated[i - 1].first);
        EXPECT_LE(dated[i].first, now);
    }
    open(120);
    EXPECT_EQ(steps(orderId), dated) << "dated once, kept";
}

TEST_F(ShopTimesTest, ShippingStepsAreDatedWhenTheyHappenedAndStayPutAcrossRestarts)
{
    const qint64 paidAt = now;
    const QString orderId = placePaidOrder(buyableGoods(), 1);
    now += 31 * 60;
    shop->runClock();
    now += 65 * 60;
    shop->runClock();
    const auto taken = steps(orderId);
    ASSERT_EQ(taken.size(), 3) << "shipped and two steps on by the half-hour clock";
    EXPECT_EQ(taken[0].first, paidAt + 30 * 60);
    EXPECT_EQ(taken[1].first, paidAt + 60 * 60);
    EXPECT_EQ(taken[2].first, paidAt + 90 * 60);

    // Restarted with other clock settings, later and sooner: the same steps
    // at the same times, none ahead of now.
    for (const int minutes : {240, 1, 30}) {
        SCOPED_TRACE(minutes);
        open(minutes);
        const auto shown = steps(orderId);
        ASSERT_GE(shown.size(), taken.size());
        for (int i = 0; i < taken.size(); ++i)
            EXPECT_EQ(shown[i], taken[i]);
        for (const auto& step : shown)
            EXPECT_LE(step.first, now);
        now += 60;
    }
    // A step taken under the one-minute clock follows the last at that interval.
    const auto later = steps(orderId);
    ASSERT_EQ(later.size(), 4);
    EXPECT_EQ(later[3].first, taken[2].first + 60);

    // Received: signed for then, and no step after it.
    const qint64 receivedAt = now;
    ASSERT_EQ(call("order.receiveGoods", {{"orderId", orderId}})["result"].toInt(-1), 0);
    now += 3 * 3600;
    shop->runClock();
    const auto received = steps(orderId);
    ASSERT_EQ(received.size(), later.size() + 1);
    EXPECT_EQ(received.mid(0, later.size()), later);
    EXPECT_EQ(received.last().first, receivedAt);
    EXPECT_TRUE(received.last().second.endsWith(QStringLiteral("已签收，感谢使用顺丰速运"))) << received.last().second.toStdString();
}

TEST_F(ShopTimesTest, AnOutfitEnteredInAnActivityNamesIt)
{
    struct Case {
        const char* name;
        qint64 suitId;
        qint64 activityId;
    };
    const qint64 entered = number(QStringLiteral("SELECT MIN(suit_id) FROM activity_suits"));
    const qint64 notEntered = number(QStringLiteral("SELECT MIN(id) FROM suits WHERE id NOT IN (SELECT suit_id FROM activity_suits)"));
    // Published now into the running "通勤一周不重样".
    const qint64 running = number(QStringLiteral("SELECT id FROM activities WHERE name = '通勤一周不重样'"));
    ASSERT_GT(running, 0);
    const qint64 published = now;
    ASSERT_EQ(call("suit.set", {{"suitId", published}, {"content", "周一的通勤"}, {"imagePath", "u/monday.jpg"}, {"width", 600},
                                {"height", 800}, {"activityId", running}})["result"].toInt(-1),
              0);
    const Case cases[] = {
        {"generated and entered", entered, number(QStringLiteral("SELECT activity_id FROM activity_suits WHERE suit_id = ?"), {entered})},
        {"published into an activity", published, running},
        {"in none", notEntered, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name =
            shop->store().value(QStringLiteral("SELECT name FROM activities WHERE id = ?"), {c.activityId}).toString();
        const QOVASuitData detail(data("suit.getInfo", {{"suitId", c.suitId}}));
        EXPECT_EQ(detail.activityId, c.activityId);
        EXPECT_EQ(detail.activityName, name);
        if (c.activityId == 0)
            continue;
        // The activity's own page lists it.
        const QVariantMap page = data("beautysuit.getActivityInfo", {{"activityId", c.activityId}, {"page", 1}, {"pageSize", 100}});
        EXPECT_TRUE(QJsonDocument::fromVariant(page).toJson().contains(QByteArray::number(c.suitId)));
    }
}

TEST_F(ShopTimesTest, SalesCountThePiecesPaidFor)
{
    const qint64 goodsId = buyableGoods();
    auto sold = [&] { return QOVAGoodsData(data("goods.getInfo", {{"goodsId", goodsId}})).monthlySold; };
    const int before = sold();

    const QString kept = placePaidOrder(goodsId, 2);
    EXPECT_EQ(sold(), before + 2) << "counted when paid";
    now += 31 * 60;
    shop->runClock();
    ASSERT_EQ(call("order.receiveGoods", {{"orderId", kept}})["result"].toInt(-1), 0);
    EXPECT_EQ(sold(), before + 2) << "a receipt counts nothing more";

    // An order never paid counts nothing; a paid one refunded is taken back.
    const QString unpaid = data("order.pay", {{"goods[0]", QVariantMap{{"goodsId", QString::number(goodsId)},
                                                                      {"skuId", number(QStringLiteral("SELECT id FROM skus WHERE goods_id = ? AND stock > 0 ORDER BY id LIMIT 1"), {goodsId})},
                                                                      {"count", 1}}},
                                              {"address", QVariantMap{{"name", "林小夏"}, {"phone", "13800001234"}, {"provinceId", 33},
                                                                      {"cityId", 3301}, {"countyId", 330106}, {"address", "文三路 90 号"}}},
                                              {"paymentType", 8}})["orderId"]
                               .toString();
    EXPECT_FALSE(unpaid.isEmpty());
    EXPECT_EQ(sold(), before + 2);
    const QString refunded = placePaidOrder(goodsId, 1);
    EXPECT_EQ(sold(), before + 3);
    demo::Fields refund;
    refund.fields = {{"orderId", refunded},
                     {"token", shop->store().value(QStringLiteral("SELECT refund_token FROM orders WHERE id = ?"), {refunded}).toString()}};
    QByteArray body, type;
    int status = 0;
    ASSERT_TRUE(shop->answerPage("POST", QStringLiteral("/web/refund"), refund, &body, &type, &status));
    ASSERT_EQ(status, 200);
    EXPECT_EQ(sold(), before + 2);
    open(30);
    EXPECT_EQ(sold(), before + 2) << "kept";
}

TEST_F(ShopTimesTest, TheSaleNoticesPageOffersWhatTheNoticeSays)
{
    const QVariantMap list = data("notify.getList", {{"page", 1}, {"pageSize", 20}});
    QString link;
    for (const QVariant& notice : list)
        if (notice.toMap()["content"].toString().contains(QStringLiteral("满300减50")))
            link = notice.toMap()["param"].toMap()["link"].toString();
    ASSERT_FALSE(link.isEmpty()) << "no sale notice";
    ASSERT_TRUE(link.startsWith(kBase)) << link.toStdString();
    const auto page = demo::promotionPage(QUrl(link).path());
    ASSERT_TRUE(page.has_value()) << link.toStdString();
    EXPECT_TRUE(QString::fromUtf8(*page).contains(QStringLiteral("满300减50")));
    // What the page says is there: the platform's 满300减50 among the user's
    // coupons, valid from the notice on, once however often the notices are read.
    data("notify.getList", {{"page", 1}, {"pageSize", 20}});
    QSqlQuery held = shop->store().run(
        QStringLiteral("SELECT reach, off, starts, ends FROM user_coupons WHERE user_id = ? AND shop_id = 0 AND reach = 30000"), {me});
    ASSERT_TRUE(held.next()) << "no 满300减50 coupon";
    EXPECT_EQ(held.value(1).toLongLong(), 5000);
    EXPECT_LE(held.value(2).toLongLong(), now);
    EXPECT_GT(held.value(3).toLongLong(), now);
    EXPECT_FALSE(held.next()) << "given twice";
}

} // namespace
