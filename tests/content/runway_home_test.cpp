// The runway home: when it asks the service, what a failure keeps, the logo
// filter, the headers that stay, the cache it writes and where taps go.

#include "tests/content/runway_support.h"

#include "content/runway/TStageListViewController.h"

#include "core/QOVAStyleDataSource.h"
#include "core/QOVATStageData.h"
#include "core/QOVATagData.h"
#include "core/ZNExtended.h"
#include "platform/base/run_loop.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"
#include "ui/NaviBarView.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using Home = TStageListViewController;
using runwaytest::hotReply;

// Same category for every home here; the tests expect its id 1003 to reach the data source and its
// name to become the navigation bar title.
std::shared_ptr<QOVACategoryData> runwayCategory()
{
    auto category = std::make_shared<QOVACategoryData>();
    category->categoryName = QStringLiteral("T台秀");
    category->categoryId = 1003;
    return category;
}

// Writes the runway cache: shows `ids`, refreshed `age` seconds ago.
void writeCache(const QList<qint64>& ids, double age, qint64 today = 0)
{
    // Saving goes through a data source and the local data manager's own save, so the cache is
    // written in the same form the home reads back.
    QOVAStyleDataSource holder;
    QList<std::shared_ptr<QOVATStageData>> shows;
    for (qint64 id : ids)
        shows << std::make_shared<QOVATStageData>(runwaytest::showSummary(id));
    holder.addArrayData(shows);
    // Staleness is set by backdating the refresh time: in the first test 29 minutes reads as fresh
    // and 30 minutes 1 second as stale.
    holder.lastRefreshTime = base::now() - age;
    // A `today` of zero saves no today show.
    QOVALocalDataManager::saveTStageToLocalWithHotArray(
        holder, today ? std::make_shared<QOVATStageData>(runwaytest::showSummary(today)) : nullptr);
}

QList<qint64> cachedIds()
{
    QList<qint64> ids;
    // Reads back through the same load and extract calls, so the result is what a later home would
    // list from the cache.
    for (const auto& show : QOVALocalDataManager::getTStageHotArrayFromAllTStageDict(QOVALocalDataManager::loadAllTStageCacheFromLocal()))
        ids << show->mediaId;
    return ids;
}

QList<qint64> listedIds(const Home& home)
{
    QList<qint64> ids;
    for (const auto& show : home.hotShows())
        ids << show->mediaId;
    return ids;
}

class RunwayHomeTest : public runwaytest::RunwayScreenTest {
protected:
    // The category is set before show so the first appearance already knows what to ask for;
    // runUntilIdle lets any primed reply arrive before the test looks.
    std::shared_ptr<Home> open()
    {
        auto home = std::make_shared<Home>();
        home->setCategoryData(runwayCategory());
        show(home);
        runUntilIdle();
        return home;
    }
    // The home holds its table weakly; locking gives the test a strong pointer, or null once the
    // table is gone.
    std::shared_ptr<TouchAbleTableView> table(const std::shared_ptr<Home>& home) { return home->tableView.lock(); }
};

TEST_F(RunwayHomeTest, AppearingAsksOnlyForAnEmptyOrStaleList)
{
    // An age below zero means no cache is written at all, which the guard below relies on.
    const struct {
        const char* name;
        QList<qint64> cached;
        double age;
        bool asks;
    } cases[] = {
        {"no cache", {}, -1, true},
        {"29 minutes", {1, 2}, 29 * 60, false},
        {"30 minutes 1 second", {1, 2}, 30 * 60 + 1, true},
        {"fresh but empty", {}, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing both the cache and the request log per case keeps each case's request count its
        // own.
        QOVALocalDataManager::cleanTStageCache();
        if (c.age >= 0)
            writeCache(c.cached, c.age);
        transport->clearRequests();
        // The reply is primed in every case; in the fresh case it must go unused, shown by a zero
        // count and the cached ids still listed.
        answer("tstage.getHot", hotReply({5, 6}));
        auto home = open();
        EXPECT_EQ(home->stageListDataSource->categoryId, 1003);
        EXPECT_EQ(home->naviBar.lock()->title(), "T台秀");
        EXPECT_EQ(sent("tstage.getHot"), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(lastParam("pageSize"), "10");
            EXPECT_EQ(listedIds(*home), (QList<qint64>{5, 6}));
        } else {
            EXPECT_EQ(listedIds(*home), c.cached) << "the cache shows at once";
        }
    }
}

TEST_F(RunwayHomeTest, AFailureHoldsTheLoadForTwoSecondsAndKeepsListTodayAndCache)
{
    // The cache is an hour old, so opening asks, and it holds 1, 2, 3 with today show 9 for the
    // failure to keep.
    writeCache({1, 2, 3}, 3600, 9);
    // The cached refresh time is recorded so the end can prove the failure rewrote nothing.
    const double cachedTime = safeFloatForKey(QOVALocalDataManager::loadAllTStageCacheFromLocal(), "refreshTime");
    // Holding keeps the request unanswered; an idle wait limit of 0 lets open() return without
    // waiting for it.
    transport->setHolding(true);
    loop().setIdleWaitLimit(0); // the held reply is not waited for
    reply(feedstest::serviceError("网络不给力"));
    auto home = open();
    ASSERT_EQ(sent("tstage.getHot"), 1);
    transport->setHolding(false);
    // Releasing and restoring the wait limit delivers the error reply.
    transport->releaseAll();
    loop().setIdleWaitLimit(30);
    runUntilIdle();
    // After the error the data source still counts as loading: the failure is held for two
    // seconds.
    EXPECT_TRUE(home->stageListDataSource->isLoading);
    // At 1.9 seconds the hold is still on, so refreshView must not send a second request and no
    // tip is shown yet.
    advance(1.9);
    runUntilIdle();
    EXPECT_TRUE(home->stageListDataSource->isLoading) << "no second load starts meanwhile";
    home->refreshView();
    EXPECT_EQ(sent("tstage.getHot"), 1);
    EXPECT_TRUE(presenter->tips.isEmpty());
    // Another 0.2 seconds passes the two-second mark: loading ends, the tip appears, and list,
    // today show and cache are as before.
    advance(0.2);
    runUntilIdle();
    EXPECT_FALSE(home->stageListDataSource->isLoading);
    EXPECT_EQ(presenter->tips, QStringList{"网络不给力"});
    EXPECT_EQ(listedIds(*home), (QList<qint64>{1, 2, 3}));
    ASSERT_TRUE(home->recommendTStageData);
    EXPECT_EQ(home->recommendTStageData->mediaId, 9);
    EXPECT_EQ(cachedIds(), (QList<qint64>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(safeFloatForKey(QOVALocalDataManager::loadAllTStageCacheFromLocal(), "refreshTime"), cachedTime);
}

TEST_F(RunwayHomeTest, AReplyForAListReplacedMeanwhileLeavesTheNewOneAlone)
{
    // The stale reply is checked both as shows and as a failure, since either must leave the
    // replacing list alone.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a failure" : "shows");
        transport->clearRequests();
        presenter->tips.clear();
        // An hour-old cache makes the first open send the request that is held.
        writeCache({1, 2}, 3600);
        transport->setHolding(true);
        loop().setIdleWaitLimit(0); // the held reply is not waited for
        reply(fails ? feedstest::serviceError("网络不给力") : hotReply({5, 6}, 7));
        auto home = open();
        ASSERT_EQ(sent("tstage.getHot"), 1);
        // Opened again for the category: a new list from the cache, not loading.
        home->setCategoryData(runwayCategory());
        transport->setHolding(false);
        transport->releaseAll();
        loop().setIdleWaitLimit(30);
        runUntilIdle();
        // 2.1 seconds passes the failure hold, so a late failure would have shown by now.
        advance(2.1);
        runUntilIdle();
        EXPECT_EQ(listedIds(*home), (QList<qint64>{1, 2}));
        EXPECT_FALSE(home->stageListDataSource->isLoading);
        EXPECT_TRUE(presenter->tips.isEmpty());
        EXPECT_EQ(cachedIds(), (QList<qint64>{1, 2})) << "the old list's reply is not cached";
        // The replacing list is not loading, so its refresh sends straight away and shows only 8.
        reply(hotReply({8}));
        home->refreshView();
        runUntilIdle();
        EXPECT_EQ(sent("tstage.getHot"), 2) << "the new list asks at once";
        EXPECT_EQ(listedIds(*home), QList<qint64>{8});
    }
}

TEST_F(RunwayHomeTest, ShowsWithoutALogoNeverAppearAndEveryReplyIsCached)
{
    // The demo reply: ten shows, one of them with a logo address too short.
    answer("tstage.getHot", contenttest::demoFile("tstage.getHot"));
    auto home = open();
    auto t = table(home);
    // Nine of the ten demo shows pass the logo filter; the Recommend section has one row from the
    // reply's today show.
    EXPECT_EQ(t->numberOfRowsInSection(Home::Hot), 9);
    EXPECT_EQ(t->numberOfRowsInSection(Home::Recommend), 1);
    // Every listed logo address has at least five characters; the three-character "x.j" below
    // falls short.
    for (const auto& show : home->hotShows())
        EXPECT_GE(show->brandAvatar.size(), 5);
    EXPECT_EQ(cachedIds(), listedIds(*home));
    const QVariantMap cache = QOVALocalDataManager::loadAllTStageCacheFromLocal();
    // The cache's refresh time equals the data source's, so the next open measures staleness from
    // this reply.
    EXPECT_DOUBLE_EQ(safeFloatForKey(cache, "refreshTime"), home->stageListDataSource->lastRefreshTime);
    // A missing "today" entry yields an empty map and so a show without the expected id 801.
    EXPECT_EQ(QOVATStageData(safeDictionaryForKey(cache, "today").value_or(QVariantMap())).mediaId, 801);

    // A cache holding such a show (an older version wrote it) still hides it.
    QOVAStyleDataSource holder;
    holder.addArrayData(QList<std::shared_ptr<QOVATStageData>>{
        std::make_shared<QOVATStageData>(runwaytest::showSummary(1)),
        std::make_shared<QOVATStageData>(runwaytest::showSummary(2, "x.j"))});
    holder.lastRefreshTime = base::now();
    QOVALocalDataManager::saveTStageToLocalWithHotArray(holder, nullptr);
    // This home is never shown; setting the category alone fills its list from the cache.
    auto again = std::make_shared<Home>();
    again->setCategoryData(runwayCategory());
    EXPECT_EQ(listedIds(*again), QList<qint64>{1});
}

TEST_F(RunwayHomeTest, HeadersOnceBuiltStayAfterAnEmptyReply)
{
    answer("tstage.getHot", hotReply({1, 2}, 7));
    auto home = open();
    auto t = table(home);
    // Header heights 35, 35 and 75 and hot row height 190 are taken once headers are built.
    EXPECT_DOUBLE_EQ(home->heightForHeaderInSection(*t, Home::RecommendHeader), 35);
    EXPECT_DOUBLE_EQ(home->heightForHeaderInSection(*t, Home::HotHeader), 35);
    EXPECT_DOUBLE_EQ(home->heightForHeaderInSection(*t, Home::BrandIndex), 75);
    EXPECT_DOUBLE_EQ(home->heightForRowAtIndexPath(*t, {Home::Hot, 0}), 190);

    // An empty reply to a refresh: rows go to zero and noMoreData is set, but headers stay.
    answer("tstage.getHot", hotReply({}));
    home->refreshView();
    runUntilIdle();
    EXPECT_EQ(t->numberOfRowsInSection(Home::Recommend), 0);
    EXPECT_EQ(t->numberOfRowsInSection(Home::Hot), 0);
    EXPECT_TRUE(home->stageListDataSource->noMoreData);
    for (int s : {Home::RecommendHeader, Home::HotHeader, Home::BrandIndex})
        EXPECT_TRUE(home->viewForHeaderInSection(*t, s)) << s;
    EXPECT_TRUE(cachedIds().isEmpty()) << "the empty list is written";

    // Never built: a first reply without shows has no headers.
    auto fresh = std::make_shared<Home>();
    fresh->setCategoryData(runwayCategory());
    show(fresh);
    runUntilIdle();
    for (int s : {Home::RecommendHeader, Home::HotHeader, Home::BrandIndex})
        EXPECT_DOUBLE_EQ(fresh->heightForHeaderInSection(*table(fresh), s), 0) << s;
}

TEST_F(RunwayHomeTest, RowsOpenTheirShowAndBothSearchButtonsOpenTheBrandIndex)
{
    QList<qint64> opened;
    int brandIndex = 0;
    // Both directory entries record what they were asked for and hand back plain screens to push.
    screens::directory().content.tStageDetail.fill([&](qint64 id) {
        opened << id;
        return std::make_shared<ui::ViewController>();
    });
    screens::directory().content.tStageBrandList.fill([&] {
        ++brandIndex;
        return std::make_shared<ui::ViewController>();
    });
    // The first hot id, 2^40 + 1, needs more than 32 bits; today show 7 fills the Recommend row.
    answer("tstage.getHot", hotReply({(qint64(1) << 40) + 1, 2}, 7));
    auto home = open();
    auto t = table(home);
    // The Recommend row opens today's show 7; Hot row 0 opens the first hot show.
    home->didSelectRowAtIndexPath(*t, {Home::Recommend, 0});
    home->didSelectRowAtIndexPath(*t, {Home::Hot, 0});
    EXPECT_EQ(opened, (QList<qint64>{7, (qint64(1) << 40) + 1})) << "64-bit ids go through";
    EXPECT_EQ(cachedIds(), (QList<qint64>{(qint64(1) << 40) + 1, 2})) << "and through the cache";

    // Popping back between taps puts each new screen over the home; the one-second advances let
    // pushes and pops settle.
    advance(1);
    nav->popToRootViewControllerAnimated(false);
    advance(1);
    ui::TouchSimulator fingers(window);
    // The right navigation button is the first way into the brand index.
    fingers.tap(*home->naviBar.lock()->rightButton);
    advance(1);
    nav->popToRootViewControllerAnimated(false);
    advance(1);
    auto block = home->viewForHeaderInSection(*t, Home::BrandIndex);
    ASSERT_TRUE(block);
    std::shared_ptr<ui::Button> button;
    // The last button among the block's subviews is kept; the block is expected to hold the search
    // button.
    for (const auto& sub : block->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(sub))
            button = b;
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleLabel()->text(), "按品牌查找");
    button->sendActions(ui::ControlEvent::TouchUpInside);
    // The count of 2 shows both the navigation button and the header button opened the brand
    // index.
    EXPECT_EQ(brandIndex, 2);
}

} // namespace
