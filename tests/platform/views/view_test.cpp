/*
 * Exercises ui::View and its geometry values: Rect and Transform arithmetic, and how frame,
 * bounds, centre and transform derive one another. It also covers conversion between scrolled and
 * transformed views, subview order and ownership, tag lookup, deferred layout and its queue,
 * autoresizing, sizeToFit and hit testing. Probe counts setFrame calls and layoutSubviews passes,
 * so a test can see how many frame assignments a helper makes and when layout runs. ViewTest
 * builds on MainLoopTest, whose runUntilIdle turns the loop that performs deferred layout passes.
 */
#include "platform/views/view.h"

#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::Point;
using ui::Rect;
using ui::Size;
using ui::Transform;
using ui::View;

// Compares each of the four fields within eps and prints both rectangles on failure, because
// rotated results carry floating-point error that exact equality would reject.
void expectNear(const Rect& got, const Rect& want, double eps = 1e-9)
{
    EXPECT_NEAR(got.origin.x, want.origin.x, eps) << got << " vs " << want;
    EXPECT_NEAR(got.origin.y, want.origin.y, eps) << got << " vs " << want;
    EXPECT_NEAR(got.size.width, want.size.width, eps) << got << " vs " << want;
    EXPECT_NEAR(got.size.height, want.size.height, eps) << got << " vs " << want;
}

std::shared_ptr<View> makeView(Rect frame)
{
    return std::make_shared<View>(frame);
}

// A view that counts the frames it is given and its layout passes.
class Probe : public View {
public:
    using View::View;
    // Counts each assignment, then forwards it so the frame still changes.
    void setFrame(const Rect& frame) override
    {
        ++frameSets;
        View::setFrame(frame);
    }
    // Replaces the base pass and only counts, so the subviews are not moved by it.
    void layoutSubviews() override { ++layouts; }
    int frameSets = 0;
    int layouts = 0;
};

class ViewTest : public testsupport::MainLoopTest {};

// ---------------------------------------------------------------------------
// Geometry values

TEST(Geometry, RectEdgesAndSetOperations)
{
    // r spans x 10…40 and y 20…60, so maxX = 10 + 30 = 40 and midY = 20 + 40 / 2 = 40.
    const Rect r{{10, 20}, {30, 40}};
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.midY(), 40);
    EXPECT_TRUE(r.contains(Point{10, 20}));
    EXPECT_FALSE(r.contains(Point{40, 30})) << "the right edge is outside";
    // The first rectangle ends at 5 on both axes, before r starts at 10 and 20, so there is no
    // overlap and the result is an empty Rect.
    EXPECT_EQ((Rect{{-5, -5}, {10, 10}}).intersected(r), Rect{});
    EXPECT_EQ((Rect{{0, 0}, {20, 30}}).intersected(r), (Rect{{10, 20}, {10, 10}}));
    EXPECT_EQ((Rect{{0, 0}, {5, 5}}).united(r), (Rect{{0, 0}, {40, 60}}));
    EXPECT_EQ(Rect{}.united(r), r) << "an empty rectangle counts as absent";
    // The insets are read as top, left, bottom, right: x = 10 + 2 = 12, y = 20 + 1 = 21, width =
    // 30 − 2 − 4 = 24, height = 40 − 1 − 3 = 36.
    EXPECT_EQ(r.inset({1, 2, 3, 4}), (Rect{{12, 21}, {24, 36}}));
    // A negative size flips the rectangle: x runs 6…10 and y 4…10, giving origin (6, 4) and size
    // (4, 6).
    EXPECT_EQ((Rect{{10, 10}, {-4, -6}}).standardized(), (Rect{{6, 4}, {4, 6}}));
    // The origin rounds down to (0, 0) and the far corner (1.5, 1.2) rounds up to (2, 2), so the
    // result covers every point of the input.
    EXPECT_EQ((Rect{{0.5, 0.2}, {1, 1}}).integral(), (Rect{{0, 0}, {2, 2}}));
}

TEST(Geometry, TransformsComposeInvertAndReportTheirAngle)
{
    const Transform t = Transform::identity().translated(10, 0).rotated(M_PI / 2).scaled(2, 2);
    const Point p = t.apply(Point{1, 0});
    // Scale first (2, 0), then a quarter turn clockwise on screen (0, 2), then move.
    EXPECT_NEAR(p.x, 10, 1e-12);
    EXPECT_NEAR(p.y, 2, 1e-12);
    const Point back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 0, 1e-12);
    // Composed rotations add their angles: 0.7 + 0.5 = 1.2.
    EXPECT_NEAR(Transform::rotation(0.7).rotated(0.5).angle(), 1.2, 1e-12);
    // 4.712389 is about three quarter turns and comes back as −π/2, so angle() reports a value in
    // the range −π to π.
    EXPECT_NEAR(Transform::rotation(4.712389).angle(), -M_PI / 2, 1e-6);
    // A quarter turn about the origin maps the 4×2 box at the origin to one that is 2 wide and 4
    // tall, lying at x −2…0 and y 0…4.
    expectNear(Transform::rotation(M_PI / 2).apply(Rect{{0, 0}, {4, 2}}), Rect{{-2, 0}, {2, 4}});
}

// ---------------------------------------------------------------------------
// Frame, bounds, centre, transform

TEST_F(ViewTest, FrameHelpersChangeOnePartThroughOneSetFrame)
{
    struct Case {
        const char* name;
        std::function<void(View&)> set;
        Rect want;
    };
    const Case cases[] = {
        {"left", [](View& v) { v.setLeft(5); }, {{5, 20}, {30, 40}}},
        {"top", [](View& v) { v.setTop(5); }, {{10, 5}, {30, 40}}},
        {"right moves", [](View& v) { v.setRight(100); }, {{70, 20}, {30, 40}}},
        {"bottom moves", [](View& v) { v.setBottom(100); }, {{10, 60}, {30, 40}}},
        {"width grows right", [](View& v) { v.setWidth(50); }, {{10, 20}, {50, 40}}},
        {"height grows down", [](View& v) { v.setHeight(5); }, {{10, 20}, {30, 5}}},
        {"origin", [](View& v) { v.setOrigin({1, 2}); }, {{1, 2}, {30, 40}}},
        {"size", [](View& v) { v.setSize({7, 8}); }, {{10, 20}, {7, 8}}},
    };
    for (const Case& c : cases) {
        auto v = std::make_shared<Probe>(Rect{{10, 20}, {30, 40}});
        // Resets the count so that only the helper's own assignments are counted.
        v->frameSets = 0;
        c.set(*v);
        EXPECT_EQ(v->frame(), c.want) << c.name;
        EXPECT_EQ(v->frameSets, 1) << c.name << ": one assignment through the overridable setFrame";
    }
    // Widening from x = 10 keeps the origin, so the right edge moves to 10 + 50 = 60; the bottom
    // stays at 20 + 40 = 60.
    auto v = makeView({{10, 20}, {30, 40}});
    v->setWidth(50);
    EXPECT_EQ(v->right(), 60);
    EXPECT_EQ(v->bottom(), 60);
    EXPECT_EQ(v->size(), (Size{50, 40}));
}

TEST_F(ViewTest, FrameFollowsCenterBoundsAndTransform)
{
    auto v = makeView({{10, 20}, {100, 50}});
    // The centre is (10 + 100 / 2, 20 + 50 / 2).
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), (Rect{{0, 0}, {100, 50}}));

    v->setBounds({{0, 30}, {100, 50}}); // scrolling leaves the frame alone
    EXPECT_EQ(v->frame(), (Rect{{10, 20}, {100, 50}}));

    v->setTransform(Transform::scale(0.5, 0.5));
    // Halving the scale about the centre (60, 45) gives a 50×25 box at (60 − 25, 45 − 12.5).
    EXPECT_EQ(v->frame(), (Rect{{35, 32.5}, {50, 25}})) << "scaled about the centre";
    v->setFrame({{0, 0}, {80, 40}});
    // With the scale kept, the 80×40 frame needs bounds of 80 / 0.5 by 40 / 0.5.
    EXPECT_EQ(v->bounds().size, (Size{160, 80})) << "the size whose scaled box is the frame";
    EXPECT_EQ(v->transform(), Transform::scale(0.5, 0.5));

    v->setTransform(Transform::rotation(M_PI / 2));
    // The frame set above puts the centre at (40, 20) with 160×80 bounds. A quarter turn stands
    // them 80 wide and 160 tall about that centre, so the origin is (0, −60).
    expectNear(v->frame(), {{0, -60}, {80, 160}});
    EXPECT_EQ(v->layer().transform(), v->transform()) << "the layer's transform is the view's";
}

TEST_F(ViewTest, ConvertsPointsAndRectsAcrossScrolledAndTransformedViews)
{
    auto root = makeView({{0, 0}, {320, 480}});
    auto a = makeView({{10, 20}, {200, 200}});
    auto b = makeView({{30, 40}, {50, 50}});
    root->addSubview(a);
    a->addSubview(b);
    // A bounds origin of (0, 100) shifts everything a shows up by 100 points.
    a->setBounds({{0, 100}, {200, 200}}); // a scrolled down by 100

    // b's origin in root is a's (10, 20) plus b's (30, 40) minus a's scroll (0, 100). A null
    // target converts into the top of the tree, which is root here.
    EXPECT_EQ(b->convertPointTo({0, 0}, nullptr), (Point{40, -40}));
    EXPECT_EQ(b->convertPointTo({0, 0}, root.get()), (Point{40, -40}));
    EXPECT_EQ(root->convertPointTo({40, -40}, b.get()), (Point{0, 0}));
    EXPECT_EQ(b->convertPointFrom({40, -40}, nullptr), (Point{0, 0}));
    EXPECT_EQ(b->convertRectTo({{0, 0}, {50, 50}}, root.get()), (Rect{{40, -40}, {50, 50}}));

    b->setTransform(Transform::scale(2, 2)); // now covers 5…105 × 15…115 in a
    const Point corner = b->convertPointTo({0, 0}, a.get());
    // b's centre in a is (55, 65); doubling about it gives a 100×100 box whose corner is (55 − 50,
    // 65 − 50).
    EXPECT_NEAR(corner.x, 5, 1e-12);
    EXPECT_NEAR(corner.y, 15, 1e-12);
    expectNear(b->convertRectFrom({{5, 15}, {100, 100}}, a.get()), {{0, 0}, {50, 50}});
}

// ---------------------------------------------------------------------------
// The tree

TEST_F(ViewTest, SubviewOrderOperations)
{
    auto parent = makeView({});
    auto a = makeView({}), b = makeView({}), c = makeView({}), d = makeView({});
    parent->addSubview(a);
    parent->addSubview(b);
    parent->addSubview(c);
    auto order = [&] {
        std::string s;
        for (const auto& v : parent->subviews())
            s += v == a ? 'a' : v == b ? 'b' : v == c ? 'c' : v == d ? 'd' : '?';
        return s;
    };
    EXPECT_EQ(order(), "abc");
    // Order traced step by step: insert d at 1 gives adbc; a to the front gives dbca; c to the
    // back gives cdba; a below d gives cadb; c above b gives adbc.
    parent->insertSubview(d, 1);
    EXPECT_EQ(order(), "adbc");
    parent->bringSubviewToFront(a.get());
    EXPECT_EQ(order(), "dbca");
    parent->sendSubviewToBack(c.get());
    EXPECT_EQ(order(), "cdba");
    parent->insertSubviewBelow(a, d.get());
    EXPECT_EQ(order(), "cadb");
    parent->insertSubviewAbove(c, b.get());
    EXPECT_EQ(order(), "adbc");
    parent->addSubview(a); // already here: moves to the top
    EXPECT_EQ(order(), "dbca");
    // b is taken out first, leaving dca, and an index past the end places it last, giving dcab.
    parent->insertSubview(b, 99);
    EXPECT_EQ(order(), "dcab");
    b->removeFromSuperview();
    EXPECT_EQ(order(), "dca");
    EXPECT_EQ(b->superview(), nullptr);

    auto other = makeView({});
    other->addSubview(c); // moving to another parent takes it out of the first
    EXPECT_EQ(order(), "da");
    EXPECT_EQ(c->superview(), other);
    // The front subview is d, which now moves under c and so under other.
    c->addSubview(parent->subviews().front());
    EXPECT_TRUE(d->isDescendantOf(other.get()));
    // other is already an ancestor of d, so this add is refused and other keeps no superview.
    d->addSubview(other); // a cycle is refused
    EXPECT_EQ(other->superview(), nullptr);
}

// Subviews added while a view is being made (before it is in a shared_ptr)
// join in the order they were added, each on top of the one before.
class ThreeChildren : public View {
public:
    ThreeChildren()
    {
        for (int tag = 1; tag <= 3; ++tag) {
            auto child = std::make_shared<View>();
            child->setTag(tag);
            addSubview(child);
        }
        auto below = std::make_shared<View>();
        below->setTag(0);
        // Index 0 goes below the three children added before it, giving tags 0, 1, 2, 3.
        insertSubview(below, 0);
    }
};

TEST_F(ViewTest, SubviewsAddedWhileBeingMadeKeepTheirOrder)
{
    auto parent = std::make_shared<ThreeChildren>();
    std::vector<int> tags;
    for (const auto& v : parent->subviews())
        tags.push_back(v->tag());
    EXPECT_EQ(tags, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ViewTest, RemovedViewsGoAwayAndWeakParentLinksExpire)
{
    auto parent = makeView({});
    std::weak_ptr<View> child;
    {
        auto v = makeView({});
        parent->addSubview(v);
        child = v;
    }
    // The local shared_ptr has left scope, so only the superview's reference keeps the child
    // alive.
    EXPECT_FALSE(child.expired()) << "the superview owns it";
    child.lock()->removeFromSuperview();
    EXPECT_TRUE(child.expired()) << "nothing else held it";

    auto grandchild = makeView({});
    {
        auto middle = makeView({});
        middle->addSubview(grandchild);
        parent->addSubview(middle);
        // Dropping both strong references frees middle, and the grandchild's parent link then
        // reads null rather than pointing at a freed view.
        parent.reset();
        middle.reset();
    }
    EXPECT_EQ(grandchild->superview(), nullptr);
}

TEST_F(ViewTest, ViewWithTagSearchesSelfThenDepthFirstInOrder)
{
    auto root = makeView({});
    auto a = makeView({}), a1 = makeView({}), b = makeView({}), b1 = makeView({});
    root->addSubview(a);
    root->addSubview(b);
    a->addSubview(a1);
    b->addSubview(b1);
    a1->setTag(7);
    b->setTag(7);
    b1->setTag(-3579);
    // The search goes root, a, a1, and finds a1 before it reaches b, although b also carries tag
    // 7.
    EXPECT_EQ(root->viewWithTag(7), a1) << "the first in depth-first order";
    EXPECT_EQ(b->viewWithTag(7), b) << "the receiver itself first";
    EXPECT_EQ(root->viewWithTag(-3579), b1) << "negative tags";
    EXPECT_EQ(root->viewWithTag(5), nullptr);
}

// ---------------------------------------------------------------------------
// Layout

TEST_F(ViewTest, LayoutRunsOnALaterTurnAfterSizeChangesScrollingAndAdding)
{
    auto root = makeView({{0, 0}, {320, 480}});
    auto probe = std::make_shared<Probe>(Rect{{0, 0}, {100, 100}});
    root->addSubview(probe);
    runUntilIdle();
    const int afterAdd = probe->layouts;
    // Joining a superview schedules one layout pass.
    EXPECT_EQ(afterAdd, 1) << "an added view is laid out";

    probe->setFrame({{10, 10}, {100, 100}});
    runUntilIdle();
    EXPECT_EQ(probe->layouts, afterAdd) << "a move without a size change needs no layout";

    probe->setFrame({{10, 10}, {100, 120}});
    probe->setFrame({{10, 10}, {100, 130}});
    EXPECT_EQ(probe->layouts, afterAdd) << "not at once";
    runUntilIdle();
    EXPECT_EQ(probe->layouts, afterAdd + 1) << "once for both changes";

    // A bounds origin change, meaning scrolling, marks the view. layoutIfNeeded runs the pass at
    // once and clears the mark, so the later turn adds none.
    probe->setBounds({{0, 25}, {100, 130}}); // scrolled
    probe->layoutIfNeeded();
    EXPECT_EQ(probe->layouts, afterAdd + 2) << "layoutIfNeeded lays out at once";
    runUntilIdle();
    EXPECT_EQ(probe->layouts, afterAdd + 2);
}

// Marks made while the loop does not turn (a table reloaded again and again)
// must not grow the queue of views waiting for the pass without bound.
TEST_F(ViewTest, MarksBetweenTwoTurnsQueueEachViewOnceAndLeaveNoPileOfGoneViews)
{
    auto root = makeView({{0, 0}, {320, 480}});
    auto a = std::make_shared<Probe>(Rect{{0, 0}, {100, 100}});
    auto b = std::make_shared<Probe>(Rect{{0, 100}, {100, 100}});
    root->addSubview(a);
    root->addSubview(b);
    runUntilIdle();
    ASSERT_EQ(ui::layoutQueueLength(), 0u);
    const int aBefore = a->layouts;
    const int bBefore = b->layouts;

    for (int i = 0; i < 1000; ++i) {
        a->setNeedsLayout();
        b->setNeedsLayout();
        root->setNeedsLayout();
    }
    // 3,000 marks on three views leave three entries.
    EXPECT_EQ(ui::layoutQueueLength(), 3u) << "each marked view waits once";
    for (int i = 0; i < 1000; ++i) {
        auto passing = std::make_shared<Probe>(Rect{{0, 0}, {10, 10}});
        // Each probe is destroyed at the end of its iteration while still marked, and the queue
        // must not keep an entry for each of them.
        passing->setNeedsLayout();
    }
    EXPECT_LT(ui::layoutQueueLength(), 200u) << "views gone before the pass are shed";

    runUntilIdle();
    EXPECT_EQ(ui::layoutQueueLength(), 0u);
    EXPECT_EQ(a->layouts, aBefore + 1);
    EXPECT_EQ(b->layouts, bBefore + 1);
    a->setNeedsLayout();
    // After the pass a view can be queued again.
    EXPECT_EQ(ui::layoutQueueLength(), 1u) << "a view laid out by the pass can wait again";
    runUntilIdle();
    EXPECT_EQ(a->layouts, aBefore + 2);
}

TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    auto parent = makeView({{0, 0}, {100, 100}});
    auto flexWidth = makeView({{10, 10}, {80, 20}});
    flexWidth->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto pinnedRight = makeView({{70, 40}, {20, 20}});
    pinnedRight->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin);
    auto fixed = makeView({{0, 0}, {10, 10}});
    for (auto& v : {flexWidth, pinnedRight, fixed})
        parent->addSubview(v);
    // The parent grows by 100 in width and 60 in height. flexWidth's only flexible part takes the
    // whole width change (80 to 180). pinnedRight's flexible left and top margins take both
    // changes (x 70 to 170, y 40 to 100). fixed keeps its frame.
    parent->setFrame({{0, 0}, {200, 160}});
    EXPECT_EQ(flexWidth->frame(), (Rect{{10, 10}, {180, 20}}));
    EXPECT_EQ(pinnedRight->frame(), (Rect{{170, 100}, {20, 20}}));
    EXPECT_EQ(fixed->frame(), (Rect{{0, 0}, {10, 10}}));
}

TEST_F(ViewTest, SizeToFitKeepsTheOriginAndIntrinsicSizeDefaultsToNone)
{
    auto image = std::make_shared<ui::ImageView>(Rect{{5, 6}, {1, 1}});
    image->setImage(ui::Image::fromColor(ui::Color::red(), {30, 20}));
    image->sizeToFit();
    EXPECT_EQ(image->frame(), (Rect{{5, 6}, {30, 20}}));
    // (−1, −1) is the default meaning no intrinsic size.
    EXPECT_EQ(View().intrinsicContentSize(), (Size{-1, -1}));
}

// ---------------------------------------------------------------------------
// Hit testing

TEST_F(ViewTest, HitTestingFindsTheDeepestViewThatTakesTouches)
{
    auto root = makeView({{0, 0}, {320, 480}});
    auto panel = makeView({{0, 100}, {320, 200}});
    // front is added after behind, so it lies on top where the two overlap.
    auto front = makeView({{10, 10}, {100, 100}});   // panel coordinates
    auto behind = makeView({{10, 10}, {100, 100}});  // under `front`
    auto sticking = makeView({{300, 150}, {100, 100}}); // partly outside the panel
    root->addSubview(panel);
    panel->addSubview(behind);
    panel->addSubview(front);
    panel->addSubview(sticking);
    auto label = std::make_shared<ui::Label>(Rect{{200, 10}, {50, 20}});
    panel->addSubview(label);

    struct Case {
        const char* name;
        std::function<void()> setUp;
        Point at; // root coordinates
        std::shared_ptr<View> want;
    };
    // Points in root coordinates: (50, 150) is (50, 50) in panel, inside both front and behind.
    // (310, 320) is y 220 in panel, past its 200 height, so sticking is skipped there though its
    // frame covers the point. Alpha 0.005 is skipped and 0.01 is not. In the scrolled case the
    // point becomes (50, 100) in panel's bounds and is still inside front.
    const Case cases[] = {
        {"top-most of overlapping siblings", [] {}, {50, 150}, front},
        {"outside every subview", [] {}, {250, 280}, panel},
        {"outside the root", [] {}, {-1, 5}, nullptr},
        {"subview part inside the parent", [] {}, {310, 260}, sticking},
        {"subview part outside the parent's bounds", [] {}, {310, 320}, root},
        {"hidden views are skipped", [&] { front->setHidden(true); }, {50, 150}, behind},
        {"nearly transparent views are skipped", [&] { front->setAlpha(0.005); }, {50, 150}, behind},
        {"alpha 0.01 still takes touches", [&] { front->setAlpha(0.01); }, {50, 150}, front},
        {"non-interactive views are skipped", [&] { front->setUserInteractionEnabled(false); }, {50, 150}, behind},
        {"a non-interactive parent hides its children",
         [&] { panel->setUserInteractionEnabled(false); }, {50, 150}, root},
        {"labels take no touches by default", [] {}, {210, 115}, panel},
        {"scrolled parent", [&] { panel->setBounds({{0, 50}, {320, 200}}); }, {50, 150}, front},
    };
    for (const Case& c : cases) {
        for (auto& v : {front, behind, panel}) {
            v->setHidden(false);
            v->setAlpha(1);
            v->setUserInteractionEnabled(true);
        }
        // The cases share these views, so each one starts from shown, opaque, interactive and
        // unscrolled.
        panel->setBounds({{0, 0}, {320, 200}});
        c.setUp();
        EXPECT_EQ(root->hitTest(c.at, nullptr), c.want) << c.name;
    }
}

TEST_F(ViewTest, HitTestingUsesTransformsAndOverrides)
{
    auto root = makeView({{0, 0}, {200, 200}});
    auto turned = makeView({{50, 50}, {100, 20}});
    // The 100×20 frame turns about its centre (100, 60) into x 90…110 and y 10…110. (100, 20)
    // falls inside the turned view, while (60, 60) was inside the old frame but is not inside the
    // new one.
    turned->setTransform(Transform::rotation(M_PI / 2)); // now 20 wide, 100 tall about (100, 60)
    root->addSubview(turned);
    EXPECT_EQ(root->hitTest({100, 20}, nullptr), turned);
    EXPECT_EQ(root->hitTest({60, 60}, nullptr), root);

    // A view that keeps touches near its left edge for itself.
    class EdgeView : public View {
    public:
        using View::View;
        // Points with x below 10 that lie inside the view go to the view itself before its
        // subviews are tried; other points take the normal search.
        std::shared_ptr<View> hitTest(Point p, const ui::Event* e) override
        {
            if (p.x < 10 && pointInside(p, e))
                return shared_from_this();
            return View::hitTest(p, e);
        }
    };
    auto edge = std::make_shared<EdgeView>(Rect{{0, 150}, {200, 50}});
    auto inner = makeView({{0, 0}, {200, 50}});
    edge->addSubview(inner);
    root->addSubview(edge);
    // inner covers all of edge, yet (5, 160) is x = 5 in edge and so stays with edge.
    EXPECT_EQ(root->hitTest({5, 160}, nullptr), edge);
    EXPECT_EQ(root->hitTest({50, 160}, nullptr), inner);
}

} // namespace
