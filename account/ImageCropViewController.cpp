/*
 * Builds a full-screen crop view over the source picture with a fixed square crop box, above a
 * bottom bar holding cancel and confirm buttons. The buttons reach the screen only through a weak
 * pointer, so a tap after the screen is gone does nothing. Confirm crops, passes the result to the
 * callback given to setDelegate, then posts the dismiss-picker notification; cancel only
 * dismisses.
 */
#include "account/ImageCropViewController.h"

#include "core/CommonUtils.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "ui/CropImageView.h"

ImageCropViewController::ImageCropViewController()
{
    trackedViewName = kPageName;
}

ImageCropViewController::~ImageCropViewController()
{
    passImageValue_ = nullptr;
}

void ImageCropViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const auto& info = device::info();
    const double W = info.screenWidth;
    const double H = info.screenHeight;
    // Weak, so the button closures (held by buttons inside bottomBar, which the screen owns) do
    // not keep the screen alive.
    std::weak_ptr<ImageCropViewController> weak = std::static_pointer_cast<ImageCropViewController>(shared_from_this());
    view()->setBackgroundColor(ui::Color::black());

    // The crop view covers everything but the bottom 50 points.
    cropImageView = CropImageView::create({0, 0, W, H - 50});
    cropImageView->setCropSize({kCropSide, kCropSide});
    cropImageView->setImage(sourceImage_);
    view()->addSubview(cropImageView);

    bottomBar = std::make_shared<ui::ImageView>(ui::Rect{0, H - 57, W, 60});
    bottomBar->setImage(CommonUtils::imageFromFile(QStringLiteral("menu_Cut.png")));
    bottomBar->setUserInteractionEnabled(true);
    view()->addSubview(bottomBar);

    // Captures by reference, which is fine because it only runs inside viewDidLoad; the closure it
    // installs copies the weak pointer and the member-function pointer instead.
    auto barButton = [&](const ui::Rect& frame, const char* normal, const char* highlighted, void (ImageCropViewController::*action)()) {
        auto button = std::make_shared<ui::Button>(frame);
        button->setImage(CommonUtils::imageFromFile(QString::fromLatin1(normal)), ui::ControlStates::Normal);
        button->setImage(CommonUtils::imageFromFile(QString::fromLatin1(highlighted)), ui::ControlStates::Highlighted);
        button->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto screen = weak.lock())
                ((*screen).*action)();
        });
        bottomBar->addSubview(button);
        return button;
    };
    cancelButton = barButton({110, 20, 18, 19}, "cancle_Cut.png", "cancle_Cutsel.png", &ImageCropViewController::cancelButtonPressed);
    // The confirm button sits 120 points from the right edge, e.g. x = 255 on a 375-point-wide
    // screen.
    sureButton = barButton({W - 120, 20, 25, 19}, "sure_Cut.png", "sure_Cutsel.png", &ImageCropViewController::sureButtonPressed);
}

void ImageCropViewController::cancelButtonPressed()
{
    dismissViewControllerAnimated(true);
}

void ImageCropViewController::sureButtonPressed()
{
    // Null when the view never loaded.
    if (!cropImageView)
        return;
    const ui::Image cropped = cropImageView->croppedImage();
    if (passImageValue_) {
        // The opener may close this screen from its handler.
        auto keep = shared_from_this();
        passImageValue_(cropped);
    }
    // Posted even without a callback, so the picker still closes.
    CommonUtils::postNotifyCenterName(kDismissPickerNotification);
}
