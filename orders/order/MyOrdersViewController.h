#pragma once

#include "orders/order/OrderListBase.h"
#include "ui/ListTabSwitch.h"

#include <QList>

#include <memory>

// The user's orders in five tabs by state (all, to pay, to ship, to
// receive, to review), twenty a page. Each tab keeps its own orders, paging,
// scroll position and refresh time; a reply always lands in the tab that
// asked. A change reported by a screen opened from a row marks fixed tabs
// stale and switches to a fixed tab, which reloads.
class MyOrdersViewController : public OrderListBase {
public:
    static constexpr int kPageId = 13;
    static constexpr int kTabs = 5;
    // The "status" each tab asks for.
    static constexpr int kTabStatus[kTabs] = {0, 1, 2, 4, 8};

    MyOrdersViewController();
    ~MyOrdersViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    int currentSwitchIndex() const { return tabs_.currentIndex(); }
    // The tab to show first; set before the screen shows.
    void setCurrentSwitchIndex(int index);
    void switchPressed(int index);
    void changeSwitchIndexFromIndex(int oldIndex, int newIndex);

    // Asks for the status of the tab whose holder asks.
    void requestPage(const PagedList::Ask& ask) override;
    void endLoad(const PagedList::Ask& ask, PagedList::Change change) override;
    // Refreshes the current tab when it is stale or was never loaded.
    void refreshIfNeeded();

    // Change callbacks.
    bool implements(OrderStateChangeDelegate::Op) const override { return true; }
    void paymentDone(bool success) override;
    void enSureReceiveGoodsDone() override;
    void commentOrderDone() override;
    void appendCommentDone() override;

    QList<std::shared_ptr<QOVAStyleDataSource>> dataSourceArray;
    // The tab bar and the switching between the tabs' holders.
    ListTabSwitch& tabs() { return tabs_; }

private:
    void markAndSwitch(const QList<int>& stale, int target);
    static QList<std::shared_ptr<QOVAStyleDataSource>> makeHolders();
    ListTabSwitch tabs_;
    // The orders' change count the tabs were asked at.
    quint64 ordersSeen_ = 0;
};
