/*
 * Runs the shake lottery screen. viewDidLoad builds a scaled backdrop: a rocking figure, a tilting
 * light, the tufts and chance number, the prize ticker, the winner button with its avatar, and the
 * share and back buttons. It then loads the day's data from the cache or the server. lockShake is
 * the gate shared by every step: loading closes it, a shake rocks the figure faster, shows the
 * loading view and plays a sound, and the end of a shake closes it again and, after a delay, asks
 * the server for a prize. The pop-up for the returned level then opens it again when dismissed,
 * taking one chance. Sharing works through notifications, and a successful lottery share adds one
 * chance.
 */
#include "promotions/shake/ShakeShakeViewController.h"

#include "promotions/shake/ShakeDecorations.h"

#include "app/QOVAAppDelegate.h"
#include "app/SocialNotifications.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVACouponsData.h"
#include "core/QOVAGlobalInstance.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVARoundAvatarView.h"
#include "platform/base/dispatch.h"
#include "platform/base/timer.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/device/sound.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// One angle serves both motions: the figure rocks between −kTilt and +kTilt, and the light flips
// between the same two angles.
constexpr double kTilt = std::numbers::pi / 12; // 15°

const ui::Color& plum()
{
    static const ui::Color c = ui::Color::rgb255(135, 62, 115);
    return c;
}

// The global ratio wins when it is positive; otherwise the ratio is derived from a 320-wide base,
// so a 375-wide screen gives 375 / 320 ≈ 1.17.
double adaptiveRatio()
{
    const double r = QOVAGlobalInstance::sharedInstance()->adaptiveRatio;
    return r > 0 ? r : device::info().screenWidth / 320.0;
}

bool tallScreen()
{
    return device::info().screenHeight > 500;
}

std::shared_ptr<ui::ImageView> pictureView(const ui::Rect& frame, const ui::Image& picture)
{
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setImage(picture);
    return view;
}

std::shared_ptr<ui::Label> whiteLabel(const ui::Rect& frame, const QString& text, double fontSize)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(text);
    return label;
}

} // namespace

ShakeShakeViewController::ShakeShakeViewController() = default;

// The timer's callback only holds the screen weakly, but invalidating here stops it firing after
// the screen has gone.
ShakeShakeViewController::~ShakeShakeViewController()
{
    if (bgLightTimer)
        bgLightTimer->invalidate();
}

// Needs the controller to be owned by a shared_ptr; every weak capture below starts from it.
std::shared_ptr<ShakeShakeViewController> ShakeShakeViewController::self()
{
    return std::static_pointer_cast<ShakeShakeViewController>(shared_from_this());
}

// Short screens (500 high or less) draw the title, figure and tufts at 0.8 size.
double ShakeShakeViewController::viewScale()
{
    return tallScreen() ? 1.0 : 0.8;
}

// Building ------------------------------------------------------------------------

void ShakeShakeViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    const double s = viewScale(), r = adaptiveRatio();
    auto root = view();
    root->setFrame({{0, 0}, {W, H}});
    root->setBackgroundColor(ui::Color::red());

    root->addSubview(pictureView({{0, 0}, {W, H}}, CommonUtils::imageFromFile(QStringLiteral("shakeBackgroundImage@2x.png"))));

    // The light keeps a fixed 320 × 568 size, centred on any screen, so its rotation turns around
    // the screen's middle.
    auto light = pictureView({{(W - 320) / 2, (H - 568) / 2}, {320, 568}},
                             CommonUtils::imageFromFile(QStringLiteral("shakeBgLight@2x.png")));
    root->addSubview(light);
    bgLightImageView = light;

    const ui::Size titleSize{154.5 * s, 53.5 * s};
    auto title = pictureView({{(W - titleSize.width) / 2, tallScreen() ? 30.0 : 25.0}, titleSize},
                             CommonUtils::imageFromFile(QStringLiteral("shakeTitle@2x.png")));
    root->addSubview(title);
    titleImageView = title;

    const ui::Size figureSize{137.5 * s, 198 * s};
    // Gives the y of the figure's feet, which the loading view and the tufts are placed from. On a
    // tall screen with ratio 1: title bottom 30 + 53.5 = 83.5, so feet = 83.5 + (198 + 30) =
    // 311.5.
    const double feet = title->bottom() + (figureSize.height + 30) * r;
    auto figure = pictureView({{0, 0}, figureSize}, CommonUtils::imageFromFile(QStringLiteral("hobbits@2x.png")));
    figure->setCenter({W / 2, feet});
    figure->layer().setAnchorPoint({0.5, 1.0}); // the center becomes the feet it rocks on
    root->addSubview(figure);
    hobbitsImageView = figure;

    auto loading = ShakeLoadingView::getDefaultOne();
    // Placed 50 below the feet; it stays hidden until a shake, when it takes the place of the
    // tufts and chance line.
    loading->setCenter({W / 2, feet + 50});
    loading->setHidden(true);
    root->addSubview(loading);
    shakeLoadingView = loading;

    auto ticker = ShakeAwardView::getDefaultOne();
    ticker->setCenter({W / 2, H - 30});
    root->addSubview(ticker);
    shakeAwardView = ticker;

    const double gap = tallScreen() ? 20 : 10;
    const ui::Size buttonSize{140, 40};
    // The 140-wide button plus the 40-wide avatar to its right make 180, so the x of (W − 180) / 2
    // centres the pair. The pair sits a gap of 20 (10 on short screens) above the ticker.
    auto awardButton = std::make_shared<ui::Button>(
        ui::Rect{{(W - 180) / 2, ticker->top() - gap - buttonSize.height}, buttonSize});
    awardButton->setBackgroundColor(ui::Color::clear());
    awardButton->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(57, 57, 57, 0.1), buttonSize),
                                    ui::ControlStates::Normal);
    awardButton->layer().setCornerRadius(20);
    awardButton->setClipsToBounds(true);
    auto icon = pictureView({{8, 9}, {22, 22}}, ui::Image::named(QStringLiteral("shakeWarningIcon@2x.png")));
    icon->layer().setCornerRadius(11);
    icon->setClipsToBounds(true);
    awardButton->addSubview(icon);
    awardButton->addSubview(whiteLabel({{36, 13}, {85, 14}}, QStringLiteral("今日免单大奖"), 13));
    root->addSubview(awardButton);
    awardListButton = awardButton;
    std::weak_ptr<ShakeShakeViewController> weak = self();
    awardButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto me = weak.lock())
            me->tapAwardListButton();
    });

    // The half-transparent disc and the avatar share one frame; the disc shows behind an avatar
    // picture with clear parts.
    const ui::Rect avatarFrame{{awardButton->right(), awardButton->top()}, {40, 40}};
    auto disc = std::make_shared<ui::View>(avatarFrame);
    disc->setBackgroundColor(ui::Color::rgb255(145, 74, 126));
    disc->layer().setCornerRadius(20);
    disc->setClipsToBounds(true);
    disc->setAlpha(0.5);
    root->addSubview(disc);
    auto avatar = std::make_shared<QOVARoundAvatarView>(avatarFrame);
    avatar->setImage(ui::Image::named(QStringLiteral("shakeDefaultHeader@2x.png")));
    avatar->setBackgroundColor(ui::Color::clear());
    // The screen itself answers the avatar's taps, through didTouchUpInsideAtRoundAvatarView.
    avatar->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(self());
    root->addSubview(avatar);
    awardListHeaderView = avatar;

    // A 1-high divider runs across the screen 11 above the winner button.
    root->addSubview(pictureView({{0, awardButton->top() - 11}, {W, 1}}, ui::Image::named(QStringLiteral("shakeLine@2x.png"))));

    // Usually runs before any data is set, so the count is 0 here; refreshViewByShakeData sets the
    // real count later.
    auto tufts = GrassGroupView::getDefaultGrassGroupViewWithBlood(shakeShakeData ? shakeShakeData->count : 0);
    tufts->setTransform(ui::Transform::scale(s, s));
    tufts->setCenter({W / 2, feet + 20});
    root->addSubview(tufts);
    grassGroupView = tufts;

    // The double space leaves room for the chance number, which is centred on the same point over
    // the sentence.
    auto sentence = whiteLabel({{0, 0}, {W, 14}}, QStringLiteral("今天还有  次机会哦"), 13);
    sentence->setCenter({W / 2, tufts->bottom() + 15});
    root->addSubview(sentence);
    grassGroupCountLabel = sentence;

    auto number = std::make_shared<ShakeCountView>(ui::Rect{{0, 0}, {10, 14}});
    number->setCenter({W / 2, tufts->bottom() + 15});
    root->addSubview(number);
    shakeCountView = number;

    auto share = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {60, 30}});
    share->setCenter({W / 2, sentence->bottom() + 25});
    share->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(145, 74, 126, 0.3), {60, 30}),
                              ui::ControlStates::Normal);
    share->titleLabel()->setFont(ui::Font::systemFont(14));
    share->layer().setBorderWidth(1);
    share->layer().setCornerRadius(10);
    share->setClipsToBounds(true);
    root->addSubview(share);
    shareButton = share;
    // The button starts closed ("已分享", disabled) and opens only when the loaded data says the
    // day's share is not used.
    setShareButtonOpen(false);
    share->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto me = weak.lock())
            me->shareAction();
    });

    auto back = std::make_shared<ui::Button>(ui::Rect{{10, 30}, {30, 30}});
    back->setImage(ui::Image::named(QStringLiteral("shakeTopBack@2x.png")), ui::ControlStates::Normal);
    root->addSubview(back);
    backButton = back;
    back->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto me = weak.lock())
            me->topBackButtonAction();
    });

    // Runs last because refreshing reads every weak view reference set above; a cached result
    // refreshes the views before viewDidLoad returns.
    updateShakeData();
}

// Does nothing unless both the button and the sentence exist. Because the width changes between 60
// and 140, the button is re-centred under the sentence each time. Title, disabled title and border
// take one colour so the closed state reads plum.
void ShakeShakeViewController::setShareButtonOpen(bool open)
{
    auto share = shareButton.lock();
    auto sentence = grassGroupCountLabel.lock();
    if (!share || !sentence)
        return;
    share->setWidth(open ? 140 : 60);
    share->setCenter({view()->width() / 2, sentence->bottom() + 25});
    share->setTitle(open ? QStringLiteral("分享给好友+1次机会") : QStringLiteral("已分享"), ui::ControlStates::Normal);
    share->setEnabled(open);
    const ui::Color& colour = open ? ui::Color::white() : plum();
    share->setTitleColor(colour, ui::ControlStates::Normal);
    share->setTitleColor(colour, ui::ControlStates::Disabled);
    share->layer().setBorderColor(colour);
}

// The day's state ----------------------------------------------------------------------

void ShakeShakeViewController::updateShakeData()
{
    // Shaking is locked while the day's data loads. The cached path unlocks at once; the server
    // path unlocks only after data arrives without an error.
    lockShake = true;
    if (auto cached = QOVALocalDataManager::loadShakeShakeData()) {
        shakeShakeData = cached;
        refreshViewByShakeData();
        lockShake = false;
        return;
    }
    std::weak_ptr<ShakeShakeViewController> weak = self();
    QOVADotNetAPIManager::getShakeDataWithBlock(
        [weak](const std::shared_ptr<ShakeShakeData>& data, const std::optional<net::Error>& error) {
            auto me = weak.lock();
            if (!me)
                return;
            if (error || !data) {
                // Shaking stays locked: there is nothing to draw against.
                if (error)
                    CommonUtils::popTipWithMessage(error->message);
                return;
            }
            me->shakeShakeData = data;
            me->refreshViewByShakeData();
            me->lockShake = false;
        });
}

void ShakeShakeViewController::refreshViewByShakeData()
{
    // Assumes shakeShakeData is set; both callers assign it just before.
    const auto& data = *shakeShakeData;
    if (auto tufts = grassGroupView.lock())
        tufts->updateBloodWithCount(data.count, false);
    if (auto number = shakeCountView.lock())
        number->reduceToCount(data.count);
    if (auto ticker = shakeAwardView.lock()) {
        ticker->setMessageStrArray(data.recentAwardInfo);
        ticker->startAniamtion();
    }
    // With neither an avatar URL nor a positive user id, the default picture shows; otherwise the
    // picture is fetched by URL. The uid stored here decides what a tap on the avatar does.
    if (auto avatar = awardListHeaderView.lock()) {
        if (data.userAvatar.isEmpty() && data.userId <= 0)
            avatar->setImage(ui::Image::named(QStringLiteral("shakeDefaultHeader@2x.png")));
        else
            avatar->setThumnailImageWithUrl(data.userAvatar);
        avatar->uid = data.userId;
        avatar->userType = data.userType;
    }
    // This only opens the button; closing happens after a successful share.
    if (!data.isShare)
        setShareButtonOpen(true);
}

// Appearance ---------------------------------------------------------------------------

void ShakeShakeViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    std::weak_ptr<ShakeShakeViewController> weak = self();
    // The isActive checks keep repeated appearances from registering a second observer for the
    // same notification.
    if (!shareSuccessObserver_.isActive())
        shareSuccessObserver_ = base::ScopedObserver(socialnotify::kShareUtilsSuccess, [weak](const base::Notification&) {
            if (auto me = weak.lock())
                me->shareToWeixinSuccessful();
        });
    if (!shareFailedObserver_.isActive())
        shareFailedObserver_ = base::ScopedObserver(socialnotify::kShareUtilsFailed, [weak](const base::Notification&) {
            if (auto me = weak.lock())
                me->shareToWeixinFaild();
        });
    startAllAnimations();
}

void ShakeShakeViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    becomeFirstResponder();
}

void ShakeShakeViewController::viewWillDisappear(bool animated)
{
    QOVAViewController::viewWillDisappear(animated);
    stopAllAnimations();
}

void ShakeShakeViewController::topBackButtonAction()
{
    popViewControllerAnimated(true);
}

// Animations ---------------------------------------------------------------------------

void ShakeShakeViewController::startAllAnimations()
{
    // The installer's hooks may call this before the view exists; the weak views would be empty
    // then.
    if (!isViewLoaded())
        return;
    hobbitsStartAnimationWithSpeed(kIdleSwing);
    startAnimateLightImageView();
    if (auto ticker = shakeAwardView.lock())
        ticker->startAniamtion();
}

void ShakeShakeViewController::stopAllAnimations()
{
    stopAnimateLightImageView();
    // Bumping the generation makes any pending lead-in completion from
    // hobbitsStartAnimationWithSpeed return without adding its rocking animation.
    ++swingGeneration_;
    if (auto figure = hobbitsImageView.lock())
        figure->layer().removeAllAnimations();
    if (auto ticker = shakeAwardView.lock())
        ticker->stopAnimation();
}

// A swing has two stages. First the figure tilts to −kTilt over kSwingLead, keeping its view
// scale. Then an endless, autoreversing rotation to +kTilt is added, each half taking `duration`.
// The generation number captured here stops a stale first stage from starting the second after a
// newer call or a stop.
void ShakeShakeViewController::hobbitsStartAnimationWithSpeed(double duration)
{
    auto figure = hobbitsImageView.lock();
    if (!figure)
        return;
    figure->layer().removeAllAnimations();
    const int generation = ++swingGeneration_;
    const double s = viewScale();
    std::weak_ptr<ShakeShakeViewController> weak = self();
    std::weak_ptr<ui::ImageView> weakFigure = figure;
    ui::animate(kSwingLead, [figure, s] {
        figure->setTransform(ui::Transform::concat(ui::Transform::scale(s, s), ui::Transform::rotation(-kTilt)));
    }, [weak, weakFigure, generation, duration](bool) {
        auto me = weak.lock();
        auto f = weakFigure.lock();
        // A newer start or a stop since then has the last word.
        if (!me || !f || me->swingGeneration_ != generation)
            return;
        ui::LayerAnimation rock;
        rock.property = ui::LayerAnimation::Property::RotationZ;
        rock.to = kTilt;
        rock.duration = duration;
        rock.repeatCount = std::numeric_limits<double>::infinity();
        rock.autoreverses = true;
        f->layer().addAnimation(rock, kSwingKey);
    });
}

void ShakeShakeViewController::startAnimateLightImageView()
{
    stopAnimateLightImageView();
    std::weak_ptr<ShakeShakeViewController> weak = self();
    // Fires every kLightInterval until stopped. If the screen has gone, the callback invalidates
    // the timer itself.
    bgLightTimer = base::Timer::scheduled(kLightInterval, true, [weak](base::Timer& timer) {
        if (auto me = weak.lock())
            me->animateLightImageView();
        else
            timer.invalidate();
    });
}

void ShakeShakeViewController::stopAnimateLightImageView()
{
    if (bgLightTimer)
        bgLightTimer->invalidate();
    bgLightTimer.reset();
}

void ShakeShakeViewController::animateLightImageView()
{
    auto light = bgLightImageView.lock();
    if (!light)
        return;
    // Each tick flips the light to the other side; any state other than 1 goes to −kTilt and
    // records 1.
    if (bgLightState == 1) {
        light->layer().setTransform(ui::Transform::rotation(kTilt));
        bgLightState = 2;
    } else {
        light->layer().setTransform(ui::Transform::rotation(-kTilt));
        bgLightState = 1;
    }
}

// Shaking and drawing ----------------------------------------------------------------------

void ShakeShakeViewController::motionBegan(ui::MotionSubtype motion, const ui::MotionEvent&)
{
    // While locked (data loading, draw pending or pop-up open), a shake neither rocks the figure
    // nor plays a sound.
    if (motion != ui::MotionSubtype::Shake || lockShake)
        return;
    hobbitsStartAnimationWithSpeed(kShakenSwing);
    startLoadAnimation();
    playShakeSound();
}

void ShakeShakeViewController::motionEnded(ui::MotionSubtype motion, const ui::MotionEvent&)
{
    if (motion != ui::MotionSubtype::Shake || lockShake)
        return;
    // Locking here lets only one draw start per shake, even if another shake ends before the delay
    // runs out.
    lockShake = true;
    // The delayed draw keeps the screen: leaving it does not cancel the draw.
    auto me = self();
    base::after(kDrawDelay, [me] { me->motionEnd(); });
}

void ShakeShakeViewController::motionCancelled(ui::MotionSubtype motion, const ui::MotionEvent& event)
{
    // A cancelled shake still draws, as if it had ended.
    motionEnded(motion, event);
}

void ShakeShakeViewController::motionEnd()
{
    // Stops the shake sound and brings the figure back to its idle swing before the server request
    // goes out.
    pauseShakeSound();
    if (auto figure = hobbitsImageView.lock())
        figure->layer().removeAllAnimations();
    hobbitsStartAnimationWithSpeed(kIdleSwing);
    loadShakeCoupon();
}

void ShakeShakeViewController::startLoadAnimation()
{
    // The tufts, sentence, share button and number are hidden while the loading view spins in
    // their place; loadShakeCouponFinish undoes both steps.
    for (const auto& hidden : {std::static_pointer_cast<ui::View>(grassGroupView.lock()),
                               std::static_pointer_cast<ui::View>(grassGroupCountLabel.lock()),
                               std::static_pointer_cast<ui::View>(shareButton.lock()),
                               std::static_pointer_cast<ui::View>(shakeCountView.lock())})
        if (hidden)
            hidden->setHidden(true);
    if (auto loading = shakeLoadingView.lock())
        loading->startLoading();
}

void ShakeShakeViewController::loadShakeCouponFinish()
{
    if (auto loading = shakeLoadingView.lock())
        loading->stopLoading();
    for (const auto& shown : {std::static_pointer_cast<ui::View>(grassGroupView.lock()),
                              std::static_pointer_cast<ui::View>(grassGroupCountLabel.lock()),
                              std::static_pointer_cast<ui::View>(shareButton.lock()),
                              std::static_pointer_cast<ui::View>(shakeCountView.lock())})
        if (shown)
            shown->setHidden(false);
}

void ShakeShakeViewController::loadShakeCoupon()
{
    lockShake = true;
    auto me = self();
    // The callback holds the screen strongly, so the result is handled even if the screen was left
    // meanwhile.
    QOVADotNetAPIManager::shakeForCouponWithBlock([me](int level, const QString& shareLink,
                                                      const std::shared_ptr<QOVACouponsData>& coupon,
                                                      const std::optional<net::Error>& error) {
        // On an error shaking unlocks at once and the views come back, with no chance taken.
        if (error) {
            me->lockShake = false;
            CommonUtils::popTipWithMessage(error->message);
            me->loadShakeCouponFinish();
            return;
        }
        me->playAwardSound();
        // Shaking stays locked until the pop-up closes (a level without a
        // card tells the screen at once).
        ShakePopView::showWithType(level, coupon, me, QVariantMap{{QStringLiteral("shakeLink"), shareLink}});
        // The views come back after kRestoreDelay whether or not the pop-up is still open.
        base::after(kRestoreDelay, [me] { me->loadShakeCouponFinish(); });
    });
}

// Each draw's pop-up ends here, including levels without a card, which call this at once. Each one
// takes a chance. The winner and share-rule pop-ups pass no delegate, so they never reach this.
void ShakeShakeViewController::shakePopViewDidDismiss()
{
    lockShake = false;
    cutOneBlood();
}

void ShakeShakeViewController::cutOneBlood()
{
    if (auto tufts = grassGroupView.lock())
        tufts->cutOneBlood();
    // The count never goes below 0; at 0 only the tufts are told.
    if (shakeShakeData && shakeShakeData->count > 0) {
        --shakeShakeData->count;
        if (auto number = shakeCountView.lock())
            number->reduceToCount(shakeShakeData->count);
    }
}

void ShakeShakeViewController::addOneBlood()
{
    if (auto tufts = grassGroupView.lock())
        tufts->addOneBlood();
    if (!shakeShakeData)
        return;
    ++shakeShakeData->count;
    if (auto number = shakeCountView.lock())
        number->addToCount(shakeShakeData->count);
}

// Sounds ---------------------------------------------------------------------------------

void ShakeShakeViewController::playShakeSound()
{
    // Loading is tried only once; if the sound cannot be loaded, later shakes stay silent without
    // retrying.
    if (!shakeSoundTried_) {
        shakeSoundTried_ = true;
        shakeAudioPlayer = device::SoundPlayer::bundleSound(QStringLiteral("shakeVoice"), QStringLiteral("wav"));
    }
    if (shakeAudioPlayer)
        shakeAudioPlayer->play();
}

void ShakeShakeViewController::pauseShakeSound()
{
    // Paused, not rewound: the next shake goes on where this one stopped.
    if (shakeAudioPlayer)
        shakeAudioPlayer->pause();
}

void ShakeShakeViewController::playAwardSound()
{
    if (!awardSoundTried_) {
        awardSoundTried_ = true;
        awardAppearPlayer = device::SoundPlayer::bundleSound(QStringLiteral("awardAppear"), QStringLiteral("mp3"));
        if (awardAppearPlayer)
            awardAppearPlayer->didFinishPlaying = [](bool) { device::deactivateAudioSession(true); };
    }
    if (awardAppearPlayer)
        awardAppearPlayer->play();
}

// Sharing ---------------------------------------------------------------------------------

void ShakeShakeViewController::shareAction()
{
    auto& defaults = base::UserDefaults::standard();
    const QString link = shakeShakeData ? shakeShakeData->shakeLink : QString();
    // Only the key's presence matters. The first tap shows the share rule card (type 11) and
    // records the key; every later tap shares at once as kind 12.
    if (defaults.objectForKey(kShareRuleKey).isNull()) {
        ShakePopView::showWithType(11, nullptr, nullptr, QVariantMap{{QStringLiteral("shakeLink"), link}});
        defaults.setObject(kShareRuleKey, kShareRuleKey);
        defaults.synchronize();
        return;
    }
    shareShakeToMoments(12, QStringLiteral("立即下载朵拉百搭, 每天3次摇奖机会, 一起来摇一摇吧"), link);
}

void ShakeShakeViewController::restartAfterShare()
{
    // Runs when a share ends either way, so the light and the idle swing run again after the
    // screen comes back.
    stopAnimateLightImageView();
    if (auto figure = hobbitsImageView.lock())
        figure->layer().removeAllAnimations();
    hobbitsStartAnimationWithSpeed(kIdleSwing);
    startAnimateLightImageView();
}

void ShakeShakeViewController::shareToWeixinSuccessful()
{
    restartAfterShare();
    // Only a lottery share (kind 12) on a day not yet shared adds a chance; a shared win (kind 13)
    // adds none. The server's answer is ignored, and the chance is added locally at once.
    if (!shakeShakeData || shakeShakeData->isShare || QOVAGlobalInstance::sharedInstance()->shareType != 12)
        return;
    QOVADotNetAPIManager::getShakeShareDoneWithBlock([](bool, const std::optional<net::Error>&) {});
    addOneBlood();
    setShareButtonOpen(false);
    shakeShakeData->isShare = true;
}

void ShakeShakeViewController::shareToWeixinFaild()
{
    restartAfterShare();
}

// Today's winner --------------------------------------------------------------------------

void ShakeShakeViewController::showWinnerPopup()
{
    // The winner card is given the day's winner fields, or zeros and empty strings when no data
    // has loaded.
    QVariantMap winner;
    if (shakeShakeData) {
        winner.insert(QStringLiteral("userType"), shakeShakeData->userType);
        winner.insert(QStringLiteral("userId"), shakeShakeData->userId);
        winner.insert(QStringLiteral("userAvatar"), shakeShakeData->userAvatar);
        winner.insert(QStringLiteral("userName"), shakeShakeData->userName);
    } else {
        winner = {{QStringLiteral("userType"), 0}, {QStringLiteral("userId"), qint64(0)},
                  {QStringLiteral("userAvatar"), QString()}, {QStringLiteral("userName"), QString()}};
    }
    ShakePopView::showWithType(12, nullptr, nullptr, winner);
}

void ShakeShakeViewController::tapAwardListButton()
{
    showWinnerPopup();
}

void ShakeShakeViewController::didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar)
{
    // An avatar without a positive uid (the default picture) opens the winner card; a real user
    // falls back to the base screen's handling.
    if (avatar.uid <= 0) {
        showWinnerPopup();
        return;
    }
    QOVAViewController::didTouchUpInsideAtRoundAvatarView(avatar);
}

// The installer's hooks ----------------------------------------------------------------------

namespace shakescreen {

void stopAllAnimations(const std::shared_ptr<ui::ViewController>& screen)
{
    // Any screen other than the lottery is ignored, so the hooks can be called with whatever
    // screen is shown.
    if (auto shake = std::dynamic_pointer_cast<ShakeShakeViewController>(screen))
        shake->stopAllAnimations();
}

void startAllAnimations(const std::shared_ptr<ui::ViewController>& screen)
{
    if (auto shake = std::dynamic_pointer_cast<ShakeShakeViewController>(screen))
        shake->startAllAnimations();
}

} // namespace shakescreen
