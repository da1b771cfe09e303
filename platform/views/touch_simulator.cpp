/*
 * Plays scripted finger sequences for tests through a TouchDispatcher built over the same root
 * view. Every gesture is built from press, move and release on finger ids, 0 for one finger and 0
 * and 1 for a pinch, so each touch takes the dispatcher's usual path. Press lays out the root
 * before the touch goes down, so hit-testing sees current frames. Timed gestures call wait between
 * steps; it moves the main loop's clock only when that clock is manual and the interval is
 * positive, and otherwise the steps run back to back.
 */
#include "platform/views/touch_simulator.h"

#include "platform/base/run_loop.h"
#include "platform/views/touch_dispatcher.h"
#include "platform/views/view.h"

#include <algorithm>
#include <cmath>

namespace ui {

TouchSimulator::TouchSimulator(const std::shared_ptr<View>& root)
    : root_(root), dispatcher_(std::make_unique<TouchDispatcher>(root))
{
}

TouchSimulator::~TouchSimulator() = default;

void TouchSimulator::wait(double seconds)
{
    base::RunLoop& loop = base::RunLoop::main();
    // A real clock cannot be moved, so the steps then follow each other with no time between them.
    // Zero or negative waits do nothing in either case.
    if (loop.isManual() && seconds > 0)
        loop.advance(seconds);
}

std::shared_ptr<View> TouchSimulator::press(int finger, Point point)
{
    // Pending frame changes are applied before the hit test, or the touch could land on stale
    // geometry. A null root skips layout and leaves the hit test to the dispatcher.
    if (root_)
        root_->layoutIfNeeded();
    return dispatcher_->touchBegan(finger, point);
}

void TouchSimulator::move(int finger, Point point)
{
    dispatcher_->touchMoved(finger, point);
}

void TouchSimulator::release(int finger, Point point)
{
    dispatcher_->touchEnded(finger, point);
}

void TouchSimulator::cancel(int finger)
{
    dispatcher_->touchCancelled(finger);
}

std::shared_ptr<View> TouchSimulator::tap(Point point, int count)
{
    std::shared_ptr<View> hit;
    // A count below 1 still taps once. Repeated taps use finger 0 at one point with no wait
    // between them, so they fall inside the dispatcher's multi-tap time and distance.
    for (int i = 0; i < std::max(1, count); ++i) {
        // Only the hit of the last press is returned.
        hit = press(0, point);
        release(0, point);
    }
    return hit;
}

Point TouchSimulator::centerOf(const View& view)
{
    const Rect b = view.bounds();
    // Converting to a null view gives root coordinates, which is the space the dispatcher expects.
    return view.convertPointTo(b.center(), nullptr);
}

std::shared_ptr<View> TouchSimulator::tap(const View& view, int count)
{
    return tap(centerOf(view), count);
}

void TouchSimulator::drag(Point from, Point to, double duration, int steps)
{
    // Clamped so the divisions below never divide by zero.
    steps = std::max(1, steps);
    press(0, from);
    for (int i = 1; i <= steps; ++i) {
        wait(duration / steps);
        // The fraction of the way covered, so the last step lands exactly on `to`: with 10 steps,
        // i = 10 gives k = 1.
        const double k = double(i) / steps;
        move(0, from + (to - from) * k);
    }
    release(0, to);
}

void TouchSimulator::dragBy(Point from, Point distance, double velocity, int steps)
{
    steps = std::max(1, steps);
    // Worked example: a distance of (300, 400) has length 500. With 10 steps and velocity 1000,
    // each step covers 50 points in 0.05 s. A velocity that is not positive, or a zero distance,
    // falls back to steps 0.02 s apart.
    const double length = std::hypot(distance.x, distance.y);
    // Even steps: the finger's speed between the last two is the velocity.
    const double interval = velocity > 0 && length > 0 ? length / steps / velocity : 0.02;
    press(0, from);
    for (int i = 1; i <= steps; ++i) {
        wait(interval);
        move(0, from + distance * (double(i) / steps));
    }
    const Point to = from + distance;
    // Without a velocity the finger holds still for 0.1 s and then reports a last move to the same
    // point, so the movement just before lifting shows no speed.
    if (!(velocity > 0)) {
        wait(0.1);
        move(0, to); // at rest
    }
    release(0, to);
}

void TouchSimulator::longPress(Point point, double duration)
{
    press(0, point);
    wait(duration);
    release(0, point);
}

void TouchSimulator::pinch(Point center, double startDistance, double endDistance, double duration, int steps)
{
    steps = std::max(1, steps);
    // Side -1 is the left finger and +1 the right, each half the distance from the centre at the
    // centre's y: a centre x of 100 and a distance of 40 give x 80 and x 120.
    auto at = [center](double d, int side) { return Point{center.x + side * d / 2, center.y}; };
    press(0, at(startDistance, -1));
    // Both fingers go down before any move, so even the first step already moves two fingers.
    press(1, at(startDistance, 1));
    for (int i = 1; i <= steps; ++i) {
        wait(duration / steps);
        const double d = startDistance + (endDistance - startDistance) * double(i) / steps;
        move(0, at(d, -1));
        move(1, at(d, 1));
    }
    release(0, at(endDistance, -1));
    release(1, at(endDistance, 1));
}

} // namespace ui
