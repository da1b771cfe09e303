/*
 * Builds the sign-in screen for an existing account and runs its two requests, log-in and a
 * password mail. viewDidLoad lays out the navigation bar, an input panel holding the name and
 * password fields, and the log-in and reset buttons. The panel owns the fields and this screen
 * keeps only weak links to them. Log-in checks both fields and the network, locks the view behind
 * the waiting view, then either restores the view with the service's error text or goes to
 * loginSuccess, which stores the name and posts the app delegate's notification. The reset alert's
 * button reaches clickedButtonAtIndex, which lets one mail request run at a time through
 * resetRunning.
 */
#include "account/ExistedMailLoginViewController.h"

#include "app/QOVAAppDelegate.h"

#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/image_view.h"
#include "platform/views/keyboard.h"
#include "platform/views/label.h"
#include "ui/QOVAWaitingView.h"

ExistedMailLoginViewController::ExistedMailLoginViewController()
{
    trackedViewName = kPageName;
}

ExistedMailLoginViewController::~ExistedMailLoginViewController()
{
    // The fields may outlive this screen because the panel owns them, so any field still alive has
    // its weak delegate link back here cleared.
    if (auto field = userEmailTextField.lock())
        field->setDelegate({});
    if (auto field = userPasswordTextField.lock())
        field->setDelegate({});
}

void ExistedMailLoginViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double W = device::info().screenWidth;
    // The shared self is needed to hand out weak delegate pointers. Every button action captures
    // only the weak pointer, so a control never keeps the screen alive and does nothing once the
    // screen has gone.
    auto self = std::static_pointer_cast<ExistedMailLoginViewController>(shared_from_this());
    std::weak_ptr<ExistedMailLoginViewController> weak = self;

    auto bar = NaviBarView::create(1, 0);
    bar->setTitle(QStringLiteral("登 录"));
    bar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);

    // (W - 320) / 2 centres a 320-point-wide layout. For example W = 375 gives 27.5, so the button
    // starts at 37.5.
    loginButton = std::make_shared<ui::Button>(ui::Rect{(W - 320) / 2 + 10, 210, 300, 48});
    // The background is a flat colour image made at the button's own size and made stretchable
    // with 30/20 caps, so it keeps its shape if the frame changes.
    loginButton->setBackgroundImage(
        CommonUtils::imageFromColor(ui::Color::rgb255(228, 100, 255), loginButton->frame().size)
            .resizable(ui::EdgeInsets{30, 20, 30, 20}),
        ui::ControlStates::Normal);
    loginButton->setTitle(QStringLiteral("登 录"), ui::ControlStates::Normal);
    loginButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->loginButtonPressed();
    });
    view()->addSubview(loginButton);

    // The reset button is 77 wide and starts 80 left of the log-in button's right edge, so its
    // right edge stays 3 points inside the log-in button's.
    resetButton = std::make_shared<ui::Button>(ui::Rect{loginButton->frame().maxX() - 80, 180, 77, 27});
    resetButton->setTitle(QStringLiteral("忘记密码?"), ui::ControlStates::Normal);
    resetButton->titleLabel()->setFont(ui::Font::boldSystemFont(11));
    resetButton->setTitleColor(ui::Color::black(), ui::ControlStates::Normal);
    resetButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->forgetPasswordPressed();
    });
    view()->addSubview(resetButton);

    inputPanel = std::make_shared<ui::ImageView>(ui::Rect{(W - 320) / 2 + 10, 87, 302, 91});
    inputPanel->setImage(CommonUtils::imageFromFile(QStringLiteral("logincontent@2x.png")));
    // With interaction off, the image view would keep touches from the text fields placed inside
    // it.
    inputPanel->setUserInteractionEnabled(true);
    view()->addSubview(inputPanel);

    // The helper builds both fields the same way. The tag is what textFieldShouldReturn reads: 0
    // is the name field and 1 is the password field. Both fields use the mail keyboard.
    auto field = [&](double y, int tag, const QString& placeholder) {
        auto f = std::make_shared<ui::TextField>(ui::Rect{20, y, 260, 30});
        f->setTag(tag);
        f->setPlaceholder(placeholder);
        f->keyboardType = ui::KeyboardType::EmailAddress;
        f->setFont(ui::Font::boldSystemFont(15));
        f->setBorderStyle(ui::TextBorderStyle::None);
        f->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
        inputPanel->addSubview(f);
        return f;
    };
    userEmailTextField = field(10, 0, QStringLiteral("用户名或邮箱"));
    auto password = field(55, 1, QStringLiteral("密码"));
    password->setSecureTextEntry(true);
    userPasswordTextField = password;

    // The bar is added last, so it lies above every other subview.
    view()->addSubview(bar);
}

void ExistedMailLoginViewController::hideKeyboard()
{
    if (auto v = view())
        v->endEditing(true);
}

void ExistedMailLoginViewController::loginButtonPressed()
{
    // Editing ends first, so the fields' text is final before it is read. An empty name or
    // password, or no network, only shows a tip and sends nothing.
    hideKeyboard();
    auto nameField = userEmailTextField.lock();
    auto passwordField = userPasswordTextField.lock();
    const QString name = nameField ? nameField->text() : QString();
    const QString password = passwordField ? passwordField->text() : QString();
    if (name.isEmpty() || password.isEmpty()) {
        CommonUtils::popTipWithMessage(kIncompleteTip, view());
        return;
    }
    if (!CommonUtils::isNetworkAvailable()) {
        CommonUtils::popTipWithMessage(kOfflineTip, view());
        return;
    }
    // The view stays locked while the request runs, so a second press cannot start another. The
    // error path unlocks it here; on success loginSuccess unlocks it.
    view()->setUserInteractionEnabled(false);
    waitingView()->startAnimating();
    std::weak_ptr<ExistedMailLoginViewController> weak =
        std::static_pointer_cast<ExistedMailLoginViewController>(shared_from_this());
    QOVADotNetAPIManager::loginWithName(name, password, [weak](const QVariantMap&, const std::optional<net::Error>& error) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (error) {
            screen->view()->setUserInteractionEnabled(true);
            screen->waitingView()->stopAnimating();
            CommonUtils::popTipWithMessage(QOVADotNetClient::displayText(*error), screen->view());
            return;
        }
        screen->loginSuccess();
    });
}

void ExistedMailLoginViewController::loginSuccess()
{
    // The name as typed is remembered; the password never is.
    auto& defaults = base::UserDefaults::standard();
    // Only the name field's text is written under kEmailKey, and it is synchronised at once.
    if (auto nameField = userEmailTextField.lock())
        defaults.setString(kEmailKey, nameField->text());
    defaults.synchronize();
    waitingView()->stopAnimating();
    view()->setUserInteractionEnabled(true);
    // The screen does not dismiss itself. This notification is its only signal that the log-in
    // succeeded.
    CommonUtils::postNotifyCenterName(QOVAAppDelegate::kAnonymousLoginDone);
}

void ExistedMailLoginViewController::forgetPasswordPressed()
{
    std::weak_ptr<ExistedMailLoginViewController> weak =
        std::static_pointer_cast<ExistedMailLoginViewController>(shared_from_this());
    // The alert is kept in resetAlert while it is up. Its delegate is this screen, held weakly.
    resetAlert = std::make_shared<ui::AlertView>(QStringLiteral("忘记密码？"), QStringLiteral("请输入您的注册邮箱以重置密码"),
                                                 std::weak_ptr<ui::AlertViewDelegate>(weak.lock()),
                                                 QStringLiteral("取消"), QStringList{QStringLiteral("重置")});
    // The plain text input style is what gives the alert the text field at index 0 that
    // clickedButtonAtIndex reads.
    resetAlert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    if (auto field = resetAlert->textFieldAtIndex(0)) {
        field->keyboardType = ui::KeyboardType::EmailAddress;
        field->setPlaceholder(QStringLiteral("邮箱"));
    }
    resetAlert->show();
}

bool ExistedMailLoginViewController::implements(ui::AlertViewDelegate::Op op) const
{
    return op == ui::AlertViewDelegate::Op::ClickedButtonAtIndex;
}

void ExistedMailLoginViewController::clickedButtonAtIndex(ui::AlertView& alert, int index)
{
    // Index 1 is the "重置" button; index 0, the cancel button, does nothing.
    if (index != 1)
        return;
    auto field = alert.textFieldAtIndex(0);
    const QString mail = field ? field->text() : QString();
    // While a request is out, further presses are dropped silently, even before the address is
    // checked.
    if (resetRunning)
        return;
    if (!CommonUtils::isEmailValidate(mail)) {
        CommonUtils::popTipWithMessage(kBadMailTip, view());
        return;
    }
    resetRunning = true;
    // The confirmation waits for the service: a refused address shows why.
    std::weak_ptr<ExistedMailLoginViewController> weak =
        std::static_pointer_cast<ExistedMailLoginViewController>(shared_from_this());
    QOVADotNetAPIManager::sendPasswordToEmail(mail, [weak](const QVariantMap&, const std::optional<net::Error>& error) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // The flag is cleared on any answer, error or not, so a failed request never blocks later
        // resets.
        screen->resetRunning = false;
        CommonUtils::popTipWithMessage(error ? QOVADotNetClient::displayText(*error) : kResetSentTip, screen->view());
    });
}

bool ExistedMailLoginViewController::implements(ui::TextFieldDelegate::Op op) const
{
    return op == ui::TextFieldDelegate::Op::ShouldReturn || op == ui::TextFieldDelegate::Op::DidEndEditing;
}

bool ExistedMailLoginViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Return in the name field (tag 0) moves focus to the password field. Return in the password
    // field closes the keyboard. Both cases return true.
    if (field.tag() == 0) {
        if (auto password = userPasswordTextField.lock())
            password->becomeFirstResponder();
    } else {
        field.resignFirstResponder();
    }
    return true;
}

void ExistedMailLoginViewController::textFieldDidEndEditing(ui::TextField& field)
{
    field.endEditing(true);
}

void ExistedMailLoginViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    // A touch anywhere on the screen's view closes the keyboard before the base class handles the
    // touch.
    hideKeyboard();
    QOVAViewController::touchesBegan(touches, event);
}
