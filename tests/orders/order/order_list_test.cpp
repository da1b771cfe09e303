/*
 * Drives the order list screens through a scripted service and checks how they behave. It covers
 * which status each tab asks for, when a tab's page is reused or asked for again, where a late
 * reply lands, and how many rows there are and how tall. It also checks each order status's strip
 * of label, buttons and tip, and what the change callbacks and the refund list do. The fixture
 * pushes a list under a plain root, queues the first page before the push and settles twice, once
 * for the request and once for its reply. The helpers build orders in the service's form, with
 * lists sent as maps keyed "0", "1", and so on.
 */
#include "orders/order/MyOrdersViewController.h"
#include "orders/order/OrderCell.h"
#include "orders/order/OrderDetailViewController.h"
#include "orders/order/RefundsOrderListViewController.h"
#include "orders/review/CommentGoodsViewController.h"
#include "orders/checkout/PaymentCell.h"
#include "tests/orders/orders_support.h"

#include "core/QOVAGlobalInstance.h"
#include "platform/views/image_view.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVAWaitingView.h"

#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/navigation_controller.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using orderstest::keyed;
using orderstest::okReply;

QVariantMap orderJson(const QString& id, int status, int lines, int shops = 1, const QVariantMap& extra = {})
{
    QVariantList groups;
    for (int s = 0; s < shops; ++s) {
        QVariantList goods;
        for (int i = s; i < lines; i += shops)
            goods << QVariantMap{{"goodsId", QString::number(5100 + i)}, {"id", i}, {"name", QStringLiteral("商品%1").arg(i)},
                                 {"count", 1}, {"stock", 9}, {"price", 59}, {"color", "黑色"}, {"size", "M"}};
        // Each shop gets its own userId (70, 71, ...), so a row can tell one shop from several.
        groups << QVariantMap{{"userId", 70 + s}, {"username", QStringLiteral("店铺%1").arg(s)}, {"goodsList", keyed(goods)}};
    }
    QVariantMap order{{"orderId", id}, {"status", status}, {"price", 59.0 * lines}, {"groups", keyed(groups)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        order.insert(it.key(), it.value());
    return order;
}

// The orders go into the reply's data keyed by index, the same form the service gives any list.
QByteArray page(const QVariantList& orders)
{
    return okReply(keyed(orders));
}

// Gives n single-line orders with ids B0, B1, and so on; the default status is 16.
QVariantList someOrders(int n, int status = 16)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list << orderJson(QStringLiteral("B%1").arg(i), status, 1);
    return list;
}

// Adds to the orders bench a reply for the detail screen's own order.getInfo load, so that tests
// which open a detail by tapping do not have to script it.
class OrderListTest : public orderstest::OrdersScreenTest {
protected:
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        // The detail's own load.
        answer(QStringLiteral("order.getInfo"), okReply({{"orderId", "X"}, {"status", 4}}));
    }
    // The page is queued before the push so that the list's first load takes it. The tab is set
    // before the view appears, so the first request already carries that tab's status (tab 3 asks
    // for status 4 in the first test).
    std::shared_ptr<MyOrdersViewController> openOrders(const QByteArray& first, int tab = 0)
    {
        show(std::make_shared<ui::ViewController>());
        reply(first);
        auto list = std::make_shared<MyOrdersViewController>();
        list->setCurrentSwitchIndex(tab);
        nav->pushViewController(list, false);
        settle();
        settle();
        return list;
    }
    // The list holds its table weakly, so it is locked on each use. rows counts section 0, where
    // the orders, the empty row and the load-more row are all found.
    static std::shared_ptr<TouchAbleTableView> table(OrderListBase& list) { return list.tableView.lock(); }
    static int rows(OrderListBase& list) { return table(list)->numberOfRowsInSection(0); }
    // Gives null when the row is not an OrderCell, as with the empty row, because of
    // dynamic_pointer_cast.
    std::shared_ptr<OrderCell> cell(OrderListBase& list, int row)
    {
        return std::dynamic_pointer_cast<OrderCell>(table(list)->cellForRowAtIndexPath({0, row}));
    }
    // Null unless an order detail is on top of the navigation stack.
    std::shared_ptr<OrderDetailViewController> detailOnTop() const
    {
        return std::dynamic_pointer_cast<OrderDetailViewController>(nav->topViewController());
    }
};

TEST_F(OrderListTest, EachTabAsksForItsStatus)
{
    // Opened at "待收货": status 4 first.
    auto list = openOrders(page(someOrders(1, 4)), 3);
    EXPECT_EQ(lastParam("status"), QStringLiteral("4"));
    EXPECT_EQ(lastParam("pageSize"), QStringLiteral("20"));
    // Tab index to status: tabs 0 to 4 send 0, 1, 2, 4 and 8. The page queued for tab 0 uses
    // status 16, since 0 is what "all" sends and not a status an order has.
    const QList<int> expected{0, 1, 2, 4, 8};
    // Tab 3 is skipped because the open already loaded it. Five requests in all: the opening one
    // plus one for each of the four tabs visited.
    for (int tab : {0, 1, 2, 4}) {
        reply(page(someOrders(1, expected[tab] ? expected[tab] : 16)));
        list->switchPressed(tab);
        settle();
        settle();
        EXPECT_EQ(lastParam("status"), QString::number(expected[tab]));
        EXPECT_EQ(list->currentSwitchIndex(), tab);
    }
    EXPECT_EQ(sent("order.getList"), 5);
}

TEST_F(OrderListTest, TabsKeepTheirOffsetAndGoStaleAfterHalfAnHour)
{
    auto list = openOrders(page(someOrders(12)));
    // Scrolls tab 0 to 400 so the test can see whether the offset survives a round trip to another
    // tab.
    table(*list)->setContentOffset({0, 400});
    reply(page(someOrders(2, 1)));
    list->switchPressed(1);
    settle();
    settle();
    // Only one settle here: tab 0's page is still fresh, so nothing is sent and the kept offset is
    // restored.
    list->switchPressed(0);
    settle();
    EXPECT_EQ(table(*list)->contentOffset().y, 400);
    EXPECT_EQ(sent("order.getList"), 2) << "a fresh tab is not asked again";

    // 1801 s is just past the 1800 s limit, so tab 1's page, loaded at the start, counts as stale.
    advance(1801);
    reply(page(someOrders(2, 1)));
    list->switchPressed(1);
    settle();
    settle();
    EXPECT_EQ(sent("order.getList"), 3) << "stale after 1800 s";
    EXPECT_EQ(lastParam("status"), QStringLiteral("1"));
}

TEST_F(OrderListTest, AReplyLandsInTheTabThatAsked)
{
    auto list = openOrders(page(someOrders(1)));
    // Tab 1 asks; before its reply comes the user goes on to tab 2.
    reply(page(someOrders(3, 1)));
    // Replies go out in the order they are asked for. Tab 1's request gets the three orders and
    // tab 2's the empty page, so the three must land in tab 1's holder even though tab 2 is shown
    // when they come.
    reply(page({}));
    list->switchPressed(1);
    list->refreshData();
    ASSERT_TRUE(list->dataSourceArray[1]->isLoading);
    list->switchPressed(2);
    settle();
    settle();
    EXPECT_EQ(list->dataSourceArray[1]->listArray().size(), 3);
    EXPECT_FALSE(list->dataSourceArray[1]->isLoading);
    EXPECT_TRUE(list->dataSourceArray[2]->listArray().isEmpty());
    EXPECT_EQ(rows(*list), 1) << "tab 2 shows its empty row";
    // A tab with no orders shows one placeholder row, 255 high.
    EXPECT_EQ(table(*list)->rectForRowAtIndexPath({0, 0}).size.height, 255);

    list->switchPressed(1);
    settle();
    EXPECT_EQ(rows(*list), 3);
}

TEST_F(OrderListTest, RowsAndHeights)
{
    // Three orders: three rows; four: five, the last the load-more row.
    auto three = openOrders(page(someOrders(3)));
    EXPECT_EQ(rows(*three), 3);
    // Four orders give five rows: the row at index 4 is the load-more row, 30 high.
    auto four = openOrders(page(someOrders(4)));
    EXPECT_EQ(rows(*four), 5);
    EXPECT_EQ(table(*four)->rectForRowAtIndexPath({0, 4}).size.height, 30);

    struct Case {
        int lines, shops;
        double height;
        bool strip, avatar;
    };
    // Heights grow by 80 per line: 112, 192, 272 for 0, 1 and 2 lines. From three lines on the row
    // stops at 317 and a strip with the count of goods shows instead. Two shops hide the shop
    // keeper's avatar.
    for (const Case& c : {Case{0, 1, 112, false, true}, Case{1, 1, 192, false, true}, Case{2, 1, 272, false, true},
                          Case{3, 1, 317, true, true}, Case{5, 2, 317, true, false}}) {
        QOVAOrderData order(orderJson("C1", 16, c.lines, c.shops));
        EXPECT_EQ(OrderCell::heightForCellWithOrderData(order), c.height) << c.lines;
        auto row = OrderCell::create();
        row->layoutCellWithOrderData(std::make_shared<QOVAOrderData>(order));
        EXPECT_EQ(!row->totalView->isHidden(), c.strip);
        if (c.strip)
            EXPECT_EQ(row->totalLabel->text(), QStringLiteral("-  共%1个宝贝  -").arg(c.lines));
        EXPECT_EQ(!row->shopKeeperAvatar->isHidden(), c.avatar);
        // The status strip ends one point above the row's bottom, whatever the number of lines.
        EXPECT_EQ(row->orderStateView->bottom(), c.height - 1) << c.lines;
    }
}

TEST_F(OrderListTest, StatusTable)
{
    struct Case {
        int status;
        QVariantMap extra;
        QString status_, red, tip;
        bool green;
    };
    // Columns: status, extra keys, status label, red button title, tip and whether the green
    // button shows. Red titles carry two trailing spaces and are compared as they are.
    const QList<Case> cases{
        {1, {{"statusDescription", "请在23小时内付款"}}, "未付款订单", "去结算  ", "", false},
        {2, {}, "已付款", "", "等待卖家发货", false},
        {4, {}, "已发货", "确认收货  ", "", true},
        {8, {{"canComment", true}}, "已收货", "去评价  ", "", false},
        {8, {}, "已收货", "", "", false},
        {16, {{"canComment", true}}, "已完成", "追加评价  ", "", false},
        {16, {{"canComment", true}, {"isAppendComment", true}}, "已完成", "", "订单已完成", false},
        {32, {}, "已取消", "", "订单已取消", false},
        {64, {}, "已退款", "", "订单已退款", false},
        {128, {}, "已评价", "", "订单已评价", false},
    };
    // A hidden button or tip is compared as an empty string, so one column checks both whether it
    // shows and what it says.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        OrderStateView view(355, 0);
        view.layoutViewWithOrderData(QOVAOrderData(orderJson("D1", c.status, 1, 1, c.extra)));
        EXPECT_EQ(view.statusLabel->text(), c.status_);
        EXPECT_EQ(view.redButton->isHidden() ? QString() : view.redButton->currentTitle(), c.red);
        EXPECT_EQ(view.tipLabel->isHidden() ? QString() : view.tipLabel->text(), c.tip);
        EXPECT_EQ(!view.greenButton->isHidden(), c.green);
        // Statuses 1 and 2 put the label at 15; every later status puts it at 22.
        EXPECT_EQ(view.statusLabel->top(), c.status <= 2 ? 15 : 22);
    }
    // A status-1 order that is sold out cannot be paid from its row.
    QVariantMap soldOut = orderJson("D2", 1, 1);
    // Replaces the groups with one shop holding one line marked sold out, which the order data
    // takes up as the order's own isSoldOut.
    soldOut["groups"] = keyed({QVariantMap{{"userId", 70}, {"goodsList", keyed({QVariantMap{{"goodsId", "1"}, {"isSoldOut", true}}})}}});
    ASSERT_TRUE(QOVAOrderData(soldOut).isSoldOut);
    OrderStateView view(355, 0);
    view.layoutViewWithOrderData(QOVAOrderData(soldOut));
    EXPECT_TRUE(view.redButton->isHidden());
}

TEST_F(OrderListTest, ReceiptIsConfirmedForTheOrderAskedAboutEvenAfterARefresh)
{
    auto list = openOrders(page({orderJson("E1", 4, 1), orderJson("E2", 16, 1)}));
    auto first = cell(*list, 0);
    // The green button of a status-4 order opens its detail with the shipment section expanded and
    // the list as the detail's delegate.
    first->orderStateView->greenPressed();
    settle();
    ASSERT_TRUE(detailOnTop());
    EXPECT_EQ(detailOnTop()->orderId, QStringLiteral("E1"));
    EXPECT_EQ(detailOnTop()->delegate.lock(), list);
    EXPECT_TRUE(detailOnTop()->isShippingExtend) << "opened to show the shipment";
    nav->popViewControllerAnimated(false);
    settle();

    // The red button of the same order only raises the confirmation alert; nothing is sent until
    // it is answered.
    first->orderStateView->redPressed();
    ASSERT_TRUE(list->receiptAlert);
    EXPECT_EQ(list->receiptAlert->message(), QStringLiteral("是否确认收货"));
    // A refresh lands under the alert with the orders in another order.
    reply(page({orderJson("E9", 4, 1), orderJson("E1", 4, 1)}));
    list->refreshView();
    settle();
    settle();
    ASSERT_EQ(list->orderAtRow(0)->orderId, QStringLiteral("E9"));

    // The first reply answers order.receiveGoods and the second the reload of tab 3, which the
    // list switches to after the confirmation.
    reply(okReply({}));
    reply(page({orderJson("E1", 8, 1)})); // the tab "待收货" reloads
    // Button index 0 of this alert is the one that sends order.receiveGoods.
    list->clickedButtonAtIndex(*list->receiptAlert, 0);
    settle();
    settle();
    const auto all = transport->requests();
    bool confirmed = false;
    // Scans every request sent, since the reload that follows the confirmation makes it no longer
    // the last one.
    for (const auto& r : all)
        if (feedstest::param(r, "method") == "order.receiveGoods") {
            EXPECT_EQ(feedstest::param(r, "orderId"), QStringLiteral("E1"));
            confirmed = true;
        }
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("确认成功")));
    EXPECT_EQ(list->currentSwitchIndex(), 3);

    // Row taps: an unpaid order opens checkout, any other the detail.
    auto paid = openOrders(page({orderJson("F1", 1, 1), orderJson("F2", 2, 1)}));
    paid->didSelectRowAtIndexPath(*table(*paid), {0, 1});
    settle();
    ASSERT_TRUE(detailOnTop());
    EXPECT_EQ(detailOnTop()->orderId, QStringLiteral("F2"));
    nav->popViewControllerAnimated(false);
    settle();
    // F1 has status 1: its tap pushes a screen that is not the list. Only that is checked, not
    // which screen it is.
    paid->didSelectRowAtIndexPath(*table(*paid), {0, 0});
    settle();
    EXPECT_NE(nav->topViewController(), paid);
}

TEST_F(OrderListTest, ChangeCallbacksMarkTabsAndSwitch)
{
    struct Case {
        const char* what;
        std::function<void(MyOrdersViewController&)> call;
        QList<int> marked;
        int target;
    };
    // For each callback: the tabs whose isRequested it clears, so they load again when chosen, and
    // the tab it switches to. Not paid, for example, marks tabs 0 and 1 and shows tab 1.
    const QList<Case> cases{
        {"paid", [](MyOrdersViewController& l) { l.paymentDone(true); }, {0, 2}, 2},
        {"not paid", [](MyOrdersViewController& l) { l.paymentDone(false); }, {0, 1}, 1},
        {"received", [](MyOrdersViewController& l) { l.enSureReceiveGoodsDone(); }, {0, 2, 3}, 3},
        {"reviewed", [](MyOrdersViewController& l) { l.commentOrderDone(); }, {0, 3, 4}, 4},
        {"followed up", [](MyOrdersViewController& l) { l.appendCommentDone(); }, {0, 4}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Registered for every getList, so any number of loads in this case find a reply.
        answer(QStringLiteral("order.getList"), page(someOrders(1)));
        auto list = openOrders(page(someOrders(1)));
        // Every tab is made loaded and fresh, so that any flag cleared or request sent afterwards
        // comes from the callback alone.
        for (auto& holder : list->dataSourceArray)
            holder->isRequested = true;
        for (auto& holder : list->dataSourceArray)
            holder->lastRefreshTime = base::now();
        const int before = sent("order.getList");
        c.call(*list);
        // The target tab is left out because switching to it starts its own load, which changes
        // its flag.
        for (int i = 0; i < 5; ++i)
            if (i != c.target)
                EXPECT_EQ(list->dataSourceArray[i]->isRequested, !c.marked.contains(i)) << i;
        EXPECT_EQ(list->currentSwitchIndex(), c.target);
        settle();
        settle();
        // Exactly one request goes out, for the target tab; the marked tabs wait until they are
        // chosen.
        EXPECT_EQ(sent("order.getList"), before + 1);
        EXPECT_EQ(lastParam("status"), QString::number(MyOrdersViewController::kTabStatus[c.target]));
    }
}

// An order changed while another screen showed (refunded on the shop's
// page, which no order method of the app tells): back on the list, the shown
// tab asks again and the others will when chosen; nothing changed, nothing
// is asked.
TEST_F(OrderListTest, OrdersChangedElsewhereAreAskedAgainOnComingBack)
{
    auto list = openOrders(page(someOrders(2, 4)), 3);
    // Tab 0 is marked loaded so the test can see it cleared after the change.
    list->dataSourceArray[0]->isRequested = true;
    const int before = sent("order.getList");
    const auto comeBack = [&] {
        nav->pushViewController(std::make_shared<ui::ViewController>(), false);
        settle();
        nav->popViewControllerAnimated(false);
        settle();
        settle();
    };
    comeBack();
    EXPECT_EQ(sent("order.getList"), before) << "nothing changed";

    reply(page(someOrders(1, 4)));
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    settle();
    // Bumping the shared ordersChanged counter while the list is covered is the only difference
    // from the first come-back, and it is what makes the shown tab ask again.
    ++QOVAGlobalInstance::sharedInstance()->ordersChanged;
    nav->popViewControllerAnimated(false);
    settle();
    settle();
    EXPECT_EQ(sent("order.getList"), before + 1);
    EXPECT_EQ(lastParam("status"), QStringLiteral("4"));
    EXPECT_FALSE(list->dataSourceArray[0]->isRequested) << "the other tabs ask when chosen";
}

TEST_F(OrderListTest, TheRefundListOnlyMarksItselfStale)
{
    show(std::make_shared<ui::ViewController>());
    reply(page({orderJson("R1", 64, 1), orderJson("R2", 64, 2)}));
    auto refunds = std::make_shared<RefundsOrderListViewController>();
    nav->pushViewController(refunds, false);
    settle();
    settle();
    // The refund list asks for status 64 alone and shows one row per order.
    EXPECT_EQ(lastParam("status"), QStringLiteral("64"));
    EXPECT_EQ(rows(*refunds), 2);

    // A review opened from here reports back: nothing reloads yet.
    auto review = std::make_shared<CommentGoodsViewController>(QStringLiteral("R1"));
    review->delegate = refunds;
    // The review screen's own load is given an order of status 8 with no goods.
    reply(okReply({{"status", 8}, {"goodsList", QVariantMap()}}));
    nav->pushViewController(review, false);
    settle();
    const int before = sent("order.getList");
    // Called while the review covers the list: the list only marks itself stale and sends nothing.
    refunds->commentOrderDone();
    settle();
    EXPECT_EQ(sent("order.getList"), before);
    // Coming back reloads from page 1.
    reply(page({orderJson("R2", 64, 2)}));
    nav->popViewControllerAnimated(false);
    settle();
    settle();
    EXPECT_EQ(sent("order.getList"), before + 1);
    // The reload starts again from page 1 rather than from the next page.
    EXPECT_EQ(lastParam("page"), QStringLiteral("1"));
    EXPECT_FALSE(savePicture(QStringLiteral("orders-refunds.png")).isEmpty());
}

TEST_F(OrderListTest, TheRefreshSpinnerFollowsTheTabShown)
{
    // Both tabs loaded once; then "全部" is pulled and its reply held.
    auto list = openOrders(page(someOrders(2)));
    reply(page(someOrders(1, 1)));
    list->switchPressed(1);
    settle();
    list->switchPressed(0);
    settle();
    // The spinner belongs to the shared pull-to-refresh header, so it must follow the tab shown,
    // not the last load to start.
    auto spinner = list->headerView.lock()->aivInR;
    ASSERT_FALSE(spinner->isAnimating());
    // Holding keeps the refresh's request unanswered until it is released below.
    transport->setHolding(true);
    // While the reply is held the clock moves on without waiting for it.
    loop().setIdleWaitLimit(0);
    list->refreshData();
    EXPECT_TRUE(spinner->isAnimating());

    list->switchPressed(1);
    // Advancing the clock by a second lets the header catch up with the tab switch.
    advance(1);
    EXPECT_FALSE(spinner->isAnimating()) << "the tab shown is not loading";
    list->switchPressed(0);
    advance(1);
    EXPECT_TRUE(spinner->isAnimating()) << "back on the tab whose refresh still runs";

    // The held request gets this page when it is released, and the spinner stops once tab 0's
    // refresh ends.
    reply(page(someOrders(2)));
    transport->releaseAll();
    transport->setHolding(false);
    loop().setIdleWaitLimit(30);
    settle();
    EXPECT_FALSE(spinner->isAnimating());
}

TEST_F(OrderListTest, AnotherTabsFailureEndsOnlyItsOwnLoad)
{
    // "待付款" is asked for the first time and "全部" pulled; both replies held.
    auto list = openOrders(page(someOrders(2)));
    transport->setHolding(true);
    loop().setIdleWaitLimit(0);
    // Tab 1 has never been loaded, so choosing it sends its first request, which is held, and the
    // holder is marked loading.
    list->switchPressed(1);
    advance(1);
    ASSERT_TRUE(list->dataSourceArray[1]->isLoading);
    list->switchPressed(0);
    advance(1);
    list->refreshData();
    auto spinner = list->headerView.lock()->aivInR;
    ASSERT_TRUE(spinner->isAnimating());
    // Two requests are held: tab 1's first load, then tab 0's refresh.
    ASSERT_EQ(transport->heldCount(), 2);

    // "待付款" fails: it is tipped and that tab may load again; "全部" still refreshes.
    reply(feedstest::serviceError(QStringLiteral("网络不给力")));
    // The first held request is tab 1's, so it is the one that gets the queued error.
    transport->release(0);
    // The other request stays held: its reply's coming is waited for.
    while (presenter->tips.isEmpty())
        runUntilIdle();
    // The second held request is still waiting, so the clock moves on by hand.
    advance(1);
    EXPECT_EQ(presenter->tips.value(0), QStringLiteral("网络不给力"));
    EXPECT_FALSE(list->dataSourceArray[1]->isLoading);
    // A failed load clears isRequested, so choosing tab 1 again asks once more.
    EXPECT_FALSE(list->dataSourceArray[1]->isRequested);
    EXPECT_TRUE(list->dataSourceArray[0]->isLoading);
    EXPECT_TRUE(spinner->isAnimating());

    reply(page(someOrders(3)));
    transport->releaseAll();
    transport->setHolding(false);
    loop().setIdleWaitLimit(30);
    settle();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_FALSE(list->dataSourceArray[0]->isLoading);
    // Tab 0's three orders fill three rows, with no load-more row.
    EXPECT_EQ(rows(*list), 3);
}

TEST_F(OrderListTest, RowsOfBothListsShowEachLinesRefundState)
{
    // Two lines of one shop: the first being refunded, the second refunded.
    QVariantMap order = orderJson("R1", 64, 2);
    // QVariantMap holds nested maps by value, so the group and its goods are copied out, changed
    // and written back level by level.
    QVariantMap group = order["groups"].toMap()["0"].toMap();
    QVariantMap goods = group["goodsList"].toMap();
    // The line keyed "0" gets refundStatus 32 and the line keyed "1" gets 8. They should read
    // "退款中" and "已退款".
    for (const auto& [key, refundStatus] : {std::pair{"0", 32}, std::pair{"1", 8}}) {
        QVariantMap line = goods[key].toMap();
        line["refundStatus"] = refundStatus;
        goods[key] = line;
    }
    group["goodsList"] = goods;
    // The order keeps only this edited shop group.
    order["groups"] = QVariantMap{{"0", group}};

    show(std::make_shared<ui::ViewController>());
    reply(page({order}));
    auto refunds = std::make_shared<RefundsOrderListViewController>();
    nav->pushViewController(refunds, false);
    settle();
    settle();
    auto orders = openOrders(page({order}));
    // Both lists are checked through their common base, since the line views come from the same
    // order cell.
    for (const auto& list : {std::static_pointer_cast<OrderListBase>(refunds), std::static_pointer_cast<OrderListBase>(orders)}) {
        auto row = cell(*list, 0);
        ASSERT_TRUE(row);
        const auto& lines = row->goodsListView->viewArray;
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0]->refundLabel->text(), QStringLiteral("退款中"));
        EXPECT_EQ(lines[1]->refundLabel->text(), QStringLiteral("已退款"));
        EXPECT_FALSE(lines[1]->refundLabel->isHidden());
        EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(lines[1]->sepLine)) << "a dotted line between the rows";
    }
}

TEST_F(OrderListTest, PicturesOfTheTabs)
{
    for (int tab = 0; tab < 5; ++tab) {
        // Tab 0's demo reply is stored under the plain method name, the others under the method
        // with the tab's status.
        const QString name = tab == 0 ? QStringLiteral("order.getList")
                                      : QStringLiteral("order.getList@status=%1").arg(MyOrdersViewController::kTabStatus[tab]);
        auto list = openOrders(feedstest::demoReply(name), tab);
        settle();
        EXPECT_GT(rows(*list), 0) << tab;
        EXPECT_FALSE(savePicture(QStringLiteral("orders-list-%1.png").arg(tab)).isEmpty());
    }
    // An empty tab still has one row, the placeholder.
    auto empty = openOrders(page({}), 2);
    EXPECT_EQ(rows(*empty), 1);
    EXPECT_FALSE(savePicture(QStringLiteral("orders-list-empty.png")).isEmpty());
}

} // namespace

#include "platform/views/touch_simulator.h"

namespace {

TEST_F(OrderListTest, AFingerOnAnOrderRowOpensTheOrder)
{
    auto list = openOrders(page({orderJson("G1", 2, 1), orderJson("G2", 2, 1)}));
    const ui::Rect row = table(*list)->rectForRowAtIndexPath({0, 0});
    // 90 points below the row's top falls in the first goods line. The point is converted out of
    // the table's coordinates for the touch simulator, which taps on the window.
    const ui::Point onRow = table(*list)->convertPointTo({row.midX(), row.minY() + 90}, nullptr);
    ui::TouchSimulator(window).tap(onRow); // on the first goods line of the order
    settle();
    ASSERT_TRUE(detailOnTop());
    EXPECT_EQ(detailOnTop()->orderId, QStringLiteral("G1"));
}

} // namespace
