/*
 * Checks the daily goods row: the static price and badge-size helpers, and a cell with a left and
 * a right goods card laid out by layoutWithLeft. The fixture makes goods priced 59.9 with a given
 * collect count and liked state, and adds a cell with an empty delegate to the window. The like
 * test shows the card changing at once, repeated taps sending one request, and a refused reply
 * restoring the goods it was sent for while the reused card keeps showing its new goods.
 */
#include "goods/shopping/DailyGoodsCell.h"

#include "core/QOVAGoodsData.h"

#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "tests/outfits/feeds/feeds_support.h"

#include <gtest/gtest.h>

namespace {

TEST(DailyGoodsRow, PriceTexts)
{
    // In these cases prices under 10 keep up to two decimals without trailing zeros, while 59.9
    // and 78.5 round to whole numbers, 60 and 79.
    const struct {
        float price;
        const char* text;
    } cases[] = {
        {9.9f, "￥9.9"}, {9.99f, "￥9.99"}, {5, "￥5"}, {0, "￥0"}, {10, "￥10"}, {59.9f, "￥60"}, {78.5f, "￥79"}, {128, "￥128"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DailyGoodsView::priceText(c.price), QString::fromUtf8(c.text)) << c.price;
}

TEST(DailyGoodsRow, BadgeSizeFollowsThePictureButStaysVisibleWhenFlat)
{
    // The badge is half the picture's width and half its height, but never less than 2 high: 40x10
    // gives 20x5, while 40x4 and 40x2 both give 20x2.
    EXPECT_EQ(DailyGoodsView::badgeSize({40, 40}), (ui::Size{20, 20}));
    EXPECT_EQ(DailyGoodsView::badgeSize({40, 2}), (ui::Size{20, 2}));
    EXPECT_EQ(DailyGoodsView::badgeSize({40, 4}), (ui::Size{20, 2}));
    EXPECT_EQ(DailyGoodsView::badgeSize({40, 10}), (ui::Size{20, 5}));
}

class DailyGoodsRowTest : public feedstest::FeedsScreenTest {
protected:
    std::shared_ptr<QOVAGoodsData> goods(qint64 id, int count, bool liked)
    {
        auto g = std::make_shared<QOVAGoodsData>();
        g->goodsId = id;
        g->name = QStringLiteral("针织开衫");
        g->price = 59.9f;
        g->collectCount = count;
        g->isCollected = liked;
        return g;
    }
    std::shared_ptr<DailyGoodsCell> row()
    {
        auto cell = std::make_shared<DailyGoodsCell>(DailyGoodsCell::kIdentifier, std::weak_ptr<QOVASelectDailyGoodsDelegate>());
        window->addSubview(cell);
        return cell;
    }
};

TEST_F(DailyGoodsRowTest, ARowOfOneGoodsHidesTheRightCard)
{
    auto cell = row();
    auto only = goods(1, 3, true);
    cell->layoutWithLeft(only, nullptr);
    EXPECT_FALSE(cell->leftGoodsView->isHidden());
    EXPECT_TRUE(cell->rightGoodsView->isHidden());
    EXPECT_EQ(cell->leftGoodsView->priceLabel->text(), QStringLiteral("￥60"));
    EXPECT_EQ(cell->leftGoodsView->collectLabel->text(), QStringLiteral("3"));
    EXPECT_EQ(cell->leftGoodsView->collectLabel->textColor(), DailyGoodsView::kLikedColor);
    // (375 - 30) / 2 = 172.5, plus 65 gives a row height of 237.5.
    EXPECT_DOUBLE_EQ(DailyGoodsCell::heightForCell(), (375 - 30) / 2.0 + 65);
}

TEST_F(DailyGoodsRowTest, ARefusedUnlikeAtZeroShowsZeroAgainAndReachesOnlyItsOwnCard)
{
    answer("goods.decollect", feedstest::serviceError("操作太频繁"));
    answer("goods.collect", feedstest::serviceError("操作太频繁"));
    auto cell = row();
    auto card = cell->leftGoodsView;
    auto first = goods(1, 0, true);
    cell->layoutWithLeft(first, nullptr);

    // Two fast taps send one request; the count stops at 0.
    card->collectPressed(*card->collectButton);
    card->collectPressed(*card->collectButton);
    EXPECT_EQ(first->collectCount, 0);
    EXPECT_FALSE(first->isCollected);
    EXPECT_EQ(card->collectLabel->textColor(), DailyGoodsView::kNotLikedColor);
    // Meanwhile the row is reused for another goods.
    auto second = goods(2, 7, false);
    // The cell is reused for second before the reply comes back. The refusal then restores only
    // first's own state, count 0 and liked, while the card keeps second's 7 and its colour.
    cell->layoutWithLeft(second, nullptr);
    runUntilIdle();
    EXPECT_EQ(sent("goods.decollect"), 1);
    EXPECT_EQ(presenter->tips, QStringList({"操作太频繁"}));
    EXPECT_EQ(first->collectCount, 0) << "the count held before the tap";
    EXPECT_TRUE(first->isCollected);
    EXPECT_EQ(card->collectLabel->text(), QStringLiteral("7")) << "the card shows its new goods";
    EXPECT_EQ(card->collectLabel->textColor(), DailyGoodsView::kNotLikedColor);
    // After one second the button takes taps again.
    advance(1);
    EXPECT_TRUE(card->collectButton->isUserInteractionEnabled());

    // A refused like on the shown goods redraws its card.
    card->collectPressed(*card->collectButton);
    EXPECT_EQ(card->collectLabel->text(), QStringLiteral("8"));
    runUntilIdle();
    EXPECT_EQ(card->collectLabel->text(), QStringLiteral("7"));
    EXPECT_FALSE(second->isCollected);
}

} // namespace
