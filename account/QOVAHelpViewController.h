#pragma once

#include "ui/QOVAViewController.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class KXWebProgressView;
class NaviBarView;
namespace ui {
class View;
}

// What the help page needs of a web view: a view to show, a page to load,
// its history, and a word on every navigation before it loads (false: not
// loaded) and on each load's start and end. The app's web view is adapted
// to it; tests give a fake.
class HelpWebView {
public:
    virtual ~HelpWebView() = default;
    virtual std::shared_ptr<ui::View> view() = 0;
    virtual void loadRequest(const QUrl& url) = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;

    // Set by the page; cleared when the page goes.
    std::function<bool(const QUrl& url)> shouldStartLoad;
    std::function<void()> didStartLoad;
    std::function<void()> didFinishLoad;
};

// The app's web view for the help page; null where the app has none.
std::shared_ptr<HelpWebView> makeHelpWebView();

// One of the service's help pages by kind: the general help, the two
// outfit-photo tutorials, the service promise now and to come, and the
// coupon instructions and exchange pages (whose address the caller gives).
// Links of the app's own scheme open their screen through the link router
// and the page stays; back walks the page history before the screen closes.
class QOVAHelpViewController : public QOVAViewController {
public:
    static inline const QString kOfflineTip = QStringLiteral("网络链接错误,请稍后再试～");

    // webView: the page's web view (the app's own when not given).
    explicit QOVAHelpViewController(std::shared_ptr<HelpWebView> webView = makeHelpWebView());
    ~QOVAHelpViewController() override;

    // Both read once, when the view loads.
    int helpType = 0;
    QString helpUrlStr;
    void setHelpType(int type) { helpType = type; }
    void setHelpUrlStr(const QString& url) { helpUrlStr = url; }

    struct Page {
        QString title;
        QString pageName;
        QString address;
    };
    // The title, page name and address a help type shows.
    static Page pageForHelpType(int helpType, const QString& helpUrlStr);

    std::shared_ptr<HelpWebView> helpWebView;
    std::shared_ptr<KXWebProgressView> progressView;
    std::shared_ptr<NaviBarView> naviBar;
    // The address loaded when the view was built (empty: nothing loaded).
    QUrl loadedAddress;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Whether the web view may load an address itself.
    bool shouldStartLoadWithRequest(const QUrl& url);

    bool implements(QOVANaviBarDelegate::Op op) const override { return op == QOVANaviBarDelegate::Op::LeftPressed; }
    void naviBarLeftPressed(ui::Button& sender) override;
    using QOVAViewController::implements;
};
