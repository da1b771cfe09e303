/*
 * Tests text input views through a 320x480 test window, a touch simulator and a main loop whose
 * clock the tests advance by hand. TextInputTest puts a TextField on the window with a
 * FieldWatcher delegate that logs its callbacks and refuses any text containing '7'. SetUp
 * subscribes to the four keyboard notifications and the two text-change notifications. Their names
 * go into posted, and the userInfo of each will-show or will-hide goes into lastKeyboard.
 * takenPosts drains posted, so each check sees only what was posted since the last drain.
 */
#include "platform/base/notification_center.h"
#include "platform/views/painting.h"
#include "platform/views/text_field.h"
#include "platform/views/text_view.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/window.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using ui::Keyboard;
using ui::Rect;
using ui::TextField;
using ui::TextRange;
using ui::TextView;

using Log = std::vector<std::string>;

// Answers every delegate question from two switches. It logs begin, end, return and each proposed
// change, so tests can compare the exact callback order.
class FieldWatcher : public ui::TextFieldDelegate {
public:
    // Claims every Op, so the field consults each callback below rather than falling back to its
    // own default.
    bool implements(Op) const override { return true; }
    bool textFieldShouldBeginEditing(TextField&) override { return mayBegin; }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override { return mayEnd; }
    void textFieldDidEndEditing(TextField&) override { log.push_back("didEnd"); }
    bool shouldChangeCharactersInRange(TextField&, TextRange range, const QString& text) override
    {
        // Records a change as "location+length 'text'", with both numbers in UTF-16 units as the
        // field reports them.
        log.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '"
                      + text.toStdString() + "'");
        // Refuses any proposed text containing '7', so inserting "170" is rejected whole while
        // "16" passes.
        return !text.contains(QLatin1Char('7'));
    }
    bool textFieldShouldReturn(TextField&) override
    {
        log.push_back("return");
        return true;
    }
    Log log;
    // Both default to true; tests flip them to check that a refusal blocks a tap or a plain
    // resign.
    bool mayBegin = true, mayEnd = true;
};

class TextInputTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        window = std::make_shared<ui::Window>(Rect{{0, 0}, {320, 480}});
        window->makeKeyAndVisible();
        field = std::make_shared<TextField>(Rect{{20, 100}, {200, 40}});
        field->setDelegate(watcher);
        window->addSubview(field);
        fingers = std::make_unique<ui::TouchSimulator>(window);
        // Each ScopedObserver is stored in observers, so TearDown can unsubscribe them before the
        // fixture and its captured this are destroyed.
        for (const QString& name : {ui::kKeyboardWillShowNotification, ui::kKeyboardDidShowNotification,
                                    ui::kKeyboardWillHideNotification, ui::kKeyboardDidHideNotification,
                                    ui::kTextFieldTextDidChangeNotification, ui::kTextViewTextDidChangeNotification}) {
            observers.emplace_back(name, [this](const base::Notification& n) {
                posted.push_back(n.name.toStdString());
                // Only the animation-start notifications carry the frames checked below, so
                // did-show and did-hide leave lastKeyboard untouched.
                if (n.name == ui::kKeyboardWillShowNotification || n.name == ui::kKeyboardWillHideNotification)
                    lastKeyboard = n.userInfo;
            });
        }
    }
    void TearDown() override
    {
        // Forced, so a delegate that has set mayEnd to false cannot keep the field editing past
        // the test.
        window->endEditing(true);
        observers.clear();
        MainLoopTest::TearDown();
    }
    // Returns and clears the record, so a call whose result is discarded just resets the baseline.
    Log takenPosts()
    {
        Log out = posted;
        posted.clear();
        return out;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TextField> field;
    std::shared_ptr<FieldWatcher> watcher = std::make_shared<FieldWatcher>();
    std::unique_ptr<ui::TouchSimulator> fingers;
    std::vector<base::ScopedObserver> observers;
    Log posted;
    QVariantMap lastKeyboard;
};

TEST_F(TextInputTest, ATapStartsEditingAndTheKeyboardAnnouncesItself)
{
    // A refused begin must leave the field idle and post nothing.
    watcher->mayBegin = false;
    fingers->tap(*field);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(takenPosts(), Log{});

    watcher->mayBegin = true;
    fingers->tap(*field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(watcher->log, Log{"didBegin"});
    EXPECT_EQ(takenPosts(), Log{"KeyboardWillShowNotification"});
    // With the default 216-point keyboard on a 480-point window, the end frame sits at y = 480 -
    // 216 = 264. The begin frame at y = 480 lies just below the screen.
    EXPECT_EQ(lastKeyboard.value(ui::kKeyboardFrameEndUserInfoKey).toRectF(), QRectF(0, 480 - 216, 320, 216));
    EXPECT_EQ(lastKeyboard.value(ui::kKeyboardFrameBeginUserInfoKey).toRectF(), QRectF(0, 480, 320, 216));
    EXPECT_EQ(lastKeyboard.value(ui::kKeyboardAnimationDurationUserInfoKey).toDouble(), 0.25);
    EXPECT_EQ(lastKeyboard.value(ui::kKeyboardAnimationCurveUserInfoKey).toInt(), 7);
    // Advancing by exactly the announced duration of 0.25 is what lets the did-show notification
    // fire.
    advance(0.25);
    EXPECT_EQ(takenPosts(), Log{"KeyboardDidShowNotification"});
    ASSERT_NE(Keyboard::area(), nullptr);
    EXPECT_EQ(Keyboard::area()->superview(), window);
    EXPECT_EQ(Keyboard::area()->presentationFrame(), (Rect{{0, 264}, {320, 216}}));

    // The point (300, 50) lies outside the field, which spans x 20–220 and y 100–140. A tap on
    // empty space does not end editing.
    fingers->tap({300, 50}); // elsewhere: editing goes on
    EXPECT_TRUE(field->isFirstResponder());
    watcher->mayEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    // endEditing(true) overrides the refusal, yet didEnd is still logged and the keyboard still
    // hides.
    EXPECT_TRUE(window->endEditing(true)) << "forced";
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(watcher->log, (Log{"didBegin", "didEnd"}));
    EXPECT_EQ(takenPosts(), Log{"KeyboardWillHideNotification"});
    advance(0.25);
    EXPECT_EQ(takenPosts(), Log{"KeyboardDidHideNotification"});
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_EQ(Keyboard::area(), nullptr);
}

TEST_F(TextInputTest, TypingAsksTheDelegateAndTellsTheObservers)
{
    field->becomeFirstResponder();
    // Clears the begin callback and the will-show post, so the checks below count only typing.
    watcher->log.clear();
    takenPosts();
    int changes = 0;
    field->addAction(ui::ControlEvent::EditingChanged, [&](ui::Control&) { ++changes; });
    int exits = 0;
    field->addAction(ui::ControlEvent::EditingDidEndOnExit, [&](ui::Control&) { ++exits; });

    field->insertText(QStringLiteral("身高"));
    // "身高" is two UTF-16 units, so this insert is proposed at 2+0 and refused for its 7. The "16"
    // after it is proposed at 2+0 as well. A refused insert fires neither an EditingChanged action
    // nor a notification, hence the counts of 2.
    field->insertText(QStringLiteral("170"));
    field->insertText(QStringLiteral("16"));
    EXPECT_EQ(field->text(), QStringLiteral("身高16")) << "the delegate refused the text with a 7";
    EXPECT_EQ(watcher->log, (Log{"change 0+0 '身高'", "change 2+0 '170'", "change 2+0 '16'"}));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(takenPosts(), (Log{"TextFieldTextDidChangeNotification", "TextFieldTextDidChangeNotification"}));

    // A character beyond the basic plane goes in and out whole.
    field->insertText(QStringLiteral("😀"));
    // The emoji is a surrogate pair at location 4, so one backward delete is proposed as 4+2 and
    // removes both units.
    field->deleteBackward();
    EXPECT_EQ(watcher->log.back(), "change 4+2 ''");
    EXPECT_EQ(field->text(), QStringLiteral("身高16"));

    // A line break goes to textFieldShouldReturn and fires EditingDidEndOnExit instead of being
    // inserted.
    field->insertText(QStringLiteral("\n"));
    EXPECT_EQ(watcher->log.back(), "return");
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(field->text(), QStringLiteral("身高16")) << "a field takes no line break";

    takenPosts();
    field->setText(QStringLiteral("0170"));
    EXPECT_EQ(takenPosts(), Log{}) << "no notification for text set from code";
    struct Case {
        const char* text;
        int value;
    };
    // intValue drops leading zeros and spaces, reads a sign, and stops at the first non-digit.
    // Empty text or letters give 0, and overflow clamps to 2147483647.
    for (const Case& c : {Case{"0170", 170}, Case{"", 0}, Case{"abc", 0}, Case{" -12x", -12}, Case{"99999999999", 2147483647}}) {
        field->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(field->intValue(), c.value) << c.text;
    }
}

// A field with a number, phone or decimal pad takes only what its pad can
// type, from the desktop keyboard, a paste or an input method alike; a key it
// has none of leaves the text and the selection as they were.
TEST_F(TextInputTest, APadFieldTakesOnlyWhatItsPadTypes)
{
    using ui::KeyboardType;
    // Each row is a keyboard type, the characters typed, and what must remain after filtering.
    struct Case {
        KeyboardType pad;
        const char* typed;
        const char* kept;
    } cases[] = {
        {KeyboardType::NumberPad, "abcdefghijk", ""},
        {KeyboardType::NumberPad, "138 0013-8000", "13800138000"},
        {KeyboardType::NumberPad, "１２3", "3"}, // full-width figures are not on the pad
        {KeyboardType::PhonePad, "+86 138abc*#", "+86138*#"},
        {KeyboardType::DecimalPad, "48.5kg", "48.5"},
        {KeyboardType::Default, "ab 12", "ab 12"},
        {KeyboardType::EmailAddress, "lu@example.com", "lu@example.com"},
    };
    field->becomeFirstResponder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setText(QString());
        field->keyboardType = c.pad;
        // Feeds one QChar at a time, and the second pass below inserts the whole string. Both
        // paths must filter the same way.
        for (const QChar key : QString::fromUtf8(c.typed))
            field->insertText(QString(key));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.kept)) << "key by key";
        field->setText(QString());
        field->insertText(QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.kept)) << "pasted";
    }

    field->keyboardType = KeyboardType::NumberPad;
    field->setText(QStringLiteral("12345"));
    // Selects the three units "234" starting at location 1.
    field->setSelectedRange({1, 3});
    field->insertText(QStringLiteral("x"));
    EXPECT_EQ(field->text(), QStringLiteral("12345")) << "a letter does not delete the selection";
    EXPECT_EQ(field->selectedRange(), (TextRange{1, 3}));
    // Composition is refused on a pad, so no marked range exists afterward.
    field->setMarkedText(QStringLiteral("ni"), {2, 0});
    EXPECT_FALSE(field->markedTextRange()) << "an input method composes nothing on a pad";
    EXPECT_EQ(field->text(), QStringLiteral("12345"));
}

TEST_F(TextInputTest, MovingBetweenFieldsKeepsTheKeyboardUpAndInputViewsReplaceIt)
{
    auto other = std::make_shared<TextField>(Rect{{20, 160}, {200, 40}});
    auto panel = std::make_shared<ui::View>(Rect{{0, 0}, {320, 260}});
    other->inputView = panel;
    window->addSubview(other);
    field->becomeFirstResponder();
    advance(1);
    takenPosts();
    fingers->tap(*other);
    EXPECT_TRUE(other->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(takenPosts(), Log{"KeyboardWillShowNotification"}) << "no hide in between";
    // The 260-point input view ends at y = 480 - 260 = 220. It starts from the standard keyboard's
    // frame at 264, not from off screen, because nothing was hidden in between.
    EXPECT_EQ(lastKeyboard.value(ui::kKeyboardFrameEndUserInfoKey).toRectF(), QRectF(0, 480 - 260, 320, 260));
    EXPECT_EQ(lastKeyboard.value(ui::kKeyboardFrameBeginUserInfoKey).toRectF(), QRectF(0, 480 - 216, 320, 216));
    // While other edits, the input view is hosted inside the keyboard area.
    EXPECT_EQ(panel->superview(), Keyboard::area());
    advance(1);
    EXPECT_EQ(panel->frame(), (Rect{{0, 0}, {320, 260}}));
    other->resignFirstResponder();
    advance(1);
    // Once the hide animation has run, the input view is detached again.
    EXPECT_EQ(panel->superview(), nullptr);

    // A field taken off the screen while edited stops editing; the keyboard goes.
    field->becomeFirstResponder();
    takenPosts();
    auto holder = std::make_shared<ui::View>(Rect{{0, 0}, {320, 300}});
    window->addSubview(holder);
    // Re-parenting within the same window keeps first responder status. Removing the holder from
    // the window below ends editing.
    holder->addSubview(field);
    EXPECT_TRUE(field->isFirstResponder()) << "moving inside the window is no leaving";
    holder->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(takenPosts(), Log{"KeyboardWillHideNotification"});
}

class NoteWatcher : public ui::TextViewDelegate {
public:
    // Only change questions and change reports are handled, and no scroll callbacks, so the view's
    // own caret scrolling stays in charge.
    bool implements(Op op) const override { return op == Op::ShouldChangeText || op == Op::DidChange; }
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    bool shouldChangeTextInRange(TextView&, TextRange, const QString& text) override
    {
        // A lone line break counts as a send and is refused, so it never enters the text.
        if (text == QLatin1String("\n")) {
            ++sends;
            return false;
        }
        return true;
    }
    void textViewDidChange(TextView&) override { ++changes; }
    int sends = 0, changes = 0;
};

TEST_F(TextInputTest, ATextViewGrowsItsContentAndKeepsTheCaretInView)
{
    auto note = std::make_shared<TextView>(Rect{{0, 200}, {200, 80}});
    auto watcherOfNote = std::make_shared<NoteWatcher>();
    note->setDelegate(watcherOfNote);
    note->setFont(ui::Font::systemFont(15));
    window->addSubview(note);
    std::vector<double> heights;
    note->addContentSizeObserver([&](ui::Size, ui::Size now) { heights.push_back(now.height); }, this);
    // An empty view's content height must match what sizeThatFits gives for a 200-point width.
    const double oneLine = note->contentSize().height;
    EXPECT_EQ(oneLine, note->sizeThatFits({200, 0}).height);

    fingers->tap(*note);
    ASSERT_TRUE(note->isFirstResponder());
    takenPosts();
    note->insertText(QStringLiteral("今天穿什么"));
    note->insertText(QStringLiteral("\n"));
    EXPECT_EQ(watcherOfNote->sends, 1) << "the owner sends on a typed line break";
    EXPECT_EQ(note->text(), QStringLiteral("今天穿什么"));
    for (int i = 0; i < 6; ++i)
        note->insertText(QStringLiteral("连衣裙配小白鞋，简单又好看。"));
    // Seven accepted inserts are the first line plus six repeats. The refused break is not
    // counted.
    EXPECT_EQ(watcherOfNote->changes, 7);
    EXPECT_GT(note->contentSize().height, 80) << "longer than the view";
    ASSERT_FALSE(heights.empty());
    EXPECT_EQ(heights.back(), note->contentSize().height);
    // With the caret at the end, the offset scrolls by content height minus the view's 80-point
    // height.
    EXPECT_EQ(note->contentOffset().y, note->contentSize().height - 80) << "the caret at the end stays in view";
    EXPECT_EQ(takenPosts().size(), 7u);

    note->setText(QStringLiteral("短"));
    EXPECT_EQ(note->contentSize().height, oneLine);
    EXPECT_EQ(watcherOfNote->changes, 7) << "no change report for text set from code";
    EXPECT_EQ(takenPosts(), Log{});
    // Turning editing off resigns first responder, and later insertText calls leave the text
    // unchanged.
    note->setEditable(false);
    EXPECT_FALSE(note->isFirstResponder());
    note->insertText(QStringLiteral("x"));
    EXPECT_EQ(note->text(), QStringLiteral("短"));
}

TEST_F(TextInputTest, ThePlaceholderShowsWhileTheTextIsEmpty)
{
    field->setPlaceholder(QStringLiteral("邮箱"));
    field->placeholderColor = ui::Color::rgb255(255, 0, 0);
    auto redPixels = [&] {
        // Renders at scale 2 and counts opaque, strongly red pixels, which only the red
        // placeholder can produce.
        const QImage image = ui::renderImage(*field, 2).qimage().convertToFormat(QImage::Format_ARGB32);
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 80 && qAlpha(image.pixel(x, y)) > 200;
        return red;
    };
    // More than 20 such pixels means the placeholder was drawn. Zero means it is hidden.
    EXPECT_GT(redPixels(), 20);
    field->setText(QStringLiteral("a@b.c"));
    EXPECT_EQ(redPixels(), 0);
    field->setText(QString());
    EXPECT_GT(redPixels(), 20) << "back after the text is set empty";
}

} // namespace
