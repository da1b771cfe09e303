#pragma once

#include "platform/views/font.h"
#include "platform/views/geometry.h"
#include "platform/views/text_layout.h"

#include <QString>

class QPaintDevice;

namespace ui {

// The size that text needs when laid out in `font`, wrapped at word
// boundaries within `maxWidth` (0 or less: one unwrapped line per paragraph),
// line breaks honoured, at most `maxLines` lines (0: no limit). Widths and
// heights are in points, rounded up to whole points as the platform does.
// Safe to call from any thread once the app object exists.
Size measureText(const QString& text, const Font& font, double maxWidth = 0, int maxLines = 0);

// The size within a box: wrapped within its width, only the whole lines that
// fit its height (at least one); 0 for either extent: no limit there. With a
// truncating mode the last line ends in an ellipsis when text is left over,
// and its width is what it then takes.
Size measureText(const QString& text, const Font& font, Size constraint, LineBreakMode mode);

// Reads the font configuration and the list of fonts, which all threads
// share, and opens no font file: what a thread other than the one that lays
// out the text can do ahead of it (each thread opens the font files for
// itself, under a lock that all threads share).
void loadFontListAhead();

// Lays out a word in the system font, regular and bold: the font
// configuration and the list of fonts, shared by all threads, are read then,
// and the font files are opened for the calling thread.
void loadSystemFontsAhead();

// A 72-dpi device for text layout, so that a font of N points is N units tall.
QPaintDevice* textDevice();

} // namespace ui
