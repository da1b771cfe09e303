#pragma once

// The outfit set price: two or more goods of one outfit, bought together from
// the outfit buy page, are charged the outfit's rate of their price. The buy
// page totals with the rate "suit.getSkuInfo" gives; the checkout's preview
// and the payment price the lines with it, so what the page showed is what
// is charged.

#include "shop_cart.h"

#include <QJsonObject>
#include <QList>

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
// An outfit bought whole: its goods that can be bought (on the shelf, some
// SKU in stock), in the outfit's order, what one of each costs and what they
// cost together at the set rate, each priced as the checkout prices its line
// (priceAtRate of the goods' price now). The outfit bars offer this and the
// buy page lists these goods; fewer than two of them have no set price.
struct SuitSet {
    QList<qint64> goods;
    qint64 price = 0;    // fen
    qint64 setPrice = 0; // fen
};
SuitSet suitSet(Shop& shop, qint64 suitId);
// The outfit bar's offer ("packageDiscount") titled `title`: the set's price,
// the price of its goods and the rate ("9折"); empty when fewer than two goods
// of the outfit can be bought, and the bar then shows nothing.
QJsonObject packageDiscount(Shop& shop, qint64 suitId, const QString& title);
// Names the set discount in every shop group of a preview priced at `rate`
// below 100, as the checkout's benefit row shows it.
void markSuitSet(QJsonObject& groups, int rate);

} // namespace demo
