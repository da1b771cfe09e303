#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace ui {
class ViewController;
}
class MainTabViewController;

// The in-app link router: turns a link into navigation. Links of the app's
// own scheme, qova://<host>?<key>=<value>&..., name a destination by their
// host (one of 73, route codes 100 to 172) and carry its arguments in the
// query; the router reads them and calls the destination's opener, which
// makes the screen through the screen directory and pushes it, or does a
// small action itself. Web addresses open the in-app web page.
//
// The openers are also called directly by screens of later folders. Each
// answers false only when its destination's screen is not there (its
// directory slot is not filled, or made nothing): the router then answers
// that the link was not handled. Otherwise it answers true, also when it
// found nothing to open (the main tab bar not up, an argument that fails its
// check).
//
// One router for the process (sharedManager()); main thread only.
class QOVAAppLinkManager {
public:
    using Screen = std::shared_ptr<ui::ViewController>;

    static QOVAAppLinkManager& sharedManager();

    // The host table: host to route code, built on first use.
    const QHash<QString, int>& navigateMap();

    // Routes a link. toRoot: the opener first returns every stack to its
    // root and selects its tab (links from outside the app). isInWebView: the
    // caller is one of the app's web pages deciding whether to load a link.
    // True when the link was consumed (a web page must not load it).
    bool parseLinkUrl(const QString& link, bool toRoot, bool isInWebView);

    // The parameter map of a whole link (empty without "?") and of a query.
    // Pieces without "=", with an empty or undecodable value or an
    // undecodable key are skipped; a later key wins.
    static QVariantMap parameterDictFromUrl(const QString& link);
    static QVariantMap parameterDictionaryFromQuery(const QString& query);

    // Pushes a screen onto the stack the user sees: a navigation stack
    // presented over the main tab bar, else the outer stack above the tab
    // bar (the screen then hides the bottom bar).
    void pushViewController(const Screen& screen);
    // Closes the web page in front, if one is.
    void closeWebView() { closeWebViewWithAnimated(true); }
    void closeWebViewWithAnimated(bool animated);

    // Openers ------------------------------------------------------------------
    // Tabs: 0 outfits, 1 goods, 2 discovery, 3 my page. Ids are 64-bit.

    bool goHowToDress(bool toRoot);
    bool goTagSuit(const QString& tag, const QVariantMap& params, bool toRoot);
    bool goDressPlanningWithShouldReload(bool shouldReload, bool toRoot);
    bool goTstageBrand(bool toRoot);
    bool goBrandOrStarComment(qint64 userId, bool toRoot);
    bool goTstageList(bool toRoot);
    bool goTstageDetail(qint64 mediaId, bool toRoot);
    bool goMediaBenefitWithMediaId(qint64 mediaId, bool toRoot);
    bool goSuitCategoryList(const QString& category, bool toRoot);
    bool goFollowListWithUserId(qint64 userId, const QString& userNickname, bool toRoot);
    bool goFansListWithUserId(qint64 userId, const QString& userNickname, bool toRoot);
    bool goShopping();
    bool goHalfPrice();
    bool goShoppingCategory(bool toRoot);
    bool goGoodsInfoWithGoodsId(qint64 goodsId, bool toRoot);
    bool goExpress(bool toRoot);
    bool goMediaDiscovery();
    bool goMyProfile();
    bool goTakingPhotoWithSuitFrom(int suitFrom);
    bool goModifyProfile(bool toRoot);
    bool goFeedback(bool toRoot);
    bool goNotifyStatusSwitch(bool toRoot);
    bool goFindInterestWithCategory(const QString& category, bool toRoot);
    bool goTalentStyle(const QString& style, bool toRoot);
    bool goTalentPopular(bool toRoot);
    bool goTalentShopkeeper(bool toRoot);
    // True when it pushed a screen (types 1, 2, 4, 8, 32 and 64).
    bool goMediaDetail(qint64 mediaId, int type, bool toRoot);
    bool goTagDetail(const QString& tag, const QString& titleString, bool isHotSort, const QVariantMap& params,
                     bool toRoot);
    bool goOtherProfile(qint64 userId, int userType, bool toRoot);
    bool goSuitPublish(bool toRoot);
    bool goTileSuit(bool toRoot);
    bool goBeatySuitShow(bool toRoot);
    bool goRealSuit(bool toRoot);
    bool goActivityList(bool toRoot);
    bool goActivityDetail(qint64 activityId, bool toRoot);
    bool goBrandGrouponDetail(qint64 brandGrouponId, bool toRoot);
    bool goWeeklyHotGoodsWithCategoryId(int categoryId, bool toRoot);
    bool goShake(bool toRoot);
    bool goCoupon(bool toRoot);
    bool goAppendCommentWithOrderId(const QString& orderId, bool toRoot);
    bool goSearch(bool toRoot);
    bool goWeeklyHotGoods(bool toRoot);
    bool goSuitCollect(bool toRoot);
    bool goMediaCollect(bool toRoot);
    bool goGoodsCollect(bool toRoot);
    bool goSuitDetailWithUserId(qint64 userId, qint64 suitId, bool toRoot);
    bool goDialogWithViewUserId(qint64 viewUserId, qint64 commentId, bool toRoot);
    bool goOrderPayWithOrderId(const QString& orderId, bool toRoot);
    bool goOrderViewWithOrderId(const QString& orderId, bool toRoot);
    bool goOrderVoteWithOrderId(const QString& orderId, bool toRoot);
    bool goOrderList(bool toRoot);
    bool goRefundOrderList(bool toRoot);
    // The custom outfits: the stored tags, else the service's favourite tags
    // (stored), else the tag picker; may push later, from the reply.
    bool goCustomMix(bool toRoot);
    // Closes the web page in front, then the payment result. A link's
    // "success" is only a hint: a payment said to have succeeded is checked
    // with the service by the result screen.
    bool goPayResultWithOrderId(const QString& orderId, bool success, bool toRoot);
    bool goCartList(bool toRoot);
    bool goSuitBuyWithViewUserId(qint64 viewUserId, qint64 suitId, bool toRoot);
    bool goBroadcastListToRoot(bool toRoot);
    bool goBroadcastDetailWithBroadcastId(qint64 broadcastId, bool toRoot);
    bool goNightmarketDetailWithNightmarketId(qint64 nightMarketId, bool toRoot);
    bool goImpressHomeHot();
    bool goImpressHomeFollow();
    bool goImpressHomeCategory();
    bool goImpressHomeShopKeeperRank();

private:
    QOVAAppLinkManager() = default;

    // The tabs the openers select.
    static constexpr int kRouterTabOutfits = 0;
    static constexpr int kRouterTabGoods = 1;
    static constexpr int kRouterTabDiscovery = 2;
    static constexpr int kRouterTabMine = 3;

    enum class Guard { Count, Exists };
    // The main tab bar when the guard lets the opener on, else null.
    static std::shared_ptr<MainTabViewController> mainTabBar(Guard guard);
    // Pops every tab's stack and the outer stack to their roots (not
    // animated) and selects the tab.
    static void returnToTabRoot(MainTabViewController& tabs, int tab);
    // The opener's pattern (defined in AppLinkOpening.h): false when the destination is not there
    // (`filled` false, or `make` made nothing); else the guard, the return
    // to the tab root, and, when the arguments name a destination, the
    // screen made and pushed.
    template <class Make>
    bool open(bool filled, Guard guard, bool toRoot, int tab, Make make, bool hidesBottomBar = false,
              bool hasDestination = true);
    // Selects the tab from its root and hands the tab's top screen to `show`.
    template <class Show>
    bool showTabPage(bool filled, int tab, Show show);
    bool goTalentList(const QString& title, int styleType, bool toRoot);

    // The action of a route code; the router's answer.
    bool route(int code, const QVariantMap& params, bool toRoot, bool isInWebView);
    bool noRoute(const QVariantMap& params, bool isInWebView);
    bool openWebPage(const QString& address, bool push);
    void bindSocialAccount(const QString& platform);
    void shareToMessagingApp(const QString& imageUrl, const QString& content, const QString& webUrl);

    QHash<QString, int> navigateMap_;
};
