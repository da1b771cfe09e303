// The catalogue: goods lists (all goods, by tag, category and shop, weekly
// hot, search, daily picks, half-price days), goods detail with its extras
// and reviews, outfit lists and details with their SKUs and comments, the
// region table.

#include "cards.h"
#include "shop_records.h"
#include "shop_suit_set.h"
#include "shop_words.h"

#include <QSqlQuery>

#include <algorithm>

namespace demo {

namespace {

// "SELECT <the goods columns> FROM goods g ".
QString selectGoods()
{
    return QStringLiteral("SELECT ") + records::goodsColumns() + QStringLiteral(" FROM goods g ");
}

// A page of goods "WHERE <where>" in the order, `values` bound after the user.
QJsonArray goodsPage(Shop& shop, const ShopRequest& request, const QString& where, const QString& order,
                     QVariantList values)
{
    // Pages by offset. The bound values go in a fixed order: request.userId first, then `values`
    // in the order their placeholders appear in `where`, then page size and offset. The user id
    // comes first because the goods column list sits ahead of `where` in the SQL, so its
    // placeholder is the first one. Each caller of selectGoods binds it first in the same way.
    const json::Paging page = records::paging(request);
    QVariantList all{request.userId};
    all += values;
    // LIMIT and OFFSET are the last two placeholders of the built query, so size and offset must
    // be appended after every `where` value.
    all << page.size << page.offset();
    return records::goodsRows(shop, selectGoods() + where + QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ? OFFSET ?"), all);
}

QJsonObject goodsList(Shop& shop, const ShopRequest& request)
{
    // Any nonzero isHotSort picks the hot order. In that order g.id breaks ties among equal hot
    // values, so the rows and their split into pages do not shift from one call to the next.
    const bool hot = request.number("isHotSort") != 0;
    // Only goods with on_shelf = 1 are listed; no filter values are passed, so only the user id,
    // size and offset are bound.
    const QJsonArray goods = goodsPage(shop, request, QStringLiteral("WHERE g.on_shelf = 1"),
                                       hot ? QStringLiteral("g.hot DESC, g.id") : QStringLiteral("g.id DESC"), {});
    return json::ok(QJsonObject{{QStringLiteral("goodsList"), json::keyed(goods)}});
}

QJsonObject goodsByTag(Shop& shop, const ShopRequest& request)
{
    const QString tag = request.text("tag");
    const bool hot = request.number("isHotSort") != 0;
    // The subquery keeps goods that carry the tag in goods_tags. The tag is bound right after the
    // user id, as goodsPage requires.
    const QJsonArray goods =
        goodsPage(shop, request, QStringLiteral("WHERE g.id IN (SELECT goods_id FROM goods_tags WHERE tag = ?)"),
                  hot ? QStringLiteral("g.hot DESC, g.id") : QStringLiteral("g.id DESC"), {tag});
    // With an empty tag the description is an empty string rather than the bare suffix.
    return json::ok(QJsonObject{{QStringLiteral("goodsList"), json::keyed(goods)},
                                {QStringLiteral("description"), tag.isEmpty() ? QString() : tag + QStringLiteral("精选")}});
}

QJsonObject goodsSearch(Shop& shop, const ShopRequest& request)
{
    // records::search turns the keyword into a WHERE clause and its values over the name column,
    // the id column and the tag table with its goods_id link. Its values are passed on as they
    // are, so they line up with its placeholders.
    const records::Search found =
        records::search(request.text("keyword"), QStringLiteral("g.name"), QStringLiteral("g.id"), QStringLiteral("goods_tags"), QStringLiteral("goods_id"));
    const QJsonArray goods = goodsPage(shop, request, found.where, QStringLiteral("g.hot DESC, g.id"), found.values);
    return json::ok(QJsonObject{{QStringLiteral("goodsList"), json::keyed(goods)}});
}

QJsonObject goodsByShop(Shop& shop, const ShopRequest& request)
{
    // viewUserId is compared with g.shop_id, so a shop is named by its owner's user id.
    const qint64 owner = request.number("viewUserId");
    const QJsonArray goods = goodsPage(shop, request, QStringLiteral("WHERE g.shop_id = ? AND g.on_shelf = 1"),
                                       QStringLiteral("g.id DESC"), {owner});
    // The recommended list comes from shopRecommendedGoods for the same owner, apart from the
    // paged list.
    return json::ok(QJsonObject{{QStringLiteral("goodsList"), json::keyed(goods)},
                                {QStringLiteral("recommendGoodsList"), shopRecommendedGoods(shop, request, owner)}});
}

QJsonObject weeklyHot(Shop& shop, const ShopRequest& request)
{
    // The same hot order as goodsList with isHotSort set, over all on-shelf goods.
    const QJsonArray goods = goodsPage(shop, request, QStringLiteral("WHERE g.on_shelf = 1"), QStringLiteral("g.hot DESC, g.id"), {});
    return json::ok(QJsonObject{{QStringLiteral("goodsList"), json::keyed(goods)}});
}

QJsonObject goodsByCategory(Shop& shop, const ShopRequest& request)
{
    // An unknown id leaves `category` null. The goods are still queried by the raw id and the
    // title is empty.
    const int categoryId = int(request.number("categoryId"));
    const Category* category = categoryById(categoryId);
    const QJsonArray goods = goodsPage(shop, request, QStringLiteral("WHERE g.category_id = ? AND g.on_shelf = 1"),
                                       QStringLiteral("g.hot DESC, g.id"), {categoryId});
    return json::ok(QJsonObject{
        {QStringLiteral("goodsList"), json::keyed(goods)},
        {QStringLiteral("title"), category ? QString::fromUtf16(category->name) + QStringLiteral("热卖") : QString()}});
}

// One day of picks a page: page 1 is today, page 2 yesterday, …
QJsonObject dailyGoods(Shop& shop, const ShopRequest& request)
{
    // A missing page counts as 1, and the clamp keeps `page - 1` at zero or more for the OFFSET
    // below. For example, page 3 skips the two latest days that have picks.
    const int page = int(std::clamp<qint64>(request.number("page", 1), 1, 100000));
    // The page-th latest day that has picks and has come.
    const qint64 day = shop.store()
                           .value(QStringLiteral("SELECT DISTINCT day FROM daily WHERE day <= ? ORDER BY day DESC LIMIT 1 OFFSET ?"),
                                  {dayStart(request.now), page - 1})
                           .toLongLong();
    // LIMIT 1 takes the title and tag from one of the day's rows.
    QSqlQuery head = shop.store().run(QStringLiteral("SELECT title, tag FROM daily WHERE day = ? LIMIT 1"), {day});
    // The timestamp is 8 h 30 min past the day's start. For a day starting at 1,700,000,000 it is
    // 1,700,000,000 + 28,800 + 1,800 = 1,700,030,600.
    QJsonObject data{{QStringLiteral("timestamp"), day + 8 * 3600 + 30 * 60}};
    // When the day has no head row, description and tag are left out and the timestamp is still
    // sent.
    if (head.next()) {
        data.insert(QStringLiteral("description"), head.value(0).toString());
        data.insert(QStringLiteral("tag"), head.value(1).toString());
    }
    // The goods come in the day's d.position order. The user id is bound before the day, as with
    // every selectGoods query.
    const QJsonArray goods = records::goodsRows(
        shop, selectGoods() + QStringLiteral("JOIN daily d ON d.goods_id = g.id WHERE d.day = ? ORDER BY d.position"),
        {request.userId, day});
    data.insert(QStringLiteral("goodsList"), json::keyed(goods));
    // Only the first page, today's, carries the banner.
    if (page == 1)
        data.insert(QStringLiteral("banner"),
                    QJsonObject{{QStringLiteral("image"), shop.card(QStringLiteral("banner"), QStringLiteral("每日上新"), QStringLiteral("daily"))},
                                {QStringLiteral("width"), 750},
                                {QStringLiteral("height"), 300},
                                {QStringLiteral("link"), QStringLiteral("qova://shoppingcategory")}});
    return json::ok(data);
}

// The half-price days running now, the newest first, `pageSize` days a page
// (a day that has not begun is not shown); the brand group-buy on the first
// page. The goods are priced as everywhere else, at half while their day runs.
QJsonObject halfPrice(Shop& shop, const ShopRequest& request)
{
    // Pages here count days, not goods: page.size and page.offset pick days in the query below,
    // and each day brings all of its goods.
    const json::Paging page = records::paging(request, 7);
    // BETWEEN is inclusive, so both running.first and running.last count as running days.
    const records::DaySpan running = records::runningHalfPriceDays(request.now);
    QJsonArray days;
    QSqlQuery dayRows = shop.store().run(
        QStringLiteral("SELECT DISTINCT day FROM half_price WHERE day BETWEEN ? AND ? ORDER BY day DESC LIMIT ? OFFSET ?"),
        {running.first, running.last, page.size, page.offset()});
    // All of the page's days are read out before any per-day query is run.
    QList<qint64> pageDays;
    while (dayRows.next())
        pageDays << dayRows.value(0).toLongLong();
    for (const qint64 day : pageDays) {
        QSqlQuery head = shop.store().run(QStringLiteral("SELECT title FROM half_price WHERE day = ? LIMIT 1"), {day});
        // A day with no title row ends the loop (break, not continue), so the later days of the
        // page are left out as well.
        if (!head.next())
            break;
        QJsonArray goods = records::goodsRows(
            shop, selectGoods() + QStringLiteral("JOIN half_price h ON h.goods_id = g.id WHERE h.day = ? ORDER BY h.position"),
            {request.userId, day});
        // QJsonValueRef writes back into `goods`. The object is copied out, changed and assigned
        // back, because toObject() returns a copy.
        for (QJsonValueRef item : goods) {
            QJsonObject g = item.toObject();
            // buyStatus is 1 for goods marked sold out and 0 otherwise.
            g.insert(QStringLiteral("buyStatus"), g[QStringLiteral("isSoldOut")].toBool() ? 1 : 0);
            item = g;
        }
        // 10:00 of the day: the day's date in China and in the zones around it.
        days.append(QJsonObject{{QStringLiteral("date"), day + 10 * 3600},
                                {QStringLiteral("description"), head.value(0).toString()},
                                {QStringLiteral("goodsList"), json::keyed(goods)}});
    }
    QJsonObject data{{QStringLiteral("list"), json::keyed(days)}};
    // Only page 1 gets the brand group-buy: of those whose `ends` is after now, the one that ends
    // soonest.
    if (page.page == 1) {
        QSqlQuery groupon = shop.store().run(
            QStringLiteral("SELECT id, brand, title, description, discount, ends, sold FROM groupons WHERE ends > ? ORDER BY ends LIMIT 1"),
            {request.now});
        if (groupon.next())
            data.insert(QStringLiteral("brandGroupon"),
                        QJsonObject{{QStringLiteral("brandGrouponId"), groupon.value(0).toLongLong()},
                                    {QStringLiteral("brandName"), groupon.value(1).toString()},
                                    {QStringLiteral("title"), groupon.value(2).toString()},
                                    {QStringLiteral("description"), groupon.value(3).toString()},
                                    {QStringLiteral("discountText"), groupon.value(4).toString()},
                                    {QStringLiteral("endTime"), groupon.value(5).toLongLong()},
                                    {QStringLiteral("soldCount"), groupon.value(6).toInt()},
                                    {QStringLiteral("brandImage"), shop.card(QStringLiteral("brand"), groupon.value(1).toString(), groupon.value(0).toString())},
                                    {QStringLiteral("image"), shop.card(QStringLiteral("banner"), groupon.value(2).toString(), groupon.value(0).toString())}});
    }
    return json::ok(data);
}

qint64 goodsIdOf(const ShopRequest& request)
{
    // goodsId wins; outerGoodsId is used only when goodsId is 0.
    const qint64 id = request.number("goodsId");
    return id != 0 ? id : request.number("outerGoodsId");
}

QJsonObject goodsInfo(Shop& shop, const ShopRequest& request)
{
    const qint64 id = goodsIdOf(request);
    // An empty object from goodsById means no such goods, and the method fails before the detail
    // query below.
    QJsonObject goods = records::goodsById(shop, request.userId, id);
    if (goods.isEmpty())
        return json::failure(QStringLiteral("商品不存在"));
    // One row joins the goods with its shop's user record. The columns are read below by index 0–8
    // in this select order, so the column list and the indices must change together.
    QSqlQuery row = shop.store().run(
        QStringLiteral("SELECT g.description, g.shop_id, g.sale_start, g.presale, g.on_shelf, u.name, u.user_type, "
                       "u.brand_auth, u.fans FROM goods g JOIN users u ON u.id = g.shop_id "
                       "WHERE g.id = ?"),
        {id});
    row.next();
    // addSkus adds the SKU data for `id` into `goods` before the extra fields are inserted.
    records::addSkus(shop, id, goods);
    QStringList tags;
    // Tags are listed in rowid order.
    QSqlQuery tagQuery = shop.store().run(QStringLiteral("SELECT tag FROM goods_tags WHERE goods_id = ? ORDER BY rowid"), {id});
    while (tagQuery.next())
        tags << tagQuery.value(0).toString();
    const qint64 shopId = row.value(1).toLongLong();
    // The shop's rating as its own page shows it.
    const ShopServiceRating rating = shopServiceRating(shop, shopId);
    goods.insert(QStringLiteral("tags"), json::keyedTexts(tags));
    goods.insert(QStringLiteral("description"), row.value(0).toString());
    goods.insert(QStringLiteral("ownerName"), row.value(5).toString());
    goods.insert(QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("share/goods/%1").arg(id));
    // For presale goods, remainSeconds is sale_start − now, floored at 0. With sale_start 1000 and
    // now 400 it is 600; with now 1200 it is 0.
    if (row.value(3).toInt() != 0) {
        goods.insert(QStringLiteral("preSell"), true);
        goods.insert(QStringLiteral("remainSeconds"), qint64(std::max<qint64>(0, row.value(2).toLongLong() - request.now)));
    }
    // ownerInfo mixes the joined user columns with the shop's service rating, likesReceived and
    // the avatar, all for the same shopId.
    goods.insert(QStringLiteral("ownerInfo"),
                 QJsonObject{{QStringLiteral("userId"), shopId},
                             {QStringLiteral("username"), row.value(5).toString()},
                             {QStringLiteral("userType"), row.value(6).toInt()},
                             {QStringLiteral("brandAuth"), row.value(7).toInt() != 0},
                             {QStringLiteral("fansCount"), row.value(8).toInt()},
                             {QStringLiteral("servicePoint"), rating.servicePoint},
                             {QStringLiteral("serviceDelta"), rating.serviceDelta},
                             {QStringLiteral("goodCount"), likesReceived(shop, shopId)},
                             {QStringLiteral("avatar"), shop.avatar(shopId)}});
    return json::ok(goods);
}

QJsonObject goodsExtra(Shop& shop, const ShopRequest& request)
{
    const qint64 id = goodsIdOf(request);
    // The goods row is read directly by id, with no user id bound. An unknown id gives the failure
    // below.
    QSqlQuery row = shop.store().run(
        QStringLiteral("SELECT garment, colour, material, cut, seller_message, category_id FROM goods WHERE id = ?"), {id});
    if (!row.next())
        return json::failure(QStringLiteral("商品不存在"));
    const QString garment = row.value(0).toString(), colour = row.value(1).toString();
    // The size table measures what the garment is measured by (a top its
    // chest and length, trousers their waist, hips and length, shoes the
    // foot) over its category's sizes.
    const Category* category = categoryById(row.value(5).toInt());
    // With no Garment for the key, the size table falls back to a fixed two-row table.
    const Garment* kind = garmentByKey(garment);
    QStringList sizeRows;
    if (kind)
        for (const QStringList& cells : sizeTable(*kind, category ? words(category->sizes) : QStringList()))
            sizeRows << cells.join(u',');
    else
        sizeRows << QStringLiteral("尺码") << QStringLiteral("均码");
    // Two show pictures, numbered 1 and 2, each sent as 600×800.
    const QJsonArray shows{QJsonObject{{QStringLiteral("image"), shop.goodsPicture(garment, colour, id, 1)},
                                       {QStringLiteral("width"), 600},
                                       {QStringLiteral("height"), 800}},
                           QJsonObject{{QStringLiteral("image"), shop.goodsPicture(garment, colour, id, 2)},
                                       {QStringLiteral("width"), 600},
                                       {QStringLiteral("height"), 800}}};
    // The table's picture is as tall as its rows: the reply gives its own
    // size, so that the page draws it whole.
    const QString sizeTable = sizeRows.join(u'|');
    // sizeTableSize is given the same joined text that the card below draws, so the reported size
    // matches the picture.
    const QSize tableSize = sizeTableSize(sizeTable);
    // The teletext blocks are keyed "0" and "1" as strings, in display order: the pictures first,
    // then the size table.
    const QJsonObject teletext{
        {QStringLiteral("0"), QJsonObject{{QStringLiteral("type"), QStringLiteral("商品展示")}, {QStringLiteral("images"), json::keyed(shows)}}},
        {QStringLiteral("1"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("尺码表")},
                     {QStringLiteral("images"),
                      json::keyed({QJsonObject{{QStringLiteral("image"), shop.card(QStringLiteral("sizetable"), sizeTable, QString::number(id))},
                                               {QStringLiteral("width"), tableSize.width()},
                                               {QStringLiteral("height"), tableSize.height()}}})}}}};
    // The attribute rows of its kind: a cut under 版型, a pattern under 图案,
    // a bag's or a necklace's material and size, no fabric for earrings.
    QJsonArray properties;
    if (kind) {
        // Each attribute pair of the kind becomes one row, built from its material, cut and colour
        // columns.
        for (const auto& [name, value] : goodsProperties(*kind, row.value(2).toString(), row.value(3).toString(), colour))
            properties.append(QJsonObject{{QStringLiteral("propertyName"), name}, {QStringLiteral("value"), value}});
    } else {
        // Goods of an unknown kind list only their colour.
        properties.append(QJsonObject{{QStringLiteral("propertyName"), QStringLiteral("颜色")}, {QStringLiteral("value"), colour}});
    }
    // SUM(vote = k) counts the rows where the comparison is true. With no reviews the SUMs are
    // NULL, and toInt() gives 0.
    QSqlQuery counts = shop.store().run(
        QStringLiteral("SELECT COUNT(*), SUM(vote = 1), SUM(vote = 2), SUM(vote = 3) FROM reviews WHERE goods_id = ?"), {id});
    counts.next();
    // `total` counts every review, including those whose vote is not 1, 2 or 3. Such reviews count
    // toward commentCount but not toward `rated`.
    const int total = counts.value(0).toInt(), good = counts.value(1).toInt();
    // The good rate is over the reviews that rated the goods (a plain
    // comment, "goods.comment", rates nothing).
    const int rated = good + counts.value(2).toInt() + counts.value(3).toInt();
    // At most six outfits that contain the goods, newest first. suitRows is given the user id,
    // then the goods id.
    const QJsonArray suits = records::suitRows(
        shop, request.userId,
        QStringLiteral("WHERE s.id IN (SELECT suit_id FROM suit_goods WHERE goods_id = ?) ORDER BY s.id DESC LIMIT 6"),
        {request.userId, id});
    QJsonArray fullSuits;
    // Each outfit row is loaded again in full by records::suit, which costs one more lookup per
    // outfit.
    for (const QJsonValue& s : suits)
        fullSuits.append(records::suit(shop, request.userId, s[QStringLiteral("suitId")].toInteger(), true));
    // goodPercent has one decimal: 7 good of 9 rated gives qRound(777.8) = 778, that is 77.8. With
    // no rated reviews it is 100.
    return json::ok(QJsonObject{
        {QStringLiteral("sellerMessage"), row.value(4).toString()},
        {QStringLiteral("teletext"), teletext},
        {QStringLiteral("properties"), json::keyed(properties)},
        {QStringLiteral("commentList"), json::keyed(records::reviews(shop, id, 5, 0))},
        {QStringLiteral("commentStatistics"),
         QJsonObject{{QStringLiteral("commentCount"), total},
                     {QStringLiteral("goodCount"), good},
                     {QStringLiteral("middleCount"), counts.value(2).toInt()},
                     {QStringLiteral("badCount"), counts.value(3).toInt()},
                     {QStringLiteral("goodPercent"), rated ? qRound(1000.0 * good / rated) / 10.0 : 100.0}}},
        {QStringLiteral("suits"), json::keyed(fullSuits)},
    });
}

QJsonObject goodsComments(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request);
    // goodsExtra shows the first five reviews; this method pages through them with the request's
    // size and offset.
    return json::ok(json::keyed(records::reviews(shop, goodsIdOf(request), page.size, page.offset())));
}

// Outfit lists, paged.
QJsonArray suitPage(Shop& shop, const ShopRequest& request, const QString& where, const QString& order, QVariantList values)
{
    const json::Paging page = records::paging(request);
    // The same binding order as goodsPage: user id, then the `where` values, then size and offset.
    // suitRows also takes the user id as a separate argument.
    QVariantList all{request.userId};
    all += values;
    all << page.size << page.offset();
    return records::suitRows(shop, request.userId, where + QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ? OFFSET ?"), all);
}

QJsonObject suitList(Shop& shop, const ShopRequest& request)
{
    // Whose outfits: "viewUserId", else (0 or left out, as "我发布的搭配"
    // asks) the signed-in user's own; everyone's only when nobody is.
    const qint64 owner = request.number("viewUserId") > 0 ? request.number("viewUserId") : request.userId;
    const json::Paging paging = records::paging(request);
    // With a last id, paging uses the id alone: page number and offset are ignored.
    if (paging.byLastId && paging.lastId > 0) {
        // Paging by the last outfit seen: the ones before it, newest first.
        const QJsonArray suits = records::suitRows(
            shop, request.userId,
            QStringLiteral("WHERE s.id < ? AND (? = 0 OR s.owner_id = ?) ORDER BY s.id DESC LIMIT ?"),
            {request.userId, paging.lastId, owner, owner, paging.size});
        // Pages fetched by last id carry an empty recommendSuitList object.
        return json::ok(QJsonObject{{QStringLiteral("suitList"), json::keyed(suits)}, {QStringLiteral("recommendSuitList"), QJsonObject()}});
    }
    // Newest first, with the id breaking ties between outfits created at the same time.
    const QJsonArray suits = owner != 0
        ? suitPage(shop, request, QStringLiteral("WHERE s.owner_id = ?"), QStringLiteral("s.created DESC, s.id DESC"), {owner})
        : suitPage(shop, request, QString(), QStringLiteral("s.created DESC, s.id DESC"), {});
    return json::ok(QJsonObject{{QStringLiteral("suitList"), json::keyed(suits)},
                                {QStringLiteral("recommendSuitList"), shopRecommendedSuits(shop, request, owner)}});
}

QJsonObject suitHot(Shop& shop, const ShopRequest& request)
{
    // The hottest outfits of everyone, id descending among equal hot values.
    const QJsonArray suits = suitPage(shop, request, QString(), QStringLiteral("s.hot DESC, s.id DESC"), {});
    return json::ok(QJsonObject{{QStringLiteral("hotList"), json::keyed(suits)}});
}

QJsonObject suitChoiceness(Shop& shop, const ShopRequest& request)
{
    // Outfits ordered by collect count, then newest id.
    const QJsonArray suits = suitPage(shop, request, QString(), QStringLiteral("s.collects DESC, s.id DESC"), {});
    return json::ok(QJsonObject{{QStringLiteral("suits"), json::keyed(suits)}});
}

// The outfits of a tag, or of a combination of tags ("阔腿裤 短款上衣"):
// those carrying every one.
QJsonObject suitByTag(Shop& shop, const ShopRequest& request)
{
    // simplified() collapses runs of whitespace, so "a  b" splits into two tags. Only the first
    // five tags are kept.
    QStringList tags = request.text("tag").simplified().split(u' ', Qt::SkipEmptyParts);
    tags = tags.mid(0, 5);
    // With no tag the filter still gets one condition, bound to an empty string.
    if (tags.isEmpty())
        tags << QString();
    // "WHERE 1" lets each tag add its clause with " AND " in the same way. For "阔腿裤 短款上衣" two
    // subqueries are appended and the two tags are bound in that order.
    QString where = QStringLiteral("WHERE 1");
    QVariantList values;
    for (const QString& tag : tags) {
        where += QStringLiteral(" AND s.id IN (SELECT suit_id FROM suit_tags WHERE tag = ?)");
        values << tag;
    }
    const QJsonArray suits = suitPage(shop, request, where, QStringLiteral("s.created DESC, s.id DESC"), values);
    return json::ok(QJsonObject{{QStringLiteral("suits"), json::keyed(suits)}});
}

QJsonObject suitByCategory(Shop& shop, const ShopRequest& request)
{
    const QString style = request.text("category");
    // An empty category lists every outfit. Otherwise an outfit matches by its category column or
    // by a tag of the same text, so the value is bound twice.
    const QJsonArray suits = style.isEmpty()
        ? suitPage(shop, request, QString(), QStringLiteral("s.created DESC, s.id DESC"), {})
        : suitPage(shop, request, QStringLiteral("WHERE s.category = ? OR s.id IN (SELECT suit_id FROM suit_tags WHERE tag = ?)"),
                   QStringLiteral("s.created DESC, s.id DESC"), {style, style});
    // The one keyed list is sent under both "list" and "suits".
    const QJsonObject list = json::keyed(suits);
    return json::ok(QJsonObject{{QStringLiteral("list"), list}, {QStringLiteral("suits"), list}});
}

QJsonObject suitSearch(Shop& shop, const ShopRequest& request)
{
    // The same keyword search as goods, run over outfit content, id and suit_tags.
    const records::Search found =
        records::search(request.text("keyword"), QStringLiteral("s.content"), QStringLiteral("s.id"), QStringLiteral("suit_tags"), QStringLiteral("suit_id"));
    const QJsonArray suits = suitPage(shop, request, found.where, QStringLiteral("s.created DESC, s.id DESC"), found.values);
    return json::ok(QJsonObject{{QStringLiteral("suits"), json::keyed(suits)}});
}

// An outfit list under "list"; the first page of some lists also carries
// the tile of the running outfit activities or the list's share link.
enum class ListExtra { None, ActivityTile, ShareLink };
QJsonObject suitsUnderList(Shop& shop, const ShopRequest& request, ListExtra extra, const QString& order)
{
    // No filter is given: every outfit, in the caller's order.
    QJsonObject data{{QStringLiteral("list"), json::keyed(suitPage(shop, request, QString(), order, {}))}};
    // The activity tile goes only on page 1, and only when some activity is running.
    if (records::paging(request).page == 1 && extra == ListExtra::ActivityTile) {
        if (const QJsonObject tile = activityAdvertisement(shop, request.now); !tile.isEmpty())
            data.insert(QStringLiteral("advertisement"), tile);
    }
    if (extra == ListExtra::ShareLink)
        data.insert(QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("m/age/%1").arg(std::max<qint64>(1, request.number("ageCategory"))));
    return json::ok(data);
}

// Outfits like the asked one: those sharing the most tags with it.
QJsonObject recommendedSuits(Shop& shop, const ShopRequest& request)
{
    const qint64 suitId = request.number("suitId");
    // Outfits are ranked by how many tags they share with the asked outfit, then by hot, then by
    // ascending id. The outfit itself is excluded and at most 12 are listed. Binding order is the
    // user id, then suitId for `!=`, then suitId again for the tag subquery.
    const QJsonArray suits = records::suitRows(
        shop, request.userId,
        QStringLiteral("WHERE s.id != ? ORDER BY (SELECT COUNT(*) FROM suit_tags t WHERE t.suit_id = s.id AND t.tag IN "
                       "(SELECT tag FROM suit_tags WHERE suit_id = ?)) DESC, s.hot DESC, s.id LIMIT 12"),
        {request.userId, suitId, suitId});
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(suits)}});
}

QJsonObject suitInfo(Shop& shop, const ShopRequest& request)
{
    // An empty object means no such outfit.
    QJsonObject suit = records::suit(shop, request.userId, request.number("suitId"), true);
    if (suit.isEmpty())
        return json::failure(QStringLiteral("搭配不存在"));
    // A shop's own outfit: its page offers the shop's chat and the outfit's comments.
    suit.insert(QStringLiteral("isSelfSuit"), suit.value(QStringLiteral("userType")).toInt() == 16);
    return json::ok(suit);
}

QJsonObject suitSkuInfo(Shop& shop, const ShopRequest& request)
{
    const qint64 suitId = request.number("suitId");
    // The outfit's goods come in position order. Goods that goodsById cannot find are skipped.
    QSqlQuery parts = shop.store().run(QStringLiteral("SELECT goods_id FROM suit_goods WHERE suit_id = ? ORDER BY position"), {suitId});
    QJsonArray list;
    while (parts.next()) {
        QJsonObject goods = records::goodsById(shop, request.userId, parts.value(0).toLongLong());
        if (goods.isEmpty())
            continue;
        records::addSkus(shop, parts.value(0).toLongLong(), goods);
        list.append(goods);
    }
    // The method fails when none of the parts resolves, even if the outfit row exists.
    if (list.isEmpty())
        return json::failure(QStringLiteral("搭配不存在"));
    // The set discount is the fixed kSuitSetRate, the same for every outfit.
    return json::ok(QJsonObject{{QStringLiteral("discount"), kSuitSetRate}, {QStringLiteral("list"), json::keyed(list)}});
}

QJsonObject suitComments(Shop& shop, const ShopRequest& request)
{
    // Outfit comments are paged by offset; the comment list is sent as records::suitComments
    // returns it.
    const json::Paging page = records::paging(request);
    return json::ok(QJsonObject{
        {QStringLiteral("commentList"), records::suitComments(shop, request.number("suitId"), page.size, page.offset())}});
}

// The region table as the app's region library keeps it: id → {"0": name,
// "1": parent, "2": type, "3": sort}.
QJsonObject locations(Shop& shop, const ShopRequest&)
{
    // Every region is read in id order into one object keyed by the id as text. The inner keys
    // "0"–"3" follow the select order name, parent, type, sort.
    QSqlQuery query = shop.store().run(QStringLiteral("SELECT id, name, parent, type, sort FROM regions ORDER BY id"));
    QJsonObject table;
    while (query.next())
        table.insert(query.value(0).toString(),
                     QJsonObject{{QStringLiteral("0"), query.value(1).toString()},
                                 {QStringLiteral("1"), query.value(2).toLongLong()},
                                 {QStringLiteral("2"), query.value(3).toInt()},
                                 {QStringLiteral("3"), query.value(4).toInt()}});
    return json::ok(table);
}

// A brand group-buy: the brand's shop's goods, and the next group-buy as
// the forecast.
QJsonObject groupon(Shop& shop, const ShopRequest& request)
{
    // head reads columns 0–6 in the order of `columns`. It builds both the asked group-buy and the
    // forecast, so both have the same shape, with free shipping and goods detail always true.
    auto head = [&](const QSqlQuery& row) {
        return QJsonObject{{QStringLiteral("brandGrouponId"), row.value(0).toLongLong()},
                           {QStringLiteral("brandName"), row.value(1).toString()},
                           {QStringLiteral("title"), row.value(2).toString()},
                           {QStringLiteral("description"), row.value(3).toString()},
                           {QStringLiteral("discountText"), row.value(4).toString()},
                           {QStringLiteral("endTime"), row.value(5).toLongLong()},
                           {QStringLiteral("soldCount"), row.value(6).toInt()},
                           {QStringLiteral("isShippingFree"), true},
                           {QStringLiteral("isShowGoodsDetail"), true},
                           {QStringLiteral("brandImage"), shop.card(QStringLiteral("brand"), row.value(1).toString(), row.value(0).toString())},
                           {QStringLiteral("image"), shop.card(QStringLiteral("banner"), row.value(2).toString(), row.value(0).toString())}};
    };
    // shop_id, column 7, is read only for the asked group-buy; head leaves it out.
    const QString columns = QStringLiteral("SELECT id, brand, title, description, discount, ends, sold, shop_id FROM groupons ");
    QSqlQuery row = shop.store().run(columns + QStringLiteral("WHERE id = ?"), {request.number("brandGrouponId")});
    if (!row.next())
        return json::failure(QStringLiteral("品牌团不存在"));
    QJsonObject data = head(row);
    const qint64 shopId = row.value(7).toLongLong();
    data.insert(QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("share/brandgroupon/%1").arg(row.value(0).toLongLong()));
    // The group-buy's shop is given as user type 16, and isFollowed says whether the requesting
    // user follows it.
    data.insert(QStringLiteral("userInfo"),
                QJsonObject{{QStringLiteral("userId"), shopId},
                            {QStringLiteral("userType"), 16},
                            {QStringLiteral("isFollowed"), followsUser(shop, request.userId, shopId)}});
    // The forecast is the group-buy that ends soonest after this one ends. The strict > keeps the
    // asked one, and any that ends at the same time, out of it.
    QSqlQuery next = shop.store().run(columns + QStringLiteral("WHERE ends > ? ORDER BY ends LIMIT 1"), {row.value(5).toLongLong()});
    if (next.next())
        data.insert(QStringLiteral("forecast"), head(next));
    // All on-shelf goods of the group-buy's shop, hottest first, not paged.
    data.insert(QStringLiteral("goodsList"),
                json::keyed(records::goodsRows(shop, selectGoods() + QStringLiteral("WHERE g.shop_id = ? AND g.on_shelf = 1 ORDER BY g.hot DESC, g.id"),
                                               {request.userId, shopId})));
    return json::ok(data);
}

// The shopping tab's banner: the first banner running now.
QJsonObject advertisement(Shop& shop, const ShopRequest& request)
{
    // A banner is running when starts ≤ now < ends. Among running banners the lowest id wins.
    QSqlQuery row = shop.store().run(
        QStringLiteral("SELECT id, title, link, starts FROM banners WHERE starts <= ? AND ends > ? ORDER BY id LIMIT 1"),
        {request.now, request.now});
    QJsonObject ads;
    // The single banner is keyed by its id as text. With none running, "advertisement" is an empty
    // object.
    if (row.next())
        ads.insert(row.value(0).toString(),
                   QJsonObject{{QStringLiteral("image"), shop.card(QStringLiteral("banner"), row.value(1).toString(), row.value(0).toString())},
                               {QStringLiteral("link"), row.value(2).toString()},
                               {QStringLiteral("createTime"), row.value(3).toLongLong()},
                               {QStringLiteral("closeMode"), 0}});
    return json::ok(QJsonObject{{QStringLiteral("advertisement"), ads}});
}

} // namespace

QJsonObject activityAdvertisement(Shop& shop, qint64 now)
{
    // Of the activities running at `now`, the one that started last is picked, with the higher id
    // breaking a tie.
    QSqlQuery row = shop.store().run(
        QStringLiteral("SELECT id, name FROM activities WHERE starts <= ? AND ends > ? ORDER BY starts DESC, id DESC LIMIT 1"), {now, now});
    // An empty object means nothing is running; suitsUnderList then leaves the tile out.
    if (!row.next())
        return QJsonObject();
    const qint64 id = row.value(0).toLongLong();
    return QJsonObject{{QStringLiteral("advertisementId"), id},
                       {QStringLiteral("image"), shop.card(QStringLiteral("banner"), row.value(1).toString(), QStringLiteral("act%1").arg(id))},
                       {QStringLiteral("link"), QStringLiteral("qova://activitylist")},
                       {QStringLiteral("width"), 640},
                       {QStringLiteral("height"), 200}};
}

// Each method name is mapped to its handler. QHash::insert replaces an earlier handler of the same
// name.
void addCatalogueMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("goods.getList"), goodsList);
    methods.insert(QStringLiteral("goods.getListByTag"), goodsByTag);
    methods.insert(QStringLiteral("goods.search"), goodsSearch);
    methods.insert(QStringLiteral("goods.getListByUserId"), goodsByShop);
    methods.insert(QStringLiteral("goods.getWeeklyHot"), weeklyHot);
    methods.insert(QStringLiteral("goods.getListByCategory"), goodsByCategory);
    methods.insert(QStringLiteral("goods.getDailyGoods"), dailyGoods);
    methods.insert(QStringLiteral("goods.getHalfPriceList"), halfPrice);
    methods.insert(QStringLiteral("goods.getInfo"), goodsInfo);
    methods.insert(QStringLiteral("goods.getExtra"), goodsExtra);
    methods.insert(QStringLiteral("goods.getCommentList"), goodsComments);
    methods.insert(QStringLiteral("suit.getList"), suitList); // also by "lastSuitId"
    methods.insert(QStringLiteral("suit.getHot"), suitHot);
    methods.insert(QStringLiteral("suit.getChoiceness"), suitChoiceness);
    methods.insert(QStringLiteral("suit.getListByTag"), suitByTag);
    methods.insert(QStringLiteral("suit.getListByCategory"), suitByCategory);
    methods.insert(QStringLiteral("suit.search"), suitSearch);
    methods.insert(QStringLiteral("suit.getInfo"), suitInfo);
    methods.insert(QStringLiteral("suit.getRecommendSuits"), recommendedSuits);
    // Age-category outfits are ordered by collects and carry the share link on every page.
    methods.insert(QStringLiteral("suit.getListByAgeCategory"), [](Shop& shop, const ShopRequest& request) {
        return suitsUnderList(shop, request, ListExtra::ShareLink, QStringLiteral("s.collects DESC, s.id DESC"));
    });
    // The favourite-tags list is not filtered by tag here: it is every outfit, hottest first.
    methods.insert(QStringLiteral("suit.getListByFavoriteTags"), [](Shop& shop, const ShopRequest& request) {
        return suitsUnderList(shop, request, ListExtra::None, QStringLiteral("s.hot DESC, s.id DESC"));
    });
    // The newest outfits, with the activity tile on page 1.
    methods.insert(QStringLiteral("tilingSuit.getNewly"), [](Shop& shop, const ShopRequest& request) {
        return suitsUnderList(shop, request, ListExtra::ActivityTile, QStringLiteral("s.created DESC, s.id DESC"));
    });
    // The weekly list is not limited to a week here: every outfit, most collected first.
    methods.insert(QStringLiteral("tilingSuit.getWeekly"), [](Shop& shop, const ShopRequest& request) {
        return suitsUnderList(shop, request, ListExtra::None, QStringLiteral("s.collects DESC, s.id DESC"));
    });
    methods.insert(QStringLiteral("suit.getSkuInfo"), suitSkuInfo);
    methods.insert(QStringLiteral("suit.getCommentList"), suitComments);
    methods.insert(QStringLiteral("location.get"), locations);
    methods.insert(QStringLiteral("goods.getAdvertisement"), advertisement);
    methods.insert(QStringLiteral("brandgroupon.get"), groupon);
}

} // namespace demo
