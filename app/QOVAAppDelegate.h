#pragma once

#include "platform/base/notification_center.h"
#include "platform/device/social_kits.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace base {
class ScopedObserver;
class Timer;
}
namespace device {
struct LocalNotification;
}
namespace ui {
class Image;
class NavigationController;
class ViewController;
class Window;
}
class MainTabViewController;

// What the platform hands the app at launch.
struct LaunchOptions {
    // The push notice the app was opened from; empty when none.
    QVariantMap remoteNotification;
    // The local notice the app was opened from; empty when none.
    QVariantMap localNotification;
};

// The application delegate: starts the app, chooses the window's root from
// the account state, makes the anonymous account of a first launch, owns the
// window, the main tab bar, the log-in stack and the two timers (the 60 s
// unread-count poll and the 5 s memory report). One per process, reached
// through shared(). Main thread only.
class QOVAAppDelegate : public std::enable_shared_from_this<QOVAAppDelegate>, public device::MessagingAppReceiver {
public:
    // User-defaults keys of the account state.
    static inline const QString kUserIdKey = QStringLiteral("uerId");
    static inline const QString kAnonymousHappenedKey = QStringLiteral("USER_DEFAULTS_KEY_ANONYMOUS_HAPPENED");
    static inline const QString kAnonymousFailedKey = QStringLiteral("USER_DEFAULTS_KEY_ANONYMOUS_FAILED");
    static inline const QString kAnonymousUserIdKey = QStringLiteral("uerIdAnonymous");
    static inline const QString kAnonymousSessionKey = QStringLiteral("sessionAnonymous");
    static inline const QString kCustomSuitTagsKey = QStringLiteral("custom_suit_tag_array");
    static inline const QString kAnonymousLoginDone = QStringLiteral("ANONYMOUS_LOGIN_DONE");
    // The password of every anonymous account and the domain of its mail.
    static inline const QString kAnonymousPassword = QStringLiteral("740958");
    static inline const QString kAnonymousMailDomain = QStringLiteral("anonymous.test");
    static constexpr double kUnreadPollInterval = 60;
    static constexpr double kMemoryReportInterval = 5;

    QOVAAppDelegate();
    ~QOVAAppDelegate();
    QOVAAppDelegate(const QOVAAppDelegate&) = delete;
    QOVAAppDelegate& operator=(const QOVAAppDelegate&) = delete;

    // The shared application's delegate; null before one is set.
    static std::shared_ptr<QOVAAppDelegate> shared();
    static void setShared(std::shared_ptr<QOVAAppDelegate> delegate);

    // Launch ------------------------------------------------------------------

    // One step of the launch order.
    struct LaunchStep {
        const char* name;
        std::function<void(QOVAAppDelegate& app, const LaunchOptions& options)> run;
    };
    // The launch order, in order: the one place where launch steps are listed.
    static const std::vector<LaunchStep>& launchSteps();
    // Runs the launch steps in order; true.
    bool didFinishLaunchingWithOptions(const LaunchOptions& options = {});
    // Step 6: the root by account state.
    void chooseRoot();

    // The window's root -------------------------------------------------------

    // The main tab bar in its outer stack as the root (made once), the
    // start-up call, the unread-count poll.
    void runMainTabViewController();
    // The log-in screen as the root (the poll stops).
    void runLoginNaviController();
    // The log-in screen presented over the root (the poll stops).
    void presentLoginNavigationController();
    // Presents the screen in a stack with a hidden bar (the screen itself
    // when it is a navigation stack) over the top-most screen that the main
    // tab bar presents; nothing while the main tab bar is not up.
    void presentModalNaviWithViewController(const std::shared_ptr<ui::ViewController>& controller);

    // Timers ------------------------------------------------------------------

    // Restarts the 60 s unread-count poll (stopping the running one).
    void startUnreadPoll();
    void stopUnreadPoll();
    // Asks the service for the unread counts once.
    void getNotifySummary();
    void logMemory();

    // Links and device ------------------------------------------------------------

    // The link router's answer (false while none is there).
    bool parseLinkUrl(const QString& link, bool toRoot, bool isInWebView);
    static QString macString();
    static QString idfaString();
    static QString idfvString();

    // Anonymous account -----------------------------------------------------------

    // The waiting screen as root and the anonymous registration sent; while
    // one is on its way no second one is sent.
    void doAnonymousRegister();
    // Sends the anonymous registration; `done` gets the outcome. Also the
    // failure screen's retry.
    void sendAnonymousRegistration(std::function<void(bool succeeded, const QString& errorText)> done);
    bool isRegisteringAnonymously() const { return anonymousRegistrationsInFlight_ > 0; }
    // The window shows the anonymous registration's failure (with its retry).
    bool showsRegistrationFailure() const;
    void registerSuccess();
    void registerFailed();
    // The user name of the anonymous account, from the device's name.
    static QString getDeviceAnonyName();
    // The name part of getDeviceAnonyName (before "_ani" and the number).
    static QString anonymousNameStem(const QString& deviceName, const QString& deviceIdentifier);
    void makeOldUserRegisterred();
    void addAnonymousLoginNotification();
    void removeAnonymousLoginNotification();
    void anonymousLoginDone();

    // Launch image ------------------------------------------------------------------
    void showStartUpView();

    // Application state ---------------------------------------------------------------

    // The app became active: a failed anonymous registration is sent again
    // (once per activation, and not while one is on its way).
    void applicationDidBecomeActive();
    // The app is going away: the per-user store is saved, then every
    // termination handler runs.
    void applicationWillTerminate();

    // Pushes, reminders, links into the app and the application's state ---------------

    // Names posted to the screens.
    static inline const QString kChatPushNotification = QStringLiteral("GET_CHAT_APNS");
    static inline const QString kPaymentSuccess = QStringLiteral("PAYMENT_SUCCESS");
    static inline const QString kPaymentFailed = QStringLiteral("PAYMENT_FAILED");
    static inline const QString kWebViewCallback = QStringLiteral("WebViewJSCallback");
    static inline const QString kInterruptAppAuth = QStringLiteral("INTERUPT_APP_AUTH");
    // Keys of a push payload: the link to open, and non-zero for a chat message.
    static inline const QString kPushLinkKey = QStringLiteral("acme1");
    static inline const QString kPushChatKey = QStringLiteral("pt");

    // Hears the push service, the reminders and the application's state.
    void listenToPlatform();
    // Registers for pushes (the token reaches the service client).
    void registerForRemoteNotifications();
    // A push: opened (and the badge counted down) unless the app is active;
    // while active the unread counts are asked again and a chat push posted.
    void didReceiveRemoteNotification(const QVariantMap& payload);
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken);
    void didFailToRegisterForRemoteNotificationsWithError(const QString& reason);
    // A reminder: the dress-plan one opens dress planning unless the app is active.
    void didReceiveLocalNotification(const device::LocalNotification& notice);
    // An address opened into the app (its own links, the answers of sign-in,
    // payment and messaging apps). handleOpenURL decodes every link;
    // openURL keeps the inner address of "qova://webviewlink?" escaped.
    bool handleOpenURL(const QUrl& url);
    bool openURL(const QUrl& url, const QString& sourceApplication = {}, const QVariant& annotation = {});
    // Follows a push's link and marks its notice read.
    void parseNotify(const QVariantMap& payload);
    // Opens a push's link from the tab root while the main tab bar is up.
    void parseStartUrl(const QString& link);
    // Marks the unread notice with this link read at the service.
    void refreshNotifyStatusWithLink(const QString& link);
    QString getLastApnsUrl() const { return lastApnsUrlString; }
    bool handleAliPayResultURL(const QUrl& url);
    void applicationWillResignActive() {}
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidReceiveMemoryWarning();

    // State ---------------------------------------------------------------------------
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MainTabViewController> mainTabViewController;
    std::shared_ptr<ui::NavigationController> loginNaviController;
    int openAppType = 0;
    QString lastApnsUrlString;
    const std::shared_ptr<base::Timer>& noticeTimer() const { return noticeTimer_; }
    const std::shared_ptr<base::Timer>& memoryTimer() const { return memoryTimer_; }
    void startMemoryTimer();

private:
    void setRoot(const std::shared_ptr<ui::ViewController>& root);

    std::shared_ptr<base::Timer> noticeTimer_;
    std::shared_ptr<base::Timer> memoryTimer_;
    std::unique_ptr<base::ScopedObserver> anonymousLoginObserver_;
    int anonymousRegistrationsInFlight_ = 0;
    std::weak_ptr<ui::ViewController> registrationFailureScreen_;

    // Sharing to outside apps and binding outside accounts (QOVAAppDelegateSocial.cpp)
public:
    // The messaging app's id, registered with its kit at launch.
    static inline const QString kMessagingAppId = QStringLiteral("wxe07c2b81f4d3a6c0");
    void registerMessagingApp();

    // A web page to the messaging app: the picture's thumbnail (else the
    // app's icon), "【title】content" or the content alone, the description
    // (else the default text), scene 0 a chat, 1 the moments.
    void sendMediaToWeixin(const ui::Image& image, const QString& title, const QString& content, const QString& url,
                           int scene);
    void sendMediaToWeixin(const ui::Image& image, const QString& title, const QString& content,
                           const QString& description, const QString& url, int scene);
    // To the moments, the content as the title.
    void sendMediaToWeixinWithImage(const ui::Image& image, const QString& content, const QString& webUrl);
    // A news message to the social network's zone: the picture address made
    // absolute when given, else the picture's PNG.
    void sendMediaToQQWithImageURL(const QString& imageURL, const ui::Image& imageData, const QString& title,
                                   const QString& content, const QString& url);
    void sendMediaToQQWithImageData(const ui::Image& imageData, const QString& title, const QString& content,
                                    const QString& url);
    void sendMediaToQQWithImageURL(const QString& imageURL, const QString& title, const QString& content,
                                   const QString& url);

    // The messaging app's requests and answers (its kit's receiver).
    void onReq(const device::MessagingRequest& request) override;
    void onResp(const device::MessagingResponse& response) override;
    void onRequestAppMessage() {}
    void onShowMediaMessage(const device::MessagingRequest& message);
    void viewContent(const device::MessagingRequest& message);

    // Binds an outside account (1 microblog, 2 social network, 6 messaging
    // app) to the signed-in one: its app's sign-in, else the web sign-in page.
    void presentWeiboAuthWithBindType(int bindType);
    void addWeiboNotify();
    void removeWeiboNotify();
    bool isWaitingForBinding() const { return !weiboNotifyObservers_.empty(); }
    void weiboBindSuccess();
    void weiboBindExisted();
    void weiboBindFailed();
    void ssoAuthFailed(const base::Notification& notification);
    void cancelAuth();
    int bindType = 0;

private:
    std::vector<base::ScopedObserver> weiboNotifyObservers_;
};
