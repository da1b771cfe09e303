/*
 * Builds small chat-screen views: two bubble buttons that differ only in their picture and stretch
 * caps, a 16-point new-message badge with a count label over its picture, and a title view holding
 * one label. setBubble clears a button's colour and puts one stretchable picture behind both its
 * normal and highlighted states. The left badge is the right one with only its picture mirrored.
 * initViews runs from the constructor, so the label exists before layoutTipsCount writes to it.
 */
#include "ui/QOVAChatBubbleButton.h"

#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <numbers>

namespace {

// The cap insets stay unscaled while the middle of the picture stretches to the button's size.
// Setting the same image for Highlighted keeps the bubble from changing when pressed.
void setBubble(ui::Button& button, const char* picture, const ui::EdgeInsets& caps)
{
    button.setBackgroundColor(ui::Color::clear());
    const ui::Image bubble = ui::Image::named(QString::fromLatin1(picture)).resizable(caps, ui::ResizingMode::Stretch);
    button.setBackgroundImage(bubble, ui::ControlStates::Normal);
    button.setBackgroundImage(bubble, ui::ControlStates::Highlighted);
}

} // namespace

// The left bubble is drawn by the picture named for the right side and the
// other way round (the pictures are named after where their tail points).
QOVAChatBubbleLeftButton::QOVAChatBubbleLeftButton(const ui::Rect& frame)
    : Button(frame)
{
    // The wider 9-point cap sits in the second field here and in the fourth for the right bubble,
    // so the caps mirror the way the pictures do.
    setBubble(*this, "chat_right.png", {18, 9, 5, 5});
}

QOVAChatBubbleRightButton::QOVAChatBubbleRightButton(const ui::Rect& frame)
    : Button(frame)
{
    setBubble(*this, "chat_left.png", {18, 5, 5, 9});
}

QOVAMessageTipView::QOVAMessageTipView(const ui::Rect& frame)
    : View(frame)
{
    setBackgroundColor(ui::Color::clear());
    initViews();
}

std::shared_ptr<QOVAMessageTipView> QOVAMessageTipView::obtainRightSideTipView()
{
    // initViews centres both subviews on these 16 x 16 bounds. The centre is (8, 8), so the
    // picture fills the view from (0, 0) and the label runs from x 0.5 to 15.5.
    return std::make_shared<QOVAMessageTipView>(ui::Rect{{0, 0}, {16, 16}});
}

std::shared_ptr<QOVAMessageTipView> QOVAMessageTipView::obtainLeftSideTipView()
{
    // Only messageTip's layer is flipped (cos π = −1 on x). The count label is not mirrored, so
    // its digits still read left to right.
    auto badge = obtainRightSideTipView();
    // Turned half a turn about the vertical axis: mirrored left to right.
    badge->messageTip->layer().setTransform(ui::Transform::scale(std::cos(std::numbers::pi), 1));
    return badge;
}

void QOVAMessageTipView::initViews()
{
    // Positions are taken from the bounds at construction. With the default empty frame the centre
    // is (0, 0), and both subviews then hang partly outside the view.
    const ui::Point middle = bounds().center();
    messageTip = std::make_shared<ui::ImageView>(ui::Rect{{middle.x - 8, middle.y - 8}, {16, 16}});
    messageTip->setImage(ui::Image::named(QStringLiteral("newMessageTip.png")));
    addSubview(messageTip);

    messageCountLabel = std::make_shared<ui::Label>(ui::Rect{{middle.x - 7.5, middle.y - 4}, {15, 8}});
    messageCountLabel->setBackgroundColor(ui::Color::clear());
    messageCountLabel->setTextColor(ui::Color::white());
    messageCountLabel->setTextAlignment(ui::TextAlignment::Left);
    messageCountLabel->setFont(ui::Font::systemFont(8));
    addSubview(messageCountLabel);
}

void QOVAMessageTipView::layoutTipsCount(int count)
{
    // The leading space pads the number inside the left-aligned 15-point label; a count of 3 shows
    // as " 3".
    messageCountLabel->setText(QStringLiteral(" %1").arg(count));
}

QOVATitleText::QOVATitleText(const ui::Rect& frame)
    : View(frame)
{
    // The label is placed at the origin with the frame's size, so it covers the view exactly as
    // first built.
    titleLabel = std::make_shared<ui::Label>(ui::Rect{{0, 0}, frame.size});
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setTextColor(ui::Color::white(0.6));
    titleLabel->setFont(ui::Font::boldSystemFont(19));
    addSubview(titleLabel);
}

void QOVATitleText::setText(const QString& text)
{
    titleLabel->setText(text);
}
