// Refunding a paid order on the shop's refund page, on the real web engine
// against the demo shop: the page opens over the order; after the refund
// the page's 返回订单, or one back, goes back to that order, which shows its
// new state: the one order screen, never a second copy over the page, and
// never the refund form again ("这个订单不能退款").

#include "tests/road/road_support.h"
#include "tests/ui/web/web_test_support.h"

#include "orders/checkout/PaymentViewController.h"
#include "orders/order/OrderDetailViewController.h"

#include "core/QOVAOrderData.h"
#include "platform/views/button.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/web_view.h"
#include "ui/QOVAWebViewController.h"
#include "ui/ScreenDirectory.h"

#include "tests/support/qt_printers.h"

#include <QSqlQuery>

#include "tests/road/web/install_first.h"

#include <gtest/gtest.h>

namespace {

class RefundBackRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        QOVAWebViewController::install();
        // The shell as the app's: a page presented in a stack of its own over
        // what shows; the router's order link pushes the order's screen onto
        // the top-most stack (the page's, when the page shows).
        auto& shell = screens::directory().appShell;
        shell.presentModalNavi.fill([this](const screens::Screen& screen) {
            auto stack = std::make_shared<ui::NavigationController>(screen);
            stack->setNavigationBarHidden(true);
            nav->presentViewController(stack, true);
        });
        shell.openAppLink.fill([this](const QString& link, bool, bool) {
            // (The router is offered the page's web addresses too: it opens no screen for them.)
            const QString prefix = QStringLiteral("qova://orderview?orderId=");
            if (!link.startsWith(prefix))
                return false;
            routed << link;
            auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
            (stack ? stack : nav)->pushViewController(screens::directory().orders.orderDetail(link.mid(prefix.size())), true);
            return true;
        });
        signInWithAddress();
    }

    // A paid order of two pieces of an SKU in stock; its id.
    QString paidOrder()
    {
        QSqlQuery sku = shop.store().run(QStringLiteral(
            "SELECT s.goods_id, s.id FROM skus s JOIN goods g ON g.id = s.goods_id WHERE s.stock >= 2 AND g.on_shelf = 1 "
            "AND g.presale = 0 AND g.sale_start <= ? ORDER BY s.goods_id LIMIT 1"),
                                         {qint64(base::now())});
        EXPECT_TRUE(sku.next()) << "nothing in stock";
        auto line = std::make_shared<OrderGoodsData>();
        line->goodsId = sku.value(0).toString();
        line->skuId = sku.value(1).toLongLong();
        line->count = 2;
        show(std::make_shared<QOVAViewController>());
        auto checkout = std::dynamic_pointer_cast<PaymentViewController>(screens::directory().orders.checkoutGoods({line}, 1));
        nav->pushViewController(checkout, false);
        settle();
        EXPECT_TRUE(pay(*checkout, PaymentViewController::Wallet)) << presenter->tips.join(u',').toStdString();
        return checkout->paying.orderId();
    }
    int status(const QString& orderId)
    {
        return shop.store().value(QStringLiteral("SELECT status FROM orders WHERE id = ?"), {orderId}).toInt();
    }

    static bool pageShows(ui::WebView& web, const QString& condition)
    {
        return webtest::waitUntil([&] {
            return webtest::evaluate(web, QStringLiteral("document.readyState === 'complete' && (%1)").arg(condition)).toBool();
        });
    }
    // A tap on the page's first element that `selector` finds, where the page shows it.
    void tapInPage(ui::WebView& web, const QString& selector)
    {
        const QVariantList box = webtest::evaluate(web, QStringLiteral("(function(){var r=document.querySelector('%1').getBoundingClientRect();"
                                                                       "return [r.left+r.width/2, r.top+r.height/2];})()")
                                                            .arg(selector))
                                     .toList();
        // The engine drops input for a moment after a page's first picture:
        // a blank spot is tapped until the page has seen a tap.
        webtest::evaluate(web, QStringLiteral("document.addEventListener('mousedown',function(){window.tapped=true},true); true"));
        ui::TouchSimulator touches(window);
        ASSERT_TRUE(webtest::waitUntilTakesInput(web, touches, web.convertPointTo({5, web.height() - 5}, nullptr)));
        touches.tap(web.convertPointTo({box.value(0).toDouble(), box.value(1).toDouble()}, nullptr));
    }

    // The order screens in the stacks, the page's included.
    int orderScreens() const
    {
        int n = 0;
        for (const auto& screen : nav->viewControllers())
            n += bool(std::dynamic_pointer_cast<OrderDetailViewController>(screen));
        if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController()))
            for (const auto& screen : stack->viewControllers())
                n += bool(std::dynamic_pointer_cast<OrderDetailViewController>(screen));
        return n;
    }

    QStringList routed;
};

TEST_F(RefundBackRoadTest, AfterTheRefundTheOrderShowsOnceWithItsNewState)
{
    if (HasFatalFailure())
        return;
    const struct {
        const char* name;
        bool byLink; // 返回订单, else the page's back button
    } cases[] = {{"返回订单", true}, {"back", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routed.clear();
        const QString orderId = paidOrder();
        ASSERT_FALSE(orderId.isEmpty());
        const int paidStatus = status(orderId);

        auto detail = std::dynamic_pointer_cast<OrderDetailViewController>(screens::directory().orders.orderDetail(orderId));
        ASSERT_TRUE(detail);
        nav->pushViewController(detail, false);
        settle();
        ASSERT_TRUE(detail->orderData);
        ASSERT_EQ(detail->orderData->status, paidStatus);
        ASSERT_FALSE(detail->orderData->requestLink.isEmpty()) << "no refund row";

        detail->refund();
        settle();
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
        ASSERT_TRUE(stack) << "no refund page";
        auto browser = std::dynamic_pointer_cast<QOVAWebViewController>(stack->topViewController());
        ASSERT_TRUE(browser);
        auto web = std::static_pointer_cast<ui::WebView>(browser->webView.lock());
        ASSERT_TRUE(web);
        ASSERT_TRUE(pageShows(*web, QStringLiteral("document.title === '申请退款'")));

        tapInPage(*web, QStringLiteral("button[type=submit]"));
        ASSERT_TRUE(pageShows(*web, QStringLiteral("document.title === '退款完成'")));
        EXPECT_NE(status(orderId), paidStatus) << "refunded at the shop";
        EXPECT_FALSE(web->canGoBack()) << "the result took the form's place";

        const int asked = sentCount(QStringLiteral("order.getInfo"));
        if (c.byLink) {
            tapInPage(*web, QStringLiteral("a[href^=\"qova://orderview\"]"));
            ASSERT_TRUE(webtest::waitUntil([&] { return !nav->presentedViewController() || !routed.isEmpty(); }));
        } else {
            ASSERT_TRUE(browser->webBackButton.lock());
            tap(*browser->webBackButton.lock());
        }
        settle();
        EXPECT_TRUE(routed.isEmpty()) << "the router opened " << routed.join(u' ').toStdString();
        EXPECT_FALSE(nav->presentedViewController()) << "the page went";
        EXPECT_EQ(top(), detail) << "back on the order it was opened from";
        EXPECT_EQ(orderScreens(), 1) << "one order screen";
        EXPECT_EQ(sentCount(QStringLiteral("order.getInfo")), asked + 1) << "the order asked again";
        ASSERT_TRUE(detail->orderData);
        EXPECT_EQ(detail->orderData->status, status(orderId)) << "the order's new state";
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

} // namespace
