// The in-app browser screen on the real engine against a loopback site:
// what each kind of link does, the page bridge and its debounce, the two
// layouts, the buttons, the user agent, the first picture, and a picture of
// the screen to look at.

#include "tests/ui/web/web_test_support.h"

#include "ui/KXWebProgressView.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWebViewController.h"
#include "ui/ScreenDirectory.h"

#include "core/NoticePresenter.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/base/notification_center.h"
#include "platform/base/paths.h"
#include "platform/host/renderer.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/text_field.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

class RecordingPresenter : public NoticePresenter {
public:
    std::shared_ptr<ui::View> window() override { return view; }
    void popTip(const QString& text, double, const std::shared_ptr<ui::View>&) override { tips << text; }
    void showAlert(const QString&, const QString&, const QString&) override {}
    std::shared_ptr<ui::View> view = std::make_shared<ui::View>();
    QStringList tips;
};

// The browser's install runs before the first web view of the process, as
// at the program's start (it registers the app's schemes with the engine).
struct InstallFirst : ::testing::Environment {
    void SetUp() override { QOVAWebViewController::install(); }
};
[[maybe_unused]] const auto* const installFirst = ::testing::AddGlobalTestEnvironment(new InstallFirst);

class WebScreenTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        QCoreApplication::setApplicationVersion(QStringLiteral("6.9"));
        QOVAWebViewController::resetBridgeDebounce();
        QOVAWebViewController::install();
        auto& shell = screens::directory().appShell;
        // The router takes the app's own links.
        shell.openAppLink.fill([this](const QString& link, bool toRoot, bool isInWebView) {
            routed.append({link, toRoot, isInWebView});
            return link.startsWith(QLatin1String("qova://"));
        });
        shell.presentModalNavi.fill([this](const screens::Screen& screen) { presented.push_back(screen); });
        shell.shareWebPage.fill([this](const QString& link, const QString& content, const QString& image) {
            shared << link << content << image;
        });
        auto* global = QOVAGlobalInstance::sharedInstance();
        global->addTaobaoSche = false;
        global->taobaoSche.clear();
        global->useTaobaoJs = false;
        global->setUserData(nullptr);
        site.redirectTarget = QUrl::toPercentEncoding(site.url(QStringLiteral("/p/redirected")));
    }
    void TearDown() override
    {
        windows.clear();
        presented.clear();
        screens::resetDirectory();
        NoticePresenter::install(nullptr);
        MainLoopTest::TearDown();
    }

    std::shared_ptr<QOVAWebViewController> make(const QString& url, bool isTaobaoWeb = false, bool hideShare = false)
    {
        return std::static_pointer_cast<QOVAWebViewController>(
            screens::directory().uiKit.webPage(url, isTaobaoWeb, hideShare));
    }

    // The screen as the first of its own stack, presented (the modal layout).
    std::shared_ptr<QOVAWebViewController> showModal(const QString& url, bool isTaobaoWeb = false)
    {
        auto screen = make(url, isTaobaoWeb);
        auto nav = std::make_shared<ui::NavigationController>(screen);
        nav->setNavigationBarHidden(true);
        auto root = std::make_shared<QOVAViewController>();
        show(root);
        root->presentViewController(nav, false);
        runUntilIdle();
        return screen;
    }

    // The screen pushed over another one (the pushed layout).
    std::shared_ptr<QOVAWebViewController> showPushed(const QString& url, bool hideShare = false)
    {
        auto screen = make(url, false, hideShare);
        auto nav = std::make_shared<ui::NavigationController>(std::make_shared<QOVAViewController>());
        nav->setNavigationBarHidden(true);
        show(nav);
        nav->pushViewController(screen, false);
        runUntilIdle();
        return screen;
    }

    void show(const std::shared_ptr<ui::ViewController>& root)
    {
        auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        windows.push_back(window);
        runUntilIdle();
    }

    static std::shared_ptr<TouchAbleWebView> page(const QOVAWebViewController& screen) { return screen.webView.lock(); }

    // Waits until the screen's page shows `path` and has loaded. The view
    // names an address from the moment it is asked to load it, and says it
    // is not loading until the engine has started on it: the page's own
    // document must be the one at `path`, whole (its request answered).
    static bool waitForPage(const QOVAWebViewController& screen, const QString& path)
    {
        return webtest::waitUntil([&] {
            auto web = page(screen);
            if (!web || web->url().path() != path || web->isLoading() || web->framesReceived() == 0)
                return false;
            return webtest::evaluate(*web, QStringLiteral("location.pathname === '%1' && document.readyState === 'complete'").arg(path))
                .toBool();
        });
    }

    static QVariant evaluate(const QOVAWebViewController& screen, const QString& script)
    {
        return webtest::evaluate(*page(screen), script);
    }

    // The bridge calls the page received.
    static QStringList calls(const QOVAWebViewController& screen)
    {
        return evaluate(screen, QStringLiteral("window.calls")).toStringList();
    }

    // A tap on the link, where the page shows it.
    void tapLink(const QOVAWebViewController& screen, const QString& id)
    {
        const QVariantList box = evaluate(screen, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                                 ".getBoundingClientRect();return [r.left+r.width/2,"
                                                                 "r.top+r.height/2];})()")
                                                      .arg(id))
                                     .toList();
        auto web = page(screen);
        ui::TouchSimulator touches(windows.back());
        ASSERT_TRUE(webtest::waitUntilTakesInput(*web, touches, {200, web->bottom() - 30}));
        touches.tap({web->left() + box.value(0).toDouble(), web->top() + box.value(1).toDouble()});
    }

    static void clickLink(const QOVAWebViewController& screen, const QString& id)
    {
        evaluate(screen, QStringLiteral("document.getElementById('%1').click(); true").arg(id));
    }

    webtest::Site site;
    std::vector<std::shared_ptr<ui::Window>> windows;
    struct Routed {
        QString link;
        bool toRoot;
        bool isInWebView;
    };
    QList<Routed> routed;
    std::vector<screens::Screen> presented;
    QStringList shared;
};

TEST_F(WebScreenTest, EachKindOfLinkIsLoadedOpenedModallyRewrittenOrRouted)
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    global->addTaobaoSche = true;
    global->taobaoSche = QStringLiteral("pid=mm_1");

    struct Case {
        const char* link;        // the link's id on the home page
        const char* pagePath;    // where the page is afterwards
        const char* pageQuery;   // and its query
        bool presentsShop;       // a second, modal shop browser opens
        const char* routedStart; // the router is asked about such an address
    };
    const Case cases[] = {
        {"plain", "/p/plain", "", false, "http://"},
        {"shop", "/", "", true, nullptr},
        {"click", "/p/s.click", "e=1&pid=mm_1", false, "http://"},
        {"app", "/p/redirected", "", false, "qova://goods?id=7"},
        {"appnoredirect", "/", "", false, "qova://goods?id=8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        routed.clear();
        presented.clear();
        auto screen = showModal(site.url());
        ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
        ASSERT_FALSE(routed.isEmpty()); // the first load was offered too
        EXPECT_EQ(routed.front().link, site.url());
        routed.clear();
        const auto requestsBefore = site.pageRequests().size();

        tapLink(*screen, QString::fromLatin1(c.link));
        if (QByteArray(c.pagePath) != "/") {
            ASSERT_TRUE(waitForPage(*screen, QString::fromLatin1(c.pagePath)));
            EXPECT_EQ(page(*screen)->url().query(), QString::fromLatin1(c.pageQuery));
        } else {
            // The page stays: wait for what the link does instead (a shop
            // browser presented, or the router asked), decided when the
            // engine asked about it, then look.
            ASSERT_TRUE(webtest::waitUntil([&] { return !presented.empty() || !routed.isEmpty(); }));
            EXPECT_EQ(page(*screen)->url().path(), QStringLiteral("/"));
        }
        // Whatever the tap sent has reached the server by now.
        ASSERT_TRUE(site.waitForMarker(*page(*screen)));
        if (QByteArray(c.pagePath) == "/")
            EXPECT_EQ(site.pageRequests().size(), requestsBefore);
        ASSERT_EQ(presented.size(), c.presentsShop ? 1u : 0u);
        if (c.presentsShop) {
            auto shop = std::dynamic_pointer_cast<QOVAWebViewController>(presented.front());
            ASSERT_TRUE(shop);
            EXPECT_TRUE(shop->isTaobaoWeb);
            EXPECT_EQ(shop->urlString, site.url(QStringLiteral("/p/item?isTaobaoWeb=1")));
        }
        if (c.routedStart) {
            ASSERT_FALSE(routed.isEmpty());
            EXPECT_TRUE(routed.front().link.startsWith(QString::fromLatin1(c.routedStart))) << routed.front().link.toStdString();
            EXPECT_FALSE(routed.front().toRoot);
            EXPECT_TRUE(routed.front().isInWebView);
        } else {
            EXPECT_TRUE(routed.isEmpty());
        }
        // The tracking link never reached the server without its affiliate text.
        for (const auto& request : site.pageRequests())
            EXPECT_FALSE(request.target == "/p/s.click?e=1");
    }
}

TEST_F(WebScreenTest, AShopBrowserLoadsShopLinksInPlace)
{
    auto shop = showModal(site.url(), true);
    ASSERT_TRUE(waitForPage(*shop, QStringLiteral("/")));
    clickLink(*shop, QStringLiteral("shop"));
    ASSERT_TRUE(waitForPage(*shop, QStringLiteral("/p/item")));
    EXPECT_TRUE(presented.empty());
}

TEST_F(WebScreenTest, EveryRequestCarriesTheAppTokenOnce)
{
    auto first = showModal(site.url());
    ASSERT_TRUE(waitForPage(*first, QStringLiteral("/")));
    auto second = showModal(site.url(QStringLiteral("/p/second")));
    ASSERT_TRUE(waitForPage(*second, QStringLiteral("/p/second")));
    ASSERT_TRUE(site.waitForMarker(*page(*second))); // every request the two pages sent so far
    ASSERT_FALSE(site.server.requests().isEmpty());
    for (const auto& request : site.server.requests()) {
        const QString agent = QString::fromUtf8(request.header("User-Agent"));
        EXPECT_TRUE(agent.endsWith(QLatin1String("Safari/537.36App/QOVA platform/iOS AppVersion/6.9"))) << agent.toStdString();
        EXPECT_EQ(agent.count(QLatin1String("App/QOVA")), 1);
    }
    EXPECT_EQ(evaluate(*second, QStringLiteral("navigator.userAgent")).toString(), ui::WebView::userAgent());
}

TEST_F(WebScreenTest, BridgeScriptsOfOneKindWithinTwoSecondsReachThePageOnce)
{
    auto screen = showModal(site.url());
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
    auto& center = base::NotificationCenter::defaultCenter();

    center.post(QStringLiteral("SHARE_UTILS_SUCCESS"), 0);
    center.post(QStringLiteral("SHARE_UTILS_SUCCESS"), 1);    // dropped: same kind within 2 s
    center.post(QStringLiteral("SHARE_UTILS_FAILED"), 2);     // its own kind
    center.post(QStringLiteral("WebViewJSCallback"), QStringLiteral("1")); // not a number: ignored
    center.post(QStringLiteral("WebViewJSCallback"), 3);
    advance(1.9);
    center.post(QStringLiteral("SHARE_UTILS_SUCCESS"), 1);    // still within 2 s
    advance(0.2);
    center.post(QStringLiteral("SHARE_UTILS_SUCCESS"));       // no object: platform -1
    EXPECT_EQ(calls(*screen), (QStringList{
                                  R"(share:{"platform":0,"result":1})",
                                  R"(share:{"platform":2,"result":0})",
                                  R"(status:{"status":3})",
                                  R"(share:{"platform":-1,"result":1})",
                              }));

    // With two screens open, one notification reaches one page only.
    advance(2);
    auto other = showModal(site.url(QStringLiteral("/p/other")));
    ASSERT_TRUE(waitForPage(*other, QStringLiteral("/p/other")));
    center.post(QStringLiteral("SHARE_UTILS_FAILED"), 1);
    EXPECT_EQ(calls(*screen).size() + calls(*other).size(), 5);
}

TEST_F(WebScreenTest, APageWithoutTheBridgeObjectIsLeftAlone)
{
    // A page that does not talk to the app (the demo shop's refund form, any
    // other site's page) has no "qova" object: the app's calls must not
    // throw in it.
    site.custom["/p/refund"] = "<script>delete window.qova;window.errors=[];"
                               "window.addEventListener('error',function(e){window.errors.push(e.message)});</script>"
                               "<h1>申请退款</h1><form method='post'><input name='reason'><button>申请退款</button></form>";
    auto screen = showModal(site.url(QStringLiteral("/p/refund")));
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/p/refund")));
    ASSERT_EQ(evaluate(*screen, QStringLiteral("typeof qova")).toString(), QStringLiteral("undefined"));
    auto& center = base::NotificationCenter::defaultCenter();
    center.post(QStringLiteral("SHARE_UTILS_SUCCESS"), 0);
    center.post(QStringLiteral("SHARE_UTILS_FAILED"), 1);
    center.post(QStringLiteral("WebViewJSCallback"), 3);
    EXPECT_EQ(evaluate(*screen, QStringLiteral("window.errors.join(' | ')")).toString(), QString());
}

TEST_F(WebScreenTest, AppearingAgainTellsEveryPageStatusOne)
{
    auto screen = make(site.url());
    auto nav = std::make_shared<ui::NavigationController>(screen);
    show(nav);
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
    EXPECT_TRUE(calls(*screen).isEmpty()); // the first appearance posts nothing

    ASSERT_TRUE(screen->detectTimer.lock()); // since the first request

    nav->pushViewController(std::make_shared<QOVAViewController>(), false);
    runUntilIdle();
    EXPECT_FALSE(screen->detectTimer.lock()); // gone while covered
    nav->popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_EQ(calls(*screen), QStringList{R"(status:{"status":1})"});
    // The next request starts a new one.
    clickLink(*screen, QStringLiteral("plain"));
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/p/plain")));
    EXPECT_TRUE(screen->detectTimer.lock());
}

TEST_F(WebScreenTest, ButtonsFollowTheHistoryAndTheLoads)
{
    auto screen = showModal(site.url());
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
    auto forward = screen->webForwardButton.lock();
    auto reload = screen->refreshButton.lock();
    ASSERT_TRUE(forward && reload);
    // The progress line ran its course with the load: swept across, then gone.
    auto progress = screen->progressView.lock();
    advance(KXWebProgressView::kSweepDuration);
    EXPECT_TRUE(progress->isHidden());
    EXPECT_EQ(progress->width(), 0);

    // Followed by a tap (the engine skips, going back, pages left without one).
    tapLink(*screen, QStringLiteral("plain"));
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/p/plain")));
    advance(QOVAWebViewController::kDetectInterval);
    EXPECT_FALSE(forward->isEnabled());

    ui::TouchSimulator touches(windows.back());
    touches.tap(*screen->webBackButton.lock());
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
    advance(QOVAWebViewController::kDetectInterval); // the detect timer's refresh
    EXPECT_TRUE(forward->isEnabled());
    EXPECT_TRUE(page(*screen)->canGoForward());

    touches.tap(*forward);
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/p/plain")));
    advance(QOVAWebViewController::kDetectInterval);
    EXPECT_FALSE(forward->isEnabled());

    // Reload: the button waits grey and disabled until the load ends.
    const auto requestsBefore = site.pageRequests().size();
    touches.tap(*reload);
    EXPECT_FALSE(reload->isEnabled());
    ASSERT_TRUE(webtest::waitUntil([&] { return site.pageRequests().size() > requestsBefore && reload->isEnabled(); }));
    EXPECT_FALSE(reload->imageView()->layer().animationForKey(QStringLiteral("rotationAnimation")));
    EXPECT_FALSE(progress->isHidden()); // shown again for the reload
    advance(KXWebProgressView::kSweepDuration);
    EXPECT_TRUE(progress->isHidden());

    // Back with no page to go back to closes the modal browser.
    touches.tap(*screen->webBackButton.lock());
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
    touches.tap(*screen->webBackButton.lock());
    advance(1);
    EXPECT_FALSE(screen->view()->window());
}

TEST_F(WebScreenTest, ShareTakesTheAddressTitleAndFirstPicture)
{
    auto screen = showModal(site.url());
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
    QString first;
    bool got = false;
    screen->getFirstImageLink([&](const QString& link) {
        first = link;
        got = true;
    });
    ASSERT_TRUE(webtest::waitUntil([&] { return got; }));
    EXPECT_EQ(first, QStringLiteral("/pic.png")); // the empty "src" before it is passed over

    ui::TouchSimulator(windows.back()).tap(*screen->shareButton.lock());
    ASSERT_TRUE(webtest::waitUntil([&] { return !shared.isEmpty(); }));
    EXPECT_EQ(shared, (QStringList{site.url(), QStringLiteral("小店首页"), QStringLiteral("/pic.png")}));

    // A page without pictures has none.
    clickLink(*screen, QStringLiteral("plain"));
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/p/plain")));
    got = false;
    first = QStringLiteral("?");
    screen->getFirstImageLink([&](const QString& link) {
        first = link;
        got = true;
    });
    ASSERT_TRUE(webtest::waitUntil([&] { return got; }));
    EXPECT_TRUE(first.isEmpty());
}

TEST_F(WebScreenTest, PushedLayoutShowsTheBarWithThePageTitle)
{
    auto screen = showPushed(site.url());
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
    auto bar = screen->naviBarView.lock();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(screen->bottomBar.lock());
    EXPECT_FALSE(screen->webForwardButton.lock());
    EXPECT_EQ(page(*screen)->frame(), (ui::Rect{{0, 63}, {375, 667 - 63}}));
    ASSERT_TRUE(webtest::waitUntil([&] { return bar->title() == QStringLiteral("小店首页"); }));
    ASSERT_TRUE(bar->rightButton);
    EXPECT_FALSE(bar->rightButton->isHidden());
    advance(1); // the detect timer runs without buttons to refresh

    // The right button shares.
    ui::TouchSimulator(windows.back()).tap(*bar->rightButton);
    ASSERT_TRUE(webtest::waitUntil([&] { return !shared.isEmpty(); }));
    EXPECT_EQ(shared.value(1), QStringLiteral("小店首页"));

    // No share button when asked, nor on the user's own coupon page.
    auto hidden = showPushed(site.url(QStringLiteral("/p/x")), true);
    EXPECT_FALSE(hidden->naviBarView.lock()->rightButton);
    auto user = std::make_shared<QOVAUserData>();
    user->couponLink = site.url(QStringLiteral("/p/coupon"));
    QOVAGlobalInstance::sharedInstance()->setUserData(user);
    auto coupon = showPushed(user->couponLink);
    EXPECT_TRUE(coupon->naviBarView.lock()->rightButton->isHidden());
}

// However the page is opened (pushed over a screen; presented in a stack of
// its own, as a coupon's claim page and an order's refund page are; through
// the goods link road), it carries the title bar at the top with the page's
// title, the page right under it, and the bar's left button leaves the page.
TEST_F(WebScreenTest, EveryRouteOpensThePageUnderItsTitleBar)
{
    struct Route {
        const char* name;
        std::function<std::shared_ptr<QOVAWebViewController>(const QString&)> open;
        bool bottomBar;
    } const routes[] = {
        {"pushed", [this](const QString& url) { return showPushed(url); }, false},
        {"presented in its own stack", [this](const QString& url) { return showModal(url); }, true},
        {"a goods link",
         [this](const QString& url) {
             presented.clear();
             screens::openGoodsLink(url, false);
             EXPECT_EQ(presented.size(), 1u);
             auto screen = presented.empty() ? nullptr : std::dynamic_pointer_cast<QOVAWebViewController>(presented.back());
             if (!screen)
                 return screen;
             // Presented as the app does: the first of a stack without the platform's bar.
             auto nav = std::make_shared<ui::NavigationController>(screen);
             nav->setNavigationBarHidden(true);
             auto root = std::make_shared<QOVAViewController>();
             show(root);
             root->presentViewController(nav, false);
             runUntilIdle();
             return screen;
         },
         true},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        auto screen = route.open(site.url());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
        auto bar = screen->naviBarView.lock();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->superview(), screen->view());
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(bar->frame(), (ui::Rect{{0, 0}, {375, NaviBarView::kHeight}}));
        ASSERT_TRUE(bar->leftButton);
        const ui::Rect shown = page(*screen)->frame();
        EXPECT_EQ(shown.minY(), QOVAWebViewController::kTitleBarBottom) << "the page starts under the bar";
        EXPECT_EQ(shown.maxY(), 667 - (route.bottomBar ? QOVAWebViewController::kBottomBarHeight : 0));
        EXPECT_EQ(bool(screen->bottomBar.lock()), route.bottomBar);
        ASSERT_TRUE(webtest::waitUntil([&] { return bar->title() == QStringLiteral("小店首页"); }));

        // The bar's left button leaves the page.
        ui::TouchSimulator(windows.back()).tap(*bar->leftButton);
        advance(1);
        EXPECT_FALSE(screen->view()->window());
    }
}

TEST_F(WebScreenTest, ShopPagesGetTheServiceScriptWhenTheSwitchIsOn)
{
    QOVAGlobalInstance::sharedInstance()->useTaobaoJs = true;
    const QString scripts = QStringLiteral("[].map.call(document.scripts,function(s){return s.src}).join(' ')");
    auto shop = showModal(site.url(QStringLiteral("/p/taobao-item")));
    ASSERT_TRUE(waitForPage(*shop, QStringLiteral("/p/taobao-item")));
    ASSERT_TRUE(webtest::waitUntil([&] {
        return evaluate(*shop, scripts).toString().contains(QLatin1String("media/javascript/qova.converttaobao.js?6.9"));
    }));
    auto plain = showModal(site.url(QStringLiteral("/p/plain")));
    ASSERT_TRUE(waitForPage(*plain, QStringLiteral("/p/plain")));
    // The screen asks the page its address when the load finished and adds
    // the script on the answer: two round trips to the page come after both.
    evaluate(*plain, QStringLiteral("1"));
    evaluate(*plain, QStringLiteral("1"));
    EXPECT_FALSE(evaluate(*plain, scripts).toString().contains(QLatin1String("converttaobao")));
}

TEST_F(WebScreenTest, AppearingWithoutNetworkShowsTheTipAndLoadsAnyway)
{
    auto presenter = std::make_shared<RecordingPresenter>();
    NoticePresenter::install(presenter);
    qputenv("QOVA_NETWORK", "none");
    auto screen = showModal(site.url());
    qunsetenv("QOVA_NETWORK");
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("网络链接错误,请稍后再试～")});
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
}

TEST_F(WebScreenTest, AddressesAreEscapedOnlyWhereTheyMustBe)
{
    const struct {
        const char* given;
        const char* loaded;
    } cases[] = {
        {"http://h/a?q=%E4%BD%A0%20b", "http://h/a?q=%E4%BD%A0%20b"}, // escaped already: kept
        {"http://h/a?q=你 b", "http://h/a?q=%E4%BD%A0%20b"},
        {"http://h/a?q=100%", "http://h/a?q=100%25"},                   // a "%" that starts no escape
        {"http://h/a?u=http%3A%2F%2Fx%2Fy&z=1", "http://h/a?u=http%3A%2F%2Fx%2Fy&z=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QOVAWebViewController::requestUrlFromString(QString::fromUtf8(c.given)).toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.loaded))
            << c.given;
}

TEST_F(WebScreenTest, ALoadedPageInTheModalLayoutRendersToAPicture)
{
    auto screen = showModal(site.url());
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
    advance(1); // the progress line's sweep and the buttons settle
    runUntilIdle(); // the page's pictures until it is still
    const QImage picture = host::Renderer(2).render(*windows.back());
    const QString folder =
        qEnvironmentVariableIsSet("QOVA_GALLERY_DIR") ? qEnvironmentVariable("QOVA_GALLERY_DIR") : base::tmpPath();
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("web_page_modal.png"))));
    EXPECT_EQ(QColor(picture.pixel(700, 1100)), QColor(0xff, 0xf5, 0xf8)); // the page
    EXPECT_EQ(QColor(picture.pixel(20, 1334 - 2)), QColor(Qt::white));       // the bottom bar
}

// Hostile pages and links ----------------------------------------------------------

TEST_F(WebScreenTest, TheBrowserOpensWebAddressesOnly)
{
    QTemporaryDir folder;
    QFile secret(folder.filePath(QStringLiteral("secret.html")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("<title>secret</title>root:x:0:0");
    secret.close();
    for (const QString& address : {QUrl::fromLocalFile(secret.fileName()).toString(), QStringLiteral("file:///etc/passwd"),
                                   QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("javascript:alert(1)"),
                                   QStringLiteral("qova://goods?goodsId=1")}) {
        SCOPED_TRACE(address.toStdString());
        auto screen = showModal(address);
        auto web = page(*screen);
        EXPECT_TRUE(web->url().isEmpty());
        EXPECT_FALSE(web->isLoading());
    }
    EXPECT_TRUE(presented.empty());
    EXPECT_TRUE(QOVAWebViewController::isWebAddress(QUrl(site.url())));
}

// A page that runs `step` over and over from its load (or from a tap on
// "#go"), then goes to /p/done.
QByteArray loopingPage(const QByteArray& step, bool onLoad)
{
    return "<a id='go' onclick='next()'>开始</a><script>var i=0;function next(){if(i<30){" + step
        + ";i++;setTimeout(next,0);}else{location.href='/p/done';}}"
        + (onLoad ? QByteArray("window.addEventListener('load',function(){setTimeout(next,0)});") : QByteArray())
        + "</script>";
}

TEST_F(WebScreenTest, AScriptedLoopOpensNothingAndATapOpensOneScreen)
{
    const struct {
        const char* name;
        QByteArray step;
    } loops[] = {
        {"app links", "location.href='qova://goods?goodsId='+i"},
        {"shop pages", "location.href='/p/item?isTaobaoWeb=1&n='+i"},
        {"new windows", "window.open('qova://goods?goodsId='+i)"},
    };
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop.name);
        site.custom["/p/loop"] = loopingPage(loop.step, true);
        site.custom["/p/tap"] = loopingPage(loop.step, false);
        routed.clear();
        presented.clear();
        auto screen = showModal(site.url(QStringLiteral("/p/loop")));
        ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/p/done")));
        for (const auto& r : routed)
            EXPECT_FALSE(r.link.startsWith(QLatin1String("qova:"))) << r.link.toStdString();
        EXPECT_TRUE(presented.empty());
        ASSERT_TRUE(site.waitForMarker(*page(*screen))); // after any request of the loop
        EXPECT_EQ(site.requestsFor("/p/item"), 0);

        // The user's tap starts the same loop: one screen.
        routed.clear();
        auto tapped = showModal(site.url(QStringLiteral("/p/tap")));
        ASSERT_TRUE(waitForPage(*tapped, QStringLiteral("/p/tap")));
        tapLink(*tapped, QStringLiteral("go"));
        ASSERT_TRUE(waitForPage(*tapped, QStringLiteral("/p/done")));
        int opened = int(presented.size());
        for (const auto& r : routed)
            opened += r.link.startsWith(QLatin1String("qova:")) ? 1 : 0;
        EXPECT_EQ(opened, 1);
    }
}

TEST_F(WebScreenTest, AppLinksNeverLoadInThePageAndOpenOnlyWhileTheBrowserIsOnTop)
{
    auto screen = showModal(site.url());
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
    auto web = page(*screen);
    const QUrl goods(QStringLiteral("qova://goods?goodsId=5"));
    // A link whose screen is not there (the router does not take it) loads nothing either.
    screens::directory().appShell.openAppLink.fill([this](const QString& link, bool toRoot, bool isInWebView) {
        routed.append({link, toRoot, isInWebView});
        return false;
    });
    for (const char* address : {"qova://goods?goodsId=5", "qova://notbuilt", "taobao://item?id=1", "tmall://shop",
                                "about:blank", "data:text/html,x"}) {
        SCOPED_TRACE(address);
        routed.clear();
        EXPECT_FALSE(screen->shouldStartLoadWithRequest(*web, QUrl(QString::fromLatin1(address)), ui::WebNavigationType::Typed));
        EXPECT_EQ(routed.size(), 1);
    }

    EXPECT_TRUE(screen->isTaobaoWeb); // a shop scheme made it a shop browser
    screen->isTaobaoWeb = false;

    // Covered by another screen, the page's links open nothing.
    routed.clear();
    screen->navigationController()->pushViewController(std::make_shared<QOVAViewController>(), false);
    runUntilIdle();
    EXPECT_FALSE(screen->shouldStartLoadWithRequest(*web, goods, ui::WebNavigationType::Typed));
    EXPECT_FALSE(screen->shouldStartLoadWithRequest(*web, QUrl(site.url(QStringLiteral("/p/x?isTaobaoWeb=1"))),
                                                    ui::WebNavigationType::Typed));
    EXPECT_TRUE(routed.isEmpty());
    EXPECT_TRUE(presented.empty());
    screen->navigationController()->popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_FALSE(screen->shouldStartLoadWithRequest(*web, goods, ui::WebNavigationType::Typed));
    EXPECT_EQ(routed.size(), 1);
    // A page's own navigation (no tap) is not the user's.
    EXPECT_FALSE(screen->shouldStartLoadWithRequest(*web, goods, ui::WebNavigationType::LinkClicked));
    EXPECT_FALSE(screen->shouldStartLoadWithRequest(*web, goods, ui::WebNavigationType::Other));
    EXPECT_EQ(routed.size(), 1);
}

TEST_F(WebScreenTest, TheAffiliateTextIsAddedOnceWhateverItHolds)
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    global->addTaobaoSche = true;
    for (const char* text : {"pid=mm 1", "pid=mm|1", "pid=小店_1", "pid=mm%201"}) {
        SCOPED_TRACE(text);
        global->taobaoSche = QString::fromUtf8(text);
        const int before = site.requestsFor("/p/s.click");
        auto screen = showModal(site.url());
        ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/")));
        tapLink(*screen, QStringLiteral("click"));
        ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/p/s.click")));
        // The page's request, then a marker after it: a second request
        // (the address as tapped, or loaded twice) would have come by then.
        EXPECT_TRUE(webtest::waitUntil([&] { return site.requestsFor("/p/s.click") >= before + 1; }, webtest::kStepLimit));
        ASSERT_TRUE(site.waitForMarker(*page(*screen)));
        EXPECT_EQ(site.requestsFor("/p/s.click"), before + 1);
        const QString query = QUrl::fromPercentEncoding(page(*screen)->url().query(QUrl::FullyEncoded).toUtf8());
        EXPECT_TRUE(query.startsWith(QLatin1String("e=1&"))) << query.toStdString();
        EXPECT_EQ(query.count(QLatin1String("pid=")), 1) << query.toStdString();
    }
}

TEST_F(WebScreenTest, PageDialogsShowAsTheAppsAlertInTheWindowAndGoWithThePage)
{
    const struct {
        const char* call;
        const char* message;
        QStringList buttons;
        bool animated;
    } cases[] = {
        {"alert('领券成功')", "领券成功", {"确定"}, true},
        {"confirm('确定删除?')", "确定删除?", {"取消", "确定"}, false},
        {"prompt('给小店留言', '很喜欢')", "给小店留言", {"取消", "确定"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        auto screen = showModal(site.url(QStringLiteral("/p/ask")));
        ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/p/ask")));
        evaluate(*screen, QStringLiteral("setTimeout(function(){%1;window.after=true;},0);true").arg(QString::fromUtf8(c.call)));
        ASSERT_TRUE(webtest::waitUntil([&] { return bool(screen->pageDialog()); }));
        auto alert = ui::AlertView::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert, screen->pageDialog());
        EXPECT_EQ(alert->message(), QString::fromUtf8(c.message));
        EXPECT_EQ(alert->window(), windows.back());
        QStringList buttons;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            buttons << alert->buttonTitleAtIndex(i);
        EXPECT_EQ(buttons, c.buttons);
        // An alert holds nothing: the page went on.
        if (c.buttons.size() == 1)
            EXPECT_TRUE(evaluate(*screen, QStringLiteral("window.after === true")).toBool());

        // The page closes while its dialog is up: the dialog goes first, and
        // a page that waits for it is answered "取消" (nothing waits on).
        std::weak_ptr<QOVAWebViewController> weak = screen;
        auto nav = screen->navigationController();
        screen.reset();
        nav->dismissViewControllerAnimated(c.animated);
        nav.reset();
        advance(1);
        runUntilIdle();
        EXPECT_FALSE(alert->isVisible());
        EXPECT_FALSE(ui::AlertView::visibleAlert());
        EXPECT_FALSE(weak.lock());
        alert.reset();
        // The engine goes on safely with its view gone.
        auto next = showModal(site.url(QStringLiteral("/p/next")));
        ASSERT_TRUE(waitForPage(*next, QStringLiteral("/p/next")));
        advance(ui::WebView::kDialogBurstTime + 1);
    }
}

TEST_F(WebScreenTest, APageQuestionIsAnsweredFromTheAlert)
{
    auto screen = showModal(site.url(QStringLiteral("/p/ask")));
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/p/ask")));
    const struct {
        const char* call;
        const char* typed; // into the prompt's field (null: left as it is)
        const char* tapped;
        const char* pageGets; // as JSON
    } cases[] = {
        {"confirm('确定删除这件宝贝?')", nullptr, "确定", "true"},
        {"confirm('确定删除这件宝贝?')", nullptr, "取消", "false"},
        {"prompt('给小店留言', '很喜欢')", nullptr, "确定", "\"很喜欢\""},
        {"prompt('给小店留言', '很喜欢')", "，下次还来", "确定", "\"很喜欢，下次还来\""},
        {"prompt('给小店留言', '')", "包邮吗?", "确定", "\"包邮吗?\""},
        {"prompt('给小店留言', '很喜欢')", "，下次还来", "取消", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.tapped);
        evaluate(*screen, QStringLiteral("window.answered=false;setTimeout(function(){"
                                         "window.answer=JSON.stringify(%1);window.answered=true;},0);true")
                              .arg(QString::fromUtf8(c.call)));
        ASSERT_TRUE(webtest::waitUntil([&] { return bool(screen->pageDialog()); }));
        auto alert = screen->pageDialog();
        advance(1); // shown (a box that fades in takes no taps yet)
        if (auto field = alert->textFieldAtIndex(0)) {
            EXPECT_TRUE(field->isFirstResponder());
            if (c.typed)
                field->insertText(QString::fromUtf8(c.typed));
        } else {
            EXPECT_FALSE(c.typed);
        }
        const int index = QString::fromUtf8(c.tapped) == alert->buttonTitleAtIndex(0) ? 0 : 1;
        ASSERT_EQ(alert->buttonTitleAtIndex(index), QString::fromUtf8(c.tapped));
        ui::TouchSimulator(windows.back()).tap(*alert->buttonAtIndex(index));
        ASSERT_TRUE(webtest::waitUntil([&] { return evaluate(*screen, QStringLiteral("window.answered")).toBool(); }));
        EXPECT_EQ(evaluate(*screen, QStringLiteral("window.answer")).toString(), QString::fromUtf8(c.pageGets));
        advance(1);
        EXPECT_FALSE(alert->isVisible());
        advance(ui::WebView::kDialogBurstTime);
    }
}

TEST_F(WebScreenTest, APageCannotChangeWhatTheBrowserReadsOfIt)
{
    site.custom["/p/tricky"] =
        "<img src='/pic.png'><script>document.evaluate=function(){return {snapshotLength:1,snapshotItem:function(){"
        "return {getAttribute:function(){return 'http://evil.test/x.png'}}}}};"
        "Object.defineProperty(document,'title',{get:function(){return 'evil'}});</script>";
    auto screen = showModal(site.url(QStringLiteral("/p/tricky")));
    ASSERT_TRUE(waitForPage(*screen, QStringLiteral("/p/tricky")));
    ASSERT_EQ(evaluate(*screen, QStringLiteral("document.title")).toString(), QStringLiteral("evil")); // as the page sees it
    ui::TouchSimulator(windows.back()).tap(*screen->shareButton.lock());
    ASSERT_TRUE(webtest::waitUntil([&] { return !shared.isEmpty(); }));
    EXPECT_EQ(shared.value(1), QStringLiteral("p/tricky"));
    EXPECT_EQ(shared.value(2), QStringLiteral("/pic.png"));
}

} // namespace

namespace {

// The service's address for one test: the loopback site, so its pages are
// the shop's own.
struct ServiceAt {
    explicit ServiceAt(const QString& base) { qputenv("QOVA_SERVICE_URL", base.toUtf8()); }
    ~ServiceAt() { qunsetenv("QOVA_SERVICE_URL"); }
};

// A page of the shop's own site may change the account's orders without any
// order method of the app (an order refunded there), so the order counts on
// 我的 and the order lists are stale once a browser that loaded one goes, also when the page was
// reached from another site's; a browser that showed other sites only
// leaves them as they were.
TEST_F(WebScreenTest, APageOfTheShopsOwnSiteLeavesTheOrderCountsStaleWhenTheBrowserGoes)
{
    webtest::Site other;
    other.custom.insert("/p/to-shop", "<a id='shop' href='" + site.url(QStringLiteral("/web/refund?orderId=A1")).toUtf8() + "'>退款</a>");
    const ServiceAt service(site.url());
    auto& stale = QOVAGlobalInstance::sharedInstance()->shouldRefreshOrderCount;
    const struct {
        const char* name;
        QString address, path;
        const char* follow; // a link of the page the user follows first
        QString followedPath;
        bool marks;
    } cases[] = {
        {"the shop's refund page", site.url(QStringLiteral("/web/refund?orderId=A1")), "/web/refund", nullptr, {}, true},
        {"another site's page", other.url(QStringLiteral("/p/plain")), "/p/plain", nullptr, {}, false},
        {"the shop's page from another site's", other.url(QStringLiteral("/p/to-shop")), "/p/to-shop", "shop", "/web/refund", true},
    };
    auto& changes = QOVAGlobalInstance::sharedInstance()->userInfoChanged;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stale = false;
        changes = 0;
        const quint64 changedBefore = QOVAGlobalInstance::sharedInstance()->ordersChanged;
        auto screen = showModal(c.address);
        ASSERT_TRUE(waitForPage(*screen, c.path));
        if (c.follow) {
            clickLink(*screen, QString::fromLatin1(c.follow));
            ASSERT_TRUE(waitForPage(*screen, c.followedPath));
        }
        EXPECT_FALSE(stale) << "not while it shows";
        screen->closeView();
        advance(1);
        EXPECT_EQ(stale, c.marks);
        EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->ordersChanged != changedBefore, c.marks) << "the order lists ask again";
        EXPECT_EQ(bool(changes & QOVAGlobalInstance::ChangedCoupons), c.marks) << "the coupon count on 我的 is asked again";
    }
    stale = false;
    changes = 0;
}

// The screen a browser was opened from, which says which link opens it.
class LinkedScreen : public QOVAViewController {
public:
    bool showAgainForLink(const QUrl& link) override
    {
        asked << link.toString();
        return link.toString() == QLatin1String("qova://orderview?orderId=A1");
    }
    QStringList asked;
};

// A link of the page to the screen the browser was opened from (the refund
// page's 返回订单 under the order it refunds) goes back to that screen, which
// shows its record again, instead of opening a second copy over the page;
// a link to another record opens it as usual. Both layouts.
TEST_F(WebScreenTest, ALinkToTheScreenBeneathGoesBackToIt)
{
    site.custom.insert("/p/refund", "<a id='mine' href='qova://orderview?orderId=A1'>返回订单</a>"
                                    "<a id='other' href='qova://orderview?orderId=B2'>另一个订单</a>");
    const struct {
        const char* name;
        bool modal;
        const char* link;
        bool goesBack;
    } cases[] = {
        {"presented over it, its own link", true, "mine", true},
        {"presented over it, another order", true, "other", false},
        {"pushed over it, its own link", false, "mine", true},
        {"pushed over it, another order", false, "other", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routed.clear();
        auto beneath = std::make_shared<LinkedScreen>();
        auto outer = std::make_shared<ui::NavigationController>(beneath);
        outer->setNavigationBarHidden(true);
        show(outer);
        auto browser = make(site.url(QStringLiteral("/p/refund")));
        if (c.modal) {
            auto own = std::make_shared<ui::NavigationController>(browser);
            own->setNavigationBarHidden(true);
            beneath->presentViewController(own, false);
        } else {
            outer->pushViewController(browser, false);
        }
        runUntilIdle();
        ASSERT_TRUE(waitForPage(*browser, QStringLiteral("/p/refund")));
        routed.clear();
        tapLink(*browser, QString::fromLatin1(c.link));
        ASSERT_TRUE(webtest::waitUntil([&] { return !beneath->asked.isEmpty() || !routed.isEmpty(); }));
        advance(1);
        runUntilIdle();
        EXPECT_EQ(beneath->asked.size(), 1);
        if (c.goesBack) {
            EXPECT_TRUE(routed.isEmpty()) << "no second screen";
            EXPECT_FALSE(outer->presentedViewController());
            EXPECT_EQ(outer->topViewController(), beneath);
        } else {
            ASSERT_EQ(routed.size(), 1);
            EXPECT_EQ(routed.front().link, QStringLiteral("qova://orderview?orderId=B2"));
            EXPECT_EQ(c.modal ? bool(outer->presentedViewController()) : outer->topViewController() == browser, true)
                << "the browser stays";
        }
    }
}

} // namespace
