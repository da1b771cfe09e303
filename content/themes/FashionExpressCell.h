#pragma once

#include "platform/views/table_view_cell.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui
class QOVAExpressData;
class QOVAImageView;

// The row of a theme list: the theme's card (title, a summary of at most two
// lines, cover) hanging on a dated line with an optional category tag. The
// collection form drops the date line and moves the card left. It answers no
// taps; the list decides what a tap does.
class FashionExpressCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("FashionExpressCell");

    explicit FashionExpressCell(const QString& reuseIdentifier = kReuseIdentifier, bool isCollectionView = false);

    // The card scale: (screen width - 30) / 290, taken once.
    static double scale();
    // Height of the summary as the card shows it: at most two lines (28 pt).
    static double summaryHeight(const QString& brief);
    // The row height for one item, from the item alone.
    static double heightForCellWithFashionExpress(const QOVAExpressData& item);

    void setFashionExpress(const std::shared_ptr<QOVAExpressData>& item);

    std::shared_ptr<ui::ImageView> themelineImageView;
    std::shared_ptr<ui::View> dataRoundView;
    std::shared_ptr<ui::Label> dataLabel;
    std::shared_ptr<ui::View> categoryRoundView;
    std::shared_ptr<ui::ImageView> categoryImageView;
    std::shared_ptr<ui::Label> categoryNameLabel;
    std::shared_ptr<ui::View> fashionBackgroundView;
    std::shared_ptr<ui::Label> fashiontitle;
    std::shared_ptr<ui::Label> fashionContent;
    std::shared_ptr<ui::View> maskFashionView;
    std::shared_ptr<QOVAImageView> fashionImage;
    const bool isCollectionView;
};
