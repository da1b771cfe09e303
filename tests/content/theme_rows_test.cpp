// The theme card and the theme rows: heights from the record alone at the
// common screen widths, the goods grid and its reused tiles, the sale
// texts, and the outfit like undone on a refusal.

#include "tests/content/content_support.h"

#include "content/themes/FashionExpressCell.h"
#include "content/themes/GoodsRows.h"
#include "content/themes/SuitCell.h"

#include "core/QOVAExpressData.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAUserData.h"
#include "outfits/detail/BuySuitView.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"
#include "ui/QOVAGoodsButton.h"

#include <gtest/gtest.h>

namespace {

using contenttest::keyed;
using contenttest::ScreenSize;

QVariantMap goodsDict(int id, double price = 59, double original = 99, bool soldOut = false)
{
    return {{"goodsId", id}, {"name", "商品"}, {"image", QStringLiteral("http://127.0.0.1:8080/img/g/dress/F4A7B9/%1-0.jpg").arg(id)},
            {"price", price}, {"originalPrice", original}, {"isSoldOut", soldOut}};
}

std::shared_ptr<QOVAMediaSuitData> outfit(int goodsCount, bool publisher, const QString& offer = {}, int width = 600,
                                          int height = 800)
{
    QVariantList goods;
    for (int i = 0; i < goodsCount; ++i)
        goods << goodsDict(7000 + i);
    QVariantMap dict{{"suitId", 1}, {"userId", 2}, {"image", "http://127.0.0.1:8080/img/o/dress-F4A7B9/1.jpg"},
                     {"width", width}, {"height", height}, {"content", "一段搭配说明"}, {"goods", keyed(goods)}};
    if (!offer.isEmpty())
        dict.insert("packageDiscount", QVariantMap{{"title", offer}});
    dict.insert("coupons", QVariantMap{{"recommendUser", publisher ? QVariantMap{{"userId", 9101}, {"username", "安娜"}}
                                                                   : QVariantMap{{"userId", 1000000001}, {"username", "系统"}}}});
    return std::make_shared<QOVAMediaSuitData>(dict, 1);
}

std::shared_ptr<QOVAMediaSuitData> group(int goodsCount, const QString& brief = QStringLiteral("一句话介绍"))
{
    QVariantList goods;
    for (int i = 0; i < goodsCount; ++i)
        goods << goodsDict(7100 + i, 59, 99, i == 1);
    return std::make_shared<QOVAMediaSuitData>(QVariantMap{{"title", "本周推荐"}, {"brief", brief}, {"goods", keyed(goods)}}, 2);
}

double text12(const QString& text, double width)
{
    return ui::measureText(text, ui::Font::systemFont(12), ui::Size{width, 100000}, ui::LineBreakMode::WordWrap).height;
}

class ThemeRowsTest : public contenttest::ContentScreenTest {};

TEST_F(ThemeRowsTest, TheCardIsAsHighAsItsSummaryUpToTwoLines)
{
    const QString longBrief = QString(200, QChar(0x5B57));
    const struct {
        double width;
        QString brief;
    } cases[] = {{320, ""}, {320, "一行简介"}, {320, longBrief}, {375, ""}, {375, longBrief}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.brief.size());
        ScreenSize size(c.width, 667);
        const double s = (c.width - 30) / 290;
        const double h = FashionExpressCell::summaryHeight(c.brief);
        EXPECT_LE(h, 28) << "two lines at most";
        if (c.brief.isEmpty())
            EXPECT_EQ(h, 0);
        auto item = std::make_shared<QOVAExpressData>(QVariantMap{{"mediaId", 1}, {"subject", "主题"}, {"brief", c.brief},
                                                                  {"categoryName", "穿搭"}});
        EXPECT_DOUBLE_EQ(FashionExpressCell::heightForCellWithFashionExpress(*item), h + 64 + 146 * s);
        FashionExpressCell cell;
        cell.setFashionExpress(item);
        EXPECT_DOUBLE_EQ(cell.fashionBackgroundView->width(), 290 * s);
        EXPECT_DOUBLE_EQ(cell.fashionBackgroundView->height(), 30 + h + 5 + 146 * s);
        EXPECT_DOUBLE_EQ(cell.maskFashionView->top(), 30 + h + 5) << "the cover starts 5 below the summary";
        EXPECT_LE(cell.fashionBackgroundView->bottom(), FashionExpressCell::heightForCellWithFashionExpress(*item));
    }
}

TEST_F(ThemeRowsTest, AReusedCardHidesTheCategoryAndTheCollectionFormDropsTheDateLine)
{
    FashionExpressCell cell;
    cell.setFashionExpress(std::make_shared<QOVAExpressData>(QVariantMap{{"mediaId", 1}, {"categoryName", "穿搭"}}));
    EXPECT_FALSE(cell.categoryImageView->isHidden());
    EXPECT_EQ(cell.categoryNameLabel->text(), QStringLiteral("穿搭"));
    cell.setFashionExpress(std::make_shared<QOVAExpressData>(QVariantMap{{"mediaId", 2}}));
    EXPECT_TRUE(cell.categoryImageView->isHidden());
    EXPECT_TRUE(cell.categoryRoundView->isHidden());

    FashionExpressCell collected(FashionExpressCell::kReuseIdentifier, true);
    EXPECT_TRUE(collected.themelineImageView->isHidden());
    EXPECT_TRUE(collected.dataLabel->isHidden());
    EXPECT_TRUE(collected.dataRoundView->isHidden());
    EXPECT_EQ(collected.fashionBackgroundView->left(), 15);
    EXPECT_EQ(collected.fashionImage->left(), 10) << "the cover is inset";
}

TEST_F(ThemeRowsTest, AnOutfitRowCountsEveryPartOfItsHeight)
{
    EXPECT_EQ(SuitCell::indexText(8), "No.9");
    EXPECT_EQ(SuitCell::numberedText("x", 8), QString(10, ' ') + "x");
    EXPECT_EQ(SuitCell::numberedText("x", 9), QString(13, ' ') + "x");
    const struct {
        const char* name;
        double width;
        std::shared_ptr<QOVAMediaSuitData> suit;
        int row;
        double publisher, goods, bar, buttons;
    } cases[] = {
        {"row 8 at 320", 320, outfit(2, true), 8, 50, 2 * 55 + 45, 0, 2},
        {"row 9 at 375", 375, outfit(2, true), 9, 50, 2 * 55 + 45, 0, 2},
        {"eight goods: six buttons, eight counted", 375, outfit(8, true, "立减50"), 0, 50, 8 * 55 + 45, 75, 6},
        {"an offer with one goods: no bar", 320, outfit(1, true, "立减50"), 0, 50, 55 + 45, 0, 1},
        {"no publisher, no goods", 375, outfit(0, false), 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenSize size(c.width, 667);
        const double w = c.width - 20;
        const double text = text12(SuitCell::numberedText(c.suit->content, c.row), w);
        const double picture = w * 800 / 600;
        EXPECT_DOUBLE_EQ(SuitCell::heightForCellWithData(c.suit, c.row), c.publisher + text + picture + c.goods + c.bar + 35);
        auto cell = std::make_shared<SuitCell>();
        cell->setCellWithSuitData(c.suit, c.row);
        int buttons = 0;
        for (int tag = 1000; tag < 1010; ++tag)
            buttons += cell->contentView()->viewWithTag(tag) != nullptr;
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(cell->buySuitView->isHidden(), c.bar == 0);
        EXPECT_EQ(cell->goodsTitleLabel->isHidden(), c.buttons == 0);
        EXPECT_EQ(cell->publishUserInfoView->isHidden(), c.publisher == 0);
        EXPECT_EQ(cell->couponView->top(), c.publisher == 0 ? 2 : 52);
    }
    ScreenSize size(320, 568);
    EXPECT_DOUBLE_EQ(SuitCell::pictureHeight(*outfit(0, false, {}, 0, 800)), 300) << "a missing size is square";
}

TEST_F(ThemeRowsTest, AnOffSaleGoodsSaysSoInsideItsRowAtEveryWidth)
{
    QVariantList goods{goodsDict(7200), goodsDict(7201, 128, 128, true), goodsDict(7202, 59, 59)};
    auto suit = std::make_shared<QOVAMediaSuitData>(
        QVariantMap{{"suitId", 1}, {"userId", 2}, {"image", "http://127.0.0.1:8080/img/o/dress-F4A7B9/1.jpg"},
                    {"width", 600}, {"height", 800}, {"content", "一段搭配说明"}, {"goods", keyed(goods)}},
        1);
    ASSERT_TRUE(suit->goodsArray.at(1)->isSoldOut);
    for (double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        ScreenSize size(width, 667);
        auto cell = std::make_shared<SuitCell>();
        cell->setCellWithSuitData(suit, 0);
        for (int i = 0; i < 3; ++i) {
            auto button = std::dynamic_pointer_cast<QOVAGoodsButton>(cell->contentView()->viewWithTag(1000 + i));
            ASSERT_TRUE(button) << i;
            const auto& note = button->goodsPriceLabel;
            EXPECT_EQ(note->text() == QStringLiteral("商品已下架"), i == 1);
            // Inside its own row: above the gap to the next row and clear of
            // the stripe at the row's right edge.
            EXPECT_GE(note->top(), 0) << i;
            EXPECT_LE(note->bottom(), button->height()) << i;
            EXPECT_LE(note->right(), button->rightView->left()) << i;
            EXPECT_LE(ui::measureText(note->text(), note->drawnFont()).width, note->width() + 0.5) << i;
        }
    }
}

TEST_F(ThemeRowsTest, AnOutfitLikeIsUndoneExactlyWhenRefused)
{
    const struct {
        bool liked;
        int count;
        int shownAfterTap;
    } cases[] = {{false, 0, 1}, {true, 0, 0}, {true, 5, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "liked " << c.liked << " count " << c.count);
        auto suit = outfit(1, true);
        suit->isCollected = c.liked;
        suit->collectCount = c.count;
        auto cell = std::make_shared<SuitCell>();
        cell->setCellWithSuitData(suit, 0);
        presenter->tips.clear();
        transport->setHolding(true);
        cell->collectButtonPressed();
        EXPECT_EQ(cell->likeLabel->text(), QString::number(c.shownAfterTap));
        EXPECT_FALSE(cell->collectButton->isUserInteractionEnabled()) << "no second tap while it runs";
        transport->setHolding(false);
        transport->enqueue(net::ScriptedTransport::Reply::withBody(feedstest::serviceError("点赞失败")));
        transport->releaseAll();
        runUntilIdle();
        EXPECT_EQ(suit->isCollected, c.liked);
        EXPECT_EQ(suit->collectCount, c.count);
        EXPECT_EQ(cell->likeLabel->text(), QString::number(c.count));
        EXPECT_TRUE(cell->collectButton->isUserInteractionEnabled());
        EXPECT_EQ(presenter->tips, QStringList{"点赞失败"});
    }
}

TEST_F(ThemeRowsTest, GoodsGridsGrowByRowsOfThreeAndReuseTheirTiles)
{
    ScreenSize size(320, 568);
    const double s = (320 - 24) / 296.0;
    const struct {
        int goods;
        double grid;
    } cases[] = {{1, 195}, {3, 195}, {4, 295}, {5, 295}, {7, 395}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goods);
        EXPECT_DOUBLE_EQ(GoodsGroupCell::gridHeight(c.goods), c.grid * s);
        const auto g = group(c.goods);
        const double a = text12(g->content, 320 - 24) + 45;
        EXPECT_DOUBLE_EQ(GoodsGroupCell::heightForCellWithData(g), a + c.grid * s + 18 + 10);
        GoodsGroupCell cell;
        cell.setGroupData(g);
        EXPECT_EQ(cell.goodsPicArray.size(), c.goods);
        // Every tile lies inside the card.
        for (const auto& tile : cell.goodsPicArray)
            EXPECT_LE(tile->bottom(), cell.contentBkgdView->height() + 0.001);
    }
    EXPECT_EQ(GoodsGroupCell::tileFrame(3, 0), (ui::Rect{{5, 10 + 200 * s}, {95 * s, 95 * s}})) << "the fourth starts row three";

    GoodsGroupCell cell;
    cell.setGroupData(group(7));
    const auto first = cell.goodsPicArray.first();
    cell.setGroupData(group(3, QString()));
    EXPECT_EQ(cell.goodsPicArray.size(), 3) << "surplus tiles go";
    EXPECT_EQ(cell.goodsPicArray.first(), first) << "tiles are reused";
    EXPECT_TRUE(cell.contentTextLabel->isHidden());
    for (const auto& tile : cell.goodsPicArray)
        EXPECT_LE(tile->bottom(), cell.contentBkgdView->height() + 0.001) << "the grid fits a card without summary";
    EXPECT_FALSE(cell.goodsPicArray.at(1)->isOutImageView->isHidden()) << "sold out";
    EXPECT_TRUE(cell.goodsPicArray.at(0)->isOutImageView->isHidden());
}

TEST_F(ThemeRowsTest, SaleTilesSayPriceDiscountAndShipping)
{
    const struct {
        float price, original;
        bool free;
        QString money, discount;
    } cases[] = {
        {59, 99, true, "￥59", "6折 | 包邮"},
        {85.5f, 100.5f, false, "￥85.5", "8.5折 "}, // rate 85
        {85.5f, 100, false, "￥85.5", "8.6折 "},  // rate 85.5 rounds to 86
        {79, 79, true, "￥79", "包邮"},
        {79, 79, false, "￥79", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money.toStdString());
        EXPECT_EQ(SaleGoodsView::moneyText(c.price), c.money);
        EXPECT_EQ(SaleGoodsView::discountText(c.price, c.original, c.free), c.discount);
    }

    ScreenSize size(375, 667);
    EXPECT_DOUBLE_EQ(GoodsSaleCell::heightForCell(), 152 * (365 / 310.0) + 58);
    SaleGoodsView tile({{0, 0}, {150, 198}});
    auto goods = std::make_shared<QOVAGoodsData>(QVariantMap{{"goodsId", 1}, {"price", 59}, {"originalPrice", 99},
                                                             {"soldCount", 321}, {"image", "x.jpg"}});
    tile.setGoodsData(goods);
    EXPECT_EQ(tile.soldCountLabel->text(), QStringLiteral("销量:321"));
    EXPECT_EQ(tile.originalPriceLabel->text(), QStringLiteral("￥99"));
    EXPECT_FALSE(tile.lineView->isHidden());
    goods->isSoldOut = true;
    tile.setGoodsData(goods);
    EXPECT_EQ(tile.discountRateLabel->text(), QStringLiteral("已下架"));
    EXPECT_EQ(tile.discountRateLabel->textColor(), ui::Color::black());

    GoodsSaleCell row;
    row.setGoodsData(std::make_shared<QOVAMediaSuitData>(goodsDict(1), QVariantMap()));
    EXPECT_FALSE(row.leftGoodsView->isHidden());
    EXPECT_TRUE(row.rightGoodsView->isHidden()) << "one goods: the right tile hides";
}

} // namespace
