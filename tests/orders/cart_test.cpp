/*
 * Tests for the shopping cart screen: which ticks survive a restart, shop and select-all ticks,
 * the rounded bottom total, deleting, one-at-a-time loading, timed discounts, checkout and saved
 * screenshots. Each test queues the service replies it needs with reply() before the step that
 * sends the request, then runs the event loop so the cart applies them. The CartTest helpers read
 * goods records straight from the controller's data source and cells from its table view, so
 * assertions check the cart's own state rather than copies. A CountingOpener delegate records what
 * the cart reports about its count and its deletions.
 */
#include "orders/cart/ShoppingCartCell.h"
#include "orders/cart/ShoppingCartViewController.h"
#include "orders/checkout/PaymentViewController.h"
#include "tests/orders/orders_support.h"

#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAOrderData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVAUserData.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/CartGoodsDeleteDelegate.h"
#include "ui/TouchAbleTableView.h"

#include <gtest/gtest.h>

namespace {

using orderstest::cartGroup;
using orderstest::cartLine;
using orderstest::cartReply;

// Records each delegate call's argument in order, so tests can check both the values and how many
// calls came.
class CountingOpener : public CartGoodsDeleteDelegate {
public:
    void needRefreshCartTipWithTotalCount(int total) override { totals << total; }
    void didDeleteCartGoods(int count) override { deleted << count; }
    QList<int> totals, deleted;
};

class CartTest : public orderstest::OrdersScreenTest {
protected:
    // The reply is queued before the controller is shown, so the first cart load gets it;
    // runUntilIdle means the list is filled when this returns.
    std::shared_ptr<ShoppingCartViewController> openCart(const QByteArray& reply)
    {
        this->reply(reply);
        auto cart = std::make_shared<ShoppingCartViewController>();
        cart->delegate = opener;
        show(cart);
        runUntilIdle();
        return cart;
    }
    // Returns nullptr when the shop entry is not an OrderGroupData or either index is out of
    // range, because QList::value gives a default-constructed pointer.
    static std::shared_ptr<OrderGoodsData> line(const ShoppingCartViewController& cart, int shop, int row)
    {
        auto group = std::dynamic_pointer_cast<OrderGroupData>(cart.dataSource->listArray().value(shop));
        return group ? group->orderGoodsArray.value(row) : nullptr;
    }
    std::shared_ptr<ShoppingCartCell> cell(ShoppingCartViewController& cart, int shop, int row)
    {
        // Goods rows for shop n are in table section 2n+1, so shop 0 is section 1 and shop 1 is
        // section 3.
        return std::dynamic_pointer_cast<ShoppingCartCell>(cart.tableView->cellForRowAtIndexPath({2 * shop + 1, row}));
    }
    // Joins the yuan part and the fen part, for example "￥21." and "00", so one string can be
    // compared.
    static QString total(const ShoppingCartViewController& cart)
    {
        return cart.priceInt->text() + cart.priceDecimal->text();
    }

    std::shared_ptr<CountingOpener> opener = std::make_shared<CountingOpener>();
};

// Shop 70: a normal line, a line short of stock, a sold-out line; shop 71: one line.
QByteArray mixedCart()
{
    // The second cartLine argument is the key used in the tick file and the skuId sent on delete.
    // Only the lines keyed 11 and 14 can be ticked, at 10.5×2 = 21.00 and 99.9×1 = 99.90.
    return cartReply({cartGroup(70, {cartLine("1", 11, 10.5f, 2, 9), cartLine("2", 12, 20, 3, 2),
                                     cartLine("3", 13, 30, 1, 5, true)}),
                      cartGroup(71, {cartLine("4", 14, 99.9f, 1, 1)})});
}

TEST_F(CartTest, TicksComeBackAcrossRestartsForSelectableLinesOnly)
{
    // A tick file that also names the short and the sold-out line.
    QOVALocalDataManager::saveShoppingSelectCartCacheToLocal({{"11", true}, {"12", true}, {"13", true}});
    // The file ticks 11, 12 and 13, but only 11 is kept, so the total is 10.5×2 = 21.00.
    auto cart = openCart(mixedCart());
    EXPECT_TRUE(line(*cart, 0, 0)->isSelected);
    EXPECT_FALSE(line(*cart, 0, 1)->isSelected) << "short of stock";
    EXPECT_FALSE(line(*cart, 0, 2)->isSelected) << "sold out";
    EXPECT_FALSE(line(*cart, 1, 0)->isSelected) << "not in the file";
    EXPECT_EQ(total(*cart), QStringLiteral("￥21.00"));
    // One count is reported for four lines, although their quantities add up to 7.
    EXPECT_EQ(opener->totals, QList<int>{4}) << "lines, not quantities";

    // Loading alone writes nothing; a tick writes the ticked lines only.
    EXPECT_EQ(QOVALocalDataManager::loadShoppingCartSelectCacheFromLocal()->size(), 3);
    // addGoods acts as the line's tick here. The file is then written from the current ticks, so
    // 12 and 13 drop out and 14 is added.
    cell(*cart, 1, 0)->addGoods();
    EXPECT_EQ(*QOVALocalDataManager::loadShoppingCartSelectCacheFromLocal(),
              (QVariantMap{{"11", true}, {"14", true}}));
    // Unselectable lines refuse the tick.
    cell(*cart, 0, 2)->addGoods();
    EXPECT_FALSE(line(*cart, 0, 2)->isSelected);

    // A new cart screen (as after a restart) reads the same file.
    auto again = openCart(mixedCart());
    EXPECT_TRUE(line(*again, 0, 0)->isSelected);
    EXPECT_TRUE(line(*again, 1, 0)->isSelected);
    // The second screen reads ticks 11 and 14 back: 21.00 + 99.90 = 120.90.
    EXPECT_EQ(total(*again), QStringLiteral("￥120.90"));
}

TEST_F(CartTest, ShopTickAndSelectAllSkipUnselectableLines)
{
    auto cart = openCart(mixedCart());
    auto headers = cart->headerViews();
    ASSERT_EQ(headers.size(), 2);
    EXPECT_FALSE(headers[0]->allSelectButton->isSelected());

    cart->allSelectButtonPressed();
    EXPECT_TRUE(line(*cart, 0, 0)->isSelected);
    EXPECT_FALSE(line(*cart, 0, 1)->isSelected);
    EXPECT_FALSE(line(*cart, 0, 2)->isSelected);
    // Its unticked lines are all unselectable, so shop 70 shows its tick.
    EXPECT_TRUE(headers[0]->allSelectButton->isSelected());
    EXPECT_EQ(total(*cart), QStringLiteral("￥120.90"));

    // Unticking the only line of shop 71 also clears the bottom select-all, and only 21.00 is
    // left.
    headers[1]->selectAllPressed(); // shop 71 off
    EXPECT_FALSE(line(*cart, 1, 0)->isSelected);
    EXPECT_FALSE(cart->allSelectButton->isSelected());
    EXPECT_EQ(total(*cart), QStringLiteral("￥21.00"));

    // A shop whose only line cannot be ticked never shows the shop tick.
    auto soldOutShop = openCart(cartReply({cartGroup(72, {cartLine("5", 15, 8, 1, 0, true)})}));
    soldOutShop->allSelectButtonPressed();
    EXPECT_FALSE(soldOutShop->headerViews()[0]->allSelectButton->isSelected());
    // When no line can be ticked, recomputing the total still leaves the bottom select-all off.
    soldOutShop->calculateTotalPrice();
    EXPECT_FALSE(soldOutShop->allSelectButton->isSelected());
}

TEST_F(CartTest, BottomTotalIsRoundedToWholeFen)
{
    auto cart = openCart(mixedCart());
    // 298.99997 has to show as 299.00 rather than 298.99, so it is rounded, not truncated. 0.05
    // keeps its leading zero as "05".
    const struct {
        float sum;
        const char* yuan;
        const char* fen;
    } cases[] = {{0, "￥0.", "00"}, {0.05f, "￥0.", "05"}, {19.9f, "￥19.", "90"}, {298.99997f, "￥299.", "00"},
                 {1234.5f, "￥1234.", "50"}};
    for (const auto& c : cases) {
        cart->showBottomTotalPrice(c.sum);
        EXPECT_EQ(cart->priceInt->text(), QString::fromUtf8(c.yuan)) << c.sum;
        EXPECT_EQ(cart->priceDecimal->text(), QString::fromUtf8(c.fen)) << c.sum;
        // For each width of the yuan text, the fen label starts exactly where the yuan label ends.
        EXPECT_DOUBLE_EQ(cart->priceDecimal->left(), cart->priceInt->right());
    }
}

TEST_F(CartTest, DeleteWaitsForTheServiceAndDropsTheTick)
{
    QOVALocalDataManager::saveShoppingSelectCartCacheToLocal({{"11", true}, {"14", true}});
    auto cart = openCart(mixedCart());
    auto first = line(*cart, 0, 0);

    // A failed delete keeps the line, its tick and the total, with a tip.
    reply(feedstest::serviceError(QStringLiteral("删除失败了")));
    // The failure reply is already queued, but the line must stay until the event loop delivers
    // it.
    cell(*cart, 0, 0)->deleteGoods();
    EXPECT_EQ(line(*cart, 0, 0), first) << "nothing goes before the reply";
    runUntilIdle();
    EXPECT_EQ(line(*cart, 0, 0), first);
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("删除失败了")));
    EXPECT_TRUE(opener->deleted.isEmpty());
    EXPECT_EQ(total(*cart), QStringLiteral("￥120.90"));

    // A second press while the delete runs sends nothing more.
    transport->setHolding(true);
    // sent counts 2: the failed delete plus only one of these two presses made while the transport
    // holds.
    cell(*cart, 0, 0)->deleteGoods();
    cell(*cart, 0, 0)->deleteGoods();
    EXPECT_EQ(sent("cart.delete"), 2);
    // The count in the ok reply becomes the global cartCount, checked below.
    reply(orderstest::okReply({{"count", 5}}));
    transport->releaseAll();
    transport->setHolding(false);
    runUntilIdle();
    EXPECT_EQ(feedstest::param(transport->requests().last(), "goods[0][skuId]"), "11");
    EXPECT_EQ(opener->deleted, QList<int>{2}) << "the deleted line's quantity";
    EXPECT_NE(line(*cart, 0, 0), first);
    EXPECT_EQ(QOVALocalDataManager::loadShoppingCartSelectCacheFromLocal(), (QVariantMap{{"14", true}}))
        << "a deleted line does not come back ticked";
    EXPECT_EQ(total(*cart), QStringLiteral("￥99.90"));
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->cartCount, 5);

    // The last line of a shop takes the shop with it; the last of the cart
    // shows the empty view without the bottom bar.
    auto single = openCart(cartReply({cartGroup(71, {cartLine("4", 14, 99.9f, 1, 1)})}));
    // A count of 0 empties the cart, so the no-data tip takes the table header and the bottom bar
    // is hidden.
    reply(orderstest::okReply({{"count", 0}}));
    cell(*single, 0, 0)->deleteGoods();
    runUntilIdle();
    EXPECT_TRUE(single->dataSource->listArray().isEmpty());
    EXPECT_EQ(single->tableView->tableHeaderView(), single->nonDataTipView);
    EXPECT_TRUE(single->bottomPayView->isHidden());
}

TEST_F(CartTest, OneLoadAtATimeAReloadAskedMeanwhileRunsAfterItAndFailuresKeepTheList)
{
    auto cart = openCart(mixedCart());
    // A failed load keeps the list and says why.
    failNetwork();
    cart->getCartList();
    runUntilIdle();
    EXPECT_EQ(cart->dataSource->listArray().size(), 2);
    EXPECT_FALSE(presenter->tips.isEmpty());
    EXPECT_FALSE(cart->isLoading());

    // Reloads asked while a load runs (an order placed meanwhile) make one
    // load more, after it: the cart lists that one's answer.
    transport->setHolding(true);
    cart->getCartList();
    cart->getCartList();
    CommonUtils::postNotifyCenterName(kCartGoodsOrderedNotification);
    // Three loads: the one from openCart, the failed one, and one of the three asks made here. The
    // other two asks are held back.
    EXPECT_EQ(sent("cart.get"), 3) << "one load at a time";
    // Replies are matched in order: the held load gets mixedCart and the follow-up load gets the
    // one-shop reply.
    reply(mixedCart());
    reply(cartReply({cartGroup(71, {cartLine("4", 14, 99.9f, 1, 1)})}));
    transport->setHolding(false);
    transport->releaseAll();
    runUntilIdle();
    // Two waiting asks add only one more load, and the list shows its single shop.
    EXPECT_EQ(sent("cart.get"), 4);
    EXPECT_EQ(cart->dataSource->listArray().size(), 1);
    EXPECT_FALSE(cart->isLoading());
}

TEST_F(CartTest, ARunningDiscountCountsDownAndItsEndReloadsTheCart)
{
    // A price of 25 against an original of 100 reads as 2.5 (25/100×10). startTimeLeft −10 means
    // the discount has already started.
    QVariantMap discounted = cartLine("6", 16, 25, 1, 3);
    discounted.insert("originalPrice", 100);
    discounted.insert("timeLimitDiscount", QVariantMap{{"startTimeLeft", -10}, {"endTimeLeft", 3}, {"price", 25}});
    auto cart = openCart(cartReply({cartGroup(73, {discounted})}));
    auto row = cell(*cart, 0, 0);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->timeLimitDiscountView->isHidden());
    EXPECT_EQ(row->discountLabel->text(), QStringLiteral("限时2.5折"));
    // The discount strip makes the row 110 tall; without it the row is 80.
    EXPECT_EQ(ShoppingCartCell::heightForCellWithOrderGoodsData(*line(*cart, 0, 0)), 110);
    EXPECT_TRUE(row->timerLabel->text().startsWith(QStringLiteral("距离恢复原价还有:")));
    const int loads = sent("cart.get");
    reply(cartReply({cartGroup(73, {cartLine("6", 16, 100, 1, 3)})}));
    // Advancing 4 runs past endTimeLeft 3, which sends one reload. That reload gets the queued
    // full-price reply.
    advance(4);
    runUntilIdle();
    EXPECT_EQ(sent("cart.get"), loads + 1);
    EXPECT_EQ(ShoppingCartCell::heightForCellWithOrderGoodsData(*line(*cart, 0, 0)), 80);
}

TEST_F(CartTest, DiscountTextNeedsAnOriginalPrice)
{
    const struct {
        float price, original;
        const char* text;
    } cases[] = {{25, 100, "限时2.5折"}, {80, 100, "限时8折"}, {99, 100, "限时9.9折"}, {10, 0, ""}, {10, -5, ""}};
    for (const auto& c : cases) {
        OrderGoodsData goods;
        goods.price = c.price;
        goods.originalPrice = c.original;
        EXPECT_EQ(ShoppingCartCell::discountText(goods), QString::fromUtf8(c.text)) << c.price << "/" << c.original;
    }
}

TEST_F(CartTest, CheckoutTakesTheTickedLinesInShopOrder)
{
    auto cart = openCart(mixedCart());
    // With nothing ticked, checkout stops and shows a tip.
    cart->goToPayPressed();
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("选至少选择一件商品哦")));
    // Shop 71 is ticked first, yet the payment list below follows shop order.
    cell(*cart, 1, 0)->addGoods();
    cell(*cart, 0, 0)->addGoods();
    // The empty ok reply is queued before checkout, and advance(1) lets the payment screen be
    // pushed.
    reply(orderstest::okReply({}));
    cart->goToPayPressed();
    advance(1);
    auto payment = std::dynamic_pointer_cast<PaymentViewController>(nav->topViewController());
    ASSERT_TRUE(payment);
    ASSERT_EQ(payment->goodsArray.size(), 2);
    // The payment screen holds the same records as the cart, not copies of them.
    EXPECT_EQ(payment->goodsArray[0], line(*cart, 0, 0)) << "the cart's own records";
    EXPECT_EQ(payment->goodsArray[1], line(*cart, 1, 0));
    EXPECT_EQ(payment->pageId, 12);
    EXPECT_EQ(payment->cartDelegate.lock(), cart);
}

TEST_F(CartTest, PicturesOfTheCart)
{
    auto user = std::make_shared<QOVAUserData>();
    // The user set here is cleared after the first picture, so the empty-cart picture is taken
    // without it.
    user->couponCount = 2;
    QOVAGlobalInstance::sharedInstance()->setUserData(user);
    QOVALocalDataManager::saveShoppingSelectCartCacheToLocal({{"880101", true}, {"880203", true}});
    auto cart = openCart(feedstest::demoReply("cart.get"));
    settle();
    ASSERT_EQ(cart->dataSource->listArray().size(), 2);
    EXPECT_FALSE(cart->bottomPayView->isHidden());
    savePicture(QStringLiteral("cart.png"));
    QOVAGlobalInstance::sharedInstance()->setUserData(nullptr);

    // An empty reply shows the no-data tip and hides the bottom bar.
    auto empty = openCart(cartReply({}));
    settle();
    EXPECT_EQ(empty->tableView->tableHeaderView(), empty->nonDataTipView);
    EXPECT_TRUE(empty->bottomPayView->isHidden());
    savePicture(QStringLiteral("cart-empty.png"));
}

} // namespace
