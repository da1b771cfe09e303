/*
 * Drives OrderDetailViewController through scripted order.getInfo replies built by detailJson. The
 * tests check which table sections get a height, which action button shows, and what the screen
 * opens through the screen directory. Each open() pushes a fresh detail over a plain root with its
 * reply already queued, then settles. Its delegate is an Opener that records which state-change
 * callbacks reached it. Heights are read from the header rects, so a section with no content reads
 * 0.
 */
#include "orders/order/OrderDetailViewController.h"
#include "orders/review/CommentGoodsViewController.h"
#include "orders/checkout/PaymentCell.h"
#include "tests/orders/orders_support.h"

#include "core/QOVAOrderData.h"
#include "platform/device/url_opener.h"
#include "platform/views/alert_view.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/touch_simulator.h"
#include "core/QOVAGlobalInstance.h"
#include "core/StartupContentData.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/TouchAbleTableView.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using orderstest::keyed;
using orderstest::okReply;
using S = OrderDetailViewController::Section;

// Builds a one-shop order "A1" with two goods lines priced 159 and 89 (248 in all). The extra keys
// are inserted last, so any key already present, such as groups or status, is replaced.
QVariantMap detailJson(int status, const QVariantMap& extra = {})
{
    QVariantList goods{QVariantMap{{"goodsId", "5101"}, {"name", "碎花连衣裙"}, {"count", 1}, {"stock", 9}, {"price", 159}},
                       QVariantMap{{"goodsId", "5102"}, {"name", "针织开衫"}, {"count", 1}, {"stock", 9}, {"price", 89}}};
    QVariantMap order{{"orderId", "A1"}, {"status", status}, {"price", 248}, {"statusDescription", "请在23小时内付款"},
                      {"groups", keyed({QVariantMap{{"userId", 70}, {"username", "小鹿的衣橱"}, {"goodsList", keyed(goods)}}})}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        order.insert(it.key(), it.value());
    return order;
}

// Claims every optional delegate operation so the screen calls through, and keeps those calls in
// order in calls.
class Opener : public OrderStateChangeDelegate {
public:
    bool implements(Op) const override { return true; }
    void commentOrderDone() override { calls << "comment"; }
    void enSureReceiveGoodsDone() override { calls << "received"; }
    QStringList calls;
};

class OrderDetailTest : public orderstest::OrdersScreenTest {
protected:
    std::shared_ptr<OrderDetailViewController> open(const QVariantMap& order, bool shipping = false)
    {
        // Each call starts a new stack with a plain root. The reply is queued first so that it
        // answers the order.getInfo the detail sends once pushed.
        show(std::make_shared<ui::ViewController>());
        reply(okReply(order));
        auto detail = std::make_shared<OrderDetailViewController>(QStringLiteral("A1"));
        detail->delegate = opener;
        // When set, the detail opens with the shipment expanded. LogisticsExpandsAndTurnsItsArrow
        // shows that the flag is cleared once the screen has scrolled to it.
        detail->isShowShippingInfo = shipping;
        nav->pushViewController(detail, false);
        settle();
        return detail;
    }
    static double header(OrderDetailViewController& d, int section)
    {
        return d.tableView->rectForHeaderInSection(section).size.height;
    }
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

TEST_F(OrderDetailTest, SectionsFollowTheFields)
{
    // Status 32 with no optional fields. Only order info, goods count, feedback and the shop's
    // postage row have height; the other listed sections read 0.
    auto bare = open(detailJson(32));
    EXPECT_EQ(lastParam("method"), QStringLiteral("order.getInfo"));
    EXPECT_EQ(header(*bare, S::OrderInfo), 78);
    for (int s : {S::ConnectShopKeeper, S::Harvesting, S::LogisticsInfo, S::LogisticsSource, S::Message, S::Benefit, S::ChangeLog})
        EXPECT_EQ(header(*bare, s), 0) << s;
    EXPECT_EQ(header(*bare, S::GoodsCount), 35);
    EXPECT_EQ(header(*bare, S::FeedBack), 55) << "no support phone";
    EXPECT_EQ(bare->tableView->numberOfRowsInSection(S::Goods), 2);
    EXPECT_EQ(header(*bare, S::GroupBenefit), 38) << "the shop's postage row";

    // Adds a chat link, a shipping address, two change-log entries and support phone and time,
    // each of which gives its section a height.
    auto full = open(detailJson(4, {{"chatLink", "chat://70"},
                                    {"shippingInfo", QVariantMap{{"name", "林小雨"}, {"phone", "13800138000"}, {"provinceId", 44},
                                                                 {"cityId", 4403}, {"countyId", 440305}, {"address", "科技园"}}},
                                    {"changeLog", keyed({"2026-12-01 已付款", "2026-12-02 已发货"})},
                                    {"supportPhone", "400 820 8820"},
                                    {"supportTime", "9:00-21:00"}}));
    EXPECT_EQ(header(*full, S::ConnectShopKeeper), 45);
    // A lower bound of 70 + 33 + 12 = 115 rather than an exact height.
    EXPECT_GE(header(*full, S::Harvesting), 70 + 33 + 12);
    // Each change-log entry adds 23 to a base of 100, so two entries give 146.
    EXPECT_EQ(header(*full, S::ChangeLog), 2 * 23 + 100);
    EXPECT_EQ(header(*full, S::FeedBack), 100);

    // The first shop's benefits: its package discount above the postage.
    auto withPackage = detailJson(4);
    // QVariantMap values are copies, so the first group is edited and then written back under its
    // own key. The package discount adds a second 38-high row, 76 in all.
    auto groups = withPackage["groups"].toMap();
    auto group = groups.first().toMap();
    group["packageDiscount"] = QVariantMap{{"title", "搭配减"}, {"detail", "满2件减20元"}};
    group["shippingName"] = "包邮";
    groups[groups.firstKey()] = group;
    withPackage["groups"] = groups;
    auto packaged = open(withPackage);
    EXPECT_EQ(header(*packaged, S::GroupBenefit), 2 * 38);

    // The phone goes into the address percent-encoded.
    device::clearOpenedURLs();
    // The spaces in the support phone must reach the telprompt URL as %20.
    full->callSupportPhone();
    ASSERT_EQ(device::openedURLs().size(), 1);
    EXPECT_EQ(device::openedURLs().first().toString(QUrl::FullyEncoded), QStringLiteral("telprompt:400%20820%208820"));
    EXPECT_FALSE(savePicture(QStringLiteral("orders-detail-4.png")).isEmpty());
}

TEST_F(OrderDetailTest, ActionButtonByStatus)
{
    // An empty title means that no button is visible.
    struct Case {
        int status;
        QVariantMap extra;
        QString title; // empty: no button
    };
    // Status 8 needs canComment. Statuses 16 and 128 offer an appended review unless
    // isAppendComment is set. Statuses 32 and 64 show no button even when commenting is allowed.
    const QList<Case> cases{
        {1, {}, ""},
        {2, {{"canRemindShipping", true}}, "提醒发货"},
        {4, {}, "确认收货"},
        {8, {{"canComment", true}}, "去评价"},
        {8, {}, ""},
        {16, {{"canComment", true}}, "追加评价"},
        {16, {{"canComment", true}, {"isAppendComment", true}}, ""},
        {128, {{"canComment", true}}, "追加评价"},
        {32, {{"canComment", true}}, ""},
        {64, {{"canComment", true}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto detail = open(detailJson(c.status, c.extra));
        // Builds the order-info header first so that actionButton reflects this order. The screen
        // holds the button weakly, so lock() may come back empty.
        detail->headerForSection(S::OrderInfo);
        auto button = detail->actionButton.lock();
        const QString shown = button && !button->isHidden() ? button->currentTitle() : QString();
        EXPECT_EQ(shown, c.title);
    }
    // Status 2 without reminding offered: no button.
    auto quiet = open(detailJson(2));
    auto button = quiet->actionButton.lock();
    EXPECT_TRUE(!button || button->isHidden());
}

TEST_F(OrderDetailTest, AReminderTurnsTheButtonGreyAndInert)
{
    auto detail = open(detailJson(2, {{"canRemindShipping", true}}));
    // Answers the reminder. Success shows a tip and clears canRemindShipping on the local order
    // data.
    reply(okReply({}));
    detail->actionPressed();
    settle();
    EXPECT_EQ(lastParam("method"), QStringLiteral("order.remindShipping"));
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("发送成功"));
    auto button = detail->actionButton.lock();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_FALSE(detail->orderData->canRemindShipping);
    // A reload that no longer offers reminding keeps it grey, not hidden.
    reply(okReply(detailJson(2)));
    detail->getOrderInfo();
    settle();
    detail->headerForSection(S::OrderInfo);
    button = detail->actionButton.lock();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isHidden());
    EXPECT_FALSE(button->isUserInteractionEnabled());
}

TEST_F(OrderDetailTest, ASecondPressWhileTheReminderRunsSendsNothing)
{
    auto detail = open(detailJson(2, {{"canRemindShipping", true}}));
    // Scripts a service error for order.remindShipping.
    answer("order.remindShipping", feedstest::serviceError(QStringLiteral("稍后再试")));
    // Holding keeps the first reminder pending, so the second press happens while it runs and must
    // send nothing.
    transport->setHolding(true);
    detail->actionPressed();
    detail->actionPressed();
    EXPECT_EQ(sent("order.remindShipping"), 1);
    transport->releaseAll();
    transport->setHolding(false);
    settle();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("稍后再试"));
    // Refused: the button may be pressed again.
    detail->actionPressed();
    settle();
    EXPECT_EQ(sent("order.remindShipping"), 2);
}

TEST_F(OrderDetailTest, AGoodsLinesRefundStateOpensTheRefundPage)
{
    QStringList presented;
    // The web page recorder names each page after its URL. The modal recorder collects those
    // names, so the test can see which link was presented.
    screens::directory().uiKit.webPage.fill([](const QString& url, bool, bool) {
        auto page = std::make_shared<QOVAViewController>();
        page->trackedViewName = url;
        return page;
    });
    screens::directory().appShell.presentModalNavi.fill(
        [&presented](const screens::Screen& page) {
            presented << std::dynamic_pointer_cast<QOVAViewController>(page)->trackedViewName;
        });
    // Only the second goods line gets refundStatus 4; the first has no refund state at all.
    QVariantMap order = detailJson(2, {{"requestLink", "http://127.0.0.1:8080/refund/A1"}});
    QVariantMap group = order["groups"].toMap()["0"].toMap();
    QVariantMap goods = group["goodsList"].toMap();
    QVariantMap second = goods["1"].toMap();
    second["refundStatus"] = 4;
    goods["1"] = second;
    group["goodsList"] = goods;
    order["groups"] = QVariantMap{{"0", group}};
    auto detail = open(order);

    // Finds the PaymentGoodsView inside the i-th goods cell, or an empty pointer if the cell has
    // none.
    auto row = [&](int i) {
        auto cell = detail->tableView->cellForRowAtIndexPath({S::Goods, i});
        for (const auto& child : cell->contentView()->subviews())
            if (auto view = std::dynamic_pointer_cast<PaymentGoodsView>(child))
                return view;
        return std::shared_ptr<PaymentGoodsView>();
    };
    auto first = row(0), refused = row(1);
    ASSERT_TRUE(first && refused);
    EXPECT_TRUE(first->refundLabel->isHidden());
    EXPECT_EQ(refused->refundLabel->text(), QStringLiteral("退款驳回"));
    // The first row's separator is a plain view, while the second row's is an image view (the
    // dotted line).
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::ImageView>(first->sepLine));
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(refused->sepLine)) << "a dotted line above the second row";
    EXPECT_TRUE(refused->refundLabel->isUserInteractionEnabled()) << "the detail answers a tap on it";
    refused->refundAction();
    EXPECT_EQ(presented, QStringList{"http://127.0.0.1:8080/refund/A1"});
}

TEST_F(OrderDetailTest, TheOrderIsAskedAgainWhenItsRefundPageCloses)
{
    screens::directory().uiKit.webPage.fill(
        [](const QString&, bool, bool) -> screens::Screen { return std::make_shared<QOVAViewController>(); });
    // Presenting onto nav lets the later dismissViewControllerAnimated close the page.
    screens::directory().appShell.presentModalNavi.fill([this](const screens::Screen& page) { nav->presentViewController(page, false); });
    const QVariantMap link{{"requestLink", "http://127.0.0.1:8080/refund"}};
    auto detail = open(detailJson(4, link));
    // The number of getInfo requests so far. No reload may happen while the refund page shows, and
    // exactly one must happen after it closes.
    const int loads = sent("order.getInfo");
    detail->refund();
    settle();
    EXPECT_EQ(sent("order.getInfo"), loads) << "nothing asked while the page shows";

    // Refunded on the page, which the user closes.
    reply(okReply(detailJson(64, link)));
    nav->dismissViewControllerAnimated(false);
    settle();
    EXPECT_EQ(sent("order.getInfo"), loads + 1);
    ASSERT_TRUE(detail->orderData);
    EXPECT_EQ(detail->orderData->status, 64);
    EXPECT_EQ(header(*detail, S::OrderInfo), 78) << "no refund row and no receipt for a refunded order";
}

TEST_F(OrderDetailTest, RefundRowAndReceipt)
{
    // With a refund link, statuses whose bit is set in 0x9e (2, 4, 8, 16 and 128) get the 123-high
    // header. Statuses 1, 32 and 64 stay at 78. Without a link, status 4 stays at 78 too.
    for (int status : {1, 2, 4, 8, 16, 32, 64, 128}) {
        auto detail = open(detailJson(status, {{"requestLink", "http://127.0.0.1:8080/refund"}}));
        EXPECT_EQ(header(*detail, S::OrderInfo), (status & 0x9e) ? 123 : 78) << status;
    }
    auto noLink = open(detailJson(4));
    EXPECT_EQ(header(*noLink, S::OrderInfo), 78);

    // Confirming receipt tells the opener and reloads the order.
    noLink->actionPressed();
    ASSERT_TRUE(noLink->receiptAlert);
    reply(okReply({}));
    reply(okReply(detailJson(8, {{"canComment", true}})));
    noLink->clickedButtonAtIndex(*noLink->receiptAlert, 0);
    settle();
    EXPECT_EQ(opener->calls, QStringList{"received"});
    EXPECT_EQ(noLink->orderData->status, 8);
    noLink->headerForSection(S::OrderInfo);
    EXPECT_EQ(noLink->actionButton.lock()->currentTitle(), QStringLiteral("去评价"));

    // A review submitted from here is passed on, then the order reloads.
    const int loads = sent("order.getInfo");
    reply(okReply(detailJson(128)));
    // Reached here as the review screen's delegate. It is passed on to the opener and reloads the
    // order once.
    noLink->commentOrderDone();
    settle();
    EXPECT_EQ(opener->calls.last(), QStringLiteral("comment"));
    EXPECT_EQ(sent("order.getInfo"), loads + 1);
}

TEST_F(OrderDetailTest, LogisticsExpandsAndTurnsItsArrow)
{
    // Three steps give two step rows once expanded, and a single step gives none, so the rows hold
    // every step after the first.
    const QVariantMap shipping{{"shippingId", "SF1234567890"},
                               {"shippingStatus", keyed({QVariantMap{{"description", "派送中"}, {"createTime", 1765500000}},
                                                         QVariantMap{{"description", "到达深圳转运中心"}, {"createTime", 1765400000}},
                                                         QVariantMap{{"description", "已揽收"}, {"createTime", 1765300000}}})},
                               {"shippingProvider", QVariantMap{{"name", "顺丰速运"}}}};
    auto detail = open(detailJson(4, shipping));
    EXPECT_EQ(header(*detail, S::LogisticsInfo), 119);
    EXPECT_EQ(detail->tableView->numberOfRowsInSection(S::LogisticsSteps), 0);
    EXPECT_EQ(header(*detail, S::LogisticsSource), 0);
    auto arrow = detail->arrowImageView.lock();
    ASSERT_TRUE(arrow);
    // The b entry of a rotation by θ is sin θ. The arrow sits at π/2 while collapsed and at 3π/2
    // once expanded.
    EXPECT_NEAR(arrow->transform().b, std::sin(M_PI / 2), 1e-9);

    // Expands the logistics. The source header (45) appears only from then on.
    detail->externLogistics();
    settle();
    EXPECT_NEAR(arrow->transform().b, std::sin(3 * M_PI / 2), 1e-9);
    EXPECT_EQ(detail->tableView->numberOfRowsInSection(S::LogisticsSteps), 2);
    EXPECT_EQ(header(*detail, S::LogisticsSource), 45);

    // Opened to show the shipment: expanded at once.
    auto shown = open(detailJson(4, shipping), true);
    EXPECT_TRUE(shown->isShippingExtend);
    EXPECT_FALSE(shown->isShowShippingInfo) << "scrolled once";
    EXPECT_EQ(shown->tableView->numberOfRowsInSection(S::LogisticsSteps), 2);
    EXPECT_FALSE(savePicture(QStringLiteral("orders-detail-shipping.png")).isEmpty());

    // One step: no arrow, no rows.
    QVariantMap single = shipping;
    single["shippingStatus"] = keyed({QVariantMap{{"description", "已揽收"}, {"createTime", 1765300000}}});
    auto one = open(detailJson(4, single), true);
    EXPECT_FALSE(one->arrowImageView.lock());
    EXPECT_EQ(one->tableView->numberOfRowsInSection(S::LogisticsSteps), 0);
}

} // namespace

namespace {

TEST_F(OrderDetailTest, PicturesFromTheDemoReplies)
{
    // Each named demo reply gets its own stack and a picture named after the status it loaded.
    for (const QString& name : {QStringLiteral("order.getInfo"), QStringLiteral("order.getInfo@orderId=A20261209002"),
                                QStringLiteral("order.getInfo@orderId=A20261128003")}) {
        show(std::make_shared<ui::ViewController>());
        reply(feedstest::demoReply(name));
        auto detail = std::make_shared<OrderDetailViewController>(QStringLiteral("A1"));
        nav->pushViewController(detail, false);
        settle();
        ASSERT_TRUE(detail->orderData) << name.toStdString();
        EXPECT_FALSE(savePicture(QStringLiteral("orders-detail-state-%1.png").arg(detail->orderData->status)).isEmpty());
    }
}

} // namespace

namespace {

TEST_F(OrderDetailTest, ServicePromiseOpensItsHelpPage)
{
    QList<int> helpTypes;
    screens::directory().account.helpPage.fill([&helpTypes](int type, const QString&) {
        helpTypes << type;
        return std::make_shared<ui::ViewController>();
    });
    // kept holds the global service info so that it can be put back at the end; the test works on
    // a fresh one.
    auto& global = *QOVAGlobalInstance::sharedInstance();
    const auto kept = global.platformServiceInfo;
    auto info = std::make_shared<PlatformServiceInfo>();
    global.platformServiceInfo = info;

    // Without a promise picture URL the service tip has no height.
    auto none = open(detailJson(16));
    EXPECT_EQ(header(*none, S::ServiceTip), 0) << "no promise picture";

    info->promiseImageUrl = QStringLiteral("http://127.0.0.1:8080/img/promise.png");
    info->futurePromiseImageUrl = QStringLiteral("http://127.0.0.1:8080/img/future.png");
    for (const bool preSell : {false, true}) {
        auto detail = open(detailJson(16, {{"preSellOrder", preSell}}));
        auto block = detail->headerForSection(S::ServiceTip);
        ASSERT_TRUE(block);
        // The block is scrolled into view and laid out so that the simulated tap lands on it. A
        // normal order opens help type 3 and a pre-sell order type 4.
        detail->tableView->scrollRectToVisible(detail->tableView->rectForHeaderInSection(S::ServiceTip), false);
        window->layoutIfNeeded();
        ui::TouchSimulator(window).tap(*block);
        settle();
    }
    EXPECT_EQ(helpTypes, (QList<int>{3, 4}));
    global.platformServiceInfo = kept;
}

} // namespace

namespace {

TEST_F(OrderDetailTest, SellerChatAndComplaintCarryTheOrder)
{
    QStringList opened;
    // Records the user, order id and title. A null order is written as an empty id.
    screens::directory().community.orderChat.fill(
        [&opened](qint64 user, const std::shared_ptr<QOVAOrderData>& order, const QString& title) {
            opened << QStringLiteral("chat %1 %2 %3").arg(user).arg(order ? order->orderId : QString(), title);
            return std::make_shared<ui::ViewController>();
        });
    screens::directory().account.orderFeedbackList.fill([&opened](const QString& id) {
        opened << QStringLiteral("complaint %1").arg(id);
        return std::make_shared<ui::ViewController>();
    });
    auto detail = open(detailJson(4, {{"chatLink", "chat://70"}}));
    detail->connectShopKeeper();
    detail->feedBack();
    // The chat gets the shop's userId 70, order A1 and the shop's username as its title.
    EXPECT_EQ(opened, (QStringList{"chat 70 A1 小鹿的衣橱", "complaint A1"}));

    // A shop without a positive owner id: no chat.
    QVariantMap noOwner = detailJson(4);
    // The owner id is 0, so connectShopKeeper opens nothing and the list keeps its two entries.
    noOwner["groups"] = keyed({QVariantMap{{"userId", 0}, {"goodsList", QVariantMap()}}});
    auto nobody = open(noOwner);
    nobody->connectShopKeeper();
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(OrderDetailTest, AnOrderThatCannotBeLoadedSaysWhyOnTheEmptyScreen)
{
    show(std::make_shared<ui::ViewController>());
    reply(feedstest::serviceError(QStringLiteral("订单不存在")));
    auto detail = std::make_shared<OrderDetailViewController>(QStringLiteral("A9"));
    nav->pushViewController(detail, false);
    // A failed first load shows the service message both as a tip and as a word on the empty
    // screen. The table stays interactive and the order-info section stays at 0.
    settle();
    EXPECT_EQ(presenter->tips, QStringList{"订单不存在"});
    EXPECT_TRUE(detail->tableView->isUserInteractionEnabled());
    EXPECT_EQ(header(*detail, S::OrderInfo), 0) << "no section without an order";
    auto word = loadFailureWord(*detail->view());
    ASSERT_TRUE(word);
    // The word sits below the navigation bar rather than under it.
    EXPECT_GE(word->frame().origin.y, NaviBarView::kHeight) << "under the bar";
    EXPECT_EQ(word->newTextView->text(), QStringLiteral("订单不存在"));

    // The order comes with a later load: the word goes; a failure after
    // that keeps the order, with the tip alone.
    reply(okReply(detailJson(32)));
    // A later successful load removes the word. A failure after that leaves the loaded order in
    // place and only shows its tip.
    detail->getOrderInfo();
    settle();
    EXPECT_FALSE(loadFailureWord(*detail->view()));
    EXPECT_EQ(header(*detail, S::OrderInfo), 78);
    reply(feedstest::serviceError(QStringLiteral("稍后再试")));
    detail->getOrderInfo();
    settle();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("稍后再试"));
    EXPECT_FALSE(loadFailureWord(*detail->view()));
    EXPECT_EQ(header(*detail, S::OrderInfo), 78);
}

} // namespace
