/*
 * Runs the web sign-in and binding page. initWithPlatform only stores the platform, type and web
 * view; viewDidLoad decides again between log-in and binding from the stored defaults, wires the
 * web view's callbacks through weak pointers and loads authAddress. Each navigation passes through
 * shouldStartLoadWithRequest, which remembers whether the page before was one of the service's
 * own, reads the callback's one-character result, stores the account it names where needed, and
 * ends the page by closing it and posting a notification. The destructor clears the callbacks that
 * viewDidLoad sets.
 */
#include "app/WeiboAuthViewController.h"

#include "app/QOVAAppDelegate.h"
#include "app/SocialNotifications.h"

#include "api/QOVAAccountStore.h"
#include "core/CommonUtils.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/net/service_config.h"
#include "platform/views/activity_indicator.h"
#include "platform/views/navigation_controller.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWebViewController.h"

#include <QUrlQuery>

#include <optional>

namespace {

const QString kUserIdKey = QStringLiteral("uerId");
const QString kSessionKey = QStringLiteral("session");
const QString kAnonymousIdKey = QStringLiteral("uerIdAnonymous");

// The 64-bit id written by the leading decimal digits after the first `key`;
// none when there are no digits or they do not fit.
std::optional<qint64> idAfter(const QString& address, const QString& key)
{
    // Example: for "…userId=123&session=ab" and key "userId=", the digits "123" give 123;
    // "userId=x" gives an empty run, which fails to convert and yields none, as does a number too
    // large for 64 bits.
    const qsizetype at = address.indexOf(key);
    if (at < 0)
        return std::nullopt;
    qsizetype end = at + key.size();
    // Only ASCII digits count, so other Unicode digits end the run.
    while (end < address.size() && address.at(end).isDigit() && address.at(end).unicode() < 128)
        ++end;
    bool ok = false;
    const qint64 id = address.mid(at + key.size(), end - at - key.size()).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Everything after the first `key`; none without the key.
std::optional<QString> restAfter(const QString& address, const QString& key)
{
    const qsizetype at = address.indexOf(key);
    if (at < 0)
        return std::nullopt;
    // The value runs to the end of the address, so any parameters after the key are part of it:
    // "session=ab&x=1" gives "ab&x=1".
    return address.mid(at + key.size());
}

void storeAccount(qint64 userId, const QString& session)
{
    auto& defaults = base::UserDefaults::standard();
    defaults.setInteger(kUserIdKey, userId);
    defaults.setString(kSessionKey, session);
    // Written at once so the account survives if the app ends soon after.
    defaults.synchronize();
}

} // namespace

std::shared_ptr<WeiboAuthViewController> WeiboAuthViewController::initWithPlatform(
    int platform, int type, std::shared_ptr<WeiboAuthWebView> webView)
{
    auto screen = std::make_shared<WeiboAuthViewController>();
    screen->weiboPlatform = platform;
    screen->oAuthType = type;
    screen->authWebView = std::move(webView);
    return screen;
}

WeiboAuthViewController::WeiboAuthViewController() = default;

WeiboAuthViewController::~WeiboAuthViewController()
{
    // The web view may outlive the page: it must not call back into it.
    if (authWebView) {
        authWebView->shouldStartLoad = nullptr;
        authWebView->didStartLoad = nullptr;
        authWebView->didFinishLoad = nullptr;
    }
}

QString WeiboAuthViewController::titleForPlatform(int platform)
{
    // Codes 1 to 5 have their own titles; any other, 6 included, gets the general one.
    switch (platform) {
    case 1:
        return QStringLiteral("新浪微博授权");
    case 2:
        return QStringLiteral("QQ授权");
    case 3:
        return QStringLiteral("人人网授权");
    case 4:
        return QStringLiteral("豆瓣网授权");
    case 5:
        return QStringLiteral("淘宝网授权");
    default:
        return QStringLiteral("微博登录授权");
    }
}

void WeiboAuthViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    const device::Info info = device::info();
    auto bar = NaviBarView::create(1, 0);
    bar->setTitle(titleForPlatform(weiboPlatform));
    auto self = std::static_pointer_cast<WeiboAuthViewController>(shared_from_this());
    bar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);
    view()->addSubview(bar);

    // Binding needs a stored user; with an anonymous account a log-in binds too.
    auto& defaults = base::UserDefaults::standard();
    const bool userStored = defaults.objectForKey(kUserIdKey).isValid();
    const bool anonymous = defaults.objectForKey(kAnonymousIdKey).isValid();
    // Worked cases: a stored user plus an anonymous id gives binding even when log-in was asked; a
    // stored user without it keeps the asked type; no stored user always gives log-in.
    oAuthType = userStored && (anonymous || oAuthType == kWeiboAuthBinding) ? kWeiboAuthBinding : kWeiboAuthLogin;

    indicatorView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    indicatorView->setCenter({info.screenWidth / 2, 240});
    // Without a web view the page shows only its bar, and the indicator is never added.
    if (!authWebView)
        return;
    std::weak_ptr<WeiboAuthViewController> weak = self;
    authWebView->shouldStartLoad = [weak](const QUrl& url) {
        if (auto page = weak.lock())
            page->shouldStartLoadWithRequest(url);
    };
    authWebView->didStartLoad = [weak] {
        if (auto page = weak.lock())
            page->webViewDidStartLoad();
    };
    authWebView->didFinishLoad = [weak] {
        if (auto page = weak.lock())
            page->webViewDidFinishLoad();
    };
    auto web = authWebView->view();
    // Fills the screen below the 64-point bar.
    web->setFrame({0, 64, info.screenWidth, info.screenHeight - 64});
    authWebView->loadRequest(authAddress());
    view()->addSubview(web);
    view()->addSubview(indicatorView);
}

QUrl WeiboAuthViewController::authAddress() const
{
    // The service's api.php, always over http whatever the base address uses.
    QUrl address = net::serviceBaseUrl().resolved(QUrl(QStringLiteral("api.php")));
    address.setScheme(QStringLiteral("http"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("con"), QStringLiteral("user"));
    if (oAuthType == kWeiboAuthBinding) {
        qint64 userId = 0;
        QString session;
        auto user = QOVAAccountStore::defaultStore()->userInfo();
        // The account store's user wins when its id is positive; otherwise the id and session come
        // from the defaults.
        if (user && user->userId > 0) {
            userId = user->userId;
            session = user->session;
        } else {
            auto& defaults = base::UserDefaults::standard();
            userId = defaults.integerForKey(kUserIdKey);
            session = defaults.stringForKey(kSessionKey);
        }
        query.addQueryItem(QStringLiteral("act"), QStringLiteral("goOAuth"));
        query.addQueryItem(QStringLiteral("userId"), QString::number(userId));
        // The session is escaped like any other value.
        query.addQueryItem(QStringLiteral("session"), QString::fromLatin1(QUrl::toPercentEncoding(session)));
    } else {
        query.addQueryItem(QStringLiteral("act"), QStringLiteral("oAuthLogin"));
    }
    query.addQueryItem(QStringLiteral("platform"), QString::number(weiboPlatform));
    // The query is built first and set already encoded, in strict mode.
    address.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return address;
}

void WeiboAuthViewController::shouldStartLoadWithRequest(const QUrl& url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    // Read before the update, so each address is judged by the page that led to it.
    const bool fromServicePage = afterServicePage_;
    // Addresses that are not http or https (such as the callback) leave the flag as the last web
    // page set it.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        afterServicePage_ = QOVAWebViewController::isServicePage(url);

    // Any address holding "code=" stops here and is never read as a callback.
    if (address.contains(QStringLiteral("code="))) {
        // Only when everything after the first "code=" is exactly "21330" does the page close;
        // other such addresses load on with nothing done.
        if (restAfter(address, QStringLiteral("code=")) == QStringLiteral("21330"))
            quitAuthrise();
        return;
    }
    if (!address.contains(kCallbackPrefix) || !address.contains(QStringLiteral("result=")))
        return;
    // Only the service's own pages end a sign-in.
    if (!fromServicePage)
        return;
    // Seven is the length of "result="; "…result=1&userId=5" gives "1".
    const QString result = address.mid(address.indexOf(QStringLiteral("result=")) + 7, 1);
    // Keeps the account the callback names; a callback without it fails.
    const auto storeNamedAccount = [&](const QString& userIdKey, const QString& sessionKey) {
        const auto userId = idAfter(address, userIdKey);
        const auto session = restAfter(address, sessionKey);
        if (!userId || !session)
            return false;
        storeAccount(*userId, *session);
        return true;
    };
    if (result == QLatin1String("1")) {
        // A binding succeeds without reading an account; a log-in must carry both userId and
        // session, or it falls through to the failure below.
        if (oAuthType != kWeiboAuthLogin
            || storeNamedAccount(QStringLiteral("userId="), QStringLiteral("session="))) {
            authriseSuccess();
            return;
        }
    } else if (result == QLatin1String("2")) {
        // Without an anonymous id the outside account is taken as already bound elsewhere; with
        // one, the callback's origin account is stored in place of the anonymous one.
        if (!base::UserDefaults::standard().objectForKey(kAnonymousIdKey).isValid()) {
            CommonUtils::postNotifyCenterName(socialnotify::kBindAppExisted);
            quitAuthrise();
            return;
        }
        if (storeNamedAccount(QStringLiteral("originUserId="), QStringLiteral("originSessionId="))) {
            authriseSuccess();
            return;
        }
    }
    // Any other result, or a success missing its account, ends as a failed binding.
    CommonUtils::postNotifyCenterName(socialnotify::kBindAppFailed);
    quitAuthrise();
}

void WeiboAuthViewController::webViewDidStartLoad()
{
    if (indicatorView)
        indicatorView->startAnimating();
}

void WeiboAuthViewController::webViewDidFinishLoad()
{
    if (indicatorView)
        indicatorView->stopAnimating();
}

void WeiboAuthViewController::naviBarLeftPressed(ui::Button&)
{
    quitAuthrise();
}

void WeiboAuthViewController::close()
{
    if (isViewLoaded())
        view()->endEditing(true);
    // Dismisses the navigation controller holding the page, or the page itself when shown alone.
    std::shared_ptr<ui::ViewController> presented = navigationController();
    if (!presented)
        presented = shared_from_this();
    presented->dismissViewControllerAnimated(true);
}

void WeiboAuthViewController::quitAuthrise()
{
    close();
}

void WeiboAuthViewController::authriseSuccess()
{
    // The page closes before the success is posted; quitting posts nothing.
    close();
    CommonUtils::postNotifyCenterName(socialnotify::kBindAppSuccess);
}
