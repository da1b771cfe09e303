#pragma once

// The pieces of the cart and the addresses the orders use too.

#include "shop.h"

#include <QJsonObject>
#include <QList>
#include <QSqlQuery>

namespace demo {

struct CartLine {
    qint64 goodsId = 0;
    qint64 skuId = 0;
    int count = 1;
};

// The lines of a request, "goods[0][goodsId]", "goods[0][skuId]", "goods[0][count]", …
// A count that is not a whole number from 1 up refuses them all (none, with
// `refusal` said); without `refusal` such a line is kept with no pieces.
QList<CartLine> requestedLines(const ShopRequest& request, QString* refusal = nullptr);
// The pieces in the user's cart.
int cartCount(Shop& shop, qint64 userId);
// Why the line cannot be bought with `alreadyHeld` pieces of it held
// ("库存不足", "商品已下架", …), or an empty text when it can.
QString checkLine(Shop& shop, const CartLine& line, qint64 alreadyHeld);
// A line as the cart, the checkout and the orders show it; `held`: pieces of
// the SKU already held for the order shown, which are in stock for it.
QJsonObject lineRecord(Shop& shop, qint64 skuId, int count, qint64 lineId, int held = 0);
// The head of a shop's group of lines.
QJsonObject shopGroup(Shop& shop, qint64 shopId);
// The user's address by id, or the default one for id 0; empty when none.
QJsonObject addressById(Shop& shop, qint64 userId, qint64 addressId);

} // namespace demo
