#include "goods/GoodsInstall.h"

#include "goods/GoodsSeams.h"
#include "goods/detail/GoodsDetailViewController.h"
#include "goods/lists/BrandDetailViewController.h"
#include "goods/search/SearchGoodsViewController.h"
#include "goods/search/SearchHomeViewController.h"
#include "goods/lists/QOVAWeeklyHotViewController.h"
#include "goods/lists/ShoppingListViewController.h"
#include "goods/search/SearchTagViewController.h"
#include "goods/shopping/ShoppingViewController.h"

#include "core/QOVAGoodsData.h"
#include "core/QOVAStyleDataSource.h"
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

    // The shopping tab's root and its half-price list.
    goods.shopping.fill([]() -> screens::Screen { return std::make_shared<ShoppingViewController>(); });
    goods.showHotGoods.fill([](const screens::Screen& shopping) {
        if (auto tab = std::dynamic_pointer_cast<ShoppingViewController>(shopping))
            tab->showHotGoods();
    });

    // Goods of a tag, and the weekly hot goods or a category's season goods.
    goods.shoppingList.fill([](const QVariantMap& params, const QString& singleTag, const QString& titleString,
                               bool defaultIsHotSort) -> screens::Screen {
        auto page = std::make_shared<ShoppingListViewController>();
        page->setParams(params);
        page->setSingleTag(singleTag);
        page->setTitleString(titleString);
        page->setDefaultIsHotSort(defaultIsHotSort);
        page->hidesBottomBarWhenPushed = true;
        return page;
    });
    goods.weeklyHot.fill([](const std::shared_ptr<QOVATagTypeData>& tagTypeData) -> screens::Screen {
        auto page = std::make_shared<QOVAWeeklyHotViewController>();
        page->setTagTypeData(tagTypeData);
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
    // The goods detail pager opened from a goods list: the caller's holder
    // itself, or a holder of the pager's own for a list that has none.
    screens::directory().goods.goodsDetailInList.fill([](const goods::GoodsDetailOptions& options) -> screens::Screen {
        auto screen = std::make_shared<GoodsDetailViewController>();
        screen->pageId = options.pageId;
        screen->delegate = options.delegate;
        screen->slideDelegate = options.slideDelegate;
        if (options.goodsInfoData)
            screen->setGoodsInfoData(options.goodsInfoData);
        screen->setGoodsId(options.goodsId);
        if (options.goodsInfoDataSource) {
            screen->setGoodsInfoDataArray(options.goodsInfoDataSource);
        } else if (!options.goodsInfoDataArray.isEmpty()) {
            auto list = std::make_shared<QOVAStyleDataSource>();
            for (const auto& g : options.goodsInfoDataArray)
                list->mutableListArray().append(g);
            screen->setGoodsInfoDataArray(list);
        }
        return screen;
    });
}
