// Tomorrow's outfit bought whole on the app's own screens against the demo
// shop: the price its bar offers is the buy page's total, the checkout prices
// the goods at it, and the payment charges what the checkout showed. Every
// outfit a theme offers whole: its bar counts the pieces its buy page holds
// (those that can be bought) at the price the checkout charges for them.

#include "tests/road/road_support.h"

#include "orders/cart/ShoppingCartViewController.h"
#include "orders/cart/SuitSkuInfoViewController.h"
#include "orders/checkout/PaymentResultViewController.h"
#include "orders/checkout/PaymentTypeView.h"
#include "orders/checkout/PaymentViewController.h"
#include "outfits/detail/BuySuitView.h"

#include "api/QOVALocationData.h"
#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAGoodsInfoData.h"
#include "core/QOVAOrderData.h"
#include "core/QOVASuitData.h"
#include "goods/detail/SkuSelectView.h"
#include "platform/views/label.h"
#include "tools/demo_service/shop_records.h"
#include "ui/TouchAbleTableView.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

qint64 fen(double yuan)
{
    return qRound64(yuan * 100);
}

QString yuanText(qint64 amount)
{
    return QString::asprintf("￥%.2f", double(amount) / 100);
}

class SuitSetRoadTest : public roadtest::RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure())
            return;
        signInWithAddress();
    }

    // Tomorrow's outfit for a picked city, as the screen asks for it.
    std::shared_ptr<QOVASuitData> recommendedOutfit()
    {
        auto place = std::make_shared<QOVALocationData>();
        place->isLocationLocal = true;
        place->isLocationReliable = true;
        place->locationType = QOVALocationData::LocationByString;
        place->locationString = QStringLiteral("浙江省 杭州市");
        std::shared_ptr<QOVASuitData> outfit;
        QOVADotNetAPIManager::getRecommendWithCategoryId(
            1, false, false, place,
            [&](bool, const std::shared_ptr<QOVASuitData>& suit, const QString&, const auto&, const auto&, const auto&,
                const DotNetError&) { outfit = suit; });
        runUntilIdle();
        return outfit;
    }

    // The first colour and then the first size that can be chosen.
    void chooseAnySku(SkuSelectView& row)
    {
        for (const auto& button : row.colorButtonsArray)
            if (button->isEnabled() && row.colorIndex < 0)
                row.colorButtonPressed(*button);
        for (const auto& button : row.sizeButtonsArray)
            if (button->isEnabled() && row.sizeIndex < 0)
                row.sizeButtonPressed(*button);
    }
};

TEST_F(SuitSetRoadTest, TheOutfitsSetPriceIsTheBuyPagesTotalAndWhatIsCharged)
{
    auto outfit = recommendedOutfit();
    ASSERT_TRUE(outfit && outfit->packageDiscountData) << "no outfit with a set price";
    ASSERT_GE(outfit->goodsArray.size(), 2);
    auto bar = BuySuitView::withSuitData({{15, 10}, {345, 65}}, outfit);
    const QString offered = bar->priceLabel->text();
    EXPECT_LT(fen(outfit->packageDiscountData->price), fen(outfit->packageDiscountData->originalPrice)) << "a set discount";

    // The buy page the bar opens: every goods ticked, each with an SKU.
    show(std::make_shared<QOVAViewController>());
    auto page = std::dynamic_pointer_cast<SuitSkuInfoViewController>(
        screens::directory().orders.suitSkuInfo(outfit->suitId, outfit->userId));
    ASSERT_TRUE(page);
    nav->pushViewController(page, false);
    settle();
    ASSERT_EQ(page->skuItemViewArray.size(), outfit->goodsArray.size()) << "a goods of the outfit cannot be bought";
    for (const auto& row : page->skuItemViewArray) {
        chooseAnySku(*row);
        ASSERT_NE(row->buySkuId, 0) << row->goodsInfoData->goodsId;
    }
    EXPECT_EQ(page->priceLabel->text(), offered) << "the buy page's total is the price the bar offered";
    EXPECT_EQ(page->originPriceLabel->text(), yuanText(fen(outfit->packageDiscountData->originalPrice)));

    // Checkout: the goods at the set price, the set discount named.
    tap(*page->buyButton);
    auto checkout = topAs<PaymentViewController>();
    ASSERT_TRUE(checkout && checkout->orderData) << "no checkout: " << presenter->tips.join(u',').toStdString();
    qint64 goods = 0;
    for (const auto& group : checkout->orderData->orderGroupArray) {
        EXPECT_TRUE(group->packageDiscountData) << "the shop block names the set discount";
        for (const auto& line : group->orderGoodsArray)
            goods += fen(line->price) * line->count;
    }
    EXPECT_EQ(yuanText(goods), offered);
    const qint64 shown = fen(checkout->orderData->price);

    // Another screen loads meanwhile (a tab's list behind this one): the page
    // the app counts as current moves on, and the payment still charges the
    // set price the checkout showed.
    auto elsewhere = std::make_shared<QOVAViewController>();
    elsewhere->pageId = ShoppingCartViewController::kPageId;
    elsewhere->view();
    settle();

    // Paid with the wallet: the amount the checkout showed.
    ASSERT_TRUE(checkout->paymentView);
    auto result = pay(*checkout, PaymentViewController::Wallet);
    ASSERT_TRUE(result) << "no result screen: " << presenter->tips.join(u',').toStdString();
    EXPECT_EQ(result->resultType(), PaymentResultViewController::Paid);
    const QString orderId = checkout->paying.orderId();
    ASSERT_FALSE(orderId.isEmpty());
    EXPECT_EQ(shop.store()
                  .value(QStringLiteral("SELECT amount_fen FROM sandbox_payments WHERE order_id = ? AND state = 'paid'"), {orderId})
                  .toLongLong(),
              shown);
    EXPECT_EQ(shop.store().value(QStringLiteral("SELECT SUM(price * count) FROM order_lines WHERE order_id = ?"), {orderId}).toLongLong(),
              goods)
        << "the order keeps the set price";
}

// Every outfit the shop offers whole (tomorrow's outfit and those of every
// outfit theme published): the bar shows the set price of the pieces that can
// be bought, and that is what the buy page it opens totals with every piece
// ticked and what the checkout charges for them; a piece off sale or out of
// stock is in neither, and an outfit with fewer than two left has no bar.
TEST_F(SuitSetRoadTest, EveryOutfitsBarCountsThePiecesItsBuyPageHoldsAtThePriceTheCheckoutCharges)
{
    QList<std::shared_ptr<QOVASuitData>> outfits;
    if (auto tomorrow = recommendedOutfit())
        outfits << tomorrow;
    QSqlQuery themes = shop.store().run(QStringLiteral("SELECT id FROM themes WHERE kind = 1 AND published <= ? ORDER BY id"),
                                        {qint64(base::now())});
    int themesRead = 0;
    while (themes.next()) {
        QOVADotNetAPIManager::getMedia(themes.value(0).toLongLong(), [&](const std::shared_ptr<QOVAMediaData>& media, const auto&) {
            if (!media)
                return;
            ++themesRead;
            for (const auto& suit : media->suitArray)
                outfits << suit;
        });
        runUntilIdle();
    }
    ASSERT_GT(themesRead, 0) << "no outfit theme";
    show(std::make_shared<QOVAViewController>());
    int withBar = 0, withPieceLeftOut = 0;
    for (const auto& outfit : outfits) {
        SCOPED_TRACE(outfit->suitId);
        QList<qint64> buyable;
        for (const auto& goods : outfit->goodsArray)
            if (!goods->isSoldOut)
                buyable << goods->goodsId;
        if (buyable.size() < 2) {
            EXPECT_FALSE(outfit->packageDiscountData) << "a bar for fewer than two pieces that can be bought";
            continue;
        }
        ASSERT_TRUE(outfit->packageDiscountData) << "no bar for an outfit of " << buyable.size() << " pieces that can be bought";
        ++withBar;
        if (buyable.size() < outfit->goodsArray.size())
            ++withPieceLeftOut;
        auto bar = BuySuitView::withSuitData({{15, 10}, {345, 65}}, outfit);

        // The buy page the bar opens, every piece ticked with an SKU.
        auto page = std::dynamic_pointer_cast<SuitSkuInfoViewController>(screens::directory().orders.suitSkuInfo(outfit->suitId, outfit->userId));
        ASSERT_TRUE(page);
        nav->pushViewController(page, false);
        settle();
        QList<qint64> held;
        QList<std::shared_ptr<OrderGoodsData>> lines;
        for (const auto& row : page->skuItemViewArray) {
            chooseAnySku(*row);
            ASSERT_NE(row->buySkuId, 0) << row->goodsInfoData->goodsId;
            held << row->goodsInfoData->goodsId;
            auto line = std::make_shared<OrderGoodsData>();
            line->goodsId = QString::number(row->goodsInfoData->goodsId);
            line->skuId = row->buySkuId;
            line->count = 1;
            lines << line;
        }
        EXPECT_EQ(held, buyable) << "the buy page holds the pieces that can be bought";
        EXPECT_EQ(page->priceLabel->text(), bar->priceLabel->text());
        EXPECT_EQ(page->originPriceLabel->text(), bar->originPriceLabel->text());
        nav->popViewControllerAnimated(false);
        settle();

        // What the checkout charges for them, bought from the buy page.
        nav->pushViewController(screens::directory().orders.checkoutGoods(lines, SuitSkuInfoViewController::kPageId), false);
        settle();
        auto checkout = topAs<PaymentViewController>();
        ASSERT_TRUE(checkout && checkout->orderData) << presenter->tips.join(u',').toStdString();
        qint64 charged = 0;
        for (const auto& group : checkout->orderData->orderGroupArray)
            for (const auto& line : group->orderGoodsArray)
                charged += fen(line->price) * line->count;
        EXPECT_EQ(yuanText(charged), bar->priceLabel->text()) << "the checkout charges the bar's price";
        nav->popViewControllerAnimated(false);
        settle();
    }
    EXPECT_GT(withBar, 1);
    EXPECT_GT(withPieceLeftOut, 0) << "no outfit with a piece that cannot be bought: the rule was not tried";
}

TEST_F(SuitSetRoadTest, OnlyTwoOrMoreGoodsOfOneOutfitFromItsBuyPageHaveTheSetPrice)
{
    auto outfit = recommendedOutfit();
    ASSERT_TRUE(outfit && outfit->goodsArray.size() >= 2);
    const qint64 first = outfit->goodsArray[0]->goodsId, second = outfit->goodsArray[1]->goodsId;
    const qint64 other = shop.store()
                             .value(QStringLiteral("SELECT g.id FROM goods g WHERE g.on_shelf = 1 AND EXISTS (SELECT 1 FROM skus s "
                                                   "WHERE s.goods_id = g.id AND s.stock > 0) AND g.id NOT IN (SELECT goods_id "
                                                   "FROM suit_goods WHERE suit_id IN (SELECT suit_id FROM suit_goods WHERE goods_id = ?)) "
                                                   "ORDER BY g.id LIMIT 1"),
                                    {first})
                             .toLongLong();
    ASSERT_NE(other, 0) << "no goods outside the outfits of " << first;
    const struct {
        const char* name;
        int pageId;
        QList<qint64> goods;
        bool set;
    } cases[] = {
        {"two of the outfit from its buy page", SuitSkuInfoViewController::kPageId, {first, second}, true},
        {"one of the outfit", SuitSkuInfoViewController::kPageId, {first}, false},
        {"one of the outfit and another goods", SuitSkuInfoViewController::kPageId, {first, other}, false},
        {"two of the outfit from the cart", ShoppingCartViewController::kPageId, {first, second}, false},
    };
    show(std::make_shared<QOVAViewController>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<std::shared_ptr<OrderGoodsData>> lines;
        for (qint64 goodsId : c.goods) {
            auto line = std::make_shared<OrderGoodsData>();
            line->goodsId = QString::number(goodsId);
            line->skuId = shop.store()
                              .value(QStringLiteral("SELECT id FROM skus WHERE goods_id = ? AND stock > 0 ORDER BY id LIMIT 1"), {goodsId})
                              .toLongLong();
            line->count = 1;
            lines << line;
        }
        nav->pushViewController(screens::directory().orders.checkoutGoods(lines, c.pageId), false);
        settle();
        auto checkout = topAs<PaymentViewController>();
        ASSERT_TRUE(checkout && checkout->orderData) << presenter->tips.join(u',').toStdString();
        for (const auto& group : checkout->orderData->orderGroupArray) {
            EXPECT_EQ(bool(group->packageDiscountData), c.set);
            for (const auto& line : group->orderGoodsArray) {
                const qint64 price = demo::records::priceAt(shop, line->goodsId.toLongLong(), qint64(base::now()));
                EXPECT_EQ(fen(line->price), c.set ? (price * 9 + 5) / 10 : price) << line->goodsId.toStdString();
            }
        }
        nav->popViewControllerAnimated(false);
        settle();
    }
}

} // namespace
