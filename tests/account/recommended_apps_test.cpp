// Recommended apps: the "my" tab's grid of four and the paged list, asking
// before an app's address leaves for the system.

#include "tests/account/account_test_support.h"
#include "tests/support/layout_checks.h"

#include "account/LinkAppGridView.h"
#include "account/MoreApplicationsViewController.h"

#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/device/url_opener.h"
#include "platform/host/renderer.h"
#include "platform/views/alert_view.h"
#include "platform/views/label.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/TouchAbleTableView.h"

namespace {

// A page of `count` apps, numbered from `first`.
QByteArray appsReply(int count, int first = 0)
{
    QStringList entries;
    // Each entry is keyed by its index within the page ("0", "1", ...) inside the data object, so
    // data is an object rather than an array. Names, pictures and reasons carry first + i, so a
    // page built with first 100 starts at 应用100. App number 1 always gets an empty linkUrl, which
    // the tests use as an app with no address.
    for (int i = 0; i < count; ++i)
        entries << QStringLiteral(R"("%1":{"linkName":"应用%2","linkPic":"http://127.0.0.1:8080/img/l%2.png","linkUrl":"%3","reason":"理由%2"})")
                       .arg(i)
                       .arg(first + i)
                       .arg(first + i == 1 ? QString() : QStringLiteral("http://apps.test/%1").arg(first + i));
    // With count 0 the data object is empty. The list tests treat that reply as the last page.
    return QStringLiteral(R"({"result":0,"msg":"","data":{%1}})").arg(entries.join(u',')).toUtf8();
}

// Fixture on top of the logged-in test base. SetUp clears the recorded opened URLs, so each test's
// checks on device::openedURLs see only its own taps.
class RecommendedAppsTest : public accounttest::LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        device::clearOpenedURLs();
    }
    // Pages answered by number: the service answers each page from `pages`.
    void answerPages(QList<int> sizes)
    {
        // Replaces the transport's responder. user.getLinks is answered from sizes by the page
        // query item, and every other method from the fixture file service/<method>.json. The
        // lambda captures this, so failLinks is read per request and can be flipped after the list
        // has opened.
        transport->setResponder([this, sizes](const net::HttpRequest& request) -> std::optional<net::ScriptedTransport::Reply> {
            const QString method = apptest::methodOf(request);
            // While failLinks is set, every getLinks request gets a result-1 reply whose
            // msg.message is the text the failure test expects as a tip.
            if (method == QLatin1String("user.getLinks") && failLinks)
                return net::ScriptedTransport::Reply::withBody(R"({"result":1,"msg":{"message":"加载失败"},"data":{}})");
            if (method == QLatin1String("user.getLinks")) {
                const int page = QUrlQuery(request.url).queryItemValue(QStringLiteral("page")).toInt();
                // Page 0, a missing page item (toInt gives 0), or a page beyond sizes all get an
                // empty page. For example, with sizes {20, 0}, page 2 and page 3 both get 0 apps.
                const int size = page >= 1 && page <= sizes.size() ? sizes[page - 1] : 0;
                // Pages are numbered by hundreds, so names stay distinct across pages: page 1
                // starts at 0 and page 2 at 100. The responder ignores pageSize.
                return net::ScriptedTransport::Reply::withBody(appsReply(size, (page - 1) * 100));
            }
            return net::ScriptedTransport::Reply::withBody(
                testsupport::readFixture(QStringLiteral("service/%1.json").arg(method)));
        });
    }
    // Pushes the list screen on the app shell and advances one tick, so its first page is answered
    // before the test inspects it.
    std::shared_ptr<MoreApplicationsViewController> openList()
    {
        auto screen = std::make_shared<MoreApplicationsViewController>();
        screens::directory().appShell.pushViewController(screen);
        advance(1);
        return screen;
    }
    bool failLinks = false;
};

// The grid sends one request for a page of four even when asked twice before the reply arrives.
// Its cells start hidden, and only as many cells are shown as apps came back.
TEST_F(RecommendedAppsTest, GridAsksOnceAndShowsOnlyTheAppsItGot)
{
    // Three apps for four cells, so the last cell stays hidden.
    reply(QStringLiteral("user.getLinks"), appsReply(3));
    auto grid = LinkAppGridView::create({0, 0, 375, 120});
    for (const auto& cell : grid->cellArray)
        EXPECT_TRUE(cell->isHidden());
    grid->requestLinkAppData();
    grid->requestLinkAppData();
    advance(1);
    const auto asked = sent(QStringLiteral("user.getLinks"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].value("page"), "1");
    EXPECT_EQ(asked[0].value("pageSize"), "4");
    QList<bool> hidden;
    for (const auto& cell : grid->cellArray)
        hidden << cell->isHidden();
    EXPECT_EQ(hidden, (QList<bool>{false, false, false, true}));
    EXPECT_EQ(grid->cellArray[2]->titleLabel->text(), QStringLiteral("应用2"));
    EXPECT_EQ(grid->cellArray[2]->descriptionLabel->text(), QStringLiteral("理由2"));
    // Four cells in a 375 by 120 frame form two columns and two rows, so cell 3 starts at half the
    // width (187.5) and half the height (60).
    EXPECT_DOUBLE_EQ(grid->cellArray[3]->frame().origin.x, 375 / 2.0);
    EXPECT_DOUBLE_EQ(grid->cellArray[3]->frame().origin.y, 60);

    // "是" opens the app's address, "否" nothing; no address opens nothing.
    auto& tile = *grid->cellArray[0];
    // A tap raises an alert titled with the app name. Button 1 declines and opens nothing; button
    // 0 accepts.
    tile.appTapped();
    ASSERT_TRUE(tile.asker->alert);
    EXPECT_EQ(tile.asker->alert->title(), QStringLiteral("是否去下载 应用0"));
    tile.asker->clickedButtonAtIndex(*tile.asker->alert, 1);
    EXPECT_TRUE(device::openedURLs().isEmpty());
    tile.asker->clickedButtonAtIndex(*tile.asker->alert, 0);
    EXPECT_EQ(device::openedURLs(), QList<QUrl>{QUrl(QStringLiteral("http://apps.test/0"))});
    // App 1 has an empty linkUrl, so accepting opens nothing and the count stays at one.
    grid->cellArray[1]->appTapped();
    grid->cellArray[1]->asker->clickedButtonAtIndex(*grid->cellArray[1]->asker->alert, 0);
    EXPECT_EQ(device::openedURLs().size(), 1);
}

TEST_F(RecommendedAppsTest, FailedGridStaysEmpty)
{
    // With getLinks failing, all four cells stay hidden.
    failMethod(QStringLiteral("user.getLinks"));
    auto grid = LinkAppGridView::create({0, 0, 375, 120});
    grid->requestLinkAppData();
    advance(1);
    for (const auto& cell : grid->cellArray)
        EXPECT_TRUE(cell->isHidden());
}

TEST_F(RecommendedAppsTest, ListPagesByTwentyWithTheLoadMoreRowFromTen)
{
    struct Case {
        int apps;
        int rows;
    } cases[] = {{9, 9}, {10, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apps);
        // Each case installs its own responder and opens a fresh list. The list asks for 20 per
        // page, against the grid's 4.
        answerPages({c.apps});
        auto screen = openList();
        auto table = screen->tableView.lock();
        EXPECT_EQ(screen->numberOfRowsInSection(*table, 0), c.rows);
        EXPECT_EQ(sent(QStringLiteral("user.getLinks")).last().value("pageSize"), "20");
    }

    // A full first page of 20 and an empty second page. Clearing the requests makes the counts
    // below see only this screen's asks.
    answerPages({20, 0});
    transport->clearRequests();
    auto screen = openList();
    auto table = screen->tableView.lock();
    // Scrolling to the bottom of the content loads page 2. Its empty reply sets noMoreData.
    table->setContentOffset({0, table->contentSize().height});
    advance(1);
    EXPECT_EQ(sent(QStringLiteral("user.getLinks")).last().value("page"), "2");
    EXPECT_TRUE(screen->dataSource()->noMoreData);
    // Scrolling up and back down must not ask again, so the total stays at two requests: page 1
    // and page 2.
    table->setContentOffset({0, 0});
    table->setContentOffset({0, table->contentSize().height});
    advance(1);
    EXPECT_EQ(sent(QStringLiteral("user.getLinks")).size(), 2) << "no more asks after an empty page";
    // Row 20 is the row after the twenty apps, so it is the load-more cell, now showing the
    // end-of-list text.
    auto more = std::dynamic_pointer_cast<QOVALoadMoreCell>(screen->cellForRowAtIndexPath(*table, {0, 20}));
    ASSERT_TRUE(more);
    EXPECT_EQ(more->morePromptLabel->text(), QStringLiteral("没有更多内容啦～"));
    EXPECT_FALSE(screen->willSelectRowAtIndexPath(*table, {0, 20})) << "the load-more row takes no taps";

    // A refresh replaces the list with page 1, even a shorter one.
    answerPages({3});
    // refreshData asks for page 1 again. The 3 apps replace the 20 instead of being appended, and
    // noMoreData is cleared.
    screen->refreshData();
    advance(1);
    EXPECT_EQ(screen->apps().size(), 3);
    EXPECT_FALSE(screen->dataSource()->noMoreData);

    // Row 2 now maps to app 2 of the refreshed page.
    screen->didSelectRowAtIndexPath(*table, {0, 2});
    ASSERT_TRUE(screen->asker->alert);
    EXPECT_EQ(screen->asker->alert->title(), QStringLiteral("是否去下载 应用2"));
    screen->asker->clickedButtonAtIndex(*screen->asker->alert, 0);
    EXPECT_EQ(device::openedURLs(), QList<QUrl>{QUrl(QStringLiteral("http://apps.test/2"))});
}

TEST_F(RecommendedAppsTest, AFailedPageTipsAndKeepsTheList)
{
    answerPages({12});
    auto screen = openList();
    // Set after the first page has loaded, so only the load-more request fails.
    failLinks = true;
    screen->loadMoreData();
    advance(1);
    // The service's failure message reaches the presenter as a tip. The twelve apps stay, and
    // isLoading is cleared.
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("加载失败")));
    EXPECT_EQ(screen->apps().size(), 12);
    EXPECT_FALSE(screen->dataSource()->isLoading);
}

TEST_F(RecommendedAppsTest, RendersForALook)
{
    // Because the responder ignores pageSize, the grid also receives twelve apps and fills all
    // four cells.
    answerPages({12});
    auto grid = LinkAppGridView::create({0, 0, 375, 120});
    grid->setBackgroundColor(ui::Color::white());
    grid->requestLinkAppData();
    advance(1);
    testsupport::expectLooksRight(*grid, "account_apps_grid.png");
    // The list is pushed on the shell, so the whole window is compared with the reference image.
    openList();
    testsupport::expectLooksRight(*app->window, "account_apps_list.png");
}

} // namespace
