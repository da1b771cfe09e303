// The web sign-in and binding page, on a fake web view: the address it
// loads, the outcomes it reads from the service's callback, and the
// addresses it refuses to read.

#include "tests/app/social_test_support.h"

#include "app/WeiboAuthViewController.h"

#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/net/service_config.h"
#include "platform/views/button.h"
#include "platform/views/touch_simulator.h"
#include "ui/NaviBarView.h"

#include <QDir>
#include <QImage>

namespace {

using apptest::SocialTest;

class FakeWebView : public WeiboAuthWebView {
public:
    std::shared_ptr<ui::View> view() override { return view_; }
    void loadRequest(const QUrl& url) override
    {
        loaded << url;
        navigate(url.toString());
    }
    // The page goes to an address (a link, a redirect, a script).
    void navigate(const QString& address)
    {
        if (didStartLoad)
            didStartLoad();
        if (shouldStartLoad)
            shouldStartLoad(QUrl(address));
        if (didFinishLoad)
            didFinishLoad();
    }
    QList<QUrl> loaded;

private:
    std::shared_ptr<ui::View> view_ = std::make_shared<ui::View>();
};

class WebAuthPageTest : public SocialTest {
protected:
    void SetUp() override
    {
        SocialTest::SetUp();
        launchSignedIn();
        base::UserDefaults::standard().removeObjectForKey(QOVAAppDelegate::kAnonymousUserIdKey);
    }

    std::shared_ptr<WeiboAuthViewController> present(int platform, int type)
    {
        web = std::make_shared<FakeWebView>();
        auto page = WeiboAuthViewController::initWithPlatform(platform, type, web);
        app->presentModalNaviWithViewController(page);
        advance(1);
        return page;
    }
    bool pageShown() const { return app->mainTabViewController->presentedViewController() != nullptr; }
    QString service() const { return net::serviceBaseUrl().toString(); }

    std::shared_ptr<FakeWebView> web;
};

TEST_F(WebAuthPageTest, LoadsTheServicesPageForTheTypeAndPlatform)
{
    const struct {
        int platform;
        const char* title;
    } titles[] = {{1, "新浪微博授权"}, {2, "QQ授权"}, {3, "人人网授权"}, {4, "豆瓣网授权"}, {5, "淘宝网授权"}, {9, "微博登录授权"}};
    for (const auto& t : titles)
        EXPECT_EQ(WeiboAuthViewController::titleForPlatform(t.platform), QString::fromUtf8(t.title));

    // A binding carries the signed-in user and the session, escaped.
    base::UserDefaults::standard().setString(QStringLiteral("session"), QStringLiteral("a&b=c d"));
    QOVAAccountStore::defaultStore()->userInfo()->session = QStringLiteral("a&b=c d");
    auto page = present(2, kWeiboAuthBinding);
    ASSERT_EQ(web->loaded.size(), 1);
    const QUrl bind = web->loaded.front();
    EXPECT_TRUE(bind.toString().startsWith(service() + "api.php?")) << bind.toString().toStdString();
    const QUrlQuery query(bind);
    EXPECT_EQ(query.queryItemValue("con"), "user");
    EXPECT_EQ(query.queryItemValue("act"), "goOAuth");
    EXPECT_EQ(query.queryItemValue("platform"), "2");
    EXPECT_EQ(query.queryItemValue("session", QUrl::FullyDecoded), "a&b=c d");
    // The stored record has no id yet: the id stored in the settings.
    EXPECT_EQ(query.queryItemValue("userId"), "500");
    auto bar = std::dynamic_pointer_cast<NaviBarView>(page->view()->viewWithTag(NaviBarView::kTag));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->title(), "QQ授权");
    EXPECT_EQ(web->view()->frame(), (ui::Rect{0, 64, 375, 667 - 64}));

    const QString path = QDir(base::tmpPath()).filePath(QStringLiteral("web_auth_page.png"));
    ASSERT_TRUE(host::Renderer(2).savePng(*app->window, path));
    if (qEnvironmentVariableIsSet("QOVA_GALLERY_DIR"))
        host::Renderer(2).savePng(*app->window, QDir(qEnvironmentVariable("QOVA_GALLERY_DIR")).filePath("web_auth_page.png"));
    EXPECT_FALSE(QImage(path).isNull());
    page->quitAuthrise();
    advance(1);

    // A log-in asked for on a device with an anonymous account binds.
    base::UserDefaults::standard().setString(QOVAAppDelegate::kAnonymousUserIdKey, "42");
    present(1, kWeiboAuthLogin);
    EXPECT_EQ(QUrlQuery(web->loaded.front()).queryItemValue("act"), "goOAuth");
    web->navigate("kx://oauth?result=0");
    advance(1);

    // A binding asked for with no user stored logs in.
    base::UserDefaults::standard().removeObjectForKey(QOVAAppDelegate::kUserIdKey);
    base::UserDefaults::standard().removeObjectForKey(QOVAAppDelegate::kAnonymousUserIdKey);
    present(1, kWeiboAuthBinding);
    EXPECT_EQ(QUrlQuery(web->loaded.front()).queryItemValue("act"), "oAuthLogin");
    EXPECT_FALSE(QUrlQuery(web->loaded.front()).hasQueryItem("session"));
}

TEST_F(WebAuthPageTest, TheServicesCallbackDecidesTheOutcome)
{
    struct Case {
        const char* name;
        int type;
        bool anonymous;
        QString callback;
        QString posted;
        bool closes;
        qint64 storedId; // 0: the signed-in id stays
        QString storedSession;
    } cases[] = {
        {"log-in done", kWeiboAuthLogin, false, "kx://oauth?result=1&userId=1234567890&session=abc",
         "BIND_APP_SUCCESS", true, 1234567890, "abc"},
        {"log-in with an id of eleven digits", kWeiboAuthLogin, false,
         "kx://oauth?result=1&userId=12345678901&session=s", "BIND_APP_SUCCESS", true, 12345678901LL, "s"},
        {"binding done stores nothing", kWeiboAuthBinding, false, "kx://oauth?result=1&userId=77&session=x",
         "BIND_APP_SUCCESS", true, 0, ""},
        {"bound elsewhere, anonymous device switches", kWeiboAuthBinding, true,
         "kx://oauth?result=2&originUserId=3000000001&originSessionId=orig", "BIND_APP_SUCCESS", true, 3000000001LL,
         "orig"},
        {"bound elsewhere", kWeiboAuthBinding, false, "kx://oauth?result=2&originUserId=3&originSessionId=o",
         "BIND_APP_EXISTED", true, 0, ""},
        {"refused", kWeiboAuthBinding, false, "kx://oauth?result=0", "BIND_APP_FAILED", true, 0, ""},
        {"a letter", kWeiboAuthBinding, false, "kx://oauth?result=x", "BIND_APP_FAILED", true, 0, ""},
        {"log-in without its id", kWeiboAuthLogin, false, "kx://oauth?result=1&session=abc", "BIND_APP_FAILED", true, 0,
         ""},
        {"the cancel code closes silently", kWeiboAuthBinding, false, service() + "x?code=21330", "", true, 0, ""},
        {"anything after the cancel code", kWeiboAuthBinding, false, service() + "x?code=213301", "", false, 0, ""},
        {"a callback with a code is no callback", kWeiboAuthLogin, false,
         "kx://oauth?result=1&userId=5&code=1&session=z", "", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(500);
        if (c.anonymous)
            base::UserDefaults::standard().setString(QOVAAppDelegate::kAnonymousUserIdKey, "42");
        else
            base::UserDefaults::standard().removeObjectForKey(QOVAAppDelegate::kAnonymousUserIdKey);
        auto page = present(1, c.type);
        ASSERT_TRUE(pageShown());
        posted.clear();
        bool shownWhenPosted = false;
        base::NotificationCenter::defaultCenter().addObserver(
            QString(), [&](const base::Notification&) { shownWhenPosted = pageShown(); }, &shownWhenPosted);

        web->navigate(service() + "thirdparty/?state=1"); // the service's own page leads there
        web->navigate(c.callback);
        base::NotificationCenter::defaultCenter().removeObservers(&shownWhenPosted);
        EXPECT_EQ(postedTexts(), c.posted.isEmpty() ? QStringList() : QStringList{c.posted});
        // Failures are posted before the page starts to go, success after.
        if (!c.posted.isEmpty())
            EXPECT_EQ(shownWhenPosted, c.posted != "BIND_APP_SUCCESS");
        advance(1);
        EXPECT_EQ(pageShown(), !c.closes);
        auto& defaults = base::UserDefaults::standard();
        EXPECT_EQ(defaults.integerForKey(QOVAAppDelegate::kUserIdKey), c.storedId ? c.storedId : 500);
        EXPECT_EQ(defaults.stringForKey("session"), c.storedId ? c.storedSession : QStringLiteral("s-500"));
        if (pageShown()) {
            page->quitAuthrise();
            advance(1);
        }
    }
}

TEST_F(WebAuthPageTest, OnlyTheServicesOwnPagesEndASignIn)
{
    present(1, kWeiboAuthLogin);
    // Another site's page sends the view to the callback: nothing is read.
    web->navigate("http://elsewhere.example/page");
    web->navigate("kx://oauth?result=1&userId=666&session=stolen");
    advance(1);
    EXPECT_TRUE(pageShown());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(base::UserDefaults::standard().integerForKey(QOVAAppDelegate::kUserIdKey), 500);

    // The back button closes without a word.
    auto fingers = ui::TouchSimulator(app->window);
    auto page = std::dynamic_pointer_cast<WeiboAuthViewController>(
        std::dynamic_pointer_cast<ui::NavigationController>(app->mainTabViewController->presentedViewController())
            ->topViewController());
    ASSERT_TRUE(page);
    auto bar = std::dynamic_pointer_cast<NaviBarView>(page->view()->viewWithTag(NaviBarView::kTag));
    fingers.tap(*bar->leftButton);
    advance(1);
    EXPECT_FALSE(pageShown());
    EXPECT_TRUE(posted.empty());
}

} // namespace
