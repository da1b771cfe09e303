// The help page: the page each kind shows, links of the app's own scheme
// handed to the link router, back through the page history, and the offline
// tip.

#include "tests/account/account_test_support.h"

#include "account/QOVAHelpViewController.h"

#include "core/StartupContentData.h"
#include "platform/base/timer.h"
#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "ui/KXWebProgressView.h"
#include "ui/NaviBarView.h"

namespace {

// A web view that keeps a history of what it loaded; a navigation asks the
// page first, as the engine does.
class FakeHelpWebView : public HelpWebView {
public:
    // The same view is returned on every call.
    std::shared_ptr<ui::View> view() override { return view_; }
    // The first load goes through navigate too, so it also asks the page and lands in the history.
    void loadRequest(const QUrl& url) override { navigate(url); }
    // The first page is never counted as one to go back from.
    bool canGoBack() const override { return history.size() > 1; }
    // Going back drops the last page and counts the step, without firing any load callbacks.
    void goBack() override
    {
        history.removeLast();
        ++backs;
    }
    // A link followed in the page: loads when the page lets it.
    void navigate(const QUrl& url)
    {
        // A refused navigation leaves the history unchanged and fires no callbacks.
        if (shouldStartLoad && !shouldStartLoad(url))
            return;
        history << url;
        // Start and finish fire at once, in that order, so a load is complete as soon as navigate
        // returns.
        if (didStartLoad)
            didStartLoad();
        if (didFinishLoad)
            didFinishLoad();
    }

    QList<QUrl> history;
    int backs = 0;

private:
    std::shared_ptr<ui::View> view_ = std::make_shared<ui::View>();
};

// Each test has a stored general help address and service info with two promise links. The
// original service info is kept and put back in TearDown. Links the page hands off are recorded as
// "link toRoot inWebView".
class HelpPageTest : public accounttest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        base::UserDefaults::standard().setString(QStringLiteral("helpUrl"), QStringLiteral("http://help.test/m/help"));
        auto promise = std::make_shared<PlatformServiceInfo>();
        promise->promiseLink = QStringLiteral("http://help.test/m/promise");
        promise->futurePromiseLink = QStringLiteral("http://help.test/m/promise?future=1");
        keptPromise = QOVAGlobalInstance::sharedInstance()->platformServiceInfo;
        QOVAGlobalInstance::sharedInstance()->platformServiceInfo = promise;
        screens::directory().appShell.openAppLink.fill([this](const QString& link, bool toRoot, bool inWebView) {
            routed << QStringLiteral("%1 %2 %3").arg(link).arg(toRoot).arg(inWebView);
            return true;
        });
    }
    void TearDown() override
    {
        QOVAGlobalInstance::sharedInstance()->platformServiceInfo = keptPromise;
        base::UserDefaults::standard().removeObjectForKey(QStringLiteral("helpUrl"));
        LoginTest::TearDown();
    }

    // A new fake web view and screen are built on each call. The kind and address are set before
    // the push, which starts the load.
    std::shared_ptr<QOVAHelpViewController> open(int type, const QString& url = {})
    {
        web = std::make_shared<FakeHelpWebView>();
        screen = std::make_shared<QOVAHelpViewController>(web);
        screen->setHelpType(type);
        screen->setHelpUrlStr(url);
        screens::directory().appShell.pushViewController(screen);
        advance(1);
        return screen;
    }

    std::shared_ptr<ui::ViewController> topScreen() const
    {
        // Returns null when the root is not a navigation stack.
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(app->window->rootViewController());
        return stack ? stack->topViewController() : nullptr;
    }

    std::shared_ptr<PlatformServiceInfo> keptPromise;
    std::shared_ptr<FakeHelpWebView> web;
    std::shared_ptr<QOVAHelpViewController> screen;
    QStringList routed;
};

TEST_F(HelpPageTest, EachKindShowsItsTitleAndPage)
{
    const QString root = QOVADotNetClient::sharedClient()->baseUrl().toString();
    struct Case {
        int type;
        QString url;
        QString title;
        QString pageName;
        QString loaded;
    } cases[] = {
        {0, {}, "帮助", "帮助页面", "http://help.test/m/help"},
        {7, {}, "帮助", "帮助页面", "http://help.test/m/help"},
        {-1, {}, "帮助", "帮助页面", "http://help.test/m/help"},
        {1, {}, "平铺搭配教程", "帮助页面平铺搭配教程", root + "sp/tilingsuit/tutorial.html"},
        {2, {}, "真人实拍教程", "帮助页面真人实拍教程", root + "sp/realsuit/tutorial.html"},
        {3, {}, "服务承诺", "服务承诺页面", "http://help.test/m/promise"},
        {4, {}, "服务承诺", "服务承诺页面", "http://help.test/m/promise?future=1"},
        {5, "http://help.test/coupon/use", "使用说明", "优惠券使用说明页面", "http://help.test/coupon/use"},
        {6, "http://help.test/coupon/swap", "兑换优惠券", "兑换优惠券页面", "http://help.test/coupon/swap"},
        // The general help ignores a given address.
        {0, "http://help.test/other", "帮助", "帮助页面", "http://help.test/m/help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        open(c.type, c.url);
        EXPECT_EQ(screen->naviBar->title(), c.title);
        EXPECT_EQ(screen->trackedViewName, c.pageName);
        EXPECT_EQ(web->history, QList<QUrl>{QUrl(c.loaded)});
        // The base ends with a slash, so joining it to a path gives exactly one.
        EXPECT_TRUE(root.endsWith(u'/'));
    }
}

TEST_F(HelpPageTest, NoUsableAddressLeavesThePageBlank)
{
    base::UserDefaults::standard().removeObjectForKey(QStringLiteral("helpUrl"));
    open(0);
    EXPECT_TRUE(web->history.isEmpty());
    EXPECT_EQ(screen->naviBar->title(), QStringLiteral("帮助"));

    open(5); // no address given
    EXPECT_TRUE(web->history.isEmpty());

    // A stored address that is no web address is not loaded either.
    open(6, QStringLiteral("file:///etc/passwd"));
    EXPECT_TRUE(web->history.isEmpty());

    QOVAGlobalInstance::sharedInstance()->platformServiceInfo = nullptr;
    // With no service info at all, the promise page loads nothing, though the screen still opens.
    open(3);
    EXPECT_TRUE(web->history.isEmpty());
}

TEST_F(HelpPageTest, OwnLinksGoToTheRouterAndOthersLoadInPlace)
{
    open(0);
    web->navigate(QUrl(QStringLiteral("qova://coupon")));
    // The app's own scheme is refused by the page and handed to the router with toRoot false and
    // inWebView true.
    EXPECT_EQ(routed, QStringList{QStringLiteral("qova://coupon 0 1")});
    EXPECT_EQ(web->history.size(), 1) << "the page stays where it is";

    web->navigate(QUrl(QStringLiteral("http://help.test/m/help/page2")));
    EXPECT_EQ(routed.size(), 1);
    EXPECT_EQ(web->history.size(), 2);
}

TEST_F(HelpPageTest, BackWalksThePagesBeforeClosing)
{
    open(0);
    web->navigate(QUrl(QStringLiteral("http://help.test/a")));
    web->navigate(QUrl(QStringLiteral("http://help.test/b")));
    auto* left = screen->naviBar->leftButton.get();
    ASSERT_TRUE(left);
    // Two presses step back through the two followed pages, and the screen stays on top.
    for (int i = 0; i < 2; ++i) {
        screen->naviBarLeftPressed(*left);
        advance(1);
        EXPECT_EQ(topScreen(), screen);
    }
    EXPECT_EQ(web->backs, 2);
    // Once canGoBack is false, the press closes the screen instead, and goBack is not called
    // again.
    screen->naviBarLeftPressed(*left);
    advance(1);
    EXPECT_NE(topScreen(), screen);
    EXPECT_EQ(web->backs, 2);
}

TEST_F(HelpPageTest, ProgressLineRunsWhileAPageLoads)
{
    open(0);
    ASSERT_TRUE(screen->progressView);
    // The progress line sits in the navigation bar.
    EXPECT_EQ(screen->progressView->superview().get(), screen->naviBar.get());
    web->didStartLoad();
    EXPECT_TRUE(screen->progressView->timer);
    web->didFinishLoad();
    // After the finish, the timer is either gone or no longer valid.
    EXPECT_FALSE(screen->progressView->timer && screen->progressView->timer->isValid());
}

TEST_F(HelpPageTest, OfflineAppearanceTips)
{
    open(0);
    EXPECT_FALSE(presenter->tips.contains(QOVAHelpViewController::kOfflineTip));
    // Reachability is read when the screen appears, so the tip shows only for the second open.
    net::setSystemReachability(net::ReachabilityStatus::NotReachable);
    open(0);
    EXPECT_TRUE(presenter->tips.contains(QOVAHelpViewController::kOfflineTip));
}

} // namespace
