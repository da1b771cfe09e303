#pragma once

#include "platform/views/image.h"
#include "platform/views/view.h"

#include <QImage>

namespace ui {

// Shows a picture placed by the content mode (scale to fill by default);
// resizable pictures fill their rectangle by their caps. Takes no touches by
// default.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the picture, at the origin.
    explicit ImageView(const Image& image);

    const Image& image() const { return image_; }
    void setImage(const Image& image);
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(QPainter& painter, const Rect& rect) override;

private:
    Image image_;
    // The picture redrawn at the pixel size it was last drawn at, so that a
    // scaled picture is resampled once rather than on every frame.
    Image scaledFor_;
    QImage scaled_;
};

} // namespace ui
