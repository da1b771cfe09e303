#include "platform/views/effects.h"

#include <QLinearGradient>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// The blur runs where one radius is at most this many pixels.
constexpr double kWorkingRadiusPixels = 4;

// One box blur along rows (horizontal) or columns of a premultiplied ARGB
// picture, with a window of 2r + 1 pixels clamped at the edges. The lines
// are walked on the raw pixel memory.
void boxBlur(QImage& image, int r, bool horizontal)
{
    const int w = image.width(), h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * r + 1;
    uchar* const bits = image.bits(); // detaches once, here
    const qsizetype row = image.bytesPerLine() / qsizetype(sizeof(quint32));
    // From one pixel of a line to the next, and from one line to the next.
    const qsizetype along = horizontal ? 1 : row;
    const qsizetype across = horizontal ? row : 1;
    std::vector<quint32> pixels(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        quint32* const line = reinterpret_cast<quint32*>(bits) + l * across;
        for (int i = 0; i < length; ++i)
            pixels[size_t(i)] = line[i * along];
        auto pixel = [&](int i) { return pixels[size_t(std::clamp(i, 0, length - 1))]; };
        quint32 sum[4] = {0, 0, 0, 0};
        for (int i = -r; i <= r; ++i) {
            const quint32 p = pixel(i);
            for (int c = 0; c < 4; ++c)
                sum[c] += (p >> (8 * c)) & 0xff;
        }
        for (int i = 0; i < length; ++i) {
            quint32 out = 0;
            for (int c = 0; c < 4; ++c)
                out |= ((sum[c] + window / 2) / window) << (8 * c);
            line[i * along] = out;
            const quint32 leaving = pixel(i - r), coming = pixel(i + r + 1);
            for (int c = 0; c < 4; ++c)
                sum[c] += ((coming >> (8 * c)) & 0xff) - ((leaving >> (8 * c)) & 0xff);
        }
    }
}

Image makeBlurredImage(const Image& image, double radius, int iterations, const std::optional<Color>& tint)
{
    const QImage& source = image.qimage();
    const double radiusPixels = std::max(0.0, radius) * image.scale();
    const double factor = std::max(1.0, radiusPixels / kWorkingRadiusPixels);
    const int w = std::max(1, int(std::lround(source.width() / factor)));
    const int h = std::max(1, int(std::lround(source.height() / factor)));
    QImage work = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int r = int(std::lround(radiusPixels / factor));
    if (r > 0) {
        for (int i = 0; i < std::max(1, iterations); ++i) {
            boxBlur(work, r, true);
            boxBlur(work, r, false);
        }
    }
    if (tint && !tint->isClear()) {
        QPainter p(&work);
        p.fillRect(work.rect(), tint->toQColor());
    }
    return Image::fromQImage(work, image.scale() * w / std::max(1, source.width()));
}

// The last few blurs made, by the picture's pixels (Qt's key of the image
// data, which changes with every change of the pixels) and the blur's
// settings: a screen shown again, or a photo blurred for two views, is
// blurred once.
struct BlurKey {
    qint64 source = 0;
    double scale = 0;
    double radius = 0;
    int iterations = 0;
    std::optional<QRgb> tint;
    bool operator==(const BlurKey&) const = default;
};

class BlurMemo {
public:
    std::optional<Image> find(const BlurKey& key)
    {
        QMutexLocker lock(&mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) {
                std::rotate(entries_.begin(), it, it + 1); // most recent first
                return entries_.front().second;
            }
        }
        return std::nullopt;
    }
    void keep(const BlurKey& key, const Image& blurred)
    {
        QMutexLocker lock(&mutex_);
        entries_.insert(entries_.begin(), {key, blurred});
        if (entries_.size() > kEntries)
            entries_.pop_back();
    }

private:
    // A blurred full-screen photo takes about 1 MB (it is worked out at a
    // reduced resolution).
    static constexpr size_t kEntries = 4;
    QMutex mutex_;
    std::vector<std::pair<BlurKey, Image>> entries_;
};

BlurMemo& blurMemo()
{
    static BlurMemo memo;
    return memo;
}

} // namespace

Image blurredImage(const Image& image, double radius, int iterations, const std::optional<Color>& tint)
{
    if (image.isNull())
        return {};
    BlurKey key{image.qimage().cacheKey(), image.scale(), radius, iterations, std::nullopt};
    if (tint)
        key.tint = tint->toQColor().rgba();
    if (auto kept = blurMemo().find(key))
        return *kept;
    Image blurred = makeBlurredImage(image, radius, iterations, tint);
    blurMemo().keep(key, blurred);
    return blurred;
}

GradientView::GradientView()
{
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::clear());
}

GradientView::GradientView(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::clear());
}

void GradientView::setColors(std::vector<Color> colors)
{
    colors_ = std::move(colors);
    setNeedsDisplay();
}

void GradientView::setLocations(std::vector<double> locations)
{
    locations_ = std::move(locations);
    setNeedsDisplay();
}

void GradientView::setStartPoint(Point point)
{
    start_ = point;
    setNeedsDisplay();
}

void GradientView::setEndPoint(Point point)
{
    end_ = point;
    setNeedsDisplay();
}

void GradientView::draw(QPainter& painter, const Rect&)
{
    if (colors_.empty())
        return;
    const Rect b = bounds();
    const double w = b.size.width, h = b.size.height;
    QLinearGradient gradient(b.origin.x + start_.x * w, b.origin.y + start_.y * h, b.origin.x + end_.x * w,
                             b.origin.y + end_.y * h);
    const size_t n = colors_.size();
    for (size_t i = 0; i < n; ++i) {
        const double at = locations_.size() == n ? locations_[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        gradient.setColorAt(std::clamp(at, 0.0, 1.0), colors_[i].toQColor());
    }
    painter.fillRect(QRectF(b.origin.x, b.origin.y, w, h), gradient);
}

} // namespace ui
