#pragma once

// The fixed colours and the hairline of the coupon views.

#include "platform/device/device_info.h"
#include "platform/views/color.h"

namespace couponstyle {

inline const ui::Color kPink = ui::Color::rgb255(255, 121, 168);
inline const ui::Color kOrange = ui::Color::rgb255(255, 181, 64);
// Claimed or exhausted buttons.
inline const ui::Color kGreyButton = ui::Color::rgb255(153, 153, 153, 0.8);
inline const ui::Color kGrey153 = ui::Color::rgb255(153, 153, 153);
inline const ui::Color kText51 = ui::Color::rgb255(51, 51, 51);
// The sheet colour of the shop pop-up.
inline const ui::Color kSheet = ui::Color::rgb255(251, 246, 242);
inline constexpr double kSlide = 0.3;

// Half a point on screens of scale 2 or more, else one.
inline double hairline()
{
    return device::info().scale >= 2 ? 0.5 : 1;
}

} // namespace couponstyle
