#pragma once

#include "ui/QOVAImageView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/QOVASmallWidgets.h"

#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/table_view_cell.h"

#include <memory>

class QOVAGoodsData;

// A table row for one goods of a half-price sale: picture, name, sale
// price, discount badge with an optional free-shipping badge, the price
// before the discount struck through, a buy button that turns into a
// sold-out or ended label, wishes and monthly sales, and the editor's
// recommendation when there is one.
class HalfPriceCell : public ui::TableViewCell {
public:
    HalfPriceCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    static std::shared_ptr<HalfPriceCell> create(const QString& reuseIdentifier = QStringLiteral("HalfPriceCell"));

    // Null leaves the row as it is.
    void layoutCellWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods);
    static double heightForCellWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods);
    // Prices below 100.01 with cents: one decimal; otherwise whole yuan as
    // everywhere (CommonUtils::wholeYuan).
    static QString priceText(float price);
    // The discount of the sale price against the price before it ("4.5折",
    // "5折"); empty when there is none to show (no price before, or the
    // sale price is not below it).
    static QString discountText(float price, float originalPrice);

    void selectGoods();

    std::weak_ptr<QOVASelectGoodsDelegate> delegate;
    std::shared_ptr<QOVAGoodsData> goodsData;

    std::weak_ptr<ui::View> goodsContentBkg;
    std::weak_ptr<QOVAImageView> goodsImage;
    std::weak_ptr<ui::Label> goodsNameLabel;
    std::weak_ptr<ui::Label> priceLabel;
    std::weak_ptr<ui::Label> originalPriceLabel;
    std::weak_ptr<ui::View> originalPriceLine;
    std::weak_ptr<ui::Button> buyGoodsButton;
    std::weak_ptr<ui::Label> countLabel;
    std::weak_ptr<TriangleView> triangleView;
    std::weak_ptr<ui::Label> disCountLabel;
    std::weak_ptr<ui::Label> shippingFreeLabel;
    std::weak_ptr<ui::Label> isModifyPriceAtOrderLabel;
    std::weak_ptr<QOVARichTextLabel> adviceLabel;
    std::weak_ptr<ui::View> adviceBkg;
};
