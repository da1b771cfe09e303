/*
 * Tests of the shopping tab: the static staleness and header-text rules first, then screen tests
 * that drive ShoppingViewController through the fake transport, clock and run loop of
 * FeedsScreenTest. The helpers build service replies in the shape the tab reads: an envelope with
 * result 0, lists as maps keyed "0", "1", and so on. SetUp clears the caches and defaults the tab
 * reads, answers the advertisement, daily and half-price methods, and fills the screen-directory
 * seams so that detail openings, web pages, modal presentations and app links are recorded instead
 * of shown. Each test then calls open(), pulls, pages or switches lists, and checks the pages
 * requested, the table's sections and the cached data.
 */
#include "goods/GoodsSeams.h"
#include "goods/shopping/ShoppingViewController.h"
#include "goods/lists/PriceCheapCell.h"
#include "goods/shopping/DailyGoodsCell.h"

#include "core/QOVAExpressData.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "core/QOVAGoodsCommentData.h"
#include "storage/CacheFile.h"
#include "storage/CacheFileNames.h"
#include "storage/QOVALocalDataManager.h"
#include "ui/NaviBarView.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/ScreenDirectory.h"
#include "ui/TouchAbleTableView.h"

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "tests/outfits/feeds/feeds_support.h"
#include "tests/support/screen_size.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using feedstest::serviceError;

// Seconds since 1970 of a wall-clock time at UTC+8.
double chinaTime(int year, int month, int day, int hour, int minute)
{
    // A fixed offset of 8 * 3600 s makes the result independent of the machine's time zone;
    // chinaTime(2026, 12, 12, 0, 0) is 16:00 UTC on the day before.
    return double(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(8 * 3600)).toSecsSinceEpoch());
}

// Turns a list into a map keyed by the index as text. QVariantMap orders its keys as strings, so
// with more than ten items "10" comes before "2".
QVariantMap keyed(const QVariantList& items)
{
    QVariantMap map;
    for (int i = 0; i < items.size(); ++i)
        map.insert(QString::number(i), items.at(i));
    return map;
}

QVariantList goodsList(int firstId, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << QVariantMap{{"outerGoodsId", firstId + i},
                            {"name", QStringLiteral("针织开衫 %1").arg(firstId + i)},
                            {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(firstId + i)},
                            {"price", 59.9}, {"collectCount", i}, {"buyLink", QStringLiteral("http://shop/%1").arg(firstId + i)}};
    return list;
}

QByteArray serviceReply(const QVariantMap& data)
{
    // Every reply uses the success envelope (result 0, empty msg) around the given data. Error
    // replies come from serviceError instead.
    return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// One day of the daily picks.
QByteArray dailyPage(int firstId, int count, const QString& text = QStringLiteral("冬日暖阳"), const QString& tag = QString(),
                     bool banner = false)
{
    // The fixed timestamp comes back as the subType of the day-banner click statistic checked in
    // DayHeadersAndTagLinks.
    QVariantMap day{{"timestamp", 1765500000}, {"description", text}, {"tag", tag}, {"goodsList", keyed(goodsList(firstId, count))}};
    // A 640 x 240 banner, so the day header's height scales it to the table width: 240 / 640 of W.
    if (banner)
        day.insert("banner", QVariantMap{{"image", "http://127.0.0.1:8080/img/banner/d.jpg"}, {"width", 640}, {"height", 240}, {"link", "qova://x"}});
    return serviceReply(day);
}

// One day of the half-price list; page 1 carries the brand record.
QByteArray halfPricePage(int firstId, int count, bool brand = false)
{
    // A single day under key "0", so every page of the half-price list carries exactly one day,
    // matching pageSize 1.
    QVariantMap data{{"list", QVariantMap{{"0", QVariantMap{{"date", 1765500000}, {"description", "毛衣半价日"},
                                                           {"goodsList", keyed(goodsList(firstId, count))}}}}}};
    // SetUp answers page 1 with the brand record. Later pages are built without it, which shows
    // that only page 1 sets brandGrouponData.
    if (brand)
        data.insert("brandGroupon", QVariantMap{{"brandGrouponId", 78}, {"title", "品牌团"}});
    return serviceReply(data);
}

QByteArray advertisement(int createTime)
{
    // The ad's createTime is also what closeAdv stores under LAST_SHOPPING_ADV_ID, so a new
    // createTime counts as a different banner.
    return serviceReply({{"advertisement", QVariantMap{{"41", QVariantMap{{"image", "http://127.0.0.1:8080/img/ad/41.jpg"},
                                                                  {"link", "qova://shoppingcategory"},
                                                                  {"createTime", createTime}}}}}});
}

// Staleness and texts ---------------------------------------------------------------------

TEST(ShoppingTabRules, HalfPriceListIsStaleAfterADayAnotherDayOrFromMorningToNoon)
{
    // Each row gives the last refresh, the current time, whether the half-price list counts as
    // stale, and a label printed on failure.
    const struct {
        double last, now;
        bool stale;
        const char* what;
    } cases[] = {
        {chinaTime(2026, 12, 12, 9, 50), chinaTime(2026, 12, 12, 11, 0), true, "09:50 → 11:00"},
        {chinaTime(2026, 12, 12, 9, 50), chinaTime(2026, 12, 12, 10, 30), false, "09:50 → 10:30"},
        {chinaTime(2026, 12, 12, 10, 0), chinaTime(2026, 12, 12, 11, 30), false, "10:00 → 11:30"},
        {chinaTime(2026, 12, 11, 23, 59), chinaTime(2026, 12, 12, 0, 1), true, "23:59 → 00:01"},
        {chinaTime(2026, 12, 12, 12, 0), chinaTime(2026, 12, 12, 23, 0), false, "same afternoon"},
        {chinaTime(2026, 12, 12, 12, 0), chinaTime(2026, 12, 13, 12, 0) + 1, true, "over a day"},
    };
    // The rows pin the boundaries: a step across midnight, one second past a full day, and
    // same-day pairs in which only 09:50 → 11:00 is stale while 09:50 → 10:30 and 10:00 → 11:30
    // are not.
    for (const auto& c : cases)
        EXPECT_EQ(ShoppingViewController::halfPriceNeedRefresh(c.last, c.now), c.stale) << c.what;
}

// Crossing midnight makes the daily list stale. Same-day gaps, even of two hours across the
// morning, do not; its other staleness comes from the 1800 s holder checked in
// StalenessOnAppearanceFollowsTheClock.
TEST(ShoppingTabRules, DailyListHourRuleOnlyAddsAnotherDayAndMidnight)
{
    EXPECT_TRUE(ShoppingViewController::dailyGoodsNeedRefresh(chinaTime(2026, 12, 11, 23, 59), chinaTime(2026, 12, 12, 0, 1)));
    EXPECT_FALSE(ShoppingViewController::dailyGoodsNeedRefresh(chinaTime(2026, 12, 12, 9, 0), chinaTime(2026, 12, 12, 11, 0)));
    EXPECT_FALSE(ShoppingViewController::dailyGoodsNeedRefresh(chinaTime(2026, 12, 12, 0, 5), chinaTime(2026, 12, 12, 0, 50)));
}

// dayOfMonth keeps the zero padding of the day field: "12月09日" gives "09", not "9".
TEST(ShoppingTabRules, HeaderTexts)
{
    EXPECT_EQ(ShoppingViewController::dayOfMonth(QStringLiteral("12月09日")), QStringLiteral("09"));
    EXPECT_EQ(ShoppingViewController::dayOfMonth(QStringLiteral("01月31日")), QStringLiteral("31"));

    // Twenty one-unit characters. shortDayText keeps at most that many and returns shorter text
    // unchanged.
    const QString twenty = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
    EXPECT_EQ(ShoppingViewController::shortDayText(twenty + QStringLiteral("多")), twenty);
    EXPECT_EQ(ShoppingViewController::shortDayText(QStringLiteral("短")), QStringLiteral("短"));
    // A character of two units at the cut is left out whole.
    const QString emojiAtCut = twenty.left(19) + QString::fromUtf8("😀") + QStringLiteral("尾");
    // The emoji is a surrogate pair at units 19 and 20. A plain cut at twenty would split it, so
    // the result stops at unit 19.
    EXPECT_EQ(ShoppingViewController::shortDayText(emojiAtCut), twenty.left(19));

    // tagInLinkText returns the text between the first two '#'. A second pair is ignored, an empty
    // pair gives an empty string, and no '#' gives an empty string.
    EXPECT_EQ(ShoppingViewController::tagInLinkText(QStringLiteral("更多#连衣裙#")), QStringLiteral("连衣裙"));
    EXPECT_EQ(ShoppingViewController::tagInLinkText(QStringLiteral("更多#a#b#")), QStringLiteral("a"));
    EXPECT_EQ(ShoppingViewController::tagInLinkText(QStringLiteral("更多##")), QString());
    EXPECT_EQ(ShoppingViewController::tagInLinkText(QStringLiteral("更多连衣裙")), QString());
}

// The screen ---------------------------------------------------------------------------------

constexpr double kIdleWaitLimit = 30;

// Fixture for the screen tests. It records what the tab opens through the directory seams, and
// gives helpers to open the tab, count sections and list the pages each method asked for.
class ShoppingTabTest : public feedstest::FeedsScreenTest {
protected:
    // Order matters: the base SetUp builds the transport and clock before the seams and default
    // answers below are set on them.
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        // Held requests are outstanding work: time moves on without waiting for them.
        base::RunLoop::main().setIdleWaitLimit(0.05);
        // The seams are reset before they are refilled, so no test sees another test's recorders.
        goods::resetSeams();
        // Removing the daily cache and the cheap-goods file makes every test start like a first
        // launch, with no cached day to show.
        QOVALocalDataManager::cleanDailyGoodsDataCache();
        localcache::removeFile(localcache::names::cheapGoods);
        auto& defaults = base::UserDefaults::standard();
        // These keys hold the banner refresh time, the last closed banner's id and the last visit
        // of the half-price list inside a rush window. Clearing them shows the banner and the tip
        // again.
        for (const char* key : {"SHOPPING_BANNER_LAST_UPDATED", "LAST_SHOPPING_ADV_ID", "GROUPON_TIP_LAST_ENTERED"})
            defaults.removeObjectForKey(key);
        // A library in the cache and up to date: no tag request.
        defaults.setInteger("tagsUpdated", 1);
        defaults.setInteger("tagsLocalUpdated", 1);
        // One tag type in the local library, together with the two update counters, is what keeps
        // tag.getList from being sent.
        auto type = std::make_shared<QOVATagTypeData>(QVariantMap{{"categoryId", 1}, {"name", "上衣"}});
        QOVALocalDataManager::saveTagsTypeDataToLocal({type});
        auto* global = QOVAGlobalInstance::sharedInstance();
        // With no switch bits, goods open the detail page. A zero rush window keeps the groupon
        // tip hidden.
        global->goodsOpenSwitch = 0;
        global->rushTipStartTime = 0;
        global->rushTipEndTime = 0;
        // Standing answers: no advertisement, one day of five goods from id 100, and a half-price
        // day of four goods from id 500 with the brand record. Tests replace them with answer()
        // before they act.
        answer("goods.getAdvertisement", serviceReply({}));
        answer("goods.getDailyGoods", dailyPage(100, 5));
        answer("goods.getHalfPriceList", halfPricePage(500, 4, true));
        // The detail seam records its options and returns a blank controller, so the tests can
        // read the goods id, the pager array and the page id.
        screens::directory().goods.goodsDetailInList.fill([this](const goods::GoodsDetailOptions& options) -> screens::Screen {
            detailOpenings.push_back(options);
            return std::make_shared<QOVAViewController>();
        });
        auto& shell = screens::directory();
        // Web pages are only recorded; the url list shows which buy link was opened.
        shell.uiKit.webPage.fill([this](const QString& url, bool, bool) -> screens::Screen {
            webPages << url;
            return std::make_shared<QOVAViewController>();
        });
        // presented counts modal navigations. Opening a shop page goes through one.
        shell.appShell.presentModalNavi.fill([this](const screens::Screen&) { ++presented; });
        // Returning true reports the link as handled, so the tab takes no fallback path.
        shell.appShell.openAppLink.fill([this](const QString& link, bool, bool) {
            links << link;
            return true;
        });
    }
    // Held requests are released and two seconds pass before the base TearDown. That way pending
    // replies and delayed work, such as the two-second error tip, run while the tab and its
    // transport still exist.
    void TearDown() override
    {
        transport->setHolding(false);
        transport->releaseAll();
        advance(2);
        // Undoes SetUp's short idle wait, so later fixtures start with the usual limit.
        base::RunLoop::main().setIdleWaitLimit(kIdleWaitLimit);
        FeedsScreenTest::TearDown();
        // A second reset drops the filled seam lambdas, which capture this fixture.
        goods::resetSeams();
    }
    // settle() lets the default answers land, so after open() the daily list holds its first day.
    void open()
    {
        tab = std::make_shared<ShoppingViewController>();
        show(tab);
        settle();
    }
    // tableView is held weakly. After a memory warning unloads the view, the lock gives null until
    // the view is built again.
    std::shared_ptr<TouchAbleTableView> table() const { return tab->tableView.lock(); }
    int sections() const { return tab->numberOfSectionsInTableView(*table()); }
    // Gives the page parameter of every recorded request for method m, in the order sent.
    // clearRequests() empties the record.
    QStringList pagesAsked(const QString& m) const
    {
        QStringList pages;
        for (const auto& r : transport->requests())
            if (feedstest::param(r, "method") == m)
                pages << feedstest::param(r, "page");
        return pages;
    }
    // A release of the list pulled down to `y`.
    void pullAndRelease(double y)
    {
        // A negative y is a pull below the top. The refresh starts only past 40 points.
        table()->setContentOffset({0, y});
        // false means the release has no deceleration, the case in which the tab decides on a
        // refresh at once.
        tab->scrollViewDidEndDragging(*table(), false);
    }

    std::shared_ptr<ShoppingViewController> tab;
    std::vector<goods::GoodsDetailOptions> detailOpenings;
    QStringList webPages, links;
    int presented = 0;
};

TEST_F(ShoppingTabTest, FirstStartWithoutCachesShowsTheBannerAndSearchRowsThenRefreshes)
{
    // While holding, requests stay outstanding, so the state before any reply can be checked.
    transport->setHolding(true);
    tab = std::make_shared<ShoppingViewController>();
    show(tab);
    EXPECT_EQ(sections(), 2) << "banner and search bar only";
    EXPECT_EQ(pagesAsked("goods.getDailyGoods"), QStringList({"1"})) << "one load, though set-up and appearance both ask";
    EXPECT_EQ(tab->headerViewInHalfPrice.lock()->refreshPromptLabel->text(), QStringLiteral("奋力更新中~"));
    transport->releaseAll();
    transport->setHolding(false);
    settle();
    // Each day adds three sections, its goods in the middle one: 2 + 3 = 5.
    EXPECT_EQ(sections(), 5);
    // Two goods share a row, so five goods need three rows, the last holding one card.
    EXPECT_EQ(tab->numberOfRowsInSection(*table(), 3), 3) << "five goods, two a row";
    // The inset goes back to 0 once the refresh ends, and the header prompt returns to its idle
    // text.
    EXPECT_EQ(table()->contentInset().top, 0);
    EXPECT_EQ(tab->headerViewInHalfPrice.lock()->refreshPromptLabel->text(), QStringLiteral("下拉可更新"));
    EXPECT_EQ(sent("tag.getList"), 0);
    // The first page is written to the local cache; the next start reads it from there.
    ASSERT_TRUE(QOVALocalDataManager::loadDailyGoodsDataFromLocal());
    EXPECT_EQ(QOVALocalDataManager::loadDailyGoodsDataFromLocal()->dailyArray.size(), 5);

    // The next start shows the cached day at once, unrequested, and refreshes it.
    transport->clearRequests();
    transport->setHolding(true);
    tab = std::make_shared<ShoppingViewController>();
    show(tab);
    EXPECT_EQ(sections(), 5);
    // A day shown from the cache is marked unrequested at page 0, and page 1 is still asked for.
    EXPECT_FALSE(tab->currentDataSource()->isRequested);
    EXPECT_EQ(tab->currentDataSource()->page, 0);
    EXPECT_EQ(pagesAsked("goods.getDailyGoods"), QStringList({"1"}));
    transport->releaseAll();
    transport->setHolding(false);
    settle();
}

TEST_F(ShoppingTabTest, PullingPastFortyPointsRefreshesAndExactlyFortyDoesNot)
{
    open();
    transport->clearRequests();
    // Exactly 40 points is below the threshold, so no page is asked for even after settle().
    pullAndRelease(-40);
    settle();
    EXPECT_TRUE(pagesAsked("goods.getDailyGoods").isEmpty());
    transport->setHolding(true);
    // With the reply held, the refresh stays pending. After the 0.35 s inset animation the header
    // is kept open at 65 points.
    pullAndRelease(-41);
    advance(0.35);
    EXPECT_EQ(table()->contentInset().top, 65);
    EXPECT_EQ(pagesAsked("goods.getDailyGoods"), QStringList({"1"}));
    transport->releaseAll();
    transport->setHolding(false);
    settle();
    EXPECT_EQ(table()->contentInset().top, 0);
}

// After a pull the first page lands while the header is still animating back. In that window
// isRefreshing is false but isLoading is true, and loadMoreData asks nothing.
TEST_F(ShoppingTabTest, ARefreshedListAsksNoFurtherDayUntilTheHeaderIsBack)
{
    open();
    transport->clearRequests();
    pullAndRelease(-41);
    runUntilIdle();
    ASSERT_EQ(pagesAsked("goods.getDailyGoods"), QStringList({"1"}));
    ASSERT_FALSE(tab->currentDataSource()->isRefreshing) << "page 1 is in";
    EXPECT_TRUE(tab->currentDataSource()->isLoading) << "the header is on its way back";
    tab->loadMoreData();
    runUntilIdle();
    EXPECT_EQ(pagesAsked("goods.getDailyGoods"), QStringList({"1"}));

    // Once the 0.35 s return animation ends, isLoading clears and the next loadMoreData asks for
    // page 2.
    advance(0.35);
    runUntilIdle();
    EXPECT_FALSE(tab->currentDataSource()->isLoading);
    tab->loadMoreData();
    settle();
    EXPECT_EQ(pagesAsked("goods.getDailyGoods"), QStringList({"1", "2"}));
}

TEST_F(ShoppingTabTest, PagesOfTheDailyListAndAnEmptyFirstDay)
{
    open();
    // The end of the list asks the next day; an empty day ends the list.
    answer("goods.getDailyGoods", dailyPage(200, 3));
    // The second day adds three sections, 5 + 3 = 8, and the page becomes 2.
    tab->loadMoreData();
    settle();
    EXPECT_EQ(tab->currentDataSource()->page, 2);
    EXPECT_EQ(sections(), 8);
    // An empty day does not advance the page but sets noMoreData.
    answer("goods.getDailyGoods", dailyPage(0, 0));
    tab->loadMoreData();
    settle();
    EXPECT_EQ(tab->currentDataSource()->page, 2) << "an empty day keeps the page";
    EXPECT_TRUE(tab->currentDataSource()->noMoreData);
    // With noMoreData set this call sends nothing: the pages are only 1 and 2 from the loads and 3
    // from the empty day.
    tab->loadMoreData();
    settle();
    EXPECT_EQ(pagesAsked("goods.getDailyGoods"), QStringList({"1", "2", "3"}));

    // An empty first day: the list keeps its days, page and flags.
    const double refreshed = tab->currentDataSource()->lastRefreshTime;
    advance(10);
    tab->refreshData();
    settle();
    EXPECT_EQ(sections(), 8);
    EXPECT_TRUE(tab->currentDataSource()->noMoreData);
    EXPECT_EQ(tab->currentDataSource()->lastRefreshTime, refreshed);
    EXPECT_FALSE(tab->currentDataSource()->isLoading);

    // A failed page: the tip two seconds later, the list as it was.
    answer("goods.getDailyGoods", serviceError("网络不给力"));
    tab->refreshData();
    runUntilIdle();
    EXPECT_TRUE(presenter->tips.isEmpty());
    advance(2.1);
    settle();
    EXPECT_EQ(presenter->tips, QStringList({"网络不给力"}));
    EXPECT_EQ(sections(), 8);
    EXPECT_FALSE(tab->currentDataSource()->isLoading);
}

TEST_F(ShoppingTabTest, HalfPriceListPagesOneDayAtATimeAndEndsWithTheNote)
{
    open();
    // Switching to the half-price list sets the tab's and the global page id and requests one day
    // per page.
    tab->showHotGoods();
    settle();
    EXPECT_EQ(tab->pageId, ShoppingViewController::kHalfPricePageId);
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->currentPageId, ShoppingViewController::kHalfPricePageId);
    EXPECT_EQ(lastParam("pageSize"), QStringLiteral("1"));
    ASSERT_TRUE(tab->brandGrouponData);
    EXPECT_EQ(tab->brandGrouponData->brandGrouponId, 78);
    // Banner, search bar and the one day's section. The day's header is 45 points while more days
    // can follow.
    EXPECT_EQ(sections(), 3);
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 2), 45);

    // Unlike the daily list, an empty half-price day still advances the page to 2 and ends the
    // list.
    answer("goods.getHalfPriceList", halfPricePage(600, 0));
    tab->loadMoreData();
    settle();
    EXPECT_EQ(tab->currentDataSource()->page, 2) << "also for an empty day";
    EXPECT_TRUE(tab->currentDataSource()->noMoreData);
    ASSERT_EQ(sections(), 3);
    // At the end the header shrinks to 30 points and carries the end note.
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 2), 30);
    auto note = tab->viewForHeaderInSection(*table(), 2);
    bool found = false;
    // The end-note label is looked for among the header's direct subviews only.
    for (const auto& v : note->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v))
            found = found || label->text() == ShoppingViewController::kEndNote;
    EXPECT_TRUE(found);
    // The half-price page is cached like the daily one.
    ASSERT_TRUE(QOVALocalDataManager::loadCheapGoodsDataFromLocal());
    // Page 2 came without a brand record, and the one from page 1 is kept.
    EXPECT_EQ(tab->brandGrouponData->brandGrouponId, 78) << "only page 1 sets it";
}

TEST_F(ShoppingTabTest, StalenessOnAppearanceFollowsTheClock)
{
    // The clock starts at 09:50 UTC+8, so the first half-price load counts as 09:50 for
    // halfPriceNeedRefresh.
    clock->setNow(chinaTime(2026, 12, 12, 9, 50));
    open();
    tab->showHotGoods();
    settle();
    const auto count = [&] { return pagesAsked("goods.getHalfPriceList").size(); };
    ASSERT_EQ(count(), 1);
    const auto reappear = [&](double at) {
        clock->setNow(at);
        tab->viewDidAppear(false);
        settle();
    };
    // 10:30 is not stale under the hour rule, so appearing again asks nothing. 11:00 is stale, so
    // it asks once more.
    reappear(chinaTime(2026, 12, 12, 10, 30));
    EXPECT_EQ(count(), 1);
    reappear(chinaTime(2026, 12, 12, 11, 0));
    EXPECT_EQ(count(), 2);

    // The daily list: 1800 s of its holder.
    tab->showNewGoods();
    settle();
    const int daily = pagesAsked("goods.getDailyGoods").size();
    const double at = tab->currentDataSource()->lastRefreshTime;
    // Exactly 1800 s after the last refresh is still fresh. One second more makes appearance
    // refresh the daily list.
    reappear(at + 1800);
    EXPECT_EQ(pagesAsked("goods.getDailyGoods").size(), daily);
    reappear(at + 1801);
    EXPECT_EQ(pagesAsked("goods.getDailyGoods").size(), daily + 1);
}

TEST_F(ShoppingTabTest, EachListComesBackWhereItWasLeftAndSwipesGoOneWay)
{
    // Twenty goods per list give enough rows to scroll to 300 and 120.
    answer("goods.getDailyGoods", dailyPage(100, 20));
    answer("goods.getHalfPriceList", halfPricePage(500, 20));
    open();
    // Each list keeps its own offset across switches: the daily list returns to 300 and the
    // half-price list to 120.
    table()->setContentOffset({0, 300});
    tab->showHotGoods();
    settle();
    table()->setContentOffset({0, 120});
    tab->showNewGoods();
    settle();
    EXPECT_EQ(table()->contentOffset().y, 300);
    tab->showHotGoods();
    settle();
    EXPECT_EQ(table()->contentOffset().y, 120);

    // A left swipe on "超值!" changes nothing; a right one goes back.
    auto left = tab->recognizerL;
    tab->handleSwipeFrom(*left);
    EXPECT_EQ(tab->currentDataSourceType(), ShoppingViewController::HalfPriceList);
    tab->handleSwipeFrom(*tab->recognizerR);
    advance(0.35);
    EXPECT_EQ(tab->currentDataSourceType(), ShoppingViewController::DailyList);
    tab->handleSwipeFrom(*tab->recognizerR);
    EXPECT_EQ(tab->currentDataSourceType(), ShoppingViewController::DailyList);
}

TEST_F(ShoppingTabTest, PagerPositionsMapToRowsAcrossOddSizedDays)
{
    // Day one has three goods (positions 0 to 2), day two has five (positions 3 to 7), in sections
    // 3 and 6.
    answer("goods.getDailyGoods", dailyPage(100, 3));
    open();
    answer("goods.getDailyGoods", dailyPage(200, 5));
    tab->loadMoreData();
    settle();
    const struct {
        int position;
        std::optional<ui::IndexPath> path;
    } cases[] = {
        {0, ui::IndexPath{3, 0}}, {2, ui::IndexPath{3, 1}}, // the odd day's last row holds one card
        {3, ui::IndexPath{6, 0}}, {4, ui::IndexPath{6, 0}}, {5, ui::IndexPath{6, 1}}, {7, ui::IndexPath{6, 2}},
        {8, std::nullopt},        {-1, ui::IndexPath{3, 0}},
    };
    // Rows hold two goods: position 2 is row 1 of section 3, and positions 3 and 4 share row 0 of
    // section 6. Position 8 is past the last goods and gives no path; -1 gives the first row.
    for (const auto& c : cases)
        EXPECT_EQ(tab->indexPathForGoodsPosition(c.position), c.path) << c.position;

    // A daily goods opens the pager over both days' goods, in list order.
    auto cell = std::static_pointer_cast<DailyGoodsCell>(tab->cellForRowAtIndexPath(*table(), {6, 2}));
    EXPECT_TRUE(cell->rightGoodsView->isHidden());
    cell->leftGoodsView->selectGoods();
    ASSERT_EQ(detailOpenings.size(), 1u);
    EXPECT_EQ(detailOpenings[0].goodsId, 204);
    EXPECT_EQ(detailOpenings[0].goodsInfoDataArray.size(), 8);
    EXPECT_EQ(detailOpenings[0].pageId, ShoppingViewController::kDailyPageId);
    EXPECT_FALSE(detailOpenings[0].slideDelegate.expired());
}

TEST_F(ShoppingTabTest, GoodsOpenTheShopPageWhenTheirSwitchBitIsSet)
{
    open();
    auto goods = tab->dailyDays().first()->dailyArray.first();
    // With the daily bit set, a daily goods opens its buy link as a web page in a modal
    // navigation, and the detail page is not opened.
    QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch = QOVAGlobalInstance::OpenFromDailyGoods;
    tab->didSelectDailyGoods(goods);
    EXPECT_EQ(webPages, QStringList({"http://shop/100"}));
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(detailOpenings.empty());

    // The plain goods path: bit 8, and a goods without link only tips.
    tab->selectGoodsWithGoodsData(goods);
    EXPECT_EQ(detailOpenings.size(), 1u) << "bit 4 is not this path's";
    EXPECT_TRUE(detailOpenings[0].goodsInfoDataArray.isEmpty());
    QOVAGlobalInstance::sharedInstance()->goodsOpenSwitch = QOVAGlobalInstance::OpenFromShoppingLists;
    tab->selectGoodsWithGoodsData(goods);
    EXPECT_EQ(webPages.size(), 2);
    goods->buyLink.clear();
    tab->selectGoodsWithGoodsData(goods);
    EXPECT_EQ(presenter->tips, QStringList({"请等待数据加载完成哦"}));

    // A like changed on the detail page reaches the list's record.
    tab->updateCollectGoodsWithGoodsId(goods->goodsId, true);
    EXPECT_TRUE(goods->isCollected);
}

TEST_F(ShoppingTabTest, BarsFollowTheFlingVelocity)
{
    answer("goods.getDailyGoods", dailyPage(100, 20));
    open();
    auto navi = tab->naviBar.lock();
    ui::Point target;
    // Each step sets the offset, flings at the given velocity and waits 0.45 s for the bar
    // animation. Hidden bars put the navigation bar at -66.
    const struct {
        double velocity, offset;
        bool hidden;
    } steps[] = {
        {0.3, 40, false}, // slow and near the top
        {0.3, 60, true},
        {-0.1, 400, true},
        {-0.3, 400, false},
        {1.2, 10, true}, // fast anywhere
    };
    for (const auto& s : steps) {
        table()->setContentOffset({0, s.offset});
        tab->scrollViewWillEndDragging(*table(), {0, s.velocity}, target);
        advance(0.45);
        EXPECT_EQ(tab->currentIsBarHidden, s.hidden) << s.velocity << " at " << s.offset;
        EXPECT_EQ(navi->top(), s.hidden ? -66 : 0);
    }
    // Back near the top the bars come back.
    table()->setContentOffset({0, 20});
    advance(0.45);
    EXPECT_FALSE(tab->currentIsBarHidden);

    // The end of a refresh of the shown list brings them back too, and so
    // does leaving the screen.
    table()->setContentOffset({0, 400});
    tab->scrollViewWillEndDragging(*table(), {0, 1.5}, target);
    advance(0.45);
    ASSERT_TRUE(tab->currentIsBarHidden);
    // A finished refresh of the shown list brings the bars back, and so does pushing another
    // screen over the tab.
    tab->refreshData();
    settle();
    EXPECT_FALSE(tab->currentIsBarHidden);
    EXPECT_EQ(navi->top(), 0);
    tab->scrollViewWillEndDragging(*table(), {0, 1.5}, target);
    advance(0.45);
    nav->pushViewController(std::make_shared<QOVAViewController>(), false);
    settle();
    EXPECT_FALSE(tab->currentIsBarHidden);
    EXPECT_EQ(navi->top(), 0);
}

// Banner and rush tip -------------------------------------------------------------------------------

TEST_F(ShoppingTabTest, AClosedBannerStaysAwayUntilAnotherOneComes)
{
    // An advertisement makes header 0 of the daily list 72 points high and stores the banner
    // refresh time.
    answer("goods.getAdvertisement", advertisement(1765450000));
    open();
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 0), 72);
    EXPECT_GT(base::UserDefaults::standard().integerForKey("SHOPPING_BANNER_LAST_UPDATED"), 0);
    // A tap opens the ad link and sends an advertisement.click with type 2.
    tab->headerBannerTap();
    EXPECT_EQ(links, QStringList({"qova://shoppingcategory"}));
    EXPECT_EQ(feedstest::param(transport->requests().last(), "method"), QStringLiteral("advertisement.click"));
    EXPECT_EQ(lastParam("type"), QStringLiteral("2"));

    // Closing hides the banner and stores its createTime, so the same banner stays hidden after a
    // restart while a newer createTime shows again.
    tab->closeAdv();
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 0), 0);
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("LAST_SHOPPING_ADV_ID"), 1765450000);

    // After a restart the same banner is not shown; a new one is.
    open();
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 0), 0);
    answer("goods.getAdvertisement", advertisement(1765460000));
    open();
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 0), 72);
    // The half-price list has no banner.
    tab->showHotGoods();
    settle();
    EXPECT_EQ(tab->bannerHeaderView()->height(), 0);
}

// The close button is placed from the screen width: x = width - 40, so 280 on a 320-point screen,
// with a 30 x 30 frame at y = 20.
TEST_F(ShoppingTabTest, TheBannersCloseMarkKeepsToItsRightEndOnEveryWidth)
{
    answer("goods.getAdvertisement", advertisement(1765450000));
    for (const double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        testsupport::ScreenSize screen(width, 667);
        open();
        auto header = tab->bannerHeaderView();
        ASSERT_EQ(header->height(), 72);
        std::shared_ptr<ui::Button> close;
        // The loop keeps the last Button among the header's direct subviews as the close mark.
        for (const auto& part : header->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(part))
                close = button;
        ASSERT_TRUE(close);
        // Over the banner's right end, clear of its text in the middle.
        EXPECT_EQ(close->frame(), (ui::Rect{{width - 40, 20}, {30, 30}}));
    }
}

// Pushing a screen, sending a memory warning and popping back rebuilds the view. The banner is
// fetched again only once 21600 s have passed since the last request; otherwise the record kept in
// memory is shown.
TEST_F(ShoppingTabTest, ARebuiltViewAsksTheBannerAgainOnlyAfterSixHours)
{
    answer("goods.getAdvertisement", advertisement(1765450000));
    open();
    ASSERT_EQ(sent("goods.getAdvertisement"), 1);
    const auto rebuild = [&] {
        nav->pushViewController(std::make_shared<QOVAViewController>(), false);
        settle();
        tab->didReceiveMemoryWarning();
        ASSERT_FALSE(tab->isViewLoaded());
        nav->popViewControllerAnimated(false);
        settle();
    };
    // 21590 s is ten seconds short of the limit. After advance(20) it is 21610 s and the banner is
    // requested again.
    advance(21600 - 10);
    rebuild();
    EXPECT_EQ(sent("goods.getAdvertisement"), 1) << "the record in memory is shown again";
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 0), 72);
    advance(20);
    rebuild();
    EXPECT_EQ(sent("goods.getAdvertisement"), 2);
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 0), 72);
}

// The groupon tip shows on appearance inside [rushTipStartTime, rushTipEndTime]. Opening the
// half-price list hides it and stores the current time.
TEST_F(ShoppingTabTest, RushTipShowsInItsWindowUntilTheHalfPriceListIsOpened)
{
    auto* global = QOVAGlobalInstance::sharedInstance();
    open();
    const double now = base::now();
    global->rushTipStartTime = int(now) - 60;
    global->rushTipEndTime = int(now) + 3600;
    tab->viewWillAppear(false);
    EXPECT_FALSE(tab->grouponTip->isHidden());
    tab->showHotGoods();
    EXPECT_TRUE(tab->grouponTip->isHidden());
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("GROUPON_TIP_LAST_ENTERED"), qint64(now));
    tab->viewWillAppear(false);
    EXPECT_TRUE(tab->grouponTip->isHidden()) << "opened inside this window";
    // The next window shows it again; an ended window hides it.
    global->rushTipStartTime = int(now) + 10;
    global->rushTipEndTime = int(now) + 7200;
    advance(20);
    tab->viewWillAppear(false);
    EXPECT_FALSE(tab->grouponTip->isHidden());
    // An end time one second in the past hides the tip, whatever visit was stored.
    global->rushTipEndTime = int(base::now()) - 1;
    tab->viewWillAppear(false);
    EXPECT_TRUE(tab->grouponTip->isHidden());
}

TEST_F(ShoppingTabTest, DayHeadersAndTagLinks)
{
    // A day without text but with a tag: its header has no text and no banner, and its trailing
    // section carries the tag link.
    answer("goods.getDailyGoods", dailyPage(100, 4, QString(), QStringLiteral("大衣")));
    open();
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 2), 40) << "no text, no banner";
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 4), 40) << "a tag link";
    answer("goods.getDailyGoods", dailyPage(200, 4, QStringLiteral("冬日暖阳"), QString(), true));
    tab->loadMoreData();
    settle();
    const double W = table()->width();
    // The header with text and banner is 70 + banner height + 10. With W = 375 that is 70 + 140 +
    // 10 = 220, using int(375 * 240 / 640) = 140.
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 5), 70 + int(W * 240 / 640) + 10);
    // The second day has no tag, so its trailing section has no header.
    EXPECT_EQ(tab->heightForHeaderInSection(*table(), 7), 0);
    table()->setContentOffset({0, table()->rectForHeaderInSection(4).origin.y - 300});
    settle();
    savePicture(QStringLiteral("shopping-day-headers.png"));

    QStringList lists;
    // The seam records params count, tag, title and the hot flag. The tag link opens the tag's
    // list with no params, no title and hot false.
    screens::directory().goods.shoppingList.fill(
        [&lists](const QVariantMap& params, const QString& tag, const QString& title, bool hot) -> screens::Screen {
            lists << QStringLiteral("%1|%2|%3|%4").arg(params.size()).arg(tag, title).arg(hot);
            return std::make_shared<ui::ViewController>();
        });
    const int depth = int(nav->viewControllers().size());
    tab->tagTapedAction(QStringLiteral("更多#大衣#"));
    EXPECT_EQ(lists, QStringList({"0|大衣||0"})) << "the tag's goods, newest first, no title";
    EXPECT_EQ(int(nav->viewControllers().size()), depth + 1);
    EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed);
    nav->popViewControllerAnimated(false);
    // Text without '#' gives no tag, so nothing is opened or pushed.
    tab->tagTapedAction(QStringLiteral("更多"));
    EXPECT_EQ(lists.size(), 1) << "a link text without a tag opens nothing";
    // Index 1 is the second day, the one with the banner. Its link opens, and the click statistic
    // carries type 115 and the day's timestamp.
    tab->groupBannerTapped(1);
    EXPECT_EQ(links, QStringList({"qova://x"}));
    EXPECT_EQ(lastParam("type"), QStringLiteral("115"));
    EXPECT_EQ(lastParam("subType"), QStringLiteral("1765500000"));
}

TEST_F(ShoppingTabTest, PicturesOfBothLists)
{
    answer("goods.getAdvertisement", advertisement(1765470000));
    // Demo replies recorded for page 1 of each list stand in for the small generated pages, so the
    // pictures show full days.
    answer("goods.getDailyGoods", feedstest::demoReply("goods.getDailyGoods@page=1"));
    answer("goods.getHalfPriceList", feedstest::demoReply("goods.getHalfPriceList@page=1"));
    open();
    settle();
    // The day's goods, two to a row, under the banner and the search bar.
    ASSERT_FALSE(tab->dailyDays().isEmpty());
    // The lambda takes a typed null pointer only to name the cell class to count among the visible
    // cells.
    const auto countShown = [this](auto* kind) {
        using Cell = std::remove_pointer_t<decltype(kind)>;
        int n = 0;
        for (const auto& cell : table()->visibleCells())
            n += bool(std::dynamic_pointer_cast<Cell>(cell));
        return n;
    };
    EXPECT_GT(countShown(static_cast<DailyGoodsCell*>(nullptr)), 0);
    savePicture(QStringLiteral("shopping-daily.png"));
    table()->setContentOffset({0, 700});
    settle();
    EXPECT_GT(countShown(static_cast<DailyGoodsCell*>(nullptr)), 0) << "rows all the way down";
    savePicture(QStringLiteral("shopping-daily-scrolled.png"));
    tab->showHotGoods();
    settle();
    // The half-price list replaces them, two goods to a row.
    ASSERT_FALSE(tab->halfPriceDays().isEmpty());
    EXPECT_GT(countShown(static_cast<PriceCheapCell*>(nullptr)), 0);
    EXPECT_EQ(countShown(static_cast<DailyGoodsCell*>(nullptr)), 0);
    savePicture(QStringLiteral("shopping-halfprice.png"));
}

} // namespace
