#pragma once

#include <QtGlobal>

#include <memory>

class QOVAGoodsData;
class QOVAGoodsInfoData;

// What a goods row or goods cell tells its owner when the user taps the goods.
// Every operation is optional; a row sends only the one it is made for.
class QOVASelectGoodsDelegate {
public:
    enum class Op { SelectGoods, SelectGoodsInfo, SelectGoodsId };
    virtual ~QOVASelectGoodsDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& /*goods*/) {}
    // The goods waterfall cell: its record, whatever the record's class.
    virtual void selectGoodsWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& /*goods*/) {}
    virtual void selectGoodsWithGoodsId(qint64 /*goodsId*/) {}
};
