// The shop owners' own pages: each shop's profile (its kind, its scores
// against its peers, its introduction), the broadcasts it sent (answered
// with their comments and votes by shop_methods_community.cpp), its coupons
// (claimed and listed by shop_methods_coupons.cpp) and the recommended items over its
// outfit and goods lists. Made once from the seed and day of the data set,
// in tables of their own, also into a database an earlier version made.
//
// The shops of the ranking's first places show the kinds a shop page has:
// one of the first three has every tab, a brand mark, a rising score and
// four coupons; the best placed of the others publishes goods only, sends no
// broadcasts and has no rating yet; the next may broadcast but has sent
// nothing; the next has a falling score and a broadcast permission other
// than 1.

#include "data_generator.h"
#include "seeded_numbers.h"
#include "shop.h"
#include "shop_json.h"
#include "shop_records.h"
#include "shop_words.h"

#include <QSqlQuery>

#include <algorithm>

namespace demo {

namespace {

const QString kShopPagesMadeMeta = QStringLiteral("shop_pages");

const char16_t* const kCouriers[] = {u"(默认) 圆通", u"(默认) 中通", u"(默认) 顺丰", u"(默认) 韵达"};
const char16_t* const kStyles[] = {u"日系甜美", u"韩系简约", u"法式复古", u"通勤优雅", u"街头休闲", u"森系文艺"};
// The categories of "broadcast.getCategoryList".
const char16_t* const kBroadcastCategories[] = {u"上新", u"折扣", u"穿搭", u"活动"};
const char16_t* const kBroadcastTitles[][3] = {
    {u"春装上新，风衣到货", u"本周新款抢先看", u"针织开衫上架啦"},
    {u"周末满199减20", u"老顾客专享九折", u"清仓特价最后三天"},
    {u"通勤穿搭三件套", u"小个子的显高搭配", u"一件衬衫的五种穿法"},
    {u"新品试穿投票", u"晒单有礼", u"粉丝福利抽奖"},
};
const char16_t* const kBroadcastBriefs[] = {
    u"面料和版型都试过了，附上搭配和尺码建议。",
    u"店主亲自试穿，每一件都写了真实感受。",
    u"数量不多，喜欢的亲早点下手哦～",
    u"评论区说说你最想要哪一款吧！",
};

struct ShopPage {
    bool goodsPublisher = false;
    int canBroadcast = 1;
    int broadcasts = 0;
    double goodPercent = 98;
    double serviceDelta = 0, descriptionPoint = 4.8, descriptionDelta = 0, shippingPoint = 4.8, shippingDelta = 0;
    QList<std::pair<int, int>> coupons; // spend reached (0: none), yuan off
};

bool makeShopPages(Store& store, quint64 seed, qint64 made)
{
    // Numbers of its own, so that the rest of the data set stays as the seed makes it.
    Rng dice(seed ^ 0x73686f70ull);
    // Every shop, those of the ranking of the most followed (the shops with
    // goods) first, in its order.
    struct Ranked {
        qint64 id;
        int outfits;
    };
    QList<Ranked> shops;
    QSqlQuery rows = store.run(QStringLiteral("SELECT u.id, (SELECT COUNT(*) FROM suits s WHERE s.owner_id = u.id) "
                                              "FROM users u WHERE u.user_type = 16 AND u.kind = 1 "
                                              "ORDER BY u.id IN (SELECT DISTINCT shop_id FROM goods) DESC, u.fans DESC, u.id"));
    while (rows.next())
        shops.append({rows.value(0).toLongLong(), rows.value(1).toInt()});
    // The shop with every tab is the one of the first three places with most
    // outfits to show, and gets a brand mark; the one that may broadcast has
    // some outfits.
    qint64 everything = -1, publisher = -1, silent = -1, falling = -1;
    int most = -1;
    for (const Ranked& shop : shops.mid(0, 3))
        if (shop.outfits > most) {
            everything = shop.id;
            most = shop.outfits;
        }
    store.run(QStringLiteral("UPDATE users SET brand_auth = 1 WHERE id = ?"), {everything});
    for (const Ranked& shop : shops) {
        if (shop.id == everything)
            continue;
        if (publisher < 0)
            publisher = shop.id;
        else if (silent < 0 && shop.outfits > 0)
            silent = shop.id;
        else if (falling < 0)
            falling = shop.id;
    }

    qint64 broadcastId = kFirstBroadcastId;
    for (const Ranked& shop : shops) {
        const qint64 id = shop.id;
        ShopPage page;
        page.goodsPublisher = dice.chance(25);
        page.canBroadcast = dice.chance(60) ? 1 : 0;
        page.broadcasts = page.canBroadcast ? dice.range(2, 12) : 0;
        page.goodPercent = dice.tenths(920, 999);
        page.serviceDelta = dice.tenths(-20, 25);
        page.descriptionPoint = dice.tenths(44, 50);
        page.descriptionDelta = dice.tenths(-30, 30);
        page.shippingPoint = dice.tenths(44, 50);
        page.shippingDelta = dice.tenths(-30, 30);
        for (int c = dice.range(0, 3); c > 0; --c) {
            const bool threshold = dice.chance(70);
            const int off = threshold ? dice.range(1, 10) * 10 : dice.range(3, 15);
            // A shop offers each coupon once: a second draw of the same one is dropped.
            const std::pair<int, int> coupon{threshold ? off * 10 - 1 : 0, off};
            if (!page.coupons.contains(coupon))
                page.coupons.append(coupon);
        }
        if (id == everything) {
            page.goodsPublisher = false;
            page.canBroadcast = 1;
            page.broadcasts = 24; // more than a page
            page.goodPercent = 98.6;
            page.serviceDelta = 1.5;
            page.coupons = {{0, 5}, {99, 10}, {199, 20}, {299, 40}};
        } else if (id == publisher) {
            page.goodsPublisher = true;
            page.canBroadcast = 0;
            page.broadcasts = 0;
            page.goodPercent = 0;
            page.serviceDelta = 0;
        } else if (id == silent) {
            page.goodsPublisher = false;
            page.canBroadcast = 1;
            page.broadcasts = 0;
        } else if (id == falling) {
            page.canBroadcast = 2;
            page.broadcasts = std::max(page.broadcasts, 3);
            page.serviceDelta = -0.3;
        }
        store.run(QStringLiteral("INSERT INTO shop_pages (shop_id, goods_publisher, can_broadcast, good_percent, service_delta, "
                                 "description_point, description_delta, shipping_point, shipping_delta, style, courier, "
                                 "height, weight, birthday) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {id, page.goodsPublisher ? 1 : 0, page.canBroadcast, page.goodPercent, page.serviceDelta, page.descriptionPoint,
                   page.descriptionDelta, page.shippingPoint, page.shippingDelta,
                   QString::fromUtf16(kStyles[dice.range(0, int(std::size(kStyles)) - 1)]),
                   QString::fromUtf16(kCouriers[dice.range(0, int(std::size(kCouriers)) - 1)]), dice.range(158, 172),
                   dice.range(42, 55),
                   // Born in the 1990s, at noon in China.
                   qint64(631152000) + qint64(dice.range(0, 3650)) * 86400 + 4 * 3600});
        for (int c = 0; c < page.coupons.size(); ++c)
            store.run(QStringLiteral("INSERT INTO shop_coupons (shop_id, position, reach, off) VALUES (?,?,?,?)"),
                      {id, c, page.coupons[c].first, page.coupons[c].second});
        // Newest first as the ids go up: one every day or two before the data set was made.
        qint64 sent = made - qint64(dice.range(1, 20)) * 3600;
        for (int b = 0; b < page.broadcasts; ++b) {
            const int category = dice.range(0, int(std::size(kBroadcastCategories)) - 1);
            store.run(QStringLiteral("INSERT INTO broadcasts (id, shop_id, category, title, brief, created, read_count, comments) "
                                     "VALUES (?,?,?,?,?,?,?,?)"),
                      {broadcastId++, id, category + 1, QString::fromUtf16(kBroadcastTitles[category][dice.range(0, 2)]),
                       QString::fromUtf16(kBroadcastBriefs[dice.range(0, int(std::size(kBroadcastBriefs)) - 1)]), sent,
                       dice.range(30, 3000), dice.range(0, 40)});
            sent -= qint64(dice.range(20, 50)) * 3600;
        }
    }
    store.setMeta(kShopPagesMadeMeta, QString::number(made));
    return true;
}

bool isShop(Shop& shop, qint64 userId)
{
    return userId > 0
        && shop.store().value(QStringLiteral("SELECT COUNT(*) FROM shop_pages WHERE shop_id = ?"), {userId}).toInt() == 1;
}

} // namespace

bool addShopPages(Store& store, quint64 seed, qint64 made, QString* error)
{
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS shop_pages (shop_id INTEGER PRIMARY KEY, goods_publisher INTEGER NOT NULL, "
                             "can_broadcast INTEGER NOT NULL, good_percent REAL NOT NULL, service_delta REAL NOT NULL, "
                             "description_point REAL NOT NULL, description_delta REAL NOT NULL, shipping_point REAL NOT NULL, "
                             "shipping_delta REAL NOT NULL, style TEXT NOT NULL, courier TEXT NOT NULL, height INTEGER NOT NULL, "
                             "weight INTEGER NOT NULL, birthday INTEGER NOT NULL)"));
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS shop_coupons (shop_id INTEGER NOT NULL, position INTEGER NOT NULL, "
                             "reach INTEGER NOT NULL, off INTEGER NOT NULL, PRIMARY KEY (shop_id, position))"));
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS broadcasts (id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL, "
                             "category INTEGER NOT NULL, title TEXT NOT NULL, brief TEXT NOT NULL, created INTEGER NOT NULL, "
                             "read_count INTEGER NOT NULL, comments INTEGER NOT NULL)"));
    store.run(QStringLiteral("CREATE INDEX IF NOT EXISTS broadcasts_shop ON broadcasts (shop_id, created)"));
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS broadcast_comments (broadcast_id INTEGER NOT NULL, floor INTEGER NOT NULL, "
                             "user_id INTEGER NOT NULL, content TEXT NOT NULL, created INTEGER NOT NULL, "
                             "reply_to INTEGER NOT NULL, PRIMARY KEY (broadcast_id, floor))"));
    if (!store.meta(kShopPagesMadeMeta).isEmpty()) {
        // Pages made by an earlier version could offer one coupon twice: the
        // later copy goes.
        store.run(QStringLiteral("DELETE FROM shop_coupons WHERE EXISTS (SELECT 1 FROM shop_coupons c WHERE c.shop_id = "
                                 "shop_coupons.shop_id AND c.reach = shop_coupons.reach AND c.off = shop_coupons.off "
                                 "AND c.position < shop_coupons.position)"));
        return true;
    }
    if (store.write([&] { return makeShopPages(store, seed, made); }))
        return true;
    *error = QStringLiteral("cannot make the shop pages: %1").arg(store.lastError());
    return false;
}

void addShopPage(Shop& shop, qint64 shopId, QJsonObject& profile)
{
    QSqlQuery row = shop.store().run(
        QStringLiteral("SELECT p.goods_publisher, p.can_broadcast, p.good_percent, p.description_point, "
                       "p.description_delta, p.shipping_point, p.shipping_delta, p.style, p.courier, p.height, p.weight, "
                       "p.birthday, u.name, u.brand_auth, u.description, u.city "
                       "FROM shop_pages p JOIN users u ON u.id = p.shop_id WHERE p.shop_id = ?"),
        {shopId});
    if (!row.next())
        return;
    const QString name = row.value(12).toString();
    const bool brand = row.value(13).toInt() != 0;
    const ShopServiceRating rating = shopServiceRating(shop, shopId);
    const int collects = shop.store()
                             .value(QStringLiteral("SELECT COALESCE(SUM(collects), 0) FROM goods WHERE shop_id = ?"), {shopId})
                             .toInt();
    // The page sets the shop's name over its cover, under a translucent bar:
    // the cover itself carries no text to be cut.
    profile.insert(QStringLiteral("background"), shop.card(QStringLiteral("cover"), name, QStringLiteral("shop%1").arg(shopId)));
    profile.insert(QStringLiteral("description"), row.value(14).toString());
    profile.insert(QStringLiteral("style"), row.value(7).toString());
    profile.insert(QStringLiteral("location"), row.value(15).toString());
    profile.insert(QStringLiteral("defaultShippingName"), row.value(8).toString());
    profile.insert(QStringLiteral("height"), row.value(9).toInt());
    profile.insert(QStringLiteral("weight"), row.value(10).toInt());
    profile.insert(QStringLiteral("birthday"), row.value(11).toLongLong());
    profile.insert(QStringLiteral("gender"), 0);
    profile.insert(QStringLiteral("goodCount"), likesReceived(shop, shopId));
    profile.insert(QStringLiteral("isGoodsPublisher"), row.value(0).toInt() != 0);
    profile.insert(QStringLiteral("isPlatformUser"), false);
    profile.insert(QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("share/user/%1").arg(shopId));
    profile.insert(QStringLiteral("brandAuth"), brand);
    if (brand)
        profile.insert(QStringLiteral("brandAuthName"), name + QStringLiteral("官方店"));
    profile.insert(QStringLiteral("ownerInfo"),
                   QJsonObject{{QStringLiteral("userId"), shopId},
                               {QStringLiteral("shopName"), name},
                               {QStringLiteral("goodPercent"), row.value(2).toDouble()},
                               {QStringLiteral("servicePoint"), rating.servicePoint},
                               {QStringLiteral("serviceDelta"), rating.serviceDelta},
                               {QStringLiteral("descriptionPoint"), row.value(3).toDouble()},
                               {QStringLiteral("descriptionDelta"), row.value(4).toDouble()},
                               {QStringLiteral("shippingPoint"), row.value(5).toDouble()},
                               {QStringLiteral("shippingDelta"), row.value(6).toDouble()},
                               {QStringLiteral("shopCollectCount"), collects},
                               {QStringLiteral("canBroadcast"), row.value(1).toInt()}});
}

ShopServiceRating shopServiceRating(Shop& shop, qint64 shopId)
{
    QSqlQuery row = shop.store().run(QStringLiteral("SELECT u.service_point, p.good_percent, p.service_delta FROM shop_pages p "
                                                    "JOIN users u ON u.id = p.shop_id WHERE p.shop_id = ?"),
                                     {shopId});
    if (!row.next())
        return {};
    return {row.value(1).toDouble() > 0 ? row.value(0).toInt() : 0, row.value(2).toDouble()};
}

QJsonObject shopRecommendedSuits(Shop& shop, const ShopRequest& request, qint64 shopId)
{
    if (!isShop(shop, shopId) || records::paging(request).page != 1 || (records::paging(request).byLastId && records::paging(request).lastId > 0))
        return QJsonObject();
    // The hottest outfits made with the shop's goods.
    return json::keyed(records::suitRows(
        shop, request.userId,
        QStringLiteral("WHERE s.id IN (SELECT sg.suit_id FROM suit_goods sg JOIN goods g ON g.id = sg.goods_id WHERE g.shop_id = ?) "
                       "ORDER BY s.hot DESC, s.id LIMIT 5"),
        {request.userId, shopId}));
}

QJsonObject shopRecommendedGoods(Shop& shop, const ShopRequest& request, qint64 shopId)
{
    if (!isShop(shop, shopId) || records::paging(request).page != 1)
        return QJsonObject();
    return json::keyed(records::goodsRows(
        shop,
        QStringLiteral("SELECT ") + records::goodsColumns()
            + QStringLiteral(" FROM goods g WHERE g.shop_id = ? AND g.on_shelf = 1 ORDER BY g.hot DESC, g.id LIMIT 5"),
        {request.userId, shopId}));
}

} // namespace demo
