/*
 * Sets up the refund list screen and decides when it reloads. Each appearance refreshes when the
 * holder reports needRefresh or has never been requested. markStale clears isRequested, so the
 * next appearance reloads.
 */
#include "orders/order/RefundsOrderListViewController.h"

#include "core/QOVAStyleDataSource.h"
#include "platform/device/device_info.h"
#include "ui/NaviBarView.h"
#include "ui/TouchAbleTableView.h"

RefundsOrderListViewController::RefundsOrderListViewController() = default;
RefundsOrderListViewController::~RefundsOrderListViewController() = default;

void RefundsOrderListViewController::viewDidLoad()
{
    OrderListBase::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    auto bar = naviBarView.lock();
    if (bar)
        bar->setTitle(QStringLiteral("退货退款"));
    if (auto table = tableView.lock()) {
        // The table starts one point above the bar's bottom, or at 63 with no bar. Example: a bar
        // ending at 64 on a 667-high screen gives top 63 and a 604-high table.
        const double top = (bar ? bar->bottom() : 64) - 1;
        table->setFrame({{0, top}, {W, H - top}});
        table->setBackgroundColor(ui::Color::white(230.0 / 255));
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    }
}

void RefundsOrderListViewController::viewDidAppear(bool animated)
{
    OrderListBase::viewDidAppear(animated);
    const auto holder = dataSource();
    if (holder->needRefresh() || !holder->isRequested)
        refreshView();
}

void RefundsOrderListViewController::requestPage(const PagedList::Ask& ask)
{
    loadPage(kRefundStatus, ask);
}

void RefundsOrderListViewController::markStale()
{
    dataSource()->isRequested = false;
}
