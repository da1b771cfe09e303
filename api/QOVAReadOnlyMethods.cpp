// The service methods that only read. A request of one of them is marked as
// safe to repeat (net::HttpRequest::safeToRepeat), so the transport sends it
// once more when the server closes its kept-alive connection just as the
// request goes out; every other method fails then instead, as its request may
// have been acted on.
//
// A method is here only when the service answers it without changing
// anything: no record written, no counter moved (a view, a click), nothing
// marked read, no coupon, draw or token handed out, no sign-in or session.
// Some methods named as reads do change things and are left out on purpose:
// "notify.getList", "notify.getUnreadCount", "user.getUnreadNotify",
// "chat.getList", "chat.summary", "feedback.getList", "broadcast.getList" and
// "social.getStatusList" mark what they show as read; "coupon.getList",
// "coupon.getInfoByViewUserId", "broadcast.getInfo" and "media.getMedia" may
// issue the user's coupon page token; "recommend.get" keeps the day's
// recommendations; "media.getCommentList" and "user.getCommentList" may add
// a page's first comments; "user.preLoginInit" may register the device
// with the service. A method missing here only loses the repeat.

#include "api/QOVADotNetClient.h"

#include <QSet>

namespace {

const char* const kReadOnlyMethods[] = {
    "address.getList",
    "beautysuit.getActivityInfo", "beautysuit.getActivityList", "beautysuit.getOpenActivities",
    "beautysuit.getRealSuitList", "beautysuit.getRealSuitWeeklyList", "beautysuit.show",
    "brandgroupon.get",
    "broadcast.getCategoryList", "broadcast.getCommentList",
    "business.amIShopKeeper", "business.getRanking",
    "cart.get",
    "category.getHot",
    "chat.getCommonQuestions",
    "coupon.getShakeCount",
    "goods.getAdvertisement", "goods.getCollectCategoryList", "goods.getCollectList", "goods.getCollectStatus",
    "goods.getCommentList", "goods.getDailyGoods", "goods.getExtra", "goods.getHalfPriceList", "goods.getInfo",
    "goods.getList", "goods.getListByCategory", "goods.getListByTag", "goods.getListByUserId",
    "goods.getWeeklyHot", "goods.parseTaobaoGoods", "goods.search",
    "location.get",
    "male.getGroupList", "male.getHot", "male.getList", "male.getNewly", "male.getRecommendSuit",
    "male.searchBrand",
    "media.getCollectList", "media.getHotSuitList", "media.getList", "media.getListByTag",
    "media.getListByUserId", "media.getNewlySuitList",
    "nightmarket.getInfo",
    "notify.getAntiDisturb",
    "order.getComments", "order.getInfo", "order.getList", "order.getPayForAgentCopyWriter",
    "order.getPayResult", "order.getRecommendGoodsList", "order.preview",
    "recommend.getCategoryList", "recommend.getFeature",
    "social.getCategoryUserList", "social.getFansList", "social.getFollowList", "social.getRecommendList",
    "social.getUnreadStatusCount",
    "suit.getAllSuitIds", "suit.getChoiceness", "suit.getCollectCategoryList", "suit.getCollectSuitList",
    "suit.getCollectUserList", "suit.getCommentList", "suit.getHadGoodsList", "suit.getHot", "suit.getInfo",
    "suit.getInfoByIds", "suit.getList", "suit.getListByAgeCategory", "suit.getListByCategory",
    "suit.getListByFavoriteTags", "suit.getListByTag", "suit.getOfflinePatch", "suit.getRecommendSuits",
    "suit.getSkuInfo", "suit.getTagListByCategory", "suit.search",
    "tag.getHotSuitList", "tag.getList", "tag.getSuitList",
    "talent.getApplyStatus", "talent.getDailyRecommendList", "talent.getNewUserList", "talent.getRoleList",
    "talent.getStyleList", "talent.getTopUserList", "talent.getWeekTopUserList", "talent.square",
    "tilingSuit.getNewly", "tilingSuit.getWeekly",
    "tstage.getBrandList", "tstage.getHot",
    "user.checkNickname", "user.checkNonPassword", "user.getBuyRecordGoods", "user.getFavoriteTags",
    "user.getLinks", "user.getUserInfo", "user.search",
};

} // namespace

bool QOVADotNetClient::methodOnlyReads(const QString& method)
{
    static const QSet<QString> reads = [] {
        QSet<QString> names;
        for (const char* name : kReadOnlyMethods)
            names.insert(QString::fromLatin1(name));
        return names;
    }();
    return reads.contains(method);
}
