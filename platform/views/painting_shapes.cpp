#include "platform/views/painting.h"

#include "platform/views/painting_parts.h"
#include "platform/views/picture_cache.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace ui {

QPainterPath roundedRect(const QRectF& r, double radius, int corners)
{
    QPainterPath path;
    const double k = std::min({radius, r.width() / 2, r.height() / 2});
    if (k <= 0 || (corners & Layer::AllCorners) == 0) {
        path.addRect(r);
    } else if ((corners & Layer::AllCorners) == Layer::AllCorners) {
        path.addRoundedRect(r, k, k);
    } else {
        // Corner by corner, clockwise from the top left.
        const double d = 2 * k;
        if (corners & Layer::TopLeft) {
            path.moveTo(r.left(), r.top() + k);
            path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
        } else {
            path.moveTo(r.topLeft());
        }
        if (corners & Layer::TopRight)
            path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
        else
            path.lineTo(r.topRight());
        if (corners & Layer::BottomRight)
            path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
        else
            path.lineTo(r.bottomRight());
        if (corners & Layer::BottomLeft)
            path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
        else
            path.lineTo(r.bottomLeft());
        path.closeSubpath();
    }
    return path;
}

namespace {

// Pictures of shapes larger than this are not kept: filled in bands instead.
constexpr qint64 kMaxShapePixels = 256 * 1024; // 1 MB
// What the kept shapes may take together (a dozen cards' backgrounds).
constexpr qsizetype kShapeCacheBytes = 4 * 1024 * 1024;

} // namespace

namespace {

// drawKept and drawKeptOnWholePixels. `onWholePixels`: the picture is made
// at the painter's scale alone, with `extent`'s corner on a whole device
// pixel, and drawn at the nearest whole device pixel at the painter's
// opacity; otherwise it is made for the fraction of a device pixel and the
// opacity it is drawn at.
void drawKeptPicture(QPainter& painter, const QRectF& extent, const QByteArray& key,
                     const std::function<void(QPainter&)>& draw, bool onWholePixels)
{
    // Kept as a picture where it lands on the device the same way again:
    // over plain device pixels, the picture's pixels mapping one to one
    // onto the device's.
    const QTransform& m = painter.combinedTransform();
    const QPaintDevice* device = painter.device();
    const bool plain = painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && isStraight(m) && device && device->devicePixelRatio() == 1
        && painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    const QRectF onDevice = m.mapRect(extent);
    const double left = onWholePixels ? std::round(onDevice.left()) : std::floor(onDevice.left());
    const double top = onWholePixels ? std::round(onDevice.top()) : std::floor(onDevice.top());
    const int w = int(std::ceil(onWholePixels ? onDevice.width() : onDevice.right() - left));
    const int h = int(std::ceil(onWholePixels ? onDevice.height() : onDevice.bottom() - top));
    if (!plain || w <= 0 || h <= 0 || qint64(w) * h > kMaxShapePixels) {
        draw(painter);
        return;
    }
    // The same drawing at the same fraction of a device pixel covers the
    // same; on whole pixels, the same drawing at the same scale.
    const QTransform local = onWholePixels
        ? QTransform(m.m11(), 0, 0, m.m22(), -extent.left() * m.m11(), -extent.top() * m.m22())
        : QTransform(m.m11(), 0, 0, m.m22(), m.dx() - left, m.dy() - top);
    const double opacity = onWholePixels ? 1.0 : painter.opacity();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    QByteArray fullKey = key;
    {
        QDataStream out(&fullKey, QIODevice::WriteOnly | QIODevice::Append);
        out << w << h << local.m11() << local.m22() << local.dx() << local.dy() << opacity << antialiased
            << onWholePixels;
    }
    // A drawing seen once (a circle growing or fading frame by frame, one of
    // a kind) is drawn as it is; one asked for again is kept. On whole
    // pixels it is kept at once: moving or fading, it comes again. Inside a
    // kept picture being made, or one to be made, the picture keeps what it
    // draws: a shape is kept on its own there only from its third time (the
    // same ring or badge in cell after cell of a list), not for the cells of
    // a new screen whose pictures are made on its second frame.
    constexpr size_t kSeenShapes = 64;
    struct Seen {
        size_t hash;
        int times;
    };
    thread_local std::vector<Seen> seen; // the keys' hashes, latest last
    const size_t hash = qHash(fullKey);
    int timesBefore = 0;
    if (auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.hash == hash; });
        it != seen.end()) {
        timesBefore = it->times;
        seen.erase(it);
    } else if (seen.size() >= kSeenShapes) {
        seen.erase(seen.begin());
    }
    seen.push_back({hash, timesBefore + 1});
    const bool inPicture = picturesBeingMade > 0 || drawingsKeptSoon > 0;
    if (timesBefore < (inPicture ? 2 : onWholePixels ? 0 : 1)) {
        draw(painter);
        return;
    }
    const QImage shape = cachedPicture(fullKey, [&] {
        QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter q(&picture);
        q.setRenderHint(QPainter::Antialiasing, antialiased);
        q.setOpacity(opacity);
        q.setTransform(local);
        draw(q);
        return picture;
    }, kShapeCacheBytes);
    painter.save();
    painter.resetTransform();
    if (!onWholePixels)
        painter.setOpacity(1);
    drawImageInBands(painter, QPointF(left, top), shape);
    painter.restore();
}

} // namespace

void drawKept(QPainter& painter, const QRectF& extent, const QByteArray& key,
              const std::function<void(QPainter&)>& draw)
{
    drawKeptPicture(painter, extent, key, draw, false);
}

void drawKeptOnWholePixels(QPainter& painter, const QRectF& extent, const QByteArray& key,
                           const std::function<void(QPainter&)>& draw)
{
    drawKeptPicture(painter, extent, key, draw, true);
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, int corners, const QBrush& brush)
{
    // Between the corners' rows its sides are straight.
    const double k = std::min({radius, rect.width() / 2, rect.height() / 2});
    const QRectF straight = rect.adjusted(0, std::max(0.0, k), 0, -std::max(0.0, k));
    if (brush.style() != Qt::SolidPattern) {
        fillPathInBands(painter, roundedRect(rect, radius, corners), brush, straight);
        return;
    }
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        const QRgba64 colour = brush.color().rgba64();
        out << 'R' << rect.left() << rect.top() << rect.width() << rect.height() << radius << corners << quint64(colour);
    }
    drawKept(painter, rect, key,
             [&](QPainter& q) { fillPathInBands(q, roundedRect(rect, radius, corners), brush, straight); });
}

} // namespace ui
