#pragma once

#include "platform/views/image.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <functional>

class QBrush;
class QByteArray;
class QImage;
class QPainter;
class QPainterPath;
class QPointF;
class QRectF;

namespace ui {

class View;

// Whether a transform only moves and scales, without flipping: a
// rectangle stays a rectangle with its rows and columns on the device's.
inline bool isStraight(const QTransform& m)
{
    return m.type() <= QTransform::TxScale && m.m11() > 0 && m.m22() > 0;
}
// Paints a view and its subviews with a painter whose coordinates are those
// of the view's superview (the view lands on its frame). `presentation`:
// what is on screen now, running animations included; else the views' own
// values.
void paintView(View& view, QPainter& painter, bool presentation = true);

// Paints a view's looks, content and subviews over its bounds, placed at the
// painter's origin (its own position and transform left out).
void paintViewContents(View& view, QPainter& painter, bool presentation = true);
// Whether painting `root` with paintViewContents, at full opacity with the
// painter's transform `m`, covers every device pixel of `area` opaquely:
// what the device held there need not be cleared first.
bool coversArea(const View& root, const QTransform& m, const QRectF& area, bool presentation = true);

// While one lives, what this thread paints is a frame on screen, soon
// painted again: a picture whose resampling is not ready is drawn as it is
// (its view asks for another frame once the copy is ready) rather than
// resampled while the frame waits. Outside one (a snapshot, a picture to
// share) every picture is drawn at its best at once.
class FrameOnScreen {
public:
    FrameOnScreen();
    ~FrameOnScreen();
    FrameOnScreen(const FrameOnScreen&) = delete;
    FrameOnScreen& operator=(const FrameOnScreen&) = delete;

    // Whether this thread paints a frame on screen now.
    static bool isPainting();

private:
    bool outer_;
};

// What can still show of the painter's device, in its device coordinates
// (those the painter's combined transform maps to): the device's area within
// the clip.
QRectF visibleArea(QPainter& painter);
// Whether a rectangle on the device reaches into any of the device pixels
// `visible` reaches into (a part of a pixel is enough: an antialiased edge
// or a rounded clip touches it).
bool touchesPixelsOf(const QRectF& onDevice, const QRectF& visible);
// Whether a rectangle in the painter's coordinates lies wholly outside the
// pixels that can show: drawing it would change nothing.
bool isOutOfSight(QPainter& painter, const QRectF& rect);

// Fills a rectangle (painter coordinates) as QPainter::fillRect does, in
// bands of whole device rows: Qt's raster engine hands a fill, copy or
// scaling of 96 spans or more (a span: a run of one coverage on one row) to
// its thread pool and waits for it, which costs a frame more than the work
// itself on a busy machine. A band is kBandRows rows (at most three spans a
// row: two antialiased edges and the inside), or kShapedBandRows inside a
// clip and within kShapeEdgeRows of a shape's top and bottom, where curves
// put many spans on a row.
constexpr int kBandRows = 30;
constexpr int kShapedBandRows = 8;
constexpr int kShapeEdgeRows = 32;
void fillRectInBands(QPainter& painter, const QRectF& rect, const QBrush& brush);
// The same for a shape (a rounded background, antialiased or not), filled as
// QPainter::fillPath does, each band clipped to its whole device rows.
// `straight`, when given, is a rectangle of the shape across which its
// edges are its sides (a rounded background between its corners' rows).
void fillPathInBands(QPainter& painter, const QPainterPath& path, const QBrush& brush,
                     const QRectF& straight = QRectF());
// Fills a rectangle with rounded corners (radius and corners as a layer's)
// as QPainter::fillPath does. A solid colour, straight (moved and scaled at
// most) on a raster device of one pixel a unit, is drawn from a picture of
// the shape once an equal shape at the same fraction of a device pixel
// comes again (a list's equal cards, a screen painted frame after frame):
// one copy instead of a fill. Anything else is filled in bands.
void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, int corners, const QBrush& brush);
// Draws what `draw` paints with the painter it is given, which paints
// nothing outside `extent` (painter coordinates): once the same drawing
// (`key`, which names it in the painter's coordinates) comes again at the
// same fraction of a device pixel, scale, opacity and antialiasing, from a picture
// of it made then and kept (as fillRoundedRect keeps its shapes). For
// drawings in solid colours, whose pixels drawn onto a clear picture and
// composed are those drawn in place; what is not straight on the raster
// engine at one pixel a unit is drawn in place, and so is what a view that
// keeps its drawing (View::keepsDrawing) draws while its own picture is
// made or to be made: that picture keeps it.
void drawKept(QPainter& painter, const QRectF& extent, const QByteArray& key,
              const std::function<void(QPainter&)>& draw);
// As drawKept, for a drawing whose every fill costs much (glyphs too large
// for the raster engine's glyph cache, filled as outlines each time): its
// picture is made at the painter's scale alone and drawn on the nearest
// whole device pixels, at the painter's opacity, so that one picture serves
// the drawing while it moves or fades frame by frame. `key` names it
// relative to `extent`'s corner.
void drawKeptOnWholePixels(QPainter& painter, const QRectF& extent, const QByteArray& key,
                           const std::function<void(QPainter&)>& draw);
// Lets go of the pictures the calling thread keeps of cells (View::
// keepsDrawing); they are drawn again as they come. For a memory warning.
void dropKeptDrawings();
// What the calling thread's kept pictures and their spare memory take, in
// bytes.
qsizetype keptDrawingBytes();
// Waits until the memory asked for kept pictures so far is ready, and the
// pictures let go of are gone (for tests: frames draw a cell as it is until
// its picture's memory is).
void waitForKeptDrawingMemory();
// Lets go of a picture's pixels: when nothing else holds them and they are
// large, on a thread of their own, since handing large memory back to the
// system costs the thread that frees it (a fraction of a millisecond a
// picture, which a frame should not pay). `image` is null afterwards.
void letGoOfPixels(QImage& image);
// A picture of `size` pixels (its pixels not set) in memory mapped for it
// alone, unmapped when its last copy goes: for a large picture that lives
// long, such as a frame painted again and again (a window's back buffer is
// the system's, too). Freed from a heap, a block that large would have the
// allocator take every later block up to its size from the heaps and keep
// that much free memory there.
QImage imageOfItsOwnMemory(QSize size, QImage::Format format);
// A picture of `size` pixels (its pixels not set) for a cache of pictures
// made as they are needed (a stretched picture, say), in memory made ready
// for it (below 128 KiB, from the allocator's heaps): that of such a picture
// let go of lately, where one holds it
// without wasting much, given back for the next when its last copy goes (a
// few megabytes of it are kept). Null when none is ready: memory of its
// size is then mapped and written on a worker, for a later call, and the
// caller draws without the picture meanwhile. Memory new to the process
// costs far more at its first write than memory written before: on a
// virtual machine whose host keeps the guest's page tables, about 6 us a
// page, 2 ms for the picture behind a chat bubble with a photo.
QImage pictureInReadyMemory(QSize size, QImage::Format format);
// Unmaps the memory kept for pictures made in reused memory. For a memory
// warning.
void releaseReusedPictureMemory();
// What that kept memory takes, in bytes.
qsizetype reusedPictureMemoryBytes();
// Draws a picture as QPainter::drawImage(target, image, source) does. A copy
// pixel for pixel onto whole device pixels goes without the smooth-transform
// hint, which sends even a plain copy through the raster engine's span
// filler; what still goes through it (a picture scaled smoothly, a copy
// inside a clip) is drawn in bands of whole device rows, each clipped to its
// band.
void drawImageInBands(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source);
// The whole picture at a point, at its own size.
void drawImageInBands(QPainter& painter, const QPointF& at, const QImage& image);

// The tinted, blurred shadow a layer casts from a rounded rectangle (radius
// and corners as a layer's), drawn at `scale` over the shape grown by twice
// the blur on every side; null when too large to draw. Kept for equal
// shapes; long sides are blurred short and stretched (what `wholeShape`
// blurs at full size would be the same).
QImage shadowPicture(const QRectF& shape, double radius, int corners, double scale, double blur, const Color& colour,
                     bool wholeShape = false);
// Draws that shadow over the shape grown by twice the blur, at the scale of
// the painter's transform, without making the long picture: the short one
// in nine parts. The device pixels of `covered` (what an opaque drawing over
// the shadow hides wholly) may be left out.
void drawShadow(QPainter& painter, const QRectF& shape, double radius, int corners, double blur, const Color& colour,
                const QRect& covered = {});

// A picture of the view over its bounds at a scale (transparent where
// nothing is drawn), from its own values; lays the view out first.
Image renderImage(View& view, double scale);

} // namespace ui
