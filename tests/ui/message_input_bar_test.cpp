/*
 * Drives the message input bar in its two forms, the plain one with a send button and the feedback
 * one with an image button, checking its frames, return key and line counts, then its emoticon
 * button and emoticon keys inside a key window. A delegate records what the bar tells its owner,
 * so the tests can check both the calls and the text the bar holds at each call.
 */
#include "ui/QOVAMessageInputView.h"

#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/label.h"
#include "platform/views/painting.h"
#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/rich_text_support.h"

#include <gtest/gtest.h>

namespace {

class EmoticonEvents : public QOVAMessageInputViewDelegate {
public:
    // Holds the bar weakly, so this delegate does not keep the bar alive; once the bar is gone,
    // lock fails and a tap logs nothing.
    explicit EmoticonEvents(std::weak_ptr<QOVAMessageInputView> bar) : bar(std::move(bar)) {}
    void didTouchUpInsideEmotionSelectButtonWhenNoResponder() override { log << "show panel"; }
    void didTapEmoticon() override
    {
        // Told before the text area scrolls to the code.
        if (auto b = bar.lock())
            log << "emoticon " + b->textView->text();
    }
    std::weak_ptr<QOVAMessageInputView> bar;
    QStringList log;
};

class MessageBarTest : public testsupport::MainLoopTest {
protected:
    // Resigns whatever holds first responder so a keyboard raised in one test does not carry into
    // the next, then advances the main loop a second so work started by that resign runs before
    // the base tears down.
    void TearDown() override
    {
        if (auto responder = ui::View::currentFirstResponder())
            responder->resignFirstResponder();
        advance(1);
        MainLoopTest::TearDown();
    }
    // Frames in the tests are written against this width, read from the device when the fixture is
    // built.
    const double w = device::info().screenWidth;
    uitest::EmoticonFixture emoticons;
};

TEST_F(MessageBarTest, PlainAndFeedbackForms)
{
    auto plain = QOVAMessageInputView::create({{0, 600}, {w, 256}});
    EXPECT_EQ(plain->textView->frame(), (ui::Rect{{40, 5}, {w - 120, 30}}));
    ASSERT_TRUE(plain->sendButton);
    EXPECT_FALSE(plain->imageButton);
    EXPECT_FALSE(plain->sendButton->isEnabled()); // the owner enables it
    EXPECT_EQ(plain->sendButton->frame(), (ui::Rect{{250, 8}, {61, 27}}));
    // The emoticon panel takes the bar's height below the 40-point input row: 256 - 40 = 216.
    EXPECT_EQ(plain->emotionContainView->frame(), (ui::Rect{{0, 40}, {w, 216}}));
    EXPECT_TRUE(plain->isKeyboardShowing());
    EXPECT_EQ(plain->textView->returnKeyType, ui::ReturnKeyType::Default);

    auto feedback = QOVAMessageInputView::create({{0, 600}, {w, 256}}, true);
    EXPECT_EQ(feedback->textView->frame(), (ui::Rect{{82, 5}, {w - 90, 30}}));
    EXPECT_FALSE(feedback->sendButton);
    ASSERT_TRUE(feedback->imageButton);
    EXPECT_EQ(feedback->imageButton->frame(), (ui::Rect{{45, 8}, {24, 24}}));
    EXPECT_EQ(feedback->textView->returnKeyType, ui::ReturnKeyType::Send);

    // Both values are expected as fixed numbers; 60 is two lines of 30.
    EXPECT_EQ(QOVAMessageInputView::textViewLineHeight(), 30);
    EXPECT_EQ(QOVAMessageInputView::maxHeight(), 60);
    // One line break in the text raises the count from 2 to 3.
    EXPECT_EQ(feedback->numberOfLines(), 2);
    feedback->textView->setText("一\n二");
    EXPECT_EQ(feedback->numberOfLines(), 3);
}

TEST_F(MessageBarTest, EmoticonButtonAndKeys)
{
    auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {w, 667}});
    window->makeKeyAndVisible();
    auto bar = QOVAMessageInputView::create({{0, 627}, {w, 256}}, true);
    window->addSubview(bar);
    auto events = std::make_shared<EmoticonEvents>(bar);
    bar->delegate = events;
    bar->textView->setPlaceholder("说点什么吧");
    ui::renderImage(*bar->textView, 1);
    ASSERT_TRUE(bar->textView->placeHolderLabel());
    EXPECT_EQ(bar->textView->placeHolderLabel()->alpha(), 1);
    // The hint fits the one-line text area.
    EXPECT_LE(bar->textView->placeHolderLabel()->bottom(), bar->textView->height());

    // First tap: the keyboard goes and the owner shows the panel; second: the keyboard comes back.
    bar->emotionButton->sendActions(ui::ControlEvent::TouchUpInside);
    // Keyboard state and first responder move together, and the delegate is told to show the panel
    // only on the tap that hides the keyboard.
    EXPECT_FALSE(bar->isKeyboardShowing());
    EXPECT_FALSE(bar->textView->isFirstResponder());
    EXPECT_EQ(events->log, QStringList{"show panel"});
    bar->emotionButton->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(bar->isKeyboardShowing());
    EXPECT_TRUE(bar->textView->isFirstResponder());

    // An emoticon in the empty text area takes the hint away.
    bar->emoticonTap(1000);
    EXPECT_EQ(bar->textView->placeHolderLabel()->alpha(), 0);
    // The caret is put at the start, yet the expected text below shows the next emoticon's code
    // after the existing text, and the first emoticon's code is gone with this setText.
    bar->textView->setText("你好");
    bar->textView->setSelectedRange({0, 0});
    // Key 1002 adds a code; 1009 is not in the fixture's table, adds nothing and tells the
    // delegate nothing, as the log's three entries show.
    bar->emoticonTap(1002);
    bar->emoticonTap(1009); // no such key
    EXPECT_EQ(bar->textView->text(), "你好[哭]");
    EXPECT_EQ(events->log, (QStringList{"show panel", "emoticon [大笑]", "emoticon 你好[哭]"}));
    window.reset();
}

} // namespace
