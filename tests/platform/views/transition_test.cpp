/*
 * Checks ui::transitionWithView on a content view held by a window. The changes block runs at
 * once. When the view has a superview, the call lays a clipping cover of the view's frame over it,
 * with the old look below the new one. It animates the two on the clock that advance() moves, then
 * removes the cover and calls the completion with true. A push hides the view until it ends and a
 * cross-dissolve leaves it shown, while a view with no superview gets its completion on the next
 * loop turn.
 */
#include "platform/views/image_view.h"
#include "platform/views/transition.h"
#include "platform/views/view.h"
#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

class TransitionTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
        window->makeKeyAndVisible();
        content = std::make_shared<ui::View>(ui::Rect{{0, 100}, {375, 300}});
        content->setBackgroundColor(ui::Color::rgb255(255, 0, 0));
        window->addSubview(content);
    }
    // The cover the transition lays over the view, if any.
    std::shared_ptr<ui::View> cover() const
    {
        const auto& all = window->subviews();
        // The content view is the window's only subview, so a second one can only be the cover
        // laid on top; with one subview there is no cover and this returns null.
        return all.size() > 1 ? all.back() : nullptr;
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> content;
};

TEST_F(TransitionTest, APushSlidesTheNewLookInFromItsSideAndTheOldOneOut)
{
    const struct {
        ui::TransitionSubtype subtype;
        ui::Point start;
    } cases[] = {{ui::TransitionSubtype::FromLeft, {-375, 0}},
                 {ui::TransitionSubtype::FromRight, {375, 0}},
                 {ui::TransitionSubtype::FromTop, {0, -300}},
                 {ui::TransitionSubtype::FromBottom, {0, 300}}};
    // Each start is the new look's offset at time zero: FromLeft on the 375-wide view starts at
    // -375. At 0.15 s of a linear 0.3 s push, the new look sits near -187.5 and the old one near
    // +187.5, within one point.
    for (const auto& c : cases) {
        int completions = 0;
        ui::transitionWithView(*content, {ui::TransitionType::Push, c.subtype, 0.3, ui::TimingCurve::Linear},
                               [&] { content->setBackgroundColor(ui::Color::rgb255(0, 0, 255)); },
                               [&](bool finished) { completions += finished ? 1 : 100; });
        EXPECT_EQ(content->backgroundColor(), ui::Color::rgb255(0, 0, 255)) << "the new state at once";
        EXPECT_TRUE(content->isHidden());
        auto covering = cover();
        ASSERT_TRUE(covering);
        EXPECT_EQ(covering->frame(), content->frame());
        EXPECT_TRUE(covering->clipsToBounds());
        ASSERT_EQ(covering->subviews().size(), 2u);
        auto old = covering->subviews()[0];
        auto fresh = covering->subviews()[1];
        advance(0.15);
        EXPECT_NEAR(fresh->presentationFrame().origin.x, c.start.x / 2, 1);
        EXPECT_NEAR(fresh->presentationFrame().origin.y, c.start.y / 2, 1);
        EXPECT_NEAR(old->presentationFrame().origin.x, -c.start.x / 2, 1);
        // The clock reaches 0.15 + 0.2 = 0.35 s, past the 0.3 s duration; runUntilIdle then lets
        // the completion and the cover's removal run.
        advance(0.2);
        runUntilIdle();
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(content->isHidden());
        EXPECT_EQ(window->subviews().size(), 1u) << "the cover went";
    }
}

TEST_F(TransitionTest, ACrossDissolveFadesTheOldLookOverTheNew)
{
    bool done = false;
    ui::transitionWithView(*content, {ui::TransitionType::CrossDissolve, {}, 0.25, ui::TimingCurve::Linear}, [] {},
                           [&](bool) { done = true; });
    EXPECT_FALSE(content->isHidden());
    auto old = cover()->subviews().at(0);
    advance(0.125);
    // At 0.125 s, halfway through the linear 0.25 s dissolve, the old snapshot's alpha is about
    // 0.5.
    EXPECT_NEAR(old->presentationAlpha(), 0.5, 0.05);
    advance(0.2);
    runUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(TransitionTest, WithoutASuperviewTheChangesRunAndTheCompletionComesNextTurn)
{
    auto alone = std::make_shared<ui::View>(ui::Rect{{0, 0}, {10, 10}});
    bool changed = false, done = false;
    ui::transitionWithView(*alone, {}, [&] { changed = true; }, [&](bool finished) { done = finished; });
    EXPECT_TRUE(changed);
    // The completion is not called inside transitionWithView, even with nothing to animate.
    EXPECT_FALSE(done);
    runUntilIdle();
    EXPECT_TRUE(done);
}

} // namespace
