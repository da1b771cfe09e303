// The shop's small pages behind the links of notices, banners, help rows and
// the coupon screens: a sale's page, the help, the coupon rules and the
// coupon exchange, the recommended apps, and each shop's own page.

#include "shop.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace demo {

namespace {

// The number that ends a path of the form `<start><digits>`, or -1.
qint64 numberEnding(const QString& path, const QString& start)
{
    // Returns -1 for a path outside the prefix, an empty rest, or a rest holding anything but 1 to
    // 9 digits, so "/web/sale/12a" and "/web/sale/" give -1 while "/web/sale/0" gives 0.
    if (!path.startsWith(start))
        return -1;
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    const QString rest = path.mid(start.size());
    return digits.match(rest).hasMatch() ? rest.toLongLong() : -1;
}

} // namespace

// Paragraphs are inserted as HTML (some carry links), so text coming from data must be escaped by
// the caller, as the app reason and shop description are. The title is escaped here and fills both
// the <title> and the heading.
QByteArray smallPage(const QString& title, const QStringList& paragraphs)
{
    QString body;
    for (const QString& paragraph : paragraphs)
        body += QStringLiteral("<p>%1</p>").arg(paragraph);
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title></head>"
                          "<body style=\"font-family:sans-serif;padding:12px;color:#333;line-height:1.6\">"
                          "<h3 style=\"color:#ff79a8\">%1</h3>%2</body></html>")
        .arg(title.toHtmlEscaped(), body)
        .toUtf8();
}

std::optional<QByteArray> promotionPage(const QString& path)
{
    if (path == u"/web/help")
        return smallPage(QStringLiteral("帮助中心"),
                         {QStringLiteral("下单、付款、发货和退换货的常见问题都在这里。"),
                          QStringLiteral("付款后 48 小时内发货，可在“我的订单”里查看物流。"),
                          QStringLiteral("收到货七天内可在订单页申请退换。"),
                          QStringLiteral("<a href=\"/help/coupon.html\">优惠券使用说明</a>　<a href=\"/m/promise\">服务承诺</a>")});
    if (path == u"/help/coupon.html")
        return smallPage(QStringLiteral("优惠券使用说明"),
                         {QStringLiteral("平台券全场可用，店铺券只能用于该店铺的商品。"),
                          QStringLiteral("满减券在商品金额达到门槛后可用，每个订单每种券限用一张。"),
                          QStringLiteral("优惠券在有效期内使用，过期后不能再用；订单取消后券会退回。")});
    if (path == u"/coupon/exchange.html")
        return smallPage(QStringLiteral("兑换优惠券"),
                         {QStringLiteral("兑换码在 App 里兑换：打开“我的优惠券”，点“我要兑换新的优惠券”。"),
                          QStringLiteral("换到的券会出现在“我的优惠券”里，结算时自动推荐可用的券。")});
    // The venue of the sale notice ("双十二会场：全场满300减50"): its coupon
    // came with the notice.
    if (path == u"/web/sale/1212")
        return smallPage(QStringLiteral("双十二会场：全场满300减50"),
                         {QStringLiteral("全场满300减50：通知里的平台券已经放进“我的优惠券”，任意店铺的商品满300元，结算时选它就减50元。"),
                          QStringLiteral("券从收到通知起7天内有效，每个订单限用一张平台券。"),
                          QStringLiteral("<a href=\"qova://coupon\">查看我的优惠券</a>　<a href=\"qova://shopping\">去逛逛</a>")});
    // Comes after the exact "/web/sale/1212" test, so only other numbers get this generic sale
    // page.
    if (const qint64 sale = numberEnding(path, QStringLiteral("/web/sale/")); sale >= 0)
        return smallPage(QStringLiteral("限时特卖 %1").arg(sale),
                         {QStringLiteral("精选单品限时特价，数量有限，先到先得。"),
                          QStringLiteral("特卖商品可叠加使用平台券，结算时自动计算优惠。"),
                          QStringLiteral("<a href=\"qova://shopping\">去逛逛</a>")});
    // The id must also be below kRecommendedApps before it is narrowed to int for recommendedApp;
    // any other number falls through to std::nullopt.
    if (const qint64 app = numberEnding(path, QStringLiteral("/apps/")); app >= 0 && app < kRecommendedApps) {
        const RecommendedApp found = recommendedApp(int(app));
        return smallPage(found.name, {found.reason.toHtmlEscaped(), QStringLiteral("这款应用暂时只有介绍页。")});
    }
    return std::nullopt;
}

bool answerShopOwnPage(Shop& shop, const QString& path, QByteArray* body, int* status)
{
    const qint64 id = numberEnding(path, QStringLiteral("/web/shop/"));
    // The query runs even for id -1; the check below then rejects it.
    QSqlQuery row = shop.store().run(QStringLiteral("SELECT name, description FROM users WHERE id = ? AND kind = 1"), {id});
    // A bad path or no row of kind 1 returns false and leaves body and status untouched.
    if (id < 0 || !row.next())
        return false;
    *body = smallPage(row.value(0).toString(), {row.value(1).toString().toHtmlEscaped(), QStringLiteral("在 App 里搜索店铺名即可进店逛逛。")});
    *status = 200;
    return true;
}

} // namespace demo
