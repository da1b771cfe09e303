// The other outfit and goods lists the app shows: the beauty show's
// real-outfit lists, the men's lists, the shopkeepers' ranking, the followed
// feed, a theme's outfits and article, outfits kept offline, by ids and
// with goods, the liked outfits' styles, the goods a user bought, and
// comments written on goods. Every outfit and goods item they name is one
// of the shop's, so a tapped one opens itself.

#include "request_ids.h"
#include "shop_records.h"

#include <QSqlQuery>

namespace demo {

namespace {

// A page of outfits in the order, as "list"-style items of the beauty show
// (a real outfit: type 1, made here).
QJsonArray suitsInOrder(Shop& shop, const ShopRequest& request, const QString& order, int size, int offset,
                        bool realOutfits = false)
{
    QJsonArray suits = records::suitRows(shop, request.userId,
                                         QStringLiteral("ORDER BY ") + order + QStringLiteral(" LIMIT ? OFFSET ?"),
                                         {request.userId, size, offset});
    if (realOutfits)
        for (QJsonValueRef item : suits) {
            QJsonObject suit = item.toObject();
            suit.insert(QStringLiteral("type"), 1);
            suit.insert(QStringLiteral("suitFrom"), 0);
            item = suit;
        }
    return suits;
}

QJsonArray suitsPage(Shop& shop, const ShopRequest& request, const QString& order, bool realOutfits = false)
{
    const json::Paging page = records::paging(request);
    return suitsInOrder(shop, request, order, page.size, page.offset(), realOutfits);
}

// The newest real outfits, the running activities' tile first on page 1.
QJsonObject realSuitList(Shop& shop, const ShopRequest& request)
{
    QJsonObject data;
    if (records::paging(request).page == 1) {
        if (const QJsonObject tile = activityAdvertisement(shop, request.now); !tile.isEmpty())
            data.insert(QStringLiteral("advertisement"), tile);
    }
    data.insert(QStringLiteral("list"), json::keyed(suitsPage(shop, request, QStringLiteral("s.created DESC, s.id DESC"), true)));
    return json::ok(data);
}

// The week's most collected real outfits.
QJsonObject realSuitWeeklyList(Shop& shop, const ShopRequest& request)
{
    QJsonObject data;
    data.insert(QStringLiteral("list"), json::keyed(suitsPage(shop, request, QStringLiteral("s.collects DESC, s.id DESC"), true)));
    return json::ok(data);
}

ShopMethod suitsUnder(const char* key, const char* order)
{
    return [key, order](Shop& shop, const ShopRequest& request) {
        return json::ok(QJsonObject{
            {QString::fromLatin1(key), json::keyed(suitsPage(shop, request, QString::fromLatin1(order)))}});
    };
}

// The outfit picked for the men's page: the hottest.
QJsonObject maleRecommendSuit(Shop& shop, const ShopRequest& request)
{
    const QJsonArray suits = suitsInOrder(shop, request, QStringLiteral("s.hot DESC, s.id DESC"), 1, 0);
    return suits.isEmpty() ? json::failure(QStringLiteral("搭配不存在")) : json::ok(suits.first());
}

// The asked outfits ("suitIds" as a list or "1,2,3"), in the asked order;
// unknown ids are left out.
QJsonObject suitsByIds(Shop& shop, const ShopRequest& request)
{
    QJsonArray suits;
    for (const qint64 id : idsOf(request, QStringLiteral("suitIds"))) {
        const QJsonObject suit = records::suit(shop, request.userId, id, false);
        if (!suit.isEmpty())
            suits.append(suit);
    }
    return json::ok(QJsonObject{{QStringLiteral("suits"), json::keyed(suits)}});
}

// The shopkeepers' ranking: type 2 the newest shops, any other the most
// followed; each with the hottest outfit made with its goods.
QJsonObject shopkeeperRanking(Shop& shop, const ShopRequest& request)
{
    const bool newest = request.number("type") == 2;
    QSqlQuery query = shop.store().run(
        QStringLiteral("SELECT u.id, u.name, u.user_type, u.brand_auth, u.description, u.fans, "
                       "(SELECT COALESCE(SUM(g.hot), 0) FROM goods g WHERE g.shop_id = u.id), "
                       "EXISTS (SELECT 1 FROM likes l WHERE l.user_id = ? AND l.kind = 'user' AND l.target = u.id) "
                       "FROM users u WHERE u.id IN (SELECT DISTINCT shop_id FROM goods) ORDER BY ")
            + (newest ? QStringLiteral("u.id DESC") : QStringLiteral("u.fans DESC, u.id"))
            + QStringLiteral(" LIMIT 20"),
        {request.userId});
    QJsonArray users;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        QJsonObject user{{QStringLiteral("userId"), id},
                         {QStringLiteral("username"), query.value(1).toString()},
                         {QStringLiteral("avatar"), shop.avatar(id)},
                         {QStringLiteral("userType"), query.value(2).toInt()},
                         {QStringLiteral("brandAuth"), query.value(3).toInt()},
                         {QStringLiteral("isFollowed"), query.value(7).toInt()},
                         {QStringLiteral("isFans"), 0},
                         {QStringLiteral("description"), query.value(4).toString()},
                         {QStringLiteral("fansCount"), query.value(5).toInt()},
                         {QStringLiteral("collectCount"), query.value(6).toInt()}};
        const qint64 suitId = shop.store()
                                  .value(QStringLiteral("SELECT s.id FROM suits s JOIN suit_goods sg ON sg.suit_id = s.id "
                                                        "JOIN goods g ON g.id = sg.goods_id WHERE g.shop_id = ? "
                                                        "ORDER BY s.hot DESC, s.id LIMIT 1"),
                                         {id})
                                  .toLongLong();
        const QJsonObject suit = records::suit(shop, request.userId, suitId, false);
        if (!suit.isEmpty())
            user.insert(QStringLiteral("suit"), suit);
        users.append(user);
    }
    return json::ok(QJsonObject{{QStringLiteral("users"), json::keyed(users)}});
}

// The outfits of the people the signed-in user follows, newest first, and
// the talents most followed whom the user does not follow yet.
QJsonObject followedSuits(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request);
    if (page.page == 1)
        markFollowedFeedRead(shop, request.userId, request.now);
    const QJsonArray suits = records::suitRows(
        shop, request.userId,
        QStringLiteral("WHERE s.owner_id IN (SELECT target FROM likes WHERE user_id = ? AND kind = 'user') "
                       "ORDER BY s.created DESC, s.id DESC LIMIT ? OFFSET ?"),
        {request.userId, request.userId, page.size, page.offset()});
    QJsonArray recommended;
    QSqlQuery talents = shop.store().run(
        QStringLiteral("SELECT id FROM users WHERE id != ? AND id IN (SELECT DISTINCT owner_id FROM suits) AND id NOT IN "
                       "(SELECT target FROM likes WHERE user_id = ? AND kind = 'user') ORDER BY fans DESC, id LIMIT 6"),
        {request.userId, request.userId});
    while (talents.next())
        recommended.append(records::person(shop, talents.value(0).toLongLong()));
    return json::ok(QJsonObject{{QStringLiteral("statusList"), json::keyed(suits)},
                                {QStringLiteral("recommendUser"), json::keyed(recommended)}});
}

// A theme's outfits ("mediaId"): a fixed share of the shop's outfits, the
// most liked or the newest first.
ShopMethod themeSuits(const char* order)
{
    return [order](Shop& shop, const ShopRequest& request) {
        const json::Paging page = records::paging(request);
        const QJsonArray suits = records::suitRows(
            shop, request.userId,
            QStringLiteral("WHERE (s.id + ?) % 4 = 0 ORDER BY ") + QString::fromLatin1(order) + QStringLiteral(" LIMIT ? OFFSET ?"),
            {request.userId, request.number("mediaId"), page.size, page.offset()});
        return json::ok(QJsonObject{{QStringLiteral("suitList"), json::keyed(suits)}});
    };
}

// The outfits kept for reading offline: the newest "pageSize" of each style.
QJsonObject offlineSuits(Shop& shop, const ShopRequest& request)
{
    const int size = records::paging(request, 10).size;
    QSqlQuery styles = shop.store().run(QStringLiteral("SELECT DISTINCT category FROM suits ORDER BY category"));
    QJsonObject categories;
    int n = 0;
    while (styles.next()) {
        const QString style = styles.value(0).toString();
        const QJsonArray suits = records::suitRows(
            shop, request.userId, QStringLiteral("WHERE s.category = ? ORDER BY s.created DESC, s.id DESC LIMIT ?"),
            {request.userId, style, size});
        categories.insert(QString(QChar(u'a' + n++)),
                          QJsonObject{{QStringLiteral("name"), style}, {QStringLiteral("suitList"), json::keyed(suits)}});
    }
    return json::ok(QJsonObject{{QStringLiteral("categoryList"), categories}});
}

// The styles of the outfits the signed-in user likes, with how many of each.
QJsonObject collectedSuitStyles(Shop& shop, const ShopRequest& request)
{
    QSqlQuery query = shop.store().run(
        QStringLiteral("SELECT s.category, COUNT(*) AS n FROM likes l JOIN suits s ON s.id = l.target "
                       "WHERE l.user_id = ? AND l.kind = 'suit' GROUP BY s.category ORDER BY n DESC, s.category"),
        {request.userId});
    QJsonArray list;
    while (query.next())
        list.append(QJsonObject{{QStringLiteral("name"), query.value(0).toString()}, {QStringLiteral("count"), query.value(1).toInt()}});
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}});
}

// The goods the signed-in user bought and kept: the lines not refunded of
// the user's orders paid and not refunded, latest bought first, each once.
QJsonObject boughtGoods(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request);
    QSqlQuery query = shop.store().run(
        QStringLiteral("SELECT g.id, g.name, g.garment, g.colour, MAX(o.created) AS bought FROM orders o "
                       "JOIN order_lines l ON l.order_id = o.id JOIN goods g ON g.id = l.goods_id "
                       "WHERE o.user_id = ? AND o.paid != 0 AND o.status NOT IN (?, ?, ?) AND l.refund_status = 0 "
                       "GROUP BY g.id ORDER BY bought DESC, g.id DESC LIMIT ? OFFSET ?"),
        {request.userId, int(OrderStatus::Unpaid), int(OrderStatus::Cancelled), int(OrderStatus::Refunded), page.size, page.offset()});
    QJsonArray goods;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        goods.append(QJsonObject{{QStringLiteral("goodsId"), id},
                                 {QStringLiteral("buyLink"), records::goodsLink(id)},
                                 {QStringLiteral("name"), query.value(1).toString()},
                                 {QStringLiteral("image"), shop.goodsPicture(query.value(2).toString(), query.value(3).toString(), id)}});
    }
    return json::ok(QJsonObject{{QStringLiteral("goodsList"), json::keyed(goods)}});
}

// A comment on goods by the signed-in user, kept with the goods' reviews.
QJsonObject commentGoods(Shop& shop, const ShopRequest& request)
{
    const qint64 goodsId = request.number("goodsId") != 0 ? request.number("goodsId") : request.number("outerGoodsId");
    const QString content = request.text("comment").trimmed();
    if (content.isEmpty())
        return json::failure(QStringLiteral("请输入评论内容"));
    if (content.size() > 500)
        return json::failure(QStringLiteral("评论不能超过500字"));
    if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM goods WHERE id = ?"), {goodsId}).toInt() == 0)
        return json::failure(QStringLiteral("商品不存在"));
    qint64 commentId = 0;
    const bool done = shop.store().write([&] {
        QSqlQuery insert = shop.store().run(
            QStringLiteral("INSERT INTO reviews (goods_id, user_id, order_id, content, created, colour, size, pictures, vote) "
                           "VALUES (?, ?, NULL, ?, ?, '', '', 0, 0)"),
            {goodsId, request.userId, content, request.now});
        commentId = insert.lastInsertId().toLongLong();
        return commentId > 0;
    });
    if (!done)
        return json::failure(QStringLiteral("评论失败，请稍后再试"));
    return json::ok(QJsonObject{{QStringLiteral("commentId"), commentId}});
}

} // namespace

void addListMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("beautysuit.getRealSuitList"), realSuitList);
    methods.insert(QStringLiteral("beautysuit.getRealSuitWeeklyList"), realSuitWeeklyList);
    methods.insert(QStringLiteral("business.getRanking"), shopkeeperRanking);
    methods.insert(QStringLiteral("male.getList"), suitsUnder("suits", "s.id DESC"));
    methods.insert(QStringLiteral("male.getNewly"), suitsUnder("suits", "s.created DESC, s.id DESC"));
    methods.insert(QStringLiteral("male.getHot"), suitsUnder("suits", "s.hot DESC, s.id DESC"));
    methods.insert(QStringLiteral("male.getRecommendSuit"), maleRecommendSuit);
    // Every outfit of the shop is made of its goods.
    methods.insert(QStringLiteral("suit.getHadGoodsList"), suitsUnder("suits", "s.created DESC, s.id DESC"));
    methods.insert(QStringLiteral("suit.getInfoByIds"), suitsByIds);
    methods.insert(QStringLiteral("social.getStatusList"), followedSuits);
    methods.insert(QStringLiteral("media.getHotSuitList"), themeSuits("s.collects DESC, s.id DESC"));
    methods.insert(QStringLiteral("media.getNewlySuitList"), themeSuits("s.created DESC, s.id DESC"));
    methods.insert(QStringLiteral("suit.getOfflinePatch"), offlineSuits);
    methods.insert(QStringLiteral("suit.getCollectCategoryList"), collectedSuitStyles);
    methods.insert(QStringLiteral("user.getBuyRecordGoods"), boughtGoods);
    methods.insert(QStringLiteral("goods.comment"), commentGoods);
}

} // namespace demo
