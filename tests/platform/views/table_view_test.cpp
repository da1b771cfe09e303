/*
 * Checks a table view's layout, cell reuse, pinned headers, partial reloads, selection, scrolling
 * to rows and the section index, with one Rows object as both data source and delegate. Rows gives
 * each row a height of 40, 50 or 60 by row modulo 3, header heights from a map, a 40-point footer
 * on section 1 only, and tagged header views. It also counts what it is asked and logs selection
 * calls. Tests steer the table by editing Rows' counts and claimed operations, then calling
 * reloadData or a partial update; CountingCell records reuses and selection changes per cell.
 */
#include "platform/views/animation.h"
#include "platform/views/label.h"
#include "platform/views/table_view.h"
#include "platform/views/touch_simulator.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using ui::IndexPath;
using ui::Point;
using ui::Rect;
using ui::Size;
using ui::TableView;
using ui::TableViewCell;
using ui::View;

// A cell that counts how often it was made ready again.
class CountingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    // Counts each time the table readies this cell for another row, then lets the base class do
    // its own reset.
    void prepareForReuse() override
    {
        ++reuses;
        TableViewCell::prepareForReuse();
    }
    // Logs every selected state the table pushes, so a test can see the false sent to a cell when
    // another row takes the selection.
    void setSelected(bool selected, bool animated) override
    {
        selections.push_back(selected);
        TableViewCell::setSelected(selected, animated);
    }
    int reuses = 0;
    // The row the data source last filled this cell for, compared with where the table actually
    // places it.
    IndexPath shows;
    std::vector<bool> selections;
};

// Rows of sections, with heights and answers chosen per test; writes down
// what it was asked and told.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    using DOp = ui::TableViewDelegate::Op;
    using SOp = ui::TableViewDataSource::Op;
    using ScrollOp = ui::ScrollViewDelegate::Op;

    // One implements overload per protocol, each answered from the op sets below; no scroll
    // delegate call is claimed.
    bool implements(SOp op) const override { return sourceOps.count(op) > 0; }
    bool implements(DOp op) const override { return delegateOps.count(op) > 0; }
    bool implements(ScrollOp) const override { return false; }

    int numberOfSectionsInTableView(TableView&) override { return int(rows.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return rows[size_t(section)]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override
    {
        ++cellsAsked;
        // Dequeued cells come back as TableViewCell; the cast depends on every cell under "row"
        // having been made below as a CountingCell.
        auto cell = std::static_pointer_cast<CountingCell>(table.dequeueReusableCellWithIdentifier("row"));
        if (!cell) {
            cell = std::make_shared<CountingCell>(ui::TableViewCellStyle::Default, "row");
            ++cellsMade;
        }
        cell->shows = path;
        cell->textLabel()->setText(QStringLiteral("第%1行").arg(path.row));
        return cell;
    }
    QStringList sectionIndexTitlesForTableView(TableView&) override { return titles; }
    // Title index i maps to section 2i, so with four titles the last one asks for section 6.
    int sectionForSectionIndexTitle(TableView&, const QString&, int index) override { return index * 2; }

    double heightForRowAtIndexPath(TableView&, IndexPath path) override
    {
        ++heightsAsked;
        // Rows 0, 1 and 2 of each cycle are 40, 50 and 60 points, so every three rows take 150
        // points.
        return 40 + 10 * (path.row % 3);
    }
    // Sections missing from headerHeights get a zero-height header.
    double heightForHeaderInSection(TableView&, int section) override { return headerHeights.value(section, 0); }
    double heightForFooterInSection(TableView&, int section) override { return section == 1 ? 40 : 0; }
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) override
    {
        headersAsked.push_back(section);
        auto header = std::make_shared<View>();
        header->setTag(100 + section);
        return header;
    }
    void willDisplayCell(TableView&, TableViewCell&, IndexPath path) override { displayed.push_back(path); }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath path) override
    {
        log += "willSelect ";
        // refuseRow cancels the selection and redirectRow turns it into row 0 of the same section;
        // -1 leaves each off.
        if (path.row == refuseRow)
            return std::nullopt;
        return path.row == redirectRow ? IndexPath{path.section, 0} : path;
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath path) override
    {
        log += "didSelect(" + std::to_string(path.section) + "," + std::to_string(path.row) + ") ";
    }
    void didDeselectRowAtIndexPath(TableView&, IndexPath path) override
    {
        log += "didDeselect(" + std::to_string(path.section) + "," + std::to_string(path.row) + ") ";
    }

    std::vector<int> rows{3, 0, 2};
    QMap<int, double> headerHeights{{0, 20}, {1, 30}};
    QStringList titles;
    // Only the section count is claimed by default; the index test adds the two index operations.
    std::set<SOp> sourceOps{SOp::NumberOfSections};
    std::set<DOp> delegateOps{DOp::HeightForRow, DOp::HeightForHeader, DOp::HeightForFooter, DOp::ViewForHeader,
                              DOp::WillDisplayCell, DOp::WillSelectRow, DOp::DidSelectRow, DOp::DidDeselectRow};
    int cellsAsked = 0, cellsMade = 0, heightsAsked = 0;
    std::vector<int> headersAsked;
    std::vector<IndexPath> displayed;
    std::string log;
    int refuseRow = -1, redirectRow = -1;
};

class TableViewTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        // No reload happens here, so each test sets Rows up first and then calls reloadData.
        MainLoopTest::SetUp();
        root = std::make_shared<View>(Rect{{0, 0}, {320, 480}});
        table = std::make_shared<TableView>(Rect{{0, 0}, {320, 480}});
        table->setDataSource(rows);
        table->setDelegate(rows);
        root->addSubview(table);
        fingers = std::make_unique<ui::TouchSimulator>(root);
    }
    std::shared_ptr<CountingCell> cell(IndexPath path) const
    {
        return std::static_pointer_cast<CountingCell>(table->cellForRowAtIndexPath(path));
    }
    // The tag of the header view showing for each section in view.
    std::vector<int> headerTags() const
    {
        std::vector<int> tags;
        // Sections whose header is not currently shown are skipped, so only headers on screen are
        // listed.
        for (int s = 0; s < table->numberOfSections(); ++s) {
            if (auto h = table->headerViewForSection(s))
                tags.push_back(h->tag());
        }
        return tags;
    }

    std::shared_ptr<View> root;
    std::shared_ptr<TableView> table;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::unique_ptr<ui::TouchSimulator> fingers;
};

TEST_F(TableViewTest, AReloadMeasuresEveryRowAndPlacesTheVisibleCellsAtOnce)
{
    auto header = std::make_shared<View>(Rect{{0, 0}, {320, 50}});
    auto footer = std::make_shared<View>(Rect{{0, 0}, {320, 10}});
    table->setTableHeaderView(header);
    table->setTableFooterView(footer);
    table->reloadData();
    // Heights are asked once per row: 3 + 0 + 2.
    EXPECT_EQ(rows->heightsAsked, 5);
    // 50 header | s0: 20 + 40 50 60 | s1: 30 + 0 rows + 40 footer | s2: 0 + 40 50 | 10 footer
    EXPECT_EQ(table->contentSize(), (Size{320, 50 + 170 + 70 + 90 + 10}));
    EXPECT_EQ(table->rectForHeaderInSection(0), (Rect{{0, 50}, {320, 20}}));
    // Row 2 of section 0 comes after the 50-point table header, the 20-point section header and
    // rows of 40 and 50: 50 + 20 + 40 + 50 = 160. It is 60 tall.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), (Rect{{0, 160}, {320, 60}}));
    EXPECT_EQ(table->rectForSection(1), (Rect{{0, 220}, {320, 70}}));
    // Section 1 starts at 220 with a 30-point header and no rows, so its footer starts at 250.
    EXPECT_EQ(table->rectForFooterInSection(1), (Rect{{0, 250}, {320, 40}}));
    EXPECT_EQ(table->rectForHeaderInSection(2), (Rect{{0, 290}, {320, 0}}));
    // Section 2 starts at 290 with no header height, so row 1 follows row 0's 40 points at 330 and
    // ends at 380, where the table footer begins.
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 1}), (Rect{{0, 330}, {320, 50}}));
    EXPECT_EQ(footer->frame(), (Rect{{0, 380}, {320, 10}}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 165}), (IndexPath{0, 2}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 60}), std::nullopt) << "on a header";
    // Row ranges are half-open: 379 is the last point of row (2, 1), and 380 belongs to the
    // footer.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 379}), (IndexPath{2, 1}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 380}), std::nullopt);

    EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}}));
    EXPECT_EQ(rows->displayed, table->indexPathsForVisibleRows()) << "each told before it shows";
    EXPECT_EQ(cell({0, 2})->frame(), table->rectForRowAtIndexPath({0, 2}));
    EXPECT_EQ(cell({0, 2})->superview(), table);
    // Section 2's header is 0 tall, so only sections 0 and 1 produce header views, tagged 100 +
    // section.
    EXPECT_EQ(headerTags(), (std::vector<int>{100, 101})) << "headers of height 0 are never asked for";

    // A taller table header, set again, moves the sections down.
    header->setHeight(80);
    // With an 80-point header, row (0, 0) moves to 80 + 20 = 100 and the content grows by 30 to
    // 420.
    table->setTableHeaderView(header);
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), (Rect{{0, 100}, {320, 40}}));
    EXPECT_EQ(table->contentSize().height, 420);
}

TEST_F(TableViewTest, MissingDelegateOperationsFallBackToTheTablesOwnHeights)
{
    struct Case {
        const char* name;
        ui::TableViewStyle style;
        std::set<Rows::DOp> ops;
        double header, row, footer;
    };
    // Each case builds a fresh table with only the listed delegate operations claimed, so the
    // table's own heights fill the rest. The cases expect 44-point rows, 22-point headers where
    // header views exist without heights, and 10-point gaps around grouped sections.
    const Case cases[] = {
        {"no height operations", ui::TableViewStyle::Plain, {}, 0, 44, 0},
        {"header views without header heights", ui::TableViewStyle::Plain, {Rows::DOp::ViewForHeader}, 22, 44, 0},
        {"grouped sections keep their gaps", ui::TableViewStyle::Grouped, {}, 10, 44, 10},
        {"row heights only", ui::TableViewStyle::Plain, {Rows::DOp::HeightForRow}, 0, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = std::make_shared<TableView>(Rect{{0, 0}, {320, 480}}, c.style);
        // delegateOps stays changed after the loop, so the fixture table below reloads under the
        // last case's operations.
        rows->delegateOps = c.ops;
        rows->rows = {1, 1};
        t->setDataSource(rows);
        t->setDelegate(rows);
        t->reloadData();
        EXPECT_EQ(t->rectForHeaderInSection(1).size.height, c.header);
        EXPECT_EQ(t->rectForRowAtIndexPath({1, 0}).size.height, c.row);
        EXPECT_EQ(t->rectForFooterInSection(1).size.height, c.footer);
    }
    // Without a section count there is one section; without a data source none.
    rows->sourceOps.clear();
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 1);
    auto empty = std::make_shared<TableView>(Rect{{0, 0}, {320, 480}});
    empty->reloadData();
    EXPECT_EQ(empty->numberOfSections(), 0);
    EXPECT_EQ(empty->contentSize().height, 0);
}

TEST_F(TableViewTest, CellsAreReusedAsRowsScrollThroughTheView)
{
    rows->rows = {1000};
    rows->headerHeights.clear();
    table->reloadData();
    const int firstMade = rows->cellsMade;
    EXPECT_EQ(firstMade, int(table->visibleCells().size()));
    EXPECT_LE(firstMade, 12);

    // Forty jumps of 250 points reach offset 10000, so rows keep leaving and entering the
    // 480-point view.
    for (int step = 1; step <= 40; ++step)
        table->setContentOffset({0, step * 250.0});
    EXPECT_LE(rows->cellsMade, firstMade + 2) << "rows scrolling in take the cells of rows scrolling out";
    // Over 200 rows were filled by no more than two cells beyond the first batch, so most fills
    // went to reused cells.
    EXPECT_GT(rows->cellsAsked, 200);
    for (const auto& c : table->visibleCells()) {
        auto counted = std::static_pointer_cast<CountingCell>(c);
        EXPECT_EQ(table->indexPathForCell(*c), counted->shows) << "refilled for the row it shows";
        EXPECT_EQ(c->frame(), table->rectForRowAtIndexPath(counted->shows));
        EXPECT_TRUE(c->frame().intersects(table->bounds()));
    }
    int cellsInTree = 0;
    for (const auto& v : table->subviews())
        cellsInTree += std::dynamic_pointer_cast<TableViewCell>(v) != nullptr;
    EXPECT_EQ(cellsInTree, int(table->visibleCells().size())) << "cells out of view leave the table";
    const auto reused = std::static_pointer_cast<CountingCell>(table->visibleCells().front());
    EXPECT_GT(reused->reuses, 0);
    // Nothing is queued under an identifier no cell uses.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("other"), nullptr);
}

TEST_F(TableViewTest, PlainHeadersStayAtTheTopWhileTheirSectionPasses)
{
    // Each section is 30 + 490 points tall: ten rows of 40, 50 and 60 repeating sum to 450 + 40.
    rows->rows = {10, 10};
    rows->headerHeights = {{0, 30}, {1, 30}};
    table->reloadData();
    // Section 1's header starts at 520, below the 480-point view, so at first only section 0's
    // header is asked for.
    EXPECT_EQ(rows->headersAsked, (std::vector<int>{0}));
    table->setContentOffset({0, 200});
    ASSERT_NE(table->headerViewForSection(0), nullptr);
    EXPECT_EQ(table->headerViewForSection(0)->frame().origin.y, 200) << "pinned at the visible top";
    // Section 0 ends at 30 + 490; its header is pushed up by section 1's.
    table->setContentOffset({0, 500});
    // At offset 500 a pinned header 0 would sit at 500 and overlap section 1's header at 520, so
    // it is moved up until its 30 points end at 520.
    EXPECT_EQ(table->headerViewForSection(0)->frame().origin.y, 490);
    EXPECT_EQ(table->headerViewForSection(1)->frame().origin.y, 520);
    table->setContentOffset({0, 600});
    // At 600 section 0 has scrolled out, its header is gone, and section 1's header is pinned at
    // the top.
    EXPECT_EQ(headerTags(), (std::vector<int>{101}));
    EXPECT_EQ(table->headerViewForSection(1)->frame().origin.y, 600);
    table->setContentOffset({0, 0});
    EXPECT_EQ(rows->headersAsked, (std::vector<int>{0, 1, 0})) << "asked again when it comes back";

    // Grouped headers scroll with their sections.
    auto grouped = std::make_shared<TableView>(Rect{{0, 0}, {320, 480}}, ui::TableViewStyle::Grouped);
    grouped->setDataSource(rows);
    grouped->setDelegate(rows);
    grouped->reloadData();
    // In the grouped style a 20-point scroll leaves header 0 at its content position 0 rather than
    // pinning it at 20.
    grouped->setContentOffset({0, 20});
    ASSERT_NE(grouped->headerViewForSection(0), nullptr);
    EXPECT_EQ(grouped->headerViewForSection(0)->frame().origin.y, 0);
}

TEST_F(TableViewTest, ReloadingSectionsOrRowsRenewsOnlyThoseCells)
{
    rows->rows = {3, 2};
    // Section 0 has no header height, so header requests come only from section 1.
    rows->headerHeights = {{1, 30}};
    table->reloadData();
    auto kept = cell({0, 0});
    auto renewed = cell({1, 1});
    const auto oldHeaders = rows->headersAsked;

    rows->rows = {3, 3};
    // Only section 1 is reloaded, so (0, 0) keeps the same cell object while section 1 grows to 3
    // rows.
    table->reloadSections({1}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(cell({0, 0}), kept);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    EXPECT_NE(cell({1, 2}), nullptr);
    EXPECT_EQ(rows->headersAsked.size(), oldHeaders.size() + 1) << "the section's header is asked anew";
    // With Fade the replaced cell stays in the table until its fade ends. The new cell's model
    // alpha is already 1, and only its presentation starts near 0.
    EXPECT_EQ(renewed->superview(), table) << "the old cell fades out first";
    EXPECT_NE(cell({1, 1}), renewed);
    EXPECT_EQ(cell({1, 1})->alpha(), 1);
    EXPECT_LT(cell({1, 1})->presentationAlpha(), 0.1) << "the new one fades in";
    advance(0.3);
    EXPECT_EQ(renewed->superview(), nullptr);
    EXPECT_EQ(cell({1, 1})->presentationAlpha(), 1);
    // The removed cell's alpha is left at 1, ready for when it is dequeued again.
    EXPECT_EQ(renewed->alpha(), 1) << "ready to be used again";

    const int asked = rows->cellsAsked;
    // Reloading a single row with no animation asks the data source for exactly that one cell.
    table->reloadRowsAtIndexPaths({{0, 2}}, ui::TableViewRowAnimation::None);
    EXPECT_EQ(rows->cellsAsked, asked + 1);
    EXPECT_EQ(cell({0, 0}), kept);

    // Counts that do not add up reload everything instead of failing.
    rows->rows = {1, 3};
    // Section 0 holds 3 rows, so deleting one should leave 2. The source says 1, so the table
    // reloads everything, replacing even the cell for (0, 0).
    table->deleteRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_NE(cell({0, 0}), kept);
    rows->rows = {2, 3};
    // One row plus one inserted matches the source's 2, so the update is applied as given.
    table->insertRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::None);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST_F(TableViewTest, InsertedOrDeletedRowsRenewOnlyTheirSectionWhenTheCountsAgree)
{
    struct Case {
        const char* what;
        bool insert;   // else one row is deleted from section 0's three
        int rowsAfter; // the data source's count of section 0 after the change
        bool agrees;
    };
    // Counts agree only when the new count is 3 + 1 after an insert or 3 - 1 after a delete. An
    // unchanged 3, or a change in the wrong direction, disagrees.
    const Case cases[] = {
        {"a row inserted", true, 4, true},
        {"a row deleted", false, 2, true},
        {"an insertion the count does not show", true, 3, false},
        {"a deletion the count does not show", false, 3, false},
        {"an insertion the count shows as a deletion", true, 2, false},
        {"a deletion the count shows as an insertion", false, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rows->rows = {3, 2};
        table->reloadData();
        rows->rows = {c.rowsAfter, 2};
        const int asked = rows->cellsAsked;
        if (c.insert)
            table->insertRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::None);
        else
            table->deleteRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::None);
        EXPECT_EQ(table->numberOfRowsInSection(0), c.rowsAfter);
        // Agreeing counts ask again for section 0's rows only; others reload all.
        EXPECT_EQ(rows->cellsAsked - asked, c.agrees ? c.rowsAfter : c.rowsAfter + 2);
    }
}

TEST_F(TableViewTest, TouchSelectsARowThroughTheDelegate)
{
    table->reloadData();
    // Pressing at the cell's centre highlights the row, and the lift then turns the highlight into
    // a selection.
    const Point row1 = ui::TouchSimulator::centerOf(*cell({0, 1}));
    fingers->press(0, row1);
    EXPECT_TRUE(cell({0, 1})->isHighlighted());
    fingers->release(0, row1);
    EXPECT_FALSE(cell({0, 1})->isHighlighted());
    EXPECT_TRUE(cell({0, 1})->isSelected());
    EXPECT_EQ(rows->log, "willSelect didSelect(0,1) ");
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));

    rows->log.clear();
    fingers->tap(ui::TouchSimulator::centerOf(*cell({2, 0})));
    // Selecting a second row deselects the old one first, and the delegate is told in that order.
    EXPECT_EQ(rows->log, "willSelect didDeselect(0,1) didSelect(2,0) ");
    EXPECT_FALSE(cell({0, 1})->isSelected());

    // The delegate may refuse or redirect.
    rows->log.clear();
    rows->refuseRow = 2;
    // A refused row logs only willSelect, and the earlier selection (2, 0) stays.
    fingers->tap(ui::TouchSimulator::centerOf(*cell({0, 2})));
    EXPECT_EQ(rows->log, "willSelect ");
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{2, 0}));
    rows->redirectRow = 1;
    rows->log.clear();
    // Row 1 is redirected to row 0 of section 2, which is already selected, so it is selected
    // again with no deselect.
    fingers->tap(ui::TouchSimulator::centerOf(*cell({2, 1})));
    EXPECT_EQ(rows->log, "willSelect didSelect(2,0) ") << "tapping the selected row again deselects nothing";

    // A drag is no selection: the highlight goes when scrolling starts.
    rows->rows = {30, 0, 2};
    table->reloadData();
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt) << "a reload forgets the selection";
    rows->log.clear();
    // A 100-point drag never calls willSelect, and no visible cell is left highlighted once
    // scrolling starts.
    fingers->dragBy({100, 300}, {0, -100});
    EXPECT_EQ(rows->log, "");
    for (const auto& c : table->visibleCells())
        EXPECT_FALSE(c->isHighlighted());

    // From code: the cells are told, the delegate is not.
    auto before = cell({0, 3});
    table->selectRowAtIndexPath({0, 3}, false, ui::TableViewScrollPosition::None);
    // Selecting a second row from code takes the selection from the first, which its cell records
    // as a false, while the delegate log stays empty.
    table->selectRowAtIndexPath({0, 4}, false, ui::TableViewScrollPosition::None);
    EXPECT_EQ(before->selections.back(), false);
    EXPECT_TRUE(cell({0, 4})->isSelected());
    table->deselectRowAtIndexPath({0, 4}, true);
    EXPECT_FALSE(cell({0, 4})->isSelected());
    EXPECT_EQ(rows->log, "");
    // Row 25 is off screen; the Bottom scroll brings it into view, so its cell exists and shows
    // selected.
    table->selectRowAtIndexPath({0, 25}, false, ui::TableViewScrollPosition::Bottom);
    EXPECT_TRUE(cell({0, 25})->isSelected()) << "scrolled into view, shown selected";
}

TEST_F(TableViewTest, ScrollingToARowOrASectionTop)
{
    rows->rows = {20, 20};
    rows->headerHeights = {{0, 20}, {1, 30}};
    table->setContentInset({64, 0, 0, 0});
    table->reloadData();
    // Section 0: header 20, rows 40/50/60 repeating (20 rows: 990 points);
    // section 1 from 1010: header 30, rows, footer 40; the end at 2070.
    struct Case {
        IndexPath path;
        ui::TableViewScrollPosition position;
        double offset;
    };
    // Top puts the row just below the 64-point inset: row 3 starts at 20 + 150, so 106. Middle
    // centres row 9 (470 to 510) in the 416 points under the inset: 490 - 64 - 208 = 218. Bottom
    // lines row 10's end, 560, up with the view's bottom: 80. Row 19 of section 1 would need more
    // than the 1590 maximum. None moves from 1590 only until row 0, at 20, clears the inset: -44.
    const Case cases[] = {
        {{0, 3}, ui::TableViewScrollPosition::Top, 20 + 150 - 64},
        {{0, 9}, ui::TableViewScrollPosition::Middle, 20 + 450 + 20 - 64 - 208},
        {{0, 10}, ui::TableViewScrollPosition::Bottom, 20 + 490 + 50 - 480},
        {{1, IndexPath::kNotFound}, ui::TableViewScrollPosition::Top, 1010 - 64},
        {{1, 19}, ui::TableViewScrollPosition::Top, 2070 - 480}, // kept in range
        {{0, 0}, ui::TableViewScrollPosition::None, 20 - 64},    // the least move that shows it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.section << "," << c.path.row);
        table->scrollToRowAtIndexPath(c.path, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.offset);
    }
    // Row 2 spans 110 to 170, inside the band from 20 to 436 seen at offset -44, so None leaves
    // the offset alone.
    table->scrollToRowAtIndexPath({0, 2}, ui::TableViewScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset().y, -44) << "already in view: no move";
    table->scrollToRowAtIndexPath({5, 0}, ui::TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, -44) << "a section that does not exist is ignored";
    // The animated scroll ends at the same 218 as the unanimated Middle case.
    table->scrollToRowAtIndexPath({0, 9}, ui::TableViewScrollPosition::Middle, true);
    advance(0.5);
    EXPECT_EQ(table->contentOffset().y, 218) << "animated, on the clock";
}

TEST_F(TableViewTest, TheIndexBarJumpsToTheTitlesSection)
{
    rows->rows = {10, 10, 10, 10, 10};
    rows->headerHeights.clear();
    // Four titles give the index bar four 15-point entries; title i jumps to section 2i through
    // Rows.
    rows->titles = {"衣", "裤", "裙", "鞋"};
    rows->sourceOps.insert(Rows::SOp::SectionIndexTitles);
    rows->sourceOps.insert(Rows::SOp::SectionForSectionIndexTitle);
    table->reloadData();
    auto bar = table->sectionIndexView();
    ASSERT_NE(bar, nullptr);
    // The index bar is the table's last subview, above the cells, and sits 16 points in from the
    // right edge.
    EXPECT_EQ(table->subviews().back(), bar);
    EXPECT_EQ(bar->frame().origin.x, 320 - 16);

    // Titles are 15 points apart, centred in the bar's height.
    const double top = (480 - 60) / 2.0;
    fingers->tap(bar->convertPointTo({8, top + 15 + 7}, nullptr)); // "裤": section 2
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(2).origin.y);
    // The bar's frame follows the offset, so after the jump its top equals the new offset.
    EXPECT_EQ(bar->frame().origin.y, table->contentOffset().y) << "the bar stays on screen";
    fingers->tap(bar->convertPointTo({8, top + 45 + 7}, nullptr)); // "鞋": section 6, not there
    // Only five sections exist, so the jump to section 6 is dropped and the offset stays on
    // section 2.
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(2).origin.y);
}

} // namespace
