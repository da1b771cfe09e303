#pragma once

// The content rows of a broadcast post, drawn as a timeline: a thin grey
// line at the left with a pink dot, and the item beside it (text directly,
// outfit, goods and picture in a white shadowed card). The vote row lives
// in BroadcastVoteCell.h and shares the frame.

#include "platform/views/table_view_cell.h"

#include <QString>

#include <memory>

namespace ui {
class Label;
class ImageView;
class View;
}
class ExtraImageData;
class QOVAGoodsData;
class QOVAImageView;
class QOVASuitData;

namespace broadcasts {

// Text measured word-wrapped in the system font of `fontSize` within `width`
// (0 for no text).
double textHeight(const QString& text, double fontSize, double width);
// A single line's width in the system font of `fontSize`.
double textWidth(const QString& text, double fontSize);

// The dot, the line and (for every kind but text) the card.
class BroadcastTimelineCell : public ui::TableViewCell {
public:
    BroadcastTimelineCell(const QString& reuseIdentifier, bool withCard);

    std::shared_ptr<ui::View> line;
    std::shared_ptr<ui::View> point;
    std::shared_ptr<ui::View> whiteContainView; // none in the text cell

protected:
    // The card's height; its shadow follows its bounds.
    void setCardHeight(double height);
    // Dot and line after a layout: the dot always (text) or only on the
    // first and last items; the line from below the dot (first) or the
    // row's top down to `rowBottom`, or only to the dot on the last item.
    void applyTimeline(bool isFirst, bool isLast, bool alwaysShowDot, double rowBottom);
};

class BroadcastContentCell : public BroadcastTimelineCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("BroadcastContentCell");
    BroadcastContentCell();

    void layoutCellWithContent(const QString& content, bool isFirst, bool isLast);
    static double heightForCellWithContent(const QString& content);

    std::shared_ptr<ui::Label> contentLabel;
};

// The picture block of the card kinds: picture (W − 58) wide at the
// record's aspect, card 20 taller, row 10 taller again.
class BroadcastPictureCell : public BroadcastTimelineCell {
public:
    explicit BroadcastPictureCell(const QString& reuseIdentifier);

    static double pictureHeight(double pictureWidth, double pictureHeight);
    static double rowHeight(double pictureWidth, double pictureHeight);

    std::shared_ptr<QOVAImageView> webImage;

protected:
    // Loads the picture and sizes picture and card; answers the picture's height.
    double layoutPicture(const QString& url, double pictureWidth, double pictureHeight);
};

class BroadcastSuitCell : public BroadcastPictureCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("BroadcastSuitCell");
    static std::shared_ptr<BroadcastSuitCell> create();
    BroadcastSuitCell();

    void layoutCellWithSuit(const std::shared_ptr<QOVASuitData>& suit, bool isFirst, bool isLast);
    static double heightForCellWithSuit(const std::shared_ptr<QOVASuitData>& suit);
    // The like badge: flips the outfit's like at once and sends it; the
    // badge takes no touches until the service answered, and a refusal
    // shows the state from before the tap again.
    void collectButtonPressed();

    std::shared_ptr<ui::View> collectBkgView;
    std::shared_ptr<ui::ImageView> likeSuitImageView;
    std::shared_ptr<ui::Label> collectCountLabel;
    std::shared_ptr<QOVASuitData> suitData;

private:
    void showLike(bool liked, int count);
};

class BroadcastGoodsCell : public BroadcastPictureCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("BroadcastGoodsCell");
    BroadcastGoodsCell();

    void layoutCellWithGoods(const std::shared_ptr<QOVAGoodsData>& goods, bool isFirst, bool isLast);
    static double heightForCellWithGoods(const std::shared_ptr<QOVAGoodsData>& goods);
    // "￥%g": 59.9 as ￥59.9, 128 as ￥128.
    static QString priceText(double price);

    std::shared_ptr<ui::View> priceBkgView;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Label> originPriceLabel;
    std::shared_ptr<ui::View> lineView;
};

class BroadcastImageCell : public BroadcastPictureCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("BroadcastImageCell");
    BroadcastImageCell();

    void layoutCellWithImageData(const std::shared_ptr<ExtraImageData>& image, bool isFirst, bool isLast);
    static double heightForCellWithImageData(const std::shared_ptr<ExtraImageData>& image);
};

} // namespace broadcasts
