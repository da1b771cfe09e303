#pragma once

// Asks the cart again for the cart count. "order.pay" takes the goods of the
// order it places out of the cart and says nothing of the count, so each
// screen that sends it calls this once the order is placed. The count becomes
// the number of pieces in the cart (what "cart.add" and "cart.delete" count);
// when it changed, kCartCountChangedNotification tells the badges on screen.
// A failed request keeps the count as it was.
void refreshCartCount();
