/*
 * Implements the transition page. viewDidLoad lays out a full-screen picture with an activity
 * indicator and, for the failure type, a retry button. Pressing retry disables the button and runs
 * the application delegate's anonymous registration again; the button is enabled again when the
 * reply comes. Positions on the failure picture are given in its own 320 x 568 coordinates and
 * mapped to the screen by one shared scale. A success is handed to the application delegate even
 * if this page is already gone.
 */
#include "account/AnonymousWaitScreen.h"

#include "app/QOVAAppDelegate.h"

#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"

#include <algorithm>

namespace account {

TransitionViewController::TransitionViewController(int transitionType)
    : transitionType_(transitionType)
{
}

TransitionViewController::~TransitionViewController() = default;

void TransitionViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const auto& info = device::info();
    const double W = info.screenWidth;
    const double H = info.screenHeight;
    // Any other type leaves an empty view, with no picture, indicator or button.
    if (transitionType_ != Waiting && transitionType_ != Failure)
        return;

    const bool waiting = transitionType_ == Waiting;
    // The failure picture is drawn for a 320 x 568 screen: it fills the
    // window (cut at the edges as needed) and what sits on it keeps its
    // place on the picture.
    const double scale = std::max(W / 320.0, H / 568.0);
    // Maps a point on the picture around its centre (160, 284). For the indicator at (160, 340) on
    // 375 x 667 this gives (187.5, 333.5 + 56 x 1.1743) ≈ (187.5, 399.3).
    const auto onPicture = [&](double x, double y) { return ui::Point{W / 2 + (x - 160) * scale, H / 2 + (y - 284) * scale}; };
    pictureView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, W, H});
    pictureView->setContentMode(ui::ContentMode::ScaleAspectFill);
    pictureView->setClipsToBounds(true);
    pictureView->setUserInteractionEnabled(true);
    // Screens taller than 500 points get the tall launch picture.
    if (waiting)
        pictureView->setImage(CommonUtils::imageFromFile(H > 500 ? QStringLiteral("Default-568h@2x.png")
                                                                 : QStringLiteral("Default@2x.png")));
    else
        pictureView->setImage(CommonUtils::imageFromFile(QStringLiteral("registerFailedBg@2x.jpg")));
    view()->addSubview(pictureView);

    indicatorView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
    // The waiting indicator uses plain screen coordinates, 130 points above the bottom, not the
    // picture mapping.
    indicatorView->setCenter(waiting ? ui::Point{W / 2, H - 130} : onPicture(160, 340));
    pictureView->addSubview(indicatorView);
    if (waiting) {
        indicatorView->startAnimating();
        // The waiting page ends here with no retry button. tryAgainPressed relies on that to do
        // nothing for this type.
        return;
    }

    tryAgainButton = std::make_shared<ui::Button>(ui::Rect{0, 0, 121, 33});
    tryAgainButton->setCenter(onPicture(160, 430));
    tryAgainButton->setBackgroundImage(
        CommonUtils::imageFromFile(QStringLiteral("registerTryAgain@2x.png")).resizable(ui::EdgeInsets{4, 4, 4, 4}, ui::ResizingMode::Stretch),
        ui::ControlStates::Normal);
    tryAgainButton->setTitle(kRetryTitle, ui::ControlStates::Normal);
    std::weak_ptr<TransitionViewController> weak = std::static_pointer_cast<TransitionViewController>(shared_from_this());
    tryAgainButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->tryAgainPressed();
    });
    pictureView->addSubview(tryAgainButton);
}

void TransitionViewController::tryAgainPressed()
{
    auto app = QOVAAppDelegate::shared();
    // Without a button (the waiting type) or an application delegate, the press does nothing.
    if (!app || !tryAgainButton)
        return;
    indicatorView->startAnimating();
    // Disabled until the reply comes, so a second press cannot start another registration.
    tryAgainButton->setEnabled(false);
    std::weak_ptr<TransitionViewController> weak = std::static_pointer_cast<TransitionViewController>(shared_from_this());
    // The application delegate's own anonymous registration: a new address
    // each time, the anonymous password, no birthday and no pictures.
    app->sendAnonymousRegistration([weak](bool succeeded, const QString& errorText) {
        // The controls are restored only while the page still exists; the tip and the handoff
        // below run either way.
        if (auto screen = weak.lock()) {
            screen->indicatorView->stopAnimating();
            screen->tryAgainButton->setEnabled(true);
        }
        if (!succeeded) {
            // An empty error text falls back to the generic service error text.
            CommonUtils::popTipWithMessage(errorText.isEmpty() ? kDotNetErrorText : errorText);
            return;
        }
        if (auto delegate = QOVAAppDelegate::shared())
            delegate->registerSuccess();
    });
}

} // namespace account
