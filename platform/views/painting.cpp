#include "platform/views/painting.h"

#include "platform/views/painting_parts.h"

#include "platform/views/qt_convert.h"
#include "platform/views/view.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

// Declared with what they mean in painting_parts.h.
constinit thread_local int shapedClipDepth = 0;
constinit thread_local int picturesBeingMade = 0;
constinit thread_local int drawingsKeptSoon = 0;
constinit thread_local qint64 picturePixelsMadeThisFrame = 0;
constinit thread_local std::uint64_t framesPainted = 0;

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
        subviewsPainted(*children[i]);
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

namespace {

// Moves the painter from the superview's bounds coordinates to the view's
// frame: its top-left at the origin, its transform applied.
void placeView(QPainter& p, Point center, const Transform& t, Size size, Point anchor)
{
    p.translate(center.x, center.y);
    if (!t.isIdentity())
        p.setTransform(toQTransform(t), true);
    p.translate(-size.width * anchor.x, -size.height * anchor.y);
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

} // namespace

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
    if (depth == 0) {
        picturePixelsMadeThisFrame = 0;
        ++framesPainted;
    }
    ++depth;
    p.save();
    p.setOpacity(p.opacity() * (presentation ? v.presentationAlpha() : v.alpha()));
    paintContents(v, p, presentation, visibleArea(p));
    p.restore();
    if (--depth == 0)
        trimKeptDrawingsAfterFrame();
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
