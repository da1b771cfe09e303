// One price through every place that shows it in whole yuan: the chat's
// goods card, the 超值! tiles, the daily and half-price rows, the goods
// tiles of the lists, the similar goods of the goods detail, the goods tile
// of the UI kit and the theme tiles all show the same figure.

#include "tests/community/community_support.h"

#include "community/chat/ChatCell.h"
#include "content/activity_theme/ActivityTiles.h"
#include "content/benefit/BenefitGoodsCell.h"
#include "goods/detail/GoodsDetailRows.h"
#include "goods/lists/GoodsCollectionCell.h"
#include "goods/lists/PriceCheapCell.h"
#include "goods/shopping/DailyGoodsCell.h"
#include "goods/shopping/HalfPriceCell.h"
#include "ui/QOVAGoodsButton.h"
#include "ui/WFCollectionView.h"

#include "core/QOVAChatData.h"
#include "core/QOVAGoodsData.h"
#include "platform/views/label.h"

#include <functional>

using namespace communitytest;

namespace {

// The fixture adds nothing; it gives these checks the community test setup.
class WholeYuanPlacesTest : public CommunityTest {};

std::shared_ptr<QOVAGoodsData> goodsAt(double price)
{
    // Only the price changes between calls; the other goods fields stay the same.
    return std::make_shared<QOVAGoodsData>(QVariantMap{
        {"goodsId", 7}, {"name", "天蓝V领莫代尔针织衫"}, {"price", price}, {"image", "http://127.0.0.1:8080/img/goods/7.jpg"}});
}

TEST_F(WholeYuanPlacesTest, OnePriceReadsTheSameEverywhere)
{
    ScreenSize size(320, 568);
    struct Place {
        const char* name;
        // Below 100.01 the place shows the cents' first figure instead.
        bool tenthsBelowAHundred;
        // Each place builds its own view or calls its price function with the given price and
        // returns the text it shows.
        std::function<QString(double price)> shown;
    };
    const Place places[] = {
        {"the chat's goods card", false,
         [](double price) {
             auto data = std::make_shared<QOVAChatData>(QVariantMap{
                 {"commentId", 5}, {"userId", 801}, {"created", 1773500000}, {"content", "这件有货"},
                 {"goods", QVariantMap{{"goodsId", 7}, {"name", "天蓝V领莫代尔针织衫"}, {"price", price}}}});
             // The chat data measures its content before the cell lays it out.
             data->loadHeightForContent();
             auto cell = ChatCell::create();
             cell->layoutWithChatData(data);
             return cell->bottomTipSubLabel->text();
         }},
        {"the 超值! tile", false,
         [](double price) {
             auto tile = std::make_shared<PriceCheapView>();
             tile->layoutViewWithData(goodsAt(price));
             return tile->rmbLabelBig.lock()->text();
         }},
        {"the daily row", false, [](double price) { return DailyGoodsView::priceText(float(price)); }},
        {"the half-price row", true, [](double price) { return HalfPriceCell::priceText(float(price)); }},
        {"the goods tile of the lists", false,
         [](double price) {
             auto list = std::make_shared<WFCollectionView>(ui::Rect{{0, 0}, {320, 568}});
             auto cell = GoodsCollectionCell::initWithColumnWidth(145);
             cell->fillCellWithObject(*list, goodsAt(price), 0);
             return cell->priceLabel.lock()->text();
         }},
        {"the goods detail's similar goods", false,
         [](double price) {
             SimilarGoodsCell row(ui::TableViewCellStyle::Default, QStringLiteral("SimilarGoodsCell"));
             row.layoutCellWithSubGoodsArray({goodsAt(price)});
             return row.priceLabels[0]->text();
         }},
        {"the UI kit's goods tile", false,
         [](double price) {
             auto tile = std::make_shared<QOVAGoodsView>(ui::Rect{{0, 0}, {100, 118}});
             tile->setLayoutWithGoodsdata(goodsAt(price), 0);
             return tile->priceLabel->text();
         }},
        {"the activity theme's tile", false, [](double price) { return ActivityGoodsView::priceText(price); }},
        {"the benefit theme's row", true, [](double price) { return BenefitGoodsCell::priceText(price); }},
    };
    struct Price {
        double price;
        const char* text;
    } const prices[] = {{78.50, "￥79"}, {78.49, "￥78"}, {59.9, "￥60"}, {178.50, "￥179"}, {178.49, "￥178"}, {199.9, "￥200"}};
    for (const Place& place : places) {
        for (const Price& p : prices) {
            // Places flagged for tenths are checked only at 100 and above, where they show whole
            // yuan like the rest.
            if (place.tenthsBelowAHundred && p.price < 100)
                continue;
            // A failure names the place and the price.
            EXPECT_EQ(place.shown(p.price), QString::fromUtf8(p.text)) << place.name << " at " << p.price;
        }
    }
}

} // namespace
