// Orders, their groups, lines, coupons, shipping and payment kinds, and
// delivery addresses; and the request parameters they build.

#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAOrderData.h"
#include "core/RegionNames.h"
#include "platform/views/color.h"
#include "tests/core/record_fixtures.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using namespace recordfixtures;

// Every order test runs under the MainLoopTest fixture; this class adds nothing of its own.
class OrderRecordTest : public testsupport::MainLoopTest {};

TEST_F(OrderRecordTest, AssemblesAnOrderFromItsShopGroups)
{
    const QOVAOrderData order(replyData("order_detail.json"));

    EXPECT_EQ(order.orderId, "201603150001");
    // Every value below comes from the order_detail.json reply, and together they pin down the
    // fields derived from its groups and lines.
    EXPECT_EQ(order.status, 4);
    EXPECT_FLOAT_EQ(order.price, 288.5f);
    ASSERT_EQ(order.orderGroupArray.size(), 2);
    EXPECT_EQ(order.orderGroupArray.at(0)->username, "店主甲") << "groups in ascending key order";
    EXPECT_EQ(order.shippingName, "圆通") << "taken from the first group that has one";
    // buyCount is summed over all groups; the first group supplies 6 of the 7.
    EXPECT_EQ(order.buyCount, 7);
    EXPECT_FLOAT_EQ(order.originalPrice, 350);
    // The first line of the first group has 1 in stock but is bought twice (see its count of 2 in
    // BuildsThePaymentParameters), and that one line is enough to mark the whole order.
    EXPECT_TRUE(order.isOverStock) << "a line with fewer in stock than bought";
    EXPECT_TRUE(order.isSoldOut);
    EXPECT_EQ(order.refundInfo, "1件退款中,2件同意退款,1件已退款");
    EXPECT_EQ(order.changeLogArray, QStringList({"已下单", "已付款", "已发货"}));
    ASSERT_EQ(order.shippingStatusArray.size(), 2);
    EXPECT_EQ(order.shippingStatusArray.at(0)->statusDescription, "已揽件");
    EXPECT_TRUE(order.canRemindShipping);
    EXPECT_TRUE(order.isAgentPay);
    EXPECT_TRUE(order.requestLink.isNull());
    EXPECT_EQ(order.paymentTypes, 4u);

    ASSERT_TRUE(order.addressData);
    EXPECT_EQ(order.addressData->name, "收件人");
    EXPECT_EQ(order.addressData->county, "徐汇区");

    const auto& first = *order.orderGroupArray.at(0);
    EXPECT_EQ(first.buyCount, 6);
    EXPECT_FALSE(first.packageDiscountData) << "a package offer without a title is dropped";
    ASSERT_TRUE(first.shopCoupon);
    ASSERT_EQ(first.orderGoodsArray.size(), 3);
    const auto& line = *first.orderGoodsArray.at(0);
    EXPECT_EQ(line.goodsId, "42");
    EXPECT_EQ(line.index, 501);
    EXPECT_EQ(line.stockCount, 1);
    EXPECT_TRUE(line.isOverStock);
    EXPECT_TRUE(line.isFutureGoods);
    EXPECT_EQ(line.imagesArray, QStringList({"http://img.example.test/r/1.jpg", "http://img.example.test/r/2.jpg"}));
    ASSERT_TRUE(line.timeLimitDiscountData);
    EXPECT_EQ(line.commentId, 9007199254740993LL);
    // Both ids are 2^53 + 1, so they check that 64-bit values are read without passing through a
    // double.
    EXPECT_EQ(order.orderGroupArray.at(1)->orderGoodsArray.at(0)->skuId, 9007199254740993LL);
}

TEST_F(OrderRecordTest, AnOrderWithoutGroupsHasNothingSummed)
{
    const QOVAOrderData order(parseJson(R"({"orderId": "1", "shippingInfo": {"name": "", "address": "x"},
        "shippingProvider": {"name": "", "image": ""}, "platformDiscountList": {}})"));
    EXPECT_EQ(order.buyCount, 0);
    EXPECT_EQ(order.originalPrice, 0);
    EXPECT_FALSE(order.isOverStock);
    EXPECT_FALSE(order.isSoldOut);
    // With no groups the shipping name stays null, while the refund summary is an empty but
    // non-null string.
    EXPECT_TRUE(order.shippingName.isNull());
    EXPECT_EQ(order.refundInfo, QString(""));
    EXPECT_FALSE(order.refundInfo.isNull());
    EXPECT_FALSE(order.addressData) << "an address without a receiver's name";
    EXPECT_FALSE(order.providerInfo) << "a carrier with neither name nor picture";
    EXPECT_FALSE(order.orderCoupon) << "a coupon object without entries";
    EXPECT_TRUE(order.orderGroupArray.isEmpty());
    EXPECT_TRUE(order.paymentInfoArray.isEmpty());
}

TEST_F(OrderRecordTest, SummarisesRefundsInAFixedOrder)
{
    struct Case {
        QList<int> states;
        const char* summary;
    };
    // All lines in a case are counted together. Lines with state 0 add nothing, and categories
    // with a count of zero are left out, so {0, 0} gives "". In the first case the 2s come first,
    // yet the summary starts with a different category, so its order is fixed and does not follow
    // the lines. In the last case 1 and 32 count in the same category.
    const Case cases[] = {
        {{2, 2, 8, 3}, "1件退款中,2件同意退款,1件已退款"},
        {{16, 4, 0, 0}, "1件退款驳回,1件退款取消"},
        {{0, 0}, ""},
        {{1, 32, 2}, "2件退款中,1件同意退款"},
    };
    for (const Case& c : cases) {
        QVariantMap lines;
        for (int i = 0; i < c.states.size(); ++i)
            lines.insert(QString::number(i), QVariantMap{{"refundStatus", c.states.at(i)}});
        // Lines spread over two groups count together.
        const QVariantMap order{{"groups", QVariantMap{{"0", QVariantMap{{"goodsList", lines}}},
                                                       {"1", QVariantMap{{"goodsList", QVariantMap{}}}}}}};
        EXPECT_EQ(QOVAOrderData(order).refundInfo, QString::fromUtf8(c.summary));
    }
}

TEST_F(OrderRecordTest, KeepsOnlyUsablePaymentKindsAndCarriers)
{
    const QOVAOrderData order(replyData("order_detail.json"));
    ASSERT_EQ(order.paymentInfoArray.size(), 2) << "kinds without a code or a picture are left out";
    EXPECT_EQ(order.paymentInfoArray.at(0)->paymentType, 1);
    EXPECT_EQ(order.paymentInfoArray.at(1)->paymentType, 4);
    EXPECT_TRUE(order.paymentInfoArray.at(1)->isDefault);

    ASSERT_TRUE(order.providerInfo) << "a carrier with a picture and no name";
    EXPECT_EQ(order.providerInfo->width(), 60);
    EXPECT_EQ(order.providerInfo->height(), 17);
    // The order is const, but the pointer does not pass that constness on, so the carrier it
    // points to can still be changed.
    order.providerInfo->setWidth(80);
    EXPECT_EQ(order.providerInfo->width(), 80);
}

TEST_F(OrderRecordTest, OffersTheNoCouponChoiceFirst)
{
    const QOVAOrderData order(replyData("order_detail.json"));
    ASSERT_TRUE(order.orderCoupon);
    const auto& coupons = order.orderCoupon->couponArray;
    // The no-coupon choice comes first among the four entries.
    ASSERT_EQ(coupons.size(), 4);
    EXPECT_EQ(coupons.at(0)->couponId, 1);
    EXPECT_TRUE(coupons.at(0)->isAvailable);
    EXPECT_EQ(coupons.at(0)->couponDescription(), "不使用优惠券");
    EXPECT_FALSE(coupons.at(0)->isSelected);
    // selectedCouponData is a weak reference, so lock() is needed before comparing it with the
    // shared entry.
    EXPECT_EQ(order.orderCoupon->selectedCouponData.lock(), coupons.at(2)) << "the last entry sent as selected wins";

    const auto& shop = *order.orderGroupArray.at(0)->shopCoupon;
    ASSERT_EQ(shop.couponArray.size(), 2);
    EXPECT_TRUE(shop.couponArray.at(0)->isSelected) << "nothing selected: the no-coupon choice is";
    EXPECT_EQ(shop.selectedCouponData.lock(), shop.couponArray.at(0));
}

TEST_F(OrderRecordTest, BuildsThePaymentParameters)
{
    const QOVAOrderData order(replyData("order_detail.json"));
    const QVariantList goods = order.postGoodsArray();
    ASSERT_EQ(goods.size(), 4) << "every line, group after group";
    EXPECT_EQ(goods.at(0).toMap(), (QVariantMap{{"goodsId", "42"}, {"skuId", qint64(77)}, {"count", 2}}));
    // The fourth line is the only line of the second group, because the first group holds three.
    EXPECT_EQ(goods.at(3).toMap().value("skuId").toLongLong(), 9007199254740993LL);

    const QVariantList messages = order.postMessagesArray();
    ASSERT_EQ(messages.size(), 1) << "only groups with a message";
    EXPECT_EQ(messages.at(0).toMap().value("businessUserId").toLongLong(), 7001);
    EXPECT_EQ(messages.at(0).toMap().value("message").toString(), "请尽快发货");

    OrderGoodsData bare;
    const QVariantMap dict = bare.postGoodsDictionary();
    // QVariantMap orders its keys, so the list comes back sorted alphabetically. A bare line still
    // writes goodsId as an empty string.
    EXPECT_EQ(dict.keys(), QStringList({"count", "goodsId", "skuId"})) << "all three keys, always";
    EXPECT_EQ(dict.value("goodsId").toString(), QString(""));
}

TEST_F(OrderRecordTest, CutsMessagesAndReviewsWithoutSplittingACharacter)
{
    // The emoticon takes two UTF-16 units, so 99 'a's plus the emoticon makes 101 units. That is
    // over the limit of 100, and the whole emoticon is dropped rather than half of it. With 98
    // 'a's the total is exactly 100 and everything is sent.
    const QString emoticon = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case {
        QString text;
        qsizetype limit;
        QString sent;
    };
    const QString a100(100, QLatin1Char('a'));
    const QString a500(500, QLatin1Char('b'));
    const Case cases[] = {
        {a100, 100, a100},
        {a100 + "c", 100, a100},
        {QString(99, QLatin1Char('a')) + emoticon, 100, QString(99, QLatin1Char('a'))},
        {QString(98, QLatin1Char('a')) + emoticon, 100, QString(98, QLatin1Char('a')) + emoticon},
        {a500, 500, a500},
        {a500 + "c", 500, a500},
        {QString(499, QLatin1Char('b')) + emoticon, 500, QString(499, QLatin1Char('b'))},
    };
    for (const Case& c : cases) {
        // A limit of 100 tests group messages and a limit of 500 tests line reviews.
        if (c.limit == 100) {
            QOVAOrderData order;
            auto group = std::make_shared<OrderGroupData>();
            group->message = c.text;
            order.orderGroupArray.append(group);
            EXPECT_EQ(order.postMessagesArray().at(0).toMap().value("message").toString(), c.sent) << c.text.size();
        } else {
            OrderGoodsData line;
            line.comment = c.text;
            EXPECT_EQ(line.postGoodsCommentDictionary().value("comment").toString(), c.sent) << c.text.size();
        }
    }
}

TEST_F(OrderRecordTest, BuildsAReviewOnlyFromWhatIsThere)
{
    OrderGoodsData line(parseJson(R"({"goodsId": "42", "id": 501, "vote": 2})"));
    QVariantMap review = line.postGoodsCommentDictionary();
    // Only the keys that were read are written: no comment and no images key.
    EXPECT_EQ(review.keys(), QStringList({"goodsId", "id", "vote"})) << "no text, no pictures";

    line.comment = "不错";
    line.postImagesDataArray = QList<ui::Image>{ui::Image::fromColor(ui::Color::red(), ui::Size{300, 200}),
                                                ui::Image::fromColor(ui::Color::red(), ui::Size{10, 10}), ui::Image()};
    // Pictures and keys pair by index. Index 1 has a picture but an empty key, index 2 has a key
    // but a null picture, and index 3 has a key but no picture, so only index 0 qualifies. Its
    // width and height are taken from the 300 by 200 picture.
    line.postImagesUrlArray = {"comment/1_a.jpg", "", "comment/1_c.jpg", "comment/1_d.jpg"};
    review = line.postGoodsCommentDictionary();
    EXPECT_EQ(review.value("comment").toString(), "不错");
    const QVariantMap images = review.value("images").toMap();
    ASSERT_EQ(images.keys(), QStringList({"0"})) << "an entry only where there is a key and a picture";
    EXPECT_TRUE(sameJson(images.value("0").toMap(),
                         parseJson(R"({"path": "comment/1_a.jpg", "width": 300, "height": 200})")));
}

TEST_F(OrderRecordTest, LooksUpRegionNamesWhenAnAddressHasNone)
{
    const QVariantMap withNames = parseJson(R"({"name": "a", "provinceId": 31, "province": "上海", "cityId": 1})");
    const QVariantMap withIds = parseJson(R"({"name": "a", "provinceId": 31, "cityId": 3101, "countyId": 310104})");
    const QVariantMap unknownCity = parseJson(R"({"name": "a", "provinceId": 31, "cityId": 99, "countyId": 310104})");
    const QVariantMap noProvince = parseJson(R"({"name": "a", "provinceId": 0, "province": ""})");

    // Without a region library every name stays absent.
    const QOVAAddressData bare(withIds);
    EXPECT_TRUE(bare.province.isNull());
    EXPECT_TRUE(bare.county.isNull());

    // The stub names a county even when the city is unknown, so the test can check that such a
    // county is not taken.
    setRegionNameLookup([](int province, int city, int county) {
        RegionNames names;
        if (province == 31) {
            names.province = "上海";
            if (city == 3101) {
                names.city = "上海市";
                names.county = county == 310104 ? QStringLiteral("徐汇区") : QString();
            } else {
                names.county = "a county of an unknown city";
            }
        }
        return names;
    });
    const QOVAAddressData named(withNames);
    EXPECT_EQ(named.province, "上海");
    // The province was sent, so no lookup happens and the city stays null even though a cityId of
    // 1 was sent.
    EXPECT_TRUE(named.city.isNull()) << "sent names are kept; nothing is looked up";

    const QOVAAddressData looked(withIds);
    EXPECT_EQ(looked.province, "上海");
    EXPECT_EQ(looked.city, "上海市");
    EXPECT_EQ(looked.county, "徐汇区");

    const QOVAAddressData partial(unknownCity);
    EXPECT_EQ(partial.province, "上海");
    EXPECT_TRUE(partial.city.isNull());
    EXPECT_TRUE(partial.county.isNull()) << "nothing below a name that was not found";

    const QOVAAddressData none(noProvince);
    EXPECT_TRUE(none.province.isNull());
    EXPECT_TRUE(none.city.isNull());
    EXPECT_TRUE(none.county.isNull());
    // The lookup is shared state, so it is cleared here to keep it from reaching the other tests.
    setRegionNameLookup(nullptr);
}

TEST_F(OrderRecordTest, BuildsTheAddressParameters)
{
    // provinceId arrives as text and is written as the number 31. The empty phone and the null
    // zipCode are left out, while cityId and countyId are written as 0 even though they were never
    // sent. Neither id nor the province name appears in the parameters.
    const QOVAAddressData address(parseJson(R"({"id": 3, "name": "收件人", "phone": "", "address": "某路1号",
        "provinceId": "31", "province": "上海", "zipCode": null})"));
    EXPECT_TRUE(sameJson(address.postAddressDictionary(),
                         parseJson(R"({"address": "某路1号", "name": "收件人", "provinceId": 31, "cityId": 0, "countyId": 0})")));
}

TEST_F(OrderRecordTest, ReadsPayForMeCards)
{
    const OrderAgentPayTeletextData card(parseJson(R"({"copyWriterId": 12, "type": "2", "content": "帮我付一下",
        "placeholder": "说点什么", "image": "http://img.example.test/agent/1.jpg"})"));
    // The numeric copyWriterId 12 is read as the text "12", and the text type "2" is read as the
    // number 2.
    EXPECT_EQ(card.teletextId, "12");
    EXPECT_EQ(card.type, 2);
    EXPECT_EQ(card.content, "帮我付一下");
    EXPECT_EQ(card.placeholder, "说点什么");
}

} // namespace
