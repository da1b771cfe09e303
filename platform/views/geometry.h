#pragma once

#include <algorithm>
#include <cmath>

namespace ui {

// View geometry, in points. The origin is the top-left corner and y grows
// downwards.

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Insets of a rectangle's four edges (positive values move the edge inwards).
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;

    // Edges and centre. A rectangle with a negative width or height is read
    // as its standardized form (origin at the smaller corner).
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    Rect standardized() const { return {{minX(), minY()}, {width(), height()}}; }
    // Points on the right or bottom edge are outside, as on the platform.
    bool contains(Point p) const
    {
        return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    bool contains(const Rect& r) const
    {
        return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
    }
    bool intersects(const Rect& r) const
    {
        return !isEmpty() && !r.isEmpty() && r.minX() < maxX() && r.maxX() > minX()
            && r.minY() < maxY() && r.maxY() > minY();
    }
    // The common part; an empty rectangle at the origin when there is none.
    Rect intersected(const Rect& r) const
    {
        if (!intersects(r))
            return {};
        const double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        const double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        return {{x0, y0}, {x1 - x0, y1 - y0}};
    }
    // The smallest rectangle holding both; an empty one counts as absent.
    Rect united(const Rect& r) const
    {
        if (isEmpty())
            return r.standardized();
        if (r.isEmpty())
            return standardized();
        const double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        const double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
        return {{x0, y0}, {x1 - x0, y1 - y0}};
    }
    Rect offsetBy(double dx, double dy) const { return {{origin.x + dx, origin.y + dy}, size}; }
    Rect insetBy(double dx, double dy) const
    {
        Rect r = standardized();
        return {{r.origin.x + dx, r.origin.y + dy}, {r.size.width - 2 * dx, r.size.height - 2 * dy}};
    }
    Rect inset(const EdgeInsets& e) const
    {
        return {{origin.x + e.left, origin.y + e.top},
                {size.width - e.left - e.right, size.height - e.top - e.bottom}};
    }
    // The smallest rectangle on whole points that holds this one.
    Rect integral() const
    {
        const double x0 = std::floor(minX()), y0 = std::floor(minY());
        return {{x0, y0}, {std::ceil(maxX()) - x0, std::ceil(maxY()) - y0}};
    }
};

// A 2-D affine transform:  x' = a·x + c·y + tx,  y' = b·x + d·y + ty.
// Rotations are in radians; a positive angle turns clockwise on screen (y
// grows downwards).
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    friend bool operator==(const Transform&, const Transform&) = default;

    static Transform identity() { return {}; }
    static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Transform rotation(double angle)
    {
        const double cs = std::cos(angle), sn = std::sin(angle);
        return {cs, sn, -sn, cs, 0, 0};
    }
    static Transform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

    bool isIdentity() const { return *this == Transform{}; }

    // `first` applied, then `second`.
    static Transform concat(const Transform& first, const Transform& second)
    {
        return {first.a * second.a + first.b * second.c,
                first.a * second.b + first.b * second.d,
                first.c * second.a + first.d * second.c,
                first.c * second.b + first.d * second.d,
                first.tx * second.a + first.ty * second.c + second.tx,
                first.tx * second.b + first.ty * second.d + second.ty};
    }
    // This transform with a scale, rotation or translation applied before it.
    Transform scaled(double sx, double sy) const { return concat(scale(sx, sy), *this); }
    Transform rotated(double angle) const { return concat(rotation(angle), *this); }
    Transform translated(double dx, double dy) const { return concat(translation(dx, dy), *this); }

    double determinant() const { return a * d - b * c; }
    // The inverse; the transform itself when it cannot be inverted.
    Transform inverted() const
    {
        const double det = determinant();
        if (det == 0)
            return *this;
        return {d / det, -b / det, -c / det, a / det,
                (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const
    {
        const Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                            apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Point& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        return {{x0, y0}, {x1 - x0, y1 - y0}};
    }
    // The rotation angle, atan2(b, a).
    double angle() const { return std::atan2(b, a); }
};

} // namespace ui
