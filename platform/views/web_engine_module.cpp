// The web engine's library (see web_engine_module.h): pages on Qt WebEngine
// with one shared profile. Loaded by the web view when the first page is
// made; it uses nothing of the app's but Qt.

#include "platform/views/web_engine_module.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <memory>

namespace ui {
namespace {

// The scheme through which a page's confirm() and prompt() reach the app.
const QByteArray kDialogScheme = QByteArrayLiteral("qova-page-dialog");

// Replaces the page's confirm() and prompt(), in every frame before the
// page's own scripts run, by ones that ask the app with a synchronous
// request of the dialog scheme. The request is answered when the user has
// answered, so the page waits in its own renderer and nothing of ours waits
// for it. Where the request cannot be made (a document that is unloading
// may make none) the engine's own dialog path answers: "cancel".
// `address` (no quote or backslash in it) names the page, so that an
// answer reaches only the page that asked.
QString dialogScript(const QString& address)
{
    static const QString source = QStringLiteral(R"JS((function () {
  'use strict';
  var address = %1;
  var Request = XMLHttpRequest, apply = Reflect.apply;
  var encode = encodeURIComponent, decode = decodeURIComponent;
  var open = Request.prototype.open, send = Request.prototype.send;
  var status = Object.getOwnPropertyDescriptor(Request.prototype, 'status').get;
  var response = Object.getOwnPropertyDescriptor(Request.prototype, 'responseText').get;
  var engineConfirm = window.confirm, enginePrompt = window.prompt;
  function text(value) { return value === undefined ? '' : String(value); }
  // The user's answer: {text} for OK, false for cancel; null when the app
  // could not be asked.
  function ask(kind, message, value) {
    try {
      var request = new Request();
      apply(open, request, ['GET', address + '&kind=' + kind + '&message=' + encode(message)
                                   + '&default=' + encode(value), false]);
      apply(send, request, []);
      if (apply(status, request, []) !== 200)
        return null;
      var answer = apply(response, request, []);
      return answer[0] === '1' ? { text: decode(answer.substring(1)) } : false;
    } catch (e) {
      return null;
    }
  }
  function confirm(message) {
    message = text(message);
    var answer = ask('confirm', message, '');
    return answer === null ? apply(engineConfirm, window, [message]) : answer !== false;
  }
  function prompt(message, value) {
    message = text(message);
    value = text(value);
    var answer = ask('prompt', message, value);
    if (answer === null)
      return apply(enginePrompt, window, [message, value]);
    return answer === false ? null : answer.text;
  }
  Object.defineProperty(window, 'confirm', { value: confirm, writable: true, enumerable: true, configurable: true });
  Object.defineProperty(window, 'prompt', { value: prompt, writable: true, enumerable: true, configurable: true });
})();)JS");
    return source.arg(QLatin1Char('\'') + address + QLatin1Char('\''));
}

// A confirm or prompt waiting for its answer: the request the page waits on.
struct PendingAnswer {
    QPointer<QWebEngineUrlRequestJob> job;

    // Ends the page's wait (once; nothing when the engine dropped the request).
    void answer(bool accepted, const QString& text)
    {
        QWebEngineUrlRequestJob* request = job.data();
        job.clear();
        if (!request)
            return;
        auto* body = new QBuffer(request);
        body->setData(accepted ? "1" + QUrl::toPercentEncoding(text) : QByteArray("0"));
        body->open(QIODevice::ReadOnly);
        request->reply(QByteArrayLiteral("text/plain"), body);
    }
};

class Page;

// The pages that may ask, by the name in their dialog address.
QHash<QString, QPointer<Page>>& askingPages()
{
    static QHash<QString, QPointer<Page>> pages;
    return pages;
}

// Loads of an app's own scheme that the delegate let through: nothing to show.
class NothingHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::UrlNotFound); }
};

// The engine's views of pages that went away. A view is deleted on a later
// turn of Qt's event loop, never inside the call that drops it (the engine
// may be in the middle of one of its own calls on that view); those still
// waiting at the end go in release().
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
    Page(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
    {
        // A page never reaches the machine's files.
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);

        // A name no other page can guess: a page can ask only for itself.
        quint32 bits[4];
        QRandomGenerator::system()->fillRange(bits);
        name_ = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bits), sizeof bits).toHex());
        askingPages().insert(name_, this);
        QWebEngineScript dialogs;
        dialogs.setName(QStringLiteral("page-dialogs"));
        dialogs.setInjectionPoint(QWebEngineScript::DocumentCreation);
        dialogs.setWorldId(QWebEngineScript::MainWorld);
        dialogs.setRunsOnSubFrames(true);
        dialogs.setSourceCode(dialogScript(QString::fromLatin1(kDialogScheme) + QStringLiteral(":ask?page=") + name_));
        scripts().insert(dialogs);
    }
    ~Page() override
    {
        askingPages().remove(name_);
        cancelPendingDialogs();
    }
    WebPageEvents* events = nullptr;

    // A confirm or prompt of this page, asked through the dialog scheme.
    void ask(QWebEngineUrlRequestJob* job, WebDialogKind kind, const QString& message, const QString& defaultText)
    {
        auto pending = std::make_shared<PendingAnswer>();
        pending->job = job;
        if (!events || !events->dialog) {
            pending->answer(false, QString());
            return;
        }
        pending_.removeIf([](const std::shared_ptr<PendingAnswer>& p) { return !p->job; });
        pending_.append(pending);
        events->dialog(kind, message, defaultText,
                       [pending](bool accepted, const QString& text) { pending->answer(accepted, text); });
    }

    // The page goes: what it still waits for is answered "cancel".
    void cancelPendingDialogs()
    {
        const auto pending = std::exchange(pending_, {});
        for (const auto& p : pending)
            p->answer(false, QString());
    }

    // Back and forward. A form's result takes the place of the page the
    // form was sent from: each try of a form is not one more step back
    // through old results, and one back leaves a form's page however often
    // it was sent. The engine's history keeps its entries (it removes
    // none); back and forward pass over those a result took the place of.
    bool canGoBack() { return historyStep(-1) >= 0; }
    bool canGoForward() { return historyStep(1) >= 0; }
    void goBack() { goToHistoryEntry(historyStep(-1)); }
    void goForward() { goToHistoryEntry(historyStep(1)); }

    // The history as the engine now has it: entries gone are forgotten, a
    // new entry is never passed over, and a form's result, once it is the
    // entry after the form's page, takes that page's place.
    void noteHistory()
    {
        QWebEngineHistory* entries = history();
        const int count = entries->count();
        const int current = entries->currentItemIndex();
        passedOver_.resize(count);
        if (current < 0 || current >= count)
            return;
        if (current != lastCurrent_ && lastNavigation_ != NavigationTypeBackForward)
            passedOver_[current] = false;
        lastCurrent_ = current;
        if (formFrom_ >= 0 && current == formFrom_ + 1) {
            passedOver_[formFrom_] = true;
            formFrom_ = -1;
        }
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        const bool accepted = !events || !events->navigation || events->navigation(url, navigationType(type));
        if (type == NavigationTypeRedirect) {
            // A redirect continues the navigation it follows (a form's
            // result is often a redirect to it); refused, that one ends.
            if (!accepted)
                formFrom_ = -1;
        } else if (accepted) {
            lastNavigation_ = type;
            lastCurrent_ = -1;
            formFrom_ = type == NavigationTypeFormSubmitted ? history()->currentItemIndex() : -1;
        }
        return accepted;
    }
    // The engine's own dialogs are boxes of their own beside the app's window
    // that hold everything in a nested event loop: none is shown. An alert
    // goes on at once, and the app shows the message in its window; a
    // confirm or prompt normally comes through the dialog scheme, and one
    // that still reaches the engine's path is answered "cancel" at once.
    void javaScriptAlert(const QUrl&, const QString& message) override { tell(WebDialogKind::Alert, message); }
    bool javaScriptConfirm(const QUrl&, const QString& message) override
    {
        tell(WebDialogKind::Confirm, message);
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString& message, const QString&, QString*) override
    {
        tell(WebDialogKind::Prompt, message);
        return false;
    }
    // No file dialog either: a page's file field gets no file.
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }

private:
    void tell(WebDialogKind kind, const QString& message)
    {
        if (events && events->dialog)
            events->dialog(kind, message, QString(), nullptr);
    }

    // The nearest entry before (-1) or after (1) the current one that is
    // not passed over; -1 when there is none.
    int historyStep(int direction)
    {
        noteHistory();
        QWebEngineHistory* entries = history();
        const int count = entries->count();
        for (int i = entries->currentItemIndex() + direction; i >= 0 && i < count; i += direction)
            if (!passedOver_.value(i))
                return i;
        return -1;
    }
    void goToHistoryEntry(int index)
    {
        if (index >= 0)
            history()->goToItem(history()->itemAt(index));
    }

    QString name_;
    QList<std::shared_ptr<PendingAnswer>> pending_;
    // By history index: entries a form's result took the place of.
    QList<bool> passedOver_;
    // The entry a form was sent from while its navigation (with the
    // redirects that continue it) is under way; -1 when none is.
    int formFrom_ = -1;
    // The kind of the last navigation let through, and the entry that was
    // current when the history was last looked at after it (-1: not since).
    NavigationType lastNavigation_ = NavigationTypeTyped;
    int lastCurrent_ = -1;
};

// Requests of the dialog scheme: a page's confirm or prompt, handed to the
// page that asked; the request is answered later, when the user has.
class DialogHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrlQuery query(job->requestUrl());
        const QString kind = query.queryItemValue(QStringLiteral("kind"), QUrl::FullyDecoded);
        Page* page = askingPages().value(query.queryItemValue(QStringLiteral("page"), QUrl::FullyDecoded)).data();
        if (!page || (kind != QLatin1String("confirm") && kind != QLatin1String("prompt"))) {
            PendingAnswer{job}.answer(false, QString());
            return;
        }
        page->ask(job, kind == QLatin1String("confirm") ? WebDialogKind::Confirm : WebDialogKind::Prompt,
                  query.queryItemValue(QStringLiteral("message"), QUrl::FullyDecoded),
                  query.queryItemValue(QStringLiteral("default"), QUrl::FullyDecoded));
    }
};

// Calls `repainted` whenever the engine's view asks to be painted again.
class RepaintWatcher : public QObject {
public:
    std::function<void()>* repainted = nullptr;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && repainted && *repainted)
            (*repainted)();
        return QObject::eventFilter(object, event);
    }
};

class EnginePage : public WebEnginePage {
public:
    EnginePage(QWebEngineProfile* profile, Graveyard* graveyard, const QSize& pixels, double zoom,
               WebPageEvents events)
        : events_(std::move(events)), graveyard_(graveyard)
    {
        view_ = new QWebEngineView;
        page_ = new Page(profile, view_);
        page_->events = &events_;
        view_->setPage(page_);
        view_->setAttribute(Qt::WA_DontShowOnScreen);
        // The engine's widget is no window of the app's: closing it (a web
        // page going away) never counts as the app's last window closing.
        view_->setAttribute(Qt::WA_QuitOnClose, false);
        view_->resize(pixels.expandedTo(QSize(1, 1)));
        page_->setZoomFactor(zoom);
        view_->show();
        watcher_.repainted = &events_.repainted;
        view_->installEventFilter(&watcher_);
        QObject::connect(page_, &QWebEnginePage::newWindowRequested, view_, [this](QWebEngineNewWindowRequest& request) {
            if (events_.newWindow)
                events_.newWindow(request.requestedUrl(), request.isUserInitiated());
        });
        QObject::connect(page_, &QWebEnginePage::loadStarted, view_, [this] {
            if (events_.loadStarted)
                events_.loadStarted();
        });
        QObject::connect(page_, &QWebEnginePage::urlChanged, view_, [this] {
            if (page_)
                page_->noteHistory();
        });
        QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [this](bool ok) {
            if (page_)
                page_->noteHistory();
            if (events_.loadFinished)
                events_.loadFinished(ok);
        });
    }

    ~EnginePage() override
    {
        if (page_) {
            page_->events = nullptr;
            QObject::disconnect(page_, nullptr, view_, nullptr);
            page_->cancelPendingDialogs();
            page_->triggerAction(QWebEnginePage::Stop);
        }
        // The engine's objects go with the application; without it they are
        // gone. Never deleted here: the engine may be inside a call on them.
        if (view_) {
            view_->removeEventFilter(&watcher_);
            if (graveyard_)
                graveyard_->bury(view_.data());
        }
    }

    void load(const QUrl& url) override
    {
        if (page_)
            page_->load(url);
    }
    void setHtml(const QString& html, const QUrl& baseUrl) override
    {
        if (page_)
            page_->setHtml(html, baseUrl);
    }
    void stop() override { trigger(QWebEnginePage::Stop); }
    void reload() override { trigger(QWebEnginePage::Reload); }
    void back() override
    {
        if (page_)
            page_->goBack();
    }
    void forward() override
    {
        if (page_)
            page_->goForward();
    }
    bool canGoBack() const override { return page_ && page_->canGoBack(); }
    bool canGoForward() const override { return page_ && page_->canGoForward(); }
    bool isLoading() const override { return page_ && page_->isLoading(); }
    QUrl url() const override { return page_ ? page_->url() : QUrl(); }
    QString title() const override { return page_ ? page_->title() : QString(); }
    void setZoomFactor(double factor) override
    {
        if (page_)
            page_->setZoomFactor(factor);
    }
    void runJavaScript(const QString& script, ScriptWorld world,
                       std::function<void(const QVariant&)> done) override
    {
        if (!page_) {
            if (done)
                done(QVariant());
            return;
        }
        const quint32 worldId = world == ScriptWorld::Isolated ? quint32(QWebEngineScript::ApplicationWorld)
                                                               : quint32(QWebEngineScript::MainWorld);
        page_->runJavaScript(script, worldId, [done = std::move(done)](const QVariant& result) {
            if (done)
                done(result);
        });
    }
    void resize(const QSize& pixels) override
    {
        if (view_)
            view_->resize(pixels.expandedTo(QSize(1, 1)));
    }
    QImage grab() override { return view_ ? view_->grab().toImage() : QImage(); }
    QWidget* input() const override { return view_ ? view_->focusProxy() : nullptr; }

private:
    void trigger(QWebEnginePage::WebAction action)
    {
        if (page_)
            page_->triggerAction(action);
    }

    WebPageEvents events_;
    QPointer<QWebEngineView> view_;
    QPointer<Page> page_;
    RepaintWatcher watcher_;
    QPointer<Graveyard> graveyard_;
};

class Module : public WebEngineModule {
public:
    explicit Module(const WebEngineSetup& setup) : setup_(setup) {}

    std::unique_ptr<WebEnginePage> createPage(const QSize& pixels, double zoom, WebPageEvents events) override
    {
        return std::make_unique<EnginePage>(profile(), graveyard(), pixels, zoom, std::move(events));
    }
    QString userAgent() override { return profile()->httpUserAgent(); }
    void setUserAgent(const QString& userAgent) override { profile()->setHttpUserAgent(userAgent); }
    void deleteAllCookies() override { profile()->cookieStore()->deleteAllCookies(); }
    void release() override
    {
        if (graveyard_)
            graveyard_->release();
    }

private:
    Graveyard* graveyard()
    {
        if (!graveyard_ && QCoreApplication::instance())
            graveyard_ = new Graveyard(QCoreApplication::instance());
        return graveyard_;
    }

    // One profile for every page of the process: cookies, cache and the user
    // agent are shared. It goes with the application object.
    QWebEngineProfile* profile()
    {
        if (!profile_) {
            graveyard();
            QDir().mkpath(setup_.storagePath);
            // A named profile writes its first files into the desktop's data
            // and cache folders of the user before its own paths can be set
            // (and the engine keeps further files there): both point into
            // the app's folders before the engine starts.
            qputenv("XDG_DATA_HOME", QFile::encodeName(setup_.storagePath + QStringLiteral("/data")));
            qputenv("XDG_CACHE_HOME", QFile::encodeName(setup_.cachePath));
            profile_ = new QWebEngineProfile(QStringLiteral("qova"), QCoreApplication::instance());
            profile_->setPersistentStoragePath(setup_.storagePath + QStringLiteral("/storage"));
            profile_->setCachePath(setup_.cachePath);
            profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
            auto* nothing = new NothingHandler(profile_);
            for (const QString& scheme : setup_.appSchemes)
                profile_->installUrlSchemeHandler(scheme.toLatin1(), nothing);
            profile_->installUrlSchemeHandler(kDialogScheme, new DialogHandler(profile_));
        }
        return profile_;
    }

    WebEngineSetup setup_;
    QPointer<QWebEngineProfile> profile_;
    QPointer<Graveyard> graveyard_;
};

} // namespace
} // namespace ui

extern "C" __attribute__((visibility("default"))) ui::WebEngineModule* qova_web_engine_module(
    int version, const ui::WebEngineSetup& setup)
{
    if (version != ui::kWebEngineModuleVersion)
        return nullptr;
    static ui::Module* module = nullptr;
    if (!module) {
        // The app's schemes are known to the engine before its first profile.
        for (const QString& scheme : setup.appSchemes) {
            QWebEngineUrlScheme own(scheme.toLatin1());
            own.setSyntax(QWebEngineUrlScheme::Syntax::Path);
            QWebEngineUrlScheme::registerScheme(own);
        }
        // The dialog scheme is asked from pages of any origin, also of
        // https pages and pages whose security policy limits their requests.
        QWebEngineUrlScheme dialogs(ui::kDialogScheme);
        dialogs.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        dialogs.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                         | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
        QWebEngineUrlScheme::registerScheme(dialogs);
        module = new ui::Module(setup);
    }
    return module;
}
