/*
 * Tests the tag shopping list screen, which the installed goods factory builds. The tests cover
 * the screen's starting layout, one data holder per tag and sort order, how refreshes merge goods,
 * pull-to-refresh and the failure delay, swipes between tags, and how the list and the detail
 * pager share records. Each test scripts its replies with reply, answer or a responder before it
 * acts, then calls settle, runUntilIdle or advance so the scripted network and timers run. SetUp
 * seeds one cached tag type and clears the swipe-tip flag, so every test starts with the same
 * strip and a visible tip.
 */
#include "goods/GoodsInstall.h"
#include "goods/GoodsSeams.h"
#include "goods/detail/GoodsDetailView.h"
#include "goods/detail/GoodsDetailViewController.h"
#include "goods/lists/GoodsCollectionCell.h"
#include "goods/lists/ShoppingListViewController.h"
#include "tests/goods/lists/goods_lists_support.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/base/user_defaults.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/scroll_view.h"
#include "platform/views/touch_simulator.h"
#include "storage/QOVALocalDataManager.h"

#include <gtest/gtest.h>

namespace {

using goodstest::goodsPage;

// Fixture that gives every test the same seeded tag type and fresh seams. It also has helpers to
// open the list through the screen directory and to reach its collection view.
class TagListTest : public feedstest::FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        // Resetting the seams before each test stops factories replaced by an earlier test from
        // leaking into this one.
        goods::resetSeams();
        QOVALocalDataManager::cleanTagsTypeDataCache();
        // The tests rely on the order of these three tags: index 0 is T恤, 1 is 衬衫 and 2 is 卫衣.
        // Opening 衬衫 selects index 1, and a third swipe stops at index 2.
        QOVALocalDataManager::saveTagsTypeDataToLocal(
            {goodstest::tagType(3, QStringLiteral("上衣"), {QStringLiteral("T恤"), QStringLiteral("衬衫"), QStringLiteral("卫衣")})});
        // With the seen key removed, a fresh screen builds its swipe tip. The swipe test then
        // checks that the first swipe clears it.
        base::UserDefaults::standard().removeObjectForKey(ShoppingListViewController::kSwipeTipSeenKey);
    }
    void TearDown() override
    {
        goods::resetSeams();
        QOVALocalDataManager::cleanTagsTypeDataCache();
        FeedsScreenTest::TearDown();
    }
    // Goods are installed on every call, so a second open in the same test also goes through the
    // installed factory. The dynamic cast gives null if the factory returns another screen type,
    // and callers dereference the result without checking.
    std::shared_ptr<ShoppingListViewController> open(const QVariantMap& params, const QString& tag,
                                                     const QString& title = {}, bool hot = false)
    {
        installGoods();
        auto screen = std::dynamic_pointer_cast<ShoppingListViewController>(
            screens::directory().goods.shoppingList(params, tag, title, hot));
        show(screen);
        return screen;
    }
    // The screen holds its collection view weakly, so the lock gives null once that view is gone.
    std::shared_ptr<TouchAbleCollectionView> list(const ShoppingListViewController& screen) const
    {
        return screen.collectionView.lock();
    }
};

TEST_F(TagListTest, AFixedTagWithoutParamsOpensItsTypeStrip)
{
    // goodsPage(first, count, extra) makes count goods with ids counting up from first. Here that
    // is 40 goods from 100, and the first page carries an extra description field.
    reply(goodsPage(100, 40, {{"description", QStringLiteral("春天的第一件衬衫")}}));
    auto screen = open({}, QStringLiteral("衬衫"));
    // With no params and a tag found in the cached type, the screen uses type 0, selects the tag's
    // index in its type (1) and titles the bar with the type name.
    EXPECT_EQ(screen->shoppingType(), 0);
    EXPECT_EQ(screen->indexSelected(), 1);
    EXPECT_EQ(screen->naviBarView.lock()->title(), "上衣");
    ASSERT_TRUE(screen->switchHeader);
    // With the tag strip, the list starts at 100.5. The titled single-tag screen below starts at
    // 65.
    EXPECT_EQ(list(*screen)->top(), 100.5);
    settle();
    // The first page is requested only once the scripted work settles. pageSize and isHotSort
    // travel as strings.
    EXPECT_EQ(method(), "goods.getListByTag");
    EXPECT_EQ(lastParam("tag"), "衬衫");
    EXPECT_EQ(lastParam("pageSize"), "40");
    EXPECT_EQ(lastParam("isHotSort"), "0");
    EXPECT_EQ(screen->currentDataSource()->listArray().size(), 40);
    EXPECT_TRUE(screen->keyPointView.lock()) << "the first page's key point shows above the goods";
    EXPECT_GT(list(*screen)->headerView()->height(), 0);
    EXPECT_TRUE(screen->swipeTip) << "the swipe tip waits until the first swipe";

    // The same tag with parameters, or with a title: one tag, no strip.
    reply(goodsPage(100, 2));
    // Any params switch the screen to type 1: the bar shows the tag itself, no strip is built, and
    // the params are forwarded with the request.
    auto single = open({{"brandId", "7"}}, QStringLiteral("衬衫"));
    EXPECT_EQ(single->shoppingType(), 1);
    EXPECT_EQ(single->naviBarView.lock()->title(), "衬衫");
    EXPECT_FALSE(single->switchHeader);
    settle();
    EXPECT_EQ(lastParam("brandId"), "7");
    reply(goodsPage(100, 2));
    // A title overrides the bar text. hot = true starts on the hot order, so the switch reads HOT
    // at left 0 and the request carries isHotSort 1. No swipe tip is built.
    auto titled = open({}, QStringLiteral("衬衫"), QStringLiteral("通勤衬衫"), true);
    EXPECT_EQ(titled->naviBarView.lock()->title(), "通勤衬衫");
    EXPECT_FALSE(titled->switchHeader);
    EXPECT_FALSE(titled->swipeTip);
    EXPECT_EQ(list(*titled)->top(), 65);
    auto knob = titled->switchButton.lock();
    EXPECT_EQ(knob->titleForState(ui::ControlStates::Normal), "HOT");
    EXPECT_EQ(knob->left(), 0);
    settle();
    EXPECT_EQ(lastParam("isHotSort"), "1");
}

TEST_F(TagListTest, EveryTagAndOrderKeepsItsOwnList)
{
    reply(goodsPage(100, 40));
    auto screen = open({}, QStringLiteral("T恤"));
    settle();
    // The newest holder is kept so that its identity can be compared after the switches below.
    auto tshirts = screen->currentDataSource();

    // Newest → hot: an empty list starts its refresh.
    reply(goodsPage(400, 40));
    // The hot list is empty, so switching to it starts a refresh. That refresh takes the 40 goods
    // from 400 queued just above.
    screen->toucheTheSwitchButton();
    EXPECT_EQ(screen->switchButton.lock()->titleForState(ui::ControlStates::Normal), "HOT");
    settle();
    EXPECT_EQ(lastParam("isHotSort"), "1");
    EXPECT_EQ(screen->currentDataSource()->listArray().size(), 40);
    // Back to newest, then hot again (now kept with its offset) while a
    // refresh of it is on its way.
    screen->toucheTheSwitchButton();
    // The 500 offset is set while the newest list is on screen, so it belongs to that holder.
    list(*screen)->setContentOffset({0, 500});
    // While holding, requests are sent but get no reply. The explicit refreshData of the hot list
    // below therefore stays in flight.
    transport->setHolding(true);
    screen->toucheTheSwitchButton();
    screen->refreshData();
    const int sent = transport->requestCount();
    // Back to newest before the hot reply: shown at its offset, no request.
    screen->toucheTheSwitchButton();
    EXPECT_EQ(screen->currentDataSource(), tshirts);
    EXPECT_DOUBLE_EQ(list(*screen)->contentOffset().y, 500);
    EXPECT_EQ(transport->requestCount(), sent);
    // The hot reply lands in the hot list without touching the screen.
    transport->enqueue(net::ScriptedTransport::Reply::withBody(goodsPage(500, 40)));
    transport->releaseAll();
    settle();
    EXPECT_EQ(screen->hotDataDict.value("T恤")->listArray().size(), 80);
    EXPECT_FALSE(screen->hotDataDict.value("T恤")->isLoading);
    EXPECT_EQ(list(*screen)->visibleViews().empty(), false);
    EXPECT_EQ(screen->currentDataSource()->listArray().size(), 40);
    transport->setHolding(false);
}

TEST_F(TagListTest, ARefreshAddsOnlyNewGoodsAtTheEnd)
{
    reply(goodsPage(100, 3));
    auto screen = open({}, QStringLiteral("卫衣"));
    settle();
    auto holder = screen->currentDataSource();
    ASSERT_EQ(holder->listArray().size(), 3);
    reply(goodsPage(100, 3));
    screen->refreshData();
    settle();
    EXPECT_EQ(holder->listArray().size(), 3);
    // Ids 99 to 103 come back. 100 to 102 are already held, so only 99 and 103 are appended, in
    // reply order, behind the existing goods.
    reply(goodsPage(99, 5)); // 99 new, 100–102 known, 103 new
    screen->refreshData();
    settle();
    QList<qint64> ids;
    for (const auto& item : holder->listArray())
        ids << std::static_pointer_cast<QOVAGoodsData>(item)->goodsId;
    EXPECT_EQ(ids, (QList<qint64>{100, 101, 102, 99, 103}));
    // The merged refresh keeps the holder on page 1.
    EXPECT_EQ(holder->page, 1);
}

TEST_F(TagListTest, PullPastFortyRefreshesAndFailuresWaitTwoSeconds)
{
    reply(goodsPage(100, 40));
    auto screen = open({}, QStringLiteral("T恤"));
    settle();
    auto waterfall = list(*screen);
    const int before = transport->requestCount();
    // A pull to exactly -40 is not enough. Only -41, which is past the threshold, sends a refresh
    // when dragging ends without deceleration.
    for (auto [pull, refreshes] : {std::pair{-40.0, false}, std::pair{-41.0, true}}) {
        waterfall->setContentOffset({0, pull});
        screen->scrollViewDidEndDragging(*waterfall, false);
        EXPECT_EQ(transport->requestCount() > before, refreshes) << pull;
    }
    EXPECT_EQ(lastParam("page"), "1");
    // The pending refresh fails. The holder stays loading until the delayed failure handling runs.
    failNetwork();
    runUntilIdle();
    EXPECT_TRUE(screen->currentDataSource()->isLoading);
    // At 1.9 s no tip has appeared. Another 0.2 s passes the two-second mark, so exactly one tip
    // shows, loading ends, and the 40 goods already held stay.
    advance(1.9);
    EXPECT_TRUE(presenter->tips.isEmpty());
    advance(0.2);
    settle();
    EXPECT_EQ(presenter->tips.size(), 1);
    EXPECT_FALSE(screen->currentDataSource()->isLoading);
    EXPECT_EQ(screen->currentDataSource()->listArray().size(), 40);
}

TEST_F(TagListTest, SwipesMoveBetweenTagsAndTheFirstOneEndsTheTip)
{
    reply(goodsPage(100, 10));
    auto screen = open({}, QStringLiteral("T恤"));
    settle();
    auto& defaults = base::UserDefaults::standard();
    // The flag is unset at first because nothing has swiped yet.
    EXPECT_FALSE(defaults.boolForKey("newVerShoppingSlip"));
    // Swiping right on index 0 cannot move further left. The swipe still stores the seen flag and
    // removes the tip.
    screen->handleSwipeFrom(true); // right on the first tag: nothing but the tip
    EXPECT_TRUE(defaults.boolForKey("newVerShoppingSlip"));
    EXPECT_FALSE(screen->swipeTip);
    EXPECT_EQ(screen->indexSelected(), 0);
    reply(goodsPage(200, 10));
    // A left swipe moves to the next tag and requests it, here 衬衫 at index 1.
    screen->handleSwipeFrom(false);
    EXPECT_EQ(screen->indexSelected(), 1);
    settle();
    EXPECT_EQ(lastParam("tag"), "衬衫");
    reply(goodsPage(300, 10));
    screen->handleSwipeFrom(false);
    settle();
    // At the last tag (index 2) a further left swipe leaves the selection where it is.
    screen->handleSwipeFrom(false); // left on the last tag
    EXPECT_EQ(screen->indexSelected(), 2);
    // The strip's underline follows the selection.
    auto strip = screen->switchHeader->viewWithTag(ShoppingListViewController::kStripTag);
    auto button = strip->viewWithTag(ShoppingListViewController::kTagButtonBase + 2);
    // The underline sits 10 points right of the selected tag button's left edge.
    EXPECT_DOUBLE_EQ(strip->viewWithTag(ShoppingListViewController::kUnderlineTag)->left(), button->left() + 10);
}

TEST(TagStripOffset, CentresWhenManyAndMovesOnlyNearTheEdgeWhenFew)
{
    struct Case {
        // Arguments in call order: the tag button's x and width, the strip's current offset, its
        // content width, a visible width of 375 and the tag count.
        double x, width, offset, contentWidth;
        int tags;
        double expected;
    } cases[] = {
        {600, 60, 0, 1200, 12, 600 - (375 - 60) / 2.0},    // many: centred
        {20, 60, 300, 1200, 12, 0},                        // never before the start
        {1100, 60, 0, 1200, 12, 1200 - 375},               // nor past the end
        {200, 60, 0, 700, 5, 0},                           // few: the centre is near enough
        {100, 60, 200, 700, 5, 76},                        // far to the left: x − 24
        {600, 60, 0, 700, 5, std::min(700.0 - 375, 600 - 375 + 60 + 24.0)},
    };
    // Traced expectations. With 12 tags the button is centred: 600 − (375 − 60) / 2 = 442.5. The
    // result is clamped to 0 at the start, and at the end to 1200 − 375 = 825. With 5 tags the
    // offset of 0 is kept when the button is already in view. A button left of the view gives 100
    // − 24 = 76. One right of it gives min(325, 600 − 375 + 60 + 24 = 309) = 309.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ShoppingListViewController::stripOffsetFor(c.x, c.width, c.offset, c.contentWidth, 375, c.tags),
                         c.expected)
            << c.x << " " << c.tags;
}

TEST_F(TagListTest, ATagLinkWithoutATagAsksForNothing)
{
    // An empty tag with params sends no request and builds no data source, yet a footer view is
    // still set. A later refreshData sends nothing either.
    auto screen = open({{"brandId", "7"}}, QString());
    settle();
    EXPECT_EQ(transport->requestCount(), 0);
    EXPECT_FALSE(screen->currentDataSource());
    EXPECT_TRUE(list(*screen)->footerView());
    screen->refreshData();
    EXPECT_EQ(transport->requestCount(), 0);
}

TEST_F(TagListTest, AGoodsTapOpensThePagerOnTheListItself)
{
    reply(goodsPage(100, 6));
    auto screen = open({}, QStringLiteral("T恤"));
    settle();
    const auto holder = screen->currentDataSource();
    auto item = std::static_pointer_cast<QOVAGoodsData>(holder->listArray().at(4));
    // answer gives every goods.getInfo request this canned reply: id 104, marked collected.
    answer("goods.getInfo", QJsonDocument::fromVariant(QVariantMap{
        {"result", 0}, {"msg", ""},
        {"data", QVariantMap{{"outerGoodsId", 104}, {"name", "针织开衫 104"}, {"price", 99}, {"goodsType", 1},
                             {"isCollected", 1}, {"collectCount", 15}}}}).toJson());
    // Item 4 has id 104, because the page's ids start at 100.
    screen->selectGoodsWithGoodsInfoData(item);
    settle();
    auto detail = std::dynamic_pointer_cast<GoodsDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail) << "the installed pager is pushed";
    // The pager gets the list's holder pointer itself, opens on index 4 and takes the list's
    // pageId. It also has a slide delegate set.
    EXPECT_EQ(detail->goodsInfoDataArray(), holder) << "the list's own holder, not a copy";
    EXPECT_EQ(detail->currentPage(), 4);
    EXPECT_EQ(detail->pageId, screen->pageId);
    EXPECT_TRUE(detail->slideDelegate.lock());
    // The detail the page loaded stands in the list: the list shows its like.
    auto shown = std::dynamic_pointer_cast<QOVAGoodsData>(holder->listArray().at(4));
    EXPECT_EQ(shown->goodsId, 104);
    EXPECT_TRUE(shown->isCollected);
    // Goods the list loads meanwhile are reachable in the pager.
    reply(goodsPage(200, 2));
    // Because the pager shares the holder, the two goods appended by this load (8 in all) count as
    // pages in the pager too.
    screen->loadMoreDataWithDataSource(holder);
    settle();
    EXPECT_EQ(holder->listArray().size(), 8);
    EXPECT_EQ(detail->numberOfPages(), 8);
}

TEST_F(TagListTest, ALikeOnTheGoodsPageIsTheListsOwnRecord)
{
    reply(goodsPage(100, 6));
    auto screen = open({}, QStringLiteral("T恤"));
    settle();
    const auto holder = screen->currentDataSource();
    const auto listed = std::static_pointer_cast<QOVAGoodsData>(holder->listArray().at(4));
    const auto ok = [](const QVariantMap& data) {
        return QJsonDocument::fromVariant(QVariantMap{{"result", 0}, {"msg", ""}, {"data", data}}).toJson();
    };
    // The responder answers by method. goods.collect gets an empty success, and goods.getInfo
    // echoes the requested goodsId with a collectCount of 15. Any other method returns nullopt.
    transport->setResponder([&](const net::HttpRequest& r) -> std::optional<net::ScriptedTransport::Reply> {
        const QString m = feedstest::param(r, "method");
        if (m == "goods.collect")
            return net::ScriptedTransport::Reply::withBody(ok({}));
        if (m != "goods.getInfo")
            return std::nullopt;
        const qint64 id = feedstest::param(r, "goodsId").toLongLong();
        return net::ScriptedTransport::Reply::withBody(ok({{"outerGoodsId", id}, {"name", QStringLiteral("针织开衫 %1").arg(id)},
                                                           {"price", 99}, {"goodsType", 2}, {"collectCount", 15}}));
    });
    screen->selectGoodsWithGoodsInfoData(listed);
    settle();
    auto detail = std::dynamic_pointer_cast<GoodsDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    auto page = detail->currentGoodsView();
    ASSERT_TRUE(page && page->goodsInfoData());
    // The detail page's record is the list's own object, pointer-equal, with the fetched
    // collectCount of 15 written into it.
    EXPECT_EQ(std::static_pointer_cast<QOVAGoodsData>(page->goodsInfoData()), listed) << "the list's record, filled by the detail";
    EXPECT_EQ(listed->collectCount, 15);

    // Tapping collect raises the count to 16 and marks the record collected.
    ui::TouchSimulator(window).tap(*page->collectButton);
    settle();
    nav->popViewControllerAnimated(false);
    settle();
    // After the pop, index 4 still holds the same object. The visible cell at index 4 reads 16
    // from that shared record.
    EXPECT_EQ(holder->listArray().at(4), listed);
    EXPECT_TRUE(listed->isCollected);
    EXPECT_EQ(listed->collectCount, 16);
    auto cell = std::dynamic_pointer_cast<GoodsCollectionCell>(list(*screen)->visibleViews().at(4));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->collectionLabel.lock()->text(), "16") << "the list shows the like";
}

} // namespace
