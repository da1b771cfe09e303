// The cart count the shopper sees after an order, on the app's own screens
// against the demo shop: the order takes its goods out of the cart, and the
// goods page's cart button counts what is left, as does every goods page
// opened afterwards.

#include "tests/road/road_support.h"

#include "goods/detail/GoodsDetailView.h"
#include "goods/detail/GoodsDetailViewController.h"
#include "orders/cart/ShoppingCartCell.h"
#include "orders/cart/ShoppingCartViewController.h"
#include "orders/checkout/PaymentResultViewController.h"
#include "orders/checkout/PaymentTypeView.h"
#include "orders/checkout/PaymentViewController.h"

#include "core/QOVAOrderData.h"
#include "platform/net/http_client.h"
#include "ui/TouchAbleTableView.h"

#include <QSqlQuery>

#include <algorithm>
#include <tuple>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

class CartBadgeRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        signInWithAddress();
        if (HasFatalFailure())
            return;
        std::tie(bought, kept) = fillCart();
        ASSERT_TRUE(bought && kept);
    }
    // The badge on the page's cart button: its number, or empty while hidden.
    static QString badge(const GoodsDetailView& page)
    {
        return page.addCarImageView && !page.addCarImageView->isHidden() ? page.shoppingCartCountLabel->text() : QString();
    }
    std::shared_ptr<GoodsDetailViewController> openGoods(const QString& goodsId)
    {
        auto detail = std::dynamic_pointer_cast<GoodsDetailViewController>(screens::directory().goods.goodsDetail(goodsId.toLongLong()));
        EXPECT_TRUE(detail);
        if (!detail)
            return nullptr;
        nav->pushViewController(detail, false);
        settle();
        EXPECT_TRUE(detail->currentGoodsView() && detail->currentGoodsView()->goodsInfoData()) << "goods " << goodsId.toStdString();
        return detail;
    }
    // Two pieces of goods A and one of goods B put in the signed-in buyer's
    // cart; A and B.
    std::pair<std::shared_ptr<OrderGoodsData>, std::shared_ptr<OrderGoodsData>> fillCart()
    {
        QSqlQuery skus = shop.store().run(QStringLiteral(
            "SELECT s.goods_id, MIN(s.id) FROM skus s JOIN goods g ON g.id = s.goods_id WHERE s.stock >= 2 AND g.on_shelf = 1 "
            "AND g.presale = 0 AND g.sale_start <= ? GROUP BY s.goods_id ORDER BY s.goods_id LIMIT 2"),
                                          {qint64(base::now())});
        QList<std::shared_ptr<OrderGoodsData>> lines;
        while (skus.next()) {
            auto line = std::make_shared<OrderGoodsData>();
            line->goodsId = skus.value(0).toString();
            line->skuId = skus.value(1).toLongLong();
            line->count = lines.isEmpty() ? 2 : 1;
            lines << line;
        }
        EXPECT_EQ(lines.size(), 2) << "not enough in stock";
        if (lines.size() != 2)
            return {};
        int added = -1;
        QOVADotNetAPIManager::addGoodsListToCartWithGoodsList(lines, [&](int count, const DotNetError&) { added = count; });
        runUntilIdle();
        EXPECT_EQ(added, 3);
        return {lines[0], lines[1]};
    }
    // Ticks only the lines of `skuId` in the cart, as the shopper taps them.
    void tickOnly(ShoppingCartViewController& cart, qint64 skuId)
    {
        const auto& groups = cart.dataSource->listArray();
        for (int section = 0; section < groups.size(); ++section) {
            auto group = std::dynamic_pointer_cast<OrderGroupData>(groups[section]);
            ASSERT_TRUE(group);
            for (int row = 0; row < group->orderGoodsArray.size(); ++row) {
                const auto& goods = group->orderGoodsArray[row];
                if (goods->isSelected == (goods->skuId == skuId))
                    continue;
                auto cell = std::dynamic_pointer_cast<ShoppingCartCell>(cart.tableView->cellForRowAtIndexPath({2 * section + 1, row}));
                ASSERT_TRUE(cell);
                tap(*cell->addBtn);
            }
        }
        ASSERT_EQ(cart.selectedGoods().size(), 1);
        ASSERT_EQ(cart.selectedGoods()[0]->skuId, skuId);
    }
    // The checkout of the cart's lines of `skuId` alone.
    std::shared_ptr<PaymentViewController> checkOutOnly(ShoppingCartViewController& cart, qint64 skuId)
    {
        tickOnly(cart, skuId);
        if (HasFatalFailure())
            return nullptr;
        tap(*cart.goToPayButton);
        return topAs<PaymentViewController>();
    }
    // The SKUs of the lines the cart screen lists.
    static QList<qint64> listedSkus(const ShoppingCartViewController& cart)
    {
        QList<qint64> skus;
        for (const auto& object : cart.dataSource->listArray())
            if (auto group = std::dynamic_pointer_cast<OrderGroupData>(object))
                for (const auto& goods : group->orderGoodsArray)
                    skus << goods->skuId;
        std::sort(skus.begin(), skus.end());
        return skus;
    }

    // Two pieces of goods A, to be bought, and one of goods B, kept.
    std::shared_ptr<OrderGoodsData> bought, kept;
};

TEST_F(CartBadgeRoadTest, AfterAPaidOrderTheGoodsPagesCountWhatIsLeftInTheCart)
{

    // Goods A's page counts 3; its cart button opens the cart.
    show(std::make_shared<QOVAViewController>());
    auto detail = openGoods(bought->goodsId);
    ASSERT_TRUE(detail && detail->currentGoodsView());
    auto page = detail->currentGoodsView();
    EXPECT_EQ(badge(*page), QStringLiteral("3"));
    auto cartButton = page->shoppingCartButton.lock();
    ASSERT_TRUE(cartButton);
    tap(*cartButton);
    auto cart = topAs<ShoppingCartViewController>();
    ASSERT_TRUE(cart) << "the cart button opened no cart";

    // Only goods A ticked, to checkout, paid with the wallet.
    auto checkout = checkOutOnly(*cart, bought->skuId);
    ASSERT_TRUE(checkout && checkout->orderData && checkout->paymentView) << "no checkout";
    auto result = pay(*checkout, PaymentViewController::Wallet);
    ASSERT_TRUE(result) << presenter->tips.join(u',').toStdString();
    ASSERT_EQ(result->resultType(), PaymentResultViewController::Paid);

    // Back on goods A's page, and on goods B's opened now: the one piece left.
    nav->popToViewController(detail, false);
    settle();
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->cartCount, 1);
    EXPECT_EQ(badge(*page), QStringLiteral("1"));
    auto other = openGoods(kept->goodsId);
    ASSERT_TRUE(other && other->currentGoodsView());
    EXPECT_EQ(badge(*other->currentGoodsView()), QStringLiteral("1"));
}

// The web payment page ends by its own link (the payment's result, then the
// order), so the checkout never sees the payment end: the cart below it has
// still let the bought line go when the shopper comes back to it.
TEST_F(CartBadgeRoadTest, TheCartBelowAWebPaymentLeftByThePagesLinkListsWhatIsLeft)
{
    show(std::make_shared<QOVAViewController>());
    auto cart = std::dynamic_pointer_cast<ShoppingCartViewController>(screens::directory().orders.shoppingCart());
    ASSERT_TRUE(cart);
    nav->pushViewController(cart, false);
    settle();
    QList<qint64> both{bought->skuId, kept->skuId};
    std::sort(both.begin(), both.end());
    ASSERT_EQ(listedSkus(*cart), both);
    auto checkout = checkOutOnly(*cart, bought->skuId);
    ASSERT_TRUE(checkout && checkout->orderData && checkout->paymentView) << "no checkout";

    // The payment page opens over the checkout; the shopper pays on it.
    screens::directory().uiKit.webPage.fill(
        [](const QString&, bool, bool) -> screens::Screen { return std::make_shared<QOVAViewController>(); });
    choose(*checkout, PaymentViewController::WebPage);
    tap(*checkout->payButton);
    const QString orderId = checkout->paying.orderId();
    ASSERT_FALSE(orderId.isEmpty()) << presenter->tips.join(u',').toStdString();
    const QString payment =
        shop.store().value(QStringLiteral("SELECT id FROM sandbox_payments WHERE order_id = ?"), {orderId}).toString();
    ASSERT_FALSE(payment.isEmpty());
    bool paid = false;
    loop().beginWork();
    net::HttpClient(QUrl(service->baseUrl()))
        .postPath(QStringLiteral("sandbox/complete"), {{QStringLiteral("payment"), payment}, {QStringLiteral("outcome"), QStringLiteral("success")}},
                  [&](const QVariant& json) {
                      paid = json.toMap().value(QStringLiteral("paid")).toBool();
                      base::RunLoop::main().endWork();
                  },
                  [&](const net::Error&) { base::RunLoop::main().endWork(); });
    runUntilIdle();
    ASSERT_TRUE(paid);

    // The page's link closes it and shows the payment's result; from there
    // the shopper goes back to the cart.
    nav->popViewControllerAnimated(false);
    auto result = screens::directory().orders.paymentResult(orderId, PaymentResultViewController::Checking);
    ASSERT_TRUE(result);
    nav->pushViewController(result, false);
    settle();
    nav->popToViewController(cart, false);
    settle();
    EXPECT_EQ(listedSkus(*cart), (QList<qint64>{kept->skuId})) << "the bought line stays listed";
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->cartCount, 1);
}

} // namespace
