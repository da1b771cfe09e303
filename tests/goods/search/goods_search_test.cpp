/*
 * Drives the keyword search results screen end to end through fake service replies. Each test
 * queues an answer for "goods.search", opens the screen through the goods seam, and then checks
 * the request parameters and the data source's list. The fixture's open helper shows and settles
 * the screen before returning it, so the first page has already been requested and answered by
 * then. listed reads the goods ids back in list order, which lets each case compare the whole
 * visible result in one assertion. The cases cover the first load, a refresh that drops
 * duplicates, the empty header, a retry after a failure, paging until an empty page, and opening
 * the detail screen.
 */
#include "goods/search/SearchGoodsViewController.h"
#include "tests/goods/detail/goods_detail_support.h"

#include "goods/GoodsSeams.h"
#include "core/QOVAStyleDataSource.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/TouchAbleCollectionView.h"

#include <gtest/gtest.h>

namespace {

using namespace goodstest;

// Builds a successful reply whose "goodsList" is a map keyed by position as text, so {4, 2, 5}
// gives the keys "0", "1" and "2". An empty id list gives an empty map, which the screen shows as
// nothing found.
QByteArray goodsPage(const QList<qint64>& ids)
{
    QVariantMap goods;
    for (int i = 0; i < ids.size(); ++i)
        goods.insert(QString::number(i), goodsDict(ids[i]));
    return ok(QVariantMap{{"goodsList", goods}});
}

class GoodsSearchTest : public GoodsDetailTest {
protected:
    std::shared_ptr<SearchGoodsViewController> open(const QString& word)
    {
        auto screen = std::dynamic_pointer_cast<SearchGoodsViewController>(goods::seams().searchGoods(word));
        show(screen);
        settle();
        return screen;
    }
    // Casts each list entry to goods data, so it relies on the search list holding only goods.
    QList<qint64> listed(SearchGoodsViewController& s)
    {
        QList<qint64> ids;
        for (const auto& item : s.dataSource()->listArray())
            ids << std::dynamic_pointer_cast<QOVAGoodsData>(item)->goodsId;
        return ids;
    }
};

TEST_F(GoodsSearchTest, FirstLoadAsksByKeywordAndRefreshAppendsOnlyNewGoods)
{
    answer("goods.search", goodsPage({1, 2, 3}));
    auto screen = open(QStringLiteral("连衣裙"));
    EXPECT_EQ(sent("goods.search"), 1);
    EXPECT_EQ(lastParam("keyword"), QStringLiteral("连衣裙"));
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(lastParam("pageSize"), "20");
    EXPECT_EQ(screen->naviBarView.lock()->title(), QStringLiteral("连衣裙"));
    EXPECT_EQ(listed(*screen), (QList<qint64>{1, 2, 3}));

    // The refresh page repeats id 2, and the expected 1, 2, 3, 4, 5 shows that new goods are
    // appended after the old ones with the duplicate dropped, rather than the list being replaced.
    answer("goods.search", goodsPage({4, 2, 5}));
    screen->refreshData();
    settle();
    EXPECT_EQ(listed(*screen), (QList<qint64>{1, 2, 3, 4, 5}));
    // Loaded once: coming back does not load again.
    screen->viewWillAppear(false);
    settle();
    // Two requests in all, the first load and the refresh, so reappearing after a successful load
    // asks for nothing.
    EXPECT_EQ(sent("goods.search"), 2);
}

TEST_F(GoodsSearchTest, NothingFoundShowsTheEmptyRowUnderTheRefreshHeader)
{
    answer("goods.search", goodsPage({}));
    auto screen = open(QStringLiteral("不存在的词"));
    auto list = screen->collectionView.lock();
    // With no goods the empty header takes the collection view's header slot, and the refresh
    // header is moved inside it rather than removed.
    EXPECT_EQ(list->headerView(), screen->emptyHeader());
    EXPECT_EQ(screen->headerView.lock()->superview(), screen->emptyHeader());
    savePicture("goods-search-empty.png");
    // Goods found later put the refresh header back alone.
    answer("goods.search", goodsPage({1}));
    screen->refreshData();
    settle();
    EXPECT_EQ(list->headerView(), screen->headerView.lock());
}

TEST_F(GoodsSearchTest, FailedFirstLoadIsTriedAgainOnTheNextAppearance)
{
    answer("goods.search", feedstest::serviceError(QStringLiteral("网络不给力")));
    auto screen = open(QStringLiteral("裙"));
    advance(2.5);
    settle();
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("网络不给力"));
    EXPECT_FALSE(screen->dataSource()->isRequested);
    EXPECT_FALSE(screen->dataSource()->isLoading);
    answer("goods.search", goodsPage({7}));
    screen->viewWillAppear(false);
    settle();
    EXPECT_EQ(sent("goods.search"), 2);
    EXPECT_EQ(listed(*screen), QList<qint64>{7});
}

TEST_F(GoodsSearchTest, LoadsMoreUntilAnEmptyPage)
{
    QList<qint64> first;
    for (int i = 1; i <= 20; ++i)
        first << i;
    answer("goods.search", goodsPage(first));
    auto screen = open(QStringLiteral("裙"));
    auto list = screen->collectionView.lock();
    answer("goods.search", goodsPage({}));
    // The offset of content height minus list height puts the bottom of the content at the bottom
    // of the list, which starts a load more. A full first page of 20 matches pageSize 20, so page
    // 2 is requested.
    list->setContentOffset({0, list->contentSize().height - list->height()});
    settle();
    EXPECT_EQ(sent("goods.search"), 2);
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_TRUE(screen->dataSource()->noMoreData);
    // The empty page 2 has set noMoreData, so scrolling up and down to the bottom again sends
    // nothing and the count stays at 2.
    list->setContentOffset({0, 0});
    list->setContentOffset({0, list->contentSize().height - list->height()});
    settle();
    EXPECT_EQ(sent("goods.search"), 2);
    savePicture("goods-search.png");
}

TEST_F(GoodsSearchTest, ATapOpensTheDetailOverTheResults)
{
    answer("goods.search", goodsPage({1, 2, 3}));
    auto screen = open(QStringLiteral("裙"));
    // Taps the second goods (index 1). The detail screen opens on page 1 and holds the very same
    // data source object as the search screen, not a copy.
    auto goods = std::dynamic_pointer_cast<QOVAGoodsData>(screen->dataSource()->listArray().at(1));
    screen->selectGoodsWithGoodsInfoData(goods);
    settle();
    auto detail = std::dynamic_pointer_cast<GoodsDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->currentPage(), 1);
    EXPECT_EQ(detail->goodsInfoDataArray(), screen->dataSource());
}

} // namespace
