// The touch-forwarding grid list: a detail pager's position centred in it,
// the back-to-top button and the touches it hands on.

#include "ui/TouchAbleCollectionView.h"

#include "platform/views/button.h"
#include "platform/views/collection_view_layout.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

// Rows of 375 x 100 items, 10 apart: item i spans y 110 i to 110 i + 100.
class Rows : public ui::CollectionViewDataSource,
             public ui::CollectionViewDelegate,
             public ui::CollectionViewFlowLayoutDelegate {
public:
    using SourceOp = ui::CollectionViewDataSource::Op;
    using DelegateOp = ui::CollectionViewDelegate::Op;
    using FlowOp = ui::CollectionViewFlowLayoutDelegate::Op;
    // The implements overloads tell the views which optional methods to call: only item selection
    // and item size.
    bool implements(SourceOp) const override { return false; }
    bool implements(DelegateOp op) const override { return op == DelegateOp::DidSelectItem; }
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    bool implements(FlowOp op) const override { return op == FlowOp::SizeForItem; }

    int numberOfItemsInSection(ui::CollectionView&, int) override { return count; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) override
    {
        return view.dequeueReusableCellWithReuseIdentifier("row", path);
    }
    ui::Size sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&, ui::IndexPath) override
    {
        // With 10 between items, 40 items make 40 × 110 − 10 = 4390 points of content.
        return {375, 100};
    }
    void didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) override { selected.push_back(path.item()); }

    int count = 40;
    std::vector<int> selected;
};

// Hears only the ends of touches.
class EndsOnly : public TouchScrollViewDelegate {
public:
    // Only touchesEnded is claimed; others counts calls to the rest, which must stay at 0.
    bool implements(Op op) const override { return op == Op::TouchesEnded; }
    void touchesBegan(ui::ScrollView&, const ui::TouchSet&, const ui::Event&) override { ++others; }
    void touchesMoved(ui::ScrollView&, const ui::TouchSet&, const ui::Event&) override { ++others; }
    void touchesEnded(ui::ScrollView& view, const ui::TouchSet&, const ui::Event&) override
    {
        ++ends;
        from = &view;
    }
    void touchesCancelled(ui::ScrollView&, const ui::TouchSet&, const ui::Event&) override { ++others; }
    int ends = 0;
    int others = 0;
    const ui::ScrollView* from = nullptr;
};

// The grid is 500 high at y 100 in a 375 x 667 parent. reloadData and layoutIfNeeded run in SetUp
// so the content size is known before each test.
class TouchableGridTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        parent = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
        auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
        layout->setDelegate(rows);
        grid = std::make_shared<QOVACollectionView>(ui::Rect{{0, 100}, {375, 500}}, layout);
        grid->registerClass<ui::CollectionViewCell>("row");
        grid->setDataSource(rows);
        grid->setDelegate(rows);
        parent->addSubview(grid);
        grid->reloadData();
        grid->layoutIfNeeded();
    }
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<ui::View> parent;
    std::shared_ptr<QOVACollectionView> grid;
};

TEST_F(TouchableGridTest, MadeWithTheButtonOnAndFastDeceleration)
{
    EXPECT_TRUE(grid->showBackToTopButton());
    EXPECT_EQ(grid->decelerationRate(), ui::ScrollView::kDecelerationRateFast);
    ASSERT_EQ(grid->contentSize().height, 40 * 110 - 10);
}

// didSlideToPosition centres the item in the visible height, then clamps. Item 10 starts at 1100,
// its middle is at 1150, and 1150 − 250 = 900. The end is 4390 − 500 = 3890. Indexes outside the
// list, or any index in an empty list, leave the offset unchanged.
TEST_F(TouchableGridTest, APagersPositionIsCentredWithinTheContent)
{
    const double end = grid->contentSize().height - grid->height();
    const struct {
        int index;
        double y; // the offset afterwards
    } cases[] = {
        {10, 1100 + 50 - 250}, // the item's middle in the list's middle
        {0, 0},                // not above the top
        {39, end},             // not beyond the end
    };
    for (const auto& c : cases) {
        grid->didSlideToPosition(c.index);
        EXPECT_EQ(grid->contentOffset().y, c.y) << c.index;
    }
    grid->setContentOffset({0, 300});
    for (const int outside : {-1, 40, 1000}) {
        grid->didSlideToPosition(outside);
        EXPECT_EQ(grid->contentOffset().y, 300) << outside;
    }
    rows->count = 0;
    grid->reloadData();
    grid->didSlideToPosition(0);
    EXPECT_EQ(grid->contentOffset().y, 300) << "an empty list has no position";
}

// The 47 x 47 button sits at the grid's bottom-right corner, 99 above its bottom: 600 − 99 = 501.
// It fades in only once the offset passes twice the height, 1000, taking 0.3 s.
TEST_F(TouchableGridTest, BackToTopButtonFadesPastTwiceTheHeightAndFollowsTheList)
{
    grid->setContentOffset({0, 10});
    auto button = grid->backToTopButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->superview(), parent) << "in the parent, so it does not scroll";
    EXPECT_EQ(button->frame(), (ui::Rect{{375 - 47, 600 - 99}, {47, 47}}));
    EXPECT_EQ(button->alpha(), 0);

    grid->setContentOffset({0, 1000}); // exactly twice the height
    advance(0.3);
    EXPECT_EQ(button->alpha(), 0);
    grid->setContentOffset({0, 1001});
    advance(0.3);
    EXPECT_EQ(button->alpha(), 1);
    grid->setContentOffset({0, 999});
    advance(0.3);
    EXPECT_EQ(button->alpha(), 0);

    // The list moved: the button goes with it at the next scroll.
    grid->setFrame({{0, 50}, {375, 500}});
    grid->setContentOffset({0, 1002});
    advance(0.3);
    // Moved up by 50, the grid's bottom is at 550, so the button is at 550 − 99 = 451.
    EXPECT_EQ(button->frame(), (ui::Rect{{375 - 47, 550 - 99}, {47, 47}}));
    EXPECT_EQ(button->alpha(), 1);

    // A tap goes back to the top.
    button->sendActions(ui::ControlEvent::TouchUpInside);
    advance(1);
    EXPECT_EQ(grid->contentOffset().y, 0);
    EXPECT_EQ(button->alpha(), 0);

    // Alpha and hiding pass on to the button.
    grid->setAlpha(0.5);
    EXPECT_EQ(button->alpha(), 0.5);
    grid->setHidden(true);
    EXPECT_TRUE(button->isHidden());
    grid->setHidden(false);
    EXPECT_FALSE(button->isHidden());

    // Turned off, the button goes at once; the list no longer makes one.
    grid->setShowBackToTopButton(false);
    EXPECT_FALSE(button->superview());
    EXPECT_FALSE(grid->backToTopButton());
    grid->setContentOffset({0, 1500});
    EXPECT_FALSE(grid->backToTopButton());
    // Only the grid remains in the parent.
    EXPECT_EQ(parent->subviews().size(), 1u);
}

// The parent does not keep the button alive: once the grid is removed and released, the button is
// gone too.
TEST_F(TouchableGridTest, TheButtonLeavesWithTheList)
{
    grid->setContentOffset({0, 1200});
    std::weak_ptr<ui::Button> button = grid->backToTopButton();
    ASSERT_TRUE(button.lock());
    grid->removeFromSuperview();
    grid.reset();
    EXPECT_TRUE(button.expired());
    EXPECT_TRUE(parent->subviews().empty());
}

TEST_F(TouchableGridTest, TouchesReachTheDelegateOnlyForWhatItAnswersAndTheGridStillSelects)
{
    auto ends = std::make_shared<EndsOnly>();
    grid->touchDelegate = ends;
    ui::TouchSimulator fingers(parent);
    // Parent y 370 is grid y 270, inside item 2's span of 220 to 320.
    fingers.tap({100, 100 + 110 * 2 + 50}); // item 2
    advance(1);
    EXPECT_EQ(ends->ends, 1);
    EXPECT_EQ(ends->from, grid.get());
    EXPECT_EQ(ends->others, 0);
    EXPECT_EQ(rows->selected, std::vector<int>{2});

    // Without a delegate the grid alone handles them.
    grid->touchDelegate.reset();
    // Parent y 150 is grid y 50, inside item 0.
    fingers.tap({100, 100 + 50});
    advance(1);
    EXPECT_EQ(ends->ends, 1);
    EXPECT_EQ(rows->selected, (std::vector<int>{2, 0}));
}

} // namespace
