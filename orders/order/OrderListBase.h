#pragma once

#include "orders/checkout/CheckoutDelegates.h"
#include "orders/order/OrderCell.h"
#include "ui/QOVATableViewController.h"

#include "platform/views/alert_view.h"

#include <memory>

class QOVAOrderData;
class QOVAStyleDataSource;

// What the order list and the refund list share: order rows over a holder
// of orders, the rows' actions (pay, confirm receipt, review, follow-up,
// shipment) and the screens they open, with the list as their delegate.
class OrderListBase : public QOVATableViewController,
                      public OrderCellActionDelegate,
                      public OrderStateChangeDelegate,
                      public ui::AlertViewDelegate {
public:
    static constexpr int kPageSize = 20;

    OrderListBase();
    ~OrderListBase() override;

    // The page id handed to checkout.
    virtual int checkoutPageId() const { return pageId; }

    // The orders of the current holder.
    QList<std::shared_ptr<QOVAOrderData>> orders() const;
    std::shared_ptr<QOVAOrderData> orderAtRow(int row) const;

    // Sends "order.getList" of an ask and answers it through paging(): the
    // reply lands in the holder that asked.
    void loadPage(int status, const PagedList::Ask& ask);

    // The receipt alert on screen, if any, and the order it confirms.
    std::shared_ptr<ui::AlertView> receiptAlert;
    QString receiptOrderId;

    void didSelectCellToCheckShippingInfoWithCell(OrderCell* cell) override;
    void didSelectCellButtonWithCell(OrderCell* cell) override;
    bool implements(ui::AlertViewDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override;

    // Table.
    using QOVATableViewController::implements;
    using QOVATableViewController::cellForRowAtIndexPath;
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

protected:
    void openCheckout(const QString& orderId);
    void openDetail(const QString& orderId, bool showShippingInfo);
    void confirmReceipt(const QString& orderId);
};
