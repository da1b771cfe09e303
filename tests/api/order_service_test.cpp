/*
 * Drives the order and address calls of QOVADotNetAPIManager against scripted replies. It checks
 * both the form pairs each call sends and the values its callback hands back. In the table test,
 * each row's call writes its results into a Got as key/value texts. The builders line, address and
 * photo make the request objects those calls take. Separate tests cover the full parameter set a
 * new order is paid with, when the shared shouldRefreshOrderCount flag flips, and how a review
 * sends its pictures: as multipart file parts, or as keys left by an earlier upload chain. The
 * fixture resets the shared flag and the upload token, so no test sees another's state.
 */
#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAOrderData.h"
#include "tests/api/service_rows.h"

#include <QImage>

namespace {

using Manager = QOVADotNetAPIManager;
using servicerows::code;
using servicerows::Got;
using servicerows::join;
using servicerows::keysOf;
using servicerows::Texts;
using servicerows::yesNo;

class OrderServiceTest : public servicerows::Table {
protected:
    // Resets the two globals the order calls touch. The stale-count flag starts false, so a test
    // can see a call set it. The upload token starts empty, so reviews send pictures as parts
    // unless a test sets a token.
    void SetUp() override
    {
        Table::SetUp();
        QOVAGlobalInstance::sharedInstance()->shouldRefreshOrderCount = false;
        QOVAGlobalInstance::sharedInstance()->qBoxUploadToken.clear();
    }
    void TearDown() override
    {
        // Cleared again on the way out, so a test that sets "tok" does not hand it to the next
        // test through the shared instance.
        QOVAGlobalInstance::sharedInstance()->qBoxUploadToken.clear();
        Table::TearDown();
    }
};

// Builds one order line with only goods id, sku and count. The preview and pay rows expect each
// line as goods[i][goodsId], goods[i][skuId] and goods[i][count] pairs.
std::shared_ptr<OrderGoodsData> line(const QString& goodsId, qint64 skuId, int count)
{
    auto goods = std::make_shared<OrderGoodsData>();
    goods->goodsId = goodsId;
    goods->skuId = skuId;
    goods->count = count;
    return goods;
}

// Fills every field the address calls send; callers vary only the id. Rows that use it expect the
// fields as address[name]-style pairs for an order, and as plain name-style pairs for address.set.
std::shared_ptr<QOVAAddressData> address(int id)
{
    auto a = std::make_shared<QOVAAddressData>();
    a->addressId = id;
    a->name = "王小花";
    a->phone = "13800000000";
    a->address = "文三路 1 号";
    a->provinceId = 11;
    a->cityId = 1101;
    a->countyId = 110101;
    a->isDefault = true;
    return a;
}

// A 24 by 16 picture of one colour; these sizes come back as the width=24 and height=16 pairs of
// an uploaded picture in UploadedPicturesTravelAsPathsTheOthersAsParts.
ui::Image photo(QRgb colour)
{
    QImage pixels(24, 16, QImage::Format_RGB32);
    pixels.fill(colour);
    return ui::Image::fromQImage(pixels);
}

// Callback for calls whose reply is a bare data map: it records only the map's keys and the error
// code. It captures g by reference, so g must stay alive until runUntilIdle has delivered the
// reply.
DotNetBlock dataInto(Got& g)
{
    return [&g](const QVariantMap& data, const DotNetError& e) {
        g.take({{"data", keysOf(data)}, {"error", code(e)}});
    };
}

// Renders an order as orderId|status|group count; an order 201603150001 in status 4 with one group
// gives "201603150001|4|1".
QString orderText(const std::shared_ptr<QOVAOrderData>& order)
{
    return servicerows::one(order, [](const QOVAOrderData& o) {
        return QStringLiteral("%1|%2|%3").arg(o.orderId).arg(o.status).arg(o.orderGroupArray.size());
    });
}

TEST_F(OrderServiceTest, EveryOperation)
{
    // Shared expectations for the rows that use dataInto, whose only value is the data map's keys.
    const Texts noData {{"data", ""}};
    const Texts unrelated {{"data", "unrelated"}};
    // Unlike the address.set row, the order's address change sends neither an id nor an isDefault
    // pair, only these six nested fields.
    const QStringList addressPairs {"address[address]=文三路 1 号", "address[cityId]=1101",
                                    "address[countyId]=110101",     "address[name]=王小花",
                                    "address[phone]=13800000000",   "address[provinceId]=11"};
    run({
        // The shop coupon parameters as given; no order id for a new order.
        {"preview",
         "order.preview",
         [](Got& g) {
             // The empty order id and the two lines come first. In the expected pairs, 88 appears
             // as addressId, 1 as platformCouponId and 4 as paymentType. The shop coupon map is
             // passed through as the ready pair shopCoupons[70]=3301.
             Manager::orderPreviewWithOrderId("", {line("8801", 1, 1), line("8802", 7, 2)}, 88, 1,
                                              {{"shopCoupons[70]", "3301"}}, 4, 0, [&g](const auto& order, const auto& e) {
                                                  g.take({{"order", orderText(order)}, {"error", code(e)}});
                                              });
         },
         {"shopCoupons[70]=3301", "goods[0][goodsId]=8801", "goods[0][skuId]=1", "goods[0][count]=1",
          "goods[1][goodsId]=8802", "goods[1][skuId]=7", "goods[1][count]=2", "addressId=88", "platformCouponId=1",
          "paymentType=4"},
         {{"order", "|1|1"}},
         {{"order", "none"}},
         {{"order", "|0|0"}}},
        {"pay an order that has an id",
         "order.pay",
         [](Got& g) {
             // An order that already has an id is paid by id alone. The expected pairs hold
             // orderId, paymentType and platformCouponId=0, and none of the lines, address or
             // coupons that PayingANewOrderSendsItsWholeChoice sends.
             auto order = std::make_shared<QOVAOrderData>();
             order->orderId = "201603150001";
             Manager::orderPayWithOrder(order, 4,
                                        [&g](const QString& orderId, const QString& payInfo, const QVariantMap& weixin,
                                             float price, const QString& title, const QString& payUrl, const auto& e) {
                                            // Packs all seven callback values into one text; the
                                            // weixin map shows only its keys. In both failing
                                            // cases every text is empty and the price renders as
                                            // 0.
                                            g.take({{"pay",
                                                     QStringLiteral("%1|%2|%3|%4|%5|%6")
                                                         .arg(orderId, payInfo, keysOf(weixin))
                                                         .arg(price)
                                                         .arg(title, payUrl)},
                                                    {"error", code(e)}});
                                        });
         },
         {"orderId=201603150001", "paymentType=4", "platformCouponId=0"},
         {{"pay",
           "201603150001|partner=2088&out_trade_no=201603150001|nonceStr package partnerId prepayId sign timeStamp|"
           "199.5|雪纺连衣裙等1件|http://127.0.0.1:8080/pay/201603150001"}},
         {{"pay", "|||0||"}},
         {{"pay", "|||0||"}}},
        {"change the address",
         "order.setAddress",
         [](Got& g) { Manager::orderModifyAddressWithOrderId("201603150001", address(88), dataInto(g)); },
         QStringList {"orderId=201603150001"} + addressPairs,
         {{"data", "updated"}},
         noData,
         unrelated},
        // The orders are the data itself, entry "0" first.
        {"orders",
         "order.getList",
         [](Got& g) {
             // The three numbers go out as status=64, page=2 and pageSize=20, in that order.
             Manager::getOrderListWithStatus(64, 2, 20, [&g](const auto& orders, const auto& e) {
                 g.take(
                     {{"orders", join(orders, [](const QOVAOrderData& o) { return o.orderId; })}, {"error", code(e)}});
             });
         },
         {"status=64", "page=2", "pageSize=20"},
         {{"orders", "201603150002 201603150001"}},
         {{"orders", ""}},
         {{"orders", ""}}},
        {"one order",
         "order.getInfo",
         [](Got& g) {
             Manager::getOrderInfoWithOrderId("201603150001", [&g](const auto& order, const auto& e) {
                 g.take({{"order", orderText(order)}, {"error", code(e)}});
             });
         },
         {"orderId=201603150001"},
         {{"order", "201603150001|4|1"}},
         {{"order", "none"}},
         {{"order", "|0|0"}}},
        // A received order (status 8): every line arrives rated good.
        {"lines to review",
         "order.getComments",
         [](Got& g) {
             // The callback hands back the lines, the order status, the appended flag and the shop
             // owner. Each line renders as goodsId:orderGoodsVote, so "8801:1" is goods 8801 voted
             // 1.
             Manager::getOrderCommentsInGoodsWithOrderId(
                 "201603150001", [&g](const auto& lines, int status, bool appended, const auto& owner, const auto& e) {
                     g.take({{"lines",
                              join(lines,
                                   [](const OrderGoodsData& l) {
                                       return QStringLiteral("%1:%2").arg(l.goodsId).arg(l.orderGoodsVote);
                                   })},
                             {"status", QString::number(status)},
                             {"appended", yesNo(appended)},
                             {"owner", servicerows::one(owner, [](const QOVAGoodsOwnerInfo& o) { return o.userId; })},
                             {"error", code(e)}});
                 });
         },
         {"orderId=201603150001"},
         {{"lines", "8801:1 8802:1"}, {"status", "8"}, {"appended", "false"}, {"owner", "70"}},
         {{"lines", ""}, {"status", "0"}, {"appended", "false"}, {"owner", "none"}},
         {{"lines", ""}, {"status", "0"}, {"appended", "false"}, {"owner", "none"}}},
        {"follow-up review",
         "order.appendComment",
         [](Got& g) {
             // The comment id is expected digit for digit in the commentId pair, as a 64-bit value
             // given with the LL suffix.
             Manager::appendCommentWithOrderId("201603150001", 9007199254740993LL, "8801", "穿了一周，没起球",
                                               dataInto(g));
         },
         {"orderId=201603150001", "commentId=9007199254740993", "goodsId=8801", "appendComment=穿了一周，没起球"},
         {{"data", "appended"}},
         noData,
         unrelated},
        {"goods received",
         "order.receiveGoods",
         [](Got& g) { Manager::receiveGoodsWithOrderId("201603150001", dataInto(g)); },
         {"orderId=201603150001"},
         {{"data", "received"}},
         noData,
         unrelated},
        {"remind the shop",
         "order.remindShipping",
         [](Got& g) { Manager::remindShippingWithOrderId("201603150001", dataInto(g)); },
         {"orderId=201603150001"},
         {{"data", "message"}},
         noData,
         unrelated},
        {"payment result",
         "order.getPayResult",
         [](Got& g) {
             Manager::getOrderPayResultWithOrderId("201603150001", [&g](bool paid, const auto& e) {
                 g.take({{"paid", yesNo(paid)}, {"error", code(e)}});
             });
         },
         {"orderId=201603150001"},
         {{"paid", "true"}},
         {{"paid", "false"}},
         {{"paid", "false"}}},
        {"recommended goods with pictures",
         "order.getRecommendGoodsList",
         [](Got& g) {
             // The arguments after the order id go out as paidResult=1, page=1 and pageSize=20.
             Manager::getOrderRecommendGoodsListWithOrderId(
                 "201603150001", 1, 1, 20, [&g](const auto& goods, const auto& e) {
                     g.take({{"goods", join(goods, [](const QOVAGoodsData& x) { return x.goodsId; })},
                             {"error", code(e)}});
                 });
         },
         {"orderId=201603150001", "paidResult=1", "page=1", "pageSize=20"},
         {{"goods", "8931 8933"}},
         {{"goods", ""}},
         {{"goods", ""}}},
        {"pay-for-me cards with pictures",
         "order.getPayForAgentCopyWriter",
         [](Got& g) {
             // This call takes no parameters of its own, so the row's expected pair list is empty.
             Manager::getOrderAgentPayTeleTextWithBlock([&g](const auto& cards, const auto& e) {
                 g.take({{"cards", join(cards, [](const OrderAgentPayTeletextData& c) { return c.teletextId; })},
                         {"error", code(e)}});
             });
         },
         {},
         {{"cards", "3 5"}},
         {{"cards", ""}},
         {{"cards", ""}}},
        {"addresses",
         "address.getList",
         [](Got& g) {
             Manager::getAddressListWithBlock([&g](const auto& addresses, const auto& e) {
                 g.take({{"addresses", join(addresses, [](const QOVAAddressData& a) { return a.addressId; })},
                         {"error", code(e)}});
             });
         },
         {},
         {{"addresses", "88 89"}},
         {{"addresses", ""}},
         {{"addresses", ""}}},
        // A new address sends id 0; empty texts (the zip code) are left out.
        {"save a new address",
         "address.set",
         [](Got& g) {
             // The callback gets the stored address id: 88 from the success fixture, and 0 in both
             // other cases.
             Manager::setAddressWithAddressData(address(0), [&g](int id, const auto& e) {
                 g.take({{"id", QString::number(id)}, {"error", code(e)}});
             });
         },
         {"id=0", "address=文三路 1 号", "name=王小花", "phone=13800000000", "provinceId=11", "cityId=1101",
          "countyId=110101", "isDefault=1"},
         {{"id", "88"}},
         {{"id", "0"}},
         {{"id", "0"}}},
        {"delete an address",
         "address.delete",
         [](Got& g) { Manager::deleteAddressWithId(88, dataInto(g)); },
         {"id=88"},
         {{"data", "deleted"}},
         noData,
         unrelated},
        {"default address",
         "address.setDefault",
         [](Got& g) { Manager::setDefaultAddressWithId(89, dataInto(g)); },
         {"id=89"},
         {{"data", "updated"}},
         noData,
         unrelated},
    });
}

// A new order is paid with its lines, the messages of the groups that have
// one, the address, the coupons chosen and the pay-for-me card.
TEST_F(OrderServiceTest, PayingANewOrderSendsItsWholeChoice)
{
    // Coupons here carry only an id. The request sends the selected coupon's id, not the list:
    // group 70 lists coupons 1 and 3301 but sends shopCoupons[70]=3301.
    auto coupon = [](qint64 id) {
        auto c = std::make_shared<QOVACouponsData>();
        c->couponId = id;
        return c;
    };
    auto choice = [](const std::shared_ptr<QOVACouponsData>& selected, QList<std::shared_ptr<QOVACouponsData>> all) {
        auto list = std::make_shared<OrderCouponListData>();
        list->couponArray = std::move(all);
        list->selectedCouponData = selected;
        return list;
    };
    const auto noCoupon = coupon(1);
    const auto shopCoupon = coupon(3301);
    const auto shopNoCoupon = coupon(1);

    auto order = std::make_shared<QOVAOrderData>();
    // Appends one shop group to order, which is captured by reference. Goods are numbered across
    // all groups in call order, so the order of the group calls below fixes every goods[i] index.
    auto group = [&](qint64 userId, const QString& message, std::shared_ptr<OrderCouponListData> shop,
                     QList<std::shared_ptr<OrderGoodsData>> lines) {
        auto g = std::make_shared<OrderGroupData>();
        g->userId = userId;
        g->message = message;
        g->shopCoupon = std::move(shop);
        g->orderGoodsArray = std::move(lines);
        order->orderGroupArray.append(g);
    };
    // Group 70 has an empty message, so it gets no messages entry and messages[0] goes to group
    // 71.
    group(70, "", choice(shopCoupon, {coupon(1), shopCoupon}), {line("8801", 1, 1)});
    // With no coupon list, group 71 adds no shopCoupons pair, but its two lines still take
    // goods[1] and goods[2].
    group(71, "请尽快发货", nullptr, {line("8802", 7, 2), line("8803", 8, 1)});
    // A selected coupon with id 1 still yields a pair, shopCoupons[9007199254740993]=1, and the
    // owner id appears as written.
    group(9007199254740993LL, "包装好一点", choice(shopNoCoupon, {shopNoCoupon}), {line("8804", 9, 1)});
    order->addressData = address(88);
    // The platform coupon's selected id becomes platformCouponId=1.
    order->orderCoupon = choice(noCoupon, {noCoupon});
    // The pay-for-me card becomes agentCopyWriterId=3 plus agentContent.
    order->agentPayTeletextData = std::make_shared<OrderAgentPayTeletextData>();
    order->agentPayTeletextData->teletextId = "3";
    order->agentPayTeletextData->content = "亲爱的，帮我付一下吧";

    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->shouldRefreshOrderCount);
    reply(servicetest::serviceFixture("order.pay"));
    // Passed a null callback, the call must still send its request; only the request is checked
    // here.
    Manager::orderPayWithOrder(order, 64, nullptr);
    EXPECT_TRUE(QOVAGlobalInstance::sharedInstance()->shouldRefreshOrderCount) << "marked before sending";
    runUntilIdle();
    const net::HttpRequest pay = transport->requests().last();
    EXPECT_EQ(pay.method, "POST");
    EXPECT_EQ(pay.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    // The whole list of pairs the pay call adds is compared at once, so one extra or missing pair
    // fails the test.
    EXPECT_EQ(servicetest::ownPairs(servicetest::requestPairs(pay)),
              QStringList({"address[address]=文三路 1 号",
                           "address[cityId]=1101",
                           "address[countyId]=110101",
                           "address[name]=王小花",
                           "address[phone]=13800000000",
                           "address[provinceId]=11",
                           "agentContent=亲爱的，帮我付一下吧",
                           "agentCopyWriterId=3",
                           "goods[0][count]=1",
                           "goods[0][goodsId]=8801",
                           "goods[0][skuId]=1",
                           "goods[1][count]=2",
                           "goods[1][goodsId]=8802",
                           "goods[1][skuId]=7",
                           "goods[2][count]=1",
                           "goods[2][goodsId]=8803",
                           "goods[2][skuId]=8",
                           "goods[3][count]=1",
                           "goods[3][goodsId]=8804",
                           "goods[3][skuId]=9",
                           "messages[0][businessUserId]=71",
                           "messages[0][message]=请尽快发货",
                           "messages[1][businessUserId]=9007199254740993",
                           "messages[1][message]=包装好一点",
                           "paymentType=64",
                           "platformCouponId=1",
                           "shopCoupons[70]=3301",
                           "shopCoupons[9007199254740993]=1"}));
}

// When the order counts must be fetched again: when an order is previewed,
// paid or reviewed (as it is sent), and once goods are received.
TEST_F(OrderServiceTest, OrderCountsGoStale)
{
    // atOnce is the flag expected right after the call returns, before any reply is handled.
    // onSuccess and onError are the flag expected once a success fixture or a service error has
    // been processed.
    struct Case {
        const char* name;
        QString method;
        std::function<void()> call;
        bool atOnce, onSuccess, onError;
    };
    const Case cases[] = {
        {"preview", "order.preview", [] { Manager::orderPreviewWithOrderId("1", {}, 0, 0, {}, 1, 0, nullptr); }, true,
         true, true},
        {"pay", "order.pay", [] { Manager::orderPayWithOrder(std::make_shared<QOVAOrderData>(), 1, nullptr); }, true,
         true, true},
        {"review", "order.comment", [] { Manager::commentOrderGoodsWithOrderId("1", {}, 5, nullptr); }, true, true,
         true},
        {"received", "order.receiveGoods", [] { Manager::receiveGoodsWithOrderId("1", nullptr); }, false, true, false},
        {"reminded", "order.remindShipping", [] { Manager::remindShippingWithOrderId("1", nullptr); }, false, false,
         false},
    };
    auto& stale = QOVAGlobalInstance::sharedInstance()->shouldRefreshOrderCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool success : {true, false}) {
            // The flag is reset before the call, and reset again after the atOnce check. The
            // post-reply check then sees only what handling the reply sets.
            stale = false;
            reply(success ? servicetest::serviceFixture(c.method) : servicetest::serviceError());
            c.call();
            EXPECT_EQ(stale, c.atOnce);
            stale = false;
            runUntilIdle();
            // Rows that mark at once are checked again only for the review, which must set the
            // flag after a success and leave it alone after an error. For "received", the flag is
            // true after success and false after error; for "reminded" it stays false in every
            // case.
            if (c.method == "order.comment")
                EXPECT_EQ(stale, success) << "marked again after a review went through";
            else if (!c.atOnce)
                EXPECT_EQ(stale, success ? c.onSuccess : c.onError);
        }
    }
}

// Two review lines: the first has id 11, vote 1, a comment and two pictures; the second has id 12,
// vote 4, one picture and no comment. These become goodsList[i][id], vote and comment pairs.
class ReviewTest : public OrderServiceTest {
protected:
    void SetUp() override
    {
        OrderServiceTest::SetUp();
        first = line("8801", 1, 1);
        first->index = 11;
        first->orderGoodsVote = 1;
        first->comment = "很合身";
        first->postImagesDataArray = {photo(qRgb(200, 10, 10)), photo(qRgb(10, 200, 10))};
        second = line("8802", 7, 1);
        second->index = 12;
        second->orderGoodsVote = 4;
        second->postImagesDataArray = {photo(qRgb(10, 10, 200))};
    }

    // Sends the review; the upload replies are taken in order (true: stored).
    Got review(const QList<bool>& uploads)
    {
        // Upload replies are queued in the order the chain uses them, and the review reply is
        // queued last. clearRequests then leaves requests() holding only this review's traffic.
        for (const bool stored : uploads) {
            if (stored)
                reply(apitest::fixture("cloud_upload.json"));
            else
                transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 99, "down"}));
        }
        reply(servicetest::serviceFixture("order.comment"));
        Got got;
        transport->clearRequests();
        // dataInto captures the local got by reference; it is safe to return got because
        // runUntilIdle has run the callback by then.
        Manager::commentOrderGoodsWithOrderId("201603150001", {first, second}, 4, dataInto(got));
        runUntilIdle();
        return got;
    }

    // Keeps only the pairs that describe pictures sent as uploaded keys, under
    // goodsList[i][images][j].
    QStringList imagePaths(const net::HttpRequest& request) const
    {
        QStringList paths;
        for (const QString& pair : servicetest::ownPairs(servicetest::requestPairs(request)))
            if (pair.contains("[images]"))
                paths << pair;
        return paths;
    }

    std::shared_ptr<OrderGoodsData> first, second;
};

// With no token, no upload request is made. Pictures go as file parts named image_<goodsId>[n],
// and the last part must hold the compressed bytes of the second line's only picture. The second
// line sends no comment pair because it has none.
TEST_F(ReviewTest, WithoutAnUploadTokenEveryPictureTravelsInTheReview)
{
    const Got got = review({});
    EXPECT_EQ(got.values, Texts({{"data", "commented"}}));
    ASSERT_EQ(transport->requestCount(), 1) << "no upload";
    const net::HttpRequest sent = transport->requests().at(0);
    EXPECT_EQ(servicetest::ownPairs(servicetest::requestPairs(sent)),
              QStringList({"goodsList[0][comment]=很合身", "goodsList[0][goodsId]=8801", "goodsList[0][id]=11",
                           "goodsList[0][vote]=1", "goodsList[1][goodsId]=8802", "goodsList[1][id]=12",
                           "goodsList[1][vote]=4", "orderId=201603150001", "servicePoint=4"}));
    EXPECT_EQ(servicetest::multipartFileParts(sent), QStringList({"image_8801[0]", "image_8801[1]", "image_8802[0]"}));
    const auto parts = servicetest::multipartParts(sent);
    EXPECT_EQ(parts.last().second,
              CommonUtils::imageDataCompressedWithPrimitiveImage(second->postImagesDataArray.at(0)));
}

TEST_F(ReviewTest, UploadedPicturesTravelAsPathsTheOthersAsParts)
{
    QOVAGlobalInstance::sharedInstance()->qBoxUploadToken = "tok";
    // Keys are computed the same way the test expects the upload chain to record them in each
    // line's postImagesUrlArray.
    const QString k0 = CommonUtils::sha1FromImageForComment(first->postImagesDataArray.at(0));
    const QString k1 = CommonUtils::sha1FromImageForComment(first->postImagesDataArray.at(1));
    const QString k2 = CommonUtils::sha1FromImageForComment(second->postImagesDataArray.at(0));

    // The second upload fails: the chain stops there and the review still goes.
    Got got = review({true, false});
    // The first upload is stored and the second fails, so the third picture is never uploaded: two
    // uploads plus the review make three requests. Only k0 is recorded, and it goes as a path with
    // its 24 by 16 size. The two pictures without a key still go as parts.
    EXPECT_EQ(got.calls, 1);
    ASSERT_EQ(transport->requestCount(), 3) << "two uploads, one at a time, then the review";
    EXPECT_EQ(first->postImagesUrlArray, QStringList({k0}));
    EXPECT_TRUE(second->postImagesUrlArray.isEmpty());
    net::HttpRequest sent = transport->requests().last();
    EXPECT_EQ(imagePaths(sent),
              QStringList({"goodsList[0][images][0][height]=16", "goodsList[0][images][0][path]=" + k0,
                           "goodsList[0][images][0][width]=24"}));
    EXPECT_EQ(servicetest::multipartFileParts(sent), QStringList({"image_8801[1]", "image_8802[0]"}));

    // Sent again, every upload works: each key lands at its picture's place.
    got = review({true, true, true});
    // The lines are reused, so first already holds k0 from the run above. After three stored
    // uploads, requestCount is four (three uploads and the review), every picture goes as a path,
    // and no file part remains.
    ASSERT_EQ(transport->requestCount(), 4);
    EXPECT_EQ(first->postImagesUrlArray, QStringList({k0, k1}));
    EXPECT_EQ(second->postImagesUrlArray, QStringList({k2}));
    sent = transport->requests().last();
    EXPECT_EQ(imagePaths(sent).filter("[path]"),
              QStringList({"goodsList[0][images][0][path]=" + k0, "goodsList[0][images][1][path]=" + k1,
                           "goodsList[1][images][0][path]=" + k2}));
    EXPECT_TRUE(servicetest::multipartFileParts(sent).isEmpty());
}

TEST_F(ReviewTest, TheUploadChainOnItsOwn)
{
    std::optional<net::Error> result;
    int calls = 0;
    auto done = [&](const DotNetError& e) {
        ++calls;
        result = e;
    };
    // With an empty token, the chain calls done once right away, without needing runUntilIdle. The
    // error carries domain "Upload_Error" and code -1.
    Manager::uploadMultipleCommentImagesToQiniu({first}, 0, 0, done);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, net::Error({"Upload_Error", -1, "上传token为空"}));

    QOVAGlobalInstance::sharedInstance()->qBoxUploadToken = "tok";
    calls = 0;
    reply(apitest::fixture("cloud_upload.json"));
    // Starting at list position 1 skips the first line, so only the second line's single picture
    // is uploaded: one request. A successful chain passes no error.
    Manager::uploadMultipleCommentImagesToQiniu({first, second}, 1, 0, done);
    runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(transport->requestCount(), 1) << "from the given line on";

    // A transport failure of the review itself: empty data, reworded text.
    transport->enqueue(net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 3, "host not found"}));
    Got got;
    Manager::tranditionalCommentOrderGoodsWithOrderId("1", {}, 5, [&got](const QVariantMap& d, const auto& e) {
        got.take({{"data", keysOf(d)}, {"error", code(e)}, {"text", e ? e->message : QString()}});
    });
    runUntilIdle();
    // The transport's error code 3 is kept, while its message "host not found" is replaced by
    // kWeakNetworkText.
    EXPECT_EQ(got.values, Texts({{"data", ""}, {"error", "3"}, {"text", kWeakNetworkText}}));
}

} // namespace
