#pragma once

// The outfit set price: two or more goods of one outfit, bought together from
// the outfit buy page, are charged the outfit's rate of their price. The buy
// page totals with the rate "suit.getSkuInfo" gives; the checkout's preview
// and the payment price the lines with it, so what the page showed is what
// is charged.

#include "shop_cart.h"

#include <QJsonObject>

namespace demo {

// Percent of the price paid for goods bought as an outfit (the outfit bar's
// "9折").
constexpr int kSuitSetRate = 90;
// The page id of the app's outfit buy page, sent as "fromPageId" with every
// request of the checkout opened from it.
constexpr qint64 kSuitBuyPageId = 11;

// The rate for the lines of a new order: kSuitSetRate when the request comes
// from the outfit buy page and the lines hold two or more goods of one
// outfit, else 100.
int suitSetRate(Shop& shop, const ShopRequest& request, const QList<CartLine>& lines);
// A unit price (fen) at a rate, to the fen (a half fen up).
qint64 priceAtRate(qint64 price, int rate);
// Names the set discount in every shop group of a preview priced at `rate`
// below 100, as the checkout's benefit row shows it.
void markSuitSet(QJsonObject& groups, int rate);

} // namespace demo
