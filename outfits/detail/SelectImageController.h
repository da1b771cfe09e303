#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/image.h"

#include <functional>
#include <memory>

class CropImageView;
namespace ui {
class Button;
class Label;
class View;
}

// The step between picking a photo and using it: the photo under a fixed
// 6 : 7 crop window the user moves and zooms. "选择" hands the cut picture
// to the opener once and leaves the screen where it is (the opener closes the
// picker's stack); "重拍" pops back to the picker.
class SelectImageController : public QOVAViewController {
public:
    using PassImageValue = std::function<void(const ui::Image& cropped)>;

    SelectImageController();
    ~SelectImageController() override;

    // Both set before the view loads.
    void setSelectImage(const ui::Image& image) { selectImage_ = image; }
    const ui::Image& selectImage() const { return selectImage_; }
    void setDelegate(PassImageValue passImageValue) { passImageValue_ = std::move(passImageValue); }

    // The crop window of a screen W wide: W - 20 by (W - 20) * 7 / 6.
    static ui::Size cropSizeForScreenWidth(double width);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void againselectPic();
    void selectPic();

    std::shared_ptr<CropImageView> cropImageView;
    std::weak_ptr<ui::View> bottomBar;
    std::weak_ptr<ui::Button> retakeButton;
    std::weak_ptr<ui::Label> previewLabel;
    std::weak_ptr<ui::Button> chooseButton;

private:
    ui::Image selectImage_;
    PassImageValue passImageValue_;
    bool chosen_ = false;
};
