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
#include "ui/TouchAbleTableView.h"

#include <QSqlQuery>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

class CartBadgeRoadTest : public roadtest::RoadTest {
protected:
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
};

TEST_F(CartBadgeRoadTest, AfterAPaidOrderTheGoodsPagesCountWhatIsLeftInTheCart)
{
    signInWithAddress();
    if (HasFatalFailure())
        return;

    // The cart: two pieces of goods A, one of goods B (3 in all).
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
    ASSERT_EQ(lines.size(), 2) << "not enough in stock";
    const auto bought = lines[0], kept = lines[1];
    int added = -1;
    QOVADotNetAPIManager::addGoodsListToCartWithGoodsList(lines, [&](int count, const DotNetError&) { added = count; });
    runUntilIdle();
    ASSERT_EQ(added, 3);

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
    const auto& groups = cart->dataSource->listArray();
    for (int section = 0; section < groups.size(); ++section) {
        auto group = std::dynamic_pointer_cast<OrderGroupData>(groups[section]);
        ASSERT_TRUE(group);
        for (int row = 0; row < group->orderGoodsArray.size(); ++row) {
            const auto& goods = group->orderGoodsArray[row];
            if (goods->isSelected == (goods->skuId == bought->skuId))
                continue;
            auto cell = std::dynamic_pointer_cast<ShoppingCartCell>(cart->tableView->cellForRowAtIndexPath({2 * section + 1, row}));
            ASSERT_TRUE(cell);
            tap(*cell->addBtn);
        }
    }
    ASSERT_EQ(cart->selectedGoods().size(), 1);
    ASSERT_EQ(cart->selectedGoods()[0]->skuId, bought->skuId);
    tap(*cart->goToPayButton);
    auto checkout = topAs<PaymentViewController>();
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

} // namespace
