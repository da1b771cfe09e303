#pragma once

// Comparing two pictures of one size, pixel by pixel.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace testsupport {

// The largest difference of one colour channel (and of alpha, when asked)
// between two pictures of one size.
inline int largestChannelDifference(const QImage& a, const QImage& b, bool withAlpha)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), withAlpha ? std::abs(qAlpha(p) - qAlpha(q)) : 0});
        }
    return largest;
}

// How many pixels differ clearly: by more than `levels` in a colour channel.
inline int pixelsClearlyApart(const QImage& a, const QImage& b, int levels = 40)
{
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            apart += std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())})
                > levels;
        }
    return apart;
}

// The pixels that differ at all between two pictures of one size: how many,
// and the rectangle around them.
struct PixelDifference {
    int differing = 0;
    QRect where;
    // "within x,y wxh", for a failure's message.
    std::string within() const
    {
        return QStringLiteral("within %1,%2 %3x%4").arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height()).toStdString();
    }
};

inline PixelDifference differingPixels(const QImage& a, const QImage& b)
{
    PixelDifference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++d.differing;
                d.where |= QRect(x, y, 1, 1);
            }
    return d;
}

// Where a picture's drawing has its outlines: each pixel whose lightness
// differs by more than `levels` from the next one to its right or below. A
// picture drawn again in other colours keeps its outlines; another drawing,
// or other words, does not.
inline QList<bool> outlines(const QImage& image, int levels = 48)
{
    QList<bool> mask;
    for (int y = 0; y + 1 < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); ++x) {
            const int here = image.pixelColor(x, y).lightness();
            mask.append(std::abs(here - image.pixelColor(x + 1, y).lightness()) > levels
                        || std::abs(here - image.pixelColor(x, y + 1).lightness()) > levels);
        }
    return mask;
}

// How much two masks of one size overlap: shared over either (1: the same).
inline double maskOverlap(const QList<bool>& a, const QList<bool>& b)
{
    int both = 0, either = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 1 : double(both) / either;
}

// The share of the area's pixels darker than `lightness`: ink, on a light
// ground.
inline double inkShare(const QImage& image, const QRect& area, int lightness = 110)
{
    const QRect inside = area.intersected(image.rect());
    int dark = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            dark += image.pixelColor(x, y).lightness() < lightness;
    return inside.isEmpty() ? 0 : double(dark) / (inside.width() * inside.height());
}

} // namespace testsupport
