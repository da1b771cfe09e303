#pragma once

#include "ui/QOVAViewController.h"

#include <memory>

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
}

// The screens of the anonymous registration: the waiting screen (the launch
// picture with a spinning indicator) and the failure screen, whose retry
// button sends the registration again and starts the main tab bar when it
// succeeds (a failed retry shows the error as a tip).
class TransitionViewController : public QOVAViewController {
public:
    enum TransitionType { Waiting = 0, Failure = 1 };
    static inline const QString kFailureText = QStringLiteral("网络连接失败，请检查网络后重试");
    static inline const QString kRetryTitle = QStringLiteral("重试");

    explicit TransitionViewController(int transitionType);
    int transitionType() const { return transitionType_; }

    void viewDidLoad() override;
    void retry();

    std::shared_ptr<ui::ImageView> launchImageView;
    std::shared_ptr<ui::ActivityIndicatorView> indicator;
    std::shared_ptr<ui::Label> failureLabel;
    std::shared_ptr<ui::Button> retryButton;

private:
    int transitionType_;
};
