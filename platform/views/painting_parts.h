#pragma once

// What the painting files share, for them alone: painting.cpp paints the
// tree; painting_sight.cpp tells what can show and what hides it;
// painting_backgrounds.cpp fills backgrounds around the subviews that hide
// them; painting_shadows.cpp blurs and draws layers' shadows;
// painting_bands.cpp fills and copies in bands of device rows;
// painting_shapes.cpp keeps pictures of shapes and drawings; kept_drawings.cpp
// keeps the pictures of views that keep their drawing (a list's cells), in
// memory of picture_arena.h's.

#include "platform/views/geometry.h"
#include "platform/views/layer.h"

#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QBrush;
class QPaintDevice;

namespace ui {

class Color;
class View;

// A rectangle with its rounded corners (those of `corners`), as a layer's.
QPainterPath roundedRect(const QRectF& r, double radius, int corners = Layer::AllCorners);

// The tree (painting.cpp).
void paintTree(View& v, QPainter& p, bool presentation, const QRectF& visible);
void paintContents(View& v, QPainter& p, bool presentation, QRectF visible);

// How many clips of a shape (a rounded corner, a mask) the views being
// painted on this thread lie in: a clip's antialiased edge takes its part of
// each thing drawn under it, so a drawing kept whole and composed there
// would differ from the drawing itself.
extern constinit thread_local int shapedClipDepth;

// How many kept pictures are being made on this thread: views drawn apart
// are left out of them.
extern constinit thread_local int picturesBeingMade;
// How many views are being drawn as they are on this thread whose drawing
// is to be kept in a picture on a coming frame (its memory not ready yet,
// or the drawing new): drawKept leaves what they draw to that picture.
extern constinit thread_local int drawingsKeptSoon;
// The pixels of the kept pictures made during the frame being painted on
// this thread (paintViewContents).
extern constinit thread_local qint64 picturePixelsMadeThisFrame;
// How many frames paintViewContents has begun on this thread.
extern constinit thread_local std::uint64_t framesPainted;
// Trims the kept pictures of this thread to their budget when pictures were
// made on the frame just painted, keeping those shown on it.
void trimKeptDrawingsAfterFrame();

class ShapedClip {
public:
    ShapedClip() = default;
    ~ShapedClip()
    {
        if (set_)
            --shapedClipDepth;
    }
    ShapedClip(const ShapedClip&) = delete;
    ShapedClip& operator=(const ShapedClip&) = delete;
    void set()
    {
        if (!set_)
            ++shapedClipDepth;
        set_ = true;
    }

private:
    bool set_ = false;
};

// What can show (painting_sight.cpp).
QTransform placedInSuperview(const View& c, bool presentation);
QRectF pixelsTouched(const QRectF& onDevice);
// The device pixels a view hides when painted next, `m` mapping its
// superview's bounds to the device: those wholly inside its bounds where it
// is opaque all over them, or else the most that one subview hides (a
// screen's view within a navigation's clear one). None when it lets
// anything through. With them, the views from `c` down to the one whose
// background or drawing hides them (`path`): its own background paints over
// them, and every view on the path has painted over them once it is
// painted with its subviews.
struct HiddenPixels {
    static constexpr int kPathLength = 5;
    struct Path {
        std::array<const View*, kPathLength> views{};
        int length = 0;
    };
    QRectF pixels;
    Path path;
};
std::optional<HiddenPixels> pixelsHiddenInSuperview(const View& c, double opacity, const QTransform& m,
                                                    bool presentation);
bool hidesVisibleArea(const View& c, double opacity, const QTransform& m, bool presentation, const QRectF& visible);
bool hidesVisibleAreaPlaced(const View& c, double opacity, const QTransform& placed, bool presentation,
                            const QRectF& visible);
bool hidesVisibleArea(const View& c, const QPainter& p, bool presentation, const QRectF& visible);
QTransform scrollTranslation(Point origin, const QTransform& m);
// What the subviews of a view can show of: `visible`, within the view's
// bounds when it clips them (`inside`); the first of them that can show
// (`first`), and whether one hides all of it (`hidden`). `m` maps the view's
// frame to the device, `opacity` is the painter's there.
struct SubviewsInSight {
    QRectF inside;
    size_t first = 0;
    bool hidden = false;
};
SubviewsInSight subviewsInSight(const View& v, const std::vector<std::shared_ptr<View>>& children, double opacity,
                                const QTransform& m, bool presentation, const QRectF& visible);
void translateByScroll(QPainter& p, Point origin);
// Where a view's bounds lie on the device: the whole pixels they touch
// (`outer`) and those wholly inside them (`inner`), and how far into its
// first pixel the top-left lies (`phase`, each in 0…1). Within a millionth
// of a pixel counts as on it.
struct DevicePlace {
    QRect outer, inner;
    QPointF phase;
};
DevicePlace devicePlace(const QRectF& onDevice);

// Backgrounds (painting_backgrounds.cpp).
QRect hiddenByBackground(const View& v, const QPainter& p, const Color& background, const QRectF& rect, double radius);
// `v`'s background and drawing are painted (cutPainted); `v` and all its
// subviews are (subviewsPainted).
void cutPainted(const View& v);
void subviewsPainted(const View& v);
std::vector<QRect> pendingCutsWithin(const QPaintDevice* device, const QRect& area);
void fillAroundSubviews(QPainter& p, const QRectF& rect, const QBrush& brush, Point origin,
                        const std::vector<std::shared_ptr<View>>& children, size_t first, bool presentation,
                        bool drawingCovers);

// Shadows (painting_shadows.cpp).
QRectF shadowExtent(const Layer& layer, const QRectF& shapeBounds);
QRectF shadowShapeBounds(const View& v, const Rect& bounds);
void paintShadow(const Layer& layer, QPainter& p, const QRectF& shape, double radius, int corners, const QRect& covered);
bool paintsShadow(const View& v, const Color& background);

// Bands (painting_bands.cpp).
bool drawnPixelForPixel(const QTransform& m, const QRectF& target, const QRectF& source);

// Kept drawings (kept_drawings.cpp).
bool paintKeptDrawing(View& v, QPainter& p, bool presentation, const QRectF& visible, bool& soon);

} // namespace ui
