#pragma once

#include "platform/views/button.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
}

// Chat bubbles: a clear button on a stretchable speech-bubble picture (the
// same for the normal and the highlighted state). The other party's
// messages sit on the left bubble, the user's own on the right one.
class QOVAChatBubbleLeftButton : public ui::Button {
public:
    explicit QOVAChatBubbleLeftButton(const ui::Rect& frame = {});
};

class QOVAChatBubbleRightButton : public ui::Button {
public:
    explicit QOVAChatBubbleRightButton(const ui::Rect& frame = {});
};

// A 16-point badge with a count of new messages.
class QOVAMessageTipView : public ui::View {
public:
    explicit QOVAMessageTipView(const ui::Rect& frame = {});
    // A badge of 16 x 16 whose picture points right, or mirrored to point left.
    static std::shared_ptr<QOVAMessageTipView> obtainRightSideTipView();
    static std::shared_ptr<QOVAMessageTipView> obtainLeftSideTipView();

    void initViews();
    // The count shown as " %d".
    void layoutTipsCount(int count);

    std::shared_ptr<ui::ImageView> messageTip;
    std::shared_ptr<ui::Label> messageCountLabel;
};

// A view with one title label over its whole area (grey, bold 19).
class QOVATitleText : public ui::View {
public:
    explicit QOVATitleText(const ui::Rect& frame = {});
    void setText(const QString& text);
    std::shared_ptr<ui::Label> titleLabel;
};
