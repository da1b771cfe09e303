#pragma once

// What the cart screen tells the screen that opened it: the number of cart
// lines after each load, and the quantity of a line the user deleted. Both
// optional: the default does nothing.
class CartGoodsDeleteDelegate {
public:
    virtual ~CartGoodsDeleteDelegate() = default;
    virtual void needRefreshCartTipWithTotalCount(int totalCount) { (void)totalCount; }
    virtual void didDeleteCartGoods(int deletedCount) { (void)deletedCount; }
};
