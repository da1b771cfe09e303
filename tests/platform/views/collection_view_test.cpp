/*
 * Exercises CollectionView with BalancedColumnLayout, which places each item under the currently
 * shortest column, and with a CollectionViewFlowLayout swapped in. Outfits is the one object
 * serving as data source, collection delegate and delegate for both layouts. Its implements()
 * overrides decide which of its callbacks the view and layouts consult, and its heights vector and
 * columns count steer the layout. CollectionViewTest wires all of it in SetUp, so each case calls
 * reloadData() and then reads layout attributes, visible cells and offsets, or taps through the
 * TouchSimulator.
 */
#include "platform/views/collection_view.h"
#include "platform/views/touch_simulator.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using ui::BalancedColumnLayout;
using ui::CollectionView;
using ui::CollectionViewCell;
using ui::IndexPath;
using ui::Rect;
using ui::Size;
using ui::View;

class Tile : public CollectionViewCell {
public:
    // Counts every Tile built, so a case can tell new cells from reused ones. made is shared by
    // all instances and is reset by hand.
    Tile() { ++made; }
    static inline int made = 0;
};

class Header : public ui::CollectionReusableView {
public:
    // Tag 99 lets a case confirm that the header was built from this registered class.
    Header() { setTag(99); }
};

// Outfit pictures of known proportions in a balanced-column list.
class Outfits : public ui::CollectionViewDataSource,
                public ui::CollectionViewDelegate,
                public ui::BalancedColumnLayoutDelegate,
                public ui::CollectionViewFlowLayoutDelegate {
public:
    using SourceOp = ui::CollectionViewDataSource::Op;
    using DelegateOp = ui::CollectionViewDelegate::Op;
    using LayoutOp = ui::BalancedColumnLayoutDelegate::Op;
    using FlowOp = ui::CollectionViewFlowLayoutDelegate::Op;

    // Of the data source's optional calls only the supplementary view is provided, so the header
    // comes from viewForSupplementaryElementOfKind.
    bool implements(SourceOp op) const override { return op == SourceOp::ViewForSupplementaryElement; }
    // The delegate answers selection questions only; every scroll delegate call is declined on the
    // next line.
    bool implements(DelegateOp op) const override { return op == DelegateOp::DidSelectItem || op == DelegateOp::ShouldSelectItem; }
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    // Every balanced-layout callback is offered except the column count while columns is 0. The
    // layout then picks its own count, which comes to two columns in these cases.
    bool implements(LayoutOp op) const override { return op != LayoutOp::ColumnCountForSection || columns > 0; }
    bool implements(FlowOp op) const override { return op == FlowOp::SizeForItem; }

    int numberOfItemsInSection(CollectionView&, int) override { return int(heights.size()); }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& cv, IndexPath path) override
    {
        // The tag carries the item index, so frameOf(cell->tag()) can match any visible cell with
        // its own layout frame.
        auto cell = cv.dequeueReusableCellWithReuseIdentifier("ImpressCollectionCellTest", path);
        cell->setTag(path.item());
        return cell;
    }
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& cv, const QString& kind,
                                                                                  IndexPath path) override
    {
        return cv.dequeueReusableSupplementaryViewOfKind(kind, "UICollectionReusableViewHeader", path);
    }
    // Item 1 can never be selected; the tap case relies on this.
    bool shouldSelectItemAtIndexPath(CollectionView&, IndexPath path) override { return path.item() != 1; }
    void didSelectItemAtIndexPath(CollectionView&, IndexPath path) override { chosen.push_back(path.item()); }

    // The pictures are twice the column width wide; the heights given are
    // what they come to at the column width.
    Size sizeForItemAtIndexPath(CollectionView&, BalancedColumnLayout& layout, IndexPath path) override
    {
        return {2 * layout.columnWidthForSection(0), 2 * heights[size_t(path.item())]};
    }
    int columnCountForSection(CollectionView&, BalancedColumnLayout&, int) override { return columns; }
    // 13-point insets and gaps on every side, an 83-point header and a 40-point footer feed all of
    // the balanced-layout arithmetic below.
    ui::EdgeInsets insetForSectionAtIndex(CollectionView&, BalancedColumnLayout&, int) override { return {13, 13, 13, 13}; }
    double minimumColumnSpacingForSectionAtIndex(CollectionView&, BalancedColumnLayout&, int) override { return 13; }
    double minimumInteritemSpacingForSectionAtIndex(CollectionView&, BalancedColumnLayout&, int) override { return 13; }
    double heightForHeaderInSection(CollectionView&, BalancedColumnLayout&, int) override { return 83; }
    double heightForFooterInSection(CollectionView&, BalancedColumnLayout&, int) override { return 40; }
    // Fixed 100×50 items for the flow layout used once the layouts are exchanged.
    Size sizeForItemAtIndexPath(CollectionView&, ui::CollectionViewFlowLayout&, IndexPath) override { return {100, 50}; }

    std::vector<double> heights{100, 50, 80, 30, 60};
    int columns = 0;
    std::vector<int> chosen;
};

class CollectionViewTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        root = std::make_shared<View>(Rect{{0, 0}, {320, 480}});
        layout = std::make_shared<BalancedColumnLayout>();
        // The layout's delegate is set before the collection view takes the layout. The collection
        // view's frame is root's 320×480 bounds.
        layout->setDelegate(outfits);
        collection = std::make_shared<CollectionView>(root->bounds(), layout);
        collection->registerClass<Tile>("ImpressCollectionCellTest");
        collection->registerClass<Header>(ui::kCollectionElementKindSectionHeader, "UICollectionReusableViewHeader");
        collection->setDataSource(outfits);
        collection->setDelegate(outfits);
        root->addSubview(collection);
        fingers = std::make_unique<ui::TouchSimulator>(root);
    }
    // Reads the frame the current layout gave an item of section 0.
    Rect frameOf(int item) const { return collection->layoutAttributesForItemAtIndexPath({0, item})->frame; }

    std::shared_ptr<View> root;
    std::shared_ptr<Outfits> outfits = std::make_shared<Outfits>();
    std::shared_ptr<BalancedColumnLayout> layout;
    std::shared_ptr<CollectionView> collection;
    std::unique_ptr<ui::TouchSimulator> fingers;
};

TEST_F(CollectionViewTest, BalancedColumnsPutEachItemUnderTheShortestColumn)
{
    collection->reloadData();
    const double w = (320 - 13 * 3) / 2.0; // 140.5
    EXPECT_EQ(layout->columnWidthForSection(0), w);
    // Header 83, then the columns from 83 + 13.
    const double top = 96;
    struct Case {
        int item, column;
        double y, h;
    };
    const Case cases[] = {
        {0, 0, top, 100},                 // both empty: the left one
        {1, 1, top, 50},
        {2, 1, top + 50 + 13, 80},        // right is shorter (63 < 100)
        {3, 0, top + 100 + 13, 30},       // left 113 < right 156
        {4, 0, top + 143 + 13, 60},       // 156 each: the left one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(layout->columnOfItem({0, c.item}), c.column);
        // x is the left inset plus one column width and one gap per column to the left: 13 for
        // column 0, and 13 + 140.5 + 13 = 166.5 for column 1.
        EXPECT_EQ(frameOf(c.item), (Rect{{13 + c.column * (w + 13), c.y}, {w, c.h}}));
    }
    // The footer goes under the tallest column.
    const auto footer = layout->layoutAttributesForSupplementaryViewOfKind(ui::kCollectionElementKindSectionFooter, {0, 0});
    ASSERT_TRUE(footer.has_value());
    // The left column ends at 100 + 13 + 30 + 13 + 60 = 216 and the right at 50 + 13 + 80 = 143.
    // The footer therefore sits 13 below the left column at 325, and the content ends after the
    // footer's 40 points, at 365.
    EXPECT_EQ(footer->frame.origin.y, top + 216 + 13);
    EXPECT_EQ(collection->contentSize(), (Size{320, top + 216 + 13 + 40}));

    // Synchronous after the reload: cells placed, header made from its class.
    EXPECT_EQ(collection->visibleCells().size(), 5u);
    EXPECT_EQ(collection->cellForItemAtIndexPath({0, 2})->frame(), frameOf(2));
    auto header = collection->supplementaryViewForElementKind(ui::kCollectionElementKindSectionHeader, {0, 0});
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->tag(), 99);
    EXPECT_EQ(header->frame(), (Rect{{0, 0}, {320, 83}}));

    // Three columns on a tablet-sized list.
    outfits->columns = 3;
    // With three columns of (320 − 52) / 3 each, items 0, 1 and 2 take the three empty columns.
    // Item 3 then goes to column 1, whose 50 is the shortest of 100, 50 and 80.
    collection->reloadData();
    EXPECT_EQ(layout->columnWidthForSection(0), (320 - 13 * 4) / 3.0);
    EXPECT_EQ(layout->columnOfItem({0, 2}), 2);
    EXPECT_EQ(layout->columnOfItem({0, 3}), 1);
}

TEST_F(CollectionViewTest, CellsAreReusedAndAnItemCanBeBroughtToTheMiddle)
{
    // Two hundred items of height 150 make the content far taller than the 480-point view.
    outfits->heights.assign(200, 150);
    Tile::made = 0;
    collection->reloadData();
    const int first = Tile::made;
    // Only the cells needed on screen are built: at most 10 at the top.
    EXPECT_LE(first, 10);
    // Scrolling down to 4900 in 100-point steps may add at most four new Tiles; the rest must come
    // from reuse. Every visible cell must then sit at its item's layout frame.
    for (int y = 100; y < 5000; y += 100)
        collection->setContentOffset({0, double(y)});
    EXPECT_LE(Tile::made, first + 4);
    for (const auto& cell : collection->visibleCells())
        EXPECT_EQ(cell->frame(), frameOf(cell->tag()));

    collection->scrollToItemAtIndexPath({0, 101}, ui::CollectionViewScrollPosition::CenteredVertically, false);
    // Centring puts the item's mid-y at half of the 480-point height, so the offset is midY − 240.
    EXPECT_EQ(collection->contentOffset().y, frameOf(101).midY() - 240);
    EXPECT_NE(collection->cellForItemAtIndexPath({0, 101}), nullptr);
    collection->scrollToItemAtIndexPath({0, 0}, ui::CollectionViewScrollPosition::CenteredVertically, false);
    EXPECT_EQ(collection->contentOffset().y, 0) << "kept within the content";
    // The offset of 0 left by centring item 0 must survive a request for index 500.
    collection->scrollToItemAtIndexPath({0, 500}, ui::CollectionViewScrollPosition::Top, false);
    EXPECT_EQ(collection->contentOffset().y, 0) << "no such item: nothing";
}

TEST_F(CollectionViewTest, LayoutsAreExchangeable)
{
    collection->reloadData();
    // The cell for item 4 is kept to check that the layout switch moves that same object rather
    // than building a new one.
    auto kept = collection->cellForItemAtIndexPath({0, 4});
    auto grid = std::make_shared<ui::CollectionViewFlowLayout>();
    grid->sectionInset = {10, 10, 10, 10};
    grid->setDelegate(outfits);
    // The swap is animated. The old layout is detached at once and the new one attached; cells
    // take their new frames at once, while their presentation frames arrive by 0.3 s.
    collection->setCollectionViewLayout(grid, true);
    EXPECT_EQ(layout->collectionView(), nullptr);
    EXPECT_EQ(grid->collectionView(), collection.get());
    // Room 300: two 100-point items a line, the room left between them; the
    // last line starts at the left.
    EXPECT_EQ(frameOf(0), (Rect{{10, 10}, {100, 50}}));
    EXPECT_EQ(frameOf(1), (Rect{{210, 10}, {100, 50}}));
    EXPECT_EQ(frameOf(2), (Rect{{10, 70}, {100, 50}}));
    EXPECT_EQ(frameOf(4), (Rect{{10, 130}, {100, 50}}));
    // Three lines of 50 with 10 above, between and below them: 10 + 50 + 10 + 50 + 10 + 50 + 10 =
    // 190.
    EXPECT_EQ(collection->contentSize(), (Size{320, 190}));
    EXPECT_EQ(collection->cellForItemAtIndexPath({0, 4}), kept) << "the same cell moves";
    EXPECT_EQ(kept->frame(), frameOf(4));
    EXPECT_NE(kept->presentationFrame(), frameOf(4)) << "on its way";
    advance(0.3);
    EXPECT_EQ(kept->presentationFrame(), frameOf(4));
}

TEST_F(CollectionViewTest, ATapSelectsAnItem)
{
    collection->reloadData();
    // The tap lands at the centre of item 2's cell; the delegate hears of it and the cell becomes
    // selected.
    fingers->tap(ui::TouchSimulator::centerOf(*collection->cellForItemAtIndexPath({0, 2})));
    EXPECT_EQ(outfits->chosen, std::vector<int>{2});
    EXPECT_TRUE(collection->cellForItemAtIndexPath({0, 2})->isSelected());
    fingers->tap(ui::TouchSimulator::centerOf(*collection->cellForItemAtIndexPath({0, 1})));
    EXPECT_EQ(outfits->chosen, std::vector<int>{2}) << "the delegate refused item 1";
    // (160, 40) lies inside the 83-point header, which is not a cell.
    fingers->tap({160, 40});
    EXPECT_EQ(outfits->chosen, std::vector<int>{2}) << "a tap on the header selects nothing";
    // Selecting item 0 clears item 2, so only one item is selected at a time.
    fingers->tap(ui::TouchSimulator::centerOf(*collection->cellForItemAtIndexPath({0, 0})));
    EXPECT_EQ(outfits->chosen, (std::vector<int>{2, 0}));
    EXPECT_FALSE(collection->cellForItemAtIndexPath({0, 2})->isSelected());

    // Dequeuing with an identifier that was never registered yields nullptr rather than a cell.
    EXPECT_EQ(collection->dequeueReusableCellWithReuseIdentifier("never registered", {0, 0}), nullptr);
}

} // namespace
