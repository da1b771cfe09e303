#pragma once

#include <memory>

class QOVAGoodsData;

// What a goods row or goods cell tells its owner when the user taps the goods.
class QOVASelectGoodsDelegate {
public:
    enum class Op { SelectGoods };
    virtual ~QOVASelectGoodsDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void selectGoodsWithGoodsData(const std::shared_ptr<QOVAGoodsData>& /*goods*/) {}
};
