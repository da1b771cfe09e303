// The web sign-in page on the real web engine against a loopback service:
// the service's page ends at its "kx://oauth?" callback, which signs the
// device in; the same callback after a page of another site does not.

#include "tests/ui/web/web_test_support.h"

#include "app/AppShellInstall.h"
#include "app/SocialNotifications.h"
#include "app/WeiboAuthScreen.h"
#include "app/WeiboAuthViewController.h"

#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"
#include "ui/QOVAViewController.h"
#include "ui/QOVAWebViewController.h"
#include "ui/ScreenDirectory.h"

#include <gtest/gtest.h>

namespace {

// The installs run before the first web view of the process, as at the
// program's start (they register the app's schemes with the engine).
struct InstallFirst : ::testing::Environment {
    void SetUp() override
    {
        QOVAWebViewController::install();
        installAppShell();
    }
};
[[maybe_unused]] const auto* const installFirst = ::testing::AddGlobalTestEnvironment(new InstallFirst);

class WebSignInTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        QOVAWebViewController::install();
        installAppShell();
        auto& defaults = base::UserDefaults::standard();
        defaults.removeObjectForKey(QStringLiteral("uerId"));
        defaults.removeObjectForKey(QStringLiteral("session"));
        qputenv("QOVA_SERVICE_URL", server.baseUrl().toUtf8());
        observer = base::ScopedObserver(socialnotify::kBindAppSuccess,
                                        [this](const base::Notification&) { posted << socialnotify::kBindAppSuccess; });
    }
    void TearDown() override
    {
        observer = {};
        window.reset();
        screens::resetDirectory();
        qunsetenv("QOVA_SERVICE_URL");
        MainLoopTest::TearDown();
    }

    // The service's sign-in page leads to `next`.
    void serviceLeadsTo(const QByteArray& next)
    {
        server.setHandler([next](const testsupport::LoopbackServer::Request& request) {
            testsupport::LoopbackServer::Response response;
            const QByteArray callback = "kx://oauth?result=1&userId=12345678901&session=s";
            if (request.path() == "/api.php")
                response.body = webtest::page("授权", "<script>location.href='" + next + "'</script>");
            else if (request.path() == "/elsewhere")
                response.body = webtest::page("别处", "<script>location.href='" + callback + "'</script>");
            return response;
        });
    }

    void presentSignIn()
    {
        auto page = std::dynamic_pointer_cast<WeiboAuthViewController>(makeWeiboAuthScreen(1, kWeiboAuthLogin));
        ASSERT_TRUE(page);
        auto root = std::make_shared<QOVAViewController>();
        window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        auto stack = std::make_shared<ui::NavigationController>(page);
        stack->setNavigationBarHidden(true);
        root->presentViewController(stack, false);
        // The page has loaded its view and started on the service's page;
        // the engine asks about nothing before the loop runs. Each address
        // the page was asked about is noted once the page has decided on it
        // (a callback signs in, or not, inside that call).
        ASSERT_TRUE(page->isViewLoaded() && page->authWebView && page->authWebView->shouldStartLoad);
        page->authWebView->shouldStartLoad = [this, decide = page->authWebView->shouldStartLoad](const QUrl& url) {
            decide(url);
            decided << url.toString(QUrl::FullyEncoded);
        };
        runUntilIdle();
    }

    bool decidedOnCallback() const
    {
        for (const QString& address : decided)
            if (address.startsWith(WeiboAuthViewController::kCallbackPrefix))
                return true;
        return false;
    }

    bool requested(const QByteArray& path) const
    {
        for (const auto& r : server.requests())
            if (r.path() == path)
                return true;
        return false;
    }

    testsupport::LoopbackServer server;
    std::shared_ptr<ui::Window> window;
    base::ScopedObserver observer;
    QStringList posted;
    QStringList decided;
};

TEST_F(WebSignInTest, TheServicesCallbackSignsTheDeviceIn)
{
    serviceLeadsTo("kx://oauth?result=1&userId=12345678901&session=s");
    presentSignIn();
    ASSERT_TRUE(webtest::waitUntil([&] { return !posted.isEmpty(); }));
    EXPECT_EQ(posted, QStringList{socialnotify::kBindAppSuccess});
    auto& defaults = base::UserDefaults::standard();
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("uerId")), 12345678901LL);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("session")), QStringLiteral("s"));
}

TEST_F(WebSignInTest, TheCallbackFromAnotherSitesPageIsIgnored)
{
    // The same loopback server under another host name is another site.
    const QByteArray elsewhere = server.baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")).toUtf8() + "elsewhere";
    serviceLeadsTo(elsewhere);
    presentSignIn();
    // The other site's page sends the engine to the callback, and the page
    // decides on it: whatever it posts, it has posted by then.
    ASSERT_TRUE(webtest::waitUntil([&] { return decidedOnCallback(); }, webtest::kStepLimit)) << decided.join(u' ').toStdString();
    EXPECT_TRUE(requested("/elsewhere"));
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey(QStringLiteral("uerId")).isValid());
}

} // namespace
