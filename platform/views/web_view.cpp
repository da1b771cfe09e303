#include "platform/views/web_view.h"

#include "platform/base/dispatch.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/views/delegate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWheelEvent>

#include <unistd.h>

#include <cmath>

// Tells a sanitizer build's settings (tests/support/sanitizer_options.cpp)
// that this program runs the engine, whose own code cannot pass one of the
// checks.
extern "C" const char qova_links_web_engine = 1;

namespace ui {

void prepareWebEngine()
{
    // Chromium refuses to run as root with its sandbox on.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        flags = (flags + " --disable-gpu").trimmed();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // The engine's own views draw with the software scene graph.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // Nothing draws with OpenGL, so the desktop's GL driver is not loaded
    // under a display (Mesa's software driver, loaded for nothing, leaves
    // allocations behind when the display closes).
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // Its informational start-up report is not wanted on every start.
    const QByteArray rules = qgetenv("QT_LOGGING_RULES");
    if (!rules.contains("qt.webenginecontext"))
        qputenv("QT_LOGGING_RULES", (rules.isEmpty() ? QByteArray() : rules + ";") + "qt.webenginecontext=false");
}

namespace webengine {

// The app's own schemes (registerScheme) and whether the engine started.
QStringList& appSchemes()
{
    static QStringList schemes;
    return schemes;
}
bool engineStarted = false;

// Loads of an app's own scheme that the delegate let through: nothing to show.
class NothingHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::UrlNotFound); }
};

// The engine's views of web views that went away. A view is deleted on a
// later turn of Qt's event loop, never inside the call that drops it (the
// engine may be in the middle of one of its own calls on that view); those
// still waiting at the end go in releaseWebEngine().
class Graveyard : public QObject {
public:
    using QObject::QObject;
    void bury(QWebEngineView* view)
    {
        views_.removeAll(nullptr);
        views_.append(view);
        view->deleteLater();
    }
    void release()
    {
        const auto views = std::exchange(views_, {});
        for (const QPointer<QWebEngineView>& view : views)
            delete view.data();
    }

private:
    QList<QPointer<QWebEngineView>> views_;
};

Graveyard* graveyard()
{
    static QPointer<Graveyard> yard;
    if (!yard && QCoreApplication::instance())
        yard = new Graveyard(QCoreApplication::instance());
    return yard;
}

// One profile for every web view of the process: cookies, cache and the
// user agent are shared. Kept under the data root; it goes with the
// application object.
QWebEngineProfile* sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        engineStarted = true;
        graveyard();
        const QString folder = base::libraryPath() + QStringLiteral("/WebEngine");
        QDir().mkpath(folder);
        // A named profile writes its first files into the desktop's data and
        // cache folders of the user before its own paths can be set (and the
        // engine keeps further files there): both point into the data root
        // before the engine starts.
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(base::cachesPath() + QStringLiteral("/WebEngine")));
        profile = new QWebEngineProfile(QStringLiteral("qova"), QCoreApplication::instance());
        profile->setPersistentStoragePath(folder + QStringLiteral("/storage"));
        profile->setCachePath(base::cachesPath() + QStringLiteral("/WebEngine"));
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        auto* nothing = new NothingHandler(profile);
        for (const QString& scheme : appSchemes())
            profile->installUrlSchemeHandler(scheme.toLatin1(), nothing);
    }
    return profile;
}

WebNavigationType navigationType(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return WebNavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return WebNavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return WebNavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return WebNavigationType::Reload;
    case QWebEnginePage::NavigationTypeTyped:
        return WebNavigationType::Typed;
    case QWebEnginePage::NavigationTypeRedirect:
        return WebNavigationType::Redirect;
    default:
        return WebNavigationType::Other;
    }
}

class Page : public QWebEnginePage {
public:
    using Hook = std::function<bool(const QUrl&, WebNavigationType)>;
    using DialogHook = std::function<void(WebDialogKind, const QString&)>;
    Page(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
    {
        // A page never reaches the machine's files.
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    }
    Hook hook;
    DialogHook dialog;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        if (!WebView::isLoadableUrl(url))
            return false;
        return !hook || hook(url, navigationType(type));
    }
    // The engine's own dialogs are boxes of their own beside the app's window
    // that hold everything in a nested event loop: none is shown. The page
    // gets its answer at once, and the app shows the message in its window.
    void javaScriptAlert(const QUrl&, const QString& message) override
    {
        if (dialog)
            dialog(WebDialogKind::Alert, message);
    }
    bool javaScriptConfirm(const QUrl&, const QString& message) override
    {
        if (dialog)
            dialog(WebDialogKind::Confirm, message);
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString& message, const QString&, QString*) override
    {
        if (dialog)
            dialog(WebDialogKind::Prompt, message);
        return false;
    }
    // No file dialog either: a page's file field gets no file.
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
};

// Calls `repainted` whenever the engine's view asks to be painted again.
class RepaintWatcher : public QObject {
public:
    std::function<void()> repainted;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && repainted)
            repainted();
        return QObject::eventFilter(object, event);
    }
};

// Outstanding work on the main loop while something of the engine's is on
// its way (a load, a script's result, the first picture of a loaded page),
// so that a test's runUntilIdle() waits for it.
class WorkToken {
public:
    void begin()
    {
        if (!held_)
            base::RunLoop::main().beginWork();
        held_ = true;
    }
    void end()
    {
        if (held_)
            base::RunLoop::main().endWork();
        held_ = false;
    }
    bool held() const { return held_; }
    ~WorkToken() { end(); }

private:
    bool held_ = false;
};

} // namespace webengine

using namespace webengine;

void releaseWebEngine()
{
    if (Graveyard* yard = graveyard())
        yard->release();
}

struct WebView::Engine {
    QPointer<QWebEngineView> view;
    Page* page = nullptr;
    // The main loop's time of the last tap or key press (< 0: none pending).
    double userActionAt = -1;
    // The page's dialogs of this document: when they came, and whether
    // further ones are dropped.
    QList<double> dialogTimes;
    bool dialogsSuppressed = false;
    // A new window's address the delegate let through, loaded in this view.
    QUrl approvedNewWindow;
    RepaintWatcher watcher;
    QImage image;
    int frames = 0;
    double lastFrameTime = 0;
    bool grabQueued = false;
    WorkToken loading;
    WorkToken awaitingFrame;
    QTimer settle;
    double scale = 1;
    // A touch in progress.
    Point touchStart;
    Point touchLast;
    bool dragging = false;
    bool touching = false;

    QWidget* input() const { return view ? view->focusProxy() : nullptr; }

    ~Engine()
    {
        watcher.repainted = nullptr;
        if (page) {
            page->hook = nullptr;
            page->dialog = nullptr;
            QObject::disconnect(page, nullptr, view, nullptr);
            page->triggerAction(QWebEnginePage::Stop);
        }
        // The engine's objects go with the application; without it they are
        // gone. Never deleted here: the engine may be inside a call on them.
        if (view) {
            view->removeEventFilter(&watcher);
            if (Graveyard* yard = graveyard())
                yard->bury(view.data());
        }
    }
};

WebView::WebView(const Rect& frame)
    : View(frame), engine_(std::make_unique<Engine>())
{
    Engine& e = *engine_;
    e.scale = device::info().scale > 0 ? device::info().scale : 1;
    e.view = new QWebEngineView;
    e.page = new Page(sharedProfile(), e.view);
    e.view->setPage(e.page);
    e.view->setAttribute(Qt::WA_DontShowOnScreen);
    // The engine's widget is no window of the app's: closing it (a web page
    // going away) never counts as the app's last window closing.
    e.view->setAttribute(Qt::WA_QuitOnClose, false);
    e.view->resize(std::max(1, int(std::lround(frame.size.width * e.scale))),
                   std::max(1, int(std::lround(frame.size.height * e.scale))));
    e.page->setZoomFactor(e.scale);
    e.view->show();
    e.view->installEventFilter(&e.watcher);
    e.settle.setSingleShot(true);
    QObject::connect(&e.settle, &QTimer::timeout, [&e] { e.awaitingFrame.end(); });

    // The engine's signals come on Qt's event loop; each is handed to the
    // main loop, with the view held weakly.
    e.page->hook = [this](const QUrl& url, WebNavigationType type) {
        auto self = std::static_pointer_cast<WebView>(weak_from_this().lock());
        if (!self)
            return true;
        Engine& e = *engine_;
        if (!e.approvedNewWindow.isEmpty() && url == e.approvedNewWindow) {
            e.approvedNewWindow.clear();
            return true; // already let through as the new window it was
        }
        if (auto d = answering(delegate, WebViewDelegate::Op::ShouldStartLoad))
            return d->shouldStartLoadWithRequest(*this, url, type);
        return true;
    };
    // A link with a target or window.open: the same decision as a
    // navigation, and then the same view.
    QObject::connect(e.page, &QWebEnginePage::newWindowRequested, e.view, [this](QWebEngineNewWindowRequest& request) {
        auto self = std::static_pointer_cast<WebView>(weak_from_this().lock());
        const QUrl url = request.requestedUrl();
        if (!self || !isLoadableUrl(url))
            return;
        const WebNavigationType type = request.isUserInitiated() ? WebNavigationType::LinkClicked : WebNavigationType::Other;
        if (auto d = answering(delegate, WebViewDelegate::Op::ShouldStartLoad))
            if (!d->shouldStartLoadWithRequest(*this, url, type))
                return;
        engine_->approvedNewWindow = url;
        engine_->page->load(url);
    });
    e.page->dialog = [this](WebDialogKind kind, const QString& message) {
        Engine& e = *engine_;
        if (e.dialogsSuppressed)
            return;
        const double now = base::now();
        e.dialogTimes.removeIf([now](double at) { return now - at > kDialogBurstTime; });
        if (e.dialogTimes.size() >= kDialogBurst) {
            e.dialogsSuppressed = true;
            return;
        }
        e.dialogTimes.append(now);
        std::weak_ptr<View> weak = weak_from_this();
        base::onMain([weak, kind, message] {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self)
                return;
            if (auto d = answering(self->delegate, WebViewDelegate::Op::ShowPageDialog))
                d->showPageDialog(*self, kind, message);
        });
    };
    e.watcher.repainted = [this] {
        Engine& e = *engine_;
        if (e.grabQueued)
            return;
        e.grabQueued = true;
        std::weak_ptr<View> weak = weak_from_this();
        base::onMain([weak] {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self)
                return;
            Engine& e = *self->engine_;
            e.grabQueued = false;
            if (!e.view)
                return;
            e.image = e.view->grab().toImage();
            ++e.frames;
            e.lastFrameTime = base::now();
            self->setNeedsDisplay();
            // After a load, the page counts as drawn once its pictures
            // have stopped changing for a moment.
            if (e.awaitingFrame.held() && !e.page->isLoading())
                e.settle.start(kSettleTime);
        });
    };
    QObject::connect(e.page, &QWebEnginePage::loadStarted, e.view, [this] {
        // Another page: its dialogs are counted afresh.
        engine_->dialogTimes.clear();
        engine_->dialogsSuppressed = false;
        engine_->loading.begin();
        engine_->page->setZoomFactor(engine_->scale);
        std::weak_ptr<View> weak = weak_from_this();
        base::onMain([weak] {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self)
                return;
            if (auto d = answering(self->delegate, WebViewDelegate::Op::DidStartLoad))
                d->didStartLoad(*self);
        });
    });
    QObject::connect(e.page, &QWebEnginePage::loadFinished, e.view, [this](bool ok) {
        Engine& e = *engine_;
        // The page's first picture after the load is on its way.
        if (ok)
            e.awaitingFrame.begin();
        std::weak_ptr<View> weak = weak_from_this();
        base::onMain([weak, ok] {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self)
                return;
            self->engine_->loading.end();
            const auto op = ok ? WebViewDelegate::Op::DidFinishLoad : WebViewDelegate::Op::DidFailLoad;
            if (auto d = answering(self->delegate, op)) {
                if (ok)
                    d->didFinishLoad(*self);
                else
                    d->didFailLoad(*self);
            }
        });
        // A page that does not repaint after its load keeps nobody waiting.
        if (ok)
            e.settle.start(kSettleLimit);
        if (ok && scalesPageToFit_)
            fitPageToWidth();
    });
}

void WebView::fitPageToWidth()
{
    // A page wider than the view is shown smaller until its whole width
    // fits; a page that fits keeps one CSS pixel to the point.
    std::weak_ptr<View> weak = weak_from_this();
    engine_->page->runJavaScript(
        QStringLiteral("Math.max(document.documentElement ? document.documentElement.scrollWidth : 0,"
                       " document.body ? document.body.scrollWidth : 0)"),
        QWebEngineScript::ApplicationWorld, [weak](const QVariant& result) {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self || !self->engine_->page)
                return;
            Engine& e = *self->engine_;
            const double pageWidth = result.toDouble();
            const double width = self->bounds().size.width;
            if (pageWidth > width && width > 0)
                e.page->setZoomFactor(std::max(0.25, e.scale * width / pageWidth));
        });
}

WebView::~WebView() = default;

void WebView::loadRequest(const QUrl& url)
{
    if (engine_->page && isLoadableUrl(url))
        engine_->page->load(url);
}

bool WebView::isLoadableUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("about")
        || scheme == QLatin1String("data") || appSchemes().contains(scheme);
}

bool WebView::hasUserAction() const
{
    const double at = engine_->userActionAt;
    return at >= 0 && base::now() - at <= kUserActionTime;
}

bool WebView::takeUserAction()
{
    const bool had = hasUserAction();
    engine_->userActionAt = -1;
    return had;
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseUrl)
{
    if (engine_->page)
        engine_->page->setHtml(html, baseUrl);
}

void WebView::stopLoading()
{
    if (engine_->page)
        engine_->page->triggerAction(QWebEnginePage::Stop);
}

void WebView::reload()
{
    if (engine_->page)
        engine_->page->triggerAction(QWebEnginePage::Reload);
}

void WebView::goBack()
{
    if (engine_->page)
        engine_->page->triggerAction(QWebEnginePage::Back);
}

void WebView::goForward()
{
    if (engine_->page)
        engine_->page->triggerAction(QWebEnginePage::Forward);
}

bool WebView::canGoBack() const
{
    return engine_->page && engine_->page->action(QWebEnginePage::Back)->isEnabled();
}

bool WebView::canGoForward() const
{
    return engine_->page && engine_->page->action(QWebEnginePage::Forward)->isEnabled();
}

bool WebView::isLoading() const
{
    return engine_->page && engine_->page->isLoading();
}

QUrl WebView::url() const
{
    return engine_->page ? engine_->page->url() : QUrl();
}

QString WebView::title() const
{
    return engine_->page ? engine_->page->title() : QString();
}

void WebView::evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> done, ScriptWorld world)
{
    if (!engine_->page) {
        if (done)
            base::onMain([done = std::move(done)] { done(QVariant()); });
        return;
    }
    // The engine answers every call, also with nothing when the page goes
    // first; until then the main loop counts it as outstanding.
    base::RunLoop::main().beginWork();
    const quint32 worldId = world == ScriptWorld::Isolated ? quint32(QWebEngineScript::ApplicationWorld)
                                                           : quint32(QWebEngineScript::MainWorld);
    engine_->page->runJavaScript(script, worldId, [done = std::move(done)](const QVariant& result) {
        if (done)
            base::onMain([done, result] { done(result); });
        base::RunLoop::main().endWork();
    });
}

QImage WebView::pageImage() const
{
    return engine_->image;
}

int WebView::framesReceived() const
{
    return engine_->frames;
}

double WebView::lastFrameTime() const
{
    return engine_->lastFrameTime;
}

void WebView::registerScheme(const QString& scheme)
{
    if (engineStarted || appSchemes().contains(scheme)) {
        if (engineStarted && !appSchemes().contains(scheme))
            qWarning("WebView: scheme %s registered after the first web view: ignored", qPrintable(scheme));
        return;
    }
    QWebEngineUrlScheme own(scheme.toLatin1());
    own.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(own);
    appSchemes().append(scheme);
}

QString WebView::userAgent()
{
    return sharedProfile()->httpUserAgent();
}

void WebView::setUserAgent(const QString& userAgent)
{
    sharedProfile()->setHttpUserAgent(userAgent);
}

void WebView::deleteAllCookies()
{
    if (engineStarted) {
        sharedProfile()->cookieStore()->deleteAllCookies();
        return;
    }
    // The engine keeps its cookies in one database of the profile's storage.
    const QString storage = base::libraryPath() + QStringLiteral("/WebEngine/storage/");
    for (const char* name : {"Cookies", "Cookies-journal"})
        QFile::remove(storage + QString::fromLatin1(name));
}

void WebView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    Engine& e = *engine_;
    if (e.view)
        e.view->resize(std::max(1, int(std::lround(frame.size.width * e.scale))),
                       std::max(1, int(std::lround(frame.size.height * e.scale))));
}

void WebView::draw(QPainter& painter, const Rect&)
{
    const QImage& image = engine_->image;
    if (image.isNull())
        return;
    const Rect b = bounds();
    // The picture is the engine's view at the screen's scale; its size in
    // points may lag a resize by a frame: it keeps its top-left corner.
    const QSizeF points(image.width() / engine_->scale, image.height() / engine_->scale);
    painter.drawImage(QRectF(QPointF(b.origin.x, b.origin.y), points), image);
}

namespace webengine {

void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Moves the page's content by (dx, dy) pixels (positive: towards the
// bottom right, showing what is above and left). The engine scrolls by the
// wheel's turn, not its pixels: a notch (120) is the desktop's lines per
// notch at 20 pixels a line.
void sendWheel(QWidget* target, QPointF at, double dx, double dy)
{
    const double perNotch = std::max(1, QApplication::wheelScrollLines()) * 20.0;
    const QPoint angle(int(std::lround(dx * 120 / perNotch)), int(std::lround(dy * 120 / perNotch)));
    const QPoint pixels(int(std::lround(dx)), int(std::lround(dy)));
    QWheelEvent wheel(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &wheel);
}

} // namespace webengine

void WebView::touchesBegan(const TouchSet& touches, const Event&)
{
    Engine& e = *engine_;
    if (touches.empty())
        return;
    becomeFirstResponder();
    e.touching = true;
    e.dragging = false;
    e.touchStart = e.touchLast = touches.front()->locationInView(this);
}

void WebView::touchesMoved(const TouchSet& touches, const Event&)
{
    Engine& e = *engine_;
    if (!e.touching || touches.empty())
        return;
    const Point at = touches.front()->locationInView(this);
    if (!e.dragging && std::hypot(at.x - e.touchStart.x, at.y - e.touchStart.y) >= kTapSlop)
        e.dragging = true;
    if (e.dragging) {
        // The page follows the finger: a drag down shows what is above.
        const double dx = at.x - e.touchLast.x, dy = at.y - e.touchLast.y;
        e.touchLast = at;
        if (QWidget* target = e.input()) {
            sendWheel(target, QPointF(at.x * e.scale, at.y * e.scale), dx * e.scale, dy * e.scale);
        }
    }
}

void WebView::touchesEnded(const TouchSet& touches, const Event&)
{
    Engine& e = *engine_;
    if (!e.touching)
        return;
    e.touching = false;
    if (e.dragging || touches.empty())
        return;
    QWidget* target = e.input();
    if (!target)
        return;
    const Point at = touches.front()->locationInView(this);
    const QPointF pos(at.x * e.scale, at.y * e.scale);
    e.userActionAt = base::now();
    sendMouse(target, QEvent::MouseMove, pos, Qt::NoButton);
    sendMouse(target, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

void WebView::touchesCancelled(const TouchSet&, const Event&)
{
    engine_->touching = false;
    engine_->dragging = false;
}

void WebView::scrollWheel(double dx, double dy)
{
    Engine& e = *engine_;
    QWidget* target = e.input();
    if (!target)
        return;
    // dx, dy move the content's offset; the engine takes the wheel's turn.
    const QPointF pos(bounds().size.width * e.scale / 2, bounds().size.height * e.scale / 2);
    sendWheel(target, pos, -dx * e.scale, -dy * e.scale);
}

namespace {

void sendFocus(QWidget* target, QEvent::Type type)
{
    if (!target)
        return;
    QFocusEvent event(type, Qt::MouseFocusReason);
    QApplication::sendEvent(target, &event);
}

} // namespace

bool WebView::becomeFirstResponder()
{
    const bool was = isFirstResponder();
    if (!View::becomeFirstResponder())
        return false;
    // The engine's view sits in a window that never becomes active: it is
    // told about the focus directly.
    if (!was)
        sendFocus(engine_->input(), QEvent::FocusIn);
    return true;
}

bool WebView::resignFirstResponder()
{
    const bool was = isFirstResponder();
    const bool resigned = View::resignFirstResponder();
    if (was && resigned)
        sendFocus(engine_->input(), QEvent::FocusOut);
    return resigned;
}

bool WebView::keyEvent(const QKeyEvent& event)
{
    QWidget* target = engine_->input();
    if (!target)
        return false;
    if (event.type() == QEvent::KeyPress)
        engine_->userActionAt = base::now();
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
                   event.nativeModifiers(), event.text(), event.isAutoRepeat(), ushort(event.count()));
    QApplication::sendEvent(target, &copy);
    return true;
}

} // namespace ui
