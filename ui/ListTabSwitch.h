#pragma once

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace ui {
class Button;
class SwipeGestureRecognizer;
class View;
}
class QOVAStyleDataSource;
class QOVATableViewController;

// The tab bar of a paged list screen that keeps one list holder per tab (my
// orders, my coupons): a grey bar under the navigation bar with one title
// per tab and a pink underline, swipes on the list to the neighbouring tabs
// (none past the ends), and the switch itself: the underline moves in 0.3 s
// (the new title turns (254, 96, 171) when it arrives and the tab is still
// shown), the old holder keeps its offset, the new list pushes the old one
// out from the side of the new tab, and the new holder refreshes when it is
// stale or was never answered, else returns to its offset. The screen gives
// it the holders; tapping the shown tab scrolls its list to the top.
class ListTabSwitch {
public:
    // `screen` owns the switch (and outlives it); `buttonTop` is where the
    // titles stand in the bar.
    ListTabSwitch(QOVATableViewController& screen, QList<std::shared_ptr<QOVAStyleDataSource>> holders,
                  double buttonTop);
    ~ListTabSwitch();

    // The bar (at y 63, 40 high, screen wide) with its titles and underline,
    // and the swipes on the screen's list. Call from viewDidLoad.
    void build();

    int currentIndex() const { return currentIndex_; }
    // Before build(): the tab to show first.
    void setCurrentIndex(int index);
    const QList<std::shared_ptr<QOVAStyleDataSource>>& holders() const { return holders_; }

    void switchPressed(int index);
    // Equal or invalid indexes change nothing (equal ones call `sameTab`).
    void changeSwitchIndexFromIndex(int oldIndex, int newIndex);
    // Refreshes the shown tab's holder when it is stale or was never answered.
    void refreshIfNeeded();

    // Runs inside the list's push, just before the reload.
    std::function<void()> beforeReload;
    // Runs when a switch to the shown tab is asked for (optional).
    std::function<void()> sameTab;

    std::shared_ptr<ui::View> switchHeader;
    std::shared_ptr<ui::View> indicator;
    QList<std::shared_ptr<ui::Button>> switchButtons;
    std::shared_ptr<ui::SwipeGestureRecognizer> recognizerR, recognizerL;

private:
    double indicatorWidth(int index) const;

    QOVATableViewController& screen_;
    QList<std::shared_ptr<QOVAStyleDataSource>> holders_;
    double buttonTop_;
    int currentIndex_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
