#include "platform/views/painting.h"

#include "platform/views/painting_parts.h"

#include "platform/views/view.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <optional>
#include <vector>

namespace ui {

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

namespace {

// The device pixels of a background left out under a subview that the
// subview has yet to paint (fillAroundSubviews): until then they hold an
// earlier frame's. A kept picture looks at the device pixels around its view
// to learn what it lies on, and leaves these out: the subview paints over
// whatever lands there. `by` is the view among the subview and those within
// it (`by` last) whose own background or drawing paints over them.
struct PendingCut {
    const QPaintDevice* device;
    QRect pixels;
    HiddenPixels::Path by;
};
thread_local std::vector<PendingCut> pendingCuts;

} // namespace

void cutPainted(const View& v)
{
    if (!pendingCuts.empty())
        std::erase_if(pendingCuts, [&](const PendingCut& cut) { return cut.by.views[size_t(cut.by.length - 1)] == &v; });
}

// Painted with its subviews (or as a kept picture of them), a view on the
// way down to the one that paints over a cut has painted over it, or the
// one that would was not painted and nothing will.
void subviewsPainted(const View& v)
{
    if (!pendingCuts.empty())
        std::erase_if(pendingCuts, [&](const PendingCut& cut) {
            return std::find(cut.by.views.begin(), cut.by.views.begin() + cut.by.length, &v)
                != cut.by.views.begin() + cut.by.length;
        });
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
        const std::optional<HiddenPixels> solid = pixelsHiddenInSuperview(c, p.opacity(), inBounds, presentation);
        if (!solid || solid->pixels.width() <= 2 || solid->pixels.height() <= 2)
            continue;
        // Its edge pixels, though wholly inside, may be drawn a shade short
        // of opaque (an antialiased edge a rounding error off the pixel's).
        const QRect cut = solid->pixels.toRect().adjusted(1, 1, -1, -1) & touched;
        if (qint64(cut.width()) * cut.height() >= least) {
            hidden += cut;
            pendingCuts.push_back({p.device(), cut, solid->path});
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

} // namespace ui
