// The broadcast list: a list and cache per category, refreshing on
// appearance, the separator row and the stored time, the drop-down, and
// follow changes from the detail.

#include "tests/community/community_support.h"

#include "community/broadcasts/BroadcastDetailViewController.h"
#include "community/broadcasts/QOVAShopperBroadcastViewController.h"

#include "core/QOVAChatData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/user_defaults.h"
#include "platform/views/label.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/TouchAbleTableView.h"

using namespace communitytest;

namespace {

// Base publish time for the posts here. listPage stamps post i with kBase + i, so a larger id is
// always newer and the separator cases can be read from the ids alone.
constexpr qint64 kBase = 1773400000;

// One post record in the reply's shape. The username and title carry the user id and post id, and
// socialShowType defaults to 0, which means no relation tag.
QVariantMap postDict(qint64 id, qint64 time, qint64 userId = 700, int social = 0)
{
    return QVariantMap{{"broadcastId", id},      {"userId", userId},       {"username", QStringLiteral("店%1").arg(userId)},
                       {"publishTime", time},    {"title", QStringLiteral("广播%1").arg(id)},
                       {"socialShowType", social}, {"categoryName", QStringLiteral("新品")}};
}

// Posts with the ids given, newest first: id i was published at kBase + i.
QByteArray listPage(const QList<qint64>& ids, qint64 userId = 700, int social = 0)
{
    QVariantList rows;
    for (qint64 id : ids)
        rows << postDict(id, kBase + id, userId, social);
    // The rows go under "list" through keyed(), in the order given, so callers pass the ids in
    // descending order.
    return okReply({{"list", keyed(rows)}});
}

// The reply for any page past the scripted ones. An empty list is what ends the paging and sets
// noMoreData.
QByteArray emptyList()
{
    return okReply({{"list", QVariantMap()}});
}

// Categories with ids 1 to count. With 3 of them, the drop-down expects 4 entries, the extra one
// being the record for all posts.
QByteArray categories(int count)
{
    QVariantList rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantMap{{"categoryId", i}, {"name", QStringLiteral("分类%1").arg(i)}};
    return okReply({{"list", keyed(rows)}});
}

// The rows as ids, the separator as 0.
QList<qint64> ids(const QOVAShopperBroadcastViewController& list)
{
    QList<qint64> out;
    for (const auto& row : list.rows())
        out << (row->backUpType == QOVABroadcastData::SeenSeparator ? 0 : row->broadcastID);
    return out;
}

// Each test starts with no stored separator time, no cached lists and three categories answered,
// so no time or cache from an earlier test changes what a test sees.
class BroadcastListTest : public CommunityTest {
protected:
    void SetUp() override
    {
        CommunityTest::SetUp();
        base::UserDefaults::standard().removeObjectForKey(QOVAShopperBroadcastViewController::kSeperateLineKey);
        forgetCaches();
        answer("broadcast.getCategoryList", categories(3));
    }
    // hasNewBroadCast is set before show() so the first appearance sees it. settle() lets the
    // first page and the category list be answered before the screen is returned.
    std::shared_ptr<QOVAShopperBroadcastViewController> open(bool hasNew = false)
    {
        auto list = std::make_shared<QOVAShopperBroadcastViewController>();
        list->hasNewBroadCast = hasNew;
        show(list);
        settle();
        return list;
    }
    // No category nor post list kept from an earlier test.
    static void forgetCaches()
    {
        // Category id 0 is the list of all posts and ids 1 to 3 are the fixture's categories, so
        // these are all the lists a test here can cache.
        QOVALocalDataManager::saveBroadcastCategoryListToLocal({});
        for (qint64 id = 0; id <= 3; ++id)
            QOVALocalDataManager::saveBroadcastListToLocal({}, id);
    }
    static qint64 storedTime()
    {
        return base::UserDefaults::standard().objectForKey(QOVAShopperBroadcastViewController::kSeperateLineKey).toLongLong();
    }
    static std::shared_ptr<QOVABroadcastCategoryData> category(qint64 id)
    {
        return std::make_shared<QOVABroadcastCategoryData>(QVariantMap{{"categoryId", id}, {"name", QStringLiteral("分类%1").arg(id)}});
    }
};

TEST_F(BroadcastListTest, TheSeparatorFollowsTheLastPostNewerThanTheStoredTime)
{
    // Each case stores a time (or nothing), loads two pages and checks the rows after each, with 0
    // for the separator. In "between", kBase + 29 is older only than post 30, so the separator
    // follows 30 and the time then stored is kBase + 30, the newest post seen. With kBase + 40
    // stored, no post is newer, neither page gets a separator and the time stays.
    struct Case {
        const char* name;
        qint64 stored; // 0: nothing stored
        QList<qint64> page1, page2;
        QList<qint64> after1, after2;
        qint64 storedAfter;
    } cases[] = {
        {"first use: after the whole first page", 0, {30, 29, 28}, {27}, {30, 29, 28, 0}, {30, 29, 28, 0, 27}, kBase + 30},
        {"between", kBase + 29, {30, 29, 28}, {27}, {30, 0, 29, 28}, {30, 0, 29, 28, 27}, kBase + 30},
        {"none newer: the next page is looked at", kBase + 40, {30, 29}, {28}, {30, 29}, {30, 29, 28}, kBase + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetCaches();
        auto& defaults = base::UserDefaults::standard();
        // A stored value of 0 means the key is removed rather than set to 0, so the first case
        // runs as a first use.
        if (c.stored)
            defaults.setInteger(QOVAShopperBroadcastViewController::kSeperateLineKey, c.stored);
        else
            defaults.removeObjectForKey(QOVAShopperBroadcastViewController::kSeperateLineKey);
        answerPages("broadcast.getList", {listPage(c.page1), listPage(c.page2)}, emptyList());
        auto list = open();
        // The first request asks for category 0, all posts, with 20 posts to a page.
        EXPECT_EQ(feedstest::param(last("broadcast.getList"), "categoryId"), "0");
        EXPECT_EQ(feedstest::param(last("broadcast.getList"), "pageSize"), "20");
        EXPECT_EQ(ids(*list), c.after1);
        list->loadMoreData();
        settle();
        EXPECT_EQ(ids(*list), c.after2);
        EXPECT_EQ(storedTime(), c.storedAfter);
        // An empty page ends the paging and leaves the time.
        list->loadMoreData();
        settle();
        EXPECT_TRUE(list->dataSource()->noMoreData);
        EXPECT_EQ(storedTime(), c.storedAfter);
        // A page 1 later on brings no separator back.
        list->refreshData();
        settle();
        // Page 1 again has no separator: the stored time is now at least kBase + 30, and no post
        // on page 1 is newer than that.
        EXPECT_EQ(ids(*list), c.page1);
    }
}

TEST_F(BroadcastListTest, EachCategoryHasItsListAndCacheAndALateReplyKeepsToItsOwn)
{
    answerPages("broadcast.getList", {listPage({30, 29})}, emptyList());
    auto list = open();
    EXPECT_EQ(sent("broadcast.getCategoryList"), 1);
    // Nothing was stored, so the separator follows the whole first page.
    EXPECT_EQ(ids(*list), (QList<qint64>{30, 29, 0}));

    // Page 1 of "全部" is asked again and held; meanwhile category 2 shows
    // and asks its own. The reply of "全部" arrives first.
    transport->setHolding(true);
    // Both requests wait until releaseAll. The first reply, posts 50 and 49, answers the all-posts
    // request, and the second, post 8 of shop 701, answers category 2.
    list->refreshData();
    auto two = category(2);
    list->didSelectBroadcastCategoryData(two);
    list->refreshData();
    EXPECT_EQ(list->titleLabel->text(), QStringLiteral("分类2"));
    // There is one data source for each category visited so far. Category 2 shows no rows while
    // its reply is held.
    EXPECT_EQ(list->dataSourceDic.size(), 2);
    EXPECT_TRUE(ids(*list).isEmpty());
    transport->enqueue(net::ScriptedTransport::Reply::withBody(listPage({50, 49})));
    transport->enqueue(net::ScriptedTransport::Reply::withBody(listPage({8}, 701)));
    transport->releaseAll();
    transport->setHolding(false);
    settle();
    EXPECT_EQ(feedstest::param(last("broadcast.getList"), "categoryId"), "2");
    EXPECT_EQ(ids(*list), (QList<qint64>{8}));
    // Each reply lands in the cache and data source of the category that asked, even though
    // category 2 is showing when the all-posts reply comes.
    EXPECT_EQ(QOVALocalDataManager::loadBroadcastListFromLocalCategoryId(2).data.size(), 1);
    EXPECT_EQ(QOVALocalDataManager::loadBroadcastListFromLocalCategoryId(0).data.size(), 2);
    EXPECT_EQ(list->dataSourceDic.value("0")->listArray().size(), 2);

    // Back to "全部" (the drop-down's own record, key 0): its rows at once.
    const int asked = sent("broadcast.getList");
    list->didSelectBroadcastCategoryData(QOVABroadcastCategoryAdapter::allCategory());
    settle();
    EXPECT_EQ(list->titleLabel->text(), QStringLiteral("店主广播"));
    EXPECT_EQ(ids(*list), (QList<qint64>{50, 49}));
    EXPECT_EQ(sent("broadcast.getList"), asked);

    // A new screen shows the cache at once and refreshes only when it is old.
    auto again = std::make_shared<QOVAShopperBroadcastViewController>();
    // The new screen is never shown, yet it already lists the cached posts of category 0.
    EXPECT_EQ(ids(*again), (QList<qint64>{50, 49}));
}

TEST_F(BroadcastListTest, AppearingRefreshesOnlyWhenEmptyOldOrAnnounced)
{
    answerPages("broadcast.getList", {listPage({30})}, emptyList());
    auto list = open();
    const int first = sent("broadcast.getList");
    EXPECT_EQ(first, 1);
    // The cases run in order on one screen. 60 s after opening nothing is sent, and an
    // announcement refreshes at once. A wait of 1801 s after that refresh passes the 1800 s limit.
    // Each appearance still asks for the categories once and clears hasNewBroadCast.
    struct Case {
        const char* name;
        double wait;
        bool announced;
        bool refreshes;
    } cases[] = {{"fresh", 60, false, false}, {"announced", 0, true, true}, {"older than 1800 s", 1801, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = sent("broadcast.getList");
        const int categoriesBefore = sent("broadcast.getCategoryList");
        advance(c.wait);
        list->hasNewBroadCast = c.announced;
        list->viewDidAppear(false);
        settle();
        EXPECT_EQ(sent("broadcast.getList") - before, c.refreshes ? 1 : 0);
        EXPECT_EQ(sent("broadcast.getCategoryList") - categoriesBefore, 1);
        EXPECT_FALSE(list->hasNewBroadCast);
    }
}

TEST_F(BroadcastListTest, TheDropDownFitsItsCategoriesAndIsSizedAgainWhenTheyArrive)
{
    // Opened before any category came (the request failed, silently):
    // empty; sized when they arrive at the next appearance.
    answer("broadcast.getCategoryList", feedstest::serviceError("忙"));
    answerPages("broadcast.getList", {listPage({30})}, emptyList());
    auto list = open();
    EXPECT_TRUE(list->categoryTableviewAdapter->categoryArray.isEmpty());
    EXPECT_TRUE(presenter->tips.isEmpty());
    list->tapTitleViewAction();
    advance(0.3);
    // After 0.3 s of test time the drop-down exists and is open, with height 0 because it has no
    // rows.
    ASSERT_TRUE(list->categoryTableView);
    EXPECT_TRUE(list->isDropDownOpen());
    EXPECT_EQ(list->categoryTableView->height(), 0);
    answer("broadcast.getCategoryList", categories(3));
    list->viewDidAppear(false);
    settle();
    // These are the 3 answered categories plus the all-posts entry. At 44 per row the table is 176
    // high, and because that fits it does not scroll.
    EXPECT_EQ(list->categoryTableviewAdapter->categoryArray.size(), 4);
    EXPECT_EQ(list->categoryTableView->height(), 4 * 44);
    EXPECT_FALSE(list->categoryTableView->isScrollEnabled());
    EXPECT_EQ(list->categoryTableView->layer().cornerRadius(), 12);
    EXPECT_EQ(list->categoryTableView->layer().maskedCorners(), ui::Layer::BottomLeft | ui::Layer::BottomRight);
    EXPECT_FALSE(list->dimmingView->isHidden());
    EXPECT_EQ(list->categoryTableView->numberOfRowsInSection(0), 4);

    // Choosing a row closes the drop-down and switches the list.
    list->categoryTableviewAdapter->didSelectRowAtIndexPath(*list->categoryTableView, {0, 2});
    settle();
    EXPECT_FALSE(list->isDropDownOpen());
    EXPECT_TRUE(list->dimmingView->isHidden());
    EXPECT_EQ(list->currentCategoryData->categoryId, 2);
    EXPECT_EQ(list->categoryTableviewAdapter->selectIndex, 2);

    // More categories than fit: the room below the bar + 2, scrolling.
    const double room = 667 - list->naviBarView.lock()->bottom();
    // 40 rows need 1760, more than the room, so the height is capped at room + 2. 13 rows need
    // 572, which still fits and is used as is.
    EXPECT_EQ(list->dropDownHeight(40), room + 2);
    EXPECT_EQ(list->dropDownHeight(13), 13 * 44);
}

TEST_F(BroadcastListTest, FollowChangesReachTheShopsRowsOnlyFromAPlainFollowTag)
{
    QVariantList rows;
    // Posts 30 and 28 belong to shop 700, with tags 0 and 4. Posts 29 and 27 belong to shops 701
    // and 702.
    rows << postDict(30, kBase + 30, 700, 0) << postDict(29, kBase + 29, 701, 0) << postDict(28, kBase + 28, 700, 4)
         << postDict(27, kBase + 27, 702, 2);
    answer("broadcast.getInfo", okReply({{"broadcastId", 30}, {"userId", 700}, {"title", "x"}}));
    answerPages("broadcast.getList", {okReply({{"list", keyed(rows)}})}, emptyList());
    auto list = open();
    auto table = list->tableView.lock();

    // A post of shop 700 opens its detail; following there tags its rows.
    list->didSelectRowAtIndexPath(*table, {0, 0});
    settle();
    auto detail = std::dynamic_pointer_cast<BroadcastDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->broadcastId, 30);
    detail->upDataFollowStatusWithUserId(700, true);
    auto social = [&] {
        QList<int> out;
        for (const auto& row : list->rows())
            if (row->backUpType == QOVABroadcastData::Post)
                out << row->socialShowType;
        return out;
    };
    // Following shop 700 sets the follow bit on its rows, 0 to 1 and 4 to 5, and leaves the other
    // shops' 0 and 2 alone.
    EXPECT_EQ(social(), (QList<int>{1, 0, 5, 2}));
    auto cached = QOVALocalDataManager::loadBroadcastListFromLocalCategoryId(0).data;
    ASSERT_EQ(cached.size(), 4) << "the separator is not cached";
    EXPECT_EQ(cached.at(2)->socialShowType, 5);
    // Unfollowing clears the bit again: 1 goes back to 0 and 5 to 4.
    detail->upDataFollowStatusWithUserId(700, false); // the service refused
    EXPECT_EQ(social(), (QList<int>{0, 0, 4, 2}));

    // Opened from a post tagged "liked": nothing changes.
    list->didSelectRowAtIndexPath(*table, {0, 4});
    list->followChanged(true);
    EXPECT_EQ(social(), (QList<int>{0, 0, 4, 2}));

    // The opened row is gone (a refresh replaced the rows): nothing changes.
    list->didSelectRowAtIndexPath(*table, {0, 1});
    // The refresh replaces the rows with posts 31 and 30 of shop 701. Post 29, the opened row, is
    // no longer among them.
    answerPages("broadcast.getList", {listPage({31, 30}, 701)}, emptyList());
    list->refreshData();
    settle();
    list->followChanged(true);
    EXPECT_EQ(social(), (QList<int>{0, 0}));
}

TEST_F(BroadcastListTest, APageArrivingAfterTheScreenIsGoneIsDropped)
{
    answerPages("broadcast.getList", {listPage({30})}, emptyList());
    auto list = open();
    // The reply comes on a later turn of the loop; the screen goes before it.
    answerPages("broadcast.getList", {listPage({50, 49})}, emptyList());
    list->refreshData();
    std::weak_ptr<QOVAShopperBroadcastViewController> weak = list;
    // A new root lets the navigation stack drop the screen, and reset() drops the test's own hold,
    // so nothing keeps the screen alive when the reply comes.
    nav = std::make_shared<ui::NavigationController>(std::make_shared<QOVAViewController>());
    window->setRootViewController(nav);
    list.reset();
    EXPECT_TRUE(weak.expired());
    settle();
    // The refresh request was still sent, but its reply reaches no screen. The cache keeps post 30
    // and the stored time stays kBase + 30.
    EXPECT_EQ(sent("broadcast.getList"), 2);
    EXPECT_EQ(QOVALocalDataManager::loadBroadcastListFromLocalCategoryId(0).data.size(), 1) << "the cache keeps what it had";
    EXPECT_EQ(storedTime(), kBase + 30);
}

TEST_F(BroadcastListTest, TheSeparatorRowOpensNothing)
{
    answerPages("broadcast.getList", {listPage({30})}, emptyList());
    auto list = open();
    // One post, then the separator, as on a first use. Tapping the separator pushes nothing, and
    // its row is 32 high.
    ASSERT_EQ(ids(*list), (QList<qint64>{30, 0}));
    list->didSelectRowAtIndexPath(*list->tableView.lock(), {0, 1});
    settle();
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_EQ(list->tableView.lock()->rectForRowAtIndexPath({0, 1}).size.height, 32);
}

} // namespace
