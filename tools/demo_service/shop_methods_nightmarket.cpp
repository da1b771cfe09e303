// Night markets: an evening sale each day from two days before the data
// set was made to eleven days after, each with two goods groups (a category's
// goods on sale) and an outfit group, made from the seed with the rest of
// the data; "nightmarket.getInfo" pages through a group's goods or outfits.
// Their banners are cards with their own titles.

#include "data_generator.h"
#include "seeded_numbers.h"
#include "shop.h"
#include "shop_json.h"
#include "shop_records.h"
#include "shop_words.h"

#include <QSqlQuery>

namespace demo {

namespace {

// Builds fourteen evening markets once per store and serves them one request at a time.
// makeNightMarkets draws from its own random stream derived from the seed and writes three tables:
// night_markets holds one row per day, night_market_groups holds positions 0 and 1 for a
// category's goods (type 2) and position 2 for outfits (type 1), and night_market_items holds each
// group's targets in rank order. The night_markets meta entry is written last and tells
// addNightMarkets that the build is done. nightMarket reads one market and one of its groups back.
// Goods and outfit records come from the records helpers, while coupons and sale windows are
// worked out at request time from the market's start and end.
constexpr int kNightMarketDays = 14;
// Market d (0 to 13) falls d - 2 days from the day the data set was made. So market 1 is two days
// before that day, market 3 is on that day itself, and market 14 is eleven days after it.
constexpr int kNightMarketDaysBefore = 2;
constexpr qint64 kOpensAt = 20 * 3600; // 20:00 in China
// Both are seconds after the day's start: a market runs from day + 72000 to day + 86340, one
// minute short of the next day.
constexpr qint64 kClosesAt = 23 * 3600 + 59 * 60;
// addNightMarkets skips building while this meta key has any value.
const QString kMarketsMadeMeta = QStringLiteral("night_markets");

// The market the demo shows as sold out early: it has ended whatever the day.
constexpr qint64 kEndedEarlyMarket = 13;

// Each market's subject is one of these themes, picked by the dice, with a fixed suffix added.
const char16_t* const kThemes[] = {u"周末穿搭", u"通勤上新", u"约会必备", u"换季清仓", u"小个子专场", u"法式温柔", u"学院风"};

bool makeNightMarkets(Store& store, quint64 seed, qint64 made)
{
    // Numbers of its own, so that the rest of the data set stays as the seed makes it.
    Rng dice(seed ^ 0x6E69676874ull);
    const auto cats = categories();
    // Example: with made on day M, firstDay is M - 172800 seconds, market 1 starts its day there,
    // and market 14 is on M + 11 days.
    const qint64 firstDay = dayStart(made) - qint64(kNightMarketDaysBefore) * 86400;
    for (int d = 0; d < kNightMarketDays; ++d) {
        const qint64 id = d + 1;
        const qint64 day = firstDay + qint64(d) * 86400;
        const QString theme = QString::fromUtf16(kThemes[dice.range(0, int(std::size(kThemes)) - 1)]);
        store.run(QStringLiteral("INSERT INTO night_markets (id, subject, description, starts, ends) VALUES (?, ?, ?, ?, ?)"),
                  {id, theme + QStringLiteral("夜市"), QStringLiteral("每晚八点开场，精选好物限时抢"), day + kOpensAt, day + kClosesAt});
        // Two categories' goods, then outfits.
        const int first = dice.range(0, int(cats.size()) - 1);
        // The offset of 1 to n - 1, taken modulo the category count n, keeps the second category
        // from repeating the first. With n = 10, first = 7 and offset 5, the second is 12 % 10 =
        // 2.
        const int second = (first + dice.range(1, int(cats.size()) - 1)) % int(cats.size());
        int position = 0;
        // The two categories take positions 0 and 1 in that order. The outfit group then takes
        // position 2, which nightMarket reads as groupIndex 2.
        for (const int c : {first, second}) {
            const Category& category = cats[c];
            const QString title = QString::fromUtf16(category.name) + QStringLiteral("专场");
            store.run(QStringLiteral("INSERT INTO night_market_groups (market_id, position, title, description, type) VALUES (?, ?, ?, ?, 2)"),
                      {id, position, title, QStringLiteral("今晚精选%1").arg(QString::fromUtf16(category.name))});
            // Orders the category's on-shelf goods by (id * a + b) % 9973, with a and b drawn from
            // the dice. The mix differs per group but repeats for the same seed. With a = 5 and b
            // = 100, goods 3 and 4 sort by 115 and 120.
            QSqlQuery goods = store.run(QStringLiteral("SELECT id FROM goods WHERE category_id = ? AND on_shelf = 1 ORDER BY (id * ? + ?) % 9973"),
                                        {category.id, dice.range(3, 97), dice.range(0, 9972)});
            const int wanted = dice.range(24, 45);
            int rank = 0;
            // Stops at the wanted count or when the category runs out, so a small category gives
            // fewer than 24 items. Ranks run 0, 1, 2 and so on without gaps.
            while (goods.next() && rank < wanted)
                store.run(QStringLiteral("INSERT INTO night_market_items (market_id, position, rank, target) VALUES (?, ?, ?, ?)"),
                          {id, position, rank++, goods.value(0).toLongLong()});
            ++position;
        }
        store.run(QStringLiteral("INSERT INTO night_market_groups (market_id, position, title, description, type) VALUES (?, ?, ?, ?, 1)"),
                  {id, position, QStringLiteral("搭配专场"), QStringLiteral("达人搭配，整套带走")});
        // Only suits with ids below kFirstSuitId + kSuitCount are picked. They are mixed the same
        // way as the goods, and 20 to 30 of them are taken.
        QSqlQuery suits = store.run(QStringLiteral("SELECT id FROM suits WHERE id < ? ORDER BY (id * ? + ?) % 9973"),
                                    {kFirstSuitId + kSuitCount, dice.range(3, 97), dice.range(0, 9972)});
        const int wanted = dice.range(20, 30);
        int rank = 0;
        while (suits.next() && rank < wanted)
            store.run(QStringLiteral("INSERT INTO night_market_items (market_id, position, rank, target) VALUES (?, ?, ?, ?)"),
                      {id, position, rank++, suits.value(0).toLongLong()});
    }
    // Written after all fourteen markets are inserted, so the meta says done only once the loop
    // has finished.
    store.setMeta(kMarketsMadeMeta, QString::number(made));
    return true;
}

// Two shop coupons of the market, claimable while it runs.
QJsonArray marketCoupons(qint64 id, qint64 starts, qint64 ends)
{
    QJsonArray coupons;
    const struct {
        int price, reach;
    } offers[] = {{10, 99}, {30, 299}};
    int n = 0;
    for (const auto& offer : offers) {
        // Coupon ids are 8000 + market id × 10 + 0 or 1. Market 3 offers 8030 and 8031, and no two
        // of the fourteen markets share an id.
        const qint64 couponId = 8000 + id * 10 + n++;
        // endTime is at least a day after the start. So even market 13, whose end is pulled back
        // to now, keeps its coupons claimable for 24 hours after opening.
        coupons.append(QJsonObject{{QStringLiteral("couponId"), couponId},
                                   {QStringLiteral("definitionId"), couponId},
                                   {QStringLiteral("type"), 1},
                                   {QStringLiteral("price"), offer.price},
                                   {QStringLiteral("favorablePrice"), offer.price},
                                   {QStringLiteral("reachPrice"), offer.reach},
                                   {QStringLiteral("startTime"), starts},
                                   {QStringLiteral("endTime"), std::max(ends, starts + 86400)},
                                   {QStringLiteral("status"), 1}});
    }
    return coupons;
}

// Some goods of a market's first group sell in a window of their own: of
// every four items, the second in the market's first hour only, the third
// from its third hour on, the fourth all through the market; the others
// follow the group. An hour and a half into a market the three are over,
// not yet on sale and on sale.
void addOwnWindow(QJsonObject& item, int index, qint64 starts, qint64 ends, qint64 now)
{
    qint64 from = 0, to = 0;
    // index is the item's place in the whole group, not on the page; index 5 gives 5 % 4 = 1, the
    // first-hour window. At now = starts + 5400, case 1 has endTimeLeft -1800, case 2 has
    // startTimeLeft 1800, and case 3 has startTimeLeft -5400 with a positive endTimeLeft.
    switch (index % 4) {
    case 1: from = starts, to = starts + 3600; break;
    case 2: from = starts + 2 * 3600, to = ends; break;
    case 3: from = starts, to = ends; break;
    // Indices 0, 4, 8 and so on get no window of their own.
    default: return;
    }
    // The window's price is the item's own price as the records helper produced it.
    const double price = item[QStringLiteral("price")].toDouble();
    item.insert(QStringLiteral("timeLimitDiscount"),
                QJsonObject{{QStringLiteral("startTimeLeft"), from - now},
                            {QStringLiteral("endTimeLeft"), to - now},
                            {QStringLiteral("price"), price}});
}

QJsonObject nightMarket(Shop& shop, const ShopRequest& request)
{
    qint64 id = request.number("nightMarketId");
    // A missing or non-positive id picks the earliest-starting market not yet over. When none is
    // left, the lookup gives 0 and the market is reported missing.
    if (id <= 0) {
        // None named: tonight's, else the next one.
        id = shop.store().value(QStringLiteral("SELECT id FROM night_markets WHERE ends > ? ORDER BY starts LIMIT 1"), {request.now}).toLongLong();
    }
    QSqlQuery market = shop.store().run(QStringLiteral("SELECT subject, description, starts, ends FROM night_markets WHERE id = ?"), {id});
    if (!market.next())
        return json::failure(QStringLiteral("夜市不存在"));
    const QString subject = market.value(0).toString();
    const qint64 starts = market.value(2).toLongLong();
    // For market 13, ends is the earlier of its stored end and now, so its endTimeLeft is never
    // positive.
    const qint64 ends = id == kEndedEarlyMarket ? std::min(market.value(3).toLongLong(), request.now) : market.value(3).toLongLong();
    // Every market made here has 3 groups: two goods groups and one outfit group.
    const int groups = shop.store().value(QStringLiteral("SELECT COUNT(*) FROM night_market_groups WHERE market_id = ?"), {id}).toInt();
    QJsonObject data{{QStringLiteral("subject"), subject},
                     {QStringLiteral("description"), market.value(1).toString()},
                     {QStringLiteral("image"), shop.card(QStringLiteral("banner"), subject, QStringLiteral("nm%1").arg(id))},
                     {QStringLiteral("width"), 750},
                     {QStringLiteral("height"), 300},
                     {QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("nightmarket/%1").arg(id)},
                     {QStringLiteral("shareContent"), subject + QStringLiteral("，今晚八点开场")},
                     {QStringLiteral("groupCount"), groups},
                     {QStringLiteral("startTimeLeft"), starts - request.now},
                     {QStringLiteral("endTimeLeft"), ends - request.now}};
    // The market's shop coupons, and the next market as its related activity
    // (shown once every group is loaded, or at once when it has ended).
    data.insert(QStringLiteral("coupons"), json::keyed(marketCoupons(id, starts, ends)));
    // The next market must start after both this one's start and now, and market 13 is never
    // offered as next. For a market in the past this gives the first upcoming market, not the one
    // on the following day.
    const qint64 next = shop.store().value(QStringLiteral("SELECT id FROM night_markets WHERE starts > ? AND id != ? ORDER BY starts LIMIT 1"),
                                           {std::max(starts, request.now), kEndedEarlyMarket}).toLongLong();
    if (next > 0) {
        const QString nextSubject = shop.store().value(QStringLiteral("SELECT subject FROM night_markets WHERE id = ?"), {next}).toString();
        data.insert(QStringLiteral("relatedInfo"),
                    QJsonObject{{QStringLiteral("image"), shop.card(QStringLiteral("banner"), QStringLiteral("下一场：") + nextSubject,
                                                                    QStringLiteral("nm%1-next").arg(id))},
                                // The size the banner card is drawn at, so it shows unsquashed.
                                {QStringLiteral("width"), 750},
                                {QStringLiteral("height"), 300},
                                {QStringLiteral("link"), QStringLiteral("qova://nightmarket?nightMarketId=%1").arg(next)}});
    }

    // Only the group at this position is paged. A position with no group returns the market with
    // an empty group object.
    const qint64 groupIndex = request.number("groupIndex");
    QSqlQuery group = shop.store().run(
        QStringLiteral("SELECT title, description, type FROM night_market_groups WHERE market_id = ? AND position = ?"), {id, groupIndex});
    if (!group.next()) {
        data.insert(QStringLiteral("group"), QJsonObject());
        return json::ok(data);
    }
    const QString title = group.value(0).toString();
    const int type = group.value(2).toInt();
    // count is the whole group's size, so the client can page, whatever page.size is.
    const int count = shop.store().value(QStringLiteral("SELECT COUNT(*) FROM night_market_items WHERE market_id = ? AND position = ?"),
                                         {id, groupIndex}).toInt();
    const json::Paging page = records::paging(request);
    QSqlQuery items = shop.store().run(
        QStringLiteral("SELECT target FROM night_market_items WHERE market_id = ? AND position = ? ORDER BY rank LIMIT ? OFFSET ?"),
        {id, groupIndex, page.size, page.offset()});
    QJsonArray list;
    while (items.next()) {
        const qint64 target = items.value(0).toLongLong();
        // Type 1 rows hold suit ids and other types hold goods ids. A target whose record comes
        // back empty is skipped, and because the index uses list.size() it does not advance the
        // index.
        QJsonObject item = type == 1 ? records::suit(shop, request.userId, target, false) : records::goodsById(shop, request.userId, target);
        if (item.isEmpty())
            continue;
        // Sale windows of their own apply only to goods at position 0, the first category group.
        if (type != 1 && groupIndex == 0)
            addOwnWindow(item, int(page.offset()) + int(list.size()), starts, ends, request.now);
        list.append(item);
    }
    QJsonObject shown{{QStringLiteral("title"), title},
                      {QStringLiteral("description"), group.value(1).toString()},
                      {QStringLiteral("image"), shop.card(QStringLiteral("banner"), title, QStringLiteral("nm%1-%2").arg(id).arg(groupIndex))},
                      {QStringLiteral("width"), 750},
                      {QStringLiteral("height"), 240},
                      {QStringLiteral("type"), type},
                      {QStringLiteral("count"), count},
                      {QStringLiteral("startTimeLeft"), starts - request.now},
                      {QStringLiteral("endTimeLeft"), ends - request.now}};
    // The list goes under suitList for outfits and goodsList otherwise.
    shown.insert(type == 1 ? QStringLiteral("suitList") : QStringLiteral("goodsList"), json::keyed(list));
    data.insert(QStringLiteral("group"), shown);
    return json::ok(data);
}

} // namespace

// Creates the three tables on every call if they are absent, then builds the markets only while
// the meta entry is empty. On a failed write it fills error from the store's last error and
// returns false.
bool addNightMarkets(Store& store, quint64 seed, qint64 made, QString* error)
{
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS night_markets (id INTEGER PRIMARY KEY, subject TEXT NOT NULL, "
                             "description TEXT NOT NULL, starts INTEGER NOT NULL, ends INTEGER NOT NULL)"));
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS night_market_groups (market_id INTEGER NOT NULL, position INTEGER NOT NULL, "
                             "title TEXT NOT NULL, description TEXT NOT NULL, type INTEGER NOT NULL, PRIMARY KEY (market_id, position))"));
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS night_market_items (market_id INTEGER NOT NULL, position INTEGER NOT NULL, "
                             "rank INTEGER NOT NULL, target INTEGER NOT NULL, PRIMARY KEY (market_id, position, rank))"));
    if (!store.meta(kMarketsMadeMeta).isEmpty())
        return true;
    if (store.write([&] { return makeNightMarkets(store, seed, made); }))
        return true;
    *error = QStringLiteral("cannot make the night markets: %1").arg(store.lastError());
    return false;
}

void addNightMarketMethods(QHash<QString, ShopMethod>& methods)
{
    // nightmarket.getInfo is the only night-market method.
    methods.insert(QStringLiteral("nightmarket.getInfo"), nightMarket);
}

} // namespace demo
