#pragma once

// The web engine (Qt WebEngine, Chromium, and the Qt Quick and QML it pulls
// in) lives in a library of its own, loaded when the first web view is made:
// a start that shows no page never maps it. This is all the app sees of it;
// both sides speak only Qt and the standard library, so the library needs
// nothing of the app's (platform/views/web_view.cpp loads it).

#include "platform/views/web_types.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace ui {

// What a page tells its view, on Qt's event loop.
struct WebPageEvents {
    // A navigation of the main frame; false refuses it. Asked while the
    // engine waits for the answer.
    std::function<bool(const QUrl& url, WebNavigationType type)> navigation;
    // A link with a target or window.open (never loaded by the engine itself).
    std::function<void(const QUrl& url, bool userInitiated)> newWindow;
    // The page's answer to a confirm or prompt: whether the user accepted
    // and, for a prompt, the text. Only the first call counts; a call after
    // the page went does nothing.
    using DialogAnswer = std::function<void(bool accepted, const QString& text)>;
    // alert, confirm and prompt. A confirm or prompt that comes with an
    // answer waits for it (the page is held until then, on its own side:
    // nothing waits here); without one (an alert, or a dialog the engine
    // had to answer by itself) the page has gone on already, a confirm or
    // prompt with "cancel".
    std::function<void(WebDialogKind kind, const QString& message, const QString& defaultText, DialogAnswer answer)>
        dialog;
    // The engine's view asked to be painted again.
    std::function<void()> repainted;
    std::function<void()> loadStarted;
    std::function<void(bool ok)> loadFinished;
};

// One page of the engine and its off-screen view. Going away stops the page
// and lets the engine's view go on a later turn of Qt's event loop, never
// inside the call that drops it.
class WebEnginePage {
public:
    virtual ~WebEnginePage() = default;
    virtual void load(const QUrl& url) = 0;
    virtual void setHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    // The history as WebView tells it: a form's result in the place of the
    // form's page.
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual bool isLoading() const = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual void setZoomFactor(double factor) = 0;
    // `done` is always called, with an invalid QVariant when the page went first.
    virtual void runJavaScript(const QString& script, ScriptWorld world,
                               std::function<void(const QVariant& result)> done) = 0;
    // The view's size in pixels.
    virtual void resize(const QSize& pixels) = 0;
    // The page as now drawn.
    virtual QImage grab() = 0;
    // The widget that takes the page's mouse, wheel, key and focus events
    // (null once the view went).
    virtual QWidget* input() const = 0;
};

// Where the engine keeps the profile every page shares, and the app's own
// schemes (navigations the delegate is asked about; loaded, they show nothing).
struct WebEngineSetup {
    QString storagePath;
    QString cachePath;
    QStringList appSchemes;
};

class WebEngineModule {
public:
    virtual ~WebEngineModule() = default;
    virtual std::unique_ptr<WebEnginePage> createPage(const QSize& pixels, double zoom, WebPageEvents events) = 0;
    virtual QString userAgent() = 0;
    virtual void setUserAgent(const QString& userAgent) = 0;
    virtual void deleteAllCookies() = 0;
    // Deletes the views of pages that went and are still waiting.
    virtual void release() = 0;
};

// The library's one entry: starts the engine (once; later calls give the
// same module) or answers null when `version` is not the library's.
inline constexpr int kWebEngineModuleVersion = 2;
using WebEngineModuleEntry = WebEngineModule* (*)(int version, const WebEngineSetup& setup);
inline constexpr const char* kWebEngineModuleEntryName = "qova_web_engine_module";

} // namespace ui
