/*
 * Shows one URL in a web view under a navigation bar. viewDidLoad builds the web view, the spinner
 * and the bar and loads urlString at once, so urlString and titleBool must be set before the view
 * loads. Every load the page starts passes through shouldStartLoadWithRequest: a tapped link
 * asking for "openInSafari" goes to the system opener, and any other load is offered to the
 * app-link router and goes ahead only if the router does not take it. The spinner starts when a
 * load starts and stops once the page title has been read back. If the network is down when the
 * screen appears, an alert pops the screen.
 */
#include "community/notices/NotifyWebViewController.h"

#include "community/CommunityMetrics.h"

#include "ui/ScreenDirectory.h"

#include "app/QOVAAppLinkManager.h"
#include "core/CommonUtils.h"
#include "platform/device/url_opener.h"
#include "platform/views/activity_indicator.h"

namespace {

constexpr int kSpinnerTag = 201;
constexpr int kBarTag = 200;

} // namespace

NotifyWebViewController::NotifyWebViewController()
{
    trackedViewName = QStringLiteral("消息详情Web页面");
}

NotifyWebViewController::~NotifyWebViewController()
{
    // The screen holds the web view only weakly. Clearing its delegate here stops callbacks into
    // this object while it is being destroyed.
    if (auto web = notifyWebView_.lock())
        web->delegate.reset();
}

void NotifyWebViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const double w = community::screenWidth();
    const double h = community::screenHeight();
    auto me = std::static_pointer_cast<NotifyWebViewController>(shared_from_this());
    // If the directory gives no web view, the screen still shows the spinner and the bar but loads
    // nothing.
    if (auto web = screens::directory().uiKit.webView()) {
        // The page spans the screen's width (not a 320-point phone's only).
        web->setFrame({{0, 44}, {w, h - 62}});
        web->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
        web->setScalesPageToFit(true);
        web->delegate = std::static_pointer_cast<ui::WebViewDelegate>(me);
        view()->addSubview(web);
        notifyWebView_ = web;
        web->loadRequest(QUrl(urlString));
    }
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    spinner->setCenter({w / 2, 240});
    spinner->setTag(kSpinnerTag);
    view()->addSubview(spinner);
    spinner_ = spinner;

    auto bar = NaviBarView::create(1, 0);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(me);
    bar->setTag(kBarTag);
    bar->setTitle(titleBool ? QStringLiteral("网页") : QStringLiteral("消息"));
    view()->addSubview(bar);
    naviBar_ = bar;
}

void NotifyWebViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // The alert appears only when the network is unavailable at the moment the screen appears.
    if (CommonUtils::isNetworkAvailable())
        return;
    // The alert has no title and one button, and clickedButtonAtIndex pops the screen whichever
    // index arrives.
    auto alert = std::make_shared<ui::AlertView>(
        QString(), QStringLiteral("网络连接错误哦"),
        std::static_pointer_cast<ui::AlertViewDelegate>(std::static_pointer_cast<NotifyWebViewController>(shared_from_this())),
        QStringLiteral("确认"));
    alert->show();
}

NotifyWebViewController::LinkDecision NotifyWebViewController::decisionFor(const QUrl& url, bool userTappedLink)
{
    if (userTappedLink) {
        // The query is read in its encoded form, and the flag counts only as exactly "true" or
        // "1". For example, "?openInSafari=1" on a tapped link gives OpenOutside, while
        // "?openInSafari=yes", or any load that was not tapped, gives AskRouter.
        const QVariantMap params = QOVAAppLinkManager::parameterDictionaryFromQuery(url.query(QUrl::FullyEncoded));
        const QString value = params.value(QStringLiteral("openInSafari")).toString();
        if (value == QLatin1String("true") || value == QLatin1String("1"))
            return LinkDecision::OpenOutside;
    }
    return LinkDecision::AskRouter;
}

bool NotifyWebViewController::implements(ui::WebViewDelegate::Op op) const
{
    using Op = ui::WebViewDelegate::Op;
    return op == Op::ShouldStartLoad || op == Op::DidStartLoad || op == Op::DidFinishLoad;
}

bool NotifyWebViewController::shouldStartLoadWithRequest(ui::WebView& webView, const QUrl& url, ui::WebNavigationType type)
{
    // A link the user tapped, not one a script followed for them.
    const bool tapped = type == ui::WebNavigationType::LinkClicked && webView.takeUserAction();
    if (decisionFor(url, tapped) == LinkDecision::OpenOutside) {
        // The URL goes to the system opener and the web view's own load is cancelled.
        device::openURL(url);
        return false;
    }
    // The result is the inverse of the router's answer: a URL the router opens is not loaded here,
    // and any other URL loads normally.
    return !screens::directory().appShell.openAppLink(url.toString(QUrl::FullyEncoded), false, true);
}

void NotifyWebViewController::didStartLoad(ui::WebView&)
{
    if (auto spinner = spinner_.lock())
        spinner->startAnimating();
}

void NotifyWebViewController::didFinishLoad(ui::WebView& webView)
{
    // A weak pointer means a screen popped before the script answers is not kept alive, and the
    // callback then does nothing.
    std::weak_ptr<NotifyWebViewController> weak = std::static_pointer_cast<NotifyWebViewController>(shared_from_this());
    webView.evaluateJavaScript(QStringLiteral("document.title"), [weak](const QVariant& result) {
        auto screen = weak.lock();
        if (!screen)
            return;
        const QString title = result.toString();
        // An empty title keeps whatever the bar already shows: the initial "网页" or "消息", or an
        // earlier page's title.
        if (!title.isEmpty())
            if (auto bar = screen->naviBar())
                bar->setTitle(title);
        // This is the only place that stops the spinner, after the title reply for a finished
        // load.
        if (auto spinner = screen->spinner_.lock())
            spinner->stopAnimating();
    });
}

bool NotifyWebViewController::implements(ui::AlertViewDelegate::Op op) const
{
    return op == ui::AlertViewDelegate::Op::ClickedButtonAtIndex;
}

void NotifyWebViewController::clickedButtonAtIndex(ui::AlertView&, int)
{
    popViewControllerAnimated(true);
}

bool NotifyWebViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Other navigation-bar operations fall back to the base controller's answer.
    return op == QOVANaviBarDelegate::Op::LeftPressed || QOVAViewController::implements(op);
}

void NotifyWebViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}
