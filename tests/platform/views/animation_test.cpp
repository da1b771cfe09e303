/*
 * Checks the view animation engine against a manual clock that the test loop drives. Two kinds of
 * animation are covered. In block-based ui::animate calls, setters inside the block change the
 * model value at once while the presentation value interpolates over time. LayerAnimation objects
 * added to a view's layer change only what is shown. AnimationTest builds a 320×480 root holding a
 * 100×100 child before each case and hands out recorder() completions that log every finished flag
 * into calls. Each case starts an animation, steps the clock with advance() and compares shown
 * values, completion calls and hit testing with numbers worked out from duration, delay and curve.
 */
#include "platform/views/animation.h"

#include "platform/base/dispatch.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/view.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ui::AnimationOption::AllowUserInteraction;
using ui::AnimationOption::CurveLinear;
using ui::Point;
using ui::Rect;
using ui::Transform;
using ui::View;

// The manual clock counts seconds since 1970, so sums of small steps carry
// rounding errors of a few tenths of a microsecond.
constexpr double kClockSlack = 1e-4;

class AnimationTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // Each case gets a fresh root and child. runUntilIdle lets work queued while building the
        // views run before the case starts, so calls only ever holds completions from the case
        // itself.
        root = std::make_shared<View>(Rect{{0, 0}, {320, 480}});
        view = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
        root->addSubview(view);
        runUntilIdle();
    }

    // A completion that records every call.
    ui::Completion recorder()
    {
        // Captures this, so every completion built here appends to the same calls vector. Cases
        // compare calls with {true} or {false} to see both how often and with which flag
        // completions ran.
        return [this](bool finished) { calls.push_back(finished); };
    }

    std::shared_ptr<View> root;
    std::shared_ptr<View> view;
    std::vector<bool> calls;
};

TEST_F(AnimationTest, ModelTakesTheTargetAtOnceAndEveryFrameInterpolates)
{
    ui::animate(0.3, 0, CurveLinear, [&] { view->setAlpha(0); }, recorder());
    EXPECT_EQ(view->alpha(), 0) << "the model value is the target from the start";
    EXPECT_EQ(view->presentationAlpha(), 1);
    EXPECT_TRUE(view->hasRunningAnimations());
    // A 0.3 s linear fade is 18 frames at 60 per second, so after frame n the shown alpha is 1 −
    // n/18; at frame 9 that is 0.5. The completion must stay silent for 17 frames and run with
    // true on the eighteenth.
    for (int frame = 1; frame < 18; ++frame) {
        advance(1.0 / 60);
        EXPECT_NEAR(view->presentationAlpha(), 1 - frame / 18.0, 1e-3) << "frame " << frame;
        EXPECT_TRUE(calls.empty()) << "frame " << frame;
    }
    advance(1.0 / 60);
    EXPECT_EQ(calls, std::vector<bool>{true});
    EXPECT_EQ(view->presentationAlpha(), 0);
    EXPECT_FALSE(view->hasRunningAnimations());
    // A further second of clock time checks that a finished animation never calls its completion a
    // second time.
    advance(1);
    EXPECT_EQ(calls.size(), 1u) << "exactly once";
}

TEST_F(AnimationTest, DelayHoldsTheStartValueAndCurvesShapeTheProgress)
{
    // The duration is 0.4 s after a 0.5 s delay, so the movement runs from 0.5 s to 0.9 s of clock
    // time. The model frame jumps to x = 100 as soon as the block returns.
    ui::animate(0.4, 0.5, ui::AnimationOption::CurveEaseOut, [&] { view->setFrame({{100, 0}, {100, 100}}); },
                recorder());
    EXPECT_EQ(view->frame(), (Rect{{100, 0}, {100, 100}}));
    advance(0.4);
    EXPECT_EQ(view->presentationFrame(), (Rect{{0, 0}, {100, 100}})) << "still in the delay";
    advance(0.3); // half way through the movement
    // At 0.7 s the movement is 0.2 s into its 0.4 s. A linear curve would show x = 50 there;
    // ease-out starts fast, so x must lie above 60 but short of 100.
    const double x = view->presentationFrame().origin.x;
    EXPECT_GT(x, 60) << "ease-out is past half way at half time";
    EXPECT_LT(x, 100);
    EXPECT_TRUE(calls.empty());
    // 0.4 + 0.3 + 0.2 = 0.9 s, exactly delay plus duration, which is the first point at which the
    // completion runs.
    advance(0.2);
    EXPECT_EQ(calls, std::vector<bool>{true});
}

TEST_F(AnimationTest, CompletionRunsOnceWithFalseWhenCutShort)
{
    ui::animate(0.3, 0, CurveLinear, [&] { view->setAlpha(0); }, recorder());
    advance(0.1);
    view->setAlpha(0); // the value it has: the animation goes on
    // Setting the frame to its own value, like setting alpha to the target it already has, leaves
    // running animations in place. At 0.1 s into 0.3 s the fade shows 1 − 1/3 = 2/3.
    view->setFrame(view->frame());
    EXPECT_NEAR(view->presentationAlpha(), 2.0 / 3, kClockSlack);
    advance(0.05);
    view->setAlpha(0.5); // a plain change stops the animation of alpha
    EXPECT_EQ(view->presentationAlpha(), 0.5);
    EXPECT_TRUE(calls.empty()) << "told on a later turn";
    // The false completion of a cut-short animation is queued rather than called from inside the
    // setter, so it shows up only after the loop turns.
    runUntilIdle();
    EXPECT_EQ(calls, std::vector<bool>{false});
    advance(1);
    EXPECT_EQ(calls.size(), 1u);

    // A new animation of the same property takes over from what is on screen.
    calls.clear();
    // Alpha is 0.5 after the cut, so a 0.2 s fade to 1 shows 0.5 + 0.5 × 0.5 = 0.75 after 0.1 s.
    ui::animate(0.2, 0, CurveLinear, [&] { view->setAlpha(1); }, recorder());
    advance(0.1);
    std::vector<bool> second;
    // The second fade to 0 starts from the shown 0.75, not from the model value 1. After 0.1 s of
    // its 0.2 s it shows 0.75 × 0.5 = 0.375, and the replaced fade's completion has reported
    // false.
    ui::animate(0.2, 0, CurveLinear, [&] { view->setAlpha(0); }, [&](bool f) { second.push_back(f); });
    EXPECT_NEAR(view->presentationAlpha(), 0.75, kClockSlack) << "starts where the first one was";
    advance(0.1);
    EXPECT_NEAR(view->presentationAlpha(), 0.375, kClockSlack);
    EXPECT_EQ(calls, std::vector<bool>{false});
    advance(0.1);
    EXPECT_EQ(second, std::vector<bool>{true});

    // Cut short while other properties still run: the block goes on.
    calls.clear();
    // Uses the overload without delay or options. The plain setAlpha stops only the alpha part;
    // the centre keeps moving for its 0.2 s, and the block's one completion then reports true
    // rather than false.
    ui::animate(0.2, [&] {
        view->setAlpha(1);
        view->setCenter({200, 200});
    }, recorder());
    view->setAlpha(0.2);
    advance(0.3);
    EXPECT_EQ(calls, std::vector<bool>{true});
}

TEST_F(AnimationTest, NothingToAnimateOrNoDurationCompletesOnTheNextTurn)
{
    // An empty block and a zero duration both leave nothing to run over time. The zero-duration
    // alpha shows at once, yet neither completion runs until the loop turns, and both then report
    // true.
    ui::animate(0.3, [] {}, recorder());
    ui::animate(0, [&] { view->setAlpha(0.3); }, recorder());
    EXPECT_EQ(view->presentationAlpha(), 0.3) << "no duration: at once";
    EXPECT_TRUE(calls.empty());
    runUntilIdle();
    EXPECT_EQ(calls, (std::vector<bool>{true, true}));
}

TEST_F(AnimationTest, ChangesMadeByCalledCodeAnimateAndChainsRunFromCompletions)
{
    // A view whose frame hook moves another view, as delegates do.
    class Follower : public View {
    public:
        using View::View;
        std::shared_ptr<View> other;
        // The hook sets the other view's alpha from the new origin: 0 once x is above zero, 1
        // otherwise. Made inside an animation block, that change joins the same animation.
        void setFrame(const Rect& frame) override
        {
            View::setFrame(frame);
            other->setAlpha(frame.origin.x > 0 ? 0 : 1);
        }
    };
    auto follower = std::make_shared<Follower>(Rect{{0, 0}, {10, 10}});
    follower->other = view;
    root->addSubview(follower);

    std::vector<double> seen;
    // The first animation moves the follower to x = 50 and, through the hook, fades view from 1 to
    // 0 over 0.2 s. Its completion moves the follower down without animation, which through the
    // hook drops alpha to 0 at once. It then chains a 0.2 s fade of view back to 1.
    ui::animate(0.2, 0, CurveLinear, [&] { follower->setLeft(50); }, [&](bool) {
        ui::performWithoutAnimation([&] { follower->setTop(5); });
        ui::animate(0.2, 0, CurveLinear, [&] { view->setAlpha(1); }, [&](bool f) { seen.push_back(f ? 1 : -1); });
    });
    advance(0.1);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, kClockSlack) << "the hook's change is part of the animation";
    advance(0.1);
    EXPECT_EQ(follower->presentationFrame().origin.y, 5) << "not animated";
    // At 0.3 s the chained fade, started at 0.2 s, is half done: 0 + 0.5 × 1 = 0.5.
    advance(0.1);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, kClockSlack) << "the chained fade back";
    // At 0.4 s the chained fade ends and its completion records 1 for a true flag; −1 would mean
    // it was cut short.
    advance(0.1);
    EXPECT_EQ(seen, std::vector<double>{1});
}

TEST_F(AnimationTest, TransformAndColourInterpolate)
{
    view->setBackgroundColor(ui::Color::clear());
    // Over 1 s linear, the transform goes from identity to a quarter turn at half scale, and the
    // background goes from clear to white level 0 at alpha 0.4. At 0.5 s the angle is π/4, the
    // scale is 1 + (0.5 − 1) × 0.5 = 0.75 (hypot of a and b gives the x scale) and the alpha is
    // 0.2.
    ui::animate(1, 0, CurveLinear, [&] {
        view->setTransform(Transform::rotation(M_PI / 2).scaled(0.5, 0.5));
        view->setBackgroundColor(ui::Color::white(0, 0.4));
    });
    advance(0.5);
    const Transform t = view->presentationTransform();
    EXPECT_NEAR(t.angle(), M_PI / 4, kClockSlack) << "turns through the angle, not the matrix";
    EXPECT_NEAR(std::hypot(t.a, t.b), 0.75, kClockSlack);
    const ui::Color c = view->presentationBackgroundColor();
    EXPECT_NEAR(c.a(), 0.2, kClockSlack);
    EXPECT_NEAR(c.r(), 0, kClockSlack) << "a fade from clear keeps the target's colour";

    // Mirroring through a scale of −1 passes through zero width.
    ui::animate(1, 0, CurveLinear, [&] { view->setTransform(Transform::scale(-1, 1)); });
    // The plain setter stops the first mirroring animation. The second one then runs from
    // identity, and after its full second the shown transform must equal the target exactly.
    view->setTransform(Transform::identity());
    ui::animate(1, 0, CurveLinear, [&] { view->setTransform(Transform::scale(-1, 1)); });
    advance(1);
    EXPECT_EQ(view->presentationTransform(), Transform::scale(-1, 1));
}

TEST_F(AnimationTest, AnimatingViewsTakeNoTouchesUnlessAllowed)
{
    const Point inside{50, 50};
    // While a block animation without AllowUserInteraction runs, hit testing skips the animating
    // view and the point lands on root. Once the animation has ended, the view is found again.
    ui::animate(0.3, [&] { view->setAlpha(0.5); });
    EXPECT_EQ(root->hitTest(inside, nullptr), root);
    advance(0.3);
    EXPECT_EQ(root->hitTest(inside, nullptr), view);

    // With AllowUserInteraction the view stays hittable from the moment the animation is added,
    // delay included.
    ui::animate(0.3, 0.2, AllowUserInteraction, [&] { view->setAlpha(1); });
    EXPECT_EQ(root->hitTest(inside, nullptr), view);

    // Options 0 carries no interaction flag, so the view drops out of hit testing as soon as the
    // animation is added, before its 0.5 s delay has passed.
    ui::animate(0.3, 0.5, 0, [&] { view->setCenter({60, 60}); });
    EXPECT_EQ(root->hitTest(inside, nullptr), root) << "also during the delay";
}

TEST_F(AnimationTest, RepeatingRotationOnTheLayerLeavesTheModelAlone)
{
    // A full turn every 0.6 s, cumulative and repeated without end. After 0.15 s, a quarter
    // period, the shown angle is π/2. A thousand periods later the same phase gives the same
    // angle, while the model transform stays identity and didStop is not called.
    ui::LayerAnimation spin = ui::LayerAnimation::rotation(0, 2 * M_PI, 0.6);
    spin.cumulative = true;
    spin.repeatCount = std::numeric_limits<double>::infinity();
    std::vector<bool> stops;
    spin.didStop = [&](bool f) { stops.push_back(f); };
    view->layer().addAnimation(spin, "rotationAnimation");
    EXPECT_EQ(view->layer().animationKeys(), QStringList{"rotationAnimation"});
    advance(0.15);
    EXPECT_NEAR(view->presentationTransform().angle(), M_PI / 2, kClockSlack);
    advance(0.6 * 1000); // a thousand turns later
    EXPECT_NEAR(view->presentationTransform().angle(), M_PI / 2, kClockSlack);
    EXPECT_EQ(view->transform(), Transform::identity());
    EXPECT_TRUE(stops.empty());
    EXPECT_EQ(root->hitTest({50, 50}, nullptr), view) << "layer animations do not block touches";

    // Removing by key drops the presentation back to the model at once. didStop(false) is
    // delivered only after the loop runs, and the key no longer resolves to an animation.
    view->layer().removeAnimation("rotationAnimation");
    EXPECT_EQ(view->presentationTransform(), Transform::identity());
    runUntilIdle();
    EXPECT_EQ(stops, std::vector<bool>{false});
    EXPECT_EQ(view->layer().animationForKey("rotationAnimation"), nullptr);
}

TEST_F(AnimationTest, GroupMovesAlongAPathWhileScalingAndFading)
{
    view->setCenter({50, 50});
    // A quadratic path that starts at the view's centre (50, 50), uses (250, 50) as its control
    // point and ends at (250, 400).
    QPainterPath path(QPointF(50, 50));
    path.quadTo(QPointF(250, 50), QPointF(250, 400));
    // The children are given duration 0 and must run over the group's 0.45 s. At 0.225 s the
    // centre is at the path's half point, the scale is 1 + (0.6 − 1) / 2 = 0.8 and the opacity is
    // 1 + (0.5 − 1) / 2 = 0.75.
    const ui::LayerAnimation group = ui::LayerAnimation::group(
        {ui::LayerAnimation::position(path, 0), ui::LayerAnimation::transform({}, Transform::scale(0.6, 0.6), 0),
         ui::LayerAnimation::opacity(1, 0.5, 0)},
        0.45);
    std::vector<bool> stops;
    // didStop is set on a copy, so group itself carries no stop callback.
    ui::LayerAnimation withStop = group;
    withStop.didStop = [&](bool f) { stops.push_back(f); };
    view->layer().addAnimation(withStop, "group");
    bool removedLater = false;
    // Schedules removal from the superview at 0.44 s, just before the group ends at 0.45 s. The
    // group's didStop must still report true after the view has left its superview.
    base::after(0.44, [&] {
        view->removeFromSuperview();
        removedLater = true;
    });

    advance(0.225);
    const Point c = view->presentationCenter();
    const QPointF half = path.pointAtPercent(0.5);
    EXPECT_NEAR(c.x, half.x(), kClockSlack);
    EXPECT_NEAR(c.y, half.y(), kClockSlack);
    EXPECT_NEAR(view->presentationTransform().a, 0.8, kClockSlack);
    EXPECT_NEAR(view->presentationAlpha(), 0.75, kClockSlack);
    // Layer animations leave the model centre where it was.
    EXPECT_EQ(view->center(), (Point{50, 50}));

    advance(0.225);
    EXPECT_TRUE(removedLater);
    EXPECT_EQ(stops, std::vector<bool>{true});
    EXPECT_EQ(view->presentationCenter(), (Point{50, 50})) << "removed on completion";

    // Kept on screen when not removed on completion.
    ui::LayerAnimation kept = ui::LayerAnimation::opacity(1, 0.2, 0.3);
    // With removedOnCompletion false, the 0.3 s fade to 0.2 keeps showing its end value long after
    // finishing, yet counts as not running. Only removeAllAnimations returns the shown alpha to
    // the model's 1.
    kept.removedOnCompletion = false;
    view->layer().addAnimation(kept, "fade");
    advance(1);
    EXPECT_NEAR(view->presentationAlpha(), 0.2, kClockSlack);
    EXPECT_FALSE(view->hasRunningAnimations());
    view->layer().removeAllAnimations();
    EXPECT_EQ(view->presentationAlpha(), 1);
}

TEST_F(AnimationTest, AutoreversingRepeatsEndWhereTheyStarted)
{
    // A linear 0.5 s swing to π/12 that plays back after each forward run, twice, so each
    // repetition takes 1 s and the whole swing 2 s. At 0.25 s it is half way out (π/24), at 0.75 s
    // half way back (again π/24), and at 2 s both round trips are over and the key is gone.
    ui::LayerAnimation swing = ui::LayerAnimation::rotation(0, M_PI / 12, 0.5);
    swing.autoreverses = true;
    swing.repeatCount = 2;
    swing.curve = ui::TimingCurve::Linear;
    view->layer().addAnimation(swing, "swing");
    advance(0.25);
    EXPECT_NEAR(view->presentationTransform().angle(), M_PI / 24, kClockSlack);
    advance(0.5);
    EXPECT_NEAR(view->presentationTransform().angle(), M_PI / 24, kClockSlack) << "on the way back";
    advance(1.25);
    EXPECT_EQ(view->layer().animationKeys(), QStringList{}) << "ended after two round trips";
}

TEST_F(AnimationTest, ActivityIndicatorTurnsOnlyWhileAnimating)
{
    // The WhiteLarge style gives a 37×37 frame. Stopped, with hiding when stopped, the indicator
    // starts hidden. Animating shows it and turns it a quarter after 0.25 s; stopping hides it
    // again and leaves nothing running under root; clearing hidesWhenStopped shows it while
    // stopped.
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    root->addSubview(spinner);
    EXPECT_EQ(spinner->frame().size, (ui::Size{37, 37}));
    EXPECT_TRUE(spinner->isHidden()) << "hidden while stopped";
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    advance(0.25);
    EXPECT_NEAR(spinner->presentationTransform().angle(), M_PI / 2, kClockSlack);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(root->hasRunningAnimations());
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
}

TEST_F(AnimationTest, TurnsAboutTheHorizontalAxisAsAVerticalSquashWithScaleAndLift)
{
    using P = ui::LayerAnimation::Property;
    // The view's own scale 2 stays the model transform and multiplies every shown value.
    view->setTransform(Transform::scale(2, 2));
    // The start values left as std::nullopt begin at 0 for the turn and 1 for the scale, going by
    // the expected table. The group lasts 2 s, and the lift (0 → 4) and scale (1 → 0.5) children,
    // given duration 0, run over those 2 s. The repeated 1 s turn about the x axis shows in 2D
    // only as the y scale cos(angle).
    auto turn = ui::LayerAnimation::along(P::RotationX, std::nullopt, 2 * M_PI, 1.0);
    turn.repeatCount = 3;
    auto group = ui::LayerAnimation::group(
        {ui::LayerAnimation::along(P::TranslationY, 0.0, 4, 0), turn, ui::LayerAnimation::along(P::Scale, std::nullopt, 0.5, 0)},
        2.0);
    group.removedOnCompletion = false;
    view->layer().addAnimation(group, "group");
    const struct {
        double at;      // seconds since the start
        double squash;  // cos of the turn
        double scale;   // the uniform scale
        double lift;    // points down, before the view's own scale
    } frames[] = {
        {0.25, 0.0, 0.9375, 0.5}, // a quarter turn: edge on
        {0.5, -1.0, 0.875, 1.0},  // half a turn: upside down
        {1.0, 1.0, 0.75, 2.0},    // one turn, the second repetition starts
        {1.25, 0.0, 0.6875, 2.5},
    };
    // Traced at 0.5 s: the turn is at π, cos −1; the scale is 1 − 0.5 × 0.25 = 0.875; the lift is
    // 4 × 0.25 = 1. With the outer scale 2 this gives a = 1.75, d = −1.75 and ty = 2.
    double now = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(f.at);
        // advance takes steps, so each row moves the clock by the gap since the previous row.
        advance(f.at - now);
        now = f.at;
        const Transform t = view->presentationTransform();
        // Scaled, squashed, then lifted (the children apply inside out,
        // the first outermost), then the view's own scale 2.
        EXPECT_NEAR(t.a, 2 * f.scale, 1e-3);
        EXPECT_NEAR(t.d, 2 * f.scale * f.squash, 1e-3);
        EXPECT_NEAR(t.ty, 2 * f.lift, 1e-3);
    }
    // After the 2 s group, removedOnCompletion false holds the final scale 0.5 on screen, shown as
    // a = 1, while the model keeps scale 2.
    advance(5);
    EXPECT_NEAR(view->presentationTransform().a, 2 * 0.5, 1e-3) << "kept after the end";
    EXPECT_EQ(view->transform(), Transform::scale(2, 2));
}

} // namespace
