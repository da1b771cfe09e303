#pragma once

#include "account/NicknameRule.h"
#include "ui/QOVAViewController.h"

#include "platform/views/image.h"
#include "platform/views/text_field.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace net {
struct Error;
}
namespace ui {
class Button;
class DatePicker;
class ImageView;
}
class QOVAWaitingView;

// The registration form: mail, nickname, password and an optional
// birthday. On a device whose anonymous account is signed in the form turns
// that account into a registered one (its profile, then its password);
// otherwise it registers a new account. Either road ends with
// "ANONYMOUS_LOGIN_DONE". Only the mail is remembered on the device.
class RegisterAddInfoViewController : public QOVAViewController, public ui::TextFieldDelegate {
public:
    static inline const QString kPageName = QStringLiteral("注册添加信息页面");
    static inline const QString kIncompleteTip = QStringLiteral("请输入完整内容");
    static inline const QString kBadMailTip = QStringLiteral("请输入正确的邮箱");
    static inline const QString kShortNicknameTip = nickname::kTooShortTip;
    static inline const QString kLongNicknameTip = nickname::kTooLongTip;
    static inline const QString kShortPasswordTip = QStringLiteral("请输入大于6位的密码");
    static inline const QString kOfflineTip = QStringLiteral("哎呀，您的网络好像有问题，请检查网络设置");
    static constexpr int kFemale = 2;

    RegisterAddInfoViewController(const ui::Image& avatarImage, const ui::Image& avatarBackgroundImage);
    ~RegisterAddInfoViewController() override;

    void viewDidLoad() override;

    // The first failing check's tip; empty when the form may be sent.
    QString checkForm() const;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;
    void birthdayCancelPressed();
    void birthdayConfirmPressed();
    void hideKeyboard();
    void doRegister();

    bool implements(ui::TextFieldDelegate::Op op) const override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    using QOVAViewController::implements;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    using QOVAViewController::touchesBegan;

    ui::Image avatarImage;
    ui::Image avatarBackgroundImage;
    std::optional<qint64> birthdayInt;

    std::shared_ptr<ui::TextField> userEmailTextField;
    std::shared_ptr<ui::TextField> userNicknameTextField;
    std::shared_ptr<ui::TextField> userPasswordTextField;
    std::shared_ptr<ui::TextField> userBirthdayTextField;
    std::shared_ptr<ui::View> birthdayPickerView;
    std::shared_ptr<ui::DatePicker> birthdayDatePicker;
    std::shared_ptr<ui::ImageView> inputBackgroundView;
    std::shared_ptr<ui::View> listBackgroundImageView;
    std::shared_ptr<NaviBarView> naviBar;

private:
    double birthdayShift_ = 0; // how far the form rose for the date picker
    void registerSuccess(const QString& mail, const QString& nickname);
    void changePassword(const QString& mail, const QString& nickname, const QString& password);
    void requestFailed(const QString& text);
    static std::function<void(const QVariantMap&, const std::optional<net::Error>&)> finishRegistration(
        std::weak_ptr<RegisterAddInfoViewController> weak, const QString& mail, const QString& nickname);
    std::shared_ptr<QOVAWaitingView> formWaitingView_;
    // The registration (with the password change after the profile) is on
    // its way: the confirm button does nothing until it ends.
    bool registering_ = false;
};
