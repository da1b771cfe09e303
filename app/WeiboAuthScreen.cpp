#include "app/WeiboAuthScreen.h"

#include "app/WeiboAuthViewController.h"

#include "platform/views/web_view.h"
#include "ui/ScreenDirectory.h"

namespace {

// The app's web view as the sign-in page uses it: every navigation is shown
// to the page and then loads; a failed load ends like a finished one.
class EngineAuthWebView : public WeiboAuthWebView, public ui::WebViewDelegate {
public:
    explicit EngineAuthWebView(std::shared_ptr<ui::WebView> webView) : webView_(std::move(webView)) {}

    std::shared_ptr<ui::View> view() override { return webView_; }
    void loadRequest(const QUrl& url) override { webView_->loadRequest(url); }

    bool implements(Op) const override { return true; }
    bool shouldStartLoadWithRequest(ui::WebView&, const QUrl& url, ui::WebNavigationType) override
    {
        if (WeiboAuthWebView::shouldStartLoad)
            WeiboAuthWebView::shouldStartLoad(url);
        return true;
    }
    void didStartLoad(ui::WebView&) override
    {
        if (WeiboAuthWebView::didStartLoad)
            WeiboAuthWebView::didStartLoad();
    }
    void didFinishLoad(ui::WebView&) override { finished(); }
    void didFailLoad(ui::WebView&) override { finished(); }

private:
    void finished()
    {
        if (WeiboAuthWebView::didFinishLoad)
            WeiboAuthWebView::didFinishLoad();
    }

    std::shared_ptr<ui::WebView> webView_;
};

// None where the app has no web engine.
std::shared_ptr<WeiboAuthWebView> makeAuthWebView()
{
    auto webView = screens::directory().uiKit.webView();
    if (!webView)
        return nullptr;
    auto adapter = std::make_shared<EngineAuthWebView>(webView);
    webView->delegate = adapter;
    return adapter;
}

} // namespace

std::shared_ptr<ui::ViewController> makeWeiboAuthScreen(int platform, int type)
{
    auto webView = makeAuthWebView();
    if (!webView)
        return nullptr;
    return WeiboAuthViewController::initWithPlatform(platform, type, std::move(webView));
}
