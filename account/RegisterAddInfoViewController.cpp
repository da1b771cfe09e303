/*
 * Builds and runs the registration form: four text fields over a stretched background, a birthday
 * field whose input view is a date picker panel, a waiting view and a navigation bar whose right
 * button sends the form. A press of that button runs checkForm, then doRegister, which takes one
 * of two roads chosen by isConversion: a profile update followed by changePassword, or a single
 * registerWithMail. Both roads end in the callback made by finishRegistration, which calls
 * registerSuccess or requestFailed. registering_, the waiting view and the view's interaction flag
 * are set together when sending starts; requestFailed undoes all three, and registerSuccess undoes
 * all but registering_.
 */
#include "account/RegisterAddInfoViewController.h"

#include "app/QOVAAppDelegate.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/image_view.h"
#include "platform/views/keyboard.h"
#include "platform/views/label.h"
#include "platform/views/picker_view.h"
#include "ui/QOVAWaitingView.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// True when the user defaults hold a valid value under the app delegate's anonymous user id key;
// doRegister then converts that account instead of creating a new one.
bool isConversion()
{
    return base::UserDefaults::standard().objectForKey(QOVAAppDelegate::kAnonymousUserIdKey).isValid();
}

} // namespace

// The avatar and cover images come from the picture step and may be null; registerSuccess stores
// empty bytes for a null one.
RegisterAddInfoViewController::RegisterAddInfoViewController(const ui::Image& avatar, const ui::Image& background)
    : avatarImage(avatar), avatarBackgroundImage(background)
{
    trackedViewName = kPageName;
}

RegisterAddInfoViewController::~RegisterAddInfoViewController()
{
    // A field still held elsewhere after the screen goes is given an empty delegate, so it no
    // longer points back at this screen.
    for (const auto& field : {userEmailTextField, userNicknameTextField, userPasswordTextField, userBirthdayTextField})
        if (field)
            field->setDelegate({});
}

void RegisterAddInfoViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const auto& info = device::info();
    const double W = info.screenWidth;
    // shared_from_this needs the screen to be owned by a shared_ptr when the view loads; the weak
    // copy is what the stored callbacks capture, so buttons owned by this screen do not keep it
    // alive.
    auto self = std::static_pointer_cast<RegisterAddInfoViewController>(shared_from_this());
    std::weak_ptr<RegisterAddInfoViewController> weak = self;
    view()->setBackgroundColor(ui::Color::rgb255(252, 249, 246));

    listBackgroundImageView = std::make_shared<ui::View>(ui::Rect{0, 0, W, info.screenHeight});
    listBackgroundImageView->setBackgroundColor(ui::Color::rgb255(252, 249, 246));
    listBackgroundImageView->setOpaque(true);
    view()->addSubview(listBackgroundImageView);
    view()->sendSubviewToBack(listBackgroundImageView.get());

    // Centers a 320-point column: on a 375-point screen left is 27.5, so the fields start at x
    // 47.5.
    const double left = (W - 320) / 2;
    inputBackgroundView = std::make_shared<ui::ImageView>(ui::Rect{left + 7, 86, 306, 176});
    inputBackgroundView->setImage(
        CommonUtils::imageFromFile(QStringLiteral("background_registerlist.png"))
            .resizable(ui::EdgeInsets{0, 50, 0, 50}, ui::ResizingMode::Stretch));
    view()->addSubview(inputBackgroundView);

    auto field = [&](int tag, const QString& placeholder) {
        // Rows are 44 points apart from y 93: tag 0 at 93, 1 at 137, 2 at 181, 3 at 225, all
        // inside the 176-point background that starts at 86. The tag is also how the delegate
        // methods tell the fields apart.
        auto f = std::make_shared<ui::TextField>(ui::Rect{left + 20, 86 + 7 + 44.0 * tag, 280, 30});
        f->setTag(tag);
        f->setPlaceholder(placeholder);
        f->setFont(ui::Font::boldSystemFont(15));
        f->setBorderStyle(ui::TextBorderStyle::None);
        f->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
        view()->addSubview(f);
        return f;
    };
    userEmailTextField = field(0, QStringLiteral("邮箱"));
    userEmailTextField->keyboardType = ui::KeyboardType::EmailAddress;
    userNicknameTextField = field(1, QStringLiteral("昵称"));
    userPasswordTextField = field(2, QStringLiteral("密码（至少6位）"));
    userPasswordTextField->setSecureTextEntry(true);
    userPasswordTextField->keyboardType = ui::KeyboardType::ASCIICapable;
    userBirthdayTextField = field(3, QStringLiteral("生日（选填）"));

    // The birthday's input view: the date wheels with a cancel and a confirm button.
    birthdayPickerView = std::make_shared<ui::View>(ui::Rect{0, 0, W, 260});
    birthdayPickerView->setBackgroundColor(ui::Color::white());
    // Each panel button calls the given member through the weak pointer, so a press after the
    // screen is gone does nothing.
    auto panelButton = [&](double x, const QString& title, void (RegisterAddInfoViewController::*action)()) {
        auto button = std::make_shared<ui::Button>(ui::Rect{x, 0, 60, 44});
        button->setTitle(title, ui::ControlStates::Normal);
        button->setTitleColor(ui::Color::rgb255(255, 121, 168), ui::ControlStates::Normal);
        button->titleLabel()->setFont(ui::Font::systemFont(15));
        button->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto screen = weak.lock())
                ((*screen).*action)();
        });
        birthdayPickerView->addSubview(button);
    };
    panelButton(10, QStringLiteral("取消"), &RegisterAddInfoViewController::birthdayCancelPressed);
    panelButton(W - 70, QStringLiteral("确定"), &RegisterAddInfoViewController::birthdayConfirmPressed);
    birthdayDatePicker = std::make_shared<ui::DatePicker>(ui::Rect{0, 44, W, 216});
    birthdayDatePicker->setDatePickerMode(ui::DatePickerMode::Date);
    // The wheels open on 1 January 1990 at midnight; birthdayInt stays empty until the confirm
    // button is pressed.
    birthdayDatePicker->setDate(QDateTime(QDate::fromString(QStringLiteral("1990 01 01"), QStringLiteral("yyyy MM dd")),
                                          QTime(0, 0)));
    birthdayPickerView->addSubview(birthdayDatePicker);
    // Making the panel the field's input view puts the date wheels in place of the keyboard for
    // the birthday field only.
    userBirthdayTextField->inputView = birthdayPickerView;

    formWaitingView_ = QOVAWaitingView::centeredIn(view()->bounds(), true);
    view()->addSubview(formWaitingView_);

    naviBar = NaviBarView::create(1, 4);
    naviBar->setTitle(QStringLiteral("注 册"));
    naviBar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBar);
}

void RegisterAddInfoViewController::hideKeyboard()
{
    if (auto v = view())
        v->endEditing(true);
}

// A touch on the form outside a field closes any keyboard or date panel before the base class sees
// the touch.
void RegisterAddInfoViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    hideKeyboard();
    QOVAViewController::touchesBegan(touches, event);
}

bool RegisterAddInfoViewController::implements(ui::TextFieldDelegate::Op op) const
{
    // Only these three text field callbacks are reported as handled.
    return op == ui::TextFieldDelegate::Op::ShouldReturn || op == ui::TextFieldDelegate::Op::DidBeginEditing
        || op == ui::TextFieldDelegate::Op::DidEndEditing;
}

bool RegisterAddInfoViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Return moves from mail to nickname and from nickname to password; on any other field it
    // closes that field's input.
    if (field.tag() == 0)
        userNicknameTextField->becomeFirstResponder();
    else if (field.tag() == 1)
        userPasswordTextField->becomeFirstResponder();
    else
        field.resignFirstResponder();
    return true;
}

void RegisterAddInfoViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    if (field.tag() != 3)
        return;
    // The form rises only as far as the date picker needs to leave the
    // field in sight; on a screen where the field stays above it nothing
    // moves, and the navigation bar stays on screen.
    const double pickerTop = device::info().screenHeight - (birthdayPickerView ? birthdayPickerView->height() : 260);
    // The birthday field's bottom is 225 + 30 = 255, or 265 with the 10-point gap. On a 480-point
    // screen the panel's top is 220, so the view rises 45; on a 568-point screen the top is 308
    // and the shift is 0.
    birthdayShift_ = std::max(0.0, field.frame().maxY() + 10 - pickerTop);
    if (birthdayShift_ <= 0)
        return;
    std::weak_ptr<ui::View> v = view();
    const double shift = birthdayShift_;
    ui::animate(0.3, [v, shift] {
        if (auto shown = v.lock())
            shown->setFrame(shown->frame().offsetBy(0, -shift));
    });
}

void RegisterAddInfoViewController::textFieldDidEndEditing(ui::TextField& field)
{
    if (field.tag() != 3 || birthdayShift_ <= 0)
        return;
    std::weak_ptr<ui::View> v = view();
    const double shift = birthdayShift_;
    // Cleared before the animation so a second end of editing cannot move the view down twice; the
    // lambda keeps its own copy of the shift.
    birthdayShift_ = 0;
    ui::animate(0.3, [v, shift] {
        if (auto shown = v.lock())
            shown->setFrame(shown->frame().offsetBy(0, shift));
    });
}

void RegisterAddInfoViewController::birthdayCancelPressed()
{
    // Cancel keeps whatever date text and birthdayInt an earlier confirm left.
    userBirthdayTextField->resignFirstResponder();
}

void RegisterAddInfoViewController::birthdayConfirmPressed()
{
    const QDateTime date = birthdayDatePicker->date();
    // The app speaks Chinese whatever the desktop's language: the long date
    // of zh_CN ("1990年1月1日"), without the day of the week.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("dddd[,，]?\\s*")));
    userBirthdayTextField->setText(locale.toString(date.date(), format.trimmed()));
    userBirthdayTextField->resignFirstResponder();
    // Seconds since the epoch of the picker's date; doRegister sends 0 when no date was ever
    // confirmed.
    birthdayInt = date.toSecsSinceEpoch();
}

QString RegisterAddInfoViewController::checkForm() const
{
    // Checks run in a fixed order and the first failing one's tip is returned: empty fields, mail
    // form, nickname length, password under 6 characters, then the network, so a bad form is
    // reported even offline.
    const QString mail = userEmailTextField->text();
    const QString nickname = userNicknameTextField->text();
    const QString password = userPasswordTextField->text();
    if (mail.isEmpty() || nickname.isEmpty() || password.isEmpty())
        return kIncompleteTip;
    if (!CommonUtils::isEmailValidate(mail))
        return kBadMailTip;
    if (const QString tip = nickname::lengthTip(nickname); !tip.isEmpty())
        return tip;
    if (password.size() < 6)
        return kShortPasswordTip;
    if (!CommonUtils::isNetworkAvailable())
        return kOfflineTip;
    return QString();
}

bool RegisterAddInfoViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void RegisterAddInfoViewController::naviBarRightPressed(ui::Button&)
{
    // Ignores presses while a registration is under way and after one has succeeded, since
    // registerSuccess leaves registering_ set.
    if (registering_)
        return;
    const QString tip = checkForm();
    if (!tip.isEmpty()) {
        CommonUtils::popTipWithMessage(tip, view());
        return;
    }
    hideKeyboard();
    doRegister();
}

void RegisterAddInfoViewController::doRegister()
{
    // The flag, the spinner and the disabled view lock the form until requestFailed or
    // registerSuccess runs.
    registering_ = true;
    formWaitingView_->startAnimating();
    view()->setUserInteractionEnabled(false);
    hideKeyboard();
    // The text is read once here; the callbacks carry these copies, not the fields.
    const QString mail = userEmailTextField->text();
    const QString nickname = userNicknameTextField->text();
    const QString password = userPasswordTextField->text();
    std::weak_ptr<RegisterAddInfoViewController> weak =
        std::static_pointer_cast<RegisterAddInfoViewController>(shared_from_this());

    // Conversion road: the profile update carries the birthday cast to int, the kFemale value and
    // both images but not the password, which changePassword sets only after the profile reply has
    // no error.
    if (isConversion()) {
        QOVADotNetAPIManager::modifyUserInfoWithEmail(
            mail, nickname, int(birthdayInt.value_or(0)), kFemale, QString(), avatarImage, avatarBackgroundImage,
            [weak, mail, nickname, password](const QVariantMap&, const std::optional<net::Error>& error) {
                auto screen = weak.lock();
                if (!screen)
                    return;
                if (error) {
                    screen->requestFailed(QOVADotNetClient::displayText(*error));
                    return;
                }
                // Still waiting: the password change comes next.
                screen->changePassword(mail, nickname, password);
            });
        return;
    }
    // New-account road: a single call that carries the password; its reply goes straight to the
    // finishRegistration callback.
    QOVADotNetAPIManager::registerWithMail(mail, password, nickname, birthdayInt.value_or(0), avatarImage,
                                           avatarBackgroundImage, false, finishRegistration(weak, mail, nickname));
}

// The last reply of a registration (a new account's, or the anonymous
// account's password change): the account is registered, or the form
// stays filled with the error's tip.
std::function<void(const QVariantMap&, const std::optional<net::Error>&)> RegisterAddInfoViewController::finishRegistration(
    std::weak_ptr<RegisterAddInfoViewController> weak, const QString& mail, const QString& nickname)
{
    // The reply is dropped if the screen has gone; then registerSuccess does not run and no
    // notification is posted.
    return [weak, mail, nickname](const QVariantMap&, const std::optional<net::Error>& error) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (error) {
            screen->requestFailed(QOVADotNetClient::displayText(*error));
            return;
        }
        screen->registerSuccess(mail, nickname);
        CommonUtils::postNotifyCenterName(QOVAAppDelegate::kAnonymousLoginDone);
    };
}

void RegisterAddInfoViewController::changePassword(const QString& mail, const QString& nickname, const QString& password)
{
    std::weak_ptr<RegisterAddInfoViewController> weak =
        std::static_pointer_cast<RegisterAddInfoViewController>(shared_from_this());
    // The account still has the password every anonymous account is made with.
    // The account is not registered until its password is its own.
    QOVADotNetAPIManager::changePasswordFromOld(QOVAAppDelegate::kAnonymousPassword, password,
                                                finishRegistration(weak, mail, nickname));
}

void RegisterAddInfoViewController::registerSuccess(const QString& mail, const QString& nickname)
{
    auto& defaults = base::UserDefaults::standard();
    // Only the mail goes into the defaults; the password is not written there.
    defaults.setString(QStringLiteral("email"), mail);
    defaults.synchronize();

    auto store = QOVAAccountStore::defaultStore();
    auto user = store->userInfo();
    user->userNickname = nickname;
    user->userEmail = mail;
    // A null image is stored as empty bytes; any other image as its compressed data.
    user->userHeadPic = avatarImage.isNull() ? QByteArray() : CommonUtils::imageDataCompressedWithPrimitiveImage(avatarImage);
    user->userBgPic = avatarBackgroundImage.isNull()
        ? QByteArray()
        : CommonUtils::imageDataCompressedWithPrimitiveImage(avatarBackgroundImage);
    // Marks the stored user as registered and empties its deleteArray before the store saves the
    // changes.
    user->userFlags |= UserInfo::Registered;
    user->deleteArray = QVariantList();
    store->saveChanges();

    // Registered: the confirm button has nothing more to do (registering_ stays).
    formWaitingView_->stopAnimating();
    view()->setUserInteractionEnabled(true);
}

void RegisterAddInfoViewController::requestFailed(const QString& text)
{
    // Clearing registering_ lets the confirm button send the form again after the tip.
    registering_ = false;
    formWaitingView_->stopAnimating();
    view()->setUserInteractionEnabled(true);
    CommonUtils::popTipWithMessage(text, view());
}
