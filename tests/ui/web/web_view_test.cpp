// The web page view on the real engine against a loopback site: loads and
// their events on the main loop, the page's pictures in the view tree,
// touches and the wheel reaching the page, history, scripts, the user agent.

#include "tests/ui/web/web_test_support.h"

#include "platform/host/renderer.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/web_view.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>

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

    QList<QPair<QUrl, ui::WebNavigationType>> asked;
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
    // Make the page long, then drag it up by 200 points.
    bool grown = false;
    web->evaluateJavaScript(QStringLiteral("document.body.style.height='3000px'; true"), [&](const QVariant&) { grown = true; });
    ASSERT_TRUE(webtest::waitUntil([&] { return grown; }));
    ui::TouchSimulator touches(root);
    ASSERT_TRUE(webtest::waitUntilTakesInput(*web, touches, {200, 500}));
    touches.drag({200, 500}, {200, 300}, 0.3, 10);
    QVariant scrolled;
    ASSERT_TRUE(webtest::waitUntil([&] {
        scrolled = QVariant();
        web->evaluateJavaScript(QStringLiteral("window.scrollY"), [&](const QVariant& v) { scrolled = v; });
        webtest::waitUntil([&] { return scrolled.isValid(); }, 2);
        return scrolled.toDouble() > 150;
    }));
    EXPECT_NEAR(scrolled.toDouble(), 200, 20);
    EXPECT_TRUE(delegate->events.endsWith(QStringLiteral("finish"))); // a drag follows no link

    // The wheel over the view scrolls it back.
    web->scrollWheel(0, -200);
    ASSERT_TRUE(webtest::waitUntil([&] {
        scrolled = QVariant();
        web->evaluateJavaScript(QStringLiteral("window.scrollY"), [&](const QVariant& v) { scrolled = v; });
        webtest::waitUntil([&] { return scrolled.isValid(); }, 2);
        return scrolled.toDouble() < 5;
    }));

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
        webtest::waitUntil([&] { return focused.isValid(); }, 2);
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
        webtest::waitUntil([&] { return value.isValid(); }, 2);
        return value.toString() == QStringLiteral("ab");
    }, 5)) << value.toString().toStdString();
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

TEST_F(WebViewTest, ARefusedNavigationLeavesThePageAsItWas)
{
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/a"))));
    delegate->refuse = [](const QUrl& url) { return url.path() == QStringLiteral("/p/b"); };
    const auto requestsBefore = site.pageRequests().size();
    web->loadRequest(QUrl(site.url(QStringLiteral("/p/b"))));
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->asked.back().first.path() == QStringLiteral("/p/b"); }));
    // A later load goes through: the refused one never reached the server.
    ASSERT_TRUE(loadAndWait(site.url(QStringLiteral("/p/c"))));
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
    EXPECT_TRUE(webtest::waitUntil([&] { return shownWidth() == 750; }, 5)) << shownWidth();
    // The next page starts again at one CSS pixel to the point.
    ASSERT_TRUE(loadHtml(narrow));
    EXPECT_EQ(shownWidth(), 375);
}

} // namespace
