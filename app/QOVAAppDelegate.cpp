/*
 * Runs the launch as an ordered table of steps, chooses the window's root from the account state
 * kept in user defaults, and switches the root between the main tab bar, the log-in stack and the
 * anonymous-registration screens. The window is made before the root is chosen, so setRoot has a
 * window to use, and the launch image is added after the root so it can fade that root. An
 * anonymous registration goes from doAnonymousRegister through sendAnonymousRegistration to
 * registerSuccess or registerFailed, and the flags these store steer chooseRoot on the next launch
 * and applicationDidBecomeActive on the next activation. Both repeating timers hold the delegate
 * only weakly, and runMainTabViewController and anonymousLoginDone restart the unread poll while
 * the log-in paths stop it.
 */
#include "app/QOVAAppDelegate.h"

#include "app/MainTabViewController.h"
#include "app/PlaceholderScreen.h"
#include "app/QOVALocalNoticeManager.h"
#include "app/StartupView.h"
#include "app/TransitionViewController.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "core/StartupContentData.h"
#include "core/ZNExtended.h"
#include "platform/base/dispatch.h"
#include "platform/base/lifecycle.h"
#include "platform/base/notification_center.h"
#include "platform/base/timer.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/device/identifiers.h"
#include "platform/device/local_notifications.h"
#include "platform/device/usage_reports.h"
#include "platform/views/gesture.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/ScreenDirectory.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>

namespace {

// One GET to the tracking address (when one is configured), never read.
void sendChannelTrackingPing()
{
    // Only the device name is percent-encoded, since it may hold spaces or other characters; the
    // three identifiers go into the query as they are.
    const QString query = QStringLiteral("?devicename=%1&mac=%2&idfa=%3&idfv=%4")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(device::info().name)),
                                   QOVAAppDelegate::macString(), QOVAAppDelegate::idfaString(),
                                   QOVAAppDelegate::idfvString());
    device::sendTrackingPing(QStringLiteral("ping/1e2c4a6b8d0f3e5c7a9b1d2f4c6e8a0b/") + query);
}

std::shared_ptr<QOVAAppDelegate>& sharedDelegate()
{
    // A function-local static, so it exists before any caller uses it; it stays null until
    // setShared is called.
    static std::shared_ptr<QOVAAppDelegate> delegate;
    return delegate;
}

// A stack with a hidden bar around a screen.
std::shared_ptr<ui::NavigationController> hiddenBarStack(const std::shared_ptr<ui::ViewController>& root)
{
    auto stack = std::make_shared<ui::NavigationController>();
    // The root goes in without animation, because the stack is not on screen yet.
    stack->setViewControllers({root}, false);
    stack->setNavigationBarHidden(true);
    return stack;
}

// The presented log-in's stack: tells once when it went away, logged in or
// not (dismissed, or let go while covered).
class PresentedLoginStack : public ui::NavigationController {
public:
    std::function<void()> closed;
    void viewDidDisappear(bool animated) override
    {
        // The base class runs first, then the check.
        ui::NavigationController::viewDidDisappear(animated);
        // A stack with no presenting controller has been dismissed; one that is only covered by
        // another presented screen still has one, so it does not report yet.
        if (!presentingViewController())
            tell();
    }
    // Covers a stack that is released without ever being dismissed.
    ~PresentedLoginStack() override { tell(); }

private:
    void tell()
    {
        // std::exchange empties `closed`, so the callback runs at most once even though both
        // viewDidDisappear and the destructor can reach here; it is posted to the main queue
        // rather than called in place.
        if (auto done = std::exchange(closed, nullptr))
            base::onMain(std::move(done));
    }
};

// The log-in screen, or an empty base screen titled "登录" while the account
// screens are not there.
std::shared_ptr<ui::ViewController> makeLoginScreen(std::optional<bool> showBackButton)
{
    // The directory's slot returns null while no log-in screen is registered, and the placeholder
    // is used then.
    if (auto login = screens::directory().account.login(showBackButton))
        return login;
    return std::make_shared<PlaceholderScreen>(QStringLiteral("登录"));
}

// The anonymous account's page of the account screens, or the app shell's
// own while they are not there.
std::shared_ptr<ui::ViewController> makeTransitionScreen(int transitionType)
{
    if (auto screen = screens::directory().account.transition(transitionType))
        return screen;
    return std::make_shared<TransitionViewController>(transitionType);
}

} // namespace

QOVAAppDelegate::QOVAAppDelegate() = default;
QOVAAppDelegate::~QOVAAppDelegate()
{
    if (noticeTimer_)
        noticeTimer_->invalidate();
    if (memoryTimer_)
        memoryTimer_->invalidate();
}

std::shared_ptr<QOVAAppDelegate> QOVAAppDelegate::shared()
{
    return sharedDelegate();
}

void QOVAAppDelegate::setShared(std::shared_ptr<QOVAAppDelegate> delegate)
{
    sharedDelegate() = std::move(delegate);
}

// Launch ---------------------------------------------------------------------

const std::vector<QOVAAppDelegate::LaunchStep>& QOVAAppDelegate::launchSteps()
{
    // Built once, on first use. The order is required: the window comes before the root is chosen
    // and before the launch image, listenToPlatform comes before the launch push is followed, and
    // the last push is cleared before parseNotify reads the launch payload.
    static const std::vector<LaunchStep> steps = {
        {"start the usage reports", [](QOVAAppDelegate&, const LaunchOptions&) {
             device::UsageReports::Settings settings;
             // Phones and tablets report under separate application keys.
             settings.appKey = device::info().isPad() ? QStringLiteral("a028c66118d8a648ee4dcb5a")
                                                      : QStringLiteral("c7e2a9d4b6f1c8e3a5d7b9f2");
             settings.channel = QStringLiteral("App Store");
             settings.crashReports = true;
             settings.logOutput = false;
             settings.policy = device::UsageReports::SendPolicy::FixedInterval;
             // With the fixed-interval policy, reports are sent on a 10-unit interval.
             settings.sendInterval = 10;
             device::UsageReports::shared().start(settings);
         }},
        {"send the channel-tracking ping", [](QOVAAppDelegate&, const LaunchOptions&) { sendChannelTrackingPing(); }},
        {"wipe outdated list caches", [](QOVAAppDelegate&, const LaunchOptions&) {
             QOVALocalDataManager::checkUpdateCleanCache();
         }},
        {"make the window key and visible", [](QOVAAppDelegate& app, const LaunchOptions&) {
             // Later steps rely on this window, because setRoot and showStartUpView return early
             // without it.
             app.window = std::make_shared<ui::Window>();
             app.window->makeKeyAndVisible();
         }},
        {"hear pushes, reminders and the application's state", [](QOVAAppDelegate& app, const LaunchOptions&) {
             app.listenToPlatform();
         }},
        {"forget the last push", [](QOVAAppDelegate& app, const LaunchOptions&) {
             app.openAppType = 0;
             app.lastApnsUrlString.clear();
         }},
        {"choose the root", [](QOVAAppDelegate& app, const LaunchOptions&) { app.chooseRoot(); }},
        {"show the launch image", [](QOVAAppDelegate& app, const LaunchOptions&) { app.showStartUpView(); }},
        {"check for a new version", [](QOVAAppDelegate&, const LaunchOptions&) {
             QOVALocalNoticeManager::checkVersionUpdate();
         }},
        // The status bar keeps its default (dark) style: the desktop window has no other.
        {"follow the push the app was opened from", [](QOVAAppDelegate& app, const LaunchOptions& options) {
             app.parseNotify(options.remoteNotification);
         }},
        {"register the messaging-app kit", [](QOVAAppDelegate& app, const LaunchOptions&) { app.registerMessagingApp(); }},
        {"start the memory timer", [](QOVAAppDelegate& app, const LaunchOptions&) { app.startMemoryTimer(); }},
        {"schedule the weekly reminder", [](QOVAAppDelegate&, const LaunchOptions&) {
             QOVALocalNoticeManager::scheduleDiaryNotification();
         }},
        {"follow the reminder the app was opened from", [](QOVAAppDelegate& app, const LaunchOptions& options) {
             // An empty map means the app was not opened from a reminder, so nothing is forwarded
             // then.
             if (!options.localNotification.isEmpty()) {
                 device::LocalNotification notice;
                 notice.userInfo = options.localNotification;
                 app.didReceiveLocalNotification(notice);
             }
         }},
    };
    return steps;
}

bool QOVAAppDelegate::didFinishLaunchingWithOptions(const LaunchOptions& options)
{
    // Each step is given this delegate and the same options, in the order of the table.
    for (const LaunchStep& step : launchSteps())
        step.run(*this, options);
    return true;
}

void QOVAAppDelegate::chooseRoot()
{
    auto& defaults = base::UserDefaults::standard();
    // The stored user id is checked first, so a signed-in user gets the main tab bar even when the
    // anonymous flags are also set.
    if (defaults.objectForKey(kUserIdKey).isValid()) {
        runMainTabViewController();
        // Here, as the main tab bar starts, an older signed-in account is marked registered when
        // no anonymous account was stored.
        makeOldUserRegisterred();
        QOVADotNetAPIManager::setLoginSuccess(true);
    } else if (defaults.objectForKey(kAnonymousHappenedKey).isValid()) {
        runLoginNaviController();
    } else if (!defaults.boolForKey(kAnonymousFailedKey)) {
        doAnonymousRegister();
    } else {
        // The last registration failed: the activation that follows sends it
        // again. Meanwhile the waiting screen shows rather than an empty window.
        setRoot(makeTransitionScreen(TransitionViewController::Waiting));
    }
}

void QOVAAppDelegate::setRoot(const std::shared_ptr<ui::ViewController>& root)
{
    // Before the launch step that makes the window, setting a root does nothing.
    if (!window)
        return;
    window->setRootViewController(root);
    // The launch image stays above a new root.
    for (const auto& view : window->subviews()) {
        // Only the first launch image found is raised, so that it stays above the new root.
        if (dynamic_cast<StartupView*>(view.get())) {
            window->bringSubviewToFront(view.get());
            break;
        }
    }
}

// The window's root ------------------------------------------------------------

void QOVAAppDelegate::runMainTabViewController()
{
    // The flag is cleared before the start-up call is made.
    QOVAGlobalInstance::sharedInstance()->isInitProcessEnd = false;
    QOVADotNetAPIManager::initInfoWithBlock(nullptr);
    // The log-in stack is dropped, so a later runLoginNaviController builds a new one.
    loginNaviController.reset();
    // The tab bar and its outer stack are made once; later calls keep the existing root and only
    // restart the poll, the summary and the push registration.
    if (!mainTabViewController) {
        mainTabViewController = std::make_shared<MainTabViewController>();
        auto outer = hiddenBarStack(mainTabViewController);
        // From system version 7 on, the outer stack's swipe-back recognizer has its delegate
        // cleared.
        if (device::info().systemVersionNumber() >= 7) {
            if (auto swipe = outer->interactivePopGestureRecognizer())
                swipe->setDelegate({});
        }
        setRoot(outer);
    }
    // startUnreadPoll stops a poll that is already running, so repeated calls leave a single
    // timer; getNotifySummary asks once right away instead of waiting the first 60 s.
    startUnreadPoll();
    getNotifySummary();
    registerForRemoteNotifications();
}

void QOVAAppDelegate::runLoginNaviController()
{
    stopUnreadPoll();
    mainTabViewController.reset();
    // The observer is added again on every call, before the early return, so that a log-in is
    // heard even when the stack already exists.
    addAnonymousLoginNotification();
    if (loginNaviController)
        return;
    // This log-in screen is a root, so it is built with no back button.
    loginNaviController = hiddenBarStack(makeLoginScreen(false));
    setRoot(loginNaviController);
}

void QOVAAppDelegate::presentLoginNavigationController()
{
    stopUnreadPoll();
    addAnonymousLoginNotification();
    if (!window)
        return;
    std::shared_ptr<ui::ViewController> top = window->rootViewController();
    if (!top)
        return;
    // Over whatever is presented (a web page, a screen it opened).
    while (auto presented = top->presentedViewController())
        top = presented;
    auto stack = std::make_shared<PresentedLoginStack>();
    // std::nullopt leaves the back button up to the log-in screen.
    stack->setViewControllers({makeLoginScreen(std::nullopt)}, false);
    stack->setNavigationBarHidden(true);
    // However it closes, the unread poll runs again while the main tab bar is up.
    std::weak_ptr<QOVAAppDelegate> weak = weak_from_this();
    stack->closed = [weak] {
        auto app = weak.lock();
        // The poll restarts only while the main tab bar exists and no timer is running; if
        // anonymousLoginDone has already started one, it is not restarted.
        if (app && app->mainTabViewController && !app->noticeTimer_)
            app->startUnreadPoll();
    };
    top->presentViewController(stack, true);
}

void QOVAAppDelegate::presentModalNaviWithViewController(const std::shared_ptr<ui::ViewController>& controller)
{
    if (!controller)
        return;
    // A stack passed in is reused with its bar hidden; any other screen is wrapped in a new stack.
    std::shared_ptr<ui::NavigationController> stack = std::dynamic_pointer_cast<ui::NavigationController>(controller);
    if (stack)
        stack->setNavigationBarHidden(true);
    else
        stack = hiddenBarStack(controller);
    // Without the main tab bar nothing is presented, even though the wrapping stack was already
    // built.
    if (!mainTabViewController)
        return;
    std::shared_ptr<ui::ViewController> top = mainTabViewController;
    // Walks to the top-most screen the tab bar presents, since a controller that is already
    // presenting cannot present another one.
    while (auto presented = top->presentedViewController())
        top = presented;
    top->presentViewController(stack, true);
}

// Timers ---------------------------------------------------------------------

void QOVAAppDelegate::startUnreadPoll()
{
    stopUnreadPoll();
    std::weak_ptr<QOVAAppDelegate> weak = weak_from_this();
    // The timer repeats every kUnreadPollInterval and holds the delegate only weakly, so it keeps
    // it alive for no longer than its owners do.
    noticeTimer_ = base::Timer::scheduled(kUnreadPollInterval, true, [weak](base::Timer&) {
        if (auto app = weak.lock())
            app->getNotifySummary();
    });
}

void QOVAAppDelegate::stopUnreadPoll()
{
    if (noticeTimer_)
        noticeTimer_->invalidate();
    // The pointer is cleared as well, because presentLoginNavigationController's close callback
    // treats a null timer as no poll running.
    noticeTimer_.reset();
}

void QOVAAppDelegate::getNotifySummary()
{
    QOVADotNetAPIManager::getUnreadNotifyCountWithBlock(nullptr);
}

void QOVAAppDelegate::startMemoryTimer()
{
    // Stops any earlier timer, so a second call leaves a single memory report running.
    if (memoryTimer_)
        memoryTimer_->invalidate();
    std::weak_ptr<QOVAAppDelegate> weak = weak_from_this();
    memoryTimer_ = base::Timer::scheduled(kMemoryReportInterval, true, [weak](base::Timer&) {
        if (auto app = weak.lock())
            app->logMemory();
    });
}

void QOVAAppDelegate::logMemory()
{
    CommonUtils::reportMemory();
}

// Links and device ---------------------------------------------------------------

bool QOVAAppDelegate::parseLinkUrl(const QString& link, bool toRoot, bool isInWebView)
{
    // Forwards to the app shell's link router in the screen directory.
    return screens::directory().appShell.openAppLink(link, toRoot, isInWebView);
}

QString QOVAAppDelegate::macString()
{
    return device::hardwareAddress();
}

QString QOVAAppDelegate::idfaString()
{
    // Below system version 6 the advertising identifier is not asked for, and an empty string goes
    // into the ping.
    return device::info().systemVersionNumber() >= 6 ? device::advertisingIdentifier() : QString("");
}

QString QOVAAppDelegate::idfvString()
{
    return device::vendorIdentifier();
}

// Anonymous account ------------------------------------------------------------

void QOVAAppDelegate::doAnonymousRegister()
{
    // The waiting screen is set as root on every call, even when a registration is already on its
    // way and this call sends nothing.
    setRoot(makeTransitionScreen(TransitionViewController::Waiting));
    if (isRegisteringAnonymously())
        return;
    std::weak_ptr<QOVAAppDelegate> weak = weak_from_this();
    sendAnonymousRegistration([weak](bool succeeded, const QString&) {
        auto app = weak.lock();
        if (!app)
            return;
        if (succeeded)
            app->registerSuccess();
        else
            app->registerFailed();
    });
}

void QOVAAppDelegate::sendAnonymousRegistration(std::function<void(bool succeeded, const QString& errorText)> done)
{
    // Gives a number from 0 to 9999, placed unpadded in front of the device identifier, so
    // repeated registrations from one device use different addresses.
    const quint32 n = QRandomGenerator::global()->generate() % 10000;
    const QString mail = QStringLiteral("%1%2@%3").arg(n).arg(device::stableIdentifier(), kAnonymousMailDomain);
    // Counted up before the request and down in its callback, which is what
    // isRegisteringAnonymously reads.
    ++anonymousRegistrationsInFlight_;
    std::weak_ptr<QOVAAppDelegate> weak = weak_from_this();
    QOVADotNetAPIManager::registerWithMail(
        mail, kAnonymousPassword, getDeviceAnonyName(), 0, ui::Image(), ui::Image(), true,
        [weak, done = std::move(done)](const QVariantMap&, const std::optional<net::Error>& error) {
            // The count is lowered only if the delegate still exists; `done` still runs either
            // way.
            if (auto app = weak.lock())
                --app->anonymousRegistrationsInFlight_;
            if (done)
                done(!error, error ? error->message : QString());
        });
}

void QOVAAppDelegate::registerSuccess()
{
    auto store = QOVAAccountStore::defaultStore();
    auto user = store->userInfo();
    // The registration stored this account, and clearing the Registered flag marks it as the
    // anonymous one.
    user->userFlags &= ~qint64(UserInfo::Registered);
    store->saveChanges();

    auto& defaults = base::UserDefaults::standard();
    // The anonymous id and session are kept apart from the signed-in user's keys, and their
    // presence stops makeOldUserRegisterred from marking the account registered.
    defaults.setString(kAnonymousUserIdKey, QString::number(user->userId));
    defaults.setString(kAnonymousSessionKey, user->session);
    defaults.setBool(kAnonymousHappenedKey, true);
    // The failure flag is removed, so the next activation does not register again.
    defaults.removeObjectForKey(kAnonymousFailedKey);
    defaults.synchronize();
    runMainTabViewController();
}

bool QOVAAppDelegate::showsRegistrationFailure() const
{
    auto failure = registrationFailureScreen_.lock();
    // True only while the screen registerFailed made is still the window's root; once that screen
    // is replaced and released, the weak pointer turns empty.
    return failure && window && window->rootViewController() == failure;
}

void QOVAAppDelegate::registerFailed()
{
    auto failure = makeTransitionScreen(TransitionViewController::Failure);
    // Held weakly, only so that showsRegistrationFailure can recognise this screen.
    registrationFailureScreen_ = failure;
    setRoot(failure);
    auto& defaults = base::UserDefaults::standard();
    // With this flag, chooseRoot on the next launch shows the waiting screen, and the next
    // activation sends the registration again.
    defaults.setBool(kAnonymousFailedKey, true);
    defaults.synchronize();
}

QString QOVAAppDelegate::anonymousNameStem(const QString& deviceName, const QString& deviceIdentifier)
{
    static const QStringList productWords = {QStringLiteral("iPhone"), QStringLiteral("iPod"), QStringLiteral("iPad")};
    QString taken;
    bool found = false;
    // Takes the first piece of the device name that is not empty and not a product word. Straight
    // and curly double quotes and apostrophes also split a word, so "Kitchen's iPad" gives the
    // pieces "Kitchen" and "s", and "Kitchen" is taken.
    for (const QString& part : deviceName.split(QLatin1Char(' '))) {
        QString piece;
        QStringList pieces;
        for (QChar c : part) {
            if (c == QChar(0x22) || c == QChar(0x201C) || c == QChar(0x201D) || c == QChar(0x27)) {
                pieces << piece;
                piece.clear();
            } else {
                piece += c;
            }
        }
        pieces << piece;
        for (const QString& p : pieces) {
            if (!p.isEmpty() && !productWords.contains(p)) {
                taken = p;
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    // A single trailing "s" is removed, so "Books iPad" gives "Book".
    if (taken.endsWith(QLatin1Char('s')))
        taken.chop(1);
    // A name such as "iPhone" alone leaves nothing, and a piece starting with "admin" or "Apple"
    // in either case is not used; in both cases the first 12 characters of the device identifier
    // are used instead.
    if (taken.isEmpty() || taken.startsWith(QLatin1String("admin")) || taken.startsWith(QLatin1String("Admin"))
        || taken.startsWith(QLatin1String("Apple")) || taken.startsWith(QLatin1String("apple")))
        return deviceIdentifier.left(12);
    return taken.left(12);
}

QString QOVAAppDelegate::getDeviceAnonyName()
{
    const QString stem = anonymousNameStem(device::info().name, device::stableIdentifier());
    const quint32 n = QRandomGenerator::global()->generate() % 10000;
    // The number is zero-padded to four digits, so the stem "Kitchen" with 42 gives
    // "Kitchen_ani0042".
    return QStringLiteral("%1_ani%2").arg(stem).arg(n, 4, 10, QLatin1Char('0'));
}

void QOVAAppDelegate::makeOldUserRegisterred()
{
    // Once an anonymous account has been stored, the account is left as it is.
    if (base::UserDefaults::standard().objectForKey(kAnonymousUserIdKey).isValid())
        return;
    auto store = QOVAAccountStore::defaultStore();
    auto user = store->userInfo();
    // The store is saved only when the flag actually changes.
    if (!user->isRegistered()) {
        user->userFlags |= UserInfo::Registered;
        store->saveChanges();
    }
}

void QOVAAppDelegate::addAnonymousLoginNotification()
{
    std::weak_ptr<QOVAAppDelegate> weak = weak_from_this();
    // Replacing the unique_ptr releases the observer object that was there before, so repeated
    // calls do not stack up observers held here.
    anonymousLoginObserver_ = std::make_unique<base::ScopedObserver>(kAnonymousLoginDone, [weak](const base::Notification&) {
        if (auto app = weak.lock())
            app->anonymousLoginDone();
    });
}

void QOVAAppDelegate::removeAnonymousLoginNotification()
{
    anonymousLoginObserver_.reset();
}

void QOVAAppDelegate::anonymousLoginDone()
{
    // The observer is removed first, so the work below runs once for each time the observer is
    // added.
    removeAnonymousLoginNotification();
    auto& defaults = base::UserDefaults::standard();
    // Clears the stored tags and the cached lists of the account that was used before.
    defaults.removeObjectForKey(kCustomSuitTagsKey);
    defaults.synchronize();

    QOVALocalDataManager::cleanMyCollectDataCache();
    QOVALocalDataManager::cleanCollectMediaDataCache();
    QOVALocalDataManager::cleanMyDiaryDataCache();
    QOVALocalDataManager::cleanCollectSuitCache();
    QOVALocalDataManager::cleanNotifyDataCache();
    QOVALocalDataManager::cleanFollowDressImpressCache();
    QOVALocalDataManager::cleanFeedBackDataCache();

    // The account signed in now is the user whatever screen comes next, not
    // only once the "my" tab has asked for it (a comment sent right away is
    // signed with its name and picture): its id, name and picture as the
    // sign-in stored them, until that tab's reload brings the rest.
    auto* global = QOVAGlobalInstance::sharedInstance();
    const auto signedIn = QOVAAccountStore::defaultStore()->userInfo();
    // A user id of 0 means no signed-in account, and the global user is cleared instead of being
    // filled with an empty one.
    global->setUserData(signedIn->userId == 0 ? nullptr
                                              : std::make_shared<QOVAUserData>(QVariantMap{
                                                    {QStringLiteral("userId"), signedIn->userId},
                                                    {QStringLiteral("username"), signedIn->userNickname},
                                                    {QStringLiteral("avatar"), signedIn->userHeadPicUrl}}));
    global->isAnonymousReLogged = true;

    // A log-in that is the root is replaced by the main tab bar; a presented log-in is instead
    // dismissed after one second by whatever the current root presents.
    if (window && loginNaviController && window->rootViewController() == loginNaviController) {
        runMainTabViewController();
    } else {
        std::weak_ptr<QOVAAppDelegate> weak = weak_from_this();
        base::after(1, [weak] {
            auto app = weak.lock();
            if (!app || !app->window)
                return;
            if (auto root = app->window->rootViewController())
                root->dismissViewControllerAnimated(true);
        });
    }
    // In either branch the poll is restarted here, so the presented stack's close callback sees a
    // running timer and does not start another.
    startUnreadPoll();
    getNotifySummary();
}

// Launch image -------------------------------------------------------------------

void QOVAAppDelegate::showStartUpView()
{
    if (!window)
        return;
    // Holds the window weakly and changes the alpha of the root's view only if that view is
    // already loaded, so the fade never forces it to load.
    auto fadeRoot = [weak = std::weak_ptr<ui::Window>(window)](double alpha) {
        if (auto w = weak.lock()) {
            if (auto root = w->rootViewController(); root && root->isViewLoaded())
                root->view()->setAlpha(alpha);
        }
    };
    auto& defaults = base::UserDefaults::standard();
    // The flag is false on a first launch (or after the defaults are cleared), and then the
    // new-version tip is shown once instead of an advertisement.
    if (defaults.boolForKey(StartupView::kNewVersionTipKey)) {
        std::shared_ptr<StartupImageInfo> shown;
        // Only the first available image is shown; when none is available no launch image appears
        // at all.
        for (const auto& info : QOVAGlobalInstance::sharedInstance()->startupImageInfoArray) {
            if (info && info->isAvailable()) {
                shown = info;
                break;
            }
        }
        if (!shown)
            return;
        auto view = std::make_shared<StartupView>(window->bounds(), StartupView::Advertisement, ui::Color::clear());
        view->setStartupImageInfo(shown);
        window->addSubview(view);
        // The first callback hides the root's view and the second shows it again.
        view->animateWithStartAnimations([fadeRoot] { fadeRoot(0); }, [fadeRoot] { fadeRoot(1); }, {});
        return;
    }
    auto view = std::make_shared<StartupView>(window->bounds(), StartupView::NewVersionTip, ui::Color::rgb255(242, 242, 242));
    window->addSubview(view);
    view->animateWithStartAnimations([fadeRoot] { fadeRoot(0); }, [fadeRoot] { fadeRoot(1); }, {});
    // Stored after the tip is shown, so later launches take the advertisement path.
    defaults.setBool(StartupView::kNewVersionTipKey, true);
    defaults.synchronize();
}

// Application state ------------------------------------------------------------------

void QOVAAppDelegate::applicationDidBecomeActive()
{
    if (window) {
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
        // The shake animations start only when the promotions slot is filled and the root is a
        // navigation stack with a top screen.
        auto& shake = screens::directory().promotions.shakeStartAllAnimations;
        if (stack && stack->topViewController() && shake.isFilled())
            shake(stack->topViewController());
    }
    // While a failed registration is pending, the rest of the activation is skipped: no auth
    // interrupt, no start-up call and no reminders.
    if (base::UserDefaults::standard().boolForKey(kAnonymousFailedKey)) {
        // One registration per activation; one already on its way counts.
        if (!isRegisteringAnonymously())
            doAnonymousRegister();
        return;
    }
    // Posted two seconds after activation rather than right away.
    base::after(2, [] { base::NotificationCenter::defaultCenter().post(kInterruptAppAuth); });
    if (QOVADotNetAPIManager::getLoginSuccess()) {
        QOVAGlobalInstance::sharedInstance()->isInitProcessEnd = false;
        QOVADotNetAPIManager::initInfoWithBlock([](const QVariantMap& data, const std::optional<net::Error>& error) {
            // The advertisement is shown only after a successful call, with an empty map when the
            // data has no "latestAdvertisement" entry.
            if (!error)
                QOVALocalNoticeManager::showAdvertisement(
                    safeDictionaryForKey(data, QStringLiteral("latestAdvertisement")).value_or(QVariantMap()));
        });
    }
    // The badge is set to 1 and then to 0, so it ends up cleared.
    device::setApplicationIconBadgeNumber(1);
    device::setApplicationIconBadgeNumber(0);
    QOVALocalNoticeManager::reScheduleDiaryNotification();
    QOVALocalNoticeManager::checkEvaluationStatus();
    base::after(3, [] { QOVALocalNoticeManager::scheduleDressPlanNotificationWithToday(true); });
}

void QOVAAppDelegate::applicationWillTerminate()
{
    // Pending reminders are written and the account saved before the store is closed.
    QOVALocalNoticeManager::scheduler().flush();
    QOVAAccountStore::defaultStore()->saveChanges();
    // Closed now, while the database drivers are still there.
    QOVAAccountStore::emptyDefaultStore();
    // The termination handlers run last, after the store is closed.
    base::runTerminationHandlers();
}
