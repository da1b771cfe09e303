/*
 * Tests the weekly hot goods screen. The tests cover when a cached weekly list is asked again, how
 * load-more pages and empty pages are handled, category season lists and their titles, and how a
 * refresh holds back paging until its header animation ends. They also cover a failed refresh,
 * which keeps the list and shows a tip two seconds later. SetUp clears the weekly cache and
 * installs goods, so each open goes through the installed factory. Timers are moved on with
 * advance in 0.35-second steps to follow the header animation.
 */
#include "goods/GoodsInstall.h"
#include "goods/GoodsSeams.h"
#include "goods/lists/QOVAWeeklyHotViewController.h"
#include "tests/goods/lists/goods_lists_support.h"

#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/clock.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"

#include <gtest/gtest.h>

namespace {

using goodstest::goodsPage;

class WeeklyHotTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        QOVALocalDataManager::cleanWeeklyHotGoodsCache();
        installGoods();
    }
    void TearDown() override
    {
        QOVALocalDataManager::cleanWeeklyHotGoodsCache();
        FeedsScreenTest::TearDown();
    }
    // With no type, the screen opens the all-goods weekly list. With a type, it opens that
    // category's season list.
    std::shared_ptr<QOVAWeeklyHotViewController> open(const std::shared_ptr<QOVATagTypeData>& type = nullptr)
    {
        auto screen = std::dynamic_pointer_cast<QOVAWeeklyHotViewController>(screens::directory().goods.weeklyHot(type));
        show(screen);
        return screen;
    }
    // A cached weekly list of `count` goods refreshed `age` seconds ago.
    void cache(int count, double age)
    {
        QOVAStyleDataSource holder;
        for (int i = 0; i < count; ++i)
            holder.mutableListArray().append(std::make_shared<QOVAGoodsInfoData>(QVariantMap{
                {"outerGoodsId", 10 + i}, {"image", "http://127.0.0.1:8080/img/goods/10.jpg"}, {"price", 9}}));
        holder.lastRefreshTime = base::now() - age;
        QOVALocalDataManager::saveWeeklyHotGoodsDataToLocal(holder);
    }
};

TEST_F(WeeklyHotTest, TheCachedListIsAskedAgainOnlyWhenOld)
{
    // 29 minutes is fresh: no request is sent and the 5 cached goods show. 31 minutes is stale:
    // the list is asked again, shows 20 goods and overwrites the cache with those 20.
    for (auto [minutes, asks] : {std::pair{29, false}, std::pair{31, true}}) {
        // Requests are cleared each round, so requestCount counts only this round's open.
        transport->clearRequests();
        cache(5, minutes * 60);
        reply(goodsPage(100, 20));
        auto screen = open();
        EXPECT_EQ(screen->naviBarView.lock()->title(), "一周热门单品");
        settle();
        EXPECT_EQ(transport->requestCount() > 0, asks) << minutes;
        EXPECT_EQ(screen->dataSource()->listArray().size(), asks ? 20 : 5);
        if (asks) {
            EXPECT_EQ(method(), "goods.getWeeklyHot");
            EXPECT_EQ(lastParam("pageSize"), "20");
            EXPECT_EQ(QOVALocalDataManager::loadWeeklyHotGoodsData()->listArray().size(), 20) << "a refresh is cached";
        }
        transport->setResponder(nullptr);
    }
}

TEST_F(WeeklyHotTest, ALoadMorePageIsNotCachedAndAnEmptyPageEndsPaging)
{
    reply(goodsPage(100, 20));
    auto screen = open();
    settle();
    reply(goodsPage(200, 20));
    // Loading more asks for page 2 and appends to 40, but the cache keeps only the 20 goods from
    // page 1.
    screen->loadMoreDataWithDataSource(screen->dataSource());
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(screen->dataSource()->listArray().size(), 40);
    EXPECT_EQ(QOVALocalDataManager::loadWeeklyHotGoodsData()->listArray().size(), 20);
    // An empty page sets noMoreData and the end prompt. After that, loadMore sends no request.
    reply(goodsPage(0, 0));
    screen->loadMoreDataWithDataSource(screen->dataSource());
    settle();
    EXPECT_TRUE(screen->dataSource()->noMoreData);
    EXPECT_EQ(screen->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦～");
    const int sent = transport->requestCount();
    screen->loadMoreDataWithDataSource(screen->dataSource());
    EXPECT_EQ(transport->requestCount(), sent);
    // savePicture returns the written file's path. The check is only that the image is not empty.
    EXPECT_TRUE(QFileInfo(savePicture(QStringLiteral("weekly-hot.png"))).size() > 0);
}

TEST_F(WeeklyHotTest, SeasonListsTakeTheReplyTitleAndAreNeverCached)
{
    struct Case {
        QString typeName;
        QString replyTitle;
        QString shown;
    } cases[] = {
        {QStringLiteral("连衣裙"), QString(), QStringLiteral("当季必备连衣裙")},
        {QStringLiteral("连衣裙"), QStringLiteral("本周热卖·连衣裙"), QStringLiteral("本周热卖·连衣裙")},
        {QString(), QString(), QString()}, // a category the library does not know
    };
    for (const Case& c : cases) {
        auto type = std::make_shared<QOVATagTypeData>();
        // A type always asks goods.getListByCategory with its categoryId, whatever its name.
        type->categoryId = 12;
        type->typeName = c.typeName;
        QVariantMap extra;
        if (!c.replyTitle.isEmpty())
            extra.insert("title", c.replyTitle);
        reply(goodsPage(300, 20, extra));
        auto screen = open(type);
        settle();
        EXPECT_EQ(method(), "goods.getListByCategory");
        EXPECT_EQ(lastParam("categoryId"), "12");
        EXPECT_EQ(screen->naviBarView.lock()->title(), c.shown) << qPrintable(c.typeName + c.replyTitle);
        EXPECT_EQ(screen->dataSource()->listArray().size(), 20);
    }
    // Season lists never touch the weekly cache, so it is still empty after all three cases.
    EXPECT_TRUE(QOVALocalDataManager::loadWeeklyHotGoodsData()->listArray().isEmpty());
}

TEST_F(WeeklyHotTest, ARefreshedListAsksNoFurtherPageUntilTheHeaderIsBack)
{
    reply(goodsPage(100, 20));
    auto screen = open();
    settle();
    reply(goodsPage(300, 20));
    // refreshView first brings the header into view. Page 1 is requested only after the 0.35 s
    // step.
    screen->refreshView();
    runUntilIdle();
    advance(0.35); // the header comes into view, then page 1 is asked
    runUntilIdle();
    // The refresh replaced the list: it starts at id 300. Loading stays set until the header has
    // gone back.
    auto first = std::dynamic_pointer_cast<QOVAGoodsData>(screen->dataSource()->listArray().value(0));
    ASSERT_TRUE(first && first->goodsId == 300) << "the refresh's page is in";
    EXPECT_TRUE(screen->dataSource()->isLoading) << "the header is on its way back";
    const int sent = transport->requestCount();
    // A load more while the header is still returning sends nothing.
    screen->loadMoreDataWithDataSource(screen->dataSource());
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), sent);

    // Another 0.35 s ends loading. The next page is then page 2, and 20 + 20 gives 40.
    advance(0.35);
    runUntilIdle();
    EXPECT_FALSE(screen->dataSource()->isLoading);
    reply(goodsPage(400, 20));
    screen->loadMoreDataWithDataSource(screen->dataSource());
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(screen->dataSource()->listArray().size(), 40);
}

TEST_F(WeeklyHotTest, AFailedRefreshKeepsTheListAndTellsWhyTwoSecondsLater)
{
    // Cached one hour ago, so opening starts a refresh, and that refresh fails.
    cache(5, 3600);
    failNetwork();
    auto screen = open();
    runUntilIdle();
    advance(0.35);
    runUntilIdle();
    EXPECT_TRUE(screen->dataSource()->isLoading);
    // After the 2.1 s wait, one tip shows, loading ends and the 5 cached goods stay.
    advance(2.1);
    settle();
    EXPECT_EQ(presenter->tips.size(), 1);
    EXPECT_FALSE(screen->dataSource()->isLoading);
    EXPECT_EQ(screen->dataSource()->listArray().size(), 5);
}

} // namespace
