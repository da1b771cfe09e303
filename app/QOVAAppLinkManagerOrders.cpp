// The link router's openers of orders: the cart, buying an outfit, paying
// and its result, an order, the order lists, and reviewing an order.

#include "app/AppLinkOpening.h"

bool QOVAAppLinkManager::goCartList(bool toRoot)
{
    auto& slot = screens::directory().orders.shoppingCart;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(); });
}

bool QOVAAppLinkManager::goSuitBuyWithViewUserId(qint64 viewUserId, qint64 suitId, bool toRoot)
{
    auto& slot = screens::directory().orders.suitSkuInfo;
    // The slot takes the suit id before the viewing user's id, the reverse of this method's
    // parameters.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(suitId, viewUserId); });
}

bool QOVAAppLinkManager::goOrderPayWithOrderId(const QString& orderId, bool toRoot)
{
    auto& slot = screens::directory().orders.payment;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(orderId); });
}

bool QOVAAppLinkManager::goPayResultWithOrderId(const QString& orderId, bool success, bool toRoot)
{
    auto& slot = screens::directory().orders.paymentResult;
    // An empty slot reports false, but a missing or empty tab bar reports true with nothing
    // opened.
    if (!slot.isFilled())
        return false;
    auto tabs = mainTabBar(Guard::Count);
    if (!tabs)
        return true;
    if (toRoot)
        returnToTabRoot(*tabs, kRouterTabOutfits);
    // pushViewController pushes into a presented navigation stack when there is one, so any web
    // page in front is closed first, without animation, and the result lands under the tab bar
    // rather than on that page's stack.
    closeWebViewWithAnimated(false);
    // Anyone may open this link: a payment said to be done is checked (0).
    auto screen = slot(orderId, success ? 0 : 3);
    if (!screen)
        return false;
    pushViewController(screen);
    return true;
}

bool QOVAAppLinkManager::goOrderViewWithOrderId(const QString& orderId, bool toRoot)
{
    auto& slot = screens::directory().orders.orderDetail;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(orderId); });
}

bool QOVAAppLinkManager::goOrderList(bool toRoot)
{
    auto& slot = screens::directory().orders.myOrders;
    // Both order lists name the mine tab; the other order screens in this file name the outfits
    // tab.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabMine, [&] { return slot(); });
}

bool QOVAAppLinkManager::goRefundOrderList(bool toRoot)
{
    auto& slot = screens::directory().orders.refundsOrderList;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabMine, [&] { return slot(); });
}

bool QOVAAppLinkManager::goOrderVoteWithOrderId(const QString& orderId, bool toRoot)
{
    auto& slot = screens::directory().orders.commentGoods;
    // Reviewing and appending a comment use two separate slots, and each takes the order id as a
    // string.
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(orderId); });
}

bool QOVAAppLinkManager::goAppendCommentWithOrderId(const QString& orderId, bool toRoot)
{
    auto& slot = screens::directory().orders.appendComment;
    return open(slot.isFilled(), Guard::Count, toRoot, kRouterTabOutfits, [&] { return slot(orderId); });
}
