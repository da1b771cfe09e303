// CommonUtils: drawing helpers, bundle pictures and the small view animations.

#include "core/CommonUtils.h"

#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/color.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/painting.h"
#include "platform/views/qt_convert.h"
#include "platform/views/view.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// The platform's blend mode numbers as QPainter composition modes; the modes
// QPainter lacks draw as normal.
QPainter::CompositionMode compositionModeOfBlend(int blendMode)
{
    // Any number not listed, 0 included, gets SourceOver.
    switch (blendMode) {
    case 1: return QPainter::CompositionMode_Multiply;
    case 2: return QPainter::CompositionMode_Screen;
    case 3: return QPainter::CompositionMode_Overlay;
    case 4: return QPainter::CompositionMode_Darken;
    case 5: return QPainter::CompositionMode_Lighten;
    case 6: return QPainter::CompositionMode_ColorDodge;
    case 7: return QPainter::CompositionMode_ColorBurn;
    case 8: return QPainter::CompositionMode_SoftLight;
    case 9: return QPainter::CompositionMode_HardLight;
    case 10: return QPainter::CompositionMode_Difference;
    case 11: return QPainter::CompositionMode_Exclusion;
    case 16: return QPainter::CompositionMode_Clear;
    case 17: return QPainter::CompositionMode_Source;
    case 18: return QPainter::CompositionMode_SourceIn;
    case 19: return QPainter::CompositionMode_SourceOut;
    case 20: return QPainter::CompositionMode_SourceAtop;
    case 21: return QPainter::CompositionMode_DestinationOver;
    case 22: return QPainter::CompositionMode_DestinationIn;
    case 23: return QPainter::CompositionMode_DestinationOut;
    case 24: return QPainter::CompositionMode_DestinationAtop;
    case 25: return QPainter::CompositionMode_Xor;
    case 27: return QPainter::CompositionMode_Plus;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

constexpr int kTintBlendMode = 22; // destination in

// Bundle pictures are made for a 414-point-wide screen at scale 3; they are
// shown at 320 / 414 of their size, and a third of that on old systems.
ui::Size shownSizeOfBundlePicture(const ui::Image& image)
{
    // A picture 414 pixels wide is shown 320 wide. When the system version is 7.9 or lower, it is
    // shown about 106.7 wide.
    double factor = 320.0 / 414.0;
    if (device::info().systemVersionNumber() <= 7.9)
        factor /= 3;
    const ui::Size size = image.size();
    return {size.width * factor, size.height * factor};
}

// A view's frame moved and resized by the same amount on every side.
ui::Rect outsetFrame(const ui::Rect& frame, double by)
{
    // A negative amount shrinks the frame. (0, 0, 100, 50) by 10 becomes (-10, -10, 120, 70); by
    // -4 it becomes (4, 4, 92, 42).
    return {{frame.origin.x - by, frame.origin.y - by}, {frame.size.width + 2 * by, frame.size.height + 2 * by}};
}

} // namespace

// Scaling and drawing ------------------------------------------------------------------

ui::Image CommonUtils::imageWithImage(const ui::Image& image, const ui::Size& size)
{
    // The result has scale 1, so its pixel size equals the point size asked for.
    return image.scaledTo(size, 1);
}

ui::Image CommonUtils::imageFromColor(const ui::Color& color, const ui::Size& size)
{
    return ui::Image::fromColor(color, size, 1);
}

ui::Image CommonUtils::createImageWithColor(const ui::Color& color)
{
    // Produces a 1 by 1 point picture of the colour at scale 1.
    return imageFromColor(color, {1, 1});
}

ui::Image CommonUtils::buttonHighImage()
{
    // Black at half opacity, 1 by 1 point.
    return createImageWithColor(ui::Color::black().withAlpha(0.5));
}

ui::Image CommonUtils::getSubImageWithRect(const ui::Rect& rect, const ui::Image& image)
{
    return image.subImage(rect);
}

ui::Image CommonUtils::imageFixOrientation(const ui::Image& image, int orientation)
{
    // Null pictures, and orientations outside 1 to 7 (0 included), come back unchanged.
    if (image.isNull() || orientation <= 0 || orientation > 7)
        return image;
    // The steps are those of a bitmap whose y axis points up; `flip` turns
    // them into the painter's y-down space at both ends.
    const bool quarterTurn = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    // For orientations 2, 3, 6 and 7, width and height swap. A stored 400 by 300 picture gives w
    // 300 and h 400, and is drawn into its stored 400 by 300 rectangle before the turn.
    const ui::Size stored = image.size();
    const double w = quarterTurn ? stored.height : stored.width;
    const double h = quarterTurn ? stored.width : stored.height;

    ui::Transform t;
    // The first switch turns the picture: half a turn for 1 and 5, quarter turns for 2, 3, 6 and
    // 7. Its translation keeps the turned picture at positive coordinates. The second switch
    // mirrors the picture horizontally for 4 to 7.
    switch (orientation) {
    case 1:
    case 5:
        t = t.translated(w, h).rotated(std::numbers::pi);
        break;
    case 2:
    case 6:
        t = t.translated(w, 0).rotated(std::numbers::pi / 2);
        break;
    case 3:
    case 7:
        t = t.translated(0, h).rotated(-std::numbers::pi / 2);
        break;
    default:
        break;
    }
    switch (orientation) {
    case 4:
    case 5:
        t = t.translated(w, 0).scaled(-1, 1);
        break;
    case 6:
    case 7:
        t = t.translated(h, 0).scaled(-1, 1);
        break;
    default:
        break;
    }

    const ui::Size drawn = quarterTurn ? ui::Size{h, w} : ui::Size{w, h};
    const ui::Size target{std::trunc(w), std::trunc(h)};
    // If the width or height is below one pixel after truncation, or is not a number, the result
    // is an empty picture.
    if (!(target.width > 0) || !(target.height > 0))
        return {};
    const auto flip = [](double height) { return ui::Transform{1, 0, 0, -1, 0, height}; };
    // Only the four linear entries are rounded; the translation keeps its value. For example, a
    // quarter turn's cosine computed as about 6e-17 becomes 0.
    ui::Transform m = ui::Transform::concat(ui::Transform::concat(flip(drawn.height), t), flip(target.height));
    // Quarter turns only: the sines and cosines are whole numbers, without
    // the rounding residue that would make the painter resample.
    for (double* v : {&m.a, &m.b, &m.c, &m.d})
        *v = std::round(*v);

    // The canvas is opaque when the picture has no alpha channel. It has scale 1, so its pixel
    // size is the truncated target size.
    ui::ImageContext context(target, !image.qimage().hasAlphaChannel(), 1);
    QPainter& painter = context.painter();
    painter.setWorldTransform(ui::toQTransform(m), true);
    // Pictures of other scales keep the painter's default hints.
    if (image.scale() == 1) {
        // Pixel for pixel: no resampling at all.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    image.draw(painter, {{0, 0}, drawn});
    return context.image();
}

ui::Image CommonUtils::maskImage(const ui::Image& image, const ui::Image& mask)
{
    const ui::Size maskSize = mask.size();
    const ui::Size size = image.size();
    if (image.isNull() || mask.isNull() || !(size.width > 0) || !(size.height > 0))
        return {};
    // The picture covers the mask, centred, at the mask's pixels; the mask
    // then cuts it out.
    const double k = std::max(maskSize.width / size.width, maskSize.height / size.height);
    // Example: a 100 by 50 picture on a 60 by 60 mask gives k = max(0.6, 1.2) = 1.2. The picture
    // becomes 120 by 60, placed at (-30, 0), so its sides are cut off.
    const ui::Size covering{size.width * k, size.height * k};
    const ui::Rect placed{{(maskSize.width - covering.width) / 2, (maskSize.height - covering.height) / 2}, covering};
    // The canvas has the mask's point size and scale and is not opaque, so areas the picture does
    // not reach stay transparent.
    ui::ImageContext context(maskSize, false, mask.scale());
    image.draw(context.painter(), placed);
    const ui::Image masked = context.image().masked(mask);
    // A masked picture whose scale is not 1 is redrawn at scale 1, at the mask's point size.
    if (masked.isNull() || masked.scale() == 1)
        return masked;
    return masked.scaledTo(maskSize, 1);
}

ui::Image CommonUtils::tintImage(const ui::Image& image, const ui::Color& color)
{
    // Blend 22 keeps the tint only where the picture is opaque, weighted by its alpha, so the
    // result is the picture's shape in the tint colour.
    return CommonUtils::image(image, color, kTintBlendMode);
}

ui::Image CommonUtils::image(const ui::Image& image, const ui::Color& tintColor, int blendMode)
{
    const ui::Size size = image.size();
    if (image.isNull() || !(size.width > 0) || !(size.height > 0))
        return {};
    // The canvas uses the device's scale, not the picture's.
    ui::ImageContext context(size, false, device::info().scale);
    QPainter& painter = context.painter();
    const ui::Rect bounds{{0, 0}, size};
    // Source mode replaces every pixel with the tint, transparent ones included, so the blend that
    // follows works on a full tint layer.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(ui::toQRectF(bounds), tintColor.toBrush());
    // The picture is then drawn over the tint with the requested blend, at full opacity.
    painter.setCompositionMode(compositionModeOfBlend(blendMode));
    painter.setOpacity(1.0);
    image.draw(painter, bounds);
    return context.image();
}

// Views and pictures -------------------------------------------------------------------

ui::Image CommonUtils::imageFromView(const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return {};
    // The view is rendered at the device's scale; a null view gives an empty picture.
    return ui::renderImage(*view, device::info().scale);
}

ui::Size CommonUtils::frameForImage(const ui::Image&, const std::shared_ptr<ui::ImageView>& imageView)
{
    if (!imageView)
        return {};
    // The picture argument is not read; the size comes from the picture the view already shows.
    const ui::Size picture = imageView->image().size();
    if (!(picture.width > 0) || !(picture.height > 0))
        return {};
    const double viewWidth = imageView->width();
    const double viewHeight = imageView->height();
    const double widthRatio = viewWidth / picture.width;
    const double heightRatio = viewHeight / picture.height;
    // Aspect fit: the smaller ratio wins. A 200 by 100 view showing a 400 by 400 picture gives
    // ratios 0.5 and 0.25, so the size is 100 by 100.
    if (widthRatio < heightRatio)
        return {viewWidth, picture.height * widthRatio};
    return {picture.width * heightRatio, viewHeight};
}

ui::Image CommonUtils::imageFromFile(const QString& fileName)
{
    return ui::Image::fromFile(fileName);
}

ui::Image CommonUtils::imageScaledFromFile(const QString& fileName)
{
    const ui::Image picture = imageFromFile(fileName);
    if (picture.isNull())
        return {};
    // The picture is scaled to its shown size, so the result has scale 1.
    return imageWithImage(picture, shownSizeOfBundlePicture(picture));
}

ui::Image CommonUtils::setImageView(const std::shared_ptr<ui::ImageView>& imageView, const QString& fileName)
{
    const ui::Image picture = imageFromFile(fileName);
    // The picture is returned whether or not there is a view. A given view is resized to the shown
    // size and keeps its origin.
    if (imageView) {
        imageView->setImage(picture);
        imageView->setSize(shownSizeOfBundlePicture(picture));
    }
    return picture;
}

ui::Image CommonUtils::setButton(const std::shared_ptr<ui::Button>& button, const QString& fileName, unsigned state)
{
    const ui::Image picture = imageFromFile(fileName);
    if (!button)
        return picture;
    button->setImage(picture, state);
    const ui::Size shown = shownSizeOfBundlePicture(picture);
    // The insets centre the shown size inside the button and are never negative. A 44 by 44 button
    // and a 24 by 20 picture give 12 above and below and 10 on either side.
    const double vertical = std::max(0.0, (button->height() - shown.height) / 2);
    const double horizontal = std::max(0.0, (button->width() - shown.width) / 2);
    button->setImageEdgeInsets({vertical, horizontal, vertical, horizontal});
    return picture;
}

std::shared_ptr<ui::ImageView> CommonUtils::setCellBgImageView(int kind)
{
    // Every kind starts as a 303 by 47 view; kinds other than 1 to 5 get no picture.
    auto view = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {303, 47}});
    switch (kind) {
    case 1:
        view->setImage(imageFromFile(QStringLiteral("singleCellBg.png")));
        break;
    case 2:
        view->setImage(imageFromFile(QStringLiteral("cellUp.png")));
        break;
    case 3:
        view->setImage(imageFromFile(QStringLiteral("cellCenter.png")));
        break;
    case 4:
        // Only kind 4 is stretchable: the insets (5, 20, 25, 20) stay fixed while the middle
        // stretches.
        view->setImage(imageFromFile(QStringLiteral("cellDown@2x.png"))
                           .resizable({5, 20, 25, 20}, ui::ResizingMode::Stretch));
        break;
    case 5:
        view->setImage(imageFromFile(QStringLiteral("cellAdvertising.png")));
        // Kind 5 is the only one made taller, at 92 points.
        view->setFrame({{0, 0}, {303, 92}});
        break;
    default:
        break;
    }
    return view;
}

// View animations ------------------------------------------------------------------------

void CommonUtils::imageViewZoom(const std::shared_ptr<ui::View>& view,
                                const std::shared_ptr<ui::View>& stopInterfaceView, int coefficient)
{
    // A null view returns before interaction is turned off, so the other view stays as it was.
    if (!view)
        return;
    if (stopInterfaceView)
        stopInterfaceView->setUserInteractionEnabled(false);
    // The frame at the time of the call is the one restored at the end. Coefficient 10 gives d =
    // trunc(4) = 4. The view grows for 0.3 s to 10 points beyond each side, shrinks for 0.2 s to 4
    // points inside, then returns over 0.3 s.
    const ui::Rect start = view->frame();
    const double c = coefficient;
    const double d = std::trunc(c / 2.5);
    // Weak references keep the chain from holding either view alive. A view released in between is
    // skipped, and the other view gets interaction back only when the third step ends.
    const std::weak_ptr<ui::View> weakView = view;
    const std::weak_ptr<ui::View> weakStop = stopInterfaceView;
    const auto setFrame = [weakView](const ui::Rect& frame) {
        return [weakView, frame] {
            if (auto v = weakView.lock())
                v->setFrame(frame);
        };
    };
    ui::animate(0.3, setFrame(outsetFrame(start, c)), [=](bool) {
        ui::animate(0.2, setFrame(outsetFrame(start, -d)), [=](bool) {
            ui::animate(0.3, setFrame(start), [weakStop](bool) {
                if (auto stop = weakStop.lock())
                    stop->setUserInteractionEnabled(true);
            });
        });
    });
}

void CommonUtils::animateWithImageView(const std::shared_ptr<ui::View>& imageView, const ui::Point& endPoint)
{
    if (!imageView)
        return;
    constexpr double kDuration = 0.45;
    const ui::Point start = imageView->center();
    QPainterPath curve(ui::toQPointF(start));
    // The control point sits at the end point's x and the start's y, so the path leaves
    // horizontally and arrives vertically.
    curve.quadTo(QPointF(endPoint.x, start.y), ui::toQPointF(endPoint));

    ui::LayerAnimation position = ui::LayerAnimation::position(curve, 0);
    ui::LayerAnimation shrink = ui::LayerAnimation::transform(ui::Transform::identity(), ui::Transform::scale(0.6, 0.6), 0);
    ui::LayerAnimation fade = ui::LayerAnimation::opacity(1.0, 0.5, 0);
    // Position, a shrink to 0.6 and a fade to 0.5 run together as one 0.45 s group.
    imageView->layer().addAnimation(ui::LayerAnimation::group({position, shrink, fade}, kDuration),
                                    QStringLiteral("flyToPoint"));

    const std::weak_ptr<ui::View> weak = imageView;
    // The view is taken from its superview at 0.44 s, before the 0.45 s group ends; a view
    // released before then is skipped.
    base::after(0.44, [weak] {
        if (auto v = weak.lock())
            v->removeFromSuperview();
    });
}

void CommonUtils::animatedTransitionsWithView(const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return;
    const std::weak_ptr<ui::View> weak = view;
    // The view fades to 0 over 0.5 s and is removed in the completion, whatever the finished flag
    // says.
    ui::animate(
        0.5,
        [weak] {
            if (auto v = weak.lock())
                v->setAlpha(0);
        },
        [weak](bool) {
            if (auto v = weak.lock())
                v->removeFromSuperview();
        });
}
