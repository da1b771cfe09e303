/*
 * Implements the in-app browser screen. install registers the extra schemes and fills the screen
 * directory's slots. viewDidLoad builds the web view, sets the user agent, loads only http or
 * https addresses, and then adds the title bar and either the modal bottom-bar layout or the
 * pushed layout. shouldStartLoadWithRequest judges every navigation: it decides whether the user
 * caused it, opens shop addresses in a presented browser, adds the affiliate text, routes app
 * links, and records visits to the service's own pages. Load callbacks drive the refresh, progress
 * and forward buttons, and share and status notifications reach the page through debounced bridge
 * scripts.
 */
#include "ui/QOVAWebViewController.h"

#include "ui/KXWebProgressView.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/ScreenDirectory.h"

#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "core/ZNExtended.h"
#include "platform/base/dispatch.h"
#include "platform/base/timer.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/alert_view.h"
#include "platform/net/service_config.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/layer.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/tab_bar_controller.h"
#include "platform/views/text_field.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

const QString kShareSuccess = QStringLiteral("SHARE_UTILS_SUCCESS");
const QString kShareFailed = QStringLiteral("SHARE_UTILS_FAILED");
const QString kWebViewJSCallback = QStringLiteral("WebViewJSCallback");
// Must equal the key addEndlessRotation uses, or stopping the refresh button would not remove its
// turn.
const QString kRotationKey = QStringLiteral("rotationAnimation");

// The bridge's script kinds, each with its own process-wide debounce.
enum BridgeKind { ShareSuccessKind, ShareFailedKind, AppStatusKind, BridgeKindCount };
// The flags are shared by all browser screens, so a script kind already run by one browser is
// dropped for every other browser until cleared.
bool bridgeBusy[BridgeKindCount] = {};
unsigned bridgeGeneration = 0; // a reset drops the clearings still scheduled

// A call of the page's bridge object "qova" (`path`: "share.complete" or
// "webview.status"). Only pages made to talk to the app carry the object; a
// page without it (the shop's refund form, another site's page) is left
// alone rather than thrown a ReferenceError.
QString bridgeCall(const QString& path, const QString& argument)
{
    // For "share.complete", the path becomes "share?.complete", giving a script such as "if
    // (typeof qova !== 'undefined') qova?.share?.complete?.({platform:-1,result:1});".
    return QStringLiteral("if (typeof qova !== 'undefined') qova?.%1?.(%2);").arg(path.split(u'.').join(QStringLiteral("?.")), argument);
}

// The object's integer value when it is a number; nothing otherwise.
std::optional<int> integerValue(const QVariant& object)
{
    // A non-number gives nothing; a number is read as a 64-bit integer and narrowed to int.
    if (!isValidNumber(object))
        return std::nullopt;
    return int(object.toLongLong());
}

// Gives a page the answer of its dialog from the alert that shows it: the
// alert's OK button accepts (a prompt with the field's text), anything else
// that closes it cancels.
class PageDialogAnswer : public ui::AlertViewDelegate {
public:
    explicit PageDialogAnswer(std::shared_ptr<ui::WebPageDialog> dialog) : dialog_(std::move(dialog)) {}
    bool implements(Op op) const override { return op == Op::WillDismissWithButtonIndex; }
    void willDismissWithButtonIndex(ui::AlertView& alert, int index) override
    {
        // The cancel button, or a negative index from a dismissal without a button, cancels; any
        // other button accepts, with an empty text when there is no field.
        if (index == alert.cancelButtonIndex() || index < 0) {
            dialog_->cancel();
        } else {
            const auto field = alert.textFieldAtIndex(0);
            dialog_->accept(field ? field->text() : QString());
        }
    }

private:
    std::shared_ptr<ui::WebPageDialog> dialog_;
};

// The first non-empty "src" among the page's pictures ("//img"), as written.
const QString kFirstImageScript = QStringLiteral(
    "(function(){var r=document.evaluate('//img',document,null,XPathResult.ORDERED_NODE_SNAPSHOT_TYPE,null);"
    "for(var i=0;i<r.snapshotLength;i++){var s=r.snapshotItem(i).getAttribute('src');"
    "if(typeof s==='string'&&s.length>0)return s;}return null;})()");

} // namespace

std::shared_ptr<ui::View> TouchAbleWebView::hitTest(ui::Point point, const ui::Event* event)
{
    auto hit = ui::WebView::hitTest(point, event);
    // A touch that hits something within 10 points of the left edge is given to the web view
    // itself rather than the page's content.
    if (hit && point.x < 10)
        return shared_from_this();
    return hit;
}

QOVAWebViewController::QOVAWebViewController()
{
    // Each of the three notifications is routed to its handler on this screen for as long as the
    // observer members exist.
    shareSuccessObserver_ = base::ScopedObserver(kShareSuccess, [this](const base::Notification& n) { shareSuccess(n); });
    shareFailedObserver_ = base::ScopedObserver(kShareFailed, [this](const base::Notification& n) { shareFailed(n); });
    statusObserver_ = base::ScopedObserver(kWebViewJSCallback, [this](const base::Notification& n) { appStatusCallback(n); });
}

QOVAWebViewController::~QOVAWebViewController()
{
    // Stopping the timer ends its polling callbacks; closing the dialog cancels any question still
    // waiting for an answer.
    if (auto timer = detectTimer.lock())
        timer->invalidate();
    closePageDialog();
}

void QOVAWebViewController::install()
{
    // The app's own links and the shopping site's app links reach the
    // request interception like any other address.
    for (const char* scheme : {"qova", "taobao", "tmall"})
        ui::WebView::registerScheme(QString::fromLatin1(scheme));
    // The factory sets the address and flags before the screen's view loads, which is when
    // viewDidLoad reads them.
    screens::directory().uiKit.webPage.fill(
        [](const QString& urlString, bool isTaobaoWeb, bool shouldShareButtonHide) -> screens::Screen {
            auto page = std::make_shared<QOVAWebViewController>();
            page->urlString = urlString;
            page->isTaobaoWeb = isTaobaoWeb;
            page->shouldShareButtonHide = shouldShareButtonHide;
            return page;
        });
    screens::directory().uiKit.webView.fill([] { return std::make_shared<ui::WebView>(); });
    screens::directory().uiKit.isWebPage.fill([](const screens::Screen& screen) {
        return bool(std::dynamic_pointer_cast<QOVAWebViewController>(screen));
    });
    screens::directory().uiKit.isTaobaoWebPage.fill([](const screens::Screen& screen) {
        const auto page = std::dynamic_pointer_cast<QOVAWebViewController>(screen);
        return page && page->isTaobaoWeb;
    });
}

QUrl QOVAWebViewController::requestUrlFromString(const QString& urlString)
{
    // The tolerant reading escapes blanks, other characters addresses may
    // not carry and a "%" that starts no escape, and keeps valid escapes as
    // they are: an address that is already escaped is not escaped again.
    return QUrl(urlString, QUrl::TolerantMode);
}

bool QOVAWebViewController::isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme compares case-insensitively; an invalid address is never a web address.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool QOVAWebViewController::isServicePage(const QUrl& url)
{
    const QUrl service = net::serviceBaseUrl();
    return isWebAddress(url) && url.host().compare(service.host(), Qt::CaseInsensitive) == 0
        && url.port(80) == service.port(80);
}

void QOVAWebViewController::markAccountChangedByServicePage()
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    // Raises the global change flags so other screens reload order counts, orders and coupons.
    global->shouldRefreshOrderCount = true;
    ++global->ordersChanged;
    global->userInfoChanged |= QOVAGlobalInstance::ChangedCoupons;
}

QString QOVAWebViewController::userAgentToken()
{
    const QString version = QCoreApplication::applicationVersion();
    return CommonUtils::isDeviceIPad() ? QStringLiteral("App/QOVA platform/iPadIphone AppVersion/%1").arg(version)
                                       : QStringLiteral("App/QOVA platform/iOS AppVersion/%1").arg(version);
}

void QOVAWebViewController::setUpUserAgent()
{
    const QString agent = ui::WebView::userAgent();
    // Skips an unknown agent or one that already carries the token, so opening more browsers never
    // appends it twice.
    if (agent.isEmpty() || agent.contains(QLatin1String("App/QOVA")))
        return;
    const QString withToken = agent + userAgentToken();
    // The new agent is both registered as the default and set on the web view class.
    base::UserDefaults::standard().registerDefaults({{QStringLiteral("UserAgent"), withToken}});
    ui::WebView::setUserAgent(withToken);
}

QString QOVAWebViewController::shopScript()
{
    QString root = net::serviceBaseUrl().toString();
    if (!root.endsWith(u'/'))
        root += u'/';
    return QStringLiteral("var s = document.createElement('script');s.type = 'text/javascript';s.async = true;"
                          "s.src = '%1media/javascript/qova.converttaobao.js?%2';"
                          "var x = document.getElementsByTagName('script')[0];x.parentNode.insertBefore(s, x);")
        .arg(root, QCoreApplication::applicationVersion());
}

void QOVAWebViewController::resetBridgeDebounce()
{
    // Clears every busy flag and bumps the generation so clearings scheduled before the reset
    // leave later flags alone.
    for (bool& busy : bridgeBusy)
        busy = false;
    ++bridgeGeneration;
}

bool QOVAWebViewController::isModalLayout() const
{
    auto nav = navigationController();
    // The layout is modal when this screen is the root of its stack, that is, when it was
    // presented in a stack of its own.
    return nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() == this;
}

void QOVAWebViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    trackedViewName = QStringLiteral("淘宝页面");
    auto root = view();
    root->setClipsToBounds(true);
    root->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    const double w = device::info().screenWidth;
    const double h = device::info().screenHeight;
    // This first frame, below the 20-point status bar, is replaced by buildTitleBar.
    auto page = std::make_shared<TouchAbleWebView>(ui::Rect{{0, 20}, {w, h - 69}});
    page->setClipsToBounds(false);
    page->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    page->setScalesPageToFit(true);
    // shared_from_this requires the screen to already be owned by a shared_ptr, as the factory in
    // install does.
    page->delegate = std::static_pointer_cast<ui::WebViewDelegate>(
        std::static_pointer_cast<QOVAWebViewController>(shared_from_this()));
    root->addSubview(page);
    webView = page;

    setUpUserAgent();
    // Only web pages: a file or another scheme's address shows nothing.
    if (const QUrl address = requestUrlFromString(urlString); isWebAddress(address))
        page->loadRequest(address);

    // Both layouts carry the title bar: a page opened in its own stack (a
    // coupon's claim page, an order's refund page) is titled as one pushed.
    buildTitleBar();
    if (isModalLayout())
        buildModalLayout();
    else
        buildPushedLayout();
}

void QOVAWebViewController::buildTitleBar()
{
    auto self = std::static_pointer_cast<QOVAWebViewController>(shared_from_this());
    const double w = device::info().screenWidth;
    const double h = device::info().screenHeight;
    // Opened in its own stack the bottom bar shares, so the title bar has no
    // share button there.
    const bool share = !shouldShareButtonHide && !isModalLayout();
    // Passes 2 when a share button is wanted and 0 when it is not.
    auto bar = NaviBarView::create(1, share ? 2 : 0);
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    bar->setTitle(QStringLiteral("网页"));
    view()->addSubview(bar);
    naviBarView = bar;
    // The page spans from the bar's bottom to the screen's bottom; the modal layout then shortens
    // it.
    if (auto page = webView.lock())
        page->setFrame({{0, kTitleBarBottom}, {w, h - kTitleBarBottom}});
}

void QOVAWebViewController::buildModalLayout()
{
    auto self = std::static_pointer_cast<QOVAWebViewController>(shared_from_this());
    auto page = webView.lock();
    const double w = device::info().screenWidth;
    // Shrinks the page by the bottom bar's height and places the bar at the page's new bottom.
    page->setHeight(page->height() - kBottomBarHeight);
    auto bar = std::make_shared<ui::View>(ui::Rect{{0, page->bottom()}, {w, kBottomBarHeight}});
    bar->setBackgroundColor(ui::Color::white());
    view()->addSubview(bar);
    bottomBar = bar;

    auto separator = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 1}});
    separator->setBackgroundColor(ui::Color::white(0.8));
    bar->addSubview(separator);

    // Five equal slots: a 320-point screen gives 64 points per button.
    const double slot = w / 5;
    auto makeButton = [&](int index, const QString& picture) {
        auto button = std::make_shared<ui::Button>(ui::Rect{{slot * index, 0}, {slot, kBottomBarHeight}});
        button->setImage(CommonUtils::imageFromFile(picture), ui::ControlStates::Normal);
        bar->addSubview(button);
        return button;
    };
    auto close = makeButton(0, QStringLiteral("redClose@2x.png"));
    // Buttons capture the screen weakly so they do not keep it alive.
    close->addAction(ui::ControlEvent::TouchUpInside, [weak = std::weak_ptr(self)](ui::Control& c) {
        if (auto s = weak.lock())
            s->closeView(c);
    });
    auto back = makeButton(1, QStringLiteral("blueForward@2x.png"));
    // Back reuses the forward arrow turned by π.
    back->imageView()->setTransform(ui::Transform::rotation(M_PI));
    back->addTarget(self, &QOVAWebViewController::webBackButtonPressed, ui::ControlEvent::TouchUpInside);
    auto forward = makeButton(2, QStringLiteral("blueForward@2x.png"));
    forward->addTarget(self, &QOVAWebViewController::webForwardButtonPressed, ui::ControlEvent::TouchUpInside);
    auto reload = makeButton(3, QStringLiteral("refreshButton@2x.png"));
    reload->addAction(ui::ControlEvent::TouchUpInside, [weak = std::weak_ptr(self)](ui::Control&) {
        if (auto s = weak.lock())
            s->refreshButtonPressed();
    });
    auto share = makeButton(4, QStringLiteral("shareButton@2x.png"));
    share->addAction(ui::ControlEvent::TouchUpInside, [weak = std::weak_ptr(self)](ui::Control&) {
        if (auto s = weak.lock())
            s->shareButtonPressed();
    });
    closeButton = close;
    webBackButton = back;
    webForwardButton = forward;
    refreshButton = reload;
    shareButton = share;

    // The 2-point progress line runs along the bottom bar's top edge; in the pushed layout it sits
    // at the title bar's bottom edge instead.
    auto progress = std::make_shared<KXWebProgressView>(ui::Rect{{0, 0}, {w, 2}});
    bar->addSubview(progress);
    progressView = progress;
}

void QOVAWebViewController::buildPushedLayout()
{
    auto bar = naviBarView.lock();
    const double w = device::info().screenWidth;
    // The user's own coupon page is not for sharing.
    if (auto user = QOVAGlobalInstance::sharedInstance()->userData(); user && bar->rightButton
        && urlString == user->couponLink)
        bar->rightButton->setHidden(true);
    auto progress = std::make_shared<KXWebProgressView>(ui::Rect{{0, bar->height() - 2}, {w, 2}});
    bar->addSubview(progress);
    progressView = progress;
}

void QOVAWebViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    // The first appearance is skipped; every later one posts status 1, which every browser screen
    // hears and passes to its page, debounced.
    if (isFirstLoad)
        isFirstLoad = false;
    else
        base::NotificationCenter::defaultCenter().post(kWebViewJSCallback, 1);
}

void QOVAWebViewController::viewDidAppear(bool animated)
{
    QOVAViewController::viewDidAppear(animated);
    if (!CommonUtils::isNetworkAvailable())
        CommonUtils::popTipWithMessage(QStringLiteral("网络链接错误,请稍后再试～"));
}

void QOVAWebViewController::viewWillDisappear(bool animated)
{
    // Order counts are refreshed only if a service page was loaded during this screen's life.
    QOVAViewController::viewWillDisappear(animated);
    // The shop's own pages change orders and coupons without any method of
    // the app (an order refunded on its page): the counts are reloaded.
    if (showedServicePage_)
        markAccountChangedByServicePage();
    if (auto page = webView.lock())
        page->stopLoading();
    if (auto timer = detectTimer.lock())
        timer->invalidate();
    // Resetting lets the next navigation start a fresh polling timer.
    detectTimer.reset();
    // The page's dialog goes with the page.
    closePageDialog();
}

bool QOVAWebViewController::isVisibleScreen()
{
    // Visible means loaded, in a window, on top of its stack, and with nothing presented over the
    // stack, or over this screen when it has no stack.
    if (!isViewLoaded() || !view()->window())
        return false;
    auto nav = navigationController();
    if (nav && nav->topViewController().get() != this)
        return false;
    if (nav ? bool(nav->presentedViewController()) : bool(presentedViewController()))
        return false;
    return true;
}

std::shared_ptr<QOVAViewController> QOVAWebViewController::screenBeneath() const
{
    auto nav = navigationController();
    if (!nav)
        return nullptr;
    const auto& stack = nav->viewControllers();
    const auto at = std::find_if(stack.begin(), stack.end(), [this](const auto& screen) { return screen.get() == this; });
    if (at == stack.end())
        return nullptr;
    // Returns the screen just below this one; for a root screen it looks at what the presenting
    // controller shows instead.
    if (at != stack.begin())
        return std::dynamic_pointer_cast<QOVAViewController>(*(at - 1));
    // What the presenting controller shows: its tab's, its stack's top.
    std::shared_ptr<ui::ViewController> shown = nav->presentingViewController();
    // Descends through tab bars to their selected screen and stacks to their top, at most 8
    // levels, and stops at the first controller that is neither.
    for (int depth = 0; shown && depth < 8; ++depth) {
        if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(shown))
            shown = tabs->selectedViewController();
        else if (auto inner = std::dynamic_pointer_cast<ui::NavigationController>(shown))
            shown = inner->topViewController();
        else
            break;
    }
    return std::dynamic_pointer_cast<QOVAViewController>(shown);
}

void QOVAWebViewController::closePageDialog()
{
    // Dismissing with the cancel index makes a question's answer object cancel before the object
    // is released.
    if (auto alert = pageDialog_.lock(); alert && alert->isVisible())
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    pageDialog_.reset();
    // An answer not given yet is "cancel".
    pageDialogAnswer_.reset();
}

void QOVAWebViewController::showPageDialog(ui::WebView&, const std::shared_ptr<ui::WebPageDialog>& dialog)
{
    // A page that is not on screen shows nothing over other screens (and a
    // question of it is answered "cancel").
    if (!isVisibleScreen())
        return;
    closePageDialog();
    std::shared_ptr<ui::AlertView> alert;
    // A message-only dialog gets a single-button alert with no delegate; a question keeps its
    // answer object in pageDialogAnswer_ while the alert is up.
    if (!dialog->waitsForAnswer()) {
        alert = std::make_shared<ui::AlertView>(QString(), dialog->message(), std::weak_ptr<ui::AlertViewDelegate>(),
                                                QStringLiteral("确定"));
    } else {
        pageDialogAnswer_ = std::make_shared<PageDialogAnswer>(dialog);
        alert = std::make_shared<ui::AlertView>(QString(), dialog->message(), pageDialogAnswer_,
                                                QStringLiteral("取消"), QStringList{QStringLiteral("确定")});
        if (dialog->kind() == ui::WebDialogKind::Prompt) {
            alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
            // A prompt's field starts with the page's default text.
            alert->textFieldAtIndex(0)->setText(dialog->defaultText());
        }
    }
    alert->show();
    pageDialog_ = alert;
}

// Buttons ---------------------------------------------------------------------

void QOVAWebViewController::closeView(ui::Control&)
{
    closeView();
}

void QOVAWebViewController::closeView()
{
    auto nav = navigationController();
    // A root browser was presented in a stack of its own, so the whole stack is dismissed;
    // otherwise the screen pops, and without a stack it dismisses itself.
    if (nav && !nav->viewControllers().empty()
        && std::dynamic_pointer_cast<QOVAWebViewController>(nav->viewControllers().front()))
        nav->dismissViewControllerAnimated(true);
    else if (nav)
        nav->popViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

void QOVAWebViewController::webBackButtonPressed(ui::Control&)
{
    auto page = webView.lock();
    // With no history left, back closes the screen instead.
    if (page && page->canGoBack())
        page->goBack();
    else
        closeView();
}

void QOVAWebViewController::webForwardButtonPressed(ui::Control&)
{
    auto page = webView.lock();
    if (page && page->canGoForward())
        page->goForward();
}

void QOVAWebViewController::refreshButtonPressed()
{
    if (auto button = refreshButton.lock()) {
        button->setImage(CommonUtils::imageFromFile(QStringLiteral("gray_refreshButton@2x.png")),
                         ui::ControlStates::Normal);
        // Stays disabled until a load ends and stopRefreshButtonAnimating turns it back on.
        button->setEnabled(false);
    }
    if (auto page = webView.lock())
        page->reload();
}

void QOVAWebViewController::shareButtonPressed()
{
    auto page = webView.lock();
    if (!page)
        return;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Three asynchronous steps (title, then first picture, then the share call) each recheck that
    // the screen and page still exist, since the screen may close between answers.
    page->evaluateJavaScript(
        QStringLiteral("document.title"),
        [weak](const QVariant& title) {
        auto self = std::static_pointer_cast<QOVAWebViewController>(weak.lock());
        if (!self)
            return;
        self->getFirstImageLink([weak, content = title.toString()](const QString& image) {
            auto self = std::static_pointer_cast<QOVAWebViewController>(weak.lock());
            auto page = self ? self->webView.lock() : nullptr;
            if (!page)
                return;
            screens::directory().appShell.shareWebPage(page->url().toString(QUrl::FullyEncoded), content, image);
        });
        },
        ui::ScriptWorld::Isolated);
}

void QOVAWebViewController::getFirstImageLink(std::function<void(const QString&)> done)
{
    auto page = webView.lock();
    if (!page) {
        // Answers asynchronously even without a page, so callers always get the same call shape.
        base::onMain([done = std::move(done)] { done(QString()); });
        return;
    }
    page->evaluateJavaScript(
        kFirstImageScript,
        [done = std::move(done)](const QVariant& src) {
            // A null result, meaning the page has no picture with a source, becomes an empty
            // string.
            done(src.typeId() == QMetaType::QString ? src.toString() : QString());
        },
        ui::ScriptWorld::Isolated);
}

void QOVAWebViewController::enableOrDisableNaviButtons()
{
    auto forward = webForwardButton.lock();
    auto page = webView.lock();
    if (!forward || !page)
        return;
    // Polled by the repeating timer and on each load start and end; the picture follows the
    // enabled state.
    const bool can = page->canGoForward();
    forward->setEnabled(can);
    forward->setImage(CommonUtils::imageFromFile(can ? QStringLiteral("blueForward@2x.png")
                                                     : QStringLiteral("grayForward@2x.png")),
                      ui::ControlStates::Normal);
}

void QOVAWebViewController::startRefreshButtonAnimating()
{
    auto button = refreshButton.lock();
    if (!button)
        return;
    button->setImage(CommonUtils::imageFromFile(QStringLiteral("gray_refreshButton@2x.png")), ui::ControlStates::Normal);
    // The button turns grey and spins until the load ends.
    addEndlessRotation(*button->imageView(), 0.6);
}

void QOVAWebViewController::stopRefreshButtonAnimating()
{
    auto button = refreshButton.lock();
    if (!button)
        return;
    button->setImage(CommonUtils::imageFromFile(QStringLiteral("refreshButton@2x.png")), ui::ControlStates::Normal);
    button->setEnabled(true);
    button->imageView()->layer().removeAnimation(kRotationKey);
}

bool QOVAWebViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::RightPressed || QOVAViewController::implements(op);
}

void QOVAWebViewController::naviBarLeftPressed(ui::Button& sender)
{
    // In the modal layout, the left press closes the whole presented stack rather than popping one
    // screen.
    if (isModalLayout())
        closeView();
    else
        QOVAViewController::naviBarLeftPressed(sender);
}

void QOVAWebViewController::naviBarRightPressed(ui::Button&)
{
    shareButtonPressed();
}

// The page's view ---------------------------------------------------------------

bool QOVAWebViewController::implements(ui::WebViewDelegate::Op) const
{
    return true;
}

namespace {

// An address as text with its escapes decoded (what a user reads).
QString decodedAddress(const QString& address)
{
    return QUrl::fromPercentEncoding(address.toUtf8());
}

} // namespace

bool QOVAWebViewController::shouldStartLoadWithRequest(ui::WebView& view, const QUrl& url, ui::WebNavigationType type)
{
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    if (!detectTimer.lock()) {
        // A repeating poll of the forward button, started on the first navigation and again after
        // the screen disappears.
        detectTimer = base::Timer::scheduled(kDetectInterval, true, [weak](base::Timer&) {
            if (auto self = std::static_pointer_cast<QOVAWebViewController>(weak.lock()))
                self->enableOrDisableNaviButtons();
        });
    }
    const QString address = url.toString(QUrl::FullyEncoded);
    // The page is asked for while the engine waits for this answer; a new
    // load starts on the next turn of the main loop.
    // It counts as the user's when the navigation it continues did.
    auto loadLater = [weak](const QUrl& next, bool byUser) {
        base::onMain([weak, next, byUser] {
            auto self = std::static_pointer_cast<QOVAWebViewController>(weak.lock());
            if (auto page = self ? self->webView.lock() : nullptr) {
                self->typedLoadByUser_ = byUser;
                page->loadRequest(next);
            }
        });
    };

    // Whose navigation it is: the browser's own loads are the user's (they
    // open what the user chose); a page's link or form only right after the
    // user's tap or key, which it uses up; a redirect is as the navigation
    // it follows; anything else (scripts, history) is the page's.
    bool byUser = false;
    switch (type) {
    case ui::WebNavigationType::Typed:
        // A typed load without a stored flag, such as the screen's first request, counts as the
        // user's.
        byUser = typedLoadByUser_.value_or(true);
        typedLoadByUser_.reset();
        break;
    case ui::WebNavigationType::Redirect: byUser = lastNavigationByUser_; break;
    case ui::WebNavigationType::LinkClicked:
    // Taking the user action uses it up, so a second link from the same tap counts as the page's.
    case ui::WebNavigationType::FormSubmitted: byUser = view.takeUserAction(); break;
    default: byUser = false; break;
    }
    // Kept so a redirect that follows inherits this answer.
    lastNavigationByUser_ = byUser;
    // Screens open only for the user, over this browser while it is on top.
    const bool mayOpenScreen = byUser && isVisibleScreen();
    const bool web = isWebAddress(url);

    // A marked shop address never loads in a non-shop browser; it opens in a presented shop
    // browser only for a visible user navigation and is otherwise blocked.
    if (web && address.contains(QLatin1String("isTaobaoWeb")) && !isTaobaoWeb) {
        if (mayOpenScreen) {
            // Cleared so a redirect that follows cannot open a second screen.
            lastNavigationByUser_ = false; // one screen for one action
            auto shop = std::make_shared<QOVAWebViewController>();
            shop->urlString = address;
            shop->isTaobaoWeb = true;
            screens::directory().appShell.presentModalNavi(shop);
        }
        return false;
    }

    // The affiliate text is added once: an address that holds it (compared
    // as read, since the engine escapes blanks, "|" or Chinese in it) or the
    // one made from it last is left alone.
    auto* global = QOVAGlobalInstance::sharedInstance();
    if (web && global->addTaobaoSche && !global->taobaoSche.isEmpty() && address.contains(QLatin1String("s.click"))) {
        const QString decoded = decodedAddress(address);
        // Example: "...s.click...?a=1" with the text "pid=x" becomes "...?a=1&pid=x". When that
        // request returns, it already holds the text, and affiliateRewrite_ catches it even if the
        // engine escaped it differently.
        if (!decoded.contains(decodedAddress(global->taobaoSche)) && decoded != affiliateRewrite_) {
            const QUrl rewritten(QStringLiteral("%1&%2").arg(address, global->taobaoSche), QUrl::TolerantMode);
            affiliateRewrite_ = decodedAddress(rewritten.toString(QUrl::FullyEncoded));
            loadLater(rewritten, byUser);
            return false;
        }
    }

    // Marks the browser as a shop one for later navigations; the non-web branch below still blocks
    // this load.
    if (url.scheme().contains(QLatin1String("taobao")) || url.scheme().contains(QLatin1String("tmall")))
        isTaobaoWeb = true;

    // A link to the app (or any address that is not a web page) never
    // loads in the page, whether the router takes it or not.
    if (!web) {
        if (mayOpenScreen) {
            lastNavigationByUser_ = false;
            // Back to the screen the page was opened from, not a copy over it.
            if (auto beneath = screenBeneath(); beneath && beneath->showAgainForLink(url)) {
                closeView();
                return false;
            }
            // When the router takes the link, a redirectUrl parameter starting with "http" is
            // loaded in the page as the page's own navigation.
            if (screens::directory().appShell.openAppLink(address, false, true)) {
                const QString redirect = CommonUtils::getParamValueFromUrl(address, QStringLiteral("redirectUrl"));
                if (redirect.startsWith(QLatin1String("http")))
                    loadLater(QUrl(redirect, QUrl::TolerantMode), false);
            }
        }
        return false;
    }
    // The router may also claim a web address; when it does, the page does not load it.
    if (mayOpenScreen && screens::directory().appShell.openAppLink(address, false, true)) {
        lastNavigationByUser_ = false;
        const QString redirect = CommonUtils::getParamValueFromUrl(address, QStringLiteral("redirectUrl"));
        if (redirect.startsWith(QLatin1String("http")))
            loadLater(QUrl(redirect, QUrl::TolerantMode), false);
        return false;
    }
    // Recorded so viewWillDisappear tells the app that orders and coupons may have changed.
    if (isServicePage(url))
        showedServicePage_ = true;
    return true;
}

void QOVAWebViewController::didStartLoad(ui::WebView&)
{
    startRefreshButtonAnimating();
    enableOrDisableNaviButtons();
    if (auto progress = progressView.lock())
        progress->startAnimation();
}

// Success and failure end the same way; the flag is not read.
void QOVAWebViewController::loadEnded(bool)
{
    stopRefreshButtonAnimating();
    enableOrDisableNaviButtons();
    if (auto progress = progressView.lock())
        progress->stopAnimation();
}

void QOVAWebViewController::didFinishLoad(ui::WebView& view)
{
    loadEnded(true);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    if (naviBarView.lock()) {
        view.evaluateJavaScript(QStringLiteral("document.title"), [weak](const QVariant& title) {
            auto self = std::static_pointer_cast<QOVAWebViewController>(weak.lock());
            auto bar = self ? self->naviBarView.lock() : nullptr;
            // An empty title leaves the bar's current title.
            if (bar && !title.toString().isEmpty())
                bar->setTitle(title.toString());
        }, ui::ScriptWorld::Isolated);
    }
    if (QOVAGlobalInstance::sharedInstance()->useTaobaoJs) {
        view.evaluateJavaScript(QStringLiteral("document.location.href"), [weak](const QVariant& href) {
            auto self = std::static_pointer_cast<QOVAWebViewController>(weak.lock());
            auto page = self ? self->webView.lock() : nullptr;
            const QString address = href.toString();
            // The flag is checked again because it may change before the answer arrives; the
            // script is added only on shop addresses.
            if (page && QOVAGlobalInstance::sharedInstance()->useTaobaoJs
                && (address.contains(QLatin1String("taobao")) || address.contains(QLatin1String("tmall"))))
                page->evaluateJavaScript(shopScript());
        }, ui::ScriptWorld::Isolated);
    }
}

void QOVAWebViewController::didFailLoad(ui::WebView&)
{
    loadEnded(false);
}

// The page bridge -----------------------------------------------------------------

void QOVAWebViewController::runBridgeScript(int kind, const QString& script)
{
    // A kind that is still busy drops the script, and the kind is marked busy even when there is
    // no page. Two share successes within kBridgeDebounce give the page only the first.
    if (bridgeBusy[kind])
        return;
    if (auto page = webView.lock())
        page->evaluateJavaScript(script);
    bridgeBusy[kind] = true;
    const unsigned generation = bridgeGeneration;
    // The clearing applies only if no reset happened since it was scheduled.
    base::after(kBridgeDebounce, [kind, generation] {
        if (generation == bridgeGeneration)
            bridgeBusy[kind] = false;
    });
}

void QOVAWebViewController::shareSuccess(const base::Notification& notification)
{
    // A missing or non-number platform is sent as -1.
    const int platform = integerValue(notification.object).value_or(-1);
    runBridgeScript(ShareSuccessKind, bridgeCall(QStringLiteral("share.complete"), QStringLiteral("{platform:%1,result:1}").arg(platform)));
}

void QOVAWebViewController::shareFailed(const base::Notification& notification)
{
    const int platform = integerValue(notification.object).value_or(-1);
    runBridgeScript(ShareFailedKind, bridgeCall(QStringLiteral("share.complete"), QStringLiteral("{platform:%1,result:0}").arg(platform)));
}

void QOVAWebViewController::appStatusCallback(const base::Notification& notification)
{
    const auto status = integerValue(notification.object);
    // A status that is not a number sends nothing.
    if (!status)
        return;
    runBridgeScript(AppStatusKind, bridgeCall(QStringLiteral("webview.status"), QStringLiteral("{status:%1}").arg(*status)));
}
