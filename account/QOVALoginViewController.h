#pragma once

#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"

#include <QString>

#include <map>
#include <memory>

namespace ui {
class Button;
class View;
}

// The entry to every real account: sign-in with the microblog, the social
// network or the messaging app, mail log-in and registration. Made by the
// application delegate as the window's root (no back button) or presented
// over the running app. Every successful road out posts
// "ANONYMOUS_LOGIN_DONE"; the application delegate then leaves the stack.
class QOVALoginViewController : public QOVAViewController {
public:
    static inline const QString kPageName = QStringLiteral("登录注册页面");
    static inline const QString kLoginFirstTip = QStringLiteral("登录之后才能操作哦");
    static inline const QString kBindExistedTip = QStringLiteral("该账号已经和朵拉百搭的另外一个账号绑定过");
    static inline const QString kAuthFailedTip = QStringLiteral("授权失败");
    // The privacy terms, a page of the product's site.
    static inline const QString kPrivacyPath = QStringLiteral("privacy.html");

    QOVALoginViewController();
    ~QOVALoginViewController() override;

    // YES unless the screen is the window's root; set before the view loads.
    bool isShowbackButton() const { return isShowbackButton_; }
    void setIsShowbackButton(bool show) { isShowbackButton_ = show; }

    // The platform code (1, 2, 6) of the attempt under way.
    int authType = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void authLoginPressed(ui::Button& sender);
    void registerPressed();
    void emailLoginPressed();
    void policy0Pressed();
    void naviBarLeftPressed(ui::Button& sender) override;

    // The sign-in notifications.
    void weiboLoginSuccess();
    void weiboLoginExisted();
    void weiboLoginFailed();
    void ssoAuthSuccess();
    void ssoAuthFailed(const QVariant& message);
    void cancelAuth();
    void addWeiboNotify();
    void removeWeiboNotify();
    // Whether the screen observes a sign-in notification.
    bool isObserving(const QString& name) const { return observers_.count(name) != 0; }

    std::shared_ptr<ui::View> topPanel;
    std::shared_ptr<ui::Button> registerButton;
    std::shared_ptr<ui::Button> mailLoginButton;
    std::shared_ptr<ui::Button> privacyButton;
    std::shared_ptr<NaviBarView> naviBar;
    std::map<int, std::shared_ptr<ui::Button>> platformButtons; // by platform code

private:
    void setTouchesEnabled(bool enabled);
    void initInfoSuccess();

    bool isShowbackButton_ = true;
    std::map<QString, base::ScopedObserver> observers_;
};
