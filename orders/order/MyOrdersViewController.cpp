#include "orders/order/MyOrdersViewController.h"

#include "orders/OrderStyle.h"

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

const QStringList kTitles{QStringLiteral("全部"), QStringLiteral("待付款"), QStringLiteral("待发货"),
                          QStringLiteral("待收货"), QStringLiteral("待评价")};
const ui::Color kTabGrey = ui::Color::white(102.0 / 255);
const ui::Color kTabSettled = ui::Color::rgb255(254, 96, 171);

} // namespace

MyOrdersViewController::MyOrdersViewController()
{
    pageId = kPageId;
    trackedViewName = QStringLiteral("我的订单页面");
    for (int i = 0; i < kTabs; ++i) {
        auto holder = std::make_shared<QOVAStyleDataSource>(kTitles.at(i));
        holder->categoryId = kTabStatus[i];
        dataSourceArray << holder;
    }
    setDataSource(dataSourceArray.at(0));
}

MyOrdersViewController::~MyOrdersViewController() = default;

void MyOrdersViewController::setCurrentSwitchIndex(int index)
{
    if (index < 0 || index >= kTabs || index == currentSwitchIndex_)
        return;
    currentSwitchIndex_ = index;
    setDataSource(dataSourceArray.at(index));
}

double MyOrdersViewController::indicatorWidth(int index) const
{
    ui::Label measure({{0, 0}, {0, 0}});
    measure.setFont(ui::Font::systemFont(13));
    measure.setText(kTitles.at(index));
    return orderstyle::textWidth(measure) + 20;
}

void MyOrdersViewController::viewDidLoad()
{
    OrderListBase::viewDidLoad();
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    view()->setBackgroundColor(ui::Color::white());
    auto self = std::static_pointer_cast<MyOrdersViewController>(shared_from_this());

    switchHeader = std::make_shared<ui::View>(ui::Rect{{0, 63}, {W, 40}});
    switchHeader->setBackgroundColor(ui::Color::white(249.0 / 255));
    switchHeader->setClipsToBounds(true);
    const double w = W / kTabs;
    for (int i = 0; i < kTabs; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{{i * w, 4}, {w, 30}});
        button->setTag(3000 + i);
        button->setTitle(kTitles.at(i), ui::ControlStates::Normal);
        button->titleLabel()->setFont(ui::Font::systemFont(14));
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->setTitleColor(i == currentSwitchIndex_ ? orderstyle::kPink : kTabGrey, ui::ControlStates::Normal);
        button->addAction(ui::ControlEvent::TouchUpInside, [this, i](ui::Control&) { switchPressed(i); });
        switchHeader->addSubview(button);
        switchButtons << button;
    }
    const double iw = indicatorWidth(currentSwitchIndex_);
    indicator = std::make_shared<ui::View>(ui::Rect{{switchButtons.at(currentSwitchIndex_)->center().x - iw / 2, 38}, {iw, 2}});
    indicator->setTag(521);
    indicator->setBackgroundColor(orderstyle::kPink);
    switchHeader->addSubview(indicator);
    view()->addSubview(switchHeader);

    if (auto bar = naviBarView.lock()) {
        bar->setTitle(QStringLiteral("我的订单"));
        view()->bringSubviewToFront(bar.get());
    }
    if (auto table = tableView.lock()) {
        table->setFrame({{0, switchHeader->bottom()}, {W, H - switchHeader->bottom()}});
        table->setBackgroundColor(ui::Color::white(230.0 / 255));
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        recognizerR = std::make_shared<ui::SwipeGestureRecognizer>([this](ui::GestureRecognizer&) {
            if (currentSwitchIndex_ > 0)
                changeSwitchIndexFromIndex(currentSwitchIndex_, currentSwitchIndex_ - 1);
        });
        recognizerR->direction = ui::SwipeDirection::Right;
        recognizerL = std::make_shared<ui::SwipeGestureRecognizer>([this](ui::GestureRecognizer&) {
            if (currentSwitchIndex_ < kTabs - 1)
                changeSwitchIndexFromIndex(currentSwitchIndex_, currentSwitchIndex_ + 1);
        });
        recognizerL->direction = ui::SwipeDirection::Left;
        table->addGestureRecognizer(recognizerR);
        table->addGestureRecognizer(recognizerL);
    }
}

void MyOrdersViewController::viewDidAppear(bool animated)
{
    OrderListBase::viewDidAppear(animated);
    refreshIfNeeded();
}

void MyOrdersViewController::refreshIfNeeded()
{
    const auto holder = dataSource();
    if (holder->needRefresh() || !holder->isRequested)
        refreshView();
}

void MyOrdersViewController::switchPressed(int index)
{
    if (index == currentSwitchIndex_) {
        if (auto table = tableView.lock())
            table->setContentOffset({0, 0}, true);
        return;
    }
    changeSwitchIndexFromIndex(currentSwitchIndex_, index);
}

void MyOrdersViewController::changeSwitchIndexFromIndex(int oldIndex, int newIndex)
{
    if (newIndex < 0 || newIndex >= kTabs || oldIndex < 0 || oldIndex >= kTabs)
        return;
    if (oldIndex == newIndex) {
        refreshIfNeeded();
        return;
    }
    auto table = tableView.lock();
    if (!table)
        return;
    switchButtons.at(oldIndex)->setTitleColor(kTabGrey, ui::ControlStates::Normal);
    const double iw = indicatorWidth(newIndex);
    const double centre = switchButtons.at(newIndex)->center().x;
    std::weak_ptr<MyOrdersViewController> weak = std::static_pointer_cast<MyOrdersViewController>(shared_from_this());
    auto bar = indicator;
    ui::animate(0.3, [bar, centre, iw] { bar->setFrame({{centre - iw / 2, 38}, {iw, 2}}); },
                [weak, newIndex](bool) {
                    auto self = weak.lock();
                    if (self && self->currentSwitchIndex_ == newIndex)
                        self->switchButtons.at(newIndex)->setTitleColor(kTabSettled, ui::ControlStates::Normal);
                });

    dataSourceArray.at(oldIndex)->setLastListOffset(table->contentOffset());
    currentSwitchIndex_ = newIndex;
    const auto holder = dataSourceArray.at(newIndex);
    setDataSource(holder);
    table->setContentInset({});
    // The new tab's list pushes the old one out: from the right for a tab
    // further right, else from the left.
    ui::Transition push;
    push.type = ui::TransitionType::Push;
    push.subtype = newIndex > oldIndex ? ui::TransitionSubtype::FromRight : ui::TransitionSubtype::FromLeft;
    push.duration = 0.3;
    ui::transitionWithView(*table, push, [table] { table->reloadData(); });

    if (holder->needRefresh() || !holder->isRequested) {
        refreshView();
    } else {
        table->setContentOffset(holder->lastListOffset());
    }
    // The spinners follow the tab now shown: the header's while it
    // refreshes, the load-more row's while it loads more, neither otherwise.
    if (holder->isLoading)
        startLoading();
    if (!holder->isLoading || !holder->isRefreshing) {
        if (auto header = headerView.lock()) {
            header->aivInR->stopAnimating();
            header->refreshPromptLabel->setText(QStringLiteral("下拉可更新"));
        }
    }
    if (!holder->isLoading || holder->isRefreshing) {
        auto more = loadMoreCell();
        more->aivInM->stopAnimating();
        more->morePromptLabel->setText(holder->noMoreData ? QStringLiteral("没有更多数据啦～") : QStringLiteral("加载更多"));
    }
}

void MyOrdersViewController::loadDataWithPage(int page)
{
    const auto holder = dataSource();
    loadPage(holder->categoryId, page, holder);
}

void MyOrdersViewController::pageLoaded(const std::shared_ptr<QOVAStyleDataSource>& holder)
{
    if (holder != dataSource()) {
        // Another tab's reply: kept in its holder, shown when it is chosen.
        holder->isLoading = false;
        holder->isRefreshing = false;
        return;
    }
    stopLoading(holder);
}

void MyOrdersViewController::markAndSwitch(const QList<int>& stale, int target)
{
    for (int i : stale)
        dataSourceArray.at(i)->isRequested = false;
    if (target == currentSwitchIndex_)
        refreshIfNeeded();
    else
        changeSwitchIndexFromIndex(currentSwitchIndex_, target);
}

void MyOrdersViewController::paymentDone(bool success)
{
    if (success)
        markAndSwitch({0, 2}, 2);
    else
        markAndSwitch({0, 1}, 1);
}

void MyOrdersViewController::enSureReceiveGoodsDone()
{
    markAndSwitch({0, 2, 3}, 3);
}

void MyOrdersViewController::commentOrderDone()
{
    markAndSwitch({0, 3, 4}, 4);
}

void MyOrdersViewController::appendCommentDone()
{
    markAndSwitch({0, 4}, 4);
}
