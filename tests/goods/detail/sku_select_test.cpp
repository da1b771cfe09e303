/*
 * Tests SkuSelectView, the sheet that picks a colour, a size and a count among a goods' SKUs.
 * goodsWith builds a goods record from colour and size lists plus SKU rows; sheet() makes the view
 * at origin y 100, hands it the counting Owner delegate and puts it in the window, so taps go
 * through the touch simulator. The cases cover the starting choice and the buttons enabled by the
 * other choice's stock. They also cover which SKU decides id and stock, the count stepper's limits
 * and tips, the outfit-row tick, how button rows wrap, and the picture following the colour.
 */
#include "goods/detail/SkuSelectView.h"
#include "tests/outfits/feeds/feeds_support.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAGoodsInfoData.h"
#include "platform/views/label.h"
#include "platform/views/touch_simulator.h"
#include "ui/QOVAImageView.h"

#include <gtest/gtest.h>

namespace {

// One SKU row; an empty image means the SKU has no picture of its own.
struct Sku {
    qint64 id;
    QString color, size;
    int stock;
    QString image = {};
};

std::shared_ptr<QOVAGoodsInfoData> goodsWith(const QStringList& colours, const QStringList& sizes,
                                             const QList<Sku>& skus, int buyLimit = 0)
{
    auto g = std::make_shared<QOVAGoodsInfoData>();
    g->goodsId = 77;
    g->name = QStringLiteral("法式碎花连衣裙");
    // The price rounds to two places when shown (see the last test).
    g->price = 129.005f;
    g->picUrl = QStringLiteral("http://127.0.0.1:8080/img/goods/77.jpg");
    g->goodsBuyLimit = buyLimit;
    g->skuColorsArray = colours;
    g->skuSizesArray = sizes;
    // SKUs enter skuArray in the order given; the order matters because the last matching SKU
    // decides id and stock.
    for (const Sku& s : skus) {
        auto sku = std::make_shared<GoodsSKUData>();
        sku->skuId = s.id;
        sku->color = s.color;
        sku->size = s.size;
        sku->stockCount = s.stock;
        sku->image = s.image;
        g->skuArray << sku;
    }
    return g;
}

// Red and blue in S and M; blue M is sold out, red S has 5, red M 2.
std::shared_ptr<QOVAGoodsInfoData> redBlue(int buyLimit = 0)
{
    // Ids read colour then size: 1x red, 2x blue, with a last digit of 1 for S and 2 for M.
    return goodsWith({"红色", "蓝色"}, {"S", "M"},
                     {{11, "红色", "S", 5}, {12, "红色", "M", 2}, {21, "蓝色", "S", 8}, {22, "蓝色", "M", 0}}, buyLimit);
}

// Counts each kind of delegate callback and answers true for every Op.
class Owner : public SkuSelectViewDelegate {
public:
    bool implements(Op) const override { return true; }
    void skuSelectChanged(SkuSelectView&) override { ++ticks; }
    void skuChooseChanged(SkuSelectView&) override { ++chosen; }
    void skuCountChanged(SkuSelectView&) override { ++counts; }
    int ticks = 0, chosen = 0, counts = 0;
};

class SkuSelectTest : public feedstest::FeedsScreenTest {
protected:
    void TearDown() override
    {
        // The buy limit lives on a shared singleton, so it is reset after each test to keep one
        // case's limit out of the next.
        QOVAGlobalInstance::sharedInstance()->setGoodsBuyLimit(0);
        FeedsScreenTest::TearDown();
    }
    std::shared_ptr<SkuSelectView> sheet(const std::shared_ptr<QOVAGoodsInfoData>& g, bool inGoodsView = true)
    {
        // inGoodsView false gives the outfit-row form with a tick button.
        auto v = SkuSelectView::initWithOriginY(100, g, inGoodsView);
        v->setDelegate(owner);
        window->addSubview(v);
        return v;
    }
    void tap(const ui::View& v) { ui::TouchSimulator(window).tap(v); }
    static bool stockShown(const SkuSelectView& v) { return !v.skuCountLabel->isHidden(); }

    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

TEST_F(SkuSelectTest, StartChoosesALoneColourAndSize)
{
    struct Case {
        const char* what;
        std::shared_ptr<QOVAGoodsInfoData> goods;
        int colorIndex, sizeIndex;
        qint64 skuId;
        QString stock; // empty: hidden
    } cases[] = {
        {"one pair in stock", goodsWith({"米白"}, {"均码"}, {{5, "米白", "均码", 3}}), 0, 0, 5, "库存3件"},
        // Both pressed; the size press drops the colour again (no stock).
        {"one pair sold out", goodsWith({"米白"}, {"均码"}, {{5, "米白", "均码", 0}}), -1, 0, 0, ""},
        {"one colour, two sizes", goodsWith({"米白"}, {"S", "M"}, {{5, "米白", "S", 3}, {6, "米白", "M", 1}}), 0, -1, 0, ""},
        {"two colours, one size", goodsWith({"红色", "蓝色"}, {"M"}, {{1, "红色", "M", 0}, {2, "蓝色", "M", 4}}), -1, 0, 0, ""},
        {"no variants", goodsWith({}, {}, {}), -1, -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto v = sheet(c.goods);
        // A lone colour and a lone size are pressed at the start; only a pair with stock stays
        // chosen and shows its stock label.
        EXPECT_EQ(v->colorIndex, c.colorIndex);
        EXPECT_EQ(v->sizeIndex, c.sizeIndex);
        EXPECT_EQ(v->buySkuId, c.skuId);
        EXPECT_EQ(stockShown(*v), !c.stock.isEmpty());
        if (!c.stock.isEmpty())
            EXPECT_EQ(v->skuCountLabel->text(), c.stock);
        // The count starts at 1 in every case, even with nothing chosen.
        EXPECT_EQ(v->buyCount, 1);
        v->removeFromSuperview();
    }
}

TEST_F(SkuSelectTest, ButtonsFollowStockOfTheOtherChoice)
{
    auto v = sheet(redBlue());
    // Nothing chosen: every button with some stock is enabled.
    for (const auto& b : v->colorButtonsArray)
        EXPECT_TRUE(b->isEnabled());
    for (const auto& b : v->sizeButtonsArray)
        EXPECT_TRUE(b->isEnabled());

    tap(*v->colorButtonsArray[0]); // red
    tap(*v->sizeButtonsArray[1]);  // M
    // Red M decides id 12 and stock 2, and the owner hears of the choice once.
    EXPECT_EQ(v->buySkuId, 12);
    EXPECT_EQ(v->skuCountLabel->text(), QStringLiteral("库存2件"));
    EXPECT_EQ(owner->chosen, 1);

    // Blue has no M: with M chosen its button is disabled and takes no tap,
    // but says why.
    EXPECT_FALSE(v->colorButtonsArray[1]->isEnabled());
    presenter->tips.clear();
    // Tapping the disabled blue button changes nothing but gives the stock tip.
    tap(*v->colorButtonsArray[1]);
    EXPECT_EQ(v->colorIndex, 0);
    EXPECT_EQ(presenter->tips, QStringList{QStringLiteral("商品库存不足哦")});
    // Pressed anyway (as the start presses a lone colour): M is dropped and
    // disabled, the stock hides.
    v->colorButtonPressed(*v->colorButtonsArray[1]);
    EXPECT_EQ(v->colorIndex, 1);
    EXPECT_EQ(v->sizeIndex, -1);
    EXPECT_FALSE(v->sizeButtonsArray[1]->isEnabled());
    EXPECT_FALSE(v->sizeButtonsArray[1]->isSelected());
    EXPECT_FALSE(stockShown(*v));
    EXPECT_EQ(v->buySkuId, 0);

    // A disabled button takes no tap; a chosen one ignores a second tap.
    tap(*v->sizeButtonsArray[1]);
    EXPECT_EQ(v->sizeIndex, -1);
    // With blue chosen, S picks blue S, id 21.
    tap(*v->sizeButtonsArray[0]);
    EXPECT_EQ(v->buySkuId, 21);
    // Only the greyed buttons speak: the chosen S (taking no taps) and the
    // panel's empty ground stay silent.
    presenter->tips.clear();
    // A second tap on the chosen S does not raise the count of choices past 2 (red M, then blue
    // S).
    tap(*v->sizeButtonsArray[0]);
    EXPECT_EQ(owner->chosen, 2);
    // Taps 3 points in from the panel's top-right corner, where no button lies.
    ui::TouchSimulator(window).tap(v->choicePanel->convertPointTo({v->choicePanel->width() - 3, 3}, window.get()));
    EXPECT_TRUE(presenter->tips.isEmpty());

    // Choosing S again from red's side keeps both colours open.
    EXPECT_TRUE(v->colorButtonsArray[0]->isEnabled());
}

TEST_F(SkuSelectTest, LastMatchingSkuGivesStockAndId)
{
    // Two SKUs match black L; the later one (id 2, stock 4) decides.
    auto v = sheet(goodsWith({"黑色"}, {"L"}, {{1, "黑色", "L", 9}, {2, "黑色", "L", 4}}));
    EXPECT_EQ(v->buySkuId, 2);
    EXPECT_EQ(v->currentSkuCount, 4);
}

TEST_F(SkuSelectTest, CountFallsToTheStockOfANewChoice)
{
    auto v = sheet(redBlue());
    tap(*v->colorButtonsArray[0]);
    tap(*v->sizeButtonsArray[0]); // red S, stock 5
    // Two plus presses raise the count from 1 to 3.
    tap(*v->addButton);
    tap(*v->addButton);
    EXPECT_EQ(v->buyCount, 3);
    // Switching to red M, stock 2, pulls the count down to that stock.
    tap(*v->sizeButtonsArray[1]); // red M, stock 2
    EXPECT_EQ(v->buyCount, 2);
    EXPECT_EQ(v->selectCountLabel->text(), QStringLiteral("2"));

    // A pair whose deciding (last) SKU has no stock brings the count to 0.
    auto soldOut = sheet(goodsWith({"红色", "蓝色"}, {"S"}, {{1, "红色", "S", 3}, {2, "红色", "S", 0}}));
    tap(*soldOut->colorButtonsArray[0]);
    EXPECT_EQ(soldOut->buySkuId, 2);
    EXPECT_EQ(soldOut->buyCount, 0);
    EXPECT_EQ(soldOut->skuCountLabel->text(), QStringLiteral("库存0件"));
}

TEST_F(SkuSelectTest, PlusIsRefusedWithATip)
{
    struct Case {
        const char* what;
        bool colour, size;
        int presses;
        int globalLimit, ownLimit;
        QString tip;
        int count;
    } cases[] = {
        {"no colour", false, true, 1, 0, 0, "请先选择对应的款式颜色哦", 1},
        {"no size", true, false, 1, 0, 0, "请先选择对应的尺码哦", 1},
        {"beyond the stock", true, true, 5, 0, 0, "商品库存不足哦", 5}, // red S: 5 in stock
        {"global limit 3", true, true, 3, 3, 0, "最多只能买3件哦", 3},
        {"own limit 2 wins", true, true, 2, 3, 2, "最多只能买2件哦", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter->tips.clear();
        QOVAGlobalInstance::sharedInstance()->setGoodsBuyLimit(c.globalLimit);
        auto v = sheet(redBlue(c.ownLimit));
        if (c.colour)
            tap(*v->colorButtonsArray[0]);
        if (c.size)
            tap(*v->sizeButtonsArray[0]);
        for (int i = 0; i < c.presses; ++i)
            tap(*v->addButton);
        EXPECT_EQ(v->buyCount, c.count);
        ASSERT_FALSE(presenter->tips.isEmpty());
        EXPECT_EQ(presenter->tips.last(), c.tip);
        // Only the refused press gives a tip, so exactly one appears.
        EXPECT_EQ(presenter->tips.size(), 1);
        v->removeFromSuperview();
    }
}

TEST_F(SkuSelectTest, StepperTellsTheOwnerAndGreysItsEnds)
{
    auto v = sheet(redBlue(2));
    tap(*v->subButton); // at 1: no change, still told
    EXPECT_EQ(owner->counts, 1);
    EXPECT_EQ(v->buyCount, 1);
    tap(*v->addButton); // refused: no colour yet, not told
    EXPECT_EQ(owner->counts, 1);

    tap(*v->colorButtonsArray[0]);
    tap(*v->sizeButtonsArray[0]);
    tap(*v->addButton);
    EXPECT_EQ(v->buyCount, 2);
    EXPECT_EQ(owner->counts, 2);
    // At the limit of 2 the plus button is greyed (250 grey) and minus is white; back at 1 the
    // colours swap.
    EXPECT_EQ(v->addButton->backgroundColor(), ui::Color::rgb255(250, 250, 250));
    EXPECT_EQ(v->subButton->backgroundColor(), ui::Color::white());
    tap(*v->addButton); // at the limit: tip, still told
    EXPECT_EQ(owner->counts, 3);
    tap(*v->subButton);
    EXPECT_EQ(v->buyCount, 1);
    EXPECT_EQ(v->addButton->backgroundColor(), ui::Color::white());
    EXPECT_EQ(v->subButton->backgroundColor(), ui::Color::rgb255(250, 250, 250));
}

TEST_F(SkuSelectTest, OutfitRowTick)
{
    auto sheetLayout = sheet(redBlue());
    // The sheet form has no tick and puts the picture 10 from the left; the row form adds a tick,
    // selected at first, and moves the picture to 40.
    EXPECT_FALSE(sheetLayout->selectButton);
    EXPECT_EQ(sheetLayout->goodsImageView->left(), 10);

    auto row = sheet(redBlue(), false);
    ASSERT_TRUE(row->selectButton);
    EXPECT_EQ(row->goodsImageView->left(), 40);
    EXPECT_TRUE(row->selectButton->isSelected());
    // Tapping the tick clears it and tells the owner once.
    tap(*row->selectButton);
    EXPECT_FALSE(row->selectButton->isSelected());
    EXPECT_EQ(owner->ticks, 1);
}

TEST_F(SkuSelectTest, ButtonsFlowInRowsAndThePanelGrows)
{
    QStringList many;
    for (int i = 0; i < 14; ++i)
        many << QStringLiteral("颜色%1号").arg(i);
    // Fourteen long colour names must wrap into at least three rows, each 40 below the last, with
    // 30-high buttons inside the width.
    auto wide = sheet(goodsWith(many, {"S", "M"}, {}));
    auto narrow = sheet(goodsWith({"红色", "蓝色"}, {"S", "M"}, {}));

    QList<double> tops;
    for (const auto& b : wide->colorButtonsArray) {
        if (tops.isEmpty() || tops.last() != b->top())
            tops << b->top();
        EXPECT_LE(b->right(), wide->width());
        EXPECT_EQ(b->height(), 30);
    }
    ASSERT_GE(tops.size(), 3);
    for (int i = 1; i < tops.size(); ++i)
        EXPECT_EQ(tops[i] - tops[i - 1], 40);
    EXPECT_EQ(wide->colorButtonsArray.first()->frame().origin, (ui::Point{10, 30}));
    // Each extra row adds 40 to the height compared with the two-colour sheet, and the choice
    // panel's bottom is the sheet's bottom.
    EXPECT_EQ(wide->height() - narrow->height(), 40 * (tops.size() - 1));
    EXPECT_EQ(wide->height(), wide->choicePanel->bottom());

    // A lone colour stands beside its label.
    auto lone = sheet(goodsWith({"红色"}, {"S"}, {}));
    EXPECT_EQ(lone->colorButtonsArray.first()->frame().origin, (ui::Point{70, 7}));
    // The size label sits under the moved button: its bottom (37) + 10.
    EXPECT_EQ(lone->sizeButtonsArray.first()->top(), 37 + 10 + 12 + 5);
}

TEST_F(SkuSelectTest, PictureFollowsTheColour)
{
    // Blue's SKUs carry an empty image and then blue.jpg; choosing blue fetches blue.jpg and
    // replaces the goods picture.
    auto g = goodsWith({"红色", "蓝色"}, {"S"},
                       {{1, "红色", "S", 1}, {2, "蓝色", "S", 1, ""}, {3, "蓝色", "S", 1, "http://127.0.0.1:8080/img/goods/blue.jpg"}});
    auto v = sheet(g);
    runUntilIdle();
    const ui::Image goodsPicture = v->goodsImageView->image();
    ASSERT_FALSE(goodsPicture.isNull());
    tap(*v->colorButtonsArray[1]);
    runUntilIdle();
    ASSERT_FALSE(pictures->requests().isEmpty());
    EXPECT_TRUE(pictures->requests().last().url.path().endsWith("blue.jpg"));
    EXPECT_FALSE(v->goodsImageView->image() == goodsPicture);
    // Red's SKU has no image of its own, so choosing red brings back the goods picture.
    tap(*v->colorButtonsArray[0]);
    runUntilIdle();
    EXPECT_TRUE(v->goodsImageView->image() == goodsPicture);
}

TEST_F(SkuSelectTest, Picture)
{
    auto v = sheet(redBlue());
    tap(*v->colorButtonsArray[0]);
    tap(*v->sizeButtonsArray[0]);
    tap(*v->addButton);
    settle();
    // 129.005 is shown rounded to two places.
    EXPECT_EQ(v->priceLabel->text(), QStringLiteral("￥129.01"));
    // Saves a picture of the sheet after a full choice and one plus press.
    savePicture(QStringLiteral("sku-select-sheet.png"));
}

} // namespace
