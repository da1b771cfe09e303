/*
 * Backs the order and refund lists. Rows come from the holder returned by dataSource(), keeping
 * only QOVAOrderData entries, and each page request goes out through loadPage and comes back into
 * paging(). Row taps and cell buttons pick a target by the order's status and push checkout,
 * detail, review or follow-up screens, each with this list as its OrderStateChangeDelegate.
 * Confirming receipt first shows an alert and keeps its order id in receiptOrderId until a button
 * is pressed, then calls receiveGoods. The wiring uses shared_from_this, so the list must already
 * be owned by a shared_ptr when these methods run.
 */
#include "orders/order/OrderListBase.h"

#include "orders/checkout/PaymentViewController.h"
#include "orders/order/OrderDetailViewController.h"
#include "orders/order/ReceiveGoods.h"
#include "orders/review/AppendCommentViewController.h"
#include "orders/review/CommentGoodsViewController.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/run_loop.h"
#include "ui/PagedListFooter.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"

namespace {

// Reuse identifier of the placeholder row shown when the holder has no orders.
const QString kEmptyRow = QStringLiteral("OrderListEmptyCell");

} // namespace

OrderListBase::~OrderListBase() = default;

QList<std::shared_ptr<QOVAOrderData>> OrderListBase::orders() const
{
    QList<std::shared_ptr<QOVAOrderData>> out;
    // dataSource() is reached through a non-const pointer. Entries that are not QOVAOrderData are
    // dropped, so indexes here count orders only.
    for (const auto& object : const_cast<OrderListBase*>(this)->dataSource()->listArray())
        if (auto order = std::dynamic_pointer_cast<QOVAOrderData>(object))
            out << order;
    return out;
}

std::shared_ptr<QOVAOrderData> OrderListBase::orderAtRow(int row) const
{
    // QList::value returns a null pointer for any row past the last order, such as the extra row
    // under a long list, so callers must check the result.
    return orders().value(row);
}

OrderListBase::OrderListBase()
{
    // Every page the list asks for holds kPageSize (20) orders.
    PagedList::Rules rules;
    rules.pageSize = kPageSize;
    paging().setRules(rules);
}

void OrderListBase::loadPage(int status, const PagedList::Ask& ask)
{
    // The reply holds the list only weakly, so a list closed while the request is pending is not
    // kept alive and the reply is dropped.
    std::weak_ptr<OrderListBase> weak = std::static_pointer_cast<OrderListBase>(shared_from_this());
    QOVADotNetAPIManager::getOrderListWithStatus(
        status, ask.page, ask.pageSize,
        [weak, ask](const QList<std::shared_ptr<QOVAOrderData>>& list, const std::optional<net::Error>& error) {
            auto self = weak.lock();
            // The reply is also dropped unless paging::takesAnswer accepts it for this ask and
            // error.
            if (!self || !paging::takesAnswer(self->paging(), ask, error))
                return;
            // Only refresh asks stamp lastRefreshTime, and the stamp goes on the holder that made
            // the ask.
            if (ask.refresh)
                ask.holder->lastRefreshTime = base::now();
            self->paging().loaded(ask, list);
        });
}

// Rows ---------------------------------------------------------------------------------

bool OrderListBase::implements(ui::TableViewDelegate::Op op) const
{
    using Op = ui::TableViewDelegate::Op;
    // Of the table delegate calls, only row height and row selection are claimed.
    return op == Op::HeightForRow || op == Op::DidSelectRow;
}

int OrderListBase::numberOfRowsInSection(ui::TableView&, int)
{
    const auto holder = dataSource();
    // Worked counts: with 0 orders there is 1 placeholder row once noMoreData is set, and 0 rows
    // before that. With 1 to 3 orders there is one row per order. With 5 orders there are 6 rows,
    // and the extra row is row 5.
    const int n = int(holder->listArray().size());
    if (n == 0)
        return holder->noMoreData ? 1 : 0;
    return n > 3 ? n + 1 : n;
}

std::shared_ptr<ui::TableViewCell> OrderListBase::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path)
{
    const auto list = orders();
    if (list.isEmpty()) {
        // A reused placeholder cell is taken if one exists; otherwise a new one is made under
        // kEmptyRow.
        auto cell = std::dynamic_pointer_cast<NoneMyDressImpressListCell>(table.dequeueReusableCellWithIdentifier(kEmptyRow));
        if (!cell)
            cell = std::make_shared<NoneMyDressImpressListCell>(ui::TableViewCellStyle::Default, kEmptyRow);
        cell->setNoneDisplayText(QStringLiteral("暂无订单哦~"), 1);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        return cell;
    }
    // The row past the last order is drawn by the base controller.
    if (path.row >= list.size())
        return QOVATableViewController::cellForRowAtIndexPath(table, path);
    auto cell = std::dynamic_pointer_cast<OrderCell>(table.dequeueReusableCellWithIdentifier(OrderCell::kReuseIdentifier));
    // Delegates are set only on new cells, because a reused cell keeps the ones it was given when
    // it was made.
    if (!cell) {
        cell = OrderCell::create();
        auto self = std::static_pointer_cast<OrderListBase>(shared_from_this());
        cell->delegate = std::static_pointer_cast<OrderCellActionDelegate>(self);
        cell->avatarDelegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(self);
    }
    cell->layoutCellWithOrderData(list.at(path.row));
    return cell;
}

double OrderListBase::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    const auto list = orders();
    // Height is 255 for the empty placeholder and 30 for the extra row under the orders.
    if (list.isEmpty())
        return 255;
    if (path.row >= list.size())
        return 30;
    return OrderCell::heightForCellWithOrderData(*list.at(path.row));
}

void OrderListBase::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path)
{
    const auto order = orderAtRow(path.row);
    if (!order)
        return;
    // Status 1 opens checkout only when the order is neither sold out nor over stock. Any other
    // case opens the detail screen without shipping info.
    if (order->status == 1 && !order->isSoldOut && !order->isOverStock)
        openCheckout(order->orderId);
    else
        openDetail(order->orderId, false);
}

// Actions ------------------------------------------------------------------------------

void OrderListBase::didSelectCellButtonWithCell(OrderCell* cell)
{
    // orderData is weak, so nothing happens for a null cell or for an order that has already been
    // released.
    const auto order = cell ? cell->orderData.lock() : nullptr;
    if (!order)
        return;
    auto self = std::static_pointer_cast<OrderListBase>(shared_from_this());
    // Status 1 pays, 4 asks to confirm receipt, 8 opens the first review, and 16 or 128 open the
    // follow-up review. Any other status does nothing.
    switch (order->status) {
    case 1:
        openCheckout(order->orderId);
        break;
    case 4: {
        // The alert keeps the order it asks about: the list may reload
        // underneath it.
        receiptOrderId = order->orderId;
        receiptAlert = std::make_shared<ui::AlertView>(QString(), QStringLiteral("是否确认收货"),
                                                       std::static_pointer_cast<ui::AlertViewDelegate>(self), QString(),
                                                       QStringList{QStringLiteral("确定"), QStringLiteral("取消")});
        receiptAlert->show();
        break;
    }
    case 8: {
        auto review = std::make_shared<CommentGoodsViewController>(order->orderId);
        review->delegate = std::static_pointer_cast<OrderStateChangeDelegate>(self);
        pushViewController(review, true);
        break;
    }
    case 16:
    case 128:
        // An order that already has a follow-up gets no screen.
        if (!order->isAppendComment) {
            auto append = std::make_shared<AppendCommentViewController>(order->orderId);
            append->delegate = std::static_pointer_cast<OrderStateChangeDelegate>(self);
            pushViewController(append, true);
        }
        break;
    default:
        break;
    }
}

void OrderListBase::didSelectCellToCheckShippingInfoWithCell(OrderCell* cell)
{
    const auto order = cell ? cell->orderData.lock() : nullptr;
    // The shipping link acts only for status 4 and opens the detail screen with shipping info
    // shown.
    if (order && order->status == 4)
        openDetail(order->orderId, true);
}

bool OrderListBase::implements(ui::AlertViewDelegate::Op op) const
{
    return op == ui::AlertViewDelegate::Op::ClickedButtonAtIndex;
}

void OrderListBase::clickedButtonAtIndex(ui::AlertView& alert, int index)
{
    // Only the alert currently held in receiptAlert is answered; any other alert is ignored.
    if (&alert != receiptAlert.get())
        return;
    // The id is copied before the state is cleared, so receiptAlert and receiptOrderId are empty
    // after every press. Only the "确定" button goes on to confirm.
    const QString orderId = receiptOrderId;
    receiptAlert.reset();
    receiptOrderId.clear();
    if (alert.buttonTitleAtIndex(index) == QStringLiteral("确定"))
        confirmReceipt(orderId);
}

void OrderListBase::confirmReceipt(const QString& orderId)
{
    // The list is passed as the screen to be told enSureReceiveGoodsDone once the service accepts.
    receiveGoods(orderId, std::static_pointer_cast<OrderStateChangeDelegate>(std::static_pointer_cast<OrderListBase>(shared_from_this())));
}

void OrderListBase::openCheckout(const QString& orderId)
{
    auto payment = std::make_shared<PaymentViewController>();
    payment->setOrderId(orderId);
    // The id comes through checkoutPageId(), which subclasses may override.
    payment->pageId = checkoutPageId();
    payment->delegate = std::static_pointer_cast<OrderStateChangeDelegate>(
        std::static_pointer_cast<OrderListBase>(shared_from_this()));
    pushViewController(payment, true);
}

void OrderListBase::openDetail(const QString& orderId, bool showShippingInfo)
{
    auto detail = std::make_shared<OrderDetailViewController>(orderId);
    detail->delegate = std::static_pointer_cast<OrderStateChangeDelegate>(std::static_pointer_cast<OrderListBase>(shared_from_this()));
    // This flag is the only difference between the shipping-link path (true) and the row-tap path
    // (false).
    detail->isShowShippingInfo = showShippingInfo;
    pushViewController(detail, true);
}
