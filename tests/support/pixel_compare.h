#pragma once

// Comparing two pictures of one size, pixel by pixel.

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>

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

} // namespace testsupport
