#pragma once

#include "orders/order/OrderListBase.h"

#include <QList>

#include <memory>

namespace ui {
class Button;
class SwipeGestureRecognizer;
class View;
}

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

    int currentSwitchIndex() const { return currentSwitchIndex_; }
    // The tab to show first; set before the screen shows.
    void setCurrentSwitchIndex(int index);
    void switchPressed(int index);
    void changeSwitchIndexFromIndex(int oldIndex, int newIndex);

    void loadDataWithPage(int page) override;
    // Refreshes the current tab when it is stale or was never loaded.
    void refreshIfNeeded();

    // Change callbacks.
    bool implements(OrderStateChangeDelegate::Op) const override { return true; }
    void paymentDone(bool success) override;
    void enSureReceiveGoodsDone() override;
    void commentOrderDone() override;
    void appendCommentDone() override;

    std::shared_ptr<ui::View> switchHeader;
    std::shared_ptr<ui::View> indicator;
    QList<std::shared_ptr<ui::Button>> switchButtons;
    QList<std::shared_ptr<QOVAStyleDataSource>> dataSourceArray;
    std::shared_ptr<ui::SwipeGestureRecognizer> recognizerR, recognizerL;

protected:
    void pageLoaded(const std::shared_ptr<QOVAStyleDataSource>& holder) override;

private:
    void markAndSwitch(const QList<int>& stale, int target);
    double indicatorWidth(int index) const;
    int currentSwitchIndex_ = 0;
};
