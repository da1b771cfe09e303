#pragma once

#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/web_view.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <memory>

namespace base {
class Timer;
}
namespace ui {
class AlertView;
class AlertViewDelegate;
class Button;
class Control;
}
class KXWebProgressView;
class NaviBarView;

// The page view of the in-app browser: a touch within 10 points of its left
// edge stays with the web view itself (the screen's edge swipe), never the
// page's content.
class TouchAbleWebView : public ui::WebView {
public:
    using ui::WebView::WebView;
    std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* event) override;
};

// The app's in-app browser. Every page shows the navigation bar with the
// page's title at the top, however it was opened. Presented modally (the
// first screen of its own navigation stack) it adds a bottom bar of close,
// back, forward, reload and share, and the bar's left button closes it;
// pushed, the bar's left button goes back and its right button shares. Every navigation
// of the page is offered to the link router first, and the app tells the
// page about shares and its own state through the page's "qova" functions.
//
// It loads web addresses (http, https) only. A page's links to the app (its
// own scheme, the shop's schemes) are never loaded; they reach the link
// router, and shop pages open their own browser, only for a navigation the
// user started (a tap or key on the page, or the browser's own load) while
// the browser is the screen on top, and one action opens at most one screen.
// A link to the screen the browser was opened from closes the browser and
// goes back to that screen, which shows its record as it is now.
// A page's dialogs show as the app's alert in the window (see
// ui::WebViewDelegate::showPageDialog): a confirm with "取消" and "确定", a
// prompt with a text field as well, and the page gets the user's answer;
// a dialog closed with the page answers "取消".
class QOVAWebViewController : public QOVAViewController, public ui::WebViewDelegate {
public:
    QOVAWebViewController();
    ~QOVAWebViewController() override;

    // Fills the screen directory's uiKit.webPage.
    static void install();

    QString urlString;
    bool isTaobaoWeb = false;
    bool shouldShareButtonHide = false;
    // Refreshes the forward button every 0.5 s from the first page request
    // until the screen disappears; the main loop keeps it.
    std::weak_ptr<base::Timer> detectTimer;
    std::weak_ptr<TouchAbleWebView> webView;
    std::weak_ptr<NaviBarView> naviBarView;   // both layouts
    std::weak_ptr<ui::View> bottomBar;        // modal layout only
    std::weak_ptr<ui::Button> closeButton;    // the bottom bar's buttons
    std::weak_ptr<ui::Button> webBackButton;
    std::weak_ptr<ui::Button> webForwardButton;
    std::weak_ptr<ui::Button> refreshButton;
    std::weak_ptr<ui::Button> shareButton;
    std::weak_ptr<KXWebProgressView> progressView;
    bool isFirstLoad = true;

    static constexpr double kDetectInterval = 0.5;
    static constexpr double kBottomBarHeight = 49;
    // Where the page begins, under the title bar.
    static constexpr double kTitleBarBottom = 63;
    // A repeated bridge script of one kind within this time is dropped.
    static constexpr double kBridgeDebounce = 2;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void closeView(ui::Control& sender);
    void closeView();
    void webBackButtonPressed(ui::Control& sender);
    void webForwardButtonPressed(ui::Control& sender);
    void refreshButtonPressed();
    void shareButtonPressed();
    void enableOrDisableNaviButtons();
    void startRefreshButtonAnimating();
    void stopRefreshButtonAnimating();
    // The "src" of the page's first picture that has one; empty when none.
    // Delivered on the main loop.
    void getFirstImageLink(std::function<void(const QString& link)> done);

    // Navigation bar: left goes back (closes the browser opened in its own
    // stack), right shares (pushed layout).
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;
    void naviBarRightPressed(ui::Button& sender) override;

    // The page's view.
    bool implements(ui::WebViewDelegate::Op op) const override;
    bool shouldStartLoadWithRequest(ui::WebView& view, const QUrl& url, ui::WebNavigationType type) override;
    void showPageDialog(ui::WebView& view, const std::shared_ptr<ui::WebPageDialog>& dialog) override;
    // The page's dialog now shown, if any.
    std::shared_ptr<ui::AlertView> pageDialog() const { return pageDialog_.lock(); }
    void didStartLoad(ui::WebView& view) override;
    void didFinishLoad(ui::WebView& view) override;
    void didFailLoad(ui::WebView& view) override;

    // The page bridge, app to page.
    void shareSuccess(const base::Notification& notification);
    void shareFailed(const base::Notification& notification);
    void appStatusCallback(const base::Notification& notification);

    // The address to load for a link as the app holds it: characters that
    // addresses may not carry are escaped (UTF-8), escapes already in it are
    // kept.
    static QUrl requestUrlFromString(const QString& urlString);
    // The token the service's pages recognise the app by, for this device.
    static QString userAgentToken();
    // Appends the token to the web views' user agent unless it is there.
    static void setUpUserAgent();
    // The script that loads the service's script into a page of the
    // outside shopping site.
    static QString shopScript();
    // Clears the process-wide debounce of the bridge scripts (tests).
    static void resetBridgeDebounce();
    // Whether an address is one the browser loads (http, https).
    static bool isWebAddress(const QUrl& url);
    // Whether an address is a page of the service's own site (its host and
    // port, http or https).
    static bool isServicePage(const QUrl& url);
    // What a page of the service's own site may have changed without any
    // method of the app (an order refunded, a coupon code exchanged): the
    // order counts and lists and the counts of 我的 are asked again where
    // they show next.
    static void markAccountChangedByServicePage();

private:
    bool isModalLayout() const;
    void buildTitleBar();
    void buildModalLayout();
    void buildPushedLayout();
    void runBridgeScript(int kind, const QString& script);
    void loadEnded(bool finished);
    // The browser is in the window and no screen covers it.
    bool isVisibleScreen();
    // The screen the browser was opened from: the one beneath it in its
    // stack or, as the first screen of a stack of its own, the screen shown
    // where that stack was presented; null when there is none of the app's.
    std::shared_ptr<QOVAViewController> screenBeneath() const;
    void closePageDialog();

    // Whether the navigation asked about last counted as the user's (a
    // redirect counts as the navigation it follows).
    bool lastNavigationByUser_ = false;
    // A page of the service's own site was loaded: what the user did there
    // (a refund) may have changed the account's orders.
    bool showedServicePage_ = false;
    // Whether the browser's next load of its own continues the user's
    // navigation (unset: a load the user chose).
    std::optional<bool> typedLoadByUser_;
    // The address the affiliate rule made last (decoded): not rewritten again.
    QString affiliateRewrite_;
    std::weak_ptr<ui::AlertView> pageDialog_;
    // Gives the page the answer of the dialog now shown (the alert holds it weakly).
    std::shared_ptr<ui::AlertViewDelegate> pageDialogAnswer_;

    base::ScopedObserver shareSuccessObserver_;
    base::ScopedObserver shareFailedObserver_;
    base::ScopedObserver statusObserver_;
};
