// Browsing the shop: the goods tag page and the outfit tags, tomorrow's
// outfit with its occasions and reminders, the beauty show's activities, the
// men's brand groups, the categories of liked goods and of outfits, looking
// up a goods item by a link, and removing one's own outfits. Every list is
// read from the shop's tables, and every goods item, outfit and person an
// answer names is one of the shop's.

#include "data_generator.h"
#include "request_ids.h"
#include "seeded_numbers.h"
#include "shop.h"
#include "shop_json.h"
#include "shop_records.h"
#include "shop_suit_set.h"
#include "shop_words.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace demo {

// Named, so that the helpers cannot meet another file's in a unity build.
namespace browse {
namespace {

constexpr qint64 kDay = 86400;
const QString kBrowseDataMeta = QStringLiteral("browse_data");

// ---------------------------------------------------------------------------
// Own outfits

// Removes the signed-in user's outfits with everything that hangs on them
// (their goods, tags, comments, likes and activity entries), all or none.
QJsonObject deleteSuits(Shop& shop, const ShopRequest& request)
{
    const QList<qint64> ids = idsOf(request, QStringLiteral("suitIds"));
    if (ids.isEmpty())
        return json::failure(QStringLiteral("请选择要删除的搭配"));
    Store& store = shop.store();
    for (const qint64 id : ids) {
        // A look's likes and comments are kept under its id: deleting an
        // outfit row there (one a database from before may hold) would
        // delete them.
        if (isRunwayLook(shop, id))
            return json::failure(QStringLiteral("秀场造型不能删除"));
        const QVariant owner = store.value(QStringLiteral("SELECT owner_id FROM suits WHERE id = ?"), {id});
        if (!owner.isValid())
            return json::failure(QStringLiteral("搭配不存在"));
        if (owner.toLongLong() != request.userId)
            return json::failure(QStringLiteral("只能删除自己发布的搭配"));
    }
    const bool done = store.write([&] {
        for (const qint64 id : ids) {
            store.run(QStringLiteral("DELETE FROM suit_goods WHERE suit_id = ?"), {id});
            store.run(QStringLiteral("DELETE FROM suit_tags WHERE suit_id = ?"), {id});
            store.run(QStringLiteral("DELETE FROM suit_comments WHERE suit_id = ?"), {id});
            store.run(QStringLiteral("DELETE FROM likes WHERE kind = 'suit' AND target = ?"), {id});
            store.run(QStringLiteral("DELETE FROM activity_suits WHERE suit_id = ?"), {id});
            store.run(QStringLiteral("DELETE FROM suits WHERE id = ? AND owner_id = ?"), {id, request.userId});
        }
        return true;
    });
    if (!done)
        return json::failure(QStringLiteral("删除失败，请稍后再试"));
    return json::ok(QJsonObject{{QStringLiteral("deleted"), int(ids.size())}});
}

QJsonObject allSuitIds(Shop& shop, const ShopRequest& request)
{
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT id FROM suits WHERE owner_id = ? ORDER BY created DESC, id DESC"),
                                      {request.userId});
    QJsonArray ids;
    while (rows.next())
        ids.append(rows.value(0).toLongLong());
    return json::ok(QJsonObject{{QStringLiteral("suitIds"), json::keyed(ids)}});
}

// The people who liked an outfit, the latest first.
QJsonObject suitLikers(Shop& shop, const ShopRequest& request)
{
    const qint64 suitId = request.number("suitId");
    if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM suits WHERE id = ?"), {suitId}).toInt() == 0)
        return json::failure(QStringLiteral("搭配不存在"));
    const json::Paging page = records::paging(request);
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT l.user_id, EXISTS (SELECT 1 FROM likes f WHERE f.user_id = ? AND f.kind = 'user' AND f.target = l.user_id) "
                       "FROM likes l JOIN users u ON u.id = l.user_id WHERE l.kind = 'suit' AND l.target = ? "
                       "ORDER BY l.created DESC, l.user_id LIMIT ? OFFSET ?"),
        {request.userId, suitId, page.size, page.offset()});
    QJsonArray people;
    while (rows.next()) {
        QJsonObject person = records::person(shop, rows.value(0).toLongLong());
        person.insert(QStringLiteral("isFollowed"), rows.value(1).toInt() != 0);
        people.append(person);
    }
    return json::ok(QJsonObject{{QStringLiteral("collectList"), json::keyed(people)}});
}

// ---------------------------------------------------------------------------
// Tags and categories

struct GoodsTag {
    int id;
    QString name;
    bool fixed;
};

// The goods tag page's tags of a category: its garments' names (fixed), then
// the other tags its garments are found under (flowing). Ids are the
// category's hundred and the tag's place.
QList<GoodsTag> categoryTags(const Category& category)
{
    QList<GoodsTag> out;
    QStringList seen;
    auto add = [&](const QString& name, bool fixed) {
        if (seen.contains(name))
            return;
        seen << name;
        out.append({category.id * 100 + int(out.size()), name, fixed});
    };
    for (const Garment& garment : garments())
        if (garment.categoryId == category.id)
            add(QString::fromUtf16(garment.name), true);
    for (const Garment& garment : garments())
        if (garment.categoryId == category.id)
            for (const QString& tag : words(garment.tags))
                add(tag, false);
    if (category.id == 3)
        for (const QString& cut : skirtCuts())
            add(cut + QStringLiteral("裙"), false);
    return out;
}

// The goods tag page: each category with the tags some of its goods carry,
// each pictured by the most popular of those goods.
QJsonObject goodsTagTypes(Shop& shop, const ShopRequest&)
{
    QJsonArray types;
    for (const Category& category : categories()) {
        QJsonArray fixed, flowing;
        for (const GoodsTag& tag : categoryTags(category)) {
            QSqlQuery lead = shop.store().run(
                QStringLiteral("SELECT g.id, g.garment, g.colour FROM goods_tags t JOIN goods g ON g.id = t.goods_id "
                               "WHERE t.tag = ? AND g.category_id = ? ORDER BY g.on_shelf DESC, g.hot DESC, g.id LIMIT 1"),
                {tag.name, category.id});
            if (!lead.next())
                continue;
            const QJsonObject item{{QStringLiteral("tagId"), tag.id},
                                   {QStringLiteral("name"), tag.name},
                                   {QStringLiteral("pic"), shop.goodsPicture(lead.value(1).toString(), lead.value(2).toString(),
                                                                             lead.value(0).toLongLong())}};
            (tag.fixed ? fixed : flowing).append(item);
        }
        QJsonObject tags{{QStringLiteral("fixedTags"), json::keyed(fixed)}};
        if (!flowing.isEmpty())
            tags.insert(QStringLiteral("flowTags"), json::keyed(flowing));
        types.append(QJsonObject{{QStringLiteral("categoryId"), category.id},
                                 {QStringLiteral("name"), QString::fromUtf16(category.name)},
                                 {QStringLiteral("tags"), tags}});
    }
    return json::ok(QJsonObject{{QStringLiteral("tags"), json::keyed(types)}});
}

// The outfits' tags, most used first, with how many outfits carry each.
QList<std::pair<QString, int>> suitTags(Shop& shop, int limit, const QString& where = QString())
{
    QSqlQuery query = shop.store().run(QStringLiteral("SELECT tag, COUNT(*) AS n FROM suit_tags ") + where
                                           + QStringLiteral(" GROUP BY tag ORDER BY n DESC, tag LIMIT ?"),
                                       {limit});
    QList<std::pair<QString, int>> out;
    while (query.next())
        out.append({query.value(0).toString(), query.value(1).toInt()});
    return out;
}

bool isGarmentName(const QString& tag)
{
    for (const Garment& garment : garments())
        if (tag == QString::fromUtf16(garment.name))
            return true;
    return false;
}

// A styling hint for an outfit tag: a garment's the pieces it is most often
// worn with, a style's how many outfits show it.
QString keypoint(Shop& shop, const QString& tag, int count)
{
    if (!isGarmentName(tag))
        return QStringLiteral("%1套%2搭配，总有一套适合你。").arg(count).arg(tag);
    QSqlQuery partners = shop.store().run(
        QStringLiteral("SELECT b.tag, COUNT(*) AS n FROM suit_tags a JOIN suit_tags b ON b.suit_id = a.suit_id AND b.tag != a.tag "
                       "WHERE a.tag = ? GROUP BY b.tag ORDER BY n DESC, b.tag"),
        {tag});
    QStringList with;
    while (partners.next() && with.size() < 2)
        if (isGarmentName(partners.value(0).toString()))
            with << partners.value(0).toString();
    if (with.isEmpty())
        return QStringLiteral("%1套%2搭配，总有一套适合你。").arg(count).arg(tag);
    return QStringLiteral("%1最常搭%2，%3套搭配可参考。").arg(tag, with.join(QStringLiteral("或"))).arg(count);
}

// Every tag the outfits carry, and the most used ones as "hot".
QJsonObject suitTagList(Shop& shop, const ShopRequest&)
{
    QJsonArray list, hot;
    for (const auto& [tag, count] : suitTags(shop, 100)) {
        list.append(QJsonObject{{QStringLiteral("tag"), tag}, {QStringLiteral("keypoint"), keypoint(shop, tag, count)}});
        if (hot.size() < 8)
            hot.append(QJsonObject{{QStringLiteral("tag"), tag}});
    }
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}, {QStringLiteral("hot"), json::keyed(hot)}});
}

// How to dress: the most used tags, the pairs of garments worn together most
// often (each pictured by the hottest outfit wearing both) and the figure
// types.
QJsonObject hotSuitTags(Shop& shop, const ShopRequest&)
{
    QJsonArray hot;
    for (const auto& [tag, count] : suitTags(shop, 6))
        hot.append(QJsonObject{{QStringLiteral("tag"), tag}, {QStringLiteral("showName"), tag + QStringLiteral("怎么搭")}});
    QSqlQuery pairs = shop.store().run(
        QStringLiteral("SELECT a.tag, b.tag, COUNT(*) AS n FROM suit_tags a JOIN suit_tags b ON b.suit_id = a.suit_id AND a.tag < b.tag "
                       "GROUP BY a.tag, b.tag ORDER BY n DESC, a.tag, b.tag"));
    QJsonArray combinations;
    while (pairs.next() && combinations.size() < 4) {
        const QString first = pairs.value(0).toString(), second = pairs.value(1).toString();
        if (!isGarmentName(first) || !isGarmentName(second))
            continue;
        QSqlQuery outfit = shop.store().run(
            QStringLiteral("SELECT s.id, s.picture FROM suits s WHERE s.id IN (SELECT x.suit_id FROM suit_tags x JOIN suit_tags y "
                           "ON y.suit_id = x.suit_id WHERE x.tag = ? AND y.tag = ?) ORDER BY s.hot DESC, s.id LIMIT 1"),
            {first, second});
        if (!outfit.next())
            continue;
        combinations.append(QJsonObject{
            {QStringLiteral("keypoint"), first + QStringLiteral("配") + second},
            {QStringLiteral("image"), shop.suitPicture(outfit.value(1).toString(), outfit.value(0).toLongLong())},
            {QStringLiteral("tags"), json::keyed({QJsonObject{{QStringLiteral("tag"), first}}, QJsonObject{{QStringLiteral("tag"), second}}})}});
    }
    return json::ok(QJsonObject{{QStringLiteral("hotList"), json::keyed(hot)},
                                {QStringLiteral("combinationList"), json::keyed(combinations)},
                                {QStringLiteral("bodyOutfit"), figureOutfits(shop)}});
}

// The outfit styles as the categories of the outfit category page, the most
// used first, each pictured by its hottest outfit.
QJsonArray outfitCategories(Shop& shop)
{
    QSqlQuery styles = shop.store().run(
        QStringLiteral("SELECT category, COUNT(*) AS n FROM suits GROUP BY category ORDER BY n DESC, category LIMIT 12"));
    QJsonArray out;
    while (styles.next()) {
        const QString style = styles.value(0).toString();
        QSqlQuery lead = shop.store().run(
            QStringLiteral("SELECT id, picture FROM suits WHERE category = ? ORDER BY hot DESC, id LIMIT 1"), {style});
        lead.next();
        out.append(QJsonObject{{QStringLiteral("categoryId"), int(out.size()) + 1},
                               {QStringLiteral("name"), style},
                               {QStringLiteral("type"), 1},
                               {QStringLiteral("sort"), int(out.size())},
                               {QStringLiteral("image"), shop.suitPicture(lead.value(1).toString(), lead.value(0).toLongLong())},
                               {QStringLiteral("socialTitle"), style},
                               {QStringLiteral("socialDescription"), QStringLiteral("%1套%2搭配").arg(styles.value(1).toInt()).arg(style)}});
    }
    return out;
}

QJsonObject hotCategories(Shop& shop, const ShopRequest&)
{
    return json::ok(QJsonObject{{QStringLiteral("hotCategoryList"), json::keyed(outfitCategories(shop))}});
}

// The categories of the signed-in user's liked goods, with how many of each
// (the names "goods.getCollectList" filters by).
QJsonObject likedGoodsCategories(Shop& shop, const ShopRequest& request)
{
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT g.category_id, COUNT(*) FROM likes l JOIN goods g ON g.id = l.target "
                       "WHERE l.user_id = ? AND l.kind = 'goods' GROUP BY g.category_id ORDER BY g.category_id"),
        {request.userId});
    QJsonArray list;
    while (rows.next())
        if (const Category* category = categoryById(rows.value(0).toInt()))
            list.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf16(category->name)}, {QStringLiteral("count"), rows.value(1).toInt()}});
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}});
}

// A goods item named by a link or an id: the shop's own goods (status 1),
// or not found (status 2).
QJsonObject goodsByLink(Shop& shop, const ShopRequest& request)
{
    const QString text = request.text("taobaoLinkOrID").trimmed();
    static const QRegularExpression number(QStringLiteral("(?:^|[?&/=])(?:id=|goodsId=)?(\\d{4,12})(?:$|[&#/.])"));
    QRegularExpressionMatchIterator found = number.globalMatch(text);
    while (found.hasNext()) {
        const qint64 id = found.next().captured(1).toLongLong();
        QJsonObject goods = records::goodsById(shop, request.userId, id);
        if (goods.isEmpty())
            continue;
        goods.insert(QStringLiteral("goodsId"), id);
        return json::ok(QJsonObject{{QStringLiteral("status"), 1}, {QStringLiteral("goods"), goods}});
    }
    return json::ok(QJsonObject{{QStringLiteral("status"), 2}, {QStringLiteral("message"), QStringLiteral("没有找到相对应的商品哦")}});
}

// ---------------------------------------------------------------------------
// Tomorrow's outfit

// The occasions' texts, in the order of recommendationOccasions().
const char16_t* const kOccasionTexts[] = {
    u"通勤不求出挑，干净利落最重要。", u"温柔一点，裙子和浅色最讨喜。", u"舒服的平底鞋和大一点的包。",
    u"叠穿好脱换，颜色亮一点拍照好看。", u"透气舒适，别忘了带件外套。", u"一件亮点单品就够了。",
};

// The weather codes the app draws (1 sunny, 2 cloudy, 7 light rain, 11
// light snow) and a temperature of each of the shop's weathers.
struct Forecast {
    int code;
    const char16_t* temperature;
    const char16_t* advice;
};
const Forecast kForecasts[] = {
    {1, u"12~20℃", u"阳光好，早晚稍凉"},
    {2, u"10~17℃", u"云多风小，体感舒适"},
    {7, u"8~13℃", u"有小雨，记得带伞"},
    {11, u"-3~2℃", u"有小雪，注意保暖"},
};

QJsonObject occasionRecord(Shop& shop, int index)
{
    const QString name = recommendationOccasions().value(index);
    return QJsonObject{{QStringLiteral("categoryId"), index + 1},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("description"), QString::fromUtf16(kOccasionTexts[index])},
                       {QStringLiteral("image"), shop.card(QStringLiteral("tag"), name, QStringLiteral("occasion-%1").arg(index + 1))}};
}

QJsonObject occasionList(Shop& shop, const ShopRequest&)
{
    QJsonArray list;
    for (int i = 0; i < int(recommendationOccasions().size()); ++i)
        list.append(occasionRecord(shop, i));
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}});
}

// The weather of a day (a day number since 1970) of the shop's forecast.
int weatherOfDay(qint64 day)
{
    return int(day % recommendationWeathers().size());
}

// Each signed-in user sees a few recommended outfits a day, as many as
// there are occasions (one pick of each); a share of the app ("isShared")
// gives three more, once a day. An outfit already recommended today may be
// shown again.
constexpr int kSharedRecommendations = 3;

void createRecommendationTables(Store& store)
{
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS recommended_days (user_id INTEGER NOT NULL, day INTEGER NOT NULL, "
                             "suit_id INTEGER NOT NULL, occasion TEXT NOT NULL, created INTEGER NOT NULL, "
                             "PRIMARY KEY (user_id, day, suit_id))"));
    store.run(QStringLiteral("CREATE TABLE IF NOT EXISTS recommendation_shares (user_id INTEGER NOT NULL, day INTEGER NOT NULL, "
                             "PRIMARY KEY (user_id, day))"));
}

// Whether the outfit may be recommended to the user now; kept as one of
// the day's when it may.
bool withinDailyRecommendations(Shop& shop, const ShopRequest& request, qint64 suitId, const QString& occasion)
{
    if (request.userId <= 0)
        return true;
    createRecommendationTables(shop.store());
    const qint64 day = dayStart(request.now);
    bool allowed = false;
    shop.store().write([&] {
        if (request.number("isShared") != 0)
            shop.store().run(QStringLiteral("INSERT OR IGNORE INTO recommendation_shares (user_id, day) VALUES (?, ?)"), {request.userId, day});
        const int shown = shop.store()
                              .value(QStringLiteral("SELECT COUNT(*) FROM recommended_days WHERE user_id = ? AND day = ?"), {request.userId, day})
                              .toInt();
        const bool again = shop.store()
                               .value(QStringLiteral("SELECT COUNT(*) FROM recommended_days WHERE user_id = ? AND day = ? AND suit_id = ?"),
                                      {request.userId, day, suitId})
                               .toInt()
            > 0;
        const bool shared = shop.store()
                                .value(QStringLiteral("SELECT COUNT(*) FROM recommendation_shares WHERE user_id = ? AND day = ?"),
                                       {request.userId, day})
                                .toInt()
            > 0;
        allowed = again || shown < int(recommendationOccasions().size()) + (shared ? kSharedRecommendations : 0);
        if (allowed && !again)
            shop.store().run(QStringLiteral("INSERT INTO recommended_days (user_id, day, suit_id, occasion, created) VALUES (?, ?, ?, ?, ?)"),
                             {request.userId, day, suitId, occasion, request.now});
        return true;
    });
    return allowed;
}

// The outfits recommended to the user today, each under its occasion.
QJsonArray recommendedToday(Shop& shop, const ShopRequest& request)
{
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT suit_id, occasion FROM recommended_days WHERE user_id = ? AND day = ? "
                                                     "ORDER BY created, suit_id"),
                                      {request.userId, dayStart(request.now)});
    QList<std::pair<qint64, QString>> found;
    while (rows.next())
        found.append({rows.value(0).toLongLong(), rows.value(1).toString()});
    QJsonArray out;
    for (const auto& [suitId, occasion] : found)
        out.append(QJsonObject{{QStringLiteral("name"), occasion}, {QStringLiteral("suit"), records::suit(shop, request.userId, suitId, true)}});
    return out;
}

// Tomorrow's outfit: the pick for the city, tomorrow's weather and the
// occasion ("categoryId", from 1); asking again ("isUpdate") gives the next
// pick. A city the picks do not know ("浙江省 宁波市") is answered by its own
// name with the picks of one of the known cities; without a place the
// user's own city, else 上海.
QJsonObject recommendation(Shop& shop, const ShopRequest& request)
{
    const QStringList cities = recommendationCities(), weathers = recommendationWeathers(), occasions = recommendationOccasions();
    QString asked = request.text("location");
    if (asked.isEmpty() && request.userId != 0)
        asked = shop.store().value(QStringLiteral("SELECT city FROM users WHERE id = ?"), {request.userId}).toString();
    const auto known = std::find_if(cities.begin(), cities.end(), [&](const QString& c) { return !asked.isEmpty() && asked.contains(c); });
    const QStringList words = asked.split(u' ', Qt::SkipEmptyParts);
    QString named = words.isEmpty() ? QString() : words.last();
    if (named.size() > 2 && named.endsWith(u'市'))
        named.chop(1);
    QString city = cities.value(1), shownCity = city;
    if (known != cities.end())
        city = shownCity = *known;
    else if (!named.isEmpty())
        city = cities.value(int(qHash(named, 0) % size_t(cities.size()))), shownCity = named;
    const qint64 tomorrow = dayStart(request.now) / kDay + 1;
    const int weather = weatherOfDay(tomorrow);
    const int occasion = int(std::clamp<qint64>(request.number("categoryId", 1), 1, occasions.size())) - 1;
    const int position = request.number("isUpdate") != 0 ? int(1 + request.now % 2) : 0;
    const qint64 suitId = shop.store()
                              .value(QStringLiteral("SELECT suit_id FROM recommendations WHERE city = ? AND weather = ? AND occasion = ? "
                                                    "AND position = ?"),
                                     {city, weathers[weather], occasions[occasion], position})
                              .toLongLong();
    QJsonObject suit = records::suit(shop, request.userId, suitId, true);
    if (suit.isEmpty())
        return json::failure(QStringLiteral("暂时没有合适的搭配"));
    QStringList worn;
    for (const QJsonValue& goods : suit[QStringLiteral("goods")].toObject())
        worn << goods[QStringLiteral("name")].toString();
    const Forecast& forecast = kForecasts[weather];
    suit.insert(QStringLiteral("recommendDescription"),
                QStringLiteral("明天%1%2，%3。%4，%5。")
                    .arg(shownCity, weathers[weather], QString::fromUtf16(forecast.advice), occasions[occasion] + QStringLiteral("就穿"),
                         worn.mid(0, 3).join(QStringLiteral("配"))));
    const QJsonObject weatherFields{{QStringLiteral("location"), shownCity},
                                    {QStringLiteral("temperature"), QString::fromUtf16(forecast.temperature)},
                                    {QStringLiteral("weather"), forecast.code}};
    if (!withinDailyRecommendations(shop, request, suitId, occasions[occasion])) {
        // Used up: the outfits recommended today, and the offer to share for more.
        QJsonObject out = weatherFields;
        out.insert(QStringLiteral("canRecommend"), false);
        out.insert(QStringLiteral("suit"), QJsonObject{{QStringLiteral("recommendDescription"),
                                                        QStringLiteral("今天的推荐已经用完了，分享给朋友可以再看%1套").arg(kSharedRecommendations)}});
        out.insert(QStringLiteral("recommended"), json::keyed(recommendedToday(shop, request)));
        out.insert(QStringLiteral("shareMultiLink"), shop.baseUrl() + QStringLiteral("share/plan/%1").arg(request.userId));
        return json::ok(out);
    }
    if (const QJsonObject offer = packageDiscount(shop, suitId, QStringLiteral("全套9折")); !offer.isEmpty())
        suit.insert(QStringLiteral("packageDiscount"), offer);
    QJsonObject out = weatherFields;
    out.insert(QStringLiteral("canRecommend"), true);
    out.insert(QStringLiteral("suit"), suit);
    out.insert(QStringLiteral("category"), occasionRecord(shop, occasion));
    out.insert(QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("share/suit/%1").arg(suitId));
    return json::ok(out);
}

// The reminders of the next three days, each at 20:00 of the day after the
// one it speaks of (the app shows each a day before its time).
QJsonObject reminders(Shop&, const ShopRequest& request)
{
    const QStringList weathers = recommendationWeathers();
    QJsonObject list;
    const qint64 today = dayStart(request.now);
    for (int d = 1; d <= 3; ++d) {
        const qint64 day = today + d * kDay;
        const Forecast& forecast = kForecasts[weatherOfDay(day / kDay)];
        list.insert(QString::number(day + kDay + 20 * 3600),
                    QStringLiteral("明天%1，%2，来看看穿什么吧").arg(weathers[weatherOfDay(day / kDay)], QString::fromUtf16(forecast.advice)));
    }
    return json::ok(QJsonObject{{QStringLiteral("recommendList"), list}});
}

// ---------------------------------------------------------------------------
// The beauty show's activities

struct ActivityText {
    qint64 id;
    const char16_t* name;
    const char16_t* description;
    int startDay, endDay; // from the day the data set was made
};
const ActivityText kActivities[] = {
    {27, u"早春叠穿挑战", u"一件衬衫、一件针织，叠出你的早春层次感。", -60, -40},
    {29, u"小个子显高大赛", u"晒出你的显高秘诀，高腰线、同色鞋都算数。", -40, -14},
    {31, u"通勤一周不重样", u"五个工作日五套搭配，简单利落就好看。", -14, 60},
    {32, u"约会穿搭大赏", u"温柔、甜美还是帅气？晒出你的约会战袍。", -7, 90},
    {33, u"周末出游记", u"舒服好走又上镜的出游搭配，等你来晒。", -3, 120},
};

bool makeActivities(Store& store, quint64 seed, qint64 made)
{
    Rng dice(seed ^ 0x616374697669ull);
    const qint64 day = dayStart(made);
    for (const ActivityText& activity : kActivities)
        store.run(QStringLiteral("INSERT OR IGNORE INTO activities (id, name, description, starts, ends) VALUES (?, ?, ?, ?, ?)"),
                  {activity.id, QString::fromUtf16(activity.name), QString::fromUtf16(activity.description),
                   day + activity.startDay * kDay, day + activity.endDay * kDay});
    // About a third of the generated outfits were entered in an activity
    // running when they were made.
    QSqlQuery suits = store.run(QStringLiteral("SELECT id, created FROM suits WHERE id < ? ORDER BY id"), {kFirstSuitId + kSuitCount});
    QList<std::pair<qint64, qint64>> made_suits;
    while (suits.next())
        made_suits.append({suits.value(0).toLongLong(), suits.value(1).toLongLong()});
    for (const auto& [id, created] : made_suits) {
        if (!dice.chance(35))
            continue;
        const qint64 activity = store.value(QStringLiteral("SELECT id FROM activities WHERE starts <= ? AND ends > ? ORDER BY starts DESC LIMIT 1"),
                                            {created, created})
                                    .toLongLong();
        if (activity != 0)
            store.run(QStringLiteral("INSERT OR IGNORE INTO activity_suits (activity_id, suit_id) VALUES (?, ?)"), {activity, id});
    }
    return true;
}

const QString kActivityColumns = QStringLiteral(
    "a.id, a.name, a.description, a.starts, a.ends, (SELECT COUNT(*) FROM activity_suits x WHERE x.activity_id = a.id), "
    "(SELECT COUNT(DISTINCT s.owner_id) FROM activity_suits x JOIN suits s ON s.id = x.suit_id WHERE x.activity_id = a.id)");

QJsonObject activityRecord(Shop& shop, const QSqlQuery& row, qint64 now)
{
    const qint64 id = row.value(0).toLongLong();
    return QJsonObject{{QStringLiteral("activityId"), id},
                       {QStringLiteral("name"), row.value(1).toString()},
                       {QStringLiteral("description"), row.value(2).toString()},
                       {QStringLiteral("startTime"), row.value(3).toLongLong()},
                       {QStringLiteral("endTime"), row.value(4).toLongLong()},
                       {QStringLiteral("isOpen"), row.value(3).toLongLong() <= now && now < row.value(4).toLongLong() ? 1 : 0},
                       {QStringLiteral("suitCount"), row.value(5).toInt()},
                       {QStringLiteral("joinUserCount"), row.value(6).toInt()},
                       {QStringLiteral("image"), shop.card(QStringLiteral("banner"), row.value(1).toString(), QString::number(id))}};
}

QJsonArray activities(Shop& shop, qint64 now, const QString& where, const QVariantList& values)
{
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT ") + kActivityColumns + QStringLiteral(" FROM activities a ") + where, values);
    QJsonArray out;
    while (rows.next())
        out.append(activityRecord(shop, rows, now));
    return out;
}

// The activities, the running ones first, then the latest ended.
QJsonObject activityList(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request);
    return json::ok(QJsonObject{
        {QStringLiteral("list"),
         json::keyed(activities(shop, request.now,
                                QStringLiteral("WHERE a.starts <= ? ORDER BY (a.ends > ?) DESC, a.ends DESC, a.id DESC LIMIT ? OFFSET ?"),
                                {request.now, request.now, page.size, page.offset()}))}});
}

QJsonObject openActivities(Shop& shop, const ShopRequest& request)
{
    return json::ok(QJsonObject{
        {QStringLiteral("list"), json::keyed(activities(shop, request.now, QStringLiteral("WHERE a.starts <= ? AND a.ends > ? ORDER BY a.ends, a.id"),
                                                        {request.now, request.now}))}});
}

// An activity (on page 1) and its entries, the most liked first.
QJsonObject activityInfo(Shop& shop, const ShopRequest& request)
{
    const qint64 activityId = request.number("activityId");
    const QJsonArray found = activities(shop, request.now, QStringLiteral("WHERE a.id = ?"), {activityId});
    if (found.isEmpty())
        return json::failure(QStringLiteral("活动不存在"));
    const json::Paging page = records::paging(request);
    QJsonObject data{{QStringLiteral("suits"),
                      json::keyed(records::suitRows(shop, request.userId,
                                                    QStringLiteral("JOIN activity_suits x ON x.suit_id = s.id WHERE x.activity_id = ? "
                                                                   "ORDER BY s.collects DESC, s.id DESC LIMIT ? OFFSET ?"),
                                                    {request.userId, activityId, page.size, page.offset()}))}};
    if (page.page == 1)
        data.insert(QStringLiteral("activity"), found.first());
    return json::ok(data);
}

// The beauty show: the running activities, the newest real outfits and the
// hottest laid-out ones.
QJsonObject beautyShow(Shop& shop, const ShopRequest& request)
{
    auto outfits = [&](const QString& order, int type) {
        QJsonArray suits = records::suitRows(shop, request.userId, QStringLiteral("ORDER BY ") + order + QStringLiteral(" LIMIT 6"),
                                             {request.userId});
        for (QJsonValueRef item : suits) {
            QJsonObject suit = item.toObject();
            suit.insert(QStringLiteral("type"), 1);
            suit.insert(QStringLiteral("suitFrom"), type);
            item = suit;
        }
        return json::keyed(suits);
    };
    return json::ok(QJsonObject{
        {QStringLiteral("activities"),
         json::keyed(activities(shop, request.now, QStringLiteral("WHERE a.starts <= ? AND a.ends > ? ORDER BY a.ends, a.id"),
                                {request.now, request.now}))},
        {QStringLiteral("realSuits"), outfits(QStringLiteral("s.created DESC, s.id DESC"), 0)},
        {QStringLiteral("tilingSuits"), outfits(QStringLiteral("s.hot DESC, s.id DESC"), 1)}});
}

// ---------------------------------------------------------------------------
// The men's brand groups

const char16_t* const kBrandGroups[] = {u"潮牌", u"商务", u"休闲", u"运动", u"简约"};

bool makeBrandGroups(Store& store, quint64 seed)
{
    Rng dice(seed ^ 0x6272616E64ull);
    for (int g = 0; g < int(std::size(kBrandGroups)); ++g)
        store.run(QStringLiteral("INSERT OR IGNORE INTO brand_groups (id, name, position) VALUES (?, ?, ?)"),
                  {g + 1, QString::fromUtf16(kBrandGroups[g]), g});
    // Every shop is in one group, some in a second.
    for (int s = 0; s < kShopCount; ++s) {
        const int first = s % int(std::size(kBrandGroups));
        store.run(QStringLiteral("INSERT OR IGNORE INTO brand_group_members (group_id, user_id) VALUES (?, ?)"),
                  {first + 1, kFirstShopId + s});
        if (dice.chance(30))
            store.run(QStringLiteral("INSERT OR IGNORE INTO brand_group_members (group_id, user_id) VALUES (?, ?)"),
                      {(first + dice.range(1, int(std::size(kBrandGroups)) - 1)) % int(std::size(kBrandGroups)) + 1, kFirstShopId + s});
    }
    return true;
}

// The groups the user chose ("male.setGroup").
QList<qint64> chosenGroups(Shop& shop, qint64 userId)
{
    QList<qint64> out;
    const QString kept = shop.store().value(QStringLiteral("SELECT group_ids FROM brand_group_choices WHERE user_id = ?"), {userId}).toString();
    for (const QString& part : kept.split(u',', Qt::SkipEmptyParts))
        out << part.toLongLong();
    return out;
}

QJsonArray brandGroups(Shop& shop, qint64 userId, const QString& key)
{
    const QList<qint64> chosen = chosenGroups(shop, userId);
    QSqlQuery groups = shop.store().run(
        QStringLiteral("SELECT id, name FROM brand_groups WHERE (? = '' OR instr(name, ?) > 0) ORDER BY position"), {key, key});
    QJsonArray out;
    while (groups.next()) {
        const qint64 id = groups.value(0).toLongLong();
        QSqlQuery pictures = shop.store().run(
            QStringLiteral("SELECT g.id, g.garment, g.colour FROM goods g JOIN brand_group_members m ON m.user_id = g.shop_id "
                           "WHERE m.group_id = ? AND g.on_shelf = 1 ORDER BY g.hot DESC, g.id LIMIT 5"),
            {id});
        QJsonArray images;
        while (pictures.next())
            images.append(shop.goodsPicture(pictures.value(1).toString(), pictures.value(2).toString(), pictures.value(0).toLongLong()));
        QJsonObject group{{QStringLiteral("groupId"), id}, {QStringLiteral("name"), groups.value(1).toString()},
                          {QStringLiteral("images"), json::keyed(images)}};
        if (chosen.contains(id))
            group.insert(QStringLiteral("isSelected"), 1);
        out.append(group);
    }
    return out;
}

QJsonObject brandGroupList(Shop& shop, const ShopRequest& request)
{
    return json::ok(QJsonObject{{QStringLiteral("brandList"), json::keyed(brandGroups(shop, request.userId, QString()))}});
}

// Keeps the groups the user chose (known ones only) and whether stars are
// liked too.
QJsonObject chooseBrandGroups(Shop& shop, const ShopRequest& request)
{
    QStringList kept;
    for (const qint64 id : idsOf(request, QStringLiteral("groupIds")))
        if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM brand_groups WHERE id = ?"), {id}).toInt() == 1)
            kept << QString::number(id);
    if (kept.isEmpty())
        return json::failure(QStringLiteral("请至少选择一个分类"));
    const bool done = shop.store().write([&] {
        shop.store().run(QStringLiteral("INSERT INTO brand_group_choices (user_id, group_ids, like_star, updated) VALUES (?, ?, ?, ?) "
                                        "ON CONFLICT (user_id) DO UPDATE SET group_ids = excluded.group_ids, like_star = excluded.like_star, "
                                        "updated = excluded.updated"),
                         {request.userId, kept.join(u','), request.number("isLikeStar") != 0 ? 1 : 0, request.now});
        return true;
    });
    return done ? json::ok() : json::failure(QStringLiteral("保存失败，请稍后再试"));
}

// Keeps whether the user has seen the men's area, answering its categories.
QJsonObject markGenderRead(Shop& shop, const ShopRequest& request)
{
    const bool done = shop.store().write([&] {
        shop.store().run(QStringLiteral("INSERT INTO brand_group_choices (user_id, group_ids, like_star, gender_read, updated) "
                                        "VALUES (?, '', 0, ?, ?) ON CONFLICT (user_id) DO UPDATE SET gender_read = excluded.gender_read, "
                                        "updated = excluded.updated"),
                         {request.userId, request.number("isRead") != 0 ? 1 : 0, request.now});
        return true;
    });
    if (!done)
        return json::failure(QStringLiteral("保存失败，请稍后再试"));
    return json::ok(QJsonObject{{QStringLiteral("hotCategoryList"), json::keyed(outfitCategories(shop))}});
}

// The brands of a group ("groupId", 0 all) whose name holds the key, the
// most followed first, and the groups whose name holds it.
QJsonObject searchBrands(Shop& shop, const ShopRequest& request)
{
    const QString key = request.text("key").trimmed();
    const qint64 group = request.number("groupId");
    const json::Paging page = records::paging(request);
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT u.id, EXISTS (SELECT 1 FROM likes l WHERE l.user_id = ? AND l.kind = 'user' AND l.target = u.id) "
                       "FROM users u WHERE u.id IN (SELECT user_id FROM brand_group_members WHERE ? = 0 OR group_id = ?) "
                       "AND (? = '' OR instr(u.name, ?) > 0) ORDER BY u.fans DESC, u.id LIMIT ? OFFSET ?"),
        {request.userId, group, group, key, key, page.size, page.offset()});
    QJsonArray users;
    while (rows.next()) {
        QJsonObject person = records::person(shop, rows.value(0).toLongLong());
        person.insert(QStringLiteral("isFollowed"), rows.value(1).toInt() != 0);
        users.append(person);
    }
    QJsonObject data{{QStringLiteral("users"), json::keyed(users)}};
    if (page.page == 1 && !key.isEmpty())
        data.insert(QStringLiteral("categories"), json::keyed(brandGroups(shop, request.userId, key)));
    return json::ok(data);
}

} // namespace
} // namespace browse

bool addBrowseData(Store& store, quint64 seed, qint64 made, QString* error)
{
    if (!store.meta(browse::kBrowseDataMeta).isEmpty())
        return true;
    const bool done = store.write([&] {
        if (!browse::makeActivities(store, seed, made) || !browse::makeBrandGroups(store, seed))
            return false;
        store.setMeta(browse::kBrowseDataMeta, QString::number(made));
        return true;
    });
    if (!done)
        *error = QStringLiteral("cannot make the activities and brand groups: %1").arg(store.lastError());
    return done;
}

void addBrowseMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("suit.delete"), browse::deleteSuits);
    methods.insert(QStringLiteral("suit.getAllSuitIds"), browse::allSuitIds);
    methods.insert(QStringLiteral("suit.getCollectUserList"), browse::suitLikers);
    methods.insert(QStringLiteral("tag.getList"), browse::goodsTagTypes);
    methods.insert(QStringLiteral("tag.getSuitList"), browse::suitTagList);
    methods.insert(QStringLiteral("tag.getHotSuitList"), browse::hotSuitTags);
    methods.insert(QStringLiteral("category.getHot"), browse::hotCategories);
    methods.insert(QStringLiteral("goods.getCollectCategoryList"), browse::likedGoodsCategories);
    methods.insert(QStringLiteral("goods.parseTaobaoGoods"), browse::goodsByLink);
    methods.insert(QStringLiteral("recommend.get"), browse::recommendation);
    methods.insert(QStringLiteral("recommend.getCategoryList"), browse::occasionList);
    methods.insert(QStringLiteral("recommend.getFeature"), browse::reminders);
    methods.insert(QStringLiteral("beautysuit.show"), browse::beautyShow);
    methods.insert(QStringLiteral("beautysuit.getActivityList"), browse::activityList);
    methods.insert(QStringLiteral("beautysuit.getOpenActivities"), browse::openActivities);
    methods.insert(QStringLiteral("beautysuit.getActivityInfo"), browse::activityInfo);
    methods.insert(QStringLiteral("male.getGroupList"), browse::brandGroupList);
    methods.insert(QStringLiteral("male.setGroup"), browse::chooseBrandGroups);
    methods.insert(QStringLiteral("male.setRead"), browse::markGenderRead);
    methods.insert(QStringLiteral("male.searchBrand"), browse::searchBrands);
    methods.insert(QStringLiteral("male.collectRecommendSuit"), [](Shop& shop, const ShopRequest& request) {
        // The men's pick is liked like any outfit.
        return shop.answer(QStringLiteral("suit.collectSuit"), request.fields).value_or(json::failure(QStringLiteral("搭配不存在")));
    });
}

} // namespace demo
