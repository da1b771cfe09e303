#pragma once

// The search field and the result overlay of the pages that search tags by
// name (how to dress, the shopping category page).

#include "ui/TouchAbleTableView.h"

#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/search_bar.h"
#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"

#include <QString>

#include <memory>

// The pink tag search field on white: pink placeholder and text, a Done key,
// the search icon and the pink frame.
void styleTagSearchBar(ui::SearchBar& bar, const QString& placeholder);

// The look of a row of matches or history: no selection highlight, a pink
// name on the light strip colour and a pink dotted line along the top edge.
void layoutTagSearchRow(ui::TableViewCell& cell, std::shared_ptr<ui::Label>& nameLabel,
                        std::shared_ptr<ui::ImageView>& topLine);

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
