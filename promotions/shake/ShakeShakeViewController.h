#pragma once

// The shake lottery: shaking the phone draws a prize ("coupon.shake") once
// the shaking stops, shown in a prize pop-up. The day's chances show as four
// tufts and a rolling number; sharing the lottery to the messaging app's
// moments once a day gives one more chance. Today's free-order winner sits
// beside the "今日免单大奖" button, recent prizes scroll by at the bottom, and
// a figure rocks on its feet under a flipping light.

#include "promotions/shake/ShakePopView.h"
#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"

#include <memory>

namespace base {
class Timer;
}
namespace device {
class SoundPlayer;
}
namespace ui {
class Button;
class ImageView;
class Label;
}
class GrassGroupView;
class ShakeAwardView;
class ShakeCountView;
class ShakeLoadingView;
class ShakeShakeData;

class ShakeShakeViewController : public QOVAViewController, public ShakePopViewDelegate {
public:
    // The pause between the end of a shake and the draw, and how long the
    // loading view stays after a prize shows.
    static constexpr double kDrawDelay = 1.5;
    static constexpr double kRestoreDelay = 1.0;
    static constexpr double kLightInterval = 0.6;
    // One way of the figure's rock: idle and while shaken.
    static constexpr double kIdleSwing = 1.0;
    static constexpr double kShakenSwing = 0.2;
    static constexpr double kSwingLead = 0.5;
    static inline const QString kSwingKey = QStringLiteral("hobbitsAnimation");
    static inline const QString kShareRuleKey = QStringLiteral("shareViewPopIdentifier");

    ShakeShakeViewController();
    ~ShakeShakeViewController() override;

    // 1.0 on screens taller than 500 points, else 0.8.
    static double viewScale();

    // The swing, the light and the ticker; starting again replaces them.
    void startAllAnimations();
    void stopAllAnimations();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool canBecomeFirstResponder() const override { return true; }
    void motionBegan(ui::MotionSubtype motion, const ui::MotionEvent& event) override;
    void motionEnded(ui::MotionSubtype motion, const ui::MotionEvent& event) override;
    void motionCancelled(ui::MotionSubtype motion, const ui::MotionEvent& event) override;

    bool implements(ShakePopViewDelegate::Op) const override { return true; }
    void shakePopViewDidDismiss() override;
    using QOVAViewController::implements;
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override;

    void shareAction();
    void tapAwardListButton();
    void topBackButtonAction();

    bool lockShake = false;
    int bgLightState = 1;
    std::shared_ptr<base::Timer> bgLightTimer;
    std::shared_ptr<ShakeShakeData> shakeShakeData;
    std::shared_ptr<device::SoundPlayer> shakeAudioPlayer;
    std::shared_ptr<device::SoundPlayer> awardAppearPlayer;

    std::weak_ptr<ui::ImageView> bgLightImageView;
    std::weak_ptr<ui::ImageView> titleImageView;
    std::weak_ptr<ui::ImageView> hobbitsImageView;
    std::weak_ptr<ShakeLoadingView> shakeLoadingView;
    std::weak_ptr<ShakeAwardView> shakeAwardView;
    std::weak_ptr<ui::Button> awardListButton;
    std::weak_ptr<QOVARoundAvatarView> awardListHeaderView;
    std::weak_ptr<GrassGroupView> grassGroupView;
    std::weak_ptr<ui::Label> grassGroupCountLabel;
    std::weak_ptr<ShakeCountView> shakeCountView;
    std::weak_ptr<ui::Button> shareButton;
    std::weak_ptr<ui::Button> backButton;

private:
    void updateShakeData();
    void refreshViewByShakeData();
    void hobbitsStartAnimationWithSpeed(double duration);
    void startAnimateLightImageView();
    void stopAnimateLightImageView();
    void animateLightImageView();
    void startLoadAnimation();
    void loadShakeCouponFinish();
    void motionEnd();
    void loadShakeCoupon();
    void cutOneBlood();
    void addOneBlood();
    void shareToWeixinSuccessful();
    void shareToWeixinFaild();
    void restartAfterShare();
    void setShareButtonOpen(bool open);
    void showWinnerPopup();
    void playShakeSound();
    void pauseShakeSound();
    void playAwardSound();
    std::shared_ptr<ShakeShakeViewController> self();

    bool shakeSoundTried_ = false;
    bool awardSoundTried_ = false;
    // Bumped by every start and stop of the swing, so a lead-in that ends
    // after a newer start or a stop adds no rock of its own.
    int swingGeneration_ = 0;
    base::ScopedObserver shareSuccessObserver_;
    base::ScopedObserver shareFailedObserver_;
};

// The installer's hooks: the animations of a screen that is the lottery.
namespace shakescreen {
void stopAllAnimations(const std::shared_ptr<ui::ViewController>& screen);
void startAllAnimations(const std::shared_ptr<ui::ViewController>& screen);
} // namespace shakescreen
