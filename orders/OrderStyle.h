#pragma once

// The look the shop screens share: the pink accent, the light background,
// hairlines and small label helpers.

#include "platform/device/device_info.h"
#include "platform/views/color.h"
#include "platform/views/font.h"
#include "platform/views/label.h"

#include <cmath>
#include <memory>

namespace orderstyle {

inline const ui::Color kPink = ui::Color::rgb255(255, 121, 168);
inline const ui::Color kBackground = ui::Color::rgb255(243, 241, 237);

// 0.5 point on screens of scale 2 or more, else 1.
inline double hairline()
{
    return device::info().scale >= 2 ? 0.5 : 1;
}

// The width of the label's text on one line.
inline double textWidth(const ui::Label& l)
{
    return std::ceil(l.sizeThatFits({1e6, 1e6}).width);
}

inline std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Font& font, const ui::Color& colour)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(font);
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

inline std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const ui::Color& colour)
{
    return label(frame, ui::Font::systemFont(size), colour);
}

} // namespace orderstyle
