/*
 * Answers the service's fixed help pages by path. A page from promotionPage is tried first, then
 * each known help path, and the business page is picked by its query's method item. Each page is
 * built through smallPage, and any other address yields no page so the caller can look elsewhere.
 */
#include "help_pages.h"

#include "shop.h"

#include <QUrl>
#include <QUrlQuery>

namespace demo {

std::optional<QByteArray> helpPage(const QString& path, const QString& query, const QString& base)
{
    // promotionPage is asked before the help paths, so a promotion page on the same path wins over
    // them.
    if (auto promotion = promotionPage(path))
        return promotion;
    if (path == u"/m/help") {
        // The help screen keeps its title "帮助" for every page it shows in
        // place: the promise opens in the app's web page, titled as the
        // page is ("服务承诺").
        const QString promise = QStringLiteral("qova://webviewlink?link=")
            + QString::fromLatin1(QUrl::toPercentEncoding(base + QStringLiteral("m/promise")));
        // The promise address is percent-encoded whole, so its colon, slashes and port stay inside
        // the single link parameter. The result is HTML-escaped again, because base goes into an
        // href attribute.
        return smallPage(QStringLiteral("帮助"),
                         {QStringLiteral("每天打开朵拉百搭，看看明天穿什么：首页的搭配按年龄、风格和场合推荐。"),
                          QStringLiteral("喜欢的搭配点心收藏，单品可以直接加入购物车下单。"),
                          QStringLiteral("有问题可以在“我的”里点“意见反馈”，客服会尽快回复你。"),
                          QStringLiteral("<a href=\"qova://feedback\">去意见反馈</a>　<a href=\"%1\">服务承诺</a>").arg(promise.toHtmlEscaped())});
    }
    if (path == u"/m/promise")
        return smallPage(QStringLiteral("服务承诺"),
                         {QStringLiteral("正品保障：平台上的每件单品都来自认证店铺。"),
                          QStringLiteral("七天无理由退换：收到货七天内可申请退换。"),
                          QStringLiteral("极速发货：付款后 48 小时内发出。")});
    if (path == u"/sp/tilingsuit/tutorial.html")
        return smallPage(QStringLiteral("平铺搭配教程"),
                         {QStringLiteral("把衣服、鞋包平铺在干净的浅色背景上，自然光下从正上方拍摄。"),
                          QStringLiteral("单品之间留出空隙，拍好后在发布页给每件单品打上标签。")});
    if (path == u"/sp/realsuit/tutorial.html")
        return smallPage(QStringLiteral("真人实拍教程"),
                         {QStringLiteral("找一面干净的墙，全身入镜，手机放在腰部高度拍摄。"),
                          QStringLiteral("发布时写上身高体重和搭配心得，更容易被推荐哦。")});
    // Only index.php whose query has method helperPage.businessHelp matches; any other index.php
    // query falls through to no page.
    if (path == u"/index.php" && QUrlQuery(query).queryItemValue(QStringLiteral("method")) == u"helperPage.businessHelp")
        return smallPage(QStringLiteral("商家合作"),
                         {QStringLiteral("欢迎品牌和店铺入驻朵拉百搭，一起为女生们推荐好看的搭配。"),
                          QStringLiteral("合作邮箱：business@example.test")});
    return std::nullopt;
}

} // namespace demo
