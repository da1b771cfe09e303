/*
 * Checks the outfit buy page, SuitSkuInfoViewController. The page loads the SKU list and discount
 * for an outfit and a viewing user, ticks every goods item, and prices the ticked ones. Buy now
 * hands the ticked lines to a PaymentViewController. Add to cart sends cart.add, makes a cart
 * screen in the stack reload, lets the content hooks show a cart tip, and returns to the fashion
 * screen. The fixture queues the SKU reply before showing the page, because the page requests it
 * on appearing.
 */
#include "orders/cart/ShoppingCartViewController.h"
#include "orders/cart/SuitSkuInfoViewController.h"
#include "orders/checkout/PaymentViewController.h"
#include "tests/orders/orders_support.h"

#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAOrderData.h"
#include "platform/views/button.h"
#include "platform/views/label.h"

#include <gtest/gtest.h>

namespace {

using orderstest::keyed;
using orderstest::okReply;

// A goods item with one colour and one size (chosen at once); the SKU may
// have a price of its own.
QVariantMap suitGoods(qint64 id, float price, float skuPrice = 0)
{
    // The SKU id is ten times the goods id, so goods 2 has SKU 20, the id checked in checkout and
    // in cart.add.
    QVariantMap sku{{"skuId", id * 10}, {"color", "黑色"}, {"size", "M"}, {"stock", 5}};
    if (skuPrice > 0)
        sku.insert("price", skuPrice);
    return QVariantMap{{"outerGoodsId", id}, {"name", QStringLiteral("单品%1").arg(id)}, {"price", price},
                       {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(id)}, {"goodsType", 1},
                       {"colors", keyed({"黑色"})}, {"sizes", keyed({"M"})}, {"sku", keyed({sku})}};
}

QByteArray skuInfo(int discount, const QVariantList& goods)
{
    // discount is a percentage of the full price; 90 means nine tenths.
    return okReply({{"discount", discount}, {"list", keyed(goods)}});
}

class SuitBuyTest : public orderstest::OrdersScreenTest {
protected:
    std::shared_ptr<SuitSkuInfoViewController> open(const QByteArray& reply)
    {
        this->reply(reply);
        // An outfit id above the 32-bit range checks that the id is sent whole as "4000000000".
        auto page = std::make_shared<SuitSkuInfoViewController>(4000000000LL, 5);
        show(page);
        runUntilIdle();
        return page;
    }
};

TEST_F(SuitBuyTest, TheDiscountAppliesFromTwoTickedGoodsAndSkuPricesCount)
{
    auto page = open(skuInfo(90, {suitGoods(1, 100), suitGoods(2, 50)}));
    EXPECT_EQ(feedstest::param(transport->requests().first(), "suitId"), "4000000000");
    EXPECT_EQ(feedstest::param(transport->requests().first(), "viewUserId"), "5");
    ASSERT_EQ(page->skuItemViewArray.size(), 2);
    // 100 + 50 = 150 at 90 gives 135.00, with 150.00 shown as the full price.
    EXPECT_EQ(page->priceLabel->text(), QStringLiteral("￥135.00"));
    EXPECT_FALSE(page->originPriceLabel->isHidden());
    EXPECT_EQ(page->originPriceLabel->text(), QStringLiteral("￥150.00"));

    // With one goods item ticked there is no discount: 100.00 with no full price, and the
    // select-all button is unticked.
    page->skuItemViewArray[1]->selectGoods(); // untick the second
    EXPECT_FALSE(page->selectButton->isSelected());
    EXPECT_EQ(page->priceLabel->text(), QStringLiteral("￥100.00"));
    EXPECT_TRUE(page->originPriceLabel->isHidden());
    page->skuItemViewArray[1]->selectGoods();
    EXPECT_TRUE(page->selectButton->isSelected());
    // Select-all with everything ticked unticks everything, leaving 0.00.
    page->selectAllGoods();
    EXPECT_EQ(page->priceLabel->text(), QStringLiteral("￥0.00"));

    const struct {
        int discount;
        const char* total;
    } rates[] = {{0, "￥150.00"}, {100, "￥150.00"}, {99, "￥148.50"}};
    for (const auto& r : rates) {
        auto other = open(skuInfo(r.discount, {suitGoods(1, 100), suitGoods(2, 50)}));
        EXPECT_EQ(other->priceLabel->text(), QString::fromUtf8(r.total)) << r.discount;
    }
    // A SKU price replaces the goods price: 80, not 100.
    auto skuPriced = open(skuInfo(0, {suitGoods(1, 100, 80)}));
    EXPECT_EQ(skuPriced->priceLabel->text(), QStringLiteral("￥80.00"));
}

TEST_F(SuitBuyTest, BuyNowHandsCheckoutTheLinesAndAddToCartTellsTheStack)
{
    auto root = std::make_shared<QOVAViewController>();
    show(root);
    reply(orderstest::cartReply({}));
    auto cart = std::make_shared<ShoppingCartViewController>();
    nav->pushViewController(cart, false);
    runUntilIdle();
    auto theme = std::make_shared<QOVAViewController>();
    nav->pushViewController(theme, false);
    int tips = 0;
    auto& content = screens::directory().content;
    // The theme screen is marked as fashion content, which is where adding to the cart returns;
    // every cart tip request is counted.
    content.isFashionContent.fill([theme](const screens::Screen& s) { return s == theme; });
    content.setShouldShowCartTip.fill([&tips](const screens::Screen&) { ++tips; });
    reply(skuInfo(90, {suitGoods(1, 100), suitGoods(2, 50)}));
    auto page = std::make_shared<SuitSkuInfoViewController>(7, 5);
    nav->pushViewController(page, false);
    runUntilIdle();
    advance(1);

    reply(okReply({}));
    // Buy now opens checkout with both lines and page id 11, and adds nothing to the cart.
    page->skuConfirmButtonPressed();
    advance(1);
    auto payment = std::dynamic_pointer_cast<PaymentViewController>(nav->topViewController());
    ASSERT_TRUE(payment);
    ASSERT_EQ(payment->goodsArray.size(), 2);
    EXPECT_EQ(payment->goodsArray[0]->goodsId, "1");
    EXPECT_EQ(payment->goodsArray[1]->skuId, 20);
    EXPECT_EQ(payment->pageId, 11);
    EXPECT_EQ(sent("cart.add"), 0);
    nav->popViewControllerAnimated(false);
    advance(1);

    const int cartLoads = sent("cart.get");
    // One reply for cart.add and one for the cart reload it causes.
    reply(okReply({{"count", 9}}));
    reply(orderstest::cartReply({}));
    page->addCartButtonPressed();
    runUntilIdle();
    advance(1);
    EXPECT_EQ(sent("cart.add"), 1) << "one request for every ticked row";
    // The cart reload is the last request, so cart.add is second from last; its second goods entry
    // carries SKU 20.
    EXPECT_EQ(feedstest::param(transport->requests().at(transport->requestCount() - 2), "goods[1][skuId]"), "20");
    EXPECT_EQ(sent("cart.get"), cartLoads + 1) << "the cart in the stack reloads";
    EXPECT_EQ(tips, 1);
    EXPECT_TRUE(presenter->tips.contains(QStringLiteral("加入购物车成功")));
    EXPECT_EQ(nav->topViewController(), theme);

    // Nothing ticked: nothing sent.
    presenter->tips.clear();
    reply(skuInfo(90, {suitGoods(1, 100)}));
    auto empty = std::make_shared<SuitSkuInfoViewController>(7, 5);
    nav->pushViewController(empty, false);
    runUntilIdle();
    // Unticks the only goods item, so adding must stop with a tip and send nothing.
    empty->selectAllGoods();
    empty->addCartButtonPressed();
    EXPECT_EQ(presenter->tips, QStringList{"至少选择一件商品哦"});
    EXPECT_EQ(sent("cart.add"), 1);
}

TEST_F(SuitBuyTest, PictureOfTheOutfitBuyPage)
{
    auto page = open(skuInfo(85, {suitGoods(8801, 159), suitGoods(8802, 89, 79)}));
    settle();
    savePicture("suit-buy.png");
    // Both rows ticked under the banner; the total is the outfit price of
    // 159 and the SKU's own 79, with the full price struck beside it.
    ASSERT_EQ(page->skuItemViewArray.size(), 2);
    EXPECT_GT(page->skuItemViewArray[1]->top(), page->skuItemViewArray[0]->bottom());
    const QString shown = orderstest::viewText(*page->view());
    EXPECT_TRUE(shown.contains(QStringLiteral("共2件，购买2件即可享受搭配购折扣")));
    EXPECT_TRUE(shown.contains(QStringLiteral("加入购物车")));
    EXPECT_TRUE(shown.contains(QStringLiteral("立即购买")));
    // At 85, 159 gives 135.15 and the SKU's own 79 gives 67.15, together 202.30; the full price is
    // 159 + 79 = 238.00.
    EXPECT_EQ(page->priceLabel->text(), QStringLiteral("￥202.30"));
    EXPECT_FALSE(page->originPriceLabel->isHidden());
    EXPECT_EQ(page->originPriceLabel->text(), QStringLiteral("￥238.00"));
    EXPECT_TRUE(page->selectButton->isSelected());
}

TEST_F(SuitBuyTest, PressesWhileTheCartRequestRunsSendNothing)
{
    auto page = open(skuInfo(90, {suitGoods(1, 100), suitGoods(2, 50)}));
    answer("cart.add", feedstest::serviceError(QStringLiteral("库存不足")));
    // Holding keeps cart.add running, so the further presses arrive while it is pending.
    transport->setHolding(true);
    page->addCartButtonPressed();
    page->addCartButtonPressed();
    page->skuConfirmButtonPressed();
    EXPECT_EQ(sent("cart.add"), 1) << "one request for a double tap";
    EXPECT_EQ(nav->topViewController(), page) << "no checkout meanwhile";
    transport->releaseAll();
    transport->setHolding(false);
    runUntilIdle();
    EXPECT_EQ(presenter->tips.last(), QStringLiteral("库存不足"));
    // A refusal lets the buyer try again.
    page->addCartButtonPressed();
    runUntilIdle();
    EXPECT_EQ(sent("cart.add"), 2);
}

} // namespace
