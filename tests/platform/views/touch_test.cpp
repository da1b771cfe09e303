/*
 * Drives touches through TouchSimulator on a small view tree: a 320 by 480 root holding a TouchLog
 * area that covers y 100 to 300. Tests check hit-testing, delivery up the superview chain, tap
 * counts, the tap, long-press, swipe, pan and pinch recognizers, failure requirements and
 * exclusivity between recognizers, delegate filtering, and Button and PageControl behaviour.
 * Recognizers come from the fixture's recognizer helper, whose action appends the recognizer's
 * name and a mark for its state to events, so the order of recognition is checked as a string such
 * as "pan+ pan~ pan! ". Time-based recognizers are driven with advance from MainLoopTest, so
 * durations are stepped exactly rather than waited for.
 */
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/page_control.h"
#include "platform/views/touch_dispatcher.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/view.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using ui::GestureState;
using ui::Point;
using ui::Rect;
using ui::View;

// A view that records the touches it gets.
class TouchLog : public View {
public:
    using View::View;
    // Logs one letter per phase and keeps the first touch of each began set, so tests can ask for
    // its view, location and tap count.
    void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { log += "b"; last = t.front(); }
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override { log += "m"; }
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { log += "e"; }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { log += "c"; }
    std::string log;
    std::shared_ptr<ui::Touch> last;
};

// A gesture delegate with answers set per test.
class Delegate : public ui::GestureRecognizerDelegate {
public:
    // Tells the recognizer which delegate methods to call; the others are not asked.
    bool implements(Op op) const override { return op == Op::ShouldReceiveTouch || op == Op::ShouldRecognizeSimultaneously; }
    bool shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override
    {
        // Refuses touches whose hit view is a Button or a Label, so the recognizer never sees
        // them.
        return !std::dynamic_pointer_cast<ui::Button>(touch.view()) && !std::dynamic_pointer_cast<ui::Label>(touch.view());
    }
    // Tests flip together to allow or forbid recognizing alongside another recognizer.
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override { return together; }
    bool together = false;
};

class TouchTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // Touches with y between 100 and 300 land in area; the simulator posts touches into root.
        root = std::make_shared<View>(Rect{{0, 0}, {320, 480}});
        area = std::make_shared<TouchLog>(Rect{{0, 100}, {320, 200}});
        root->addSubview(area);
        fingers = std::make_unique<ui::TouchSimulator>(root);
    }

    template <class R>
    std::shared_ptr<R> recognizer(std::string name, std::shared_ptr<View> on = nullptr)
    {
        // The name is captured by value; states map to + Began, ~ Changed, ! Ended (also what a
        // tap reports when recognized), x Cancelled and ? otherwise.
        auto r = std::make_shared<R>([this, name](ui::GestureRecognizer& g) {
            const char* s = g.state() == GestureState::Began ? "+" : g.state() == GestureState::Changed ? "~"
                : g.state() == GestureState::Ended ? "!" : g.state() == GestureState::Cancelled ? "x" : "?";
            events += name + s + " ";
        });
        (on ? on : area)->addGestureRecognizer(r);
        return r;
    }

    std::shared_ptr<View> root;
    std::shared_ptr<TouchLog> area;
    std::unique_ptr<ui::TouchSimulator> fingers;
    std::string events;
};

TEST_F(TouchTest, TouchesReachTheHitViewAndUnhandledOnesGoUpTheChain)
{
    auto inner = std::make_shared<View>(Rect{{10, 10}, {50, 50}});
    area->addSubview(inner);
    // tap returns the hit view: (20, 120) in root is (20, 20) in area, inside inner, which spans
    // 10 to 60, and (10, 10) in inner.
    EXPECT_EQ(fingers->tap({20, 120}), inner);
    // inner has no touch overrides, yet the touch's view stays inner while area logs its phases.
    EXPECT_EQ(area->log, "be") << "a plain view passes its touches to its superview";
    EXPECT_EQ(area->last->view(), inner);
    EXPECT_EQ(area->last->locationInView(area.get()), (Point{20, 20}));
    EXPECT_EQ(area->last->locationInView(inner.get()), (Point{10, 10}));

    area->log.clear();
    // Four steps give four moves between the began and the end.
    fingers->drag({100, 150}, {100, 250}, 0.1, 4);
    EXPECT_EQ(area->log, "bmmmme");
    // y 400 lies below area, which ends at 300, so root is hit and area's log does not change.
    EXPECT_EQ(fingers->tap({100, 400}), root);
    EXPECT_EQ(area->log, "bmmmme");

    // Quick taps at one place count up.
    fingers->tap({100, 150});
    EXPECT_EQ(area->last->tapCount(), 1);
    // A second tap a few points away and right after the first counts 2.
    fingers->tap({105, 152});
    EXPECT_EQ(area->last->tapCount(), 2);
    // After half a second the count starts again at 1.
    advance(0.5);
    fingers->tap({105, 152});
    EXPECT_EQ(area->last->tapCount(), 1);
}

TEST_F(TouchTest, TapRecognizedCancelsTheViewsTouchesUnlessToldNot)
{
    // A tap recognizer cancels touches in its view by default.
    auto tap = recognizer<ui::TapGestureRecognizer>("tap");
    fingers->tap({50, 150});
    EXPECT_EQ(events, "tap! ");
    // The view gets began and then cancelled instead of ended.
    EXPECT_EQ(area->log, "bc") << "the touch ended in the recognizer, so the view is told it was cancelled";
    EXPECT_EQ(tap->state(), GestureState::Possible) << "ready for the next touch";
    EXPECT_EQ(tap->locationInView(area.get()), (Point{50, 50}));

    area->log.clear();
    // With cancelling off, the view sees the touch end normally.
    tap->setCancelsTouchesInView(false);
    fingers->tap({50, 150});
    EXPECT_EQ(area->log, "be");

    events.clear();
    // Moving 30 points over three steps fails the tap.
    fingers->drag({50, 150}, {50, 180}, 0.1, 3);
    EXPECT_EQ(events, "") << "a tap that moves is no tap";
    // A disabled recognizer reports nothing.
    tap->setEnabled(false);
    fingers->tap({50, 150});
    EXPECT_EQ(events, "");
}

TEST_F(TouchTest, SingleTapWaitsForTheDoubleTapToFail)
{
    auto single = recognizer<ui::TapGestureRecognizer>("one");
    auto twice = recognizer<ui::TapGestureRecognizer>("two");
    twice->numberOfTapsRequired = 2;
    // single may not recognize until twice has failed.
    single->requireToFail(twice);

    fingers->tap({50, 150});
    EXPECT_EQ(events, "") << "the single tap waits";
    // twice waits between 0.34 and 0.36 seconds after the tap for a second one; once that passes
    // it fails and single fires.
    advance(0.34);
    EXPECT_EQ(events, "");
    advance(0.02);
    EXPECT_EQ(events, "one! ") << "the double tap timed out";

    events.clear();
    // The second argument is the number of quick taps.
    fingers->tap({50, 150}, 2);
    EXPECT_EQ(events, "two! ");
    advance(1);
    EXPECT_EQ(events, "two! ") << "the single tap failed with it";

    events.clear();
    // Three taps: the first two make the double tap, and the third starts a new sequence that ends
    // as a single tap once twice times out.
    fingers->tap({50, 150}, 3);
    advance(1);
    EXPECT_EQ(events, "two! one! ") << "a third tap starts anew";
}

TEST_F(TouchTest, LongPressBeginsAfterItsDurationAndEndsOnLift)
{
    auto press = recognizer<ui::LongPressGestureRecognizer>("press");
    auto tap = recognizer<ui::TapGestureRecognizer>("tap");
    // Finger 0 stays down; the long press begins between 0.49 and 0.51 seconds.
    fingers->press(0, {50, 150});
    advance(0.49);
    EXPECT_EQ(events, "");
    advance(0.02);
    EXPECT_EQ(events, "press+ ");
    // Moving 10 points after it began is a change, not a failure, and lifting ends it.
    fingers->move(0, {60, 150});
    fingers->release(0, {60, 150});
    EXPECT_EQ(events, "press+ press~ press! ") << "and the tap lost";

    events.clear();
    fingers->tap({50, 150});
    EXPECT_EQ(events, "tap! ");
    fingers->press(0, {50, 150});
    // Moving 20 points before the duration passes fails the long press, and the moved touch is no
    // tap either.
    fingers->move(0, {50, 170});
    advance(1);
    fingers->release(0, {50, 170});
    EXPECT_EQ(events, "tap! ") << "moving too far fails the long press";
}

TEST_F(TouchTest, SwipesByDirectionDistanceAndSpeed)
{
    auto left = recognizer<ui::SwipeGestureRecognizer>("left");
    left->direction = ui::SwipeDirection::Left;
    auto right = recognizer<ui::SwipeGestureRecognizer>("right");
    right->direction = ui::SwipeDirection::Right;

    struct Case {
        Point from, to;
        double duration;
        std::string want;
    };
    // Each drag takes 8 steps: 100 points in 0.2 seconds swipes left; rightwards with 10 points of
    // drift still counts; 40 points is too short; 100 points over 2 seconds too slow; 80 across by
    // 100 down too slanted.
    const Case cases[] = {
        {{200, 200}, {100, 200}, 0.2, "left! "},
        {{100, 200}, {200, 210}, 0.2, "right! "},
        {{100, 200}, {140, 200}, 0.2, ""},   // too short
        {{100, 200}, {200, 200}, 2.0, ""},   // too slow
        {{100, 150}, {180, 250}, 0.2, ""},   // too slanted
    };
    for (const Case& c : cases) {
        events.clear();
        fingers->drag(c.from, c.to, c.duration, 8);
        // The Point output comes from printers.h.
        EXPECT_EQ(events, c.want) << c.from << " to " << c.to << " in " << c.duration;
    }
}

TEST_F(TouchTest, PanReportsTranslationAndVelocity)
{
    auto pan = recognizer<ui::PanGestureRecognizer>("pan");
    Point translation, velocity;
    pan->addAction([&](ui::GestureRecognizer&) {
        translation = pan->translationInView(area.get());
        velocity = pan->velocityInView(area.get());
    });
    fingers->press(0, {100, 200});
    fingers->move(0, {105, 200});
    // A 5-point move stays under the threshold; the 30-point move later begins the pan.
    EXPECT_EQ(events, "") << "within the hysteresis";
    advance(0.1);
    fingers->move(0, {130, 200});
    EXPECT_EQ(events, "pan+ ");
    advance(0.1);
    fingers->move(0, {150, 220});
    // The translation counts from (130, 200), where the pan began, not from the press; 20 points
    // in 0.1 seconds is 200 points per second on each axis.
    EXPECT_EQ(translation, (Point{20, 20})) << "counted from where it began";
    EXPECT_NEAR(velocity.x, 200, 1);
    EXPECT_NEAR(velocity.y, 200, 1);
    // Resets the base to the current point, so the next 1-point move gives (1, 0).
    pan->setTranslation({0, 0}, area.get());
    fingers->move(0, {151, 220});
    EXPECT_EQ(translation, (Point{1, 0}));
    fingers->release(0, {151, 220});
    // One Began, a Changed for each of the last two moves, then Ended on release.
    EXPECT_EQ(events, "pan+ pan~ pan~ pan! ");
    // area saw the began, the 5-point move before the pan began, then a cancel.
    EXPECT_EQ(area->log, "bmc") << "the view's touch was cancelled when the pan began";
}

TEST_F(TouchTest, PinchScalesByTheDistanceBetweenTwoFingers)
{
    auto pinch = recognizer<ui::PinchGestureRecognizer>("pinch");
    double scale = 0;
    pinch->addAction([&](ui::GestureRecognizer&) { scale = pinch->scale; });
    // Two fingers about the centre moved from 100 to 200 points apart give a scale of exactly 2.
    fingers->pinch({160, 200}, 100, 200, 0.3, 10);
    EXPECT_NEAR(scale, 2.0, 1e-9);
    // Only the first and last events are checked; the number of Changed events depends on the
    // steps.
    EXPECT_EQ(events.substr(0, 7), "pinch+ ");
    EXPECT_EQ(events.substr(events.size() - 7), "pinch! ");

    events.clear();
    fingers->tap({160, 200});
    EXPECT_EQ(events, "") << "one finger is no pinch";
}

TEST_F(TouchTest, ACancelledTouchCancelsAGestureInProgressAndFailsOneNotBegun)
{
    // Each case makes its recognizer, puts fingers down and cancels them;
    // then the same gesture made again must be recognized.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ui::GestureRecognizer>()> make;
        int fingerCount;
        std::function<void()> fingersDown;
        std::string cancelled; // what the recognizer's action saw
        std::function<void()> again;
        std::string recognizedAgain; // its last event
    };
    const auto tap = [this] { return recognizer<ui::TapGestureRecognizer>("tap"); };
    const auto swipe = [this] { return recognizer<ui::SwipeGestureRecognizer>("swipe"); };
    const auto pan = [this] { return recognizer<ui::PanGestureRecognizer>("pan"); };
    const auto press = [this] { return recognizer<ui::LongPressGestureRecognizer>("press"); };
    const auto pinch = [this] { return recognizer<ui::PinchGestureRecognizer>("pinch"); };
    // Returns a closure that puts finger 0 down and moves it once.
    const auto down = [this](Point at, Point to) {
        return [this, at, to] {
            fingers->press(0, at);
            fingers->move(0, to);
        };
    };
    // Fingers start 100 apart; moving finger 0 to 108 makes them 102 apart, too little to begin a
    // pinch, while 60 makes them 150 apart and begins it.
    const auto twoDown = [this](double moveTo) {
        return [this, moveTo] {
            fingers->press(0, {110, 200});
            fingers->press(1, {210, 200});
            fingers->move(0, {moveTo, 200});
        };
    };
    const auto drag = [this] { fingers->drag({100, 200}, {200, 200}, 0.2, 4); };
    const auto longPress = [this] { fingers->longPress({100, 200}); };
    const auto pinchOut = [this] { fingers->pinch({160, 200}, 100, 200, 0.3, 4); };
    // Holding for 0.6 seconds passes the long-press duration, so it begins before the cancel.
    const auto held = [this] {
        fingers->press(0, {100, 200});
        advance(0.6);
    };
    // Cases whose fingers move too little cancel silently; begun ones report x. Every recognizer
    // must then recognize the gesture again.
    const Case cases[] = {
        {"tap", tap, 1, down({100, 200}, {102, 200}), "", [this] { fingers->tap({100, 200}); }, "tap! "},
        {"swipe", swipe, 1, down({100, 200}, {120, 200}), "", drag, "swipe! "},
        {"pan not begun", pan, 1, down({100, 200}, {105, 200}), "", drag, "pan! "},
        {"pan begun", pan, 1, down({100, 200}, {130, 200}), "pan+ panx ", drag, "pan! "},
        {"long press not begun", press, 1, down({100, 200}, {100, 200}), "", longPress, "press! "},
        {"long press begun", press, 1, held, "press+ pressx ", longPress, "press! "},
        {"pinch not begun", pinch, 2, twoDown(108), "", pinchOut, "pinch! "},
        {"pinch begun", pinch, 2, twoDown(60), "pinch+ pinchx ", pinchOut, "pinch! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        auto r = c.make();
        c.fingersDown();
        // Every finger used by the case is cancelled.
        for (int finger = 0; finger < c.fingerCount; ++finger)
            fingers->cancel(finger);
        // Lets any pending timers run out so no late event joins events.
        advance(1);
        EXPECT_EQ(events, c.cancelled);

        events.clear();
        c.again();
        advance(1);
        // ends_with because a drag or pinch also reports + and ~ before its final event.
        EXPECT_TRUE(events.ends_with(c.recognizedAgain)) << events << ": the recognizer was reset";
        // Removed so the next case's recognizer is the only one on area.
        area->removeGestureRecognizer(r.get());
    }
}

TEST_F(TouchTest, RecognizersAreExclusiveUnlessTheDelegateAllows)
{
    auto delegate = std::make_shared<Delegate>();
    auto pan = recognizer<ui::PanGestureRecognizer>("pan");
    // The swipe sits on root, so touches in area reach both recognizers.
    auto swipe = recognizer<ui::SwipeGestureRecognizer>("swipe", root);
    swipe->direction = ui::SwipeDirection::Right;
    // Without the delegate the pan wins and the swipe never reports.
    fingers->drag({50, 200}, {200, 200}, 0.2, 10);
    EXPECT_EQ(events.substr(0, 5), "pan+ ");
    EXPECT_EQ(events.find("swipe"), std::string::npos);

    events.clear();
    pan->setDelegate(delegate);
    // The delegate now allows both at once, so both end.
    delegate->together = true;
    fingers->drag({50, 200}, {200, 200}, 0.2, 10);
    EXPECT_NE(events.find("swipe! "), std::string::npos);
    EXPECT_NE(events.find("pan! "), std::string::npos);

    // A pan that waits for the swipe to fail.
    events.clear();
    delegate->together = false;
    // The pan now waits for the swipe; the swipe succeeds, so the pan fails and only the swipe
    // reports.
    pan->requireToFail(swipe);
    fingers->drag({50, 200}, {200, 200}, 0.2, 10);
    EXPECT_EQ(events, "swipe! ");
}

TEST_F(TouchTest, DelegateKeepsTouchesOnButtonsAndLabelsFromTheRecognizer)
{
    auto delegate = std::make_shared<Delegate>();
    auto tap = recognizer<ui::TapGestureRecognizer>("tap");
    tap->setDelegate(delegate);
    auto label = std::make_shared<ui::Label>(Rect{{0, 0}, {100, 40}});
    // The label must take touches to be the hit view at the top left of area; the delegate then
    // keeps the tap from it.
    label->setUserInteractionEnabled(true);
    area->addSubview(label);
    fingers->tap({20, 120});
    EXPECT_EQ(events, "");
    // (200, 200) hits area itself, which the delegate lets through.
    fingers->tap({200, 200});
    EXPECT_EQ(events, "tap! ");
}

TEST_F(TouchTest, ButtonTargetActionStatesAndParentTaps)
{
    auto button = std::make_shared<ui::Button>(Rect{{10, 10}, {100, 40}});
    area->addSubview(button);
    auto parentTap = recognizer<ui::TapGestureRecognizer>("tap");

    struct Target {
        int ups = 0;
        void tapped(ui::Button&) { ++ups; }
    };
    auto target = std::make_shared<Target>();
    // The target is held by shared_ptr and called through a member pointer on TouchUpInside.
    button->addTarget(target, &Target::tapped, ui::ControlEvent::TouchUpInside);
    std::vector<ui::ControlEvents> seen;
    bool highlightedOnDown = false;
    button->addAction(ui::ControlEvent::AllTouchEvents, [&](ui::Control& c) {
        seen.push_back(0);
        // ORed over every touch event, so it records whether the button was ever highlighted
        // during the touch.
        highlightedOnDown = highlightedOnDown || c.isHighlighted();
    });

    fingers->tap(*button);
    EXPECT_EQ(target->ups, 1) << "the button keeps its tap";
    EXPECT_EQ(events, "") << "the parent's tap does not begin on a button";
    EXPECT_TRUE(highlightedOnDown);
    // The highlight is cleared after the lift.
    EXPECT_FALSE(button->isHighlighted());

    // Dragging off and lifting far away is no tap; lifting within 70 points is.
    fingers->drag({60, 130}, {60, 300}, 0.1, 3);
    EXPECT_EQ(target->ups, 1);
    fingers->drag({60, 130}, {60, 200}, 0.1, 3);
    EXPECT_EQ(target->ups, 2);

    // A disabled button lets the touch reach the parent's tap recognizer.
    button->setEnabled(false);
    fingers->tap(*button);
    EXPECT_EQ(target->ups, 2);
    EXPECT_EQ(events, "tap! ") << "a disabled button lets the touch through";

    button->setEnabled(true);
    // Removed by raw pointer.
    button->removeTarget(target.get());
    fingers->tap(*button);
    EXPECT_EQ(target->ups, 2);

    button->addTarget(target, &Target::tapped, ui::ControlEvent::TouchUpInside);
    // The button does not keep the target alive; the tap after the reset has to run with the
    // target gone.
    std::weak_ptr<Target> gone = target;
    target.reset();
    EXPECT_TRUE(gone.expired()) << "targets are held weakly";
    fingers->tap(*button);
}

TEST_F(TouchTest, ButtonShowsPerStateValuesWithNormalAsFallback)
{
    auto button = std::make_shared<ui::Button>(Rect{{0, 0}, {100, 40}});
    // Titles are set for Normal and Selected, the title colour only for Highlighted.
    button->setTitle("关注", ui::ControlStates::Normal);
    button->setTitle("已关注", ui::ControlStates::Selected);
    button->setTitleColor(ui::Color::red(), ui::ControlStates::Highlighted);
    EXPECT_EQ(button->currentTitle(), "关注");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "已关注");
    EXPECT_EQ(button->titleLabel()->text(), "已关注");
    button->setHighlighted(true);
    // Selected with Highlighted has no title, so it falls back to Normal, not to Selected.
    EXPECT_EQ(button->currentTitle(), "关注") << "selected and highlighted has no title of its own";
    button->setSelected(false);
    // Highlighted alone has the red colour.
    EXPECT_EQ(button->currentTitleColor(), ui::Color::red());
    button->setHighlighted(false);
    // No colour was set for Normal, so the default shows.
    EXPECT_EQ(button->currentTitleColor(), ui::Color::white()) << "the default title colour";
}

TEST_F(TouchTest, ButtonPlacesPictureAndTitleByTheirInsets)
{
    auto button = std::make_shared<ui::Button>(Rect{{0, 0}, {200, 40}});
    button->setImage(ui::Image::fromColor(ui::Color::red(), {20, 20}), ui::ControlStates::Normal);
    button->setTitle("ab", ui::ControlStates::Normal);
    // Lays out the image view and the title label.
    button->layoutIfNeeded();
    const Rect image = button->imageView()->frame();
    const Rect title = button->titleLabel()->frame();
    // The picture and title touch, the pair is centred on 100 in the 200-point width, and the
    // picture is centred at y 20.
    EXPECT_DOUBLE_EQ(image.maxX(), title.minX()) << "side by side";
    EXPECT_DOUBLE_EQ((image.minX() + title.maxX()) / 2, 100) << "centred as a group";
    EXPECT_DOUBLE_EQ(image.midY(), 20);

    // A 158-point inset on the picture's side moves it by half, 79 points, and a 40-point inset on
    // the title's other side moves it back by 20.
    button->setImageEdgeInsets({0, 158, 0, 0});
    button->setTitleEdgeInsets({0, 0, 0, 40});
    button->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(button->imageView()->frame().minX(), image.minX() + 79);
    EXPECT_DOUBLE_EQ(button->titleLabel()->frame().minX(), title.minX() - 20);
}

TEST_F(TouchTest, PageControlStepsTowardsTheTappedSide)
{
    // A 100 by 20 control at the top of area, at y 100 to 120 in root; taps right of its middle
    // step forward, taps left of it step back.
    auto pages = std::make_shared<ui::PageControl>(Rect{{0, 0}, {100, 20}});
    area->addSubview(pages);
    pages->setNumberOfPages(3);
    int changes = 0;
    pages->addAction(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });
    fingers->tap({80, 110});
    EXPECT_EQ(pages->currentPage(), 1);
    fingers->tap({80, 110});
    fingers->tap({80, 110});
    EXPECT_EQ(pages->currentPage(), 2) << "stops at the last page";
    // The third tap at the last page changes nothing and sends no event, so only two changes.
    EXPECT_EQ(changes, 2);
    fingers->tap({20, 110});
    EXPECT_EQ(pages->currentPage(), 1);
    // 7 is past the last page, so it is clamped to page 2.
    pages->setCurrentPage(7);
    EXPECT_EQ(pages->currentPage(), 2);
    // Three dots of 7 and two gaps of 9 give 39 by 7.
    EXPECT_EQ(pages->sizeForNumberOfPages(3), (ui::Size{3 * 7 + 2 * 9, 7}));
}

TEST_F(TouchTest, RemovingTheTouchedViewMidTouchIsSafe)
{
    auto tap = recognizer<ui::TapGestureRecognizer>("tap");
    // The finger goes down on area, which is then removed and released before the finger lifts.
    fingers->press(0, {50, 150});
    area->removeFromSuperview();
    area.reset();
    fingers->release(0, {50, 150});
    // The tap still completes on release after its view is gone.
    EXPECT_EQ(events, "tap! ");
    // With area gone, (50, 150) hits root, which has no recognizer, so no new event.
    fingers->tap({50, 150});
    EXPECT_EQ(events, "tap! ");
    tap.reset();
}

} // namespace
