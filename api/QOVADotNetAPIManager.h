#pragma once

#include "api/QOVADotNetClient.h"
#include "api/QOVAReplyPatterns.h"
#include "api/QOVAServiceRecordTypes.h"
#include "platform/views/image.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class BroadcastData;
class CommentReplyData;
class CommonQuestion;
class LinkAppData;
class MediaActivityData;
class NightmarketData;
class NightmarketGroupDataSource;
class QOVAActivityData;
class QOVABodyFitTag;
class QOVABrandGroupData;
class QOVABroadcastCategoryData;
class QOVABroadcastData;
class QOVACategoryData;
class QOVAChatData;
class QOVACouponsData;
class QOVAFeedBackData;
class QOVAMediaBenefitData;
class QOVAMediaData;
class QOVAShopkeeperRankData;
class QOVASuitTag;
class QOVASuitTagCombination;
class QOVATStageData;
class QOVATagTypeData;
class QOVATalentData;
class QOVAUserData;
class ShakeShakeData;
class ShopCouponData;
class SuitAddGoodsData;
class TStageMediaData;

// The service's operations and the shared parts of the request road: the
// stored session, the common parameters, the reply check, the log-in gates
// and the network status. Class operations only.
//
// Every operation builds its parameters, adds the common ones (and the
// session, read from the settings store at that moment), sends them with the
// shared client and calls its completion callback on the main loop exactly
// once, with the reply's data and the error, absent on success.
//
// Operations are called on the main thread only: building a request reads
// the global state (the current page id, the upload token and address),
// which the main thread writes. Only the building of records from a reply
// runs in the background.
class QOVADotNetAPIManager {
public:
    QOVADotNetAPIManager() = delete;

    // The stored session ------------------------------------------------------

    // The settings' "uerId" as decimal text; null when none is stored.
    static QString selfUId();
    // The settings' "session" as stored; absent when none is.
    static QVariant selfSession();
    static void setLoginSuccess(bool loginSuccess);
    static bool getLoginSuccess();

    // What the request road needs of the app shell, which comes later in the
    // build order; the app installs it at start-up.
    struct AppHooks {
        // Presents the log-in screen (the application delegate's
        // presentLoginNavigationController).
        std::function<void()> presentLoginNavigationController;
    };
    static void setAppHooks(AppHooks hooks);

    // Whether the stored record of the signed-in account (the per-user
    // store's UserInfo) is a registered account rather than the anonymous one
    // of the first launch. Opens the store when none is open.
    static bool isUserRegistered();
    static void presentLogin();

    // The shared client's view of its host: available unless not reachable
    // (unknown counts as available); Wi-Fi only over Wi-Fi.
    static bool isNetworkStatusAvailable();
    static bool isNetworkStatusWifi();

    // Parameters --------------------------------------------------------------

    // "version" "6.9", "method", "deviceType" (8 on a tablet, else 1),
    // "fromPageId" (the global state's current page id), then every entry of
    // the operation's own dictionary whose value is usable (not absent, null
    // or empty).
    static QVariantMap constructNoneUidParamDictWithMethod(const QString& method, const QVariantMap& dict = {});
    // The same with "userId" and "session" of the stored session (each left
    // out when not stored).
    static QVariantMap constructParamWithMethod(const QString& method, const QVariantMap& dict = {});

    // The reply check of the shared client (see QOVADotNetClient).
    static bool parseResultJSON(const QVariant& reply, std::optional<net::Error>* error);

    // Service methods ---------------------------------------------------------
    // One block per service area; each area's operations are defined in a
    // source file of its own.

    // Outfit lists
    // Outfits whose picture address is shorter than 5 characters are dropped
    // where a comment says "pictured only". Lists marked "built in the
    // background" are read on the background pool and handed back on the
    // main loop. Operations marked "needs a block" send nothing without one.

    // "suit.getChoiceness": the picks, pictured only, and the advertisements
    // (largest "sort" first, then latest "createTime"), each with its key as
    // mediaId. Built in the background.
    static void getChoicenessSuitWithPage(
        int page, int pageSize,
        std::function<void(const QOVASuitList& suits, const QOVAExpressList& advertisements, const DotNetError& error)> block);
    // "suit.getListByTag": the caller's extra parameters, overridden by
    // "pageSize", "page" and "tag". Pictured only; the header picture is
    // present when the data's "image" is a non-empty text. Built in the
    // background.
    static void getSuitListByTagWithPage(
        int page, int pageSize, const QString& tag, const QVariantMap& params,
        std::function<void(const QOVASuitList& suits, bool hasMedia, const QString& shareLink, const QString& keypoint,
                           const std::shared_ptr<ExtraImageData>& image, const DotNetError& error)> block);
    // "suit.getListByCategory" ("category" = the style). Pictured only; built
    // in the background.
    static void getNewSuitListWithPage(int page, int pageSize, const QString& style, RecordListBlock<QOVASuitData> block);
    // The same; for category 1003 the items are the runway shows of
    // "mediaList" (QOVATStageData) whose brand avatar has at least 5
    // characters. The category id is not sent.
    static void getNewSuitListWithPage(int page, int pageSize, const QString& style, int categoryId,
                                       std::function<void(const QList<base::ObjectPtr>& items, const DotNetError& error)> block);
    // "suit.getListByCategory" of the men's app ("appType" 2).
    static void getMenNewSuitListWithPage(int page, int pageSize, const QString& style, RecordListBlock<QOVASuitData> block);
    // "suit.getListByAgeCategory" (1 girls, 2 ladies). Needs a block.
    static void getListByAgeCategoryWithPage(
        int page, int pageSize, int ageCategory,
        std::function<void(const QOVASuitList& suits, const QString& shareLink, const DotNetError& error)> block);
    // "suit.getListByFavoriteTags". Needs a block.
    static void getSuitListByFavoriteTagsWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block);
    // "suit.getTagListByCategory": the how-to-dress items of the category and
    // the category asked for (0 on an error). Needs a block.
    static void getTagListByCategory(
        int categoryId,
        std::function<void(const QList<std::shared_ptr<QOVACategoryTagData>>& items, int categoryId, const DotNetError& error)> block);
    // "tilingSuit.getNewly": on page 1 (or lower) the data's "advertisement"
    // first, as a link tile; then the outfits, pictured only. Built in the
    // background.
    static void getNewlyTilingSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block);
    // "tilingSuit.getWeekly". Pictured only; built in the background.
    static void getWeeklyTilingSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block);
    // "suit.getHot" ("limit" = the page size): the hot outfits, pictured
    // only, and the advertisements as for the picks. Built in the background.
    static void getHotSuitWithLimit(
        int limit, int page, const QString& style,
        std::function<void(const QOVASuitList& suits, const QOVAExpressList& advertisements, const DotNetError& error)> block);
    // "suit.getHot" of the men's app: the hot outfits, pictured only, and the
    // themes of "mediaList". Built in the background.
    static void getMenHotSuitWithLimit(
        int limit, int page,
        std::function<void(const QOVASuitList& suits, const QOVAExpressList& themes, const DotNetError& error)> block);
    // "suit.getList" of one user ("viewUserId", left out for 0). Built in the
    // background.
    static void getSuitListWithPage(int page, int pageSize, qint64 viewUserId, RecordListBlock<QOVASuitData> block);
    // "suit.getList" with the recommended outfits. Needs a block.
    static void getUserSuitListWithPage(
        int page, int pageSize, qint64 userId,
        std::function<void(const QOVASuitList& suits, const QOVASuitList& recommendSuits, const DotNetError& error)> block);
    // "suit.getCollectSuitList" ("viewUserId" sent also for 0, "categoryName"
    // only when not empty). Needs a block.
    static void getCollectSuitListWithPage(int page, int pageSize, qint64 userID, const QString& categoryName,
                                           RecordListBlock<QOVASuitData> block);
    static void getCollectSuitListWithPage(int page, int pageSize, qint64 viewUserId, RecordListBlock<QOVASuitData> block);
    // "suit.getCollectCategoryList". Needs a block.
    static void getCollectCategoryListWithBlock(RecordListBlock<QOVACollectCategoryData> block);
    // "suit.getHadGoodsList". Built in the background.
    static void getHadGoodsListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block);
    // "suit.search" ("keyword"). Pictured only; built in the background.
    static void searchSuitWithPage(int page, int pageSize, const QString& keywords, RecordListBlock<QOVASuitData> block);
    // "suit.getOfflinePatch": the outfits of each named category (pictured
    // only) by category name; a later category of the same name wins. Built
    // in the background.
    static void getOfflineSuitListWithPageSize(
        int pageSize, std::function<void(const QMap<QString, QOVASuitList>& categories, const DotNetError& error)> block);

    // Outfit detail, comments and publishing

    // "suit.getInfo": the whole outfit, marked complete. Built in the
    // background.
    static void getSuitDetail(qint64 suitId, qint64 viewUserId, int commentCount, int collectCount,
                              RecordBlock<QOVASuitData> block);
    // "suit.getCommentList": the comments by their ids, newest first.
    static void getSuitCommentListWithSuitId(qint64 suitId, qint64 viewUserId, int limit, int page,
                                             RecordListBlock<QOVACommentData> block);
    // "suit.comment" ("replyToUserId" only when not 0). On an error the data
    // is empty.
    static void commentSuitWithSuitId(qint64 suitId, qint64 viewUserId, const QString& content, qint64 replyToUserId,
                                      DotNetBlock block);
    // "suit.collectSuit" (a like) and "suit.decollectSuit" (viewUserId: the
    // outfit's owner): on success the signed-in user's like counts and the
    // change bits are kept first, and the counts change names the owner. On
    // an error the data is empty.
    static void collectSuitWithSuitId(qint64 suitId, qint64 viewUserId, DotNetBlock block);
    static void deCollectSuitWithSuitId(qint64 suitId, qint64 viewUserId, DotNetBlock block);
    // "suit.getCollectUserList": the users who liked the outfit (users
    // without an id dropped).
    static void getCollectUserListWithSuitId(qint64 suitId, qint64 viewUserId, int page, int pageSize,
                                             RecordListBlock<QOVAFansData> block);
    // "suit.getRecommendSuits": at most the first 6 outfits. Built in the
    // background; needs a block.
    static void getRecommendSuitWithSuitId(qint64 suitId, qint64 viewUserId, RecordListBlock<QOVASuitData> block);
    // "suit.getSkuInfo": the goods that can be bought (not sold out, some
    // SKU in stock) and the discount.
    static void getSuitSkuInfoWithSuitId(
        qint64 suitId, qint64 viewUserId,
        std::function<void(const QOVAGoodsInfoList& goods, int discount, const DotNetError& error)> block);
    // "suit.delete" ("suitIds"). On an error the data is empty.
    static void deleteSuits(const QList<qint64>& suitIds, DotNetBlock block);
    // Publishes or edits an own outfit: with a picture and the upload token
    // the picture goes to cloud storage first and "suit.set" carries its
    // path and pixel size; otherwise (or when that upload fails) the picture
    // travels inside "suit.set". The block gets what "suit.set" gives.
    static void addOrModifySuit(qint64 suitId, const ui::Image& image, const QString& content, qint64 created,
                                qint64 updated, const QList<qint64>& goodsIds, int suitFrom, qint64 activityId,
                                DotNetBlock block);
    // "suit.set" as a multipart POST (the picture, when given, as the part
    // "image"); sets the own-outfits change bit as soon as it is sent.
    // Transport failures reworded.
    static void tranditionalModifySuit(qint64 suitId, const ui::Image& image, const QString& imagePath, int imageWidth,
                                       int imageHeight, const QString& content, qint64 created, qint64 updated,
                                       const QList<qint64>& goodsIds, int suitFrom, qint64 activityId,
                                       DotNetBlock block);
    // "suit.share" as a multipart POST to the outside platforms (1 the
    // microblog, 2 the social network). Transport failures reworded.
    static void shareSuitWithImage(const ui::Image& image, qint64 suitId, qint64 viewUserId, const QString& content,
                                   const QList<int>& platformIds, DotNetBlock block);
    // "suit.getAllSuitIds": the ids of the signed-in user's outfits.
    static void getAllSuitIdsWithBlock(std::function<void(const QList<qint64>& suitIds, const DotNetError& error)> block);
    // "suit.getInfoByIds": pass-through.
    static void getSuitInfoWithSuitIds(const QList<qint64>& suitIds, DotNetBlock block);

    // Dress recommendation and location

    // "recommend.get": tomorrow's outfit for the occasion. A pending location
    // change is sent (and cleared by the reply, which fills the record's
    // city, temperature and weather). When the user may have another one the
    // block gets (true, outfit, share link, occasion, -, location); else
    // (false, -, the share link of the list, -, the outfits given today,
    // location). On an error only the error.
    static void getRecommendWithCategoryId(
        int categoryId, bool update, bool isShared, const std::shared_ptr<QOVALocationData>& location,
        std::function<void(bool canRecommend, const std::shared_ptr<QOVASuitData>& suit, const QString& shareLink,
                           const std::shared_ptr<RecommendCategoryData>& category, const QOVASuitList& suits,
                           const std::shared_ptr<QOVALocationData>& location, const DotNetError& error)> block);
    // "recommend.getCategoryList": the occasions.
    static void getRecommendCategoryListWithBlock(RecordListBlock<RecommendCategoryData> block);
    // "recommend.collect": a like of a recommended outfit (viewUserId: its
    // owner); on success the signed-in user's like counts and the change bits
    // are kept, and the counts change names the owner.
    static void collectRecommendWithSuitId(qint64 suitId, qint64 viewUserId,
                                           std::function<void(const DotNetError& error)> block);
    // "recommend.getFeature": the reminder texts. Pass-through.
    static void getDressPlanRecommendWithBlock(DotNetBlock block);
    // "location.get": the region library. Pass-through.
    static void getAddressInfoForUpdateWithBlock(DotNetBlock block);

    // Goods lists and search
    // Goods without a picture are dropped where a comment says "pictured
    // only". Lists "built in the background" are read on the background pool.

    // "goods.getList": pictured only, in a new random order on every page.
    // Built in the background.
    static void getGoodsListWithPage(int page, int pageSize, bool isHotSort, RecordListBlock<QOVAGoodsInfoData> block);
    // "goods.getListByTag": the caller's extra parameters, overridden by
    // "tag" (left out when empty), "page", "pageSize" and "isHotSort".
    // Pictured only; the header picture is present when the data's "image"
    // is a non-empty text. Built in the background.
    static void getGoodsListByTag(
        const QString& tag, int page, int pageSize, bool isHotSort, const QVariantMap& params,
        std::function<void(const QOVAGoodsInfoList& goods, const QString& description,
                           const std::shared_ptr<ExtraImageData>& image, const DotNetError& error)> block);
    // "goods.search" ("keyword"). Pictured only; built in the background.
    static void getGoodsListWithKeyWords(const QString& keywords, int page, int pageSize,
                                         RecordListBlock<QOVAGoodsInfoData> block);
    // "goods.getListByUserId": a seller's goods and the recommended goods.
    // Built in the background.
    static void getUserGoodsListWithUserID(
        qint64 userId, int page, int pageSize,
        std::function<void(const QOVAGoodsInfoList& goods, const QOVAGoodsInfoList& recommendGoods, const DotNetError& error)> block);
    // "goods.getListByUserId" (the page size comes first). Built in the
    // background.
    static void getGoodsListWithUserId(qint64 userId, int pageSize, int page, RecordListBlock<QOVAGoodsInfoData> block);
    // "goods.getWeeklyHot". Built in the background.
    static void getWeeklyHotGoodsWithPage(int page, int pageSize, RecordListBlock<QOVAGoodsInfoData> block);
    // "goods.getListByCategory": the goods and the list's title ("" on an
    // error). Built in the background.
    static void getWeeklyHotGoodsWithCategoryId(
        int categoryId, int page, int pageSize,
        std::function<void(const QOVAGoodsInfoList& goods, const QString& title, const DotNetError& error)> block);
    // "goods.getDailyGoods" of one day (the page).
    static void getDailyGoodsListWithPage(int page, RecordBlock<QOVADailyGoodsData> block);
    // "goods.getDailyGoods" without a page: the goods, pictured only. Built in
    // the background.
    static void getDailyGoodsListWithBlock(RecordListBlock<QOVAGoodsInfoData> block);
    // "goods.getHalfPriceList", one day group a page; page 1 also brings the
    // brand group-buy (absent otherwise).
    static void getGoodsWithPage(
        int page, int pageSize,
        std::function<void(const std::shared_ptr<QOVABrandGrouponData>& brandGroupon,
                           const std::shared_ptr<QOVACheapGoodsData>& cheapGoods, const DotNetError& error)> block);
    // "goods.getHalfPriceList" unpaged: every day group. Built in the
    // background.
    static void getHalfPriceGoodsListWithBlock(RecordListBlock<HalfPriceData> block);
    // "goods.getAdvertisement": the shopping tab's banners, each with its key
    // as mediaId.
    static void getAdvertisementInShoppingWithBlock(RecordListBlock<QOVAExpressData> block);

    // Goods detail, collections and cart

    // "goods.getInfo": the goods detail. Built in the background.
    static void getGoodsInfoByGoodsId(qint64 goodsId, RecordBlock<QOVAGoodsInfoData> block);
    // "goods.getExtra": the outfits that use the goods (pictured ones
    // first), the picture-and-text rows, the properties, the reviews
    // (QOVAGoodsCommentData for own-shop goods, TaobaoGoodsCommentData
    // otherwise), the size rows and the review counts. The own-shop flag is
    // not sent.
    static void getGoodsExtraDataWithGoodsId(
        qint64 goodsId, bool isSelfGoods,
        std::function<void(const QOVASuitList& suits, const ExtraImageList& teletext,
                           const QList<std::shared_ptr<GoodsProperty>>& properties, const QList<base::ObjectPtr>& comments,
                           const ExtraImageList& sizeInfo, const std::shared_ptr<GoodsStatisticsInfo>& statistics,
                           const DotNetError& error)> block);
    // "goods.getCommentList": the reviews (own-shop: QOVAGoodsCommentData,
    // else QOVACommentData). Built in the background.
    static void getGoodsCommentListWithOuterGoodsId(
        qint64 goodsId, int page, int pageSize, bool isSelfGoods,
        std::function<void(const QList<base::ObjectPtr>& comments, const DotNetError& error)> block);
    // "goods.comment" ("comment" left out when empty, "replyToUserId" when
    // 0). On an error the data is empty.
    static void commentGoodsWithGoodsId(qint64 goodsId, const QString& content, qint64 replyToUserId, DotNetBlock block);
    // "goods.collect" and "goods.decollect": on success the signed-in user's
    // like counts and the likes change bit are kept first. On an error the
    // data is empty.
    static void collectGoodsWithGoodsId(qint64 goodsId, DotNetBlock block);
    static void collectGoodsFromDefaultWithGoodsId(qint64 goodsId, DotNetBlock block);
    static void decollectGoodsWithGoodsId(qint64 goodsId, DotNetBlock block);
    // "goods.getCollectList" ("viewUserId" sent also for 0, "categoryName"
    // only when not empty). Needs a block.
    static void getGoodsCollectListWithUserID(qint64 userID, int page, int pageSize, const QString& categoryName,
                                              RecordListBlock<QOVAGoodsInfoData> block);
    // "goods.getCollectList". Built in the background.
    static void getCollectGoodsListWithPage(int page, int pageSize, qint64 viewUserId,
                                            RecordListBlock<QOVAGoodsInfoData> block);
    // "goods.getCollectCategoryList". Needs a block.
    static void getGoodsCollectCategoryListWithBlock(RecordListBlock<QOVACollectCategoryData> block);
    // "goods.getCollectStatus" ("outerGoodsIds" = the one id): the goods
    // asked for, whether the user likes it and its like count; (0, false, 0)
    // when the reply holds no status.
    static void getGoodsCollectStatusWithGoodsId(
        qint64 goodsId,
        std::function<void(qint64 goodsId, bool isCollected, int collectCount, const DotNetError& error)> block);
    // "goods.parseTaobaoGoods": looks up an outside-shop goods item by link or
    // id. While the service is still looking it asks again a second later,
    // at most retryLimit more times. Needs a block.
    static void parseTaobaoGoodsWithLinkOrId(
        const QString& linkOrId, quint32 retryLimit,
        std::function<void(const std::shared_ptr<QOVAGoodsData>& goods, const DotNetError& error)> block);
    // "cart.get": the cart, one group per shop. The cart count is not touched.
    static void getCartListWithBlock(RecordListBlock<OrderGroupData> block);
    // "cart.add" of one line ("goods[0]"); on success the reply's count
    // becomes the cart count.
    static void addGoodsToCartWithGoods(const std::shared_ptr<OrderGoodsData>& goods,
                                        std::function<void(int count, const DotNetError& error)> block);
    // "cart.add" of several lines ("goods[0]", "goods[1]", ...); with a block,
    // on success the reply's count becomes the cart count.
    static void addGoodsListToCartWithGoodsList(const QList<std::shared_ptr<OrderGoodsData>>& goodsList,
                                                std::function<void(int count, const DotNetError& error)> block);
    // "cart.delete" of one line; on success the reply's count becomes the
    // cart count. On an error the data is empty.
    static void deleteGoodsFromCartWithGoods(const std::shared_ptr<OrderGoodsData>& goods, DotNetBlock block);

    // Orders, payment and addresses

    // "order.preview": the shop coupon parameters as given ("shopCoupons[id]"
    // -> coupon id text), the lines as "goods[i]", "orderId", "addressId",
    // "platformCouponId" and "paymentType"; "fromPageId" is the given page
    // (the page the goods were chosen on) rather than the current one when it
    // is not 0. Marks the order counts stale.
    static void orderPreviewWithOrderId(const QString& orderId, const QList<std::shared_ptr<OrderGoodsData>>& goods,
                                        int addressId, qint64 orderCoupon, const QVariantMap& shopCouponList,
                                        quint32 paymentType, int fromPageId, RecordBlock<QOVAOrderData> block);
    // "order.pay", the one form POST: the order's id (or its lines), the
    // messages, the address, the payment kind and the coupons; "fromPageId"
    // is the order's own when it has one. Marks the order counts stale.
    static void orderPayWithOrder(
        const std::shared_ptr<QOVAOrderData>& order, quint32 paymentType,
        std::function<void(const QString& orderId, const QString& payInfo, const QVariantMap& weixinPayInfo, float price,
                           const QString& title, const QString& payUrl, const DotNetError& error)> block);
    // "order.setAddress" ("address" = the address's parameters).
    static void orderModifyAddressWithOrderId(const QString& orderId, const std::shared_ptr<QOVAAddressData>& address,
                                              DotNetBlock block);
    // "order.getList" (status 0: all): the orders of the data's keyed list.
    static void getOrderListWithStatus(int status, int page, int pageSize, RecordListBlock<QOVAOrderData> block);
    // "order.getInfo".
    static void getOrderInfoWithOrderId(const QString& orderId, RecordBlock<QOVAOrderData> block);
    // "order.getComments": the lines to review (all rated good for a
    // received order), the order status, whether a follow-up was written and
    // the shop owner.
    static void getOrderCommentsInGoodsWithOrderId(
        const QString& orderId,
        std::function<void(const QList<std::shared_ptr<OrderGoodsData>>& goods, int status, bool isAppendComment,
                           const std::shared_ptr<QOVAGoodsOwnerInfo>& ownerInfo, const DotNetError& error)> block);
    // Sends a goods review: the picked pictures go to cloud storage first;
    // those that could not be uploaded travel inside "order.comment". The
    // block gets what "order.comment" gives.
    static void commentOrderGoodsWithOrderId(const QString& orderId, const QList<std::shared_ptr<OrderGoodsData>>& goodsArray,
                                             int servicePoint, DotNetBlock block);
    // "order.comment" as a multipart POST: one part "image_<goods id>[<i>]"
    // per picked picture without an upload key. Transport failures reworded.
    static void tranditionalCommentOrderGoodsWithOrderId(const QString& orderId,
                                                         const QList<std::shared_ptr<OrderGoodsData>>& goodsArray,
                                                         int servicePoint, DotNetBlock block);
    // Uploads the lines' picked pictures one at a time from the given line
    // and picture on, keeping each key at the picture's position; stops at
    // the first failure (or at once without an upload token).
    static void uploadMultipleCommentImagesToQiniu(const QList<std::shared_ptr<OrderGoodsData>>& goodsArray, int goodsIndex,
                                                   int imageIndex, std::function<void(const DotNetError& error)> block);
    // "order.appendComment": a follow-up review of one line.
    static void appendCommentWithOrderId(const QString& orderId, qint64 commentId, const QString& goodsId,
                                         const QString& appendComment, DotNetBlock block);
    // "order.receiveGoods"; on success marks the order counts stale.
    static void receiveGoodsWithOrderId(const QString& orderId, DotNetBlock block);
    // "order.remindShipping".
    static void remindShippingWithOrderId(const QString& orderId, DotNetBlock block);
    // "order.getPayResult": whether the payment went through.
    static void getOrderPayResultWithOrderId(const QString& orderId,
                                             std::function<void(bool payResult, const DotNetError& error)> block);
    // "order.getRecommendGoodsList": pictured goods only. Built in the
    // background.
    static void getOrderRecommendGoodsListWithOrderId(const QString& orderId, int paidResult, int page, int pageSize,
                                                      RecordListBlock<QOVAGoodsInfoData> block);
    // "order.getPayForAgentCopyWriter": the pay-for-me cards that have a
    // picture. Built in the background.
    static void getOrderAgentPayTeleTextWithBlock(RecordListBlock<OrderAgentPayTeletextData> block);
    // "address.getList".
    static void getAddressListWithBlock(RecordListBlock<QOVAAddressData> block);
    // "address.set" (id 0: a new address): the saved address's id.
    static void setAddressWithAddressData(const std::shared_ptr<QOVAAddressData>& address,
                                          std::function<void(int addressId, const DotNetError& error)> block);
    // "address.delete" and "address.setDefault".
    static void deleteAddressWithId(int addressId, DotNetBlock block);
    static void setDefaultAddressWithId(int addressId, DotNetBlock block);

    // Start-up, device and notices

    // "user.preLoginInit", without the session: the version check's data.
    static void getVersionWithBlock(DotNetBlock block);
    // "user.init", the start-up call: the block gets the data, then the
    // global state takes the counts, limits and start-up content and
    // "GET_INIT_SUCCESS" is posted with the data; a rejected session posts
    // "SESSION_WRONG". Opens the start-up gate in every case.
    static void initInfoWithBlock(DotNetBlock block);
    // What the start-up reply needs of the region library (a later layer),
    // installed at start-up: syncs the library to the reply's version.
    static void setAddressLibrarySync(std::function<void(int addressVersion)> sync);
    // "user.setDevice": keeps the push token for "user.init" and sends it
    // once the start-up call has answered (checking every 0.5 s, at most ten
    // times; then it opens the gate itself and sends).
    static void sendDeviceTokenWithToken(const QString& token, DotNetBlock block);
    // "notify.getList": the notices by their ids, newest first. Built in the
    // background.
    static void getNotifyListWithPage(int page, int pageSize, RecordListBlock<QOVANotifyData> block);
    // "notify.read", "notify.getAntiDisturb", "notify.setAntiDisturb" (the
    // switches as 0 and 1, the quiet hours): pass-through.
    static void readNotifyWithNoticeId(qint64 noticeId, DotNetBlock block);
    static void getNotifyAntiDisturbWithBlock(DotNetBlock block);
    static void setNotifyAntiDisturbWithIsReceiveOfficial(bool isReceiveOfficial, bool isReceiveNewFans,
                                                          bool isReceiveComment, bool isReceiveChatSend, bool isAntiDisturb,
                                                          int startTime, int endTime, DotNetBlock block);
    // "notify.getUnreadCount": the block gets the data, then the global
    // state takes the feedback and broadcast marks and
    // "GET_UNREAD_NOTIFY_COUNT_SUCCESS" is posted with the data; a rejected
    // session posts "SESSION_WRONG".
    static void getUnreadNotifyCountWithBlock(DotNetBlock block);
    // "advertisement.click" ("type": 1 the hot outfits' banner, 2 the
    // shopping tab's, 3 a theme row); the reply is ignored.
    static void clickOnAdvertisementWithId(qint64 advertisementId, quint32 position);

    // Session and account

    // What the account operations need of the device and the app shell,
    // installed at start-up; a missing one sends or does nothing.
    struct AccountHooks {
        std::function<QString()> openUDID;              // the stable device identifier
        std::function<QString()> advertisingIdentifier; // systems 6.0 and later
        std::function<QString()> macString;             // the application delegate's hardware address
        std::function<void(int)> setApplicationIconBadgeNumber;
    };
    static void setAccountHooks(AccountHooks hooks);

    // Social platforms of sign-in and binding ("platform", "platformIds").
    enum SocialPlatform : int { PlatformMicroblog = 1, PlatformSocialNetwork = 2, PlatformMessagingApp = 6 };

    // "user.register", without the session, as a multipart POST with the
    // pictures "userAvatar" and "userAvatarBackground". On success the new
    // account is stored, merged unless it is the anonymous one. Transport
    // failures reach the block as they came. A reply that names no account
    // ("userId" missing or 0) stores nothing and reaches the block as an
    // error (ReplyErrorDomain, NotAnObject), as for the two sign-ins below.
    static void registerWithMail(const QString& mail, const QString& password, const QString& username, qint64 birthday,
                                 const ui::Image& avatar, const ui::Image& background, bool isAnonymous,
                                 DotNetBlock block);
    // "user.login", without the session. On success the account is stored
    // (merging) and its session taken; then pass-through.
    static void loginWithName(const QString& name, const QString& password, DotNetBlock block);
    // "user.initByAccessToken": a social sign-in, or the binding of a social
    // account to the signed-in one. The block gets only the outcome; without
    // a block the reply is ignored and nothing is stored.
    using AccountErrorBlock = std::function<void(const std::optional<net::Error>& error)>;
    static void loginBySSOWithAccessToken(const QString& accessToken, const QString& refreshToken,
                                          const QString& thirdPartyUid, int expireTime, int platform,
                                          const QString& code, AccountErrorBlock block);
    // "user.getUserInfo" of the signed-in user, stored as the account
    // (merging as told); then pass-through.
    static void getUserInfoWithShouleMerge(bool shouldMerge, DotNetBlock block);
    // "user.getUserInfo" of any user ("fuserId", left out for 0). When the
    // profile is the signed-in user's it is also stored as the account,
    // without merging.
    static void getUserInfoWithUserId(qint64 userId, RecordBlock<QOVAUserData> block);
    // Stores the account of a reply: the settings' "uerId" and "session",
    // the per-user store's UserInfo, the log-in flag; sends the push token
    // again and, when merging, merges the anonymous account. An object
    // without a user id (a broken reply) stores nothing.
    static void createMyselfWithLoginResult(const QVariantMap& result, bool shouldMerge);
    // Merges the remembered anonymous account into the signed-in one when it
    // is another account, and forgets it in any case.
    static void processAnonymousDataMerge();
    // "user.dataMergeIn"; on success the signed-in user is fetched again and
    // becomes the global state's user.
    static void mergeDataWithAnonymousUserId(qint64 anonymousUserId, const QString& anonymousUserSession,
                                             DotNetBlock block);
    // Takes the "session" of a reply (none: forgets the stored one).
    static void refreshSessionWithResult(const QVariantMap& result);
    // "user.logout" with the session being ended; the local account (the
    // shared store, "uerId" with "session", the remembered sign-in, the
    // anonymous id) is forgotten at once, without waiting for the reply.
    static void logoutWithBlock(DotNetBlock block);
    // What the session-expiry alert does once confirmed: forgets the local
    // account as log-out does, so that the next store opened is the next
    // account's and no request carries the expired session.
    static void forgetExpiredSession();
    // "user.changeUserPassword"; on success the new session is taken.
    static void changePasswordFromOld(const QString& oldPassword, const QString& newPassword, DotNetBlock block);
    // "user.sendPasswordToEmail", without the session.
    static void sendPasswordToEmail(const QString& email, DotNetBlock block);
    // "user.checkNonPassword": whether the account has no password of its own.
    static void isUserNonPasswordWithBlock(std::function<void(bool nonPassword, const std::optional<net::Error>& error)> block);
    // "user.checkNickname"; the data's "result" 1: the name is taken.
    static void checkUserNickname(const QString& nickname, DotNetBlock block);
    // "user.unbindThirdParty" ("platformIds": the one platform); the block
    // gets the data, or on an error no data.
    static void unbindThirdPartyWithPlatform(int platform, DotNetBlock block);

    // User profiles, follows and feedback

    // "user.modifyInfo" as a multipart POST: the fields "userEmail",
    // "userNickname", "userBirth" and "userSex" (each left out when 0) and
    // "homepage" inside "fields", and the pictures "userAvatar" and
    // "userAvatarBackground". Nothing in the global state changes. Transport
    // failures reach the block as they came.
    static void modifyUserInfoWithEmail(const QString& email, const QString& nickname, int birthday, int gender,
                                        const QString& homepage, const ui::Image& avatar, const ui::Image& avatarBg,
                                        DotNetBlock block);
    // "user.modifyInfo" of one field (inside "fields"; an empty text sends no
    // "fields"). After the block, on success, the field of the global state's
    // user is set to the value sent and the field's change bit is set.
    static void modifyUserNickname(const QString& nickname, DotNetBlock block);
    static void modifyUserSignature(const QString& signature, DotNetBlock block);
    static void modifyUserLocation(const QString& location, DotNetBlock block);
    static void modifyUserHomepage(const QString& homepage, DotNetBlock block);
    static void modifyUserQQ(qint64 qq, DotNetBlock block);
    static void modifyUserWeixin(const QString& weixin, DotNetBlock block);
    static void modifyUserStyle(const QString& style, DotNetBlock block);
    static void modifyUserJob(const QString& job, DotNetBlock block);
    static void modifyUserHeight(int height, DotNetBlock block);
    static void modifyUserWeight(int weight, DotNetBlock block);
    static void modifyUserGender(int gender, DotNetBlock block);
    static void modifyUserBirthday(int birthday, DotNetBlock block);
    // "user.search" by the beginning of a name, read in the background.
    static void searchWithUserName(const QString& userName, int pageSize, int page, RecordListBlock<QOVAFansData> block);
    // "user.getCommentList": the comments left on a user's page, keyed by
    // comment id, newest first.
    static void getUserCommentListWithViewUserId(qint64 viewUserId, int limit, int page,
                                                 RecordListBlock<QOVACommentData> block);
    // "user.comment" on a user's page ("replyToUserId" only when not 0); no
    // data on an error.
    static void commentUserWithViewUserId(qint64 viewUserId, const QString& content, qint64 replyToUserId,
                                          DotNetBlock block);
    // "user.getLinks": the recommended apps (the data is the list), read in
    // the background.
    static void getRecLinkAppsWithPage(int page, int pageSize, RecordListBlock<LinkAppData> block);
    // "user.getBuyRecordGoods": the goods the user bought (entries that are
    // not objects skipped).
    static void getBuyRecordGoodsWithPage(int page, int pageSize, RecordListBlock<SuitAddGoodsData> block);
    // "user.setFavoriteTags": the data's "result"; false on an error.
    static void setUserFavoriteTags(const QStringList& tags,
                                    std::function<void(bool done, const std::optional<net::Error>& error)> block);
    // "user.getFavoriteTags": the tag names (entries without text skipped).
    static void getUserFavoriteTagsWithBlock(
        std::function<void(const QStringList& tags, const std::optional<net::Error>& error)> block);
    // "user.share" with the share sheet's parameters as they come.
    static void shareWithParams(const QVariantMap& params, DotNetBlock block);
    // "user.share" of the app itself ("type" 5).
    static void shareAppWithBlock(DotNetBlock block);
    // "user.getUnreadNotify": the unread notices, each with its key as id.
    static void getUnreadNotifyWithBlock(RecordListBlock<QOVANotifyData> block);
    // "user.resetNotify": marks every notice read.
    static void resetNotifyWithBlock(DotNetBlock block);
    // "feedback.getList": the feedback conversation (the data is the list),
    // read in the background, newest first. The global state's unread-reply
    // mark is cleared by any reply. Nothing is read without a block.
    static void getFeedBackListWithPage(int page, int pageSize, RecordListBlock<QOVAFeedBackData> block);
    // "feedback.send": "content", "orderId" (left out when empty) and the
    // picture as the part "image" when there is one. A transport failure
    // reaches the block as it came.
    static void sendFeedBackWithContent(const QString& content, const ui::Image& image, const QString& orderId,
                                        DotNetBlock block);

    // Themes and runway shows

    // "media.getList": the theme list.
    static void getMediaListWithPage(int page, int pageSize, RecordListBlock<QOVAExpressData> block);
    // "media.getListByTag": the themes of one tag, the highest key first.
    static void getMediaListByTag(const QString& tag, int page, int pageSize, RecordListBlock<QOVAExpressData> block);
    // "media.getCollectList": the themes the signed-in user likes.
    static void getCollectMediaList(int page, int pageSize, RecordListBlock<QOVAExpressData> block);
    // "media.getList" of the men's area: page 1 of 5, "appType" 2.
    static void getMaleMediaList(RecordListBlock<QOVAExpressData> block);
    // "media.collect" / "media.decollect": likes a theme or takes the like
    // back; on success the signed-in user's liked count (when the global
    // state holds the user) goes up or down by one, never below 0. No data
    // on an error.
    static void collectMediaWithMediaId(qint64 mediaId, DotNetBlock block);
    static void deCollectMediaWithMediaId(qint64 mediaId, DotNetBlock block);
    // "media.getMedia" of the four content kinds. Each waits for the start-up
    // call first (waitForInitProcessEnd), then sends.
    // Themes of kinds 1, 2 and 4.
    static void getMedia(qint64 mediaId, RecordBlock<QOVAMediaData> block);
    // Benefit themes: below page 2 the theme itself; from page 2 on only the
    // page's goods list (the data's keyed list "list") for the theme held.
    using BenefitMediaBlock = std::function<void(const std::shared_ptr<QOVAMediaBenefitData>& media,
                                                 const QVariantMap& goodsPage, const std::optional<net::Error>& error)>;
    static void getBenefitMedia(qint64 mediaId, int page, int pageSize, BenefitMediaBlock block);
    // Activity themes.
    static void getActivityMedia(qint64 mediaId, RecordBlock<MediaActivityData> block);
    // Runway shows.
    static void getTStageMediaDataWithMediaId(qint64 mediaId, RecordBlock<TStageMediaData> block);
    // "media.commentMedia" ("replyToUserId" 0: answering nobody); pass-through.
    static void commentMediaWithMediaId(qint64 mediaId, const QString& comment, qint64 replyToUserId, DotNetBlock block);
    // "media.getCommentList": the theme's comments, read in the background,
    // newest first.
    static void getMediaCommentListWithMediaId(qint64 mediaId, int page, int pageSize,
                                               RecordListBlock<QOVACommentData> block);
    // "media.getHotSuitList" / "media.getNewlySuitList": a theme's outfits.
    static void getHotSuitListWithMediaId(qint64 mediaId, int page, int pageSize, RecordListBlock<QOVASuitData> block);
    static void getNewlySuitListWithMediaId(qint64 mediaId, int page, int pageSize, RecordListBlock<QOVASuitData> block);
    // "media.getListByUserId": one brand's runway shows, read in the
    // background; only shows with a brand avatar (5 characters or more).
    static void getTStageListWithPage(int page, int pageSize, qint64 viewUserId, RecordListBlock<QOVATStageData> block);
    // "tstage.getHot": the hot shows and today's show (a list of at most
    // one), both only with a brand avatar.
    using TStageHotBlock = std::function<void(const QList<std::shared_ptr<QOVATStageData>>& hot,
                                              const QList<std::shared_ptr<QOVATStageData>>& today,
                                              const std::optional<net::Error>& error)>;
    static void getTStageHotWithBlock(TStageHotBlock block);
    // "tstage.getBrandList": the runway brands with an avatar address (4
    // characters or more), in no defined order.
    static void getTStageBrandListWithBlock(RecordListBlock<QOVAUserData> block);

    // Social, broadcasts, chat and votes

    // "broadcast.getList" of one user's posts ("viewUserId"), or of one
    // category. Nothing is sent without a block.
    static void getBroadcastListWithPage(int page, int pageSize, qint64 viewUserId,
                                         RecordListBlock<QOVABroadcastData> block);
    static void getBroadcastListWithCategoryId(qint64 categoryId, int page, int pageSize, qint64 viewUserId,
                                               RecordListBlock<QOVABroadcastData> block);
    // "broadcast.getCategoryList". Nothing is sent without a block.
    static void getBroadcastCategoryListWithBlock(RecordListBlock<QOVABroadcastCategoryData> block);
    // "broadcast.getInfo": the post in full, made of the whole data.
    static void getBroadcastInfoWithBroadcastId(qint64 broadcastId, RecordBlock<BroadcastData> block);
    // "broadcast.getCommentList": the comments with an id, newest first.
    static void getBroadcastCommentListWithBroadcastId(qint64 broadcastId, int page, int pageSize,
                                                       RecordListBlock<CommentReplyData> block);
    // "broadcast.comment" ("comment" left out when empty, "replyCommentId"
    // only when not 0); no data on an error.
    static void commentBroadcastWithBroadcastId(qint64 broadcastId, const QString& content, qint64 replyToCommentId,
                                                DotNetBlock block);

    // "social.getUnreadStatusCount": the unread count of the followed-users
    // feed (0 on an error).
    static void getUnreadFollowListCountWithBlock(std::function<void(int count, const std::optional<net::Error>& error)> block);
    // "social.getStatusList": the followed-users feed, read in the
    // background, and the "recommendUser" object as it came. While the
    // signed-in user follows nobody (or the global state holds no user) the
    // feed is empty and only the recommendations come.
    using FollowFeedBlock = std::function<void(const QList<std::shared_ptr<QOVASuitData>>& suits,
                                               const QVariantMap& recommendUser, const std::optional<net::Error>& error)>;
    static void getFollowSuitListWithPage(int page, int pageSize, FollowFeedBlock block);
    // "social.follow" / "social.unfollow": after the block, on success, the
    // followed-users change bit (and for a follow the followed-feed reload
    // bit), the shop-keeper ranking reload, the outfits tab's unread count and
    // the signed-in user's followed count (never below 0) are updated.
    static void followWithUserId(qint64 targetUserId, DotNetBlock block);
    static void unfollowWithUserId(qint64 targetUserId, DotNetBlock block);
    // What the outfits tab installs while its home screen exists: re-asking
    // the unread count of the followed-users feed (refreshUnReadFollowCount).
    // Nothing runs while none is installed.
    static void setUnreadFollowCountRefresher(std::function<void()> refresher);
    // "social.removeFans"; pass-through.
    static void removeFansWithUserId(qint64 targetUserId, DotNetBlock block);
    // "social.getFollowList" / "social.getFansList": the data is keyed by
    // user id; entries without a usable id are dropped; newest relation first.
    static void getFollowListWithPage(int page, int pageSize, qint64 viewUserId, RecordListBlock<QOVAFansData> block);
    static void getFansListWithPage(int page, int pageSize, qint64 viewUserId, RecordListBlock<QOVAFansData> block);
    // "social.getCategoryUserList": the data itself is the list.
    static void getCategoryUserListWithPage(int page, int pageSize, const QString& category,
                                            RecordListBlock<QOVATalentData> block);
    // "social.getRecommendList", read in the background.
    static void getRecommendListWithPage(int page, int pageSize, RecordListBlock<QOVAFansData> block);

    // "vote.send": the vote as it now stands (no data on an error).
    static void voteWithVoteId(qint64 voteId, qint64 optionId, DotNetBlock block);

    // "chat.getList": messages with an id, a time line over every message
    // 301 s or more from the last one shown, their row heights measured.
    static void getChatListWithViewUserId(qint64 viewUserId, qint64 lastCommentId, int limit,
                                          RecordListBlock<QOVAChatData> block);
    // "chat.getCommonQuestions".
    static void getChatCommonQuestionsWithBlock(RecordListBlock<CommonQuestion> block);
    // "chat.send" as a multipart POST with the picture as the part "image";
    // the links that do not apply go as 0 ("orderId" "0"). The block gets the
    // new message's id (also with a service error; 0 after a transport
    // failure, which is reworded).
    static void commentMessageBoardWithViewUserId(qint64 viewUserId, const QString& comment, const ui::Image& image,
                                                  const QString& orderId, qint64 goodsId, qint64 suitUserId,
                                                  qint64 suitId,
                                                  std::function<void(qint64 commentId, const std::optional<net::Error>& error)> block);
    // "chat.summary": the chat sessions and the unread count. Nothing is
    // sent without a block.
    using ChatSummaryBlock = std::function<void(const QList<std::shared_ptr<QOVANotifyData>>& sessions, int unreadCount,
                                                const std::optional<net::Error>& error)>;
    static void getChatSummaryWithPage(int page, int pageSize, ChatSummaryBlock block);
    // "chat.SetRead": marks every chat session read; pass-through.
    static void resetChatRead(DotNetBlock block);

    // Tags and categories

    // "tag.getList": the goods tag types with their tags.
    static void getTagsWithBlock(RecordListBlock<QOVATagTypeData> block);
    // "tag.getHotSuitList": the hot outfit tags, the tag combinations and the
    // body-fit tags (a missing list is empty).
    using HotSuitTagsBlock = std::function<void(const QList<std::shared_ptr<QOVASuitTag>>& hotTags,
                                                const QList<std::shared_ptr<QOVASuitTagCombination>>& combinations,
                                                const QList<std::shared_ptr<QOVABodyFitTag>>& bodyFitTags,
                                                const std::optional<net::Error>& error)>;
    static void getHotSuitTagList(HotSuitTagsBlock block);
    // "tag.getSuitList": every outfit tag.
    static void getAllSuitTagList(RecordListBlock<QOVASuitTag> block);
    // "tag.getSuitList": only the names of its hot tags (entries without a
    // name skipped). Nothing is sent without a block.
    static void getTagSuitList(std::function<void(const QStringList& tagNames, const std::optional<net::Error>& error)> block);
    // "category.getHot" of the men's area ("appType" 2), read in the
    // background: the hot categories but 1003.
    static void getMenHotStyleListWithBlock(RecordListBlock<QOVACategoryData> block);

    // Coupons, night markets and statistics

    // "coupon.getList" of one tab ("type": 0 not used, 1 used, 2 expired):
    // the coupons (entries that are not objects skipped), the instruction
    // link and the exchange link; on an error nothing but the error.
    using CouponListBlock = std::function<void(const QList<std::shared_ptr<QOVACouponsData>>& coupons,
                                               const QString& instructionLink, const QString& exchangeCouponLink,
                                               const std::optional<net::Error>& error)>;
    static void getCouponListWithType(int type, int page, int pageCount, CouponListBlock block);
    // "coupon.getCoupon": claims a coupon; the block gets its new claim
    // status (2 claimed), or 1 (claimable) with the error.
    static void getCouponWithDefinitionId(qint64 definitionId,
                                          std::function<void(int status, const std::optional<net::Error>& error)> block);
    // "coupon.shake" (nothing is sent without a block): the result level
    // (0 no prize ... 5 no chances left), the share link and the coupon won;
    // on an error level 100.
    using ShakeBlock = std::function<void(int level, const QString& shareLink,
                                          const std::shared_ptr<QOVACouponsData>& coupon,
                                          const std::optional<net::Error>& error)>;
    static void shakeForCouponWithBlock(ShakeBlock block);
    // "coupon.getShakeCount" (nothing is sent without a block).
    static void getShakeDataWithBlock(RecordBlock<ShakeShakeData> block);
    // "coupon.shareDone" after a share of the lottery (nothing is sent
    // without a block): the data's "result", false on an error.
    static void getShakeShareDoneWithBlock(std::function<void(bool done, const std::optional<net::Error>& error)> block);
    // "coupon.getInfoByViewUserId": a shop's claimable coupons. A reply with
    // coupons is kept in the global state's shop-coupon cache for 600 s, and
    // a fresh entry answers at once, before the call returns, without a
    // request. Nothing happens without a block.
    static void getCouponInfoWithUserId(qint64 userId, RecordBlock<ShopCouponData> block);
    // "nightmarket.getInfo": one page of one group of a night market. The
    // sale itself comes with group 0, page 1; the group with its page 1; the
    // items are the group's goods, or else its outfits.
    using NightmarketBlock = std::function<void(const std::shared_ptr<NightmarketData>& nightmarket,
                                                const std::shared_ptr<NightmarketGroupDataSource>& group,
                                                const QList<base::ObjectPtr>& items,
                                                const std::optional<net::Error>& error)>;
    static void getNightmarketInfoWithId(qint64 nightmarketId, int groupIndex, int page, int pageSize,
                                         NightmarketBlock block);
    // "statistics.click" with "type", "subType" and "subTypeId".
    static void clickStatisticsWithType(int type, int subType, qint64 subTypeId, DotNetBlock block);
    // "statistics.click" with "type" = the action, "shareType" = the kind of
    // content shared.
    static void shareStatisticsWithShareType(int shareType, int actionType, DotNetBlock block);
    // "statistics.click" with "type" = the action, "shareType" and "suitId".
    static void clickWithShareType(int shareType, int actionType, qint64 suitId, DotNetBlock block);

    // Talents

    // "talent.square": the talent square's data (no data on an error).
    static void getTalentSquareWithBlock(DotNetBlock block);
    // "talent.getApplyStatus" and "talent.apply"; pass-through.
    static void getApplyTalentStatusWithBlock(DotNetBlock block);
    static void applyTalentWithBlock(DotNetBlock block);
    // "talent.getNewUserList": the newest talents, keyed by user id; the most
    // recent first, then by "sort", the highest first.
    static void getTalentNewListWithPage(int page, int pageSize, RecordListBlock<QOVATalentData> block);
    // "talent.getWeekTopUserList" / "talent.getTopUserList": a ranking and
    // the signed-in user's own rank ("yourRank", 0 when not sent or on an error).
    using TalentRankingBlock = std::function<void(const QList<std::shared_ptr<QOVATalentData>>& talents, int yourRank,
                                                  const std::optional<net::Error>& error)>;
    static void getTalentWeekyListWithPage(int page, int pageSize, TalentRankingBlock block);
    static void getTalentOveralListWithPage(int page, int pageSize, TalentRankingBlock block);
    // "talent.getStyleList", "talent.getRoleList", "talent.getDailyRecommendList":
    // the data itself is the list.
    static void getStyleListWithStyle(int style, int page, int pageSize, RecordListBlock<QOVATalentData> block);
    static void getRoleListWithRole(int role, int page, int pageSize, RecordListBlock<QOVATalentData> block);
    static void getDailyRecommendListWithPage(int page, int pageSize, RecordListBlock<QOVATalentData> block);

    // Beauty shows, group buys, rankings and other lists

    // "beautysuit.show": the beauty show's data as it comes (no data on an
    // error).
    static void getBeautySuitShowInfoWithBlock(DotNetBlock block);
    // "beautysuit.getRealSuitList", read in the background: on the first
    // page the advertisement first (a short feed item, type 2), then the
    // outfits of "list" that have a picture address of 5 characters or more.
    static void getNewlyRealSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block);
    // "beautysuit.getRealSuitWeeklyList": the same outfits, no advertisement.
    static void getWeeklyRealSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block);
    // "beautysuit.getOpenActivities": the activities taking entries.
    static void getOpenActivitiesWithBlock(RecordListBlock<QOVAActivityData> block);
    // "beautysuit.getActivityList".
    static void getBeautySuitActivityListWithPage(int page, int pageSize, RecordListBlock<QOVAActivityData> block);
    // "beautysuit.getActivityInfo": the activity (first page only) and the
    // page's outfits.
    using ActivityDetailBlock = std::function<void(const std::shared_ptr<QOVAActivityData>& activity,
                                                   const QList<std::shared_ptr<QOVASuitData>>& suits,
                                                   const std::optional<net::Error>& error)>;
    static void getBeautySuitActivityDetailWithPage(int page, int pageSize, qint64 activityID, ActivityDetailBlock block);
    // "brandgroupon.get": the offer, the next offer (when announced) and its goods.
    using BrandGrouponBlock = std::function<void(const std::shared_ptr<QOVABrandGrouponData>& offer,
                                                 const std::shared_ptr<QOVABrandGrouponData>& nextOffer,
                                                 const QList<std::shared_ptr<QOVAGoodsData>>& goods,
                                                 const std::optional<net::Error>& error)>;
    static void getBrandDetailWithBrandID(qint64 brandGrouponId, BrandGrouponBlock block);
    // "business.amIShopKeeper": whether the signed-in user owns a shop, and
    // the data's "link".
    static void amIShopKeeperWithBlock(
        std::function<void(bool isShopKeeper, const QString& link, const std::optional<net::Error>& error)> block);
    // "business.getRanking" ("type" 1 new shop owners, 2 best sellers).
    static void getShopkeeperRankListWithType(int type, RecordListBlock<QOVAShopkeeperRankData> block);
    // "male.getGroupList".
    static void getBrandGroupListWithBlock(RecordListBlock<QOVABrandGroupData> block);
    // "male.setGroup": the chosen groups as given, "isLikeStar" 0 or 1.
    static void setMaleGroupWithGroupIds(const QVariant& groupIds, bool isLikeStar,
                                         std::function<void(const std::optional<net::Error>& error)> block);
    // "male.setRead", read in the background: the hot categories but 1003.
    static void setGenderReadWithRead(bool isRead, RecordListBlock<QOVACategoryData> block);
    // "male.getList", "male.getNewly", "male.getHot", read in the
    // background: the outfits of "suits" (entries that are not objects skipped).
    static void getMaleSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block);
    static void getNewlyMaleSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block);
    static void getHotMaleSuitListWithPage(int page, int pageSize, RecordListBlock<QOVASuitData> block);
    // "male.getRecommendSuit": one outfit made of the whole data.
    static void getMaleRecommendSuitListWithBlock(RecordBlock<QOVASuitData> block);
    // "male.collectRecommendSuit" (no data on an error).
    static void getCollectMaleRecommendSuitListWithSuitId(qint64 suitId, qint64 viewUserId, DotNetBlock block);
    // "male.searchBrand" ("key" left out when empty): the brands and the brand groups found.
    using BrandSearchBlock = std::function<void(const QList<std::shared_ptr<QOVAUserData>>& users,
                                                const QList<std::shared_ptr<QOVABrandGroupData>>& groups,
                                                const std::optional<net::Error>& error)>;
    static void searchMaleBrandWithKey(const QString& key, int groupId, int page, int pageSize, BrandSearchBlock block);

    // Picture uploads ---------------------------------------------------------

    // A picture of a multipart request: its part name (also its file name).
    struct Picture {
        QString partName;
        ui::Image image; // a null picture: no part
    };
    // The road of the multipart service methods: a multipart POST of
    // "api.php" with one text field per parameter pair (finished parameters,
    // as getWithParam takes them) and one "image/jpeg" part per picture
    // present, its bytes from CommonUtils::imageDataCompressedWithPrimitiveImage.
    static void postMultipartWithParam(const QVariantMap& param, const QList<Picture>& pictures,
                                       QOVADotNetClient::TransportFailure failures, DotNetBlock block);

    // Uploads a photo to the cloud storage service under the key: fields "key"
    // and "token" (the global state's upload token; each left out when
    // empty), the picture as the part "file". The storage reply has no
    // "result", so a delivered upload reports no error; the block gets the
    // reply's "data" (or an empty dictionary). Transport failures reworded.
    static void uploadQiniuImage(const ui::Image& image, const QString& key, DotNetBlock block);
    // The cloud storage upload host: QOVA_UPLOAD_URL in the environment, else
    // the address the service announced (the global state's qBoxUploadUrl),
    // else the service's own base address.
    static QUrl uploadBaseURL();
};
