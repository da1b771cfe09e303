#pragma once
// The coupon views' test bench: the order screens' bench (window, scripted
// service, pictures), coupon records and replies, the screen size settable,
// and the slots of the coupon views filled.

#include "tests/support/screen_size.h"
#include "tests/orders/orders_support.h"

#include "promotions/PromotionsInstall.h"

#include "orders/checkout/PaymentViewController.h"

#include "app/QOVAAppDelegate.h"
#include "platform/device/social_kits.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAOrderData.h"
#include "platform/device/device_info.h"
#include "platform/views/touch_simulator.h"

#include <QJsonDocument>

namespace promotionstest {

using orderstest::keyed;
using orderstest::okReply;
using orderstest::viewText;

// A coupon in the service's form.
inline QVariantMap couponDict(qint64 definitionId, int price, int reachPrice = 0, qint64 userId = 0,
                              const QString& username = QString())
{
    QVariantMap c{{"definitionId", definitionId}, {"couponId", definitionId}, {"price", price},
                  {"reachPrice", reachPrice}, {"favorablePrice", price},
                  {"startTime", 1781000000}, {"endTime", 1783600000}, {"status", 1}};
    if (userId != 0) {
        QVariantMap user{{"userId", userId}, {"userType", 16}};
        if (!username.isEmpty())
            user.insert("username", username);
        c.insert("user", user);
    }
    return c;
}

inline std::shared_ptr<QOVACouponsData> coupon(qint64 definitionId, int price, int reachPrice = 0, qint64 userId = 0,
                                               const QString& username = QString())
{
    return std::make_shared<QOVACouponsData>(couponDict(definitionId, price, reachPrice, userId, username));
}

inline QByteArray claimReply(int status)
{
    return okReply(QVariantMap{{"status", status}});
}

using testsupport::ScreenSize;

class PromotionsTest : public orderstest::OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        installPromotions();
        QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.clear();
    }
    void TearDown() override
    {
        QOVAGlobalInstance::sharedInstance()->shopCouponDataCache.clear();
        OrdersScreenTest::TearDown();
    }
    // The app delegate, shared, of a shopper whose messaging app is installed
    // and answers shares as given; no share is pending.
    std::shared_ptr<QOVAAppDelegate> appWithMessagingApp(device::OutsideApp::Answer answer)
    {
        auto app = std::make_shared<QOVAAppDelegate>();
        app->window = window;
        QOVAAppDelegate::setShared(app);
        device::MessagingAppKit::shared().reset();
        device::MessagingAppKit::shared().setApp(device::OutsideApp::installed(answer));
        app->registerMessagingApp();
        auto* global = QOVAGlobalInstance::sharedInstance();
        global->shareType = 0;
        global->isShareWxTimeline = false;
        return app;
    }
    // Requests wait until releaseHeld(); runUntilIdle() does not wait for them.
    void hold()
    {
        loop().setIdleWaitLimit(0);
        transport->setHolding(true);
    }
    // Lets the held requests go (answered by what is queued then) and runs
    // their replies.
    void releaseHeld(int index = -1)
    {
        loop().setIdleWaitLimit(30);
        if (index < 0) {
            transport->setHolding(false);
            transport->releaseAll();
        } else {
            transport->release(index);
        }
        runUntilIdle();
        if (index >= 0)
            loop().setIdleWaitLimit(0);
    }
    int tickUsers() const { return QOVAGlobalInstance::sharedInstance()->timerCount(); }
    // The checkout of one goods line, shown once its preview (`preview`) came.
    std::shared_ptr<PaymentViewController> openCheckout(const QByteArray& preview)
    {
        answer("order.preview", preview);
        auto line = std::make_shared<OrderGoodsData>();
        line->goodsId = "8801";
        line->skuId = 880101;
        line->count = 1;
        auto payment = std::make_shared<PaymentViewController>();
        payment->setGoodsArray({line});
        show(payment);
        runUntilIdle();
        return payment;
    }
    void tap(const ui::View& view)
    {
        ui::TouchSimulator(window).tap(view);
        runUntilIdle();
    }
    void tap(ui::Point point)
    {
        ui::TouchSimulator(window).tap(point);
        runUntilIdle();
    }
};

} // namespace promotionstest
