#pragma once

#include "platform/views/table_view_cell.h"

#include <QString>

#include <memory>

namespace ui {
class Button;
class Label;
class View;
} // namespace ui
class BenefitGoodsData;
class QOVAImageView;
class QOVASelectGoodsDelegate;
class TriangleView;

// One goods item of a benefit theme: a white card pairing the goods' picture
// and name with an outfit built around it, then the price, a discount badge
// with the struck original price and a button ("宝贝详情", or "已抢光"
// disabled when sold out). A tap on the card or the button tells the
// delegate the goods.
class BenefitGoodsCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("BenefitGoodsCell");
    BenefitGoodsCell();

    // (screen width - 54) / 266: 1 on a 320-point screen.
    static double rowScale();
    // "￥12.3" with one decimal only for amounts below 100.01 that are not
    // whole to the tenth; else whole yuan as everywhere (CommonUtils::wholeYuan).
    static QString priceText(double amount);
    static double nameHeight(const BenefitGoodsData& goods);
    // The outfit picture's height for the goods' proportions.
    static double outfitHeight(const BenefitGoodsData& goods);
    static double heightForCellWithGoodsData(const BenefitGoodsData& goods);

    void layoutCellWithGoodsData(const std::shared_ptr<BenefitGoodsData>& goods);
    void goGoodsDetail();

    std::weak_ptr<QOVASelectGoodsDelegate> delegate;
    std::shared_ptr<BenefitGoodsData> goodsData;

    std::shared_ptr<ui::View> containView;
    std::shared_ptr<ui::View> imageContainView;
    std::shared_ptr<ui::Label> goodsNameLabel;
    std::shared_ptr<QOVAImageView> goodsImage;
    std::shared_ptr<QOVAImageView> suitImage;
    std::shared_ptr<ui::Label> tipLabel;
    std::shared_ptr<ui::View> priceContainView;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> originPriceLabel;
    std::shared_ptr<ui::View> originPriceLine;
    std::shared_ptr<ui::Label> disCountLabel;
    std::shared_ptr<TriangleView> triangleView;
    std::shared_ptr<ui::Button> detailButton;
};
