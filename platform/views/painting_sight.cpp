#include "platform/views/painting.h"

#include "platform/views/painting_parts.h"

#include "platform/views/qt_convert.h"
#include "platform/views/view.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace ui {

// The move from a view's frame to its superview's bounds coordinates, as
// placeView places it.
QTransform placedInSuperview(const View& c, bool presentation)
{
    const Rect b = presentation ? c.presentationBounds() : c.bounds();
    const Point center = presentation ? c.presentationCenter() : c.center();
    const Transform t = presentation ? c.presentationTransform() : c.transform();
    const Point anchor = c.layer().anchorPoint();
    QTransform placed = QTransform::fromTranslate(-b.size.width * anchor.x, -b.size.height * anchor.y);
    if (!t.isIdentity())
        placed *= toQTransform(t);
    placed *= QTransform::fromTranslate(center.x, center.y);
    return placed;
}

// Whether the view, painted next with the painter placed at its
// superview's bounds, hides every device pixel of `visible`: painted at full
// opacity, straight (moved and scaled at most), square-cornered, unmasked,
// and opaque all over them (its background colour, its drawing, or a
// subview of a view without a background). `opacity` and `m` are the
// painter's there.
bool hidesVisibleAreaPlaced(const View& c, double opacity, const QTransform& placed, bool presentation,
                            const QRectF& visible);
// The whole device pixels a rectangle on the device touches, in doubles (it
// may be unbounded).
QRectF pixelsTouched(const QRectF& onDevice)
{
    return QRectF(QPointF(std::floor(onDevice.left()), std::floor(onDevice.top())),
                  QPointF(std::ceil(onDevice.right()), std::ceil(onDevice.bottom())));
}

namespace {
std::optional<QRectF> pixelsHiddenWithin(const View& c, double opacity, const QTransform& at, bool atSuperview,
                                         bool presentation, HiddenPixels::Path* path, int depth);
} // namespace

bool hidesVisibleArea(const View& c, double opacity, const QTransform& m, bool presentation, const QRectF& visible)
{
    const std::optional<QRectF> solid = pixelsHiddenWithin(c, opacity, m, true, presentation, nullptr, 0);
    return solid && solid->contains(pixelsTouched(visible));
}

// The same, `placed` mapping the view's frame to the device.
bool hidesVisibleAreaPlaced(const View& c, double opacity, const QTransform& placed, bool presentation,
                            const QRectF& visible)
{
    const std::optional<QRectF> solid = pixelsHiddenWithin(c, opacity, placed, false, presentation, nullptr, 0);
    return solid && solid->contains(pixelsTouched(visible));
}

namespace {

// How deep a view without a background of its own is looked into for a
// subview that hides what lies under it: a screen's view inside its
// navigation's, inside a tab's, inside the window.
constexpr int kClearViewsLookedThrough = HiddenPixels::kPathLength - 1;

// `at` maps the view's frame to the device, or its superview's bounds when
// `atSuperview` (the view's own place is then looked up only if it may hide
// anything: most subviews of a clear view are clear leaves).
std::optional<QRectF> pixelsHiddenWithin(const View& c, double opacity, const QTransform& at, bool atSuperview,
                                         bool presentation, HiddenPixels::Path* path, int depth)
{
    if (c.isHidden() || opacity < 0.999)
        return std::nullopt;
    const Layer& layer = c.layer();
    if (layer.cornerRadius() > 0 || (presentation ? layer.presentationMaskPath() : layer.maskPath())
        || !layer.maskImage().isNull())
        return std::nullopt;
    const Rect bounds = presentation ? c.presentationBounds() : c.bounds();
    const Color background = presentation ? c.presentationBackgroundColor() : c.backgroundColor();
    const bool opaque = background.isOpaque() || c.drawCoversBounds(bounds);
    // A view that lets through what lies under it hides what its subviews
    // paint over it: the most that one of them hides (within its bounds
    // when it clips them). Whatever the view draws itself lies under them.
    if (!opaque && (depth >= kClearViewsLookedThrough || c.subviews().empty()))
        return std::nullopt;
    if ((presentation ? c.presentationAlpha() : c.alpha()) < 0.999)
        return std::nullopt;
    const QTransform placed = atSuperview ? placedInSuperview(c, presentation) * at : at;
    if (placed.type() > QTransform::TxScale)
        return std::nullopt;
    // The device pixels wholly inside the view.
    constexpr double kSlack = 1e-6;
    const QRectF device = placed.mapRect(QRectF(0, 0, bounds.size.width, bounds.size.height));
    const QRectF inside(QPointF(std::ceil(device.left() - kSlack), std::ceil(device.top() - kSlack)),
                        QPointF(std::floor(device.right() + kSlack), std::floor(device.bottom() + kSlack)));
    if (opaque) {
        if (path)
            path->views[size_t(depth)] = &c, path->length = depth + 1;
        return inside;
    }
    const QTransform inBounds = scrollTranslation(bounds.origin, placed) * placed;
    std::optional<QRectF> most;
    HiddenPixels::Path mostPath, childPath;
    for (const std::shared_ptr<View>& child : c.subviews()) {
        if (child->isDrawnApart())
            continue;
        std::optional<QRectF> solid = pixelsHiddenWithin(*child, opacity, inBounds, true, presentation,
                                                         path ? &childPath : nullptr, depth + 1);
        if (solid && c.clipsToBounds())
            solid = *solid & inside;
        if (!solid || solid->isEmpty())
            continue;
        if (!most || solid->width() * solid->height() > most->width() * most->height()) {
            most = solid;
            mostPath = childPath;
        }
    }
    if (most && path) {
        *path = mostPath;
        path->views[size_t(depth)] = &c;
    }
    return most;
}

} // namespace

std::optional<HiddenPixels> pixelsHiddenInSuperview(const View& c, double opacity, const QTransform& m,
                                                    bool presentation)
{
    HiddenPixels hidden;
    const std::optional<QRectF> pixels = pixelsHiddenWithin(c, opacity, m, true, presentation, &hidden.path, 0);
    if (!pixels)
        return std::nullopt;
    hidden.pixels = *pixels;
    return hidden;
}

bool hidesVisibleArea(const View& c, const QPainter& p, bool presentation, const QRectF& visible)
{
    return hidesVisibleArea(c, p.opacity(), p.combinedTransform(), presentation, visible);
}

namespace {

// The first of the subviews that can show: those below the last one that
// hides all of `visible` cannot. `hidden` tells whether one does (then the
// view's own background cannot show either). `opacity` and `m` are the
// painter's at the superview's bounds, scrolled.
size_t firstChildInSight(const std::vector<std::shared_ptr<View>>& children, double opacity, const QTransform& m,
                         bool presentation, const QRectF& visible, bool& hidden)
{
    for (size_t i = children.size(); i-- > 0;) {
        if (hidesVisibleArea(*children[i], opacity, m, presentation, visible)) {
            hidden = true;
            return i;
        }
    }
    hidden = false;
    return 0;
}

} // namespace

// The move from a view's frame to its bounds coordinates (`m` maps the
// frame to the device): by its bounds origin, its scroll, rounded to whole
// device pixels where `m` maps straight. Content scrolled by any amount then
// keeps its place within the device's pixels, drawn alike in every frame of
// a movement (and its cells' kept pictures stay good), within half a device
// pixel of where the scroll puts it.
QTransform scrollTranslation(Point origin, const QTransform& m)
{
    if (origin.x == 0 && origin.y == 0)
        return QTransform();
    if (isStraight(m))
        return QTransform::fromTranslate(-std::round(origin.x * m.m11()) / m.m11(),
                                         -std::round(origin.y * m.m22()) / m.m22());
    return QTransform::fromTranslate(-origin.x, -origin.y);
}

SubviewsInSight subviewsInSight(const View& v, const std::vector<std::shared_ptr<View>>& children, double opacity,
                                const QTransform& m, bool presentation, const QRectF& visible)
{
    const Rect bounds = presentation ? v.presentationBounds() : v.bounds();
    SubviewsInSight sight;
    sight.inside = visible;
    if (v.clipsToBounds())
        sight.inside &= m.mapRect(QRectF(0, 0, bounds.size.width, bounds.size.height));
    sight.first = firstChildInSight(children, opacity, scrollTranslation(bounds.origin, m) * m, presentation,
                                    sight.inside, sight.hidden);
    return sight;
}

// Moves the painter, placed at a view's frame, to its bounds coordinates.
void translateByScroll(QPainter& p, Point origin)
{
    const QTransform t = scrollTranslation(origin, p.combinedTransform());
    p.translate(t.dx(), t.dy());
}

DevicePlace devicePlace(const QRectF& onDevice)
{
    auto down = [](double x) {
        const double r = std::round(x);
        return int(std::abs(x - r) < 1e-6 ? r : std::floor(x));
    };
    auto up = [](double x) {
        const double r = std::round(x);
        return int(std::abs(x - r) < 1e-6 ? r : std::ceil(x));
    };
    DevicePlace place;
    place.outer = QRect(QPoint(down(onDevice.left()), down(onDevice.top())),
                        QPoint(up(onDevice.right()) - 1, up(onDevice.bottom()) - 1));
    place.inner = QRect(QPoint(up(onDevice.left()), up(onDevice.top())),
                        QPoint(down(onDevice.right()) - 1, down(onDevice.bottom()) - 1));
    auto fraction = [](double x, int pixel) {
        const double f = x - pixel;
        return f < 1e-6 ? 0.0 : f;
    };
    place.phase = QPointF(fraction(onDevice.left(), place.outer.left()), fraction(onDevice.top(), place.outer.top()));
    return place;
}

QRectF visibleArea(QPainter& p)
{
    constexpr double kUnbounded = 1e9;
    QRectF area(-kUnbounded, -kUnbounded, 2 * kUnbounded, 2 * kUnbounded);
    if (const QPaintDevice* device = p.device(); device && device->devType() != QInternal::Picture) {
        const double ratio = std::max(1e-6, device->devicePixelRatio());
        area = QRectF(0, 0, device->width() / ratio, device->height() / ratio);
    }
    if (p.hasClipping())
        area &= p.combinedTransform().mapRect(p.clipBoundingRect());
    return area;
}

bool touchesPixelsOf(const QRectF& onDevice, const QRectF& visible)
{
    const QRectF a = pixelsTouched(onDevice), b = pixelsTouched(visible);
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

bool isOutOfSight(QPainter& painter, const QRectF& rect)
{
    return !touchesPixelsOf(painter.combinedTransform().mapRect(rect), visibleArea(painter));
}

} // namespace ui
