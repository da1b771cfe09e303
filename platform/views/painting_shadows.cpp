#include "platform/views/painting.h"

#include "platform/views/painting_parts.h"
#include "platform/views/picture_cache.h"

#include "platform/views/qt_convert.h"
#include "platform/views/view.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// Three box-blur passes over the alpha of a premultiplied image, each way.
// Rows and columns are walked on the raw pixel lines (asking the image for
// each line again per pixel costs more than the blur itself).
void blurAlpha(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0)
        return;
    uchar* const bits = image.bits(); // detaches once, here
    const qsizetype stride = image.bytesPerLine();
    auto pixel = [bits, stride](int x, int y) { return reinterpret_cast<QRgb*>(bits + y * stride) + x; };
    std::vector<int> line(size_t(std::max(w, h)));
    std::vector<int> out(line.size());
    auto pass = [&](int n) {
        int sum = 0;
        const int window = 2 * radius + 1;
        for (int i = -radius; i <= radius; ++i)
            sum += line[size_t(std::clamp(i, 0, n - 1))];
        for (int i = 0; i < n; ++i) {
            out[size_t(i)] = sum / window;
            sum += line[size_t(std::clamp(i + radius + 1, 0, n - 1))] - line[size_t(std::clamp(i - radius, 0, n - 1))];
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) {
            QRgb* px = pixel(0, y);
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = qAlpha(px[x]);
            pass(w);
            for (int x = 0; x < w; ++x)
                px[x] = qRgba(0, 0, 0, out[size_t(x)]);
        }
        for (int x = 0; x < w; ++x) {
            QRgb* column = pixel(x, 0);
            const qsizetype step = stride / qsizetype(sizeof(QRgb));
            for (int y = 0; y < h; ++y)
                line[size_t(y)] = qAlpha(column[y * step]);
            pass(h);
            for (int y = 0; y < h; ++y)
                column[y * step] = qRgba(0, 0, 0, out[size_t(y)]);
        }
    }
}

// A shape's shadow: the shape filled at `scale` into a w x h picture over
// `box`, blurred and tinted.
QImage blurredShadow(const QPainterPath& shape, const QRectF& box, double scale, double blur, const Color& colour, int w,
                     int h)
{
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << 'B' << w << h << scale << blur << colour.toQColor().rgba();
        for (int i = 0; i < shape.elementCount(); ++i) {
            const QPainterPath::Element e = shape.elementAt(i);
            out << int(e.type) << (e.x - box.left()) << (e.y - box.top());
        }
    }
    return cachedPicture(key, [&] {
        QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.scale(scale, scale);
            mp.translate(-box.topLeft());
            mp.fillPath(shape, Qt::black);
        }
        // A Gaussian of deviation r/2 is close to three box passes of about r/2.
        blurAlpha(mask, int(std::lround(blur * scale / 2)));
        QImage tinted(w, h, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(colour.toQColor());
        {
            QPainter tp(&tinted);
            tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            tp.drawImage(0, 0, mask);
        }
        return tinted;
    });
}

// What a blur of the shape reaches: twice its radius on every side.
QRectF blurReach(const QRectF& shape, double blur)
{
    return shape.adjusted(-2 * blur, -2 * blur, 2 * blur, 2 * blur);
}

// Where a shadow of the shape lands once blurred and moved by the layer's
// offset; `box` before the offset.
QRectF shadowBox(const Layer& layer, const QRectF& shapeBounds)
{
    return blurReach(shapeBounds, layer.shadowRadius());
}

} // namespace

QRectF shadowExtent(const Layer& layer, const QRectF& shapeBounds)
{
    return shadowBox(layer, shapeBounds).translated(layer.shadowOffset().width, layer.shadowOffset().height);
}

// The bounds of the shape a view's shadow is cast from, in the coordinates
// its contents are painted in (the view's frame, top-left at the origin).
QRectF shadowShapeBounds(const View& v, const Rect& bounds)
{
    if (const auto& path = v.layer().shadowPath())
        return toQRectF(*path).translated(-bounds.origin.x, -bounds.origin.y);
    return QRectF(0, 0, bounds.size.width, bounds.size.height);
}

namespace {

// A rounded rectangle's shadow. Along the straight sides it does not
// change: a pixel farther than the corners and the blur's reach from either
// end of a side sees the same. So a shape shorter by whole pixels is
// blurred (`picture`), whose middle column (row) stands for `cutX` (`cutY`)
// more; `w` x `h` is the whole shadow's size in pixels.
struct ShortShadow {
    QImage picture;
    int w = 0, h = 0, midX = 0, midY = 0, cutX = 0, cutY = 0;
};

ShortShadow shortShadow(const QRectF& shape, double radius, int corners, double scale, double blur, const Color& colour,
                        bool wholeShape)
{
    ShortShadow s;
    const QRectF box = blurReach(shape, blur);
    s.w = int(std::ceil(box.width() * scale));
    s.h = int(std::ceil(box.height() * scale));
    if (s.w <= 0 || s.h <= 0 || qint64(s.w) * s.h > 16 * 1024 * 1024)
        return {};
    const int spread = int(std::lround(blur * scale / 2));
    const double keep = 2 * std::max(0.0, radius) * scale + 6 * spread + 8;
    s.cutX = wholeShape ? 0 : std::max(0, int(std::floor(shape.width() * scale - keep)));
    s.cutY = wholeShape ? 0 : std::max(0, int(std::floor(shape.height() * scale - keep)));
    const QRectF smallShape(shape.topLeft(), QSizeF(shape.width() - s.cutX / scale, shape.height() - s.cutY / scale));
    s.picture = blurredShadow(roundedRect(smallShape, radius, corners), box, scale, blur, colour, s.w - s.cutX,
                              s.h - s.cutY);
    s.midX = int(std::floor((smallShape.center().x() - box.left()) * scale));
    s.midY = int(std::floor((smallShape.center().y() - box.top()) * scale));
    return s;
}

} // namespace

void paintShadow(const Layer& layer, QPainter& p, const QRectF& shape, double radius, int corners, const QRect& covered)
{
    p.save();
    p.setOpacity(p.opacity() * layer.shadowOpacity());
    p.translate(layer.shadowOffset().width, layer.shadowOffset().height);
    drawShadow(p, shape, radius, corners, layer.shadowRadius(), layer.shadowColor(), covered);
    p.restore();
}

// Whether the layer paints a shadow outside the view's bounds.
bool paintsShadow(const View& v, const Color& background)
{
    const Layer& layer = v.layer();
    if (layer.shadowOpacity() <= 0 || layer.shadowColor().a() <= 0)
        return false;
    return layer.shadowPath() || !background.isClear() || layer.borderWidth() > 0;
}

namespace {

// The pixels of the whole shadow within `area` (of its w x h), made from
// its short picture: the middle row and column repeated across what was cut.
QImage wholeShadowPart(const ShortShadow& s, const QRect& area)
{
    QImage part(area.size(), s.picture.format());
    // Columns left of the cut, in it, and right of it, within the area.
    const int left = area.left(), right = area.right() + 1;
    const int cutStart = std::clamp(s.midX, left, right), cutEnd = std::clamp(s.midX + s.cutX, left, right);
    for (int y = 0; y < area.height(); ++y) {
        const int row = area.top() + y;
        const int from = row < s.midY ? row : (row < s.midY + s.cutY ? s.midY : row - s.cutY);
        const QRgb* in = reinterpret_cast<const QRgb*>(s.picture.constScanLine(from));
        QRgb* out = reinterpret_cast<QRgb*>(part.scanLine(y));
        std::copy(in + left, in + cutStart, out);
        std::fill(out + (cutStart - left), out + (cutEnd - left), in[s.midX]);
        std::copy(in + cutEnd - s.cutX, in + right - s.cutX, out + (cutEnd - left));
    }
    return part;
}

// The whole shadow made from its short picture, kept like the short ones.
QImage wholeShadow(const ShortShadow& s, const QRectF& shape, double radius, int corners, double scale, double blur,
                   const Color& colour)
{
    if (s.cutX == 0 && s.cutY == 0)
        return s.picture;
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << 'R' << s.w << s.h << scale << blur << colour.toQColor().rgba() << radius << corners << shape.width()
            << shape.height() << s.midX << s.midY;
    }
    return cachedPicture(key, [&] { return wholeShadowPart(s, QRect(0, 0, s.w, s.h)); });
}

} // namespace

QImage shadowPicture(const QRectF& shape, double radius, int corners, double scale, double blur, const Color& colour,
                     bool wholeShape)
{
    return wholeShadow(shortShadow(shape, radius, corners, scale, blur, colour, wholeShape), shape, radius, corners,
                       scale, blur, colour);
}

constexpr qint64 kWholeShadowPixels = 256 * 1024; // 1 MB

namespace {

// The picture over `box`, but for the device pixels of `hole` when it lands
// pixel for pixel: then the parts around them are copies of the picture's
// own parts there. A resampled one is drawn whole: drawn in parts, or
// clipped to them, its rows would be sampled from where a part starts.
void drawPictureAround(QPainter& painter, const QRectF& box, const QImage& picture, const QRect& hole)
{
    const QRectF source(picture.rect());
    if (hole.isEmpty() || painter.viewTransformEnabled() || !drawnPixelForPixel(painter.combinedTransform(), box, source)) {
        drawImageInBands(painter, box, picture, source);
        return;
    }
    const QRect onDevice = painter.combinedTransform().mapRect(box).toAlignedRect();
    const QRect parts[] = {
        QRect(QPoint(onDevice.left(), onDevice.top()), QPoint(onDevice.right(), hole.top() - 1)),
        QRect(QPoint(onDevice.left(), hole.bottom() + 1), QPoint(onDevice.right(), onDevice.bottom())),
        QRect(QPoint(onDevice.left(), hole.top()), QPoint(hole.left() - 1, hole.bottom())),
        QRect(QPoint(hole.right() + 1, hole.top()), QPoint(onDevice.right(), hole.bottom())),
    };
    for (const QRect& part : parts) {
        if (part.isEmpty())
            continue;
        // Pixel for pixel, the part is the picture's own rectangle.
        const QRect from = part.translated(-onDevice.topLeft());
        painter.save();
        painter.resetTransform();
        drawImageInBands(painter, QRectF(part), picture, QRectF(from));
        painter.restore();
    }
}

// `area` of the whole shadow (a part stretched from one column or row of
// the short picture, or both) drawn over `target`, where it lands pixel for
// pixel: copied rather than resampled. A large part whose rows are all
// alike (`rowRepeats`) is made a band of rows high and copied down.
void drawRepeated(QPainter& painter, const QRectF& target, const ShortShadow& s, const QRect& area, bool rowRepeats)
{
    constexpr qint64 kMadeWhole = 64 * 1024; // pixels
    const int rows = rowRepeats && qint64(area.width()) * area.height() > kMadeWhole
        ? std::min(area.height(), kShapedBandRows)
        : area.height();
    const QImage strip = wholeShadowPart(s, QRect(area.topLeft(), QSize(area.width(), rows)));
    const double unit = target.height() / area.height();
    for (int row = 0; row < area.height(); row += rows) {
        const int band = std::min(rows, area.height() - row);
        drawImageInBands(painter, QRectF(target.left(), target.top() + row * unit, target.width(), band * unit), strip,
                         QRectF(0, 0, area.width(), band));
    }
}

} // namespace

void drawShadow(QPainter& painter, const QRectF& shape, double radius, int corners, double blur, const Color& colour,
                const QRect& covered)
{
    const double scale = std::max(1.0, std::hypot(painter.worldTransform().m11(), painter.worldTransform().m12()));
    const ShortShadow s = shortShadow(shape, radius, corners, scale, blur, colour, false);
    if (s.picture.isNull())
        return;
    const QRectF box = blurReach(shape, blur);
    const QTransform m = painter.combinedTransform();
    const QRect hole = covered & m.mapRect(box).toAlignedRect();
    if (s.cutX == 0 && s.cutY == 0) {
        drawPictureAround(painter, box, s.picture, hole);
        return;
    }
    // A card's shadow of up to a quarter million pixels is made whole once and
    // kept (one copy a frame is cheaper than nine parts); a longer one would
    // cost its first frame the filling of megabytes, and is drawn in parts.
    if (qint64(s.w) * s.h <= kWholeShadowPixels) {
        drawPictureAround(painter, box, wholeShadow(s, shape, radius, corners, scale, blur, colour), hole);
        return;
    }
    // Nine parts: the short picture's middle column and row stretched over
    // what was cut. The parts meet where the shadow does not change, and
    // are drawn without antialiased edges, so that every device pixel is
    // drawn once (the box's own edges are clear).
    const double ux = box.width() / s.w, uy = box.height() / s.h;
    // A side that was not cut is not split either: across it the shadow
    // changes, and a part's edge would stop the smoothing there.
    const int sx[4] = {0, s.cutX ? s.midX : 0, s.cutX ? s.midX + 1 : 0, s.picture.width()};
    const int tx[4] = {0, sx[1], s.cutX ? s.midX + s.cutX + 1 : 0, s.w};
    const int sy[4] = {0, s.cutY ? s.midY : 0, s.cutY ? s.midY + 1 : 0, s.picture.height()};
    const int ty[4] = {0, sy[1], s.cutY ? s.midY + s.cutY + 1 : 0, s.h};
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const bool pixelForPixel = drawnPixelForPixel(m, box, QRectF(0, 0, s.w, s.h));
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (sx[i + 1] <= sx[i] || sy[j + 1] <= sy[j])
                continue;
            const QRectF target(box.left() + tx[i] * ux, box.top() + ty[j] * uy, (tx[i + 1] - tx[i]) * ux,
                                (ty[j + 1] - ty[j]) * uy);
            // A part (the stretched middle) wholly under the opaque drawing
            // is not drawn.
            if (!hole.isEmpty() && hole.contains(m.mapRect(target).toAlignedRect()))
                continue;
            // The middle column and row are stretched across the cut: where
            // the shadow lands pixel for pixel, their parts are copies.
            if (pixelForPixel && (i == 1 || j == 1))
                drawRepeated(painter, target, s, QRect(tx[i], ty[j], tx[i + 1] - tx[i], ty[j + 1] - ty[j]), j == 1);
            else
                drawImageInBands(painter, target, s.picture, QRectF(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

} // namespace ui
