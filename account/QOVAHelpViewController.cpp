/*
 * Shows one of the service's help pages in a web view placed under a navigation bar.
 * makeHelpWebView wraps the app's web view in an adapter that is its delegate and forwards each
 * navigation question and each load's start and end to the three callbacks of HelpWebView. The
 * controller sets those callbacks in viewDidLoad, capturing itself weakly, and clears them in its
 * destructor; until they are set, every navigation loads and nothing animates. The page, title and
 * tracked name come from pageForHelpType, and back presses walk the page history before the screen
 * is popped.
 */
#include "account/QOVAHelpViewController.h"

#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/StartupContentData.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/web_view.h"
#include "ui/KXWebProgressView.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWebViewController.h"
#include "ui/ScreenDirectory.h"

namespace {

// The app's web view as the help page uses it.
class EngineHelpWebView : public HelpWebView, public ui::WebViewDelegate {
public:
    // Holds the web view it forwards to; making this adapter that view's delegate is left to
    // makeHelpWebView.
    explicit EngineHelpWebView(std::shared_ptr<ui::WebView> webView) : webView_(std::move(webView)) {}

    std::shared_ptr<ui::View> view() override { return webView_; }
    void loadRequest(const QUrl& url) override { webView_->loadRequest(url); }
    bool canGoBack() const override { return webView_->canGoBack(); }
    void goBack() override { webView_->goBack(); }

    bool implements(Op op) const override { return op != Op::ShowPageDialog; }
    bool shouldStartLoadWithRequest(ui::WebView&, const QUrl& url, ui::WebNavigationType type) override
    {
        // An unset callback, as before the screen's viewDidLoad or after its destructor, lets the
        // navigation load; otherwise the screen's answer decides, and a refused navigation never
        // marks the account.
        const bool loads = !HelpWebView::shouldStartLoad || HelpWebView::shouldStartLoad(url);
        // A form sent to the shop's own site (a coupon code exchanged) may
        // change what the account holds.
        if (loads && type == ui::WebNavigationType::FormSubmitted && QOVAWebViewController::isServicePage(url))
            QOVAWebViewController::markAccountChangedByServicePage();
        return loads;
    }
    void didStartLoad(ui::WebView&) override
    {
        if (HelpWebView::didStartLoad)
            HelpWebView::didStartLoad();
    }
    void didFinishLoad(ui::WebView&) override { finished(); }
    // A failed load ends the progress animation the same way a finished one does.
    void didFailLoad(ui::WebView&) override { finished(); }

private:
    void finished()
    {
        if (HelpWebView::didFinishLoad)
            HelpWebView::didFinishLoad();
    }

    std::shared_ptr<ui::WebView> webView_;
};

// The client's base address with one trailing slash ensured, so a relative path appended after it
// starts a new segment instead of running into the last one.
QString helpServiceRoot()
{
    QString root = QOVADotNetClient::sharedClient()->baseUrl().toString();
    if (!root.endsWith(u'/'))
        root += u'/';
    return root;
}

} // namespace

std::shared_ptr<HelpWebView> makeHelpWebView()
{
    // Null when the screen directory supplies no web view; the help screen then builds its bar and
    // title but loads nothing.
    auto webView = screens::directory().uiKit.webView();
    if (!webView)
        return nullptr;
    // The service's pages know the app by its token in the agent.
    QOVAWebViewController::setUpUserAgent();
    auto adapter = std::make_shared<EngineHelpWebView>(webView);
    webView->delegate = adapter;
    return adapter;
}

QOVAHelpViewController::QOVAHelpViewController(std::shared_ptr<HelpWebView> webView) : helpWebView(std::move(webView)) {}

// The callbacks hold only weak pointers, but clearing them also returns an adapter that outlives
// the screen to loading every navigation, with no progress view to drive.
QOVAHelpViewController::~QOVAHelpViewController()
{
    if (helpWebView) {
        helpWebView->shouldStartLoad = nullptr;
        helpWebView->didStartLoad = nullptr;
        helpWebView->didFinishLoad = nullptr;
    }
}

// Types 1 and 2 join fixed paths to the service root, 3 and 4 read the platform service info
// (empty when there is none), 5 and 6 take the caller's address, and any other type reads the
// stored helpUrl default. For example, type 4 with no platform service info gives an empty
// address, which viewDidLoad leaves unloaded.
QOVAHelpViewController::Page QOVAHelpViewController::pageForHelpType(int helpType, const QString& helpUrlStr)
{
    const auto promise = QOVAGlobalInstance::sharedInstance()->platformServiceInfo;
    switch (helpType) {
    case 1:
        return {QStringLiteral("平铺搭配教程"), QStringLiteral("帮助页面平铺搭配教程"),
                helpServiceRoot() + QStringLiteral("sp/tilingsuit/tutorial.html")};
    case 2:
        return {QStringLiteral("真人实拍教程"), QStringLiteral("帮助页面真人实拍教程"),
                helpServiceRoot() + QStringLiteral("sp/realsuit/tutorial.html")};
    case 3:
        return {QStringLiteral("服务承诺"), QStringLiteral("服务承诺页面"), promise ? promise->promiseLink : QString()};
    case 4:
        return {QStringLiteral("服务承诺"), QStringLiteral("服务承诺页面"),
                promise ? promise->futurePromiseLink : QString()};
    case 5:
        return {QStringLiteral("使用说明"), QStringLiteral("优惠券使用说明页面"), helpUrlStr};
    case 6:
        return {QStringLiteral("兑换优惠券"), QStringLiteral("兑换优惠券页面"), helpUrlStr};
    default:
        return {QStringLiteral("帮助"), QStringLiteral("帮助页面"),
                base::UserDefaults::standard().stringForKey(QStringLiteral("helpUrl"))};
    }
}

void QOVAHelpViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const auto& info = device::info();
    view()->setBackgroundColor(ui::Color::white());
    // Each callback captures this weak pointer, so the adapter's callbacks never keep the screen
    // alive.
    std::weak_ptr<QOVAHelpViewController> weak = std::static_pointer_cast<QOVAHelpViewController>(shared_from_this());

    if (helpWebView) {
        if (auto page = helpWebView->view()) {
            // Fills the screen below the 64-point navigation bar.
            page->setFrame({0, 64, info.screenWidth, info.screenHeight - 64});
            if (auto engine = std::dynamic_pointer_cast<ui::WebView>(page))
                engine->setScalesPageToFit(true);
            view()->addSubview(page);
        }
        helpWebView->shouldStartLoad = [weak](const QUrl& url) {
            auto screen = weak.lock();
            return !screen || screen->shouldStartLoadWithRequest(url);
        };
        helpWebView->didStartLoad = [weak] {
            if (auto screen = weak.lock(); screen && screen->progressView)
                screen->progressView->startAnimation();
        };
        helpWebView->didFinishLoad = [weak] {
            if (auto screen = weak.lock(); screen && screen->progressView)
                screen->progressView->stopAnimation();
        };
    }
    naviBar = NaviBarView::create(1, 0);
    naviBar->delegate = std::weak_ptr<QOVANaviBarDelegate>(std::static_pointer_cast<QOVANaviBarDelegate>(weak.lock()));
    view()->addSubview(naviBar);
    // A 2-point strip along the bottom edge of the navigation bar, started and stopped by the load
    // callbacks.
    progressView = std::make_shared<KXWebProgressView>(ui::Rect{0, naviBar->height() - 2, info.screenWidth, 2});
    naviBar->addSubview(progressView);

    const Page page = pageForHelpType(helpType, helpUrlStr);
    naviBar->setTitle(page.title);
    trackedViewName = page.pageName;
    // Only web pages load: an address of another kind (or none) leaves the
    // page blank under its title.
    const QUrl address = page.address.isEmpty() ? QUrl() : QOVAWebViewController::requestUrlFromString(page.address);
    // loadedAddress is set only when a load is actually requested, so it stays empty for a blank
    // page.
    if (helpWebView && QOVAWebViewController::isWebAddress(address)) {
        loadedAddress = address;
        helpWebView->loadRequest(address);
    }
}

void QOVAHelpViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    // The tip only warns; the load requested in viewDidLoad is not retried.
    if (!CommonUtils::isNetworkAvailable())
        CommonUtils::popTipWithMessage(kOfflineTip);
}

bool QOVAHelpViewController::shouldStartLoadWithRequest(const QUrl& url)
{
    // The app's own links open their screen; the page stays where it is.
    if (url.scheme().compare(QLatin1String("qova"), Qt::CaseInsensitive) == 0) {
        screens::directory().appShell.openAppLink(url.toString(), false, true);
        return false;
    }
    return true;
}

void QOVAHelpViewController::naviBarLeftPressed(ui::Button&)
{
    if (helpWebView && helpWebView->canGoBack()) {
        helpWebView->goBack();
        return;
    }
    popViewControllerAnimated(true);
}
