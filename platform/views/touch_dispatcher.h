#pragma once

#include "platform/views/geometry.h"
#include "platform/views/responder.h"

#include <map>
#include <memory>

namespace ui {

class GestureArena;
class View;

// Delivers touches to a view tree: hit-tests where a finger goes down, hands
// the touches to the gesture recognizers of the hit view and the views above
// it, then to the hit view itself (unless a recognizer cancelled them).
// Points are in the root view's coordinates; fingers are told apart by id.
// The desktop window and the test helper both drive one of these.
class TouchDispatcher {
public:
    explicit TouchDispatcher(const std::shared_ptr<View>& root);
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Returns the view the touch landed on (null: none takes touches there).
    std::shared_ptr<View> touchBegan(int finger, Point point);
    void touchMoved(int finger, Point point);
    void touchEnded(int finger, Point point);
    void touchCancelled(int finger);
    // Cancels every finger down (the window lost the mouse).
    void cancelAll();
    // Sends a scroll-wheel movement to the view under the point.
    void scrollWheel(Point point, double dx, double dy);

    bool isTracking() const { return !fingers_.empty(); }
    std::shared_ptr<View> root() const { return root_.lock(); }

    // Taps closer in time and place than this count up (Touch::tapCount).
    static constexpr double kMultiTapInterval = 0.35;
    static constexpr double kMultiTapDistance = 45;

private:
    struct Finger;
    Event makeEvent() const;
    void finish(int finger, bool cancelled);

    std::weak_ptr<View> root_;
    std::map<int, std::shared_ptr<Finger>> fingers_;
    std::shared_ptr<GestureArena> arena_;
    double lastTapTime_ = -1e9;
    Point lastTapLocation_;
    int lastTapCount_ = 0;
};

} // namespace ui
