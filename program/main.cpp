// The program's entry. Installs what every folder gives the ones before it,
// starts the application delegate and shows its window on the desktop.
//
//   qova [LINK]              a phone-sized window (QOVA_SCREEN=WxH to change)
//                            opening the app's link ("qova://...", the first
//                            one given); while one runs on the same data
//                            root, a later start hands its link to it and
//                            exits (status 2 when it cannot, saying why in a
//                            small window too: never a second app on one
//                            data root, headless ones included); a start
//                            that hands over needs no display, one that
//                            runs ends with status 2 when its display
//                            cannot be opened
//   qova --tour DIR [LINK…]  headless: a PNG of each main screen into DIR,
//                            then one of each link's screen
//   qova --first-frame       headless: exits once the main tab bar was painted
//   --data-root=PATH, --resources=PATH as everywhere; QOVA_SERVICE_URL for the service;
//   QOVA_PUSH_URL: a local push host whose waiting push payloads the window
//   app fetches (the demo service's /push), asked with this installation's
//   push token ("device"), so that it hands the pushes of the account the
//   device is tied to and no other's.

#include "app/AppShellInstall.h"
#include "app/MainTabViewController.h"
#include "app/QOVAAppDelegate.h"
#include "app/StartupView.h"
#include "account/AccountInstall.h"
#include "community/CommunityInstall.h"
#include "profile/ProfileInstall.h"
#include "goods/GoodsInstall.h"
#include "orders/OrdersInstall.h"
#include "content/ContentInstall.h"
#include "outfits/detail/OutfitDetailInstall.h"
#include "outfits/feeds/OutfitFeedsInstall.h"
#include "promotions/PromotionsInstall.h"

#include "core/QOVAGlobalInstance.h"
#include "platform/base/allocator.h"
#include "platform/base/dispatch.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/device/application_state.h"
#include "platform/device/device_info.h"
#include "platform/device/identifiers.h"
#include "platform/device/memory_pressure.h"
#include "platform/device/remote_notifications.h"
#include "platform/device/single_instance.h"
#include "platform/host/display.h"
#include "platform/host/renderer.h"
#include "platform/host/window.h"
#include "platform/net/service_config.h"
#include "platform/views/image.h"
#include "platform/views/label.h"
#include "platform/views/painting.h"
#include "platform/views/text_measure.h"
#include "platform/views/view_controller.h"
#include "platform/views/window.h"
#include "storage/LocalCachedContentStore.h"
#include "storage/QOVAAddressLibrary.h"
#include "storage/QOVADressDesignStore.h"
#include "ui/QOVAImagePickerViewController.h"
#include "ui/QOVAPopTipView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/ScreenDirectory.h"
#include "ui/QOVAWebViewController.h"
#include "platform/views/web_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace {

// Every folder's install, in the order of the folders.
void installEverything()
{
    installLocalCachedContentStore();
    QOVADressDesignStore::install();
    QOVAAddressLibrary::install();
    QOVANoticePresenter::install();
    QOVARichTextLabel::install();
    QOVAImagePickerViewController::install();
    QOVAWebViewController::install();
    installAppShell();
    installOutfitFeeds();
    installOutfitDetail();
    installGoods();
    installOrders();
    installContent();
    installAccount();
    installCommunity();
    installProfile();
    installPromotions();
}

struct Options {
    QString tourFolder;
    bool firstFrame = false;
    QStringList links;
    bool headless() const { return firstFrame || !tourFolder.isNull(); }
};

Options readOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--tour") && i + 1 < argc)
            options.tourFolder = QString::fromLocal8Bit(argv[++i]);
        else if (arg.startsWith(QLatin1String("--tour=")))
            options.tourFolder = arg.mid(7);
        else if (arg == QLatin1String("--first-frame"))
            options.firstFrame = true;
        else if (!arg.startsWith(QLatin1Char('-')) && arg.contains(QLatin1Char(':')))
            options.links << arg; // an address; Qt's own options start with "-"
    }
    return options;
}

// Opens a link handed to the program as another app's would be opened. The
// link named by QOVA_SLOW_LINK takes 8 s longer, the main thread held as by
// a screen that slow to build: tests make the app busy with it. The one
// named by QOVA_CLOSING_LINK closes the window once it is open, as its user
// would (the close comes as the window system's event, on a later turn of
// the loop): tests end the app with it while later starts hand over.
void openLink(QOVAAppDelegate& app, const QString& link)
{
    if (const QString slow = qEnvironmentVariable("QOVA_SLOW_LINK"); !slow.isEmpty() && link == slow) {
        qInfo("link %s: building slowly", qPrintable(link));
        std::this_thread::sleep_for(std::chrono::seconds(8));
    }
    const bool opened = app.openURL(QUrl(link));
    qInfo("link %s: %s", qPrintable(link), opened ? "opened" : "not opened");
    if (const QString closing = qEnvironmentVariable("QOVA_CLOSING_LINK"); !closing.isEmpty() && link == closing) {
        qInfo("link %s: closing the window", qPrintable(link));
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (dynamic_cast<host::Window*>(window) && window->isVisible())
                QCoreApplication::postEvent(window, new QCloseEvent);
    }
}

// Runs `step` on the loop, from its next turn on, every `interval` seconds
// until it answers true.
void poll(std::function<bool()> step, double interval = 0.05)
{
    base::onMain([step = std::move(step), interval]() mutable {
        if (!step())
            base::after(interval, [step = std::move(step), interval]() mutable { poll(std::move(step), interval); });
    });
}

// A window start that is refused says why in a small window as well: one
// started from a link on the desktop has no terminal anyone reads. Only
// where a person can see it: a display, and no off-screen platform.
void showRefusal(int argc, char** argv, const QString& reason)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    if (QString unused; !host::canOpenDisplay(argc, argv, &unused))
        return;
    QApplication application(argc, argv);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("QOVA"), QStringLiteral("QOVA 未能启动"), QMessageBox::Ok);
    box.setInformativeText(reason);
    box.exec();
}

std::shared_ptr<StartupView> launchView(ui::Window& window)
{
    for (const auto& view : window.subviews())
        if (auto launch = std::dynamic_pointer_cast<StartupView>(view))
            return launch;
    return nullptr;
}

// Headless: paints the window once the main tab bar is in it (the first
// launch's anonymous registration answered), says "first-frame" and quits;
// quits with 3 when the registration failed or nothing came for a minute.
// Looks whenever something in the window changed, on the next turn of the
// loop (the change is complete then), never on a clock.
void paintFirstFrame(const std::shared_ptr<QOVAAppDelegate>& app)
{
    std::weak_ptr<QOVAAppDelegate> weakApp = app;
    auto done = std::make_shared<bool>(false);
    auto look = [weakApp, done] {
        auto app = weakApp.lock();
        if (!app || *done)
            return;
        auto tabs = app->mainTabViewController;
        if (tabs && tabs->isViewLoaded() && tabs->view()->window()) {
            *done = true;
            // At the screen's pixel ratio, as a window on it would paint: a
            // frame on screen, whose pictures still being resampled go as
            // they are.
            const QScreen* screen = QGuiApplication::primaryScreen();
            const ui::FrameOnScreen onScreen;
            host::Renderer(screen ? screen->devicePixelRatio() : 1).render(*app->window);
            std::puts("first-frame");
            std::fflush(stdout);
            base::RunLoop::main().quit(0);
        } else if (app->showsRegistrationFailure()) {
            *done = true;
            std::fputs("no main tab bar: the anonymous registration failed\n", stderr);
            base::RunLoop::main().quit(3);
        }
    };
    auto queued = std::make_shared<bool>(false);
    auto lookSoon = [look, queued] {
        if (std::exchange(*queued, true))
            return;
        base::onMain([look, queued] {
            *queued = false;
            look();
        });
    };
    app->window->setDisplayListener(lookSoon);
    lookSoon();
    // Only against a service that never answers.
    base::after(60, [done] {
        if (std::exchange(*done, true))
            return;
        std::fputs("no main tab bar: the anonymous registration took too long\n", stderr);
        base::RunLoop::main().quit(3);
    });
}

// The headless tour: the launch image, then each tab of the main tab bar.
class Tour {
public:
    Tour(std::shared_ptr<QOVAAppDelegate> app, const QString& folder, const QStringList& links)
        : app_(std::move(app)), folder_(folder), links_(links), renderer_(device::info().scale)
    {
    }

    void start()
    {
        QDir().mkpath(folder_);
        started_ = base::now();
        base::after(StartupView::kFadeDuration + 0.2, [this] {
            save(QStringLiteral("1-launch.png"));
            if (auto launch = launchView(*app_->window))
                launch->withdraw();
            poll([this] { return waitForMainTabBar(); });
        });
    }

private:
    static constexpr double kPatience = 300;

    bool waitForMainTabBar()
    {
        auto tabs = app_->mainTabViewController;
        const bool settled = tabs && QOVAGlobalInstance::sharedInstance()->isInitProcessEnd
            && base::RunLoop::main().outstandingWork() == 0 && !launchView(*app_->window);
        if (settled) {
            base::after(1.0, [this] { showTab(0); }); // pictures and animations settle
            return true;
        }
        const bool failed = app_->showsRegistrationFailure() && base::RunLoop::main().outstandingWork() == 0;
        // The tab bar comes or the registration fails: the limit is only
        // against a service that never answers, and long enough for a
        // machine under heavy load.
        if (failed || base::now() - started_ > kPatience) {
            save(QStringLiteral("root.png"));
            report(QStringLiteral("root: %1").arg(failed ? QStringLiteral("registration failed (is the service running?)")
                                                  : tabs         ? QStringLiteral("main tab bar (still loading)")
                                                                 : QStringLiteral("no main tab bar")));
            finish(3);
            return true;
        }
        return false;
    }

    void showTab(int index)
    {
        static const char* names[] = {"2-tab-outfits.png", "3-tab-shopping.png", "4-discovery.png", "5-tab-my.png"};
        auto tabs = app_->mainTabViewController;
        if (index >= MainTabViewController::kTabCount || !tabs) {
            auto* global = QOVAGlobalInstance::sharedInstance();
            QString badge = tabs && !tabs->discoveryBadgeView->isHidden() ? tabs->discoveryBadgeLabel->text() : QString("none");
            report(QStringLiteral("root: main tab bar"));
            report(QStringLiteral("unread themes: %1").arg(global->unreadSubjectCount));
            report(QStringLiteral("discovery badge: %1").arg(badge));
            report(QStringLiteral("cart count: %1").arg(global->cartCount));
            showWebPage();
            return;
        }
        if (tabs->currentTabIndex() != index)
            tabs->tabBarItemPressed(MainTabViewController::kFirstTabTag + index);
        base::after(0.6, [this, index] {
            save(QString::fromLatin1(names[index]));
            showTab(index + 1);
        });
    }

    // Last, the in-app browser over the tab bar, as a link from a screen
    // opens it: QOVA_TOUR_WEB_URL, else a picture of the service.
    void showWebPage()
    {
        QString url = qEnvironmentVariable("QOVA_TOUR_WEB_URL");
        if (url.isEmpty())
            url = net::serviceBaseUrl().resolved(QUrl(QStringLiteral("tour/banner.jpg"))).toString();
        auto screen = std::dynamic_pointer_cast<QOVAWebViewController>(screens::directory().uiKit.webPage(url, false, false));
        if (!screen) {
            showLink(0);
            return;
        }
        screens::directory().appShell.presentModalNavi(screen);
        const double started = base::now();
        std::weak_ptr<QOVAWebViewController> weak = screen;
        poll([this, weak, started, url] {
            auto screen = weak.lock();
            auto page = screen ? screen->webView.lock() : nullptr;
            const bool shown = page && !page->isLoading() && page->framesReceived() > 0;
            if (!shown && base::now() - started < 20)
                return false;
            // The page's pictures settle a moment after its load.
            base::after(0.5, [this, weak, url, started] {
                auto screen = weak.lock();
                auto page = screen ? screen->webView.lock() : nullptr;
                save(QStringLiteral("6-web-page.png"));
                report(QStringLiteral("web page: %1 (%2, %3 frames, first after %4 s)")
                           .arg(url, page && page->framesReceived() > 0 ? QStringLiteral("shown") : QStringLiteral("not shown"))
                           .arg(page ? page->framesReceived() : 0)
                           .arg(page ? page->lastFrameTime() - started : -1, 0, 'f', 2));
                // The links open over the tab bar, not inside the browser.
                if (app_->mainTabViewController)
                    app_->mainTabViewController->dismissViewControllerAnimated(false);
                showLink(0);
            });
            return true;
        });
    }

    // The links of the command line, one after the other, each opened as
    // another app's would be and painted once its screen has settled.
    void showLink(int index)
    {
        if (index >= links_.size()) {
            finish(0);
            return;
        }
        const QString link = links_.at(index);
        const bool opened = app_->openURL(QUrl(link));
        report(QStringLiteral("link %1: %2").arg(link, opened ? QStringLiteral("opened") : QStringLiteral("not opened")));
        // Transitions, the screen's first requests and then its pictures:
        // painted once nothing has been outstanding for a second (at most 20 s).
        const double started = base::now();
        auto quietSince = std::make_shared<double>(started);
        poll([this, index, started, quietSince] {
            const double now = base::now();
            if (base::RunLoop::main().outstandingWork() != 0)
                *quietSince = now;
            if (now - *quietSince < 1.0 && now - started < 20)
                return false;
            save(QStringLiteral("7-link-%1.png").arg(index + 1));
            showLink(index + 1);
            return true;
        });
    }

    void save(const QString& name)
    {
        const QString path = QDir(folder_).filePath(name);
        if (renderer_.savePng(*app_->window, path))
            lines_ << QStringLiteral("picture: %1").arg(path);
    }

    void report(const QString& line) { lines_ << line; }

    void finish(int code)
    {
        lines_ << QStringLiteral("service: %1").arg(net::serviceBaseUrl().toString());
        QFile file(QDir(folder_).filePath(QStringLiteral("tour.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write((lines_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        QTextStream out(stdout);
        for (const QString& line : lines_)
            out << line << '\n';
        out.flush();
        base::RunLoop::main().quit(code);
    }

    std::shared_ptr<QOVAAppDelegate> app_;
    QString folder_;
    QStringList links_;
    host::Renderer renderer_;
    double started_ = 0;
    QStringList lines_;
};

} // namespace

int main(int argc, char** argv)
{
    base::configureAllocator();
    const Options options = readOptions(argc, argv);
    if (options.headless() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    base::applyPathArguments(arguments);
    // The in-app browser's engine: set up before any application object,
    // which is a QApplication for the engine's view.
    ui::prepareWebEngine();

    // One app per data root: a later start hands its links over and ends, a
    // headless run there ends at once; neither ever runs beside the app.
    // Before the application object, whose platform a start that only
    // hands over does not need (nor has, started without a display).
    device::SingleInstance instance;
    switch (instance.start(base::dataRoot(), options.links, !options.headless())) {
    case device::SingleInstance::Start::First:
        break;
    case device::SingleInstance::Start::HandedOver:
        std::puts("handed over to the app already running");
        std::fflush(stdout);
        return 0;
    case device::SingleInstance::Start::Refused:
        std::fprintf(stderr, "not started: %s\n", qPrintable(instance.errorString()));
        if (!options.headless())
            showRefusal(argc, argv, instance.errorString());
        return 2;
    }
    // A window needs its display: one that cannot be opened is said here,
    // where Qt's own platform would abort.
    if (QString why; !options.headless() && !host::canOpenDisplay(argc, argv, &why)) {
        std::fprintf(stderr, "not started: %s\n", qPrintable(why));
        return 2;
    }
    QApplication application(argc, argv);
    instance.answerFromLoop();
    if (!options.headless() && !instance.takesHandOvers())
        std::fputs("could not take links from later starts\n", stderr);
    // The font configuration and the font list are read once for all
    // threads: a thread of its own reads them while the main thread starts
    // the app (joined before the application object goes). It opens no font
    // file: each thread opens its own, under a lock the main thread would
    // wait for.
    std::jthread fontsAhead([] { ui::loadFontListAhead(); });
    installEverything();

    auto app = std::make_shared<QOVAAppDelegate>();
    QOVAAppDelegate::setShared(app);
    std::weak_ptr<QOVAAppDelegate> weakApp = app;
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [weakApp] {
        if (auto delegate = weakApp.lock())
            delegate->applicationWillTerminate();
    });
    app->didFinishLaunchingWithOptions();
    // The database driver is loaded on a worker while a first start waits
    // for its registration. Not before the launch: the loader's lock, held
    // while the driver and the SQLite library are mapped, stopped each
    // thread the launch starts (the first file saves, the network's) until
    // they were.
    QOVADressDesignStore::loadDriverAhead();
    // Above its memory budget the app is warned as a phone warns it: screens
    // out of sight let their views go, the picture caches empty, the
    // allocator hands the freed pages back, and so do mapped files.
    device::MemoryPressure& pressure = device::MemoryPressure::shared();
    pressure.setOnWarning([weakApp] {
        ui::ViewController::sendMemoryWarning();
        if (auto delegate = weakApp.lock())
            delegate->applicationDidReceiveMemoryWarning();
        ui::Image::clearNamedCache();
        ui::dropKeptDrawings();
        ui::releaseReusedPictureMemory();
        device::MemoryPressure::releaseFreeMemory();
        // Library code and fonts no longer in use (the web engine's once its
        // page has gone) are read again from their files when needed.
        device::MemoryPressure::releaseMappedFilePages();
    });
    // The budget counts the app's own memory (MemoryPressure::ownBytes()).
    // Its resident set holds besides the pages it shares with the web
    // engine's helper processes and the demo service (some 55 MB from the
    // web page on, on a quiet machine; more while other programs map the
    // same libraries), and the memory grows between looks: warned at
    // 128 MB, the resident set stays within 200 MB on a quiet machine.
    device::MemoryPressure::Settings pressureSettings;
    pressureSettings.budgetBytes = 128LL * 1024 * 1024;
    pressureSettings.quietTime = 5;
    pressure.start(pressureSettings);

    std::unique_ptr<Tour> tour;
    std::unique_ptr<host::Window> window;
    if (options.headless()) {
        // Nothing else activates a headless app: it becomes active once, at once.
        base::onMain([] { device::setApplicationState(device::ApplicationState::Active); });
        if (options.firstFrame) {
            paintFirstFrame(app);
        } else {
            tour = std::make_unique<Tour>(app, options.tourFolder, options.links);
            tour->start();
        }
    } else {
        window = std::make_unique<host::Window>(app->window);
        window->driveApplicationState();
        window->show();
        host::Window* shown = window.get();
        // Closing the last window ends the app, and the close holds: it stops
        // taking hand-overs at once (the ones not opened yet are answered
        // "closing", their starts go to the next app) and ends the loop. Qt's
        // own quit is only posted, and any window shown before its turn (the
        // receiver's below, for a hand-over already queued) would cancel it.
        QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application, [&instance] {
            if (!QGuiApplication::quitOnLastWindowClosed())
                return;
            instance.stopTakingHandOvers();
            base::RunLoop::main().quit(0);
        });
        // A start opens the first link it was given (each opens a screen;
        // a start given thousands opens one), as a hand-over does.
        instance.setReceiver([weakApp, shown](const QStringList& links) {
            shown->showNormal();
            shown->requestActivate();
            if (auto delegate = weakApp.lock(); delegate && !links.isEmpty())
                openLink(*delegate, links.first());
        });
        if (!options.links.isEmpty())
            openLink(*app, options.links.first());
        if (const QString pushHost = qEnvironmentVariable("QOVA_PUSH_URL"); !pushHost.isEmpty()) {
            QUrl address(pushHost);
            QUrlQuery query(address);
            query.addQueryItem(QStringLiteral("device"), device::pushDeviceToken());
            address.setQuery(query);
            device::RemoteNotifications::shared().fetchPushesFrom(address);
        }
    }
    const int code = base::RunLoop::main().run();
    // Ending: links handed over from now on go to the next app, and the
    // ones taken but not opened are told so (their starts try again).
    instance.stopTakingHandOvers();
    pressure.stop();
    // Views and controllers go while Qt is still there.
    window.reset();
    tour.reset();
    QOVAAppDelegate::setShared(nullptr);
    app.reset();
    // Settings still on their way to the disk are written before the end.
    base::waitForFileSaves();
    base::RunLoop::main().reset();
    ui::releaseWebEngine();
    return code;
}
