// The shake lottery: three draws a day for each user, one more after the
// day's share of the lottery; the draws of a day take turns between a shop
// coupon, nothing, a smaller coupon and the last prizes. A prize is kept
// among the winner's coupons in the same write as the draw (my coupons list
// it, checkout offers it). The day's free-order winner, the recent prizes and
// the coupon's shop come from the shop's data; the chances are per user and
// day, in its database.

#include "data_generator.h"
#include "shop.h"
#include "shop_json.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace demo {

namespace {

constexpr int kDailyChances = 3;

void createShakeTable(Store& store)
{
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS shake_days (user_id INTEGER NOT NULL, day INTEGER NOT NULL, "
                             "used INTEGER NOT NULL DEFAULT 0, shared INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (user_id, day))"));
}

struct Day {
    int used = 0;
    bool shared = false;
    int left() const { return std::max(0, kDailyChances + (shared ? 1 : 0) - used); }
};

Day today(Shop& shop, qint64 userId, qint64 now)
{
    createShakeTable(shop.store());
    QSqlQuery row = shop.store().run(QStringLiteral("SELECT used, shared FROM shake_days WHERE user_id = ? AND day = ?"),
                                     {userId, dayStart(now)});
    Day day;
    if (row.next()) {
        day.used = row.value(0).toInt();
        day.shared = row.value(1).toInt() != 0;
    }
    return day;
}

// The prizes' coupons are held under these definitions (the base + the
// draw), which no claimable coupon uses.
constexpr qint64 kPrizeDefinitionBase = kShakePrizeDefinitionBase;

// A prize: a coupon of the day's shop.
struct Prize {
    int level;  // as the shake screen shows it: 3 cash coupon, 1 and 2 price prizes, 0 none
    qint64 off; // in fen
    qint64 reach;
};

// Coupon, nothing, smaller coupon, then the smallest.
Prize prizeOfDraw(int draw)
{
    static const Prize prizes[] = {{3, 2000, 19900}, {0, 0, 0}, {1, 1000, 0}, {2, 500, 0}};
    return prizes[std::min(draw, int(std::size(prizes))) - 1];
}

// The shop whose coupons the day's shake gives: one of the shops with
// coupons of their own, a different one each day.
std::pair<qint64, QString> shopOfDay(Shop& shop, qint64 now)
{
    const int shops = shop.store().value(QStringLiteral("SELECT COUNT(DISTINCT shop_id) FROM shop_coupons")).toInt();
    if (shops == 0)
        return {0, QString()};
    QSqlQuery row = shop.store().run(
        QStringLiteral("SELECT u.id, u.name FROM users u WHERE u.id IN (SELECT DISTINCT shop_id FROM shop_coupons) ORDER BY u.id LIMIT 1 OFFSET ?"),
        {(dayStart(now) / 86400) % shops});
    return row.next() ? std::pair(row.value(0).toLongLong(), row.value(1).toString()) : std::pair<qint64, QString>(0, QString());
}

QString prizeText(qint64 reach, qint64 off)
{
    return reach > 0 ? QStringLiteral("满%1减%2").arg(reach / 100).arg(off / 100) : QStringLiteral("%1元优惠券").arg(off / 100);
}

QJsonObject personOf(Shop& shop, qint64 userId)
{
    QSqlQuery row = shop.store().run(QStringLiteral("SELECT name, user_type FROM users WHERE id = ?"), {userId});
    if (!row.next())
        return QJsonObject{{QStringLiteral("userId"), 0}};
    return QJsonObject{{QStringLiteral("userId"), userId},
                       {QStringLiteral("username"), row.value(0).toString()},
                       {QStringLiteral("avatar"), shop.avatar(userId)},
                       {QStringLiteral("userType"), row.value(1).toInt()}};
}

// The latest prizes anyone won ("<name> 摇到了 <shop> <coupon>"), newest
// first; the day's drawn people fill the list while few prizes were won.
QJsonArray recentPrizes(Shop& shop, qint64 now)
{
    constexpr int kShown = 6;
    QJsonArray out;
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT u.name, COALESCE(s.name, ''), c.reach, c.off FROM user_coupons c JOIN users u ON u.id = c.user_id "
                       "LEFT JOIN users s ON s.id = c.shop_id AND c.shop_id != 0 WHERE c.definition_id > ? AND c.definition_id <= ? "
                       "ORDER BY c.claimed DESC, c.id DESC LIMIT ?"),
        {kPrizeDefinitionBase, kPrizeDefinitionBase + kShakeDraws, kShown});
    while (rows.next()) {
        const QString where = rows.value(1).toString();
        out.append(QStringLiteral("%1 摇到了 %2%3").arg(rows.value(0).toString(), where.isEmpty() ? QString() : where + u' ',
                                                     prizeText(rows.value(2).toLongLong(), rows.value(3).toLongLong())));
    }
    const auto [shopId, shopName] = shopOfDay(shop, now);
    QSqlQuery people = shop.store().run(QStringLiteral("SELECT name FROM users WHERE id >= ? AND id < ? ORDER BY id LIMIT ? OFFSET ?"),
                                        {kFirstUserId, kFirstRegisteredId, kShown, (dayStart(now) / 86400) % 50});
    for (int draw = 1; people.next() && out.size() < kShown; draw = draw % 4 + 1) {
        const Prize prize = prizeOfDraw(draw == 2 ? 1 : draw);
        out.append(QStringLiteral("%1 摇到了 %2%3").arg(people.value(0).toString(), shopId != 0 ? shopName + u' ' : QString(),
                                                     prizeText(prize.reach, prize.off)));
    }
    return out;
}

QJsonObject shakeCount(Shop& shop, const ShopRequest& request)
{
    if (request.userId <= 0)
        return json::failure(QStringLiteral("请先登录"));
    const Day day = today(shop, request.userId, request.now);
    // The day's free-order winner: one of the shop's people, a new one each day.
    const qint64 winner = shop.store()
                              .value(QStringLiteral("SELECT id FROM users WHERE id >= ? AND id < ? ORDER BY id LIMIT 1 OFFSET ?"),
                                     {kFirstUserId, kFirstRegisteredId, (dayStart(request.now) / 86400 * 7) % 97})
                              .toLongLong();
    return json::ok(QJsonObject{{QStringLiteral("count"), day.left()},
                                {QStringLiteral("isShared"), day.shared},
                                {QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("share/shake.html")},
                                {QStringLiteral("awardUser"), personOf(shop, winner)},
                                {QStringLiteral("recentAwardInfo"), json::keyed(recentPrizes(shop, request.now))}});
}

QJsonObject shake(Shop& shop, const ShopRequest& request)
{
    if (request.userId <= 0)
        return json::failure(QStringLiteral("请先登录"));
    const QString shareLink = shop.baseUrl() + QStringLiteral("share/shake-award.html");
    const std::pair<qint64, QString> dayShop = shopOfDay(shop, request.now);
    const qint64 shopId = dayShop.first;
    const QString shopName = dayShop.second;
    const qint64 starts = dayStart(request.now), ends = starts + 30 * 86400 - 1;
    int draw = 0;
    qint64 couponId = 0;
    Prize prize{};
    const bool done = shop.store().write([&] {
        const Day day = today(shop, request.userId, request.now);
        if (day.left() <= 0)
            return true;
        draw = day.used + 1;
        shop.store().run(QStringLiteral("INSERT INTO shake_days (user_id, day, used) VALUES (?, ?, 1) "
                                        "ON CONFLICT (user_id, day) DO UPDATE SET used = used + 1"),
                         {request.userId, dayStart(request.now)});
        prize = prizeOfDraw(draw);
        if (prize.off > 0)
            couponId = giveCoupon(shop, request.userId, kPrizeDefinitionBase + draw, shopId, prize.reach, prize.off, starts, ends,
                                  request.now);
        return true;
    });
    if (!done)
        return json::failure(QStringLiteral("摇奖失败"));
    if (draw == 0) // no chance left: the "used up" card
        return json::ok(QJsonObject{{QStringLiteral("level"), 5}, {QStringLiteral("shareLink"), shareLink}});

    QJsonObject data{{QStringLiteral("level"), prize.level}, {QStringLiteral("shareLink"), shareLink}};
    if (couponId != 0) {
        QJsonObject coupon{{QStringLiteral("couponId"), couponId},
                           {QStringLiteral("definitionId"), kPrizeDefinitionBase + draw},
                           {QStringLiteral("type"), prize.reach > 0 ? 1 : 0},
                           {QStringLiteral("price"), json::yuan(prize.off)},
                           {QStringLiteral("favorablePrice"), json::yuan(prize.off)},
                           {QStringLiteral("reachPrice"), json::yuan(prize.reach)},
                           {QStringLiteral("startTime"), starts},
                           {QStringLiteral("endTime"), ends},
                           {QStringLiteral("status"), 2}};
        if (shopId != 0)
            coupon.insert(QStringLiteral("user"), QJsonObject{{QStringLiteral("userId"), shopId},
                                                              {QStringLiteral("username"), shopName},
                                                              {QStringLiteral("userType"), 16}});
        data.insert(QStringLiteral("coupon"), coupon);
    }
    return json::ok(data);
}

QJsonObject shareDone(Shop& shop, const ShopRequest& request)
{
    if (request.userId <= 0)
        return json::failure(QStringLiteral("请先登录"));
    createShakeTable(shop.store());
    // The day's bonus once, however often the page is shared.
    const bool done = shop.store().write([&] {
        shop.store().run(QStringLiteral("INSERT INTO shake_days (user_id, day, shared) VALUES (?, ?, 1) "
                                        "ON CONFLICT (user_id, day) DO UPDATE SET shared = 1"),
                         {request.userId, dayStart(request.now)});
        return true;
    });
    return done ? json::ok(QJsonObject{{QStringLiteral("result"), true}}) : json::failure(QStringLiteral("分享记录失败"));
}

} // namespace

void addShakeMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("coupon.getShakeCount"), shakeCount);
    methods.insert(QStringLiteral("coupon.shake"), shake);
    methods.insert(QStringLiteral("coupon.shareDone"), shareDone);
}

} // namespace demo
