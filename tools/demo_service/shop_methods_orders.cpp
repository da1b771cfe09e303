// Orders: the checkout's preview with its totals, postage, benefits and
// payment kinds; paying (one order, paid again by its id); the pay result;
// the order lists and detail; receipt, reminders, reviews; the goods
// recommended after paying; the demo clock that ships paid orders.

#include "shop_cart.h"
#include "shop_records.h"
#include "shop_suit_set.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>

namespace demo {

namespace {

using namespace OrderStatus;

// Benefits: the platform's and each shop's, taken off once the goods reach
// their threshold; postage unless the shop's goods reach the free-postage
// amount or one of them ships free.
constexpr qint64 kPlatformReach = 30000, kPlatformOff = 2000, kPlatformCouponId = 501;
// Shop coupon 601 is each shop's standing offer of 1000 off once its goods reach 20000, in the
// same integer units as prices. Together with the platform's 501 (2000 off from 30000), these are
// the standing coupons listed before any of the buyer's own.
constexpr qint64 kShopReach = 20000, kShopOff = 1000, kShopCouponId = 601;
// A shop group pays 800 postage unless its goods reach 9900 or any of its lines ships free. For
// example, 9800 of goods pays 800 and 9900 pays none.
constexpr qint64 kFreePostage = 9900, kPostage = 800;
// Shipping steps run from 0 to 3. Step 0 is kept at shipping, runOrderClock adds steps 1 to 3, and
// shippingSteps has four texts to match.
constexpr int kShippingSteps = 3;
// When an order (of the "orders" table, unaliased) took its last shipping
// step: the newest kept step, or its shipping.
const QString kLastStepTime =
    QStringLiteral("COALESCE((SELECT MAX(s.happened) FROM order_steps s WHERE s.order_id = orders.id), orders.shipped)");
// An order left unpaid this long is cancelled and its pieces go back to stock.
constexpr qint64 kUnpaidSeconds = 24 * 3600;

// One SKU of a draft: count pieces at price each, which is what the buyer pays. originalPrice is
// the list price, and name, colour and size are kept as the order stores them.
struct DraftLine {
    qint64 goodsId = 0, skuId = 0;
    int count = 0;
    qint64 price = 0, originalPrice = 0;
    QString name, colour, size;
    bool shipsFree = false;
    int refundStatus = 0;
};

// The coupons a buyer chose. 0 lets the shop take the best one that applies
// (a new checkout has chosen nothing yet: the best of the offers, the
// buyer's own coupons among them; an order placed before coupons were kept:
// the best standing one), 1 is "no coupon", any other id must be a coupon
// offered for the order.
constexpr qint64 kBestCoupon = 0, kNoCoupon = 1;

// platform and each entry of shops hold kBestCoupon, kNoCoupon or a coupon id. A shop missing from
// shops counts as kBestCoupon.
struct CouponChoice {
    qint64 platform = kBestCoupon;
    QHash<qint64, qint64> shops; // by the shop owner's id
    QList<HeldCoupon> held;      // the buyer's own coupons that may be offered
    bool heldMayBeBest = false;  // whether the best one may be one of `held`
};

// All totals are filled by price(). Example: goods of 15000, no free-shipping line and the shop
// coupon not reached give postage 800, benefit 0 and total 15800.
struct DraftGroup {
    qint64 shopId = 0;
    QList<DraftLine> lines;
    qint64 goods = 0, original = 0, postage = 0, benefit = 0;
    qint64 coupon = kNoCoupon; // the shop coupon taken
    int count = 0;
    qint64 total() const { return goods + postage - benefit; }
};

// total() sums the group totals and then takes off the platform benefit. That benefit is capped at
// the goods it was measured on, so the total never falls below the postage.
struct Draft {
    QList<DraftGroup> groups;
    qint64 platformBenefit = 0;
    qint64 platformCoupon = kNoCoupon; // the platform coupon taken
    bool reachesPlatformCoupon = false;
    qint64 platformGoods = 0; // what the platform coupons' spend is measured on
    QList<HeldCoupon> held;   // the buyer's own coupons offered
    qint64 total() const
    {
        qint64 sum = 0;
        for (const DraftGroup& group : groups)
            sum += group.total();
        return sum - platformBenefit;
    }
    qint64 postage() const
    {
        qint64 sum = 0;
        for (const DraftGroup& group : groups)
            sum += group.postage;
        return sum;
    }
    // Platform and shop benefits together, as pay stores them in the order's benefit column.
    qint64 benefits() const
    {
        qint64 sum = platformBenefit;
        for (const DraftGroup& group : groups)
            sum += group.benefit;
        return sum;
    }
    int count() const
    {
        // Counts pieces, not lines.
        int sum = 0;
        for (const DraftGroup& group : groups)
            sum += group.count;
        return sum;
    }
};

// The coupons offered at checkout: the platform's standing two (the second's
// spend no order reaches: offered, never usable) and each shop's standing
// one, then those of the buyer's own coupons that are the platform's or that
// shop's.
QList<HeldCoupon> platformOffers(const QList<HeldCoupon>& held)
{
    // The second platform coupon asks ten times the first's spend (300000) and takes 10000 off.
    QList<HeldCoupon> offers{{kPlatformCouponId, 0, kPlatformReach, kPlatformOff},
                             {kPlatformCouponId + 1, 0, 10 * kPlatformReach, 5 * kPlatformOff}};
    // Only held coupons with shopId 0 belong to the platform.
    for (const HeldCoupon& coupon : held)
        if (coupon.shopId == 0)
            offers.append(coupon);
    return offers;
}

QList<HeldCoupon> shopOffers(const QList<HeldCoupon>& held, qint64 shopId)
{
    QList<HeldCoupon> offers{{kShopCouponId, shopId, kShopReach, kShopOff}};
    // The shopId != 0 test keeps platform coupons out of a shop's list, even when shop 0 is asked
    // for.
    for (const HeldCoupon& coupon : held)
        if (coupon.shopId == shopId && shopId != 0)
            offers.append(coupon);
    return offers;
}

// The coupon taken for a choice among the offers, `goods` being what their
// spend is measured on, with the amount it takes off: for kBestCoupon the
// reached one that takes most off (the first of equals; one's own coupons
// only when `heldMayBeBest`); false when the choice names a coupon that is
// not offered or whose spend is not reached.
bool takeCoupon(qint64 chosen, const QList<HeldCoupon>& offers, qint64 goods, bool heldMayBeBest, qint64* taken, qint64* off)
{
    *taken = kNoCoupon;
    *off = 0;
    // kNoCoupon takes nothing and always succeeds.
    if (chosen == kNoCoupon)
        return true;
    for (const HeldCoupon& offer : offers) {
        // Unreached coupons are never taken. For a best pick, the buyer's own coupons (ids from
        // kFirstHeldCouponId up) are passed over unless heldMayBeBest is set.
        if (goods < offer.reach || (chosen == kBestCoupon && !heldMayBeBest && offer.id >= kFirstHeldCouponId))
            continue;
        // Best keeps only a strictly larger amount, so the first of equal offers wins; a named id
        // is taken only when it is offered and reached. Example: with goods of 35000 and the two
        // platform offers, best takes 501 for 2000, while naming 502 leaves kNoCoupon and fails.
        if (chosen == kBestCoupon ? offer.off > *off : offer.id == chosen) {
            *taken = offer.id;
            *off = std::min(offer.off, goods);
        }
    }
    // Best never fails; when nothing is reached it yields kNoCoupon with 0 off.
    return chosen == kBestCoupon || *taken == chosen;
}

// Prices the lines with the chosen coupons; false with `refusal` when a
// chosen coupon is not one this order can take.
bool price(Draft& draft, const CouponChoice& choice, QString* refusal)
{
    const QString cannotTake = QStringLiteral("所选优惠券不能用于这个订单");
    qint64 goodsTotal = 0;
    for (DraftGroup& group : draft.groups) {
        // Totals are reset first because the same draft may be priced twice: draftOfOrder retries
        // with the order's own coupons.
        group.goods = group.original = group.count = 0;
        bool shipsFree = false;
        for (const DraftLine& line : group.lines) {
            group.goods += line.price * line.count;
            group.original += line.originalPrice * line.count;
            group.count += line.count;
            shipsFree |= line.shipsFree;
        }
        // Postage is decided on the goods before any coupon, so a shop coupon that takes the goods
        // below 9900 does not bring postage back.
        group.postage = shipsFree || group.goods >= kFreePostage ? 0 : kPostage;
        // A shop the choice does not name gets its best offer.
        if (!takeCoupon(choice.shops.value(group.shopId, kBestCoupon), shopOffers(choice.held, group.shopId), group.goods,
                        choice.heldMayBeBest, &group.coupon, &group.benefit)) {
            *refusal = cannotTake;
            return false;
        }
        // The platform spend is measured on the goods after shop benefits, without postage.
        // Example: shops with 25000 and 8000 give 24000 after coupon 601, plus 8000, which is
        // 32000 and reaches the 30000 platform spend.
        goodsTotal += group.goods - group.benefit;
    }
    // Set before the platform pick, so preview marks platform offers available on the same sum
    // that priced them.
    draft.reachesPlatformCoupon = goodsTotal >= kPlatformReach;
    draft.platformGoods = goodsTotal;
    // The held coupons stay on the draft, so groupsJson and preview list the same offers that were
    // priced.
    draft.held = choice.held;
    if (!takeCoupon(choice.platform, platformOffers(choice.held), goodsTotal, choice.heldMayBeBest, &draft.platformCoupon,
                    &draft.platformBenefit)) {
        *refusal = cannotTake;
        return false;
    }
    return true;
}

// The coupons of a request: "platformCouponId" and "shopCoupons[<owner>]".
CouponChoice requestedCoupons(const ShopRequest& request)
{
    CouponChoice choice;
    // A request lets the best coupon be one of the buyer's own.
    choice.heldMayBeBest = true;
    // A platformCouponId of 0 asks for the best coupon and 1 asks for none.
    choice.platform = request.number("platformCouponId");
    // Each field named shopCoupons[<owner id>] sets that shop's choice; for example,
    // shopCoupons[12] = 601 chooses coupon 601 for shop 12. Other fields are ignored.
    static const QRegularExpression shopKey(QStringLiteral("^shopCoupons\\[(\\d+)\\]$"));
    for (const Field& field : request.fields.fields)
        if (const QRegularExpressionMatch match = shopKey.match(field.name); match.hasMatch())
            choice.shops.insert(match.captured(1).toLongLong(), field.value.toLongLong());
    return choice;
}

// The coupons an order was placed with, changed by those of the request
// that chose one.
CouponChoice orderCoupons(Shop& shop, const QString& orderId, const CouponChoice& requested)
{
    // heldMayBeBest stays false here, so an order's kBestCoupon is never resolved to one of the
    // buyer's own coupons.
    CouponChoice choice;
    QSqlQuery row = shop.store().run(QStringLiteral("SELECT platform_coupon, shop_coupons FROM orders WHERE id = ?"), {orderId});
    if (row.next()) {
        choice.platform = row.value(0).toLongLong();
        // shop_coupons holds owner:coupon pairs separated by newlines, as shopCouponsText writes
        // them. An order without a row keeps the platform and every shop at kBestCoupon.
        for (const QString& pair : row.value(1).toString().split(u'\n', Qt::SkipEmptyParts))
            choice.shops.insert(pair.section(u':', 0, 0).toLongLong(), pair.section(u':', 1, 1).toLongLong());
    }
    // The buyer's coupons the order already took stay offered to it.
    choice.held = requested.held;
    // Duplicates are dropped by id, so a coupon that is both offered now and already taken by the
    // order appears once.
    for (const HeldCoupon& coupon : heldCoupons(shop, 0, 0, orderId))
        if (std::none_of(choice.held.cbegin(), choice.held.cend(), [&](const HeldCoupon& h) { return h.id == coupon.id; }))
            choice.held.append(coupon);
    // Only explicit choices override what the order stored. A request that leaves a coupon at best
    // keeps the order's own pick.
    if (requested.platform != kBestCoupon)
        choice.platform = requested.platform;
    for (auto it = requested.shops.begin(); it != requested.shops.end(); ++it)
        if (it.value() != kBestCoupon)
            choice.shops.insert(it.key(), it.value());
    return choice;
}

// The coupons a priced order took, as the order keeps them.
QString shopCouponsText(const Draft& draft)
{
    QStringList pairs;
    // One owner:coupon pair per group, separated by newlines. Shops 7 and 9 taking 601 and no
    // coupon give 7:601 and 9:1.
    for (const DraftGroup& group : draft.groups)
        pairs << QStringLiteral("%1:%2").arg(group.shopId).arg(group.coupon);
    return pairs.join(u'\n');
}

// The lines priced from the catalogue (at `setRate` percent when bought as an
// outfit), by shop; `refusal` says why not. Lines of one SKU are checked
// against its stock together.
Draft draftOf(Shop& shop, const QList<CartLine>& lines, const CouponChoice& coupons, QString* refusal, int setRate = 100)
{
    Draft draft;
    // checkLine gets the pieces of the same SKU from earlier lines, so the second of two lines of
    // one SKU is checked with the first one's pieces already counted.
    QHash<qint64, qint64> counted; // pieces of each SKU in the lines before
    for (const CartLine& line : lines) {
        if (const QString why = checkLine(shop, line, counted.value(line.skuId)); !why.isEmpty()) {
            *refusal = why;
            return {};
        }
        counted[line.skuId] += line.count;
        QSqlQuery row = shop.store().run(
            QStringLiteral("SELECT g.id, g.shop_id, g.name, s.colour, s.size, g.price, g.original_price, g.shipping_free "
                           "FROM skus s JOIN goods g ON g.id = s.goods_id WHERE s.id = ?"),
            {line.skuId});
        row.next();
        // The price is today's (records::priceAt at shop.now()) scaled by setRate, and
        // originalPrice is the goods' list price.
        DraftLine made{row.value(0).toLongLong(), line.skuId, line.count,
                       priceAtRate(records::priceAt(shop, row.value(0).toLongLong(), shop.now()), setRate),
                       row.value(6).toLongLong(), row.value(2).toString(), row.value(3).toString(), row.value(4).toString(),
                       row.value(7).toInt() != 0};
        const qint64 shopId = row.value(1).toLongLong();
        // Groups appear in the order their shop is first met.
        auto group = std::find_if(draft.groups.begin(), draft.groups.end(), [&](const DraftGroup& g) { return g.shopId == shopId; });
        if (group == draft.groups.end()) {
            draft.groups.append(DraftGroup{shopId, {}});
            group = draft.groups.end() - 1;
        }
        // A repeated SKU merges into its first line: the counts add up, and the first line's price
        // and names stay.
        auto same = std::find_if(group->lines.begin(), group->lines.end(), [&](const DraftLine& l) { return l.skuId == line.skuId; });
        if (same != group->lines.end())
            same->count += line.count;
        else
            group->lines.append(made);
    }
    // Reached only when there are no lines at all.
    if (draft.groups.isEmpty()) {
        *refusal = QStringLiteral("请选择商品");
        return {};
    }
    if (!price(draft, coupons, refusal))
        return {};
    return draft;
}

// An order's lines as stored, priced with its coupons changed by `requested`;
// `refusal` says when a requested coupon cannot be taken.
Draft draftOfOrder(Shop& shop, const QString& orderId, const CouponChoice& requested = {}, QString* refusal = nullptr)
{
    Draft draft;
    // Because of the LEFT JOIN, shipsFree reads the goods as they are now, and a goods item that
    // is gone counts as not shipping free.
    QSqlQuery row = shop.store().run(
        QStringLiteral("SELECT l.goods_id, l.sku_id, l.count, l.price, l.original_price, l.name, l.colour, l.size, l.shop_id, "
                       "g.shipping_free, l.refund_status FROM order_lines l LEFT JOIN goods g ON g.id = l.goods_id "
                       "WHERE l.order_id = ? ORDER BY l.position"),
        {orderId});
    while (row.next()) {
        const qint64 shopId = row.value(8).toLongLong();
        // A new group starts whenever the shop changes between consecutive positions. pay writes
        // lines group by group, so each shop forms one group.
        if (draft.groups.isEmpty() || draft.groups.last().shopId != shopId)
            draft.groups.append(DraftGroup{shopId, {}});
        draft.groups.last().lines.append(DraftLine{row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toInt(),
                                                   row.value(3).toLongLong(), row.value(4).toLongLong(), row.value(5).toString(),
                                                   row.value(6).toString(), row.value(7).toString(), row.value(9).toInt() != 0,
                                                   row.value(10).toInt()});
    }
    QString why;
    // When the requested coupons cannot be taken, refusal is filled and the draft is priced again
    // with only the order's stored coupons.
    if (!price(draft, orderCoupons(shop, orderId, requested), &why)) {
        if (refusal)
            *refusal = why;
        // Kept with the order's own coupons.
        price(draft, orderCoupons(shop, orderId, {}), &why);
    }
    return draft;
}

QJsonObject coupon(qint64 id, qint64 reach, qint64 off, bool available, bool selected)
{
    // Amounts go out in yuan. type is 1 for a coupon with a spend threshold and 0 for one without.
    return QJsonObject{{QStringLiteral("couponId"), id},
                       {QStringLiteral("isSelected"), selected},
                       {QStringLiteral("isAvailable"), available},
                       {QStringLiteral("type"), reach > 0 ? 1 : 0},
                       {QStringLiteral("price"), json::yuan(off)},
                       {QStringLiteral("reachPrice"), json::yuan(reach)},
                       {QStringLiteral("favorablePrice"), json::yuan(off)}};
}

// The groups of an order; `held`: its pieces are held for it, so they count
// as in stock for it.
QJsonObject groupsJson(Shop& shop, const Draft& draft, bool withBenefits, bool held, const QStringList& messages = {})
{
    // pay has already taken an unpaid order's pieces off stock, so its own pieces per SKU are
    // passed to lineRecord to count as available.
    QHash<qint64, int> heldPieces;
    if (held)
        for (const DraftGroup& group : draft.groups)
            for (const DraftLine& line : group.lines)
                heldPieces[line.skuId] += line.count;
    QJsonArray groups;
    // Line indices run on from 1 across all groups, not per group.
    int index = 0;
    for (const DraftGroup& group : draft.groups) {
        QJsonObject out = shopGroup(shop, group.shopId);
        QJsonArray lines;
        for (const DraftLine& line : group.lines) {
            QJsonObject record = lineRecord(shop, line.skuId, line.count, ++index, heldPieces.value(line.skuId));
            // The order keeps the price and name it was made with.
            record.insert(QStringLiteral("price"), json::yuan(line.price));
            record.insert(QStringLiteral("originalPrice"), json::yuan(line.originalPrice));
            record.insert(QStringLiteral("name"), line.name);
            record.insert(QStringLiteral("goodsId"), QString::number(line.goodsId));
            if (line.refundStatus != 0)
                record.insert(QStringLiteral("refundStatus"), line.refundStatus);
            lines.append(record);
        }
        out.insert(QStringLiteral("goodsList"), json::keyed(lines));
        out.insert(QStringLiteral("totalPrice"), json::yuan(group.total()));
        out.insert(QStringLiteral("originalPrice"), json::yuan(group.original));
        out.insert(QStringLiteral("shippingPrice"), json::yuan(group.postage));
        // The carrier name follows the postage: one name when postage is free, another when 800 is
        // charged.
        out.insert(QStringLiteral("shippingName"), group.postage == 0 ? QStringLiteral("顺丰快递") : QStringLiteral("圆通快递"));
        out.insert(QStringLiteral("count"), group.count);
        // Coupon offers are listed only at checkout; an order's own view shows none.
        if (withBenefits) {
            QJsonArray offered;
            for (const HeldCoupon& offer : shopOffers(draft.held, group.shopId))
                offered.append(coupon(offer.id, offer.reach, offer.off, group.goods >= offer.reach, group.coupon == offer.id));
            out.insert(QStringLiteral("discount"), json::keyed(offered));
        }
        // Each message is a shop id, a tab and the text, as pay stores it. A group gets the text
        // whose id matches its shop, and the last one wins when several match.
        for (const QString& message : messages)
            if (message.section(u'\t', 0, 0).toLongLong() == group.shopId)
                out.insert(QStringLiteral("message"), message.section(u'\t', 1));
        groups.append(out);
    }
    return json::keyed(groups);
}

QJsonObject paymentKinds(Shop& shop, int chosen)
{
    struct Kind {
        int type;
        const char16_t* name;
    };
    const Kind kinds[] = {{8, u"支付宝"}, {4, u"微信支付"}, {2, u"银联"}, {1, u"网页支付"}, {64, u"找人代付"}};
    QJsonArray out;
    for (const Kind& kind : kinds) {
        QJsonObject item{{QStringLiteral("paymentType"), kind.type},
                         {QStringLiteral("image"), shop.card(QStringLiteral("pay"), QString::fromUtf16(kind.name), QString::number(kind.type))}};
        // The chosen type is marked default, or type 8 when none is chosen. A chosen type not in
        // the list leaves no kind marked.
        if (kind.type == (chosen ? chosen : 8))
            item.insert(QStringLiteral("isDefault"), true);
        out.append(item);
    }
    return json::keyed(out);
}

QString statusDescription(int status)
{
    switch (status) {
    case Unpaid: return QStringLiteral("等待买家付款");
    case Paid: return QStringLiteral("已付款，等待卖家发货");
    case Shipped: return QStringLiteral("已发货，等待买家收货");
    case Received: return QStringLiteral("已收货，等待评价");
    case Reviewed: return QStringLiteral("已评价");
    case Refunded: return QStringLiteral("已退款");
    case Cancelled: return QStringLiteral("订单已取消");
    // Unknown statuses give an empty text.
    default: return QString();
    }
}

// A moment as the order's texts show it: in the zone of the machine the shop
// runs on, which is the app's (the app shows the seconds of the same order in
// the device's zone). Days stay China days (order numbers, day lists).
QString timeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The shipping steps an order has passed, newest first, each dated when it
// happened (as kept when the order clock moved it on). Once the parcel was
// received (`received`, 0 before) the last step says it was signed for, at
// that time: the clock moves a received order's parcel no further.
QJsonObject shippingSteps(Shop& shop, const QString& orderId, const QString& city, qint64 received)
{
    const QStringList texts{QStringLiteral("【杭州市】顺丰速运 已收取快件"), QStringLiteral("【杭州市】快件已发往 %1集散中心").arg(city),
                            QStringLiteral("【%1】快件已到达 %1集散中心").arg(city), QStringLiteral("【%1】派件员 王师傅 正在为您派件").arg(city)};
    // Only steps 0 to 3 are read, so each one indexes texts, and rows come newest first.
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT step, happened FROM order_steps WHERE order_id = ? AND step >= 0 AND step < ? ORDER BY step DESC"),
        {orderId, int(texts.size())});
    QJsonArray out;
    // The signed-for entry goes on top, dated at receipt.
    if (received > 0)
        out.append(QJsonObject{{QStringLiteral("createTime"), received},
                               {QStringLiteral("description"), QStringLiteral("【%1】已签收，感谢使用顺丰速运").arg(city)}});
    while (rows.next())
        out.append(QJsonObject{{QStringLiteral("createTime"), rows.value(1).toLongLong()},
                               {QStringLiteral("description"), texts[rows.value(0).toInt()]}});
    return json::keyed(out);
}

QJsonObject orderJson(Shop& shop, const QString& orderId, bool detail)
{
    QSqlQuery row = shop.store().run(
        QStringLiteral("SELECT status, price, payment_type, address, created, paid, shipped, received, shipping_id, reminded, "
                       "commented, appended, messages, shipping_steps FROM orders WHERE id = ?"),
        {orderId});
    // An unknown id gives an empty object.
    if (!row.next())
        return QJsonObject();
    const int status = row.value(0).toInt();
    const Draft draft = draftOfOrder(shop, orderId);
    const QJsonObject address = QJsonDocument::fromJson(row.value(3).toString().toUtf8()).object();
    // isAppendComment is true once the order is reviewed and before any follow-up.
    // canRemindShipping holds only while the order is Paid and not yet reminded. The groups count
    // held pieces only while the order is Unpaid.
    QJsonObject out{
        {QStringLiteral("orderId"), orderId},
        {QStringLiteral("status"), status},
        {QStringLiteral("statusDescription"), statusDescription(status)},
        {QStringLiteral("price"), json::yuan(row.value(1).toLongLong())},
        {QStringLiteral("paymentType"), row.value(2).toInt()},
        {QStringLiteral("canComment"), status == Received},
        {QStringLiteral("isComment"), row.value(10).toInt() != 0},
        {QStringLiteral("isAppendComment"), row.value(10).toInt() != 0 && row.value(11).toInt() == 0},
        {QStringLiteral("isAgent"), false},
        {QStringLiteral("canRemindShipping"), status == Paid && row.value(9).toInt() == 0},
        {QStringLiteral("groups"),
         groupsJson(shop, draft, false, status == Unpaid, row.value(12).toString().split(u'\n', Qt::SkipEmptyParts))},
        {QStringLiteral("created"), row.value(4).toLongLong()},
    };
    // The list view stops here; the detail view adds the rest.
    if (!detail)
        return out;
    out.insert(QStringLiteral("shippingInfo"), address);
    // The change log has one line per moment the order reached, and a moment counts only when its
    // time is above 0.
    QStringList log{timeText(row.value(4).toLongLong()) + QStringLiteral(" 订单已提交")};
    if (row.value(5).toLongLong() > 0)
        log << timeText(row.value(5).toLongLong()) + QStringLiteral(" 买家已付款");
    if (row.value(6).toLongLong() > 0)
        log << timeText(row.value(6).toLongLong()) + QStringLiteral(" 卖家已发货");
    if (row.value(7).toLongLong() > 0)
        log << timeText(row.value(7).toLongLong()) + QStringLiteral(" 买家已确认收货");
    out.insert(QStringLiteral("changeLog"), json::keyedTexts(log));
    // Shipping data appears only once the order is shipped. The received time, 0 before receipt,
    // tells shippingSteps whether to add the signed-for line.
    if (row.value(6).toLongLong() > 0) {
        out.insert(QStringLiteral("shippingId"), row.value(8).toString());
        out.insert(QStringLiteral("shippingStatus"),
                   shippingSteps(shop, orderId, address[QStringLiteral("city")].toString(), row.value(7).toLongLong()));
        out.insert(QStringLiteral("shippingProvider"),
                   QJsonObject{{QStringLiteral("name"), QStringLiteral("顺丰速运")},
                               {QStringLiteral("link"), shop.baseUrl() + QStringLiteral("web/shipping")}});
    }
    // Chat goes to the first group's shop, or to user 0 for an order without lines.
    const qint64 firstShop = draft.groups.isEmpty() ? 0 : draft.groups.first().shopId;
    out.insert(QStringLiteral("chatLink"), QStringLiteral("qova://chat?userId=%1").arg(firstShop));
    addServiceLine(out);
    const QString token = shop.store().value(QStringLiteral("SELECT refund_token FROM orders WHERE id = ?"), {orderId}).toString();
    // The status is tested as bits against Paid, Shipped and Received, and an order with no refund
    // token gets no link. The order id is percent-encoded for the query.
    if ((status & (Paid | Shipped | Received)) != 0 && !token.isEmpty())
        out.insert(QStringLiteral("requestLink"), shop.baseUrl()
                                                      + QStringLiteral("web/refund?orderId=%1&token=%2")
                                                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(orderId)), token));
    return out;
}

QJsonObject addressFromFields(const ShopRequest& request)
{
    // Reads address[name], address[phone] and the other fields. Region ids that are missing or not
    // numbers become 0.
    auto field = [&](const char* name) { return request.fields.value(QStringLiteral("address[%1]").arg(QLatin1String(name))); };
    return QJsonObject{{QStringLiteral("name"), field("name")},
                       {QStringLiteral("phone"), field("phone")},
                       {QStringLiteral("address"), field("address")},
                       {QStringLiteral("zipCode"), field("zipCode")},
                       {QStringLiteral("provinceId"), field("provinceId").toLongLong()},
                       {QStringLiteral("cityId"), field("cityId").toLongLong()},
                       {QStringLiteral("countyId"), field("countyId").toLongLong()}};
}

// The order of the user, or an empty text.
bool ownsOrder(Shop& shop, qint64 userId, const QString& orderId)
{
    // True only when exactly one order has this id and belongs to this user.
    return shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders WHERE id = ? AND user_id = ?"), {orderId, userId}).toInt() == 1;
}

// A checkout request priced: the order it names (its lines at the prices
// they were placed at) or the lines it sends (at today's price, at the
// outfit set rate when asked from the outfit buy page), with the coupons
// the request chose among those the buyer is offered. "order.preview" and
// "order.pay" price through here alone, so that the payment is for what
// the preview showed.
struct PricedRequest {
    Draft draft;
    int setRate = 100;
    QString refusal; // why the request cannot be priced
};

PricedRequest priceRequest(Shop& shop, const ShopRequest& request)
{
    // Fills refusal instead of the draft when the order is not the user's, when a line is refused,
    // or when a chosen coupon cannot be taken.
    PricedRequest out;
    const QString orderId = request.text("orderId");
    CouponChoice coupons = requestedCoupons(request);
    // The buyer's held coupons are looked up for this user, time and order before pricing, so
    // preview and pay offer the same ones.
    coupons.held = heldCoupons(shop, request.userId, request.now, orderId);
    // With an orderId, any lines in the request are ignored, and another user's order is refused
    // as missing.
    if (!orderId.isEmpty()) {
        if (!ownsOrder(shop, request.userId, orderId))
            out.refusal = QStringLiteral("订单不存在");
        else
            out.draft = draftOfOrder(shop, orderId, coupons, &out.refusal);
        return out;
    }
    // A refusal while reading the lines stops before any pricing.
    const QList<CartLine> lines = requestedLines(request, &out.refusal);
    if (!out.refusal.isEmpty())
        return out;
    out.setRate = suitSetRate(shop, request, lines);
    out.draft = draftOf(shop, lines, coupons, &out.refusal, out.setRate);
    return out;
}

QJsonObject preview(Shop& shop, const ShopRequest& request)
{
    const QString orderId = request.text("orderId");
    const PricedRequest priced = priceRequest(shop, request);
    if (!priced.refusal.isEmpty())
        return json::failure(priced.refusal);
    const Draft& draft = priced.draft;
    QJsonObject address = addressById(shop, request.userId, request.number("addressId"));
    bool held = false;
    if (!orderId.isEmpty()) {
        // Held stock is counted only for an order that is still Unpaid.
        held = shop.store().value(QStringLiteral("SELECT status FROM orders WHERE id = ?"), {orderId}).toInt() == Unpaid;
        // Without an addressId, the order's stored address is used as long as it has a name.
        if (request.number("addressId") == 0) {
            const QJsonObject kept = QJsonDocument::fromJson(
                shop.store().value(QStringLiteral("SELECT address FROM orders WHERE id = ?"), {orderId}).toString().toUtf8()).object();
            if (!kept[QStringLiteral("name")].toString().isEmpty())
                address = kept;
        }
    }
    QJsonObject groups = groupsJson(shop, draft, true, held);
    markSuitSet(groups, priced.setRate);
    // Platform offers are marked available against platformGoods, the goods after shop benefits.
    QJsonArray platformCoupons;
    for (const HeldCoupon& offer : platformOffers(draft.held))
        platformCoupons.append(
            coupon(offer.id, offer.reach, offer.off, draft.platformGoods >= offer.reach, draft.platformCoupon == offer.id));
    // Status is 0 with an empty description, even for an existing orderId, because a preview
    // describes no stored state.
    QJsonObject data{
        {QStringLiteral("orderId"), orderId},
        {QStringLiteral("status"), 0},
        {QStringLiteral("price"), json::yuan(draft.total())},
        {QStringLiteral("statusDescription"), QString()},
        {QStringLiteral("platformDiscountList"), json::keyed(platformCoupons)},
        {QStringLiteral("paymentTypes"), paymentKinds(shop, int(request.number("paymentType")))},
        {QStringLiteral("groups"), groups},
    };
    if (!address.isEmpty())
        data.insert(QStringLiteral("shippingInfo"), address);
    return json::ok(data);
}

QString newOrderId(Shop& shop, qint64 now)
{
    // The day's number after its last one, read from the ids' own index.
    const QString day = QDateTime::fromSecsSinceEpoch(now, QTimeZone(8 * 3600)).toString(QStringLiteral("yyyyMMdd"));
    // Reads the largest id of the day in UTC+8 between D000000 and D999999, where D is yyyyMMdd.
    // Last id D000041 gives D000042; with no order that day, the empty text reads as 0 and the
    // first id is D000001.
    const QString last = shop.store()
                             .value(QStringLiteral("SELECT MAX(id) FROM orders WHERE id >= ? AND id <= ?"),
                                    {day + QStringLiteral("000000"), day + QStringLiteral("999999")})
                             .toString();
    return day + QStringLiteral("%1").arg(QStringView(last).mid(day.size()).toInt() + 1, 6, 10, QLatin1Char('0'));
}

QString titleOf(const Draft& draft)
{
    if (draft.groups.isEmpty() || draft.groups.first().lines.isEmpty())
        return QString();
    const QString first = draft.groups.first().lines.first().name;
    // count() counts pieces, so one line of 2 pieces gives the name followed by 等2件, and a single
    // piece gives the name alone.
    return draft.count() > 1 ? QStringLiteral("%1等%2件").arg(first).arg(draft.count()) : first;
}

QJsonObject pay(Shop& shop, const ShopRequest& request)
{
    QString orderId = request.text("orderId");
    const int paymentType = int(request.number("paymentType"));
    QString refusal;
    QJsonObject data;
    // Everything from the status check to the payment record runs in one store.write. When it
    // returns false, the reply is a failure with refusal, or the generic message when refusal is
    // empty.
    const bool done = shop.store().write([&] {
        if (!orderId.isEmpty()) {
            // Paying an order again: the same order, a new payment.
            const QVariant status = shop.store().value(QStringLiteral("SELECT status FROM orders WHERE id = ? AND user_id = ?"),
                                                       {orderId, request.userId});
            // An order that is not found or not owned passes here and is refused by priceRequest
            // as missing. A cancelled or already-paid order is refused before pricing.
            if (status.isValid() && status.toInt() != Unpaid) {
                refusal = status.toInt() == Cancelled ? QStringLiteral("订单已取消") : QStringLiteral("订单已支付");
                return false;
            }
        }
        const PricedRequest priced = priceRequest(shop, request);
        refusal = priced.refusal;
        if (!refusal.isEmpty())
            return false;
        const Draft& draft = priced.draft;
        // Paying again reprices with the coupons chosen now but keeps the order's lines and
        // address; only the price, benefit, coupons and payment type change.
        if (!orderId.isEmpty()) {
            // The coupons chosen since the order was placed price it from now on.
            shop.store().run(QStringLiteral("UPDATE orders SET payment_type = ?, price = ?, benefit = ?, platform_coupon = ?, "
                                            "shop_coupons = ? WHERE id = ?"),
                             {paymentType, draft.total(), draft.benefits(), draft.platformCoupon, shopCouponsText(draft), orderId});
        } else {
            const QJsonObject address = addressFromFields(request);
            // A new order needs a name and a street address. The province, city and county names
            // are then looked up from their ids for display.
            if (address[QStringLiteral("name")].toString().isEmpty() || address[QStringLiteral("address")].toString().isEmpty()) {
                refusal = QStringLiteral("请填写收货地址");
                return false;
            }
            QJsonObject shown = address;
            for (const char* level : {"province", "city", "county"})
                shown.insert(QLatin1String(level),
                             shop.store()
                                 .value(QStringLiteral("SELECT name FROM regions WHERE id = ?"),
                                        {address[QLatin1String(level) + QStringLiteral("Id")].toInteger()})
                                 .toString());
            QStringList messages;
            // Takes up to 50 messages, stopping at the first index without businessUserId.
            // Newlines become spaces so the newline-joined list splits back cleanly, and each text
            // is cut to 200 characters.
            for (int i = 0; i < 50; ++i) {
                const QString shopId = request.fields.value(QStringLiteral("messages[%1][businessUserId]").arg(i));
                if (shopId.isNull())
                    break;
                messages << shopId + u'\t'
                        + request.fields.value(QStringLiteral("messages[%1][message]").arg(i)).replace(u'\n', u' ').left(200);
            }
            // The id is made inside the write, right after reading the day's last id.
            orderId = newOrderId(shop, request.now);
            // 16 random bytes, written as 32 hex characters, form the token that the refund link
            // must carry.
            QByteArray token(16, Qt::Uninitialized);
            for (char& byte : token)
                byte = char(QRandomGenerator::system()->bounded(256));
            shop.store().run(QStringLiteral("INSERT INTO orders (id, user_id, status, price, postage, benefit, payment_type, address, "
                                            "created, messages, refund_token, platform_coupon, shop_coupons) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {orderId, request.userId, int(Unpaid), draft.total(), draft.postage(), draft.benefits(), paymentType,
                              QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact)), request.now,
                              messages.join(u'\n'), QString::fromLatin1(token.toHex()), draft.platformCoupon, shopCouponsText(draft)});
            int position = 0;
            // Lines get positions 0, 1 and so on, group after group, which is the order
            // draftOfOrder reads them back in.
            for (const DraftGroup& group : draft.groups)
                for (const DraftLine& line : group.lines) {
                    shop.store().run(QStringLiteral("INSERT INTO order_lines (order_id, position, shop_id, goods_id, sku_id, name, colour, "
                                                    "size, price, original_price, count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                     {orderId, position++, group.shopId, line.goodsId, line.skuId, line.name, line.colour, line.size,
                                      line.price, line.originalPrice, line.count});
                    // The pieces are held for the order and leave the cart.
                    shop.store().run(QStringLiteral("UPDATE skus SET stock = stock - ? WHERE id = ?"), {line.count, line.skuId});
                    shop.store().run(QStringLiteral("DELETE FROM cart WHERE user_id = ? AND sku_id = ?"), {request.userId, line.skuId});
                }
        }
        // The buyer's own coupons the order takes are used by it; those it
        // took before and no longer takes go back to the buyer.
        QList<qint64> taken{draft.platformCoupon};
        // The platform coupon and every group's coupon go to useHeldCoupons, including kNoCoupon
        // for those that took none.
        for (const DraftGroup& group : draft.groups)
            taken << group.coupon;
        useHeldCoupons(shop, orderId, taken);
        const qint64 amount = draft.total();
        // Each attempt adds a payment row for the amount priced now. markOrderPaid later requires
        // the settled amount to equal the order's price.
        shop.store().run(QStringLiteral("INSERT INTO order_payments (order_id, payment_type, amount, created) VALUES (?, ?, ?, ?)"),
                         {orderId, paymentType, amount, request.now});
        data = QJsonObject{{QStringLiteral("orderId"), orderId},
                           {QStringLiteral("price"), json::yuan(amount)},
                           {QStringLiteral("title"), titleOf(draft)}};
        if (PaymentProvider* provider = shop.paymentProvider()) {
            bool alreadyPaid = false;
            const QJsonObject issued = provider->issue(orderId, amount, titleOf(draft), QString::number(paymentType), &alreadyPaid);
            // A provider reporting that the order is already paid refuses the whole write.
            if (alreadyPaid) {
                refusal = QStringLiteral("订单已支付");
                return false;
            }
            // The provider's fields join orderId, price and title, replacing any field with the
            // same key.
            for (auto it = issued.begin(); it != issued.end(); ++it)
                data.insert(it.key(), it.value());
        } else {
            // No payment provider: the recorded payment data, naming this order.
            const QJsonObject recorded = shop.recordedReply(QStringLiteral("order.pay"), request.fields)[QStringLiteral("data")].toObject();
            // Each recorded field not already in data is copied, with every occurrence of the
            // recorded order id in its JSON text replaced by the new id. Wrapping the value under
            // v lets plain strings and numbers pass through a JSON document too.
            const QString recordedId = recorded[QStringLiteral("orderId")].toString();
            for (auto it = recorded.begin(); it != recorded.end(); ++it) {
                if (data.contains(it.key()))
                    continue;
                QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("v"), it.value()}}).toJson(QJsonDocument::Compact);
                if (!recordedId.isEmpty())
                    text.replace(recordedId.toUtf8(), orderId.toUtf8());
                data.insert(it.key(), QJsonDocument::fromJson(text).object().value(QStringLiteral("v")));
            }
        }
        return true;
    });
    if (!done)
        return json::failure(refusal.isEmpty() ? QStringLiteral("下单失败，请稍后再试") : refusal);
    return json::ok(data);
}

// The address of an order not yet shipped.
QJsonObject setAddress(Shop& shop, const ShopRequest& request)
{
    const QJsonObject address = addressFromFields(request);
    if (address[QStringLiteral("name")].toString().isEmpty() || address[QStringLiteral("address")].toString().isEmpty())
        return json::failure(QStringLiteral("请填写收货地址"));
    QJsonObject shown = address;
    for (const char* level : {"province", "city", "county"})
        shown.insert(QLatin1String(level), shop.store()
                                               .value(QStringLiteral("SELECT name FROM regions WHERE id = ?"),
                                                      {address[QLatin1String(level) + QStringLiteral("Id")].toInteger()})
                                               .toString());
    bool changed = false;
    shop.store().write([&] {
        // Only an Unpaid or Paid order of this user changes. A shipped, received or foreign order
        // affects no row and gets the refusal.
        QSqlQuery row = shop.store().run(
            QStringLiteral("UPDATE orders SET address = ? WHERE id = ? AND user_id = ? AND status IN (?, ?)"),
            {QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact)), request.text("orderId"), request.userId,
             int(Unpaid), int(Paid)});
        changed = row.numRowsAffected() == 1;
        return changed;
    });
    return changed ? json::ok() : json::failure(QStringLiteral("订单已发货，不能修改地址"));
}

QJsonObject payResult(Shop& shop, const ShopRequest& request)
{
    const QVariant status = shop.store().value(QStringLiteral("SELECT status FROM orders WHERE id = ? AND user_id = ?"),
                                               {request.text("orderId"), request.userId});
    // True for any status past Unpaid except Cancelled. An unknown or foreign order reads false.
    return json::ok(QJsonObject{{QStringLiteral("payResult"), status.isValid() && status.toInt() != Unpaid && status.toInt() != Cancelled}});
}

QJsonObject orderList(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request);
    const int status = int(request.number("status"));
    // Status 0 lists every order. Orders come newest first, and a descending id breaks ties
    // between orders created in the same second.
    QSqlQuery rows = status == 0
        ? shop.store().run(QStringLiteral("SELECT id FROM orders WHERE user_id = ? ORDER BY created DESC, id DESC LIMIT ? OFFSET ?"),
                           {request.userId, page.size, page.offset()})
        : shop.store().run(QStringLiteral("SELECT id FROM orders WHERE user_id = ? AND (status = ? OR (? = 8 AND status = 8)) "
                                          "ORDER BY created DESC, id DESC LIMIT ? OFFSET ?"),
                           {request.userId, status, status, page.size, page.offset()});
    QStringList ids;
    while (rows.next())
        ids << rows.value(0).toString();
    QJsonArray orders;
    // The ids are collected first, then each order is built with orderJson, which runs queries of
    // its own.
    for (const QString& id : ids)
        orders.append(orderJson(shop, id, false));
    return json::ok(json::keyed(orders));
}

QJsonObject orderInfo(Shop& shop, const ShopRequest& request)
{
    const QString orderId = request.text("orderId");
    if (!ownsOrder(shop, request.userId, orderId))
        return json::failure(QStringLiteral("订单不存在"));
    return json::ok(orderJson(shop, orderId, true));
}

// Moves the order from `from` to `to`, setting the column to now.
QJsonObject step(Shop& shop, const ShopRequest& request, int from, int to, const char* column, const QString& refusal)
{
    const QString orderId = request.text("orderId");
    bool moved = false;
    shop.store().write([&] {
        // The UPDATE matches only while the order is still at from, so a second call finds no row
        // and refuses. The column name comes from callers as a fixed literal.
        QSqlQuery changed = shop.store().run(
            QStringLiteral("UPDATE orders SET status = ?, %1 = ? WHERE id = ? AND user_id = ? AND status = ?").arg(QLatin1String(column)),
            {to, request.now, orderId, request.userId, from});
        moved = changed.numRowsAffected() == 1;
        return moved;
    });
    return moved ? json::ok() : json::failure(refusal);
}

QJsonObject receiveGoods(Shop& shop, const ShopRequest& request)
{
    return step(shop, request, Shipped, Received, "received", QStringLiteral("订单还不能确认收货"));
}

QJsonObject remindShipping(Shop& shop, const ShopRequest& request)
{
    const QString orderId = request.text("orderId");
    bool reminded = false;
    shop.store().write([&] {
        // Sets the reminder flag while the order is Paid, after which orderJson stops offering the
        // reminder.
        QSqlQuery changed = shop.store().run(
            QStringLiteral("UPDATE orders SET reminded = 1 WHERE id = ? AND user_id = ? AND status = ?"), {orderId, request.userId, int(Paid)});
        reminded = changed.numRowsAffected() == 1;
        return reminded;
    });
    return reminded ? json::ok(QJsonObject{{QStringLiteral("message"), QStringLiteral("已提醒卖家尽快发货")}})
                    : json::failure(QStringLiteral("订单不能提醒发货"));
}

QJsonObject orderComments(Shop& shop, const ShopRequest& request)
{
    const QString orderId = request.text("orderId");
    if (!ownsOrder(shop, request.userId, orderId))
        return json::failure(QStringLiteral("订单不存在"));
    // Lines come from the order's list view, and each gains its review, matched by order and goods
    // id.
    const QJsonObject order = orderJson(shop, orderId, false);
    QJsonArray lines;
    const QJsonObject groups = order[QStringLiteral("groups")].toObject();
    for (auto group = groups.begin(); group != groups.end(); ++group) {
        const QJsonObject goodsList = group.value()[QStringLiteral("goodsList")].toObject();
        for (auto line = goodsList.begin(); line != goodsList.end(); ++line) {
            QJsonObject record = line.value().toObject();
            QSqlQuery review = shop.store().run(
                QStringLiteral("SELECT id, content, vote, append_content FROM reviews WHERE order_id = ? AND goods_id = ?"),
                {orderId, record[QStringLiteral("goodsId")].toString().toLongLong()});
            if (review.next()) {
                record.insert(QStringLiteral("commentId"), review.value(0).toLongLong());
                record.insert(QStringLiteral("comment"), review.value(1).toString());
                record.insert(QStringLiteral("vote"), review.value(2).toInt());
                record.insert(QStringLiteral("appendComment"), review.value(3).toString());
            }
            lines.append(record);
        }
    }
    QJsonObject data{{QStringLiteral("status"), order[QStringLiteral("status")]},
                     {QStringLiteral("isAppendComment"), order[QStringLiteral("isAppendComment")]},
                     {QStringLiteral("goodsList"), json::keyed(lines)}};
    // ownerInfo is the person of the first group in the keyed object.
    if (!groups.isEmpty())
        data.insert(QStringLiteral("ownerInfo"), records::person(shop, groups.begin().value()[QStringLiteral("userId")].toInteger()));
    return json::ok(data);
}

QJsonObject comment(Shop& shop, const ShopRequest& request)
{
    const QString orderId = request.text("orderId");
    QString refusal;
    const bool done = shop.store().write([&] {
        QSqlQuery order = shop.store().run(QStringLiteral("SELECT status FROM orders WHERE id = ? AND user_id = ?"), {orderId, request.userId});
        // Only a Received order of this user may be reviewed.
        if (!order.next() || order.value(0).toInt() != Received) {
            refusal = QStringLiteral("订单还不能评价");
            return false;
        }
        // Reads up to 100 entries, goodsList[0], goodsList[1] and so on, stopping at the first
        // without a goodsId. Goods not in the order are skipped.
        for (int i = 0; i < 100; ++i) {
            const QString prefix = QStringLiteral("goodsList[%1]").arg(i);
            const QString goodsId = request.fields.value(prefix + QStringLiteral("[goodsId]"));
            if (goodsId.isNull())
                break;
            QSqlQuery line = shop.store().run(
                QStringLiteral("SELECT colour, size FROM order_lines WHERE order_id = ? AND goods_id = ? LIMIT 1"), {orderId, goodsId.toLongLong()});
            if (!line.next())
                continue;
            QStringList keys;
            // Takes up to nine image paths per entry, leaving out any that contain two dots in a
            // row.
            for (int n = 0; n < 9; ++n) {
                const QString path = request.fields.value(prefix + QStringLiteral("[images][%1][path]").arg(n));
                if (!path.isEmpty() && !path.contains(QLatin1String("..")))
                    keys << path;
            }
            int uploaded = 0;
            // uploaded counts the files whose field name starts with image_, the goods id and an
            // opening bracket.
            for (const FilePart& file : request.fields.files)
                if (file.name.startsWith(QStringLiteral("image_%1[").arg(goodsId)))
                    ++uploaded;
            // vote is clamped to 1 to 3, so a missing vote reads 0 and becomes 1.
            const int vote = int(std::clamp<qint64>(request.fields.value(prefix + QStringLiteral("[vote]")).toLongLong(), 1, 3));
            shop.store().run(QStringLiteral("INSERT INTO reviews (goods_id, user_id, order_id, content, created, colour, size, pictures, "
                                            "vote, picture_keys) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {goodsId.toLongLong(), request.userId, orderId,
                              request.fields.value(prefix + QStringLiteral("[comment]")).left(500), request.now, line.value(0),
                              line.value(1), uploaded, vote, keys.join(u' ')});
        }
        // The order becomes Reviewed even when no entry matched one of its lines.
        shop.store().run(QStringLiteral("UPDATE orders SET status = ?, commented = ? WHERE id = ?"), {int(Reviewed), request.now, orderId});
        return true;
    });
    return done ? json::ok() : json::failure(refusal.isEmpty() ? QStringLiteral("评价失败") : refusal);
}

QJsonObject appendComment(Shop& shop, const ShopRequest& request)
{
    const QString orderId = request.text("orderId");
    const QString text = request.text("appendComment").trimmed().left(500);
    bool done = false;
    shop.store().write([&] {
        // Refuses an empty or whitespace-only text, or an order that is not the user's.
        if (!ownsOrder(shop, request.userId, orderId) || text.isEmpty())
            return false;
        // Matches by commentId or goodsId, so one call may append to several reviews. A review
        // that already has a follow-up is left alone.
        QSqlQuery changed = shop.store().run(
            QStringLiteral("UPDATE reviews SET append_content = ?, append_created = ? WHERE order_id = ? AND user_id = ? "
                           "AND (id = ? OR goods_id = ?) AND append_content = ''"),
            {text, request.now, orderId, request.userId, request.number("commentId"), request.text("goodsId").toLongLong()});
        done = changed.numRowsAffected() > 0;
        // appended is set only when a review changed, which turns off orderJson's isAppendComment.
        if (done)
            shop.store().run(QStringLiteral("UPDATE orders SET appended = ? WHERE id = ?"), {request.now, orderId});
        return done;
    });
    return done ? json::ok() : json::failure(QStringLiteral("追加评价失败"));
}

QJsonObject recommendGoods(Shop& shop, const ShopRequest& request)
{
    const json::Paging page = records::paging(request);
    // Goods of the categories the order holds, then the hot ones. Only the
    // asker's own order says anything of what it holds: another's reads as
    // none.
    const QString bought = QStringLiteral(
        "(SELECT l.goods_id FROM order_lines l JOIN orders o ON o.id = l.order_id WHERE l.order_id = ? AND o.user_id = ?)");
    const QString orderId = request.text("orderId");
    // Bindings: one userId ahead of the two (orderId, userId) pairs of bought, then the page size
    // and offset. Goods the order holds are left out; goods of its categories sort first, then the
    // hot ones, then by id.
    const QJsonArray goods = records::goodsRows(
        shop,
        QStringLiteral("SELECT ") + records::goodsColumns() + QStringLiteral(" FROM goods g WHERE g.on_shelf = 1 AND g.id NOT IN ")
            + bought + QStringLiteral(" ORDER BY g.category_id IN (SELECT category_id FROM goods WHERE id IN ") + bought
            + QStringLiteral(") DESC, g.hot DESC, g.id LIMIT ? OFFSET ?"),
        {request.userId, orderId, request.userId, orderId, request.userId, page.size, page.offset()});
    return json::ok(QJsonObject{{QStringLiteral("goodsList"), json::keyed(goods)}});
}

// A goods item's sales ("soldCount") count the pieces of paid orders, as a
// shop shows what buyers paid for: taken on when an order is paid (`sign`
// +1), given back when a paid order is refunded (-1), never below none.
void countSales(Shop& shop, const QString& orderId, int sign)
{
    // Example: with sold at 3 and 2 pieces in the order, paying makes it 5 and refunding brings it
    // back to 3. With sold at 1, the refund stops at 0.
    shop.store().run(QStringLiteral("UPDATE goods SET sold = MAX(0, sold + ? * (SELECT SUM(l.count) FROM order_lines l "
                                    "WHERE l.order_id = ? AND l.goods_id = goods.id)) "
                                    "WHERE id IN (SELECT goods_id FROM order_lines WHERE order_id = ?)"),
                     {sign, orderId, orderId});
}

} // namespace

bool markOrderPaid(Shop& shop, const QString& orderId, qint64 amountFen, qint64 now)
{
    // A payment settled after its order lapsed pays nothing.
    cancelLapsedOrders(shop, now);
    // Moves only an Unpaid order whose stored price equals the settled amount. A second settlement
    // or a different amount moves nothing, so sales are not counted twice.
    QSqlQuery changed = shop.store().run(QStringLiteral("UPDATE orders SET status = ?, paid = ? WHERE id = ? AND status = ? AND price = ?"),
                                         {int(Paid), now, orderId, int(Unpaid), amountFen});
    if (changed.numRowsAffected() != 1)
        return false;
    countSales(shop, orderId, +1);
    return true;
}

void cancelLapsedOrders(Shop& shop, qint64 now)
{
    // An order lapses once created + 86400 <= now. Stock and coupons are freed first because both
    // queries find lapsed orders by the Unpaid status, so setting Cancelled has to come last.
    shop.store().run(QStringLiteral("UPDATE skus SET stock = stock + (SELECT SUM(l.count) FROM order_lines l JOIN orders o ON "
                                    "o.id = l.order_id WHERE l.sku_id = skus.id AND o.status = ? AND o.created + ? <= ?) "
                                    "WHERE id IN (SELECT l.sku_id FROM order_lines l JOIN orders o ON o.id = l.order_id "
                                    "WHERE o.status = ? AND o.created + ? <= ?)"),
                     {int(Unpaid), kUnpaidSeconds, now, int(Unpaid), kUnpaidSeconds, now});
    // The buyer's coupons a lapsed order took are freed.
    QSqlQuery taken = shop.store().run(QStringLiteral("SELECT c.id FROM user_coupons c JOIN orders o ON o.id = c.order_id "
                                                      "WHERE o.status = ? AND o.created + ? <= ? ORDER BY c.id"),
                                       {int(Unpaid), kUnpaidSeconds, now});
    // Collects the coupon ids in id order for freeHeldCoupons.
    QList<qint64> freed;
    while (taken.next())
        freed << taken.value(0).toLongLong();
    freeHeldCoupons(shop, freed);
    shop.store().run(QStringLiteral("UPDATE orders SET status = ? WHERE status = ? AND created + ? <= ?"),
                     {int(Cancelled), int(Unpaid), kUnpaidSeconds, now});
}

void takeCouponOffOrder(Shop& shop, const QString& orderId, qint64 couponId)
{
    // Acts only when the coupon is attached to this order and the order is still Unpaid; otherwise
    // nothing changes.
    QSqlQuery row = shop.store().run(QStringLiteral("SELECT c.shop_id FROM user_coupons c JOIN orders o ON o.id = c.order_id "
                                                    "WHERE c.id = ? AND c.order_id = ? AND o.status = ?"),
                                     {couponId, orderId, int(Unpaid)});
    if (!row.next())
        return;
    CouponChoice without;
    // A platform coupon (shop 0) turns the platform choice to none, and a shop coupon turns only
    // that shop's choice to none. Every other choice stays as stored.
    if (const qint64 shopId = row.value(0).toLongLong(); shopId == 0)
        without.platform = kNoCoupon;
    else
        without.shops.insert(shopId, kNoCoupon);
    QString refusal;
    const Draft draft = draftOfOrder(shop, orderId, without, &refusal);
    if (!refusal.isEmpty())
        return; // not priced without it (nothing a coupon less refuses): it stays the order's
    // The order's price and coupons are rewritten, then useHeldCoupons gets the coupons the order
    // still takes.
    shop.store().run(QStringLiteral("UPDATE orders SET price = ?, benefit = ?, platform_coupon = ?, shop_coupons = ? WHERE id = ?"),
                     {draft.total(), draft.benefits(), draft.platformCoupon, shopCouponsText(draft), orderId});
    QList<qint64> taken{draft.platformCoupon};
    for (const DraftGroup& group : draft.groups)
        taken << group.coupon;
    useHeldCoupons(shop, orderId, taken);
}

bool keepShippingStepTimes(Shop& shop, qint64 now, QString* error)
{
    // Orders shipped before the steps were kept with their times: step 0 at
    // the shipping, the others spread after it up to the receipt (or now),
    // at most one clock interval apart, so that none is dated later than
    // what came after it.
    struct Shipment {
        QString orderId;
        qint64 shipped, until;
        int steps;
    };
    QList<Shipment> undated;
    // Picks shipped orders with fewer step rows than shipping_steps + 1, which is the number steps
    // 0 to shipping_steps need.
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT id, shipped, received, shipping_steps FROM orders o WHERE shipped > 0 "
                       "AND (SELECT COUNT(*) FROM order_steps s WHERE s.order_id = o.id) < shipping_steps + 1"));
    while (rows.next()) {
        const qint64 received = rows.value(2).toLongLong();
        // The spread ends at receipt, or at now while the parcel is still on its way, and the step
        // count is clamped to 0 to 3.
        undated.append({rows.value(0).toString(), rows.value(1).toLongLong(), received > 0 ? received : now,
                        std::clamp(rows.value(3).toInt(), 0, kShippingSteps)});
    }
    if (undated.isEmpty())
        return true;
    // A clockMinutes of 0 still gives a 60-second ceiling.
    const qint64 interval = std::max<qint64>(60, qint64(shop.clockMinutes()) * 60);
    const bool done = shop.store().write([&] {
        for (const Shipment& order : undated) {
            // Example: shipped at S, received at S + 8000, 3 steps and an interval of 3600 give a
            // gap of 2000, so steps fall at S, S + 2000, S + 4000 and S + 6000. A span of 40000
            // would cap the gap at 3600. INSERT OR IGNORE keeps any step already dated.
            const qint64 gap = std::clamp<qint64>((order.until - order.shipped) / (order.steps + 1), 0, interval);
            for (int step = 0; step <= order.steps; ++step)
                shop.store().run(QStringLiteral("INSERT OR IGNORE INTO order_steps (order_id, step, happened) VALUES (?, ?, ?)"),
                                 {order.orderId, step, order.shipped + step * gap});
        }
        return true;
    });
    if (!done)
        *error = QStringLiteral("cannot date the shipping steps: %1").arg(shop.store().lastError());
    return done;
}

void runOrderClock(Shop& shop, qint64 now)
{
    // A write only when an order has lapsed.
    if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM orders WHERE status = ? AND created + ? <= ?"),
                           {int(Unpaid), kUnpaidSeconds, now})
            .toInt()
        > 0)
        shop.store().write([&] {
            cancelLapsedOrders(shop, now);
            return true;
        });
    // One clock interval in seconds. At 0, every due move happens at now.
    const qint64 stepSeconds = qint64(shop.clockMinutes()) * 60;
    struct Move {
        QString orderId;
        int status;
        qint64 paid, lastStep;
        int steps;
        qint64 userId;
    };
    QList<Move> due;
    // Due orders are Paid ones whose interval since payment has passed, and Shipped ones with
    // fewer than 3 steps whose last step (kLastStepTime) is at least an interval old.
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT id, status, paid, ") + kLastStepTime
            + QStringLiteral(", shipping_steps, user_id FROM orders WHERE (status = ? AND paid + ? <= ?) "
                             "OR (status = ? AND shipping_steps < ? AND ")
            + kLastStepTime + QStringLiteral(" + ? <= ?)"),
        {int(Paid), stepSeconds, now, int(Shipped), kShippingSteps, stepSeconds, now});
    while (rows.next())
        due.append({rows.value(0).toString(), rows.value(1).toInt(), rows.value(2).toLongLong(), rows.value(3).toLongLong(),
                    rows.value(4).toInt(), rows.value(5).toLongLong()});
    if (due.isEmpty())
        return;
    QList<std::pair<qint64, QJsonObject>> notices; // each for the order's buyer
    // INSERT OR IGNORE leaves a step already kept untouched, so each step is dated once.
    const QString keepStep = QStringLiteral("INSERT OR IGNORE INTO order_steps (order_id, step, happened) VALUES (?, ?, ?)");
    shop.store().write([&] {
        for (const Move& move : due) {
            if (move.status == Paid) {
                // Shipping is dated one interval after payment rather than at now, so a clock that
                // runs late still records when the step was due. Step 0 is kept with it.
                const qint64 shipped = stepSeconds > 0 ? move.paid + stepSeconds : now;
                // The status guard skips an order that has already moved. The tracking id ends
                // with the last ten characters of the order id.
                shop.store().run(QStringLiteral("UPDATE orders SET status = ?, shipped = ?, shipping_id = ? WHERE id = ? AND status = ?"),
                                 {int(Shipped), shipped, QStringLiteral("SF%1").arg(move.orderId.right(10)), move.orderId, int(Paid)});
                shop.store().run(keepStep, {move.orderId, 0, shipped});
                notices.append({move.userId,
                                QJsonObject{{QStringLiteral("acme1"), QStringLiteral("qova://orderview?orderId=") + move.orderId},
                                            {QStringLiteral("aps"), QJsonObject{{QStringLiteral("alert"), QStringLiteral("您的订单 %1 已发货").arg(move.orderId)}}},
                                            {QStringLiteral("pt"), 0}}});
            } else {
                // Each step one clock interval after the one before, as many
                // as are due by now; kept with the time it happened, so that
                // another clock setting later moves none of them.
                qint64 at = move.lastStep;
                int steps = move.steps;
                // Example: interval 600, last step at L, 1 step kept, now L + 1500. Step 2 is kept
                // at L + 600 and step 3 at L + 1200, then the count reaches 3 and the loop stops.
                // With an interval of 0, one step is kept at now per run.
                do {
                    at = stepSeconds > 0 ? at + stepSeconds : now;
                    shop.store().run(keepStep, {move.orderId, ++steps, at});
                } while (stepSeconds > 0 && steps < kShippingSteps && at + stepSeconds <= now);
                // shipping_steps records how many steps are kept; once it reaches 3 the order is
                // no longer due.
                shop.store().run(QStringLiteral("UPDATE orders SET shipping_steps = ? WHERE id = ?"), {steps, move.orderId});
            }
        }
        return true;
    });
    // Pushes go out after the write, one for each order shipped in this run.
    for (const auto& [buyer, notice] : notices)
        shop.addPush(buyer, notice);
}

namespace {

QByteArray page(const QString& title, const QString& body)
{
    // The title is HTML-escaped here but the body goes in as given, so callers escape what they
    // put into it.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
                          "<title>%1</title></head><body style=\"font-family:sans-serif;padding:12px;color:#333\"><h3>%1</h3>%2"
                          "</body></html>")
        .arg(title.toHtmlEscaped(), body)
        .toUtf8();
}

} // namespace

// The refund page of an order (its link carries the order's own token): GET
// shows the lines and a form, POST refunds the whole order at once (the
// pieces go back to stock). Nothing but the token admits a request.
bool answerRefundPage(Shop& shop, const QString& verb, const Fields& fields, qint64 now, QByteArray* body, int* status)
{
    const QString orderId = fields.value(QStringLiteral("orderId"));
    const QString token = fields.value(QStringLiteral("token"));
    QSqlQuery row = shop.store().run(QStringLiteral("SELECT status, price, refund_token FROM orders WHERE id = ?"), {orderId});
    // An empty token, an unknown order or a token other than the order's gives 403 with the same
    // page in each case.
    if (token.isEmpty() || !row.next() || row.value(2).toString() != token) {
        *status = 403;
        *body = page(QStringLiteral("退款"), QStringLiteral("<p>这个退款链接不对。</p>"));
        return true;
    }
    const int orderStatus = row.value(0).toInt();
    // Refundable when the status has any of the Paid, Shipped or Received bits.
    const bool refundable = (orderStatus & (Paid | Shipped | Received)) != 0;
    const QString back = QStringLiteral("<p><a href=\"qova://orderview?orderId=%1\">返回订单</a></p>").arg(orderId.toHtmlEscaped());
    // GET shows a form that posts orderId, token and reason back to /web/refund. The amount shown
    // is the order's stored price, with two decimals.
    if (verb == u"GET") {
        *status = 200;
        if (!refundable) {
            *body = page(QStringLiteral("退款"), QStringLiteral("<p>这个订单不能退款（%1）。</p>").arg(statusDescription(orderStatus).toHtmlEscaped()) + back);
            return true;
        }
        QString lines;
        QSqlQuery items = shop.store().run(QStringLiteral("SELECT name, colour, size, count FROM order_lines WHERE order_id = ? ORDER BY position"), {orderId});
        while (items.next())
            lines += QStringLiteral("<li>%1 %2 %3 × %4</li>")
                         .arg(items.value(0).toString().toHtmlEscaped(), items.value(1).toString().toHtmlEscaped(),
                              items.value(2).toString().toHtmlEscaped())
                         .arg(items.value(3).toInt());
        *body = page(QStringLiteral("申请退款"),
                     QStringLiteral("<p>订单 %1，退款 ¥%2（演示：不会真的退钱）</p><ul>%3</ul>"
                                    "<form method=\"post\" action=\"/web/refund\"><input type=\"hidden\" name=\"orderId\" value=\"%4\">"
                                    "<input type=\"hidden\" name=\"token\" value=\"%5\"><p>退款原因：<input name=\"reason\"></p>"
                                    "<button type=\"submit\">申请退款</button></form>")
                         .arg(orderId.toHtmlEscaped())
                         .arg(json::yuan(row.value(1).toLongLong()), 0, 'f', 2)
                         .arg(lines, orderId.toHtmlEscaped(), token.toHtmlEscaped())
                         + back);
        return true;
    }
    // Verbs other than GET and POST get 405. Every path returns true and sets both a status and a
    // page.
    if (verb != u"POST") {
        *status = 405;
        *body = page(QStringLiteral("退款"), QStringLiteral("<p>不支持的请求。</p>"));
        return true;
    }
    // The refund matches only the status read above, so a second POST, or a status change in
    // between, affects no row and gives 409. The lines are then marked 8, sales are counted back
    // and each line's pieces return to stock.
    const bool done = refundable && shop.store().write([&] {
        QSqlQuery changed = shop.store().run(
            QStringLiteral("UPDATE orders SET status = ?, refunded = ?, refund_reason = ? WHERE id = ? AND status = ?"),
            {int(Refunded), now, fields.value(QStringLiteral("reason")).left(200), orderId, orderStatus});
        if (changed.numRowsAffected() != 1)
            return false;
        shop.store().run(QStringLiteral("UPDATE order_lines SET refund_status = 8 WHERE order_id = ?"), {orderId});
        countSales(shop, orderId, -1);
        shop.store().run(QStringLiteral("UPDATE skus SET stock = stock + (SELECT SUM(count) FROM order_lines l WHERE l.order_id = ? "
                                        "AND l.sku_id = skus.id) WHERE id IN (SELECT sku_id FROM order_lines WHERE order_id = ?)"),
                         {orderId, orderId});
        return true;
    });
    *status = done ? 200 : 409;
    *body = done ? page(QStringLiteral("退款完成"), QStringLiteral("<p>订单 %1 已退款。</p>").arg(orderId.toHtmlEscaped()) + back)
                 : page(QStringLiteral("退款"), QStringLiteral("<p>这个订单不能退款。</p>") + back);
    return true;
}

void addOrderMethods(QHash<QString, ShopMethod>& methods)
{
    // The shop dispatches each method by its registered name.
    methods.insert(QStringLiteral("order.preview"), preview);
    methods.insert(QStringLiteral("order.pay"), pay);
    methods.insert(QStringLiteral("order.getPayResult"), payResult);
    methods.insert(QStringLiteral("order.setAddress"), setAddress);
    methods.insert(QStringLiteral("order.getList"), orderList);
    methods.insert(QStringLiteral("order.getInfo"), orderInfo);
    methods.insert(QStringLiteral("order.receiveGoods"), receiveGoods);
    methods.insert(QStringLiteral("order.remindShipping"), remindShipping);
    methods.insert(QStringLiteral("order.getComments"), orderComments);
    methods.insert(QStringLiteral("order.comment"), comment);
    methods.insert(QStringLiteral("order.appendComment"), appendComment);
    methods.insert(QStringLiteral("order.getRecommendGoodsList"), recommendGoods);
}

} // namespace demo
