// Signing in with QQ from the log-in screen, on the real web engine against
// the demo shop: without the QQ app the shop's sign-in page opens, "授权"
// makes the shop account of that QQ account and the device ends signed in
// to it, with the QQ binding on its record; signing in again after a
// log-out is the same account.

#include "tests/road/road_support.h"
#include "tests/ui/web/web_test_support.h"

#include "account/AccountInstall.h"
#include "account/QOVALoginViewController.h"
#include "app/AppShellInstall.h"
#include "app/QOVAAppDelegate.h"
#include "app/SocialNotifications.h"
#include "app/WeiboAuthViewController.h"

#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/views/button.h"
#include "platform/views/web_view.h"
#include "ui/QOVAWebViewController.h"

#include "tests/road/web/install_first.h"

#include <gtest/gtest.h>

namespace {

// The engine works in its own time: no limit shorter than the test run's.
constexpr double kRunLimit = 900;

class QQSignInRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        QOVAWebViewController::install();
        installAppShell();
        installAccount();
        // The web view opens the shop's pages itself.
        qputenv("QOVA_SERVICE_URL", service->baseUrl().toUtf8());
        // A device after a log-out: nobody stored, no anonymous account.
        auto& defaults = base::UserDefaults::standard();
        for (const QString& key : {QOVAAppDelegate::kUserIdKey, QStringLiteral("session"), QOVAAppDelegate::kAnonymousUserIdKey})
            defaults.removeObjectForKey(key);
        auto& center = base::NotificationCenter::defaultCenter();
        center.addObserver(QOVAAppDelegate::kAnonymousLoginDone, [this](const base::Notification&) { ++signedIn; }, this);
        for (const QString& name : {socialnotify::kBindAppSuccess, socialnotify::kBindAppExisted, socialnotify::kBindAppFailed})
            center.addObserver(name, [this, name](const base::Notification&) { outcomes << name; }, this);
    }
    void TearDown() override
    {
        base::NotificationCenter::defaultCenter().removeObservers(this);
        qunsetenv("QOVA_SERVICE_URL");
        RoadTest::TearDown();
    }

    // The answer of a script in the page, once the engine gave it.
    static QVariant evaluate(ui::WebView& web, const QString& script)
    {
        return webtest::evaluate(web, script, kRunLimit);
    }

    // From the log-in screen: "QQ号", then "授权" on the shop's page with
    // the page's own outside account. The shop account the device ended
    // signed in to (0 when it did not).
    qint64 signInWithQQ()
    {
        auto login = std::make_shared<QOVALoginViewController>();
        show(login);
        const int before = signedIn;
        tap(*login->platformButtons.at(2));
        auto page = std::dynamic_pointer_cast<WeiboAuthViewController>(login->presentedViewController());
        EXPECT_TRUE(page) << "no sign-in page";
        if (!page)
            return 0;
        auto web = std::dynamic_pointer_cast<ui::WebView>(page->authWebView->view());
        EXPECT_TRUE(web);
        if (!web)
            return 0;
        // The shop's page loaded, whatever it shows.
        EXPECT_TRUE(webtest::waitUntil(
            [&] {
                return evaluate(*web, QStringLiteral("location.pathname === '/api.php' && document.readyState === 'complete'"))
                    .toBool();
            },
            kRunLimit));
        EXPECT_EQ(web->title(), QStringLiteral("QQ授权"));
        const bool grant = evaluate(*web, QStringLiteral("document.getElementById('grant') !== null")).toBool();
        EXPECT_TRUE(grant) << "no 授权 on the page";
        if (!grant)
            return 0;
        // "授权": the page posts its form and the shop's answer sends the web
        // view to the app's callback.
        outcomes.clear();
        evaluate(*web, QStringLiteral("document.getElementById('grant').click(); true"));
        EXPECT_TRUE(webtest::waitUntil([&] { return !outcomes.isEmpty(); }, kRunLimit)) << "the page never ended";
        EXPECT_EQ(outcomes, QStringList{socialnotify::kBindAppSuccess});
        settle();
        EXPECT_EQ(signedIn, before + 1) << "the log-in screen did not finish";
        EXPECT_FALSE(login->presentedViewController()) << "the page stays";
        return base::UserDefaults::standard().integerForKey(QOVAAppDelegate::kUserIdKey);
    }
    qint64 boundAccount()
    {
        return shop.store().value(QStringLiteral("SELECT user_id FROM oauth_bindings WHERE platform = 2")).toLongLong();
    }

    int signedIn = 0;
    QStringList outcomes; // of the sign-in page
};

TEST_F(QQSignInRoadTest, TheLogInScreensQQSignsInToTheAccountOfThatQQAccount)
{
    const qint64 first = signInWithQQ();
    ASSERT_GT(first, 0);
    EXPECT_EQ(first, boundAccount());
    auto user = QOVAAccountStore::defaultStore()->userInfo();
    EXPECT_EQ(user->userId, first);
    EXPECT_FALSE(user->session.isEmpty());
    EXPECT_EQ(user->session, base::UserDefaults::standard().stringForKey(QStringLiteral("session")));
    EXPECT_EQ(demo::sessionUser(shop, user->session, first, shop.now()), first) << "the shop knows the session";
    EXPECT_TRUE(user->oAuthInfo & UserInfo::BoundSocialNetwork) << user->oAuthInfo;
    EXPECT_EQ(user->userNickname, QStringLiteral("QQ用户%1").arg(first));

    // Logged out, signed in again with the same QQ account: the same user.
    QOVADotNetAPIManager::logoutWithBlock(nullptr);
    settle();
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey(QOVAAppDelegate::kUserIdKey).isValid());
    EXPECT_EQ(signInWithQQ(), first);
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT COUNT(*) FROM oauth_bindings")).toInt(), 1);
}

} // namespace
