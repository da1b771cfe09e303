#pragma once

#include "ui/QOVAImageView.h"

#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/table_view_cell.h"

#include <memory>

class QOVAGoodsData;

// What a price-cheap tile tells its owner: the user tapped a goods picture.
class QOVAPriceCheapDelegate {
public:
    enum class Op { DidSelectCheapGoods };
    virtual ~QOVAPriceCheapDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void didSelectCheapGoods(const std::shared_ptr<QOVAGoodsData>& /*goods*/) {}
};

// One goods as a tile of the price-cheap rows: the square picture, the name,
// the current and the struck-through list price, discount and free-shipping
// badges, the sold-out mark and the like control with its count.
class PriceCheapView : public ui::View {
public:
    // W: half the screen less the margins, cut to whole points.
    static double tileWidth();

    PriceCheapView();
    void layoutViewWithData(const std::shared_ptr<QOVAGoodsData>& goods);
    // True hides the like parts and widens the name to the picture's width;
    // false changes nothing.
    void setHeartHidden(bool hidden);

    void showImageTaped();
    void likeImageAction();

    std::shared_ptr<QOVAGoodsData> goodsData;
    std::weak_ptr<QOVAPriceCheapDelegate> thisDelegate;

    std::weak_ptr<QOVAImageView> showImage;
    std::weak_ptr<ui::ImageView> platformServiceIcon;
    std::weak_ptr<ui::Label> titleLabel;
    std::weak_ptr<ui::Label> rmbLabelBig;
    std::weak_ptr<ui::Label> rmbLabelSmall;
    std::weak_ptr<ui::View> markLine;
    std::weak_ptr<ui::Label> offCountLabel;
    std::weak_ptr<ui::Label> shippingFreeLabel;
    std::weak_ptr<ui::View> soldOutView;
    std::weak_ptr<ui::ImageView> likeImage;
    std::weak_ptr<ui::View> likeConverTapView;
    std::weak_ptr<ui::Label> likeCountLabel;

private:
    void showLikeState();
    bool heartHidden_ = false;
};

// A table row of two price-cheap tiles side by side.
class PriceCheapCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "PriceCheapCell";

    PriceCheapCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    static std::shared_ptr<PriceCheapCell> create(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                                  const QString& reuseIdentifier = QString::fromLatin1(kReuseIdentifier));

    void setThisDelegate(const std::weak_ptr<QOVAPriceCheapDelegate>& delegate);
    // Either may be null: that tile is hidden.
    void layoutWithLeft(const std::shared_ptr<QOVAGoodsData>& left, const std::shared_ptr<QOVAGoodsData>& right);
    void setHeartHidden(bool hidden);
    // (screen width − 30) / 2 + 65.
    static double getHeight();

    std::weak_ptr<PriceCheapView> leftPriceCheapView;
    std::weak_ptr<PriceCheapView> rightPriceCheapView;
};
