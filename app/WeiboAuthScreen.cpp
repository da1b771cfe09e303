#include "app/WeiboAuthScreen.h"

#include "app/WeiboAuthViewController.h"

namespace {

// The app's web view, adapted to what the sign-in page needs; none while
// the app has no web view.
std::shared_ptr<WeiboAuthWebView> makeAuthWebView()
{
    return nullptr;
}

} // namespace

std::shared_ptr<ui::ViewController> makeWeiboAuthScreen(int platform, int type)
{
    auto webView = makeAuthWebView();
    if (!webView)
        return nullptr;
    return WeiboAuthViewController::initWithPlatform(platform, type, std::move(webView));
}
