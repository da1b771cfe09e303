#pragma once

#include "ui/QOVARoundAvatarView.h"

#include "platform/views/button.h"
#include "platform/views/table_view_cell.h"

#include <QStringList>

#include <memory>

class QOVAImageView;
class QOVASuitData;
namespace ui {
class ImageView;
class Label;
}

// What a hot outfit row asks of its list; every operation is optional.
class ImpressHotCellDelegate {
public:
    enum class Op { UpdateCollect, DoComment, EnterDetail };
    virtual ~ImpressHotCellDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void updateCollectSuitWithSuitId(qint64 /*suitId*/, qint64 /*userId*/, bool /*newCollectStatus*/) {}
    virtual void doCommentWithFeedId(qint64 /*suitId*/, qint64 /*userId*/) {}
    virtual void enterDetailWithFeedId(qint64 /*suitId*/, qint64 /*userId*/) {}
};

// A table row presenting one outfit as a large card: the picture, a column
// of like, comment and share buttons with their counts, a goods badge, and
// the author's line with avatar, name, publish time, read count and the
// outfit's text. Ready for a list screen to adopt.
class ImpressHotCell : public ui::TableViewCell {
public:
    static constexpr double kCardWidth = 295;
    static constexpr double kPictureWidth = 200;

    explicit ImpressHotCell(const QString& reuseIdentifier = QStringLiteral("ImpressHotCell"));
    ~ImpressHotCell() override;

    void setSuitData(const std::shared_ptr<QOVASuitData>& suit);
    std::shared_ptr<QOVASuitData> suitData() const { return suitData_; }
    static double heightForCellWithSuitData(const std::shared_ptr<QOVASuitData>& suit);
    // The picture's height in the card.
    static double pictureHeightFor(const QOVASuitData& suit);

    // The row's requests; avatar and name taps reach the avatar delegate.
    void setDelegate(std::weak_ptr<ImpressHotCellDelegate> delegate, std::weak_ptr<QOVARoundAvatarViewDelegate> avatarDelegate);

    void goodPressed();
    void commentPressed();
    void sharePressed();
    void pictureTapped();
    void nameTapped();

    std::shared_ptr<ui::ImageView> contentBkgdView;
    std::shared_ptr<QOVAImageView> impressImageView;
    std::shared_ptr<ui::Button> goodButton;
    std::shared_ptr<ui::ImageView> goodImageView;
    std::shared_ptr<ui::Label> goodCountLabel;
    std::shared_ptr<ui::Button> commentButton;
    std::shared_ptr<ui::Label> commentCountLabel;
    std::shared_ptr<ui::Button> shareButton;
    std::shared_ptr<ui::View> goodsView;
    std::shared_ptr<ui::Label> goodsCountLabel;
    std::shared_ptr<ui::View> userInfoView;
    std::shared_ptr<QOVARoundAvatarView> avatarView;
    std::shared_ptr<ui::Label> nickNameLabel;
    std::shared_ptr<ui::Label> createdLabel;
    std::shared_ptr<ui::Label> readCountLabel;
    std::shared_ptr<ui::Label> contentLabel;

private:
    std::shared_ptr<ImpressHotCellDelegate> delegate() const { return delegate_.lock(); }
    void showLikeState();
    std::shared_ptr<QOVASuitData> suitData_;
    std::weak_ptr<ImpressHotCellDelegate> delegate_;
    std::weak_ptr<QOVARoundAvatarViewDelegate> avatarDelegate_;
};

// A tile button of one of six fashion styles: a background photo with the
// style's name on a coloured strip along its bottom.
class FollowStyleButton : public ui::Button {
public:
    static const QStringList& styleArray();
    // The strip's colour of a style; black for a number without a style.
    static ui::Color colorWith(int number);

    explicit FollowStyleButton(const ui::Rect& frame);
    ~FollowStyleButton() override;

    void setPropertyWithNumber(int number);
    void setFrame(const ui::Rect& frame) override;

    std::shared_ptr<ui::View> maskTitleView;
    std::shared_ptr<ui::Label> labelView;
};
