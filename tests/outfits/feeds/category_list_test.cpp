/*
 * Checks the category outfit list against its on-device cache. A cached entry younger than 30
 * minutes is shown without any request. An older one makes the screen ask suit.getListByCategory
 * for page 1, and only page-1 refreshes write back to the cache. SetUp and TearDown clear the
 * cache so that entries never carry over between tests. cache() writes an entry backdated by a
 * number of seconds, and cached() reads one back by category name.
 */
#include "outfits/feeds/CategoryImpressViewController.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVATagData.h"
#include "platform/base/clock.h"
#include "storage/QOVALocalDataManager.h"

#include <gtest/gtest.h>

namespace {

using feedstest::suitPage;

class CategoryListTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        QOVALocalDataManager::cleanStyleDressImpressCache();
    }
    void TearDown() override
    {
        QOVALocalDataManager::cleanStyleDressImpressCache();
        FeedsScreenTest::TearDown();
    }
    static std::shared_ptr<QOVACategoryData> category(const QString& name)
    {
        auto data = std::make_shared<QOVACategoryData>();
        data->categoryName = name;
        return data;
    }
    // The category's cache entry: its outfits and refresh time.
    static std::shared_ptr<QOVAStyleDataSource> cached(const QString& name)
    {
        return QOVALocalDataManager::getStyleDressImpressDataInDictData(
            QOVALocalDataManager::loadAllStyleDressImpressFromLocal(), name, 0);
    }
    static void cache(const QString& name, int first, int count, double age)
    {
        // Fills the holder the way a refresh would, with isRefreshing set around addArrayData. It
        // then backdates lastRefreshTime by age seconds before saving.
        auto holder = std::make_shared<QOVAStyleDataSource>(name);
        // Takes the suits map out of the page JSON at data.suits and turns each of its values into
        // an outfit.
        auto page = QJsonDocument::fromJson(suitPage(first, count)).toVariant().toMap().value("data").toMap().value("suits").toMap();
        QList<base::ObjectPtr> suits;
        for (const QVariant& v : page)
            suits << std::make_shared<QOVASuitData>(v.toMap());
        holder->isRefreshing = true;
        holder->addArrayData(suits);
        holder->isRefreshing = false;
        holder->lastRefreshTime = base::now() - age;
        QOVALocalDataManager::saveStyleDressImpressDataToLocal(*holder);
    }
    void open(const QString& name)
    {
        screen = std::make_shared<CategoryImpressViewController>();
        screen->setCategoryData(category(name));
        show(screen);
    }
    int rows() const { return int(screen->dataSource()->listArray().size()); }
    std::shared_ptr<CategoryImpressViewController> screen;
};

TEST_F(CategoryListTest, AFreshCacheShowsAtOnceAndAStaleOneRefreshes)
{
    // 1700 s is under the 1800 s limit, so the six cached outfits show and no request is sent.
    cache(QStringLiteral("一周热门"), 100, 6, 1700);
    open(QStringLiteral("一周热门"));
    settle();
    EXPECT_EQ(screen->naviBarView.lock()->titleLabel->text(), "一周热门");
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(transport->requestCount(), 0);

    // The same name past 30 minutes: refreshed on display.
    cache(QStringLiteral("一周热门"), 100, 6, 1801);
    reply(suitPage(200, 20));
    open(QStringLiteral("一周热门"));
    settle();
    EXPECT_EQ(method(), "suit.getListByCategory");
    EXPECT_EQ(lastParam("category"), "一周热门");
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(lastParam("pageSize"), "20");
    EXPECT_EQ(rows(), 20);
    // The tip reports the refreshed page's 20 outfits.
    EXPECT_EQ(presenter->tips, QStringList{"为您更新20+张"});
    auto entry = cached(QStringLiteral("一周热门"));
    EXPECT_EQ(entry->listArray().size(), 20);
    // The refresh rewrote the entry with the 20 outfits and the current time.
    EXPECT_NEAR(entry->lastRefreshTime, base::now(), 2);
}

TEST_F(CategoryListTest, OnlyRefreshesWriteTheCache)
{
    reply(suitPage(1, 20));
    open(QStringLiteral("搭配购"));
    settle();
    ASSERT_EQ(cached(QStringLiteral("搭配购"))->listArray().size(), 20);
    const double written = cached(QStringLiteral("搭配购"))->lastRefreshTime;

    // Moves the clock on so that any rewrite of the entry would carry a new time.
    advance(5);
    reply(suitPage(21, 20));
    screen->loadMoreData();
    settle();
    // Load-more appends to 40 rows, but the cache keeps only the first page's 20.
    EXPECT_EQ(rows(), 40);
    EXPECT_EQ(cached(QStringLiteral("搭配购"))->listArray().size(), 20) << "pages after the first stay out";

    // A failure leaves the entry; the tip comes 2 s after the reply.
    failNetwork();
    screen->refreshData();
    runUntilIdle();
    // No network tip yet right after the reply. Two tips appear after 2.1 s: the earlier update
    // tip and the failure tip.
    EXPECT_TRUE(presenter->tips.filter(QStringLiteral("网络")).isEmpty());
    advance(2.1);
    EXPECT_EQ(presenter->tips.size(), 2);
    EXPECT_EQ(rows(), 40);
    EXPECT_EQ(cached(QStringLiteral("搭配购"))->lastRefreshTime, written);

    // An unchanged first page: no tip, but a new time in the entry.
    presenter->tips.clear();
    advance(10);
    reply(suitPage(1, 20));
    screen->refreshData();
    settle();
    EXPECT_TRUE(presenter->tips.isEmpty());
    EXPECT_GT(cached(QStringLiteral("搭配购"))->lastRefreshTime, written);
    EXPECT_EQ(rows(), 20);
}

TEST_F(CategoryListTest, RendersFromTheRecordedReply)
{
    // answer() ties the recorded reply to this method name.
    answer(QStringLiteral("suit.getListByCategory"), feedstest::demoReply(QStringLiteral("suit.getListByCategory")));
    open(QStringLiteral("一周热门"));
    settle();
    runUntilIdle();
    ASSERT_EQ(rows(), 20);
    EXPECT_FALSE(savePicture(QStringLiteral("category_list.png")).isEmpty());
}

} // namespace
