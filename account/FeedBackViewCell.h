#pragma once

#include "platform/views/table_view_cell.h"

#include <memory>

class QOVAChatBubbleLeftButton;
class QOVAChatBubbleRightButton;
class QOVAFeedBackData;
class QOVAImageView;
class QOVARichTextLabel;
class QOVARoundAvatarView;
namespace ui {
class Label;
}

// One message of the feedback conversation: customer service on the left,
// the user's own messages on the right, each in a bubble with an optional
// picture, a relative time on top and, under a service message, a
// "直接进入" tag that opens the message's in-app link. The height comes from
// the record alone.
class FeedBackViewCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("chatTableView");

    static std::shared_ptr<FeedBackViewCell> create();
    FeedBackViewCell();
    ~FeedBackViewCell() override;

    std::shared_ptr<QOVARichTextLabel> othersCommentLabel;
    std::shared_ptr<QOVARichTextLabel> myCommentLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<QOVARoundAvatarView> avatarView;
    std::shared_ptr<QOVAChatBubbleLeftButton> chat_button;
    std::shared_ptr<QOVAChatBubbleRightButton> user_chatButton;
    std::shared_ptr<QOVAImageView> commentImageView;
    std::shared_ptr<ui::View> appLinkView;
    std::weak_ptr<QOVAFeedBackData> feedBackData;

    void layoutWithFeedBackData(const std::shared_ptr<QOVAFeedBackData>& data);
    static double heightForCellWithFeedBackData(const QOVAFeedBackData& data);
    // The text's measured height plus 10 (10 without text).
    static double textHeight(const QOVAFeedBackData& data);
    // The picture's height at 100 points wide, at most four screen heights;
    // square when a side from the record is no size.
    static double pictureHeight(const QOVAFeedBackData& data);
    static bool hasPictureAddress(const QOVAFeedBackData& data);

    void commentImagePress();
    void appLinkPressed();

private:
    void build();
};
