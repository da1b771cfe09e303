#include "platform/views/image_view.h"

#include <QPainter>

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
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    image.draw(painter, contentRect(contentMode(), image.size(), b));
    painter.restore();
}

} // namespace ui
