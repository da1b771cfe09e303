/*
 * Shared colours of the review screens, as inline constants with one definition across all
 * including files. Greys are given as a white level and the others as 0–255 RGB values.
 */
#pragma once

// The colours of the review screens.

#include "platform/views/color.h"

namespace reviewstyle {

inline const ui::Color kPageGrey = ui::Color::white(230.0 / 255);
inline const ui::Color kBandGrey = ui::Color::white(249.0 / 255);
inline const ui::Color kCyan = ui::Color::rgb255(94, 213, 212);
inline const ui::Color kHairlineGrey = ui::Color::white(224.0 / 255);
inline const ui::Color kBoxGrey = ui::Color::white(250.0 / 255);
inline const ui::Color kBoxBorder = ui::Color::white(210.0 / 255);
inline const ui::Color kNoteGrey = ui::Color::rgb255(153, 153, 153);

} // namespace reviewstyle
