/*
 * Tests the half-price row: the static price and discount texts, the buy button for each
 * buyStatus, which labels and badges show, taps on the picture reaching the delegate, and how
 * advice text makes the row taller. saleGoods builds goods from a map with fixed counts and sets
 * the original price afterwards. Buyer records the ids it is given. The fixture places a 320 by
 * 190 row at y 70 in the window, with a Buyer as its delegate.
 */
#include "goods/shopping/HalfPriceCell.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGoodsData.h"
#include "platform/views/text_measure.h"
#include "platform/views/touch_simulator.h"

#include <gtest/gtest.h>

namespace {

using feedstest::FeedsScreenTest;

std::shared_ptr<QOVAGoodsData> saleGoods(float price, float originalPrice, int buyStatus = 0)
{
    auto goods = std::make_shared<QOVAGoodsData>(QVariantMap{
        {"goodsId", 3}, {"image", "http://127.0.0.1:8080/img/goods/3.jpg"}, {"name", "法式方领泡泡袖上衣"},
        {"price", price}, {"buyStatus", buyStatus}, {"collectCount", 128}, {"soldInOuter", 56}});
    goods->originalPrice = originalPrice;
    return goods;
}

class Buyer : public QOVASelectGoodsDelegate {
public:
    // Reports only SelectGoods as implemented.
    bool implements(Op op) const override { return op == Op::SelectGoods; }
    void selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods) override { selected << goods->goodsId; }
    QList<qint64> selected;
};

TEST(HalfPriceRow, PriceAndDiscountTexts)
{
    struct Price {
        float price;
        const char* text;
    } prices[] = {{99.5f, "￥99.5"}, {120.5f, "￥121"}, {59, "￥59"}, {68.00f, "￥68"}, {0.99f, "￥1.0"},
                  {100.0f, "￥100"}, {100.009f, "￥100"}, {12.34f, "￥12.3"}, {0, "￥0"}};
    for (const Price& p : prices)
        EXPECT_EQ(HalfPriceCell::priceText(p.price), QString::fromUtf8(p.text)) << p.price;

    struct Discount {
        float price, originalPrice;
        const char* text;
    } discounts[] = {
        {68, 136, "5折"}, {45, 100, "4.5折"}, {0.99f, 1.00f, "9.9折"}, {100, 100, ""}, {120, 100, ""},
        {0, 0, ""}, // both 0: no badge rather than a division by zero
        {10, 0, ""},
    };
    for (const Discount& d : discounts)
        EXPECT_EQ(HalfPriceCell::discountText(d.price, d.originalPrice), QString::fromUtf8(d.text))
            << d.price << "/" << d.originalPrice;
}

class HalfPriceRowTest : public FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        buyer = std::make_shared<Buyer>();
        row = HalfPriceCell::create();
        row->delegate = buyer;
        row->setFrame({{0, 70}, {320, 190}});
        window->addSubview(row);
    }
    std::shared_ptr<Buyer> buyer;
    std::shared_ptr<HalfPriceCell> row;
};

TEST_F(HalfPriceRowTest, BuyStatesAndBadges)
{
    struct Case {
        int status;
        const char* title;
        bool takesTaps;
    } cases[] = {{0, "", true}, {1, "已抢光", false}, {2, "结束啦", false}};
    // Status 0 has no title and takes taps, while statuses 1 and 2 show a title and refuse taps.
    // The price is grey for any status other than 0 and pink for 0.
    for (const Case& c : cases) {
        auto goods = saleGoods(68, 136, c.status);
        goods->isShippingFree = true;
        row->layoutCellWithGoodsData(goods);
        auto buy = row->buyGoodsButton.lock();
        EXPECT_EQ(buy->titleForState(ui::ControlStates::Normal), QString::fromUtf8(c.title)) << c.status;
        EXPECT_EQ(buy->isUserInteractionEnabled(), c.takesTaps);
        EXPECT_EQ(row->disCountLabel.lock()->text(), "5折");
        EXPECT_EQ(row->originalPriceLabel.lock()->text(), "￥136");
        EXPECT_FALSE(row->shippingFreeLabel.lock()->isHidden());
        EXPECT_EQ(row->disCountLabel.lock()->layer().maskedCorners(), ui::Layer::TopLeft | ui::Layer::BottomLeft);
        EXPECT_EQ(row->priceLabel.lock()->textColor(),
                  c.status ? ui::Color::rgb255(102, 102, 102) : ui::Color::rgb255(248, 101, 146));
    }
    // The count text joins collectCount 128 and soldInOuter 56.
    EXPECT_EQ(row->countLabel.lock()->text(), "想买128人   月销56件");

    // A sold-out goods still opens from its picture.
    runUntilIdle();
    ui::TouchSimulator fingers(window);
    fingers.tap(*row->goodsImage.lock());
    EXPECT_EQ(buyer->selected, QList<qint64>{3});

    // Equal prices, or both at 0, hide the discount badge, the original price and the triangle.
    // Free shipping is hidden too because these goods don't set isShippingFree.
    for (auto [price, before] : {std::pair{100.f, 100.f}, std::pair{0.f, 0.f}}) {
        row->layoutCellWithGoodsData(saleGoods(price, before));
        EXPECT_TRUE(row->disCountLabel.lock()->isHidden()) << price;
        EXPECT_TRUE(row->originalPriceLabel.lock()->isHidden());
        EXPECT_TRUE(row->triangleView.lock()->isHidden());
        EXPECT_TRUE(row->shippingFreeLabel.lock()->isHidden());
    }
    auto plain = saleGoods(45, 100);
    row->layoutCellWithGoodsData(plain);
    EXPECT_EQ(row->disCountLabel.lock()->layer().maskedCorners(), ui::Layer::AllCorners);
    EXPECT_TRUE(row->shippingFreeLabel.lock()->isHidden());
}

TEST_F(HalfPriceRowTest, AdviceGrowsTheRow)
{
    auto goods = saleGoods(68, 136);
    // Without advice the row is 190 high, its content background is 175 and the advice background
    // is hidden.
    EXPECT_DOUBLE_EQ(HalfPriceCell::heightForCellWithGoodsData(goods), 190);
    row->layoutCellWithGoodsData(goods);
    EXPECT_DOUBLE_EQ(row->goodsContentBkg.lock()->height(), 175);
    EXPECT_TRUE(row->adviceBkg.lock()->isHidden());

    goods->advice = QStringLiteral("面料垂顺不起球，方领显脖子长，搭配高腰裤子或半裙都很好看，日常通勤约会都合适。");
    const double text = ui::measureText(QStringLiteral("小编推荐：") + goods->advice, ui::Font::systemFont(10), 300).height;
    EXPECT_GT(text, 12) << "two lines at 300 points";
    // With advice, the text is measured at system font 10 in a width of 300. The row height is
    // text × 1.4 + 204, which is 190 plus the advice background of text × 1.4 + 14.
    EXPECT_DOUBLE_EQ(HalfPriceCell::heightForCellWithGoodsData(goods), text * 1.4 + 204);
    row->layoutCellWithGoodsData(goods);
    EXPECT_FALSE(row->adviceBkg.lock()->isHidden());
    EXPECT_DOUBLE_EQ(row->adviceBkg.lock()->height(), text * 1.4 + 14);
    EXPECT_DOUBLE_EQ(row->goodsContentBkg.lock()->height(), text * 1.4 + 14 + 175);
    EXPECT_EQ(row->adviceLabel.lock()->originText, QStringLiteral("小编推荐：") + goods->advice);
    // Markup in the advice stays text.
    goods->advice = QStringLiteral("<b>好看</b>");
    row->layoutCellWithGoodsData(goods);
    EXPECT_EQ(row->adviceLabel.lock()->attributedString()->plainText(), QStringLiteral("小编推荐：<b>好看</b>"));
}

} // namespace
