#pragma once

#include "outfits/feeds/ImpressCollectionCell.h"

#include "platform/views/collection_view.h"

#include <memory>

// The cell of the picks page: the outfit picture at the exact column width,
// the goods count, the like count with its toggle and the owner row. Link
// items show their picture alone.
class ImpressHotListViewCell : public ui::CollectionViewCell, public outfitcell::Elements {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ImpressCollectionCellTest");

    ImpressHotListViewCell();
    explicit ImpressHotListViewCell(const ui::Rect& frame);
    ~ImpressHotListViewCell() override;

    // (screen width − 13 × (columns + 1)) / columns: 3 columns on a tablet, 2 else.
    static double columnWidthForScreen();

    void layoutCellWithSuitData(const std::shared_ptr<QOVASuitData>& suitData, bool avatarShow);
    // The height the layout takes, unrounded.
    static double heightForCellWithSuitData(const std::shared_ptr<QOVASuitData>& suitData, bool avatarShow,
                                            double columnWidth);
    static double rowHeightForObject(const base::ObjectPtr& object, double columnWidth);

    // Taps go to the list; avatar taps to the avatar delegate.
    void setDelegate(std::weak_ptr<QOVASelectSuitDelegate> delegate);
    std::shared_ptr<QOVASelectSuitDelegate> delegate() const { return delegate_.lock(); }

    void tapInSuitImage();
    void tapTheGoodsButton();
    void doubleTapTheImageView();
    void collectPressed(ui::Button& sender);

    std::shared_ptr<QOVASuitData> suitData;
    double columnWidth = 0;

private:
    friend class OutfitCellActions;

    void build();
    void showCollectState();
    void showBadgeIcon();
    std::weak_ptr<QOVASelectSuitDelegate> delegate_;
    std::shared_ptr<ui::TapGestureRecognizer> singleTap_;
    std::shared_ptr<ui::TapGestureRecognizer> doubleTap_;
};
