#pragma once

// Measures the theme screens and rows share: the screen width, the hairline
// of the screen's scale, the reserved user ids and the height of a text.

#include "platform/device/device_info.h"
#include "platform/views/font.h"
#include "platform/views/text_measure.h"

#include <QString>

namespace themes {

inline double screenWidth() { return device::info().screenWidth; }

// 0.5 pt on screens of scale 2 or more, else 1 pt.
inline double hairline() { return device::info().scale >= 2 ? 0.5 : 1; }

// A row's scale for a design `designWidth` wide with `margin` around it:
// (screen width - margin) / designWidth, at the current screen width.
inline double scaleFor(double designWidth, double margin) { return (screenWidth() - margin) / designWidth; }

// Ids never opened as a user's page nor shown as a publisher.
inline bool isReservedUser(qint64 id) { return id == 0 || id == 1000000000LL || id == 1000000001LL; }

// The height of a text in the system font of `fontSize` within `width`, any
// number of lines; 0 for no text.
inline double textHeight(const QString& text, double fontSize, double width)
{
    if (text.isEmpty())
        return 0;
    return ui::measureText(text, ui::Font::systemFont(fontSize), ui::Size{width, 100000}, ui::LineBreakMode::WordWrap).height;
}

} // namespace themes
