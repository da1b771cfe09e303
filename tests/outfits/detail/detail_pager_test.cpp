/*
 * Tests the pager screen, SuitDetailViewController, opened through
 * screens::directory().outfitDetail after installOutfitDetail, either from a list data source or
 * by ids. Link tiles (type 2) and type 4 items get no page, while positions are reported to a
 * Positions delegate as full-list indexes. SetUp answers every suit.getInfo with the demo detail.
 * The tests cover reuse of three views, a list that grows while it is shown, opening by ids, the
 * navigation bar's right button and opening a new pager over recommendations.
 */
#include "outfits/detail/OutfitDetailInstall.h"
#include "outfits/detail/SuitDetailView.h"
#include "outfits/detail/SuitDetailViewController.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/RichTextSupport.h"
#include "core/SignedInUser.h"
#include "platform/views/button.h"
#include "platform/views/scroll_view.h"
#include "platform/views/touch_simulator.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/TouchAbleCollectionView.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using feedstest::demoReply;
using feedstest::param;

std::shared_ptr<QOVASuitData> item(qint64 suitId, qint64 userId = 9, int feedType = 0)
{
    // feedType becomes the record's type; list() passes 2 for link tiles.
    return std::make_shared<QOVASuitData>(QVariantMap{
        {"suitId", suitId}, {"userId", userId}, {"width", 640}, {"height", 853}, {"goodsCount", 1}, {"type", feedType},
        {"image", QStringLiteral("http://127.0.0.1:8080/img/suit/%1.jpg").arg(suitId)}, {"username", "小鹿"}});
}

class Positions : public QOVAScrollPositionDelegate {
public:
    // Records each reported index in order; the first load reports nothing.
    void didSlideToPosition(int index) override { reported << index; }
    QList<int> reported;
};

class DetailPagerTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        QOVARichTextLabel::install();
        installOutfitDetail();
        // Every detail request gets the demo reply, so pages load without per-test replies.
        answer("suit.getInfo", demoReply("suit.getInfo"));
    }
    void TearDown() override
    {
        FeedsScreenTest::TearDown();
        setRichTextBuilder({});
        // RightButtonByOwnerAndKind changes the signed-in user, so it is reset here.
        setSignedInUserId(0);
    }
    // A list of outfits 101… with link tiles at the given positions.
    std::shared_ptr<QOVAStyleDataSource> list(int count, QList<int> links = {})
    {
        auto l = std::make_shared<QOVAStyleDataSource>();
        QList<std::shared_ptr<QOVASuitData>> items;
        for (int i = 0; i < count; ++i)
            items << item(101 + i, 9, links.contains(i) ? 2 : 0);
        l->addArrayData(items);
        return l;
    }
    std::shared_ptr<SuitDetailViewController> open(const std::shared_ptr<QOVAStyleDataSource>& l, int index)
    {
        auto s = std::dynamic_pointer_cast<QOVASuitData>(l->listArray().at(index));
        auto screen = std::dynamic_pointer_cast<SuitDetailViewController>(
            screens::directory().outfitDetail.suitDetailInList(s, l, {}, positions, {}));
        show(screen);
        runUntilIdle();
        return screen;
    }
    void swipeLeft()
    {
        ui::TouchSimulator fingers(window);
        // A 260-point drag to the left in 0.2 s moves to the next page; the clock then moves on a
        // second.
        fingers.drag({300, 400}, {40, 400}, 0.2);
        advance(1);
        runUntilIdle();
    }
    std::shared_ptr<Positions> positions = std::make_shared<Positions>();
};

TEST_F(DetailPagerTest, PagesLeaveLinkTilesOutAndReportFullListIndexes)
{
    auto l = list(5, {1});
    auto screen = open(l, 2); // outfit 103
    // Five items less one link tile make 4 pages. 103 is page 1, after 101, with 102 skipped.
    EXPECT_EQ(screen->suitDataArray().size(), 4);
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(screen->suitData()->suitId, 103);
    EXPECT_TRUE(positions->reported.isEmpty()) << "the first load reports nothing";
    ASSERT_TRUE(screen->currentSuitView());
    EXPECT_EQ(screen->currentSuitView()->suitId, 103);

    swipeLeft();
    EXPECT_EQ(screen->suitData()->suitId, 104);
    // 104 sits at index 3 of the full list.
    EXPECT_EQ(positions->reported, QList<int>{3});
}

TEST_F(DetailPagerTest, ReachingTheEndReadsTheGrowingList)
{
    auto l = list(2);
    auto screen = open(l, 0);
    EXPECT_EQ(screen->numberOfPages(), 2);
    // 202 has type 4 and gets no page, so the count grows to 3, not 4.
    l->addArrayData(QList<std::shared_ptr<QOVASuitData>>{item(201), item(202, 9, 4)});
    swipeLeft(); // onto the last page: the list is read again
    EXPECT_EQ(screen->numberOfPages(), 3);
    swipeLeft();
    EXPECT_EQ(screen->suitData()->suitId, 201);
    // 102 is at index 1 and 201 at index 2 of the full list.
    EXPECT_EQ(positions->reported, (QList<int>{1, 2}));
}

TEST_F(DetailPagerTest, ThreeViewsServeTheListAndABoundViewIsKept)
{
    auto l = list(6);
    auto screen = open(l, 0);
    const int asked = sent("suit.getInfo");
    EXPECT_EQ(asked, 2) << "the current page and its neighbour load ahead";
    auto first = screen->currentSuitView();
    swipeLeft();
    swipeLeft();
    swipeLeft();
    EXPECT_EQ(screen->currentPage(), 3);
    // Page 3 maps to view 3 mod 3 = 0, the first view, now bound to 104 (101 + 3).
    EXPECT_EQ(screen->currentSuitView(), first) << "page 3 uses view 3 mod 3";
    EXPECT_EQ(first->suitId, 104);
    const int before = sent("suit.getInfo");
    // Asking again for a page a view already shows binds nothing anew.
    EXPECT_EQ(screen->pageAtIndex(3), first);
    EXPECT_EQ(sent("suit.getInfo"), before);
}

TEST_F(DetailPagerTest, OpenedByIdsAdoptsTheLoadedRecord)
{
    // Opened by ids with no record; the detail request carries suitId 301.
    auto screen = std::dynamic_pointer_cast<SuitDetailViewController>(screens::directory().outfitDetail.suitDetail(9, 301));
    ASSERT_TRUE(screen);
    transport->setHolding(true);
    // The held reply is outstanding work: nothing waits for it until released.
    loop().setIdleWaitLimit(0);
    show(screen);
    runUntilIdle();
    EXPECT_TRUE(screen->waitingView()->isLoading()) << "nothing to show until the reply";
    loop().setIdleWaitLimit(30);
    transport->setHolding(false);
    transport->releaseAll();
    runUntilIdle();
    EXPECT_FALSE(screen->waitingView()->isLoading());
    EXPECT_EQ(screen->numberOfPages(), 1);
    // A screen opened by ids has one page and no scrolling.
    EXPECT_FALSE(screen->cycleScrollView()->scrollView()->isScrollEnabled());
    EXPECT_EQ(param(transport->requests().first(), "suitId"), QStringLiteral("301"));
    ASSERT_TRUE(screen->suitData());
    EXPECT_EQ(screen->suitData()->suitId, 301);
    EXPECT_EQ(screen->suitData(), screen->currentSuitView()->suitData());
}

TEST_F(DetailPagerTest, RightButtonByOwnerAndKind)
{
    struct Case {
        const char* name;
        qint64 owner, signedIn;
        bool shop;
        bool shown;
    } cases[] = {
        {"someone else's outfit", 9, 5, false, false},
        {"own outfit", 5, 5, false, true},
        {"shop outfit", 9, 5, true, true},
        {"own shop outfit", 5, 5, true, true},
        {"nobody signed in", 9, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSignedInUserId(c.signedIn);
        auto l = std::make_shared<QOVAStyleDataSource>();
        auto s = item(700, c.owner);
        s->isSelfSuit = c.shop;
        s->isCompleteData = true;
        l->addArrayData(QList<std::shared_ptr<QOVASuitData>>{s});
        auto screen = open(l, 0);
        ASSERT_TRUE(screen->naviBar()->rightButton);
        EXPECT_EQ(!screen->naviBar()->rightButton->isHidden(), c.shown);
    }
}

TEST_F(DetailPagerTest, Picture)
{
    auto screen = open(list(3), 0);
    advance(1);
    runUntilIdle();
    EXPECT_FALSE(savePicture(QStringLiteral("detail_pager.png")).isEmpty());
}

} // namespace

namespace {

TEST_F(DetailPagerTest, RecommendedOutfitOpensANewPagerOverTheRecommendations)
{
    auto l = std::make_shared<QOVAStyleDataSource>();
    auto shop = item(700, 77);
    shop->isSelfSuit = true;
    shop->isCompleteData = true;
    for (int i = 0; i < 6; ++i)
        shop->recommendSuitArray << item(401 + i, 77);
    l->addArrayData(QList<std::shared_ptr<QOVASuitData>>{shop});
    auto screen = open(l, 0);
    // Picking the third recommendation pushes a new pager over all six recommendations, starting
    // at index 2, with no delegates linked to the first screen.
    screen->selectSuitWithSuitData(shop->recommendSuitArray.at(2));
    advance(1);
    runUntilIdle();
    auto opened = std::dynamic_pointer_cast<SuitDetailViewController>(nav->topViewController());
    ASSERT_TRUE(opened);
    ASSERT_NE(opened, screen);
    EXPECT_EQ(opened->pageId, 20);
    EXPECT_EQ(opened->numberOfPages(), 6);
    EXPECT_EQ(opened->currentPage(), 2);
    EXPECT_EQ(opened->suitData(), shop->recommendSuitArray.at(2));
    EXPECT_FALSE(opened->slideDelegate.lock());
    EXPECT_FALSE(opened->delegate.lock());
}

} // namespace
