#pragma once

// Fills the screen directory's slots of the coupon screens and views: my
// coupons, the shop-coupon pop-up, the checkout's coupon chooser, the claim
// row and the benefit theme's coupon strip.
void installPromotions();
