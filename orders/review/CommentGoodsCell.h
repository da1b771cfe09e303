#pragma once

#include "orders/review/ReviewTextRow.h"

#include "platform/views/button.h"
#include "platform/views/table_view_cell.h"
#include "platform/views/text_view.h"

#include <memory>
#include <vector>

namespace ui {
class ActionSheetDelegate;
class ImageView;
class ViewController;
class Label;
class View;
}
class CommentGoodsCell;
class OrderGoodsData;
class PaymentGoodsView;
class QOVAImageView;
class QOVAPlaceholderTextView;

// What a review row asks of its screen: keep a view in sight while its text
// is edited (required); editing ended and a follow-up sent (optional).
class CommentGoodsCellDelegate {
public:
    enum class Op { CellDidEndEditing, CommentDone };
    virtual ~CommentGoodsCellDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void scrollRectToVisitable(ui::View& view) = 0;
    virtual void cellDidEndEditing() {}
    virtual void commentDone() {}
};

// The rating strip tells its row of a newly chosen vote (optional).
class GoodsRateChangeDelegate {
public:
    enum class Op { DidChangeVoteType };
    virtual ~GoodsRateChangeDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void didChangeVoteType(int /*voteType*/) {}
};

// One rating, "好评" (1), "中评" (2) or "差评" (4), as a bordered button with
// its icon; selected it is filled cyan.
class CommentGoodsButton : public ui::Button {
public:
    CommentGoodsButton(int voteType, ui::Point origin);
    // Values outside 1, 2 and 4 change nothing.
    void changeVoteType(int voteType);
    void setBtnWithSelect(bool selected);

    int voteType = 0;
    std::shared_ptr<ui::Label> btnLabel;
    std::shared_ptr<ui::ImageView> btnImageView;
};

// The three rating buttons of one goods line; the choice is written into
// the line at once.
class GoodsRateView : public ui::View {
public:
    explicit GoodsRateView(double width);
    void setOrderGoodsData(const std::shared_ptr<OrderGoodsData>& goods);
    void setCurrentVoteType(int voteType);
    void changeRate(CommentGoodsButton& button);

    std::shared_ptr<CommentGoodsButton> positiveBtn, moderateBtn, negativeBtn;
    int currentVoteType = 0;
    std::shared_ptr<OrderGoodsData> orderGoodsData;
    std::weak_ptr<GoodsRateChangeDelegate> delegate;

private:
    std::shared_ptr<CommentGoodsButton> buttonOf(int voteType) const;
};

// A picked picture with its delete button.
class UploadImageView : public ui::View {
public:
    static constexpr double kSize = 47.5;
    explicit UploadImageView(ui::Point origin);
    std::shared_ptr<QOVAImageView> imageView;
    std::shared_ptr<ui::Button> button;
};

// The review of one goods line: the goods, the rating strip, the text and up
// to four pictures. Editable only for a received order (state 8).
class CommentGoodsCell : public ReviewTextRow, public GoodsRateChangeDelegate {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("CommentGoodsCell");
    static constexpr double kHeight = 310;
    static constexpr int kMaxPictures = 4;
    static inline const QString kPositivePlaceholder =
        QStringLiteral("您的好评是对店主最好的鼓励！不妨和大家分享一下。");
    static inline const QString kOtherPlaceholder =
        QStringLiteral("对商品不满意？对服务不满意？说点什么让大家参考吧，5个字以上哦。");

    // Made through create(): the row is the delegate of its own parts.
    static std::shared_ptr<CommentGoodsCell> create();
    CommentGoodsCell();

    static double heightForCell() { return kHeight; }
    void layoutCellWithOrderGoodsData(const std::shared_ptr<OrderGoodsData>& goods, int orderState);
    void reloadUploadedViews();

    // The picture source sheet; the chosen picker is presented by the
    // screen that shows the row.
    void addPicPressed();
    void sourceChosen(const QString& title);
    // A picture came back from the picker.
    void pictureTaken(const ui::Image& picture);
    void deletePicture(int index);

    bool implements(GoodsRateChangeDelegate::Op) const override { return true; }
    void didChangeVoteType(int voteType) override;
    using ReviewTextRow::implements;
    void textViewDidChange(ui::TextView& view) override;

    std::shared_ptr<ui::View> containView;
    std::shared_ptr<PaymentGoodsView> goodsView;
    std::shared_ptr<GoodsRateView> goodsRateView;
    std::shared_ptr<QOVAPlaceholderTextView> commentTextView;
    std::shared_ptr<ui::Button> addPicButton;
    std::vector<std::shared_ptr<UploadImageView>> uploadViews;
    std::weak_ptr<ui::ViewController> picker;
    // Answers the picture source sheet for the row.
    std::shared_ptr<ui::ActionSheetDelegate> sheetAnswer;
    std::shared_ptr<OrderGoodsData> orderGoodsData;
    int orderState = 0;
};
