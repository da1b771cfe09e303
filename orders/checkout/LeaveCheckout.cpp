#include "orders/checkout/LeaveCheckout.h"

#include "orders/cart/SuitSkuInfoViewController.h"
#include "orders/checkout/PaymentViewController.h"
#include "platform/views/navigation_controller.h"

void leaveCheckout(const std::shared_ptr<ui::NavigationController>& stack, bool animated)
{
    if (!stack)
        return;
    const auto screens = stack->viewControllers();
    for (size_t i = 0; i < screens.size(); ++i) {
        if (std::dynamic_pointer_cast<PaymentViewController>(screens[i])
            || std::dynamic_pointer_cast<SuitSkuInfoViewController>(screens[i])) {
            stack->popToViewController(screens[i == 0 ? 0 : i - 1], animated);
            return;
        }
    }
    stack->popToRootViewControllerAnimated(animated);
}
