#pragma once

// What checkout tells the screens that opened it when a payment ends.

// The cart below checkout reloads its list.
class CartRefreshDelegate {
public:
    virtual ~CartRefreshDelegate() = default;
    virtual void shoppingCartShouldRefresh() = 0;
};

// An order list (or an order's detail) learns how a payment or a review of
// one of its orders ended; every operation optional.
class OrderStateChangeDelegate {
public:
    enum class Op { PaymentDone, CommentOrderDone, AppendCommentDone, EnSureReceiveGoodsDone };
    virtual ~OrderStateChangeDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void paymentDone(bool success) { (void)success; }
    virtual void commentOrderDone() {}
    virtual void appendCommentDone() {}
    virtual void enSureReceiveGoodsDone() {}
};
