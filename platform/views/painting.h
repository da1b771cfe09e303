#pragma once

#include "platform/views/image.h"

class QBrush;
class QPainter;
class QPainterPath;
class QRectF;

namespace ui {

class View;

// Paints a view and its subviews with a painter whose coordinates are those
// of the view's superview (the view lands on its frame). `presentation`:
// what is on screen now, running animations included; else the views' own
// values.
void paintView(View& view, QPainter& painter, bool presentation = true);

// Paints a view's looks, content and subviews over its bounds, placed at the
// painter's origin (its own position and transform left out).
void paintViewContents(View& view, QPainter& painter, bool presentation = true);

// What can still show of the painter's device, in its device coordinates
// (those the painter's combined transform maps to): the device's area within
// the clip.
QRectF visibleArea(QPainter& painter);
// Whether a rectangle in the painter's coordinates lies wholly outside what
// can show (a unit of margin kept for antialiased edges): drawing it would
// change nothing.
bool isOutOfSight(QPainter& painter, const QRectF& rect);

// Fills a rectangle (painter coordinates) as QPainter::fillRect does, in
// bands of kFillBandRows device rows: Qt's raster engine hands a translucent
// fill of 96 rows or more to its thread pool and waits for it, which costs a
// frame more than the fill itself on a busy machine.
constexpr int kFillBandRows = 64;
void fillRectInBands(QPainter& painter, const QRectF& rect, const QBrush& brush);
// The same for a shape (a rounded background, antialiased or not), filled as
// QPainter::fillPath does, each band clipped to its whole device rows.
void fillPathInBands(QPainter& painter, const QPainterPath& path, const QBrush& brush);

// A picture of the view over its bounds at a scale (transparent where
// nothing is drawn), from its own values; lays the view out first.
Image renderImage(View& view, double scale);

} // namespace ui
