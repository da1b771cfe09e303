#pragma once

// A plain in-app web page for notices and links in themes: a spinner, the
// page's own title, links that ask to leave the app ("openInSafari"), and
// every other load offered to the link router first.

#include "ui/QOVAViewController.h"

#include "platform/views/alert_view.h"
#include "platform/views/web_view.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace ui {
class ActivityIndicatorView;
}

class NotifyWebViewController : public QOVAViewController,
                                public ui::WebViewDelegate,
                                public ui::AlertViewDelegate {
public:
    NotifyWebViewController();
    ~NotifyWebViewController() override;

    QString urlString;
    bool titleBool = false; // the title until the page has its own: "网页", else "消息"

    std::shared_ptr<ui::WebView> notifyWebView() const { return notifyWebView_.lock(); }
    std::shared_ptr<NaviBarView> naviBar() const { return naviBar_.lock(); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // What becomes of a load the page is about to start.
    enum class LinkDecision { OpenOutside, AskRouter };
    // A tapped link whose query says "openInSafari" true or 1 leaves the app;
    // every other load (redirects and scripts whatever they say) is offered
    // to the router.
    static LinkDecision decisionFor(const QUrl& url, bool userTappedLink);

    bool implements(ui::WebViewDelegate::Op op) const override;
    bool shouldStartLoadWithRequest(ui::WebView& webView, const QUrl& url, ui::WebNavigationType type) override;
    void didStartLoad(ui::WebView& webView) override;
    void didFinishLoad(ui::WebView& webView) override;

    bool implements(ui::AlertViewDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override;

    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;

private:
    std::weak_ptr<ui::WebView> notifyWebView_;
    std::weak_ptr<ui::ActivityIndicatorView> spinner_;
    std::weak_ptr<NaviBarView> naviBar_;
};
