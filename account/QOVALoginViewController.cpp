/*
 * Builds the sign-in screen: three platform buttons on a grey top panel, then register and mail
 * sign-in buttons and a privacy link, with sizes and gaps enlarged on screens taller than 500
 * points. A platform button first registers observers for the sign-in notifications, then tries
 * the single-sign-on client and, failing that, presents a web authorization page. The observers,
 * held by name in observers_, route each notification to its handler; success posts the
 * anonymous-login-done notification and dismisses the screen, while failures reenable touches.
 * isShowbackButton_ separates a screen presented over another, which can be dismissed, from one at
 * the window's root.
 */
#include "account/QOVALoginViewController.h"

#include "account/ExistedMailLoginViewController.h"
#include "account/RegisterTakePicViewController.h"

#include "app/QOVAAppDelegate.h"
#include "app/SSOAuthClient.h"
#include "app/SocialNotifications.h"
#include "app/WeiboAuthScreen.h"
#include "app/WeiboAuthViewController.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "platform/device/device_info.h"
#include "platform/net/service_config.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/label.h"
#include "platform/views/status_bar.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

namespace {

// The names heard while a platform sign-in is pending; the listener in addWeiboNotify sends the
// last two, and any name not matched earlier, to cancelAuth.
const QStringList& signInNotifications()
{
    static const QStringList names = {
        socialnotify::kBindAppSuccess, socialnotify::kBindAppExisted, socialnotify::kBindAppFailed,
        socialnotify::kSSOAuthSuccess, socialnotify::kSSOAuthFailed, socialnotify::kCancelAppAuth,
        QOVAAppDelegate::kInterruptAppAuth,
    };
    return names;
}

ui::Color grey(int value)
{
    return ui::Color::rgb255(value, value, value);
}

std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, const QString& text, const ui::Font& font,
                                      const ui::Color& color)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

} // namespace

QOVALoginViewController::QOVALoginViewController()
{
    trackedViewName = kPageName;
}

QOVALoginViewController::~QOVALoginViewController() = default;

void QOVALoginViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const auto& info = device::info();
    const double W = info.screenWidth;
    // Picks the larger panel height and gaps: 218 against 170 points for the panel, 58 against 48
    // for the buttons' top.
    const bool tall = info.screenHeight > 500;
    std::weak_ptr<QOVALoginViewController> weak = std::static_pointer_cast<QOVALoginViewController>(shared_from_this());
    view()->setBackgroundColor(ui::Color::white());

    topPanel = std::make_shared<ui::View>(ui::Rect{0, 64, W, tall ? 218.0 : 170.0});
    topPanel->setBackgroundColor(grey(250));
    view()->addSubview(topPanel);

    auto divider = std::make_shared<ui::View>(
        ui::Rect{0, topPanel->bottom() + 1, W, info.scale >= 2 ? 0.5 : 1.0});
    divider->setBackgroundColor(grey(204));
    view()->addSubview(divider);

    topPanel->addSubview(plainLabel({20, 20, 150, 15}, QStringLiteral("使用以下账号登陆"), ui::Font::systemFont(15), grey(102)));

    struct PlatformButton {
        int code;
        double x;
        const char* picture;
        const char* caption;
    };
    const double buttonY = tall ? 58 : 48;
    // Three 80-point buttons: left at 23, centred at W / 2 - 40, and right at W - 103 so that it
    // ends 23 points from the edge; with W = 320 they start at 23, 120 and 217.
    const PlatformButton buttons[] = {
        {socialnotify::kAccountSocialNetwork, 23, "shareButton_QQ.png", "QQ号"},
        {socialnotify::kAccountMessagingApp, W / 2 - 40, "shareButton_WeiXin.png", "微信号"},
        {socialnotify::kAccountMicroblog, W - 103, "shareButton_Sina.png", "新浪微博"},
    };
    for (const PlatformButton& b : buttons) {
        auto button = std::make_shared<ui::Button>(ui::Rect{b.x, buttonY, 80, 80});
        // The tag carries the platform code; authLoginPressed reads it back as authType.
        button->setTag(b.code);
        button->setImage(ui::Image::named(QString::fromLatin1(b.picture)), ui::ControlStates::Normal);
        button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto screen = weak.lock())
                if (auto* pressed = dynamic_cast<ui::Button*>(&sender))
                    screen->authLoginPressed(*pressed);
        });
        topPanel->addSubview(button);
        platformButtons[b.code] = button;
        auto caption = plainLabel({b.x, button->bottom(), 80, 12}, QString::fromUtf8(b.caption),
                                  ui::Font::systemFont(12), ui::Color::black());
        caption->setTextAlignment(ui::TextAlignment::Center);
        topPanel->addSubview(caption);
    }

    auto mailHeading = plainLabel({20, topPanel->bottom() + (tall ? 40 : 30), 150, 15}, QStringLiteral("使用邮箱登陆或注册"),
                                  ui::Font::systemFont(15), grey(102));
    view()->addSubview(mailHeading);

    // Full-width buttons inset 31 points on each side and 45 high, filled by an image made from
    // the colour at the button's own size.
    auto wideButton = [&](double y, const ui::Color& fill, const QString& title) {
        auto button = std::make_shared<ui::Button>(ui::Rect{31, y, W - 62, 45});
        button->setBackgroundImage(CommonUtils::imageFromColor(fill, button->frame().size), ui::ControlStates::Normal);
        button->setTitle(title, ui::ControlStates::Normal);
        button->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
        button->titleLabel()->setFont(ui::Font::systemFont(15));
        view()->addSubview(button);
        return button;
    };
    registerButton = wideButton(mailHeading->bottom() + (tall ? 38 : 30), ui::Color::rgb255(150, 216, 8),
                                QStringLiteral("注册新账号"));
    registerButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->registerPressed();
    });
    mailLoginButton = wideButton(registerButton->bottom() + 20, ui::Color::rgb255(255, 121, 168),
                                 QStringLiteral("已经有朵拉百搭登陆"));
    mailLoginButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->emailLoginPressed();
    });

    privacyButton = std::make_shared<ui::Button>(ui::Rect{W - 92, mailLoginButton->bottom() + 10, 77, 27});
    privacyButton->setTitle(QStringLiteral("隐私条款"), ui::ControlStates::Normal);
    privacyButton->titleLabel()->setFont(ui::Font::boldSystemFont(11));
    privacyButton->setTitleColor(grey(102), ui::ControlStates::Normal);
    privacyButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->policy0Pressed();
    });
    view()->addSubview(privacyButton);

    naviBar = NaviBarView::create(1, 0);
    naviBar->setTitle(QStringLiteral("登 录"));
    // The delegate is held weakly, so the bar does not keep the screen alive.
    naviBar->delegate = std::weak_ptr<QOVANaviBarDelegate>(weak.lock());
    if (naviBar->leftButton) {
        // Invisible, and so not tappable, on the window's root.
        naviBar->leftButton->setAlpha(isShowbackButton_ ? 1 : 0);
    }
    view()->addSubview(naviBar);

    // Under the platform buttons' captions, so that the panel's heading
    // and buttons stay readable while it shows.
    if (isShowbackButton_)
        CommonUtils::popTipWithMessage(kLoginFirstTip, topPanel->top() + buttonY + 80 + 12 + 8, view());
}

void QOVALoginViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // Shows the status bar on every appearance, whatever a previous screen set.
    ui::StatusBar::setHidden(false);
    // On the root the store is opened afresh for whichever account signs in.
    if (!isShowbackButton_)
        QOVAAccountStore::emptyDefaultStore();
}

// Blocks or restores taps on the whole screen while a sign-in is pending.
void QOVALoginViewController::setTouchesEnabled(bool enabled)
{
    if (auto v = view())
        v->setUserInteractionEnabled(enabled);
}

void QOVALoginViewController::authLoginPressed(ui::Button& sender)
{
    // Observers go in before the attempt starts, so a notification posted by the attempt itself is
    // not missed.
    addWeiboNotify();
    authType = sender.tag();
    // True when the single-sign-on client took the sign-in over; the screen then waits, locked,
    // for one of the notifications.
    if (SSOAuthClient::sharedDataManager()->ssoAuthWithPlatform(authType)) {
        waitingView()->startAnimating();
        setTouchesEnabled(false);
        return;
    }
    // The messaging app has no web fallback here, so the observers are dropped and the screen
    // stays usable.
    if (authType == socialnotify::kAccountMessagingApp) {
        removeWeiboNotify(); // the client has told the user why
        return;
    }
    // Other platforms fall back to a web authorization page presented over this screen.
    if (auto page = makeWeiboAuthScreen(authType, kWeiboAuthLogin))
        presentViewController(page, true);
    else
        removeWeiboNotify(); // no web engine: nothing to wait for
}

void QOVALoginViewController::registerPressed()
{
    pushViewController(std::make_shared<RegisterTakePicViewController>(), true);
}

void QOVALoginViewController::emailLoginPressed()
{
    pushViewController(std::make_shared<ExistedMailLoginViewController>(), true);
}

void QOVALoginViewController::policy0Pressed()
{
    // The privacy path is resolved against the service's base address by QUrl's rules, and a page
    // is pushed only when the directory can build one.
    const QString address = net::serviceBaseUrl().resolved(QUrl(kPrivacyPath)).toString();
    if (auto page = screens::directory().uiKit.webPage(address, false, true))
        pushViewController(page, true);
}

void QOVALoginViewController::naviBarLeftPressed(ui::Button&)
{
    // On the root the back button is invisible and this press does nothing.
    if (!isShowbackButton_)
        return;
    if (auto app = QOVAAppDelegate::shared())
        app->removeAnonymousLoginNotification();
    dismissViewControllerAnimated(true);
}

void QOVALoginViewController::addWeiboNotify()
{
    std::weak_ptr<QOVALoginViewController> weak = std::static_pointer_cast<QOVALoginViewController>(shared_from_this());
    // One ScopedObserver per name, kept in observers_; assigning by name means a second press
    // replaces the observers held instead of adding to them.
    for (const QString& name : signInNotifications()) {
        observers_[name] = base::ScopedObserver(name, [weak, name](const base::Notification& note) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Dispatch by the captured name; the failure notification passes its object on as the
            // message.
            if (name == socialnotify::kBindAppSuccess)
                screen->weiboLoginSuccess();
            else if (name == socialnotify::kBindAppExisted)
                screen->weiboLoginExisted();
            else if (name == socialnotify::kBindAppFailed)
                screen->weiboLoginFailed();
            else if (name == socialnotify::kSSOAuthSuccess)
                screen->ssoAuthSuccess();
            else if (name == socialnotify::kSSOAuthFailed)
                screen->ssoAuthFailed(note.object);
            else
                screen->cancelAuth();
        });
    }
}

void QOVALoginViewController::removeWeiboNotify()
{
    observers_.clear();
}

void QOVALoginViewController::weiboLoginSuccess()
{
    removeWeiboNotify();
    // The screen stays locked with the waiting view running while the user record is fetched; the
    // answer, error or not, leads to initInfoSuccess.
    waitingView()->startAnimating();
    setTouchesEnabled(false);
    std::weak_ptr<QOVALoginViewController> weak = std::static_pointer_cast<QOVALoginViewController>(shared_from_this());
    // The web sign-in has stored the account; its record is fetched and the
    // anonymous account's data merged. Whatever the answer, the sign-in stands.
    QOVADotNetAPIManager::getUserInfoWithShouleMerge(true, [weak](const QVariantMap&, const std::optional<net::Error>&) {
        if (auto screen = weak.lock())
            screen->initInfoSuccess();
    });
}

void QOVALoginViewController::initInfoSuccess()
{
    // Tells listeners the anonymous sign-in is done before the screen is dismissed.
    CommonUtils::postNotifyCenterName(QOVAAppDelegate::kAnonymousLoginDone);
    dismissViewControllerAnimated(true);
}

void QOVALoginViewController::weiboLoginExisted()
{
    removeWeiboNotify();
    setTouchesEnabled(true);
    // Touches come back; unlike a failure, this tip is given without the screen's view.
    CommonUtils::popTipWithMessage(kBindExistedTip);
}

void QOVALoginViewController::weiboLoginFailed()
{
    removeWeiboNotify();
    setTouchesEnabled(true);
    CommonUtils::popTipWithMessage(kAuthFailedTip, view());
}

// Unlike the web path, no user record is fetched: the done notification is posted and the screen
// dismissed at once.
void QOVALoginViewController::ssoAuthSuccess()
{
    removeWeiboNotify();
    waitingView()->startAnimating();
    setTouchesEnabled(false);
    CommonUtils::postNotifyCenterName(QOVAAppDelegate::kAnonymousLoginDone);
    dismissViewControllerAnimated(true);
}

void QOVALoginViewController::ssoAuthFailed(const QVariant& message)
{
    // A message is shown only when one was sent and it is non-empty text.
    if (message.isValid() && !message.toString().isEmpty())
        CommonUtils::popTipWithMessage(message.toString(), view());
    waitingView()->stopAnimating();
    setTouchesEnabled(true);
    // Only the failure observer is removed; the others stay, so a later success or cancel still
    // reaches the screen.
    observers_.erase(socialnotify::kSSOAuthFailed);
}

void QOVALoginViewController::cancelAuth()
{
    // Unlike the other endings, the observers are kept.
    waitingView()->stopAnimating();
    setTouchesEnabled(true);
}
