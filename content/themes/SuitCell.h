#pragma once

#include "platform/views/delegate.h"
#include "platform/views/table_view_cell.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui
class BuySuitView;
class QOVAFansData;
class QOVAFollowButton;
class QOVAGoodsData;
class QOVAImageView;
class QOVAMediaSuitData;
class QOVARoundAvatarView;

// Told when a goods button of an outfit row is tapped.
class SuitCellDelegate {
public:
    enum class Op { BuyButtonPressed };
    virtual ~SuitCellDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void buyButtonPressed(const std::shared_ptr<QOVAGoodsData>& /*goods*/) {}
};

// The publisher's strip of a theme row: avatar, name and follow button; it
// shows only for a real publisher with a name.
class MediaUserView : public ui::View {
public:
    explicit MediaUserView(const ui::Rect& frame);

    // Whether the strip shows for the publisher.
    static bool shows(const std::shared_ptr<QOVAFansData>& user);
    // 50 when the strip shows, else 0.
    static double heightWithFansData(const std::shared_ptr<QOVAFansData>& user);
    void layoutViewWithFansData(const std::shared_ptr<QOVAFansData>& user);

    std::shared_ptr<QOVARoundAvatarView> avatar;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<QOVAFollowButton> followButton;
};

// One outfit of a theme: publisher, coupons, number and text, the photo with
// its like button, up to six goods buttons and the buy-the-outfit bar. It
// sends only the like itself; goods taps go to its delegate, the bar's and
// the avatar's to theirs.
class SuitCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("SuitCell");
    static constexpr int kMaxGoodsButtons = 6;
    static constexpr int kGoodsButtonTag = 1000;

    SuitCell();

    // "No.n" for the row index.
    static QString indexText(int index);
    // The text after the number: 10 blanks for rows 0 to 8, 13 from row 9 on.
    static QString numberedText(const QString& content, int index);
    // The coupons the row shows: none without the promotions strip.
    static qsizetype shownCoupons(const QOVAMediaSuitData& suit);
    // The photo's height at the row's width; square when a size is missing.
    static double pictureHeight(const QOVAMediaSuitData& suit);
    // Whether the buy bar shows.
    static bool showsBuyBar(const QOVAMediaSuitData& suit);
    static double heightForCellWithData(const std::shared_ptr<QOVAMediaSuitData>& suit, int index);

    void setCellWithSuitData(const std::shared_ptr<QOVAMediaSuitData>& suit, int index);
    void collectButtonPressed();
    void buyButtonPressed(ui::Button& button);

    std::weak_ptr<SuitCellDelegate> delegate;
    std::shared_ptr<MediaUserView> publishUserInfoView;
    std::shared_ptr<BuySuitView> buySuitView;
    std::shared_ptr<ui::View> couponView;
    std::shared_ptr<ui::View> couponListView; // the promotions strip, when that folder gives one
    std::shared_ptr<ui::Label> couponLabel;
    std::shared_ptr<ui::ImageView> dottedLine;
    std::shared_ptr<ui::Label> goodsTitleLabel;
    std::shared_ptr<ui::Label> indexLabel;
    std::shared_ptr<QOVAMediaSuitData> cellSuitData;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> containView;
    std::shared_ptr<QOVAImageView> contentImageView;
    std::shared_ptr<ui::Button> collectButton;
    std::shared_ptr<ui::ImageView> likeSuitImageView;
    std::shared_ptr<ui::Label> likeLabel;

private:
    void showLike(bool liked, int count);
};
