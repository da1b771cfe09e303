// The collections: the tab a link starts on, one request per tab shown, the
// 1800-second staleness, replies for a tab left meanwhile, caches, footers,
// the empty picture, pulling and unliking from a cell.

#include "tests/profile/profile_support.h"

#include "profile/MyCollectViewController.h"

#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"

#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "storage/QOVALocalDataManager.h"

using namespace profiletest;

namespace {

// Outfit pages use the shared suit page builder under the suitList key.
QByteArray outfits(int first, int count)
{
    return feedstest::suitPage(first, count, QStringLiteral("suitList"));
}

QByteArray goods(int first, int count)
{
    QVariantMap list;
    for (int i = 0; i < count; ++i)
        list.insert(QString::number(i), QVariantMap{{"goodsId", first + i}, {"title", QStringLiteral("宝贝%1").arg(first + i)},
                                                    {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(first + i)},
                                                    {"width", 400}, {"height", 500}, {"price", 99}});
    return okReply({{"goodsList", list}});
}

QByteArray themes(int first, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << QVariantMap{{"mediaId", first + i}, {"subject", QStringLiteral("主题%1").arg(first + i)}, {"brief", "春日穿搭"}};
    // Themes come as a list passed through keyed under "list", unlike the goods, which are built
    // as a map.
    return okReply({{"list", keyed(list)}});
}

} // namespace

class CollectTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        // All three collection caches are cleared, so each screen starts empty and asks the
        // service.
        QOVALocalDataManager::cleanCollectSuitCache();
        QOVALocalDataManager::cleanMyCollectDataCache();
        QOVALocalDataManager::cleanCollectMediaDataCache();
        // Outfits answer 20 items and then 5, goods 4, and themes 3; after those, each method gets
        // an empty page.
        answerPages("suit.getCollectSuitList", {outfits(100, 20), outfits(200, 5)}, outfits(0, 0));
        answerPages("goods.getCollectList", {goods(300, 4)}, goods(0, 0));
        answerPages("media.getCollectList", {themes(400, 3)}, themes(0, 0));
    }
    std::shared_ptr<MyCollectViewController> open(int type)
    {
        // The type picks the starting tab: 0 is outfits, 1 goods and 2 themes, as the tests below
        // read them.
        auto screen = std::dynamic_pointer_cast<MyCollectViewController>(screens::directory().profile.myCollect(type));
        show(screen);
        settle();
        return screen;
    }
};

TEST_F(CollectTest, ALinkStartsOnItsTabAndOnlyThatTabIsAsked)
{
    auto screen = open(2);
    EXPECT_FALSE(screen->tableView()->isHidden());
    EXPECT_TRUE(screen->collectionView()->isHidden());
    const double w = device::info().screenWidth;
    // The select line sits under the third title. For example, on a 375-wide screen it starts at
    // 40 + 2 * 295 / 3, about 236.7.
    EXPECT_DOUBLE_EQ(screen->selectLine()->frame().origin.x, 40 + 2 * (w - 80) / 3);
    ASSERT_GE(sent("media.getCollectList"), 1);
    EXPECT_EQ(feedstest::param(transport->requests().first(), "page"), "1");
    EXPECT_EQ(sent("suit.getCollectSuitList"), 0) << "nothing asked until a tab shows";
    EXPECT_EQ(sent("goods.getCollectList"), 0);
    EXPECT_EQ(screen->mediaDataSource->listArray().size(), 3);

    // Tapping the title already in front, and swiping left on the last tab, both leave type 2;
    // only the right swipe moves to goods.
    screen->typeTap(MyCollectViewController::kFirstTitleTag + 2);
    screen->handleSwipeFrom(false);
    settle();
    EXPECT_EQ(screen->currentSwitchType, 2) << "the front title and a left swipe on the last tab do nothing";
    screen->handleSwipeFrom(true);
    settle();
    EXPECT_EQ(screen->currentSwitchType, 1);
    EXPECT_GE(sent("goods.getCollectList"), 1);
    // The own collections send a viewUserId of "0".
    EXPECT_EQ(feedstest::param(last("goods.getCollectList"), "viewUserId"), "0");
}

TEST_F(CollectTest, ATabIsAskedAgainOnlyAfterMoreThan1800Seconds)
{
    auto screen = open(0);
    EXPECT_EQ(sent("suit.getCollectSuitList"), 1);
    struct Case {
        double wait;
        int asked;
    };
    int expected = 1;
    // Each pass leaves outfits for goods, backdates the outfits' last refresh by the wait, and
    // returns. Waiting 1800 seconds asks nothing, while 1801 asks once, so the expected count goes
    // 1, 1, 2.
    for (const Case& c : {Case{1800, 0}, Case{1801, 1}}) {
        screen->changeSelectType(1, false);
        settle();
        screen->suitDataSource->lastRefreshTime = base::now() - c.wait;
        screen->changeSelectType(0, false);
        settle();
        expected += c.asked;
        EXPECT_EQ(sent("suit.getCollectSuitList"), expected) << c.wait;
    }
}

TEST_F(CollectTest, AReplyForATabLeftMeanwhileTouchesNoView)
{
    auto screen = open(0);
    // A refresh of the outfits is sent and the goods tab is chosen before its reply arrives; when
    // the reply lands, it must not leave the outfits loading or refreshing, nor change the grid,
    // which now shows the 4 goods.
    screen->refreshData();
    screen->changeSelectType(1, false); // the outfits' reply is still out
    settle();
    EXPECT_FALSE(screen->suitDataSource->isLoading);
    EXPECT_FALSE(screen->suitDataSource->isRefreshing);
    EXPECT_EQ(screen->currentSwitchType, 1);
    EXPECT_EQ(screen->numberOfRowsInCollectionView(*screen->collectionView()), 4) << "the grid shows the goods";
    EXPECT_FALSE(screen->showsLoadMoreFooter()) << "the outfits' 20 items set no footer on the goods";
}

TEST_F(CollectTest, OnlyAFirstPageRefreshWritesTheCacheAndFootersFromElevenItems)
{
    auto screen = open(0);
    ASSERT_EQ(screen->suitDataSource->listArray().size(), 20);
    EXPECT_TRUE(screen->showsLoadMoreFooter());
    EXPECT_EQ(QOVALocalDataManager::loadCollectSuitFromLocal().size(), 20);
    screen->loadMoreData();
    settle();
    EXPECT_EQ(screen->suitDataSource->listArray().size(), 25);
    // The list grows to 25 with page 2, but the cache still holds only the first page's 20.
    EXPECT_EQ(QOVALocalDataManager::loadCollectSuitFromLocal().size(), 20) << "a later page keeps the first in the cache";

    screen->changeSelectType(1, false);
    settle();
    EXPECT_EQ(screen->goodsDataSource->listArray().size(), 4);
    EXPECT_FALSE(screen->showsLoadMoreFooter()) << "4 items carry no footer";

    // A fresh screen starts from the caches without asking.
    transport->clearRequests();
    // The screen is only constructed, not shown, so its 20 outfits and 4 goods come from the
    // caches written above.
    auto again = std::make_shared<MyCollectViewController>();
    EXPECT_EQ(again->suitDataSource->listArray().size(), 20);
    EXPECT_EQ(again->goodsDataSource->listArray().size(), 4);
    EXPECT_EQ(transport->requests().size(), 0);
}

TEST_F(CollectTest, AnEmptyGoodsListShowsTheEmptyPicture)
{
    // Replaces the goods script from SetUp with a single empty page.
    paged_.clear();
    answerPages("goods.getCollectList", {goods(0, 0)}, goods(0, 0));
    auto screen = open(1);
    ASSERT_TRUE(screen->goodsDataSource->noMoreData);
    auto none = screen->collectionViewNoneDataView();
    EXPECT_FALSE(none->isHidden());
    savePicture("collect-goods-empty.png");
}

TEST_F(CollectTest, PullPastFortyRefreshesTheTabInFront)
{
    auto screen = open(0);
    auto grid = screen->collectionView();
    // An offset of -40 does not refresh and -41 does, so the pull must go strictly past 40.
    for (double y : {-40.0, -41.0}) {
        const int before = sent("suit.getCollectSuitList");
        grid->setContentOffset({0, y});
        screen->scrollViewDidEndDragging(*grid, false);
        settle();
        EXPECT_EQ(sent("suit.getCollectSuitList") - before, y < -40 ? 1 : 0) << y;
    }
    savePicture("collect-outfits.png");
}

TEST_F(CollectTest, AnUnlikeKeepsTheOutfitWithOneLikeLessNeverBelowZero)
{
    auto screen = open(0);
    auto first = std::dynamic_pointer_cast<QOVASuitData>(screen->suitDataSource->listArray().first());
    ASSERT_TRUE(first);
    first->isCollected = true;
    first->collectCount = 1;
    // Passing false unlikes. The outfit stays in the list with its count lowered from 1 to 0, and
    // a second unlike leaves the count at 0.
    screen->updateCollectSuitWithSuitId(first->suitId, first->userId, false);
    EXPECT_EQ(screen->suitDataSource->listArray().size(), 20);
    EXPECT_FALSE(first->isCollected);
    EXPECT_EQ(first->collectCount, 0);
    first->isCollected = true;
    screen->updateCollectSuitWithSuitId(first->suitId, first->userId, false);
    EXPECT_EQ(first->collectCount, 0) << "not below 0";
}

TEST_F(CollectTest, AThemeWithoutItsScreenFollowsItsLinkAndReportsTheClick)
{
    paged_.clear();
    // Theme 401 carries a jumpLink, and theme 402 has none.
    answerPages("media.getCollectList",
                {okReply({{"list", keyed({QVariantMap{{"mediaId", 401}, {"subject", "春日穿搭"}, {"jumpLink", "qova://discovery"}},
                                          QVariantMap{{"mediaId", 402}, {"subject", "通勤"}}})}})},
                themes(0, 0));
    auto screen = open(2);
    ASSERT_EQ(screen->mediaDataSource->listArray().size(), 2);
    // This selects theme 402, the one without a link.
    screen->didSelectRowAtIndexPath(*screen->tableView(), {0, 1});
    runUntilIdle();
    EXPECT_EQ(sent("advertisement.click"), 0) << "no link, no report";
    screen->didSelectRowAtIndexPath(*screen->tableView(), {0, 0});
    runUntilIdle();
    ASSERT_EQ(sent("advertisement.click"), 1);
    EXPECT_EQ(feedstest::param(last("advertisement.click"), "advertisementId"), "401");
    // The click is reported with the theme's mediaId as the advertisement id.
    EXPECT_EQ(feedstest::param(last("advertisement.click"), "type"), "3");
}
