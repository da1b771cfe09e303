#include "goods/GoodsInstall.h"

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
}
