#pragma once

#include "platform/views/view_controller.h"

#include <QString>

#include <memory>

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
}

namespace account {

// The full-screen page shown while the device's anonymous account is made
// (type 0: the launch picture with a spinning indicator) and after that
// failed (type 1: a retry button). A retry sends the anonymous
// registration again, each time with a new address, and on success hands
// over to the application delegate, which shows the main tabs.
class TransitionViewController : public ui::ViewController {
public:
    enum TransitionType { Waiting = 0, Failure = 1 };
    static inline const QString kRetryTitle = QStringLiteral("再试一次");

    explicit TransitionViewController(int transitionType);
    ~TransitionViewController() override;

    int transitionType() const { return transitionType_; }
    void viewDidLoad() override;
    void tryAgainPressed();

    std::shared_ptr<ui::ImageView> pictureView;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView;
    std::shared_ptr<ui::Button> tryAgainButton;

private:
    int transitionType_;
};

} // namespace account
