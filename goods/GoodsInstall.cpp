#include "goods/GoodsInstall.h"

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
}
