/*
 * A change-password form that first asks the service whether the account has any password, and
 * keeps the form hidden behind the waiting view until it knows. buildForm then lays out the user's
 * name, an old-password box (built but hidden for an account with no password), the new and repeat
 * boxes, the submit button and, for a password-less account, a hint. checkForm validates in a
 * fixed order. sureChangePassword sends the change with the whole view taking no touches until the
 * reply. The text-field delegate moves the focus from box to box and, on short screens, scrolls
 * the active box into view; a touch anywhere ends editing.
 */
#include "account/NewChangePasswordViewController.h"

#include "account/AccountReply.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/TouchAbleTableView.h"

NewChangePasswordViewController::NewChangePasswordViewController() = default;

NewChangePasswordViewController::~NewChangePasswordViewController()
{
    // The fields exist only after the first reply built the form, so each is checked before its
    // weak delegate is emptied.
    for (const auto& field : {oldPassWord, freshPassWord, againPassWord})
        if (field)
            field->setDelegate({});
}

void NewChangePasswordViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const auto& info = device::info();
    auto self = std::static_pointer_cast<NewChangePasswordViewController>(shared_from_this());
    std::weak_ptr<NewChangePasswordViewController> weak = self;
    view()->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    // The waiting view runs from here until the password question is answered.
    waitingView()->startAnimating();

    changePassWordScrollView =
        std::make_shared<TouchAbleScrollView>(ui::Rect{0, 64, info.screenWidth, info.screenHeight - 64});
    // The content is one point taller than the scroll view, so the page always scrolls a little.
    changePassWordScrollView->setContentSize({info.screenWidth, info.screenHeight - 64 + 1});
    changePassWordScrollView->setHidden(true);
    // Touches on the page arrive through this weak touch delegate in the scroll-view touchesBegan
    // overload.
    changePassWordScrollView->touchDelegate = std::weak_ptr<TouchScrollViewDelegate>(self);
    view()->addSubview(changePassWordScrollView);

    QOVADotNetAPIManager::isUserNonPasswordWithBlock([weak](bool nonPassword, const std::optional<net::Error>& error) {
        // The form is built only when account::waitedReply hands back a screen. On an empty result
        // nothing is built, the scroll view stays hidden, and sureChangePassword keeps returning
        // early.
        auto screen = account::waitedReply(weak, error);
        if (!screen)
            return;
        screen->isNonPassword = nonPassword;
        // isNonPassword is set before buildForm because the labels, the hidden old box and the
        // hint all depend on it.
        screen->buildForm();
        screen->changePassWordScrollView->setHidden(false);
    });

    naviBar = NaviBarView::create(1, 0);
    naviBar->setTitle(QStringLiteral("修改密码"));
    naviBar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBar);
}

void NewChangePasswordViewController::buildForm()
{
    const double W = device::info().screenWidth;
    auto self = std::static_pointer_cast<NewChangePasswordViewController>(shared_from_this());
    std::weak_ptr<NewChangePasswordViewController> weak = self;
    changePassWordView = std::make_shared<ui::View>(ui::Rect{0, 0, W, changePassWordScrollView->height()});
    changePassWordView->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    changePassWordScrollView->addSubview(changePassWordView);

    auto label = [&](const ui::Rect& frame, const QString& text, const ui::Color& color) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setText(text);
        l->setFont(ui::Font::systemFont(14));
        l->setTextColor(color);
        l->setBackgroundColor(ui::Color::clear());
        changePassWordView->addSubview(l);
        return l;
    };
    const ui::Color grey = ui::Color::rgb255(142, 142, 142);
    // The lambda takes the field by reference, so it fills the member fields (oldPassWord and the
    // others). Each box is secure entry and sets its own return key.
    auto box = [&](double y, std::shared_ptr<ui::TextField>& field, ui::ReturnKeyType returnKey) {
        auto b = std::make_shared<ui::View>(ui::Rect{13, y, W - 26, 45});
        b->setBackgroundColor(ui::Color::white());
        changePassWordView->addSubview(b);
        field = std::make_shared<ui::TextField>(ui::Rect{10, 3, b->width() - 20, 39});
        field->setFont(ui::Font::boldSystemFont(20));
        field->setTextColor(ui::Color::black());
        field->setBackgroundColor(ui::Color::white());
        field->setSecureTextEntry(true);
        field->returnKeyType = returnKey;
        field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
        b->addSubview(field);
        return b;
    };

    auto userLabel = label({13, 20, 55, 20}, QStringLiteral("用户名:"), grey);
    label({userLabel->right(), 20, 200, 20}, QOVAAccountStore::defaultStore()->userInfo()->userNickname,
          ui::Color::rgb255(100, 100, 100));
    oldPassWordLabel = label({13, userLabel->bottom() + 20, 55, 20}, QStringLiteral("旧密码:"), grey);
    // The old box is built even when it is hidden, so oldPassWord is never null for checkForm or
    // the destructor.
    auto oldBox = box(oldPassWordLabel->bottom() + 5, oldPassWord, ui::ReturnKeyType::Next);
    oldPassWordLabel->setHidden(isNonPassword);
    oldBox->setHidden(isNonPassword);
    // Without a password, the second label moves up into the old label's place. With userLabel
    // ending at 40, that is y 60 instead of 135, which is below the old label (60–80) and the old
    // box (85–130).
    auto second = label({13, isNonPassword ? userLabel->bottom() + 20 : oldBox->bottom() + 5, 55, 20},
                        isNonPassword ? QStringLiteral("密码:") : QStringLiteral("新密码:"), grey);
    auto freshBox = box(second->bottom() + 5, freshPassWord, ui::ReturnKeyType::Next);
    auto third = label({13, freshBox->bottom() + 5, 100, 20},
                       isNonPassword ? QStringLiteral("重复密码:") : QStringLiteral("重复新密码:"), grey);
    auto againBox = box(third->bottom() + 5, againPassWord, ui::ReturnKeyType::Done);

    // The button is 197 wide and starts 98 left of the centre, so it sits centred within a point.
    submitButton = std::make_shared<ui::Button>(ui::Rect{W / 2 - 98, againBox->bottom() + 30, 197, 45});
    submitButton->setTitle(QStringLiteral("提  交"), ui::ControlStates::Normal);
    submitButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    submitButton->titleLabel()->setFont(ui::Font::systemFont(15));
    submitButton->setBackgroundImage(CommonUtils::imageFromColor(ui::Color::rgb255(94, 213, 212), {197, 45}),
                                     ui::ControlStates::Normal);
    submitButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->sureChangePassword();
    });
    changePassWordView->addSubview(submitButton);
    // Only a password-less account gets the hint explaining why it has no password yet.
    if (isNonPassword) {
        hintLabel = label({13, submitButton->bottom() + 15, W - 26, 50},
                          QStringLiteral("由于你使用第三方账号登陆，还没有设置过密码，设置密码后，可以使用用户名和密码直接登陆哦~"),
                          grey);
        hintLabel->setFont(ui::Font::systemFont(12));
        hintLabel->setNumberOfLines(2);
    }
}

QString NewChangePasswordViewController::checkForm() const
{
    // The old box is read even when hidden; for a password-less account it is empty, and the first
    // check skips it.
    const QString old = oldPassWord->text();
    const QString fresh = freshPassWord->text();
    // An account with a password changes it only with the old one.
    if (!isNonPassword && old.isEmpty())
        return kNeedOld;
    // The length counts UTF-16 units: "12345" fails here, "123456" passes.
    if (fresh.size() < 6)
        return kTooShort;
    // For example, old "abc123" and new "abc123" fail here. With no old password this can never
    // trip, since the new one has at least six units.
    if (fresh == old)
        return kSame;
    // This check comes last, so a short or repeated password is reported before a mismatch.
    if (againPassWord->text() != fresh)
        return kMismatch;
    return {};
}

void NewChangePasswordViewController::sureChangePassword()
{
    // This returns before the form exists, and while a change is being sent (interaction is off),
    // so a Done key pressed during the request cannot send twice.
    if (!changePassWordView || !view()->isUserInteractionEnabled())
        return;
    if (const QString tip = checkForm(); !tip.isEmpty()) {
        CommonUtils::popTipWithMessage(tip);
        return;
    }
    waitingView()->startAnimating();
    view()->setUserInteractionEnabled(false);
    std::weak_ptr<NewChangePasswordViewController> weak =
        std::static_pointer_cast<NewChangePasswordViewController>(shared_from_this());
    // A password-less account sends an empty old password and sets the new one as its first.
    QOVADotNetAPIManager::changePasswordFromOld(
        isNonPassword ? QString() : oldPassWord->text(), freshPassWord->text(),
        [weak](const QVariantMap&, const std::optional<net::Error>& error) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->waitingView()->stopAnimating();
            // Touches come back on any reply, success or failure, as long as the screen is still
            // there.
            screen->view()->setUserInteractionEnabled(true);
            if (error) {
                CommonUtils::popTipWithMessage(QOVADotNetClient::displayText(*error));
                return;
            }
            // On success the tip is shown and the screen closes; the boxes are not cleared.
            CommonUtils::popTipWithMessage(kDone);
            screen->popViewControllerAnimated(true);
        });
}

bool NewChangePasswordViewController::implements(ui::TextFieldDelegate::Op op) const
{
    return op == ui::TextFieldDelegate::Op::DidBeginEditing || op == ui::TextFieldDelegate::Op::ShouldReturn;
}

void NewChangePasswordViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    // Only screens under 500 points high scroll. The new box moves up 50 and the repeat box 100,
    // while the old box stays where it is.
    if (device::info().screenHeight >= 500)
        return;
    if (&field == freshPassWord.get())
        changePassWordScrollView->setContentOffset({0, 50}, true);
    else if (&field == againPassWord.get())
        changePassWordScrollView->setContentOffset({0, 100}, true);
}

bool NewChangePasswordViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Return walks old → new → repeat, and return in the repeat box submits through the same path
    // as the button.
    if (&field == oldPassWord.get())
        freshPassWord->becomeFirstResponder();
    else if (&field == freshPassWord.get())
        againPassWord->becomeFirstResponder();
    else
        sureChangePassword();
    return true;
}

void NewChangePasswordViewController::touchesBegan(ui::ScrollView& scrollView, const ui::TouchSet& touches,
                                                   const ui::Event& event)
{
    // Touching the page scrolls a short screen back to the top before the keyboard is dismissed.
    QOVAViewController::touchesBegan(scrollView, touches, event);
    if (device::info().screenHeight < 500)
        changePassWordScrollView->setContentOffset({0, 0}, true);
    view()->endEditing(true);
}

void NewChangePasswordViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    // Touches outside the scroll view, such as on the bar area, also end editing.
    QOVAViewController::touchesBegan(touches, event);
    view()->endEditing(true);
}
