#include "platform/views/painting.h"

#include "platform/views/painting_parts.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Device rows [top, bottom) cut into bands of whole rows: kShapedBandRows
// within `edgeRows` of either end (where a shape's corners or a clip's
// curves put many spans on a row), kBandRows between.
template <class Band>
void forEachBand(double top, double bottom, double edgeRows, bool shaped, Band&& band)
{
    const double first = std::floor(top);
    double row = first;
    while (row < bottom) {
        const bool nearEdge = shaped || row < first + edgeRows || row + kBandRows > bottom - edgeRows;
        const double next = row + (nearEdge ? kShapedBandRows : kBandRows);
        band(row, next);
        row = next;
    }
}

bool worthBanding(const QTransform& m, const QRectF& device, bool clipped)
{
    return isStraight(m) && device.height() >= (clipped ? kShapedBandRows * 2 : kBandRows + 2);
}

} // namespace

void fillRectInBands(QPainter& painter, const QRectF& rect, const QBrush& brush)
{
    const QTransform& m = painter.combinedTransform();
    const QRectF device = m.mapRect(rect);
    const bool clipped = painter.hasClipping();
    if (!worthBanding(m, device, clipped)) {
        painter.fillRect(rect, brush);
        return;
    }
    // Bands meet on whole device rows, so that neither antialiased edges nor
    // a translucent colour show where they meet.
    forEachBand(device.top(), device.bottom(), 0, clipped, [&](double row, double next) {
        const double top = std::max(rect.top(), (row - m.dy()) / m.m22());
        const double bottom = std::min(rect.bottom(), (next - m.dy()) / m.m22());
        if (bottom > top)
            painter.fillRect(QRectF(rect.left(), top, rect.width(), bottom - top), brush);
    });
}

void fillPathInBands(QPainter& painter, const QPainterPath& path, const QBrush& brush, const QRectF& straight)
{
    const QTransform& m = painter.combinedTransform();
    const QRectF shape = path.boundingRect();
    const QRectF device = m.mapRect(shape);
    const bool clipped = painter.hasClipping();
    if (!worthBanding(m, device, clipped)) {
        painter.fillPath(path, brush);
        return;
    }
    // Each band is clipped to whole device rows: a pixel's coverage is the
    // shape's, whichever band fills it. A pixel's coverage comes from the
    // edges that cross its row only: on the rows wholly inside `straight`,
    // whose edges there are its sides, a band fills that rectangle instead
    // of the whole shape (whose curves would be worked out again for every
    // band).
    const QRectF across = shape.adjusted(-1, 0, 1, 0);
    double straightTop = 0, straightBottom = 0;
    if (!straight.isEmpty()) {
        const QRectF s = m.mapRect(straight);
        straightTop = std::ceil(s.top() - 1e-6);
        straightBottom = std::floor(s.bottom() + 1e-6);
    }
    auto fillBand = [&](double row, double next, bool straightRows) {
        const double top = (row - m.dy()) / m.m22();
        const double bottom = (next - m.dy()) / m.m22();
        painter.save();
        painter.setClipRect(QRectF(across.left(), top, across.width(), bottom - top), Qt::IntersectClip);
        if (straightRows) {
            // Reaching a row past the band each way, cut off by its clip.
            const double pad = 1 / m.m22();
            QPainterPath part;
            part.addRect(QRectF(straight.left(), top - pad, straight.width(), bottom - top + 2 * pad));
            painter.fillPath(part, brush);
        } else {
            painter.fillPath(path, brush);
        }
        painter.restore();
    };
    if (straightBottom - straightTop < kBandRows) {
        forEachBand(device.top(), device.bottom(), kShapeEdgeRows, clipped,
                    [&](double row, double next) { fillBand(row, next, false); });
        return;
    }
    // The curved rows above and below in narrow bands, the straight ones
    // between in wide bands (narrow ones under a clip of the painter's).
    forEachBand(device.top(), straightTop, 0, true, [&](double row, double next) {
        fillBand(row, std::min(next, straightTop), false);
    });
    for (double row = straightTop; row < straightBottom;) {
        const double next = std::min(straightBottom, row + (clipped ? kShapedBandRows : kBandRows));
        fillBand(row, next, true);
        row = next;
    }
    forEachBand(straightBottom, device.bottom(), 0, true, [&](double row, double next) { fillBand(row, next, false); });
}

// Whether `source` pixels drawn over `target` through `m` land each on one
// device pixel: a copy, with nothing to resample.
bool drawnPixelForPixel(const QTransform& m, const QRectF& target, const QRectF& source)
{
    const QRectF device = m.mapRect(target);
    auto whole = [](double x) { return std::abs(x - std::round(x)) < 1e-6; };
    return isStraight(m) && std::abs(device.width() - source.width()) < 1e-6
        && std::abs(device.height() - source.height()) < 1e-6 && whole(device.left()) && whole(device.top())
        && whole(source.left()) && whole(source.top()) && whole(source.height());
}

void drawImageInBands(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source)
{
    const QTransform m = painter.combinedTransform();
    if (image.isNull() || painter.viewTransformEnabled() || !m.isAffine()) {
        painter.drawImage(target, image, source);
        return;
    }
    const QRectF device = m.mapRect(target);
    const bool straight = isStraight(m);
    const bool pixelForPixel = drawnPixelForPixel(m, target, source);
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (pixelForPixel && smooth)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const bool clipped = painter.hasClipping();
    // Scaled without the hint, it goes through the engine's own scaling (no
    // span filler, and a clip band would move its sampling); turned, through
    // the span filler either way.
    const bool spans = pixelForPixel ? clipped : smooth || !straight;
    // A turned picture's edges cross a row in several spans.
    const bool shaped = clipped || !straight;
    if (!spans || device.height() < (shaped ? kShapedBandRows * 2 : kBandRows + 2)) {
        painter.drawImage(target, image, source);
    } else if (pixelForPixel) {
        // A copy goes in strips of its own rows, with no clip of their own.
        const double unit = 1 / m.m22();
        forEachBand(0, source.height(), 0, true, [&](double row, double next) {
            const double rows = std::min(next, source.height()) - row;
            painter.drawImage(QRectF(target.left(), target.top() + row * unit, target.width(), rows * unit), image,
                              QRectF(source.left(), source.top() + row, source.width(), rows));
        });
    } else {
        // A scaled or turned picture reads source pixels on either side of a
        // band's edge, as it would unbanded: each band is only clipped, to
        // its whole device rows.
        const QTransform world = painter.worldTransform();
        forEachBand(device.top(), device.bottom(), 0, shaped, [&](double row, double next) {
            painter.save();
            painter.resetTransform();
            painter.setClipRect(QRectF(device.left() - 1, row, device.width() + 2, next - row), Qt::IntersectClip);
            painter.setWorldTransform(world);
            painter.drawImage(target, image, source);
            painter.restore();
        });
    }
    if (pixelForPixel && smooth)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void drawImageInBands(QPainter& painter, const QPointF& at, const QImage& image)
{
    const double ratio = image.devicePixelRatio();
    drawImageInBands(painter, QRectF(at, QSizeF(image.width() / ratio, image.height() / ratio)), image,
                     QRectF(image.rect()));
}

} // namespace ui
