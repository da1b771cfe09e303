#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/image.h"

#include <functional>
#include <memory>

class CropImageView;
namespace ui {
class Button;
class ImageView;
}

// Cuts a 300 x 300 square out of a picture just taken or chosen. Confirm
// hands the cut picture to the opener and posts "DISMISSIMPAGEPICKERINLOGIN";
// the opener closes the screen (on that notification or in its own
// handler). Cancel closes the screen and hands nothing back.
class ImageCropViewController : public QOVAViewController {
public:
    static inline const QString kPageName = QStringLiteral("注册切图页面");
    static inline const QString kDismissPickerNotification = QStringLiteral("DISMISSIMPAGEPICKERINLOGIN");
    static constexpr double kCropSide = 300;

    using PassImageValue = std::function<void(const ui::Image& cropped)>;

    ImageCropViewController();
    ~ImageCropViewController() override;

    // Both set before the view loads.
    void setSourceImage(const ui::Image& image) { sourceImage_ = image; }
    const ui::Image& sourceImage() const { return sourceImage_; }
    void setDelegate(PassImageValue passImageValue) { passImageValue_ = std::move(passImageValue); }

    void viewDidLoad() override;

    void cancelButtonPressed();
    void sureButtonPressed();

    std::shared_ptr<CropImageView> cropImageView;
    std::shared_ptr<ui::ImageView> bottomBar;
    std::shared_ptr<ui::Button> cancelButton;
    std::shared_ptr<ui::Button> sureButton;

private:
    ui::Image sourceImage_;
    PassImageValue passImageValue_;
};
