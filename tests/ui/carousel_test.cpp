/*
 * Drives a CycleScrollView in a 320 by 150 frame with a scripted data source and simulated drags,
 * checking which pages stay live, where its scroll view sits, what it asks for and when it tells
 * its delegate. Pages serves as both data source and delegate, recording each requested index and
 * counting page changes and end reaches. The fixture's make wires a fresh Pages to a new carousel,
 * and live reads the shown pages back from their tags.
 */
#include "ui/CycleScrollView.h"

#include "platform/views/page_control.h"
#include "platform/views/scroll_view.h"
#include "platform/views/touch_simulator.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

// Pages tagged with their index; every call answers a fresh view.
class Pages : public CycleScrollViewDatasource, public CycleScrollViewDelegate {
public:
    explicit Pages(int count) : count(count) {}
    int numberOfPages() override { return count; }
    std::shared_ptr<ui::View> pageAtIndex(int index) override
    {
        // Kept in call order so the tests can see which neighbour was asked for first and whether
        // an index was asked twice.
        asked.push_back(index);
        auto page = std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, 150}});
        // The tag carries the index plus 100, which live subtracts again.
        page->setTag(100 + index);
        return page;
    }
    bool implements(Op) const override { return true; }
    void pageDidChanged() override { ++changes; }
    void reachToEnd() override { ++ends; }

    int count;
    std::vector<int> asked;
    int changes = 0;
    int ends = 0;
};

class CarouselTest : public testsupport::MainLoopTest {
protected:
    template <class Carousel = CycleScrollView>
    std::shared_ptr<Carousel> make(int pages, bool cycled, int curPage = 0)
    {
        source = std::make_shared<Pages>(pages);
        auto carousel = std::make_shared<Carousel>(ui::Rect{{0, 0}, {320, 150}});
        root->addSubview(carousel);
        carousel->setCanCycled(cycled);
        // The cycle flag and start page are set before the data source; the tests read the
        // requested pages and live views straight after make returns.
        carousel->setCurPage(curPage);
        carousel->delegate = source;
        carousel->setDataSource(source);
        return carousel;
    }
    // The live pages' indexes, left to right.
    static std::vector<int> live(const CycleScrollView& c)
    {
        std::vector<int> pages;
        // Keys such as "0" and "2" sort in slot order, so the result runs left to right.
        for (const auto& [key, view] : c.curViews())
            pages.push_back(view->tag() - 100);
        return pages;
    }
    void swipe(double dx)
    {
        ui::TouchSimulator(root).dragBy({160, 75}, {dx, 0}, 400);
        advance(2);
    }

    std::shared_ptr<ui::View> root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, 480}});
    std::shared_ptr<Pages> source;
};

TEST_F(CarouselTest, ThreeLivePagesWrapAround)
{
    auto c = make(3, true);
    // With wrap-around the slot left of page 0 holds the last page, 2, and the middle slot sits at
    // offset 320 in content three pages, 960 points, wide.
    EXPECT_EQ(live(*c), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(source->asked, (std::vector<int>{0, 1, 2})); // current, next, previous
    EXPECT_EQ(c->scrollView()->contentOffset(), (ui::Point{320, 0}));
    EXPECT_EQ(c->scrollView()->contentSize(), (ui::Size{960, 150}));
    EXPECT_EQ(source->changes, 1);

    swipe(-200);
    EXPECT_EQ(c->curPage(), 1);
    EXPECT_EQ(live(*c), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(c->pageControl()->currentPage(), 1);
    swipe(200);
    // From page 1, two drags to the right go to 0 and then wrap to 2, and the scroll view is put
    // back on the middle slot.
    swipe(200);
    EXPECT_EQ(c->curPage(), 2);
    EXPECT_EQ(c->scrollView()->contentOffset(), (ui::Point{320, 0}));
    EXPECT_EQ(source->ends, 0); // never with wrap-around
}

TEST_F(CarouselTest, TwoPagesAskTheOtherPageTwice)
{
    auto c = make(2, true);
    EXPECT_EQ(source->asked, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(live(*c), (std::vector<int>{1, 0, 1}));
    // Index 1 fills both side slots, yet each is its own view, since Pages makes a fresh one per
    // call.
    EXPECT_NE(c->curViews().at("0"), c->curViews().at("2"));
}

TEST_F(CarouselTest, WithoutWrapAroundTheEndsAreTold)
{
    auto c = make(3, false);
    EXPECT_EQ(live(*c), (std::vector<int>{0, 1}));
    EXPECT_EQ(c->scrollView()->contentOffset(), (ui::Point{0, 0}));
    swipe(-200);
    EXPECT_EQ(c->curPage(), 1);
    EXPECT_EQ(live(*c), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(source->ends, 0);
    swipe(-200);
    EXPECT_EQ(c->curPage(), 2);
    // At the last page without wrap-around only two slots are live, and offset 320 shows the
    // right-hand one.
    EXPECT_EQ(live(*c), (std::vector<int>{1, 2}));
    EXPECT_EQ(c->scrollView()->contentOffset(), (ui::Point{320, 0}));
    EXPECT_EQ(source->ends, 1);
    swipe(-200); // against the end
    EXPECT_EQ(c->curPage(), 2);
    EXPECT_EQ(source->ends, 2);
}

TEST_F(CarouselTest, PageControlAndScrollingByPageCount)
{
    auto four = make(4, true);
    // The control is 55 wide and centred, (320 − 55) / 2 = 132.5, with its top 15 points above the
    // 150-point bottom.
    EXPECT_EQ(four->pageControl()->frame(), (ui::Rect{{132.5, 135}, {55, 8}}));
    EXPECT_FALSE(four->pageControl()->isHidden());
    EXPECT_EQ(four->pageControl()->numberOfPages(), 4);
    EXPECT_TRUE(four->scrollView()->isScrollEnabled());
    EXPECT_EQ(four->pageControl()->backgroundColor(), ui::Color::white(1, 0.36));

    for (int pages : {0, 1}) {
        auto c = make(pages, true);
        SCOPED_TRACE(pages);
        EXPECT_TRUE(c->pageControl()->isHidden());
        EXPECT_FALSE(c->scrollView()->isScrollEnabled());
        EXPECT_EQ(live(*c).size(), size_t(pages));
        for (int asked : source->asked)
            EXPECT_LT(asked, pages); // nothing beyond the pages it has
    }

    auto hidden = std::make_shared<CycleScrollView>(ui::Rect{{0, 0}, {320, 150}});
    hidden->setShowPageControl(false);
    source = std::make_shared<Pages>(5);
    hidden->setDataSource(source);
    // This carousel is never added to root; turning the control off before the data source arrives
    // leaves no page control at all.
    EXPECT_FALSE(hidden->pageControl()); // gone for good
}

TEST_F(CarouselTest, MoveToNextPageWrapsFromTheLastPage)
{
    auto c = make(3, true, 2);
    const int before = source->changes;
    c->moveToNextPage();
    advance(1);
    EXPECT_EQ(c->curPage(), 0);
    EXPECT_EQ(source->changes, before + 1);
    EXPECT_EQ(live(*c), (std::vector<int>{2, 0, 1}));
}

TEST_F(CarouselTest, TouchableCarouselLeavesTheLeftEdgeToTheScreen)
{
    for (double x : {9.0, 10.0}) {
        auto c = make<TouchAbleCycleScrollView>(3, false);
        ui::TouchSimulator(root).dragBy({x, 75}, {-200, 0}, 400);
        advance(2);
        // A drag starting 9 points from the left edge leaves the page alone, while one starting at
        // 10 turns it.
        EXPECT_EQ(c->curPage(), x < 10 ? 0 : 1) << x;
        c->removeFromSuperview();
    }
}

} // namespace
