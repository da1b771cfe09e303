#include "shop_suit_set.h"

#include "shop_json.h"
#include "shop_records.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

namespace demo {

int suitSetRate(Shop& shop, const ShopRequest& request, const QList<CartLine>& lines)
{
    if (request.number("fromPageId") != kSuitBuyPageId)
        return 100;
    QSet<qint64> goods;
    for (const CartLine& line : lines)
        goods.insert(shop.store().value(QStringLiteral("SELECT goods_id FROM skus WHERE id = ?"), {line.skuId}).toLongLong());
    goods.remove(0);
    if (goods.size() < 2)
        return 100;
    QStringList ids;
    for (qint64 id : goods)
        ids << QString::number(id);
    // Ids read from the store: plain numbers.
    const bool oneOutfit = shop.store()
                               .value(QStringLiteral("SELECT COUNT(*) FROM (SELECT suit_id FROM suit_goods WHERE goods_id IN (%1) "
                                                     "GROUP BY suit_id HAVING COUNT(DISTINCT goods_id) = ?)")
                                          .arg(ids.join(u',')),
                                      {int(goods.size())})
                               .toInt()
        > 0;
    return oneOutfit ? kSuitSetRate : 100;
}

qint64 priceAtRate(qint64 price, int rate)
{
    return (price * rate + 50) / 100;
}

namespace {

// "9折" of 90, "8.5折" of 85.
QString rateWords(int rate)
{
    return QStringLiteral("%1折").arg(QString::number(rate / 10.0));
}

} // namespace

SuitSet suitSet(Shop& shop, qint64 suitId)
{
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT sg.goods_id FROM suit_goods sg JOIN goods g ON g.id = sg.goods_id "
                                                     "WHERE sg.suit_id = ? AND g.on_shelf = 1 "
                                                     "AND EXISTS (SELECT 1 FROM skus s WHERE s.goods_id = g.id AND s.stock > 0) "
                                                     "ORDER BY sg.position"),
                                      {suitId});
    SuitSet out;
    while (rows.next()) {
        const qint64 goodsId = rows.value(0).toLongLong();
        if (out.goods.contains(goodsId))
            continue;
        const qint64 price = records::priceAt(shop, goodsId, shop.now());
        out.goods << goodsId;
        out.price += price;
        out.setPrice += priceAtRate(price, kSuitSetRate);
    }
    return out;
}

QJsonObject packageDiscount(Shop& shop, qint64 suitId, const QString& title)
{
    const SuitSet set = suitSet(shop, suitId);
    if (set.goods.size() < 2)
        return QJsonObject();
    return QJsonObject{{QStringLiteral("title"), title},
                       {QStringLiteral("description"), rateWords(kSuitSetRate)},
                       {QStringLiteral("price"), json::yuan(set.setPrice)},
                       {QStringLiteral("originalPrice"), json::yuan(set.price)}};
}

void markSuitSet(QJsonObject& groups, int rate)
{
    if (rate >= 100)
        return;
    const QString detail = rateWords(rate);
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QJsonObject group = it.value().toObject();
        group.insert(QStringLiteral("packageDiscount"),
                     QJsonObject{{QStringLiteral("title"), QStringLiteral("搭配购优惠")}, {QStringLiteral("detail"), detail}});
        it.value() = group;
    }
}

} // namespace demo
