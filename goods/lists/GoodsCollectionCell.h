#pragma once

#include "ui/QOVAImageView.h"
#include "ui/QOVASelectGoodsDelegate.h"
#include "ui/WFCollectionView.h"

#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <memory>

class QOVAGoodsData;

// The cell of every goods waterfall: the goods picture at the column width
// and its own proportions, and under it a 29-point bar with the price and the
// like control. A tap on the picture opens the goods through the delegate; a
// tap on the heart or a double tap on the picture likes or unlikes it.
class GoodsCollectionCell : public WFCollectionViewCell {
public:
    static constexpr double kBarHeight = 29;
    static constexpr int kThumbnailWidth = 400;

    static std::shared_ptr<GoodsCollectionCell> initWithColumnWidth(int columnWidth);
    explicit GoodsCollectionCell(int columnWidth);
    ~GoodsCollectionCell() override;

    // Shows the goods (the list's own record: a like changes it in place).
    void fillCellWithObject(WFCollectionView& collectionView, const base::ObjectPtr& object, int index) override;
    // Column width × picture height ÷ picture width + 29.
    static double rowHeightForObject(const base::ObjectPtr& object, double columnWidth);
    // The payment result's recommended goods: a square picture with 7-point
    // margins; called once, before the first fill, and kept for good.
    void layoutAsPaymentResultShow();

    void tapInGoodsImage();
    void doubleTapInGoodsImage();
    void collectPressed(ui::Button& sender);

    std::shared_ptr<QOVAGoodsData> goods() const;

    std::weak_ptr<QOVASelectGoodsDelegate> delegate;
    bool isPaymentResultMode = false;

    std::weak_ptr<QOVAImageView> goodsImageView;
    std::shared_ptr<ui::ImageView> platformServiceIcon;
    std::weak_ptr<ui::View> infoContainView;
    std::weak_ptr<ui::Label> priceLabel;
    std::weak_ptr<ui::ImageView> collectionIcon;
    std::weak_ptr<ui::Label> collectionLabel;
    std::weak_ptr<ui::Button> collectButton;

private:
    void showCollectState();
    void showBadgeIcon();
    void placeLikeParts();
    std::shared_ptr<ui::TapGestureRecognizer> singleTap_;
    std::shared_ptr<ui::TapGestureRecognizer> doubleTap_;
};
