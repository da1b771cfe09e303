// The crop step of a picked photo: the crop view over the whole screen but
// the bar at the foot, and the bar's retake and choose buttons.

#include "outfits/detail/SelectImageController.h"

#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "ui/CropImageView.h"

namespace {

const ui::Color kCropPink = ui::Color::rgb255(255, 121, 168);
// The crop view takes the screen's height minus this, and the bar sits in the last 50 points.
constexpr double kCropBarHeight = 50;

} // namespace

SelectImageController::SelectImageController() = default;

SelectImageController::~SelectImageController()
{
    // Drops the callback and everything it captured when the controller goes.
    passImageValue_ = nullptr;
}

ui::Size SelectImageController::cropSizeForScreenWidth(double width)
{
    // Ten points narrower than the screen, with a height of 7/6 the width: a 320-wide screen gives
    // 300 by 350.
    const double w = width - 20;
    return {w, w * 7 / 6};
}

void SelectImageController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    // The bar buttons' actions hold the controller weakly, so the buttons do not keep it alive.
    std::weak_ptr<SelectImageController> weak = std::static_pointer_cast<SelectImageController>(shared_from_this());
    if (auto stack = navigationController())
        stack->setNavigationBarHidden(true);
    view()->setBackgroundColor(ui::Color::rgb255(51, 51, 51));

    // The crop view is held strongly as a member, unlike the weakly held bar and buttons, because
    // selectPic() reads it.
    cropImageView = CropImageView::create({0, 0, W, H - kCropBarHeight});
    cropImageView->setCropSize(cropSizeForScreenWidth(W));
    cropImageView->setImage(selectImage_);
    view()->addSubview(cropImageView);

    auto bar = std::make_shared<ui::View>(ui::Rect{0, H - kCropBarHeight, W, kCropBarHeight});
    bar->setBackgroundColor(ui::Color::rgb255(236, 236, 236));
    view()->addSubview(bar);
    bottomBar = bar;

    // Makes a rounded 58 by 30 bar button whose tap runs the given member function while the
    // controller lives.
    auto barButton = [&](const ui::Rect& frame, const QString& title, void (SelectImageController::*action)()) {
        auto button = std::make_shared<ui::Button>(frame);
        button->setTitle(title, ui::ControlStates::Normal);
        button->titleLabel()->setFont(ui::Font::systemFont(15));
        button->layer().setCornerRadius(6);
        button->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto screen = weak.lock())
                ((*screen).*action)();
        });
        bar->addSubview(button);
        return button;
    };
    auto retake = barButton({30, 10, 58, 30}, QStringLiteral("重拍"), &SelectImageController::againselectPic);
    retake->setBackgroundColor(ui::Color::white());
    retake->setTitleColor(ui::Color::rgb255(153, 153, 153), ui::ControlStates::Normal);
    retakeButton = retake;

    auto preview = std::make_shared<ui::Label>(ui::Rect{W / 2 - 50, 15, 100, 20});
    preview->setText(QStringLiteral("预览"));
    preview->setTextAlignment(ui::TextAlignment::Center);
    preview->setFont(ui::Font::systemFont(12));
    preview->setTextColor(ui::Color::rgb255(102, 102, 102));
    preview->setBackgroundColor(ui::Color::clear());
    bar->addSubview(preview);
    previewLabel = preview;

    // Mirrors the retake button: x at W - 88 with width 58 leaves 30 to the right edge, as retake
    // leaves 30 on the left.
    auto choose = barButton({W - 88, 10, 58, 30}, QStringLiteral("选择"), &SelectImageController::selectPic);
    choose->setBackgroundColor(kCropPink);
    choose->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    chooseButton = choose;
}

void SelectImageController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // Hidden again each time the screen appears, not only when it loads.
    if (auto stack = navigationController())
        stack->setNavigationBarHidden(true);
}

void SelectImageController::againselectPic()
{
    // Without a navigation controller the retake tap does nothing.
    auto stack = navigationController();
    if (!stack)
        return;
    // The first screen of a stack of its own over the picker: that stack goes.
    if (stack->viewControllers().size() == 1 && stack->presentingViewController())
        stack->dismissViewControllerAnimated(true);
    else
        stack->popViewControllerAnimated(true);
}

void SelectImageController::selectPic()
{
    // One hand-over per crop step: a second tap while the picker closes
    // would open a second form.
    if (!cropImageView || !passImageValue_ || chosen_)
        return;
    // Set before the callback runs, so a tap during the call is turned away too. It is never
    // cleared, so each controller hands over at most once.
    chosen_ = true;
    const ui::Image cropped = cropImageView->croppedImage();
    // The opener dismisses the picker's stack, and this screen with it.
    auto keep = shared_from_this();
    // The callback is copied first, so the call does not rely on passImageValue_ staying intact
    // while it runs.
    auto pass = passImageValue_;
    pass(cropped);
}
