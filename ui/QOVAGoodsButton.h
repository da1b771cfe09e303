#pragma once

#include "platform/views/button.h"

#include <memory>

namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
}
class QOVAGoodsData;
class QOVAGoodsImageView;
class QOVAImageView;

// A button that shows one goods record in a row: a small picture, the name
// (after the category's name for the six known categories), the price and,
// when it differs, the crossed-out list price, or "商品已下架" for goods sold
// out. The compact look sits on grey with a pink stripe at the right edge;
// the suit-detail look on white with a hairline border and an arrow. A
// button without a record spins until its record comes. Owners set the look
// first, then the record, and add their own tap action.
class QOVAGoodsButton : public ui::Button {
public:
    explicit QOVAGoodsButton(const ui::Rect& frame);

    bool isSuitDetail() const { return isSuitDetail_; }
    // YES switches to the suit-detail look; NO changes nothing laid out.
    void setIsSuitDetail(bool suitDetail);
    // Null: the spinner runs and the picture and texts are empty.
    void setButtonLayout(const std::shared_ptr<QOVAGoodsData>& goods);

    std::shared_ptr<QOVAGoodsImageView> goodsImageView;
    std::shared_ptr<ui::Label> goodsPriceLabel;
    std::shared_ptr<ui::Label> goodsOriginPriceLabel;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::Label> goodsNameLabel;
    std::shared_ptr<ui::View> rightView;
    std::shared_ptr<ui::ImageView> arrowImageView;
    std::shared_ptr<ui::ActivityIndicatorView> activityView;

private:
    // Places the price labels for the look and the record shown.
    void layoutPrices();

    enum class Prices { None, One, Two, SoldOut };
    bool isSuitDetail_ = false;
    Prices prices_ = Prices::None;
};

class QOVAGoodsViewDelegate {
public:
    enum class Op { DidTouchGoodsView };
    virtual ~QOVAGoodsViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void didTouchGoodsView(const std::shared_ptr<QOVAGoodsData>& /*goods*/) {}
};

// A goods tile: picture, name, price and monthly sales; a tap anywhere tells
// the delegate the record.
class QOVAGoodsView : public ui::View {
public:
    explicit QOVAGoodsView(const ui::Rect& frame);
    // Type 0 shows the record; other types change nothing.
    void setLayoutWithGoodsdata(const std::shared_ptr<QOVAGoodsData>& goods, int type);
    void tapGoodsView();

    std::weak_ptr<QOVAGoodsViewDelegate> delegate;
    std::shared_ptr<QOVAImageView> goodsImage;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> monthSellCount;
    std::shared_ptr<QOVAGoodsData> goodsData;
};
