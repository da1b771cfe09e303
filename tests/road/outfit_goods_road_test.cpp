// From an outfit to its goods on the app's own screens against the demo
// shop: every goods row of a shop's outfit (its buy links, "单品购买链接")
// opens that goods' page, as tomorrow's outfit's rows do.

#include "tests/road/road_support.h"

#include "goods/detail/GoodsDetailViewController.h"
#include "outfits/detail/GoodsCell.h"
#include "outfits/detail/SuitDetailView.h"
#include "outfits/detail/SuitDetailViewController.h"
#include "ui/QOVAGoodsButton.h"
#include "ui/TouchAbleTableView.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVASuitData.h"

#include <gtest/gtest.h>

namespace {

class OutfitGoodsRoadTest : public roadtest::RoadTest {};

TEST_F(OutfitGoodsRoadTest, EveryGoodsRowOfAShopsOutfitOpensItsGoods)
{
    // A shop's outfit of the picked feed, as the feed lists it.
    std::shared_ptr<QOVASuitData> listed;
    QOVADotNetAPIManager::getChoicenessSuitWithPage(1, 40, [&](const auto& suits, auto&&...) {
        for (const auto& suit : suits)
            if (!listed && suit && suit->userType == 16) // a shop
                listed = suit;
    });
    runUntilIdle();
    ASSERT_TRUE(listed) << "no shop's outfit among the picked ones";

    show(std::make_shared<QOVAViewController>());
    auto screen = std::make_shared<SuitDetailViewController>();
    screen->setUserId(listed->userId);
    screen->setSuitId(listed->suitId);
    nav->pushViewController(screen, false);
    settle();
    auto page = screen->currentSuitView();
    ASSERT_TRUE(page && page->suitData());
    const auto goods = page->suitData()->goodsArray;
    ASSERT_GE(goods.size(), 2) << "the outfit's goods did not load";

    for (int row = 0; row < goods.size(); ++row) {
        SCOPED_TRACE(row);
        auto& table = *page->tableView();
        const ui::IndexPath path{SuitDetailView::Goods, row};
        table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
        settle();
        auto cell = std::dynamic_pointer_cast<GoodsCell>(table.cellForRowAtIndexPath(path));
        ASSERT_TRUE(cell && cell->goodsData());
        EXPECT_FALSE(cell->goodsData()->buyLink.isEmpty()) << "a row without its link only says to wait";
        auto button = cell->goodsButton.lock();
        ASSERT_TRUE(button);
        const int tipsBefore = int(presenter->tips.size());
        tap(*button);
        auto opened = topAs<GoodsDetailViewController>();
        ASSERT_TRUE(opened) << "the row opened nothing: " << presenter->tips.mid(tipsBefore).join(u',').toStdString();
        EXPECT_EQ(opened->goodsId(), goods[row]->goodsId);
        EXPECT_EQ(int(presenter->tips.size()), tipsBefore) << presenter->tips.mid(tipsBefore).join(u',').toStdString();
        nav->popViewControllerAnimated(false);
        settle();
        ASSERT_EQ(top(), screen);
    }
}

} // namespace
