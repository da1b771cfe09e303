#pragma once

#include "platform/views/responder.h"

#include <memory>

namespace ui {

class ViewController;

// Device motions (shaking), delivered along the responder chain from the
// first responder: the view that takes typed text when there is one, else
// the view controller that made itself first responder while its view is
// in a window. Nothing takes them when there is neither.
//
// The desktop window turns a held key chord into a shake (see README):
// pressing it begins the shake, letting go ends it and Esc while it is held
// cancels it. Tests use MotionSimulator.
class Motion {
public:
    static void began(MotionSubtype subtype = MotionSubtype::Shake);
    static void ended(MotionSubtype subtype = MotionSubtype::Shake);
    static void cancelled(MotionSubtype subtype = MotionSubtype::Shake);

    // The responder the next motion goes to; null when none.
    static std::shared_ptr<Responder> target();

    // Kept weakly; ViewController::becomeFirstResponder sets it.
    static void setFirstResponder(const std::shared_ptr<ViewController>& controller);
    static std::shared_ptr<ViewController> firstResponderController();
};

// Shakes for tests, through the same delivery as the window's.
class MotionSimulator {
public:
    void began() { Motion::began(); }
    void ended() { Motion::ended(); }
    void cancelled() { Motion::cancelled(); }
    // Began then ended.
    void shake()
    {
        began();
        ended();
    }
};

} // namespace ui
