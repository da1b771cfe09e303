#include "goods/GoodsInstall.h"

#include "goods/detail/GoodsDetailViewController.h"

#include "ui/ScreenDirectory.h"

void installGoods()
{
    auto& goods = screens::directory().goods;

    // Goods detail: opened by id (links, other folders' screens).
    goods.goodsDetail.fill([](qint64 goodsId) -> screens::Screen {
        auto screen = std::make_shared<GoodsDetailViewController>();
        screen->setGoodsId(goodsId);
        return screen;
    });
}
