#pragma once

// The search field and the result overlay of the pages that search tags by
// name (how to dress, the shopping category page).

#include "ui/TouchAbleTableView.h"

#include "platform/views/search_bar.h"
#include "platform/views/table_view.h"

#include <QString>

#include <memory>

// The pink tag search field on white: pink placeholder and text, a Done key,
// the search icon and the pink frame.
void styleTagSearchBar(ui::SearchBar& bar, const QString& placeholder);

// The table of matches and history over the page: dimmed black, no
// separators, hidden until a search shows it; the page answers for its rows
// and hears its touches.
template <class Page>
std::shared_ptr<TouchAbleTableView> makeTagSearchOverlay(const ui::Rect& frame, const std::shared_ptr<Page>& page)
{
    auto overlay = std::make_shared<TouchAbleTableView>(frame);
    overlay->setBackgroundColor(ui::Color::black().withAlpha(0.7));
    overlay->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    overlay->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(page));
    overlay->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(page));
    overlay->touchDelegate = std::static_pointer_cast<TouchScrollViewDelegate>(page);
    overlay->setAlpha(0);
    return overlay;
}
