// The theme list: when it refreshes, how it pages from the cache, what a
// failure keeps, the tagged form, and where a tap goes.

#include "tests/content/content_support.h"

#include "content/ContentInstall.h"
#include "content/themes/FashionExpressCell.h"
#include "content/themes/SubjectViewController.h"

#include "core/QOVAExpressData.h"
#include "platform/base/run_loop.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"
#include "ui/NaviBarView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using contenttest::okReply;
using contenttest::themePage;

class ThemeListTest : public contenttest::ContentScreenTest {
protected:
    // Writes the theme cache with `count` items, refreshed `age` seconds ago.
    void writeCache(int count, double age)
    {
        QOVAStyleDataSource holder;
        QList<base::ObjectPtr> items;
        for (int i = 0; i < count; ++i)
            items << std::make_shared<QOVAExpressData>(QVariantMap{{"mediaId", 100 + i}, {"subject", "缓存"}});
        holder.isRefreshing = true;
        holder.addArrayData(items);
        holder.lastRefreshTime = base::now() - age;
        QOVALocalDataManager::saveSubjectDataToLocal(holder);
    }
    std::shared_ptr<TouchAbleTableView> table(const std::shared_ptr<SubjectViewController>& list)
    {
        return list->tableView.lock();
    }
    void scrollToEnd(const std::shared_ptr<SubjectViewController>& list)
    {
        auto t = table(list);
        t->setContentOffset({0, std::max(0.0, t->contentSize().height - t->height() + 10)});
        runUntilIdle();
    }
    QList<qint64> shownIds(const std::shared_ptr<SubjectViewController>& list)
    {
        QList<qint64> ids;
        for (const auto& item : list->dataSource()->listArray())
            ids << std::static_pointer_cast<QOVAExpressData>(item)->mediaId;
        return ids;
    }
};

TEST_F(ThemeListTest, AppearingRefreshesOnlyAnEmptyStaleOrAnnouncedList)
{
    const struct {
        const char* name;
        int cached;
        double age;
        bool haveNew;
        bool refreshes;
    } cases[] = {
        {"no cache file", 0, 0, false, true},
        {"29 minutes old", 3, 29 * 60, false, false},
        {"30 minutes and 1 second old", 3, 30 * 60 + 1, false, true},
        {"fresh, new themes announced", 3, 60, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QOVALocalDataManager::cleanSubjectDataCache();
        if (c.cached > 0)
            writeCache(c.cached, c.age);
        transport->clearRequests();
        answer("media.getList", themePage(1, 10));
        auto list = std::make_shared<SubjectViewController>();
        list->haveNewSubject = c.haveNew;
        show(list);
        settle();
        EXPECT_EQ(sent("media.getList"), c.refreshes ? 1 : 0);
        EXPECT_FALSE(list->haveNewSubject);
        EXPECT_EQ(list->dataSource()->listArray().size(), c.refreshes ? 10 : c.cached);
        if (c.refreshes)
            EXPECT_EQ(lastParam("page"), "1");
    }
}

TEST_F(ThemeListTest, ACachedListLoadsPageOneAgainDroppingRepeatsThenPageTwo)
{
    writeCache(10, 60);
    auto list = std::make_shared<SubjectViewController>();
    show(list);
    settle();
    ASSERT_EQ(sent("media.getList"), 0);
    EXPECT_EQ(list->dataSource()->page, 0);

    // Page 1 brings the cached items 100..109 again and two new ones.
    QVariantList page1;
    for (int id : {105, 106, 200, 201})
        page1 << QVariantMap{{"mediaId", id}, {"subject", "x"}};
    reply(okReply({{"list", contenttest::keyed(page1)}}));
    scrollToEnd(list);
    settle();
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(list->dataSource()->listArray().size(), 12) << "repeated items are dropped";
    EXPECT_EQ(shownIds(list).mid(10), (QList<qint64>{200, 201}));
    EXPECT_FALSE(list->dataSource()->noMoreData) << "a short page does not end the list";

    reply(themePage(300, 0));
    scrollToEnd(list);
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_TRUE(list->dataSource()->noMoreData) << "only an empty page ends the list";
    EXPECT_EQ(list->loadMoreCell()->morePromptLabel->text(), QStringLiteral("没有更多数据啦～"));

    const int before = int(transport->requests().size());
    scrollToEnd(list);
    list->didSelectRowAtIndexPath(*table(list), {0, int(list->dataSource()->listArray().size())});
    settle();
    EXPECT_EQ(int(transport->requests().size()), before) << "nothing more is asked after the end";
}

TEST_F(ThemeListTest, AFailedRefreshKeepsTheListAndTellsTwoSecondsLater)
{
    writeCache(4, 3600);
    reply(feedstest::serviceError("服务器开小差了"));
    auto list = std::make_shared<SubjectViewController>();
    show(list);
    runUntilIdle();
    ASSERT_EQ(sent("media.getList"), 1);
    EXPECT_TRUE(presenter->tips.isEmpty()) << "the tip waits";
    EXPECT_TRUE(list->dataSource()->isLoading);
    advance(2.0);
    settle();
    EXPECT_EQ(presenter->tips, QStringList{"服务器开小差了"});
    EXPECT_EQ(list->dataSource()->listArray().size(), 4) << "the list stays";
    EXPECT_FALSE(list->dataSource()->isLoading);
    // The cache was not replaced.
    EXPECT_EQ(QOVALocalDataManager::loadSubjectDataFromLocal()->listArray().size(), 4);
}

TEST_F(ThemeListTest, ARefreshWritesTheCacheWithSixtyFourBitIds)
{
    const qint64 big = 9007199254740993LL;
    reply(okReply({{"list", contenttest::keyed({QVariantMap{{"mediaId", big}, {"type", 4}, {"subject", "大号"}}})}}));
    auto list = std::make_shared<SubjectViewController>();
    show(list);
    settle();
    auto cached = QOVALocalDataManager::loadSubjectDataFromLocal();
    ASSERT_EQ(cached->listArray().size(), 1);
    EXPECT_EQ(std::static_pointer_cast<QOVAExpressData>(cached->listArray().first())->mediaId, big);
    EXPECT_GT(cached->lastRefreshTime, 0);
}

TEST_F(ThemeListTest, ATaggedListAsksByTagAndNeverTouchesTheCache)
{
    writeCache(3, 60);
    answer("media.getListByTag", themePage(50, 10));
    auto list = std::make_shared<SubjectViewController>(QStringLiteral("风衣"));
    show(list);
    settle();
    EXPECT_EQ(sent("media.getList"), 0);
    EXPECT_EQ(sent("media.getListByTag"), 1);
    EXPECT_EQ(lastParam("tag"), QStringLiteral("风衣"));
    EXPECT_EQ(list->dataSource()->listArray().size(), 10) << "the cached themes are not shown";
    EXPECT_EQ(QOVALocalDataManager::loadSubjectDataFromLocal()->listArray().size(), 3) << "the cache stays";
    EXPECT_EQ(list->naviBarView.lock()->titleLabel->text(), QStringLiteral("主题"));
}

TEST_F(ThemeListTest, ATapOpensByTypeAndFallsBackToTheJumpLink)
{
    // The router answers YES for the types that have a screen.
    const struct {
        int type;
        QString link;
        bool opensScreen;
        bool followsLink;
    } cases[] = {
        {0, "", true, false},  {1, "", true, false},  {8, "", true, false},
        {32, "", true, false}, {64, "", true, false}, {99, "qova://shopping", false, true},
        {99, "", false, false}, {1, "qova://shopping", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " link " << c.link.toStdString());
        QVariantMap dict{{"mediaId", 77}, {"type", c.type}};
        if (!c.link.isEmpty())
            dict.insert("jumpLink", c.link);
        const QOVAExpressData item(dict);
        QList<int> askedTypes;
        QStringList links;
        QList<qint64> reported;
        SubjectViewController::Routing routing{
            [&](qint64 id, int type) {
                EXPECT_EQ(id, 77);
                askedTypes << type;
                return type == 1 || type == 2 || type == 4 || type == 8 || type == 32 || type == 64;
            },
            [&](const QString& link) { links << link; return true; },
            [&](qint64 id) { reported << id; },
        };
        SubjectViewController::openItem(item, routing);
        EXPECT_EQ(askedTypes, QList<int>{c.type == 0 ? 1 : c.type}) << "a missing type counts as 1";
        EXPECT_EQ(links.size(), c.followsLink ? 1 : 0);
        EXPECT_EQ(reported, c.followsLink ? QList<qint64>{77} : QList<qint64>{});
    }
}

TEST_F(ThemeListTest, TheDirectoryOpensTheListsAndATappedRowReachesTheRouter)
{
    installContent();
    auto& directory = screens::directory();
    auto all = std::dynamic_pointer_cast<SubjectViewController>(directory.content.subject(true));
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->haveNewSubject);
    EXPECT_TRUE(all->tagName.isEmpty());
    auto tagged = std::dynamic_pointer_cast<SubjectViewController>(directory.outfitFeeds.tagSubjects(QStringLiteral("通勤")));
    ASSERT_TRUE(tagged);
    EXPECT_EQ(tagged->tagName, QStringLiteral("通勤"));

    answer("media.getList", themePage(1, 3));
    show(all);
    settle();
    QList<qint64> opened;
    all->routing.goMediaDetail = [&](qint64 id, int) { opened << id; return true; };
    auto t = table(all);
    auto cell = t->cellForRowAtIndexPath(ui::IndexPath{0, 1});
    ASSERT_TRUE(cell);
    ui::TouchSimulator(window).tap(*cell);
    runUntilIdle();
    EXPECT_EQ(opened, QList<qint64>{2});
}

} // namespace
