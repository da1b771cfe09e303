#include "goods/GoodsInstall.h"

#include "goods/lists/QOVAWeeklyHotViewController.h"
#include "goods/lists/ShoppingListViewController.h"
#include "goods/search/SearchTagViewController.h"
#include "goods/shopping/ShoppingViewController.h"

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
}
