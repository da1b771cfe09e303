#pragma once

// The records the shop's replies are made of, read from the database in the
// shapes the app's record readers take: goods in lists and in detail, SKUs,
// outfits, people, reviews, comments.

#include "shop.h"
#include "shop_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

namespace demo::records {

// Half-price groups: each runs from its day's start (00:00 in China) for a
// week. The first and the last day of the groups running at `now`.
struct DaySpan {
    qint64 first = 0, last = 0;
};
DaySpan runningHalfPriceDays(qint64 now);

// What the goods cost at `now`, in fen: half their original price (at most
// their own) while a half-price group holding them runs, else their own
// price. Every list, detail, cart line and order takes its price from here.
// 0 when unknown.
qint64 priceAt(Shop& shop, qint64 goodsId, qint64 now);

// The link every goods item of the shop carries ("buyLink"): the app's own
// goods page, which the screens that open goods by their link open.
QString goodsLink(qint64 goodsId);

// The columns goodsSummary() reads, for "SELECT <goodsColumns()> FROM goods g".
// The one value to bind first: the asking user (for "isCollected").
const QString& goodsColumns();
// A goods item as lists show it (the query positioned on a row of goodsColumns()).
QJsonObject goodsSummary(Shop& shop, const QSqlQuery& row);
// Goods summaries of a query "SELECT <goodsColumns()> FROM goods g WHERE … ORDER BY … LIMIT ? OFFSET ?".
QJsonArray goodsRows(Shop& shop, const QString& sql, const QVariantList& values);
// One goods item by id, as lists show it; empty when unknown.
QJsonObject goodsById(Shop& shop, qint64 userId, qint64 goodsId);

// Colours, sizes and SKUs of the goods (each SKU with its picture, price and
// stock): "colors", "sizes", "sku", "isSoldOut".
void addSkus(Shop& shop, qint64 goodsId, QJsonObject& goods);

// A person as lists show them (the owner of goods or an outfit, one
// followed or a fan): name, type, avatar, counts (its fans and the likes
// received as its own page gives them).
QJsonObject person(Shop& shop, qint64 userId);

// An outfit as lists show it; with its goods, tags and first comments when
// `detail`. Empty when unknown.
QJsonObject suit(Shop& shop, qint64 userId, qint64 suitId, bool detail);
QJsonArray suitRows(Shop& shop, qint64 userId, const QString& sql, const QVariantList& values);
// Whether the id is an outfit's (one of the generated or published ones).
bool isSuit(Shop& shop, qint64 suitId);
// Whether any record holds the id of the outfits' id space: an outfit, a
// runway look, or rows kept under it (comments, goods, tags, likes, activity
// entries, picks, chat cards). A new outfit is made only under an id none
// holds: under a held one it would take over what is kept there.
bool suitIdHeld(Shop& shop, qint64 suitId);

// The comments on an outfit or a runway look, newest first, keyed by comment
// id as the app reads them, each on its floor (1: the first comment written
// on it). A comment written between two pages pushes the older ones on: the
// next page repeats the last one shown and leaves none out.
QJsonObject suitComments(Shop& shop, qint64 suitId, int limit, int offset);
// Inside the caller's write: the user's comment on an outfit or a look,
// written at `now`; what "suit.comment" answers of it ("commentId", "floor",
// "created"), empty when it could not be kept.
QJsonObject keepSuitComment(Shop& shop, qint64 suitId, qint64 userId, const QString& content, qint64 replyToUserId, qint64 now);

// Reviews of the goods, newest first.
QJsonArray reviews(Shop& shop, qint64 goodsId, int limit, int offset);

// The pattern that finds `text` as typed in "<column> LIKE ? ESCAPE '\'"
// ("%" and "_" stand for themselves): anywhere in the column, or at its start.
QString likePattern(const QString& text, bool anywhere);

// The rule the searches of goods and outfits find by: every word of the
// keywords (split at spaces; at most five) is within the record's text or
// within one of its tags, anywhere in it ("裙" finds what is tagged 连衣裙 or
// named 半身裙), letters of the alphabet in either case (SQLite's LIKE).
// No words find nothing.
struct Search {
    QString where;       // "WHERE …", for "SELECT … FROM <table> <alias> " + where
    QVariantList values; // to bind in order
};
// `text`: the searched column ("g.name"); `id`: the record's id column
// ("g.id"); `tags`/`tagged`: its tag table and the column naming the record
// there ("goods_tags", "goods_id").
Search search(const QString& keywords, const QString& text, const QString& id, const QString& tags, const QString& tagged);

// The page a request asks for ("page" from 1, "pageSize"/"limit"/"count",
// at most 100 a page).
json::Paging paging(const ShopRequest& request, int defaultSize = 20);

} // namespace demo::records
