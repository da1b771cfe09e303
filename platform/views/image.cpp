#include "platform/views/image.h"

#include "platform/base/dispatch.h"
#include "platform/base/paths.h"
#include "platform/device/device_info.h"
#include "platform/views/color.h"
#include "platform/views/painting.h"
#include "platform/views/picture_cache.h"
#include "platform/views/qt_convert.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <mutex>

namespace ui {

namespace {

// Pixels as every picture keeps them: premultiplied ARGB (or RGB without
// alpha), at a device pixel ratio of 1.
QImage normalized(QImage pixels)
{
    if (pixels.isNull())
        return pixels;
    if (pixels.format() != QImage::Format_ARGB32_Premultiplied && pixels.format() != QImage::Format_RGB32)
        pixels = pixels.convertToFormat(pixels.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                  : QImage::Format_RGB32);
    // The scale is ours to keep: Qt reads one from an "@2x" file name, which
    // would make every copy of the pixels draw at a fraction of its size.
    pixels.setDevicePixelRatio(1);
    return pixels;
}

QImage decode(QIODevice* device)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    return reader.read();
}

QImage decodeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return normalized(decode(&file));
}

} // namespace

struct Image::Rep {
    double scale = 1;
    bool resizable = false;
    EdgeInsets caps;
    ResizingMode mode = ResizingMode::Tile;

    // Pixels given as they are.
    explicit Rep(QImage decoded) : source_(std::make_shared<Source>(std::move(decoded))) {}
    // Pixels of a file, decoded when first asked for (a bundle picture named
    // at start is often never drawn, or drawn later); its size is read from
    // the file's header.
    Rep(const QString& path, QSize size, bool opaque) : source_(std::make_shared<Source>(path, size, opaque)) {}

    QSize pixelSize() const { return source_->size; }
    const QImage& pixels() const { return source_->get(); }
    bool isOpaque() const { return source_->isOpaque(); }
    // Decodes the file's pixels on a background thread; a draw that comes
    // first waits for that decoding instead of starting another.
    void decodeAhead() const
    {
        if (source_->ready.load(std::memory_order_acquire))
            return;
        base::onBackground([source = source_] { source->get(); });
    }

    // The pixels smoothly scaled down to a size, made once for the last size
    // asked: the raster engine would scale them again at every draw, on its
    // thread pool, with the painting thread waiting for it.
    QImage smallerCopy(QSize size) const
    {
        const QImage& all = pixels();
        std::lock_guard lock(smaller.mutex);
        if (smaller.copy.size() != size)
            smaller.copy = all.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return smaller.copy;
    }

private:
    // Shared by the copies of a Rep (a resizable or otherwise set copy of a
    // picture decodes nothing again).
    struct Source {
        mutable std::mutex mutex;
        mutable std::atomic<bool> ready{true};
        mutable QImage image;
        QString path;
        QSize size;
        // Until decoded, as the file's header tells.
        bool opaqueByHeader = false;

        explicit Source(QImage decoded) : image(std::move(decoded)), size(image.size()) {}
        Source(const QString& file, QSize header, bool opaque)
            : ready(false), path(file), size(header), opaqueByHeader(opaque)
        {
        }
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;

        const QImage& get() const
        {
            if (ready.load(std::memory_order_acquire))
                return image;
            std::lock_guard lock(mutex);
            if (!ready.load(std::memory_order_relaxed)) {
                image = decodeFile(path);
                // A file whose header promised another size (or that no
                // longer decodes) draws nothing rather than at a wrong size.
                if (image.size() != size)
                    image = QImage();
                ready.store(true, std::memory_order_release);
            }
            return image;
        }

        bool isOpaque() const
        {
            if (!ready.load(std::memory_order_acquire))
                return opaqueByHeader;
            return !image.isNull() && !image.hasAlphaChannel();
        }
    };
    std::shared_ptr<const Source> source_;

    // Not copied with the picture's settings (a copy of a Rep starts without one).
    struct Smaller {
        std::mutex mutex;
        QImage copy;
        Smaller() = default;
        Smaller(const Smaller&) {}
        Smaller& operator=(const Smaller&) { return *this; }
    };
    mutable Smaller smaller;
};

// Makes pictures whose pixels come later.
struct ImageMaker {
    static Image lazy(const QString& path, QSize size, bool opaque, double scale)
    {
        auto rep = std::make_shared<Image::Rep>(path, size, opaque);
        rep->scale = scale > 0 ? scale : 1;
        return Image(std::move(rep));
    }
};

namespace {

std::shared_ptr<Image::Rep> makeRep(QImage pixels, double scale)
{
    if (pixels.isNull())
        return nullptr;
    auto rep = std::make_shared<Image::Rep>(normalized(std::move(pixels)));
    rep->scale = scale > 0 ? scale : 1;
    return rep;
}

// "name@2x.png" -> 2; 1 without a suffix.
double scaleOfName(const QString& fileName)
{
    static const QRegularExpression suffix(QStringLiteral("@([1-9])x(\\.[A-Za-z]+)?$"));
    const auto m = suffix.match(fileName);
    return m.hasMatch() ? m.captured(1).toDouble() : 1;
}

struct NamedCache {
    std::mutex mutex;
    // The folders the cached files were found in (their generation): when
    // they change (another resources folder), what was cached belongs to the
    // old ones.
    int foldersGeneration = -1;
    // Pictures by the file they came from: no more than the bundle holds,
    // however many spellings of a name lead to one file.
    QHash<QString, Image> byPath;
    // Names asked for and the file each resolved to; a look-up shortcut,
    // emptied when it grows past kNameLimit.
    QHash<QString, QString> paths;
    // The most recent missing names, oldest first, at most
    // Image::kMissingNamesKept.
    QSet<QString> missing;
    QStringList missingInOrder;
};

constexpr qsizetype kNameLimit = 4096;

NamedCache& namedCache()
{
    static NamedCache cache;
    return cache;
}

QImage& emptyQImage()
{
    static QImage empty;
    return empty;
}

// The folders bundle pictures come from: the resources folder, then the
// pictures drawn at build time.
QStringList bundleFolders()
{
    QStringList folders{base::resourcesPath()};
    const QString generated = base::generatedResourcesPath();
    if (!generated.isEmpty() && generated != folders.first())
        folders << generated;
    return folders;
}

// The file a bundle name resolves to, or an empty string.
QString resolveBundleName(const QString& name)
{
    static const QRegularExpression parts(QStringLiteral("^(.*?)(@[1-9]x)?(\\.(png|jpg|jpeg|gif))?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = parts.match(name);
    const QString stem = m.captured(1);
    const bool explicitScale = !m.captured(2).isEmpty();
    const QStringList extensions = m.captured(3).isEmpty()
        ? QStringList{QStringLiteral(".png"), QStringLiteral(".jpg")}
        : QStringList{m.captured(3)};
    QStringList candidates;
    if (explicitScale)
        candidates << name;
    const int deviceScale = int(std::lround(device::info().scale));
    for (const QString& ext : extensions) {
        for (const QString& suffix : {QStringLiteral("@%1x").arg(deviceScale), QStringLiteral("@2x"),
                                      QStringLiteral("@3x"), QString()})
            candidates << stem + suffix + ext;
    }
    candidates << name;
    for (const QString& folder : bundleFolders()) {
        for (const QString& candidate : candidates) {
            const QString path = base::joinPath(folder, candidate);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return {};
}

Image loadFile(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid() || !reader.canRead())
        return {};
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    // The pixel format is in the header too (a PNG without alpha or a
    // transparent colour, a JPEG): no decoding needed to know it.
    // (Paletted pictures are not known: their palette may hold alpha.)
    const QImage::Format format = reader.imageFormat();
    const bool opaque = format == QImage::Format_RGB32 || format == QImage::Format_RGB888
        || format == QImage::Format_BGR888 || format == QImage::Format_RGBX8888 || format == QImage::Format_RGBX64
        || format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16;
    return ImageMaker::lazy(path, size, opaque, scaleOfName(QFileInfo(path).fileName()));
}

} // namespace

Image::Image() = default;

Image Image::named(const QString& name)
{
    if (name.isEmpty())
        return {};
    NamedCache& cache = namedCache();
    const int generation = base::resourceFoldersGeneration();
    {
        std::lock_guard lock(cache.mutex);
        if (cache.foldersGeneration != generation) {
            cache.byPath.clear();
            cache.paths.clear();
            cache.missing.clear();
            cache.missingInOrder.clear();
            cache.foldersGeneration = generation;
        }
        auto it = cache.paths.constFind(name);
        if (it != cache.paths.constEnd()) {
            auto found = cache.byPath.constFind(*it);
            if (found != cache.byPath.constEnd())
                return *found;
        }
        if (cache.missing.contains(name))
            return {};
    }
    const QString path = resolveBundleName(name);
    Image image;
    {
        std::lock_guard lock(cache.mutex);
        auto found = path.isEmpty() ? cache.byPath.constEnd() : cache.byPath.constFind(path);
        if (found != cache.byPath.constEnd())
            image = *found;
    }
    if (image.isNull() && !path.isEmpty())
        image = loadFile(path);
    std::lock_guard lock(cache.mutex);
    if (image.isNull()) {
        if (!cache.missing.contains(name)) {
            if (cache.missingInOrder.size() >= kMissingNamesKept)
                cache.missing.remove(cache.missingInOrder.takeFirst());
            cache.missing.insert(name);
            cache.missingInOrder << name;
            qWarning("ui::Image: no bundle picture named \"%s\"", qPrintable(name));
        }
        return {};
    }
    // Another thread may have loaded the same file meanwhile: keep one.
    auto kept = cache.byPath.constFind(path);
    if (kept == cache.byPath.constEnd())
        kept = cache.byPath.insert(path, image);
    if (cache.paths.size() >= kNameLimit)
        cache.paths.clear();
    cache.paths.insert(name, path);
    return *kept;
}

Image Image::fromFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    for (const QString& folder : bundleFolders()) {
        const QString path = base::joinPath(folder, fileName);
        if (QFileInfo(path).isFile())
            return loadFile(path);
    }
    return {};
}

Image Image::fromData(const QByteArray& bytes, double scale)
{
    if (bytes.isEmpty())
        return {};
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return fromQImage(decode(&buffer), scale);
}

Image Image::fromQImage(const QImage& image, double scale)
{
    return Image(makeRep(image, scale));
}

Image Image::fromColor(const Color& color, Size size, double scale)
{
    if (size.width <= 0 || size.height <= 0)
        return {};
    ImageContext context(size, false, scale);
    context.painter().fillRect(QRectF(0, 0, size.width, size.height), color.toBrush());
    return context.image();
}

Size Image::size() const
{
    if (!rep_)
        return {};
    return {rep_->pixelSize().width() / rep_->scale, rep_->pixelSize().height() / rep_->scale};
}

double Image::scale() const { return rep_ ? rep_->scale : 1; }
int Image::pixelWidth() const { return rep_ ? rep_->pixelSize().width() : 0; }
int Image::pixelHeight() const { return rep_ ? rep_->pixelSize().height() : 0; }
const QImage& Image::qimage() const { return rep_ ? rep_->pixels() : emptyQImage(); }
bool Image::isOpaque() const { return rep_ && rep_->isOpaque(); }

void Image::decodeAhead() const
{
    if (rep_)
        rep_->decodeAhead();
}

Image Image::resizable(const EdgeInsets& capInsets, ResizingMode mode) const
{
    if (!rep_)
        return {};
    auto rep = std::make_shared<Rep>(*rep_);
    rep->resizable = true;
    rep->caps = capInsets;
    rep->mode = mode;
    return Image(std::move(rep));
}

bool Image::isResizable() const { return rep_ && rep_->resizable; }
EdgeInsets Image::capInsets() const { return rep_ ? rep_->caps : EdgeInsets{}; }
ResizingMode Image::resizingMode() const { return rep_ ? rep_->mode : ResizingMode::Tile; }

Image Image::tinted(const Color& color) const
{
    if (!rep_)
        return {};
    QImage out(rep_->pixels().size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.fillRect(out.rect(), color.toBrush());
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, rep_->pixels());
    p.end();
    return fromQImage(out, rep_->scale);
}

Image Image::masked(const Image& mask) const
{
    if (!rep_ || mask.isNull())
        return {};
    const QImage& m = mask.qimage();
    QImage coverage(m.size(), QImage::Format_ARGB32_Premultiplied);
    if (m.hasAlphaChannel()) {
        coverage = m.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        const QImage grey = m.convertToFormat(QImage::Format_Grayscale8);
        coverage.fill(Qt::transparent);
        for (int y = 0; y < grey.height(); ++y) {
            const uchar* src = grey.constScanLine(y);
            auto* dst = reinterpret_cast<QRgb*>(coverage.scanLine(y));
            for (int x = 0; x < grey.width(); ++x)
                dst[x] = qRgba(0, 0, 0, src[x]);
        }
    }
    QImage out(m.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(out.rect()), rep_->pixels());
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, coverage);
    p.end();
    return fromQImage(out, mask.scale());
}

Image Image::subImage(const Rect& pixelRect) const
{
    if (!rep_)
        return {};
    const QRect wanted = toQRectF(pixelRect.standardized()).toAlignedRect();
    const QRect part = wanted.intersected(rep_->pixels().rect());
    if (part.isEmpty())
        return {};
    return fromQImage(rep_->pixels().copy(part), rep_->scale);
}

Image Image::scaledTo(Size size, double scale) const
{
    if (!rep_ || size.width <= 0 || size.height <= 0)
        return {};
    ImageContext context(size, false, scale);
    draw(context.painter(), {{0, 0}, size});
    return context.image();
}

QByteArray Image::jpegData(double quality) const
{
    if (!rep_)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    // JPEG has no alpha: transparent parts become black, as on the platform.
    QImage flat(rep_->pixels().size(), QImage::Format_RGB32);
    flat.fill(Qt::black);
    QPainter p(&flat);
    p.drawImage(0, 0, rep_->pixels());
    p.end();
    if (!writer.write(flat))
        return {};
    return bytes;
}

QByteArray Image::pngData() const
{
    if (!rep_)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!rep_->pixels().save(&buffer, "png"))
        return {};
    return bytes;
}

namespace {

// A resizable picture stretched onto whole device pixels is kept at the
// sizes it was drawn at, up to this size each and in all.
constexpr qint64 kMaxStretchedPixels = 512 * 1024;
constexpr qsizetype kStretchedCacheBytes = 8 * 1024 * 1024;

// Draws one part of a resizable picture. `unitsPerPixel` is how many target
// units one source pixel covers when tiled. The part is cut out first, so
// smooth scaling never reaches into its neighbour.
void drawPart(QPainter& painter, const QImage& pixels, double unitsPerPixelX, double unitsPerPixelY,
              const QRectF& target, const QRect& source, ResizingMode mode)
{
    if (target.width() <= 0 || target.height() <= 0 || source.width() <= 0 || source.height() <= 0)
        return;
    const QImage part = pixels.copy(source);
    if (mode == ResizingMode::Stretch) {
        drawImageInBands(painter, target, part, QRectF(part.rect()));
        return;
    }
    QBrush brush(part);
    QTransform t;
    t.translate(target.left(), target.top());
    t.scale(unitsPerPixelX, unitsPerPixelY);
    brush.setTransform(t);
    fillRectInBands(painter, target, brush);
}

} // namespace

void Image::draw(QPainter& painter, const Rect& rect) const
{
    if (!rep_ || rect.isEmpty())
        return;
    const QRectF target = toQRectF(rect.standardized());
    if (isOutOfSight(painter, target))
        return;
    const QImage& px = rep_->pixels();
    if (!rep_->resizable) {
        // Drawn pixel for pixel, or smoothly at a smaller size onto whole
        // device pixels: a plain copy of the pixels (or of the smaller copy).
        // Through the painter's scale the raster engine would scale them at
        // every draw, on its thread pool, the painting thread waiting.
        const QTransform m = painter.worldTransform();
        if (!painter.viewTransformEnabled() && isStraight(m)) {
            const QRectF device = m.mapRect(target);
            const QSize size(int(std::lround(device.width())), int(std::lround(device.height())));
            const bool wholeSize = std::abs(device.width() - size.width()) < 0.01
                && std::abs(device.height() - size.height()) < 0.01;
            const QPointF at(std::round(device.left()), std::round(device.top()));
            const bool wholePlace = std::abs(device.left() - at.x()) < 0.01 && std::abs(device.top() - at.y()) < 0.01;
            const bool same = wholeSize && size == px.size();
            const bool smaller = wholeSize && wholePlace && size.width() > 0 && size.height() > 0
                && size.width() < px.width() && size.height() < px.height()
                && painter.testRenderHint(QPainter::SmoothPixmapTransform);
            if (same || smaller) {
                painter.save();
                painter.resetTransform();
                drawImageInBands(painter, at, same ? px : rep_->smallerCopy(size));
                painter.restore();
                return;
            }
        }
        drawImageInBands(painter, target, px, QRectF(px.rect()));
        return;
    }
    const double s = rep_->scale;
    const EdgeInsets& c = rep_->caps;
    // Caps larger than the target shrink in proportion, as the platform does.
    const double kx = (c.left + c.right) > target.width() ? target.width() / (c.left + c.right) : 1;
    const double ky = (c.top + c.bottom) > target.height() ? target.height() / (c.top + c.bottom) : 1;
    const double dl = c.left * kx, dr = c.right * kx, dt = c.top * ky, db = c.bottom * ky;
    // Source cuts on whole pixels.
    const int xs[4] = {0, int(std::lround(c.left * s)), px.width() - int(std::lround(c.right * s)), px.width()};
    const int ys[4] = {0, int(std::lround(c.top * s)), px.height() - int(std::lround(c.bottom * s)), px.height()};

    // The nine parts meet on whole device pixels, drawn without edge
    // smoothing: no part's edge is blended with its neighbour's, so no seam
    // shows where a cap meets the middle, whatever the scale or position.
    const QTransform m = painter.combinedTransform();
    const bool axisAligned = isStraight(m);
    double sx = 1, sy = 1;
    double xd[4] = {target.left(), target.left() + dl, target.right() - dr, target.right()};
    double yd[4] = {target.top(), target.top() + dt, target.bottom() - db, target.bottom()};
    painter.save();
    if (axisAligned) {
        sx = m.m11();
        sy = m.m22();
        for (double& x : xd)
            x = std::round(x * sx + m.dx());
        for (double& y : yd)
            y = std::round(y * sy + m.dy());
        xd[1] = std::min(xd[1], xd[3]);
        xd[2] = std::clamp(xd[2], xd[1], xd[3]);
        yd[1] = std::min(yd[1], yd[3]);
        yd[2] = std::clamp(yd[2], yd[1], yd[3]);
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    auto drawParts = [&](QPainter& into) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const QRect src(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
                const QRectF dst(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]);
                const bool middle = row == 1 || col == 1;
                drawPart(into, px, sx / s, sy / s, dst, src, middle ? rep_->mode : ResizingMode::Stretch);
            }
        }
    };
    const int w = int(xd[3] - xd[0]), h = int(yd[3] - yd[0]);
    if (axisAligned && rep_->mode == ResizingMode::Stretch && w > 0 && h > 0
        && qint64(w) * h <= kMaxStretchedPixels) {
        // Stretched onto whole device pixels, the parts make the same
        // picture wherever it lands: made once for its part sizes, then
        // copied, rather than resampled again at every draw.
        QByteArray key;
        {
            QDataStream out(&key, QIODevice::WriteOnly);
            out << px.cacheKey() << xs[1] << xs[2] << ys[1] << ys[2]
                << painter.testRenderHint(QPainter::SmoothPixmapTransform);
            for (int i = 1; i < 4; ++i)
                out << int(xd[i] - xd[0]) << int(yd[i] - yd[0]);
        }
        // Until memory for it is ready, the parts are drawn as they are.
        const QImage stretched = cachedPicture(key, [&] {
            QImage made = pictureInReadyMemory(QSize(w, h), QImage::Format_ARGB32_Premultiplied);
            if (made.isNull())
                return made;
            made.fill(Qt::transparent);
            QPainter q(&made);
            q.setRenderHints(painter.renderHints());
            q.translate(-xd[0], -yd[0]);
            drawParts(q);
            return made;
        }, kStretchedCacheBytes);
        if (!stretched.isNull())
            drawImageInBands(painter, QPointF(xd[0], yd[0]), stretched);
        else
            drawParts(painter);
    } else {
        drawParts(painter);
    }
    painter.restore();
}

QStringList Image::missingNames()
{
    NamedCache& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    return cache.missingInOrder;
}

void Image::clearNamedCache()
{
    NamedCache& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    cache.byPath.clear();
    cache.paths.clear();
}

// ImageContext ------------------------------------------------------------------

ImageContext::ImageContext(Size size, bool opaque, double scale)
    : size_(size), scale_(scale > 0 ? scale : 1)
{
    const int w = std::max(1, int(std::ceil(size.width * scale_ - 1e-9)));
    const int h = std::max(1, int(std::ceil(size.height * scale_ - 1e-9)));
    bitmap_ = std::make_unique<QImage>(w, h, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    bitmap_->fill(opaque ? Qt::black : Qt::transparent);
    // 72 dots per inch: a font of N points draws N units tall, as measured.
    bitmap_->setDotsPerMeterX(2835);
    bitmap_->setDotsPerMeterY(2835);
    painter_ = std::make_unique<QPainter>(bitmap_.get());
    painter_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter_->scale(scale_, scale_);
}

ImageContext::~ImageContext()
{
    painter_.reset();
}

QPainter& ImageContext::painter()
{
    return *painter_;
}

Image ImageContext::image()
{
    if (painter_ && painter_->isActive())
        painter_->end();
    return Image::fromQImage(*bitmap_, scale_);
}

} // namespace ui
