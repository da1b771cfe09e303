/*
 * Measures a text's wrapped height with the system font at a given size (0 for an empty text) and
 * reads the main screen's width.
 */
#include "core/TextHeight.h"

#include "platform/device/device_info.h"
#include "platform/views/font.h"
#include "platform/views/text_measure.h"

double measureTextHeight(const QString& text, double fontSize, double width)
{
    if (text.isEmpty())
        return 0;
    return ui::measureText(text, ui::Font::systemFont(fontSize), width).height;
}

double mainScreenWidth()
{
    return device::info().screenWidth;
}
