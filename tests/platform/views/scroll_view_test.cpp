/*
 * Drives a scroll view with simulated fingers, the wheel, timed animations and zoom, and checks
 * both where the content ends up and the exact sequence of delegate callbacks. Each fixture has a
 * 320 by 480 root holding a same-sized scroll view over 2000 points of content, so the largest
 * vertical offset is 1520. A Recorder delegate logs every callback and every reported offset. A
 * WatchedScrollView counts calls to the virtual offset setter, so tests can compare the two
 * counts. Decelerations, springs and animations progress as a test calls advance, which lets them
 * be sampled midway.
 */
#include "platform/views/animation.h"
#include "platform/views/gesture.h"
#include "platform/views/scroll_view.h"
#include "platform/views/touch_simulator.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::Point;
using ui::Rect;
using ui::ScrollView;
using ui::Size;
using ui::View;

// Writes down every callback, with the offset it saw.
class Recorder : public ui::ScrollViewDelegate {
public:
    // Reports every operation as implemented except the zoom-view query, which counts only once a
    // test has set zoomView.
    bool implements(Op op) const override { return op != Op::ViewForZooming || zoomView != nullptr; }
    void scrollViewDidScroll(ScrollView& s) override
    {
        // Records the offset at the moment of each report; tests check the count against
        // setterCalls and the values for direction and overshoot.
        offsets.push_back(s.contentOffset());
        add("scroll");
    }
    void scrollViewWillBeginDragging(ScrollView&) override { add("willBeginDragging"); }
    // Keeps the lift velocity and the target the scroll view proposed before any change. Then, if
    // steer is set, it replaces the target so a test can check that the scroll view obeys the
    // delegate.
    void scrollViewWillEndDragging(ScrollView&, Point v, Point& target) override
    {
        velocity = v;
        proposed = target;
        if (steer)
            target = *steer;
        add("willEndDragging");
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        add(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { add("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView& s) override
    {
        // Only written here, so while it still holds its initial (-1, -1) no deceleration has
        // ended.
        restedAt = s.contentOffset();
        add("didEndDecelerating");
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { add("didEndScrollingAnimation"); }
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewDidZoom(ScrollView&) override { ++zooms; }
    void scrollViewDidEndZooming(ScrollView&, View*, double scale) override
    {
        endScale = scale;
        add("didEndZooming");
    }
    void scrollViewDidScrollToTop(ScrollView&) override { add("didScrollToTop"); }

    // The log with runs of "scroll" folded into one "scroll…".
    std::string summary() const
    {
        const std::string run = "scroll…";
        std::string out;
        for (const auto& e : events) {
            // A "scroll" is skipped when the text built so far already ends in the folded marker.
            // So willBeginDragging, scroll, scroll, willEndDragging gives "willBeginDragging
            // scroll… willEndDragging", and a scroll after any other event starts a new marker.
            if (e == "scroll" && out.size() >= run.size() && out.compare(out.size() - run.size(), run.size(), run) == 0)
                continue;
            if (!out.empty())
                out += ' ';
            out += e == "scroll" ? run : e;
        }
        return out;
    }
    void add(const std::string& e) { events.push_back(e); }

    std::vector<std::string> events;
    std::vector<Point> offsets;
    Point velocity, proposed, restedAt{-1, -1};
    // When set, the target handed to willEndDragging is replaced by this point.
    std::optional<Point> steer;
    std::shared_ptr<View> zoomView;
    // Counts scrollViewDidZoom calls, which are not added to the event log.
    int zooms = 0;
    double endScale = 0;
};

// A subclass that watches every offset change, as the list views with a
// back-to-top button do.
class WatchedScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;
    using ScrollView::setContentOffset;
    // Declaring this override alone would hide the base class's other setContentOffset overloads,
    // such as the one taking an animated flag; the using declaration above keeps them callable.
    // Only this single-argument form is counted, so setterCalls equals the report count only if
    // every offset change passes through it.
    void setContentOffset(Point offset) override
    {
        ++setterCalls;
        ScrollView::setContentOffset(offset);
    }
    int setterCalls = 0;
};

class ScrollViewTest : public testsupport::MainLoopTest {
protected:
    // Sizes are fixed so offsets read directly in the tests: 2000 points of content in a 480-point
    // view limits the offset to 0 through 1520.
    void SetUp() override
    {
        MainLoopTest::SetUp();
        root = std::make_shared<View>(Rect{{0, 0}, {320, 480}});
        scroll = std::make_shared<WatchedScrollView>(Rect{{0, 0}, {320, 480}});
        scroll->setContentSize({320, 2000});
        scroll->setDelegate(recorder);
        root->addSubview(scroll);
        fingers = std::make_unique<ui::TouchSimulator>(root);
    }

    std::shared_ptr<View> root;
    std::shared_ptr<WatchedScrollView> scroll;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::unique_ptr<ui::TouchSimulator> fingers;
};

TEST_F(ScrollViewTest, ADragMovesTheContentWithTheFingerThroughTheOneSetter)
{
    // No lift speed is given, so the finger lifts at rest and the offset is exactly the 100 points
    // dragged.
    fingers->dragBy({160, 400}, {0, -100});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 100}));
    EXPECT_EQ(recorder->summary(), "willBeginDragging scroll… willEndDragging didEndDragging");
    EXPECT_EQ(recorder->velocity, (Point{0, 0}));
    EXPECT_EQ(scroll->setterCalls, int(recorder->offsets.size())) << "each report came through the setter";
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isTracking());
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(advance(1), 0) << "nothing moves on after a lift at rest";

    // A sideways drag on content no wider than the view moves nothing.
    recorder->events.clear();
    // The content is no wider than the view, so the horizontal part has nowhere to go and the
    // small vertical part starts no drag; not one callback is logged.
    fingers->dragBy({100, 200}, {-120, 5});
    EXPECT_EQ(recorder->summary(), "");
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 100}));
}

TEST_F(ScrollViewTest, AFlingDeceleratesOnTheClockAndReportsItsEnd)
{
    // The third argument is the lift speed; it is recorded below as 1.0, which is 1000 points per
    // second.
    fingers->dragBy({160, 400}, {0, -100}, 1000);
    EXPECT_EQ(recorder->summary(),
              "willBeginDragging scroll… willEndDragging didEndDragging(decelerate) willBeginDecelerating");
    EXPECT_NEAR(recorder->velocity.y, 1.0, 1e-5) << "points per millisecond, positive as the offset grows";
    // The projection takes the speed to shrink by the factor kDecelerationRateNormal each
    // millisecond. Summing that decay gives -1/ln(rate) points per unit of per-millisecond speed,
    // and reach states that per point-per-second. The target is therefore the 100 already dragged
    // plus 1000 times reach.
    const double reach = -1 / (1000 * std::log(ScrollView::kDecelerationRateNormal));
    EXPECT_NEAR(recorder->proposed.y, 100 + 1000 * reach, 1e-2);
    EXPECT_TRUE(scroll->isDecelerating());

    // Offsets reported up to here belong to the drag; the monotonic check below starts after them.
    const size_t before = recorder->offsets.size();
    advance(0.5);
    const double midway = scroll->contentOffset().y;
    EXPECT_GT(midway, 300);
    advance(5);
    EXPECT_EQ(recorder->summary(), "willBeginDragging scroll… willEndDragging didEndDragging(decelerate) "
                                   "willBeginDecelerating scroll… didEndDecelerating");
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_NEAR(scroll->contentOffset().y, recorder->proposed.y, 6) << "it comes to rest near the projected target";
    // Starting one past before compares each deceleration offset with its predecessor, the first
    // one with the last drag offset.
    for (size_t i = before + 1; i < recorder->offsets.size(); ++i)
        EXPECT_GT(recorder->offsets[i].y, recorder->offsets[i - 1].y) << "slowing down, never back";
    EXPECT_EQ(scroll->setterCalls, int(recorder->offsets.size()));
}

TEST_F(ScrollViewTest, BeyondAnEdgeTheContentFollowsAtHalfPaceAndSpringsBack)
{
    struct Case {
        const char* name;
        Point from;
        Point distance;
        // Zero means the finger lifts at rest; a positive speed means a fling, which the loop also
        // uses to pick the end-of-content case.
        double velocity;
    };
    const Case cases[] = {
        {"pulled down at the top", {160, 100}, {0, 120}, 0},
        {"flung past the end", {160, 400}, {0, -200}, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->events.clear();
        recorder->offsets.clear();
        // Only the fling case starts near the bottom, at 1400. That is 120 short of the 1520
        // limit, so its 200-point drag runs 80 points beyond the end.
        const bool atEnd = c.velocity > 0;
        if (atEnd)
            scroll->setContentOffset({0, 1400});
        else
            scroll->setContentOffset({0, 0});
        // The offset set just above may itself be reported, so the log is cleared again to keep
        // only the drag, the overshoot and the spring-back.
        recorder->offsets.clear();
        fingers->dragBy(c.from, c.distance, c.velocity);
        if (!atEnd)
            EXPECT_EQ(scroll->contentOffset(), (Point{0, -60})) << "half of the 120 points beyond the top";
        advance(3);
        EXPECT_EQ(recorder->events.back(), "didEndDecelerating");
        EXPECT_EQ(scroll->contentOffset(), (Point{0, atEnd ? 1520.0 : 0.0})) << "rests exactly on the edge";
        // furthest is the overshoot past the edge under test, beyond 1520 for the fling and above
        // 0 for the pull; more than a point shows the bounce happened before the rest.
        double furthest = 0;
        for (const Point& p : recorder->offsets)
            furthest = std::max(furthest, atEnd ? p.y - 1520 : -p.y);
        EXPECT_GT(furthest, 1) << "went beyond the edge first";
    }

    // Without bouncing the content stops at the edge.
    scroll->setBounces(false);
    scroll->setContentOffset({0, 0});
    recorder->events.clear();
    // With bouncing off the pull is held at 0. The offset never changes, so no scroll is reported,
    // though the drag callbacks still are.
    fingers->dragBy({160, 100}, {0, 120});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(recorder->summary(), "willBeginDragging willEndDragging didEndDragging");
}

TEST_F(ScrollViewTest, ShortContentBouncesOnlyWhenAskedTo)
{
    // 300 points of content in a 480-point view leaves no vertical room, so by default the drag is
    // not even begun.
    scroll->setContentSize({320, 300});
    fingers->dragBy({160, 100}, {0, 100});
    EXPECT_EQ(recorder->summary(), "") << "content shorter than the view does not move";

    scroll->setAlwaysBounceVertical(true);
    // With alwaysBounceVertical the same 100-point pull moves at half pace to -50 and springs back
    // to 0.
    fingers->dragBy({160, 100}, {0, 100});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -50}));
    advance(2);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(recorder->events.back(), "didEndDecelerating");

    // With a top inset the resting place moves up with it (a refresh header).
    recorder->events.clear();
    fingers->dragBy({160, 100}, {0, 200});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -100}));
    // The inset is set after the lift but before the clock moves, and the spring-back then ends at
    // -65, the top edge the inset now allows, instead of 0.
    scroll->setContentInset({65, 0, 0, 0});
    advance(2);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -65}));
}

TEST_F(ScrollViewTest, PagingComesToRestOnAPageAtMostOneFromWhereTheDragBegan)
{
    scroll->setContentSize({320 * 4, 480});
    scroll->setPagingEnabled(true);
    // Pages are 320 wide over 1280 points of content. Each case starts on startPage, drags dx
    // sideways with the given lift speed and expects to rest on page.
    struct Case {
        const char* name;
        double startPage;
        double dx;
        double velocity;
        double page;
    };
    // 100 points is under half a page and falls back, while 200 is past half and turns it. A fling
    // turns one page in its direction however far or fast it goes, and from the last page, 3,
    // there is nothing further.
    const Case cases[] = {
        {"a short slow drag falls back", 0, -100, 0, 0},
        {"past half way turns the page", 0, -200, 0, 1},
        {"a quick flick turns the page", 1, -40, 800, 2},
        {"a flick back", 2, 40, 800, 1},
        {"a long fast fling turns one page only", 1, -300, 5000, 2},
        {"no page beyond the last", 3, -200, 2000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset({c.startPage * 320, 0});
        recorder->events.clear();
        fingers->dragBy({200, 200}, {c.dx, 0}, c.velocity);
        // One second lets the paging glide settle; the rest is reported through
        // didEndDecelerating, and restedAt must match it.
        advance(1);
        EXPECT_EQ(scroll->contentOffset(), (Point{c.page * 320, 0}));
        EXPECT_EQ(recorder->events.back(), "didEndDecelerating");
        EXPECT_EQ(recorder->restedAt, (Point{c.page * 320, 0}));
    }
}

TEST_F(ScrollViewTest, AnAnimatedOffsetReportsEveryFrameThenItsEnd)
{
    // The animated set leaves the offset at 0 until the clock moves; it is sampled between 100 and
    // 500 at 0.15 s and is done by 0.35 s.
    scroll->setContentOffset({0, 600}, true);
    EXPECT_TRUE(scroll->isScrollAnimating());
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0})) << "the offset moves frame by frame";
    advance(0.15);
    const double midway = scroll->contentOffset().y;
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 500);
    advance(0.2);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 600}));
    EXPECT_EQ(recorder->summary(), "scroll… didEndScrollingAnimation");
    EXPECT_GE(recorder->offsets.size(), 15u) << "one report per frame";
    EXPECT_EQ(scroll->setterCalls, int(recorder->offsets.size()));

    // A plain offset set meanwhile stops it without the end report.
    recorder->events.clear();
    // The animated move back to 0 is cut at 0.1 s by a plain set to 50. A second later the offset
    // is still 50 and no didEndScrollingAnimation was logged.
    scroll->setContentOffset({0, 0}, true);
    advance(0.1);
    scroll->setContentOffset({0, 50});
    advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 50}));
    EXPECT_EQ(recorder->summary(), "scroll…");

    // So does a finger on the content; the drag then starts where it stopped.
    recorder->events.clear();
    scroll->scrollRectToVisible({{0, 1000}, {320, 100}}, true);
    advance(0.1);
    EXPECT_TRUE(scroll->isScrollAnimating());
    // The comma operator presses first and only then reads the offset, so stopped is the offset at
    // the moment the finger lands.
    const double stopped = (fingers->press(0, {100, 300}), scroll->contentOffset().y);
    fingers->release(0, {100, 300});
    advance(1);
    // Pressing and lifting in place neither drags nor resumes the animation, so the offset stays
    // where the press stopped it.
    EXPECT_EQ(scroll->contentOffset().y, stopped);
    EXPECT_EQ(recorder->summary(), "scroll…");
}

TEST_F(ScrollViewTest, AnOffsetSetInsideABlockAnimationIsReportedOnceAndAnimated)
{
    bool finished = false;
    // The inset and the offset are set together inside the block. The offset takes its -65 model
    // value at once and is reported once, while presentationBounds moves from 0 toward -65 over
    // the 0.3 seconds.
    ui::animate(0.3, [&] {
        scroll->setContentInset({65, 0, 0, 0});
        scroll->setContentOffset({0, -65});
    }, [&](bool f) { finished = f; });
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -65})) << "the target at once";
    EXPECT_EQ(recorder->summary(), "scroll…");
    EXPECT_EQ(recorder->offsets, (std::vector<Point>{{0, -65}}));
    EXPECT_EQ(scroll->setterCalls, 1);
    advance(0.15);
    EXPECT_GT(scroll->presentationBounds().origin.y, -65);
    EXPECT_LT(scroll->presentationBounds().origin.y, 0);
    advance(0.2);
    // The completion received true once the full duration had run.
    EXPECT_TRUE(finished);
    EXPECT_EQ(scroll->presentationBounds().origin.y, -65);
}

TEST_F(ScrollViewTest, TheDelegateMayMoveWhereADragComesToRest)
{
    // Every willEndDragging target is replaced by 500, so the fling must end exactly there rather
    // than at its own projection.
    recorder->steer = Point{0, 500};
    fingers->dragBy({160, 400}, {0, -100}, 600);
    advance(2);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 500}));
    EXPECT_EQ(recorder->events.back(), "didEndDecelerating");

    // A finger down stops a fling where it is, without an end report.
    recorder->steer.reset();
    recorder->events.clear();
    fingers->dragBy({160, 400}, {0, -50}, 2000);
    advance(0.2);
    // Pressed 0.2 s into a 2000 points-per-second fling; the comma operator makes caught the
    // offset read after the press has stopped the glide.
    const Point caught = (fingers->press(0, {160, 200}), scroll->contentOffset());
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_TRUE(scroll->isTracking());
    fingers->release(0, {160, 200});
    advance(2);
    // A press and lift without movement leaves the content where it was caught, and the stopped
    // glide never reports its end.
    EXPECT_EQ(scroll->contentOffset(), caught);
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "didEndDecelerating"), 0);
}

TEST_F(ScrollViewTest, NestedScrollViewsTakeTheDragsAlongTheirOwnAxis)
{
    // A sideways pager of two pages, each a vertical list.
    auto pager = std::make_shared<ScrollView>(Rect{{0, 0}, {320, 480}});
    pager->setContentSize({640, 480});
    pager->setPagingEnabled(true);
    // The list moves from root into the pager, so it sits on the pager's first page with the same
    // frame.
    scroll->removeFromSuperview();
    root->addSubview(pager);
    pager->addSubview(scroll);
    // A vertical drag goes to the inner list only; the pager's content is no taller than the
    // pager.
    fingers->dragBy({200, 300}, {0, -80});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 80}));
    EXPECT_EQ(pager->contentOffset(), (Point{0, 0}));
    // A mostly sideways 200-point drag is past half a page, so the pager turns to 320, and its 10
    // vertical points leave the list at 80.
    fingers->dragBy({200, 300}, {-200, 10});
    advance(1);
    EXPECT_EQ(pager->contentOffset(), (Point{320, 0}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 80}));

    // A disabled list lets the drags through to what is below.
    pager->setContentOffset({0, 0});
    // With the list disabled the vertical drag is not taken by it, so its offset keeps the 80 from
    // before.
    scroll->setScrollEnabled(false);
    fingers->dragBy({200, 300}, {0, -80});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 80}));
}

TEST_F(ScrollViewTest, WheelAndStatusBarScrolling)
{
    // Wheel deltas move the offset at once: 120 goes to 120, and a further 5000 would reach 5120
    // but stops at the 1520 limit.
    scroll->scrollWheel(0, 120);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 120}));
    scroll->scrollWheel(0, 5000);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 1520})) << "kept in range";

    // With this scroll view as the only candidate, the tree search returns true, animates to 0
    // within half a second and reports didScrollToTop. A second candidate makes it return false
    // until that one opts out.
    EXPECT_TRUE(ScrollView::scrollToTopInTree(*root));
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(recorder->events.back(), "didScrollToTop");

    auto other = std::make_shared<ScrollView>(Rect{{0, 0}, {100, 100}});
    root->addSubview(other);
    EXPECT_FALSE(ScrollView::scrollToTopInTree(*root)) << "two candidates: neither scrolls";
    other->setScrollsToTop(false);
    EXPECT_TRUE(ScrollView::scrollToTopInTree(*root));
}

TEST_F(ScrollViewTest, ZoomScalesTheDelegatesViewAndItsContentSize)
{
    auto picture = std::make_shared<View>(Rect{{0, 0}, {320, 480}});
    scroll->addSubview(picture);
    scroll->setContentSize({320, 480});
    // Setting zoomView also switches on the recorder's claim to the zoom-view operation; see
    // implements.
    recorder->zoomView = picture;
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(2);

    // Filling the view with an 80 by 120 rectangle would need scale 4, which the maximum caps at
    // 2. Content and picture double to 640 by 960. The rectangle's centre (200, 300) becomes (400,
    // 600), and taking away half the view, (160, 240), gives the offset (240, 360).
    scroll->zoomToRect({{160, 240}, {80, 120}}, false);
    EXPECT_EQ(scroll->zoomScale(), 2) << "as close as the maximum allows";
    EXPECT_EQ(scroll->contentSize(), (Size{640, 960}));
    EXPECT_EQ(picture->frame(), (Rect{{0, 0}, {640, 960}}));
    EXPECT_EQ(scroll->contentOffset(), (Point{240, 360})) << "the rectangle's centre in the middle";

    // Zooming back to 1 animates; after half a second the scale, the offset and didEndZooming show
    // that it is finished.
    scroll->setZoomScale(1, true);
    advance(0.5);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(recorder->events.back(), "didEndZooming");

    // Pinching out zooms in about the fingers, and beyond the maximum it
    // springs back.
    const int before = recorder->zooms;
    // The pinch about (160, 240) goes beyond scale 2 while the fingers are down, reporting
    // didZoom, and after the lift it springs back to the maximum.
    fingers->pinch({160, 240}, 100, 300);
    EXPECT_GT(recorder->zooms, before);
    EXPECT_GT(scroll->zoomScale(), 2);
    advance(0.5);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(recorder->endScale, 2);
    // The point under the fingers stays (the simulated fingers move one after
    // the other, so the centre wanders by half a step).
    EXPECT_NEAR(scroll->contentOffset().x, 160, 10);
    // At scale 2 the point (160, 240) under the fingers lies at (320, 480) in the content, and
    // keeping it at (160, 240) in the view needs the offset (160, 240).
    EXPECT_NEAR(scroll->contentOffset().y, 240, 1e-6);
}

} // namespace

// A bar over a list (not inside it), and the list flung: a tap on the bar
// reaches the bar, whatever the list does and wherever the bar is seen,
// also while the bar slides away in an animation that lets touches through.
// Only a touch on the list itself stops the glide.
TEST_F(ScrollViewTest, ATapOnABarOverAGlidingListReachesTheBar)
{
    // The bar covers the bottom 49 points of the list as a sibling added to root after it, and the
    // tab spans x 80 to 160 of the bar.
    auto bar = std::make_shared<View>(Rect{{0, 431}, {320, 49}});
    root->addSubview(bar);
    int taps = 0;
    auto tab = std::make_shared<View>(Rect{{80, 0}, {80, 49}});
    tab->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++taps; }));
    bar->addSubview(tab);
    struct Case {
        const char* name;
        bool slides; // the bar slides out below the screen as the finger lifts
        double after; // seconds after the lift
        bool hits;
    } const cases[] = {
        {"the bar in place", false, 0.05, true},
        {"the bar sliding out, just begun", true, 0.02, true},
        {"the bar sliding out, half way", true, 0.2, true},
        {"the bar gone below the screen", true, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset({0, 0});
        bar->setFrame({{0, 431}, {320, 49}});
        taps = 0;
        // Each case restarts from the top with a 100-point drag lifted at 2500 points per second,
        // so the list is still gliding when the tap comes.
        fingers->dragBy({160, 300}, {0, -100}, 2500);
        if (c.slides)
            ui::animate(0.4, 0, ui::AnimationOption::AllowUserInteraction, [&] { bar->setFrame({{0, 480}, {320, 49}}); });
        advance(c.after);
        ASSERT_TRUE(scroll->isDecelerating());
        const Rect shown = bar->presentationFrame();
        // The tap goes 10 points into the bar as drawn at this moment, not its final frame, but no
        // lower than 470. Once the bar is gone that limit puts the tap on the list instead.
        const Point onTab{120, std::min(shown.minY() + 10, 470.0)};
        const Point before = scroll->contentOffset();
        fingers->tap(onTab);
        EXPECT_EQ(taps, c.hits ? 1 : 0);
        EXPECT_EQ(scroll->isDecelerating(), c.hits) << "a tap on the bar leaves the glide alone; one on the list stops it";
        advance(0.05);
        // A glide the tap left alone keeps changing the offset over the next 0.05 s; one the tap
        // stopped does not.
        EXPECT_EQ(!(scroll->contentOffset() == before), c.hits);
        // Two more seconds let any remaining glide and the bar's slide finish before the next case
        // resets them.
        advance(2);
    }
}
