// The cart (adding with the stock checked, the lines by shop, deleting, the
// count in the start-up reply) and the buyer's delivery addresses.

#include "shop_cart.h"
#include "shop_records.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace demo {

namespace {

// One refusal text shared by requestedLines and checkLine, so a bad count gets the same reply
// whether it is caught while the request is read or while a line is checked.
const QString kCountRefusal = QStringLiteral("购买数量须为正整数");

// The pieces a line's "count" asks for: a whole number from 1 up in plain
// digits; 0 for any other text ("abc", "1.5", "1e3", "-1", beyond an int),
// which no line can buy.
int pieceCount(const QString& text)
{
    // The pattern admits no sign, point or exponent, so "-1" or "+2" fail here before toInt could
    // take them; being static, it is built once and reused by every call.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return 0;
    bool ok = false;
    // Only overflow can fail now: "99999999999" matches the digits but passes the int range, so ok
    // is false and the count is 0; "0" and "000" pass and give 0, which callers refuse as well.
    const int count = text.toInt(&ok);
    return ok ? count : 0;
}

} // namespace

// Reads goods[0], goods[1], … from the flat request fields, stopping at the first index with no
// skuId, or after goods[99] at most. With a refusal pointer, any count below 1 empties the whole
// result; without one (as in cartDelete), such lines are kept with count 0.
QList<CartLine> requestedLines(const ShopRequest& request, QString* refusal)
{
    QList<CartLine> lines;
    for (int i = 0; i < 100; ++i) {
        const QString prefix = QStringLiteral("goods[%1]").arg(i);
        const QString sku = request.fields.value(prefix + QStringLiteral("[skuId]"));
        if (sku.isNull())
            break;
        CartLine line;
        // A missing goodsId becomes 0, which checkLine treats as "not given" and does not compare.
        line.goodsId = request.fields.value(prefix + QStringLiteral("[goodsId]")).toLongLong();
        line.skuId = sku.toLongLong();
        // A line that names no count is one piece.
        const QString count = request.fields.value(prefix + QStringLiteral("[count]"));
        line.count = count.isNull() ? 1 : pieceCount(count);
        if (line.count < 1 && refusal) {
            *refusal = kCountRefusal;
            return {};
        }
        lines.append(line);
    }
    return lines;
}

// Total pieces, not distinct lines: two rows of 2 and 3 give 5; an empty cart gives 0 through
// COALESCE rather than NULL.
int cartCount(Shop& shop, qint64 userId)
{
    return shop.store().value(QStringLiteral("SELECT COALESCE(SUM(count), 0) FROM cart WHERE user_id = ?"), {userId}).toInt();
}

// Returns an empty string when the line may be added, otherwise the first refusal in this order:
// unknown SKU or SKU of another goods, goods off the shelf, non-positive count, too little stock.
// alreadyHeld is what the cart holds for this SKU, so with stock 5, 3 held and 3 asked, 5 < 6 and
// the line is refused.
QString checkLine(Shop& shop, const CartLine& line, qint64 alreadyHeld)
{
    QSqlQuery query = shop.store().run(
        QStringLiteral("SELECT s.stock, g.on_shelf, g.id FROM skus s JOIN goods g ON g.id = s.goods_id WHERE s.id = ?"), {line.skuId});
    if (!query.next() || (line.goodsId != 0 && query.value(2).toLongLong() != line.goodsId))
        return QStringLiteral("商品不存在");
    if (query.value(1).toInt() == 0)
        return QStringLiteral("商品已下架");
    if (line.count <= 0)
        return kCountRefusal;
    if (query.value(0).toLongLong() < alreadyHeld + line.count)
        return QStringLiteral("库存不足");
    return QString();
}

// Builds one cart line for the client from the SKU and its goods. An unknown SKU yields an empty
// object.
QJsonObject lineRecord(Shop& shop, qint64 skuId, int count, qint64 lineId, int held)
{
    QSqlQuery query = shop.store().run(
        QStringLiteral("SELECT g.id, g.name, g.garment, s.colour, s.size, g.price, g.original_price, s.stock, g.on_shelf, g.presale "
                       "FROM skus s JOIN goods g ON g.id = s.goods_id WHERE s.id = ?"),
        {skuId});
    if (!query.next())
        return QJsonObject();
    const qint64 goodsId = query.value(0).toLongLong();
    // Goods off the shelf show stock 0 and so read as sold out; otherwise held pieces are added
    // back to the stored stock.
    const int stock = query.value(8).toInt() != 0 ? query.value(7).toInt() + held : 0;
    return QJsonObject{
        {QStringLiteral("id"), lineId},
        {QStringLiteral("goodsId"), QString::number(goodsId)},
        {QStringLiteral("skuId"), skuId},
        {QStringLiteral("name"), query.value(1).toString()},
        {QStringLiteral("image"), shop.goodsPicture(query.value(2).toString(), query.value(3).toString(), goodsId)},
        {QStringLiteral("width"), 600},
        {QStringLiteral("height"), 800},
        {QStringLiteral("color"), query.value(3).toString()},
        {QStringLiteral("size"), query.value(4).toString()},
        {QStringLiteral("price"), json::yuan(records::priceAt(shop, goodsId, shop.now()))},
        {QStringLiteral("originalPrice"), json::yuan(query.value(6).toLongLong())},
        {QStringLiteral("count"), count},
        {QStringLiteral("stock"), stock},
        {QStringLiteral("isSoldOut"), stock == 0},
        {QStringLiteral("futureGoods"), query.value(9).toInt() != 0},
    };
}

// A shop heading is the shop owner's person record without its follower and good counts.
QJsonObject shopGroup(Shop& shop, qint64 shopId)
{
    QJsonObject group = records::person(shop, shopId);
    group.remove(QStringLiteral("fansCount"));
    group.remove(QStringLiteral("goodCount"));
    return group;
}

namespace {

// Replies with the cart's new piece count on success. Requests with a bad count are refused before
// any write, and an empty goods list is refused too.
QJsonObject cartAdd(Shop& shop, const ShopRequest& request)
{
    QString refusal;
    const QList<CartLine> lines = requestedLines(request, &refusal);
    if (!refusal.isEmpty())
        return json::failure(refusal);
    if (lines.isEmpty())
        return json::failure(QStringLiteral("请选择商品"));
    const bool done = shop.store().write([&] {
        for (const CartLine& line : lines) {
            // The held count is read inside the loop, after earlier lines were written, so
            // repeated SKUs in one request add up: two lines of 2 for a SKU with stock 3 pass
            // once, then the second sees 2 held and 3 < 4 is refused.
            const int held = shop.store()
                                 .value(QStringLiteral("SELECT count FROM cart WHERE user_id = ? AND sku_id = ?"), {request.userId, line.skuId})
                                 .toInt();
            // The refusal is kept in the captured string so the reply can name the failing line's
            // reason; returning false ends the write with done false.
            refusal = checkLine(shop, line, held);
            if (!refusal.isEmpty())
                return false;
            // An existing row for the same user and SKU gets the new pieces added to its count
            // instead of a second row.
            shop.store().run(QStringLiteral("INSERT INTO cart (user_id, sku_id, count, added) VALUES (?, ?, ?, ?) "
                                            "ON CONFLICT (user_id, sku_id) DO UPDATE SET count = count + excluded.count"),
                             {request.userId, line.skuId, line.count, request.now});
        }
        return true;
    });
    if (!done)
        return json::failure(refusal.isEmpty() ? QStringLiteral("加入购物车失败") : refusal);
    return json::ok(QJsonObject{{QStringLiteral("count"), cartCount(shop, request.userId)}});
}

QJsonObject cartGet(Shop& shop, const ShopRequest& request)
{
    // Rows are sorted by shop first so that each shop's lines come together and can be grouped in
    // a single pass.
    QSqlQuery query = shop.store().run(
        QStringLiteral("SELECT c.id, c.sku_id, c.count, g.shop_id FROM cart c JOIN skus s ON s.id = c.sku_id "
                       "JOIN goods g ON g.id = s.goods_id WHERE c.user_id = ? ORDER BY g.shop_id, c.id"),
        {request.userId});
    QJsonArray groups;
    QJsonArray lines;
    // -1 means no group is open yet, so the first row and an empty cart both close nothing.
    qint64 currentShop = -1;
    // Closes the open shop's group by wrapping its lines and appending it, then starts a fresh
    // line list for the next shop.
    auto close = [&] {
        if (currentShop < 0)
            return;
        QJsonObject group = shopGroup(shop, currentShop);
        group.insert(QStringLiteral("goodsList"), json::keyed(lines));
        groups.append(group);
        lines = QJsonArray();
    };
    while (query.next()) {
        if (query.value(3).toLongLong() != currentShop) {
            close();
            currentShop = query.value(3).toLongLong();
        }
        lines.append(lineRecord(shop, query.value(1).toLongLong(), query.value(2).toInt(), query.value(0).toLongLong()));
    }
    // Flushes the last shop, whose group no later row would close.
    close();
    return json::ok(QJsonObject{{QStringLiteral("groups"), json::keyed(groups)}});
}

QJsonObject cartDelete(Shop& shop, const ShopRequest& request)
{
    // Without a refusal pointer, lines with any count are kept, since only their SKU is needed to
    // delete.
    const QList<CartLine> lines = requestedLines(request);
    shop.store().write([&] {
        for (const CartLine& line : lines)
            shop.store().run(QStringLiteral("DELETE FROM cart WHERE user_id = ? AND sku_id = ?"), {request.userId, line.skuId});
        return true;
    });
    return json::ok(QJsonObject{{QStringLiteral("count"), cartCount(shop, request.userId)}});
}

QString regionName(Shop& shop, qint64 id)
{
    return shop.store().value(QStringLiteral("SELECT name FROM regions WHERE id = ?"), {id}).toString();
}

} // namespace

// Reads the row in the column order of kAddressColumns, and looks up each region's name by its id.
QJsonObject addressRecord(Shop& shop, const QSqlQuery& row)
{
    return QJsonObject{
        {QStringLiteral("id"), row.value(0).toLongLong()},
        {QStringLiteral("name"), row.value(1).toString()},
        {QStringLiteral("phone"), row.value(2).toString()},
        {QStringLiteral("zipCode"), row.value(3).toString()},
        {QStringLiteral("provinceId"), row.value(4).toLongLong()},
        {QStringLiteral("cityId"), row.value(5).toLongLong()},
        {QStringLiteral("countyId"), row.value(6).toLongLong()},
        {QStringLiteral("province"), regionName(shop, row.value(4).toLongLong())},
        {QStringLiteral("city"), regionName(shop, row.value(5).toLongLong())},
        {QStringLiteral("county"), regionName(shop, row.value(6).toLongLong())},
        {QStringLiteral("address"), row.value(7).toString()},
        {QStringLiteral("isDefault"), row.value(8).toInt() != 0},
    };
}

// Ends with the FROM clause, so each query only adds SELECT before it and its own WHERE after it.
const QString kAddressColumns =
    QStringLiteral("id, name, phone, zip, province_id, city_id, county_id, address, is_default FROM addresses");

QJsonObject addressById(Shop& shop, qint64 userId, qint64 addressId)
{
    // A positive id fetches that live address of the user; otherwise the default address is
    // chosen, or failing one the newest. No match gives an empty object.
    QSqlQuery query = addressId > 0
        ? shop.store().run(QStringLiteral("SELECT ") + kAddressColumns + QStringLiteral(" WHERE user_id = ? AND id = ? AND deleted = 0"),
                           {userId, addressId})
        : shop.store().run(QStringLiteral("SELECT ") + kAddressColumns
                               + QStringLiteral(" WHERE user_id = ? AND deleted = 0 ORDER BY is_default DESC, id DESC LIMIT 1"),
                           {userId});
    return query.next() ? addressRecord(shop, query) : QJsonObject();
}

namespace {

// Lists the user's live addresses in id order.
QJsonObject addressList(Shop& shop, const ShopRequest& request)
{
    QSqlQuery query = shop.store().run(QStringLiteral("SELECT ") + kAddressColumns
                                           + QStringLiteral(" WHERE user_id = ? AND deleted = 0 ORDER BY id"),
                                       {request.userId});
    QJsonArray addresses;
    while (query.next())
        addresses.append(addressRecord(shop, query));
    return json::ok(QJsonObject{{QStringLiteral("addresses"), json::keyed(addresses)}});
}

// Creates an address when id is not positive, otherwise updates the user's live address with that
// id; replies with the saved id.
QJsonObject addressSet(Shop& shop, const ShopRequest& request)
{
    const QString name = request.text("name").trimmed(), phone = request.text("phone").trimmed(),
                  address = request.text("address").trimmed();
    const qint64 province = request.number("provinceId"), city = request.number("cityId"), county = request.number("countyId");
    if (name.isEmpty() || phone.isEmpty() || address.isEmpty())
        return json::failure(QStringLiteral("请填写完整的收货信息"));
    // A telephone number is figures, as the app's number pad types them.
    if (std::any_of(phone.begin(), phone.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return json::failure(QStringLiteral("请填写正确的手机号码"));
    // The county lies in the city, the city in the province.
    const qint64 cityParent = shop.store().value(QStringLiteral("SELECT parent FROM regions WHERE id = ? AND type = 3"), {city}).toLongLong();
    const QVariant countyParent = shop.store().value(QStringLiteral("SELECT parent FROM regions WHERE id = ? AND type = 4"), {county});
    if (cityParent != province || cityParent == 0 || (county != 0 && countyParent.toLongLong() != city))
        return json::failure(QStringLiteral("请选择正确的省市区"));
    const qint64 id = request.number("id");
    qint64 savedId = 0;
    const bool done = shop.store().write([&] {
        const bool first = shop.store()
                               .value(QStringLiteral("SELECT COUNT(*) FROM addresses WHERE user_id = ? AND deleted = 0"), {request.userId})
                               .toInt() == 0;
        // A user's first live address is made the default even if the request does not ask for it.
        const bool isDefault = request.number("isDefault") != 0 || first;
        // All the user's defaults are cleared first so at most one address is default after the
        // write.
        if (isDefault)
            shop.store().run(QStringLiteral("UPDATE addresses SET is_default = 0 WHERE user_id = ?"), {request.userId});
        const QVariantList values{name, phone, request.text("zipCode"), province, city, county, address, isDefault ? 1 : 0};
        if (id > 0) {
            QVariantList update = values;
            update << request.userId << id;
            QSqlQuery changed = shop.store().run(
                QStringLiteral("UPDATE addresses SET name = ?, phone = ?, zip = ?, province_id = ?, city_id = ?, county_id = ?, "
                               "address = ?, is_default = ? WHERE user_id = ? AND id = ? AND deleted = 0"),
                update);
            // No row changed means the id is not this user's live address; every failed write
            // replies "地址不存在".
            if (changed.numRowsAffected() != 1)
                return false;
            savedId = id;
        } else {
            QVariantList insert{request.userId};
            insert += values;
            QSqlQuery made = shop.store().run(
                QStringLiteral("INSERT INTO addresses (user_id, name, phone, zip, province_id, city_id, county_id, address, is_default) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                insert);
            savedId = made.lastInsertId().toLongLong();
        }
        return true;
    });
    if (!done)
        return json::failure(QStringLiteral("地址不存在"));
    return json::ok(QJsonObject{{QStringLiteral("id"), savedId}});
}

// Deletes softly by setting the deleted flag, so rows stay but vanish from every query that
// filters deleted = 0.
QJsonObject addressDelete(Shop& shop, const ShopRequest& request)
{
    const qint64 id = request.number("id");
    bool found = false;
    shop.store().write([&] {
        const bool wasDefault = shop.store()
                                    .value(QStringLiteral("SELECT is_default FROM addresses WHERE user_id = ? AND id = ? AND deleted = 0"),
                                           {request.userId, id})
                                    .toInt() != 0;
        QSqlQuery gone = shop.store().run(QStringLiteral("UPDATE addresses SET deleted = 1, is_default = 0 WHERE user_id = ? AND id = ? AND deleted = 0"),
                                          {request.userId, id});
        found = gone.numRowsAffected() == 1;
        // If the default was removed, the newest remaining live address becomes default; when none
        // remains, the subquery finds no id and nothing changes.
        if (found && wasDefault)
            shop.store().run(QStringLiteral("UPDATE addresses SET is_default = 1 WHERE id = (SELECT MAX(id) FROM addresses "
                                            "WHERE user_id = ? AND deleted = 0)"),
                             {request.userId});
        return found;
    });
    return found ? json::ok() : json::failure(QStringLiteral("地址不存在"));
}

QJsonObject addressSetDefault(Shop& shop, const ShopRequest& request)
{
    const qint64 id = request.number("id");
    const bool done = shop.store().write([&] {
        // Makes sure the id names one of this user's live addresses before touching any flags.
        if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM addresses WHERE user_id = ? AND id = ? AND deleted = 0"),
                               {request.userId, id}).toInt() != 1)
            return false;
        // One statement sets 1 on the chosen address and 0 on all of the user's others, since (id
        // = ?) yields 1 or 0 for each row.
        shop.store().run(QStringLiteral("UPDATE addresses SET is_default = (id = ?) WHERE user_id = ?"), {id, request.userId});
        return true;
    });
    return done ? json::ok() : json::failure(QStringLiteral("地址不存在"));
}

} // namespace

// Registers the cart and address handlers under their method names; QHash::insert replaces any
// handler already stored under the same name.
void addCartMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("cart.add"), cartAdd);
    methods.insert(QStringLiteral("cart.get"), cartGet);
    methods.insert(QStringLiteral("cart.delete"), cartDelete);
    methods.insert(QStringLiteral("address.getList"), addressList);
    methods.insert(QStringLiteral("address.set"), addressSet);
    methods.insert(QStringLiteral("address.delete"), addressDelete);
    methods.insert(QStringLiteral("address.setDefault"), addressSetDefault);
}

} // namespace demo
