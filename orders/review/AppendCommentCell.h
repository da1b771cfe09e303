#pragma once

#include "orders/review/CommentGoodsCell.h"

#include "platform/views/table_view_cell.h"
#include "platform/views/text_view.h"

#include <memory>
#include <vector>

namespace ui {
class Button;
class Label;
class View;
}
class OrderGoodsData;
class PaymentGoodsView;
class QOVAImageView;
class QOVAPlaceholderTextView;

// One goods line with its first review (rating, text, pictures) and either
// the follow-up already given, read-only, or a box to write one with its
// own submit button.
class AppendCommentCell : public ReviewTextRow {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("AppendCommentCell");
    static constexpr int kMinimumLength = 5;

    static std::shared_ptr<AppendCommentCell> create();
    AppendCommentCell();

    void layoutCellWithOrderGoodsData(const std::shared_ptr<OrderGoodsData>& goods, int orderState);
    static double heightForCellWithOrderGoodsData(const OrderGoodsData& goods);
    void layoutImagesWithImageDataArray(const QStringList& paths);
    // Sends the line's follow-up.
    void appendComment();

    void textViewDidChange(ui::TextView& view) override;

    QString orderId;
    std::shared_ptr<ui::View> containView;
    std::shared_ptr<PaymentGoodsView> goodsView;
    std::shared_ptr<CommentGoodsButton> commentStateButton;
    std::shared_ptr<ui::Label> commentLabel;
    std::shared_ptr<ui::View> imagesContainView;
    std::shared_ptr<QOVAPlaceholderTextView> commentTextView;
    std::shared_ptr<ui::Button> applyButton;
    std::vector<std::shared_ptr<QOVAImageView>> imagesArray;
    std::weak_ptr<OrderGoodsData> orderGoodsData;
    int orderState = 0;

private:
    double textTop_ = 0;
};
