#pragma once

// A web page in the view tree, on the web engine (Qt WebEngine, Chromium).
//
// The engine draws the page off screen; the view shows the engine's latest
// picture of it, taken again whenever the page repaints, and passes its
// touches, the wheel and the keys to the page: a tap clicks, a drag scrolls
// the page. Navigations, load events and script results reach the delegate
// on the main loop. The engine lives in a library of its own
// (libqova_webengine.so, web_engine_module.h), loaded when the first web view
// is made: until then the program has not mapped the engine at all.
//
// Before the application object is made, a program that shows web pages
// calls prepareWebEngine() and makes a QApplication (the engine's view is a
// widget): see program/main.cpp.

#include "platform/views/keyboard.h"
#include "platform/views/view.h"
#include "platform/views/web_types.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

namespace ui {

// Settings the engine must see before it starts: no sandbox when the process
// runs as root (Chromium refuses to start otherwise), no GPU. Call before the
// application object is made.
void prepareWebEngine();

// Deletes the engine's views of the web views that went away (the engine
// lets them go on a later turn of the event loop). Call once the last web
// view went, before the application object goes.
void releaseWebEngine();

class WebView;

// A page's alert, confirm or prompt, for the delegate to show inside the
// app. An alert only tells: the page has gone on. A confirm or prompt
// waits (the page is held on its own side; nothing here waits) until it
// is answered, once; one dropped unanswered is answered "cancel", so a
// delegate that shows none, or a view that goes with its dialog still up,
// never leaves the page waiting.
class WebPageDialog {
public:
    using Answer = std::function<void(bool accepted, const QString& text)>;
    // Without an answer the dialog waits for nothing (an alert, or a
    // confirm or prompt that had its answer already).
    WebPageDialog(WebDialogKind kind, QString message, QString defaultText, Answer answer);
    ~WebPageDialog();
    WebPageDialog(const WebPageDialog&) = delete;
    WebPageDialog& operator=(const WebPageDialog&) = delete;

    WebDialogKind kind() const { return kind_; }
    const QString& message() const { return message_; }
    // The text a prompt's field starts with.
    const QString& defaultText() const { return defaultText_; }
    // Whether the page waits for this dialog's answer (until it is given).
    bool waitsForAnswer() const { return bool(answer_); }

    // The user's OK: confirm() gives true, prompt() `text`.
    void accept(const QString& text = QString());
    // The user's cancel: confirm() gives false, prompt() null.
    void cancel();

private:
    void answer(bool accepted, const QString& text);

    WebDialogKind kind_;
    QString message_;
    QString defaultText_;
    Answer answer_;
};

// Told about a web view's navigations and loads; every operation is optional.
class WebViewDelegate {
public:
    enum class Op { ShouldStartLoad, DidStartLoad, DidFinishLoad, DidFailLoad, ShowPageDialog };
    virtual ~WebViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    // Asked for every navigation of the page's main frame (links, forms,
    // scripts, redirects, loads by code, new windows) to an address the view
    // loads at all (see WebView::isLoadableUrl); false refuses it. Called
    // while the engine waits for the answer.
    virtual bool shouldStartLoadWithRequest(WebView&, const QUrl&, WebNavigationType) { return true; }
    virtual void didStartLoad(WebView&) {}
    virtual void didFinishLoad(WebView&) {}
    virtual void didFailLoad(WebView&) {}
    // A page's dialog to show inside the app, on the main loop; a confirm or
    // prompt waits for its answer (see WebPageDialog). A page's dialogs
    // beyond WebView::kDialogBurst within kDialogBurstTime never come here
    // (until the view loads another page), so that a page cannot hold the
    // user in a row of questions: a confirm or prompt is then answered
    // "cancel" at once, as without a delegate.
    virtual void showPageDialog(WebView&, const std::shared_ptr<WebPageDialog>& /*dialog*/) {}
};

class WebView : public View, public KeyInput {
public:
    explicit WebView(const Rect& frame = {});
    ~WebView() override;

    std::weak_ptr<WebViewDelegate> delegate;

    void loadRequest(const QUrl& url);
    void loadHTMLString(const QString& html, const QUrl& baseUrl = QUrl());
    void stopLoading();
    void reload();
    // The page's history, in which a form's result (a code tried, a request
    // sent; with the redirects that follow it) takes the place of the page
    // the form was sent from: back from a result goes to what came before
    // the form's page, so that one back leaves a form however often it was
    // sent. Links and loads add entries as usual.
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;
    // The address of the page now shown (or being loaded).
    QUrl url() const;
    QString title() const;

    // Runs a script in the page. `done` gets its result (an invalid QVariant
    // when it gives none or failed) on the main loop, not inside this call.
    void evaluateJavaScript(const QString& script, std::function<void(const QVariant& result)> done = {},
                            ScriptWorld world = ScriptWorld::Page);

    // Whether the view loads an address at all: web addresses (http, https),
    // the app's own schemes (registerScheme; they load nothing), "about:"
    // and the markup of loadHTMLString. Files and every other scheme are
    // refused, whoever asks (a page, a link, the app's code).
    static bool isLoadableUrl(const QUrl& url);

    // A tap or key press on the view is a user action; the page's
    // navigations that follow within kUserActionTime may count as the user's.
    // takeUserAction() answers whether one is pending and uses it up, so that
    // one action starts one thing.
    bool hasUserAction() const;
    bool takeUserAction();
    static constexpr double kUserActionTime = 5; // seconds, on the main loop's clock

    // Pages are laid out for the view's width in points; when set, a loaded
    // page wider than the view is shown smaller so that its width fits.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }

    // The engine's latest picture of the page (pixels at the screen's scale)
    // and how many pictures have reached the view so far.
    QImage pageImage() const;
    int framesReceived() const;
    // When the latest picture reached the view, on the main loop's clock
    // (0 before the first).
    double lastFrameTime() const;

    // Makes addresses of an app's own scheme ("myapp://open?...") ordinary
    // navigations, which the delegate is asked about like any other (the
    // engine otherwise drops links of schemes it does not know without
    // asking). One that is let through loads nothing (a failed load). Call at
    // start-up, before the first web view is made; later calls are ignored.
    static void registerScheme(const QString& scheme);

    // The user agent every web view of the app sends (the engine's own until
    // set; set once for all web views).
    static QString userAgent();
    static void setUserAgent(const QString& userAgent);
    // Deletes every cookie of the web views' profile (the stored ones too),
    // without starting the engine when no page has been shown yet.
    static void deleteAllCookies();

    // View
    void setFrame(const Rect& frame) override;
    void draw(QPainter& painter, const Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void scrollWheel(double dx, double dy) override;
    bool canBecomeFirstResponder() const override { return true; }
    // The page has the keyboard focus while the view is the first responder.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // KeyInput
    bool keyEvent(const QKeyEvent& event) override;

    // After a load the main loop counts the page's drawing as outstanding
    // work until its pictures have not changed for kSettleTime (at most
    // kSettleLimit), so that a test's runUntilIdle() sees the drawn page.
    static constexpr int kSettleTime = 100;   // ms, real time
    static constexpr int kSettleLimit = 3000; // ms

    // A drag shorter than this many points is a tap.
    static constexpr double kTapSlop = 6;

    // A page's dialogs beyond this many within this time are dropped.
    static constexpr int kDialogBurst = 3;
    static constexpr double kDialogBurstTime = 5; // seconds, on the main loop's clock

private:
    void fitPageToWidth();

    struct Engine;
    std::unique_ptr<Engine> engine_;
    bool scalesPageToFit_ = false;
};

} // namespace ui
