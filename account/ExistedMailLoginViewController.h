#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/alert_view.h"
#include "platform/views/text_field.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
}

// Signs in an existing account by its user name or mail and its password,
// and asks the service to mail a new password. A successful log-in posts
// "ANONYMOUS_LOGIN_DONE"; the application delegate then leaves the log-in
// stack. Only the name typed is remembered on the device ("email").
class ExistedMailLoginViewController : public QOVAViewController,
                                       public ui::TextFieldDelegate,
                                       public ui::AlertViewDelegate {
public:
    static inline const QString kPageName = QStringLiteral("登录已有帐号页面");
    static inline const QString kIncompleteTip = QStringLiteral("请输入完整内容");
    static inline const QString kOfflineTip = QStringLiteral("哎呀，您的网络好像有问题，请检查网络设置");
    static inline const QString kResetSentTip = QStringLiteral("密码已发送至您的邮箱，请查收");
    static inline const QString kBadMailTip = QStringLiteral("邮箱格式不正确");
    static inline const QString kEmailKey = QStringLiteral("email");

    ExistedMailLoginViewController();
    ~ExistedMailLoginViewController() override;

    void viewDidLoad() override;

    void loginButtonPressed();
    void forgetPasswordPressed();
    void loginSuccess();
    void hideKeyboard();

    // Text fields.
    bool implements(ui::TextFieldDelegate::Op op) const override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    // The reset dialog.
    bool implements(ui::AlertViewDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override;

    using QOVAViewController::implements;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    using QOVAViewController::touchesBegan;

    std::weak_ptr<ui::TextField> userEmailTextField;
    std::weak_ptr<ui::TextField> userPasswordTextField;
    std::shared_ptr<ui::Button> loginButton;
    std::shared_ptr<ui::Button> resetButton;
    std::shared_ptr<ui::ImageView> inputPanel;
    // The reset dialog while it is up.
    std::shared_ptr<ui::AlertView> resetAlert;
    // A reset request is on its way: further resets are ignored until it answers.
    bool resetRunning = false;
};
