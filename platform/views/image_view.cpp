#include "platform/views/image_view.h"

#include "platform/views/qt_convert.h"

#include <QPainter>

#include <cmath>

namespace ui {

ImageView::ImageView()
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Rect& frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Image& image) : View(Rect{{0, 0}, image.size()}), image_(image)
{
    setUserInteractionEnabled(false);
}

void ImageView::setImage(const Image& image)
{
    if (image == image_)
        return;
    image_ = image;
    scaledFor_ = Image();
    scaled_ = QImage();
    displayChanged();
}

Size ImageView::sizeThatFits(Size) const
{
    return image_.size();
}

Size ImageView::intrinsicContentSize() const
{
    return image_.isNull() ? Size{-1, -1} : image_.size();
}

void ImageView::draw(QPainter& painter, const Rect&)
{
    const Image& image = image_;
    if (image.isNull())
        return;
    const Rect b = bounds();
    const Rect target = contentRect(contentMode(), image.size(), b).standardized();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QTransform& t = painter.worldTransform();
    const bool axisAligned = t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
    const QRectF device = t.mapRect(toQRectF(target));
    const QSize pixels(int(std::lround(device.width())), int(std::lround(device.height())));
    const QImage& source = image.qimage();
    if (axisAligned && !image.isResizable() && !pixels.isEmpty() && pixels != source.size()
        && qint64(pixels.width()) * pixels.height() <= 4096 * 4096) {
        if (!(scaledFor_ == image) || scaled_.size() != pixels) {
            scaled_ = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            scaledFor_ = image;
        }
        // Pixel for pixel: a plain copy, no resampling.
        painter.resetTransform();
        painter.drawImage(QPointF(std::round(device.left()), std::round(device.top())), scaled_);
    } else {
        image.draw(painter, target);
    }
    painter.restore();
}

} // namespace ui
