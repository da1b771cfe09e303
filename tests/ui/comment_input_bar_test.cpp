/*
 * Drives the comment input bar in a real window on the main loop. Each test presents a bar,
 * presses its buttons or taps the window, advances the loop clock, and then checks where the bar
 * sits, what text it holds, and what the delegate and the notice presenter received. SentTexts
 * acts as the bar's delegate and records every text handed to it, while the RecordingPresenter
 * installed in SetUp collects the tips. TearDown resigns the first responder and lets one more
 * second run before it uninstalls the presenter, so no keyboard or dismissal animation outlives a
 * test. The pure text rules, textToPresent and textGivenBack, are checked without any window.
 */
#include "ui/QOVATextInputView.h"
#include "ui/QOVAEmoticonKeys.h"

#include "core/NoticePresenter.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/keyboard.h"
#include "platform/views/label.h"
#include "platform/views/painting.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/paging_support.h"
#include "tests/ui/rich_text_support.h"

#include <gtest/gtest.h>

namespace {

// Delegate double: answers is what implements reports for every Op, and takes is what the send
// callback returns, so a test can make the owner refuse the text.
class SentTexts : public QOVATextInputViewDelegate {
public:
    explicit SentTexts(bool answers = true) : answers(answers) {}
    bool implements(Op) const override { return answers; }
    bool didClickedSendButtonWithText(const QString& text) override
    {
        sent << text;
        // Returning false here is how a test keeps the bar open with its text still in it.
        return takes;
    }
    bool answers;
    bool takes = true;
    QStringList sent;
};

class CommentBarTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // The window covers the device screen, so bars created with the same w and h fill it
        // exactly.
        window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {w, h}});
        window->makeKeyAndVisible();
        presenter = std::make_shared<uitest::RecordingPresenter>();
        presenter->win = window;
        // Installed globally so that every tip the bar or showSentTip raises lands in
        // presenter->tips; TearDown installs nullptr to undo it.
        NoticePresenter::install(presenter);
    }
    void TearDown() override
    {
        // The keyboard goes first, and advance(1) lets the dismissal finish before the presenter
        // and window are dropped.
        if (auto responder = ui::View::currentFirstResponder())
            responder->resignFirstResponder();
        advance(1);
        NoticePresenter::install(nullptr);
        window.reset();
        MainLoopTest::TearDown();
    }

    // Creates a full-screen bar with the fixture's delegate and presents it; one second on the
    // loop clock lets the keyboard animation end, so callers see the bar at rest.
    std::shared_ptr<QOVATextInputView> presentedBar(const QString& text)
    {
        auto bar = QOVATextInputView::create({{0, 0}, {w, h}});
        // The delegate is read from sent at call time, so a test that replaces sent must do so
        // before calling this.
        bar->delegate = sent;
        bar->presentWithText(text);
        advance(1); // the keyboard is up
        return bar;
    }

    // Read from the device info when the fixture is built; all bar and window geometry in these
    // tests is expressed in w and h.
    const double w = device::info().screenWidth;
    const double h = device::info().screenHeight;
    uitest::EmoticonFixture emoticons;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<uitest::RecordingPresenter> presenter;
    // Replaced in SendRules by a delegate whose implements answers false.
    std::shared_ptr<SentTexts> sent = std::make_shared<SentTexts>();
};

TEST_F(CommentBarTest, SendRules)
{
    // Five characters repeated 2000 times gives 10000, to show that the bar applies no length
    // limit.
    const QString longText = QString("很长的评论").repeated(2000);
    // Each case pairs the text the bar opens with and whether pressing send hands that text to the
    // delegate; an empty text and a text that is only a reply prompt are both treated as empty.
    struct Case {
        QString text;
        bool sent;
    } cases[] = {
        {"", false},
        {"回复小美:", false},             // the bare reply prompt
        {"回复一下也行:", false},         // starts with the prompt word, ends with the colon
        {"回复小美:好看", true},          // sent with the prompt in front
        {"   ", true},                    // blanks are text
        {"好看[微笑]", true},
        {longText, true},                 // no length limit
    };
    for (const auto& c : cases) {
        // Only the first 20 characters go into the trace, so the long case stays readable.
        SCOPED_TRACE(c.text.left(20).toStdString());
        // Both records outlive the loop, so they are cleared for each case.
        sent->sent.clear();
        presenter->tips.clear();
        auto bar = presentedBar(c.text);
        ASSERT_EQ(bar->superview(), window);
        // Fires the send button's action directly, without touch hit-testing.
        bar->sendButton->sendActions(ui::ControlEvent::TouchUpInside);
        advance(1);
        if (c.sent) {
            // A sent text reaches the delegate exactly as written, and the bar then leaves the
            // window with its text view emptied.
            EXPECT_EQ(sent->sent, QStringList{c.text});
            EXPECT_FALSE(bar->superview()); // dismissed
            EXPECT_EQ(bar->textView->text(), QString()) << "the text went with the owner";
            // The bar claims no success: that is the owner's to tell.
            EXPECT_TRUE(presenter->tips.isEmpty());
        } else {
            EXPECT_TRUE(sent->sent.isEmpty());
            // A refused text yields exactly one tip, the empty-content message, and leaves the bar
            // on the window with its text untouched.
            EXPECT_EQ(presenter->tips, QStringList{"内容不能为空哦"});
            EXPECT_EQ(bar->superview(), window); // stays open as it was
            EXPECT_EQ(bar->textView->text(), c.text);
            // Dismissed by hand so the next case's bar is not presented over this one;
            // PresentingOverAnotherBarKeepsThatOne shows that such a bar would not be added.
            bar->dismiss();
            advance(1);
        }
    }

    // A delegate that does not take the text: nothing sent, no tip, the bar goes.
    sent = std::make_shared<SentTexts>(false);
    presenter->tips.clear();
    auto bar = presentedBar("好看");
    bar->sendButton->sendActions(ui::ControlEvent::TouchUpInside);
    advance(1);
    // implements answers false, so the send callback is never invoked and nothing is recorded, yet
    // the bar is still dismissed.
    EXPECT_TRUE(sent->sent.isEmpty());
    EXPECT_TRUE(presenter->tips.isEmpty());
    EXPECT_FALSE(bar->superview());

    // The owner shows the tip once its request went through.
    QOVATextInputView::showSentTip();
    // showSentTip is static and reports through the installed presenter.
    EXPECT_EQ(presenter->tips, QStringList{"发送成功"});
}

TEST(CommentBarRules, WhatTheBarShowsKeepsWhatTheUserWrote)
{
    // held is the text kept from an earlier opening, prompt is the reply prompt passed now, and
    // shown is the expected result. For example, held "回复小美:好看" with prompt "回复阿梨:" swaps the
    // prompt and gives "回复阿梨:好看", while a held bare prompt counts as empty.
    const struct {
        QString held, prompt, shown;
        const char* name;
    } opens[] = {
        {"", "", "", "a new comment"},
        {"", "回复小美:", "回复小美:", "a new reply"},
        {"回复小美:", "", "", "a bare prompt is nothing of the user's"},
        {"回复小美:", "回复阿梨:", "回复阿梨:", "another reply"},
        {"好看", "", "好看", "what was written stays"},
        {"好看", "回复阿梨:", "回复阿梨:好看", "a reply keeps the words"},
        {"回复小美:好看", "回复阿梨:", "回复阿梨:好看", "the new prompt takes the old one's place"},
        {"回复小美:好看", "", "回复小美:好看", "still the reply it was"},
    };
    for (const auto& o : opens)
        EXPECT_EQ(QOVATextInputView::textToPresent(o.held, o.prompt), o.shown) << o.name;

    // A failed text replaces a held text that is empty or only a prompt; otherwise it goes in
    // front of the held text with a newline: held "还有M码吗" plus failed "好看" gives "好看\n还有M码吗".
    const struct {
        QString held, failed, after;
        const char* name;
    } givenBack[] = {
        {"", "好看", "好看", "into an empty bar"},
        {"回复阿梨:", "回复小美:好看", "回复小美:好看", "over a bare prompt"},
        {"还有M码吗", "好看", "好看\n还有M码吗", "in front of what was written since"},
    };
    for (const auto& g : givenBack)
        EXPECT_EQ(QOVATextInputView::textGivenBack(g.held, g.failed), g.after) << g.name;
}

TEST_F(CommentBarTest, TheTextStaysUntilTheOwnerTakesIt)
{
    // Not taken (the owner is not ready): the bar stays open with the text.
    sent->takes = false;
    // This bar's delegate has takes set to false, so the send is refused.
    auto bar = presentedBar("好看");
    bar->sendButton->sendActions(ui::ControlEvent::TouchUpInside);
    advance(1);
    EXPECT_EQ(sent->sent, QStringList{"好看"});
    EXPECT_EQ(bar->superview(), window);
    EXPECT_EQ(bar->textView->text(), "好看");
    EXPECT_TRUE(presenter->tips.isEmpty()) << "the owner says why";

    // Closed by a touch above it, then opened again: the text is there.
    ui::TouchSimulator(window).tap({w / 2, 100});
    advance(1);
    ASSERT_FALSE(bar->superview());
    // Opening with an empty string keeps the held text, as textToPresent(held, "") does.
    bar->presentWithText(QString());
    advance(1);
    EXPECT_EQ(bar->superview(), window);
    EXPECT_EQ(bar->textView->text(), "好看");

    // Taken: it leaves the bar; a failed send gives it back, shown at the next opening.
    sent->takes = true;
    bar->sendButton->sendActions(ui::ControlEvent::TouchUpInside);
    advance(1);
    EXPECT_FALSE(bar->superview());
    EXPECT_EQ(bar->textView->text(), QString());
    // giveBack stores the failed text, and the next presentWithText shows it; giveBack sends
    // nothing itself.
    bar->giveBack("好看");
    bar->presentWithText(QString());
    advance(1);
    EXPECT_EQ(bar->textView->text(), "好看");
    // Two records: the refused send and the taken one.
    EXPECT_EQ(sent->sent, (QStringList{"好看", "好看"}));

    // The next comment opened while the bar still slides out: it stays open.
    bar->sendButton->sendActions(ui::ControlEvent::TouchUpInside);
    bar->presentWithText(QString());
    advance(1);
    EXPECT_EQ(bar->superview(), window);
    EXPECT_TRUE(bar->textView->isFirstResponder());
    // The panel's top rests 155 points above the keyboard's top, the same resting place that
    // FollowsTheKeyboardAndSwitchesToEmoticons checks.
    EXPECT_EQ(bar->inputContentView->presentationFrame().origin.y, h - ui::Keyboard::kHeight - 155) << "on the keyboard";
}

TEST_F(CommentBarTest, FollowsTheKeyboardAndSwitchesToEmoticons)
{
    auto bar = QOVATextInputView::create({{0, 0}, {w, h}});
    // The panel is 371 high and starts just below the screen, at y = h, before any presentation.
    EXPECT_EQ(QOVATextInputView::heightForContentView(), 371);
    EXPECT_EQ(bar->inputContentView->frame(), (ui::Rect{{0, h}, {w, 371}}));
    // The hint shows in the empty text area and goes with the reply prompt.
    ui::renderImage(*bar->textView, 1);
    ASSERT_TRUE(bar->textView->placeHolderLabel());
    EXPECT_EQ(bar->textView->placeHolderLabel()->text(), "说点什么呗 ......");
    EXPECT_EQ(bar->textView->placeHolderLabel()->alpha(), 1);
    bar->presentWithText("回复小美:");
    // The placeholder's alpha drops to 0 at once when the bar opens with a prompt, with no loop
    // advance.
    EXPECT_EQ(bar->textView->placeHolderLabel()->alpha(), 0);
    EXPECT_TRUE(bar->textView->isFirstResponder());
    EXPECT_TRUE(bar->isKeyboardShowing());
    // The panel rides up with the keyboard, on the keyboard's clock.
    const double keyboardTop = h - ui::Keyboard::kHeight;
    // The model frame jumps straight to its end position; only the presentation frame animates,
    // and the next steps sample it.
    EXPECT_EQ(bar->inputContentView->top(), keyboardTop - 155);
    // After half the keyboard's duration, the presentation top must lie strictly between h and the
    // resting position.
    advance(ui::Keyboard::kAnimationDuration / 2);
    const double halfway = bar->inputContentView->presentationFrame().origin.y;
    EXPECT_LT(halfway, h);
    EXPECT_GT(halfway, keyboardTop - 155);
    advance(ui::Keyboard::kAnimationDuration);
    EXPECT_EQ(bar->inputContentView->presentationFrame().origin.y, keyboardTop - 155);

    // Emoticons: the keyboard goes, the writing bar and the panel stand at the bottom.
    bar->emotionButton->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(bar->textView->isFirstResponder());
    EXPECT_FALSE(bar->isKeyboardShowing());
    advance(0.3);
    EXPECT_EQ(bar->inputContentView->presentationFrame().origin.y, h - 371);

    // And back to the keyboard.
    bar->emotionButton->sendActions(ui::ControlEvent::TouchUpInside);
    advance(1);
    EXPECT_TRUE(bar->textView->isFirstResponder());
    EXPECT_TRUE(bar->isKeyboardShowing());
    EXPECT_EQ(bar->inputContentView->presentationFrame().origin.y, keyboardTop - 155);

    // A touch on the writing bar keeps it; one above it closes it without sending.
    ui::TouchSimulator fingers(window);
    // keyboardTop - 60 falls within the 155 points of panel above the keyboard, so this tap hits
    // the bar and keeps it open.
    fingers.tap({w / 2, keyboardTop - 60});
    advance(1);
    EXPECT_EQ(bar->superview(), window);
    fingers.tap({w / 2, 100});
    advance(1);
    EXPECT_FALSE(bar->superview());
    EXPECT_TRUE(sent->sent.isEmpty());
}

TEST_F(CommentBarTest, EmoticonKeysAppendTheirCodeAtTheEnd)
{
    auto bar = presentedBar("好看");
    // The expected order of the fixture's four entries.
    const QStringList order{"大笑", "微笑", "哭", "坏"};
    ASSERT_EQ(bar->emoticonArray().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar->emoticonArray()[i].toMap().value("name").toString(), order[i]);
    ASSERT_EQ(bar->emotionContainView->subviews().size(), 4u);
    // The caret is placed after the first character, yet the codes below still go at the end of
    // the text.
    bar->textView->setSelectedRange({1, 0}); // the caret in the middle
    // Key tags start at 1000, so 1001 is the second entry; 999 lies below the range and 1004 lies
    // past the four entries, and both are ignored.
    bar->emoticonTap(1001);
    bar->emoticonTap(999);  // no such key
    bar->emoticonTap(1004); // past the table
    EXPECT_EQ(bar->textView->text(), "好看[微笑]");
    // A key tapped on screen.
    const auto key = bar->emotionContainView->viewWithTag(1000);
    ASSERT_TRUE(key);
    bar->emotionButton->sendActions(ui::ControlEvent::TouchUpInside); // show the panel
    advance(1);
    ui::TouchSimulator fingers(window);
    // The key's centre is converted into window coordinates, because the simulator taps in the
    // window's space.
    fingers.tap(key->convertPointTo(key->bounds().center(), window.get()));
    advance(1);
    EXPECT_EQ(bar->textView->text(), "好看[微笑][大笑]");
}

TEST_F(CommentBarTest, EmoticonListIsKeptUntilTheTableChanges)
{
    const QVariantList& first = emoticonkeys::emoticonArray();
    // Repeated calls return the same object, so the list is cached rather than rebuilt on each
    // call.
    EXPECT_EQ(&emoticonkeys::emoticonArray(), &first);
    ASSERT_EQ(first.size(), 4);
    // A copy taken before the table changes; it still holds four entries afterwards.
    const QVariantList before = first;
    // Swapping the rich text label's emotion table rebuilds the list from the new table, here a
    // single entry, and a null table yields an empty list.
    QOVARichTextLabel::useEmotions(std::make_shared<const QVariantMap>(
        QVariantMap{{"赞", QVariantMap{{"pic", "emoticon_good.png"}, {"sort", 1}}}}));
    ASSERT_EQ(emoticonkeys::emoticonArray().size(), 1);
    EXPECT_EQ(emoticonkeys::emoticonArray()[0].toMap().value("name").toString(), "赞");
    QOVARichTextLabel::useEmotions(nullptr);
    EXPECT_TRUE(emoticonkeys::emoticonArray().isEmpty());
    EXPECT_EQ(before.size(), 4);
}

TEST_F(CommentBarTest, PanelHoldsAtMost35KeysInRows)
{
    QVariantMap table;
    // Forty entries whose sort runs from 40 down to 1, so e39 has sort 1 and comes first.
    for (int i = 0; i < 40; ++i)
        table.insert(QString("e%1").arg(i), QVariantMap{{"pic", QString("e%1.png").arg(i)}, {"sort", 40 - i}});
    QOVARichTextLabel::useEmotions(std::make_shared<const QVariantMap>(table));
    auto bar = QOVATextInputView::create({{0, 0}, {w, h}});
    // Only 35 key views are made, tagged 1000 to 1034.
    ASSERT_EQ(bar->emotionContainView->subviews().size(), 35u);
    // Sorted by "sort": e39 first.
    EXPECT_EQ(bar->emoticonArray().first().toMap().value("name").toString(), "e39");
    // Seven keys per row: tag 1008 is index 8, which is row 1 and column 1; its centre x is
    // floor(1.5 × w / 7) and its centre y is 71.
    const auto key8 = bar->emotionContainView->viewWithTag(1008); // row 1, column 1
    ASSERT_TRUE(key8);
    EXPECT_EQ(key8->center(), (ui::Point{std::floor(1.5 * (w / 7)), 71}));
    EXPECT_EQ(key8->size(), (ui::Size{35, 35}));
    EXPECT_FALSE(bar->emotionContainView->viewWithTag(1035));
}

TEST_F(CommentBarTest, PresentingOverAnotherBarKeepsThatOne)
{
    auto first = presentedBar("一");
    auto second = QOVATextInputView::create({{0, 0}, {w, h}});
    // Another bar is already on the window, so this one is not added, though it still takes the
    // text.
    second->presentWithText("二");
    EXPECT_FALSE(second->superview());
    EXPECT_EQ(second->textView->text(), "二");
    EXPECT_EQ(first->superview(), window);
}

} // namespace
