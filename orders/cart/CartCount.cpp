/*
 * Keeps the global cart count in step with the service. refreshCartCount sums the pieces in the
 * cart and sends a notification only when the total changes; orderTookCartGoods also announces
 * that cart goods were ordered.
 */
#include "orders/cart/CartCount.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAOrderData.h"

void refreshCartCount()
{
    QOVADotNetAPIManager::getCartListWithBlock(
        [](const QList<std::shared_ptr<OrderGroupData>>& groups, const std::optional<net::Error>& error) {
            // A failed request leaves the old count.
            if (error)
                return;
            int pieces = 0;
            for (const auto& group : groups)
                if (group)
                    pieces += group->buyCount;
            auto* global = QOVAGlobalInstance::sharedInstance();
            // If the total is the same as before, no notification is sent.
            if (global->cartCount == pieces)
                return;
            global->cartCount = pieces;
            CommonUtils::postNotifyCenterName(kCartCountChangedNotification);
        });
}

void orderTookCartGoods()
{
    refreshCartCount();
    CommonUtils::postNotifyCenterName(kCartGoodsOrderedNotification);
}
