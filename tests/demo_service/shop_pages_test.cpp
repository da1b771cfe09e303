// The shop owners' pages of the demo shop, read back through the app's own
// records: the shops the ranking names first show every kind of page, and
// each page's lists, broadcasts and coupons are that shop's own.

#include "tools/demo_service/shop.h"

#include "tests/support/demo_shop.h"

#include "core/QOVAChatData.h"
#include "core/QOVACommentData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Every shop these tests open uses this instant as its clock, so coupon windows, comment times and
// the inserted order below can all be checked against one fixed value.
constexpr qint64 kStart = 1765512000; // 2025-12-12 12:00 in China

// Reads a list that the replies encode as a map keyed "0", "1", "2" and so on. Each entry's map
// builds one Record, and reading stops at the first missing index: keys "0", "1" and "3" give two
// records, and an empty map gives an empty list.
template <typename Record>
QList<std::shared_ptr<Record>> listOf(const QVariantMap& list)
{
    QList<std::shared_ptr<Record>> out;
    for (int i = 0; list.contains(QString::number(i)); ++i)
        out.append(std::make_shared<Record>(list.value(QString::number(i)).toMap()));
    return out;
}

// Each test gets a fresh demo shop with a fixed seed and clock, and a newly registered automatic
// account. Its id and session are stored so that every data() call acts as that user.
class ShopPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo::Shop::Options options;
        // The tests below expect particular shapes from this configuration, such as a shop with
        // four coupons and a post with more than 20 comments, so the seed and clock stay fixed.
        options.seed = 7;
        options.now = [] { return kStart; };
        QString error;
        // A fatal failure here ends SetUp, and gtest then does not run the test body.
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        shop.setBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
        // Methods the shop leaves to its recorded replies answer with a mark.
        shop.setRecordedReplies([](const QString& method, const demo::Fields&) {
            // The reply has result 0 and a data object that names the method, so a call that falls
            // through to the recorded replies still passes the result check in data().
            return QJsonObject{{"result", 0}, {"msg", ""}, {"data", QJsonObject{{"recorded", method}}}};
        });
        // Registration runs before me and session are set, so it is sent with user id 0 and an
        // empty session. Its data carries the new userId and session.
        const QJsonObject account =
            shop.answer("user.register", testsupport::demoFields("user.register", {{"isAutoRegister", 1}}, 0, {}))->value("data").toObject();
        // From here on data() sends this id and session with every call.
        me = account["userId"].toInteger();
        session = account["session"].toString();
    }

    // Sends the method with the given fields plus the account's credentials. A method the shop
    // does not model (nullopt), or a reply whose result is not 0, adds a non-fatal failure that
    // prints the whole reply. A missing result reads as -1 and so also counts as not 0. The test
    // keeps going in either case and gets the data object as a map, which is empty when the reply
    // had none.
    QVariantMap data(const QString& method, const QVariantMap& own = {})
    {
        const std::optional<QJsonObject> reply = shop.answer(method, testsupport::demoFields(method, own, me, session));
        EXPECT_TRUE(reply.has_value()) << method.toStdString() << " is not modelled";
        const QJsonObject whole = reply.value_or(QJsonObject());
        EXPECT_EQ(whole["result"].toInt(-1), 0) << method.toStdString() << ": " << QJsonDocument(whole).toJson().toStdString();
        return whole["data"].toObject().toVariantMap();
    }
    // The public profile of any user, looked up by fuserId.
    QOVAUserData profile(qint64 shopId) { return QOVAUserData(data("user.getUserInfo", {{"fuserId", shopId}})); }
    // One page, at most 20 rows, of the broadcasts the shop has sent. Pages count from 1.
    QList<std::shared_ptr<QOVABroadcastData>> broadcasts(qint64 shopId, int page = 1)
    {
        return listOf<QOVABroadcastData>(
            data("broadcast.getList", {{"viewUserId", shopId}, {"page", page}, {"pageSize", 20}})["list"].toMap());
    }
    // The user ids in the order the ranking of type 1 lists them under "users".
    QList<qint64> rankingShops()
    {
        QList<qint64> out;
        for (const auto& user : listOf<QOVAUserData>(data("business.getRanking", {{"type", 1}})["users"].toMap()))
            out << user->userId;
        return out;
    }

    // Stays 0 until SetUp has registered the account.
    qint64 me = 0;
    QString session;
    demo::Shop shop;
};

} // namespace

TEST_F(ShopPagesTest, TheRankingsFirstShopsShowEveryKindOfShopPage)
{
    const QList<qint64> ranked = rankingShops();
    // Later steps take only the first four ranked shops, and other tests walk the whole ranking.
    ASSERT_GE(ranked.size(), 6);
    // A named predicate over a shop's profile and the size of its first broadcast page.
    struct Kind {
        const char* name;
        std::function<bool(const QOVAUserData&, int broadcastCount)> is;
    };
    // One shop may match several kinds. Each kind only needs some shop among the first four to
    // match it.
    const Kind kinds[] = {
        {"every tab with a brand mark and a rising score",
         [](const QOVAUserData& u, int sent) {
             // The first kind wants all broadcast and brand fields set, a rising service score, a
             // positive rating and at least one broadcast on the first page.
             return !u.isGoodsPublisher && u.ownerInfoData->canBroadcast == 1 && u.brandAuth && !u.brandAuthName.isEmpty()
                 && u.ownerInfoData->serviceDelta > 0 && u.ownerInfoData->goodPercent > 0 && sent > 0;
         }},
        {"a goods publisher without broadcasts and no rating",
         [](const QOVAUserData& u, int sent) {
             // The second kind wants a goods publisher that cannot broadcast, has a zero rating
             // and has sent nothing.
             return u.isGoodsPublisher && u.ownerInfoData->canBroadcast == 0 && u.ownerInfoData->goodPercent == 0 && sent == 0;
         }},
        {"broadcasts allowed and none sent",
         [](const QOVAUserData& u, int sent) { return u.ownerInfoData->canBroadcast == 1 && sent == 0; }},
        {"a falling score",
         [](const QOVAUserData& u, int) { return u.ownerInfoData->serviceDelta < 0 && u.ownerInfoData->goodPercent > 0; }},
    };
    // Each kind is searched for on its own, so the same shop may be found for more than one kind.
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        qint64 found = 0;
        // Among the first avatars of the ranking.
        for (const qint64 id : ranked.mid(0, 4)) {
            const QOVAUserData user = profile(id);
            // Every profile checked on the way must be of user type 16 and carry owner info.
            // Otherwise the whole test stops.
            ASSERT_EQ(user.userType, 16);
            ASSERT_TRUE(user.ownerInfoData);
            // The count is capped at the page size of 20, so "sent > 0" only means the first page
            // is not empty.
            if (kind.is(user, int(broadcasts(id).size()))) {
                found = id;
                break;
            }
        }
        // A 0 here means none of the first four shops matched this kind.
        ASSERT_NE(found, 0);
        // The page's lists are the shop's own: its goods, its outfits.
        const QOVAUserData user = profile(found);
        // A shop's nickname is its shop name, and its page needs a background, a style and a
        // height.
        EXPECT_EQ(user.userNickname, user.ownerInfoData->shopName);
        EXPECT_FALSE(user.userBgPicUrl.isEmpty());
        EXPECT_FALSE(user.userstyle.isEmpty());
        EXPECT_GT(user.userHeight, 0);
        // Only the first page of at most 20 goods is checked.
        const QVariantMap goods = data("goods.getListByUserId", {{"viewUserId", found}, {"page", 1}, {"pageSize", 20}});
        const auto shopGoods = listOf<QOVAGoodsInfoData>(goods["goodsList"].toMap());
        EXPECT_FALSE(shopGoods.isEmpty());
        for (const auto& g : shopGoods) {
            // The goods detail's shop block agrees with the shop's page.
            const QOVAGoodsInfoData detail(data("goods.getInfo", {{"goodsId", g->goodsId}}));
            EXPECT_EQ(detail.qovaGoodsOwnerInfo->userId, found);
            // serviceDelta is compared with EXPECT_FLOAT_EQ, so rounding in the decimals may
            // differ slightly.
            EXPECT_FLOAT_EQ(detail.qovaGoodsOwnerInfo->serviceDelta, user.ownerInfoData->serviceDelta);
            EXPECT_EQ(detail.qovaGoodsOwnerInfo->brandAuth, user.brandAuth);
        }
        // Outfits are only required of shops that are not goods publishers.
        if (!user.isGoodsPublisher) {
            const auto suits = listOf<QOVASuitData>(
                data("suit.getList", {{"viewUserId", found}, {"page", 1}, {"pageSize", 20}})["suitList"].toMap());
            EXPECT_FALSE(suits.isEmpty());
            for (const auto& s : suits)
                EXPECT_EQ(s->userId, found);
        }
    }
}

TEST_F(ShopPagesTest, RecommendedItemsAreTheShopsOwnAndComeWithTheFirstPage)
{
    // This is the shop at the top of the ranking. first() needs the ranking to be non-empty.
    const qint64 shopId = rankingShops().first();
    const auto goodsPage = [&](int page) {
        return data("goods.getListByUserId", {{"viewUserId", shopId}, {"page", page}, {"pageSize", 20}});
    };
    const auto suitsPage = [&](int page) {
        return data("suit.getList", {{"viewUserId", shopId}, {"page", page}, {"pageSize", 20}});
    };
    // Recommended goods come with page 1 of the goods list, and each one's detail must name this
    // shop as owner.
    const auto goods = listOf<QOVAGoodsInfoData>(goodsPage(1)["recommendGoodsList"].toMap());
    ASSERT_FALSE(goods.isEmpty());
    for (const auto& g : goods)
        EXPECT_EQ(QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", g->goodsId}})).qovaGoodsOwnerInfo->userId, shopId);
    const auto suits = listOf<QOVASuitData>(suitsPage(1)["recommendSuitList"].toMap());
    ASSERT_FALSE(suits.isEmpty());
    for (const auto& s : suits) {
        bool withShopGoods = false;
        // A recommended outfit passes when at least one of the goods in its detail belongs to the
        // shop. The other goods may belong to anyone.
        for (const auto& g : QOVASuitData(data("suit.getInfo", {{"suitId", s->suitId}})).goodsArray)
            withShopGoods |= QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", g->goodsId}})).qovaGoodsOwnerInfo->userId == shopId;
        EXPECT_TRUE(withShopGoods) << s->suitId;
    }
    // Page 2 of either list carries no recommendations, only page 1 does.
    EXPECT_TRUE(goodsPage(2)["recommendGoodsList"].toMap().isEmpty());
    EXPECT_TRUE(suitsPage(2)["recommendSuitList"].toMap().isEmpty());
    // Somebody who is no shop has none.
    EXPECT_TRUE(data("suit.getList", {{"viewUserId", demo::kFirstTalentId}})["recommendSuitList"].toMap().isEmpty());
}

TEST_F(ShopPagesTest, BroadcastsPageNewestFirstAndShowHowTheViewerStandsToTheShop)
{
    // Takes the first ranked shop whose first broadcast page is full at 20 rows, which makes it
    // likely to have more pages.
    qint64 shopId = 0;
    for (const qint64 id : rankingShops())
        if (broadcasts(id).size() == 20) {
            shopId = id;
            break;
        }
    ASSERT_NE(shopId, 0) << "a shop with more than a page of broadcasts";
    QList<std::shared_ptr<QOVABroadcastData>> all;
    // At most nine pages are read, 180 rows. Reading stops at the first empty page.
    for (int page = 1; page < 10; ++page) {
        const auto rows = broadcasts(shopId, page);
        if (rows.isEmpty())
            break;
        all += rows;
    }
    // The broadcasts must spill past the first page, so that order can be checked across a page
    // boundary.
    ASSERT_GT(all.size(), 20);
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->userID, shopId);
        EXPECT_EQ(all[i]->userType, 16);
        EXPECT_FALSE(all[i]->title.isEmpty());
        EXPECT_FALSE(all[i]->image.isEmpty());
        // Comparing each row with the one before it across the joined pages checks the order at
        // the page seams too.
        if (i > 0)
            EXPECT_LE(all[i]->updateTime, all[i - 1]->updateTime) << "newest first";
    }

    // The relation: 1 follows the shop, 2 liked its goods, 4 bought from it.
    const auto shopGoods = listOf<QOVAGoodsInfoData>(data("goods.getListByUserId", {{"viewUserId", shopId}})["goodsList"].toMap());
    ASSERT_FALSE(shopGoods.isEmpty());
    const qint64 goodsId = shopGoods.first()->goodsId;
    // Each step runs an action and gives the relation value expected after it. The value is a sum
    // of the bits in the comment above.
    struct Step {
        const char* what;
        std::function<void()> act;
        int relation;
    };
    // The steps add up on one account. "likes" follows "follows" (1+2=3), unfollowing leaves the
    // like (2), and the order adds 4 to that (6).
    const Step steps[] = {
        {"nothing yet", [] {}, 0},
        {"follows", [&] { data("social.follow", {{"targetUserId", shopId}}); }, 1},
        {"and likes its goods", [&] { data("goods.collect", {{"outerGoodsId", goodsId}}); }, 3},
        {"unfollows", [&] { data("social.unfollow", {{"targetUserId", shopId}}); }, 2},
        {"and bought from it",
         [&] {
             // Writes a paid order, "T1", for this account straight into the store, with its
             // creation and payment times at kStart. The next insert gives it a single line for
             // the shop's first goods item. No order method is called.
             shop.store().run("INSERT INTO orders (id, user_id, status, price, postage, benefit, payment_type, address, created, paid) "
                              "VALUES ('T1', ?, 2, 100, 0, 0, 1, '', ?, ?)",
                              {me, kStart, kStart});
             shop.store().run("INSERT INTO order_lines (order_id, position, shop_id, goods_id, sku_id, name, colour, size, price, "
                              "original_price, count) VALUES ('T1', 0, ?, ?, 0, '', '', '', 100, 100, 1)",
                              {shopId, goodsId});
         },
         6},
    };
    // Each step's action runs before its checks, so its checks see the state left by all steps up
    // to and including it.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Every row on the shop's first broadcast page must show the viewer's current relation.
        for (const auto& row : broadcasts(shopId))
            EXPECT_EQ(row->socialShowType, step.relation);
        // The newest broadcast's detail shows the shop as followed only while bit 1 is set, which
        // is true for the steps with 1 and 3 and false for 0, 2 and 6.
        const BroadcastData detail(data("broadcast.getInfo", {{"broadcastId", all.first()->broadcastID}}));
        EXPECT_EQ(detail.shopKeeper->isFollowed, (step.relation & 1) != 0);
    }
}

TEST_F(ShopPagesTest, ABroadcastsDetailShowsItsShopsOutfitGoodsCouponsAndComments)
{
    qint64 broadcaster = 0;
    std::shared_ptr<QOVABroadcastData> row;
    // Takes the first ranked shop with a non-empty first broadcast page and a non-empty coupon
    // list, and from that page its most commented post.
    for (const qint64 id : rankingShops())
        if (const auto rows = broadcasts(id); !rows.isEmpty() && !data("coupon.getInfoByViewUserId", {{"viewUserId", id}})["couponList"].toMap().isEmpty()) {
            broadcaster = id;
            // Its post with most comments.
            row = *std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->commentCount < b->commentCount; });
            break;
        }
    ASSERT_NE(broadcaster, 0);
    // More than 20 comments means the comment list runs over at least two pages.
    ASSERT_GT(row->commentCount, 20) << "more than a page of comments";
    const BroadcastData detail(data("broadcast.getInfo", {{"broadcastId", row->broadcastID}}));
    EXPECT_EQ(detail.broadcastId, row->broadcastID);
    EXPECT_EQ(detail.title, row->title);
    EXPECT_FALSE(detail.brief.isEmpty());
    ASSERT_TRUE(detail.shopKeeper);
    EXPECT_EQ(detail.shopKeeper->userId, broadcaster);
    // Collects the type of each content item, to check below that text, goods and picture items
    // all occur.
    QList<int> kinds;
    for (const auto& item : detail.contentArray) {
        kinds << item->type;
        if (item->type == BroadcastContentData::Goods) {
            // A Goods item holds a QOVAGoodsData in the variant. std::get would throw if another
            // alternative were stored.
            const auto& goods = std::get<std::shared_ptr<QOVAGoodsData>>(item->contentData);
            EXPECT_EQ(QOVAGoodsInfoData(data("goods.getInfo", {{"goodsId", goods->goodsId}})).qovaGoodsOwnerInfo->userId, broadcaster);
        }
    }
    EXPECT_TRUE(kinds.contains(BroadcastContentData::Text));
    EXPECT_TRUE(kinds.contains(BroadcastContentData::Goods));
    EXPECT_TRUE(kinds.contains(BroadcastContentData::Picture));
    // The detail's coupons must be non-empty and all belong to the shop.
    EXPECT_FALSE(detail.couponsArray.isEmpty());
    for (const auto& coupon : detail.couponsArray)
        EXPECT_EQ(coupon->userId, broadcaster);
    // Its comments: as many as it counts, newest first, a page of 20 at a time,
    // written since the post was sent; the shop has answered every third.
    QList<std::shared_ptr<CommentReplyData>> comments;
    // At most nine pages of 20 comments are read, and reading stops at the first empty page.
    for (int page = 1; page < 10; ++page) {
        const QVariantMap list =
            data("broadcast.getCommentList", {{"broadcastId", row->broadcastID}, {"page", page}, {"pageSize", 20}})["commentList"].toMap();
        if (list.isEmpty())
            break;
        EXPECT_LE(list.size(), 20);
        QList<std::shared_ptr<CommentReplyData>> onPage;
        for (const QVariant& c : list)
            onPage << std::make_shared<CommentReplyData>(c.toMap());
        // The sort only orders comments inside one page. The cross-page check below then shows
        // that the pages themselves come newest first.
        std::sort(onPage.begin(), onPage.end(), [](const auto& a, const auto& b) { return a->created > b->created; });
        comments += onPage;
    }
    // The total read over all pages must equal the count in the detail.
    EXPECT_EQ(comments.size(), detail.commentCount);
    int answered = 0;
    for (int i = 0; i < comments.size(); ++i) {
        EXPECT_FALSE(comments[i]->content().isEmpty());
        EXPECT_NE(comments[i]->userId, broadcaster);
        // Each comment is dated strictly after the post and no later than the shop's clock.
        EXPECT_GT(comments[i]->created, row->updateTime);
        EXPECT_LE(comments[i]->created, kStart);
        if (i > 0)
            EXPECT_LT(comments[i]->created, comments[i - 1]->created) << "newest first, across pages";
        // A set replayComment means the shop answered. That answer must come from the broadcaster
        // and have text.
        if (comments[i]->replayComment) {
            ++answered;
            EXPECT_EQ(comments[i]->replayComment->userId, broadcaster);
            EXPECT_FALSE(comments[i]->replayComment->content().isEmpty());
        }
    }
    // This is integer division: for example, 47 comments must carry exactly 15 answers.
    EXPECT_EQ(answered, detail.commentCount / 3);
}

TEST_F(ShopPagesTest, CouponsAreEachShopsOwnAndOneShopHasFour)
{
    // Names a user who is no shop, for the checks at the end.
    struct Expected {
        const char* what;
        qint64 viewUserId;
    };
    const QList<qint64> ranked = rankingShops();
    qint64 withFour = 0;
    int without = 0;
    // First checks every coupon of every ranked shop, then remembers one shop with exactly four
    // coupons and counts shops with none.
    for (const qint64 id : ranked) {
        const ShopCouponData coupons(data("coupon.getInfoByViewUserId", {{"viewUserId", id}}));
        for (const auto& c : coupons.couponListArray) {
            EXPECT_GT(c->favorablePrice, 0);
            EXPECT_FALSE(c->couponDescription().isEmpty());
            // Coupons of type 1 must have a threshold above their discount. The other types only
            // need a positive discount.
            if (c->type == 1)
                EXPECT_GT(c->reachPrice, c->favorablePrice);
            EXPECT_LE(c->startTime, kStart);
            // The coupon must have started by kStart and must end more than 7 × 86400 seconds, one
            // week, after it.
            EXPECT_GT(c->endTime, kStart + 7 * 86400) << "claimable for weeks";
        }
        // Only the first ranked shop with exactly four coupons is kept.
        if (coupons.couponListArray.size() == 4 && withFour == 0)
            withFour = id;
        // The bool adds 1 for each shop whose list is empty.
        without += coupons.couponListArray.isEmpty();
    }
    EXPECT_NE(withFour, 0);
    EXPECT_GT(without, 0) << "some shops have no coupons: their pages show no coupon box";
    const ShopCouponData four(data("coupon.getInfoByViewUserId", {{"viewUserId", withFour}}));
    QStringList texts;
    for (const auto& c : four.couponListArray)
        texts << c->couponDescription();
    // The four descriptions must appear in this order.
    EXPECT_EQ(texts, QStringList({"立减5元", "满99减10元", "满199减20元", "满299减40元"}));
    // No shop offers the same coupon twice.
    QSqlQuery shops = shop.store().run("SELECT shop_id FROM shop_pages ORDER BY shop_id");
    int withSeveral = 0;
    while (shops.next()) {
        const qint64 id = shops.value(0).toLongLong();
        QStringList offered;
        for (const auto& c : ShopCouponData(data("coupon.getInfoByViewUserId", {{"viewUserId", id}})).couponListArray)
            offered << c->couponDescription();
        withSeveral += offered.size() > 1;
        QStringList once = offered;
        // removeDuplicates keeps the first occurrences in order, so the lists are equal only when
        // no description repeats.
        once.removeDuplicates();
        EXPECT_EQ(once, offered) << "shop " << id;
    }
    // More than ten shops must offer several coupons, so the check above is not met only by shops
    // with one coupon or none.
    EXPECT_GT(withSeveral, 10);
    // Anyone who is no shop offers no coupons.
    const Expected none[] = {{"a talent's coupons", demo::kFirstTalentId}, {"nobody's coupons", 0}};
    // Neither a talent nor user id 0 gets a coupon list.
    for (const Expected& e : none) {
        SCOPED_TRACE(e.what);
        EXPECT_TRUE(data("coupon.getInfoByViewUserId", {{"viewUserId", e.viewUserId}})["couponList"].toMap().isEmpty());
    }
}

namespace {

// A shop whose data is kept in the folder from one start to the next.
demo::Shop::Options keptIn(const QTemporaryDir& folder)
{
    // Unlike the fixture, this shop keeps its store in the given folder, so a later open of the
    // same folder reads the same data.
    demo::Shop::Options options;
    options.dataFolder = folder.path();
    // The fixture's seed and clock again, so a rebuilt shop draws the same pages.
    options.seed = 7;
    options.now = [] { return kStart; };
    return options;
}

} // namespace

TEST(ShopPagesKept, ADatabaseMadeBeforeTheShopPagesGetsThemOnceOnItsNextStart)
{
    // QTemporaryDir deletes the folder when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const demo::Shop::Options options = keptIn(folder);
    // One row per shop, ordered by id: shop id, can_broadcast, good_percent, number of broadcasts
    // and number of coupons. Comparing these lists compares the page data shop by shop.
    const auto pages = [](demo::Shop& shop) {
        QList<QVariantList> out;
        QSqlQuery rows = shop.store().run("SELECT p.shop_id, p.can_broadcast, p.good_percent, (SELECT COUNT(*) FROM broadcasts b "
                                          "WHERE b.shop_id = p.shop_id), (SELECT COUNT(*) FROM shop_coupons c WHERE c.shop_id = p.shop_id) "
                                          "FROM shop_pages p ORDER BY p.shop_id");
        while (rows.next())
            out.append({rows.value(0), rows.value(1), rows.value(2), rows.value(3), rows.value(4)});
        return out;
    };
    QList<QVariantList> made;
    {
        demo::Shop shop;
        QString error;
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        made = pages(shop);
        // There is one page per shop.
        ASSERT_EQ(made.size(), demo::kShopCount);
        // As an earlier version left it: none of the shop pages' tables.
        for (const char* table : {"shop_pages", "shop_coupons", "broadcasts"})
            shop.store().run(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        // Dropping the meta row as well leaves the database with no sign that shop pages were ever
        // made.
        shop.store().run("DELETE FROM meta WHERE key = 'shop_pages'");
    }
    // Equality on the first reopen shows the pages were built again exactly as before. Equality on
    // the second shows they were neither rebuilt differently nor doubled.
    for (const char* start : {"the next start makes them", "a later start keeps them"}) {
        SCOPED_TRACE(start);
        demo::Shop shop;
        QString error;
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        EXPECT_EQ(pages(shop), made);
    }
}

TEST(ShopPagesKept, ACouponAnEarlierVersionOfferedTwiceIsOfferedOnceAfterTheNextStart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const demo::Shop::Options options = keptIn(folder);
    // Asks as user 0 with an empty session and returns the coupon descriptions in reply order. If
    // there is no reply, the list is empty.
    const auto offered = [](demo::Shop& shop, qint64 shopId) {
        QStringList texts;
        const std::optional<QJsonObject> reply =
            shop.answer("coupon.getInfoByViewUserId", testsupport::demoFields("coupon.getInfoByViewUserId", {{"viewUserId", shopId}}, 0, {}));
        for (const auto& c : ShopCouponData(reply.value_or(QJsonObject())["data"].toObject().toVariantMap()).couponListArray)
            texts << c->couponDescription();
        return texts;
    };
    qint64 shopId = 0;
    QStringList before;
    {
        demo::Shop shop;
        QString error;
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        // Picks the shop with the lowest id that has coupons, together with its highest coupon
        // position.
        QSqlQuery row = shop.store().run("SELECT shop_id, MAX(position) FROM shop_coupons GROUP BY shop_id ORDER BY shop_id LIMIT 1");
        ASSERT_TRUE(row.next());
        shopId = row.value(0).toLongLong();
        before = offered(shop, shopId);
        // As an earlier version could draw it: the first coupon again, last.
        shop.store().run("INSERT INTO shop_coupons (shop_id, position, reach, off) SELECT shop_id, ?, reach, off FROM shop_coupons "
                         "WHERE shop_id = ? AND position = 0",
                         {row.value(1).toInt() + 1, shopId});
        // The copied row at one past the highest position shows up as one extra coupon.
        ASSERT_EQ(offered(shop, shopId).size(), before.size() + 1);
    }
    demo::Shop shop;
    QString error;
    ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
    // After reopening the folder, the duplicate no longer appears and the list equals the one
    // before, in the same order.
    EXPECT_EQ(offered(shop, shopId), before);
}
