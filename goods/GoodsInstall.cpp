#include "goods/GoodsInstall.h"

#include "goods/GoodsSeams.h"
#include "goods/detail/GoodsDetailViewController.h"
#include "goods/lists/BrandDetailViewController.h"
#include "goods/search/SearchGoodsViewController.h"
#include "goods/search/SearchHomeViewController.h"
#include "goods/search/SearchTagViewController.h"

#include "ui/ScreenDirectory.h"

void installGoods()
{
    auto& goods = screens::directory().goods;

    // The shopping category page (the tag library and its search).
    goods.searchTag.fill([](bool popKeyboardBool) -> screens::Screen {
        auto page = std::make_shared<SearchTagViewController>();
        page->popKeyboardBool = popKeyboardBool;
        page->hidesBottomBarWhenPushed = true;
        return page;
    });

    // Goods detail: opened by id (links, other folders' screens).
    goods.goodsDetail.fill([](qint64 goodsId) -> screens::Screen {
        auto screen = std::make_shared<GoodsDetailViewController>();
        screen->setGoodsId(goodsId);
        return screen;
    });
    // A brand group-buy (the link gives its id only).
    goods.brandDetail.fill([](qint64 brandGrouponID) -> screens::Screen {
        auto screen = std::make_shared<BrandDetailViewController>();
        screen->brandGrouponID = brandGrouponID;
        return screen;
    });
    // The general search (outfits, goods and users).
    goods.searchHome.fill([]() -> screens::Screen {
        auto screen = std::make_shared<SearchHomeViewController>();
        screen->hidesBottomBarWhenPushed = true;
        return screen;
    });
    // The goods found for a keyword.
    goods::seams().searchGoods.fill([](const QString& searchKeyString) -> screens::Screen {
        auto screen = std::make_shared<SearchGoodsViewController>();
        screen->searchKeyString = searchKeyString;
        return screen;
    });
}
