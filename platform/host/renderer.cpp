/*
 * Paints a view tree into an ARGB32 premultiplied image at a fixed scale. renderInto lays the tree
 * out, reuses the caller's image when its size and format already match, and fills it white only
 * where the tree leaves area uncovered. render wraps this in a fresh image, renderPng encodes that
 * image, and savePng writes the bytes atomically.
 */
#include "platform/host/renderer.h"

#include "platform/base/paths.h"

#include "platform/views/painting.h"
#include "platform/views/view.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtDebug>

#include <cmath>

namespace host {

// A zero or negative scale falls back to 1.
Renderer::Renderer(double scale) : scale_(scale > 0 ? scale : 1) {}

QImage Renderer::render(ui::View& root) const
{
    QImage image;
    renderInto(root, image);
    return image;
}

void Renderer::renderInto(ui::View& root, QImage& image) const
{
    root.layoutIfNeeded();
    const ui::Size size = root.bounds().size;
    // The 1e-9 keeps float noise from adding a pixel: 100.0000000001 × 1 gives 100, not 101, while
    // 187.5 × 2 gives 375. A zero-sized root still gets a 1×1 image.
    const int w = std::max(1, int(std::ceil(size.width * scale_ - 1e-9)));
    const int h = std::max(1, int(std::ceil(size.height * scale_ - 1e-9)));
    if (image.size() != QSize(w, h) || image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = ui::imageOfItsOwnMemory(QSize(w, h), QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
    }
    // What the root leaves uncovered shows white.
    if (!ui::coversArea(root, QTransform::fromScale(scale_, scale_), QRectF(0, 0, w, h), true))
        image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.scale(scale_, scale_);
    ui::paintViewContents(root, painter, true);
    painter.end();
}

QByteArray Renderer::renderPng(ui::View& root) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encode returns an empty array, which savePng treats as failure.
    if (!render(root).save(&buffer, "png"))
        return {};
    return bytes;
}

bool Renderer::savePng(ui::View& root, const QString& path) const
{
    const QByteArray bytes = renderPng(root);
    if (bytes.isEmpty() || !base::writeFileAtomically(path, bytes)) {
        qWarning("host::Renderer: cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace host
