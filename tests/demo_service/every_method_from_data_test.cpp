// Every service method the app names, sent by the app's own service calls
// (its parameters, its encoding), signed in as the demo account, reaches the
// demo shop and is answered from its database: no answer, nor any part of
// one, comes from the book of recorded replies.

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "api/QOVALocationData.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAOrderData.h"
#include "platform/base/paths.h"
#include "platform/base/user_defaults.h"
#include "platform/net/scripted_transport.h"
#include "tests/support/demo_shop.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"
#include "tools/demo_service/data_generator.h"
#include "tools/demo_service/form_reader.h"
#include "tools/demo_service/shop.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <map>

namespace {

using M = QOVADotNetAPIManager;

// Takes any completion and does nothing with it.
struct Ignored {
    template <class... Values>
    void operator()(const Values&...) const
    {
    }
};
const Ignored any;

// The sandbox stands in for the payment provider: a payment of its own.
struct Payments : demo::PaymentProvider {
    QJsonObject issue(const QString& orderId, qint64, const QString&, const QString&, bool* alreadyPaid) override
    {
        if (alreadyPaid)
            *alreadyPaid = false;
        return QJsonObject{{QStringLiteral("payUrl"), QStringLiteral("http://127.0.0.1:9/pay/") + orderId}};
    }
};

// The methods the app's service calls name (a "<area>.<name>" text of api/).
QSet<QString> methodsNamedByTheApp()
{
    static const QRegularExpression named(QStringLiteral("\"([a-zA-Z]+\\.[a-zA-Z]+)\""));
    QSet<QString> out;
    QDirIterator files(base::sourceTreePath() + QStringLiteral("/api"), {QStringLiteral("*.cpp")}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QRegularExpressionMatch& match : named.globalMatch(QString::fromUtf8(file.readAll())))
            out.insert(match.captured(1));
    }
    return out;
}

// Every goods record in a reply (an object naming goods by "outerGoodsId", or
// by "goodsId" with a picture, other than a cart's or an order's line, which
// names its SKU) whose "buyLink" is not the app's own link to those goods,
// which the screens that open goods by their link open.
void goodsWithoutTheirLink(const QJsonValue& value, const QString& where, QStringList& out, QSet<QString>& seen)
{
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            goodsWithoutTheirLink(item, where, out, seen);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    const bool named = object.contains(QStringLiteral("outerGoodsId"))
        || (object.contains(QStringLiteral("goodsId")) && object.contains(QStringLiteral("image")) && !object.contains(QStringLiteral("skuId")));
    if (named) {
        const QJsonValue id = object.contains(QStringLiteral("outerGoodsId")) ? object[QStringLiteral("outerGoodsId")] : object[QStringLiteral("goodsId")];
        const QString goodsId = id.isString() ? id.toString() : QString::number(id.toInteger());
        seen.insert(where);
        if (object[QStringLiteral("buyLink")].toString() != QStringLiteral("qova://goods?goodsId=") + goodsId)
            out << where + QStringLiteral(": goods ") + goodsId + QStringLiteral(" with \"") + object[QStringLiteral("buyLink")].toString()
                    + u'"';
    }
    for (const QJsonValue& item : object)
        goodsWithoutTheirLink(item, where, out, seen);
}

class EveryMethodFromDataTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        demo::Shop::Options options;
        options.now = [] { return qint64(1765512000); }; // 2025-12-12 12:00 in China
        QString error;
        ASSERT_TRUE(shop.open(options, &error)) << error.toStdString();
        shop.setBaseUrl(kBase);
        shop.setPaymentProvider(std::make_shared<Payments>());
        const auto recorded = testsupport::demoRecordedReplies(kBase);
        // Every use of a recorded reply is counted against the request that led to it.
        shop.setRecordedReplies([this, recorded](const QString& method, const demo::Fields& fields) {
            hits[current].insert(method);
            return recorded(method, fields);
        });
        shop.setRecordedPages([this, recorded](const QString& method, const demo::Fields& fields) {
            hits[current].insert(method);
            return recorded(method, fields);
        });

        transport = std::make_shared<net::ScriptedTransport>();
        transport->setResponder([this, recorded](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
            return net::ScriptedTransport::Reply::withBody(answer(request, recorded), 200, "application/json");
        });
        QOVADotNetClient::sharedClient()->setTransport(transport);

        const QJsonObject login = shop.answer(QStringLiteral("user.login"),
                                              testsupport::demoFields(QStringLiteral("user.login"),
                                                                      {{"userEmailOrNickname", "lu@example.test"}, {"userPassword", "secret1"}}))
                                      ->value(QStringLiteral("data"))
                                      .toObject();
        auto& defaults = base::UserDefaults::standard();
        defaults.setString(QStringLiteral("uerId"), QString::number(demo::kDemoAccountId));
        defaults.setString(QStringLiteral("session"), login[QStringLiteral("session")].toString());
        ASSERT_FALSE(login[QStringLiteral("session")].toString().isEmpty());
    }
    void TearDown() override
    {
        MainLoopTest::TearDown();
        QOVADotNetClient::sharedClient()->setTransport(nullptr);
        auto& defaults = base::UserDefaults::standard();
        defaults.removeObjectForKey(QStringLiteral("uerId"));
        defaults.removeObjectForKey(QStringLiteral("session"));
    }

    // The shop's answer to a request as the demo service gives it; a method
    // the shop does not model is answered from the book (and counted).
    QByteArray answer(const net::HttpRequest& request,
                      const std::function<QJsonObject(const QString&, const demo::Fields&)>& recorded)
    {
        demo::Fields fields;
        fields.fields = demo::readUrlEncoded(request.url.query(QUrl::FullyEncoded).toUtf8());
        const QByteArray boundary = demo::multipartBoundary(request.header("Content-Type"));
        if (!boundary.isEmpty()) {
            const demo::Fields parts = demo::readMultipart(request.body, boundary);
            fields.fields += parts.fields;
            fields.files += parts.files;
        } else if (request.method == "POST") {
            fields.fields += demo::readUrlEncoded(request.body);
        }
        if (!request.url.path().endsWith(QStringLiteral("api.php"))) // a picture upload
            return R"({"key":"u/upload.jpg","hash":"0"})";
        current = fields.value(QStringLiteral("method"));
        sent.insert(current);
        std::optional<QJsonObject> reply = shop.answer(current, fields);
        if (!reply) {
            hits[current].insert(current);
            reply = recorded(current, fields);
        }
        goodsWithoutTheirLink((*reply)[QStringLiteral("data")], current, goodsWithoutLinks, sendingGoods);
        const int result = (*reply)[QStringLiteral("result")].toInt();
        if (result >= 2 && result <= 5)
            signedOut.insert(current); // answered before the method looked at its data
        return QJsonDocument(*reply).toJson(QJsonDocument::Compact);
    }

    qint64 number(const QString& sql, const QVariantList& values = {})
    {
        return shop.store().value(sql, values).toLongLong();
    }

    static inline const QString kBase = QStringLiteral("http://127.0.0.1:9/");
    demo::Shop shop;
    std::shared_ptr<net::ScriptedTransport> transport;
    QString current;
    QSet<QString> sent, signedOut;
    QStringList goodsWithoutLinks;
    QSet<QString> sendingGoods; // the methods whose replies held goods
    std::map<QString, QSet<QString>> hits; // by the method sent: the recorded replies it used
};

TEST_F(EveryMethodFromDataTest, EveryMethodTheAppSendsIsAnsweredFromTheShopsData)
{
    // Ids of the shop's own data, as the screens would have them.
    const qint64 me = demo::kDemoAccountId;
    const qint64 goodsId = number(QStringLiteral("SELECT g.id FROM goods g JOIN skus s ON s.goods_id = g.id WHERE g.on_shelf = 1 "
                                                 "AND g.presale = 0 AND s.stock > 2 ORDER BY g.id LIMIT 1"));
    const qint64 skuId = number(QStringLiteral("SELECT id FROM skus WHERE goods_id = ? AND stock > 2 ORDER BY id LIMIT 1"), {goodsId});
    const qint64 shopId = number(QStringLiteral("SELECT shop_id FROM goods WHERE id = ?"), {goodsId});
    const qint64 suitId = number(QStringLiteral("SELECT MIN(id) FROM suits"));
    const qint64 mySuit = number(QStringLiteral("SELECT MIN(id) FROM suits WHERE owner_id = ?"), {me});
    const qint64 talentId = demo::kFirstTalentId;
    const qint64 broadcastId = number(QStringLiteral("SELECT MIN(id) FROM broadcasts"));
    const qint64 mediaId = number(QStringLiteral("SELECT COALESCE(MIN(id), 301) FROM themes"));
    const qint64 activityId = number(QStringLiteral("SELECT MIN(id) FROM activities"));
    const qint64 marketId = number(QStringLiteral("SELECT MIN(id) FROM night_markets"));
    // The account's latest order (the checkout below places one).
    const auto orderId = [&] {
        return shop.store().value(QStringLiteral("SELECT id FROM orders WHERE user_id = ? ORDER BY created DESC LIMIT 1"), {me}).toString();
    };
    ASSERT_GT(goodsId, 0);

    auto line = std::make_shared<OrderGoodsData>();
    line->goodsId = QString::number(goodsId);
    line->skuId = skuId;
    line->count = 1;
    auto address = std::make_shared<QOVAAddressData>();
    address->name = QStringLiteral("林小夏");
    address->phone = QStringLiteral("13800001234");
    address->provinceId = 33;
    address->cityId = 3301;
    address->countyId = 330106;
    address->address = QStringLiteral("文三路 90 号");
    address->zipCode = QStringLiteral("310012");
    auto location = std::make_shared<QOVALocationData>();
    std::shared_ptr<QOVAOrderData> previewed;

    // Start-up first (some calls wait for it), leaving the account last.
    const std::vector<std::function<void()>> calls = {
        [&] { M::getVersionWithBlock(any); },
        [&] { M::initInfoWithBlock(any); },
        [&] { M::sendDeviceTokenWithToken(QStringLiteral("a1b2c3"), any); },
        // Outfit feeds and lists.
        [&] { M::getChoicenessSuitWithPage(1, 20, any); },
        [&] { M::getSuitListByTagWithPage(1, 20, QStringLiteral("通勤"), {}, any); },
        [&] { M::getNewSuitListWithPage(1, 20, QString(), any); },
        [&] { M::getNewSuitListWithPage(1, 20, QString(), 1, any); },
        [&] { M::getMenNewSuitListWithPage(1, 20, QString(), any); },
        [&] { M::getListByAgeCategoryWithPage(1, 20, 1, any); },
        [&] { M::getSuitListByFavoriteTagsWithPage(1, 20, any); },
        [&] { M::getTagListByCategory(1, any); },
        [&] { M::getNewlyTilingSuitListWithPage(1, 20, any); },
        [&] { M::getWeeklyTilingSuitListWithPage(1, 20, any); },
        [&] { M::getHotSuitWithLimit(20, 1, QString(), any); },
        [&] { M::getMenHotSuitWithLimit(20, 1, any); },
        [&] { M::getSuitListWithPage(1, 20, talentId, any); },
        [&] { M::getUserSuitListWithPage(1, 20, me, any); },
        [&] { M::getCollectSuitListWithPage(1, 20, me, QStringLiteral("上衣"), any); },
        [&] { M::getCollectSuitListWithPage(1, 20, me, any); },
        [&] { M::getCollectCategoryListWithBlock(any); },
        [&] { M::getHadGoodsListWithPage(1, 20, any); },
        [&] { M::searchSuitWithPage(1, 20, QStringLiteral("连衣裙"), any); },
        [&] { M::getOfflineSuitListWithPageSize(10, any); },
        // An outfit.
        [&] { M::getSuitDetail(suitId, 0, 5, 5, any); },
        [&] { M::getSuitCommentListWithSuitId(suitId, 0, 20, 1, any); },
        [&] { M::commentSuitWithSuitId(suitId, 0, QStringLiteral("好看"), 0, any); },
        [&] { M::collectSuitWithSuitId(suitId, 0, any); },
        [&] { M::deCollectSuitWithSuitId(suitId, 0, any); },
        [&] { M::getCollectUserListWithSuitId(suitId, 0, 1, 20, any); },
        [&] { M::getRecommendSuitWithSuitId(suitId, 0, any); },
        [&] { M::getSuitSkuInfoWithSuitId(suitId, 0, any); },
        [&] { M::tranditionalModifySuit(0, ui::Image(), QStringLiteral("u/upload.jpg"), 600, 900, QStringLiteral("今天的搭配"), 0, 0,
                                        {goodsId}, 0, activityId, any); },
        [&] { M::shareSuitWithImage(ui::Image(), suitId, 0, QStringLiteral("分享"), {1}, any); },
        [&] { M::getAllSuitIdsWithBlock(any); },
        [&] { M::getSuitInfoWithSuitIds({suitId}, any); },
        [&] { M::deleteSuits({mySuit > 0 ? mySuit : suitId}, any); },
        // What to wear.
        [&] { M::getRecommendWithCategoryId(1, false, false, location, any); },
        [&] { M::getRecommendCategoryListWithBlock(any); },
        [&] { M::collectRecommendWithSuitId(suitId, 0, any); },
        [&] { M::getDressPlanRecommendWithBlock(any); },
        [&] { M::getAddressInfoForUpdateWithBlock(any); },
        // Goods.
        [&] { M::getGoodsListWithPage(1, 20, true, any); },
        [&] { M::getGoodsListByTag(QStringLiteral("T恤"), 1, 20, true, {}, any); },
        [&] { M::getGoodsListWithKeyWords(QStringLiteral("裙"), 1, 20, any); },
        [&] { M::getUserGoodsListWithUserID(shopId, 1, 20, any); },
        [&] { M::getGoodsListWithUserId(shopId, 20, 1, any); },
        [&] { M::getWeeklyHotGoodsWithPage(1, 20, any); },
        [&] { M::getWeeklyHotGoodsWithCategoryId(1, 1, 20, any); },
        [&] { M::getDailyGoodsListWithPage(1, any); },
        [&] { M::getDailyGoodsListWithBlock(any); },
        [&] { M::getGoodsWithPage(1, 20, any); },
        [&] { M::getHalfPriceGoodsListWithBlock(any); },
        [&] { M::getAdvertisementInShoppingWithBlock(any); },
        [&] { M::getGoodsInfoByGoodsId(goodsId, any); },
        [&] { M::getGoodsExtraDataWithGoodsId(goodsId, true, any); },
        [&] { M::getGoodsCommentListWithOuterGoodsId(goodsId, 1, 20, true, any); },
        [&] { M::commentGoodsWithGoodsId(goodsId, QStringLiteral("质量好"), 0, any); },
        [&] { M::collectGoodsWithGoodsId(goodsId, any); },
        [&] { M::collectGoodsFromDefaultWithGoodsId(goodsId, any); },
        [&] { M::decollectGoodsWithGoodsId(goodsId, any); },
        [&] { M::getGoodsCollectListWithUserID(me, 1, 20, QStringLiteral("上衣"), any); },
        [&] { M::getCollectGoodsListWithPage(1, 20, me, any); },
        [&] { M::getGoodsCollectCategoryListWithBlock(any); },
        [&] { M::getGoodsCollectStatusWithGoodsId(goodsId, any); },
        [&] { M::parseTaobaoGoodsWithLinkOrId(QString::number(goodsId), 0, any); },
        // Cart, checkout and orders.
        [&] { M::getCartListWithBlock(any); },
        [&] { M::addGoodsToCartWithGoods(line, any); },
        [&] { M::addGoodsListToCartWithGoodsList({line}, any); },
        [&] { M::deleteGoodsFromCartWithGoods(line, any); },
        [&] {
            M::orderPreviewWithOrderId(QString(), {line}, 0, 0, {}, 8, 0, [&](const std::shared_ptr<QOVAOrderData>& order, const auto&) {
                previewed = order;
            });
        },
        [&] {
            if (previewed)
                previewed->addressData = address;
            M::orderPayWithOrder(previewed ? previewed : std::make_shared<QOVAOrderData>(), 8, any);
        },
        [&] { M::orderModifyAddressWithOrderId(orderId(), address, any); },
        [&] { M::getOrderListWithStatus(0, 1, 20, any); },
        [&] { M::getOrderInfoWithOrderId(orderId(), any); },
        [&] { M::getOrderCommentsInGoodsWithOrderId(orderId(), any); },
        [&] { M::tranditionalCommentOrderGoodsWithOrderId(orderId(), {line}, 5, any); },
        [&] { M::appendCommentWithOrderId(orderId(), 1, QString::number(goodsId), QStringLiteral("穿了一周还不错"), any); },
        [&] { M::receiveGoodsWithOrderId(orderId(), any); },
        [&] { M::remindShippingWithOrderId(orderId(), any); },
        [&] { M::getOrderPayResultWithOrderId(orderId(), any); },
        [&] { M::getOrderRecommendGoodsListWithOrderId(orderId(), 1, 1, 20, any); },
        [&] { M::getOrderAgentPayTeleTextWithBlock(any); },
        [&] { M::getAddressListWithBlock(any); },
        [&] { M::setAddressWithAddressData(address, any); },
        [&] { M::setDefaultAddressWithId(int(number(QStringLiteral("SELECT MAX(id) FROM addresses"))), any); },
        [&] { M::deleteAddressWithId(int(number(QStringLiteral("SELECT MAX(id) FROM addresses"))), any); },
        // Notices.
        [&] { M::getNotifyListWithPage(1, 20, any); },
        [&] { M::readNotifyWithNoticeId(number(QStringLiteral("SELECT MIN(id) FROM notices WHERE user_id = ?"), {me}), any); },
        [&] { M::getNotifyAntiDisturbWithBlock(any); },
        [&] { M::setNotifyAntiDisturbWithIsReceiveOfficial(true, true, false, true, true, 22, 8, any); },
        [&] { M::getUnreadNotifyCountWithBlock(any); },
        [&] { M::clickOnAdvertisementWithId(55, 1); },
        // People and one's own account.
        [&] { M::getUserInfoWithShouleMerge(false, any); },
        [&] { M::getUserInfoWithUserId(talentId, any); },
        [&] { M::isUserNonPasswordWithBlock(any); },
        [&] { M::checkUserNickname(QStringLiteral("从没用过的名字"), any); },
        [&] { M::sendPasswordToEmail(QStringLiteral("lu@example.test"), any); },
        [&] { M::unbindThirdPartyWithPlatform(1, any); },
        [&] { M::modifyUserSignature(QStringLiteral("爱穿搭"), any); },
        [&] { M::searchWithUserName(QStringLiteral("小"), 20, 1, any); },
        [&] { M::getUserCommentListWithViewUserId(talentId, 20, 1, any); },
        [&] { M::commentUserWithViewUserId(talentId, QStringLiteral("你好"), 0, any); },
        [&] { M::getRecLinkAppsWithPage(1, 20, any); },
        [&] { M::getBuyRecordGoodsWithPage(1, 20, any); },
        [&] { M::setUserFavoriteTags({QStringLiteral("通勤"), QStringLiteral("甜美")}, any); },
        [&] { M::getUserFavoriteTagsWithBlock(any); },
        [&] { M::shareWithParams({{"shareType", 1}}, any); },
        [&] { M::shareAppWithBlock(any); },
        [&] { M::getUnreadNotifyWithBlock(any); },
        [&] { M::resetNotifyWithBlock(any); },
        [&] { M::getFeedBackListWithPage(1, 20, any); },
        [&] { M::sendFeedBackWithContent(QStringLiteral("希望多些大码"), ui::Image(), QString(), any); },
        // Themes, runway and broadcasts.
        [&] { M::getMediaListWithPage(1, 20, any); },
        [&] { M::getMediaListByTag(QStringLiteral("通勤"), 1, 20, any); },
        [&] { M::getCollectMediaList(1, 20, any); },
        [&] { M::getMaleMediaList(any); },
        [&] { M::collectMediaWithMediaId(mediaId, any); },
        [&] { M::deCollectMediaWithMediaId(mediaId, any); },
        [&] { M::getMedia(mediaId, any); },
        [&] { M::commentMediaWithMediaId(mediaId, QStringLiteral("喜欢"), 0, any); },
        [&] { M::getMediaCommentListWithMediaId(mediaId, 1, 20, any); },
        [&] { M::getHotSuitListWithMediaId(mediaId, 1, 20, any); },
        [&] { M::getNewlySuitListWithMediaId(mediaId, 1, 20, any); },
        [&] { M::getTStageListWithPage(1, 20, 0, any); },
        [&] { M::getTStageHotWithBlock(any); },
        [&] { M::getTStageBrandListWithBlock(any); },
        [&] { M::getBroadcastListWithPage(1, 20, 0, any); },
        [&] { M::getBroadcastListWithCategoryId(1, 1, 20, 0, any); },
        [&] { M::getBroadcastCategoryListWithBlock(any); },
        [&] { M::getBroadcastInfoWithBroadcastId(broadcastId, any); },
        [&] { M::getBroadcastCommentListWithBroadcastId(broadcastId, 1, 20, any); },
        [&] { M::commentBroadcastWithBroadcastId(broadcastId, QStringLiteral("什么时候上新"), 0, any); },
        [&] { M::voteWithVoteId(number(QStringLiteral("SELECT MIN(vote_id) FROM vote_options")),
                                   number(QStringLiteral("SELECT MIN(option_id) FROM vote_options WHERE vote_id = (SELECT MIN(vote_id) FROM vote_options)")),
                                   any); },
        // Following, chats.
        [&] { M::getUnreadFollowListCountWithBlock(any); },
        [&] { M::getFollowSuitListWithPage(1, 20, any); },
        [&] { M::followWithUserId(talentId, any); },
        [&] { M::unfollowWithUserId(talentId, any); },
        [&] { M::removeFansWithUserId(number(QStringLiteral("SELECT COALESCE(MIN(user_id), 301) FROM likes WHERE kind = 'user' AND target = ?"), {me}), any); },
        [&] { M::getFollowListWithPage(1, 20, me, any); },
        [&] { M::getFansListWithPage(1, 20, me, any); },
        [&] { M::getCategoryUserListWithPage(1, 20, QStringLiteral("街拍"), any); },
        [&] { M::getRecommendListWithPage(1, 20, any); },
        [&] { M::getChatListWithViewUserId(shopId, 0, 20, any); },
        [&] { M::getChatCommonQuestionsWithBlock(any); },
        [&] { M::commentMessageBoardWithViewUserId(shopId, QStringLiteral("有货吗"), ui::Image(), QString(), goodsId, 0, 0, any); },
        [&] { M::getChatSummaryWithPage(1, 20, any); },
        [&] { M::resetChatRead(any); },
        // Tags.
        [&] { M::getTagsWithBlock(any); },
        [&] { M::getHotSuitTagList(any); },
        [&] { M::getAllSuitTagList(any); },
        [&] { M::getTagSuitList(any); },
        [&] { M::getMenHotStyleListWithBlock(any); },
        // Coupons, the shake, night markets, statistics.
        [&] { M::getCouponListWithType(0, 1, 20, any); },
        [&] { M::getCouponWithDefinitionId(number(QStringLiteral("SELECT MIN(shop_id) * 100 + 1 FROM shop_coupons")), any); },
        [&] { M::getShakeDataWithBlock(any); },
        [&] { M::shakeForCouponWithBlock(any); },
        [&] { M::getShakeShareDoneWithBlock(any); },
        [&] { M::getCouponInfoWithUserId(shopId, any); },
        [&] { M::getNightmarketInfoWithId(marketId, 0, 1, 20, any); },
        [&] { M::clickStatisticsWithType(1, 1, suitId, any); },
        [&] { M::shareStatisticsWithShareType(1, 1, any); },
        [&] { M::clickWithShareType(1, 1, suitId, any); },
        // Talents.
        [&] { M::getTalentSquareWithBlock(any); },
        [&] { M::getApplyTalentStatusWithBlock(any); },
        [&] { M::applyTalentWithBlock(any); },
        [&] { M::getTalentNewListWithPage(1, 20, any); },
        [&] { M::getTalentWeekyListWithPage(1, 20, any); },
        [&] { M::getTalentOveralListWithPage(1, 20, any); },
        [&] { M::getStyleListWithStyle(1, 1, 20, any); },
        [&] { M::getRoleListWithRole(1, 1, 20, any); },
        [&] { M::getDailyRecommendListWithPage(1, 20, any); },
        // Real outfits, activities, brands, shops and the men's pages.
        [&] { M::getBeautySuitShowInfoWithBlock(any); },
        [&] { M::getNewlyRealSuitListWithPage(1, 20, any); },
        [&] { M::getWeeklyRealSuitListWithPage(1, 20, any); },
        [&] { M::getOpenActivitiesWithBlock(any); },
        [&] { M::getBeautySuitActivityListWithPage(1, 20, any); },
        [&] { M::getBeautySuitActivityDetailWithPage(1, 20, activityId, any); },
        [&] { M::getBrandDetailWithBrandID(number(QStringLiteral("SELECT MIN(id) FROM groupons")), any); },
        [&] { M::amIShopKeeperWithBlock(any); },
        [&] { M::getShopkeeperRankListWithType(1, any); },
        [&] { M::getBrandGroupListWithBlock(any); },
        [&] { M::setMaleGroupWithGroupIds(QVariantList{1, 2}, true, any); },
        [&] { M::setGenderReadWithRead(true, any); },
        [&] { M::getMaleSuitListWithPage(1, 20, any); },
        [&] { M::getNewlyMaleSuitListWithPage(1, 20, any); },
        [&] { M::getHotMaleSuitListWithPage(1, 20, any); },
        [&] { M::getMaleRecommendSuitListWithBlock(any); },
        [&] { M::getCollectMaleRecommendSuitListWithSuitId(suitId, 0, any); },
        [&] { M::searchMaleBrandWithKey(QStringLiteral("a"), 1, 1, 20, any); },
        // The account itself, last.
        [&] { M::modifyUserInfoWithEmail(QStringLiteral("lu@example.test"), QStringLiteral("穿搭小鹿"), 0, 2, QString(), ui::Image(),
                                         ui::Image(), any); },
        [&] { M::changePasswordFromOld(QStringLiteral("secret1"), QStringLiteral("secret1"), any); },
        [&] { M::mergeDataWithAnonymousUserId(0, QString(), any); },
        [&] { M::loginBySSOWithAccessToken(QStringLiteral("token"), QStringLiteral("refresh"), QStringLiteral("qq-1"), 3600, 1,
                                           QString(), any); },
        [&] { M::loginWithName(QStringLiteral("lu@example.test"), QStringLiteral("secret1"), any); },
        [&] { M::registerWithMail(QStringLiteral("new@example.test"), QStringLiteral("secret2"), QStringLiteral("新来的"), 0, ui::Image(),
                                  ui::Image(), false, any); },
        [&] { M::logoutWithBlock(any); },
    };
    for (const auto& call : calls) {
        call();
        runUntilIdle();
    }

    QStringList notSent;
    for (const QString& method : methodsNamedByTheApp())
        if (!sent.contains(method))
            notSent << method;
    notSent.sort();
    EXPECT_EQ(notSent, QStringList()) << "methods the app names that no call above sent";
    QStringList fromTheBook;
    for (const auto& [method, used] : hits)
        fromTheBook << method + u'(' + QStringList(used.cbegin(), used.cend()).join(u',') + u')';
    EXPECT_EQ(fromTheBook, QStringList()) << "answered, wholly or in part, from recorded replies";
    QStringList refused(signedOut.cbegin(), signedOut.cend());
    refused.sort();
    EXPECT_EQ(refused, QStringList()) << "answered as signed out, before their data was looked at";
    goodsWithoutLinks.removeDuplicates();
    EXPECT_EQ(goodsWithoutLinks, QStringList()) << "goods sent without the link their screens open them by";
    for (const char* method : {"goods.getDailyGoods", "goods.getInfo", "suit.getInfo", "goods.getList", "order.getRecommendGoodsList"})
        EXPECT_TRUE(sendingGoods.contains(QLatin1String(method))) << method << " sent no goods to check";
}

// The coupons a screen opens by their page ("couponURL"), those of every
// benefit theme published, as the benefit screen reads them: each page is the
// shop's own, where the signed-in user claims the coupon as on a shop's page,
// once, and my count of coupons counts it.
TEST_F(EveryMethodFromDataTest, EveryCouponOpenedByItsPageIsClaimedThereOnce)
{
    const qint64 now = shop.now();
    // The count 我的 shows.
    const auto unused = [&] { return demo::validCouponCount(shop, demo::kDemoAccountId, now); };
    // The page at an address of the shop, as the browser asks for it.
    const auto open = [&](const QString& address) {
        const QUrl url(address);
        demo::Fields fields;
        fields.fields = demo::readUrlEncoded(url.query(QUrl::FullyEncoded).toUtf8());
        QByteArray body, type;
        int status = 0;
        const bool answered = shop.answerPage(QStringLiteral("GET"), url.path(), fields, &body, &type, &status);
        return std::pair{answered ? status : 0, QString::fromUtf8(body)};
    };
    QSqlQuery themes = shop.store().run(QStringLiteral("SELECT id FROM themes WHERE kind = 32 AND published <= ? ORDER BY id"), {now});
    int checked = 0, claimed = 0;
    while (themes.next()) {
        const qint64 mediaId = themes.value(0).toLongLong();
        SCOPED_TRACE(mediaId);
        std::shared_ptr<QOVAMediaBenefitData> theme;
        M::getBenefitMedia(mediaId, 1, 20, [&](const std::shared_ptr<QOVAMediaBenefitData>& media, const QVariantMap&, const auto&) {
            theme = media;
        });
        runUntilIdle();
        ASSERT_TRUE(theme);
        for (const auto& coupon : theme->couponsArray) {
            SCOPED_TRACE(coupon->couponURL.toStdString());
            ++checked;
            ASSERT_TRUE(coupon->couponURL.startsWith(kBase + QStringLiteral("web/coupon/claim?"))) << "not a page of the shop's";
            const bool held = coupon->status == QOVACouponsData::Claimed;
            const qint64 before = unused();
            const auto [status, page] = open(coupon->couponURL);
            EXPECT_EQ(status, 200) << page.toStdString();
            EXPECT_TRUE(page.contains(held ? QStringLiteral("class=\"held\"") : QStringLiteral("class=\"ok\""))) << page.toStdString();
            EXPECT_EQ(unused(), before + (held ? 0 : 1));
            claimed += held ? 0 : 1;
            // Opened again: held, nothing more given.
            const auto [again, pageAgain] = open(coupon->couponURL);
            EXPECT_EQ(again, 200);
            EXPECT_TRUE(pageAgain.contains(QStringLiteral("class=\"held\""))) << pageAgain.toStdString();
            EXPECT_EQ(unused(), before + (held ? 0 : 1));
            EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM user_coupons WHERE user_id = ? AND definition_id = ?"),
                             {demo::kDemoAccountId, coupon->definitionId}),
                      1)
                << "held once";
        }
    }
    EXPECT_GT(checked, 0) << "no benefit theme with coupons to check";
    EXPECT_GT(claimed, 0);

    // Another user's page, or one whose address was changed, claims nothing.
    const QString address = demo::couponClaimAddress(shop, demo::kDemoAccountId,
                                                     number(QStringLiteral("SELECT MAX(shop_id) * 100 + 1 FROM shop_coupons")));
    const qint64 before = unused();
    const QString otherUser = QString(address).replace(QStringLiteral("userId=%1").arg(demo::kDemoAccountId), QStringLiteral("userId=1"));
    const QString otherCoupon = QString(address).replace(QStringLiteral("definitionId="), QStringLiteral("definitionId=9"));
    for (const QString& changed : {otherUser, otherCoupon, address.left(address.indexOf(QStringLiteral("&userId=")))}) {
        SCOPED_TRACE(changed.toStdString());
        EXPECT_EQ(open(changed).first, 403);
    }
    EXPECT_EQ(unused(), before);
}

} // namespace
