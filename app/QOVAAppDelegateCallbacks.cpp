// What the application delegate does when the platform calls it after the
// launch: pushes, reminders, addresses opened into the app and the changes of
// the application's state.

#include "app/QOVAAppDelegate.h"

#include "app/MainTabViewController.h"
#include "app/QOVAAppLinkManager.h"
#include "app/QOVALocalNoticeManager.h"
#include "app/SSOAuthClient.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "core/ZNExtended.h"
#include "platform/device/application_state.h"
#include "platform/device/identifiers.h"
#include "platform/device/local_notifications.h"
#include "platform/device/payment_kits.h"
#include "platform/device/remote_notifications.h"
#include "platform/net/image_downloader.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "ui/ScreenDirectory.h"

#include <optional>

namespace {

// Only the Active state counts; inactive and background both return false, so a notice arriving
// then is handled as if the person had tapped it.
bool appIsActive()
{
    return device::applicationState() == device::ApplicationState::Active;
}

// The dress-plan reminder opens dress planning from the root unless the app
// was in front when it came.
void handleLocalNotice(const device::LocalNotification& notice, bool appActive)
{
    // Only a notice whose user info holds the dress-plan key with a non-null value acts here; any
    // other local notice is ignored.
    const QVariant value = notice.userInfo.value(QOVALocalNoticeManager::kDressPlanNotificationKey);
    if (!value.isValid() || value.isNull() || appActive)
        return;
    QOVAAppLinkManager::sharedManager().goDressPlanningWithShouldReload(true, true);
}

// The top screen of the window's root stack.
std::shared_ptr<ui::ViewController> rootStackTop(const std::shared_ptr<ui::Window>& window)
{
    // Returns null when there is no window or when the root controller is not a navigation stack.
    auto stack = window ? std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController()) : nullptr;
    return stack ? stack->topViewController() : nullptr;
}

} // namespace

// Connects the platform's push, reminder and app-state callbacks to this delegate. Each closure
// holds only a weak pointer, so the platform's singletons never keep the delegate alive, and a
// callback that arrives after the delegate is gone is dropped. weak_from_this needs the delegate
// to be owned by a shared_ptr before this runs; otherwise every callback is dropped.
void QOVAAppDelegate::listenToPlatform()
{
    std::weak_ptr<QOVAAppDelegate> weak = weak_from_this();
    device::RemoteNotifications::shared().setReceiver([weak](const QVariantMap& payload) {
        if (auto app = weak.lock())
            app->didReceiveRemoteNotification(payload);
    });
    // A reminder the person opened is passed as not active, so dress planning opens even if the
    // app was in front.
    QOVALocalNoticeManager::scheduler().setReceiver([weak](const device::LocalNotification& notice, bool openedByPerson) {
        auto app = weak.lock();
        if (!app)
            return;
        // A reminder the person opened from outside reaches an app that was
        // not in front, as a tapped notice does.
        if (openedByPerson)
            handleLocalNotice(notice, false);
        else
            app->didReceiveLocalNotification(notice);
    });
    // Four state hooks are wired; applicationDidReceiveMemoryWarning is not reached through this
    // listener.
    device::ApplicationStateListener listener;
    listener.willResignActive = [weak] {
        if (auto app = weak.lock())
            app->applicationWillResignActive();
    };
    listener.didEnterBackground = [weak] {
        if (auto app = weak.lock())
            app->applicationDidEnterBackground();
    };
    listener.willEnterForeground = [weak] {
        if (auto app = weak.lock())
            app->applicationWillEnterForeground();
    };
    listener.didBecomeActive = [weak] {
        if (auto app = weak.lock())
            app->applicationDidBecomeActive();
    };
    device::setApplicationStateListener(std::move(listener));
}

// The token or the failure reason comes back later through these closures, which are bound weakly
// as in listenToPlatform.
void QOVAAppDelegate::registerForRemoteNotifications()
{
    std::weak_ptr<QOVAAppDelegate> weak = weak_from_this();
    device::RemoteNotifications::shared().registerForRemoteNotifications(
        [weak](const QByteArray& token) {
            if (auto app = weak.lock())
                app->didRegisterForRemoteNotificationsWithDeviceToken(token);
        },
        [weak](const QString& reason) {
            if (auto app = weak.lock())
                app->didFailToRegisterForRemoteNotificationsWithError(reason);
        });
}

// Pushes ---------------------------------------------------------------------------

void QOVAAppDelegate::didReceiveRemoteNotification(const QVariantMap& payload)
{
    if (payload.isEmpty())
        return; // no notice
    // With the app in front, nothing navigates: the summary is refreshed and, when the chat key's
    // value is nonzero, chat screens are told.
    if (appIsActive()) {
        getNotifySummary();
        if (safeIntForKey(payload, kPushChatKey) != 0)
            CommonUtils::postNotifyCenterName(kChatPushNotification);
        return;
    }
    // Outside the foreground the push is treated as opened by the person, so its link is followed.
    parseNotify(payload);
    // Example: badge 5 is set to 1, then 0, then 4; badge 1 or 0 ends at 0.
    const int badge = device::applicationIconBadgeNumber();
    // Through 1 to 0, which also clears the app's notices from the system's list.
    device::setApplicationIconBadgeNumber(1);
    device::setApplicationIconBadgeNumber(0);
    if (badge >= 2)
        device::setApplicationIconBadgeNumber(badge - 1);
    QOVAGlobalInstance::sharedInstance()->shouldReduceUnreadCount = true;
}

void QOVAAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken)
{
    // The token bytes are sent as lowercase hex, e.g. 0xAB 0x01 becomes "ab01", with no
    // completion.
    QOVADotNetAPIManager::sendDeviceTokenWithToken(QString::fromLatin1(deviceToken.toHex()), nullptr);
}

void QOVAAppDelegate::didFailToRegisterForRemoteNotificationsWithError(const QString&)
{
}

void QOVAAppDelegate::parseNotify(const QVariantMap& payload)
{
    if (payload.isEmpty())
        return;
    // Marks the launch as coming from a push; applicationDidEnterBackground resets it to 0.
    openAppType = 1;
    // A link that is not text is no link.
    const QVariant value = getObjectForKey(payload, kPushLinkKey);
    // A non-string link becomes a null QString, which makes refreshNotifyStatusWithLink return
    // without marking anything.
    const QString link = value.typeId() == QMetaType::QString ? value.toString() : QString();
    // Only links starting with "qova" or "http" navigate, but the unread refresh below runs for
    // any link.
    if (link.startsWith(QLatin1String("qova")) || link.startsWith(QLatin1String("http")))
        parseStartUrl(link);
    refreshNotifyStatusWithLink(link);
}

void QOVAAppDelegate::parseStartUrl(const QString& link)
{
    // Without a tab controller holding at least one tab, the link is dropped and not stored.
    if (!mainTabViewController || mainTabViewController->viewControllers().empty())
        return;
    lastApnsUrlString = link;
    parseLinkUrl(link, true, false);
}

void QOVAAppDelegate::refreshNotifyStatusWithLink(const QString& link)
{
    // Fetches the unread notices, marks as read the first one whose decoded link equals the push's
    // decoded link, and then reloads the unread count.
    QOVADotNetAPIManager::getUnreadNotifyWithBlock(
        [link](const QList<std::shared_ptr<QOVANotifyData>>& notices, const std::optional<net::Error>& error) {
            if (error || notices.isEmpty() || link.isNull())
                return;
            const QString wanted = stringByDecodingURLFormat(link);
            if (wanted.isNull())
                return;
            for (const auto& notice : notices) {
                // Both sides are decoded, so the same address escaped differently still matches.
                if (!notice || stringByDecodingURLFormat(notice->link) != wanted)
                    continue;
                QOVADotNetAPIManager::readNotifyWithNoticeId(notice->noticeId,
                    [](const QVariantMap&, const std::optional<net::Error>&) {
                        QOVADotNetAPIManager::getUnreadNotifyCountWithBlock(nullptr);
                    });
                // Only the first match is marked read.
                return;
            }
        });
}

// Reminders -------------------------------------------------------------------------

void QOVAAppDelegate::didReceiveLocalNotification(const device::LocalNotification& notice)
{
    handleLocalNotice(notice, appIsActive());
}

// Addresses opened into the app ---------------------------------------------------------

namespace {

enum class Decoding { All, KeepWebViewLink };

// The wallet app's answer to a payment, read from its return address by the
// wallet kit's one result reader.
std::optional<device::WalletResult> walletResultFromQuery(const QString& query)
{
    // An empty query gives no result, and handleAliPayResultURL then returns true without posting
    // anything.
    if (query.isEmpty())
        return std::nullopt;
    return device::WalletKit::parseResult(query);
}

// Routes by the prefix of the decoded text, checked in order, and the first match wins. The kits
// receive the original url, not the decoded text, and anything unmatched goes to the messaging
// kit.
bool openIntoApp(QOVAAppDelegate& app, const QUrl& url, Decoding decoding)
{
    // The fully encoded form is taken so that one decoding pass yields the readable text.
    const QString received = url.toString(QUrl::FullyEncoded);
    QString text = received;
    if (decoding == Decoding::All || !received.startsWith(QLatin1String("qova://webviewlink?"))) {
        const QString decoded = QUrl::fromPercentEncoding(received.toUtf8());
        // Escapes that are no UTF-8 stay as they came.
        if (!decoded.contains(QChar::ReplacementCharacter) || received.contains(QChar::ReplacementCharacter))
            text = decoded;
    }
    if (text.startsWith(QLatin1String("qova://"))) {
        app.parseLinkUrl(text, true, false);
        return true;
    }
    if (text.startsWith(QLatin1String("wb4081162948")))
        return SSOAuthClient::sharedDataManager()->authInPlatform(1, url);
    if (text.startsWith(QLatin1String("dpzxntj836296449"))) {
        auto& social = device::SocialNetworkKit::shared();
        // The message handler is tried first; the sign-in handler runs only if the message handler
        // declines.
        return social.handleMessageURL(url, *SSOAuthClient::sharedDataManager()) || social.handleSignInURL(url);
    }
    if (text.startsWith(QLatin1String("ridarovuvo")))
        return app.handleAliPayResultURL(url);
    return device::MessagingAppKit::shared().handleOpenURL(url, app);
}

} // namespace

bool QOVAAppDelegate::handleOpenURL(const QUrl& url)
{
    // Both entry points differ only in the decoding mode.
    return openIntoApp(*this, url, Decoding::All);
}

bool QOVAAppDelegate::openURL(const QUrl& url, const QString&, const QVariant&)
{
    return openIntoApp(*this, url, Decoding::KeepWebViewLink);
}

bool QOVAAppDelegate::handleAliPayResultURL(const QUrl& url)
{
    // Always returns true, so the address counts as handled even when its result cannot be read.
    const auto result = walletResultFromQuery(url.query(QUrl::FullyDecoded));
    if (!result)
        return true;
    // A paid answer only makes the payment screen ask the service, which
    // alone says whether the order is paid: no tip claims it on the
    // wallet's word.
    if (result->statusCode == 9000) {
        CommonUtils::postNotifyCenterName(kPaymentSuccess);
        return true;
    }
    CommonUtils::popTipWithMessage(result->statusMessage);
    CommonUtils::postNotifyCenterName(kPaymentFailed);
    return true;
}

// The application's state -------------------------------------------------------------

void QOVAAppDelegate::applicationDidEnterBackground()
{
    // Saves the account before backgrounding, and clears the image cache on disk.
    QOVAAccountStore::defaultStore()->saveChanges();
    net::ImageDownloader::shared()->cleanDisk();
    openAppType = 0;
    if (mainTabViewController) {
        // Walks the chain of presented screens to the topmost one; if that is a navigation stack,
        // its top screen is the one on view.
        std::shared_ptr<ui::ViewController> top = mainTabViewController;
        while (auto presented = top->presentedViewController())
            top = presented;
        auto shown = top;
        if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(top))
            shown = stack->topViewController();
        auto& kit = screens::directory().uiKit;
        // Dismisses without animation only when a screen is presented above the tab controller and
        // the optional hook exists and accepts the visible screen. The presenting controller
        // dismisses, so the app resumes on the controller beneath it.
        if (top != mainTabViewController && shown && kit.isTaobaoWebPage.isFilled() && kit.isTaobaoWebPage(shown)) {
            if (auto presenting = top->presentingViewController())
                presenting->dismissViewControllerAnimated(false);
        }
    }
    // Web views receive kWebViewCallback with 2 here and with 3 in applicationWillEnterForeground.
    CommonUtils::postNotifyCenterName(kWebViewCallback, 2);
}

void QOVAAppDelegate::applicationWillEnterForeground()
{
    // The hook is optional; it runs only when it is filled and the root stack has a top screen.
    if (auto top = rootStackTop(window); top && screens::directory().promotions.shakeStopAllAnimations.isFilled())
        screens::directory().promotions.shakeStopAllAnimations(top);
    CommonUtils::postNotifyCenterName(kWebViewCallback, 3);
}

void QOVAAppDelegate::applicationDidReceiveMemoryWarning()
{
    // Only the memory cache is cleared; the disk cache is kept.
    net::ImageDownloader::shared()->clearMemory();
}
