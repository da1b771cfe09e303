#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/text_field.h"

#include <memory>

class TouchAbleScrollView;
namespace ui {
class Button;
class Label;
}

// "修改密码" of a registered account. It first asks the service whether the
// account has a password at all (one made through a social app has none):
// then it sets a first password, otherwise it changes the old one. The
// whole screen takes no touches while the change is sent.
class NewChangePasswordViewController : public QOVAViewController, public ui::TextFieldDelegate {
public:
    static inline const QString kNeedOld = QStringLiteral("请输入旧密码");
    static inline const QString kTooShort = QStringLiteral("密码不得少于6位");
    static inline const QString kSame = QStringLiteral("新旧密码不能一样");
    static inline const QString kMismatch = QStringLiteral("两次输入的密码不一致");
    static inline const QString kDone = QStringLiteral("密码修改成功！");

    NewChangePasswordViewController();
    ~NewChangePasswordViewController() override;

    bool isNonPassword = false;
    std::shared_ptr<TouchAbleScrollView> changePassWordScrollView;
    std::shared_ptr<ui::View> changePassWordView;
    std::shared_ptr<ui::TextField> oldPassWord;
    std::shared_ptr<ui::TextField> freshPassWord;
    std::shared_ptr<ui::TextField> againPassWord;
    std::shared_ptr<ui::Label> oldPassWordLabel;
    std::shared_ptr<ui::Label> hintLabel;
    std::shared_ptr<ui::Button> submitButton;
    std::shared_ptr<NaviBarView> naviBar;

    void viewDidLoad() override;

    // The first failing check's tip; empty when the form may be sent.
    QString checkForm() const;
    void sureChangePassword();

    bool implements(ui::TextFieldDelegate::Op op) const override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void touchesBegan(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    using QOVAViewController::implements;

private:
    void buildForm();
};
