#include "platform/views/web_view.h"

#include "platform/base/dispatch.h"
#include "platform/base/modules.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/device/device_info.h"
#include "platform/device/memory_pressure.h"
#include "platform/views/delegate.h"
#include "platform/views/painting.h"
#include "platform/views/web_engine_module.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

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
    // The engine, loaded after the application object was made, expects
    // the contexts shared as if it had been there from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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

// The engine, loaded and started by the first web view (null when its
// library cannot be loaded: web views then stay blank).
WebEngineModule* engineModule()
{
    static WebEngineModule* module = nullptr;
    if (engineStarted)
        return module;
    engineStarted = true;
    const auto entry = reinterpret_cast<WebEngineModuleEntry>(
        base::moduleEntry(QStringLiteral("webengine"), kWebEngineModuleEntryName));
    if (!entry)
        return nullptr;
    WebEngineSetup setup;
    setup.storagePath = base::libraryPath() + QStringLiteral("/WebEngine");
    setup.cachePath = base::cachesPath() + QStringLiteral("/WebEngine");
    setup.appSchemes = appSchemes();
    module = entry(kWebEngineModuleVersion, setup);
    if (!module)
        qWarning("WebView: the web engine's library is of another version; web pages stay blank");
    return module;
}

// One web view's outstanding work on the main loop: held while something of
// the engine's is on its way (a load, a script's result, the first picture
// of a loaded page), so that a test's runUntilIdle() waits for it, and let
// go while the page waits for the answer to a dialog, which only the user
// gives (the load or script the dialog holds up goes on after it).
class WorkGate {
public:
    ~WorkGate()
    {
        pieces_ = 0;
        update();
    }
    void add(int pieces)
    {
        pieces_ += pieces;
        update();
    }
    void waitForUser(int dialogs)
    {
        waitingDialogs_ += dialogs;
        update();
    }

private:
    void update()
    {
        const bool hold = pieces_ > 0 && waitingDialogs_ == 0;
        if (hold == held_)
            return;
        held_ = hold;
        if (hold)
            base::RunLoop::main().beginWork();
        else
            base::RunLoop::main().endWork();
    }
    int pieces_ = 0;
    int waitingDialogs_ = 0;
    bool held_ = false;
};

// One piece of a view's outstanding work that is either on its way or not.
class WorkToken {
public:
    explicit WorkToken(std::shared_ptr<WorkGate> gate) : gate_(std::move(gate)) {}
    void begin()
    {
        if (!held_)
            gate_->add(1);
        held_ = true;
    }
    void end()
    {
        if (held_)
            gate_->add(-1);
        held_ = false;
    }
    bool held() const { return held_; }
    ~WorkToken() { end(); }

private:
    std::shared_ptr<WorkGate> gate_;
    bool held_ = false;
};

} // namespace webengine

using namespace webengine;

void releaseWebEngine()
{
    if (engineStarted)
        if (WebEngineModule* module = engineModule())
            module->release();
}

WebPageDialog::WebPageDialog(WebDialogKind kind, QString message, QString defaultText, Answer answer)
    : kind_(kind), message_(std::move(message)), defaultText_(std::move(defaultText)), answer_(std::move(answer))
{
}

WebPageDialog::~WebPageDialog()
{
    cancel();
}

void WebPageDialog::accept(const QString& text)
{
    answer(true, text);
}

void WebPageDialog::cancel()
{
    answer(false, QString());
}

void WebPageDialog::answer(bool accepted, const QString& text)
{
    if (const Answer give = std::exchange(answer_, nullptr))
        give(accepted, text);
}

struct WebView::Engine {
    std::unique_ptr<WebEnginePage> page;
    // The main loop's time of the last tap or key press (< 0: none pending).
    double userActionAt = -1;
    // The page's dialogs of this document: when they came, and whether
    // further ones are dropped.
    QList<double> dialogTimes;
    bool dialogsSuppressed = false;
    // A new window's address the delegate let through, loaded in this view.
    QUrl approvedNewWindow;
    QImage image;
    int frames = 0;
    double lastFrameTime = 0;
    bool grabQueued = false;
    std::shared_ptr<WorkGate> work = std::make_shared<WorkGate>();
    WorkToken loading{work};
    WorkToken awaitingFrame{work};
    QTimer settle;
    double scale = 1;
    // The zoom of the page now shown (the screen's scale, or less for a page
    // shrunk to fit) and its address. The engine does not keep a page's zoom
    // through every load: a navigation it starts and then drops (one the
    // delegate refused, an app link that opens a screen) leaves the page it
    // still shows at one pixel to the CSS pixel, half its size at scale 2.
    // Every load that ends puts the zoom back.
    double pageZoom = 1;
    QUrl pageUrl;
    // A touch in progress.
    Point touchStart;
    Point touchLast;
    bool dragging = false;
    bool touching = false;

    QWidget* input() const { return page ? page->input() : nullptr; }
};

namespace {

QSize pixelSize(const Size& size, double scale)
{
    return QSize(std::max(1, int(std::lround(size.width * scale))), std::max(1, int(std::lround(size.height * scale))));
}

} // namespace

WebView::WebView(const Rect& frame)
    : View(frame), engine_(std::make_unique<Engine>())
{
    Engine& e = *engine_;
    e.scale = device::info().scale > 0 ? device::info().scale : 1;
    e.pageZoom = e.scale;
    e.settle.setSingleShot(true);
    QObject::connect(&e.settle, &QTimer::timeout, [&e] { e.awaitingFrame.end(); });
    // The engine's library with its first page takes about 100 MB of the
    // resident set, some 30 MB of it shared with the engine's helper
    // processes and so not the app's own (what the budget counts), a page
    // of a started engine about 30 MB: the app makes room first when that
    // would cross its memory budget.
    constexpr qint64 kEngineStartBytes = 70LL * 1024 * 1024;
    constexpr qint64 kPageBytes = 30LL * 1024 * 1024;
    device::MemoryPressure::shared().expectGrowth(engineStarted ? kPageBytes : kEngineStartBytes);
    WebEngineModule* module = engineModule();
    if (!module)
        return;

    // The engine's events come on Qt's event loop; each is handed to the
    // main loop, with the view held weakly.
    WebPageEvents events;
    events.navigation = [this](const QUrl& url, WebNavigationType type) {
        if (!isLoadableUrl(url))
            return false;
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
    events.newWindow = [this](const QUrl& url, bool userInitiated) {
        auto self = std::static_pointer_cast<WebView>(weak_from_this().lock());
        if (!self || !isLoadableUrl(url))
            return;
        const WebNavigationType type = userInitiated ? WebNavigationType::LinkClicked : WebNavigationType::Other;
        if (auto d = answering(delegate, WebViewDelegate::Op::ShouldStartLoad))
            if (!d->shouldStartLoadWithRequest(*this, url, type))
                return;
        engine_->approvedNewWindow = url;
        engine_->page->load(url);
    };
    events.dialog = [this](WebDialogKind kind, const QString& message, const QString& defaultText,
                           WebPageEvents::DialogAnswer pageAnswer) {
        Engine& e = *engine_;
        const double now = base::now();
        e.dialogTimes.removeIf([now](double at) { return now - at > kDialogBurstTime; });
        if (e.dialogTimes.size() >= kDialogBurst)
            e.dialogsSuppressed = true;
        if (e.dialogsSuppressed) {
            if (pageAnswer)
                pageAnswer(false, QString());
            return;
        }
        e.dialogTimes.append(now);
        WebPageDialog::Answer answer;
        if (pageAnswer) {
            e.work->waitForUser(1);
            answer = [pageAnswer, work = e.work](bool accepted, const QString& text) {
                work->waitForUser(-1);
                pageAnswer(accepted, text);
            };
        }
        auto dialog = std::make_shared<WebPageDialog>(kind, message, defaultText, std::move(answer));
        std::weak_ptr<View> weak = weak_from_this();
        base::onMain([weak, dialog] {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self)
                return;
            if (auto d = answering(self->delegate, WebViewDelegate::Op::ShowPageDialog))
                d->showPageDialog(*self, dialog);
        });
    };
    events.repainted = [this] {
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
            if (!e.page)
                return;
            e.image = e.page->grab();
            ++e.frames;
            e.lastFrameTime = base::now();
            self->setNeedsDisplay();
            // After a load, the page counts as drawn once its pictures
            // have stopped changing for a moment.
            if (e.awaitingFrame.held() && !e.page->isLoading())
                e.settle.start(kSettleTime);
        });
    };
    events.loadStarted = [this] {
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
    };
    events.loadFinished = [this](bool ok) {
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
        // A page loaded starts at one CSS pixel to the point (and is then
        // fitted); a load that failed or was dropped leaves the page that was
        // shown, at its own zoom, unless it showed another (an error page).
        const QUrl shown = e.page->url();
        if (ok || shown != e.pageUrl)
            e.pageZoom = e.scale;
        e.pageUrl = shown;
        e.page->setZoomFactor(e.pageZoom);
        if (ok && scalesPageToFit_)
            fitPageToWidth();
    };
    e.page = module->createPage(pixelSize(frame.size, e.scale), e.scale, std::move(events));
}

void WebView::fitPageToWidth()
{
    // A page wider than the view is shown smaller until its whole width
    // fits; a page that fits keeps one CSS pixel to the point.
    std::weak_ptr<View> weak = weak_from_this();
    engine_->page->runJavaScript(
        QStringLiteral("Math.max(document.documentElement ? document.documentElement.scrollWidth : 0,"
                       " document.body ? document.body.scrollWidth : 0)"),
        ScriptWorld::Isolated, [weak](const QVariant& result) {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self || !self->engine_->page)
                return;
            Engine& e = *self->engine_;
            const double pageWidth = result.toDouble();
            const double width = self->bounds().size.width;
            if (pageWidth > width && width > 0) {
                e.pageZoom = std::max(0.25, e.scale * width / pageWidth);
                e.page->setZoomFactor(e.pageZoom);
            }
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
        engine_->page->stop();
}

void WebView::reload()
{
    if (engine_->page)
        engine_->page->reload();
}

void WebView::goBack()
{
    if (engine_->page)
        engine_->page->back();
}

void WebView::goForward()
{
    if (engine_->page)
        engine_->page->forward();
}

bool WebView::canGoBack() const
{
    return engine_->page && engine_->page->canGoBack();
}

bool WebView::canGoForward() const
{
    return engine_->page && engine_->page->canGoForward();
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
    engine_->work->add(1);
    engine_->page->runJavaScript(script, world, [done = std::move(done), work = engine_->work](const QVariant& result) {
        if (done)
            base::onMain([done, result] { done(result); });
        work->add(-1);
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
    // Told to the engine when it starts, before its first page.
    appSchemes().append(scheme);
}

QString WebView::userAgent()
{
    WebEngineModule* module = engineModule();
    return module ? module->userAgent() : QString();
}

void WebView::setUserAgent(const QString& userAgent)
{
    if (WebEngineModule* module = engineModule())
        module->setUserAgent(userAgent);
}

void WebView::deleteAllCookies()
{
    if (engineStarted) {
        if (WebEngineModule* module = engineModule())
            module->deleteAllCookies();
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
    if (e.page)
        e.page->resize(pixelSize(frame.size, e.scale));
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
    drawImageInBands(painter, QRectF(QPointF(b.origin.x, b.origin.y), points), image, QRectF(image.rect()));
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
