#pragma once
// The one animation of the paging cycle: 0.3 s, at once, touches allowed.

#include "platform/views/animation.h"

#include <functional>

namespace paging {

inline constexpr double kDuration = 0.3;

inline void animateAllowingTouches(const std::function<void()>& changes, ui::Completion completion = {})
{
    ui::animate(kDuration, 0, ui::AnimationOption::AllowUserInteraction, changes, std::move(completion));
}

} // namespace paging
