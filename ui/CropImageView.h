#pragma once

#include "platform/views/geometry.h"
#include "platform/views/image.h"
#include "platform/views/scroll_view.h"
#include "platform/views/view.h"

#include <memory>

namespace ui {
class ImageView;
}

// Darkens everything but a window and outlines the window in white.
class CropImageMaskView : public ui::View {
public:
    CropImageMaskView();
    ui::Rect cropRect() const { return cropRect_; }
    void setCropRect(const ui::Rect& rect);
    ui::Size cropSize() const { return cropRect_.size; }
    void draw(QPainter& painter, const ui::Rect& rect) override;

private:
    ui::Rect cropRect_;
};

// A picture the user moves and zooms under a fixed, centred crop window;
// croppedImage() cuts out what the window shows, at the screen's scale.
class CropImageView : public ui::View, public ui::ScrollViewDelegate {
public:
    static std::shared_ptr<CropImageView> create(const ui::Rect& frame);
    CropImageView();
    ~CropImageView() override;

    // Gives the scroll view and the mask the bounds; a crop size never set
    // becomes 100 by 100.
    void setFrame(const ui::Rect& frame) override;

    const ui::Image& image() const { return image_; }
    void setImage(const ui::Image& image);
    ui::Size cropSize() const { return cropSize_; }
    void setCropSize(ui::Size size);
    ui::EdgeInsets imageInset() const { return imageInset_; }

    // What the window shows, the picture at its zoom and offset: the crop
    // size times the screen's scale in pixels, at scale 1.
    ui::Image croppedImage();

    // Made on first use.
    std::shared_ptr<ui::ScrollView> scrollView();
    std::shared_ptr<ui::ImageView> imageView();
    std::shared_ptr<CropImageMaskView> maskView();

    bool implements(ui::ScrollViewDelegate::Op op) const override;
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override;

private:
    void updateZoomScale();

    ui::Image image_;
    ui::Size cropSize_;
    ui::EdgeInsets imageInset_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<CropImageMaskView> maskView_;
};
