#pragma once

#include "platform/views/geometry.h"

#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch down to lift (or cancel). Locations
// are kept in the coordinates of the root view the touch landed on.
class Touch {
public:
    TouchPhase phase() const { return phase_; }
    // Taps in quick succession at about the same place count up (2 for the
    // second tap of a double tap).
    int tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; }
    // The view the touch began in (the hit-tested view); null once removed.
    std::shared_ptr<View> view() const { return view_.lock(); }
    // The location in a view's coordinates; null: the root's coordinates.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

private:
    friend class TouchDispatcher;
    TouchPhase phase_ = TouchPhase::Began;
    int tapCount_ = 1;
    double timestamp_ = 0;
    Point location_;
    Point previous_;
    std::weak_ptr<View> view_;
    std::weak_ptr<View> root_;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// The touches of one moment: every finger down, not only the changed ones.
struct Event {
    TouchSet allTouches;
    double timestamp = 0;
};

// A motion of the device: only shaking is told apart.
enum class MotionSubtype { None = 0, Shake = 1 };
struct MotionEvent {
    MotionSubtype subtype = MotionSubtype::Shake;
    double timestamp = 0;
};

// Something that takes touches. Touches not handled go to the next responder
// (for a view: its superview); the defaults just pass them on.
class Responder {
public:
    virtual ~Responder() = default;
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // A scroll wheel or track pad moved by (dx, dy) points over this
    // responder; the default passes it on. Scrolling views take it.
    virtual void scrollWheel(double dx, double dy);
    // Motions (ui::Motion delivers them to the first responder); the
    // defaults pass them on.
    virtual void motionBegan(MotionSubtype motion, const MotionEvent& event);
    virtual void motionEnded(MotionSubtype motion, const MotionEvent& event);
    virtual void motionCancelled(MotionSubtype motion, const MotionEvent& event);
};

} // namespace ui
