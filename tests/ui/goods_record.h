#pragma once
// A goods record with what the goods button and tile show.

#include "core/QOVAGoodsData.h"

#include <memory>

namespace uitest {

inline std::shared_ptr<QOVAGoodsData> goodsRecord(int category, const QString& name, float price, float originalPrice,
                                                  bool soldOut = false)
{
    auto g = std::make_shared<QOVAGoodsData>();
    g->categoryId = category;
    g->name = name;
    g->price = price;
    g->originalPrice = originalPrice;
    g->isSoldOut = soldOut;
    g->monthlySold = 128;
    g->picUrl = "http://127.0.0.1:8080/img/goods/1.jpg";
    return g;
}

} // namespace uitest
