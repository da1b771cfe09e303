/*
 * Builds the two screens of the anonymous registration. viewDidLoad lays the launch picture and a
 * gray indicator; the Waiting screen stops there with the indicator spinning, while the Failure
 * screen adds a message and a retry button. retry asks the app delegate to send the registration
 * again, spinning the indicator and disabling the button meanwhile; the reply restores them, then
 * shows the error as a tip or calls registerSuccess.
 */
#include "app/TransitionViewController.h"

#include "app/QOVAAppDelegate.h"

#include "core/CommonUtils.h"
#include "platform/device/device_info.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"

TransitionViewController::TransitionViewController(int transitionType)
    : transitionType_(transitionType)
{
}

void TransitionViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const ui::Rect bounds = view()->bounds();
    const double w = bounds.width();
    const double h = bounds.height();
    view()->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    launchImageView = std::make_shared<ui::ImageView>(bounds);
    launchImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Same rule as the launch cover: above 500 points the taller picture.
    launchImageView->setImage(ui::Image::named(device::info().screenHeight > 500 ? QStringLiteral("Default-568h")
                                                                                 : QStringLiteral("Default")));
    view()->addSubview(launchImageView);

    indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    // At three quarters of the height: for h = 667 the centre is at y = 500.25.
    indicator->setCenter({w / 2, h * 0.75});
    view()->addSubview(indicator);

    // The label and button are made only on the Failure screen, so on the Waiting screen they stay
    // null.
    if (transitionType_ == Waiting) {
        indicator->startAnimating();
        return;
    }
    // On the Failure screen the indicator is hidden except while a retry runs.
    indicator->setHidesWhenStopped(true);
    failureLabel = std::make_shared<ui::Label>(ui::Rect{{20, h * 0.62}, {w - 40, 24}});
    failureLabel->setText(kFailureText);
    failureLabel->setFont(ui::Font::systemFont(15));
    failureLabel->setTextColor(ui::Color::rgb255(102, 102, 102));
    failureLabel->setTextAlignment(ui::TextAlignment::Center);
    view()->addSubview(failureLabel);

    // Centred horizontally, 40 points below the label's top: for w = 375 it starts at x = 127.5.
    retryButton = std::make_shared<ui::Button>(ui::Rect{{(w - 120) / 2, h * 0.62 + 40}, {120, 40}});
    retryButton->setTitle(kRetryTitle, ui::ControlStates::Normal);
    retryButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    retryButton->setBackgroundColor(ui::Color::rgb255(255, 121, 168));
    retryButton->layer().setCornerRadius(5);
    std::weak_ptr<TransitionViewController> weak = std::static_pointer_cast<TransitionViewController>(shared_from_this());
    retryButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->retry();
    }, this);
    view()->addSubview(retryButton);
}

void TransitionViewController::retry()
{
    auto app = QOVAAppDelegate::shared();
    // A registration already in flight is not sent twice.
    if (!app || app->isRegisteringAnonymously())
        return;
    if (isViewLoaded()) {
        indicator->startAnimating();
        retryButton->setEnabled(false);
    }
    std::weak_ptr<TransitionViewController> weak = std::static_pointer_cast<TransitionViewController>(shared_from_this());
    app->sendAnonymousRegistration([weak](bool succeeded, const QString& errorText) {
        // The tip and registerSuccess still run when the screen has gone; only the controls need
        // it.
        if (auto screen = weak.lock(); screen && screen->isViewLoaded()) {
            screen->indicator->stopAnimating();
            screen->retryButton->setEnabled(true);
        }
        if (!succeeded) {
            CommonUtils::popTipWithMessage(errorText);
            return;
        }
        if (auto app = QOVAAppDelegate::shared())
            app->registerSuccess();
    });
}
