/*
 * Exercises the WeChat agent-pay screen. It checks the 20-character message limit and how it waits
 * for an input method's composition, the message cards and the text each keeps, and that a second
 * press is ignored while an order is being placed, with the returned order id reused afterwards.
 * It also checks when back leaves the checkout flow, and the laid-out page. The fixture queues the
 * cards reply, builds the order from the demo preview reply, shows the screen and runs until idle,
 * so the cards have loaded before each test.
 */
#include "orders/checkout/PaymentViewController.h"
#include "orders/checkout/WeChatAgentPayViewController.h"
#include "tests/orders/orders_support.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAOrderData.h"
#include "platform/base/json.h"
#include "platform/base/notification_center.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/keyboard.h"
#include "platform/views/text_field.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using orderstest::okReply;

class PayForMeTest : public orderstest::OrdersScreenTest {
protected:
    // The tests change the keyboard's input language, so it is reset before the base teardown to
    // keep it from leaking into the next test.
    void TearDown() override
    {
        ui::Keyboard::setInputLanguage({});
        OrdersScreenTest::TearDown();
    }
    std::shared_ptr<WeChatAgentPayViewController> open(const QByteArray& cards = feedstest::demoReply("order.getPayForAgentCopyWriter"))
    {
        reply(cards);
        auto order = std::make_shared<QOVAOrderData>(
            base::parseJson(feedstest::demoReply("order.preview")).toMap().value("data").toMap());
        auto screen = std::make_shared<WeChatAgentPayViewController>();
        screen->orderData = order;
        show(screen);
        runUntilIdle();
        return screen;
    }
};

TEST_F(PayForMeTest, TheLimitWaitsForAChineseCompositionAndCutsWholeCharacters)
{
    auto screen = open();
    auto& field = *screen->textField;
    ASSERT_TRUE(field.becomeFirstResponder());
    field.setText(QString());

    // Latin keyboard: 21 characters are cut to 20 at once, with the tip.
    ui::Keyboard::setInputLanguage("en-US");
    // One insertion of 21 letters is cut to 20 and gives a single tip.
    field.insertText(QString(21, QLatin1Char('a')));
    EXPECT_EQ(field.text(), QString(20, QLatin1Char('a')));
    EXPECT_EQ(presenter->tips, QStringList{"最多输入20个字符哦"});

    // Chinese input method: nothing is cut while letters are composed.
    field.setText(QString(18, QChar(0x597D)));
    presenter->tips.clear();
    ui::Keyboard::setInputLanguage("zh-Hans");
    // While "nihao" is marked, the field holds 18 + 5 = 23 units, over the limit, yet nothing is
    // cut and no tip is shown.
    field.setMarkedText("nihao", {5, 0});
    EXPECT_EQ(field.text().size(), 23);
    EXPECT_TRUE(presenter->tips.isEmpty());
    // Committing three characters makes 21, which is cut to 20: the first two characters are kept
    // and one tip is shown.
    field.insertText(QStringLiteral("你好呀")); // committed
    EXPECT_EQ(field.text(), QString(18, QChar(0x597D)) + QStringLiteral("你好"));
    EXPECT_EQ(presenter->tips.size(), 1);

    // A character of two units is never split.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The limit counts UTF-16 units. 19 + 2 = 21 is over 20, so the two-unit character is dropped
    // whole and 19 remain. With 18 letters it fits at exactly 20, and only the trailing "b" goes.
    EXPECT_EQ(WeChatAgentPayViewController::cutToLimit(QString(19, 'a') + smile, 20), QString(19, 'a'));
    EXPECT_EQ(WeChatAgentPayViewController::cutToLimit(QString(18, 'a') + smile + "b", 20), QString(18, 'a') + smile);
}

TEST_F(PayForMeTest, CardsSwitchTheFieldAndKeepTheirText)
{
    auto screen = open();
    ASSERT_EQ(screen->teletextDataArray.size(), 2);
    EXPECT_EQ(screen->textField->text(), QStringLiteral("亲爱的，帮我付一下吧～")) << "a preset card";
    EXPECT_EQ(screen->leftArrow->alpha(), 0);
    screen->textField->becomeFirstResponder();
    screen->textField->setText(QStringLiteral("改过的话"));
    screen->textField->resignFirstResponder();
    // Here 202 moves to the next card and 201 back. The edited text of the first card is kept
    // while the second card, which has no text of its own, shows its placeholder.
    screen->arrowTapped(202);
    advance(1);
    EXPECT_EQ(screen->currentTeletextData.lock(), screen->teletextDataArray[1]);
    EXPECT_TRUE(screen->textField->text().isEmpty());
    EXPECT_EQ(screen->textField->placeholder(), QStringLiteral("给好友留句话（最多20字）"));
    // On the last card the right arrow fades out, as the left one does on the first.
    EXPECT_EQ(screen->rightArrow->alpha(), 0);
    screen->arrowTapped(201);
    advance(1);
    EXPECT_EQ(screen->textField->text(), QStringLiteral("改过的话"));
}

TEST_F(PayForMeTest, OneOrderAtATimeAndTheOrderIdIsReused)
{
    auto screen = open();
    // The last "order.pay" sent.
    auto lastPay = [this] {
        const auto all = transport->requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (feedstest::param(*it, "method") == "order.pay")
                return *it;
        return net::HttpRequest();
    };
    // The cart count is a shared global. It is set here, checked after placing and reset at the
    // end, so other tests do not see it.
    QOVAGlobalInstance::sharedInstance()->cartCount = 3;
    answer("cart.get", orderstest::cartReply({orderstest::cartGroup(71, {orderstest::cartLine("4", 14, 99.9f, 1, 5)})}));
    // With the first pay request held, the second press comes while that request is still running.
    // No second order is sent and the send button stays disabled.
    transport->setHolding(true);
    screen->wechatAgentPayPressed();
    screen->wechatAgentPayPressed();
    EXPECT_EQ(sent("order.pay"), 1) << "a second press while the first runs places nothing";
    EXPECT_FALSE(screen->sendButton->isEnabled());
    reply(feedstest::demoReply("order.pay"));
    transport->releaseAll();
    transport->setHolding(false);
    runUntilIdle();
    // After placing, the cart is read again; the scripted cart holds one line, so the count drops
    // from 3 to 1.
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->cartCount, 1) << "the placed order took its goods out of the cart";
    const auto first = lastPay();
    EXPECT_EQ(feedstest::param(first, "paymentType"), "64");
    EXPECT_EQ(feedstest::param(first, "agentCopyWriterId"), "11");
    EXPECT_EQ(feedstest::param(first, "agentContent"), QStringLiteral("亲爱的，帮我付一下吧～"));
    EXPECT_EQ(feedstest::param(first, "goods[0][skuId]"), "880101");
    EXPECT_EQ(screen->wechatPayUrl, "http://127.0.0.1:8080/pay/20261212150001");

    // The second press reuses the order id from the first reply and sends no goods lines.
    reply(feedstest::demoReply("order.pay"));
    screen->wechatAgentPayPressed();
    runUntilIdle();
    EXPECT_EQ(feedstest::param(lastPay(), "orderId"), "20261212150001");
    EXPECT_TRUE(feedstest::param(lastPay(), "goods[0][skuId]").isEmpty());
    QOVAGlobalInstance::sharedInstance()->cartCount = 0;
}

TEST_F(PayForMeTest, BackLeavesTheFlowOnlyAfterAShareThisScreenStarted)
{
    auto root = std::make_shared<QOVAViewController>();
    show(root);
    auto checkout = std::make_shared<PaymentViewController>();
    reply(feedstest::demoReply("order.preview"));
    nav->pushViewController(checkout, false);
    reply(feedstest::demoReply("order.getPayForAgentCopyWriter"));
    auto screen = std::make_shared<WeChatAgentPayViewController>();
    screen->orderData = std::make_shared<QOVAOrderData>();
    nav->pushViewController(screen, false);
    runUntilIdle();

    // Someone else's share does not count.
    base::NotificationCenter::defaultCenter().post("SHARE_UTILS_SUCCESS", 1);
    EXPECT_FALSE(screen->isWechatShared());
    reply(feedstest::demoReply("order.pay"));
    screen->wechatAgentPayPressed();
    runUntilIdle();
    base::NotificationCenter::defaultCenter().post("SHARE_UTILS_FAILED", 1);
    EXPECT_FALSE(screen->isWechatShared());
    base::NotificationCenter::defaultCenter().post("SHARE_UTILS_SUCCESS", 1);
    EXPECT_TRUE(screen->isWechatShared());
    ui::Button back;
    // After a share has started, back pops past both this screen and the checkout to the root.
    screen->naviBarLeftPressed(back);
    advance(1);
    EXPECT_EQ(nav->topViewController(), root) << "below the checkout";
}

TEST_F(PayForMeTest, PictureOfPayForMe)
{
    auto screen = open();
    settle();
    savePicture("pay-for-me.png");
    // The page shows once the cards have come: the order's amount, both
    // cards side by side on the strip with the first one's message, only
    // the arrow to the next card, and the send button on the ticket.
    EXPECT_FALSE(screen->scrollView->isHidden());
    // The amount comes from the demo preview order; the card strip is one screen wide per card.
    EXPECT_EQ(screen->amountLabel->text(), QStringLiteral("代付金额：￥366.00"));
    ASSERT_EQ(screen->teletextDataArray.size(), 2);
    EXPECT_EQ(screen->teletextScrollView->contentSize().width, 2 * screen->teletextScrollView->width());
    EXPECT_EQ(screen->textField->text(), QStringLiteral("亲爱的，帮我付一下吧～"));
    EXPECT_EQ(screen->leftArrow->alpha(), 0);
    EXPECT_EQ(screen->rightArrow->alpha(), 1);
    EXPECT_EQ(screen->sendButton->width(), 167);
    EXPECT_FALSE(screen->sendButton->imageForState(ui::ControlStates::Normal).isNull());
    const QString tips = orderstest::viewText(*screen->view());
    EXPECT_TRUE(tips.contains(QStringLiteral("3.代付请求将在24小时过期，要快一点哦~")));
}

} // namespace
