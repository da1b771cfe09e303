// The shake lottery: three draws a day for each user, one more after the
// day's share of the lottery; the draws of a day take turns between a shop
// coupon, nothing, a smaller coupon and the last prizes. The winner, the
// recent prizes and the coupon's shop come from the recorded replies of the
// same methods; the chances are the shop's own, per user and day, in its
// database.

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

QJsonObject recordedData(Shop& shop, const QString& method, const ShopRequest& request)
{
    return shop.recordedReply(method, request.fields)[QStringLiteral("data")].toObject();
}

QJsonObject shakeCount(Shop& shop, const ShopRequest& request)
{
    if (request.userId <= 0)
        return json::failure(QStringLiteral("请先登录"));
    const Day day = today(shop, request.userId, request.now);
    QJsonObject data = recordedData(shop, QStringLiteral("coupon.getShakeCount"), request);
    if (!data.contains(QStringLiteral("shareLink")))
        data.insert(QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("share/shake.html"));
    data.insert(QStringLiteral("count"), day.left());
    data.insert(QStringLiteral("isShared"), day.shared);
    return json::ok(data);
}

QJsonObject shake(Shop& shop, const ShopRequest& request)
{
    if (request.userId <= 0)
        return json::failure(QStringLiteral("请先登录"));
    const QJsonObject recorded = recordedData(shop, QStringLiteral("coupon.shake"), request);
    const QString shareLink = recorded.contains(QStringLiteral("shareLink"))
        ? recorded[QStringLiteral("shareLink")].toString()
        : shop.baseUrl() + QStringLiteral("share/shake-award.html");
    int draw = 0;
    const bool done = shop.store().write([&] {
        const Day day = today(shop, request.userId, request.now);
        if (day.left() <= 0)
            return true;
        draw = day.used + 1;
        shop.store().run(QStringLiteral("INSERT INTO shake_days (user_id, day, used) VALUES (?, ?, 1) "
                                        "ON CONFLICT (user_id, day) DO UPDATE SET used = used + 1"),
                         {request.userId, dayStart(request.now)});
        return true;
    });
    if (!done)
        return json::failure(QStringLiteral("摇奖失败"));
    if (draw == 0) // no chance left: the "used up" card
        return json::ok(QJsonObject{{QStringLiteral("level"), 5}, {QStringLiteral("shareLink"), shareLink}});

    // Coupon, nothing, smaller coupon, then the smallest.
    const struct {
        int level;
        int price;
        int reach;
    } prizes[] = {{3, 20, 199}, {0, 0, 0}, {1, 10, 0}, {2, 5, 0}};
    const auto& prize = prizes[std::min(draw, int(std::size(prizes))) - 1];
    QJsonObject data{{QStringLiteral("level"), prize.level}, {QStringLiteral("shareLink"), shareLink}};
    if (prize.price > 0) {
        QJsonObject coupon = recorded[QStringLiteral("coupon")].toObject();
        const qint64 id = 7300 + draw;
        coupon.insert(QStringLiteral("couponId"), id);
        coupon.insert(QStringLiteral("definitionId"), id);
        coupon.insert(QStringLiteral("type"), prize.reach > 0 ? 1 : 0);
        coupon.insert(QStringLiteral("price"), prize.price);
        coupon.insert(QStringLiteral("favorablePrice"), prize.price);
        coupon.insert(QStringLiteral("reachPrice"), prize.reach);
        coupon.insert(QStringLiteral("startTime"), dayStart(request.now));
        coupon.insert(QStringLiteral("endTime"), dayStart(request.now) + 30 * 86400);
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
