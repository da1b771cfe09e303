/*
 * Sends the receipt confirmation. In the reply, the screen is looked up before anything is shown,
 * so once the screen has gone there is no tip at all, not even for an error.
 */
#include "orders/order/ReceiveGoods.h"

#include "orders/checkout/CheckoutDelegates.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"

void receiveGoods(const QString& orderId, std::weak_ptr<OrderStateChangeDelegate> screen)
{
    QOVADotNetAPIManager::receiveGoodsWithOrderId(orderId, [screen](const QVariantMap&, const DotNetError& error) {
        auto self = screen.lock();
        if (!self)
            return;
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            return;
        }
        CommonUtils::popTipWithMessage(QStringLiteral("确认成功"));
        self->enSureReceiveGoodsDone();
    });
}
