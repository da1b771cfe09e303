/*
 * Shared colours of the address screens. The greys are white levels out of 255 (kPageGrey is
 * 230/255); kFilledBox and kTeal are given as RGB values.
 */
#pragma once

// The colours of the address screens.

#include "platform/views/color.h"

namespace addressstyle {

inline const ui::Color kPageGrey = ui::Color::white(230.0 / 255);
inline const ui::Color kTitleBarGrey = ui::Color::white(249.0 / 255);
inline const ui::Color kTitleGrey = ui::Color::white(51.0 / 255);
inline const ui::Color kTextGrey = ui::Color::white(102.0 / 255);
inline const ui::Color kLineGrey = ui::Color::white(224.0 / 255);
inline const ui::Color kFilledBox = ui::Color::rgb255(248, 248, 247);
inline const ui::Color kTeal = ui::Color::rgb255(94, 213, 212);

} // namespace addressstyle
