#pragma once

#include "app/WeiboAuthScreen.h"

#include "ui/QOVAViewController.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace ui {
class ActivityIndicatorView;
class View;
}

// What the web sign-in page needs of a web view: a view to show, a page to
// load, and a word on every navigation before it loads and on each load's
// start and end. The app's web view is adapted to it; tests give a fake.
class WeiboAuthWebView {
public:
    virtual ~WeiboAuthWebView() = default;
    virtual std::shared_ptr<ui::View> view() = 0;
    virtual void loadRequest(const QUrl& url) = 0;

    // Set by the page; cleared when the page goes.
    std::function<void(const QUrl& url)> shouldStartLoad;
    std::function<void()> didStartLoad;
    std::function<void()> didFinishLoad;
};

// The service's own web page that signs in with, or binds, an outside
// account (the microblog, the social network and a few other sites) when
// the outside app cannot be used. The service's pages end by sending the
// web view to "kx://oauth?" with the outcome; the page reads it, stores the
// account of a log-in, closes and posts "BIND_APP_SUCCESS",
// "BIND_APP_EXISTED" or "BIND_APP_FAILED" (no object).
//
// An outcome counts only when the page before it was one of the service's
// own: another site shown in the view cannot sign the device in.
class WeiboAuthViewController : public QOVAViewController {
public:
    static inline const QString kCallbackPrefix = QStringLiteral("kx://oauth?");

    // platform: 1 microblog, 2 social network, 3 to 5 other sites; type:
    // kWeiboAuthLogin or kWeiboAuthBinding (decided again when the view loads).
    static std::shared_ptr<WeiboAuthViewController> initWithPlatform(int platform, int type,
                                                                     std::shared_ptr<WeiboAuthWebView> webView);
    WeiboAuthViewController();
    ~WeiboAuthViewController() override;

    static QString titleForPlatform(int platform);

    int weiboPlatform = 0;
    int oAuthType = kWeiboAuthLogin;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView;
    std::shared_ptr<WeiboAuthWebView> authWebView;

    void viewDidLoad() override;
    // The address of the service's page for the type and platform.
    QUrl authAddress() const;
    // Reads an address before the web view loads it (the load goes on).
    void shouldStartLoadWithRequest(const QUrl& url);
    void webViewDidStartLoad();
    void webViewDidFinishLoad();

    bool implements(QOVANaviBarDelegate::Op op) const override { return op == QOVANaviBarDelegate::Op::LeftPressed; }
    void naviBarLeftPressed(ui::Button& sender) override;
    using QOVAViewController::implements;

    void quitAuthrise();
    void authriseSuccess();

private:
    void close();
    bool afterServicePage_ = false;
};
