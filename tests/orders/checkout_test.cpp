/*
 * Drives the checkout screen against scripted service replies. Each test queues a preview reply
 * built from the demo's order.preview data, opens a PaymentViewController over two goods lines and
 * lets the event loop settle. It then reads back the parameters of the recorded preview requests,
 * the screen's order data and its views. Replies are shaped by editing a copy of the demo data, so
 * each test states only what differs. Stored defaults and directory entries are set before the
 * screen opens, because the first preview goes out while it opens.
 */
#include "orders/OrdersInstall.h"
#include "orders/address/AddressCell.h"
#include "orders/address/AddressListViewController.h"
#include "orders/checkout/PaymentResultViewController.h"
#include "orders/checkout/PaymentViewController.h"
#include "tests/orders/orders_support.h"

#include "core/QOVAOrderData.h"
#include "platform/base/json.h"
#include "platform/device/payment_kits.h"
#include "platform/device/social_kits.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using orderstest::okReply;
using orderstest::viewText;

// The demo's preview with changes.
QVariantMap demoPreview()
{
    // Parses the demo reply for order.preview and keeps only its data map, so every test starts
    // from the same order before any change is applied.
    return base::parseJson(feedstest::demoReply("order.preview")).toMap().value("data").toMap();
}

// With no change the demo preview is sent as it is. Otherwise the change edits a copy before it is
// wrapped as a successful reply; for example, setting price to 300.0 makes the price label read
// ￥300.00.
QByteArray previewReply(const std::function<void(QVariantMap&)>& change = {})
{
    QVariantMap data = demoPreview();
    if (change)
        change(data);
    return okReply(data);
}

// One cart line; its goodsId, skuId and count come back as the preview's goods[i][goodsId],
// goods[i][skuId] and goods[i][count] parameters.
std::shared_ptr<OrderGoodsData> goodsLine(const QString& goodsId, qint64 skuId, int count)
{
    auto line = std::make_shared<OrderGoodsData>();
    line->goodsId = goodsId;
    line->skuId = skuId;
    line->count = count;
    return line;
}

class CheckoutTest : public orderstest::OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        // Replaces the directory's order-detail entry with a recorder that notes the id it was
        // asked for. It returns a plain controller, so navigation still has something to show.
        screens::directory().orders.orderDetail.fill([this](const QString& id) {
            opened << QStringLiteral("detail %1").arg(id);
            return std::make_shared<QOVAViewController>();
        });
    }
    std::shared_ptr<PaymentViewController> openWithGoods(const QByteArray& firstPreview)
    {
        // Queued before the screen exists so that it answers the preview sent while the screen
        // opens.
        reply(firstPreview);
        auto payment = std::make_shared<PaymentViewController>();
        payment->setGoodsArray({goodsLine("8801", 880101, 1), goodsLine("8802", 880203, 2)});
        show(payment);
        runUntilIdle();
        return payment;
    }
    QString previewParam(const QString& key, int index = -1) const
    {
        QList<net::HttpRequest> previews;
        for (const auto& r : transport->requests())
            if (feedstest::param(r, "method") == "order.preview")
                previews << r;
        if (previews.isEmpty())
            return "<none>";
        const auto& r = previews.at(index < 0 ? previews.size() + index : index);
        const QString query = r.method == "GET" ? r.url.query(QUrl::FullyEncoded) : QString::fromUtf8(r.body);
        const QUrlQuery items(query);
        return items.hasQueryItem(key) ? items.queryItemValue(key, QUrl::FullyDecoded) : QStringLiteral("<absent>");
    }
    // Entries written by the order-detail recorder, in the order the screen asked for them.
    QStringList opened;
};

TEST_F(CheckoutTest, FirstPreviewSendsTheLinesAndTheStoredKind)
{
    // Stored kind 4 must reach the very first preview, before anything is chosen on the screen.
    base::UserDefaults::standard().setInteger("lastPaymentType", 4);
    auto payment = openWithGoods(previewReply());
    EXPECT_EQ(previewParam("goods[0][goodsId]", 0), "8801");
    EXPECT_EQ(previewParam("goods[1][skuId]", 0), "880203");
    EXPECT_EQ(previewParam("goods[1][count]", 0), "2");
    // A new order sends no orderId, and its address and platform coupon go out as "0" until a
    // preview has returned them.
    EXPECT_EQ(previewParam("orderId", 0), "<absent>");
    EXPECT_EQ(previewParam("addressId", 0), "0");
    EXPECT_EQ(previewParam("platformCouponId", 0), "0");
    EXPECT_EQ(previewParam("paymentType", 0), "4");
    EXPECT_EQ(previewParam("fromPageId", 0), "14");
    ASSERT_TRUE(payment->orderData);

    // The next preview carries the address, the coupons and the chosen kind.
    payment->paymentView->selectPaymentType(8);
    // The re-sent preview carries what the first reply set: address 12, platform coupon 501 and a
    // coupon for shop 70 only.
    runUntilIdle();
    EXPECT_EQ(previewParam("addressId"), "12");
    EXPECT_EQ(previewParam("platformCouponId"), "501");
    EXPECT_EQ(previewParam("shopCoupons[70]"), "601");
    EXPECT_EQ(previewParam("shopCoupons[71]"), "<absent>");
    EXPECT_EQ(previewParam("paymentType"), "8");
}

TEST_F(CheckoutTest, AnOlderPreviewArrivingLastIsDropped)
{
    auto payment = openWithGoods(previewReply());
    // Holding keeps both previews pending in the transport, so their answers can be released in a
    // chosen order.
    transport->setHolding(true);
    payment->paymentView->selectPaymentType(4);
    payment->paymentView->selectPaymentType(2);
    ASSERT_EQ(transport->heldCount(), 2);
    EXPECT_FALSE(payment->payButton->isEnabled()) << "no paying while a preview runs";
    // The newer answers first; the older one must not bring its price back.
    reply(previewReply([](QVariantMap& d) { d["price"] = 300.0; }));
    // Each reply is queued just before its request is released. The newer request (kind 2) thus
    // gets price 300, and the older one (kind 4) gets 111 and arrives last. The screen must keep
    // 300.
    transport->release(1);
    reply(previewReply([](QVariantMap& d) { d["price"] = 111.0; }));
    transport->release(0);
    transport->setHolding(false);
    runUntilIdle();
    EXPECT_FLOAT_EQ(payment->orderData->price, 300);
    EXPECT_EQ(payment->priceLabel->text(), QStringLiteral("￥300.00"));
    EXPECT_TRUE(payment->payButton->isEnabled());
}

TEST_F(CheckoutTest, TypedMessagesFollowTheirShopWhenGroupsReorder)
{
    auto payment = openWithGoods(previewReply());
    // Messages are typed against group positions 0 and 1, and the next preview swaps the two
    // groups. Each message must stay with its shop's userId, not with its position.
    payment->messageDidChange(0, QStringLiteral("请用纸箱包装"));
    payment->messageDidChange(1, QStringLiteral("周末送货"));
    reply(previewReply([](QVariantMap& d) {
        QVariantMap groups = d["groups"].toMap();
        d["groups"] = QVariantMap{{"0", groups["1"]}, {"1", groups["0"]}};
    }));
    // Triggers a fresh preview, which brings the swapped groups.
    payment->paymentTypeDidChanged();
    runUntilIdle();
    const auto& groups = payment->orderData->orderGroupArray;
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0]->userId, 71);
    EXPECT_EQ(groups[0]->message, QStringLiteral("周末送货"));
    EXPECT_EQ(groups[1]->message, QStringLiteral("请用纸箱包装"));
}

TEST_F(CheckoutTest, AnOrderThatCannotBePaidGoesToItsDetailOnlyWhileCheckoutIsThere)
{
    // Still in the stack: replaced by the order's detail.
    reply(previewReply([](QVariantMap& d) {
        d["status"] = 2;
        d["orderId"] = "A9";
    }));
    auto payment = std::make_shared<PaymentViewController>();
    payment->setOrderId("A9");
    show(payment);
    runUntilIdle();
    // Moves the clock on by one so that anything scheduled after the reply has run before the
    // stack is checked.
    advance(1);
    EXPECT_EQ(previewParam("orderId"), "A9");
    EXPECT_EQ(opened, QStringList{"detail A9"});
    EXPECT_NE(nav->topViewController(), payment);

    // Left before the answer: nothing is switched, nothing popped.
    opened.clear();
    auto root = std::make_shared<QOVAViewController>();
    show(root);
    reply(previewReply([](QVariantMap& d) { d["status"] = 4; }));
    auto second = std::make_shared<PaymentViewController>();
    second->setOrderId("A10");
    // Pushed and popped at once, so the reply arrives after the payment screen has left the stack.
    // It must then neither open a detail nor disturb the root.
    nav->pushViewController(second, false);
    nav->popViewControllerAnimated(false);
    runUntilIdle();
    advance(1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(CheckoutTest, KindChooserFollowsTheStoredKindThenTheDefault)
{
    // Kind 16 is not among the offered kinds 8, 4, 2, 1 and 64, so nothing is chosen (0) rather
    // than falling back to the default 8.
    const struct {
        const char* name;
        qint64 stored; // 0: none
        int chosen;
    } cases[] = {{"nothing stored: the default", 0, 8}, {"stored and offered", 2, 2}, {"stored, not offered", 16, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A stored value of 0 stands for "none", so the key is removed rather than set.
        if (c.stored)
            base::UserDefaults::standard().setInteger("lastPaymentType", c.stored);
        else
            base::UserDefaults::standard().removeObjectForKey("lastPaymentType");
        auto payment = openWithGoods(previewReply());
        ASSERT_TRUE(payment->paymentView);
        EXPECT_EQ(payment->paymentView->currentPaymentType(), c.chosen);
        EXPECT_EQ(payment->paymentView->kinds(), (QList<int>{8, 4, 2, 1, 64}));
    }
    // Nothing chosen: the pay button asks for a kind and sends nothing.
    auto payment = openWithGoods(previewReply());
    payment->payMoney();
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("请选择支付方式")));
    EXPECT_EQ(sent("order.pay"), 0);
}

TEST_F(CheckoutTest, DeletingTheAddressInUseInTheListLeavesCheckoutWithoutOne)
{
    // installOrders puts the real address list into the directory. The guard restores the
    // directory when the test ends, including after a failed ASSERT.
    installOrders();
    struct ResetDirectory {
        ~ResetDirectory() { screens::resetDirectory(); }
    } reset;
    auto payment = openWithGoods(previewReply());
    ASSERT_TRUE(payment->orderData->addressData);
    ASSERT_EQ(payment->orderData->addressData->addressId, 12);

    // The list holds only the address in use; deleting it empties the list.
    QVariantMap inUse = demoPreview().value("shippingInfo").toMap();
    // Answers keyed by method: the list first holds only the address in use, deletion is
    // acknowledged, and any later preview comes back without shippingInfo.
    answer("address.getList", okReply({{"addresses", orderstest::keyed({inUse})}}));
    answer("address.delete", okReply({}));
    answer("order.preview", previewReply([](QVariantMap& d) { d.remove("shippingInfo"); }));
    payment->changeAddress();
    settle();
    auto list = std::dynamic_pointer_cast<AddressListViewController>(nav->topViewController());
    ASSERT_TRUE(list);
    // After the deletion the list is asked again and comes back empty.
    answer("address.getList", okReply({{"addresses", QVariantMap()}}));
    std::dynamic_pointer_cast<AddressCell>(list->addressTableView->cellForRowAtIndexPath({0, 0}))->deleteCellBtn();
    settle();
    EXPECT_EQ(lastParam("method"), "address.getList");
    EXPECT_EQ(previewParam("addressId"), "0") << "previewed without the deleted address";
    EXPECT_FALSE(payment->orderData->addressData);
    list->popViewControllerAnimated(false);
    settle();
    // The header of section 0 is rebuilt after the list closes; with no address it offers to add
    // one.
    auto header = payment->viewForHeaderInSection(*payment->tableView, 0);
    ASSERT_TRUE(header);
    EXPECT_TRUE(viewText(*header).contains(QStringLiteral("添加收货地址")));
}

TEST_F(CheckoutTest, EveryKindRowSaysWhichKindItIsWithoutItsPicture)
{
    // The kinds' pictures never arrive.
    pictures->setResponder([](const net::HttpRequest&) -> std::optional<net::ScriptedTransport::Reply> {
        // Every picture request fails as a network timeout, so each kind row has to fall back on
        // its name label.
        return net::ScriptedTransport::Reply::failing({net::kNetworkErrorDomain, 4, "timed out"});
    });
    auto payment = openWithGoods(previewReply());
    settle();
    ASSERT_TRUE(payment->paymentView);
    const struct {
        int kind;
        const char* name;
    } kinds[] = {{8, "支付宝支付"}, {4, "微信支付"}, {2, "银行卡支付"}, {1, "网页支付"}, {64, "找人代付"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        auto button = payment->paymentView->buttonForKind(k.kind);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->picture->image().isNull());
        EXPECT_EQ(button->picture->backgroundColor(), ui::Color::clear()) << "the picture view hides nothing before its picture";
        for (const auto& part : button->picture->subviews())
            EXPECT_TRUE(part->isHidden()) << "no loading ring over the name";
        EXPECT_EQ(button->nameLabel->text(), QString::fromUtf8(k.name));
        EXPECT_FALSE(button->nameLabel->isHidden());
        EXPECT_LT(button->nameLabel->left(), button->picture->left()) << "readable beside a narrow picture";
        EXPECT_EQ(button->nameLabel->center().y, button->picture->center().y);
        const auto& layers = button->subviews();
        // Gives a view's index in the button's subviews. A lower index is drawn beneath, so a
        // picture that loads later covers the name.
        const auto at = [&layers](const std::shared_ptr<ui::View>& v) { return std::find(layers.begin(), layers.end(), v) - layers.begin(); };
        EXPECT_LT(at(button->nameLabel), at(button->picture)) << "a loaded picture covers the name";
    }
}

TEST_F(CheckoutTest, AKindWhosePictureCameShowsThePictureAloneCentredOnTheScreen)
{
    auto payment = openWithGoods(previewReply());
    settle();
    ASSERT_TRUE(payment->paymentView);
    // Each 280 by 45 picture, converted into the screen's own view, must have its centre within
    // half a point of w / 2.
    const double w = payment->view()->width();
    for (const int kind : payment->paymentView->kinds()) {
        SCOPED_TRACE(kind);
        auto button = payment->paymentView->buttonForKind(kind);
        ASSERT_TRUE(button);
        ASSERT_FALSE(button->picture->image().isNull());
        EXPECT_TRUE(button->nameLabel->isHidden()) << "no edge of the name beside the picture";
        EXPECT_EQ(button->picture->frame().size, (ui::Size{280, 45}));
        const ui::Rect onScreen = button->picture->convertRectTo(button->picture->bounds(), payment->view().get());
        EXPECT_NEAR(onScreen.center().x, w / 2, 0.5);
    }
}

TEST_F(CheckoutTest, PicturesOfCheckout)
{
    auto payment = openWithGoods(previewReply());
    settle();
    savePicture("checkout.png");
    // Scrolls down by 600 to the kinds before the second picture; advance(1) lets the scroll lay
    // out.
    payment->tableView->setContentOffset({0, 600});
    advance(1);
    savePicture("checkout-kinds.png");

    // A screen whose preview has no shipping info and no platform discounts. Paying must stop at a
    // tip asking for a complete address.
    auto noAddress = openWithGoods(previewReply([](QVariantMap& d) {
        d.remove("shippingInfo");
        d.remove("platformDiscountList");
    }));
    settle();
    EXPECT_FALSE(noAddress->orderData->addressData);
    savePicture("checkout-no-address.png");
    noAddress->payMoney();
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("请输入完整的收货地址哦～")));
}

} // namespace
