#pragma once

#include "ui/QOVAImageView.h"

#include "platform/views/table_view_cell.h"

#include <QList>

#include <memory>

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui
class QOVAGoodsData;
class QOVAGoodsViewDelegate;
class QOVAMediaSuitData;

// A goods picture of a goods group, with the sold-out mark in its bottom
// right corner; a tap tells the delegate the goods.
class GoodsView : public QOVAImageView {
public:
    explicit GoodsView(const ui::Rect& frame);
    void setFrame(const ui::Rect& frame) override;
    void setGoodsData(const std::shared_ptr<QOVAGoodsData>& goods);

    std::shared_ptr<QOVAGoodsData> goodsData;
    std::weak_ptr<QOVAGoodsViewDelegate> delegate;
    std::shared_ptr<ui::ImageView> isOutImageView;
};

// One goods group of a theme: a title ribbon, the summary and a grid of
// pictures (one large, the rest small in rows of three). Tiles are reused
// from group to group.
class GoodsGroupCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("GoodsGroupCell");
    GoodsGroupCell();

    // The grid scale: (screen width - 24) / 296, taken once.
    static double scale();
    // The grid's height for n goods.
    static double gridHeight(qsizetype goodsCount);
    // The frame of tile i in the card, below a summary ending at `summaryBottom`.
    static ui::Rect tileFrame(int i, double summaryBottom);
    static double heightForCellWithData(const std::shared_ptr<QOVAMediaSuitData>& group);

    void setDelegate(const std::weak_ptr<QOVAGoodsViewDelegate>& delegate);
    void setGroupData(const std::shared_ptr<QOVAMediaSuitData>& group);

    std::shared_ptr<QOVAMediaSuitData> groupData;
    std::weak_ptr<QOVAGoodsViewDelegate> delegate;
    std::shared_ptr<ui::View> contentBkgdView;
    std::shared_ptr<ui::Label> goodsTitleLabel;
    std::shared_ptr<ui::Label> contentTextLabel;
    QList<std::shared_ptr<GoodsView>> goodsPicArray;
};

// One goods item on sale: picture, price panel, discount or free shipping,
// monthly sales; grey with "已下架" when sold out.
class SaleGoodsView : public ui::View {
public:
    explicit SaleGoodsView(const ui::Rect& frame);

    // "￥59" for whole amounts, "￥85.5" otherwise.
    static QString moneyText(float amount);
    // The discount line: "6折 | 包邮", "8.5折 ", "包邮" alone without discount.
    static QString discountText(float price, float originalPrice, bool shippingFree);

    void setGoodsData(const std::shared_ptr<QOVAGoodsData>& goods);

    std::shared_ptr<QOVAGoodsData> goodsData;
    std::weak_ptr<QOVAGoodsViewDelegate> delegate;
    std::shared_ptr<QOVAImageView> goodsImageView;
    std::shared_ptr<ui::View> priceBackView;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> originalPriceLabel;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::View> soldCountBackView;
    std::shared_ptr<ui::Label> soldCountLabel;
    std::shared_ptr<ui::Label> discountRateLabel;
};

// Two goods on sale side by side.
class GoodsSaleCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("GoodsSaleCell");
    GoodsSaleCell();

    // The tile scale: (screen width - 10) / 310, taken once.
    static double scale();
    static double heightForCell();

    void setDelegate(const std::weak_ptr<QOVAGoodsViewDelegate>& delegate);
    void setGoodsData(const std::shared_ptr<QOVAMediaSuitData>& pair);
    void setShowLine(bool show);

    std::shared_ptr<QOVAMediaSuitData> goodsData;
    std::weak_ptr<QOVAGoodsViewDelegate> delegate;
    std::shared_ptr<SaleGoodsView> leftGoodsView;
    std::shared_ptr<SaleGoodsView> rightGoodsView;
    std::shared_ptr<ui::ImageView> separatorImageView;
};
