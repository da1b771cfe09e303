#pragma once

#include "orders/order/OrderListBase.h"

// The orders filed under returns and refunds (status 64), twenty a page,
// with the order list's rows and actions. A change reported by an opened
// screen only marks the list stale; it reloads when shown again.
class RefundsOrderListViewController : public OrderListBase {
public:
    static constexpr int kRefundStatus = 64;

    RefundsOrderListViewController();
    ~RefundsOrderListViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void requestPage(const PagedList::Ask& ask) override;

    bool implements(OrderStateChangeDelegate::Op) const override { return true; }
    void paymentDone(bool) override { markStale(); }
    void enSureReceiveGoodsDone() override { markStale(); }
    void commentOrderDone() override { markStale(); }
    void appendCommentDone() override { markStale(); }

private:
    void markStale();
};
