#pragma once

// The rows of the goods page's picture-text, size and review tabs, and the
// similar-goods row.

#include "ui/QOVAImageView.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/QOVARoundAvatarView.h"

#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/table_view_cell.h"

#include <QList>

#include <memory>

class ExtraImageData;
class QOVAGoodsCommentData;
class QOVAGoodsData;

// One picture-and-text item: a seller's text ("卖家说"), a size text
// ("尺码描述") or a picture, with its group title when it has one.
class TeletextCell : public ui::TableViewCell {
public:
    TeletextCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    static std::shared_ptr<TeletextCell> create(const QString& reuseIdentifier = QStringLiteral("TeletextCell"));

    // isTop: the first row of the tab's list.
    void layoutCellWithExtraImageData(const std::shared_ptr<ExtraImageData>& item, bool isTop);
    // Measures a text item's text once, keeping it in the item (textHeight
    // below 1: not measured yet).
    static double heightForCellWithExtraImageData(const std::shared_ptr<ExtraImageData>& item, bool isTop);
    // A link in a text: the in-app browser with its address, pushed through
    // the link router.
    void didSelectLinkWithURL(const QString& url);

    std::weak_ptr<QOVAImageView> teletextImageView;
    std::shared_ptr<ui::View> titleView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<QOVARichTextLabel> sellerCommentLabel;
};

// One goods property: name and value.
class GoodsPropertyCell : public ui::TableViewCell {
public:
    GoodsPropertyCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    static std::shared_ptr<GoodsPropertyCell> create(const QString& reuseIdentifier = QStringLiteral("GoodsPropertyCell"));
    void layoutCellWithName(const QString& name, const QString& value);

    std::weak_ptr<ui::Label> nameLabel;
    std::weak_ptr<ui::Label> valueLabel;
    std::weak_ptr<ui::View> lineView;
};

// What a review row tells its owner: a review picture was tapped.
class GoodsCommentImagesDelegate {
public:
    enum class Op { SelectImage };
    virtual ~GoodsCommentImagesDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void selectImageWithImageView(const std::shared_ptr<QOVAImageView>& /*view*/, const QString& /*url*/) {}
};

// One buyer review of own-shop goods: avatar, name, date, text, up to four
// pictures, the bought item's properties, an appended review and the
// seller's reply.
class GoodsCommentCell : public ui::TableViewCell {
public:
    static constexpr int kPictureSlots = 4;

    GoodsCommentCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    static std::shared_ptr<GoodsCommentCell> create(const QString& reuseIdentifier = QStringLiteral("GoodsCommentCell"));

    void layoutCellWithCommentData(const std::shared_ptr<QOVAGoodsCommentData>& comment);
    void layoutImagesWithImageDataArray(const QStringList& addresses);
    static double heightForCellWithCommentData(const std::shared_ptr<QOVAGoodsCommentData>& comment);
    void tapInImage(ui::View& tapped);

    std::shared_ptr<QOVARoundAvatarView> avatarView;
    std::weak_ptr<GoodsCommentImagesDelegate> delegate;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<QOVARichTextLabel> attributedLabel;
    std::shared_ptr<ui::ImageView> imagesBkg;
    QList<std::shared_ptr<QOVAImageView>> imagesArray; // the picture views made so far
    std::shared_ptr<ui::Label> propertyLabel;
    std::shared_ptr<ui::ImageView> appendCommentBkg;
    std::shared_ptr<ui::Label> appendCommentLabel;
    std::shared_ptr<ui::Label> appendCommentDateLabel;
    std::shared_ptr<ui::ImageView> dottedSepLine;
    std::shared_ptr<ui::Label> businessReplyLabel;
    std::shared_ptr<QOVAGoodsCommentData> commentData;
};

// What the similar-goods row tells its owner.
class SimilarGoodsCellDelegate {
public:
    enum class Op { TapInSimilarGoods };
    virtual ~SimilarGoodsCellDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void tapInSimilarGoodsWithGoodsId(qint64 /*goodsId*/) {}
};

// Two similar goods side by side, each a square picture with its price.
class SimilarGoodsCell : public ui::TableViewCell {
public:
    SimilarGoodsCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    void layoutCellWithSubGoodsArray(const QList<std::shared_ptr<QOVAGoodsData>>& goods);
    static double heightForCell() { return 155; }
    void tapInGoodsView(ui::View& tapped);

    std::weak_ptr<SimilarGoodsCellDelegate> delegate;
    QList<std::shared_ptr<QOVAGoodsData>> goodsArray;
    std::shared_ptr<QOVAImageView> goodsViews[2];
    std::shared_ptr<ui::Label> priceLabels[2];
};
