#pragma once

// The screen directory: how a folder opens or embeds a screen or view that a
// later folder builds (a folder includes only from folders before it).
//
// Every such screen has one typed maker slot here, grouped by the subsystem
// that builds it; the parameters are what its maker needs to set the screen
// up (its init arguments and the setters called before it is shown). The
// folder that owns the screen fills its slots in its own install function,
// and the program's entry calls every install at start-up. A caller asks the
// slot and shows what it answers:
//
//     if (auto page = screens::directory().content.star(uid, userType))
//         pushViewController(page, true);
//
// An unfilled slot answers nothing (a null screen, false, or nothing at all
// for an action) and logs its name once, so its control does nothing. Tests
// fill the slots they need with recording fakes and call
// screens::resetDirectory() afterwards.
//
// Adding a screen: declare one slot in its subsystem's group below, named
// after the screen or the action in lower camel case, with the parameters its
// callers pass and the kind of the result (Screen for a screen, a plain type
// for an action); fill it in the owning folder's install function.

#include "platform/views/image.h"

#include <QString>
#include <QStringList>
#include <QList>
#include <QVariantMap>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ui {
class View;
class ViewController;
class WebView;
}
class CartGoodsDeleteDelegate;
class OrderCouponListData;
class OrderGoodsData;
class QOVAActivityData;
class QOVAAddressData;
class QOVAOrderData;
class QOVAGoodsData;
class QOVACategoryData;
class QOVACommentData;
class QOVACouponsData;
class QOVACollectGoodsDelegate;
class QOVACollectSuitDelegate;
class QOVAScrollPositionDelegate;
class QOVAStyleDataSource;
class QOVASuitData;
class ShopCouponData;
class QOVASuitTag;
class QOVASuitTagCombination;
class QOVATagTypeData;

namespace screens {

using Screen = std::shared_ptr<ui::ViewController>;

// Logs, once per slot, that an unfilled slot was asked.
void reportUnfilled(const char* name, bool& logged);

template <class Signature>
class Slot;

// One maker slot: filled with a function of the signature, asked like one.
template <class R, class... Args>
class Slot<R(Args...)> {
public:
    using Maker = std::function<R(Args...)>;

    explicit Slot(const char* name) : name_(name) {}

    void fill(Maker maker) { maker_ = std::move(maker); }
    void clear() { maker_ = nullptr; }
    bool isFilled() const { return bool(maker_); }
    const char* name() const { return name_; }

    // The maker's answer; unfilled: R() (and the name logged once).
    R operator()(Args... args) const
    {
        if (!maker_) {
            reportUnfilled(name_, logged_);
            if constexpr (!std::is_void_v<R>)
                return R();
            else
                return;
        }
        return maker_(std::forward<Args>(args)...);
    }

private:
    const char* name_;
    Maker maker_;
    mutable bool logged_ = false;
};

// Shared UI kit (ui/).
struct UiKitScreens {
    // The app's photo picker (camera, or the photo library for any other
    // source type). `picked` gets the chosen picture, unedited; `cancelled`
    // runs when the user gives up. The picker is presented by the caller.
    Slot<Screen(int sourceType, std::function<void(const ui::Image& picture)> picked,
                std::function<void()> cancelled)>
        imagePicker{"uiKit.imagePicker"};
    // Whether the picker can use a camera; unfilled: no camera.
    Slot<bool()> cameraAvailable{"uiKit.cameraAvailable"};
    // The in-app web browser for an address; isTaobaoWeb: a page of the
    // outside shopping site; shouldShareButtonHide: no share button when
    // pushed. The caller pushes it or presents it (appShell.presentModalNavi).
    Slot<Screen(const QString& urlString, bool isTaobaoWeb, bool shouldShareButtonHide)> webPage{"uiKit.webPage"};
    // Whether a screen is the in-app web browser; isTaobaoWebPage: one
    // showing the outside shopping site. Unfilled: false.
    Slot<bool(const Screen& screen)> isWebPage{"uiKit.isWebPage"};
    Slot<bool(const Screen& screen)> isTaobaoWebPage{"uiKit.isTaobaoWebPage"};
    // A bare web page view on the app's web engine, for a screen that shows
    // pages itself; unfilled (null) where no web engine runs.
    Slot<std::shared_ptr<ui::WebView>()> webView{"uiKit.webView"};
};

// App shell (app/ and the link router).
struct AppShellScreens {
    // Routes an in-app link (the link router's parseLinkUrl:toRoot:isInWebView:);
    // true when it handled the link.
    Slot<bool(const QString& link, bool toRoot, bool isInWebView)> openAppLink{"appShell.openAppLink"};
    // The store's product page of another app (the store sheet), to be
    // presented; the link is the app's page for when no sheet can show it.
    Slot<Screen(qint64 appId, const QString& appLink)> appStorePage{"appShell.appStorePage"};
    // Pushes a screen the way the link router does (on a navigation stack
    // presented over the main tab bar, else above the tab bar), animated.
    Slot<void(const Screen& screen)> pushViewController{"appShell.pushViewController"};
    // Presents a screen modally in a navigation stack of its own (with a
    // hidden bar) over the top-most presented screen of the main tab bar.
    Slot<void(const Screen& screen)> presentModalNavi{"appShell.presentModalNavi"};
    // Opens the share sheet for a web page: its address, text and picture address.
    Slot<void(const QString& shareLink, const QString& content, const QString& imageURL)> shareWebPage{
        "appShell.shareWebPage"};
};

// Outfit feeds and lists (outfits/feeds/).
struct OutfitFeedScreens {
    Slot<Screen()> impressHome{"outfitFeeds.impressHome"};       // root of tab 0
    Slot<Screen()> beautySuitShow{"outfitFeeds.beautySuitShow"}; // users' outfit show
    Slot<Screen()> howToDress{"outfitFeeds.howToDress"};
    // The same browser opened from the outfit search bar; popKeyboardBool:
    // the search field takes the keyboard when the screen appears.
    Slot<Screen(bool popKeyboardBool)> howToDressSearch{"outfitFeeds.howToDressSearch"};
    // The custom outfit list; mineCustomSuitTags empty: left unset.
    Slot<Screen(const QStringList& mineCustomSuitTags)> customSuitList{"outfitFeeds.customSuitList"};
    Slot<Screen()> customSuitTagSelector{"outfitFeeds.customSuitTagSelector"};
    // Outfits of a tag: the link's other parameters, then the tag.
    Slot<Screen(const QVariantMap& params, const std::shared_ptr<QOVASuitTag>& suitTag)> tagImpress{
        "outfitFeeds.tagImpress"};
    // Outfits of a combination of tags (its picture, key point and tags).
    Slot<Screen(const std::shared_ptr<QOVASuitTagCombination>& tagCombination)> tagCombinationImpress{
        "outfitFeeds.tagCombinationImpress"};
    // Outfits of a category (only its name set).
    Slot<Screen(const std::shared_ptr<QOVACategoryData>& categoryData)> categoryImpress{"outfitFeeds.categoryImpress"};
    // Users' outfit shows: suitFrom 1 flat lays, 0 real photos.
    Slot<Screen(int suitFrom)> beautySuitShowList{"outfitFeeds.beautySuitShowList"};
    // The pages of the outfits home (the root of tab 0); they do nothing to
    // a screen that is not the outfits home.
    Slot<void(const Screen& impressHome)> showPicks{"outfitFeeds.showPicks"};
    Slot<void(const Screen& impressHome)> showFollow{"outfitFeeds.showFollow"};
    Slot<void(const Screen& impressHome)> showCategory{"outfitFeeds.showCategory"};
    Slot<void(const Screen& impressHome)> showShopkeeper{"outfitFeeds.showShopkeeper"};
    // Screens of later folders that the outfit lists open, filled by their
    // folders: the fashion themes of an outfit tag.
    Slot<Screen(const QString& tagName)> tagSubjects{"outfitFeeds.tagSubjects"};
};

// Outfit detail, dress planning and publishing (outfits/detail/).
struct OutfitDetailScreens {
    Slot<Screen()> dressPlanning{"outfitDetail.dressPlanning"}; // tomorrow's outfit
    // The crop step of a picked photo; `passImageValue` gets the cropped picture.
    Slot<Screen(const ui::Image& selectImage, std::function<void(const ui::Image& cropped)> passImageValue)>
        selectImage{"outfitDetail.selectImage"};
    // The publish form of an own outfit photo.
    Slot<Screen(const ui::Image& passedImage, qint64 activityId, int suitFrom, bool shouldJumpToActivityDetail,
                const QString& activityName)>
        diaryInfo{"outfitDetail.diaryInfo"};
    // The publish form editing an own outfit: its record and a picture of
    // its photo as the detail page shows it. Filled by the publishing form.
    Slot<Screen(const std::shared_ptr<QOVASuitData>& suitData, const ui::Image& passedImage)> editSuit{
        "outfitDetail.editSuit"};
    // The outfit detail pager opened by ids alone.
    Slot<Screen(qint64 userId, qint64 suitId)> suitDetail{"outfitDetail.suitDetail"};
    // Where the pager opened from a list starts.
    struct SuitDetailOptions {
        bool scrollingToGoods = false;
        bool scrollingToComment = false;
        bool shouldCommentDirectly = false;
    };
    // The outfit detail pager opened on an outfit of a list: the list's own
    // record, the list it swipes through (it reads the list again at its end,
    // so outfits loaded meanwhile appear), the list told of likes and
    // deletions, and the waterfall that follows the pager (may be null).
    // The caller pushes it.
    Slot<Screen(const std::shared_ptr<QOVASuitData>& suitData, const std::shared_ptr<QOVAStyleDataSource>& suitList,
                std::weak_ptr<QOVACollectSuitDelegate> delegate, std::weak_ptr<QOVAScrollPositionDelegate> slideDelegate,
                const SuitDetailOptions& options)>
        suitDetailInList{"outfitDetail.suitDetailInList"};
};

// How the goods detail pager is opened on goods of a list.
struct GoodsDetailOptions {
    qint64 goodsId = 0;                           // the goods shown first
    std::shared_ptr<QOVAGoodsData> goodsInfoData; // its record, when held
    // The caller's list holder, held by the pager (never copied): goods the
    // list loads later become reachable, and records the pager loads or likes
    // are the list's own. Null: the goods below, or the one goods only.
    std::shared_ptr<QOVAStyleDataSource> goodsInfoDataSource;
    // A list that lives in no holder of the caller (an outfit's goods, the
    // days of the shopping tab): the pager keeps these records in a holder
    // of its own.
    QList<std::shared_ptr<QOVAGoodsData>> goodsInfoDataArray;
    int pageId = 0;                                          // of the opening screen
    std::weak_ptr<QOVACollectGoodsDelegate> delegate;        // told of likes
    std::weak_ptr<QOVAScrollPositionDelegate> slideDelegate; // told of the page shown
};

// Goods and shopping (goods/).
struct GoodsScreens {
    Slot<Screen()> shopping{"goods.shopping"}; // root of tab 1
    // The goods search; popKeyboardBool: its field takes the keyboard when it appears.
    Slot<Screen(bool popKeyboardBool)> searchTag{"goods.searchTag"};
    // The half-price list of the goods tab's root; nothing for another screen.
    Slot<void(const Screen& shopping)> showHotGoods{"goods.showHotGoods"};
    Slot<Screen(qint64 goodsId)> goodsDetail{"goods.goodsDetail"};
    // The goods detail pager over goods of a list; the caller pushes it.
    Slot<Screen(const GoodsDetailOptions& options)> goodsDetailInList{"goods.goodsDetailInList"};
    // Goods of a tag: the link's other parameters, the tag, the title, hot first.
    Slot<Screen(const QVariantMap& params, const QString& singleTag, const QString& titleString, bool defaultIsHotSort)>
        shoppingList{"goods.shoppingList"};
    // The weekly hot goods; tagTypeData null: no tag type (all categories).
    Slot<Screen(const std::shared_ptr<QOVATagTypeData>& tagTypeData)> weeklyHot{"goods.weeklyHot"};
    Slot<Screen(qint64 brandGrouponID)> brandDetail{"goods.brandDetail"};
    Slot<Screen()> searchHome{"goods.searchHome"};
};

// Cart, checkout, payment and orders (orders/).
struct OrderScreens {
    Slot<Screen()> shoppingCart{"orders.shoppingCart"};
    // A cart screen told the counts of its lines (the goods page keeps its
    // badge with them).
    Slot<Screen(std::weak_ptr<CartGoodsDeleteDelegate> delegate)> shoppingCartWithDelegate{
        "orders.shoppingCartWithDelegate"};
    // Whether a screen is a cart screen, and making one reload its list (a
    // call while its load runs is ignored): screens that put goods into the
    // cart find the first cart in their navigation stack with these.
    Slot<bool(const Screen& screen)> isShoppingCart{"orders.isShoppingCart"};
    Slot<void(const Screen& cart)> reloadShoppingCart{"orders.reloadShoppingCart"};
    // Checkout of new goods lines (goods id, SKU id and count are read), with
    // the page id of the screen that opens it.
    Slot<Screen(const QList<std::shared_ptr<OrderGoodsData>>& goodsArray, int pageId)> checkoutGoods{
        "orders.checkoutGoods"};
    Slot<Screen(qint64 suitId, qint64 viewUserId)> suitSkuInfo{"orders.suitSkuInfo"};
    Slot<Screen(const QString& orderId)> payment{"orders.payment"};
    Slot<Screen(const QString& orderId)> orderDetail{"orders.orderDetail"};
    Slot<Screen(const QString& orderId)> commentGoods{"orders.commentGoods"};
    Slot<Screen(const QString& orderId)> appendComment{"orders.appendComment"};
    Slot<Screen()> myOrders{"orders.myOrders"};
    Slot<Screen()> refundsOrderList{"orders.refundsOrderList"};
    // The payment result; payResultType 0: not known yet (the screen asks
    // the service), 1 paid, 3 failed.
    Slot<Screen(const QString& orderId, int payResultType)> paymentResult{"orders.paymentResult"};
    // Checkout's delivery address: the address list when the order has an
    // address (`current`), else the editor of a new one; `selected` gets the
    // address chosen or saved.
    Slot<Screen(const std::shared_ptr<QOVAAddressData>& current,
                std::function<void(const std::shared_ptr<QOVAAddressData>& address)> selected)>
        addressList{"orders.addressList"};
    // Pay for me: a friend is asked to pay the order.
    Slot<Screen(const std::shared_ptr<QOVAOrderData>& order)> agentPay{"orders.agentPay"};
};

// Fashion content (content/).
struct ContentScreens {
    Slot<Screen(bool haveNewSubject)> subject{"content.subject"}; // the theme list
    Slot<Screen(const std::shared_ptr<QOVACategoryData>& categoryData)> tStageList{"content.tStageList"};
    Slot<Screen(qint64 userId, int userType)> star{"content.star"};           // user types 2 and 4
    Slot<Screen(qint64 userId, int userType)> brandStar{"content.brandStar"}; // user type 8
    Slot<Screen(qint64 mediaId)> fashionContent{"content.fashionContent"}; // theme kinds 1, 2 and 4
    // Whether a screen is a fashion theme; setShouldShowCartTip makes one
    // play its cart hint the next time it shows (goods went into the cart).
    Slot<bool(const Screen& screen)> isFashionContent{"content.isFashionContent"};
    Slot<void(const Screen& screen)> setShouldShowCartTip{"content.setShouldShowCartTip"};
    Slot<Screen(qint64 mediaId)> tStageDetail{"content.tStageDetail"};     // runway show
    Slot<Screen(qint64 mediaId)> fashionBenefit{"content.fashionBenefit"}; // benefit theme
    Slot<Screen(qint64 mediaId)> mediaActivity{"content.mediaActivity"};   // activity theme
    Slot<Screen()> tStageBrandList{"content.tStageBrandList"};
    // Style talents of a kind (1 to 8) under a title.
    Slot<Screen(const QString& titleStr, int styleType)> styleTalentList{"content.styleTalentList"};
    Slot<Screen()> activityList{"content.activityList"};
    Slot<Screen(qint64 activityId)> activityDetail{"content.activityDetail"};
    // The activity picker of the publish form: the activity chosen so far
    // (0 none) and who gets the one the user picks. The caller pushes it.
    Slot<Screen(qint64 selectedActivityId, std::function<void(const std::shared_ptr<QOVAActivityData>&)> didSelect)>
        suitAddActivity{"content.suitAddActivity"};
};

// Community and messaging (community/).
struct CommunityScreens {
    Slot<Screen(bool hasNewBroadCast)> shopperBroadcast{"community.shopperBroadcast"};
    Slot<Screen()> interestedPersons{"community.interestedPersons"};
    // A star's or brand's comment board.
    Slot<Screen(qint64 userId)> commentList{"community.commentList"};
    // The comments of an outfit (titled "评论"); `commented` runs once for
    // every comment sent there.
    Slot<Screen(qint64 suitId, qint64 suitUserId, std::function<void()> commented)> suitCommentList{
        "community.suitCommentList"};
    Slot<Screen(qint64 viewUserId)> chat{"community.chat"};
    // The chat with a shop about one order (the order card shown in it).
    Slot<Screen(qint64 viewUserId, const std::shared_ptr<QOVAOrderData>& order, const QString& titleString)> orderChat{
        "community.orderChat"};
    // The chat with a shop owner about a goods item (sent along with the
    // messages), titled with the owner's name.
    Slot<Screen(qint64 viewUserId, const QString& titleString, const std::shared_ptr<QOVAGoodsData>& goodsData)>
        chatWithGoods{"community.chatWithGoods"};
    // The chat with an outfit's owner about the outfit (sent along with the
    // messages), titled with the owner's name.
    Slot<Screen(qint64 viewUserId, const QString& titleString, const std::shared_ptr<QOVASuitData>& suitData)>
        chatWithSuit{"community.chatWithSuit"};
    Slot<Screen(qint64 broadcastId)> broadcastDetail{"community.broadcastDetail"};
    // The shared comment list: a theme's (commentType 0, mediaId), a user's
    // board (1, userId) or an outfit's (2, suitId and its owner suitUserId).
    // `userDoComment` runs after a comment was posted there.
    struct CommentListOptions {
        int commentType = 0;
        qint64 mediaId = 0;
        qint64 userId = 0;
        qint64 suitId = 0;
        qint64 suitUserId = 0;
        QString titleStr;
        bool isPresented = false;
        std::function<void(const std::shared_ptr<QOVACommentData>& comment)> userDoComment;
    };
    Slot<Screen(const CommentListOptions& options)> commentListWithOptions{"community.commentListWithOptions"};
    // A plain web page for an address (a link tapped in a theme's text);
    // titleBool: titled "网页" until the page has its own title, else "消息".
    Slot<Screen(const QString& urlString, bool titleBool)> notifyWebPage{"community.notifyWebPage"};
};

// Personal and shopkeeper pages (profile/).
struct ProfileScreens {
    Slot<Screen()> homePage{"profile.homePage"}; // root of tab 3
    Slot<Screen(qint64 userId)> shopkeeperProfile{"profile.shopkeeperProfile"}; // user type 16
    Slot<Screen(qint64 userId)> diary{"profile.diary"};                         // any other user type
    // The signed-in user's own published outfits (the diary page of user 0 as a diary).
    Slot<Screen()> ownDiary{"profile.ownDiary"};
    // listType 0: whom the user follows; 1: the user's fans.
    Slot<Screen(int listType, qint64 userId, const QString& userNickname)> followedOrFansList{
        "profile.followedOrFansList"};
    // The collections at a kind: 0 outfits, 1 goods, 2 themes.
    Slot<Screen(int currentSwitchType)> myCollect{"profile.myCollect"};
};

// Account and settings (account/).
struct AccountScreens {
    // The log-in screen; absent: its back button as the screen's default.
    Slot<Screen(std::optional<bool> isShowbackButton)> login{"account.login"};
    // The square crop of a picture just picked, to be presented. Confirm
    // hands the cut picture to `passImageValue` and posts
    // "DISMISSIMPAGEPICKERINLOGIN"; the opener then dismisses the screen.
    // Cancel dismisses it and hands nothing back.
    Slot<Screen(const ui::Image& sourceImage, std::function<void(const ui::Image& cropped)> passImageValue)>
        imageCrop{"account.imageCrop"};
    // The page shown while the anonymous account is made: transitionType 0
    // waiting, 1 failed with a retry.
    Slot<Screen(int transitionType)> transition{"account.transition"};
    Slot<Screen()> feedbackList{"account.feedbackList"}; // suggestions and their answers
    // A complaint about one order.
    Slot<Screen(const QString& orderId)> orderFeedbackList{"account.orderFeedbackList"};
    Slot<Screen()> newModifyUserInfo{"account.newModifyUserInfo"};
    Slot<Screen()> settingsPage{"account.settingsPage"};
    // The help page of a kind (1 the flat-lay photo tutorial, 2 the
    // real-photo tutorial, 3 the service promise, 4 the coming promise, 5
    // and 6 the coupon pages at helpUrlStr; any other the general help).
    Slot<Screen(int helpType, const QString& helpUrlStr)> helpPage{"account.helpPage"};
    // The settings menu of the "my" tab (its "通用设置").
    Slot<Screen()> commonSetting{"account.commonSetting"};
    // The whole list of recommended apps.
    Slot<Screen()> moreApplications{"account.moreApplications"};
    // The grid of four recommended apps in a frame, already loading.
    Slot<std::shared_ptr<ui::View>(const ui::Rect& frame)> linkAppGrid{"account.linkAppGrid"};
};

// Promotions (promotions/).
struct PromotionScreens {
    Slot<Screen()> shakeShake{"promotions.shakeShake"};
    // The shake lottery's animations when the app leaves and comes back;
    // nothing for a screen that is not the shake lottery.
    Slot<void(const Screen& screen)> shakeStopAllAnimations{"promotions.shakeStopAllAnimations"};
    Slot<void(const Screen& screen)> shakeStartAllAnimations{"promotions.shakeStartAllAnimations"};
    Slot<Screen()> couponList{"promotions.couponList"};
    // The coupon chooser slid over a checkout view: it changes the list's
    // selected coupon and ends with `done(changed)`.
    Slot<void(const std::shared_ptr<ui::View>& over, const std::shared_ptr<OrderCouponListData>& list,
              std::function<void(bool changed)> done)>
        couponChooser{"promotions.couponChooser"};
    // The pop-up of a shop's claimable coupons over the window; `claimed`
    // runs after the user claimed one.
    Slot<void(const std::shared_ptr<ShopCouponData>& shopCouponData, std::function<void()> claimed)> shopCouponPopup{
        "promotions.shopCouponPopup"};
    Slot<Screen(qint64 nightMarketId)> nightmarket{"promotions.nightmarket"};
    // The strip of claimable coupons, `width` wide and 70 high per coupon
    // (0 without coupons); it claims them by itself. `reuse` is a strip this
    // slot made before, filled again when given.
    Slot<std::shared_ptr<ui::View>(const std::shared_ptr<ui::View>& reuse, double width,
                                   const QList<std::shared_ptr<QOVACouponsData>>& coupons)>
        couponGetListView{"promotions.couponGetListView"};
    // A benefit theme's coupon buttons, 85 apart from y 10, 85 per coupon + 15
    // high (0 without coupons); `selected` hears a tapped coupon.
    Slot<std::shared_ptr<ui::View>(const std::shared_ptr<ui::View>& reuse,
                                   const QList<std::shared_ptr<QOVACouponsData>>& coupons,
                                   std::function<void(const std::shared_ptr<QOVACouponsData>& coupon)> selected)>
        couponListView{"promotions.couponListView"};
};

struct ScreenDirectory {
    UiKitScreens uiKit;
    AppShellScreens appShell;
    OutfitFeedScreens outfitFeeds;
    OutfitDetailScreens outfitDetail;
    GoodsScreens goods;
    OrderScreens orders;
    ContentScreens content;
    CommunityScreens community;
    ProfileScreens profile;
    AccountScreens account;
    PromotionScreens promotions;
};

// The process's directory (main thread).
ScreenDirectory& directory();
// Empties every slot (tests).
void resetDirectory();

// Opens a goods item by its link ("buyLink"), as every screen that opens
// goods by their link does: the app's own link ("qova://goods?goodsId=…", a
// goods of the app's shop) through the link router, any other address in the
// in-app browser presented over the app (isTaobaoWeb: a page of the outside
// shopping site). An empty link opens nothing.
void openGoodsLink(const QString& link, bool isTaobaoWeb = false);

} // namespace screens
