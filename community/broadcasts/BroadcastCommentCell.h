#pragma once

// A comment on a broadcast post: the commenter's avatar, name, time and
// floor, a reply button, the text, and the shop owner's answer in a bubble
// under it.

#include "ui/RelativeTimeLabel.h"

#include "platform/views/table_view_cell.h"

#include <QString>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}
class CommentReplyData;
class QOVARichTextLabel;
class QOVARoundAvatarView;

namespace broadcasts {

class CommentCellDelegate {
public:
    virtual ~CommentCellDelegate() = default;
    // The reply button of the comment at `index` of the list.
    virtual void didTouchUpInsideReplyButton(int index) = 0;
};

class BroadcastCommentCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("BroadcastCommentCell");
    static std::shared_ptr<BroadcastCommentCell> create();
    BroadcastCommentCell();

    void layoutWithCommentData(const std::shared_ptr<CommentReplyData>& comment, int index);
    // heightForContent + 27, with an answer + its heightForContent + 49, + 5.
    static double heightForCommentData(const std::shared_ptr<CommentReplyData>& comment);
    // "店主%@回复" with the name in pink.
    static QString answerHeadingHtml(const QString& nickname);

    std::shared_ptr<ui::ImageView> dotLineView;
    std::shared_ptr<QOVARoundAvatarView> avatarView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<RelativeTimeLabel> timeLabel; // kept current while it shows
    std::shared_ptr<ui::Label> floorLabel;
    std::shared_ptr<ui::Button> replyButton;
    std::shared_ptr<QOVARichTextLabel> commentLabel;
    std::shared_ptr<ui::ImageView> replyBkg;
    std::shared_ptr<ui::Label> replyUserNameLabel;
    std::shared_ptr<RelativeTimeLabel> replyTimeLabel;
    std::shared_ptr<QOVARichTextLabel> replyCommentLabel;
    std::weak_ptr<CommentCellDelegate> delegate;

private:
    void replyButtonPressed(ui::Button& button);
};

} // namespace broadcasts
