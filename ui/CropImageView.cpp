/*
 * Builds the crop view from three parts made on first use. A scroll view holds the image view and
 * zooms it through this view's delegate answer, and a mask view on top draws the window.
 * setFrame() and setCropSize() keep the mask's window, the scroll insets and the zoom range in
 * step with the crop size. updateZoomScale() sets the content size, zoom limits and offset from
 * the image. croppedImage() renders the whole view and cuts the centred window out of that bitmap.
 */
#include "ui/CropImageView.h"

#include "platform/device/device_info.h"
#include "platform/views/image_view.h"
#include "platform/views/painting.h"
#include "platform/views/qt_convert.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

CropImageMaskView::CropImageMaskView()
{
    setBackgroundColor(ui::Color::clear());
    // The mask takes no touches, so pans and pinches pass to the scroll view under it.
    setUserInteractionEnabled(false);
}

void CropImageMaskView::setCropRect(const ui::Rect& rect)
{
    cropRect_ = rect;
    setNeedsDisplay();
}

void CropImageMaskView::draw(QPainter& painter, const ui::Rect& rect)
{
    View::draw(painter, rect);
    const QRectF window(cropRect_.origin.x, cropRect_.origin.y, cropRect_.size.width, cropRect_.size.height);
    const QRectF all(0, 0, bounds().size.width, bounds().size.height);
    painter.save();
    // Everything around the window is darkened; the window stays clear, and
    // of the 2-point white outline on its edge only the outer half shows.
    QPainterPath dark;
    dark.setFillRule(Qt::OddEvenFill);
    dark.addRect(all);
    dark.addRect(window);
    // An alpha of 0.6 × 255 rounds to 153.
    painter.fillPath(dark, QColor(0, 0, 0, int(std::lround(0.6 * 255))));
    QPainterPath outline;
    outline.setFillRule(Qt::OddEvenFill);
    // The window grown by one point on each side, less the window itself, leaves a ring one point
    // wide just outside it.
    outline.addRect(window.adjusted(-1, -1, 1, 1));
    outline.addRect(window);
    painter.fillPath(outline, Qt::white);
    painter.restore();
}

std::shared_ptr<CropImageView> CropImageView::create(const ui::Rect& frame)
{
    auto view = std::make_shared<CropImageView>();
    view->setFrame(frame);
    return view;
}

CropImageView::CropImageView() = default;

CropImageView::~CropImageView() = default;

std::shared_ptr<ui::ScrollView> CropImageView::scrollView()
{
    if (!scrollView_) {
        scrollView_ = std::make_shared<ui::ScrollView>(bounds());
        // shared_from_this() needs the view to be owned by a shared_ptr already. create() makes it
        // with make_shared before its setFrame() first reaches here.
        scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(
            std::static_pointer_cast<CropImageView>(shared_from_this())));
        scrollView_->setBounces(true);
        scrollView_->setShowsHorizontalScrollIndicator(false);
        scrollView_->setShowsVerticalScrollIndicator(false);
        // Index 0 keeps the scroll view below the mask.
        insertSubview(scrollView_, 0);
    }
    return scrollView_;
}

std::shared_ptr<ui::ImageView> CropImageView::imageView()
{
    if (!imageView_) {
        imageView_ = std::make_shared<ui::ImageView>();
        scrollView()->addSubview(imageView_);
    }
    return imageView_;
}

std::shared_ptr<CropImageMaskView> CropImageView::maskView()
{
    if (!maskView_) {
        maskView_ = std::make_shared<CropImageMaskView>();
        maskView_->setFrame(bounds());
        addSubview(maskView_);
        // Brought to the front so the mask draws over the scroll view, whatever order the parts
        // were made in.
        bringSubviewToFront(maskView_.get());
    }
    return maskView_;
}

void CropImageView::setFrame(const ui::Rect& frame)
{
    View::setFrame(frame);
    scrollView()->setFrame(bounds());
    maskView()->setFrame(bounds());
    // A zero crop size stands for one never set; the first setFrame() then centres a 100 by 100
    // window.
    if (cropSize_.width == 0 && cropSize_.height == 0)
        setCropSize({100, 100});
}

void CropImageView::setImage(const ui::Image& image)
{
    image_ = image;
    imageView()->setImage(image);
    updateZoomScale();
}

void CropImageView::setCropSize(ui::Size size)
{
    cropSize_ = size;
    updateZoomScale();
    const ui::Rect maskBounds = maskView()->bounds();
    // The window is centred: a 320 by 480 mask with a 200 by 200 crop gives origin (60, 140).
    maskView()->setCropRect({{(maskBounds.size.width - size.width) / 2, (maskBounds.size.height - size.height) / 2}, size});
    const ui::Size b = bounds().size;
    const double top = (b.height - size.height) / 2;
    const double left = (b.width - size.width) / 2;
    // Insets run from the view's edges to the window's, so the picture's edges can scroll up to
    // the window's edges. A 320 by 480 view with a 200 by 200 crop gives top 140, left 60, bottom
    // 140, right 60.
    imageInset_ = {top, left, b.height - size.height - top, b.width - size.width - left};
    scrollView()->setContentInset(imageInset_);
}

void CropImageView::updateZoomScale()
{
    const auto scroll = scrollView();
    const auto picture = imageView();
    const ui::Size imageSize = image_.size();
    // The picture at its own size (under the zoom already applied).
    const double zoom = scroll->zoomScale();
    picture->setBounds({{0, 0}, imageSize});
    // The bounds stay at the image's own size, while the centre and content size use the current
    // zoom.
    picture->setCenter({imageSize.width * zoom / 2, imageSize.height * zoom / 2});
    scroll->setContentSize({imageSize.width * zoom, imageSize.height * zoom});
    // An empty image leaves the zoom limits as they were.
    if (imageSize.width > 0 && imageSize.height > 0) {
        // The larger ratio makes the picture cover the window on both axes. A 200 by 200 window
        // over an 800 by 400 image gives max(0.25, 0.5) = 0.5, a 400 by 200 picture.
        const double minimum = std::max(cropSize_.width / imageSize.width, cropSize_.height / imageSize.height);
        const double screenScale = device::info().scale;
        // The maximum is the minimum or one over the screen scale, whichever is larger, plus 5:
        // scale 2 and minimum 0.5 give 5.5.
        const double maximum = std::max(minimum, screenScale > 0 ? 1 / screenScale : 1.0) + 5;
        scroll->setMinimumZoomScale(minimum);
        scroll->setMaximumZoomScale(maximum);
        // Only crop widths above 100 snap the zoom to the minimum, so the default 100 by 100
        // window keeps the current zoom.
        if (!image_.isNull() && cropSize_.width > 100)
            scroll->setZoomScale(minimum);
    }
    const ui::Rect shown = picture->frame();
    const ui::Size b = scroll->bounds().size;
    // Centres the picture's frame in the scroll view; a 400 by 200 picture in 320 by 480 bounds
    // gives offset (40, -140).
    scroll->setContentOffset({(shown.size.width - b.width) / 2, (shown.size.height - b.height) / 2});
}

bool CropImageView::implements(ui::ScrollViewDelegate::Op op) const
{
    // Only zooming is answered; the scroll view's other events are not taken.
    return op == ui::ScrollViewDelegate::Op::ViewForZooming;
}

std::shared_ptr<ui::View> CropImageView::viewForZoomingInScrollView(ui::ScrollView&)
{
    return imageView();
}

ui::Image CropImageView::croppedImage()
{
    const ui::Size size = frame().size;
    ui::Rect window{{(size.width - cropSize_.width) / 2, (size.height - cropSize_.height) / 2}, cropSize_};
    const double screenScale = device::info().scale;
    // Scales under 2 render at 1. At scale 3, a 200 by 200 window becomes a 600 by 600 pixel cut.
    const double scale = screenScale >= 2 ? screenScale : 1;
    if (scale != 1)
        window = {{window.origin.x * scale, window.origin.y * scale},
                  {window.size.width * scale, window.size.height * scale}};
    const QImage whole = ui::renderImage(*this, scale).qimage();
    // The cut ends where the mask's ring starts, so the white outline lies outside it.
    const QRect cut(int(std::lround(window.origin.x)), int(std::lround(window.origin.y)),
                    int(std::lround(window.size.width)), int(std::lround(window.size.height)));
    // Scale 1 makes the result's size equal its pixel count.
    return ui::Image::fromQImage(whole.copy(cut), 1);
}
