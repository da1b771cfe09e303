#pragma once

#include "platform/views/table_view_cell.h"
#include "platform/views/view.h"

#include <QString>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}
class QOVAGoodsData;
class QOVAImageView;

// What a daily goods card tells its owner when the user taps its picture.
class QOVASelectDailyGoodsDelegate {
public:
    enum class Op { DidSelectDailyGoods };
    virtual ~QOVASelectDailyGoodsDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void didSelectDailyGoods(const std::shared_ptr<QOVAGoodsData>& /*goods*/) {}
};

// One goods card of the daily picks: a square picture with the platform
// service badge, the name, the price and a like button with the count. The
// like changes the list's record at once and asks the service; a refusal
// puts back what the record held before the tap.
class DailyGoodsView : public ui::View {
public:
    static inline const ui::Color kPriceColor = ui::Color::rgb255(71, 197, 220);
    static inline const ui::Color kLikedColor = ui::Color::rgb255(242, 105, 108);
    static inline const ui::Color kNotLikedColor = ui::Color::white(0.6);

    explicit DailyGoodsView(const ui::Rect& frame);

    // "￥%g" below 10 (9.9 → ￥9.9), whole yuan from 10 up as everywhere
    // (CommonUtils::wholeYuan: 59.9 → ￥60, 78.5 → ￥79).
    static QString priceText(float price);
    // The badge's size for a picture of that size at width 20: height by the
    // picture's proportions, but 2 when they are flatter than 1 : 10.
    static ui::Size badgeSize(const ui::Size& picture);

    // Shows a goods item; none hides the card.
    void layoutWithGoodsInfoData(const std::shared_ptr<QOVAGoodsData>& goods);
    std::shared_ptr<QOVAGoodsData> goodsInfoData() const { return goodsInfoData_.lock(); }
    void selectGoods();
    void collectPressed(ui::Button& button);

    std::weak_ptr<QOVASelectDailyGoodsDelegate> delegate;
    std::shared_ptr<QOVAImageView> imageView;
    std::shared_ptr<ui::ImageView> platformServiceIcon;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> priceLabel;
    std::shared_ptr<ui::Button> collectButton;
    std::shared_ptr<ui::ImageView> collectImageView;
    std::shared_ptr<ui::Label> collectLabel;

private:
    // The heart and the count as the record says.
    void showCollectState(const QOVAGoodsData& goods);
    void applyBadgeRule();

    std::weak_ptr<QOVAGoodsData> goodsInfoData_;
};

// A row of the daily picks: two cards side by side.
class DailyGoodsCell : public ui::TableViewCell {
public:
    static inline const QString kIdentifier = QStringLiteral("DailyGoodsCell");

    DailyGoodsCell(const QString& reuseIdentifier, std::weak_ptr<QOVASelectDailyGoodsDelegate> delegate);

    // Either may be none: its card hides.
    void layoutWithLeft(const std::shared_ptr<QOVAGoodsData>& left, const std::shared_ptr<QOVAGoodsData>& right);
    // (screen width − 30) / 2 + 65.
    static double heightForCell();

    std::shared_ptr<DailyGoodsView> leftGoodsView;
    std::shared_ptr<DailyGoodsView> rightGoodsView;
};
