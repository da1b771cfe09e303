/*
 * Registers a factory in each order slot of the shared screen directory; every factory builds a
 * fresh controller when called. installOrders fills the cart, checkout and payment slots, then
 * calls installOrderAfterSales for addresses, the order list and detail, refunds and reviews. Both
 * functions reach the same `screens::directory().orders` object, so the split only groups the
 * slots.
 */
#include "orders/OrdersInstall.h"

#include "orders/address/AddressEditViewController.h"
#include "orders/address/AddressListViewController.h"
#include "orders/order/MyOrdersViewController.h"
#include "orders/order/OrderDetailViewController.h"
#include "orders/order/RefundsOrderListViewController.h"
#include "orders/review/AppendCommentViewController.h"
#include "orders/review/CommentGoodsViewController.h"

#include "orders/cart/ShoppingCartViewController.h"
#include "orders/cart/SuitSkuInfoViewController.h"
#include "orders/checkout/PaymentResultViewController.h"
#include "orders/checkout/PaymentViewController.h"
#include "orders/checkout/WeChatAgentPayViewController.h"

#include "core/QOVAOrderData.h"
#include "ui/ScreenDirectory.h"

namespace {

// Addresses, the order list and detail, refunds and reviews.
void installOrderAfterSales()
{
    auto& orders = screens::directory().orders;
    // With a current address this opens the list with that address marked as in use. Without one
    // it opens the editor for a new address.
    orders.addressList.fill([](const std::shared_ptr<QOVAAddressData>& current,
                               std::function<void(const std::shared_ptr<QOVAAddressData>&)> selected)
                                -> screens::Screen {
        // The caller's function is wrapped as a SelectAddressInListDelegate. keptDelegate holds
        // the shared wrapper so it lives as long as the screen; delegate is the role the screen
        // calls.
        auto told = std::make_shared<AddressSelectedFunction>(std::move(selected));
        if (current) {
            auto list = std::make_shared<AddressListViewController>();
            list->keptDelegate = told;
            list->delegate = told;
            list->addressIdInUse = current->addressId;
            return list;
        }
        // A null address makes the editor start from an empty record with no original, so saving
        // reports the newly created address.
        auto editor = std::make_shared<AddressEditViewController>(nullptr);
        editor->keptDelegate = told;
        editor->delegate = told;
        return editor;
    });
    orders.commentGoods.fill([](const QString& orderId) { return std::make_shared<CommentGoodsViewController>(orderId); });
    orders.appendComment.fill([](const QString& orderId) { return std::make_shared<AppendCommentViewController>(orderId); });
    orders.orderDetail.fill([](const QString& orderId) { return std::make_shared<OrderDetailViewController>(orderId); });
    orders.myOrders.fill([] { return std::make_shared<MyOrdersViewController>(); });
    orders.refundsOrderList.fill([] { return std::make_shared<RefundsOrderListViewController>(); });
}

} // namespace

void installOrders()
{
    auto& orders = screens::directory().orders;
    orders.shoppingCart.fill([] { return std::make_shared<ShoppingCartViewController>(); });
    // The cart keeps only a weak_ptr to the delete delegate, so it does not keep that delegate
    // alive.
    orders.shoppingCartWithDelegate.fill([](std::weak_ptr<CartGoodsDeleteDelegate> delegate) {
        auto cart = std::make_shared<ShoppingCartViewController>();
        cart->delegate = std::move(delegate);
        return cart;
    });
    // The dynamic cast yields null for any other screen type, and for a null screen, so both give
    // false.
    orders.isShoppingCart.fill(
        [](const screens::Screen& screen) { return bool(std::dynamic_pointer_cast<ShoppingCartViewController>(screen)); });
    // Screens that are not a cart are ignored.
    orders.reloadShoppingCart.fill([](const screens::Screen& screen) {
        if (auto cart = std::dynamic_pointer_cast<ShoppingCartViewController>(screen))
            cart->getCartList();
    });
    // Builds checkout from a goods list; the `payment` slot below builds the same controller for
    // an existing order id instead.
    orders.checkoutGoods.fill([](const QList<std::shared_ptr<OrderGoodsData>>& goods, int pageId) {
        auto payment = std::make_shared<PaymentViewController>();
        payment->pageId = pageId;
        payment->setGoodsArray(goods);
        return payment;
    });
    orders.suitSkuInfo.fill(
        [](qint64 suitId, qint64 viewUserId) { return std::make_shared<SuitSkuInfoViewController>(suitId, viewUserId); });
    orders.payment.fill([](const QString& orderId) {
        auto payment = std::make_shared<PaymentViewController>();
        payment->setOrderId(orderId);
        return payment;
    });
    orders.agentPay.fill([](const std::shared_ptr<QOVAOrderData>& order) {
        auto agent = std::make_shared<WeChatAgentPayViewController>();
        agent->orderData = order;
        return agent;
    });
    orders.paymentResult.fill([](const QString& orderId, int type) {
        return std::make_shared<PaymentResultViewController>(orderId, type);
    });

    // Fills the after-sales slots after the cart and payment slots.
    installOrderAfterSales();
}
