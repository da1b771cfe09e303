#pragma once

// Asks the cart again for the cart count. "order.pay" takes the goods of the
// order it places out of the cart and says nothing of the count, so each
// screen that sends it calls this once the order is placed. The count becomes
// the number of pieces in the cart (what "cart.add" and "cart.delete" count);
// when it changed, kCartCountChangedNotification tells the badges on screen.
// A failed request keeps the count as it was.
void refreshCartCount();

// An order was placed: its goods have left the cart. The count is asked
// again and kCartGoodsOrderedNotification tells every cart screen, shown or
// not, to reload, so that it holds what the shop holds however the shopper
// gets back to it (a web payment page is left by its own link; goods bought
// straight from a goods page opened from the cart leave it too).
void orderTookCartGoods();
