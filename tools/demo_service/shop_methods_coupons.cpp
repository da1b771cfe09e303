// The coupons people hold: claimed from a shop's page ("coupon.getCoupon"
// of a shop's or a night market's coupon), listed in my coupons by state
// ("coupon.getList": unused, used, expired), counted wherever a count of
// them shows, and offered at checkout (heldCoupons(), used by the order that
// takes one). A shop's claimable coupons say which ones the asker already
// holds ("coupon.getInfoByViewUserId"). Also the pay-for-me cards of the
// checkout ("order.getPayForAgentCopyWriter").

#include "data_generator.h"
#include "shop.h"
#include "shop_json.h"
#include "shop_records.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QSqlQuery>

#include <algorithm>
#include <functional>

namespace demo {

namespace {

constexpr qint64 kClaimDays = 30;
// A coupon ending within this many seconds is shown as about to expire.
constexpr qint64 kExpiresSoon = 3 * 86400;
// Night markets' coupons: 8000 + market * 10 + the offer.
constexpr qint64 kMarketCouponBase = 8000;
const QString kDemoCouponsMeta = QStringLiteral("demo_coupons");

enum CouponListKind { UnusedCoupons = 0, UsedCoupons = 1, ExpiredCoupons = 2 };

// A coupon that can be claimed.
struct CouponDefinition {
    qint64 id = 0, shopId = 0, reach = 0, off = 0, starts = 0, ends = 0; // amounts in fen
};

// A shop's own coupons, claimable from today for 30 days: its definitions
// are the shop's id times 100 plus their place.
QList<CouponDefinition> shopDefinitions(Shop& shop, qint64 shopId, qint64 now)
{
    const qint64 today = dayStart(now);
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT position, reach, off FROM shop_coupons WHERE shop_id = ? ORDER BY position"),
                                      {shopId});
    QList<CouponDefinition> out;
    while (rows.next())
        out.append({shopId * 100 + rows.value(0).toLongLong(), shopId, rows.value(1).toLongLong() * 100,
                    rows.value(2).toLongLong() * 100, today, today + kClaimDays * 86400 - 1});
    return out;
}

std::optional<CouponDefinition> couponDefinition(Shop& shop, qint64 id, qint64 now)
{
    if (id <= 0)
        return std::nullopt;
    if (id >= kMarketCouponBase && id < kMarketCouponBase * 10 && id % 10 < 2) {
        // The platform's coupons of a night market, valid while it runs (as
        // the market's page offers them).
        const qint64 market = (id - kMarketCouponBase) / 10;
        QSqlQuery row = shop.store().run(QStringLiteral("SELECT starts, ends FROM night_markets WHERE id = ?"), {market});
        if (row.next()) {
            const qint64 starts = row.value(0).toLongLong();
            const bool big = id % 10 == 1;
            return CouponDefinition{id, 0, big ? 29900 : 9900, big ? 3000 : 1000, starts,
                              std::max(row.value(1).toLongLong(), starts + 86400)};
        }
    }
    for (const CouponDefinition& offered : shopDefinitions(shop, id / 100, now))
        if (offered.id == id)
            return offered;
    return std::nullopt;
}

// Inside a write: the coupon given to the user; its id.
qint64 giveCoupon(Shop& shop, qint64 userId, const CouponDefinition& made, qint64 now)
{
    return demo::giveCoupon(shop, userId, made.id, made.shopId, made.reach, made.off, made.starts, made.ends, now);
}

// The condition on user_coupons of each list of my coupons.
QString couponListCondition(int kind)
{
    switch (kind) {
    case UsedCoupons: return QStringLiteral("c.order_id != ''");
    case ExpiredCoupons: return QStringLiteral("c.order_id = '' AND c.ends < ?");
    default: return QStringLiteral("c.order_id = '' AND c.ends >= ?");
    }
}

// My coupons of one state, the soonest to end first (the used ones, the
// last used first).
QJsonObject myCouponList(Shop& shop, const ShopRequest& request)
{
    const int kind = int(request.number("type"));
    if (kind < UnusedCoupons || kind > ExpiredCoupons)
        return json::failure(QStringLiteral("没有这种优惠券"));
    const json::Paging page = records::paging(request);
    const QString exchange = exchangePageAddress(shop, request.userId);
    QVariantList values{request.userId};
    if (kind != UsedCoupons)
        values << request.now;
    values << page.size << page.offset();
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT c.id, c.shop_id, c.definition_id, c.reach, c.off, c.starts, c.ends, c.order_id, "
                       "COALESCE(o.status, 0), COALESCE(u.name, ''), COALESCE(u.user_type, 0) FROM user_coupons c "
                       "LEFT JOIN orders o ON o.id = c.order_id LEFT JOIN users u ON u.id = c.shop_id AND c.shop_id != 0 "
                       "WHERE c.user_id = ? AND ")
            + couponListCondition(kind)
            + (kind == UsedCoupons ? QStringLiteral(" ORDER BY o.created DESC, c.id DESC") : QStringLiteral(" ORDER BY c.ends, c.id"))
            + QStringLiteral(" LIMIT ? OFFSET ?"),
        values);
    QJsonArray list;
    while (rows.next()) {
        const qint64 reach = rows.value(3).toLongLong(), off = rows.value(4).toLongLong(), ends = rows.value(6).toLongLong();
        QJsonObject coupon{{QStringLiteral("couponId"), rows.value(0).toLongLong()},
                           {QStringLiteral("definitionId"), rows.value(2).toLongLong()},
                           {QStringLiteral("type"), reach > 0 ? 1 : 0},
                           {QStringLiteral("reachPrice"), json::yuan(reach)},
                           {QStringLiteral("favorablePrice"), json::yuan(off)},
                           {QStringLiteral("price"), json::yuan(off)},
                           {QStringLiteral("startTime"), rows.value(5).toLongLong()},
                           {QStringLiteral("endTime"), ends},
                           {QStringLiteral("status"), 2},
                           {QStringLiteral("willExpired"), kind == UnusedCoupons && ends - request.now < kExpiresSoon}};
        if (kind == UsedCoupons) {
            coupon.insert(QStringLiteral("orderId"), rows.value(7).toString());
            // An order still waiting for its payment holds the coupon.
            coupon.insert(QStringLiteral("isPaid"), rows.value(8).toInt() != 1);
        }
        if (const qint64 shopId = rows.value(1).toLongLong(); shopId != 0)
            coupon.insert(QStringLiteral("user"), QJsonObject{{QStringLiteral("userId"), shopId},
                                                              {QStringLiteral("username"), rows.value(9).toString()},
                                                              {QStringLiteral("userType"), rows.value(10).toInt()}});
        list.append(coupon);
    }
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)},
                                {QStringLiteral("instructionLink"), shop.baseUrl() + QStringLiteral("help/coupon.html")},
                                {QStringLiteral("exchangeCouponLink"), exchange}});
}

enum class Claim { Given, AlreadyHeld, Unknown, Ended, OwnShop, Failed };

// A user's claim of a coupon (on a shop's page, or by exchanging a code):
// given once a person for each coupon, with the new coupon's id in
// `couponId`. `alsoInWrite` (when given) runs in the same write with that
// id; its false takes the coupon back.
Claim claim(Shop& shop, qint64 userId, qint64 definitionId, qint64 now, qint64* couponId,
            const std::function<bool(qint64 couponId)>& alsoInWrite = {})
{
    *couponId = 0;
    const std::optional<CouponDefinition> wanted = couponDefinition(shop, definitionId, now);
    if (!wanted)
        return Claim::Unknown;
    if (wanted->ends < now)
        return Claim::Ended;
    if (wanted->shopId == userId)
        return Claim::OwnShop;
    bool held = false;
    const bool done = shop.store().write([&] {
        held = holdsCoupon(shop, userId, wanted->id);
        if (held)
            return true;
        *couponId = giveCoupon(shop, userId, *wanted, now);
        return !alsoInWrite || alsoInWrite(*couponId);
    });
    if (!done) {
        *couponId = 0;
        return Claim::Failed;
    }
    return held ? Claim::AlreadyHeld : Claim::Given;
}

// A claim on a shop's page: status 2 (claimed), also when it was held.
QJsonObject claimCoupon(Shop& shop, const ShopRequest& request)
{
    qint64 id = 0;
    switch (claim(shop, request.userId, request.number("definitionId"), request.now, &id)) {
    case Claim::Unknown: return json::failure(QStringLiteral("优惠券不存在"));
    case Claim::Ended: return json::failure(QStringLiteral("优惠券已过期"));
    case Claim::OwnShop: return json::failure(QStringLiteral("不能领取自己店铺的优惠券"));
    case Claim::Failed: return json::failure(QStringLiteral("领取失败，请稍后再试"));
    case Claim::Given:
    case Claim::AlreadyHeld: break;
    }
    QJsonObject data{{QStringLiteral("status"), 2}};
    if (id != 0)
        data.insert(QStringLiteral("couponId"), id);
    return json::ok(data);
}

// Coupon codes -------------------------------------------------------------------------

// The codes the shop hands out (QOVA20 in a notice to everyone), each for one
// of the coupons of the shop whose page offers every kind: code, the coupon's reach
// and amount off (yuan), and how long it can be exchanged after the shop was
// made (days; below 0: it ran out before).
const struct DemoCode {
    const char* code;
    int reach, off, days;
} kDemoCodes[] = {{"QOVA20", 199, 20, 365}, {"QOVA40", 299, 40, 365}, {"OLD10", 99, 10, -1}};

// Wrong codes are counted over a minute, for the account, for the address
// the requests come from (whatever accounts it makes: about one a second)
// and for the whole shop (ten a second: addresses are many, codes few).
// Past the account's or the address's limit every code of that account or
// address waits (a right one too), so that codes cannot be found by trying
// them. Past the whole shop's, every code of a client that sent a wrong one
// within the minute (its account or its address did) waits the same way;
// one that sent none has its code checked, so that those guessing do not
// shut the exchange for everyone else (each address gets one check at most
// before it counts as guessing). A right code counts against none.
constexpr qint64 kWrongCodeSeconds = 60;
enum class Counted { Account, Address, Shop };
const struct CodeLimit {
    Counted counted;
    int wrongCodes; // in kWrongCodeSeconds
    const char16_t* refusal;
} kCodeLimits[] = {
    {Counted::Account, 5, u"兑换码输错次数太多，请%1秒后再试"},
    {Counted::Address, 60, u"这个网络输错兑换码的次数太多，请%1秒后再试"},
    {Counted::Shop, 600, u"兑换的人太多了，请%1秒后再试"},
};

// The wait before the next code of the account from the address, or 0, and
// the words that say so.
std::pair<qint64, QString> codeWait(Shop& shop, qint64 userId, const QString& client, qint64 now)
{
    bool guessing = false; // the account or the address sent a wrong code within the minute
    for (const CodeLimit& limit : kCodeLimits) {
        if (limit.counted == Counted::Shop && !guessing)
            break;
        const QString condition = limit.counted == Counted::Account ? QStringLiteral("user_id = ? AND ")
            : limit.counted == Counted::Address                     ? QStringLiteral("client = ? AND ")
                                                                    : QString();
        QVariantList values;
        if (limit.counted != Counted::Shop)
            values << (limit.counted == Counted::Account ? QVariant(userId) : QVariant(client));
        values << now - kWrongCodeSeconds << limit.wrongCodes;
        QSqlQuery rows = shop.store().run(QStringLiteral("SELECT at FROM code_failures WHERE %1at > ? ORDER BY at DESC LIMIT ?").arg(condition),
                                          values);
        int recent = 0;
        qint64 oldest = now;
        while (rows.next()) {
            ++recent;
            oldest = rows.value(0).toLongLong();
        }
        guessing |= recent > 0;
        if (recent >= limit.wrongCodes) {
            const qint64 wait = std::max<qint64>(1, oldest + kWrongCodeSeconds - now);
            return {wait, QString::fromUtf16(limit.refusal).arg(wait)};
        }
    }
    return {0, QString()};
}

// A code as typed, without blanks, in capitals.
QString normalisedCode(const QString& typed)
{
    return typed.simplified().remove(u' ').toUpper();
}

// The user whose exchange page a token opens, or 0.
qint64 exchangePageUser(Shop& shop, const QString& token)
{
    if (token.isEmpty() || token.size() > 64)
        return 0;
    return shop.store().value(QStringLiteral("SELECT user_id FROM exchange_pages WHERE token = ?"), {token}).toLongLong();
}

// A coupon's words: "满199减20" or "5元无门槛".
QString couponWords(const CouponDefinition& coupon)
{
    return coupon.reach > 0 ? QStringLiteral("满%1减%2").arg(coupon.reach / 100).arg(coupon.off / 100)
                            : QStringLiteral("%1元无门槛").arg(coupon.off / 100);
}

QByteArray exchangePage(const QString& token, const QString& outcome, bool exchanged)
{
    QStringList paragraphs;
    if (!outcome.isEmpty())
        paragraphs << QStringLiteral("<strong id=\"result\" class=\"%1\" style=\"color:%2\">%3</strong>")
                          .arg(exchanged ? QStringLiteral("ok") : QStringLiteral("refused"),
                               exchanged ? QStringLiteral("#2e9d5b") : QStringLiteral("#d0342c"), outcome.toHtmlEscaped());
    paragraphs << QStringLiteral("<form method=\"post\" action=\"exchange\" style=\"display:flex;gap:8px\">"
                                 "<input type=\"hidden\" name=\"token\" value=\"%1\">"
                                 "<input id=\"code\" name=\"code\" placeholder=\"请输入兑换码\" maxlength=\"32\" autocomplete=\"off\" "
                                 "autocapitalize=\"characters\" style=\"font-size:16px;padding:8px;flex:1;min-width:0\">"
                                 "<button id=\"exchange\" type=\"submit\" style=\"font-size:16px;padding:8px 16px;color:#fff;"
                                 "background:#ff79a8;border:0;border-radius:4px\">兑换</button></form>")
                      .arg(token.toHtmlEscaped());
    paragraphs << QStringLiteral("兑换码由店铺活动发放，每个兑换码每个账号可以兑换一次，换到的优惠券在“我的优惠券”里。");
    return smallPage(QStringLiteral("兑换优惠券"), paragraphs);
}

} // namespace

namespace {

// The token of the user's coupon pages (made on first use, outside a write;
// renewed when every session of the account has ended); empty for nobody.
QString couponPagesToken(Shop& shop, qint64 userId)
{
    const QString query = QStringLiteral("SELECT token FROM exchange_pages WHERE user_id = ?");
    QString token = shop.store().value(query, {userId}).toString();
    if (token.isEmpty() && userId > 0) {
        shop.store().write([&] {
            shop.store().run(QStringLiteral("INSERT OR IGNORE INTO exchange_pages (user_id, token) VALUES (?, ?)"), {userId, randomHex(16)});
            return true;
        });
        token = shop.store().value(query, {userId}).toString();
    }
    return token;
}

// The signature of a user's claim page of one coupon: it opens that claim
// only, and the page's address (which the browser may share) does not carry
// the token of the user's other coupon pages.
QString claimSignature(const QString& token, qint64 userId, qint64 definitionId)
{
    return QString::fromLatin1(QMessageAuthenticationCode::hash(QStringLiteral("claim:%1:%2").arg(userId).arg(definitionId).toUtf8(),
                                                                token.toUtf8(), QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(32));
}

QByteArray claimPage(const QString& outcome, const QString& kind, const QString& colour, const QStringList& more = {})
{
    QStringList paragraphs{QStringLiteral("<strong id=\"result\" class=\"%1\" style=\"color:%2\">%3</strong>")
                               .arg(kind, colour, outcome.toHtmlEscaped())};
    paragraphs << more;
    return smallPage(QStringLiteral("领取优惠券"), paragraphs);
}

} // namespace

QString exchangePageAddress(Shop& shop, qint64 userId)
{
    return shop.baseUrl() + QStringLiteral("web/coupon/exchange?token=") + couponPagesToken(shop, userId);
}

QString couponClaimAddress(Shop& shop, qint64 userId, qint64 definitionId)
{
    const QString address = shop.baseUrl() + QStringLiteral("web/coupon/claim?definitionId=%1").arg(definitionId);
    const QString token = couponPagesToken(shop, userId);
    if (token.isEmpty())
        return address;
    return address + QStringLiteral("&userId=%1&sign=%2").arg(userId).arg(claimSignature(token, userId, definitionId));
}

bool answerCouponClaimPage(Shop& shop, const QString& verb, const Fields& fields, qint64 now, QByteArray* body, int* status)
{
    if (verb != u"GET") {
        *status = 405;
        *body = smallPage(QStringLiteral("领取优惠券"), {QStringLiteral("不支持的请求。")});
        return true;
    }
    const qint64 definitionId = fields.value(QStringLiteral("definitionId")).toLongLong();
    const qint64 userId = fields.value(QStringLiteral("userId")).toLongLong();
    const QString token = userId > 0 ? shop.store().value(QStringLiteral("SELECT token FROM exchange_pages WHERE user_id = ?"), {userId}).toString()
                                     : QString();
    const QString sign = fields.value(QStringLiteral("sign"));
    if (token.isEmpty() || sign.isEmpty() || sign != claimSignature(token, userId, definitionId)) {
        *status = 403;
        *body = claimPage(QStringLiteral("登录后才能领取优惠券"), QStringLiteral("refused"), QStringLiteral("#d0342c"),
                          {QStringLiteral("请登录后回到 App 里重新点这张优惠券。")});
        return true;
    }
    const QString mine = QStringLiteral("<a href=\"qova://coupon\">查看我的优惠券</a>");
    qint64 couponId = 0;
    const Claim outcome = claim(shop, userId, definitionId, now, &couponId);
    const std::optional<CouponDefinition> wanted = couponDefinition(shop, definitionId, now);
    const auto refuse = [&](int code, const QString& why) {
        *status = code;
        *body = claimPage(why, QStringLiteral("refused"), QStringLiteral("#d0342c"));
        return true;
    };
    switch (outcome) {
    case Claim::Unknown: return refuse(404, QStringLiteral("优惠券不存在"));
    case Claim::Ended: return refuse(410, QStringLiteral("优惠券已过期"));
    case Claim::OwnShop: return refuse(403, QStringLiteral("不能领取自己店铺的优惠券"));
    case Claim::Failed: return refuse(500, QStringLiteral("领取失败，请稍后再试"));
    case Claim::Given:
    case Claim::AlreadyHeld: break;
    }
    const QString shopName = shop.store().value(QStringLiteral("SELECT name FROM users WHERE id = ?"), {wanted ? wanted->shopId : 0}).toString();
    const QString words = wanted ? couponWords(*wanted) : QString();
    *status = 200;
    if (outcome == Claim::Given)
        *body = claimPage(QStringLiteral("领取成功！%1的“%2”优惠券已放进“我的优惠券”。").arg(shopName, words), QStringLiteral("ok"),
                          QStringLiteral("#2e9d5b"), {QStringLiteral("下单时满足条件即可使用，每张券限用一次。"), mine});
    else
        *body = claimPage(QStringLiteral("你已经领过%1的“%2”优惠券了，每人限领一张。").arg(shopName, words), QStringLiteral("held"),
                          QStringLiteral("#2e9d5b"), {mine});
    return true;
}

void renewExchangePage(Shop& shop, qint64 userId)
{
    shop.store().run(QStringLiteral("DELETE FROM exchange_pages WHERE user_id = ?"), {userId});
}

bool answerExchangePage(Shop& shop, const QString& verb, const Fields& fields, const QString& client, qint64 now, QByteArray* body,
                        int* status)
{
    const QString token = fields.value(QStringLiteral("token"));
    const qint64 userId = exchangePageUser(shop, token);
    if (userId == 0) {
        *status = 403;
        *body = smallPage(QStringLiteral("兑换优惠券"), {QStringLiteral("这个兑换链接不对，请从“我的优惠券”里的“我要兑换新的优惠券”重新打开。")});
        return true;
    }
    if (verb == u"GET") {
        *status = 200;
        *body = exchangePage(token, QString(), false);
        return true;
    }
    if (verb != u"POST") {
        *status = 405;
        *body = smallPage(QStringLiteral("兑换优惠券"), {QStringLiteral("不支持的请求。")});
        return true;
    }
    const auto refuse = [&](int code, const QString& why) {
        *status = code;
        *body = exchangePage(token, why, false);
        return true;
    };
    const QString code = normalisedCode(fields.value(QStringLiteral("code")));
    if (code.isEmpty())
        return refuse(400, QStringLiteral("请输入兑换码"));
    if (const auto [wait, words] = codeWait(shop, userId, client, now); wait > 0)
        return refuse(429, words);
    qint64 definitionId = 0, ends = 0;
    {
        QSqlQuery row = shop.store().run(QStringLiteral("SELECT definition_id, ends FROM coupon_codes WHERE code = ?"), {code});
        if (!row.next()) {
            // Kept for the minute it counts (those before it go).
            shop.store().write([&] {
                shop.store().run(QStringLiteral("DELETE FROM code_failures WHERE at <= ?"), {now - kWrongCodeSeconds});
                shop.store().run(QStringLiteral("INSERT INTO code_failures (user_id, client, at) VALUES (?, ?, ?)"), {userId, client, now});
                return true;
            });
            return refuse(404, QStringLiteral("兑换码不对，请检查后再输入"));
        }
        definitionId = row.value(0).toLongLong();
        ends = row.value(1).toLongLong();
    }
    if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM code_exchanges WHERE code = ? AND user_id = ?"), {code, userId}).toInt() > 0)
        return refuse(409, QStringLiteral("这个兑换码已经兑换过了，每个账号只能兑换一次"));
    if (ends < now)
        return refuse(410, QStringLiteral("这个兑换码已过期"));
    qint64 couponId = 0;
    const Claim outcome = claim(shop, userId, definitionId, now, &couponId, [&](qint64 given) {
        bool ok = false;
        shop.store().run(QStringLiteral("INSERT INTO code_exchanges (code, user_id, coupon_id, exchanged) VALUES (?, ?, ?, ?)"),
                         {code, userId, given, now}, &ok);
        return ok;
    });
    switch (outcome) {
    case Claim::Given: break;
    case Claim::AlreadyHeld: return refuse(409, QStringLiteral("你已经有这张优惠券了，兑换码没有使用"));
    case Claim::OwnShop: return refuse(403, QStringLiteral("不能兑换自己店铺的优惠券"));
    case Claim::Unknown:
    case Claim::Ended: return refuse(410, QStringLiteral("这个兑换码的优惠券已经下架了"));
    case Claim::Failed: return refuse(500, QStringLiteral("兑换失败，请稍后再试"));
    }
    const std::optional<CouponDefinition> given = couponDefinition(shop, definitionId, now);
    const QString shopName = shop.store().value(QStringLiteral("SELECT name FROM users WHERE id = ?"), {given ? given->shopId : 0}).toString();
    *status = 200;
    *body = exchangePage(token, QStringLiteral("兑换成功！%1的“%2”优惠券已放进“我的优惠券”。").arg(shopName, given ? couponWords(*given) : QString()), true);
    return true;
}

bool addCouponCodes(Shop& shop, qint64 made, QString* error)
{
    // The shop whose page offers every kind of coupon (the same four at any seed).
    const qint64 shopId = shop.store()
                              .value(QStringLiteral("SELECT a.shop_id FROM shop_coupons a JOIN shop_coupons b ON b.shop_id = a.shop_id "
                                                    "WHERE a.reach = 199 AND a.off = 20 AND b.reach = 299 AND b.off = 40 "
                                                    "ORDER BY a.shop_id LIMIT 1"))
                              .toLongLong();
    if (shopId == 0)
        return true;
    const bool done = shop.store().write([&] {
        for (const DemoCode& demoCode : kDemoCodes) {
            const QVariant position = shop.store().value(
                QStringLiteral("SELECT position FROM shop_coupons WHERE shop_id = ? AND reach = ? AND off = ?"), {shopId, demoCode.reach, demoCode.off});
            if (!position.isValid())
                continue;
            shop.store().run(QStringLiteral("INSERT OR IGNORE INTO coupon_codes (code, definition_id, ends) VALUES (?, ?, ?)"),
                             {QString::fromLatin1(demoCode.code), shopId * 100 + position.toLongLong(),
                              dayStart(made) + qint64(demoCode.days) * 86400 - 1});
        }
        // The notice that hands out a code, also as a shop made before wrote it.
        shop.store().run(QStringLiteral("UPDATE notices SET content = ? WHERE kind = 'official' AND ref = 'exchange' AND content != ?"),
                         {QString::fromUtf16(kCodeNotice), QString::fromUtf16(kCodeNotice)});
        return true;
    });
    if (!done)
        *error = QStringLiteral("cannot add the coupon codes: %1").arg(shop.store().lastError());
    return done;
}

namespace {

// A shop's claimable coupons, each saying whether the asker holds it, and
// how many unused coupons the asker holds.
QJsonObject shopCouponOffers(Shop& shop, const ShopRequest& request)
{
    const qint64 owner = request.number("viewUserId");
    QJsonArray list;
    for (const CouponDefinition& offered : shopDefinitions(shop, owner, request.now))
        list.append(QJsonObject{{QStringLiteral("couponId"), 0},
                                {QStringLiteral("definitionId"), offered.id},
                                {QStringLiteral("type"), offered.reach > 0 ? 1 : 0},
                                {QStringLiteral("reachPrice"), json::yuan(offered.reach)},
                                {QStringLiteral("favorablePrice"), json::yuan(offered.off)},
                                {QStringLiteral("price"), json::yuan(offered.off)},
                                {QStringLiteral("startTime"), offered.starts},
                                {QStringLiteral("endTime"), offered.ends},
                                {QStringLiteral("status"), holdsCoupon(shop, request.userId, offered.id) ? 2 : 1},
                                {QStringLiteral("couponURL"), couponClaimAddress(shop, request.userId, offered.id)}});
    return json::ok(QJsonObject{{QStringLiteral("couponList"), json::keyed(list)},
                                {QStringLiteral("validCount"), validCouponCount(shop, request.userId, request.now)}});
}

// The pay-for-me cards: the text the friend reads and its picture.
QJsonObject payForAgentCopyWriters(Shop& shop, const ShopRequest&)
{
    const struct {
        const char16_t* content;
        const char16_t* placeholder;
        int type;
    } cards[] = {{u"亲爱的，帮我付一下吧～", u"写点什么吧", 1},
                 {u"这件衣服我超喜欢，求赞助！", u"写点什么吧", 1},
                 {u"", u"给好友留句话（最多20字）", 2}};
    QJsonArray list;
    int id = 11;
    for (const auto& card : cards) {
        const QString text = QString::fromUtf16(card.content);
        list.append(QJsonObject{{QStringLiteral("copyWriterId"), QString::number(id)},
                                {QStringLiteral("type"), card.type},
                                {QStringLiteral("content"), text},
                                {QStringLiteral("placeholder"), QString::fromUtf16(card.placeholder)},
                                {QStringLiteral("image"), shop.card(QStringLiteral("banner"), text.isEmpty() ? QStringLiteral("代付") : text,
                                                                    QStringLiteral("agent%1").arg(id))}});
        ++id;
    }
    return json::ok(QJsonObject{{QStringLiteral("list"), json::keyed(list)}});
}

} // namespace

qint64 giveCoupon(Shop& shop, qint64 userId, qint64 definitionId, qint64 shopId, qint64 reach, qint64 off, qint64 starts, qint64 ends,
                  qint64 now)
{
    const qint64 id = std::max(kFirstHeldCouponId, shop.store().value(QStringLiteral("SELECT MAX(id) + 1 FROM user_coupons")).toLongLong());
    shop.store().run(QStringLiteral("INSERT INTO user_coupons (id, user_id, shop_id, definition_id, reach, off, starts, ends, claimed) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id, userId, shopId, definitionId, reach, off, starts, ends, now});
    return id;
}

bool holdsCoupon(Shop& shop, qint64 userId, qint64 definitionId, qint64 besides)
{
    return userId > 0
        && shop.store()
                .value(QStringLiteral("SELECT COUNT(*) FROM user_coupons WHERE user_id = ? AND definition_id = ? AND id != ?"),
                       {userId, definitionId, besides})
                .toInt()
        > 0;
}

bool isOncePerPersonCoupon(qint64 definitionId)
{
    return definitionId <= kShakePrizeDefinitionBase || definitionId > kShakePrizeDefinitionBase + kShakeDraws;
}

void freeHeldCoupons(Shop& shop, const QList<qint64>& couponIds)
{
    Store& store = shop.store();
    for (const qint64 id : couponIds) {
        QSqlQuery row = store.run(QStringLiteral("SELECT user_id, definition_id FROM user_coupons WHERE id = ?"), {id});
        if (!row.next())
            continue;
        const qint64 userId = row.value(0).toLongLong(), definition = row.value(1).toLongLong();
        // Given back, it would be the holder's second of a kind given once a person.
        if (isOncePerPersonCoupon(definition) && holdsCoupon(shop, userId, definition, id))
            store.run(QStringLiteral("DELETE FROM user_coupons WHERE id = ?"), {id});
        else
            store.run(QStringLiteral("UPDATE user_coupons SET order_id = '' WHERE id = ?"), {id});
    }
}

void mergeHeldCoupons(Shop& shop, qint64 from, qint64 into)
{
    Store& store = shop.store();
    // The coupons of a kind given once a person that may go (none a paid
    // order took), in the order they go: unused ones before those an unpaid
    // order took, the anonymous account's before the account's own.
    QSqlQuery rows = store.run(QStringLiteral("SELECT c.id, c.definition_id, c.order_id FROM user_coupons c LEFT JOIN orders o ON o.id = c.order_id "
                                              "WHERE c.user_id IN (?, ?) AND (c.order_id = '' OR o.status = ?) "
                                              "ORDER BY c.order_id != '', c.user_id = ?, c.id"),
                               {from, into, int(OrderStatus::Unpaid), into});
    QList<std::pair<qint64, QString>> mayGo;
    while (rows.next())
        if (isOncePerPersonCoupon(rows.value(1).toLongLong()))
            mayGo.append({rows.value(0).toLongLong(), rows.value(2).toString()});
    store.run(QStringLiteral("UPDATE user_coupons SET user_id = ? WHERE user_id = ?"), {into, from});
    // Each goes where the account holds another of its kind, as a freed one
    // does; one an unpaid order took leaves the order, which is priced again
    // without it.
    for (const auto& [id, orderId] : mayGo) {
        if (orderId.isEmpty())
            freeHeldCoupons(shop, {id});
        else if (const QVariant definition = store.value(QStringLiteral("SELECT definition_id FROM user_coupons WHERE id = ?"), {id});
                 definition.isValid() && holdsCoupon(shop, into, definition.toLongLong(), id))
            takeCouponOffOrder(shop, orderId, id);
    }
}

int validCouponCount(Shop& shop, qint64 userId, qint64 now)
{
    if (userId <= 0)
        return 0;
    return shop.store()
        .value(QStringLiteral("SELECT COUNT(*) FROM user_coupons WHERE user_id = ? AND order_id = '' AND ends >= ?"), {userId, now})
        .toInt();
}

QList<HeldCoupon> heldCoupons(Shop& shop, qint64 userId, qint64 now, const QString& orderId)
{
    QSqlQuery rows = shop.store().run(
        QStringLiteral("SELECT id, shop_id, reach, off FROM user_coupons WHERE (user_id = ? AND order_id = '' AND starts <= ? AND ends >= ?) "
                       "OR (? != '' AND order_id = ?) ORDER BY id"),
        {userId, now, now, orderId, orderId});
    QList<HeldCoupon> out;
    while (rows.next())
        out.append({rows.value(0).toLongLong(), rows.value(1).toLongLong(), rows.value(2).toLongLong(), rows.value(3).toLongLong()});
    return out;
}

void useHeldCoupons(Shop& shop, const QString& orderId, const QList<qint64>& taken)
{
    QSqlQuery rows = shop.store().run(QStringLiteral("SELECT id FROM user_coupons WHERE order_id = ? ORDER BY id"), {orderId});
    QList<qint64> left;
    while (rows.next())
        if (const qint64 id = rows.value(0).toLongLong(); !taken.contains(id))
            left << id;
    freeHeldCoupons(shop, left);
    for (const qint64 id : taken)
        if (id >= kFirstHeldCouponId)
            shop.store().run(QStringLiteral("UPDATE user_coupons SET order_id = ? WHERE id = ? AND order_id = '' "
                                            "AND user_id = (SELECT user_id FROM orders WHERE id = ?)"),
                             {orderId, id, orderId});
}

bool addDemoCoupons(Shop& shop, qint64 now, QString* error)
{
    // The demo account holds a few coupons from the first start on: two of
    // the platform's, two claimed of shops, one that ran out and one that a
    // paid order used.
    if (!shop.store().meta(kDemoCouponsMeta).isEmpty())
        return true;
    const bool done = shop.store().write([&] {
        const qint64 today = dayStart(now);
        const qint64 user = kDemoAccountId;
        if (shop.store().value(QStringLiteral("SELECT COUNT(*) FROM users WHERE id = ?"), {user}).toInt() == 1) {
            giveCoupon(shop, user, {1, 0, 0, 1000, today - 3 * 86400, today + 2 * 86400 - 1}, now);
            giveCoupon(shop, user, {2, 0, 19900, 3000, today - 3 * 86400, today + 27 * 86400 - 1}, now);
            QSqlQuery shops = shop.store().run(QStringLiteral("SELECT DISTINCT shop_id FROM shop_coupons ORDER BY shop_id LIMIT 2"));
            QList<qint64> ids;
            while (shops.next())
                ids << shops.value(0).toLongLong();
            for (const qint64 shopId : ids) {
                const QList<CouponDefinition> offered = shopDefinitions(shop, shopId, now);
                if (!offered.isEmpty())
                    giveCoupon(shop, user, offered.first(), now);
            }
            giveCoupon(shop, user, {3, 0, 9900, 500, today - 40 * 86400, today - 10 * 86400 - 1}, now);
            const QString paid =
                shop.store().value(QStringLiteral("SELECT id FROM orders WHERE user_id = ? AND status != 1 AND status != 32 ORDER BY created LIMIT 1"), {user}).toString();
            if (!paid.isEmpty()) {
                const qint64 used = giveCoupon(shop, user, {4, 0, 0, 500, today - 30 * 86400, today + 30 * 86400}, now);
                shop.store().run(QStringLiteral("UPDATE user_coupons SET order_id = ? WHERE id = ?"), {paid, used});
            }
        }
        shop.store().setMeta(kDemoCouponsMeta, QString::number(now));
        return true;
    });
    if (!done)
        *error = QStringLiteral("cannot give the demo account its coupons: %1").arg(shop.store().lastError());
    return done;
}

void addCouponMethods(QHash<QString, ShopMethod>& methods)
{
    methods.insert(QStringLiteral("coupon.getList"), myCouponList);
    methods.insert(QStringLiteral("coupon.getCoupon"), claimCoupon);
    methods.insert(QStringLiteral("coupon.getInfoByViewUserId"), shopCouponOffers);
    methods.insert(QStringLiteral("order.getPayForAgentCopyWriter"), payForAgentCopyWriters);
}

} // namespace demo
