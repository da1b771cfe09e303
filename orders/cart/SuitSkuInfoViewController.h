#pragma once

#include "goods/detail/SkuSelectView.h"
#include "ui/QOVAViewController.h"

#include <QList>

#include <memory>

namespace ui {
class Button;
class Label;
class ScrollView;
class View;
}
class QOVAGoodsInfoData;

// Buying the goods of one outfit together: one size-and-colour row per goods
// that can still be bought, a running total with the outfit discount once
// two or more goods are ticked, then the cart or checkout with the ticked ones.
class SuitSkuInfoViewController : public QOVAViewController, public SkuSelectViewDelegate {
public:
    static constexpr int kPageId = 11;

    SuitSkuInfoViewController(qint64 suitId, qint64 viewUserId);

    qint64 suitId = 0;
    qint64 viewUserId = 0;
    int discountRate = 0; // percent paid; 0 when the service gives none
    QList<std::shared_ptr<QOVAGoodsInfoData>> goodsInfoDataArray;
    QList<std::shared_ptr<SkuSelectView>> skuItemViewArray;

    void viewDidLoad() override;
    void getSkuInfo();
    void layoutScrollView();
    void reCalculatePrice();
    void selectAllGoods();
    void addCartButtonPressed() { enSureWithGoSettlement(false); }
    void skuConfirmButtonPressed() { enSureWithGoSettlement(true); }
    void enSureWithGoSettlement(bool goSettlement);

    using QOVAViewController::implements;
    bool implements(SkuSelectViewDelegate::Op) const override { return true; }
    void skuSelectChanged(SkuSelectView& view) override;
    void skuChooseChanged(SkuSelectView&) override { reCalculatePrice(); }
    void skuCountChanged(SkuSelectView&) override { reCalculatePrice(); }

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> bottomView;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> originPriceLabel;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::Button> selectButton;
    std::shared_ptr<ui::Button> addCartButton;
    std::shared_ptr<ui::Button> buyButton;

private:
    // "cart.add" is on its way: both buttons take no press.
    bool addingToCart_ = false;
};
