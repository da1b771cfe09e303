/*
 * Checks the placeholder text view, whose hint label is made at the first draw with a non-empty
 * placeholder. The hint's alpha is 1 while the text is empty and 0 otherwise, whether the text is
 * typed or set by code. The label keeps the font and colour of its first draw. The remaining test
 * covers the chat bubble buttons, the message tip badge and the title text view.
 */
#include "ui/QOVAChatBubbleButton.h"
#include "ui/QOVAPlaceholderTextView.h"

#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/painting.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using TextWidgetsTest = testsupport::MainLoopTest;

// Returns −1 when no hint has been made yet, so a missing label is told apart from a hidden one at
// 0.
double hintAlpha(QOVAPlaceholderTextView& view)
{
    auto hint = view.viewWithTag(QOVAPlaceholderTextView::kPlaceholderTag);
    return hint ? hint->alpha() : -1;
}

TEST_F(TextWidgetsTest, PlaceholderShowsWhileTheTextIsEmpty)
{
    auto view = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{{0, 0}, {200, 80}});
    view->setPlaceholder("说点什么吧~");
    EXPECT_EQ(hintAlpha(*view), -1); // made at the first draw
    ui::renderImage(*view, 1);
    ASSERT_TRUE(view->placeHolderLabel());
    EXPECT_EQ(hintAlpha(*view), 1);
    EXPECT_EQ(view->placeHolderLabel()->text(), "说点什么吧~");
    // The hint is placed 8 points in from the top-left corner.
    EXPECT_EQ(view->placeHolderLabel()->origin(), (ui::Point{8, 8}));
    EXPECT_GT(view->placeHolderLabel()->height(), 0);

    ASSERT_TRUE(view->becomeFirstResponder());
    view->insertText("好");
    EXPECT_EQ(hintAlpha(*view), 0);
    view->deleteBackward();
    EXPECT_EQ(hintAlpha(*view), 1);

    // Text set by code takes effect at once, without a draw.
    view->setText("代码");
    EXPECT_EQ(hintAlpha(*view), 0);
    view->setText("");
    EXPECT_EQ(hintAlpha(*view), 1);
    view->resignFirstResponder();
}

// After the first draw, later font and colour changes do not reach the label, yet a new
// placeholder text does.
TEST_F(TextWidgetsTest, PlaceholderLabelKeepsTheLooksOfItsFirstDraw)
{
    auto view = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{{0, 0}, {200, 80}});
    EXPECT_EQ(view->placeholder(), "");
    EXPECT_EQ(view->placeholderColor(), ui::Color::lightGray());
    ui::renderImage(*view, 1);
    EXPECT_FALSE(view->placeHolderLabel()); // no hint, no label
    view->setText("x");

    view->setPlaceholder("提示");
    view->setFont(ui::Font::systemFont(15));
    ui::renderImage(*view, 1);
    ASSERT_TRUE(view->placeHolderLabel());
    EXPECT_EQ(hintAlpha(*view), 0); // text present
    EXPECT_EQ(view->placeHolderLabel()->font().pointSize, 15);
    view->setPlaceholderColor(ui::Color::red());
    view->setFont(ui::Font::systemFont(20));
    ui::renderImage(*view, 1);
    // Still the light gray of the first draw, though red was set.
    EXPECT_EQ(view->placeHolderLabel()->textColor(), ui::Color::lightGray());
    EXPECT_EQ(view->placeHolderLabel()->font().pointSize, 15);
    view->setPlaceholder("新提示");
    EXPECT_EQ(view->placeHolderLabel()->text(), "新提示");
}

// Typing in one view must refresh only that view's hint, not every placeholder view's.
TEST_F(TextWidgetsTest, ChangesOfAnotherTextViewOnlyRefreshEachOwnHint)
{
    auto a = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{{0, 0}, {200, 80}});
    auto b = std::make_shared<QOVAPlaceholderTextView>(ui::Rect{{0, 0}, {200, 80}});
    for (auto& v : {a, b}) {
        v->setPlaceholder("提示");
        ui::renderImage(*v, 1);
    }
    ASSERT_TRUE(a->becomeFirstResponder());
    a->insertText("a");
    EXPECT_EQ(hintAlpha(*a), 0);
    EXPECT_EQ(hintAlpha(*b), 1);
    a->resignFirstResponder();
}

TEST_F(TextWidgetsTest, BubblesBadgeAndTitle)
{
    QOVAChatBubbleLeftButton left({{0, 0}, {100, 40}});
    QOVAChatBubbleRightButton right({{0, 0}, {100, 40}});
    EXPECT_EQ(left.backgroundColor(), ui::Color::clear());
    // The pictures may be missing from a checkout; the caps are kept on the
    // resizable picture only when it exists.
    for (ui::Button* b : {static_cast<ui::Button*>(&left), static_cast<ui::Button*>(&right)})
        EXPECT_EQ(b->backgroundImageForState(ui::ControlStates::Normal),
                  b->backgroundImageForState(ui::ControlStates::Highlighted));

    // The count label's 15-point width and 0.5 inset keep it centred in the 16-point badge.
    auto badge = QOVAMessageTipView::obtainRightSideTipView();
    EXPECT_EQ(badge->frame(), (ui::Rect{{0, 0}, {16, 16}}));
    EXPECT_EQ(badge->messageTip->frame(), (ui::Rect{{0, 0}, {16, 16}}));
    EXPECT_EQ(badge->messageCountLabel->frame(), (ui::Rect{{0.5, 4}, {15, 8}}));
    badge->layoutTipsCount(3);
    // A single digit gets a leading space.
    EXPECT_EQ(badge->messageCountLabel->text(), " 3");
    EXPECT_TRUE(badge->messageTip->transform().isIdentity());
    auto mirrored = QOVAMessageTipView::obtainLeftSideTipView();
    // The left-side badge is the right one mirrored: a horizontal scale of −1.
    EXPECT_DOUBLE_EQ(mirrored->messageTip->transform().a, -1);

    QOVATitleText title({{0, 0}, {120, 30}});
    title.setText("标题");
    EXPECT_EQ(title.titleLabel->frame(), (ui::Rect{{0, 0}, {120, 30}}));
    EXPECT_EQ(title.titleLabel->text(), "标题");
    EXPECT_TRUE(title.titleLabel->font().bold);
}

} // namespace
