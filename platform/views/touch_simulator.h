#pragma once

#include "platform/views/geometry.h"

#include <memory>

namespace ui {

class TouchDispatcher;
class View;

// Fingers for tests: taps, drags, long presses and pinches on a view tree,
// through the same dispatcher the window uses. Points are in the root view's
// coordinates. Layout runs before each touch goes down, as before a frame.
//
// Taps take no time. Drags, long presses and pinches move the main loop's
// clock (a manual clock in tests) between their steps, so timers, gesture
// timeouts and animations run as they would.
class TouchSimulator {
public:
    explicit TouchSimulator(const std::shared_ptr<View>& root);
    ~TouchSimulator();

    // One tap (or `count` quick taps) at a point. Returns the view the last
    // touch landed on (null: nothing takes touches there).
    std::shared_ptr<View> tap(Point point, int count = 1);
    // A tap at the centre of a view of the tree.
    std::shared_ptr<View> tap(const View& view, int count = 1);
    // Down at `from`, `steps` moves to `to` spread over `duration`, up.
    void drag(Point from, Point to, double duration = 0.3, int steps = 10);
    // A drag that moves the finger by `distance` and lifts it moving at
    // `velocity` points per second along the drag (0: it rests a moment
    // before lifting, so nothing is flung). A scroll view under the finger
    // moves its content by the same distance (less where it passes an edge).
    void dragBy(Point from, Point distance, double velocity = 0, int steps = 10);
    // Down, held for `duration`, up.
    void longPress(Point point, double duration = 0.8);
    // Two fingers about `center` on a horizontal line, from `startDistance`
    // apart to `endDistance` apart.
    void pinch(Point center, double startDistance, double endDistance, double duration = 0.3, int steps = 10);

    // Single steps, for anything else.
    std::shared_ptr<View> press(int finger, Point point);
    void move(int finger, Point point);
    void release(int finger, Point point);
    void cancel(int finger);

    // The centre of a view in root coordinates.
    static Point centerOf(const View& view);
    TouchDispatcher& dispatcher() { return *dispatcher_; }

private:
    void wait(double seconds);
    std::shared_ptr<View> root_;
    std::unique_ptr<TouchDispatcher> dispatcher_;
};

} // namespace ui
