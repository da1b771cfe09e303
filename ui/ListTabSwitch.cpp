/*
 * Keeps a paged list screen's data source in step with a row of tab buttons: the constructor hands
 * the screen the first holder, build lays out the bar, underline and swipe recognizers, and each
 * switch by swipe, or by tapping a tab other than the shown one, goes through
 * changeSwitchIndexFromIndex. That method saves the old list's offset, swaps the holder, pushes
 * the reload and then refreshes the new list or restores its offset. The weak alive_ flag lets
 * swipe handlers and animation endings that outlive the switch do nothing.
 */
#include "ui/ListTabSwitch.h"

#include "ui/PagedListFooter.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVATableViewController.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

#include "core/QOVAStyleDataSource.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/transition.h"

#include <cmath>

namespace {

const ui::Color kTabGrey = ui::Color::white(102.0 / 255);
const ui::Color kTabFirst = ui::Color::rgb255(255, 121, 168);
const ui::Color kTabSettled = ui::Color::rgb255(254, 96, 171);

} // namespace

ListTabSwitch::ListTabSwitch(QOVATableViewController& screen, QList<std::shared_ptr<QOVAStyleDataSource>> holders,
                             double buttonTop)
    : screen_(screen)
    , holders_(std::move(holders))
    , buttonTop_(buttonTop)
{
    // With no holders the screen keeps whatever data source it had, and build makes no buttons and
    // no underline.
    if (!holders_.isEmpty())
        screen_.setDataSource(holders_.at(0));
}

// The closures keep only a weak_ptr to alive_, which dies with this object, so their lock fails
// once the switch is gone.
ListTabSwitch::~ListTabSwitch()
{
    *alive_ = false;
}

void ListTabSwitch::setCurrentIndex(int index)
{
    // Out-of-range and unchanged indexes leave the screen's holder as it is.
    if (index < 0 || index >= holders_.size() || index == currentIndex_)
        return;
    currentIndex_ = index;
    screen_.setDataSource(holders_.at(index));
}

double ListTabSwitch::indicatorWidth(int index) const
{
    ui::Label measure({{0, 0}, {0, 0}});
    measure.setFont(ui::Font::systemFont(13));
    measure.setText(holders_.at(index)->styleName);
    // The text's width at 13 points, rounded up, plus 20: a title measuring 51.3 points gives an
    // underline 72 wide.
    return std::ceil(measure.sizeThatFits({1e6, 1e6}).width) + 20;
}

void ListTabSwitch::build()
{
    const double W = device::info().screenWidth;
    const int tabs = int(holders_.size());
    switchHeader = std::make_shared<ui::View>(ui::Rect{{0, 63}, {W, 40}});
    switchHeader->setBackgroundColor(ui::Color::white(249.0 / 255));
    switchHeader->setClipsToBounds(true);
    // Tabs share the screen width equally, and max(1, tabs) keeps an empty list from dividing by
    // zero: on a 375-point screen with 3 tabs each button is 125 wide, so tab 1 starts at x 125.
    const double w = W / std::max(1, tabs);
    for (int i = 0; i < tabs; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{{i * w, buttonTop_}, {w, 30}});
        button->setTag(3000 + i);
        button->setTitle(holders_.at(i)->styleName, ui::ControlStates::Normal);
        button->titleLabel()->setFont(ui::Font::systemFont(14));
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->setTitleColor(i == currentIndex_ ? kTabFirst : kTabGrey, ui::ControlStates::Normal);
        // The screen owns both the switch and its buttons.
        button->addAction(ui::ControlEvent::TouchUpInside, [this, i](ui::Control&) { switchPressed(i); });
        switchHeader->addSubview(button);
        switchButtons << button;
    }
    if (tabs > 0) {
        const double iw = indicatorWidth(currentIndex_);
        indicator = std::make_shared<ui::View>(
            ui::Rect{{switchButtons.at(currentIndex_)->center().x - iw / 2, 38}, {iw, 2}});
        indicator->setTag(521);
        indicator->setBackgroundColor(kTabFirst);
        switchHeader->addSubview(indicator);
    }
    screen_.view()->addSubview(switchHeader);

    if (auto table = screen_.tableView.lock()) {
        std::weak_ptr<bool> alive = alive_;
        // A right swipe goes to the tab on the left and a left swipe to the tab on the right;
        // neither moves past the ends.
        recognizerR = std::make_shared<ui::SwipeGestureRecognizer>([this, alive](ui::GestureRecognizer&) {
            if (alive.lock() && currentIndex_ > 0)
                changeSwitchIndexFromIndex(currentIndex_, currentIndex_ - 1);
        });
        recognizerR->direction = ui::SwipeDirection::Right;
        recognizerL = std::make_shared<ui::SwipeGestureRecognizer>([this, alive](ui::GestureRecognizer&) {
            if (alive.lock() && currentIndex_ < int(holders_.size()) - 1)
                changeSwitchIndexFromIndex(currentIndex_, currentIndex_ + 1);
        });
        recognizerL->direction = ui::SwipeDirection::Left;
        table->addGestureRecognizer(recognizerR);
        table->addGestureRecognizer(recognizerL);
    }
}

void ListTabSwitch::refreshIfNeeded()
{
    const auto holder = screen_.dataSource();
    if (holder->needRefresh() || !holder->isRequested)
        screen_.refreshView();
}

void ListTabSwitch::switchPressed(int index)
{
    if (index == currentIndex_) {
        if (auto table = screen_.tableView.lock())
            table->setContentOffset({0, 0}, true);
        return;
    }
    changeSwitchIndexFromIndex(currentIndex_, index);
}

void ListTabSwitch::changeSwitchIndexFromIndex(int oldIndex, int newIndex)
{
    const int tabs = int(holders_.size());
    if (newIndex < 0 || newIndex >= tabs || oldIndex < 0 || oldIndex >= tabs)
        return;
    if (oldIndex == newIndex) {
        if (sameTab)
            sameTab();
        return;
    }
    auto table = screen_.tableView.lock();
    if (!table)
        return;
    // Only the old title turns grey now; the new one keeps its colour until the underline has
    // arrived.
    switchButtons.at(oldIndex)->setTitleColor(kTabGrey, ui::ControlStates::Normal);
    const double iw = indicatorWidth(newIndex);
    const double centre = switchButtons.at(newIndex)->center().x;
    // Copying the shared_ptr keeps the underline alive for the whole animation.
    auto bar = indicator;
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<ui::Button> newButton = switchButtons.at(newIndex);
    ui::animate(0.3, [bar, centre, iw] { bar->setFrame({{centre - iw / 2, 38}, {iw, 2}}); },
                [this, alive, newIndex, newButton](bool) {
                    auto button = newButton.lock();
                    // The settled colour is skipped when the switch was destroyed, the button is
                    // gone, or a later switch has moved the shown tab on in the meantime.
                    if (alive.lock() && button && currentIndex_ == newIndex)
                        button->setTitleColor(kTabSettled, ui::ControlStates::Normal);
                });

    // Saved before the holder changes, while the table still shows the old list's offset.
    holders_.at(oldIndex)->setLastListOffset(table->contentOffset());
    currentIndex_ = newIndex;
    const auto holder = holders_.at(newIndex);
    screen_.setDataSource(holder);
    // Any content inset the old list left is cleared before the new list is shown.
    table->setContentInset({});
    // The new tab's list pushes the old one out: from the right for a tab
    // further right, else from the left.
    ui::Transition push;
    push.type = ui::TransitionType::Push;
    push.subtype = newIndex > oldIndex ? ui::TransitionSubtype::FromRight : ui::TransitionSubtype::FromLeft;
    push.duration = 0.3;
    auto before = beforeReload;
    ui::transitionWithView(*table, push, [table, before] {
        if (before)
            before();
        table->reloadData();
    });

    // A stale or never-answered holder is refreshed; otherwise the list goes back to where that
    // tab was left, say 400 points down.
    if (holder->needRefresh() || !holder->isRequested)
        screen_.refreshView();
    else
        table->setContentOffset(holder->lastListOffset());
    // The spinners follow the tab now shown: the header's while it
    // refreshes, the load-more row's while it loads more, neither otherwise.
    if (holder->isLoading)
        screen_.startLoading();
    if (!holder->isLoading || !holder->isRefreshing) {
        if (auto header = screen_.headerView.lock()) {
            // The header's spinner stops and its prompt text goes back to its resting text.
            header->aivInR->stopAnimating();
            header->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
        }
    }
    if (!holder->isLoading || holder->isRefreshing) {
        // The load-more row shows whether the new holder has more pages to load.
        paging::showLoadedMore(*screen_.loadMoreCell(), holder->noMoreData);
    }
}
