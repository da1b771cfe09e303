#pragma once

#include "platform/views/animation.h"

#include <memory>

namespace ui {

class View;

// The side a push transition comes from.
enum class TransitionSide { FromRight, FromLeft };

// A push transition between two views side by side in one superview: the
// coming view slides in from `side` over the leaving view's place while the
// leaving view slides out the other way, both over `duration` with `curve`.
// Both end where the coming view stood; `completion` runs as for animate().
// A null leaving view: only the coming view slides in.
void pushTransition(const std::shared_ptr<View>& leaving, const std::shared_ptr<View>& coming, TransitionSide side,
                    double duration, TimingCurve curve, Completion completion = {});

} // namespace ui
