/*
 * Tests the two-tile cheap price cell. `cheapGoods` builds a goods record with its list price set
 * directly, and `Owner` is a delegate that answers every operation and records the ids of selected
 * goods. The fixture creates the cell full width at y 70, wired to `Owner`, and `left()` reads its
 * left tile. The tests cover sizes, the discount badge, price and sold-out marks, picture taps,
 * hidden hearts, and an unlike that is refused.
 */
#include "goods/lists/PriceCheapCell.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGoodsData.h"
#include "platform/views/touch_simulator.h"

#include <gtest/gtest.h>

namespace {

using feedstest::FeedsScreenTest;

std::shared_ptr<QOVAGoodsData> cheapGoods(qint64 id, float price, float originalPrice)
{
    auto goods = std::make_shared<QOVAGoodsData>(QVariantMap{
        {"goodsId", id}, {"image", QStringLiteral("http://127.0.0.1:8080/img/goods/%1.jpg").arg(id)},
        {"price", price}, {"name", "雪纺碎花连衣裙"}, {"collectCount", 3}});
    // As a record of the goods detail family may carry it: no lift of the
    // list price.
    goods->originalPrice = originalPrice;
    return goods;
}

class Owner : public QOVAPriceCheapDelegate {
public:
    bool implements(Op) const override { return true; }
    void didSelectCheapGoods(const std::shared_ptr<QOVAGoodsData>& goods) override { opened << goods->goodsId; }
    QList<qint64> opened;
};

class PriceCheapTest : public FeedsScreenTest {
protected:
    void SetUp() override
    {
        FeedsScreenTest::SetUp();
        owner = std::make_shared<Owner>();
        cell = PriceCheapCell::create();
        cell->setThisDelegate(owner);
        // The cell's height comes from `getHeight`, which the first test pins at 237.5.
        cell->setFrame({{0, 70}, {375, PriceCheapCell::getHeight()}});
        window->addSubview(cell);
    }
    std::shared_ptr<PriceCheapView> left() const { return cell->leftPriceCheapView.lock(); }
    std::shared_ptr<Owner> owner;
    std::shared_ptr<PriceCheapCell> cell;
};

TEST_F(PriceCheapTest, SizesFollowTheScreen)
{
    EXPECT_DOUBLE_EQ(PriceCheapCell::getHeight(), 237.5);
    EXPECT_DOUBLE_EQ(PriceCheapView::tileWidth(), 172);
    // The left tile is 172 wide at x 10, and the right tile starts at 192, 10 past the left tile's
    // edge.
    EXPECT_EQ(left()->frame(), (ui::Rect{{10, 0}, {172, 227}}));
    EXPECT_DOUBLE_EQ(cell->rightPriceCheapView.lock()->left(), 192);
}

TEST_F(PriceCheapTest, DiscountBadgeOnlyBelowTenTenths)
{
    struct Case {
        float price, originalPrice;
        bool shown;
        const char* text;
    } cases[] = {
        {95, 100, true, "9.5折"},
        {68, 136, true, "5.0折"},
        {99.9f, 100, true, "10.0折"}, // 9.99 exactly in single precision stays shown: "%.1f" rounds
        {100, 100, false, ""},
        {120, 100, false, ""},
        {59, 0, false, ""},   // no list price: treated as 0.001, no badge
        {0, 0, false, ""},    // 0 / 0 reads as 1 × 10
        {0, 50, true, "0.0折"},
    };
    for (const Case& c : cases) {
        // The badge is price / list price × 10 with one decimal, shown only below 10: 95/100 →
        // "9.5", 68/136 → "5.0".
        cell->layoutWithLeft(cheapGoods(1, c.price, c.originalPrice), nullptr);
        auto badge = left()->offCountLabel.lock();
        EXPECT_EQ(!badge->isHidden(), c.shown) << c.price << "/" << c.originalPrice;
        if (c.shown)
            EXPECT_EQ(badge->text(), QString::fromUtf8(c.text));
    }
}

TEST_F(PriceCheapTest, PricesBadgesAndSoldOut)
{
    auto goods = cheapGoods(1, 59.5f, 128);
    goods->isShippingFree = true;
    cell->layoutWithLeft(goods, cheapGoods(2, 30, 60));
    auto tile = left();
    // 59.5 is shown rounded as "￥60", and the list price sits 5 to its right with a strike line of
    // the same width.
    EXPECT_EQ(tile->rmbLabelBig.lock()->text(), "￥60");
    EXPECT_EQ(tile->rmbLabelSmall.lock()->text(), "￥128");
    EXPECT_DOUBLE_EQ(tile->rmbLabelSmall.lock()->left(), tile->rmbLabelBig.lock()->right() + 5);
    EXPECT_DOUBLE_EQ(tile->markLine.lock()->width(), tile->rmbLabelSmall.lock()->width());
    EXPECT_FALSE(tile->shippingFreeLabel.lock()->isHidden());
    // With free shipping shown, the badge sits at x 0; without it, at 31.
    EXPECT_DOUBLE_EQ(tile->offCountLabel.lock()->left(), 0);
    EXPECT_TRUE(tile->soldOutView.lock()->isHidden());
    EXPECT_EQ(tile->rmbLabelBig.lock()->textColor(), ui::Color::rgb255(35, 210, 231));

    struct Case {
        int buyStatus;
        bool soldOut;
        bool mark;
    } cases[] = {{0, false, false}, {1, false, true}, {2, false, true}, {0, true, true}};
    for (const Case& c : cases) {
        auto g = cheapGoods(3, 30, 60);
        g->goodsBuyStatus = c.buyStatus;
        g->isSoldOut = c.soldOut;
        cell->layoutWithLeft(g, nullptr);
        EXPECT_EQ(!tile->soldOutView.lock()->isHidden(), c.mark) << c.buyStatus << c.soldOut;
        EXPECT_TRUE(tile->shippingFreeLabel.lock()->isHidden());
        EXPECT_DOUBLE_EQ(tile->offCountLabel.lock()->left(), 31);
        EXPECT_EQ(tile->offCountLabel.lock()->backgroundColor(),
                  c.mark ? ui::Color::rgb255(204, 204, 204) : ui::Color::rgb255(35, 210, 231));
    }
    EXPECT_TRUE(cell->rightPriceCheapView.lock()->isHidden());
    // A null goods hides its tile, and the right tile is already hidden after the null passed
    // above.
    cell->layoutWithLeft(nullptr, nullptr);
    EXPECT_TRUE(left()->isHidden());
}

TEST_F(PriceCheapTest, PictureTapsGoToTheOwnerAndHiddenHeartsTakeNoLike)
{
    auto goods = cheapGoods(8, 30, 60);
    cell->layoutWithLeft(goods, nullptr);
    runUntilIdle();
    ui::TouchSimulator fingers(window);
    fingers.tap(*left()->showImage.lock());
    EXPECT_EQ(owner->opened, QList<qint64>{8});

    // With hearts hidden, the like image and count are hidden and the title extends to the tile's
    // right edge (172), and the like action sends nothing.
    cell->setHeartHidden(true);
    EXPECT_TRUE(left()->likeImage.lock()->isHidden());
    EXPECT_TRUE(left()->likeCountLabel.lock()->isHidden());
    EXPECT_DOUBLE_EQ(left()->titleLabel.lock()->right(), 172);
    left()->likeImageAction();
    EXPECT_EQ(transport->requestCount(), 0);
    EXPECT_FALSE(goods->isCollected);
}

TEST_F(PriceCheapTest, UnlikeStopsAtZeroAndARefusalPutsBackTheHeldCount)
{
    auto goods = cheapGoods(8, 30, 60);
    goods->collectCount = 0;
    goods->isCollected = true;
    cell->layoutWithLeft(goods, nullptr);
    runUntilIdle();
    reply(feedstest::serviceError("操作失败"));
    ui::TouchSimulator fingers(window);
    // The tap unlikes at once but the count stays at 0. The refusal then restores liked with the
    // held 0 and shows the server's message.
    fingers.tap(*left()->likeConverTapView.lock());
    EXPECT_FALSE(goods->isCollected);
    EXPECT_EQ(goods->collectCount, 0);
    EXPECT_EQ(left()->likeCountLabel.lock()->text(), "0");
    EXPECT_EQ(method(), "goods.decollect");
    runUntilIdle();
    EXPECT_TRUE(goods->isCollected);
    EXPECT_EQ(goods->collectCount, 0);
    EXPECT_EQ(left()->likeCountLabel.lock()->text(), "0");
    EXPECT_EQ(presenter->tips, QStringList{"操作失败"});
}

} // namespace
