#pragma once

#include <QString>

// The one way records measure their texts (comment and review heights), so
// that every record and every machine gets the same number: the bundled
// system font at the given size, wrapped at word boundaries within the
// width, no line limit. 0 for an empty text. Safe from any thread.
double measureTextHeight(const QString& text, double fontSize, double width);

// The main screen's width in points.
double mainScreenWidth();
