/*
 * Builds the five order tabs and routes their paging. makeHolders gives each tab its own data
 * holder tagged with the status that tab asks for, and tabs_ (a ListTabSwitch) decides which
 * holder the table shows. requestPage sends a holder's status to the shared loader, and endLoad
 * lets a reply reach the table only when its holder is the one shown. A global change count
 * checked in viewDidAppear and the change callbacks from screens opened from a row mark holders as
 * not requested, so they reload when next shown.
 */
#include "orders/order/MyOrdersViewController.h"

#include "orders/OrderStyle.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/transition.h"
#include "ui/NaviBarView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

namespace {

// Read by index in makeHolders, paired with kTabStatus, so it must hold at least kTabs entries in
// the same order as the statuses.
const QStringList kTitles{QStringLiteral("全部"), QStringLiteral("待付款"), QStringLiteral("待发货"),
                          QStringLiteral("待收货"), QStringLiteral("待评价")};

} // namespace

// Index i pairs title kTitles[i] with status kTabStatus[i]; for example, index 3 gets "待收货" and
// asks with status 4.
QList<std::shared_ptr<QOVAStyleDataSource>> MyOrdersViewController::makeHolders()
{
    QList<std::shared_ptr<QOVAStyleDataSource>> holders;
    for (int i = 0; i < kTabs; ++i) {
        auto holder = std::make_shared<QOVAStyleDataSource>(kTitles.at(i));
        holder->categoryId = kTabStatus[i];
        holders << holder;
    }
    return holders;
}

// dataSourceArray is declared before tabs_, so it is filled before tabs_ receives it. ordersSeen_
// starts at the current global count, so the first viewDidAppear does not mark the tabs stale.
MyOrdersViewController::MyOrdersViewController()
    : dataSourceArray(makeHolders())
    , tabs_(*this, dataSourceArray, 4)
    , ordersSeen_(QOVAGlobalInstance::sharedInstance()->ordersChanged)
{
    pageId = kPageId;
    trackedViewName = QStringLiteral("我的订单页面");
    // Pressing the tab already shown reloads it only when it is stale or was never loaded.
    tabs_.sameTab = [this] { refreshIfNeeded(); };
}

MyOrdersViewController::~MyOrdersViewController() = default;

void MyOrdersViewController::setCurrentSwitchIndex(int index)
{
    tabs_.setCurrentIndex(index);
}

void MyOrdersViewController::viewDidLoad()
{
    OrderListBase::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    view()->setBackgroundColor(ui::Color::white());
    tabs_.build();

    if (auto bar = naviBarView.lock()) {
        bar->setTitle(QStringLiteral("我的订单"));
        view()->bringSubviewToFront(bar.get());
    }
    if (auto table = tableView.lock()) {
        // The table starts under the tab header and fills the rest of the screen height.
        table->setFrame({{0, tabs_.switchHeader->bottom()}, {W, H - tabs_.switchHeader->bottom()}});
        table->setBackgroundColor(ui::Color::white(230.0 / 255));
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    }
}

void MyOrdersViewController::viewDidAppear(bool animated)
{
    OrderListBase::viewDidAppear(animated);
    // Orders changed while another screen showed (refunded on the shop's
    // page, received, paid): every tab asks again, the shown one now.
    const quint64 changed = QOVAGlobalInstance::sharedInstance()->ordersChanged;
    // std::exchange stores the new count and returns the old one. For example, seen 3 and global 5
    // marks all five holders; the shown tab reloads through refreshIfNeeded below, and the others
    // reload when chosen.
    if (std::exchange(ordersSeen_, changed) != changed)
        for (const auto& holder : dataSourceArray)
            holder->isRequested = false;
    refreshIfNeeded();
}

void MyOrdersViewController::refreshIfNeeded()
{
    tabs_.refreshIfNeeded();
}

void MyOrdersViewController::switchPressed(int index)
{
    tabs_.switchPressed(index);
}

void MyOrdersViewController::changeSwitchIndexFromIndex(int oldIndex, int newIndex)
{
    tabs_.changeSwitchIndexFromIndex(oldIndex, newIndex);
}

void MyOrdersViewController::requestPage(const PagedList::Ask& ask)
{
    // The holder's categoryId is its tab status; for example, the "待发货" tab asks with status 2.
    loadPage(ask.holder->categoryId, ask);
}

void MyOrdersViewController::endLoad(const PagedList::Ask& ask, PagedList::Change change)
{
    // Another tab's reply: kept in its holder, shown when it is chosen.
    if (ask.holder != dataSource())
        return;
    OrderListBase::endLoad(ask, change);
}

void MyOrdersViewController::markAndSwitch(const QList<int>& stale, int target)
{
    // Clears isRequested on the listed tab indices. When the target is already shown, it refreshes
    // in place; otherwise it switches from the current tab to the target.
    for (int i : stale)
        dataSourceArray.at(i)->isRequested = false;
    if (target == currentSwitchIndex())
        refreshIfNeeded();
    else
        changeSwitchIndexFromIndex(currentSwitchIndex(), target);
}

void MyOrdersViewController::paymentDone(bool success)
{
    // On success, "all" and "to ship" (0, 2) go stale and tab 2 is shown. On failure, "all" and
    // "to pay" (0, 1) go stale and tab 1 is shown.
    if (success)
        markAndSwitch({0, 2}, 2);
    else
        markAndSwitch({0, 1}, 1);
}

void MyOrdersViewController::enSureReceiveGoodsDone()
{
    // "All", "to ship" and "to receive" go stale; "to receive" (3) is shown.
    markAndSwitch({0, 2, 3}, 3);
}

void MyOrdersViewController::commentOrderDone()
{
    // "All", "to receive" and "to review" go stale; "to review" (4) is shown.
    markAndSwitch({0, 3, 4}, 4);
}

void MyOrdersViewController::appendCommentDone()
{
    // "All" and "to review" go stale; "to review" is shown.
    markAndSwitch({0, 4}, 4);
}
