#pragma once

#include <QtGlobal>

// What the goods detail pager tells the list it came from after a like or
// an unlike on one of its pages succeeded.
class QOVACollectGoodsDelegate {
public:
    enum class Op { UpdateCollectGoods };
    virtual ~QOVACollectGoodsDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void updateCollectGoodsWithGoodsId(qint64 /*goodsId*/, bool /*isCollected*/) {}
};
