#include "platform/views/color.h"

#include "platform/views/image.h"

#include <QBrush>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ui {

namespace {
double unit(double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); }

// Whether every pixel of a picture is opaque: its format has no alpha, or
// none of its pixels is below full alpha.
bool opaqueAllOver(const Image& image)
{
    if (image.isOpaque())
        return true;
    const QImage& pixels = image.qimage();
    if (pixels.isNull())
        return false;
    if (!pixels.hasAlphaChannel())
        return true;
    const QImage argb = pixels.format() == QImage::Format_ARGB32_Premultiplied
        ? pixels
        : pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) < 255)
                return false;
    }
    return true;
}
} // namespace

// A pattern's picture, and whether it is opaque all over: asked of each
// background painted, so found once, when first asked (the picture is being
// painted then, its pixels needed anyway).
struct Color::Pattern {
    explicit Pattern(const Image& picture) : image(picture) {}
    Image image;
    mutable std::atomic<signed char> opaque{-1}; // unknown until asked

    bool isOpaque() const
    {
        signed char known = opaque.load(std::memory_order_relaxed);
        if (known < 0) {
            known = opaqueAllOver(image) ? 1 : 0;
            opaque.store(known, std::memory_order_relaxed);
        }
        return known > 0;
    }
};

Color::Color(double red, double green, double blue, double alpha)
    : r_(unit(red)), g_(unit(green)), b_(unit(blue)), a_(unit(alpha))
{
}

Color Color::rgb255(double red, double green, double blue, double alpha)
{
    return Color(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

Color Color::white(double level, double alpha)
{
    return Color(level, level, level, alpha);
}

Color Color::hsb(double hue, double saturation, double brightness, double alpha)
{
    const QColor c = QColor::fromHsvF(float(unit(hue) >= 1 ? 0 : unit(hue)), float(unit(saturation)),
                                      float(unit(brightness)));
    return Color(c.redF(), c.greenF(), c.blueF(), alpha);
}

Color Color::pattern(const Image& image)
{
    Color c(0, 0, 0, 1);
    if (!image.isNull())
        c.pattern_ = std::make_shared<const Pattern>(image);
    return c;
}

bool Color::isOpaque() const
{
    // A pattern's brush tiles its picture as it is, whatever the alpha.
    return pattern_ ? pattern_->isOpaque() : a_ >= 1;
}

Color Color::withAlpha(double alpha) const
{
    Color c = *this;
    c.a_ = unit(alpha);
    return c;
}

Color Color::interpolate(const Color& from, const Color& to, double p)
{
    if (from.pattern_ || to.pattern_)
        return p >= 1 ? to : from;
    // Blending through a clear end keeps the other end's hue, as a fade does.
    const Color& f = from.a_ <= 0 ? to.withAlpha(0) : from;
    const Color& t = to.a_ <= 0 ? from.withAlpha(0) : to;
    auto mix = [p](double a, double b) { return a + (b - a) * p; };
    return Color(mix(f.r_, t.r_), mix(f.g_, t.g_), mix(f.b_, t.b_), mix(from.a_, to.a_));
}

QColor Color::toQColor() const
{
    return QColor::fromRgbF(float(r_), float(g_), float(b_), float(a_));
}

QBrush Color::toBrush() const
{
    if (!pattern_)
        return QBrush(toQColor());
    QBrush brush(pattern_->image.qimage());
    QTransform t;
    const double k = pattern_->image.scale() > 0 ? 1 / pattern_->image.scale() : 1;
    t.scale(k, k);
    brush.setTransform(t);
    return brush;
}

} // namespace ui
