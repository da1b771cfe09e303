#pragma once

#include "ui/QOVARoundAvatarView.h"
#include "ui/RelativeTimeLabel.h"

#include "platform/views/table_view_cell.h"

#include <QtGlobal>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}
class QOVACommentData;
class QOVAImageView;
class QOVARichTextLabel;

// The heading of a comment row: the commenter's name, then, 5 points on,
// how long ago the comment was written. The name is as wide as its text but
// leaves the time its whole frame before the floor number; a longer name is
// cut with "…" rather than drawn smaller or over the floor.
void layOutCommentHeading(ui::Label& name, ui::Label& time, const ui::Label& floor);

// Told of taps in a comment row; every operation is optional.
class QOVACommentCellDelegate {
public:
    enum class Op { DidTouchUpInsideAtRoundAvatarView, DidTouchUpInsideReplyButton, DidTouchUpInSuitImage, DidSelectUrlStr };
    virtual ~QOVACommentCellDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView&) {}
    // The button's tag is the row index the row was filled with.
    virtual void didTouchUpInsideReplyButton(ui::Button&) {}
    virtual void didTouchUpInSuitImageWithSuitId(qint64 /*suitId*/, qint64 /*userId*/) {}
    // A link in the comment's text; without this operation the link router opens it.
    virtual void didSelectUrlStr(const QString& /*url*/) {}
};

// The table row of one comment: avatar, nickname, relative date, floor,
// the text with emoticons and links (a review from the outside shop in a
// plain label), the reply button and, for outfit comments, the outfit
// picture under the text. Its height comes from the record alone.
class QOVACommentCell : public ui::TableViewCell, public QOVARoundAvatarViewDelegate {
public:
    static std::shared_ptr<QOVACommentCell> create(const QString& reuseIdentifier);
    explicit QOVACommentCell(const QString& reuseIdentifier);
    ~QOVACommentCell() override;

    void setCellWithCommentData(const std::shared_ptr<QOVACommentData>& data, int index);
    void setCellWithCommentData(const std::shared_ptr<QOVACommentData>& data, int index, bool displayImage);
    void setCellWithCommentData(const std::shared_ptr<QOVACommentData>& data, int index, bool displayImage,
                                bool lineShow);
    static double heightForCellWithWithCommentData(const QOVACommentData& data, bool displayImage);

    bool implements(QOVARoundAvatarViewDelegate::Op) const override { return true; }
    void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar) override;
    void didTouchUpInsideReplyButton(ui::Button& button);
    void tapInSuitPic();

    // Made on first use.
    std::shared_ptr<ui::ImageView> suitImageBkg();
    std::shared_ptr<QOVAImageView> suitImage();

    std::shared_ptr<QOVARoundAvatarView> cellAvatar;
    std::shared_ptr<ui::Button> replyButton;
    std::shared_ptr<ui::Label> cellUserNameLabel;
    // How long ago the comment was written, kept current while it shows.
    std::shared_ptr<RelativeTimeLabel> dateLabel;
    std::shared_ptr<ui::Label> floorLabel;
    std::shared_ptr<QOVARichTextLabel> attributedLabel;
    // A shop review's text: grey, with its addresses as tappable links.
    std::shared_ptr<QOVARichTextLabel> taobaoCommentLabel;
    std::shared_ptr<ui::ImageView> dottedLineImageView;
    qint64 suitId = 0;
    qint64 suitUserId = 0;
    std::weak_ptr<QOVACommentCellDelegate> delegate;

private:
    void connect();

    std::shared_ptr<ui::ImageView> suitImageBkg_;
    std::shared_ptr<QOVAImageView> suitImage_;
};
