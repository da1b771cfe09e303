/*
 * Drives the age-category outfit list screen through the fixture's fake transport and checks its
 * requests, paging, failure handling, taps and rendering. Each test first queues a reply or a
 * network failure and then opens the screen with a type, because showing the screen starts its
 * first load. settle() lets that request and its reply run before rows are counted. The paging
 * tests follow one data source through a first load, a load-more, an empty page and a page-1
 * reload, so their steps must stay in order.
 */
#include "outfits/feeds/QOVASpecTagSuitListViewController.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "ui/QOVARefreshHeaderView.h"

#include "platform/views/touch_simulator.h"

#include <gtest/gtest.h>

namespace {

using feedstest::suitPage;

// Holds the screen under test so that each helper reads its collection view and data source.
class AgeListTest : public feedstest::FeedsScreenTest {
protected:
    // The type is set before show(), so the first appearance already sends the matching
    // ageCategory and sets the title.
    void open(int type)
    {
        screen = std::make_shared<QOVASpecTagSuitListViewController>();
        screen->setSuitSpecType(type);
        show(screen);
    }
    // The screen holds its collection view weakly, so lock() gives null once the screen drops it.
    std::shared_ptr<TouchAbleCollectionView> list() const { return screen->collectionView.lock(); }
    int rows() const { return int(screen->dataSource()->listArray().size()); }
    // Builds a reply of count outfits with ids from first under the "list" key, plus a shareLink
    // field. For example, agePage(15, 20) gives ids 15..34.
    QByteArray agePage(int first, int count, const QString& shareLink = {})
    {
        return suitPage(first, count, QStringLiteral("list"), {{"shareLink", shareLink}});
    }
    std::shared_ptr<QOVASpecTagSuitListViewController> screen;
};

TEST_F(AgeListTest, FirstAppearanceLoadsPageOneThenPagesOn)
{
    reply(agePage(1, 20, "http://127.0.0.1:8080/share/girl"));
    open(1);
    // The title comes from the type alone, so it is already set before the reply is read.
    EXPECT_EQ(screen->naviBarView.lock()->titleLabel->text(), "Girl");
    settle();
    ASSERT_EQ(transport->requestCount(), 1);
    EXPECT_EQ(method(), "suit.getListByAgeCategory");
    EXPECT_EQ(lastParam("ageCategory"), "1");
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(lastParam("pageSize"), "20");
    EXPECT_EQ(rows(), 20);
    EXPECT_EQ(screen->shareLink(), "http://127.0.0.1:8080/share/girl");
    EXPECT_EQ(screen->shareContent(), "我很喜欢Girl的搭配, 你也一起来看看吧");
    EXPECT_TRUE(screen->dataSource()->isRequested);

    // Coming back to the list loads nothing.
    screen->viewWillAppear(false);
    settle();
    EXPECT_EQ(transport->requestCount(), 1);

    // The bottom asks for page 2, which appends only new outfits.
    reply(agePage(15, 20, "http://ignored"));
    // Scrolling to the bottom edge (content height minus view height) asks for the next page. The
    // reply holds ids 15..34, and 15..20 are already listed, so 20 + 14 = 34 rows. The first
    // page's shareLink is kept.
    list()->setContentOffset({0, list()->contentSize().height - list()->height()});
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(rows(), 34);
    EXPECT_EQ(screen->shareLink(), "http://127.0.0.1:8080/share/girl");

    // An empty page ends the paging until the next refresh.
    reply(agePage(0, 0));
    screen->loadMoreData();
    settle();
    EXPECT_TRUE(screen->dataSource()->noMoreData);
    EXPECT_EQ(screen->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦~");
    // With noMoreData set, this call sends nothing, so the count stays at 3: page 1, page 2 and
    // the empty page.
    screen->loadMoreData();
    EXPECT_EQ(transport->requestCount(), 3);

    // Page 1 replaces the list, even with outfits it already held.
    reply(agePage(5, 3));
    // The reload asks for page 1, whose 3 outfits replace all 34 rows and clear noMoreData.
    screen->didDeleteSuit(); // the detail pager deleted an outfit
    settle();
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(rows(), 3);
    EXPECT_FALSE(screen->dataSource()->noMoreData);
}

TEST_F(AgeListTest, NoNextPageBeforeTheFirstAndFailuresKeepTheList)
{
    failNetwork();
    open(2);
    EXPECT_EQ(screen->naviBarView.lock()->titleLabel->text(), "Lady");
    settle();
    ASSERT_EQ(transport->requestCount(), 1);
    EXPECT_EQ(lastParam("ageCategory"), "2");
    EXPECT_EQ(presenter->tips.size(), 1);
    EXPECT_FALSE(screen->dataSource()->isLoading);
    EXPECT_FALSE(screen->dataSource()->isRequested);
    screen->loadMoreData();
    // isRequested stayed false after the failure, and load-more refuses to run until a first page
    // has come in.
    EXPECT_EQ(transport->requestCount(), 1) << "no load-more before a first page";

    // The next appearance tries again.
    reply(agePage(1, 20));
    // The next appearance retries because isRequested is still false.
    screen->viewWillAppear(false);
    settle();
    EXPECT_EQ(rows(), 20);

    // A failed load-more leaves the page, so the next one asks for it again.
    failNetwork();
    screen->loadMoreData();
    settle();
    EXPECT_EQ(rows(), 20);
    // The failed load-more leaves page at 1, so the next call asks for page 2 again. Ids 21..25
    // then give 20 + 5 = 25 rows.
    EXPECT_EQ(screen->dataSource()->page, 1);
    reply(agePage(21, 5));
    screen->loadMoreData();
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(rows(), 25);
}

TEST_F(AgeListTest, AnUnknownTypeEndsItsLoadAtOnce)
{
    // Type 3 sends no request, clears isLoading at once, and leaves the title and share text
    // empty.
    open(3);
    settle();
    EXPECT_EQ(transport->requestCount(), 0);
    EXPECT_FALSE(screen->dataSource()->isLoading);
    EXPECT_TRUE(screen->naviBarView.lock()->titleLabel->text().isEmpty());
    EXPECT_TRUE(screen->shareContent().isEmpty());
}

TEST_F(AgeListTest, TapsOpenTheDetailPagerOnTheWholeList)
{
    struct Opened {
        std::shared_ptr<QOVASuitData> suit;
        std::shared_ptr<QOVAStyleDataSource> list;
        bool delegateIsScreen = false;
        bool goods = false;
    };
    std::vector<Opened> opened;
    // Replaces the detail-pager factory with a recorder. It returns a plain controller so that the
    // push still happens and can be counted.
    screens::directory().outfitDetail.suitDetailInList.fill(
        [&](const std::shared_ptr<QOVASuitData>& suit, const std::shared_ptr<QOVAStyleDataSource>& list,
            std::weak_ptr<QOVACollectSuitDelegate> delegate, std::weak_ptr<QOVAScrollPositionDelegate>,
            const screens::OutfitDetailScreens::SuitDetailOptions& options) {
            // The delegate is compared by pointer after upcasting the screen, which proves the
            // screen itself was passed as the collect delegate.
            opened.push_back({suit, list,
                              delegate.lock().get() == static_cast<QOVACollectSuitDelegate*>(screen.get()),
                              options.scrollingToGoods});
            return std::make_shared<QOVAViewController>();
        });
    reply(agePage(1, 20));
    open(1);
    settle();
    auto cell = std::dynamic_pointer_cast<ImpressCollectionCell>(list()->visibleViews().at(1));
    ASSERT_TRUE(cell);
    ui::TouchSimulator fingers(window);
    fingers.tap(*cell->impressImageView);
    advance(0.5);
    ASSERT_EQ(opened.size(), 1u);
    // The second visible cell must open the second listed outfit, together with the whole data
    // source as the pager's list.
    EXPECT_EQ(opened[0].suit, screen->dataSource()->listArray().at(1));
    EXPECT_EQ(opened[0].list, screen->dataSource());
    EXPECT_TRUE(opened[0].delegateIsScreen);
    EXPECT_FALSE(opened[0].goods);
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed);

    // A double tap in the waterfall likes the outfit and opens nothing.
    nav->popViewControllerAnimated(false);
    advance(1);
    auto first = std::static_pointer_cast<QOVASuitData>(screen->dataSource()->listArray().at(1));
    const bool liked = first->isCollected;
    // This reply answers the collect request. The outfit's isCollected flips, and the method sent
    // depends on its earlier state.
    reply(R"({"result":0,"msg":"","data":{}})");
    fingers.tap(*cell->impressImageView, 2);
    advance(0.5);
    EXPECT_NE(first->isCollected, liked);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(method(), liked ? "suit.decollectSuit" : "suit.collectSuit");
    // Lets the collect reply finish before the link tile is tried.
    runUntilIdle();

    // A link tile opens its link, not the pager.
    QStringList links;
    screens::directory().appShell.openAppLink.fill([&](const QString& link, bool toRoot, bool) {
        // " root" is appended only when toRoot is set, so the expected list also proves toRoot was
        // false.
        links << link + (toRoot ? " root" : "");
        return true;
    });
    // A type 4 tile carries a link, and selecting it opens that link through the app shell instead
    // of the pager.
    auto tile = std::make_shared<QOVASuitData>(QVariantMap{{"type", 4}, {"link", "qova://tag?tag=x"}});
    screen->selectSuitWithSuitData(tile);
    EXPECT_EQ(links, QStringList{"qova://tag?tag=x"});
    EXPECT_EQ(opened.size(), 1u);

    // A like changed in the pager lands on the listed outfit.
    auto third = std::static_pointer_cast<QOVASuitData>(screen->dataSource()->listArray().at(2));
    const int before = third->collectCount;
    // Passing true marks the outfit collected and raises its count by exactly one.
    screen->updateCollectSuitWithSuitId(third->suitId, third->userId, true);
    EXPECT_TRUE(third->isCollected);
    EXPECT_EQ(third->collectCount, before + 1);
}

TEST_F(AgeListTest, RendersFromTheRecordedReply)
{
    reply(feedstest::demoReply(QStringLiteral("suit.getListByAgeCategory")));
    open(2);
    settle();
    // Picture downloads finish only once the loop is idle. The pictures transport must then show
    // at least one request.
    runUntilIdle(); // pictures
    ASSERT_GT(rows(), 0);
    EXPECT_GT(pictures->requestCount(), 0);
    EXPECT_FALSE(savePicture(QStringLiteral("age_list.png")).isEmpty());
}

} // namespace
