/*
 * Tests WFCollectionView, a multi-column waterfall list, and its TouchAbleCollectionView subclass.
 * The Source helper acts as both data source and delegate: it serves heights from a vector, counts
 * the cells it is asked for and makes, and records selections. WaterfallTest::make hands it a
 * fresh view and lays that view out once, so positions can be read straight away. The tests check
 * column placement and gaps, header and footer, cell recycling while scrolling and tap selection.
 * On the subclass they check the column count per device, sliding to an item, the back-to-top
 * button and QOVAPassEventView's hit testing.
 */
#include "ui/WFCollectionView.h"

#include "platform/base/notification_center.h"
#include "platform/views/button.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

// Counts prepareForReuse calls so reuse from the pool can be observed.
class TileCell : public WFCollectionViewCell {
public:
    using WFCollectionViewCell::WFCollectionViewCell;
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

// Carries a 40-point button at the cell's top-left, used to show that a tap on the button does not
// select the cell.
class ButtonCell : public WFCollectionViewCell {
public:
    explicit ButtonCell(int width)
        : WFCollectionViewCell(width)
    {
        button = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {40, 40}});
        addSubview(button);
    }
    std::shared_ptr<ui::Button> button;
};

class Source : public WFCollectionViewDataSource, public WFCollectionViewDelegate {
public:
    int numberOfRowsInCollectionView(WFCollectionView&) override { return int(heights.size()); }
    // Dequeues a pooled cell of the chosen class before making one, so made counts only new tile
    // cells.
    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override
    {
        ++asked;
        std::shared_ptr<WFCollectionViewCell> cell;
        if (withButtons) {
            cell = view.dequeueReusableViewForClass<ButtonCell>();
            if (!cell)
                cell = std::make_shared<ButtonCell>(int(view.colWidth()));
        } else {
            cell = view.dequeueReusableViewForClass<TileCell>();
            if (!cell) {
                cell = std::make_shared<TileCell>(int(view.colWidth()));
                ++made;
            }
        }
        cell->fillCellWithObject(view, nullptr, index);
        return cell;
    }
    double heightForRowAtIndex(WFCollectionView&, int index) override { return heights[size_t(index)]; }
    // Claims every optional operation so the view calls each delegate method.
    bool implements(Op) const override { return true; }
    void didSelectCell(WFCollectionView&, ui::View&, int index) override { selected.push_back(index); }

    std::vector<double> heights;
    int asked = 0;
    int made = 0;
    bool withButtons = false;
    std::vector<int> selected;
};

class WaterfallTest : public testsupport::MainLoopTest {
protected:
    // Sets heights before building the view, then lays out once so rectForIndex and visibleViews
    // are ready on return.
    std::shared_ptr<WFCollectionView> make(double width, double height, int cols, std::vector<double> heights)
    {
        source->heights = std::move(heights);
        auto view = std::make_shared<WFCollectionView>(ui::Rect{{0, 0}, {width, height}});
        view->numColsPortrait = cols;
        view->collectionViewDataSource = source;
        view->collectionViewDelegate = source;
        view->layoutIfNeeded();
        return view;
    }
    std::shared_ptr<Source> source = std::make_shared<Source>();
};

TEST_F(WaterfallTest, EachItemGoesToTheShortestColumnTiesToTheLeft)
{
    auto view = make(320, 480, 2, {100, 50, 30, 0, 20});
    // With the default 8-point edge and gap, two columns in 320 are (320 - 8 - 8 - 8) / 2 = 148
    // wide, at x 8 and 8 + 148 + 8 = 164.
    EXPECT_EQ(view->colWidth(), 148);
    EXPECT_EQ(view->rectForIndex(0), (ui::Rect{{8, 8}, {148, 100}}));
    EXPECT_EQ(view->rectForIndex(1), (ui::Rect{{164, 8}, {148, 50}}));
    // Item 2 goes right, under item 1 at 8 + 50 + 8 = 66, because that column ends at 66 while the
    // left ends at 116.
    EXPECT_EQ(view->rectForIndex(2), (ui::Rect{{164, 66}, {148, 30}}));
    // Columns end at 116 and 104: a zero-height item does not lengthen its column.
    EXPECT_EQ(view->rectForIndex(3), (ui::Rect{{164, 104}, {148, 0}}));
    // Item 4 also lands at 104, so the zero-height item added no gap either.
    EXPECT_EQ(view->rectForIndex(4), (ui::Rect{{164, 104}, {148, 20}}));
    // Indexes outside 0 to 4 give an empty rect.
    EXPECT_EQ(view->rectForIndex(-1), ui::Rect{});
    EXPECT_EQ(view->rectForIndex(5), ui::Rect{});
    // Content is never shorter than the view, 480 here, though the columns end far above it.
    EXPECT_EQ(view->contentSize().height, 480);

    // Other gaps: 320 wide, edge 15, list 10 give columns of 140, the second at 165.
    view->edgeBlank = 15;
    view->listBlank = 10;
    // (320 - 15 - 10 - 15) / 2 = 140 with the second column at 15 + 140 + 10 = 165; y still starts
    // at 8, so the top gap is set apart from these two.
    view->reloadData();
    EXPECT_EQ(view->rectForIndex(1), (ui::Rect{{165, 8}, {140, 50}}));
}

TEST_F(WaterfallTest, HeaderFooterAndContentHeight)
{
    auto view = make(320, 480, 2, {});
    EXPECT_EQ(view->contentSize().height, 480);
    // With no items the source is never asked for a cell.
    EXPECT_EQ(source->asked, 0);

    auto header = std::make_shared<ui::View>(ui::Rect{{0, 50}, {10, 600}});
    auto footer = std::make_shared<ui::View>(ui::Rect{{0, 0}, {10, 40}});
    // The header is placed at the top at full width whatever frame it was given, the footer right
    // under it, and content height is 600 + 40.
    view->setHeaderView(header);
    view->setFooterView(footer);
    view->reloadData();
    EXPECT_EQ(header->frame(), (ui::Rect{{0, 0}, {320, 600}}));
    EXPECT_EQ(footer->top(), 600);
    EXPECT_EQ(view->contentSize().height, 640);

    source->heights = {300, 700};
    view->reloadData();
    // Items start 8 below the header, at 608.
    EXPECT_EQ(view->rectForIndex(0).origin.y, 608);
    EXPECT_EQ(footer->top(), 608 + 700 + 8); // topBlank under the tallest column
    int relayouts = 0;
    // Each reloadData posts one kWFCollectionViewDidRelayoutNotification, counted while the
    // observer is in scope.
    base::ScopedObserver seen(kWFCollectionViewDidRelayoutNotification, [&](const base::Notification&) { ++relayouts; });
    view->reloadData();
    EXPECT_EQ(relayouts, 1);
}

TEST_F(WaterfallTest, ScrollingRecyclesCellsPastTheThresholdAndReusesThem)
{
    std::vector<double> heights;
    for (int i = 0; i < 2000; ++i)
        heights.push_back(120 + (i * 37) % 90);
    auto view = make(375, 600, 2, heights);
    // offsetThreshold is how far the offset must move before cells are placed again.
    ASSERT_EQ(view->offsetThreshold, 150);
    const auto firstPlaced = view->visibleViews().size();
    EXPECT_GT(firstPlaced, 0u);
    const int madeAtStart = source->made;

    // Moving by exactly the threshold leaves the cells as they are.
    view->setContentOffset({0, 150});
    view->layoutIfNeeded();
    EXPECT_EQ(view->visibleViews().size(), firstPlaced);
    // At exactly 150 nothing is redone and lastOffset stays 0; 151 crosses the threshold and
    // lastOffset follows.
    EXPECT_EQ(view->lastOffset, 0);
    view->setContentOffset({0, 151});
    view->layoutIfNeeded();
    EXPECT_EQ(view->lastOffset, 151);

    size_t mostPlaced = 0;
    int passes = 0;
    // Steps of 97 are below the threshold, so a relayout comes only after two or more steps.
    for (double y = 0; y < 20 * 600; y += 97) {
        view->setContentOffset({0, y});
        view->layoutIfNeeded();
        mostPlaced = std::max(mostPlaced, view->visibleViews().size());
        // The cells of the last pass: exactly the items within the visible
        // area widened by the threshold above and below, as it was then.
        passes += view->lastOffset == y ? 1 : 0;
        // The kept band runs from 150 above lastOffset to 150 below the 600-point screen.
        const ui::Rect keep{{0, view->lastOffset - 150}, {375, 600 + 2 * 150}};
        for (int index = 0; index < int(heights.size()); ++index) {
            const bool inside = view->rectForIndex(index).intersects(keep);
            const auto placed = view->visibleViews().find(index);
            ASSERT_EQ(placed != view->visibleViews().end(), inside) << "item " << index << " at offset " << y;
            if (inside) {
                EXPECT_EQ(placed->second->frame(), view->rectForIndex(index));
                EXPECT_EQ(placed->second->superview(), view);
            }
        }
    }
    EXPECT_GT(passes, 30) << "the offset moved past the threshold again and again";
    // A bounded number of cells: what one screen and its margins hold, made once.
    EXPECT_LE(mostPlaced, 30u);
    // Cells leaving the band return to the pool and are dequeued again, so few new tile cells are
    // made past the first screen.
    EXPECT_LE(source->made, madeAtStart + 12);
    EXPECT_GT(view->pooledCount(), 0u);
    // Only TileCell views are pooled here, so asking for ButtonCell returns nothing.
    EXPECT_FALSE(view->dequeueReusableViewForClass(std::type_index(typeid(ButtonCell))));
}

TEST_F(WaterfallTest, TapsSelectTheCellButNotItsButton)
{
    source->withButtons = true;
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, 480}});
    // Item 0 spans x 8 to 156 and y 8 to 108; item 2 sits in the right column from y 66 to 96.
    auto view = make(320, 480, 2, {100, 50, 30});
    root->addSubview(view);
    ui::TouchSimulator fingers(root);
    fingers.tap({100, 80}); // item 0, outside its button
    advance(1);
    fingers.tap({250, 80}); // item 2
    advance(1);
    fingers.tap({20, 20}); // item 0's button
    advance(1);
    // The tap on item 0's button, at 12, 12 inside the cell, is kept by the button and selects
    // nothing.
    EXPECT_EQ(source->selected, (std::vector<int>{0, 2}));
}

} // namespace

#include "ui/TouchAbleCollectionView.h"
#include "platform/device/device_info.h"

namespace {

// Restores the default device info after tests that fake a tablet.
class TouchAbleWaterfallTest : public WaterfallTest {
protected:
    void TearDown() override
    {
        device::setInfo(device::Info());
        WaterfallTest::TearDown();
    }
};

TEST_F(TouchAbleWaterfallTest, PhonesGetTwoColumnsTabletsThree)
{
    // The default device info gives two columns.
    EXPECT_EQ(TouchAbleCollectionView(ui::Rect{{0, 0}, {375, 600}}).numColsPortrait, 2);
    device::Info pad;
    // Setting only the idiom to Pad raises the columns to three in both orientations.
    pad.idiom = device::Idiom::Pad;
    device::setInfo(pad);
    TouchAbleCollectionView onPad(ui::Rect{{0, 0}, {768, 1000}});
    EXPECT_EQ(onPad.numColsPortrait, 3);
    EXPECT_EQ(onPad.numColsLandscape, 3);
}

TEST_F(TouchAbleWaterfallTest, SlidingToAnItemCentresItWithinTheContent)
{
    // One column of 200-point items, 8 apart: item i starts at 8 + 208 i.
    source->heights.assign(20, 200);
    auto list = std::make_shared<TouchAbleCollectionView>(ui::Rect{{0, 0}, {375, 500}});
    list->numColsPortrait = 1;
    list->collectionViewDataSource = source;
    list->layoutIfNeeded();
    const double contentHeight = list->contentSize().height;
    struct Case {
        int index;
        double y;
    } cases[] = {{6, 8 + 208 * 6 - 150}, {0, 0}, {19, contentHeight - 500}, {-1, contentHeight - 500}, {20, contentHeight - 500}};
    for (const auto& c : cases) {
        list->didSlideToPosition(c.index);
        EXPECT_EQ(list->contentOffset(), (ui::Point{0, c.y})) << c.index;
    }
}

TEST_F(TouchAbleWaterfallTest, BackToTopButtonFollowsTheList)
{
    auto parent = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    source->heights.assign(200, 150);
    auto list = std::make_shared<TouchAbleCollectionView>(ui::Rect{{0, 0}, {375, 500}});
    list->collectionViewDataSource = source;
    parent->addSubview(list);
    list->layoutIfNeeded();
    // An offset of 1001 brings the button in, and 0.3 seconds lets it reach full alpha.
    list->setContentOffset({0, 1001});
    advance(0.3);
    auto button = list->backToTopButton();
    // The button is added to the list's parent rather than the list, so it does not scroll with
    // the content.
    EXPECT_EQ(button->superview(), parent);
    EXPECT_EQ(button->alpha(), 1);
    // After the list moves down 100 points, the next offset change repositions the button against
    // the new frame.
    list->setFrame({{0, 100}, {375, 500}});
    list->setContentOffset({0, 1002});
    EXPECT_EQ(button->origin(), (ui::Point{328, 501}));
}

TEST_F(TouchAbleWaterfallTest, PassThroughLayerKeepsButtonsAndHandsOnTheRest)
{
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    auto target = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    auto layer = std::make_shared<QOVAPassEventView>(ui::Rect{{0, 0}, {375, 200}});
    auto button = std::make_shared<ui::Button>(ui::Rect{{0, 50}, {100, 40}});
    layer->addSubview(button);
    root->addSubview(target);
    root->addSubview(layer);
    // targetView receives points that hit no subview of the layer.
    layer->targetView = target;
    // The expectations put the boundary between layer and button at x 6: x 5 still returns the
    // layer.
    EXPECT_EQ(layer->hitTest({5, 60}, nullptr), layer); // the button's parent
    EXPECT_EQ(layer->hitTest({6, 60}, nullptr), button);
    EXPECT_EQ(layer->hitTest({200, 20}, nullptr), target);
    // Points below the layer's 200-point height return null, not the target.
    EXPECT_EQ(layer->hitTest({200, 300}, nullptr), nullptr);
}

} // namespace
