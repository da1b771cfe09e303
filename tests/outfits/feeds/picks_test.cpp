/*
 * Tests the picks feed in two parts. One part is the cell, which lays out a single outfit at a
 * fractional column width and reports taps, double taps and like toggles to a recording delegate.
 * The other is the page, which shows cached outfits, refreshes on swipe-in, runs a banner timer,
 * shows a hint when a refresh brings nothing new, and hands link items and banners to the router
 * and outfits to the detail pager. Each network reply is queued with reply() before the action
 * that sends its request. advance() and settle() then drive timers and pending work. Shared global
 * state (the outfit cache, the userInfoChanged bits, the hot tag list) is cleared in both SetUp
 * and TearDown.
 */
#include "outfits/feeds/ImpressHotListView.h"
#include "outfits/feeds/ImpressHotListViewCell.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAExpressData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/QOVARefreshHeaderView.h"

#include "platform/base/timer.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"

#include <gtest/gtest.h>

namespace {

using feedstest::suitPage;

// Builds outfit 77 with a 600x800 picture, so its picture height is 4/3 of the column width. In
// these tests userId 123 shows the owner row and ids of 1000000000 and up hide it. feedType 4 is a
// link item and type 2 hides the goods and like controls. The like count and liked state are not
// keys of the map, so they are set after construction.
std::shared_ptr<QOVASuitData> outfit(qint64 userId, int feedType = 0, int collectCount = 5, bool liked = false)
{
    auto suit = std::make_shared<QOVASuitData>(QVariantMap{
        {"suitId", 77}, {"userId", userId}, {"width", 600}, {"height", 800}, {"type", feedType},
        {"image", "http://127.0.0.1:8080/img/suit/77.jpg"}, {"goodsCount", 2}, {"username", "小鹿"},
        {"link", "qova://pfeedfollowed"}});
    suit->collectCount = collectCount;
    suit->isCollected = liked;
    return suit;
}

// Keys run from 31 upward while "sort" runs down from 10, so with count 2 ad 31 has sort 10 and ad
// 32 has sort 9.
QVariantMap banners(int count)
{
    QVariantMap ads;
    for (int i = 0; i < count; ++i)
        ads.insert(QString::number(31 + i), QVariantMap{{"sort", 10 - i}, {"image", QStringLiteral("http://127.0.0.1:8080/img/ad/%1.jpg").arg(31 + i)},
                                                        {"link", QStringLiteral("qova://theme/%1").arg(31 + i)}});
    return ads;
}

// A page of the picks with `ads` banner items.
QByteArray picksPage(int first, int count, int ads = 0)
{
    // With ads = 0 the advertisement map is empty, which is the case where the page hides its
    // banner.
    return suitPage(first, count, QStringLiteral("suits"), QVariantMap{{"advertisement", banners(ads)}});
}

TEST(PicksCellHeight, IsExactAtTheColumnWidth)
{
    struct Case {
        qint64 userId;
        int feedType;
        double height;
    } cases[] = {
        {123, 0, 245.33},        // picture, bar and owner row
        {1000000000, 0, 216.33}, // no owner: picture and bar
        {123, 4, 187.33},        // a link item: the picture alone
    };
    // Heights at column width 140.5: the picture is 140.5*800/600 = 187.33. The owner row and bar
    // add 58 to give 245.33, the bar alone adds 29 to give 216.33, and a link item keeps the
    // picture alone.
    for (const Case& c : cases)
        EXPECT_NEAR(ImpressHotListViewCell::heightForCellWithSuitData(outfit(c.userId, c.feedType), true, 140.5), c.height,
                    0.005)
            << c.userId << " " << c.feedType;
    // Checked exactly as well, so the height is not rounded to whole points.
    EXPECT_DOUBLE_EQ(ImpressHotListViewCell::heightForCellWithSuitData(outfit(123), true, 140.5),
                     140.5 * 800 / 600 + 58);
}

// Turns each delegate callback into a string. implements() answers true for every operation except
// ClickGoComment. The liked flag prints as 1 or 0, so a like reads "like 77 1".
class RecordingList : public QOVASelectSuitDelegate {
public:
    bool implements(Op op) const override { return op != Op::ClickGoComment; }
    void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>& suit) override { events << "select " + QString::number(suit->suitId); }
    void clickProductButton(const std::shared_ptr<QOVASuitData>& suit) override { events << "goods " + QString::number(suit->suitId); }
    void updateCollectSuitWithSuitId(qint64 suitId, qint64, bool liked) override
    {
        events << QStringLiteral("like %1 %2").arg(suitId).arg(liked);
    }
    QStringList events;
};

// Sets up a 320-pt-wide device, where the column width is (320 - 39) / 2 = 140.5. SetUp saves the
// device info first so TearDown can put it back for later tests.
class PicksCellTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        // The narrow phone, whose column width is not whole.
        device::Info info = device::info();
        savedInfo = info;
        info.screenWidth = 320;
        info.screenHeight = 568;
        device::setInfo(info);
        list = std::make_shared<RecordingList>();
        cell = std::make_shared<ImpressHotListViewCell>();
        cell->setDelegate(list);
        window->addSubview(cell);
    }
    void TearDown() override
    {
        device::setInfo(savedInfo);
        FeedsScreenTest::TearDown();
    }
    void show(const std::shared_ptr<QOVASuitData>& suit)
    {
        // Layout comes first, then a frame of the column width and the computed height at (13,
        // 70). runUntilIdle lets the pending layout pass run before the test reads any frames.
        cell->layoutCellWithSuitData(suit, true);
        cell->setFrame({{13, 70}, {cell->columnWidth, ImpressHotListViewCell::heightForCellWithSuitData(suit, true, cell->columnWidth)}});
        runUntilIdle();
    }
    device::Info savedInfo;
    std::shared_ptr<RecordingList> list;
    std::shared_ptr<ImpressHotListViewCell> cell;
};

TEST_F(PicksCellTest, LaysOutAtTheUnroundedColumnWidth)
{
    EXPECT_DOUBLE_EQ(cell->columnWidth, 140.5);
    show(outfit(123));
    // Every position below is relative to this picture height of 187.33. The like button overlaps
    // the picture's bottom by 4 and sits 60 from the right edge. The goods label is 7 below the
    // picture and the owner row 28 below it.
    const double p = 140.5 * 800 / 600;
    EXPECT_DOUBLE_EQ(cell->impressImageView->height(), p);
    EXPECT_DOUBLE_EQ(cell->goodsLabel->top(), p + 7);
    EXPECT_DOUBLE_EQ(cell->collectButton->top(), p - 4);
    EXPECT_DOUBLE_EQ(cell->collectButton->left(), 140.5 - 60);
    EXPECT_FALSE(cell->userAvaterContainView->isHidden());
    EXPECT_DOUBLE_EQ(cell->userAvaterContainView->top(), p + 28);
    EXPECT_TRUE(cell->SeparateLine->isHidden());
    EXPECT_EQ(cell->nameLabel->text(), "小鹿");

    // An owner id of 1000000001 hides the owner row, while the separator line stays hidden as
    // before.
    show(outfit(1000000001));
    EXPECT_TRUE(cell->userAvaterContainView->isHidden());
    EXPECT_TRUE(cell->SeparateLine->isHidden()) << "the owner row was asked for";

    show(outfit(123, 2));
    // A type-2 item hides the goods label, the like button, the owner row and the collection icon.
    for (const auto& v : {std::static_pointer_cast<ui::View>(cell->goodsLabel), std::static_pointer_cast<ui::View>(cell->collectButton),
                          cell->userAvaterContainView, std::static_pointer_cast<ui::View>(cell->collectionIcon)})
        EXPECT_TRUE(v->isHidden());
}

TEST_F(PicksCellTest, TapsDoubleTapsAndGoodsTaps)
{
    auto suit = outfit(123);
    show(suit);
    ui::TouchSimulator fingers(window);
    fingers.tap(*cell->impressImageView);
    // The pause before the next tap keeps the two taps from being read as one double tap.
    advance(0.5);
    fingers.tap(*cell->goodsButton);
    // With no goods, the goods button selects the outfit instead, which gives the third "select
    // 77".
    suit->goodsCount = 0;
    show(suit);
    fingers.tap(*cell->goodsButton);
    EXPECT_EQ(list->events, (QStringList{"select 77", "goods 77", "select 77"}));

    // A double tap likes, and opens nothing.
    list->events.clear();
    // The double tap sends suit.collectSuit, so its reply has to be queued before the tap.
    reply(R"({"result":0,"msg":"","data":{}})");
    fingers.tap(*cell->impressImageView, 2);
    advance(0.5);
    EXPECT_EQ(list->events, QStringList{"like 77 1"});
    EXPECT_EQ(method(), "suit.collectSuit");
    EXPECT_TRUE(suit->isCollected);

    // A link item: the tap selects it, the double tap does nothing.
    list->events.clear();
    auto link = outfit(123, 4);
    show(link);
    // On a link item the double tap neither likes nor reports anything, so only the single tap's
    // select is recorded.
    cell->doubleTapTheImageView();
    cell->tapInSuitImage();
    EXPECT_EQ(list->events, QStringList{"select 77"});
    EXPECT_FALSE(link->isCollected);
}

// A like toggle shows its result before the request answers, then restores the held state when the
// service fails. Liking 5 shows 6 in red and comes back to 5. Unliking 0 shows 0 in grey rather
// than going negative, and comes back to 0. Either way the delegate's last event reports the
// restored state.
TEST_F(PicksCellTest, AFailedToggleBringsBackTheCountHeldBefore)
{
    struct Case {
        bool liked;
        int count;
        int shownMeanwhile;
    } cases[] = {
        {false, 5, 6},
        {true, 0, 0}, // the unlike of 0 shows 0 and, refused, comes back to 0 (not 1)
    };
    for (const Case& c : cases) {
        presenter->tips.clear();
        auto suit = outfit(123, 0, c.count, c.liked);
        show(suit);
        reply(feedstest::serviceError("网络不给力"));
        cell->collectPressed(*cell->collectButton);
        EXPECT_EQ(cell->collectionLabel->text(), QString::number(c.shownMeanwhile));
        // Red while liking, grey while unliking.
        EXPECT_EQ(cell->collectionLabel->textColor(),
                  !c.liked ? ui::Color::rgb255(245, 105, 108) : ui::Color::rgb255(153, 153, 153));
        runUntilIdle();
        EXPECT_EQ(suit->isCollected, c.liked);
        EXPECT_EQ(suit->collectCount, c.count);
        EXPECT_EQ(cell->collectionLabel->text(), QString::number(c.count));
        EXPECT_TRUE(cell->collectButton->isEnabled());
        EXPECT_EQ(presenter->tips, QStringList{"网络不给力"});
        EXPECT_EQ(list->events.last(), QStringLiteral("like 77 %1").arg(c.liked));
    }
}

// The tab home as the picks page sees it.
class FakeHome : public ImpressVCSyncDelegate {
public:
    void hideBarsWithAnimation(bool animated, bool hidden) override { bars.push_back({animated, hidden}); }
    void clearFollowTipView() override {}
    // Stores (animated, hidden) for each call, in call order.
    std::vector<std::pair<bool, bool>> bars;
};

// Nests the page as window > homeView > pager > page, and the no-news hint attaches to homeView.
// Link opening is replaced by a recorder of "link toRoot inWebView" that reports success. The page
// gets the banner array through setHotAdvDataArray, so the test can read its size.
class PicksPageTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        QOVALocalDataManager::cleanDressImpressCache();
        auto global = QOVAGlobalInstance::sharedInstance();
        global->userInfoChanged = 0;
        global->hotSuitTagArray().clear();
        home = std::make_shared<FakeHome>();
        homeView = std::make_shared<ui::View>(window->bounds());
        pager = std::make_shared<ui::View>(window->bounds());
        window->addSubview(homeView);
        homeView->addSubview(pager);
        screens::directory().appShell.openAppLink.fill([this](const QString& link, bool toRoot, bool inWebView) {
            links << QStringLiteral("%1 %2 %3").arg(link).arg(toRoot).arg(inWebView);
            return true;
        });
        holder = std::make_shared<QOVAStyleDataSource>();
        ads = std::make_shared<QOVAExpressArray>();
        page = ImpressHotListView::create(window->bounds());
        page->barHideDelegate = home;
        page->setStyleDataSource(holder);
        pager->addSubview(page);
        page->setHotAdvDataArray(ads);
    }
    void TearDown() override
    {
        page.reset();
        QOVALocalDataManager::cleanDressImpressCache();
        QOVAGlobalInstance::sharedInstance()->userInfoChanged = 0;
        QOVAGlobalInstance::sharedInstance()->hotSuitTagArray().clear();
        FeedsScreenTest::TearDown();
    }
    void refreshWith(const QByteArray& body)
    {
        // The reply is queued before refreshView because the refresh sends page 1 only after the
        // header pulls down.
        reply(body);
        page->refreshView();
        settle();
    }
    qint64 idAt(int index) const
    {
        // QList::value gives a null pointer past the end, so a missing or non-outfit item yields
        // -1.
        auto suit = std::dynamic_pointer_cast<QOVASuitData>(holder->listArray().value(index));
        return suit ? suit->suitId : -1;
    }
    int bannerMoves() const
    {
        auto banner = page->advScrollView();
        // -1 means the page has no banner view.
        return banner ? banner->curPage() : -1;
    }

    std::shared_ptr<FakeHome> home;
    std::shared_ptr<ui::View> homeView;
    std::shared_ptr<ui::View> pager;
    std::shared_ptr<QOVAStyleDataSource> holder;
    std::shared_ptr<QOVAExpressArray> ads;
    std::shared_ptr<ImpressHotListView> page;
    QStringList links;
};

TEST_F(PicksPageTest, FirstSwipeInShowsTheCacheThenRefreshesWithBanners)
{
    QList<std::shared_ptr<QOVASuitData>> cached;
    for (int i = 0; i < 4; ++i)
        cached.append(std::make_shared<QOVASuitData>(QVariantMap{{"suitId", 500 + i}, {"userId", 9}, {"width", 600}, {"height", 800}}));
    holder->addArrayData(cached);
    page->reloadData();
    EXPECT_EQ(page->visibleCells().size(), 4u) << "the cached outfits show before any request";

    reply(picksPage(1, 20, 2));
    page->willSwipeIn();
    EXPECT_TRUE(page->scrollsToTop());
    EXPECT_DOUBLE_EQ(page->contentInset().top, 61);
    // While the header pulls down, the top inset is 61 and no request has gone out yet.
    EXPECT_EQ(sent("suit.getChoiceness"), 0) << "the header pulls down first";
    settle();
    ASSERT_EQ(sent("suit.getChoiceness"), 1);
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(lastParam("pageSize"), "20");
    EXPECT_EQ(holder->listArray().size(), 20);
    EXPECT_EQ(idAt(0), 1);
    EXPECT_TRUE(holder->isRequested);
    // A full page of 20 new outfits is reported as "20+".
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("为您更新20+张")});
    EXPECT_EQ(QOVALocalDataManager::loadDressImpressFromLocal().size(), 20);
    EXPECT_EQ(ads->size(), 2);
    ASSERT_TRUE(page->advScrollView());
    EXPECT_FALSE(page->advScrollView()->isHidden());
    // The banner is 375 * 0.5078125 = 190.43 high, so the header is 83 + 190.43 = 273.43.
    const double bannerHeight = 375 * 0.5078125;
    EXPECT_DOUBLE_EQ(page->headerView()->height(), 83 + bannerHeight);
    EXPECT_DOUBLE_EQ(page->contentInset().top, 0);
    EXPECT_EQ(page->refreshHeader()->refreshPromptLabel->text(), "下拉可更新");
    // The first outfit sits under the header and banner, at the column width.
    auto first = page->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    ASSERT_TRUE(first);
    // Column width on the 375-wide screen: (375 - 39) / 2 = 168.
    EXPECT_DOUBLE_EQ(first->frame.width(), (375 - 39) / 2.0);
    EXPECT_DOUBLE_EQ(first->frame.minX(), 13);
    EXPECT_GE(first->frame.minY(), 83 + bannerHeight);

    // Fresh, bit clear: no request. The account changed (bit 0x2000): refresh.
    page->willSwipeOut();
    page->willSwipeIn();
    settle();
    EXPECT_EQ(sent("suit.getChoiceness"), 1);
    QOVAGlobalInstance::sharedInstance()->userInfoChanged |= QOVAGlobalInstance::ReloadHotOutfits;
    // Page 14..33 overlaps the held 1..20 at 14..20, which leaves 13 new, hence "为您更新13张". The bit
    // is cleared once the refresh runs.
    reply(picksPage(14, 20));
    page->willSwipeIn();
    settle();
    EXPECT_EQ(sent("suit.getChoiceness"), 2);
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->userInfoChanged & QOVAGlobalInstance::ReloadHotOutfits, 0u);
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("为您更新13张"));
    // No banners in the reply: the banner hides, the header shrinks.
    EXPECT_TRUE(page->advScrollView()->isHidden());
    EXPECT_DOUBLE_EQ(page->headerView()->height(), 83);
}

TEST_F(PicksPageTest, BannerTimerRunsWithTwoItemsWhileInFront)
{
    struct Case {
        int items;
        bool timer;
        bool swipeable;
    } cases[] = {{0, false, false}, {1, false, false}, {2, true, true}};
    for (const Case& c : cases) {
        refreshWith(picksPage(1, 4, c.items));
        page->willSwipeIn();
        EXPECT_EQ(bool(page->scrollTimer()), c.timer) << c.items;
        if (c.items == 0) {
            // With no banners the banner view is either absent or hidden.
            EXPECT_FALSE(page->advScrollView() && !page->advScrollView()->isHidden());
            continue;
        }
        EXPECT_EQ(page->advScrollView()->scrollView()->isScrollEnabled(), c.swipeable);
        const int before = bannerMoves();
        advance(4.9);
        EXPECT_EQ(bannerMoves(), before);
        // The move comes after more than 4.9 s and no later than 5.5 s, scroll included.
        advance(0.6); // the timer's move and its scroll
        EXPECT_EQ(bannerMoves() != before, c.timer) << c.items;
        page->willSwipeOut();
        EXPECT_FALSE(page->scrollTimer());
        const int parked = bannerMoves();
        // Swiping out drops the timer, so 11 s later the page has not changed.
        advance(11);
        EXPECT_EQ(bannerMoves(), parked) << "a page out of view turns no banner";
    }
}

// A refresh that returns the same outfits asks once for the hot tags and shows a hint at 667 - 82
// = 585 on homeView. The hint fades in over 0.3 s, stays 3 s, fades out over 0.3 s and is removed.
// Another hint appears only once 600 s have passed since the last, and it reuses the held tags
// without a second request.
TEST_F(PicksPageTest, HintOfARefreshWithoutNewsAtMostOnceIn600Seconds)
{
    QOVAGlobalInstance::sharedInstance()->hotSuitTagArray().clear();
    refreshWith(picksPage(1, 5));
    // The same outfits again: nothing new, and the hot tags are asked for.
    answer("tag.getHotSuitList", feedstest::demoReply("tag.getHotSuitList"));
    reply(picksPage(1, 5));
    page->refreshView();
    // 0.31 s lets the header finish pulling down so page 1 is sent.
    advance(0.31); // the header pulls down, then page 1 goes
    runUntilIdle();
    EXPECT_EQ(sent("tag.getHotSuitList"), 1);
    auto hint = page->recommendButton();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->superview(), homeView);
    EXPECT_DOUBLE_EQ(hint->frame().minY(), 667 - 82);
    EXPECT_TRUE(hint->titleLabel()->text().startsWith(QStringLiteral("暂时没有新内容，看看“")));
    EXPECT_TRUE(hint->titleLabel()->text().endsWith(QStringLiteral("”搭配吧 》")));
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->hotSuitTagArray().isEmpty());
    advance(0.3);
    EXPECT_DOUBLE_EQ(hint->alpha(), 1);
    advance(3.0);
    EXPECT_TRUE(hint->superview());
    advance(0.35);
    EXPECT_FALSE(hint->superview()) << "gone after 0.3 s in, 3 s and 0.3 s out";
    hint.reset();

    // Within 600 s: no hint; after them: one again, from the tags now held.
    advance(100);
    refreshWith(picksPage(1, 5));
    EXPECT_FALSE(page->recommendButton());
    advance(600);
    refreshWith(picksPage(1, 5));
    EXPECT_TRUE(page->recommendButton());
    EXPECT_EQ(sent("tag.getHotSuitList"), 1);

    // Tapping it opens the tag's outfit list.
    QStringList opened;
    // Records the tag name the hint opens. A missing tag or tag name records an empty string.
    screens::directory().outfitFeeds.tagImpress.fill(
        [&](const QVariantMap&, const std::shared_ptr<QOVASuitTag>& tag) -> screens::Screen {
            opened << (tag && tag->suitTagName ? tag->suitTagName->tagName : QString());
            return nullptr;
        });
    page->recommendSuitPressed();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), page->recommendTag->suitTagName->tagName);
}

TEST_F(PicksPageTest, LinkItemsAndBannersGoToTheRouter)
{
    // The recorded reply has 20 outfits, at least one of them a link tile, and 3 banners.
    refreshWith(feedstest::demoReply("suit.getChoiceness"));
    ASSERT_EQ(holder->listArray().size(), 20);
    ASSERT_EQ(ads->size(), 3);
    std::shared_ptr<QOVASuitData> link;
    for (const auto& item : holder->listArray())
        if (auto suit = std::dynamic_pointer_cast<QOVASuitData>(item); suit && suit->isLinkTile())
            link = suit;
    ASSERT_TRUE(link);
    page->selectSuitWithSuitData(link);
    // A link tile goes to the router with toRoot and inWebView both false, then sends a
    // statistics.click with type 112 and the tile's suitId.
    EXPECT_EQ(links, QStringList{"qova://pfeedfollowed 0 0"});
    EXPECT_EQ(method(), "statistics.click");
    EXPECT_EQ(lastParam("type"), "112");
    EXPECT_EQ(lastParam("shareType"), "0");
    EXPECT_EQ(lastParam("suitId"), QString::number(link->suitId));

    // The banner's first item is the one sorted first.
    page->hotHeaderTap(0);
    EXPECT_EQ(links.last(), "qova://impresshomecategory 0 0");
    EXPECT_EQ(method(), "advertisement.click");
    EXPECT_EQ(lastParam("type"), "1");
    EXPECT_EQ(lastParam("advertisementId"), "31");
}

// Selecting, the goods button and commenting all open the detail pager on the page's own data
// source with a live scroll-position delegate. Only the options differ: goods scrolling for the
// goods button, direct comment for commenting. None of them goes to the router.
TEST_F(PicksPageTest, OutfitsOpenTheDetailPagerOnTheWholeList)
{
    refreshWith(picksPage(1, 6));
    struct Opened {
        qint64 suitId;
        bool sameList;
        bool goods;
        bool comment;
    };
    std::vector<Opened> opened;
    screens::directory().outfitDetail.suitDetailInList.fill(
        [&](const std::shared_ptr<QOVASuitData>& suit, const std::shared_ptr<QOVAStyleDataSource>& list,
            std::weak_ptr<QOVACollectSuitDelegate>, std::weak_ptr<QOVAScrollPositionDelegate> slide,
            const screens::OutfitDetailScreens::SuitDetailOptions& options) -> screens::Screen {
            EXPECT_TRUE(slide.lock());
            opened.push_back({suit->suitId, list == holder, options.scrollingToGoods, options.shouldCommentDirectly});
            return nullptr;
        });
    // picksPage(1, 6) numbers the outfits from 1, so index 2 is suit 3.
    auto third = std::dynamic_pointer_cast<QOVASuitData>(holder->listArray().value(2));
    page->selectSuitWithSuitData(third);
    page->clickProductButton(third);
    page->doCommentWithFeedId(third->suitId, third->userId);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].suitId, 3);
    EXPECT_TRUE(opened[0].sameList);
    EXPECT_FALSE(opened[0].goods);
    EXPECT_TRUE(opened[1].goods);
    EXPECT_TRUE(opened[2].comment);
    EXPECT_TRUE(links.isEmpty());
}

TEST_F(PicksPageTest, AFailedRefreshTipsAfterTwoSecondsAndKeepsTheList)
{
    refreshWith(picksPage(1, 6, 2));
    presenter->tips.clear();
    // The header pull (0.35 s) has to finish before the failing request goes out. The tip then
    // appears between 1.9 s and 2.1 s later.
    failNetwork();
    page->refreshView();
    runUntilIdle();
    advance(0.35);
    runUntilIdle();
    advance(1.9);
    EXPECT_TRUE(presenter->tips.isEmpty());
    advance(0.2);
    EXPECT_EQ(presenter->tips.size(), 1);
    settle();
    // The failure keeps the 6 outfits and 2 banners and ends loading, and no count tip shows.
    EXPECT_EQ(holder->listArray().size(), 6);
    EXPECT_EQ(ads->size(), 2);
    EXPECT_FALSE(holder->isLoading);
    EXPECT_EQ(page->refreshHeader()->refreshPromptLabel->text(), "下拉可更新");
    EXPECT_EQ(presenter->tips.size(), 1) << "no count tip of the refresh before";
}

TEST_F(PicksPageTest, LoadMoreEndsAtAnEmptyPage)
{
    refreshWith(picksPage(1, 20));
    // An empty page 2 sets noMoreData and the end prompt. After that, loadMoreData sends no more
    // requests, so the count stays at 2.
    reply(picksPage(21, 0));
    page->loadMoreData();
    settle();
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_TRUE(holder->noMoreData);
    EXPECT_EQ(page->loadMoreCell()->morePromptLabel->text(), "没有更多数据啦～");
    page->loadMoreData();
    runUntilIdle();
    EXPECT_EQ(sent("suit.getChoiceness"), 2);
}

} // namespace
