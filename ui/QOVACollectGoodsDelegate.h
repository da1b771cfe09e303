#pragma once

#include <QtGlobal>

// What a goods detail pager tells the screen it was opened from when the
// user likes or unlikes a goods there. Optional: a screen that does not
// answer it is not told.
class QOVACollectGoodsDelegate {
public:
    enum class Op { UpdateCollectGoods };
    virtual ~QOVACollectGoodsDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void updateCollectGoodsWithGoodsId(qint64 /*goodsId*/, bool /*newCollectStatus*/) {}
};
