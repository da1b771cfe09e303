// The web engine's library is mapped only once the first web view is made:
// a start that shows no page never pays for it. Run on its own by ctest
// (qova_web_engine_on_first_use), in a process that has made no web view yet.

#include "tests/ui/web/web_test_support.h"

#include "platform/views/web_view.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Whether a shared library whose file name contains `name` is mapped into
// this process.
bool mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(name);
}

using WebEngineOnFirstUse = testsupport::MainLoopTest;

TEST_F(WebEngineOnFirstUse, TheEngineIsMappedWithTheFirstWebViewAndWorksFromThere)
{
    // The engine starts once per process, with the schemes known by then:
    // with other tests in the process, this one would start it for them.
    if (testing::UnitTest::GetInstance()->test_to_run_count() != 1 || mapped("libqova_webengine"))
        GTEST_SKIP() << "run alone (ctest: qova_web_engine_on_first_use)";
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));
    EXPECT_FALSE(mapped("libQt6Quick"));

    // What the app does at start before any page: its schemes and the
    // cookies of a signed-out user, without the engine.
    ui::WebView::registerScheme(QStringLiteral("firstuse"));
    ui::WebView::deleteAllCookies();
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));

    auto web = std::make_shared<ui::WebView>(ui::Rect{{0, 0}, {320, 200}});
    EXPECT_TRUE(mapped("libqova_webengine"));
    EXPECT_TRUE(mapped("libQt6WebEngineCore"));

    class Finished : public ui::WebViewDelegate {
    public:
        bool implements(Op op) const override { return op == Op::DidFinishLoad || op == Op::ShouldStartLoad; }
        bool shouldStartLoadWithRequest(ui::WebView&, const QUrl& url, ui::WebNavigationType) override
        {
            asked << url.toString();
            return url.scheme() != QLatin1String("firstuse");
        }
        void didFinishLoad(ui::WebView&) override { ++finished; }
        QStringList asked;
        int finished = 0;
    };
    auto delegate = std::make_shared<Finished>();
    web->delegate = delegate;
    // The scheme registered before the engine started reaches the delegate
    // like any navigation (the engine would drop an unknown one unasked).
    web->loadHTMLString(QStringLiteral("<p>first</p>"), QUrl(QStringLiteral("http://localhost/")));
    ASSERT_TRUE(webtest::waitUntil([&] { return delegate->finished >= 1; }));
    web->evaluateJavaScript(QStringLiteral("location.href='firstuse://open?x=1'; true"));
    EXPECT_TRUE(webtest::waitUntil([&] { return delegate->asked.contains(QStringLiteral("firstuse://open?x=1")); }));
    EXPECT_FALSE(ui::WebView::userAgent().isEmpty());
}

} // namespace
