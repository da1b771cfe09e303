#include "platform/views/painting.h"

#include "platform/views/picture_cache.h"

#include "platform/views/qt_convert.h"
#include "platform/views/view.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QMargins>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ui {

namespace {

QPainterPath roundedRect(const QRectF& r, double radius, int corners = Layer::AllCorners)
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

void paintShadow(const Layer& layer, QPainter& p, const QRectF& shape, double radius, int corners, const QRect& covered)
{
    p.save();
    p.setOpacity(p.opacity() * layer.shadowOpacity());
    p.translate(layer.shadowOffset().width, layer.shadowOffset().height);
    drawShadow(p, shape, radius, corners, layer.shadowRadius(), layer.shadowColor(), covered);
    p.restore();
}

void paintTree(View& v, QPainter& p, bool presentation, const QRectF& visible);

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
// and opaque all over its bounds (its background colour, or its drawing).
// `opacity` and `m` are the painter's there.
bool hidesVisibleAreaPlaced(const View& c, double opacity, const QTransform& placed, bool presentation,
                            const QRectF& visible);
// The whole device pixels a rectangle on the device touches, in doubles (it
// may be unbounded).
QRectF pixelsTouched(const QRectF& onDevice)
{
    return QRectF(QPointF(std::floor(onDevice.left()), std::floor(onDevice.top())),
                  QPointF(std::ceil(onDevice.right()), std::ceil(onDevice.bottom())));
}

// The device pixels such a view hides, placed so: those wholly inside its
// bounds. None when it lets anything through.
std::optional<QRectF> pixelsHidden(const View& c, double opacity, const QTransform& placed, bool presentation);
bool hidesVisibleArea(const View& c, double opacity, const QTransform& m, bool presentation, const QRectF& visible)
{
    return hidesVisibleAreaPlaced(c, opacity, placedInSuperview(c, presentation) * m, presentation, visible);
}

// The same, `placed` mapping the view's frame to the device.
bool hidesVisibleAreaPlaced(const View& c, double opacity, const QTransform& placed, bool presentation,
                            const QRectF& visible)
{
    const std::optional<QRectF> solid = pixelsHidden(c, opacity, placed, presentation);
    if (!solid)
        return false;
    return solid->contains(pixelsTouched(visible));
}

std::optional<QRectF> pixelsHidden(const View& c, double opacity, const QTransform& placed, bool presentation)
{
    if (c.isHidden() || opacity < 0.999 || (presentation ? c.presentationAlpha() : c.alpha()) < 0.999)
        return std::nullopt;
    const Layer& layer = c.layer();
    if (layer.cornerRadius() > 0 || (presentation ? layer.presentationMaskPath() : layer.maskPath())
        || !layer.maskImage().isNull())
        return std::nullopt;
    const Rect bounds = presentation ? c.presentationBounds() : c.bounds();
    const Color background = presentation ? c.presentationBackgroundColor() : c.backgroundColor();
    if (!background.isOpaque() && !c.drawCoversBounds(bounds))
        return std::nullopt;
    if (placed.type() > QTransform::TxScale)
        return std::nullopt;
    // The device pixels wholly inside the view.
    constexpr double kSlack = 1e-6;
    const QRectF device = placed.mapRect(QRectF(0, 0, bounds.size.width, bounds.size.height));
    return QRectF(QPointF(std::ceil(device.left() - kSlack), std::ceil(device.top() - kSlack)),
                  QPointF(std::floor(device.right() + kSlack), std::floor(device.bottom() + kSlack)));
}

bool hidesVisibleArea(const View& c, const QPainter& p, bool presentation, const QRectF& visible)
{
    return hidesVisibleArea(c, p.opacity(), p.combinedTransform(), presentation, visible);
}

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

// Whether the layer paints a shadow outside the view's bounds.
bool paintsShadow(const View& v, const Color& background)
{
    const Layer& layer = v.layer();
    if (layer.shadowOpacity() <= 0 || layer.shadowColor().a() <= 0)
        return false;
    return layer.shadowPath() || !background.isClear() || layer.borderWidth() > 0;
}

// How many clips of a shape (a rounded corner, a mask) the views being
// painted on this thread lie in: a clip's antialiased edge takes its part of
// each thing drawn under it, so a drawing kept whole and composed there
// would differ from the drawing itself.
thread_local int shapedClipDepth = 0;

// How many kept pictures are being made on this thread: views drawn apart
// are left out of them.
thread_local int picturesBeingMade = 0;
// How many views are being drawn as they are on this thread whose drawing
// is to be kept in a picture on a coming frame (its memory not ready yet,
// or the drawing new): drawKept leaves what they draw to that picture.
thread_local int drawingsKeptSoon = 0;
// The pixels of the kept pictures made during the frame being painted on
// this thread (paintViewContents).
thread_local qint64 picturePixelsMadeThisFrame = 0;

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

// Where a view's bounds lie on the device: the whole pixels they touch
// (`outer`) and those wholly inside them (`inner`), and how far into its
// first pixel the top-left lies (`phase`, each in 0…1). Within a millionth
// of a pixel counts as on it.
struct DevicePlace {
    QRect outer, inner;
    QPointF phase;
};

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

// The device pixels that a view's own background, drawn next, hides
// wholly: the whole pixels inside its rounded corners, less a pixel all
// round for good measure. None where the background lets anything
// through: a colour not opaque, a view not wholly opaque, a mask, or a
// shaped clip around it, whose antialiased edge takes its part of both.
QRect hiddenByBackground(const View& v, const QPainter& p, const Color& background, const QRectF& rect, double radius)
{
    const Layer& layer = v.layer();
    if (!background.isOpaque() || p.opacity() < 0.999 || shapedClipDepth > 0 || layer.maskPath() || !layer.maskImage().isNull())
        return {};
    const QTransform& m = p.combinedTransform();
    if (!isStraight(m))
        return {};
    const QRectF inner = m.mapRect(rect.adjusted(radius, radius, -radius, -radius)).adjusted(1, 1, -1, -1);
    if (inner.width() < 1 || inner.height() < 1)
        return {};
    return devicePlace(inner).inner;
}

// The device pixels of a background left out under a subview that the
// subview has yet to paint (fillAroundSubviews): until then they hold an
// earlier frame's. A kept picture looks at the device pixels around its view
// to learn what it lies on, and leaves these out: the subview paints over
// whatever lands there.
struct PendingCut {
    const QPaintDevice* device;
    QRect pixels;
    const View* by;
};
thread_local std::vector<PendingCut> pendingCuts;

// The subview has painted over its cut.
void cutPainted(const View& by)
{
    if (!pendingCuts.empty())
        std::erase_if(pendingCuts, [&](const PendingCut& cut) { return cut.by == &by; });
}

// The pending cuts on `device` within `area`.
std::vector<QRect> pendingCutsWithin(const QPaintDevice* device, const QRect& area)
{
    std::vector<QRect> within;
    for (const PendingCut& cut : pendingCuts)
        if (cut.device == device && cut.pixels.intersects(area))
            within.push_back(cut.pixels & area);
    return within;
}

// Fills a square-cornered background (`rect`, in the view's frame) but for
// the device pixels that subviews painted over it hide (`children` from
// `first`, in the view's bounds at `origin`): a screen's background under
// its list, a list's under its cells. Those pixels get the subviews' own,
// whatever lay there before; they are pending cuts until then. Subviews that
// hide little of the background are not worth cutting it for. Where the
// view's own drawing covers its bounds (`drawingCovers`: an opaque picture
// filling it), none of its background is filled but along its edges.
void fillAroundSubviews(QPainter& p, const QRectF& rect, const QBrush& brush, Point origin,
                        const std::vector<std::shared_ptr<View>>& children, size_t first, bool presentation,
                        bool drawingCovers)
{
    const QTransform& m = p.combinedTransform();
    drawingCovers = drawingCovers && p.opacity() >= 0.999;
    if ((first >= children.size() && !drawingCovers) || brush.style() != Qt::SolidPattern || !isStraight(m)) {
        fillRectInBands(p, rect, brush);
        return;
    }
    const QRectF device = m.mapRect(rect);
    const QRect touched = device.toAlignedRect();
    const qint64 least = std::max<qint64>(4096, qint64(touched.width()) * touched.height() / 32);
    const QTransform inBounds = scrollTranslation(origin, m) * m;
    QRegion hidden;
    if (drawingCovers) {
        // The pixels wholly inside, less the edge ones as for a subview.
        const QRect inside = devicePlace(device).inner.adjusted(1, 1, -1, -1);
        if (inside.isValid())
            hidden += inside;
    }
    for (size_t i = first; i < children.size(); ++i) {
        const View& c = *children[i];
        // Left out of a picture being made of the view: not drawn over it there.
        if (c.isDrawnApart())
            continue;
        const std::optional<QRectF> solid = pixelsHidden(c, p.opacity(), placedInSuperview(c, presentation) * inBounds,
                                                         presentation);
        if (!solid || solid->width() <= 2 || solid->height() <= 2)
            continue;
        // Its edge pixels, though wholly inside, may be drawn a shade short
        // of opaque (an antialiased edge a rounding error off the pixel's).
        const QRect cut = solid->toRect().adjusted(1, 1, -1, -1) & touched;
        if (qint64(cut.width()) * cut.height() >= least) {
            hidden += cut;
            pendingCuts.push_back({p.device(), cut, &c});
        }
    }
    if (hidden.isEmpty()) {
        fillRectInBands(p, rect, brush);
        return;
    }
    // The rest in whole device pixels, each piece the fill's own pixels
    // there (its edges stay where they were). A piece on whole pixels is
    // filled at once when nothing clips it: the raster engine then fills
    // its rows straight, without spans for its thread pool, however many
    // (the strips of a pixel beside a list a screen high).
    p.save();
    p.resetTransform();
    const bool straightFill = !p.hasClipping() && brush.isOpaque();
    for (const QRect& piece : QRegion(touched) - hidden) {
        const QRectF part = QRectF(piece) & device;
        if (straightFill && part == QRectF(piece))
            p.fillRect(piece, brush);
        else
            fillRectInBands(p, part, brush);
    }
    p.restore();
}

// `visible`: the part of the device (see visibleArea) that the painting can
// still reach. A view that clips to its bounds and lies wholly outside it is
// left out with its subviews, nothing of it would show; those within one
// extent of it are asked to prepare for drawing instead.
void paintContents(View& v, QPainter& p, bool presentation, QRectF visible)
{
    const Rect bounds = presentation ? v.presentationBounds() : v.bounds();
    const Color background = presentation ? v.presentationBackgroundColor() : v.backgroundColor();
    const Layer& layer = v.layer();
    const QRectF rect(0, 0, bounds.size.width, bounds.size.height);
    const double radius = layer.cornerRadius();

    // A shadow wholly outside what can show is neither blurred nor drawn.
    if (paintsShadow(v, background)
        && p.combinedTransform()
               .mapRect(shadowExtent(layer, shadowShapeBounds(v, bounds)))
               .adjusted(-1, -1, 1, 1)
               .intersects(visible)) {
        // Where the background drawn next hides it, whatever its shape.
        const QRect covered = hiddenByBackground(v, p, background, rect, radius);
        if (layer.shadowPath())
            paintShadow(layer, p, shadowShapeBounds(v, bounds), 0, Layer::AllCorners, covered);
        else
            paintShadow(layer, p, rect, radius, layer.maskedCorners(), covered);
    }
    const std::vector<std::shared_ptr<View>> children(v.subviews());
    const SubviewsInSight sight = subviewsInSight(v, children, p.opacity(), p.combinedTransform(), presentation, visible);
    // A background that a subview hides all of (a screen's under its list)
    // is not filled. Inside a shaped clip (its own rounded corners, or one
    // around it) it is: the clip's antialiased edge lets a part of it show.
    const bool clipsToShape = shapedClipDepth > 0 || (v.clipsToBounds() && radius > 0);
    if (!background.isClear() && (!sight.hidden || clipsToShape)) {
        if (radius > 0) {
            p.setRenderHint(QPainter::Antialiasing);
            fillRoundedRect(p, rect, radius, layer.maskedCorners(), background.toBrush());
        } else if (clipsToShape) {
            fillRectInBands(p, rect, background.toBrush());
        } else {
            const bool drawingCovers = !(presentation ? layer.presentationMaskPath() : layer.maskPath())
                && layer.maskImage().isNull() && v.drawCoversBounds(bounds);
            fillAroundSubviews(p, rect, background.toBrush(), bounds.origin, children, sight.first, presentation,
                               drawingCovers);
        }
    }

    p.save();
    ShapedClip shapedClip;
    if (v.clipsToBounds()) {
        if (radius > 0) {
            p.setClipPath(roundedRect(rect, radius, layer.maskedCorners()), Qt::IntersectClip);
            shapedClip.set();
        } else {
            p.setClipRect(rect, Qt::IntersectClip);
        }
        visible = sight.inside;
    }
    translateByScroll(p, bounds.origin);
    v.draw(p, bounds);
    // Its background and drawing cover its cut: what its subviews look at
    // there is final.
    cutPainted(v);
    for (size_t i = sight.first; i < children.size(); ++i) {
        paintTree(*children[i], p, presentation, visible);
        cutPainted(*children[i]);
    }
    v.drawOverlay(p, bounds);
    p.restore();

    if (layer.borderWidth() > 0 && !layer.borderColor().isClear()) {
        const double bw = layer.borderWidth();
        const QRectF inner = rect.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(layer.borderColor().toBrush(), bw);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedRect(inner, std::max(0.0, radius - bw / 2), layer.maskedCorners()));
        p.restore();
    }
}

// Moves the painter from the superview's bounds coordinates to the view's
// frame: its top-left at the origin, its transform applied.
void placeView(QPainter& p, Point center, const Transform& t, Size size, Point anchor)
{
    p.translate(center.x, center.y);
    if (!t.isIdentity())
        p.setTransform(toQTransform(t), true);
    p.translate(-size.width * anchor.x, -size.height * anchor.y);
}

// Kept drawings ----------------------------------------------------------------
//
// A view that keeps its drawing (View::keepsDrawing: a list's cells) is
// painted, in frames on screen, into a picture of the device pixels it
// touches, and the picture is copied onto the frames after while the view's
// drawing serial and its fraction of a device pixel stay the same. It holds
// the very pixels the drawing puts on screen only where the drawing lands
// on it the same way: the view opaque all over its bounds (and, between
// device pixels, its edge pixels over one plain colour), or lying on one
// plain colour, which the picture is first filled with (glyphs and
// antialiased edges then blend onto the same pixels as on screen); at full
// opacity, straight, outside any shaped clip, nothing in it animating,
// turned or drawn outside its bounds. A drawing that reaches a little past
// its bounds (a card's shadow, a label a little too wide) is kept in a
// picture reaching that far, filled all over with the plain colour it lies
// on, and copied back whole, margin and all. Where what lies under it is
// not one plain colour (a neighbour's shadow, a picture behind a translucent
// cell), the picture is made over a copy of the device pixels under it and
// copied back whole while those pixels stay the same (compared by a hash of
// them each frame). Anything else is drawn as it is.

// Device pixels around a kept picture, at the least. Left clear, they must
// stay clear: a drawing that reaches into them goes beyond the view's
// bounds, where a picture of the bounds would leave it out. In a picture
// filled whole they hold what the drawing puts there, all but their
// outermost ring, which must stay as it was.
constexpr int kKeptMargin = 4;
// Larger views are drawn as they are.
constexpr qint64 kMaxKeptPixels = 1024 * 1024;
// A frame makes pictures of at most this share of its own pixels (one
// picture at least): a new screenful of cells is kept over a few frames.
// Making a picture costs more than drawing the cell as it is, and the
// frames that make them carry the cells still waiting as well: an eighth
// keeps those frames nearer a steady one's cost than a quarter did.
constexpr qint64 kPicturesMadeShare = 8;
// What the kept pictures of a painting thread may take together (a few
// screens of cells); the ones used longest ago go first.
constexpr qsizetype kKeptBytes = 16 * 1024 * 1024;
// Memory new to a picture costs its first touch, several milliseconds a
// megabyte on a busy machine: a worker takes it and touches it, and the
// picture is made on a frame after it is ready (its cell drawn as it is
// meanwhile). A picture keeps its memory for its next drawings.
struct PictureMemory {
    explicit PictureMemory(qsizetype size) : bytes(size) {}
    const qsizetype bytes;
    std::unique_ptr<uchar[]> pixels; // the worker's until `ready`
    std::atomic<bool> ready{false};
};

// One thread apart from the background pool, so that a picture's memory
// never waits behind a long job. It is not work the main loop waits for:
// frames go on drawing the cell as it is meanwhile.
QThreadPool& pictureMemoryPool()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1); // started once, not again on a later scroll
        return created;
    }();
    return *pool;
}

std::shared_ptr<PictureMemory> touchedOnWorker(qsizetype bytes)
{
    auto memory = std::make_shared<PictureMemory>(bytes);
    pictureMemoryPool().start([memory] {
        memory->pixels.reset(new uchar[size_t(memory->bytes)]);
        std::memset(memory->pixels.get(), 0, size_t(memory->bytes));
        memory->ready.store(true, std::memory_order_release);
    });
    return memory;
}

// Memory this large is mapped on its own (base::configureAllocator) and
// unmapped when freed.
constexpr qsizetype kLargeMemory = 256 * 1024;

// Lets `held` (memory, a picture) go on the picture memory thread.
template <class T>
void destroyOnWorker(T held)
{
    auto box = std::make_shared<T>(std::move(held));
    pictureMemoryPool().start([box] { *box = T(); });
}

// Frees `memory` on the picture memory thread.
void freeOnWorker(std::unique_ptr<uchar[]> memory)
{
    if (memory)
        destroyOnWorker(std::move(memory));
}

struct KeptDrawing {
    std::weak_ptr<View> view;
    std::uint64_t serial = 0;   // the view's drawing serial the picture shows; 0: none
    std::uint64_t lastSeen = 0; // the serial the view had when it was last painted
    std::uint64_t refused = 0;  // a serial whose drawing cannot be kept
    QImage picture; // the device pixels the view touches, kKeptMargin more around them
    std::unique_ptr<uchar[]> pixels; // the picture's memory, of `capacity` bytes
    qsizetype capacity = 0;
    std::shared_ptr<PictureMemory> coming; // larger memory being touched
    QTransform scale;           // of the painter it was drawn for
    QPainter::RenderHints hints;
    bool presentation = true;
    // What the view was drawn over: none when it covers its bounds itself,
    // else the plain colour it lay on.
    std::optional<QRgb> backdrop;
    // Drawn over a copy of the device pixels under the picture (`copied`,
    // in the picture), whose hash was `underHash`; `lastUnderHash` is theirs
    // when last painted (0: not hashed).
    bool overCopy = false;
    bool whole = false; // filled all over, and copied back so
    QRect copied;
    size_t underHash = 0;
    size_t lastUnderHash = 0;
    QMargins margins; // of the picture around the view's pixels
    // A serial whose drawing reaches past the bounds, and how far around
    // them a picture filled whole must reach for it.
    std::uint64_t spills = 0;
    QMargins reach;
    // Where in its first device pixel the view's top-left lies, drawn and
    // when last painted: a view between device pixels is kept while it stays
    // at the same fraction of a pixel (a list scrolled by whole pixels).
    QPointF phase;
    QPointF lastPhase;
    std::uint64_t used = 0; // when last composed
    // The views of its subtree drawn apart (View::isDrawnApart): left out of
    // the picture, drawn over it.
    std::vector<std::weak_ptr<View>> apart;
};

struct KeptDrawings {
    std::unordered_map<const View*, KeptDrawing> byView;
    std::uint64_t uses = 0;
};

// Painting on screen happens on the main thread; each thread keeps its own.
KeptDrawings& keptDrawings()
{
    thread_local KeptDrawings kept;
    return kept;
}

// Drops the pictures of views that went and, past the budget, those used
// longest ago.
void trimKeptDrawings()
{
    auto& kept = keptDrawings().byView;
    qsizetype bytes = 0;
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->second.view.expired()) {
            freeOnWorker(std::move(it->second.pixels));
            it = kept.erase(it);
        } else {
            bytes += it->second.capacity;
            ++it;
        }
    }
    while (bytes > kKeptBytes && kept.size() > 1) {
        const auto oldest = std::min_element(kept.begin(), kept.end(), [](const auto& x, const auto& y) {
            return x.second.used < y.second.used;
        });
        bytes -= oldest->second.capacity;
        freeOnWorker(std::move(oldest->second.pixels));
        kept.erase(oldest);
    }
}

} // namespace

void dropKeptDrawings()
{
    keptDrawings().byView.clear();
}

void waitForKeptDrawingMemory()
{
    pictureMemoryPool().waitForDone();
}

void letGoOfPixels(QImage& image)
{
    if (image.isNull() || image.sizeInBytes() < kLargeMemory || !image.isDetached()) {
        image = QImage();
        return;
    }
    destroyOnWorker(std::move(image));
    image = QImage();
}

namespace {

std::optional<QRectF> viewExtent(const View& v, const QTransform& placed, bool presentation, bool clipped);

// Where the views of `v`'s subtree that show are drawn, with their
// shadows, as one rectangle (empty for none); those below a view that clips
// are left out, inside it. None when one of them is not drawn straight
// (moved and scaled at most). `m` maps `v`'s bounds coordinates to the
// device.
std::optional<QRectF> straightExtent(const View& v, const QTransform& m, bool presentation, bool clipped)
{
    QRectF all;
    for (const auto& child : v.subviews()) {
        if (child->isHidden() || (presentation ? child->presentationAlpha() : child->alpha()) <= 0.001)
            continue;
        const std::optional<QRectF> extent =
            viewExtent(*child, placedInSuperview(*child, presentation) * m, presentation, clipped);
        if (!extent)
            return std::nullopt;
        all |= *extent;
    }
    return all;
}

// Where a view and its subtree are drawn, with their shadows (as
// straightExtent); `placed` maps its frame to the device.
std::optional<QRectF> viewExtent(const View& v, const QTransform& placed, bool presentation, bool clipped)
{
    if (!isStraight(placed))
        return std::nullopt;
    QRectF all;
    const Rect b = presentation ? v.presentationBounds() : v.bounds();
    if (!clipped) {
        QRectF extent(0, 0, b.size.width, b.size.height);
        if (paintsShadow(v, presentation ? v.presentationBackgroundColor() : v.backgroundColor()))
            extent |= shadowExtent(v.layer(), shadowShapeBounds(v, b));
        all = placed.mapRect(extent);
    }
    const bool clips = v.clipsToBounds() || v.layer().maskPath() || !v.layer().maskImage().isNull();
    const std::optional<QRectF> below =
        straightExtent(v, scrollTranslation(b.origin, placed) * placed, presentation, clipped || clips);
    if (!below)
        return std::nullopt;
    return all | *below;
}

// Whether nothing is drawn in the picture's margin.
bool marginIsClear(const QImage& picture)
{
    const int w = picture.width(), h = picture.height();
    auto clear = [](const QRgb* from, const QRgb* to) {
        return std::all_of(from, to, [](QRgb pixel) { return qAlpha(pixel) == 0; });
    };
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const bool ok = y < kKeptMargin || y >= h - kKeptMargin
            ? clear(row, row + w)
            : clear(row, row + kKeptMargin) && clear(row + w - kKeptMargin, row + w);
        if (!ok)
            return false;
    }
    return true;
}

// The one colour every pixel of `area` of the device has, when they are all
// alike and opaque: a cell of no background of its own over a list's plain
// one.
std::optional<QRgb> uniformBackdrop(const QImage& device, QRect area)
{
    area &= device.rect();
    if (area.isEmpty())
        return std::nullopt;
    // A pixel of RGB32 is opaque whatever its first byte holds.
    const QRgb opaque = device.format() == QImage::Format_RGB32 ? 0xff000000 : 0;
    const QRgb colour = device.pixel(area.topLeft()) | opaque;
    if (qAlpha(colour) != 255)
        return std::nullopt;
    // This runs for every such cell on every frame. The last row goes
    // second: what a neighbour spills over (a shadow, a separator) lies at
    // the edges, and a cell over it is told so without reading the rest.
    auto rows = [&](auto&& plain) {
        if (!plain(area.top()) || (area.height() > 1 && !plain(area.bottom())))
            return false;
        for (int y = area.top() + 1; y < area.bottom(); ++y)
            if (!plain(y))
                return false;
        return true;
    };
    if (opaque == 0) {
        // Rows compared whole with a row of the colour.
        thread_local std::vector<QRgb> line;
        line.assign(size_t(area.width()), colour);
        const size_t bytes = line.size() * sizeof(QRgb);
        if (!rows([&](int y) {
                const QRgb* row = reinterpret_cast<const QRgb*>(device.constScanLine(y)) + area.left();
                return std::memcmp(row, line.data(), bytes) == 0;
            }))
            return std::nullopt;
        return colour;
    }
    if (!rows([&](int y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(device.constScanLine(y));
            return std::all_of(row + area.left(), row + area.right() + 1,
                               [colour, opaque](QRgb pixel) { return (pixel | opaque) == colour; });
        }))
        return std::nullopt;
    return colour;
}

// The pixels of `area` but not of `hole` nor of `leftOut`.
QRegion pixelsSeen(const QRect& area, const QRect& hole, const std::vector<QRect>& leftOut)
{
    QRegion seen = QRegion(area) - QRegion(hole);
    for (const QRect& out : leftOut)
        seen -= out;
    return seen;
}

// The one plain colour of the device's pixels in `area` but not in `hole`,
// those outside `clip` or in `leftOut` left out (none to read: none).
std::optional<QRgb> plainAround(const QImage& device, const QRect& area, QRect hole, const QRect& clip,
                                const std::vector<QRect>& leftOut)
{
    if (!leftOut.empty()) {
        std::optional<QRgb> plain;
        for (const QRect& part : pixelsSeen(area & clip, hole, leftOut)) {
            const std::optional<QRgb> colour = uniformBackdrop(device, part);
            if (!colour || (plain && *plain != *colour))
                return std::nullopt;
            plain = colour;
        }
        return plain;
    }
    hole &= area;
    const QRect strips[] = {
        hole.isEmpty() ? area : QRect(QPoint(area.left(), area.top()), QPoint(area.right(), hole.top() - 1)),
        hole.isEmpty() ? QRect() : QRect(QPoint(area.left(), hole.bottom() + 1), QPoint(area.right(), area.bottom())),
        hole.isEmpty() ? QRect() : QRect(QPoint(area.left(), hole.top()), QPoint(hole.left() - 1, hole.bottom())),
        hole.isEmpty() ? QRect() : QRect(QPoint(hole.right() + 1, hole.top()), QPoint(area.right(), hole.bottom()))};
    std::optional<QRgb> plain;
    for (const QRect& strip : strips) {
        const QRect shown = strip & clip;
        if (shown.isEmpty())
            continue;
        const std::optional<QRgb> colour = uniformBackdrop(device, shown);
        if (!colour || (plain && *plain != *colour))
            return std::nullopt;
        plain = colour;
    }
    return plain;
}

// A hash of the device's pixels in `area`, those in `hole` and `leftOut`
// left out: what lies under a picture made over a copy of it.
size_t hashOfPixels(const QImage& device, const QRect& area, QRect hole, const std::vector<QRect>& leftOut)
{
    hole &= area;
    size_t hash = 0x9e3779b97f4a7c15u;
    // Each row goes on from the hash so far; a seed of 0 would not take the
    // processor's fast hash.
    auto add = [&](const uchar* row, int from, int to) {
        if (to > from)
            hash = qHashBits(row + qsizetype(from) * 4, size_t(to - from) * 4, hash | 1);
    };
    if (!leftOut.empty()) {
        for (const QRect& part : pixelsSeen(area, hole, leftOut))
            for (int y = part.top(); y <= part.bottom(); ++y)
                add(device.constScanLine(y), part.left(), part.right() + 1);
        return hash;
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* row = device.constScanLine(y);
        if (!hole.isEmpty() && y >= hole.top() && y <= hole.bottom()) {
            add(row, area.left(), hole.left());
            add(row, hole.right() + 1, area.right() + 1);
        } else {
            add(row, area.left(), area.right() + 1);
        }
    }
    return hash;
}

// The pixels of `area` (of a picture) on its edges that are the picture's
// own, not where the device's edge cut it: its outermost ring.
std::vector<QRgb> ringOf(const QImage& picture, const QRect& area)
{
    const QRect all = picture.rect();
    auto row = [&](int y) { return reinterpret_cast<const QRgb*>(picture.constScanLine(y)); };
    std::vector<QRgb> ring;
    if (area.top() == all.top())
        ring.insert(ring.end(), row(area.top()) + area.left(), row(area.top()) + area.right() + 1);
    if (area.bottom() == all.bottom())
        ring.insert(ring.end(), row(area.bottom()) + area.left(), row(area.bottom()) + area.right() + 1);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (area.left() == all.left())
            ring.push_back(row(y)[area.left()]);
        if (area.right() == all.right())
            ring.push_back(row(y)[area.right()]);
    }
    return ring;
}

// Whether the view's drawing covers every pixel of its bounds (`onDevice`)
// opaquely before anything of it could blend: its background, or a subview
// that hides all of it. The painter is placed at the view's frame.
bool opaqueOverBounds(View& v, QPainter& p, bool presentation, const Rect& bounds, const QRectF& onDevice)
{
    const Color background = presentation ? v.presentationBackgroundColor() : v.backgroundColor();
    if (background.a() >= 1 && !background.isPattern())
        return true;
    const std::vector<std::shared_ptr<View>>& children = v.subviews();
    if (children.empty())
        return false;
    p.save();
    translateByScroll(p, bounds.origin);
    const bool hidden = std::any_of(children.begin(), children.end(), [&](const auto& child) {
        return hidesVisibleArea(*child, p, presentation, onDevice);
    });
    p.restore();
    return hidden;
}

bool samePhase(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

// What a kept picture is drawn over: one plain colour (`colour`), a copy
// of the device pixels under the picture (`overCopy`: those of `copied`, on
// the device, of hash `hash`), or nothing (the view covers its bounds). The
// picture reaches `margins` past the view's device pixels. Filled `whole`
// (over a copy, or over a colour where the drawing reaches past the view's
// bounds), it is copied back whole, its margin and all; else only the
// view's pixels.
struct Underneath {
    std::optional<QRgb> colour;
    bool overCopy = false;
    bool whole = false;
    QRect copied;
    size_t hash = 0;
    QMargins margins{kKeptMargin, kKeptMargin, kKeptMargin, kKeptMargin};
};

// How far past its device pixels a picture reaches at most.
constexpr int kMaxReach = 48;

// The views of `v`'s subtree drawn apart, those below them left out.
void collectDrawnApart(const View& v, std::vector<std::weak_ptr<View>>& into)
{
    for (const auto& child : v.subviews()) {
        if (child->isDrawnApart())
            into.push_back(child);
        else
            collectDrawnApart(*child, into);
    }
}

// Draws the view's looks, content and subviews into its kept picture, which
// covers the device pixels the view touches (`place.outer`) and a margin
// around them; false when what it draws cannot be kept (or reaches past
// where this picture can hold it: `kept.spills`, to be tried filled whole,
// reaching `kept.reach` around them).
bool keepDrawing(View& v, KeptDrawing& kept, const QImage& device, bool presentation, const QTransform& scale,
                 QPainter::RenderHints hints, const DevicePlace& place, const Underneath& under)
{
    const std::uint64_t serial = v.drawingSerial();
    const Rect bounds = presentation ? v.presentationBounds() : v.bounds();
    const QSize pixels = place.outer.size();
    const QRect pictureOnDevice = place.outer.marginsAdded(under.margins);
    const QSize size = pictureOnDevice.size();
    const QPoint pictureAt = pictureOnDevice.topLeft();
    const QPointF origin = QPointF(under.margins.left(), under.margins.top()) + place.phase;
    const QTransform toPicture = scale * QTransform::fromTranslate(origin.x(), origin.y());
    constexpr double kSlack = 1e-6;
    const std::optional<QRectF> extent =
        straightExtent(v, scrollTranslation(bounds.origin, toPicture) * toPicture, presentation, v.clipsToBounds());
    if (!extent) {
        kept.refused = serial;
        return false;
    }
    const QRect copied = under.overCopy ? under.copied.translated(-pictureAt) : QRect(QPoint(0, 0), size);
    // Within a margin left clear, everything inside the bounds. Filled
    // whole, inside the ring of the picture's pixels; where the device's
    // edge cut a copy, what lies beyond is not seen.
    constexpr double kFar = 1e9;
    const QRectF inside = !under.whole
        ? QRectF(origin, QSizeF(bounds.size.width * scale.m11(), bounds.size.height * scale.m22()))
        : QRectF(QPointF(copied.left() == 0 ? 1 : -kFar, copied.top() == 0 ? 1 : -kFar),
                 QPointF(copied.right() == size.width() - 1 ? size.width() - 1 : kFar,
                         copied.bottom() == size.height() - 1 ? size.height() - 1 : kFar));
    if (!extent->isEmpty() && !inside.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(*extent)) {
        // Tried filled whole, reaching that far and a ring more; far past
        // the bounds, drawn as it is.
        const QRect needed = extent->translated(pictureAt).toAlignedRect().adjusted(-1, -1, 1, 1);
        const QRect& o = place.outer;
        // A copy reaches no further than the device; a picture over a colour
        // may come fully into sight later.
        constexpr int kAnywhere = 1 << 28;
        const QRect d = under.overCopy ? device.rect() : QRect(-kAnywhere, -kAnywhere, 2 * kAnywhere, 2 * kAnywhere);
        const QMargins reach(std::max(kKeptMargin, o.left() - std::max(needed.left(), d.left() - 1)),
                             std::max(kKeptMargin, o.top() - std::max(needed.top(), d.top() - 1)),
                             std::max(kKeptMargin, std::min(needed.right(), d.right() + 1) - o.right()),
                             std::max(kKeptMargin, std::min(needed.bottom(), d.bottom() + 1) - o.bottom()));
        if (std::max({reach.left(), reach.top(), reach.right(), reach.bottom()}) > kMaxReach
            || (under.whole && kept.spills == serial && kept.reach == reach)) {
            kept.refused = serial;
        } else {
            kept.spills = serial;
            kept.reach = reach;
            kept.lastUnderHash = 0; // over other pixels next time
        }
        return false;
    }
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    if (bytes > kept.capacity) {
        // With room to spare: a reused cell, filled anew, often grows a little.
        if (!kept.coming || kept.coming->bytes < bytes)
            kept.coming = touchedOnWorker(bytes + bytes / 4);
        if (!kept.coming->ready.load(std::memory_order_acquire))
            return false; // a later frame
        kept.picture = QImage();
        freeOnWorker(std::move(kept.pixels));
        kept.pixels = std::move(kept.coming->pixels);
        kept.capacity = kept.coming->bytes;
        kept.coming.reset();
    }
    if (kept.picture.size() != size)
        kept.picture = QImage(kept.pixels.get(), size.width(), size.height(), size.width() * 4,
                              QImage::Format_ARGB32_Premultiplied);
    kept.picture.setDotsPerMeterX(device.dotsPerMeterX());
    kept.picture.setDotsPerMeterY(device.dotsPerMeterY());
    // The margin clear; the view's pixels clear too, or the colour it lies
    // on; or all of it what lies under it. Each pixel is filled once.
    std::vector<QRgb> ring;
    if (under.overCopy) {
        if (copied != kept.picture.rect())
            kept.picture.fill(Qt::transparent); // the part off the device, never copied back
        // A pixel of RGB32 is opaque whatever its first byte holds.
        const QRgb opaque = device.format() == QImage::Format_RGB32 ? 0xff000000 : 0;
        for (int y = 0; y < copied.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(device.constScanLine(under.copied.top() + y)) + under.copied.left();
            auto* to = reinterpret_cast<QRgb*>(kept.picture.scanLine(copied.top() + y)) + copied.left();
            if (opaque)
                std::transform(from, from + copied.width(), to, [](QRgb pixel) { return pixel | 0xff000000; });
            else
                std::memcpy(to, from, size_t(copied.width()) * sizeof(QRgb));
        }
        ring = ringOf(kept.picture, copied);
    } else if (under.whole) {
        kept.picture.fill(*under.colour);
        ring = ringOf(kept.picture, copied);
    } else if (!under.colour) {
        kept.picture.fill(Qt::transparent);
    } else {
        for (int y = 0; y < size.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(kept.picture.scanLine(y));
            if (y < kKeptMargin || y >= kKeptMargin + pixels.height()) {
                std::fill(row, row + size.width(), QRgb(0));
                continue;
            }
            QRgb* view = row + kKeptMargin;
            std::fill(row, view, QRgb(0));
            std::fill(view, view + pixels.width(), *under.colour);
            std::fill(view + pixels.width(), row + size.width(), QRgb(0));
        }
    }
    picturePixelsMadeThisFrame += qint64(size.width()) * size.height();
    {
        const int outerClips = shapedClipDepth;
        shapedClipDepth = 0;
        ++picturesBeingMade;
        QPainter q(&kept.picture);
        q.setRenderHints(hints);
        q.setTransform(toPicture);
        paintContents(v, q, presentation, QRectF(QPointF(0, 0), QSizeF(size)));
        q.end();
        --picturesBeingMade;
        shapedClipDepth = outerClips;
    }
    kept.serial = 0;
    if (under.whole ? ringOf(kept.picture, copied) != ring : !marginIsClear(kept.picture)) {
        // Past the bounds, with the margin clear: maybe within the margin,
        // to be tried filled whole.
        if (under.whole) {
            kept.refused = serial;
        } else {
            kept.spills = serial;
            kept.reach = Underneath().margins;
        }
        return false;
    }
    kept.serial = serial;
    kept.scale = scale;
    kept.hints = hints;
    kept.presentation = presentation;
    kept.backdrop = under.colour;
    kept.overCopy = under.overCopy;
    kept.whole = under.whole;
    kept.copied = under.overCopy ? copied : QRect();
    kept.margins = under.margins;
    kept.underHash = under.hash;
    kept.phase = place.phase;
    kept.apart.clear();
    collectDrawnApart(v, kept.apart);
    return true;
}

// A view drawn apart from a kept picture, placed to be drawn over it: the
// painter's transform to its superview's bounds coordinates, the clips of
// the views above it (on the device), the opacity and antialiasing they
// give it.
struct ApartPlace {
    std::shared_ptr<View> view;
    QTransform inSuperview;
    std::optional<QRectF> clip;
    double opacity = 1;
    bool antialiased = false;
};

// Where the views drawn apart from `v`'s picture go over it (`m` maps `v`'s
// frame to the device); none when something else of `v` is drawn above one
// of them (a later sibling, an overlay, a border), or a shaped clip or a
// mask lies over it: `v` is then drawn as it is.
std::optional<std::vector<ApartPlace>> placeDrawnApart(View& v, const std::vector<std::weak_ptr<View>>& apart,
                                                       const QTransform& m, bool presentation)
{
    std::vector<ApartPlace> places;
    for (const auto& weak : apart) {
        auto view = weak.lock();
        if (!view)
            continue;
        // The views from `v` down to the one drawn apart.
        std::vector<std::shared_ptr<View>> path{view};
        while (path.back().get() != &v && path.back()->superview())
            path.push_back(path.back()->superview());
        if (path.back().get() != &v)
            continue; // moved away: the picture is made anew
        std::reverse(path.begin(), path.end());
        ApartPlace place;
        place.view = view;
        // Each view's frame, and its bounds coordinates, on the device, as
        // paintContents places them.
        std::vector<QTransform> frames, inside;
        QTransform frame = m;
        bool shown = true;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const View& a = *path[i];
            if (i > 0) {
                if (a.isHidden() || (presentation ? a.presentationAlpha() : a.alpha()) <= 0.001) {
                    shown = false;
                    break;
                }
                place.opacity *= presentation ? a.presentationAlpha() : a.alpha();
                if ((presentation ? a.layer().presentationMaskPath() : a.layer().maskPath())
                    || !a.layer().maskImage().isNull())
                    return std::nullopt;
                frame = placedInSuperview(a, presentation) * inside.back();
            }
            if (frame.type() > QTransform::TxScale)
                return std::nullopt;
            const Rect b = presentation ? a.presentationBounds() : a.bounds();
            const double radius = a.layer().cornerRadius();
            if (radius > 0 && !(presentation ? a.presentationBackgroundColor() : a.backgroundColor()).isClear())
                place.antialiased = true;
            if (a.clipsToBounds()) {
                if (radius > 0)
                    return std::nullopt;
                const QRectF area = frame.mapRect(QRectF(0, 0, b.size.width, b.size.height));
                place.clip = place.clip ? (*place.clip & area) : area;
            }
            frames.push_back(frame);
            inside.push_back(scrollTranslation(b.origin, frame) * frame);
        }
        if (!shown || view->isHidden() || (presentation ? view->presentationAlpha() : view->alpha()) <= 0.001)
            continue;
        place.inSuperview = inside.back();
        std::optional<QRectF> extent =
            viewExtent(*view, placedInSuperview(*view, presentation) * place.inSuperview, presentation, false);
        if (!extent)
            return std::nullopt;
        // A unit more for antialiased edges and glyphs.
        QRectF reach = extent->adjusted(-1, -1, 1, 1);
        if (place.clip)
            reach &= *place.clip;
        if (reach.isEmpty())
            continue;
        // Nothing drawn after it may touch it.
        for (size_t i = inside.size(); i-- > 0;) {
            const View& a = *path[i];
            const auto& children = a.subviews();
            auto after = std::find(children.begin(), children.end(), path[i + 1]);
            if (after == children.end())
                return std::nullopt;
            for (++after; after != children.end(); ++after) {
                const View& later = **after;
                if (later.isHidden() || (presentation ? later.presentationAlpha() : later.alpha()) <= 0.001)
                    continue;
                const std::optional<QRectF> drawn =
                    viewExtent(later, placedInSuperview(later, presentation) * inside[i], presentation, false);
                if (!drawn || drawn->intersects(reach))
                    return std::nullopt;
            }
            const Rect b = presentation ? a.presentationBounds() : a.bounds();
            const Rect overlay = a.overlayExtent(b);
            if (!overlay.isEmpty()
                && inside[i]
                       .mapRect(QRectF(overlay.origin.x, overlay.origin.y, overlay.size.width, overlay.size.height))
                       .intersects(reach))
                return std::nullopt;
            if (const double bw = a.layer().borderWidth(); bw > 0 && !a.layer().borderColor().isClear()) {
                if (!frames[i].mapRect(QRectF(0, 0, b.size.width, b.size.height).adjusted(bw, bw, -bw, -bw))
                         .contains(reach))
                    return std::nullopt;
            }
        }
        places.push_back(std::move(place));
    }
    return places;
}

// Paints a view that keeps its drawing from its kept picture, made anew when
// something in it changed, and the views drawn apart from it over it; false
// when it must be drawn as it is, with `soon` set when its drawing may yet be
// kept on a coming frame. The painter is placed at the view's frame, its
// opacity applied.
bool paintKeptDrawing(View& v, QPainter& p, bool presentation, const QRectF& visible, bool& soon)
{
    if (!v.keepsDrawing() || !FrameOnScreen::isPainting() || shapedClipDepth > 0 || p.opacity() < 1
        || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QPaintEngine* engine = p.paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image
        || device->devicePixelRatio() != 1)
        return false;
    const QImage& image = *static_cast<const QImage*>(device);
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        return false;
    const QTransform m = p.combinedTransform();
    if (!isStraight(m))
        return false;
    const Layer& layer = v.layer();
    if (layer.cornerRadius() > 0 || paintsShadow(v, presentation ? v.presentationBackgroundColor() : v.backgroundColor())
        || layer.maskPath() || !layer.maskImage().isNull())
        return false;
    const Rect bounds = presentation ? v.presentationBounds() : v.bounds();
    const QRectF onDevice = m.mapRect(QRectF(0, 0, bounds.size.width, bounds.size.height));
    const DevicePlace place = devicePlace(onDevice);
    if (place.inner.isEmpty() || qint64(place.outer.width()) * place.outer.height() > kMaxKeptPixels)
        return false;
    if (v.hasAnimationsInSubtree())
        return false;
    KeptDrawings& all = keptDrawings();
    KeptDrawing& kept = all.byView[&v];
    if (kept.view.lock().get() != &v) {
        kept = KeptDrawing();
        kept.view = v.weak_from_this();
    }
    const std::uint64_t serial = v.drawingSerial();
    // What the view blends with must be the same in its picture as on the
    // device. A view that covers its bounds blends only at its edge pixels
    // when it lies between device pixels, and where it draws past its
    // bounds; one that does not blends everywhere. Over one plain colour
    // there, its picture is first filled with that colour; over anything
    // else, with a copy of what lies under it.
    Underneath under;
    if (kept.spills == serial) {
        // What it draws past its bounds is kept too: the picture reaches that
        // far and is copied back whole.
        under.margins = kept.reach;
        under.whole = true;
    }
    // The picture's pixels on the device, margin and all.
    const QRect picture = place.outer.marginsAdded(under.margins);
    const QPoint pictureAt = picture.topLeft();
    const bool opaque = opaqueOverBounds(v, p, presentation, bounds, onDevice);
    const QRect blends = under.whole ? picture : place.outer;
    const QRect covered = opaque ? place.inner : QRect();
    // What later subviews of a view below will paint over is left out of
    // what it is drawn over.
    std::vector<QRect> pending;
    if (blends != covered) {
        pending = pendingCutsWithin(&image, picture);
        const QRect clip = p.hasClipping() ? m.mapRect(p.clipBoundingRect()).toAlignedRect() : image.rect();
        under.colour = plainAround(image, blends, covered, clip, pending);
        under.overCopy = !under.colour;
    }
    if (under.overCopy) {
        under.whole = true;
        under.copied = picture & image.rect();
        if (under.copied.width() < 3 || under.copied.height() < 3)
            return false;
        under.hash = hashOfPixels(image, under.copied, covered, pending);
    }
    const QTransform scale = QTransform::fromScale(m.m11(), m.m22());
    const QSize size = picture.size();
    const bool fits = kept.serial == serial && kept.scale == scale && kept.hints == p.renderHints()
        && kept.presentation == presentation && kept.backdrop == under.colour && kept.picture.size() == size
        && samePhase(kept.phase, place.phase) && kept.overCopy == under.overCopy && kept.whole == under.whole
        && kept.margins == under.margins
        && (!under.overCopy || (kept.underHash == under.hash && kept.copied == under.copied.translated(-pictureAt)));
    if (!fits) {
        // A drawing that changed since the frame before is drawn as it is:
        // one that changes every frame (or moves by fractions of a pixel, or
        // over something that does) would only cost a picture more.
        const bool settled = kept.lastSeen == serial && samePhase(kept.lastPhase, place.phase)
            && (!under.overCopy || kept.lastUnderHash == 0 || kept.lastUnderHash == under.hash);
        kept.lastSeen = serial;
        kept.lastPhase = place.phase;
        kept.lastUnderHash = under.overCopy ? under.hash : 0;
        const qint64 budget = qint64(image.width()) * image.height() / kPicturesMadeShare;
        const bool inBudget = picturePixelsMadeThisFrame == 0
            || picturePixelsMadeThisFrame + qint64(size.width()) * size.height() <= budget;
        if (!settled || kept.refused == serial || !inBudget
            || !keepDrawing(v, kept, image, presentation, scale, p.renderHints(), place, under)) {
            soon = kept.refused != serial;
            return false;
        }
        kept.used = ++all.uses;
        trimKeptDrawings(); // `kept` is the latest used, and smaller than the budget
    }
    // Inside a picture being made, the views drawn apart are left out: the
    // picture's own view draws them over it.
    std::vector<ApartPlace> apart;
    if (!kept.apart.empty() && picturesBeingMade == 0) {
        auto places = placeDrawnApart(v, kept.apart, m, presentation);
        if (!places)
            return false;
        apart = std::move(*places);
    }
    kept.used = ++all.uses;
    p.save();
    p.resetTransform();
    if (under.whole) {
        // The copy, or the colour, with the view drawn over it goes back in
        // place of what lies there, which is what it was filled with.
        const QRect back = picture & image.rect();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        drawImageInBands(p, QRectF(back), kept.picture, QRectF(back.translated(-pictureAt)));
    } else {
        drawImageInBands(p, QRectF(place.outer), kept.picture,
                         QRectF(QPointF(kKeptMargin, kKeptMargin), QSizeF(place.outer.size())));
    }
    p.restore();
    for (const ApartPlace& a : apart) {
        p.save();
        p.resetTransform();
        QRectF area = visible;
        if (a.clip) {
            p.setClipRect(*a.clip, Qt::IntersectClip);
            area &= *a.clip;
        }
        p.setTransform(a.inSuperview);
        p.setOpacity(p.opacity() * a.opacity);
        if (a.antialiased)
            p.setRenderHint(QPainter::Antialiasing);
        paintTree(*a.view, p, presentation, area);
        p.restore();
    }
    return true;
}

// The area within one extent of `visible` each way: what may come into sight
// soon.
QRectF nearby(const QRectF& visible)
{
    return visible.adjusted(-visible.width(), -visible.height(), visible.width(), visible.height());
}

// Lets a view left out of the frame, and its subviews, prepare for drawing
// (the painter placed at its frame).
void prepareTree(View& v, QPainter& p, bool presentation, const QRectF& near)
{
    const Rect bounds = presentation ? v.presentationBounds() : v.bounds();
    translateByScroll(p, bounds.origin);
    v.prepareForDrawing(p, bounds);
    for (const auto& child : std::vector<std::shared_ptr<View>>(v.subviews())) {
        if (child->isHidden() || (presentation ? child->presentationAlpha() : child->alpha()) <= 0.001)
            continue;
        const Rect childBounds = presentation ? child->presentationBounds() : child->bounds();
        p.save();
        placeView(p, presentation ? child->presentationCenter() : child->center(),
                  presentation ? child->presentationTransform() : child->transform(), childBounds.size,
                  child->layer().anchorPoint());
        const QRectF area =
            p.combinedTransform().mapRect(QRectF(0, 0, childBounds.size.width, childBounds.size.height));
        if (!child->clipsToBounds() || area.intersects(near))
            prepareTree(*child, p, presentation, near);
        p.restore();
    }
}

void paintTree(View& v, QPainter& p, bool presentation, const QRectF& visible)
{
    if (v.isHidden() || (picturesBeingMade > 0 && v.isDrawnApart()))
        return;
    const double alpha = presentation ? v.presentationAlpha() : v.alpha();
    if (alpha <= 0.001)
        return;
    const Rect bounds = presentation ? v.presentationBounds() : v.bounds();
    p.save();
    placeView(p, presentation ? v.presentationCenter() : v.center(),
              presentation ? v.presentationTransform() : v.transform(), bounds.size, v.layer().anchorPoint());
    if (v.clipsToBounds()) {
        // Everything it paints lies inside its bounds, or its shadow's
        // extent: only in the device pixels they reach into. A page laid
        // out right beside the screen's edge touches none of its pixels.
        const QRectF own(0, 0, bounds.size.width, bounds.size.height);
        QRectF extent = own;
        if (paintsShadow(v, presentation ? v.presentationBackgroundColor() : v.backgroundColor()))
            extent |= shadowExtent(v.layer(), shadowShapeBounds(v, bounds));
        const QRectF area = p.combinedTransform().mapRect(own);
        if (!touchesPixelsOf(p.combinedTransform().mapRect(extent), visible)) {
            if (const QRectF near = nearby(visible); area.intersects(near))
                prepareTree(v, p, presentation, near);
            p.restore();
            return;
        }
    }
    p.setOpacity(p.opacity() * alpha);
    ShapedClip shapedClip;
    if (const auto mask = presentation ? v.layer().presentationMaskPath() : v.layer().maskPath()) {
        const QRectF shown = p.combinedTransform().mapRect(mask->boundingRect());
        if (!shown.intersects(visible)) {
            p.restore();
            return;
        }
        // A mask that covers the whole view clips nothing (and costs a clip).
        const QPainterPath shape = mask->translated(-bounds.origin.x, -bounds.origin.y);
        if (!shape.contains(QRectF(0, 0, bounds.size.width, bounds.size.height))) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setClipPath(shape, Qt::IntersectClip);
            shapedClip.set();
        }
    }
    if (const Image& picture = v.layer().maskImage(); !picture.isNull()) {
        // Drawn aside at the device's resolution, then kept only where the
        // picture is opaque.
        const double s = std::max(1.0, std::sqrt(std::abs(p.combinedTransform().determinant())));
        const QSize pixels(std::max(1, int(std::ceil(bounds.size.width * s))),
                           std::max(1, int(std::ceil(bounds.size.height * s))));
        QImage aside(pixels, QImage::Format_ARGB32_Premultiplied);
        aside.fill(Qt::transparent);
        {
            QPainter q(&aside);
            q.setRenderHints(p.renderHints());
            q.scale(s, s);
            paintContents(v, q, presentation, QRectF(-1e9, -1e9, 2e9, 2e9));
            QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            {
                QPainter m(&mask);
                m.setRenderHint(QPainter::SmoothPixmapTransform);
                m.scale(s, s);
                const Rect& f = v.layer().maskImageFrame();
                m.drawImage(QRectF(f.origin.x - bounds.origin.x, f.origin.y - bounds.origin.y, f.size.width,
                                   f.size.height),
                            picture.qimage());
            }
            q.resetTransform();
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.drawImage(0, 0, mask);
        }
        drawImageInBands(p, QRectF(0, 0, bounds.size.width, bounds.size.height), aside, QRectF(aside.rect()));
        p.restore();
        return;
    }
    if (bool soon = false; !paintKeptDrawing(v, p, presentation, visible, soon)) {
        drawingsKeptSoon += soon;
        paintContents(v, p, presentation, visible);
        drawingsKeptSoon -= soon;
    }
    p.restore();
}

} // namespace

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
    // Inside a kept picture, or one to be made, the picture keeps it.
    if (!plain || w <= 0 || h <= 0 || qint64(w) * h > kMaxShapePixels || picturesBeingMade > 0
        || drawingsKeptSoon > 0) {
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
    // pixels it is kept at once: moving or fading, it comes again.
    constexpr size_t kSeenShapes = 64;
    thread_local std::vector<size_t> seen; // hashes of the keys, latest last
    const size_t hash = qHash(fullKey);
    if (auto it = std::find(seen.begin(), seen.end(), hash); it == seen.end() && !onWholePixels) {
        if (seen.size() >= kSeenShapes)
            seen.erase(seen.begin());
        seen.push_back(hash);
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

namespace {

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

} // namespace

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

void paintView(View& v, QPainter& p, bool presentation)
{
    paintTree(v, p, presentation, visibleArea(p));
}

namespace {
thread_local bool paintingFrameOnScreen = false;
} // namespace

FrameOnScreen::FrameOnScreen() : outer_(paintingFrameOnScreen)
{
    paintingFrameOnScreen = true;
}

FrameOnScreen::~FrameOnScreen()
{
    paintingFrameOnScreen = outer_;
}

bool FrameOnScreen::isPainting()
{
    return paintingFrameOnScreen;
}

bool coversArea(const View& root, const QTransform& m, const QRectF& visible, bool presentation)
{
    if (hidesVisibleAreaPlaced(root, 1, m, presentation, visible))
        return true;
    // Or a subview does (a screen over the window), unless a shape of the
    // root's cuts it.
    const Layer& layer = root.layer();
    if (root.isHidden() || (presentation ? root.presentationAlpha() : root.alpha()) < 0.999
        || (root.clipsToBounds() && layer.cornerRadius() > 0)
        || (presentation ? layer.presentationMaskPath() : layer.maskPath()) || !layer.maskImage().isNull())
        return false;
    const SubviewsInSight sight = subviewsInSight(root, root.subviews(), 1, m, presentation, visible);
    return sight.hidden && sight.inside == visible;
}

void paintViewContents(View& v, QPainter& p, bool presentation)
{
    if (v.isHidden())
        return;
    // A frame starts with a budget of pictures to make of its own.
    thread_local int depth = 0;
    if (depth == 0)
        picturePixelsMadeThisFrame = 0;
    ++depth;
    p.save();
    p.setOpacity(p.opacity() * (presentation ? v.presentationAlpha() : v.alpha()));
    paintContents(v, p, presentation, visibleArea(p));
    p.restore();
    --depth;
}

Image renderImage(View& view, double scale)
{
    view.layoutIfNeeded();
    const Size size = view.bounds().size;
    if (size.width <= 0 || size.height <= 0)
        return {};
    ImageContext context(size, false, scale);
    paintViewContents(view, context.painter(), false);
    return context.image();
}

} // namespace ui
