/*
 * Tests the page of outfits from followed people on the feeds test bench. Each test signs in a
 * user who follows people, adds a fake home that records bar moves and unread-mark clears, and
 * nests the page in window, home view and pager. It then scripts service replies with reply() and
 * drives the page through swipe-in, refresh, load-more, scroll and selection calls. settle() after
 * a request lets the reply and the header inset animation finish before the test checks the
 * holder, the disk cache, the presenter's tips and the page's views.
 */
#include "outfits/feeds/ImpressFollowView.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVARefreshHeaderView.h"

#include "platform/base/run_loop.h"
#include "platform/views/button.h"
#include "platform/views/label.h"

#include <gtest/gtest.h>

namespace {

using feedstest::suitPage;

// The tab home as the page sees it: bar moves and the unread mark.
class FakeHome : public ImpressVCSyncDelegate {
public:
    // Each call is kept as (animated, hidden), so a test can check the last bar move.
    void hideBarsWithAnimation(bool animated, bool hidden) override { bars.push_back({animated, hidden}); }
    void clearFollowTipView() override { ++clearedMarks; }
    std::vector<std::pair<bool, bool>> bars;
    int clearedMarks = 0;
};

// The follow feed's pages carry their outfits under "statusList" instead of "suits".
QByteArray statusPage(int first, int count)
{
    return suitPage(first, count, QStringLiteral("statusList"));
}

class FollowFeedTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        // The disk cache and the global change bits outlive a test. A leftover ReloadFollowedFeed
        // bit would make the next test's first swipe-in refresh by itself.
        QOVALocalDataManager::cleanFollowDressImpressCache();
        QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;
        // A signed-in user who follows people (the service asks nothing otherwise).
        auto user = std::make_shared<QOVAUserData>();
        user->userId = 42;
        user->followCount = 3;
        QOVAGlobalInstance::sharedInstance()->setUserData(user);
        home = std::make_shared<FakeHome>();
        // Window > home view > pager > page, as in the tab home.
        homeView = std::make_shared<ui::View>(window->bounds());
        pager = std::make_shared<ui::View>(window->bounds());
        window->addSubview(homeView);
        homeView->addSubview(pager);
    }
    void TearDown() override
    {
        QOVALocalDataManager::cleanFollowDressImpressCache();
        QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;
        // Signs out, so the shared global keeps no user from this test.
        QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);
        FeedsScreenTest::TearDown();
    }
    // The page on a holder (the home fills it from the cache).
    std::shared_ptr<ImpressFollowView> makePage(std::shared_ptr<QOVAStyleDataSource> holder = nullptr)
    {
        auto page = ImpressFollowView::create(window->bounds());
        page->setDataSource(holder ? holder : std::make_shared<QOVAStyleDataSource>());
        page->barHideDelegate = home;
        pager->addSubview(page);
        page->reloadData();
        return page;
    }
    // Builds `count` outfits numbered from `first` without pictures, e.g. (100, 3) gives ids 100,
    // 101 and 102.
    std::shared_ptr<QOVAStyleDataSource> cachedHolder(int first, int count)
    {
        auto holder = std::make_shared<QOVAStyleDataSource>();
        QList<std::shared_ptr<QOVASuitData>> suits;
        for (int i = 0; i < count; ++i)
            suits.append(std::make_shared<QOVASuitData>(QVariantMap{{"suitId", first + i}, {"userId", 9}, {"width", 600},
                                                                   {"height", 800}}));
        holder->addArrayData(suits);
        return holder;
    }
    // Gives -1 for an empty holder or when the first item is not a suit.
    qint64 firstId(const QOVAStyleDataSource& holder) const
    {
        auto suit = std::dynamic_pointer_cast<QOVASuitData>(holder.listArray().value(0));
        return suit ? suit->suitId : -1;
    }

    std::shared_ptr<FakeHome> home;
    std::shared_ptr<ui::View> homeView;
    std::shared_ptr<ui::View> pager;
};

TEST_F(FollowFeedTest, FirstSwipeInShowsTheCacheThenRefreshesAndRewritesIt)
{
    auto holder = cachedHolder(100, 3);
    auto page = makePage(holder);
    EXPECT_EQ(page->visibleViews().size(), 3u) << "cached outfits show before any request";
    // The set bit marks the followed feed as due for a reload on the next swipe-in.
    QOVAGlobalInstance::sharedInstance()->userInfoChanged = QOVAGlobalInstance::ReloadFollowedFeed;

    reply(statusPage(1, 20));
    page->willSwipeIn();
    EXPECT_TRUE(page->scrollsToTop());
    // willSwipeIn first animates the header down to a 61-point inset. The request goes out only
    // once settle() has run that animation.
    EXPECT_EQ(sent("social.getStatusList"), 0) << "the header pulls down first";
    EXPECT_DOUBLE_EQ(page->contentInset().top, 61);
    settle();
    ASSERT_EQ(sent("social.getStatusList"), 1);
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(lastParam("pageSize"), "20");
    // The refresh replaces the three cached outfits instead of appending to them: 20 items,
    // starting at id 1.
    EXPECT_EQ(holder->listArray().size(), 20);
    EXPECT_EQ(firstId(*holder), 1);
    EXPECT_TRUE(holder->isRequested);
    EXPECT_FALSE(holder->isLoading);
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ReloadFollowedFeed, 0u);
    EXPECT_EQ(home->clearedMarks, 1);
    // A full page of 20 makes the tip show the count with a "+".
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("为您更新20+张")});
    EXPECT_EQ(QOVALocalDataManager::loadFollowDressImpressFromLocal().size(), 20);
    EXPECT_DOUBLE_EQ(page->contentInset().top, 0);
    EXPECT_EQ(page->refreshHeader()->refreshPromptLabel->text(), "下拉可更新");

    // Within the half hour and with the bit clear: nothing.
    page->willSwipeOut();
    EXPECT_FALSE(page->scrollsToTop());
    // 1700 s stays under the half hour (1800 s) since the refresh, and the bit was cleared, so
    // this swipe-in sends nothing.
    advance(1700);
    page->willSwipeIn();
    settle();
    EXPECT_EQ(sent("social.getStatusList"), 1);

    // The home's poll found unread outfits: the bit asks for a refresh.
    QOVAGlobalInstance::sharedInstance()->userInfoChanged |= QOVAGlobalInstance::ReloadFollowedFeed;
    reply(statusPage(1, 20));
    page->willSwipeIn();
    settle();
    EXPECT_EQ(sent("social.getStatusList"), 2);

    // Older than half an hour.
    advance(1801);
    reply(statusPage(1, 20));
    page->willSwipeIn();
    settle();
    EXPECT_EQ(sent("social.getStatusList"), 3);
}

TEST_F(FollowFeedTest, CountTipSaysHowManyAreNewWithPlusFromAFullPage)
{
    const struct {
        int first, count;
        QStringList tips;
    } cases[] = {
        {100, 10, {}},                          // the same ten: nothing new
        {93, 10, {QStringLiteral("为您更新7张")}}, // seven before the cached ones
        {1, 25, {QStringLiteral("为您更新25+张")}}, // the count as it is, "+" from 20
    };
    for (const auto& c : cases) {
        presenter->tips.clear();
        auto holder = cachedHolder(100, 10);
        auto page = makePage(holder);
        reply(statusPage(c.first, c.count));
        page->refreshView();
        settle();
        EXPECT_EQ(presenter->tips, c.tips) << c.first << " " << c.count;
        // Takes the page out, so the next case's page is the only one in the pager.
        page->removeFromSuperview();
    }
}

TEST_F(FollowFeedTest, FailureTipsAfterTwoSecondsWithoutAStaleCount)
{
    auto holder = cachedHolder(100, 3);
    auto page = makePage(holder);
    reply(statusPage(95, 10)); // 95–99 and 103–104 are new
    page->refreshView();
    settle();
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("为您更新7张")});
    presenter->tips.clear();

    reply(feedstest::serviceError(QStringLiteral("服务器开小差了")));
    page->refreshView();
    // The request leaves after the 0.35 s header animation, so 1.5 s later the reply is still
    // under the 2 s hold, and the holder stays loading.
    advance(0.35);
    runUntilIdle();
    advance(1.5);
    runUntilIdle();
    EXPECT_TRUE(presenter->tips.isEmpty()) << "the error waits 2 s after the reply";
    EXPECT_TRUE(holder->isLoading);
    // settle() adds 0.7 s and advance(1) one more, which passes the 2 s wait.
    settle();
    advance(1);
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("服务器开小差了")}) << "no count tip of the earlier refresh";
    EXPECT_FALSE(holder->isLoading);
    EXPECT_EQ(holder->listArray().size(), 10) << "the list stays";
    // Only the successful refresh cleared the home's unread mark; the failed one adds no clear.
    EXPECT_EQ(home->clearedMarks, 1);
    EXPECT_DOUBLE_EQ(page->contentInset().top, 0);
}

TEST_F(FollowFeedTest, EmptyRefreshEmptiesListAndCacheAndInvites)
{
    auto holder = cachedHolder(100, 4);
    // Seeds the disk cache, so the test can see the empty reply wipe it too.
    QOVALocalDataManager::saveFollowDressImpressDataToLocal({std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 100}})});
    auto page = makePage(holder);
    EXPECT_FALSE(page->nonFollowDataTipView());
    // statusPage(0, 0) sends an empty "statusList".
    reply(statusPage(0, 0));
    page->refreshView();
    settle();
    EXPECT_TRUE(holder->listArray().isEmpty()) << "someone who unfollowed everybody sees no old outfits";
    EXPECT_TRUE(holder->noMoreData);
    EXPECT_TRUE(QOVALocalDataManager::loadFollowDressImpressFromLocal().isEmpty());
    EXPECT_TRUE(presenter->tips.isEmpty());
    auto tip = page->nonFollowDataTipView();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->superview(), page->headerView());
    // The invitation sits under the header's fixed part and grows the header by exactly its own
    // height.
    EXPECT_DOUBLE_EQ(tip->top(), ImpressFollowView::kHeaderHeight);
    EXPECT_DOUBLE_EQ(page->headerView()->height(), ImpressFollowView::kHeaderHeight + tip->height());
    ASSERT_TRUE(page->findInterestButton());
    EXPECT_EQ(page->findInterestButton()->currentTitle(), "寻找感兴趣的人");
    // The picture is only saved for viewing; the test checks only that the file exists.
    const QString shot = savePicture(QStringLiteral("follow_feed_invitation.png"));
    EXPECT_TRUE(QFile::exists(shot));

    // Outfits again: the invitation goes.
    reply(statusPage(1, 3));
    page->refreshView();
    settle();
    EXPECT_FALSE(page->nonFollowDataTipView());
    EXPECT_DOUBLE_EQ(page->headerView()->height(), ImpressFollowView::kHeaderHeight);
}

TEST_F(FollowFeedTest, LoadMoreUntilAnEmptyPage)
{
    auto page = makePage();
    // The demo service's stored reply for this method, read from its JSON file, holds a full page
    // of 20.
    reply(feedstest::demoReply(QStringLiteral("social.getStatusList")));
    page->refreshView();
    settle();
    ASSERT_EQ(page->dataSource()->listArray().size(), 20);
    // Real pictures for the render.
    advance(1);
    runUntilIdle();
    const QString shot = savePicture(QStringLiteral("follow_feed.png"));
    EXPECT_TRUE(QFile::exists(shot));

    reply(statusPage(0, 0));
    // Scrolling to the bottom edge starts load-more, which asks for page 2.
    page->setContentOffset({0, page->contentSize().height - page->height()});
    runUntilIdle();
    EXPECT_EQ(lastParam("page"), "2");
    settle();
    EXPECT_EQ(page->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦～");
    EXPECT_TRUE(page->dataSource()->noMoreData);
    EXPECT_EQ(page->dataSource()->listArray().size(), 20) << "an empty further page keeps the list";
    EXPECT_FALSE(page->nonFollowDataTipView());
    // A scroll near the end after noMoreData must not send a third request.
    page->setContentOffset({0, page->contentSize().height - page->height() - 1});
    runUntilIdle();
    EXPECT_EQ(sent("social.getStatusList"), 2) << "no request after the end";
}

TEST_F(FollowFeedTest, AFailedPageIsAskedAgainAndAnEarlierHoldersReplyIsDropped)
{
    auto page = makePage();
    auto holder = page->dataSource();
    reply(statusPage(1, 20));
    page->refreshView();
    settle();
    ASSERT_EQ(holder->listArray().size(), 20);
    presenter->tips.clear();

    // A further page fails: the footer says more may come, and the next
    // scroll asks the same page again.
    reply(feedstest::serviceError(QStringLiteral("服务器开小差了")));
    page->loadMoreData();
    runUntilIdle();
    // While the error is held for 2 s, the footer keeps its loading text.
    EXPECT_EQ(page->loadMoreCell()->morePromptLabel->text(), "正在奋力加载，稍等一下下");
    // 2.1 s passes the 2 s hold, so the tip, the cleared loading flag and the footer reset all
    // show at once.
    advance(2.1);
    runUntilIdle();
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("服务器开小差了")});
    EXPECT_FALSE(holder->isLoading);
    // The page number stays 1 after the failure, so the next load-more asks for page 2 again.
    EXPECT_EQ(holder->page, 1);
    EXPECT_EQ(page->loadMoreCell()->morePromptLabel->text(), "加载更多");
    reply(statusPage(21, 5));
    page->loadMoreData();
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(holder->listArray().size(), 25);

    // The home hands the page another holder while a refresh is out: the
    // reply fills neither.
    reply(statusPage(100, 3));
    // refreshData sends the request at once, and the holder is swapped before settle() delivers
    // the reply.
    page->refreshData();
    auto other = std::make_shared<QOVAStyleDataSource>();
    page->setDataSource(other);
    settle();
    // The old holder keeps its 25 outfits starting at id 1, and the new one is neither filled nor
    // left loading.
    EXPECT_EQ(firstId(*holder), 1);
    EXPECT_TRUE(other->listArray().isEmpty());
    EXPECT_FALSE(other->isLoading);
}

TEST_F(FollowFeedTest, ScrollingMovesTheHomesBars)
{
    auto page = makePage(cachedHolder(100, 20));
    home->bars.clear();
    // target is passed by reference to the drag-end callback.
    ui::Point target = page->contentOffset();
    page->setContentOffset({0, 300});
    // A downward drag velocity (positive y) hides the bars, and a negative one brings them back.
    page->scrollViewWillEndDragging(*page, {0, 0.5}, target);
    ASSERT_FALSE(home->bars.empty());
    EXPECT_EQ(home->bars.back(), (std::pair{true, true}));
    page->scrollViewWillEndDragging(*page, {0, -0.5}, target);
    EXPECT_EQ(home->bars.back(), (std::pair{true, false}));
    home->bars.clear();
    // Setting an offset of 30 near the top brings the bars back by itself, with no drag end.
    page->setContentOffset({0, 30});
    ASSERT_FALSE(home->bars.empty()) << "near the top the bars come back";
    EXPECT_EQ(home->bars.back(), (std::pair{true, false}));
}

TEST_F(FollowFeedTest, ALinkItemOpensItsLinkAndOutfitsTheDetailPager)
{
    std::vector<std::tuple<QString, bool, bool>> links;
    // Both directory entries are replaced with recorders, so nothing real opens.
    screens::directory().appShell.openAppLink.fill([&](const QString& link, bool toRoot, bool inWebView) {
        links.emplace_back(link, toRoot, inWebView);
        return true;
    });
    int details = 0;
    screens::directory().outfitDetail.suitDetailInList.fill(
        [&](const std::shared_ptr<QOVASuitData>&, const std::shared_ptr<QOVAStyleDataSource>& list,
            std::weak_ptr<QOVACollectSuitDelegate>, std::weak_ptr<QOVAScrollPositionDelegate>,
            const screens::OutfitDetailScreens::SuitDetailOptions& options) -> screens::Screen {
            ++details;
            EXPECT_EQ(list->listArray().size(), 20) << "the pager swipes through the whole list";
            EXPECT_TRUE(options.shouldCommentDirectly);
            return nullptr;
        });
    auto holder = cachedHolder(100, 20);
    auto page = makePage(holder);
    // An item of type 2 with a link opens that link (not at the root, not in a web view) instead
    // of the detail pager.
    auto link = std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 7}, {"type", 2}, {"link", "qova://pfeedhot"}});
    page->selectSuitWithSuitData(link);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], std::make_tuple(QStringLiteral("qova://pfeedhot"), false, false));
    EXPECT_EQ(details, 0);
    home->bars.clear();
    // The comment button on a plain outfit opens the detail pager over the whole list of 20,
    // commenting directly.
    page->clickGoCommentButton(std::dynamic_pointer_cast<QOVASuitData>(holder->listArray().at(3)));
    EXPECT_EQ(details, 1);
}

} // namespace
