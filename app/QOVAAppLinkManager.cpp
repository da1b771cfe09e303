#include "app/QOVAAppLinkManager.h"

#include "app/CustomSuitsOpening.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "app/QOVAShareView.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVATagData.h"
#include "core/ZNExtended.h"
#include "platform/base/user_defaults.h"
#include "platform/device/url_opener.h"
#include "platform/net/image_downloader.h"
#include "platform/views/image.h"
#include "platform/views/alert_view.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVAViewController.h"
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

constexpr int kRouterTabOutfits = 0;
constexpr int kRouterTabGoods = 1;
constexpr int kRouterTabDiscovery = 2;
constexpr int kRouterTabMine = 3;

// A character that may stand in a link as it is.
bool allowedInLink(QChar c)
{
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
        return false;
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
        for (const char byte : text.mid(i, units).toUtf8())
            out += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
        i += units - 1;
    }
    return out;
}

bool isValidLink(const QString& text)
{
    for (QChar c : text)
        if (!allowedInLink(c))
            return false;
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
    if (const qsizetype at = host.lastIndexOf(QLatin1Char('@')); at >= 0)
        host = host.mid(at + 1);
    if (!host.startsWith(QLatin1Char('['))) {
        if (const qsizetype colon = host.indexOf(QLatin1Char(':')); colon >= 0)
            host = host.left(colon);
    }
    return host;
}

std::shared_ptr<ui::NavigationController> navigationStackOf(const std::shared_ptr<ui::ViewController>& controller)
{
    return std::dynamic_pointer_cast<ui::NavigationController>(controller);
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
    if (!whole.isNull() || text.isEmpty())
        return whole;
    QString spaced = text;
    spaced.replace(u'+', u' ');
    QByteArray bytes = spaced.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    auto hex = [](char c) { return QByteArrayView("0123456789abcdefABCDEF").contains(c); };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '%' && i + 2 < bytes.size() && hex(bytes.at(i + 1)) && hex(bytes.at(i + 2))) {
            out += char(QByteArray::fromHex(bytes.mid(i + 1, 2)).at(0));
            i += 2;
        } else {
            out += bytes.at(i);
        }
    }
    const QString result = QString::fromUtf8(out);
    return result.toUtf8() == out ? result : QString(); // escapes of no text: dropped
}

// An action sheet or share sheet still shown (a "takephoto" or "share" link
// opened it) goes before a link opens a screen, which it would cover.
void closeSheets()
{
    if (auto sheet = ui::ActionSheet::visibleSheet())
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    auto app = QOVAAppDelegate::shared();
    if (!app || !app->window)
        return;
    for (const auto& view : app->window->subviews())
        if (auto share = std::dynamic_pointer_cast<QOVAShareView>(view))
            share->tapTheCancelButton();
}

bool isWebPageScreen(const std::shared_ptr<ui::ViewController>& screen)
{
    return screen && screens::directory().uiKit.isWebPage.isFilled() && screens::directory().uiKit.isWebPage(screen);
}

// The screen of a content type; unset for a type that has none.
const screens::Slot<screens::Screen(qint64)>* mediaDetailSlot(int type)
{
    auto& content = screens::directory().content;
    switch (type) {
    case 1:
    case 2:
    case 4: return &content.fashionContent;
    case 8: return &content.tStageDetail;
    case 32: return &content.fashionBenefit;
    case 64: return &content.mediaActivity;
    default: return nullptr;
    }
}

} // namespace

QOVAAppLinkManager& QOVAAppLinkManager::sharedManager()
{
    static QOVAAppLinkManager* manager = new QOVAAppLinkManager; // lives as long as the process
    return *manager;
}

const QHash<QString, int>& QOVAAppLinkManager::navigateMap()
{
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
        qsizetype valueEnd = piece.indexOf(QLatin1Char('='), equals + 1);
        if (valueEnd < 0)
            valueEnd = piece.size();
        const QString key = decodedValue(piece.left(equals));
        const QString value = decodedValue(piece.mid(equals + 1, valueEnd - equals - 1));
        if (key.isNull() || value.isEmpty())
            continue;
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
            closeSheets();
        return route(code, params, toRoot, isInWebView);
    }
    if (isInWebView) {
        if (scheme.isEmpty() || scheme.contains(QLatin1String("taobao")) || scheme.contains(QLatin1String("tmall"))
            || scheme.startsWith(QLatin1String("about")))
            return !QOVAGlobalInstance::sharedInstance()->addTaobaoSche;
        return false;
    }
    if (scheme.startsWith(QLatin1String("http"))) {
        closeSheets();
        return openWebPage(text, text.contains(QLatin1String("pushFromRight"), Qt::CaseInsensitive));
    }
    return false;
}

bool QOVAAppLinkManager::noRoute(const QVariantMap& params, bool isInWebView)
{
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
    if (push)
        pushViewController(page);
    else if (auto app = QOVAAppDelegate::shared())
        app->presentModalNaviWithViewController(page);
    return true;
}

bool QOVAAppLinkManager::route(int code, const QVariantMap& p, bool toRoot, bool isInWebView)
{
    auto text = [&p](const char* key) { return safeStringForKey(p, key); };
    auto int32 = [&p](const char* key) { return safeIntForKey(p, key); };
    // Ids in links are 64-bit.
    auto id = [&p](const char* key) { return safeLongLongForKey(p, key); };
    auto flag = [&p](const char* key) { return safeBoolForKey(p, key); };
    auto without = [&p](std::initializer_list<const char*> keys) {
        QVariantMap rest = p;
        for (const char* key : keys)
            rest.remove(QString::fromLatin1(key));
        return rest;
    };

    switch (Route(code)) {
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
        const QString address = decodedValue(text("link"));
        if (!address.isEmpty())
            device::openURL(QUrl(address));
        return true;
    }
    case Route::Tag:
        if (p.contains(QStringLiteral("tag")))
            return goTagDetail(text("tag"), text("title"), flag("isHotSort"), without({"tag", "isHotSort", "title"}),
                               toRoot);
        return goTagDetail(text("tag"), text("title"), flag("isHotSort"), p, toRoot);
    case Route::Suit: return goSuitDetailWithUserId(id("userId"), id("suitId"), toRoot);
    case Route::ProfileInfo:
        if (text("userId").isEmpty())
            return goMyProfile();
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
        if (!text("suitId").isEmpty())
            return false;
        const int type = text("type").isEmpty() ? 1 : int32("type");
        // Whether it pushed is not the router's answer: only a destination
        // that is not there leaves the link unhandled.
        const auto* slot = mediaDetailSlot(type);
        return goMediaDetail(id("mediaId"), type, toRoot) || !slot || slot->isFilled();
    }
    case Route::Goods: return id("goodsId") == 0 ? true : goGoodsInfoWithGoodsId(id("goodsId"), toRoot);
    case Route::ShoppingCategory: return goShoppingCategory(toRoot);
    case Route::Shopping: return goShopping();
    case Route::TakePhoto: return goTakingPhotoWithSuitFrom(int32("suitFrom"));
    case Route::FansList: return goFansListWithUserId(id("userId"), text("username"), toRoot);
    case Route::FollowedList: return goFollowListWithUserId(id("userId"), text("username"), toRoot);
    case Route::PfeedFollowed: return goImpressHomeFollow();
    case Route::SuitCategoryList: return text("category").isEmpty() ? true : goSuitCategoryList(text("category"), toRoot);
    case Route::PfeedNewly: return true;
    case Route::PfeedHot: return goImpressHomeHot();
    case Route::ProfileComment: return id("userId") == 0 ? true : goBrandOrStarComment(id("userId"), toRoot);
    case Route::Tstage: return id("mediaId") != 0 ? goTstageDetail(id("mediaId"), toRoot) : goTstageList(toRoot);
    case Route::DressPlanning: return goDressPlanningWithShouldReload(false, toRoot);
    case Route::TstageBrand: return goTstageBrand(toRoot);
    case Route::HalfPrice: return goHalfPrice();
    case Route::HowToDress: return goHowToDress(toRoot);
    case Route::SuitListByTag: return goTagSuit(text("tag"), without({"tag"}), toRoot);
    case Route::Share: {
        auto& share = screens::directory().appShell.shareWebPage;
        if (!share.isFilled())
            return false;
        share(text("shareLink"), text("content"), text("image"));
        return true;
    }
    case Route::TileSuit: return goTileSuit(toRoot);
    case Route::WeeklyHotGoods: return goWeeklyHotGoods(toRoot);
    case Route::Dialog:
        return id("viewUserId") > 0 ? goDialogWithViewUserId(id("viewUserId"), id("commentId"), toRoot) : true;
    case Route::CloseWebView: closeWebView(); return true;
    case Route::MediaBenefit: return id("mediaId") >= 1 ? goMediaBenefitWithMediaId(id("mediaId"), toRoot) : true;
    case Route::OrderPay: return text("orderId").isEmpty() ? true : goOrderPayWithOrderId(text("orderId"), toRoot);
    case Route::OrderView: return text("orderId").isEmpty() ? true : goOrderViewWithOrderId(text("orderId"), toRoot);
    case Route::OrderVote: return text("orderId").isEmpty() ? true : goOrderVoteWithOrderId(text("orderId"), toRoot);
    case Route::OrderList: return goOrderList(toRoot);
    case Route::CartList: return goCartList(toRoot);
    case Route::SuitBuy:
        return id("viewUserId") > 0 && id("suitId") > 0
            ? goSuitBuyWithViewUserId(id("viewUserId"), id("suitId"), toRoot)
            : true;
    case Route::BeautySuitShow: return goBeatySuitShow(toRoot);
    case Route::RealSuit: return goRealSuit(toRoot);
    case Route::ActivityList: return goActivityList(toRoot);
    case Route::Activity: return id("activityId") > 0 ? goActivityDetail(id("activityId"), toRoot) : true;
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
        const qint64 bound = QOVAAccountStore::defaultStore()->userInfo()->oAuthInfo;
        if (bound & binding.bit)
            CommonUtils::popTipWithMessage(QString::fromUtf8(binding.boundTip));
        else if (auto app = QOVAAppDelegate::shared())
            app->presentWeiboAuthWithBindType(binding.bindType);
        return;
    }
}

void QOVAAppLinkManager::shareToMessagingApp(const QString& imageUrl, const QString& content, const QString& webUrl)
{
    if (imageUrl.isEmpty()) {
        if (auto app = QOVAAppDelegate::shared())
            app->sendMediaToWeixinWithImage(ui::Image(), content, webUrl);
        return;
    }
    net::ImageDownloader::shared()->downloadImage(
        CommonUtils::createImageUrl(imageUrl),
        [content, webUrl](const ui::Image& image, const std::optional<net::Error>& error) {
            if (auto app = QOVAAppDelegate::shared())
                app->sendMediaToWeixinWithImage(error ? ui::Image() : image, content, webUrl);
        });
}

// Pushing and closing ---------------------------------------------------------------

void QOVAAppLinkManager::pushViewController(const Screen& screen)
{
    auto app = QOVAAppDelegate::shared();
    if (!screen || !app || !app->mainTabViewController)
        return;
    auto tabs = app->mainTabViewController;
    // The top-most screen presented over the tab bar: the one the user sees.
    std::shared_ptr<ui::ViewController> presented = tabs->presentedViewController();
    while (presented && presented->presentedViewController())
        presented = presented->presentedViewController();
    if (auto stack = navigationStackOf(presented)) {
        stack->pushViewController(screen, true);
        return;
    }
    screen->hidesBottomBarWhenPushed = true;
    auto outer = tabs->navigationController();
    if (!outer)
        return;
    if (auto top = std::dynamic_pointer_cast<QOVAViewController>(outer->topViewController()))
        top->pushViewController(screen, true);
    else
        outer->pushViewController(screen, true);
}

void QOVAAppLinkManager::closeWebViewWithAnimated(bool animated)
{
    auto app = QOVAAppDelegate::shared();
    if (!app || !app->mainTabViewController)
        return;
    auto tabs = app->mainTabViewController;
    if (auto presented = navigationStackOf(tabs->presentedViewController()); presented && isWebPageScreen(presented->topViewController())) {
        tabs->dismissViewControllerAnimated(animated);
        return;
    }
    if (auto outer = tabs->navigationController(); outer && isWebPageScreen(outer->topViewController())) {
        outer->popViewControllerAnimated(animated);
        return;
    }
    if (auto tab = navigationStackOf(tabs->selectedViewController()); tab && isWebPageScreen(tab->topViewController()))
        tab->popViewControllerAnimated(animated);
}

// Openers ------------------------------------------------------------------------

std::shared_ptr<MainTabViewController> QOVAAppLinkManager::mainTabBar(Guard guard)
{
    auto app = QOVAAppDelegate::shared();
    auto tabs = app ? app->mainTabViewController : nullptr;
    if (!tabs || (guard == Guard::Count && tabs->viewControllers().empty()))
        return nullptr;
    return tabs;
}

void QOVAAppLinkManager::returnToTabRoot(MainTabViewController& tabs, int tab)
{
    for (const auto& controller : tabs.viewControllers())
        if (auto stack = navigationStackOf(controller))
            stack->popToRootViewControllerAnimated(false);
    if (auto outer = tabs.navigationController())
        outer->popToRootViewControllerAnimated(false);
    tabs.setSelectedIndex(tab);
}

template <class Make>
bool QOVAAppLinkManager::open(bool filled, Guard guard, bool toRoot, int tab, Make make, bool hidesBottomBar,
                              bool hasDestination)
{
    if (!filled)
        return false;
    auto tabs = mainTabBar(guard);
    if (!tabs)
        return true;
    if (toRoot)
        returnToTabRoot(*tabs, tab);
    if (!hasDestination)
        return true; // the arguments name nothing to open
    Screen screen = make();
    if (!screen)
        return false;
    if (hidesBottomBar)
        screen->hidesBottomBarWhenPushed = true;
    pushViewController(screen);
    return true;
}

template <class Show>
bool QOVAAppLinkManager::showTabPage(bool filled, int tab, Show show)
{
    if (!filled)
        return false;
    auto tabs = mainTabBar(Guard::Exists);
    if (!tabs)
        return true;
    returnToTabRoot(*tabs, tab);
    auto selected = tabs->selectedViewController();
    if (auto stack = navigationStackOf(selected))
        selected = stack->topViewController();
    if (selected)
        show(selected);
    return true;
}

bool QOVAAppLinkManager::goHowToDress(bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.howToDress;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); }, true);
}

bool QOVAAppLinkManager::goTagSuit(const QString& tag, const QVariantMap& params, bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.tagImpress;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] {
        return slot(params, QOVAGlobalInstance::sharedInstance()->getSuitTagDataByTag(tag));
    }, true);
}

bool QOVAAppLinkManager::goDressPlanningWithShouldReload(bool, bool toRoot)
{
    auto& slot = screens::directory().outfitDetail.dressPlanning;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(); });
}

bool QOVAAppLinkManager::goTstageBrand(bool toRoot)
{
    auto& slot = screens::directory().content.tStageBrandList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goBrandOrStarComment(qint64 userId, bool toRoot)
{
    auto& slot = screens::directory().community.commentList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(userId); });
}

bool QOVAAppLinkManager::goTstageList(bool toRoot)
{
    auto& slot = screens::directory().content.tStageList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] {
        auto category = std::make_shared<QOVACategoryData>();
        category->categoryName = QStringLiteral("T台秀");
        category->categoryId = 1003;
        return slot(category);
    });
}

bool QOVAAppLinkManager::goTstageDetail(qint64 mediaId, bool toRoot)
{
    auto& slot = screens::directory().content.tStageDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(mediaId); });
}

bool QOVAAppLinkManager::goMediaBenefitWithMediaId(qint64 mediaId, bool toRoot)
{
    auto& slot = screens::directory().content.fashionBenefit;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(mediaId); }, true);
}

bool QOVAAppLinkManager::goSuitCategoryList(const QString& category, bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.categoryImpress;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] {
        auto data = std::make_shared<QOVACategoryData>();
        data->categoryName = category;
        return slot(data);
    });
}

bool QOVAAppLinkManager::goFollowListWithUserId(qint64 userId, const QString& userNickname, bool toRoot)
{
    auto& slot = screens::directory().profile.followedOrFansList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(0, userId, userNickname); });
}

bool QOVAAppLinkManager::goFansListWithUserId(qint64 userId, const QString& userNickname, bool toRoot)
{
    auto& slot = screens::directory().profile.followedOrFansList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(1, userId, userNickname); });
}

bool QOVAAppLinkManager::goShopping()
{
    if (auto tabs = mainTabBar(Guard::Exists))
        returnToTabRoot(*tabs, kRouterTabGoods);
    return true;
}

bool QOVAAppLinkManager::goHalfPrice()
{
    auto& slot = screens::directory().goods.showHotGoods;
    return showTabPage(slot.isFilled(), kRouterTabGoods, [&](const Screen& top) { slot(top); });
}

bool QOVAAppLinkManager::goShoppingCategory(bool toRoot)
{
    auto& slot = screens::directory().goods.searchTag;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(false); });
}

bool QOVAAppLinkManager::goGoodsInfoWithGoodsId(qint64 goodsId, bool toRoot)
{
    auto& slot = screens::directory().goods.goodsDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(goodsId); });
}

bool QOVAAppLinkManager::goExpress(bool toRoot)
{
    auto& slot = screens::directory().content.subject;
    return open(slot.isFilled(), Guard::Exists, toRoot, kRouterTabDiscovery, [&] { return slot(false); }, true);
}

bool QOVAAppLinkManager::goMediaDiscovery()
{
    if (auto tabs = mainTabBar(Guard::Exists))
        returnToTabRoot(*tabs, kRouterTabDiscovery);
    return true;
}

bool QOVAAppLinkManager::goMyProfile()
{
    if (auto tabs = mainTabBar(Guard::Exists))
        returnToTabRoot(*tabs, kRouterTabMine);
    return true;
}

bool QOVAAppLinkManager::goTakingPhotoWithSuitFrom(int suitFrom)
{
    if (auto tabs = mainTabBar(Guard::Exists))
        tabs->takePhotoWithSuitFrom(suitFrom);
    return true;
}

bool QOVAAppLinkManager::goModifyProfile(bool toRoot)
{
    auto& slot = screens::directory().account.newModifyUserInfo;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goFeedback(bool toRoot)
{
    auto& slot = screens::directory().account.feedbackList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goNotifyStatusSwitch(bool toRoot)
{
    auto& slot = screens::directory().account.settingsPage;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goTalentList(const QString& title, int styleType, bool toRoot)
{
    auto& slot = screens::directory().content.styleTalentList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(title, styleType); });
}

bool QOVAAppLinkManager::goFindInterestWithCategory(const QString& category, bool toRoot)
{
    if (!category.isEmpty())
        return goTalentList(category, 8, toRoot);
    auto& slot = screens::directory().community.interestedPersons;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goTalentStyle(const QString& style, bool toRoot)
{
    struct Kind {
        const char* style;
        const char* title;
        int type;
    };
    static const Kind kinds[] = {
        {"甜美", "甜美风达人", 1}, {"轻熟", "轻熟风达人", 5}, {"日韩", "日韩风达人", 3},
        {"欧美", "欧美风达人", 4}, {"复古", "复古风达人", 2},
    };
    const Kind* found = nullptr;
    for (const Kind& kind : kinds) {
        if (style == QString::fromUtf8(kind.style)) {
            found = &kind;
            break;
        }
    }
    auto& slot = screens::directory().content.styleTalentList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits,
                [&] { return slot(QString::fromUtf8(found->title), found->type); }, false, found != nullptr);
}

bool QOVAAppLinkManager::goTalentPopular(bool toRoot)
{
    return goTalentList(QStringLiteral("时尚红人"), 6, toRoot);
}

bool QOVAAppLinkManager::goTalentShopkeeper(bool toRoot)
{
    return goTalentList(QStringLiteral("时尚店主"), 7, toRoot);
}

bool QOVAAppLinkManager::goMediaDetail(qint64 mediaId, int type, bool toRoot)
{
    const auto* slot = mediaDetailSlot(type);
    if (slot && !slot->isFilled())
        return false;
    auto tabs = mainTabBar(Guard::Count);
    if (!tabs)
        return false;
    if (toRoot)
        returnToTabRoot(*tabs, kRouterTabOutfits);
    if (!slot)
        return false;
    Screen screen = (*slot)(mediaId);
    if (!screen)
        return false;
    if (type == 32)
        screen->hidesBottomBarWhenPushed = true;
    pushViewController(screen);
    return true;
}

bool QOVAAppLinkManager::goTagDetail(const QString& tag, const QString& titleString, bool isHotSort,
                                     const QVariantMap& params, bool toRoot)
{
    auto& slot = screens::directory().goods.shoppingList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits,
                [&] { return slot(params, tag, titleString, isHotSort); });
}

bool QOVAAppLinkManager::goOtherProfile(qint64 userId, int userType, bool toRoot)
{
    auto& d = screens::directory();
    const bool filled = userType == 16                     ? d.profile.shopkeeperProfile.isFilled()
        : (userType == 2 || userType == 4)                 ? d.content.star.isFilled()
        : userType == 8                                    ? d.content.brandStar.isFilled()
                                                           : d.profile.diary.isFilled();
    const bool opensNothing = userId == 0 || userId == 1000000000 || userId == 1000000001;
    return open(filled, Guard::Count, toRoot, kRouterTabOutfits, [&]() -> Screen {
        if (userType == 16)
            return d.profile.shopkeeperProfile(userId);
        if (userType == 2 || userType == 4)
            return d.content.star(userId, userType);
        if (userType == 8)
            return d.content.brandStar(userId, 8);
        return d.profile.diary(userId);
    }, false, !opensNothing);
}

bool QOVAAppLinkManager::goSuitPublish(bool toRoot)
{
    auto& slot = screens::directory().profile.ownDiary;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabMine, [&] { return slot(); });
}

bool QOVAAppLinkManager::goTileSuit(bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.beautySuitShowList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(1); });
}

bool QOVAAppLinkManager::goBeatySuitShow(bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.beautySuitShow;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(); });
}

bool QOVAAppLinkManager::goRealSuit(bool toRoot)
{
    auto& slot = screens::directory().outfitFeeds.beautySuitShowList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(0); });
}

bool QOVAAppLinkManager::goActivityList(bool toRoot)
{
    auto& slot = screens::directory().content.activityList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(); });
}

bool QOVAAppLinkManager::goActivityDetail(qint64 activityId, bool toRoot)
{
    auto& slot = screens::directory().content.activityDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(activityId); });
}

bool QOVAAppLinkManager::goBrandGrouponDetail(qint64 brandGrouponId, bool toRoot)
{
    auto& slot = screens::directory().goods.brandDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(brandGrouponId); });
}

bool QOVAAppLinkManager::goWeeklyHotGoodsWithCategoryId(int categoryId, bool toRoot)
{
    auto& slot = screens::directory().goods.weeklyHot;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] {
        auto tagType = QOVALocalDataManager::getTagsDataWithCategoryId(categoryId);
        if (!tagType) {
            tagType = std::make_shared<QOVATagTypeData>();
            tagType->categoryId = categoryId;
        }
        return slot(tagType);
    });
}

bool QOVAAppLinkManager::goShake(bool toRoot)
{
    auto& slot = screens::directory().promotions.shakeShake;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(); });
}

bool QOVAAppLinkManager::goCoupon(bool toRoot)
{
    auto& slot = screens::directory().promotions.couponList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(); });
}

bool QOVAAppLinkManager::goAppendCommentWithOrderId(const QString& orderId, bool toRoot)
{
    auto& slot = screens::directory().orders.appendComment;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(orderId); });
}

bool QOVAAppLinkManager::goSearch(bool toRoot)
{
    auto& slot = screens::directory().goods.searchHome;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goWeeklyHotGoods(bool toRoot)
{
    auto& slot = screens::directory().goods.weeklyHot;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabDiscovery, [&] { return slot(nullptr); });
}

bool QOVAAppLinkManager::goSuitCollect(bool toRoot)
{
    auto& slot = screens::directory().profile.myCollect;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(0); });
}

bool QOVAAppLinkManager::goMediaCollect(bool toRoot)
{
    auto& slot = screens::directory().profile.myCollect;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(2); });
}

bool QOVAAppLinkManager::goGoodsCollect(bool toRoot)
{
    auto& slot = screens::directory().profile.myCollect;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(1); });
}

bool QOVAAppLinkManager::goSuitDetailWithUserId(qint64 userId, qint64 suitId, bool toRoot)
{
    auto& slot = screens::directory().outfitDetail.suitDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(userId, suitId); });
}

bool QOVAAppLinkManager::goDialogWithViewUserId(qint64 viewUserId, qint64, bool toRoot)
{
    auto& slot = screens::directory().community.chat;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(viewUserId); });
}

bool QOVAAppLinkManager::goOrderPayWithOrderId(const QString& orderId, bool toRoot)
{
    auto& slot = screens::directory().orders.payment;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(orderId); });
}

bool QOVAAppLinkManager::goOrderViewWithOrderId(const QString& orderId, bool toRoot)
{
    auto& slot = screens::directory().orders.orderDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(orderId); });
}

bool QOVAAppLinkManager::goOrderVoteWithOrderId(const QString& orderId, bool toRoot)
{
    auto& slot = screens::directory().orders.commentGoods;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(orderId); });
}

bool QOVAAppLinkManager::goOrderList(bool toRoot)
{
    auto& slot = screens::directory().orders.myOrders;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabMine, [&] { return slot(); });
}

bool QOVAAppLinkManager::goRefundOrderList(bool toRoot)
{
    auto& slot = screens::directory().orders.refundsOrderList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabMine, [&] { return slot(); });
}

bool QOVAAppLinkManager::goCustomMix(bool toRoot)
{
    auto& feeds = screens::directory().outfitFeeds;
    if (!feeds.customSuitList.isFilled())
        return false;
    auto tabs = mainTabBar(Guard::Count);
    if (!tabs)
        return true;
    if (toRoot)
        returnToTabRoot(*tabs, kRouterTabDiscovery);
    return openCustomSuits([](const screens::Screen& screen) { sharedManager().pushViewController(screen); });
}

bool QOVAAppLinkManager::goPayResultWithOrderId(const QString& orderId, bool success, bool toRoot)
{
    auto& slot = screens::directory().orders.paymentResult;
    if (!slot.isFilled())
        return false;
    auto tabs = mainTabBar(Guard::Count);
    if (!tabs)
        return true;
    if (toRoot)
        returnToTabRoot(*tabs, kRouterTabOutfits);
    closeWebViewWithAnimated(false);
    // Anyone may open this link: a payment said to be done is checked (0).
    auto screen = slot(orderId, success ? 0 : 3);
    if (!screen)
        return false;
    pushViewController(screen);
    return true;
}

bool QOVAAppLinkManager::goCartList(bool toRoot)
{
    auto& slot = screens::directory().orders.shoppingCart;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goSuitBuyWithViewUserId(qint64 viewUserId, qint64 suitId, bool toRoot)
{
    auto& slot = screens::directory().orders.suitSkuInfo;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(suitId, viewUserId); });
}

bool QOVAAppLinkManager::goBroadcastListToRoot(bool toRoot)
{
    auto& slot = screens::directory().community.shopperBroadcast;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(false); });
}

bool QOVAAppLinkManager::goBroadcastDetailWithBroadcastId(qint64 broadcastId, bool toRoot)
{
    auto& slot = screens::directory().community.broadcastDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(broadcastId); });
}

bool QOVAAppLinkManager::goNightmarketDetailWithNightmarketId(qint64 nightMarketId, bool toRoot)
{
    auto& slot = screens::directory().promotions.nightmarket;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(nightMarketId); });
}

bool QOVAAppLinkManager::goImpressHomeHot()
{
    auto& slot = screens::directory().outfitFeeds.showPicks;
    return showTabPage(slot.isFilled(), kRouterTabOutfits, [&](const Screen& top) { slot(top); });
}

bool QOVAAppLinkManager::goImpressHomeFollow()
{
    auto& slot = screens::directory().outfitFeeds.showFollow;
    return showTabPage(slot.isFilled(), kRouterTabOutfits, [&](const Screen& top) { slot(top); });
}

bool QOVAAppLinkManager::goImpressHomeCategory()
{
    auto& slot = screens::directory().outfitFeeds.showCategory;
    return showTabPage(slot.isFilled(), kRouterTabOutfits, [&](const Screen& top) { slot(top); });
}

bool QOVAAppLinkManager::goImpressHomeShopKeeperRank()
{
    auto& slot = screens::directory().outfitFeeds.showShopkeeper;
    return showTabPage(slot.isFilled(), kRouterTabOutfits, [&](const Screen& top) { slot(top); });
}
