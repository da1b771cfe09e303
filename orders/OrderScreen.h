#pragma once

// Set-up the shop screens share: the navigation bar on top, the list filling
// the screen below it, and the first steps of a reply the screen waited for.

#include "core/CommonUtils.h"
#include "platform/device/device_info.h"
#include "platform/views/color.h"
#include "platform/views/table_view.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

#include <QString>

#include <memory>
#include <type_traits>

namespace orderscreen {

// Adds the bar with a back button, the title and the screen as its delegate.
template <class Screen>
std::shared_ptr<NaviBarView> addNaviBar(const std::shared_ptr<Screen>& screen, const QString& title)
{
    auto bar = NaviBarView::create(1, 0);
    bar->setTitle(title);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(screen);
    screen->view()->addSubview(bar);
    return bar;
}

// A full-width list of the given height below the bar, on the given ground and
// without separators, fed and followed by the screen (its touches too, where
// the screen listens for them). The caller adds it to the view.
template <class Screen>
std::shared_ptr<TouchAbleTableView> makeScreenTable(const std::shared_ptr<Screen>& screen, double height,
                                                    const ui::Color& ground)
{
    auto table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 64}, {device::info().screenWidth, height}});
    table->setBackgroundColor(ground);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(screen));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(screen));
    if constexpr (std::is_base_of_v<TouchScrollViewDelegate, Screen>)
        table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(screen);
    return table;
}

// The first steps of a reply to a request the screen showed its spinner for:
// the screen, if it still lives, stops the spinner, and a failure shows the
// service's message. Gives the screen to go on with, or null when it is gone
// or the request failed.
template <class Screen, class Error>
std::shared_ptr<Screen> waitedReply(const std::weak_ptr<Screen>& weak, const Error& error)
{
    auto self = weak.lock();
    if (!self)
        return nullptr;
    self->waitingView()->stopAnimating();
    if (error) {
        CommonUtils::popTipWithMessage(error->message);
        return nullptr;
    }
    return self;
}

} // namespace orderscreen
