#pragma once

#include "core/StartupContentCacheDelegate.h"
#include "platform/base/object.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <optional>

namespace base {
class Timer;
}

class IconListDataInfo;
class PlatformServiceInfo;
class QOVASuitTag;
class QOVAUserData;
class StartupImageInfo;

// The one tick notification: posted every second while the tick has users.
inline const QString kCounterFireNotification = QStringLiteral("COUNTER_FIRE");
// Posted when the cart count changed without an add or delete of the screen
// that shows it (an order took its goods out of the cart).
inline const QString kCartCountChangedNotification = QStringLiteral("CART_COUNT_CHANGED");
// Posted when the service placed an order: its goods have left the cart, and
// every cart screen reloads.
inline const QString kCartGoodsOrderedNotification = QStringLiteral("CART_GOODS_ORDERED");

// What the whole app shares in memory: change marks that tell screens to
// reload, the page id requests report, the start-up switches, the cart count
// and buy limit, a few lists, the shop-coupon cache and the shared one-second
// tick that drives every countdown; and the records of the signed-in user,
// of the start-up content kept across launches and of the outfit tags. Main
// thread only, except isInitProcessEnd and userData().
//
// The start-up content comes from its caches when the global state is made
// (see core/CachedContentStore.h), so the store is installed before first use.
class QOVAGlobalInstance : public StartupContentCacheDelegate {
public:
    static QOVAGlobalInstance* sharedInstance();

    // Bits of userInfoChanged.
    enum UserInfoChange : quint32 {
        ChangedBirthday = 0x1,
        ChangedGender = 0x2,
        ChangedWeight = 0x4,
        ChangedHeight = 0x8,
        ChangedJob = 0x10,
        ChangedQQ = 0x20,
        ChangedHomePage = 0x40,
        ChangedLocation = 0x80,
        ChangedLikes = 0x100,
        ChangedFollowing = 0x400,
        ChangedOwnOutfits = 0x800,
        ReloadFollowedFeed = 0x1000,
        ReloadHotOutfits = 0x2000,
        // Coupons gained (claimed, won by shaking, exchanged for a code on
        // the shop's page) or spent elsewhere than an order of the app.
        ChangedCoupons = 0x4000,
        OutfitLiked = 0x8000000,
        ChangedCover = 0x10000000,
        ChangedAvatar = 0x20000000,
        ChangedSignature = 0x40000000,
        ChangedNickname = 0x80000000,
    };
    // Bits of goodsOpenSwitch: where a tapped goods item opens its web link.
    enum GoodsOpenPlace : int {
        OpenFromOutfitDetail = 1,
        OpenFromThemes = 2,
        OpenFromDailyGoods = 4,
        OpenFromShoppingLists = 8,
    };

    quint32 userInfoChanged = 0;
    // Moves on with each change of the user's profile the service took: a
    // reload of the user asked before it answers with the profile as it was.
    quint64 userEdits = 0;
    int currentPageId = 0;
    std::atomic<bool> isInitProcessEnd{true};
    double adaptiveRatio = 0;
    int cartCount = 0;
    int goodsOpenSwitch = 0;
    QString qBoxUploadToken;
    QString qBoxUploadUrl;
    bool addTaobaoSche = false;
    QString taobaoSche;
    bool useTaobaoJs = true;
    QString refreshImageUrl;
    int unreadSubjectCount = 0;
    int rushTipStartTime = 0;
    int rushTipEndTime = 0;
    bool hasNewFeedbackReply = false;
    bool hasNewBroadcast = false;
    bool shouldReduceUnreadCount = false;
    bool shouldRefreshNotifyList = false;
    bool shouldRefreshSessionList = false;
    bool shouldRefreshBeautySuitListReal = false;
    bool shouldRefreshBeautySuitListTiling = false;
    bool shouldRefreshShopkeeper = false;
    bool shouldRefreshOrderCount = false;
    // Moves on with each change to orders the app learns of (its own order
    // methods, the shop's own pages left): an order list shown before asks
    // its tabs again when it shows again.
    quint64 ordersChanged = 0;
    bool isAnonymousReLogged = false;
    bool impressHomePageLikeChanged = false;
    bool shouldShowNaviHomeButton = false;
    int shareType = 0;
    bool isShareWxTimeline = false;
    // Shop owner's user id (decimal text) -> {"refreshTime": seconds, "couponData": reply}.
    QVariantMap shopCouponDataCache;
    QVariantList chatCommonQuestions;

    // 5 whenever the stored value is 0 or less.
    int goodsBuyLimit() const { return goodsBuyLimit_ > 0 ? goodsBuyLimit_ : 5; }
    void setGoodsBuyLimit(int limit) { goodsBuyLimit_ = limit; }

    // Made empty on first use.
    QList<base::ObjectPtr>& categoryArray();
    void setCategoryArray(const QList<base::ObjectPtr>& categories) { categoryArray_ = categories; }

    // The signed-in user's profile, absent while unknown. Records read on
    // background threads compare ids with it, so it is safe from any thread.
    std::shared_ptr<QOVAUserData> userData() const { return userData_.load(); }
    void setUserData(std::shared_ptr<QOVAUserData> user) { userData_.store(std::move(user)); }

    // The start-up content kept across launches, loaded from its caches at
    // creation (usable objects also without caches) and updated by the
    // start-up reply.
    std::shared_ptr<PlatformServiceInfo> platformServiceInfo;
    std::shared_ptr<IconListDataInfo> iconListDataInfo;
    QList<std::shared_ptr<StartupImageInfo>> startupImageInfoArray;
    // Replaces the launch pictures with those of the start-up reply's keyed
    // list (absent: none); they are saved once none is downloading.
    void updateStartupImageInfoArrayWithDict(const QVariantMap& list);
    // Saves the launch pictures when none is downloading.
    void checkUpdateStartUpImageCache() override;

    // All outfit tags and the hot ones, filled from their caches on first use
    // (the same list objects from then on).
    QList<std::shared_ptr<QOVASuitTag>>& allSuitTagArray();
    QList<std::shared_ptr<QOVASuitTag>>& hotSuitTagArray();
    // The tag whose name, or else whose alias, is the text (the first in
    // allSuitTagArray), with that name record selected; otherwise a new tag
    // of that name (not added to the list), shown as "<text>怎么搭".
    std::shared_ptr<QOVASuitTag> getSuitTagDataByTag(const QString& tag);

    // The shared one-second tick: every startTimer is matched by one stopTimer;
    // the tick runs while uses are held.
    void startTimer();
    void stopTimer();
    void timerFire();
    int timerCount() const { return timerCount_; }
    const std::shared_ptr<base::Timer>& globalTimer() const { return globalTimer_; }

private:
    QOVAGlobalInstance();

    int goodsBuyLimit_ = 0;
    std::optional<QList<base::ObjectPtr>> categoryArray_;
    std::shared_ptr<base::Timer> globalTimer_;
    int timerCount_ = 0;
    std::atomic<std::shared_ptr<QOVAUserData>> userData_;
    std::optional<QList<std::shared_ptr<QOVASuitTag>>> allSuitTagArray_;
    std::optional<QList<std::shared_ptr<QOVASuitTag>>> hotSuitTagArray_;
};
