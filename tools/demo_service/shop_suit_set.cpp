#include "shop_suit_set.h"

#include <QSet>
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

void markSuitSet(QJsonObject& groups, int rate)
{
    if (rate >= 100)
        return;
    const QString detail = QStringLiteral("%1折").arg(QString::number(rate / 10.0)); // 90: "9折"
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QJsonObject group = it.value().toObject();
        group.insert(QStringLiteral("packageDiscount"),
                     QJsonObject{{QStringLiteral("title"), QStringLiteral("搭配购优惠")}, {QStringLiteral("detail"), detail}});
        it.value() = group;
    }
}

} // namespace demo
