#pragma once

#include "platform/views/table_view_cell.h"
#include "platform/views/view.h"

#include <QList>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui
class QOVAExpressData;
class QOVAGoodsData;
class QOVAImageView;
class QOVASuitData;

// The tiles of an activity theme's groups, two to a row, and the related
// theme row. Tiles open their item through the link router and like it
// through the like toggles, changing the host's own record; a like's answer
// redraws a tile only while it still shows the record the like was made for.

namespace activitytiles {
// (screen width - 20) / 300: 1 on a 320-point screen.
double scale();
// Liked count colour and the grey otherwise.
ui::Color countColour(bool liked);
} // namespace activitytiles

class ActivityGoodsView : public ui::View {
public:
    explicit ActivityGoodsView(const ui::Rect& frame);
    static double tileWidth();
    static double tileHeight();
    // The price in whole yuan (CommonUtils::wholeYuanText: 99.9 → ￥100).
    static QString priceText(double price);

    void layoutViewWithGoodsData(const std::shared_ptr<QOVAGoodsData>& goods);
    void tapInGoods();
    void collectPressed();

    std::shared_ptr<QOVAGoodsData> goodsData;
    std::shared_ptr<QOVAImageView> goodsImageView;
    std::shared_ptr<ui::ImageView> platformServiceIcon;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::ImageView> collectionIcon;
    std::shared_ptr<ui::Label> collectionLabel;
    std::shared_ptr<ui::Button> collectButton;

protected:
    // For tiles that build parts of their own and call the open and like
    // operations themselves.
    struct NoParts {};
    ActivityGoodsView(const ui::Rect& frame, NoParts);
    void showLike();
};

class ActivitySuitView : public ui::View {
public:
    explicit ActivitySuitView(const ui::Rect& frame);
    static double tileWidth();
    static double tileHeight();

    void layoutViewWithSuitData(const std::shared_ptr<QOVASuitData>& suit);
    void tapInSuit();
    void collectPressed();

    std::shared_ptr<QOVASuitData> suitData;
    std::shared_ptr<QOVAImageView> suitImageView;
    std::shared_ptr<ui::ImageView> platformServiceIcon;
    std::shared_ptr<ui::ImageView> goodsIcon;
    std::shared_ptr<ui::Label> goodsCountLabel;
    std::shared_ptr<ui::ImageView> collectionIcon;
    std::shared_ptr<ui::Label> collectionLabel;
    std::shared_ptr<ui::Button> collectButton;

protected:
    struct NoParts {};
    ActivitySuitView(const ui::Rect& frame, NoParts);
    void showLike();
};

class MediaActivityGoodsCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("MediaActivityGoodsCell");
    MediaActivityGoodsCell();
    static double heightForCell();
    void layoutCellWithSubGoodsArray(const QList<std::shared_ptr<QOVAGoodsData>>& goods);

    std::shared_ptr<ActivityGoodsView> leftGoodsView;
    std::shared_ptr<ActivityGoodsView> rightGoodsView;
};

class MediaActivitySuitCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("MediaActivitySuitCell");
    MediaActivitySuitCell();
    static double heightForCell();
    void layoutCellWithSubSuitArray(const QList<std::shared_ptr<QOVASuitData>>& suits);

    std::shared_ptr<ActivitySuitView> leftSuitView;
    std::shared_ptr<ActivitySuitView> rightSuitView;
};

// A related theme: its picture across the row; a tap follows its link.
class RelatedMediaCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("RelatedMediaCell");
    RelatedMediaCell();
    // (screen width - 10) by the picture's proportions; 0 without a width.
    static double heightForRelatedMedia(const QOVAExpressData& media);
    void layoutWithRelatedMedia(const std::shared_ptr<QOVAExpressData>& media);
    void tapInMediaView();

    std::shared_ptr<QOVAExpressData> relatedMedia;
    std::shared_ptr<QOVAImageView> mediaImage;
};
