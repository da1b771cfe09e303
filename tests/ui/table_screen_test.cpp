/*
 * Drives an example outfit list screen over a scripted transport. It covers the cached first
 * display, refreshes started by code or by pulling the header past its threshold, and loading
 * further pages at the bottom. It also covers failures, a refresh asked for during a next-page
 * load, and a run in a desktop window. Each test calls reply() with a page before triggering a
 * request, then uses runUntilIdle and advance. These let the reply and the header's 0.3 s
 * animations finish before rows, insets, prompts and request counts are checked. picksPage(first,
 * count) builds a page of count outfits whose ids start at first.
 */
#include "tests/ui/outfit_list_example.h"
#include "tests/ui/paging_support.h"
#include "tests/support/pixel_compare.h"
#include "tests/support/window_input.h"

#include "ui/QOVAImageView.h"
#include "ui/QOVAWaitingView.h"

#include "platform/host/renderer.h"
#include "platform/host/window.h"
#include "platform/views/activity_indicator.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using uiexample::OutfitTableExample;
using uitest::picksPage;

class TableScreenTest : public uitest::ListScreenTest {
protected:
    // Uses the given cache, or a fresh empty one, shows the screen and keeps it in screen for the
    // helpers below.
    std::shared_ptr<OutfitTableExample> open(std::shared_ptr<uiexample::ListCache> cache = nullptr)
    {
        screen = std::make_shared<OutfitTableExample>(cache ? cache : std::make_shared<uiexample::ListCache>());
        show(screen);
        return screen;
    }
    // The screen holds the table and header weakly; these helpers lock them each time they are
    // used.
    std::shared_ptr<TouchAbleTableView> table() const { return screen->tableView.lock(); }
    std::shared_ptr<QOVARefreshHeaderView> header() const { return screen->headerView.lock(); }
    // Includes the trailing load-more row, so 20 outfits give 21 rows.
    int rows() const { return table()->numberOfRowsInSection(0); }
    QString headerPrompt() const { return header()->refreshPromptLabel->text(); }
    QString morePrompt() { return screen->loadMoreCell()->morePromptLabel->text(); }
    // Scrolls from code and tells the screen, as a finger would.
    void scrollTo(double y)
    {
        table()->setContentOffset({0, y});
    }
    // Reporting the end of a drag without deceleration is what makes the screen check the pull
    // threshold and start a refresh.
    void release(double y)
    {
        table()->setContentOffset({0, y});
        screen->scrollViewDidEndDragging(*table(), false);
    }
    std::shared_ptr<OutfitTableExample> screen;
};

// Cached items show at once without a request. A refresh by code shows the header at a 61-point
// inset first, and only after 0.3 s sends page 1. The reply replaces the list and saves the cache
// once.
TEST_F(TableScreenTest, CachedListShowsFirstThenARefreshByCodeReplacesIt)
{
    auto cache = std::make_shared<uiexample::ListCache>();
    for (int i = 0; i < 3; ++i)
        cache->items << std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 900 + i}, {"content", "旧"}});
    open(cache);
    EXPECT_EQ(rows(), 4); // three cached outfits and the load-more row
    EXPECT_EQ(transport->requestCount(), 0);
    // Below a 66-point top bar: 667 − 66 = 601 high.
    EXPECT_EQ(table()->frame(), (ui::Rect{{0, 66}, {375, 601}}));
    EXPECT_EQ(headerPrompt(), "下拉获得更新");

    reply(picksPage(1, 20));
    screen->refreshView();
    EXPECT_TRUE(screen->refreshViewRunning);
    EXPECT_EQ(table()->contentInset().top, 61);
    EXPECT_EQ(table()->contentOffset().y, -61);
    EXPECT_EQ(transport->requestCount(), 0); // the header shows first
    advance(0.3);
    EXPECT_EQ(transport->requestCount(), 1);
    EXPECT_EQ(lastPage(), "1");
    EXPECT_EQ(headerPrompt(), "奋力更新中~");
    EXPECT_TRUE(header()->aivInR->isAnimating());

    runUntilIdle();
    EXPECT_TRUE(screen->dataSource()->isLoading); // through the 0.3 s that hide the header
    advance(0.3);
    runUntilIdle();
    EXPECT_FALSE(screen->dataSource()->isLoading);
    EXPECT_FALSE(screen->refreshViewRunning);
    EXPECT_EQ(table()->contentInset().top, 0);
    EXPECT_EQ(headerPrompt(), "下拉可更新");
    EXPECT_EQ(rows(), 21);
    EXPECT_EQ(cache->saves, 1);
    EXPECT_EQ(cache->items.size(), 20);
    EXPECT_EQ(screen->dataSource()->page, 1);
}

TEST_F(TableScreenTest, RecordedPicksReplyFillsTheList)
{
    open();
    reply(testsupport::readFixture(QStringLiteral("service/suit.getChoiceness.json")));
    screen->refreshData();
    runUntilIdle();
    advance(0.3);
    runUntilIdle();
    ASSERT_GT(rows(), 1);
    // Keys in numeric order; outfits without a usable picture are left out.
    auto first = table()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->textLabel()->text(), "今日穿搭 201");
    // Stops before the last row, which is the load-more row rather than an outfit.
    for (int row = 0; row + 1 < rows(); ++row) {
        auto suit = std::static_pointer_cast<QOVASuitData>(screen->dataSource()->listArray().at(row));
        EXPECT_NE(suit->suitId, 203);
    }
}

// A pull must pass 40 points: −40 neither arms nor reloads, while −40.5 does. Once armed, the
// header stays armed until the offset is back at 0, as the −20 step shows.
TEST_F(TableScreenTest, PullAndReleasePastFortyPointsReloads)
{
    open();
    reply(picksPage(1, 20));
    screen->refreshData();
    runUntilIdle();
    advance(0.3);
    runUntilIdle();
    transport->clearRequests();
    struct Step {
        double y;
        const char* prompt;
        double alpha;
    } steps[] = {{-40, "下拉可更新", 0}, {-40.5, "松开即可更新", 1}, {-20, "松开即可更新", 1}, {0, "下拉可更新", 0}};
    for (const auto& s : steps) {
        scrollTo(s.y);
        advance(0.3);
        EXPECT_EQ(headerPrompt(), s.prompt) << s.y;
        EXPECT_EQ(header()->loadingMMView->alpha(), s.alpha) << s.y;
    }
    release(-40);
    EXPECT_EQ(transport->requestCount(), 0);

    reply(picksPage(101, 20));
    release(-40.5);
    EXPECT_EQ(transport->requestCount(), 1);
    // A pull refresh holds the header at 65 points, against 61 for a refresh by code.
    EXPECT_EQ(table()->contentInset().top, 65);
    EXPECT_EQ(headerPrompt(), "奋力更新中~");
    // While it loads, pulling and releasing start nothing more.
    release(-80);
    EXPECT_EQ(transport->requestCount(), 1);
    runUntilIdle();
    advance(0.3);
    runUntilIdle();
    EXPECT_EQ(rows(), 21);
    EXPECT_EQ(table()->contentInset().top, 0);
}

// A page is requested only when the offset passes contentHeight − 30 − tableHeight, and only once
// per load. An empty page sets noMoreData, after which loadMoreData sends nothing.
TEST_F(TableScreenTest, BottomLoadsNextPagesUntilAnEmptyPage)
{
    open();
    reply(picksPage(1, 20));
    screen->refreshData();
    runUntilIdle();
    advance(0.3);
    runUntilIdle();
    ASSERT_EQ(rows(), 21);
    const double contentHeight = table()->contentSize().height;
    const double trigger = contentHeight - 30 - table()->height();

    // Reaching the threshold exactly is not enough; the request count stays at the first page's 1.
    scrollTo(trigger); // not beyond
    EXPECT_EQ(transport->requestCount(), 1);
    reply(picksPage(21, 20));
    scrollTo(trigger + 1);
    EXPECT_EQ(transport->requestCount(), 2);
    EXPECT_EQ(lastPage(), "2");
    scrollTo(trigger + 5); // once per load
    EXPECT_EQ(transport->requestCount(), 2);
    runUntilIdle();
    EXPECT_EQ(rows(), 41);
    EXPECT_EQ(morePrompt(), "加载更多");

    reply(picksPage(0, 0));
    screen->loadMoreData();
    EXPECT_EQ(lastPage(), "3");
    runUntilIdle();
    EXPECT_TRUE(screen->dataSource()->noMoreData);
    EXPECT_EQ(morePrompt(), "没有更多数据啦～");
    screen->loadMoreData();
    EXPECT_EQ(transport->requestCount(), 3);
    // The row shown again says so in its other words.
    table()->setContentOffset({0, table()->contentSize().height - table()->height()});
    table()->layoutIfNeeded();
    EXPECT_EQ(morePrompt(), "没有更多内容啦～");
}

// A failed first load leaves no rows, not even the load-more row. It shows the failure text and
// presents one tip; a later empty page switches the text to the empty wording.
TEST_F(TableScreenTest, FailureKeepsTheListAndTellsTheUser)
{
    open();
    failNetwork();
    screen->refreshData();
    runUntilIdle();
    advance(0.3);
    runUntilIdle();
    EXPECT_FALSE(screen->dataSource()->isLoading);
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(screen->stateLabel->isHidden());
    EXPECT_EQ(screen->stateLabel->text(), uiexample::kFailedText);
    ASSERT_EQ(presenter->tips.size(), 1);

    reply(picksPage(1, 0));
    screen->refreshData();
    runUntilIdle();
    advance(0.3);
    EXPECT_EQ(screen->stateLabel->text(), uiexample::kEmptyText);
}

// A refresh by code during a running next-page load only shows and hides the header. The held
// page-2 reply is then appended after the 20 outfits already shown.
TEST_F(TableScreenTest, RefreshByCodeDuringALoadMoreOnlyShowsTheHeader)
{
    open();
    reply(picksPage(1, 20));
    screen->refreshData();
    runUntilIdle();
    advance(0.3);
    runUntilIdle();
    ASSERT_EQ(rows(), 21);

    // A next-page load starts while the header slides in; its reply waits,
    // and time moves on without waiting for it.
    struct HeldReplies {
        // Holding keeps replies from arriving, and an idle wait limit of 0 lets runUntilIdle and
        // advance return without waiting for them.
        explicit HeldReplies(net::ScriptedTransport& t) : transport(t)
        {
            transport.setHolding(true);
            loop().setIdleWaitLimit(0);
        }
        // Restores the 30 wait limit and stops holding, so a later runUntilIdle waits for the
        // released reply.
        ~HeldReplies()
        {
            loop().setIdleWaitLimit(30);
            transport.setHolding(false);
        }
        net::ScriptedTransport& transport;
    };
    auto held = std::make_unique<HeldReplies>(*transport);
    screen->refreshView();
    EXPECT_EQ(table()->contentInset().top, 61);
    screen->loadMoreData();
    ASSERT_EQ(transport->heldCount(), 1);
    EXPECT_EQ(lastPage(), "2");
    advance(0.3);
    // Two requests in all: page 1 from the setup and the held page 2, with no refresh request
    // added.
    EXPECT_EQ(transport->requestCount(), 2) << "no refresh on top of the running load";
    EXPECT_TRUE(screen->dataSource()->isLoading);
    EXPECT_FALSE(screen->dataSource()->isRefreshing);
    advance(0.3);
    EXPECT_EQ(table()->contentInset().top, 0);
    EXPECT_EQ(table()->contentOffset().y, 0);
    EXPECT_FALSE(header()->aivInR->isAnimating());

    // The next page arrives and is appended, not taken for page 1.
    reply(picksPage(21, 20));
    // Releasing before held.reset() means the reply is free to arrive once the wait limit is back.
    transport->release();
    held.reset();
    runUntilIdle();
    EXPECT_FALSE(screen->dataSource()->isLoading);
    EXPECT_EQ(screen->dataSource()->page, 2);
    EXPECT_EQ(rows(), 41);
    // Index 20 is the first appended outfit, so its id 21 shows the page was added after page 1
    // rather than replacing it.
    EXPECT_EQ(std::static_pointer_cast<QOVASuitData>(screen->dataSource()->listArray().at(20))->suitId, 21);
    EXPECT_EQ(morePrompt(), "加载更多");
    // Reaching the bottom loads more again.
    EXPECT_FALSE(screen->refreshViewRunning);
    reply(picksPage(41, 20));
    scrollTo(table()->contentSize().height - table()->height());
    EXPECT_EQ(transport->requestCount(), 3);
    EXPECT_EQ(lastPage(), "3");
}

} // namespace

namespace {

using testsupport::mouse;

TEST_F(TableScreenTest, RunsInTheDesktopWindow)
{
    open();
    host::Window desktop(window);
    desktop.show();
    QCoreApplication::processEvents();
    reply(picksPage(1, 20));
    screen->refreshData();
    runUntilIdle();
    advance(0.3);
    runUntilIdle();
    ASSERT_GT(rows(), 1);
    transport->clearRequests();

    // Pulled down with the mouse past the threshold and let go: page 1 again.
    reply(picksPage(101, 20));
    // Drags from y 150 to 300 in 10-point steps, one every 0.016 s, a pull of well over 40 points.
    mouse(desktop, QEvent::MouseButtonPress, {187, 150});
    for (int y = 160; y <= 300; y += 10) {
        advance(0.016);
        mouse(desktop, QEvent::MouseMove, {187, double(y)});
    }
    mouse(desktop, QEvent::MouseButtonRelease, {187, 300});
    EXPECT_EQ(headerPrompt(), "奋力更新中~");
    runUntilIdle();
    advance(0.3);
    runUntilIdle();
    advance(1);
    ASSERT_EQ(transport->requestCount(), 1);
    EXPECT_EQ(lastPage(), "1");
    EXPECT_EQ(table()->contentInset().top, 0);

    // What the window paints is what the renderer paints.
    const QImage frame = desktop.grabFrame().convertToFormat(QImage::Format_ARGB32);
    const QImage rendered = host::Renderer(1).render(*window).convertToFormat(QImage::Format_ARGB32);
    // Sizes are compared in logical points, so the grab is divided by its device pixel ratio.
    ASSERT_EQ(frame.size() / frame.devicePixelRatio(), rendered.size());
    // Fewer than 1 in 200 pixels may differ.
    EXPECT_LT(testsupport::differingPixels(rendered, frame).differing, rendered.width() * rendered.height() / 200);
    EXPECT_GT(desktop.framesPainted(), 0);
}

} // namespace
