#pragma once

// The frame the theme detail screens share: on a white page, the table of the
// screen's sections under the 64-point bar (no separators, its touches told
// to the screen) and over it the bar with the back and share buttons; and
// where their goods open.

#include "ui/NaviBarView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "platform/device/device_info.h"

#include <QString>

#include <memory>

namespace themes {

struct ScreenFrame {
    std::shared_ptr<TouchAbleTableView> table;
    std::shared_ptr<NaviBarView> bar;
};

// Builds the frame into the loaded view of `screen` (its table's data source
// and delegate, and the bar's delegate), the bar titled `title`.
template <class Screen>
ScreenFrame buildScreenFrame(const std::shared_ptr<Screen>& screen, const QString& title)
{
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    screen->view()->setBackgroundColor(ui::Color::white());
    ScreenFrame frame;
    frame.table = std::make_shared<TouchAbleTableView>(ui::Rect{{0, 64}, {w, h - 64}}, ui::TableViewStyle::Plain);
    frame.table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(screen));
    frame.table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(screen));
    frame.table->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(screen);
    frame.table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    screen->view()->addSubview(frame.table);

    frame.bar = NaviBarView::create(1, 2);
    frame.bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(screen);
    frame.bar->setTitle(title);
    screen->view()->addSubview(frame.bar);
    return frame;
}

// A table footer of no height: no blank rows drawn under the last section.
inline void endWithEmptyFooter(TouchAbleTableView& table)
{
    auto footer = std::make_shared<ui::View>(ui::Rect{{0, 0}, {device::info().screenWidth, 0}});
    footer->setBackgroundColor(ui::Color::clear());
    table.setTableFooterView(footer);
}

// Where the app's switch opens the themes' goods as the shop's page: shows the
// goods' buy link over the app and answers true; otherwise false, and the
// screen opens its goods detail.
inline bool openAsShopPage(const QOVAGoodsData& goods)
{
    if (!(QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch & QOVAGlobalInstance::OpenFromThemes))
        return false;
    screens::openGoodsLink(goods.buyLink);
    return true;
}

} // namespace themes
