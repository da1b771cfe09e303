// The link router: the host table, the parameter maps, routing a link to
// its opener, and the small actions a link does itself. The openers lie in
// QOVAAppLinkManager<Family>.cpp, one file per family of link hosts; where
// they put the screens, in QOVAAppLinkManagerStacks.cpp.

#include "app/QOVAAppLinkManager.h"

#include "app/AppLinkOpening.h"
#include "app/QOVAAppDelegate.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/ZNExtended.h"
#include "platform/base/user_defaults.h"
#include "platform/device/url_opener.h"
#include "platform/net/image_downloader.h"
#include "platform/views/image.h"
#include "platform/views/window.h"
#include "ui/ScreenDirectory.h"

#include <QStringList>
#include <QUrl>

namespace {

// Route codes (the host table).
enum class Route : int {
    Sso = 100, WeixinShare, TalentStyle, TalentShopkeeper, TalentPopular, TalentOveral, TalentDaily, TalentWeekly,
    TalentNew, FindInterest, ApplyTalent, Login, NotifyStatus, Feedback, ModifyProfile, Link, Tag, Suit,
    ProfileInfo, ProfileGoodsCollect, ProfileSuitCollect, ProfileSuitPublish, Profile, Discovery, Media, Goods,
    ShoppingCategory, Shopping, TakePhoto, FansList, FollowedList, PfeedFollowed, SuitCategoryList, PfeedNewly,
    PfeedHot, ProfileComment, Tstage, DressPlanning, TstageBrand, HalfPrice, HowToDress, SuitListByTag, Share,
    TileSuit, WeeklyHotGoods, Dialog, CloseWebView, MediaBenefit, OrderPay, OrderView, OrderVote, OrderList,
    CartList, SuitBuy, BeautySuitShow, RealSuit, ActivityList, Activity, BrandGroupon, GoodsCategory,
    ImpressHomeCategory, ImpressHomeShopkeeperRank, Shake, Coupon, OrderAppendComment, Search, Broadcast,
    NightMarket, ProfileMediaCollect, RefundOrder, CustomSuit, PayResult, WebViewLink,
};

const char* const kLinkHosts[] = {
    "sso", "weixinshare", "talentstyle", "talentshopkeeper", "talentpopular", "talentoveral", "talentdaily",
    "talentweekly", "talentnew", "findinterest", "applytalent", "login", "notifystatus", "feedback",
    "modifyprofile", "link", "tag", "suit", "profileinfo", "profilegoodscollect", "profilesuitcollect",
    "profilesuitpublish", "profile", "discovery", "media", "goods", "shoppingcategory", "shopping", "takephoto",
    "fanslist", "followedlist", "pfeedfollowed", "suitcategorylist", "pfeednewly", "pfeedhot", "profilecomment",
    "tstage", "dressplanning", "tstagebrand", "halfprice", "howtodress", "suitlistbytag", "share", "tilesuit",
    "weeklyhotgoods", "dialog", "closewebview", "mediabenefit", "orderpay", "orderview", "ordervote", "orderlist",
    "cartlist", "suitbuy", "beautysuitshow", "realsuit", "activitylist", "activity", "brandgroupon",
    "goodscategory", "impresshomecategory", "impresshomeshopkeeperrank", "shake", "coupon", "orderappendcomment",
    "search", "broadcast", "nightmarket", "profilemediacollect", "refundorder", "customsuit", "payresult",
    "webviewlink",
};
static_assert(std::size(kLinkHosts) == 73 && int(Route::Sso) + 72 == int(Route::WebViewLink));

// A character that may stand in a link as it is.
bool allowedInLink(QChar c)
{
    // Control characters, the blank (0x20), DEL and every non-ASCII code unit fail here, so
    // Chinese text or half of a surrogate pair is never taken as it stands.
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
        return false;
    // These are the ASCII characters that URL syntax excludes. "%" and reserved characters such as
    // "?", "&", "=" and "#" pass, which lets escapedLink keep existing escapes and the link's
    // structure.
    return !QStringLiteral("\"<>\\^`{|}").contains(c);
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The link with every character a link may not hold percent-escaped as UTF-8
// (blanks, Chinese text, a "%" that starts no escape); escapes and the
// reserved characters stay.
QString escapedLink(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A "%" counts as an escape only when two hex digits follow it. For example, "100%"
        // becomes "100%25", while "%2F" is copied unchanged.
        if (c == u'%' && !(i + 2 < text.size() && isHexDigit(text.at(i + 1)) && isHexDigit(text.at(i + 2)))) {
            out += QStringLiteral("%25");
            continue;
        }
        if (allowedInLink(c)) {
            out += c;
            continue;
        }
        // A character beyond the first plane is a pair of units: escaped whole.
        const qsizetype units = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        // Each UTF-8 byte becomes an uppercase "%XX". For example, a blank becomes "%20", and a
        // three-byte Chinese character becomes three escapes. The uchar cast makes bytes above
        // 0x7F format as two hex digits instead of a negative number.
        for (const char byte : text.mid(i, units).toUtf8())
            out += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
        // This skips the second unit of a pair; the loop's ++i then moves past it.
        i += units - 1;
    }
    return out;
}

bool isValidLink(const QString& text)
{
    for (QChar c : text)
        if (!allowedInLink(c))
            return false;
    // A link passes only when every character may stand as is and QUrl in strict mode accepts it.
    // parseLinkUrl escapes a failing link once and checks it again.
    return QUrl(text, QUrl::StrictMode).isValid();
}

// The scheme as written (case kept): the text before the first ":" when it
// is a scheme's name; empty when the link has none.
QString schemeOf(const QString& link)
{
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    if (colon <= 0 || !link.at(0).isLetter())
        return {};
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = link.at(i);
        // After the first letter, only ASCII letters, digits, "+", "-" and "." may appear. Any
        // other character before the colon means the text is not a scheme, so the result is empty.
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('+') && c != QLatin1Char('-')
            && c != QLatin1Char('.'))
            return {};
    }
    return link.left(colon);
}

// The host as written (case kept): the authority after "scheme://" up to
// "/", "?" or "#", without user information and port.
QString hostOf(const QString& link, const QString& scheme)
{
    // "://" must follow the scheme directly. For example, "mailto:x" yields an empty host.
    if (scheme.isEmpty() || link.mid(scheme.size(), 3) != QLatin1String("://"))
        return {};
    const QString rest = link.mid(scheme.size() + 3);
    qsizetype end = rest.size();
    for (QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    QString host = rest.left(end);
    // The last "@" ends any user information, so "a@b@suit" gives "suit".
    if (const qsizetype at = host.lastIndexOf(QLatin1Char('@')); at >= 0)
        host = host.mid(at + 1);
    // A bracketed literal keeps its colons and is returned whole, port included. Other hosts lose
    // a ":port" suffix, so "suit:80" becomes "suit".
    if (!host.startsWith(QLatin1Char('['))) {
        if (const qsizetype colon = host.indexOf(QLatin1Char(':')); colon >= 0)
            host = host.left(colon);
    }
    return host;
}

// Whether a web page can show an address: http and https only.
bool isWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A link's value with its escapes decoded ("+" a blank); a "%" that starts
// no escape stays as written rather than dropping the whole value. Escapes
// of bytes that are no UTF-8 text drop it (null).
QString decodedValue(const QString& text)
{
    const QString whole = stringByDecodingURLFormat(text);
    // The shared decoder's answer is used whenever it is not null, and empty input returns
    // straight away. Only a null answer for non-empty text reaches the byte-wise decoding below.
    if (!whole.isNull() || text.isEmpty())
        return whole;
    QString spaced = text;
    // "+" becomes a blank before escapes are read. So "a+b" gives "a b", while "a%2Bb" keeps its
    // "+" as "a+b".
    spaced.replace(u'+', u' ');
    QByteArray bytes = spaced.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    auto hex = [](char c) { return QByteArrayView("0123456789abcdefABCDEF").contains(c); };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Only "%" followed by two hex digits becomes a byte. For example, in "50%off" the "%" is
        // kept because "o" is not a hex digit.
        if (bytes.at(i) == '%' && i + 2 < bytes.size() && hex(bytes.at(i + 1)) && hex(bytes.at(i + 2))) {
            out += char(QByteArray::fromHex(bytes.mid(i + 1, 2)).at(0));
            i += 2;
        } else {
            out += bytes.at(i);
        }
    }
    const QString result = QString::fromUtf8(out);
    // fromUtf8 replaces invalid sequences, so re-encoding differs from the bytes when they are not
    // UTF-8. "%FF", for example, yields a null value, which parameterDictionaryFromQuery then
    // skips.
    return result.toUtf8() == out ? result : QString(); // escapes of no text: dropped
}

// The overlays still shown for the screen the user leaves (sheets, pop-ups,
// prize cards) go before a link opens a screen, which they would cover.
void closeScreenOverlays()
{
    auto app = QOVAAppDelegate::shared();
    // The app window and, when it differs, the key window are both cleared, so overlays shown in a
    // separate window also go. Either window may be absent.
    const std::shared_ptr<ui::Window> appWindow = app ? app->window : nullptr;
    if (appWindow)
        appWindow->closeScreenOverlays();
    if (auto key = ui::Window::keyWindow(); key && key != appWindow)
        key->closeScreenOverlays();
}

} // namespace

QOVAAppLinkManager& QOVAAppLinkManager::sharedManager()
{
    // The router is never deleted, so it stays valid through static destruction. The private
    // constructor makes this the only instance.
    static QOVAAppLinkManager* manager = new QOVAAppLinkManager; // lives as long as the process
    return *manager;
}

const QHash<QString, int>& QOVAAppLinkManager::navigateMap()
{
    // The table is filled on the first call only. Hosts are numbered in table order, so "sso" maps
    // to 100 and "webviewlink" to 172.
    if (navigateMap_.isEmpty()) {
        int code = int(Route::Sso);
        for (const char* host : kLinkHosts)
            navigateMap_.insert(QString::fromLatin1(host), code++);
    }
    return navigateMap_;
}

// The parameter map ------------------------------------------------------------

QVariantMap QOVAAppLinkManager::parameterDictFromUrl(const QString& link)
{
    const qsizetype question = link.indexOf(QLatin1Char('?'));
    if (question < 0)
        return {};
    QString query = link.mid(question + 1);
    if (const qsizetype second = query.indexOf(QLatin1Char('?')); second >= 0)
        query.truncate(second);
    return parameterDictionaryFromQuery(query);
}

QVariantMap QOVAAppLinkManager::parameterDictionaryFromQuery(const QString& query)
{
    QVariantMap params;
    for (const QString& piece : query.split(QLatin1Char('&'))) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue; // no value: nothing to read
        // A value ends at a second "=". For example, "a=1=2" gives a value of "1", and "a=" is
        // skipped because its value is empty.
        qsizetype valueEnd = piece.indexOf(QLatin1Char('='), equals + 1);
        if (valueEnd < 0)
            valueEnd = piece.size();
        const QString key = decodedValue(piece.left(equals));
        const QString value = decodedValue(piece.mid(equals + 1, valueEnd - equals - 1));
        if (key.isNull() || value.isEmpty())
            continue;
        // Duplicate keys replace earlier ones, so "id=1&id=2" gives id "2".
        params.insert(key, value);
    }
    return params;
}

// Routing ----------------------------------------------------------------------

bool QOVAAppLinkManager::parseLinkUrl(const QString& link, bool toRoot, bool isInWebView)
{
    if (link.isEmpty())
        return false;
    QString text = link;
    bool valid = isValidLink(text);
    // A link that fails the check is escaped and checked again; Chinese text in a query, for
    // example, becomes UTF-8 escapes. If it still fails, the scheme and host stay empty.
    if (!valid) {
        text = escapedLink(link);
        valid = isValidLink(text);
    }
    const QString scheme = valid ? schemeOf(text) : QString();
    const QString host = valid ? hostOf(text, scheme) : QString();

    if (scheme == QLatin1String("qova")) {
        if (host.isEmpty())
            return false;
        const QVariantMap params = parameterDictFromUrl(text);
        const int code = navigateMap().value(host, 0);
        // Every link but those that show a sheet themselves.
        if (code != int(Route::TakePhoto) && code != int(Route::Share) && code != int(Route::WeixinShare))
            closeScreenOverlays();
        return route(code, params, toRoot, isInWebView);
    }
    if (isInWebView) {
        // Inside a web page, an empty scheme (including a link that stayed invalid), schemes
        // containing "taobao" or "tmall", and "about" are consumed unless addTaobaoSche is set.
        // Every other scheme returns false, so the page loads it.
        if (scheme.isEmpty() || scheme.contains(QLatin1String("taobao")) || scheme.contains(QLatin1String("tmall"))
            || scheme.startsWith(QLatin1String("about")))
            return !QOVAGlobalInstance::sharedInstance()->addTaobaoSche;
        return false;
    }
    // The "http" prefix also covers https. "pushFromRight" anywhere in the link, in any case,
    // pushes the page instead of presenting it modally.
    if (scheme.startsWith(QLatin1String("http"))) {
        closeScreenOverlays();
        return openWebPage(text, text.contains(QLatin1String("pushFromRight"), Qt::CaseInsensitive));
    }
    return false;
}

bool QOVAAppLinkManager::noRoute(const QVariantMap& params, bool isInWebView)
{
    // An unknown host inside a web page is still consumed, so the page does not try to load it.
    // Outside one, a "redirectUrl" starting with "http" opens a web page; otherwise the link
    // counts as handled with nothing opened.
    if (isInWebView)
        return true;
    const QString redirect = safeStringForKey(params, "redirectUrl");
    if (redirect.startsWith(QLatin1String("http")))
        return openWebPage(redirect, false);
    return true;
}

bool QOVAAppLinkManager::openWebPage(const QString& address, bool push)
{
    if (!isWebAddress(address))
        return true; // no page for a file or another scheme: nothing opens
    auto page = screens::directory().uiKit.webPage(address, false, false);
    if (!page)
        return false; // no web page to show it in
    // When there is no application delegate, the page is dropped and the link still counts as
    // handled.
    if (push)
        pushViewController(page);
    else if (auto app = QOVAAppDelegate::shared())
        app->presentModalNaviWithViewController(page);
    return true;
}

bool QOVAAppLinkManager::route(int code, const QVariantMap& p, bool toRoot, bool isInWebView)
{
    // The checks below treat an empty text or a zero id as naming no destination, and then answer
    // true with nothing opened.
    auto text = [&p](const char* key) { return safeStringForKey(p, key); };
    auto int32 = [&p](const char* key) { return safeIntForKey(p, key); };
    // Ids in links are 64-bit.
    auto id = [&p](const char* key) { return safeLongLongForKey(p, key); };
    auto flag = [&p](const char* key) { return safeBoolForKey(p, key); };
    // This copies the parameters minus the named keys; the copy goes to screens that take the rest
    // of the query as extra arguments.
    auto without = [&p](std::initializer_list<const char*> keys) {
        QVariantMap rest = p;
        for (const char* key : keys)
            rest.remove(QString::fromLatin1(key));
        return rest;
    };

    switch (Route(code)) {
    // Sso and WeixinShare start their action and always report the link as handled, whatever the
    // action does.
    case Route::Sso: bindSocialAccount(text("platform")); return true;
    case Route::WeixinShare: shareToMessagingApp(text("imageUrl"), text("content"), text("webUrl")); return true;
    case Route::TalentStyle: return goTalentStyle(text("style"), toRoot);
    case Route::TalentShopkeeper: return goTalentShopkeeper(toRoot);
    case Route::TalentPopular: return goTalentPopular(toRoot);
    case Route::FindInterest: return goFindInterestWithCategory(text("category"), toRoot);
    case Route::Login:
        if (QOVADotNetAPIManager::isUserRegistered())
            CommonUtils::popTipWithMessage(QStringLiteral("已登录"));
        else if (auto app = QOVAAppDelegate::shared())
            app->presentLoginNavigationController();
        return true;
    case Route::NotifyStatus: return goNotifyStatusSwitch(toRoot);
    case Route::Feedback: return goFeedback(toRoot);
    case Route::ModifyProfile: return goModifyProfile(toRoot);
    case Route::Link: {
        // The value was already decoded once by the parameter map, so a doubly escaped address is
        // decoded again here. An empty or undecodable address opens nothing.
        const QString address = decodedValue(text("link"));
        if (!address.isEmpty())
            device::openURL(QUrl(address));
        return true;
    }
    case Route::Tag:
        // With a "tag" key, the extra parameters exclude tag, isHotSort and title. Without one,
        // the whole map goes through as the extra parameters.
        if (p.contains(QStringLiteral("tag")))
            return goTagDetail(text("tag"), text("title"), flag("isHotSort"), without({"tag", "isHotSort", "title"}),
                               toRoot);
        return goTagDetail(text("tag"), text("title"), flag("isHotSort"), p, toRoot);
    case Route::Suit: return goSuitDetailWithUserId(id("userId"), id("suitId"), toRoot);
    case Route::ProfileInfo:
        if (text("userId").isEmpty())
            return goMyProfile();
        // ProfileInfo always asks for user type 1, while Profile reads "type" from the link.
        return goOtherProfile(id("userId"), 1, toRoot);
    case Route::ProfileGoodsCollect: return goGoodsCollect(toRoot);
    case Route::ProfileSuitCollect: return goSuitCollect(toRoot);
    case Route::ProfileSuitPublish: return goSuitPublish(toRoot);
    case Route::Profile:
        if (text("userId").isEmpty())
            return goMyProfile();
        return goOtherProfile(id("userId"), int32("type"), toRoot);
    case Route::Discovery: return goMediaDiscovery();
    case Route::Media: {
        if (text("mediaId").isEmpty())
            return goExpress(toRoot);
        // A media link that also names a suit is reported as not handled.
        if (!text("suitId").isEmpty())
            return false;
        // An absent "type" gives type 1. Under the return below, the link is unhandled only when a
        // slot exists for the type, is not filled, and nothing was pushed.
        const int type = text("type").isEmpty() ? 1 : int32("type");
        // Whether it pushed is not the router's answer: only a destination
        // that is not there leaves the link unhandled.
        const auto* slot = applinks::mediaDetailSlot(type);
        return goMediaDetail(id("mediaId"), type, toRoot) || !slot || slot->isFilled();
    }
    case Route::Goods: return id("goodsId") == 0 ? true : goGoodsInfoWithGoodsId(id("goodsId"), toRoot);
    case Route::ShoppingCategory: return goShoppingCategory(toRoot);
    case Route::Shopping: return goShopping();
    case Route::TakePhoto: return goTakingPhotoWithSuitFrom(int32("suitFrom"));
    case Route::FansList: return goFansListWithUserId(id("userId"), text("username"), toRoot);
    case Route::FollowedList: return goFollowListWithUserId(id("userId"), text("username"), toRoot);
    case Route::PfeedFollowed: return goImpressHomeFollow();
    // The category's presence is checked as text, so an empty category opens nothing.
    case Route::SuitCategoryList: return text("category").isEmpty() ? true : goSuitCategoryList(text("category"), toRoot);
    // PfeedNewly is consumed with no action.
    case Route::PfeedNewly: return true;
    case Route::PfeedHot: return goImpressHomeHot();
    case Route::ProfileComment: return id("userId") == 0 ? true : goBrandOrStarComment(id("userId"), toRoot);
    // A non-zero mediaId opens the detail screen; otherwise the list opens.
    case Route::Tstage: return id("mediaId") != 0 ? goTstageDetail(id("mediaId"), toRoot) : goTstageList(toRoot);
    case Route::DressPlanning: return goDressPlanningWithShouldReload(false, toRoot);
    case Route::TstageBrand: return goTstageBrand(toRoot);
    case Route::HalfPrice: return goHalfPrice();
    case Route::HowToDress: return goHowToDress(toRoot);
    case Route::SuitListByTag: return goTagSuit(text("tag"), without({"tag"}), toRoot);
    case Route::Share: {
        auto& share = screens::directory().appShell.shareWebPage;
        // An empty share slot makes the link count as unhandled; a filled one receives the link,
        // content and image as read.
        if (!share.isFilled())
            return false;
        share(text("shareLink"), text("content"), text("image"));
        return true;
    }
    case Route::TileSuit: return goTileSuit(toRoot);
    case Route::WeeklyHotGoods: return goWeeklyHotGoods(toRoot);
    case Route::Dialog:
        // Only viewUserId must be positive; commentId may be 0.
        return id("viewUserId") > 0 ? goDialogWithViewUserId(id("viewUserId"), id("commentId"), toRoot) : true;
    case Route::CloseWebView: closeWebView(); return true;
    case Route::MediaBenefit: return id("mediaId") >= 1 ? goMediaBenefitWithMediaId(id("mediaId"), toRoot) : true;
    case Route::OrderPay: return text("orderId").isEmpty() ? true : goOrderPayWithOrderId(text("orderId"), toRoot);
    case Route::OrderView: return text("orderId").isEmpty() ? true : goOrderViewWithOrderId(text("orderId"), toRoot);
    case Route::OrderVote: return text("orderId").isEmpty() ? true : goOrderVoteWithOrderId(text("orderId"), toRoot);
    case Route::OrderList: return goOrderList(toRoot);
    case Route::CartList: return goCartList(toRoot);
    case Route::SuitBuy:
        // Both ids must be positive; otherwise the link is consumed without a screen.
        return id("viewUserId") > 0 && id("suitId") > 0
            ? goSuitBuyWithViewUserId(id("viewUserId"), id("suitId"), toRoot)
            : true;
    case Route::BeautySuitShow: return goBeatySuitShow(toRoot);
    case Route::RealSuit: return goRealSuit(toRoot);
    case Route::ActivityList: return goActivityList(toRoot);
    case Route::Activity: return id("activityId") > 0 ? goActivityDetail(id("activityId"), toRoot) : true;
    // The brand groupon id is passed without a check, even when it is 0.
    case Route::BrandGroupon: return goBrandGrouponDetail(id("brandGrouponId"), toRoot);
    case Route::GoodsCategory: return goWeeklyHotGoodsWithCategoryId(int32("categoryId"), toRoot);
    case Route::ImpressHomeCategory: return goImpressHomeCategory();
    case Route::ImpressHomeShopkeeperRank: return goImpressHomeShopKeeperRank();
    case Route::Shake: return goShake(toRoot);
    case Route::Coupon: return goCoupon(toRoot);
    case Route::OrderAppendComment:
        return text("orderId").isEmpty() ? true : goAppendCommentWithOrderId(text("orderId"), toRoot);
    case Route::Search: return goSearch(toRoot);
    case Route::Broadcast:
        // The key's presence, not its value, chooses the detail screen over the list.
        if (!text("broadcastId").isEmpty())
            return goBroadcastDetailWithBroadcastId(id("broadcastId"), toRoot);
        return goBroadcastListToRoot(toRoot);
    case Route::NightMarket:
        return text("nightMarketId").isEmpty() ? true
                                               : goNightmarketDetailWithNightmarketId(id("nightMarketId"), toRoot);
    case Route::ProfileMediaCollect: return goMediaCollect(toRoot);
    case Route::RefundOrder: return goRefundOrderList(toRoot);
    case Route::CustomSuit: return goCustomMix(toRoot);
    case Route::PayResult:
        return text("orderId").isEmpty() ? true : goPayResultWithOrderId(text("orderId"), flag("success"), toRoot);
    case Route::WebViewLink: {
        // The target is decoded again. An app link re-enters parseLinkUrl with the same flags, so
        // nested webviewlink links recurse once per level. Any other address goes to openWebPage,
        // which answers true even when it opens nothing.
        const QString address = decodedValue(text("link"));
        if (address.isEmpty())
            return true;
        // The app's own link goes to the router; a file or any other
        // scheme opens nothing.
        if (schemeOf(address) == QLatin1String("qova"))
            return parseLinkUrl(address, toRoot, isInWebView);
        return openWebPage(address, false);
    }
    default: // TalentOveral, TalentDaily, TalentWeekly, TalentNew, ApplyTalent and hosts not in the table
        return noRoute(p, isInWebView);
    }
}

// Inline actions -----------------------------------------------------------------

void QOVAAppLinkManager::bindSocialAccount(const QString& platform)
{
    // Each entry ties a platform name to its bit in oAuthInfo, a tip shown when that bit is
    // already set, and the bind type handed to the delegate.
    struct Binding {
        const char* platform;
        qint64 bit;
        const char* boundTip;
        int bindType;
    };
    static const Binding bindings[] = {
        {"sina", UserInfo::BoundMicroblog, "您已经绑定过新浪微博", 1},
        {"qq", UserInfo::BoundSocialNetwork, "您已经绑定过QQ", 2},
        {"weixin", UserInfo::BoundMessagingApp, "您已经绑定过微信", 6},
    };
    for (const Binding& binding : bindings) {
        if (platform != QLatin1String(binding.platform))
            continue;
        // The binding bits are read on every call, so a binding made since the last link is taken
        // into account.
        const qint64 bound = QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo;
        if (bound & binding.bit)
            CommonUtils::popTipWithMessage(QString::fromUtf8(binding.boundTip));
        else if (auto app = QOVAAppDelegate::shared())
            app->presentWeiboAuthWithBindType(binding.bindType);
        // Only the first matching entry acts; an unknown platform does nothing.
        return;
    }
}

void QOVAAppLinkManager::shareToMessagingApp(const QString& imageUrl, const QString& content, const QString& webUrl)
{
    // Without an image address, the share goes out at once with an empty image, which the action
    // takes as the default thumbnail.
    if (imageUrl.isEmpty()) {
        if (auto app = QOVAAppDelegate::shared())
            app->sendMediaToWeixinWithImage(ui::Image(), content, webUrl);
        return;
    }
    // With an image address, the share waits for the download and runs in its callback. content
    // and webUrl are copied into the callback because the caller's references may be gone when it
    // runs.
    net::ImageDownloader::shared()->downloadImage(
        CommonUtils::createImageUrl(imageUrl),
        [content, webUrl](const ui::Image& image, const std::optional<net::Error>& error) {
            if (auto app = QOVAAppDelegate::shared())
                app->sendMediaToWeixinWithImage(error ? ui::Image() : image, content, webUrl);
        });
}
