#pragma once

// The search field and the result overlay of the pages that search tags by
// name (how to dress, the shopping category page).

#include "ui/QOVAViewController.h"
#include "ui/TouchAbleTableView.h"

#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/search_bar.h"
#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>

// A page with a tag search field: the field takes the keyboard once the page
// has appeared when it was asked to, and lets it go whenever the page is
// left (pushed over or popped) or one of its lists is touched.
class TagSearchPage : public QOVAViewController {
public:
    // The field may outlive the page (its view can still be shown): it
    // stops asking the page.
    ~TagSearchPage() override;

    // Set before the page is first shown: the search field takes the
    // keyboard once the page is on screen (then cleared).
    bool popKeyboardBool = false;
    std::weak_ptr<ui::SearchBar> searchBar;

    void viewDidAppear(bool animated) override;
    void willPopViewController() override;
    // Ends the search field's editing, then pushes as every screen does.
    void pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated);
    // A touch on one of the page's lists, handed on as the base screen does.
    void touchesBegan(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event) override;
    using QOVAViewController::touchesBegan;

protected:
    void endSearchEditing();
};

// Puts `entry` first in a search history of at most `limit` entries; an
// older entry that `same` finds alike goes.
template <class Entry, class Same>
void putFirstInHistory(QList<std::shared_ptr<Entry>>& history, const std::shared_ptr<Entry>& entry, int limit, Same same)
{
    for (qsizetype i = 0; i < history.size(); ++i) {
        if (history.at(i) && same(*history.at(i))) {
            history.removeAt(i);
            break;
        }
    }
    history.prepend(entry);
    while (history.size() > limit)
        history.removeLast();
}

// The pink tag search field on white: pink placeholder and text, a Done key,
// the search icon and the pink frame.
void styleTagSearchBar(ui::SearchBar& bar, const QString& placeholder);

// The look of a row of matches or history: no selection highlight, a pink
// name on the light strip colour and a pink dotted line along the top edge.
void layoutTagSearchRow(ui::TableViewCell& cell, std::shared_ptr<ui::Label>& nameLabel,
                        std::shared_ptr<ui::ImageView>& topLine);

// Lays out a row of matches or history (its tagNameLabel and sepLine) as
// above; a tap anywhere in it calls its touchInCell().
template <class Row>
void buildTagSearchRow(Row& row)
{
    layoutTagSearchRow(row, row.tagNameLabel, row.sepLine);
    row.contentView()->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& tap) {
        auto content = tap.view();
        if (auto cell = content ? std::dynamic_pointer_cast<Row>(content->superview()) : nullptr)
            cell->touchInCell();
    }));
}

// The rows of the overlay: the matches while a search shows them (one row
// saying there are none when there are none), else the history, at most
// `limit` entries of it.
template <class Entry>
int tagSearchRowCount(const std::optional<QList<std::shared_ptr<Entry>>>& matches,
                      const QList<std::shared_ptr<Entry>>& history, int limit)
{
    if (matches)
        return matches->isEmpty() ? 1 : int(matches->size());
    return int(std::min<qsizetype>(history.size(), limit));
}

// The entry a row of the overlay shows; none on the row saying there are no matches.
template <class Entry>
std::shared_ptr<Entry> tagSearchRowEntry(const std::optional<QList<std::shared_ptr<Entry>>>& matches,
                                         const QList<std::shared_ptr<Entry>>& history, int row)
{
    const auto& shown = matches ? *matches : history;
    return row < shown.size() ? shown.at(row) : nullptr;
}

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
