/*
 * Tests that simulated motions reach the first responder and pass up its responder chain to a view
 * controller. Each ShakeController writes what it receives into a shared Recorder, and the test
 * checks that log after each simulated motion. The fixture clears the global first responder on
 * tear-down, so no test leaves one set for the next.
 */
#include "platform/views/motion.h"

#include "platform/views/view.h"
#include "platform/views/view_controller.h"
#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Records the motions that reach it, as "<who> began" etc.
class Recorder {
public:
    QStringList log;
};

class ShakeController : public ui::ViewController {
public:
    // `can` is returned by canBecomeFirstResponder, so a controller built with false refuses to
    // become first responder.
    ShakeController(Recorder& r, bool can)
        : recorder(r)
        , can_(can)
    {
    }
    bool canBecomeFirstResponder() const override { return can_; }
    void motionBegan(ui::MotionSubtype m, const ui::MotionEvent&) override { note("began", m); }
    void motionEnded(ui::MotionSubtype m, const ui::MotionEvent&) override { note("ended", m); }
    void motionCancelled(ui::MotionSubtype m, const ui::MotionEvent&) override { note("cancelled", m); }
    Recorder& recorder;

private:
    void note(const char* what, ui::MotionSubtype m)
    {
        // The subtype is logged as its integer value, which the expectations compare as "1".
        recorder.log << QStringLiteral("controller %1 %2").arg(what).arg(int(m));
    }
    bool can_;
};

class Field : public ui::View {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
};

class MotionTest : public testsupport::MainLoopTest {
protected:
    void TearDown() override
    {
        // Without this, the process-wide first responder could still point at a view from the
        // finished test.
        ui::Motion::setFirstResponder(nullptr);
        MainLoopTest::TearDown();
    }
};

TEST_F(MotionTest, ShakesReachTheFirstResponderAndPassUpItsChain)
{
    Recorder recorder;
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {320, 480}});
    window->makeKeyAndVisible();
    auto screen = std::make_shared<ShakeController>(recorder, true);
    window->setRootViewController(screen);
    runUntilIdle();
    ui::MotionSimulator motion;

    // Nobody is first responder: nothing is told.
    motion.shake();
    EXPECT_TRUE(recorder.log.isEmpty());

    ASSERT_TRUE(screen->becomeFirstResponder());
    EXPECT_TRUE(screen->isFirstResponder());
    motion.began();
    motion.cancelled();
    // shake() is logged as a began followed by an ended.
    motion.shake();
    EXPECT_EQ(recorder.log, (QStringList{"controller began 1", "controller cancelled 1", "controller began 1",
                                         "controller ended 1"}));

    // A view taking typed text comes first; what it does not take goes up
    // its chain to the controller of the root view.
    recorder.log.clear();
    auto field = std::make_shared<Field>(ui::Rect{{0, 0}, {100, 30}});
    screen->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Field does not override the motion handlers, so the began below goes up its chain and is
    // logged by the screen's controller.
    EXPECT_EQ(ui::Motion::target(), field);
    motion.began();
    EXPECT_EQ(recorder.log, QStringList{"controller began 1"});
    field->resignFirstResponder();

    // A controller that cannot, or whose view left the window, takes none.
    recorder.log.clear();
    auto other = std::make_shared<ShakeController>(recorder, false);
    // The refusal leaves the screen as first responder.
    EXPECT_FALSE(other->becomeFirstResponder());
    EXPECT_TRUE(screen->isFirstResponder());
    window->setRootViewController(nullptr);
    screen->view()->removeFromSuperview();
    // The screen is still first responder, but its view has left the window, so nothing is logged.
    motion.shake();
    EXPECT_TRUE(recorder.log.isEmpty());
    screen->resignFirstResponder();
    EXPECT_FALSE(ui::Motion::firstResponderController());
}

} // namespace
