/*
 * Tests the coupon list screen and its three tabs, sent to coupon.getList as type 0, 1 and 2 for
 * unused, used and expired. Each test queues replies before the screen or a tab asks, opens the
 * screen through the directory, and checks the request parameters, rows, cells, and the help and
 * exchange links. SetUp fills the directory slots the screen navigates to with recorders that
 * write each opening into opened. Per-tab state lives in dataSourceArray: a tab is loaded when
 * first visited and again when visited after more than half an hour, and a page that failed counts
 * as not yet requested.
 */
#include "promotions/coupons/CouponListCells.h"
#include "promotions/coupons/CouponListViewController.h"
#include "tests/promotions/promotions_support.h"

#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "ui/NaviBarView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using namespace promotionstest;

QByteArray listReply(const QVariantList& coupons, const QString& help = QString(), const QString& exchange = QString())
{
    // Wraps coupons with the help and exchange links, both empty unless given.
    return okReply(QVariantMap{{"list", keyed(coupons)}, {"instructionLink", help}, {"exchangeCouponLink", exchange}});
}

QVariantList page(int first, int count, qint64 userId = 0)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << couponDict(first + i, 5 + i % 7, (i % 2) * 100, userId, userId ? QStringLiteral("小鹿的衣橱") : QString());
    return list;
}

class CouponListTest : public PromotionsTest {
protected:
    void SetUp() override
    {
        PromotionsTest::SetUp();
        // Each slot logs what it was asked to open, so tests compare opened with the expected
        // order.
        screens::directory().account.helpPage.fill([this](int type, const QString& link) {
            opened << QStringLiteral("help %1 %2").arg(type).arg(link);
            return std::make_shared<QOVAViewController>();
        });
        screens::directory().orders.orderDetail.fill([this](const QString& id) {
            opened << QStringLiteral("detail %1").arg(id);
            return std::make_shared<QOVAViewController>();
        });
        screens::directory().orders.payment.fill([this](const QString& id) {
            opened << QStringLiteral("payment %1").arg(id);
            // Keeps the payment screen so a test can read its pageId.
            payment = std::make_shared<QOVAViewController>();
            return payment;
        });
        screens::directory().profile.shopkeeperProfile.fill([this](qint64 id) {
            opened << QStringLiteral("shop %1").arg(id);
            return std::make_shared<QOVAViewController>();
        });
        screens::directory().outfitFeeds.categoryImpress.fill([this](const std::shared_ptr<QOVACategoryData>& c) {
            opened << QStringLiteral("category %1").arg(c->categoryName);
            return std::make_shared<QOVAViewController>();
        });
        screens::directory().appShell.pushViewController.fill([this](const screens::Screen&) { opened << "pushed"; });
    }
    std::shared_ptr<CouponListViewController> open(const QByteArray& first)
    {
        // Queued first, because the screen requests its first tab as soon as it is shown.
        reply(first);
        screen = std::dynamic_pointer_cast<CouponListViewController>(screens::directory().promotions.couponList());
        show(screen);
        settle();
        return screen;
    }
    std::shared_ptr<TouchAbleTableView> table() { return screen->tableView.lock(); }
    int rows() { return table()->numberOfRowsInSection(0); }
    QString typeSent(int index = -1) const
    {
        const auto all = transport->requests();
        // A negative index counts from the end, so -1 reads the last request.
        return feedstest::param(all.at(index < 0 ? all.size() + index : index), "type");
    }
    std::shared_ptr<ui::Button> help() { return screen->naviBarView.lock()->rightButton; }
    // A quick horizontal drag across the list.
    void swipe(double dx)
    {
        // Starts at x 80 for rightward drags and x 300 for leftward ones, so a 200-point drag
        // stays inside the 375 window; it lasts 0.1 s over 5 steps.
        const ui::Point from{dx > 0 ? 80.0 : 300.0, 400};
        ui::TouchSimulator(window).drag(from, {from.x + dx, 400}, 0.1, 5);
        runUntilIdle();
    }
    void switchTo(int index)
    {
        screen->switchPressed(index);
        settle();
    }

    std::shared_ptr<CouponListViewController> screen;
    std::shared_ptr<QOVAViewController> payment;
    QStringList opened;
};

TEST_F(CouponListTest, FirstOpeningLoadsTheUnusedTabAndAnEmptyReplySaysSo)
{
    auto s = open(listReply({}));
    EXPECT_EQ(sent("coupon.getList"), 1);
    // The first request asks for type 0, page 1, 20 per page.
    EXPECT_EQ(typeSent(), "0");
    EXPECT_EQ(lastParam("page"), "1");
    EXPECT_EQ(lastParam("pageSize"), "20");
    EXPECT_EQ(s->tabs().switchButtons.at(0)->titleColorForState(ui::ControlStates::Normal), ui::Color::rgb255(255, 121, 168));
    EXPECT_EQ(s->tabs().switchButtons.at(0)->titleForState(ui::ControlStates::Normal), QStringLiteral("未使用"));
    // The table starts 103 below the top and fills the rest of the 667 height.
    EXPECT_EQ(table()->frame(), (ui::Rect{{0, 103}, {375, 667 - 103}}));
    ASSERT_EQ(rows(), 1);
    auto empty = std::dynamic_pointer_cast<NoneMyDressImpressListCell>(table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->newTextView->text(), QStringLiteral("暂无相关优惠券哦~"));
    // A single empty-state row, 255 high, stands in for the list.
    EXPECT_DOUBLE_EQ(s->heightForRowAtIndexPath(*table(), {0, 0}), 255);
    // No links yet: no help button, no exchange footer.
    EXPECT_TRUE(help()->isHidden());
    EXPECT_FALSE(table()->tableFooterView());
}

TEST_F(CouponListTest, OnlyTheUnusedTabsReplySetsTheLinks)
{
    auto s = open(listReply(page(1, 3), "http://h/help", "http://h/exchange"));
    EXPECT_FALSE(help()->isHidden());
    ASSERT_TRUE(table()->tableFooterView());
    tap(*help());
    advance(1);
    // Pops the help page so the exchange button can be tapped on the list again.
    nav->popViewControllerAnimated(false);
    advance(1);
    tap(*s->exchangeButton);
    // Help opens as type 5 with the help link and exchange as type 6 with the exchange link.
    EXPECT_EQ(opened, (QStringList{"help 5 http://h/help", "help 6 http://h/exchange"}));
    advance(1);

    // The used tab's reply carries other links: they are not taken.
    reply(listReply(page(10, 2), "", "http://other"));
    switchTo(1);
    EXPECT_EQ(typeSent(), "1");
    EXPECT_FALSE(table()->tableFooterView());
    EXPECT_FALSE(help()->isHidden());
    EXPECT_EQ(s->exchangeCouponLink, "http://h/exchange");
    // Used rows are 110 high and use CouponListUsedCell.
    EXPECT_DOUBLE_EQ(s->heightForRowAtIndexPath(*table(), {0, 0}), 110);
    EXPECT_TRUE(std::dynamic_pointer_cast<CouponListUsedCell>(table()->cellForRowAtIndexPath({0, 0})));

    // A later unused reply with empty links takes them away.
    reply(listReply(page(1, 1)));
    switchTo(0);
    advance(1801);
    reply(listReply(page(1, 1)));
    // More than half an hour has passed, so refreshView reloads the unused tab, and its reply
    // carries empty links.
    s->refreshView();
    settle();
    EXPECT_TRUE(help()->isHidden());
    EXPECT_FALSE(table()->tableFooterView());
}

TEST_F(CouponListTest, SwitchingBackWithinHalfAnHourKeepsTheListAndItsPlace)
{
    auto s = open(listReply(page(1, 20)));
    EXPECT_EQ(rows(), 20);
    // This scroll offset must survive the switch away and back.
    table()->setContentOffset({0, 400});
    reply(listReply(page(100, 2)));
    switchTo(1);
    EXPECT_EQ(sent("coupon.getList"), 2);
    EXPECT_EQ(rows(), 2);
    // The title turns its settled pink once the underline arrived.
    EXPECT_EQ(s->tabs().switchButtons.at(1)->titleColorForState(ui::ControlStates::Normal), ui::Color::rgb255(254, 96, 171));
    // The unselected tab's title turns grey.
    EXPECT_EQ(s->tabs().switchButtons.at(0)->titleColorForState(ui::ControlStates::Normal), ui::Color::white(102.0 / 255));

    switchTo(0);
    EXPECT_EQ(sent("coupon.getList"), 2);
    EXPECT_EQ(rows(), 20);
    EXPECT_DOUBLE_EQ(table()->contentOffset().y, 400);

    // 1801 seconds passes the half-hour limit, so the used tab is fetched again.
    advance(1801);
    reply(listReply(page(1, 5)));
    switchTo(1);
    EXPECT_EQ(sent("coupon.getList"), 3);
    EXPECT_EQ(typeSent(), "1");
}

TEST_F(CouponListTest, AReplyForATabLeftFillsItsOwnHolder)
{
    // Holds both the first tab's request and the expired tab's, so their replies come after the
    // switch.
    hold();
    reply(listReply(page(1, 4)));
    screen = std::dynamic_pointer_cast<CouponListViewController>(screens::directory().promotions.couponList());
    show(screen);
    advance(0.35);
    runUntilIdle();
    ASSERT_EQ(transport->heldCount(), 1);
    screen->switchPressed(2);
    advance(0.35);
    runUntilIdle();
    ASSERT_EQ(transport->heldCount(), 2);
    EXPECT_EQ(typeSent(), "2");
    // Four coupons answer the unused request and one answers the expired request.
    reply(listReply(page(50, 1)));
    releaseHeld();
    settle();
    // The expired tab shows its own coupon; the unused holder got its four.
    EXPECT_EQ(screen->currentSwitchIndex(), 2);
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<CouponListExpiredCell>(table()->cellForRowAtIndexPath({0, 0})));
    EXPECT_EQ(screen->dataSourceArray.at(0)->listArray().size(), 4);
    EXPECT_FALSE(screen->dataSourceArray.at(0)->isLoading);
    switchTo(0);
    EXPECT_EQ(rows(), 4);
}

TEST_F(CouponListTest, AFailedFirstPageTipsAndIsAskedAgainOnTheNextVisit)
{
    reply(feedstest::serviceError("服务繁忙"));
    screen = std::dynamic_pointer_cast<CouponListViewController>(screens::directory().promotions.couponList());
    show(screen);
    settle();
    EXPECT_EQ(presenter->tips, QStringList{"服务繁忙"});
    EXPECT_EQ(rows(), 0);
    // The failed page is not marked requested, so returning to the tab asks again, making three
    // requests in all.
    EXPECT_FALSE(screen->dataSourceArray.at(0)->isRequested);
    reply(listReply(page(10, 1)));
    switchTo(1);
    reply(listReply(page(1, 2)));
    switchTo(0);
    EXPECT_EQ(sent("coupon.getList"), 3);
    EXPECT_EQ(rows(), 2);
}

TEST_F(CouponListTest, PagesAppendInReplyOrderAndAnEmptyPageEndsTheList)
{
    open(listReply(page(1, 20)));
    reply(listReply(page(20, 3))); // overlaps the first page by one
    screen->loadMoreData();
    settle();
    // The second page is appended as it came, overlap included, so 20 + 3 = 23 rows.
    EXPECT_EQ(lastParam("page"), "2");
    EXPECT_EQ(rows(), 23);
    reply(listReply({}));
    screen->loadMoreData();
    settle();
    // An empty page sets noMoreData, and the later loadMoreData sends nothing.
    EXPECT_TRUE(screen->dataSource()->noMoreData);
    screen->loadMoreData();
    settle();
    EXPECT_EQ(sent("coupon.getList"), 3);
}

TEST_F(CouponListTest, SwipesStopAtTheEnds)
{
    auto s = open(listReply(page(1, 2)));
    // Right of the first tab: nothing.
    swipe(+200);
    runUntilIdle();
    EXPECT_EQ(s->currentSwitchIndex(), 0);
    reply(listReply(page(10, 1)));
    swipe(-200);
    settle();
    EXPECT_EQ(s->currentSwitchIndex(), 1);
    reply(listReply(page(20, 1)));
    swipe(-200);
    settle();
    EXPECT_EQ(s->currentSwitchIndex(), 2);
    // Dragging left on the last tab keeps it there; only the two tab changes sent requests.
    swipe(-200);
    settle();
    EXPECT_EQ(s->currentSwitchIndex(), 2);
    EXPECT_EQ(sent("coupon.getList"), 3);
}

TEST_F(CouponListTest, RowsLeadToTheShopTheOutfitsOrTheOrder)
{
    // One unused coupon belongs to shop user 70 and one has no user.
    QVariantList unused = page(1, 1, 70);
    unused << couponDict(2, 10);
    auto s = open(listReply(unused));
    s->didSelectRowAtIndexPath(*table(), {0, 0});
    s->didSelectRowAtIndexPath(*table(), {0, 1});
    advance(1);
    // The shop coupon opens the shopkeeper profile; the other opens a category screen and pushes
    // it.
    EXPECT_EQ(opened, (QStringList{"shop 70", "category 搭配购", "pushed"}));

    opened.clear();
    QVariantMap paid = couponDict(3, 5), unpaid = couponDict(4, 5), none = couponDict(5, 5);
    paid["orderId"] = "A100";
    paid["isPaid"] = 1;
    unpaid["orderId"] = "A200";
    reply(listReply({paid, unpaid, none}));
    switchTo(1);
    s->didSelectRowAtIndexPath(*table(), {0, 0});
    advance(1);
    s->didSelectRowAtIndexPath(*table(), {0, 1});
    advance(1);
    s->didSelectRowAtIndexPath(*table(), {0, 2});
    advance(1);
    EXPECT_EQ(opened, (QStringList{"detail A100", "payment A200"}));
    ASSERT_TRUE(payment);
    // A paid order opens its detail, an unpaid one the payment page with pageId 16, and a coupon
    // with no order opens nothing.
    EXPECT_EQ(payment->pageId, 16);

    opened.clear();
    reply(listReply(page(9, 1)));
    switchTo(2);
    s->didSelectRowAtIndexPath(*table(), {0, 0});
    // Rows on the expired tab open nothing.
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
