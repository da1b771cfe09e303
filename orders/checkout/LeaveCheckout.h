#pragma once

#include <memory>

namespace ui {
class NavigationController;
}

// Takes the buyer out of the checkout: back to the screen below the order
// screen or the outfit buy page, whichever lies lowest in the stack, or to the
// root when neither is there.
void leaveCheckout(const std::shared_ptr<ui::NavigationController>& stack, bool animated);
