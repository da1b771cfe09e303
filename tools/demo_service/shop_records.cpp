/*
 * Builds the JSON records the shop service returns (goods cards and SKU lists, people, outfits
 * with their comments, goods reviews) from SQL rows read through shop.store(), plus helpers that
 * build search conditions and paging settings. Goods and outfit listings take the same path: a
 * fixed column list is put into a SELECT, goodsRows or suitRows walks the rows, and a summary
 * function reads each column by position, so a column list and its summary's indexes must change
 * together. Both column lists open with one placeholder for the viewing user's likes, so every
 * bound value list starts with that user id. Prices stay in fen and become yuan only through
 * json::yuan.
 */
#include "shop_records.h"

#include <QSqlRecord>

#include <algorithm>

namespace demo::records {

namespace {

// Seconds in a day; day starts come from dayStart and are stepped back in whole days.
constexpr qint64 kDay = 86400;
constexpr qint64 kHalfPriceGroupDays = 7;

} // namespace

// The seven day starts ending with today's. For a today start T the span is T - 6 * 86400 through
// T, which BETWEEN includes at both ends.
DaySpan runningHalfPriceDays(qint64 now)
{
    const qint64 today = dayStart(now);
    return DaySpan{today - (kHalfPriceGroupDays - 1) * kDay, today};
}

// Returns 0 for unknown goods. Otherwise it gives the shelf price, cut to the half-price figure
// when any half_price row for the goods falls in the running seven days.
qint64 priceAt(Shop& shop, qint64 goodsId, qint64 now)
{
    const DaySpan running = runningHalfPriceDays(now);
    QSqlQuery row = shop.store().run(
        QStringLiteral("SELECT g.price, g.original_price, EXISTS (SELECT 1 FROM half_price h WHERE h.goods_id = g.id "
                       "AND h.day BETWEEN ? AND ?) FROM goods g WHERE g.id = ?"),
        {running.first, running.last, goodsId});
    if (!row.next())
        return 0;
    // Half the original price, to the fen (a half fen up); an offer never
    // raises a price that is lower already.
    const qint64 own = row.value(0).toLongLong();
    // For example, an original of 999 fen gives (999 + 1) / 2 = 500, so a shelf price of 450 stays
    // at 450 and one of 800 drops to 500.
    return row.value(2).toInt() != 0 ? std::min(own, (row.value(1).toLongLong() + 1) / 2) : own;
}

QString goodsLink(qint64 goodsId)
{
    return QStringLiteral("qova://goods?goodsId=%1").arg(goodsId);
}

// Built once and shared. Its 16 columns are read by index in goodsSummary: 14 is the stock summed
// over all SKUs (0 with none), and 15 is whether the user bound to the first placeholder liked the
// goods.
const QString& goodsColumns()
{
    static const QString columns = QStringLiteral(
        "g.id, g.name, g.garment, g.colour, g.price, g.original_price, g.collects, g.sold, g.category_id, g.on_shelf, "
        "g.presale, g.shipping_free, g.shop_id, g.sale_start, "
        "(SELECT COALESCE(SUM(stock), 0) FROM skus WHERE goods_id = g.id), "
        "EXISTS (SELECT 1 FROM likes WHERE user_id = ? AND kind = 'goods' AND target = g.id)");
    return columns;
}

QJsonObject goodsSummary(Shop& shop, const QSqlQuery& row)
{
    const qint64 id = row.value(0).toLongLong();
    // Column 9 is on_shelf and 14 the total stock, so goods off the shelf, or with no stock left,
    // count as sold out.
    const bool soldOut = row.value(9).toInt() == 0 || row.value(14).toLongLong() == 0;
    // Each row costs one more query, because the offer price is worked out separately for every
    // goods id.
    const qint64 price = priceAt(shop, id, shop.now());
    QJsonObject goods{
        {QStringLiteral("outerGoodsId"), id},
        {QStringLiteral("name"), row.value(1).toString()},
        {QStringLiteral("image"), shop.goodsPicture(row.value(2).toString(), row.value(3).toString(), id)},
        {QStringLiteral("price"), json::yuan(price)},
        {QStringLiteral("originalPrice"), json::yuan(row.value(5).toLongLong())},
        {QStringLiteral("width"), 600},
        {QStringLiteral("height"), 800},
        {QStringLiteral("collectCount"), row.value(6).toInt()},
        {QStringLiteral("soldCount"), row.value(7).toInt()},
        {QStringLiteral("categoryId"), row.value(8).toInt()},
        {QStringLiteral("goodsType"), 1},
        {QStringLiteral("isSoldOut"), soldOut},
        {QStringLiteral("isShippingFree"), row.value(11).toInt() != 0},
        {QStringLiteral("isCollected"), row.value(15).toInt() != 0},
        {QStringLiteral("buyLink"), goodsLink(id)},
    };
    // Column 10 is the presale flag; the key appears only when it is set.
    if (row.value(10).toInt() != 0)
        goods.insert(QStringLiteral("futureGoods"), true);
    // The icon marks goods selling at half the original or less and still buyable. An original of
    // 1000 gets it at 500 (1000 <= 1000) but not at 501.
    if (!soldOut && price * 2 <= row.value(5).toLongLong())
        goods.insert(QStringLiteral("iconId"), 1);
    return goods;
}

// The SQL must select goodsColumns in its order. Values are bound in order, beginning with the
// viewer's id for the likes placeholder.
QJsonArray goodsRows(Shop& shop, const QString& sql, const QVariantList& values)
{
    QSqlQuery query = shop.store().run(sql, values);
    QJsonArray out;
    while (query.next())
        out.append(goodsSummary(shop, query));
    return out;
}

// Returns an empty object when no goods have that id; userId fills the likes placeholder ahead of
// the goods id.
QJsonObject goodsById(Shop& shop, qint64 userId, qint64 goodsId)
{
    const QJsonArray rows =
        goodsRows(shop, QStringLiteral("SELECT ") + goodsColumns() + QStringLiteral(" FROM goods g WHERE g.id = ?"), {userId, goodsId});
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

// Adds colour and size lists, the SKU list and a fresh isSoldOut to a goods object. Colours and
// sizes are kept distinct in first-seen order, and the rows come in SKU id order.
void addSkus(Shop& shop, qint64 goodsId, QJsonObject& goods)
{
    QSqlQuery query = shop.store().run(
        QStringLiteral("SELECT s.id, s.colour, s.size, s.stock, g.garment, g.original_price, g.on_shelf "
                       "FROM skus s JOIN goods g ON g.id = s.goods_id WHERE s.goods_id = ? ORDER BY s.id"),
        {goodsId});
    // Every SKU is given the goods-level price, offer included, since the prices are not set per
    // SKU.
    const qint64 price = priceAt(shop, goodsId, shop.now());
    QStringList colours, sizes;
    QJsonArray skus;
    // Raw stock summed over all SKUs, counted even when the goods are off the shelf.
    int stock = 0;
    bool onShelf = true;
    while (query.next()) {
        const QString colour = query.value(1).toString(), size = query.value(2).toString();
        if (!colours.contains(colour))
            colours << colour;
        if (!sizes.contains(size))
            sizes << size;
        stock += query.value(3).toInt();
        // on_shelf comes from the joined goods row, so every SKU carries the same value. With no
        // SKUs it stays true while stock stays 0, so the goods end up sold out.
        onShelf = query.value(6).toInt() != 0;
        skus.append(QJsonObject{
            {QStringLiteral("skuId"), query.value(0).toLongLong()},
            {QStringLiteral("color"), colour},
            {QStringLiteral("size"), size},
            {QStringLiteral("stock"), onShelf ? query.value(3).toInt() : 0},
            {QStringLiteral("price"), json::yuan(price)},
            {QStringLiteral("originalPrice"), json::yuan(query.value(5).toLongLong())},
            {QStringLiteral("image"), shop.goodsPicture(query.value(4).toString(), colour, goodsId)},
        });
    }
    goods.insert(QStringLiteral("colors"), json::keyedTexts(colours));
    goods.insert(QStringLiteral("sizes"), json::keyedTexts(sizes));
    goods.insert(QStringLiteral("sku"), json::keyed(skus));
    // Replaces the isSoldOut from goodsSummary with the figure from the SKU rows.
    goods.insert(QStringLiteral("isSoldOut"), !onShelf || stock == 0);
}

QJsonObject person(Shop& shop, qint64 userId)
{
    QSqlQuery query = shop.store().run(
        QStringLiteral("SELECT name, user_type, brand_auth, fans, follows, (SELECT COUNT(*) FROM suits WHERE owner_id = users.id) "
                       "FROM users WHERE id = ?"),
        {userId});
    // An unknown user still gets an id, a name generated from the id and an avatar, so callers
    // never have to deal with a missing person.
    if (!query.next())
        return QJsonObject{{QStringLiteral("userId"), userId}, {QStringLiteral("username"), QStringLiteral("用户%1").arg(userId)},
                           {QStringLiteral("avatar"), shop.avatar(userId)}};
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("username"), query.value(0).toString()},
        {QStringLiteral("userType"), query.value(1).toInt()},
        {QStringLiteral("brandAuth"), query.value(2).toInt() != 0},
        {QStringLiteral("fansCount"), query.value(3).toInt()},
        {QStringLiteral("followCount"), query.value(4).toInt()},
        {QStringLiteral("suitCount"), query.value(5).toInt()},
        // What the person's own page says they received, so that every
        // card showing "收到喜欢" agrees with it.
        {QStringLiteral("goodCount"), likesReceived(shop, userId)},
        {QStringLiteral("avatar"), shop.avatar(userId)},
    };
}

namespace {

// Outfit columns read by index in suitSummary. The first placeholder is the viewer for the liked
// flag. Column 13 is the activity with the latest start, with ties going to the higher id, and is
// NULL when the outfit entered none.
const QString kSuitColumns = QStringLiteral(
    "s.id, s.owner_id, s.content, s.category, s.created, s.collects, s.picture, u.name, u.user_type, u.brand_auth, "
    "(SELECT COUNT(*) FROM suit_comments c WHERE c.suit_id = s.id), "
    "EXISTS (SELECT 1 FROM likes l WHERE l.user_id = ? AND l.kind = 'suit' AND l.target = s.id), "
    "(SELECT COUNT(*) FROM suit_goods sg WHERE sg.suit_id = s.id), "
    "(SELECT x.activity_id FROM activity_suits x JOIN activities a ON a.id = x.activity_id WHERE x.suit_id = s.id "
    "ORDER BY a.starts DESC, a.id DESC LIMIT 1)");

// Turns one kSuitColumns row into an outfit card. created and publishTime carry the same
// timestamp, and width and height come from the picture name through Shop::suitPictureSize.
QJsonObject suitSummary(Shop& shop, const QSqlQuery& row)
{
    const qint64 id = row.value(0).toLongLong();
    QJsonObject out{
        {QStringLiteral("suitId"), id},
        {QStringLiteral("userId"), row.value(1).toLongLong()},
        {QStringLiteral("content"), row.value(2).toString()},
        {QStringLiteral("style"), row.value(3).toString()},
        {QStringLiteral("created"), row.value(4).toLongLong()},
        {QStringLiteral("publishTime"), row.value(4).toLongLong()},
        {QStringLiteral("collectCount"), row.value(5).toInt()},
        {QStringLiteral("image"), shop.suitPicture(row.value(6).toString(), id)},
        {QStringLiteral("width"), Shop::suitPictureSize(row.value(6).toString()).width()},
        {QStringLiteral("height"), Shop::suitPictureSize(row.value(6).toString()).height()},
        {QStringLiteral("username"), row.value(7).toString()},
        {QStringLiteral("userType"), row.value(8).toInt()},
        {QStringLiteral("brandAuth"), row.value(9).toInt() != 0},
        {QStringLiteral("avatar"), shop.avatar(row.value(1).toLongLong())},
        {QStringLiteral("commentCount"), row.value(10).toInt()},
        {QStringLiteral("isCollected"), row.value(11).toInt() != 0},
        {QStringLiteral("goodsCount"), row.value(12).toInt()},
    };
    // The outfit activity it was entered in (the latest of several), named
    // as its text starts ("#name#").
    if (const qint64 activity = row.value(13).toLongLong(); activity > 0) {
        // A NULL activity column reads as 0 and is skipped; a found one costs one more query for
        // its name.
        out.insert(QStringLiteral("activityId"), activity);
        out.insert(QStringLiteral("activityName"),
                   shop.store().value(QStringLiteral("SELECT name FROM activities WHERE id = ?"), {activity}).toString());
    }
    return out;
}

} // namespace

// where is added after the users join, and values must start with the viewer's id, since the
// column list's first placeholder reads it.
QJsonArray suitRows(Shop& shop, qint64 userId, const QString& where, const QVariantList& values)
{
    Q_UNUSED(userId);
    QSqlQuery query = shop.store().run(
        QStringLiteral("SELECT ") + kSuitColumns + QStringLiteral(" FROM suits s JOIN users u ON u.id = s.owner_id ") + where,
        values);
    QJsonArray out;
    while (query.next())
        out.append(suitSummary(shop, query));
    return out;
}

// Returns an empty object for an unknown outfit and only the card when detail is false. Otherwise
// it adds the goods in their outfit position, price totals, tags, the first comment page and a
// share link.
QJsonObject suit(Shop& shop, qint64 userId, qint64 suitId, bool detail)
{
    const QJsonArray rows = suitRows(shop, userId, QStringLiteral("WHERE s.id = ?"), {userId, suitId});
    if (rows.isEmpty())
        return QJsonObject();
    QJsonObject out = rows.first().toObject();
    if (!detail)
        return out;
    QJsonArray goods = goodsRows(shop,
                                 QStringLiteral("SELECT ") + goodsColumns()
                                     + QStringLiteral(" FROM suit_goods sg JOIN goods g ON g.id = sg.goods_id "
                                                      "WHERE sg.suit_id = ? ORDER BY sg.position"),
                                 {userId, suitId});
    // The yuan values are turned back into fen before adding, so the totals are summed as integers
    // and converted to yuan once.
    qint64 price = 0, original = 0;
    for (const QJsonValue& item : goods) {
        price += json::fenOf(item[QStringLiteral("price")].toDouble());
        original += json::fenOf(item[QStringLiteral("originalPrice")].toDouble());
    }
    out.insert(QStringLiteral("goods"), json::keyed(goods));
    out.insert(QStringLiteral("price"), json::yuan(price));
    out.insert(QStringLiteral("originalPrice"), json::yuan(original));
    QStringList tags;
    // Tags come in the order they were stored (rowid order).
    QSqlQuery tagQuery = shop.store().run(QStringLiteral("SELECT tag FROM suit_tags WHERE suit_id = ? ORDER BY rowid"), {suitId});
    while (tagQuery.next())
        tags << tagQuery.value(0).toString();
    out.insert(QStringLiteral("tags"), json::keyedTexts(tags));
    // The newest comments, as the first page of the comment list.
    out.insert(QStringLiteral("commentList"), suitComments(shop, suitId, 10, 0));
    out.insert(QStringLiteral("shareLink"), shop.baseUrl() + QStringLiteral("share/suit/%1").arg(suitId));
    return out;
}

// True only when exactly one outfit row has the id.
bool isSuit(Shop& shop, qint64 suitId)
{
    return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM suits WHERE id = ?"), {suitId}).toInt() == 1;
}

// An id counts as held while it names an outfit or runway look, or while any listed table still
// keeps a row under it; it is false only when every check finds nothing.
bool suitIdHeld(Shop& shop, qint64 suitId)
{
    if (isSuit(shop, suitId) || isRunwayLook(shop, suitId))
        return true;
    // The tables that keep rows under an outfit's id ("FROM … WHERE …").
    static const char* const kRowsUnderSuitIds[] = {
        "suit_comments WHERE suit_id = ?",
        "suit_goods WHERE suit_id = ?",
        "suit_tags WHERE suit_id = ?",
        "likes WHERE kind = 'suit' AND target = ?",
        "activity_suits WHERE suit_id = ?",
        "recommendations WHERE suit_id = ?",
        "chat_messages WHERE suit_id = ?",
    };
    // Each entry is put into the same EXISTS query, with only the outfit id bound. The loop stops
    // at the first table that has a row.
    for (const char* rows : kRowsUnderSuitIds)
        if (shop.store().value(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(QLatin1String(rows)), {suitId}).toBool())
            return true;
    return false;
}

namespace {

// A comment's floor: how many comments on its outfit were written up to it
// (ids grow in the order comments are written).
const QString kSuitCommentFloor =
    QStringLiteral("(SELECT COUNT(*) FROM suit_comments o WHERE o.suit_id = c.suit_id AND o.id <= c.id)");

} // namespace

// Returns up to limit comments, newest id first after skipping offset, in an object keyed by the
// comment id as text. A writer with no users row gets an empty username, because of the LEFT JOIN.
QJsonObject suitComments(Shop& shop, qint64 suitId, int limit, int offset)
{
    QSqlQuery query = shop.store().run(
        QStringLiteral("SELECT c.id, c.user_id, u.name, c.content, c.created, ") + kSuitCommentFloor
            + QStringLiteral(" FROM suit_comments c LEFT JOIN users u ON u.id = c.user_id WHERE c.suit_id = ? "
                             "ORDER BY c.id DESC LIMIT ? OFFSET ?"),
        {suitId, limit, offset});
    QJsonObject comments;
    while (query.next())
        comments.insert(query.value(0).toString(), QJsonObject{{QStringLiteral("commentId"), query.value(0).toLongLong()},
                                                               {QStringLiteral("userId"), query.value(1).toLongLong()},
                                                               {QStringLiteral("username"), query.value(2).toString()},
                                                               {QStringLiteral("avatar"), shop.avatar(query.value(1).toLongLong())},
                                                               {QStringLiteral("content"), query.value(3).toString()},
                                                               {QStringLiteral("created"), query.value(4).toLongLong()},
                                                               {QStringLiteral("floor"), query.value(5).toInt()}});
    return comments;
}

// Returns an empty object when the insert fails. Otherwise it gives the new id, its floor and the
// time stored.
QJsonObject keepSuitComment(Shop& shop, qint64 suitId, qint64 userId, const QString& content, qint64 replyToUserId, qint64 now)
{
    bool ok = false;
    const QSqlQuery made = shop.store().run(
        QStringLiteral("INSERT INTO suit_comments (suit_id, user_id, content, created, reply_to) VALUES (?, ?, ?, ?, ?)"),
        {suitId, userId, content, now, replyToUserId}, &ok);
    if (!ok)
        return QJsonObject();
    const qint64 id = made.lastInsertId().toLongLong();
    // The floor is counted after the insert, so it includes the new comment: with two earlier
    // comments it is 3.
    const int floor = shop.store()
                          .value(QStringLiteral("SELECT ") + kSuitCommentFloor + QStringLiteral(" FROM suit_comments c WHERE c.id = ?"), {id})
                          .toInt();
    return QJsonObject{{QStringLiteral("commentId"), id}, {QStringLiteral("floor"), floor}, {QStringLiteral("created"), now}};
}

// A page of reviews for a goods item, newest first, with the higher id first on equal times.
QJsonArray reviews(Shop& shop, qint64 goodsId, int limit, int offset)
{
    QSqlQuery query = shop.store().run(
        QStringLiteral("SELECT r.id, r.user_id, u.name, r.content, r.created, r.colour, r.size, r.pictures, r.reply, "
                       "r.append_content, r.append_created, r.picture_keys, u.user_type FROM reviews r "
                       "LEFT JOIN users u ON u.id = r.user_id WHERE r.goods_id = ? ORDER BY r.created DESC, r.id DESC "
                       "LIMIT ? OFFSET ?"),
        {goodsId, limit, offset});
    QJsonArray out;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        QStringList pictures;
        // Column 7 is a count of generated pictures named "id-n"; the space-separated keys in
        // column 11 are added after them. A count of 2 with keys "a b" gives four images.
        for (int n = 0; n < query.value(7).toInt(); ++n)
            pictures << shop.card(QStringLiteral("plain"), QStringLiteral("买家秀"), QStringLiteral("%1-%2").arg(id).arg(n));
        for (const QString& key : query.value(11).toString().split(u' ', Qt::SkipEmptyParts))
            pictures << shop.baseUrl() + QStringLiteral("img/") + key;
        QJsonObject review{
            {QStringLiteral("commentId"), id},
            {QStringLiteral("userId"), query.value(1).toLongLong()},
            {QStringLiteral("username"), query.value(2).toString()},
            {QStringLiteral("userType"), query.value(12).toInt()},
            {QStringLiteral("avatar"), shop.avatar(query.value(1).toLongLong())},
            {QStringLiteral("comment"), query.value(3).toString()},
            {QStringLiteral("content"), query.value(3).toString()},
            {QStringLiteral("createTime"), query.value(4).toLongLong()},
            {QStringLiteral("images"), json::keyedTexts(pictures)},
            {QStringLiteral("properties"),
             json::keyed({QJsonObject{{QStringLiteral("propertyName"), QStringLiteral("颜色分类")},
                                      {QStringLiteral("value"), query.value(5).toString()}},
                          QJsonObject{{QStringLiteral("propertyName"), QStringLiteral("尺码")},
                                      {QStringLiteral("value"), query.value(6).toString()}}})},
        };
        // A seller reply and an appended review are added only when their text is not empty. The
        // append time goes only with the appended text.
        if (!query.value(8).toString().isEmpty())
            review.insert(QStringLiteral("businessReply"), query.value(8).toString());
        if (!query.value(9).toString().isEmpty()) {
            review.insert(QStringLiteral("appendComment"), query.value(9).toString());
            review.insert(QStringLiteral("appendCommentTime"), query.value(10).toLongLong());
        }
        out.append(review);
    }
    return out;
}

// Builds a LIKE pattern meant for ESCAPE '\'. The backslash is escaped first so the escapes added
// for % and _ are not doubled. "50%_off" becomes "%50\%\_off%" with anywhere set, and otherwise
// matches only at the start.
QString likePattern(const QString& text, bool anywhere)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return (anywhere ? QStringLiteral("%") : QString()) + escaped + u'%';
}

// Keeps at most the first five words after collapsing whitespace. With no words the condition is
// "WHERE 0", which matches nothing.
Search search(const QString& keywords, const QString& text, const QString& id, const QString& tags, const QString& tagged)
{
    const QStringList words = keywords.simplified().split(u' ', Qt::SkipEmptyParts).mid(0, 5);
    if (words.isEmpty())
        return {QStringLiteral("WHERE 0"), {}};
    Search out{QStringLiteral("WHERE 1"), {}};
    // text, id, tagged and tags are put into the SQL text as they are; only the patterns are
    // bound. Per word, the text column matches or the row's id is among those whose tag matches.
    const QString within = QStringLiteral(" AND (%1 LIKE ? ESCAPE '\\' OR %2 IN (SELECT %3 FROM %4 WHERE tag LIKE ? ESCAPE '\\'))")
                               .arg(text, id, tagged, tags);
    // Words are joined with AND, so every word has to match, and each word adds two bound values.
    // "red coat" gives two clauses and four values.
    for (const QString& word : words) {
        out.where += within;
        const QString pattern = likePattern(word, true);
        out.values << pattern << pattern;
    }
    return out;
}

// Page is at least 1 and at most 100000. Size is taken from pageSize, then limit, then count, then
// defaultSize, and clamped to 1..100. For example, pageSize 0 with limit 500 gives 100.
json::Paging paging(const ShopRequest& request, int defaultSize)
{
    json::Paging out;
    out.page = int(std::max<qint64>(1, request.number("page", 1)));
    qint64 size = request.number("pageSize", 0);
    if (size <= 0)
        size = request.number("limit", 0);
    if (size <= 0)
        size = request.number("count", 0);
    out.size = int(std::clamp<qint64>(size <= 0 ? defaultSize : size, 1, 100));
    // Any field named last…Id that is longer than six characters, such as lastSuitId, switches on
    // paging by id. Plain "lastId" is too short to count, and when several fields match the last
    // one wins.
    for (const Field& field : request.fields.fields)
        if (field.name.startsWith(u"last") && field.name.endsWith(u"Id") && field.name.size() > 6) {
            out.byLastId = true;
            out.lastId = field.value.toLongLong();
        }
    out.page = std::min(out.page, 100000);
    return out;
}

} // namespace demo::records
