#pragma once

// The row of one chat message: an optional time line, the author's round
// avatar and a bubble holding the text, a picture and a one-line card to the
// outfit, goods or order the message is about.

#include "platform/views/table_view_cell.h"

#include <QString>

#include <memory>

namespace ui {
class Label;
class ImageView;
class View;
}
class QOVAChatData;
class QOVAImageView;
class QOVARichTextLabel;
class QOVARoundAvatarView;
class TriangleView;

// Draws what heightForChatData() counts. The signed-in user's own messages sit
// on the right with the bubble's mask mirrored, the other party's on the
// left. A tap on the card opens the outfit, goods or order (through the
// screen directory); a tap on the picture zooms it over the window.
class ChatCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ChatCell");

    static std::shared_ptr<ChatCell> create();
    ChatCell();
    ~ChatCell() override;

    void layoutWithChatData(const std::shared_ptr<QOVAChatData>& data);
    // The row height (the record caches it as chatCellHeight).
    static double heightForChatData(const QOVAChatData& data);

    // The card's text for goods: the name, cut to 12 characters and "...".
    static QString goodsCardText(const QString& name);

    // What a card tap opens.
    enum class CardTarget { None, Outfit, Goods, OrderLink, Payment, OrderDetail };
    static CardTarget cardTargetFor(const QOVAChatData& data);

    void bottomTipLabelAction();
    void imagePress();

    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<QOVARoundAvatarView> avatarView;
    std::shared_ptr<ui::View> messageContentView;
    std::shared_ptr<QOVARichTextLabel> messageLabel;
    std::shared_ptr<QOVAImageView> contentImageView;
    std::shared_ptr<ui::View> bottomTipBgView;
    std::shared_ptr<ui::Label> bottomTipLabel;
    std::shared_ptr<ui::Label> bottomTipSubLabel;
    std::weak_ptr<TriangleView> triangleView;
    std::shared_ptr<ui::ImageView> chatMaskView;
    std::weak_ptr<QOVAChatData> chatData;

private:
    void connect();
};
