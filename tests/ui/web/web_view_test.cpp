// The web page view on the real engine against a loopback site: loads and
// their events on the main loop, the page's pictures in the view tree,
// touches and the wheel reaching the page, history, scripts, the user agent.

#include "tests/ui/web/web_test_support.h"

#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/web_view.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>

namespace {

class RecordingDelegate : public ui::WebViewDelegate {
public:
    bool implements(Op) const override { return true; }
    bool shouldStartLoadWithRequest(ui::WebView&, const QUrl& url, ui::WebNavigationType type) override
    {
        asked.append({url, type});
        return !refuse || !refuse(url);
    }
    void didStartLoad(ui::WebView&) override { events << QStringLiteral("start"); }
    void didFinishLoad(ui::WebView&) override
    {
        events << QStringLiteral("finish");
        ++finished;
    }
    void didFailLoad(ui::WebView&) override
    {
        events << QStringLiteral("fail");
        ++failed;
    }
    void showPageDialog(ui::WebView&, const std::shared_ptr<ui::WebPageDialog>& dialog) override
    {
        static const char* const names[] = {"alert", "confirm", "prompt"};
        dialogs << QStringLiteral("%1 %2").arg(QLatin1String(names[int(dialog->kind())]), dialog->message());
        if (answer)
            answer(*dialog);
        else
            shown.push_back(dialog);
        if (onDialog)
            onDialog();
    }

    QList<QPair<QUrl, ui::WebNavigationType>> asked;
    QStringList dialogs;
    // Answers each dialog as it comes; unset, the dialogs are kept in `shown`.
    std::function<void(ui::WebPageDialog&)> answer;
    std::vector<std::shared_ptr<ui::WebPageDialog>> shown;
    std::function<void()> onDialog;
    QStringList events;
    int finished = 0;
    int failed = 0;
    std::function<bool(const QUrl&)> refuse;
};

class WebViewTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
        root->setBackgroundColor(ui::Color::white());
        web = std::make_shared<ui::WebView>(ui::Rect{{0, 20}, {375, 600}});
        root->addSubview(web);
        delegate = std::make_shared<RecordingDelegate>();
        web->delegate = delegate;
    }
    void TearDown() override
    {
        web.reset();
        root.reset();
        MainLoopTest::TearDown();
    }

    QVariant evaluate(const QString& script) { return webtest::evaluate(*web, script); }

    // Runs `script` in the page on a turn of its own, after this call's
    // evaluation has ended (a dialog it opens holds the page, not the call).
    void startInPage(const QString& script)
    {
        evaluate(QStringLiteral("setTimeout(function(){%1}, 0); true").arg(script));
    }

    // The page's answer to `call` (a confirm or prompt), once the page has
    // it, as JSON.
    static QString answerScript(const QString& call)
    {
        return QStringLiteral("window.answer = JSON.stringify(%1); window.answered = true;").arg(call);
    }
    QString pageAnswer()
    {
        if (!webtest::waitUntil([&] { return evaluate(QStringLiteral("window.answered === true")).toBool(); }))
            return QStringLiteral("(no answer)");
        return evaluate(QStringLiteral("window.answered = false; window.answer")).toString();
    }

    double scrollY()
    {
        return evaluate(QStringLiteral("window.scrollY")).toDouble();
    }

    bool loadAndWait(const QString& url)
    {
        const int before = delegate->finished + delegate->failed;
        web->loadRequest(QUrl(url));
        return webtest::waitUntil([&] { return delegate->finished + delegate->failed > before; });
    }

    webtest::Site site;
    std::shared_ptr<ui::View> root;
    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(WebViewTest, LoadsAPageReportsItsEventsOnTheMainLoopAndDrawsItInTheTree)
{
    ASSERT_TRUE(loadAndWait(site.url()));
    EXPECT_EQ(delegate->events, (QStringList{"start", "finish"}));
    ASSERT_FALSE(delegate->asked.isEmpty());
    EXPECT_EQ(delegate->asked.front().first, QUrl(site.url()));
    EXPECT_EQ(web->title(), QStringLiteral("小店首页"));
    EXPECT_EQ(web->url(), QUrl(site.url()));

    // The page's picture reaches the view at the screen's scale and is
    // painted where the view is: the page's pink, not the root's white.
    ASSERT_TRUE(webtest::waitUntil([&] { return web->framesReceived() > 0; }));
    EXPECT_EQ(web->pageImage().size(), QSize(750, 1200));
    const QImage frame = host::Renderer(2).render(*root);
    EXPECT_EQ(QColor(frame.pixel(700, 1000)), QColor(0xff, 0xf5, 0xf8));
    EXPECT_EQ(QColor(frame.pixel(700, 10)), QColor(Qt::white));
}

TEST_F(WebViewTest, EveryRequestCarriesTheUserAgentSetForAllWebViews)
{
    const QString engineAgent = ui::WebView::userAgent();
    ASSERT_TRUE(engineAgent.contains(QLatin1String("QtWebEngine")));
    ui::WebView::setUserAgent(engineAgent + QStringLiteral("Test/1"));
    ASSERT_TRUE(loadAndWait(site.url()));
    ASSERT_TRUE(webtest::waitUntil([&] { return site.server.requests().size() >= 2; })); // the page and its picture
    for (const auto& request : site.server.requests())
        EXPECT_EQ(request.header("User-Agent"), (engineAgent + QStringLiteral("Test/1")).toUtf8()) << request.target.constData();
    QVariant seen;
    web->evaluateJavaScript(QStringLiteral("navigator.userAgent"), [&](const QVariant& v) { seen = v; });
    ASSERT_TRUE(webtest::waitUntil([&] { return seen.isValid(); }));
    EXPECT_EQ(seen.toString(), engineAgent + QStringLiteral("Test/1"));
    ui::WebView::setUserAgent(engineAgent);
}

TEST_F(WebViewTest, ScriptResultsComeOnTheMainLoopNotInsideTheCall)
{
    ASSERT_TRUE(loadAndWait(site.url()));
    int calls = 0;
    QVariant result;
    web->evaluateJavaScript(QStringLiteral("6 * 7"), [&](const QVariant& v) {
        ++calls;
        result = v;
    });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(webtest::waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(result.toInt(), 42);

    // A script that throws gives nothing, once.
    bool answered = false;
    web->evaluateJavaScript(QStringLiteral("no.such.thing"), [&](const QVariant& v) {
        answered = true;
        result = v;
    });
    ASSERT_TRUE(webtest::waitUntil([&] { return answered; }));
    EXPECT_FALSE(result.isValid());
}

TEST_F(WebViewTest, TapsClickTheTappedLinkAndDragsScrollThePage)
{
    ASSERT_TRUE(loadAndWait(site.url()));
    ASSERT_TRUE(webtest::waitUntil([&] { return web->framesReceived() > 0; }));
    // Make the page long, then drag it up by 200 points. The engine scrolls
    // only what has reached its renderer's picture: the drag waits for a
    // picture of the taller page.
    const int framesBefore = web->framesReceived();
    // (The page turns a shade darker with it, so that a new picture comes.)
    ASSERT_TRUE(evaluate(QStringLiteral("document.body.style.height='3000px'; document.body.style.background='#ffeef3';"
                                        " document.body.offsetHeight > 2000"))
                    .toBool());
    ASSERT_TRUE(webtest::waitUntil([&] { return web->framesReceived() > framesBefore; }));
    ui::TouchSimulator touches(root);
    ASSERT_TRUE(webtest::waitUntilTakesInput(*web, touches, {200, 500}));
    touches.drag({200, 500}, {200, 300}, 0.3, 10);
    double scrolled = 0;
    ASSERT_TRUE(webtest::waitUntil([&] {
        scrolled = scrollY();
        return scrolled > 150;
    }));
    EXPECT_NEAR(scrolled, 200, 20);
    EXPECT_TRUE(delegate->events.endsWith(QStringLiteral("finish"))); // a drag follows no link

    // The wheel over the view scrolls it back.
    web->scrollWheel(0, -200);
    ASSERT_TRUE(webtest::waitUntil([&] { return scrollY() < 5; }));

    // A tap on the first link (its place asked of the page) follows it.
    QVariant box;
    web->evaluateJavaScript(QStringLiteral("(function(){var r=document.getElementById('plain').getBoundingClientRect();"
                                           "return [r.left+r.width/2, r.top+r.height/2];})()"),
                            [&](const QVariant& v) { box = v; });
    ASSERT_TRUE(webtest::waitUntil([&] { return box.isValid(); }));
    const ui::Point inPage{box.toList().value(0).toDouble(), box.toList().value(1).toDouble()};
    const int finishedBefore = delegate->finished;
    touches.tap({inPage.x, inPage.y + 20});
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished > finishedBefore; }));
    EXPECT_EQ(web->url().path(), QStringLiteral("/p/plain"));
    EXPECT_EQ(delegate->asked.back().second, ui::WebNavigationType::LinkClicked);
}

TEST_F(WebViewTest, KeysReachThePageWhileItIsTheFirstResponder)
{
    web->loadHTMLString(QStringLiteral("<input id='f' style='margin:40px;width:200px;height:40px'><script>"
                                       "document.addEventListener('mousedown',function(){window.tapped=true},true);"
                                       "</script>"),
                        QUrl(site.url()));
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished > 0 && web->framesReceived() > 0; }));
    EXPECT_FALSE(web->isFirstResponder());
    ui::TouchSimulator touches(root);
    ASSERT_TRUE(webtest::waitUntilTakesInput(*web, touches, {300, 500}));
    touches.tap({140, 20 + 60}); // into the field
    EXPECT_TRUE(web->isFirstResponder());
    QVariant focused;
    ASSERT_TRUE(webtest::waitUntil([&] {
        focused = QVariant();
        web->evaluateJavaScript(QStringLiteral("document.activeElement.id"), [&](const QVariant& v) { focused = v; });
        webtest::waitUntil([&] { return focused.isValid(); });
        return focused.toString() == QStringLiteral("f");
    }));
    for (const QChar c : QStringLiteral("ab")) {
        EXPECT_TRUE(web->keyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier, QString(c))));
        web->keyEvent(QKeyEvent(QEvent::KeyRelease, Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier, QString(c)));
    }
    QVariant value;
    ASSERT_TRUE(webtest::waitUntil([&] {
        value = QVariant();
        web->evaluateJavaScript(QStringLiteral("document.getElementById('f').value"), [&](const QVariant& v) { value = v; });
        webtest::waitUntil([&] { return value.isValid(); });
        return value.toString() == QStringLiteral("ab");
    })) << value.toString().toStdString();
}

TEST_F(WebViewTest, HistoryGoesBackAndForwardAndReloads)
{
    EXPECT_FALSE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/a"))));
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/b"))));
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());

    int finished = delegate->finished;
    web->goBack();
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished > finished; }));
    EXPECT_EQ(web->url().path(), QStringLiteral("/p/a"));
    EXPECT_FALSE(web->canGoBack());
    EXPECT_TRUE(web->canGoForward());
    EXPECT_EQ(delegate->asked.back().second, ui::WebNavigationType::BackForward);

    finished = delegate->finished;
    web->goForward();
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished > finished; }));
    EXPECT_EQ(web->url().path(), QStringLiteral("/p/b"));
    EXPECT_FALSE(web->canGoForward());

    const auto requestsBefore = site.pageRequests().size();
    finished = delegate->finished;
    web->reload();
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished > finished; }));
    EXPECT_EQ(delegate->asked.back().second, ui::WebNavigationType::Reload);
    EXPECT_GT(site.pageRequests().size(), requestsBefore);
}

// A form's result takes the place of the page the form was sent from: back
// from a result goes to what came before the form, forward passes over the
// form's page too, and only links and loads add steps.
TEST_F(WebViewTest, AFormsResultTakesThePlaceOfItsPageInTheHistory)
{
    const QByteArray postForm = "<form method='post' action='/p/result'><input name='code' value='QOVA20'>"
                                "<button id='send'>兑换</button></form>";
    site.custom.insert("/p/form", postForm);
    site.custom.insert("/p/result", "<p id='result'>兑换成功</p>" + postForm);
    site.custom.insert("/p/getform", "<form method='get' action='/p/found'><input name='q' value='dress'>"
                                     "<button id='send'>搜索</button></form>");

    enum Kind { Load, Send, Back, Forward };
    struct Step {
        Kind kind;
        const char* path; // loaded (Load), then shown
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool canGoBack, canGoForward; // at the end
    } cases[] = {
        {"a posted form's result, back", {{Load, "/p/start"}, {Load, "/p/form"}, {Send, "/p/result"}, {Back, "/p/start"}}, false, true},
        {"five tries of the form: nothing to go back to",
         {{Load, "/p/form"}, {Send, "/p/result"}, {Send, "/p/result"}, {Send, "/p/result"}, {Send, "/p/result"}, {Send, "/p/result"}},
         false, false},
        {"a form sent by GET", {{Load, "/p/start"}, {Load, "/p/getform"}, {Send, "/p/found"}, {Back, "/p/start"}}, false, true},
        {"a page loaded after the result is a step of its own",
         {{Load, "/p/form"}, {Send, "/p/result"}, {Load, "/p/next"}, {Back, "/p/result"}}, false, true},
        {"forward passes over the form's page",
         {{Load, "/p/start"}, {Load, "/p/form"}, {Send, "/p/result"}, {Back, "/p/start"}, {Forward, "/p/result"}}, true, false},
        {"a page loaded after going back drops what came after",
         {{Load, "/p/start"}, {Load, "/p/form"}, {Send, "/p/result"}, {Back, "/p/start"}, {Load, "/p/other"}, {Back, "/p/start"}},
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A view of its own: a history of its own.
        web = std::make_shared<ui::WebView>(ui::Rect{{0, 20}, {375, 600}});
        root->addSubview(web);
        delegate = std::make_shared<RecordingDelegate>();
        web->delegate = delegate;
        for (const Step& step : c.steps) {
            const QString path = QString::fromLatin1(step.path);
            const int before = delegate->finished + delegate->failed;
            switch (step.kind) {
            case Load: web->loadRequest(QUrl(site.url(path))); break;
            case Send: evaluate(QStringLiteral("document.getElementById('send').click(); true")); break;
            case Back:
                ASSERT_TRUE(web->canGoBack());
                web->goBack();
                break;
            case Forward:
                ASSERT_TRUE(web->canGoForward());
                web->goForward();
                break;
            }
            ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished + delegate->failed > before && web->url().path() == path; }))
                << "showing " << web->url().toString().toStdString() << ", not " << step.path;
            if (step.kind == Send)
                EXPECT_EQ(delegate->asked.back().second, ui::WebNavigationType::FormSubmitted);
        }
        EXPECT_EQ(web->canGoBack(), c.canGoBack);
        EXPECT_EQ(web->canGoForward(), c.canGoForward);
        web->removeFromSuperview();
    }
}

TEST_F(WebViewTest, ARefusedNavigationLeavesThePageAsItWas)
{
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/a"))));
    delegate->refuse = [](const QUrl& url) { return url.path() == QStringLiteral("/p/b"); };
    const auto requestsBefore = site.pageRequests().size();
    web->loadRequest(QUrl(site.url(QStringLiteral("/p/b"))));
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->asked.back().first.path() == QStringLiteral("/p/b"); }));
    // A later load goes through: the refused one never reached the server.
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/c"))));
    ASSERT_TRUE(site.waitForMarker(*web));
    EXPECT_EQ(site.pageRequests().size(), requestsBefore + 1);
    EXPECT_EQ(site.pageRequests().back().path(), QByteArray("/p/c"));
}

TEST_F(WebViewTest, APageWiderThanTheViewIsShownSmallerWhenScaledToFit)
{
    // The page's width in CSS pixels that the view shows across.
    const auto shownWidth = [&] {
        QVariant width;
        web->evaluateJavaScript(QStringLiteral("window.innerWidth"), [&](const QVariant& v) { width = v; });
        webtest::waitUntil([&] { return width.isValid(); });
        return width.toInt();
    };
    const auto loadHtml = [&](const QString& html) {
        const int before = delegate->finished;
        web->loadHTMLString(html, QUrl(site.url()));
        return webtest::waitUntil([&] { return delegate->finished > before; });
    };
    const QString wide = QStringLiteral("<body style='margin:0'><div style='width:750px;height:40px'></div></body>");
    const QString narrow = QStringLiteral("<body style='margin:0'><p>窄页</p></body>");

    ASSERT_TRUE(loadHtml(wide));
    EXPECT_EQ(shownWidth(), 375); // not scaled: one CSS pixel to the point, the rest scrolls

    web->setScalesPageToFit(true);
    ASSERT_TRUE(loadHtml(wide));
    EXPECT_TRUE(webtest::waitUntil([&] { return shownWidth() == 750; })) << shownWidth();
    // The next page starts again at one CSS pixel to the point.
    ASSERT_TRUE(loadHtml(narrow));
    EXPECT_EQ(shownWidth(), 375);
}

// A link the delegate takes instead of the page (the help page's 去意见反馈,
// opening the app's own screen) starts a navigation the engine then drops;
// the page it still shows keeps its size, scaled to fit or not. Also after
// going back to the page from the next one.
TEST_F(WebViewTest, APageKeepsItsSizeThroughALinkTheDelegateTakes)
{
    const auto shownWidth = [&] { return evaluate(QStringLiteral("window.innerWidth")).toInt(); };
    delegate->refuse = [](const QUrl& url) { return url.scheme() == QStringLiteral("qova"); };
    const QString links = QStringLiteral("<a id='app' href='qova://feedback'>去意见反馈</a> <a id='next' href='%1'>下一页</a>")
                              .arg(site.url(QStringLiteral("/p/next")));
    const struct {
        const char* name;
        bool fits;
        QString body;
        int width; // CSS pixels across the view
    } cases[] = {
        {"a page of the view's width", false, links, 375},
        {"the same, scaled to fit", true, links, 375},
        {"a wider page scaled to fit", true, QStringLiteral("<div style='width:750px;height:40px'></div>") + links, 750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web->setScalesPageToFit(c.fits);
        site.custom.insert("/p/help", ("<style>body{margin:0}</style>" + c.body).toUtf8());
        ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/help"))));
        ASSERT_TRUE(webtest::waitUntil([&] { return shownWidth() == c.width; })) << shownWidth();
        for (int round = 0; round < 2; ++round) {
            const int ended = delegate->finished + delegate->failed;
            const auto asked = delegate->asked.size();
            evaluate(QStringLiteral("document.getElementById('app').click(); true"));
            ASSERT_TRUE(webtest::waitUntil([&] {
                return delegate->asked.size() > asked && delegate->finished + delegate->failed > ended;
            }));
            EXPECT_EQ(delegate->asked.back().first.scheme(), QStringLiteral("qova"));
            EXPECT_EQ(web->url().path(), QStringLiteral("/p/help"));
            EXPECT_EQ(shownWidth(), c.width) << "round " << round;
        }
        // On to the next page and back: the page is as it was.
        const int finished = delegate->finished;
        evaluate(QStringLiteral("document.getElementById('next').click(); true"));
        ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished > finished; }));
        web->goBack();
        ASSERT_TRUE(webtest::waitUntil([&] { return web->url().path() == QStringLiteral("/p/help") && !web->isLoading(); }));
        EXPECT_TRUE(webtest::waitUntil([&] { return shownWidth() == c.width; })) << shownWidth();
    }
}

TEST_F(WebViewTest, FilesAndForeignSchemesNeverLoadWhoeverAsks)
{
    const struct {
        const char* address;
        bool loadable;
    } cases[] = {
        {"http://a.test/", true}, {"HTTPS://a.test/", true}, {"about:blank", true},
        {"file:///etc/passwd", false}, {"FILE:///etc/passwd", false}, {"ftp://a.test/x", false},
        {"javascript:alert(1)", false}, {"view-source:http://a.test/", false}, {"chrome://version", false},
        {"/etc/passwd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::WebView::isLoadableUrl(QUrl(QString::fromLatin1(c.address))), c.loadable) << c.address;

    // Asked by the app: the file is never asked about nor shown.
    QTemporaryDir folder;
    QFile secret(folder.filePath(QStringLiteral("secret.html")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("<title>secret</title>root:x:0:0");
    secret.close();
    web->loadRequest(QUrl::fromLocalFile(secret.fileName()));
    EXPECT_NE(web->url().scheme(), QStringLiteral("file"));
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/after"))));
    for (const auto& asked : delegate->asked)
        EXPECT_NE(asked.first.scheme(), QStringLiteral("file"));

    // Asked by the page, by a link or a script.
    site.custom["/p/files"] = "<a id='f' href='" + QUrl::fromLocalFile(secret.fileName()).toEncoded() + "'>file</a>";
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/files"))));
    evaluate(QStringLiteral("document.getElementById('f').click(); location.href='file:///etc/passwd'; true"));
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/last"))));
    EXPECT_NE(web->title(), QStringLiteral("secret"));
    for (const auto& asked : delegate->asked)
        EXPECT_NE(asked.first.scheme(), QStringLiteral("file"));
}

TEST_F(WebViewTest, PageDialogsReachTheDelegateOnTheMainLoopAndABurstIsCut)
{
    // Asked while the page loads: the load waits for the answers (and keeps
    // nobody else waiting meanwhile).
    delegate->answer = [](ui::WebPageDialog& dialog) { dialog.accept(QStringLiteral("好")); };
    site.custom["/p/dialogs"] =
        "<script>window.answers=[confirm('c1')];alert('a2');answers.push(prompt('p3','x'));"
        "for(var i=0;i<40;i++)answers.push(confirm('more'+i));window.finished=true;</script>";
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/dialogs"))));
    ASSERT_TRUE(webtest::waitUntil([&] { return evaluate(QStringLiteral("window.finished === true")).toBool(); }));
    runUntilIdle();
    // The first three, in order; those beyond were answered "cancel" at once.
    EXPECT_EQ(delegate->dialogs, (QStringList{"confirm c1", "alert a2", "prompt p3"}));
    const QVariantList answers = evaluate(QStringLiteral("window.answers")).toList();
    ASSERT_EQ(answers.size(), 42);
    EXPECT_EQ(answers.at(0), QVariant(true));
    EXPECT_EQ(answers.at(1), QVariant(QStringLiteral("好")));
    for (int i = 2; i < answers.size(); ++i)
        EXPECT_EQ(answers.at(i), QVariant(false)) << i;

    // Still cut later on the same page; counted afresh on the next one.
    advance(ui::WebView::kDialogBurstTime + 1);
    evaluate(QStringLiteral("alert('late'); true"));
    runUntilIdle();
    EXPECT_EQ(delegate->dialogs.size(), 3);
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/next"))));
    evaluate(QStringLiteral("alert('next page'); true"));
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->dialogs.size() == 4; }));
    EXPECT_EQ(delegate->dialogs.back(), QStringLiteral("alert next page"));

    // Spread out in time, every one comes.
    for (int i = 0; i < 4; ++i) {
        advance(ui::WebView::kDialogBurstTime / 2);
        evaluate(QStringLiteral("alert('spread'); true"));
    }
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->dialogs.size() == 8; }));
}

TEST_F(WebViewTest, ConfirmAndPromptWaitForTheAnswerTheDelegateGives)
{
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/ask"))));
    using Kind = ui::WebDialogKind;
    const auto accept = [](const QString& text) { return [text](ui::WebPageDialog& d) { d.accept(text); }; };
    const auto acceptDefault = [](ui::WebPageDialog& d) { d.accept(d.defaultText()); };
    const auto cancel = [](ui::WebPageDialog& d) { d.cancel(); };
    const auto drop = [](ui::WebPageDialog&) {}; // the delegate keeps it not
    const struct Case {
        const char* call;
        Kind kind;
        const char* message;
        const char* defaultText;
        std::function<void(ui::WebPageDialog&)> answer;
        const char* pageGets; // as JSON
    } cases[] = {
        {"confirm('删除这件宝贝?')", Kind::Confirm, "删除这件宝贝?", "", accept({}), "true"},
        {"confirm('删除这件宝贝?')", Kind::Confirm, "删除这件宝贝?", "", cancel, "false"},
        {"confirm('删除这件宝贝?')", Kind::Confirm, "删除这件宝贝?", "", drop, "false"},
        {"confirm()", Kind::Confirm, "", "", accept({}), "true"},
        {"prompt('你的昵称', '小美')", Kind::Prompt, "你的昵称", "小美", accept(QStringLiteral("小红")), "\"小红\""},
        {"prompt('你的昵称', '小美')", Kind::Prompt, "你的昵称", "小美", acceptDefault, "\"小美\""},
        {"prompt('你的昵称', '小美')", Kind::Prompt, "你的昵称", "小美", accept({}), "\"\""},
        {"prompt('你的昵称', '小美')", Kind::Prompt, "你的昵称", "小美", cancel, "null"},
        {"prompt('你的昵称', '小美')", Kind::Prompt, "你的昵称", "小美", drop, "null"},
        {"prompt(42)", Kind::Prompt, "42", "", acceptDefault, "\"\""},
        // What addresses and texts carry specially goes through as it is.
        {"prompt('a&b=c?%20+#\\n\u5c0f', '&x=1%+😀')", Kind::Prompt, "a&b=c?%20+#\n小", "&x=1%+😀",
         accept(QStringLiteral("回答 & 100%+\n😀 ?#")), "\"回答 & 100%+\\n😀 ?#\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " -> " + c.pageGets);
        delegate->shown.clear();
        delegate->dialogs.clear();
        startInPage(answerScript(QString::fromUtf8(c.call)));
        ASSERT_TRUE(webtest::waitUntil([&] { return !delegate->shown.empty(); }));
        ASSERT_EQ(delegate->shown.size(), 1u);
        auto dialog = delegate->shown.front();
        delegate->shown.clear();
        EXPECT_EQ(dialog->kind(), c.kind);
        EXPECT_EQ(dialog->message(), QString::fromUtf8(c.message));
        EXPECT_EQ(dialog->defaultText(), QString::fromUtf8(c.defaultText));
        EXPECT_TRUE(dialog->waitsForAnswer());
        // Only the test's own loop runs here: the page waits on its side.
        runUntilIdle();
        c.answer(*dialog);
        if (dialog->waitsForAnswer()) {
            dialog.reset(); // dropped unanswered
        } else {
            dialog->accept(QStringLiteral("late")); // a second answer changes nothing
        }
        EXPECT_EQ(pageAnswer(), QString::fromUtf8(c.pageGets));
        advance(ui::WebView::kDialogBurstTime + 1);
    }
}

TEST_F(WebViewTest, OnlyThePageThatAskedGetsTheAnswer)
{
    auto other = std::make_shared<ui::WebView>(ui::Rect{{0, 0}, {375, 300}});
    auto otherDelegate = std::make_shared<RecordingDelegate>();
    other->delegate = otherDelegate;
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/one"))));
    other->loadRequest(QUrl(site.url(QStringLiteral("/p/two"))));
    ASSERT_TRUE(webtest::waitUntil([&] { return otherDelegate->finished > 0; }));

    startInPage(answerScript(QStringLiteral("prompt('one')")));
    ASSERT_TRUE(webtest::waitUntil([&] { return !delegate->shown.empty(); }));
    bool started = false;
    other->evaluateJavaScript(QStringLiteral("setTimeout(function(){%1}, 0); true").arg(answerScript(QStringLiteral("prompt('two')"))),
                              [&](const QVariant&) { started = true; });
    ASSERT_TRUE(webtest::waitUntil([&] { return started && !otherDelegate->shown.empty(); }));
    EXPECT_EQ(otherDelegate->dialogs, QStringList{"prompt two"});
    EXPECT_EQ(delegate->dialogs, QStringList{"prompt one"});

    // The later question is answered first; each page gets its own answer.
    otherDelegate->shown.front()->accept(QStringLiteral("二"));
    delegate->shown.front()->accept(QStringLiteral("一"));
    EXPECT_EQ(pageAnswer(), QStringLiteral("\"一\""));
    QVariant otherAnswer;
    ASSERT_TRUE(webtest::waitUntil([&] {
        otherAnswer = QVariant();
        other->evaluateJavaScript(QStringLiteral("window.answer"), [&](const QVariant& v) { otherAnswer = v; });
        webtest::waitUntil([&] { return otherAnswer.isValid(); });
        return otherAnswer.toString() == QStringLiteral("\"二\"");
    })) << otherAnswer.toString().toStdString();

    // A page that asks for a page it is not, or for nothing, gets "cancel"
    // and shows nothing.
    const QVariant forged = evaluate(QStringLiteral(
        "(function(){var r=[];['qova-page-dialog:ask?page=00000000&kind=confirm&message=x',"
        "'qova-page-dialog:ask?kind=prompt&message=x','qova-page-dialog:x'].forEach(function(a){"
        "try{var x=new XMLHttpRequest();x.open('GET',a,false);x.send();r.push(x.responseText);}"
        "catch(e){r.push('failed');}});return r.join(',');})()"));
    EXPECT_EQ(forged.toString(), QStringLiteral("0,0,0"));
    runUntilIdle();
    EXPECT_EQ(delegate->dialogs.size(), 1);
    EXPECT_EQ(otherDelegate->dialogs.size(), 1);
}

TEST_F(WebViewTest, EveryKindOfPageAndFrameCanAsk)
{
    // A frame of another origin answers its parent with what it got.
    const QString otherOrigin = site.url(QStringLiteral("/p/inner")).replace(QStringLiteral("127.0.0.1"),
                                                                             QStringLiteral("localhost"));
    site.custom["/p/inner"] = "<script>window.onmessage=function(){parent.postMessage(JSON.stringify("
                              "prompt('frame','i')),'*')};parent.postMessage('ready','*');</script>";
    site.custom["/p/outer"] = "<script>window.onmessage=function(e){if(e.data==='ready'){window.ready=true;return;}"
                              "window.answer=e.data;window.answered=true};</script><iframe src='"
                              + otherOrigin.toUtf8() + "'></iframe>";
    const QString askHere = QStringLiteral("setTimeout(function(){window.answer=JSON.stringify(prompt('%1','i'));"
                                           "window.answered=true},0)");
    const struct {
        const char* what;
        std::function<void()> load;
        QString ask;
        const char* message;
    } cases[] = {
        {"a page of a site", [&] { web->loadRequest(QUrl(site.url(QStringLiteral("/p/plain")))); },
         askHere.arg(QStringLiteral("plain")), "plain"},
        {"a page whose policy allows it no requests",
         [&] {
             web->loadHTMLString(QStringLiteral("<html><head><meta http-equiv='Content-Security-Policy' "
                                                "content=\"default-src 'none'\"></head><body>严格</body></html>"),
                                 QUrl(site.url()));
         },
         askHere.arg(QStringLiteral("strict")), "strict"},
        {"markup of no address", [&] { web->loadHTMLString(QStringLiteral("<p>无地址</p>")); },
         askHere.arg(QStringLiteral("markup")), "markup"},
        {"a frame of another origin", [&] { web->loadRequest(QUrl(site.url(QStringLiteral("/p/outer")))); },
         QStringLiteral("frames[0].postMessage('ask','*')"), "frame"},
    };
    delegate->answer = [](ui::WebPageDialog& dialog) { dialog.accept(dialog.message() + QStringLiteral(" 好")); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = delegate->finished;
        c.load();
        ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished > before; }));
        if (QString::fromUtf8(c.message) == QStringLiteral("frame"))
            ASSERT_TRUE(webtest::waitUntil([&] { return evaluate(QStringLiteral("window.ready === true")).toBool(); }));
        evaluate(QStringLiteral("window.answered=false;%1;true").arg(c.ask));
        EXPECT_EQ(pageAnswer(), QStringLiteral("\"%1 好\"").arg(QString::fromUtf8(c.message)));
        EXPECT_EQ(delegate->dialogs.value(delegate->dialogs.size() - 1),
                  QStringLiteral("prompt %1").arg(QString::fromUtf8(c.message)));
        advance(ui::WebView::kDialogBurstTime + 1);
    }
}

TEST_F(WebViewTest, AViewThatGoesWhileItsPageAsksLeavesNothingWaiting)
{
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/ask"))));
    startInPage(answerScript(QStringLiteral("confirm('还在吗?')")));
    ASSERT_TRUE(webtest::waitUntil([&] { return !delegate->shown.empty(); }));
    const auto dialog = delegate->shown.front();
    web->removeFromSuperview();
    web.reset();
    runUntilIdle();
    // The answer given after the page went reaches nothing; the engine goes on.
    dialog->accept();
    auto other = std::make_shared<ui::WebView>(ui::Rect{{0, 0}, {100, 100}});
    other->delegate = delegate;
    const int before = delegate->finished;
    other->loadRequest(QUrl(site.url(QStringLiteral("/p/after"))));
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished > before; }));
}

TEST_F(WebViewTest, AViewDroppedWhileTheEngineAsksAboutItsNavigationGoesSafely)
{
    ASSERT_TRUE(loadAndWait(site.url()));
    bool asked = false;
    delegate->refuse = [&](const QUrl& url) {
        if (url.path() != QStringLiteral("/p/plain"))
            return false;
        asked = true;
        web->removeFromSuperview();
        web.reset(); // the last reference, inside the engine's own call
        return true;
    };
    delegate->onDialog = nullptr;
    web->evaluateJavaScript(QStringLiteral("document.getElementById('plain').click(); true"));
    ASSERT_TRUE(webtest::waitUntil([&] { return asked; }));
    // The engine goes on with its events; the view it drew in is gone later.
    auto other = std::make_shared<ui::WebView>(ui::Rect{{0, 0}, {100, 100}});
    other->delegate = delegate;
    delegate->refuse = nullptr;
    const int before = delegate->finished;
    other->loadRequest(QUrl(site.url(QStringLiteral("/p/after"))));
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished > before; }));
}

TEST_F(WebViewTest, NewWindowsAreAskedAboutAndOpenInTheSameView)
{
    site.custom["/p/windows"] = "<a id='blank' target='_blank' href='/p/blank'>新窗口</a>";
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/windows"))));
    ASSERT_TRUE(webtest::waitUntil([&] { return web->framesReceived() > 0; }));
    ui::TouchSimulator touches(root);
    ASSERT_TRUE(webtest::waitUntilTakesInput(*web, touches, {200, 500}));
    const QVariantList box = evaluate(QStringLiteral("(function(){var r=document.getElementById('blank')"
                                                     ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()"))
                                 .toList();
    int before = delegate->finished;
    touches.tap({box.value(0).toDouble(), box.value(1).toDouble() + 20});
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished > before && web->url().path() == "/p/blank"; }));
    const auto blank = std::find_if(delegate->asked.begin(), delegate->asked.end(),
                                    [](const auto& a) { return a.first.path() == QStringLiteral("/p/blank"); });
    ASSERT_NE(blank, delegate->asked.end());
    EXPECT_EQ(blank->second, ui::WebNavigationType::LinkClicked);

    // A script's window without a tap: asked as the page's own; refused, it stays away.
    delegate->refuse = [](const QUrl& url) { return url.path() == QStringLiteral("/p/refused"); };
    evaluate(QStringLiteral("window.open('/p/refused'); window.open('/p/opened'); true"));
    ASSERT_TRUE(webtest::waitUntil([&] {
        return web->url().path() == "/p/opened" && !web->isLoading()
            && evaluate(QStringLiteral("location.pathname === '/p/opened' && document.readyState === 'complete'")).toBool();
    }));
    ASSERT_TRUE(site.waitForMarker(*web));
    EXPECT_EQ(site.requestsFor("/p/refused"), 0);
    const auto opened = std::find_if(delegate->asked.begin(), delegate->asked.end(),
                                     [](const auto& a) { return a.first.path() == QStringLiteral("/p/opened"); });
    ASSERT_NE(opened, delegate->asked.end());
    EXPECT_EQ(opened->second, ui::WebNavigationType::Other);
}

TEST_F(WebViewTest, ATapOrKeyIsOneUserActionForAWhile)
{
    ASSERT_TRUE(loadAndWait(site.url()));
    ASSERT_TRUE(webtest::waitUntil([&] { return web->framesReceived() > 0; }));
    EXPECT_FALSE(web->hasUserAction());
    ui::TouchSimulator touches(root);
    touches.tap({200, 560});
    EXPECT_TRUE(web->hasUserAction());
    EXPECT_TRUE(web->takeUserAction());
    EXPECT_FALSE(web->takeUserAction()); // used up

    web->keyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    advance(ui::WebView::kUserActionTime);
    EXPECT_TRUE(web->hasUserAction());
    advance(1);
    EXPECT_FALSE(web->takeUserAction()); // too long ago
    touches.drag({200, 500}, {200, 300}, 0.3, 10);
    EXPECT_FALSE(web->hasUserAction()); // a drag is no action
}

TEST_F(WebViewTest, TheEngineWritesNothingOutsideTheDataRoot)
{
    ASSERT_TRUE(loadAndWait(site.url()));
    evaluate(QStringLiteral("localStorage.setItem('k','v'); document.cookie='c=1; max-age=3600'; true"));
    // The test run's home (made for it by the test main) stays empty.
    const QString home = qEnvironmentVariable("HOME");
    ASSERT_FALSE(home.isEmpty());
    QStringList written;
    QDirIterator it(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << it.next();
    EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QDir(base::libraryPath() + QStringLiteral("/WebEngine")).exists());
}

} // namespace
