#pragma once

#include "platform/views/animation.h"

#include <functional>
#include <memory>

namespace ui {

class View;

// How a view's content changes over to its new look.
enum class TransitionType {
    Push,          // the new content pushes the old out, coming in from a side
    CrossDissolve, // the old content fades out over the new
};
// The side the new content comes from (push only).
enum class TransitionSubtype { FromLeft, FromRight, FromTop, FromBottom };

struct Transition {
    TransitionType type = TransitionType::CrossDissolve;
    TransitionSubtype subtype = TransitionSubtype::FromRight;
    double duration = 0.25;
    TimingCurve curve = TimingCurve::EaseInOut;
};

// Runs `changes` now and shows what they did to the view (its content, its
// subviews, a reload) as the transition: the view's old look is painted
// before the changes, its new look after them, and the two are moved or
// faded over the view's frame on the main loop's clock. The view holds its
// new state at once; meanwhile it is covered (a push hides it until the end,
// so that nothing shows through). `completion` runs once when the
// transition ends (true), or on the next turn when there is nothing to show
// (a view without a superview or without size).
void transitionWithView(View& view, const Transition& transition, const std::function<void()>& changes,
                        Completion completion = {});

// The side a push transition between two views comes from.
enum class TransitionSide { FromRight, FromLeft };

// A push transition between two views side by side in one superview: the
// coming view slides in from `side` over the leaving view's place while the
// leaving view slides out the other way, both over `duration` with `curve`.
// Both end where the coming view stood; `completion` runs as for animate().
// A null leaving view: only the coming view slides in.
void pushTransition(const std::shared_ptr<View>& leaving, const std::shared_ptr<View>& coming, TransitionSide side,
                    double duration, TimingCurve curve, Completion completion = {});

} // namespace ui
