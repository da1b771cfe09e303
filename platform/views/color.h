#pragma once

#include <memory>

class QColor;
class QBrush;

namespace ui {

class Image;

// A colour with alpha, components 0…1, or a pattern that tiles a picture.
class Color {
public:
    Color() = default; // clear
    Color(double red, double green, double blue, double alpha = 1);

    // Components on the 0–255 scale, alpha 0–1.
    static Color rgb255(double red, double green, double blue, double alpha = 1);
    // A grey of the given white level (0 black … 1 white).
    static Color white(double level = 1, double alpha = 1);
    // Hue, saturation and brightness, each 0…1.
    static Color hsb(double hue, double saturation, double brightness, double alpha = 1);
    // A colour that tiles the picture, starting at the painted area's origin.
    static Color pattern(const Image& image);

    static Color clear() { return {}; }
    static Color black() { return white(0); }
    static Color darkGray() { return white(1.0 / 3); }
    static Color lightGray() { return white(2.0 / 3); }
    static Color gray() { return white(0.5); }
    static Color red() { return {1, 0, 0}; }
    static Color green() { return {0, 1, 0}; }
    static Color blue() { return {0, 0, 1}; }

    double r() const { return r_; }
    double g() const { return g_; }
    double b() const { return b_; }
    double a() const { return a_; }
    Color withAlpha(double alpha) const;
    bool isClear() const { return a_ <= 0 && !pattern_; }
    bool isPattern() const { return pattern_ != nullptr; }
    // Whether every pixel it paints is opaque: a colour of full alpha, or a
    // pattern whose picture has no pixel that lets anything through (found
    // once per picture, from its format or else its pixels).
    bool isOpaque() const;

    // Linear blend, for animations (a pattern does not blend: `to` is returned).
    static Color interpolate(const Color& from, const Color& to, double progress);

    QColor toQColor() const;
    // A solid brush, or a tiling brush for a pattern (for a painter in points).
    QBrush toBrush() const;

    friend bool operator==(const Color& x, const Color& y)
    {
        return x.r_ == y.r_ && x.g_ == y.g_ && x.b_ == y.b_ && x.a_ == y.a_ && x.pattern_ == y.pattern_;
    }

private:
    struct Pattern;
    double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
    std::shared_ptr<const Pattern> pattern_;
};

} // namespace ui
