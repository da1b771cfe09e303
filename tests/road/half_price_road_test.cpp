// A goods item of the shopping tab's half-price list bought on the app's own
// screens against the demo shop: the list's price is the one the detail and
// checkout show and the one the payment charges.

#include "tests/road/road_support.h"

#include "goods/detail/GoodsDetailView.h"
#include "goods/detail/GoodsDetailViewController.h"
#include "goods/detail/SkuSelectView.h"
#include "goods/lists/PriceCheapCell.h"
#include "goods/shopping/ShoppingViewController.h"
#include "orders/checkout/PaymentResultViewController.h"
#include "orders/checkout/PaymentTypeView.h"
#include "orders/checkout/PaymentViewController.h"

#include "core/QOVACouponsData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAGoodsListData.h"
#include "core/QOVAOrderData.h"
#include "ui/TouchAbleTableView.h"

#include <QSqlQuery>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

qint64 fen(double yuan)
{
    return qRound64(yuan * 100);
}

class HalfPriceRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        signInWithAddress();
    }
};

TEST_F(HalfPriceRoadTest, AHalfPriceListItemIsChargedItsListPrice)
{
    // "超值!" on the shopping tab.
    auto tab = std::make_shared<ShoppingViewController>();
    show(tab);
    settle();
    auto hot = tab->hotGoodsButton.lock();
    ASSERT_TRUE(hot);
    tap(*hot);
    ASSERT_EQ(tab->currentDataSourceType(), ShoppingViewController::HalfPriceList);
    const auto days = tab->halfPriceDays();
    ASSERT_FALSE(days.isEmpty()) << "no half-price day shown";

    // The first goods of the newest day whose price alone is the whole
    // charge (it ships free or reaches free postage, and stays under every
    // benefit's threshold), as its tile shows it.
    const auto& goods = days.first()->goodsArray;
    int position = -1;
    for (int i = 0; i < goods.size() && position < 0; ++i) {
        const qint64 price = fen(goods[i]->price);
        if (!goods[i]->isSoldOut && (goods[i]->isShippingFree || price >= 9900) && price < 20000)
            position = i;
    }
    ASSERT_GE(position, 0) << "no goods of the day to buy alone";
    auto list = tab->tableView.lock();
    ASSERT_TRUE(list);
    const ui::IndexPath path{1, position / 2};
    list->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
    settle();
    auto row = std::dynamic_pointer_cast<PriceCheapCell>(list->cellForRowAtIndexPath(path));
    ASSERT_TRUE(row);
    auto tile = (position % 2 == 0 ? row->leftPriceCheapView : row->rightPriceCheapView).lock();
    ASSERT_TRUE(tile && tile->goodsData);
    ASSERT_EQ(tile->goodsData->goodsId, goods[position]->goodsId);
    const qint64 goodsId = tile->goodsData->goodsId;
    const qint64 listPrice = fen(tile->goodsData->price);
    EXPECT_LT(listPrice, fen(tile->goodsData->originalPrice)) << "a half price";
    tap(*tile->showImage.lock());

    // Its detail, "立即购买", one piece of an SKU in stock on the sheet.
    auto detail = topAs<GoodsDetailViewController>();
    ASSERT_TRUE(detail) << "the tap opened no goods page";
    auto page = detail->currentGoodsView();
    ASSERT_TRUE(page && page->goodsInfoData());
    ASSERT_EQ(page->goodsInfoData()->goodsId, goodsId);
    std::shared_ptr<GoodsSKUData> sku;
    for (const auto& s : page->goodsInfoData()->skuArray)
        if (!sku && s->stockCount >= 1)
            sku = s;
    ASSERT_TRUE(sku) << "goods " << goodsId << " has no SKU in stock";
    tap(*page->buyButton);
    auto sheet = detail->skuSelectView();
    ASSERT_TRUE(sheet && !detail->skuBackgroundView()->isHidden()) << "no sheet";
    for (const auto& button : sheet->colorButtonsArray)
        if (button->titleForState(ui::ControlStates::Normal) == sku->color)
            tap(*button);
    for (const auto& button : sheet->sizeButtonsArray)
        if (button->titleForState(ui::ControlStates::Normal) == sku->size)
            tap(*button);
    ASSERT_EQ(sheet->buySkuId, sku->skuId) << "the colour and size chose no SKU";
    ASSERT_EQ(sheet->buyCount, 1);
    tap(*detail->skuConfirmButton());

    // Checkout, paid with the wallet.
    auto checkout = topAs<PaymentViewController>();
    ASSERT_TRUE(checkout && checkout->orderData) << "no checkout: " << presenter->tips.join(u',').toStdString();
    ASSERT_TRUE(checkout->paymentView);
    auto result = pay(*checkout, PaymentViewController::Wallet);
    ASSERT_TRUE(result) << "no result screen: " << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Paid);

    // The detail had the list's price; the checkout and the payment had it
    // less only what the coupons the checkout shows as chosen take off (a new
    // order starts with the coupon that saves most).
    EXPECT_EQ(fen(page->goodsInfoData()->price), listPrice);
    qint64 couponFen = 0;
    auto takenOff = [&](const std::shared_ptr<OrderCouponListData>& choice) {
        if (choice)
            if (auto chosen = choice->selectedCouponData.lock())
                couponFen += qint64(chosen->price) * 100;
    };
    takenOff(checkout->orderData->orderCoupon);
    for (const auto& group : checkout->orderData->orderGroupArray)
        if (group)
            takenOff(group->shopCoupon);
    EXPECT_LT(couponFen, listPrice);
    EXPECT_EQ(fen(checkout->orderData->price), listPrice - couponFen);
    const QString orderId = checkout->paying.orderId();
    ASSERT_FALSE(orderId.isEmpty());
    EXPECT_EQ(shop.store()
                  .value(QStringLiteral("SELECT amount_fen FROM sandbox_payments WHERE order_id = ? AND state = 'paid'"), {orderId})
                  .toLongLong(),
              listPrice - couponFen);
}

} // namespace
