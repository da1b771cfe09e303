/*
 * Drives host::Window by sending it real Qt events synchronously. It checks that the window paints
 * what the renderer paints, that the mouse acts as a finger, and that frames come only on update
 * ticks while something changes. It also covers the wheel, the demo app inside the window, where
 * keys go, input method composition, clipboard shortcuts, caret movement, and a key chord turned
 * into shake motion. TypingTest owns a root view and a window around it, and gives helpers that
 * send input method, query and key events.
 */
#include "platform/host/window.h"

#include "platform/host/renderer.h"
#include "platform/views/animation.h"
#include "platform/views/gesture.h"
#include "platform/views/motion.h"
#include "platform/views/view_controller.h"
#include "platform/views/window.h"
#include "platform/base/notification_center.h"
#include "platform/views/text_field.h"
#include "platform/views/text_view.h"
#include "platform/views/touch_simulator.h"
#include "tests/platform/host/demo_app.h"
#include "tests/platform/host/demo_tree.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/window_input.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using testsupport::mouse;
using ui::Rect;
using ui::View;

// Qt events queued for the window, handled without waiting.
void processEvents()
{
    // Several passes let events posted while others are handled, such as a paint after the window
    // is shown, also be handled.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Remembers the scrolling it is asked for.
class Scroller : public View {
public:
    using View::View;
    // Adds up each wheel delta, so tests can compare the total with multiples of kWheelStep.
    void scrollWheel(double dx, double dy) override { total = total + ui::Point{dx, dy}; }
    ui::Point total;
};

class WindowTest : public testsupport::MainLoopTest {};

TEST_F(WindowTest, ShowsTheTreeAtPhoneSizeAndPaintsWhatTheRendererPaints)
{
    demo::Tree tree = demo::build();
    host::Window window(tree.root);
    // The window takes its size from the root's frame, 375 × 667.
    EXPECT_EQ(window.size(), QSize(375, 667));
    window.show();
    processEvents();
    EXPECT_GT(window.framesPainted(), 0);
    // Showing the window gives the root the window's area as its frame.
    EXPECT_EQ(tree.root->frame(), (Rect{{0, 0}, {375, 667}}));

    const QImage frame = window.grabFrame().convertToFormat(QImage::Format_ARGB32);
    const QImage rendered = host::Renderer(1).render(*tree.root).convertToFormat(QImage::Format_ARGB32);
    // The grabbed frame divided by its device pixel ratio must match the scale-1 rendering in
    // size.
    ASSERT_EQ(frame.size() / frame.devicePixelRatio(), rendered.size());
    int differing = 0;
    for (int y = 0; y < rendered.height(); ++y) {
        for (int x = 0; x < rendered.width(); ++x)
            differing += frame.pixel(x, y) != rendered.pixel(x, y);
    }
    // Fewer than 375 × 667 / 200 = 1250 pixels may differ.
    EXPECT_LT(differing, rendered.width() * rendered.height() / 200) << "text measures and draws the same on the window";
}

TEST_F(WindowTest, MouseBecomesAFingerAndChangesRepaint)
{
    demo::Tree tree = demo::build();
    host::Window window(tree.root);
    window.show();
    processEvents();
    int taps = 0;
    tree.button->addAction(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++taps; });
    // The button spans x 160 to 280 and y 235 to 271 in the root, so this point is inside it.
    const QPointF onButton(220, 253);
    mouse(window, QEvent::MouseButtonPress, onButton);
    mouse(window, QEvent::MouseButtonRelease, onButton);
    EXPECT_EQ(taps, 1);

    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    ui::Point moved;
    // A null view asks for the translation in window coordinates.
    pan->addAction([&](ui::GestureRecognizer&) { moved = pan->translationInView(nullptr); });
    tree.root->addGestureRecognizer(pan);
    mouse(window, QEvent::MouseButtonPress, {100, 600});
    mouse(window, QEvent::MouseMove, {100, 580});
    mouse(window, QEvent::MouseMove, {100, 560});
    mouse(window, QEvent::MouseMove, {100, 540}); // moves without the button are ignored after release
    mouse(window, QEvent::MouseButtonRelease, {100, 540});
    mouse(window, QEvent::MouseMove, {100, 400});
    // After the release, the later move to 400 changes nothing: moved keeps its last value and the
    // recognizer is back at Possible.
    EXPECT_EQ(moved, (ui::Point{0, -40}));
    EXPECT_EQ(pan->state(), ui::GestureState::Possible);

    // Frames come on the platform's update ticks; the test sends them.
    auto tick = [&] {
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &update);
    };
    // With the spinner stopped nothing in the tree moves, so one tick leaves no repaint pending.
    tree.spinner->stopAnimating();
    tick();
    EXPECT_FALSE(window.isRepaintPending()) << "nothing changes: no next frame";
    const int before = window.framesPainted();
    // A property change asks for a repaint at once, without waiting for a tick; the next tick
    // paints exactly one frame, and (5, 5) lies in the header.
    tree.header->setBackgroundColor(ui::Color::black());
    EXPECT_TRUE(window.isRepaintPending()) << "a change in the tree asks for a frame";
    tick();
    EXPECT_EQ(window.framesPainted(), before + 1);
    EXPECT_EQ(QColor(window.grabFrame().pixel(5, 5)), QColor(Qt::black));

    // While the 0.3-second fade runs, each tick asks for another frame. Once the clock has passed
    // its end, a tick leaves nothing pending.
    ui::animate(0.3, [&] { tree.badge->setAlpha(0); });
    tick();
    EXPECT_TRUE(window.isRepaintPending()) << "a running animation asks for the next frame";
    advance(0.3);
    tick();
    EXPECT_FALSE(window.isRepaintPending());

}

TEST_F(WindowTest, WheelScrollsTheViewUnderThePointer)
{
    auto root = std::make_shared<View>(Rect{{0, 0}, {375, 667}});
    auto list = std::make_shared<Scroller>(Rect{{0, 100}, {375, 400}});
    auto row = std::make_shared<View>(Rect{{0, 0}, {375, 44}});
    list->addSubview(row);
    root->addSubview(list);
    host::Window window(root);
    // An angle delta of −240 is two of Qt's 120-unit notches toward the user, and the total is
    // expected to grow by two steps downward. The point (50, 120) lies over the row, which spans y
    // 100 to 144, so the scrolling reaches the list through it.
    QWheelEvent down({50, 120}, window.mapToGlobal(QPointF(50, 120)), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &down);
    EXPECT_EQ(list->total, (ui::Point{0, 2 * host::Window::kWheelStep})) << "two notches down, through the row";
    // The list spans y 100 to 500, so a notch at y 600 misses it and the total stays as it was.
    QWheelEvent outside({50, 600}, window.mapToGlobal(QPointF(50, 600)), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &outside);
    EXPECT_EQ(list->total, (ui::Point{0, 2 * host::Window::kWheelStep}));
}

TEST_F(WindowTest, TheDemoAppRunsInTheWindow)
{
    demo::App app = demo::build({{0, 0}, {375, 667}});
    // The window hosts the demo's ui::Window as its root.
    host::Window window(app.window);
    window.show();
    processEvents();
    EXPECT_EQ(app.window->frame(), (Rect{{0, 0}, {375, 667}}));
    auto table = app.list->table;

    // A click on a row opens the outfit; the slide ends on the clock.
    auto row = table->cellForRowAtIndexPath({0, 2});
    ASSERT_NE(row, nullptr);
    // centerOf gives the cell's centre in window points, where a press and a release together make
    // a tap.
    const ui::Point at = ui::TouchSimulator::centerOf(*row);
    mouse(window, QEvent::MouseButtonPress, {at.x, at.y});
    mouse(window, QEvent::MouseButtonRelease, {at.x, at.y});
    // The tap starts the animated push, which asks for frames.
    EXPECT_TRUE(window.isRepaintPending());
    advance(1);
    auto outfit = std::dynamic_pointer_cast<demo::OutfitScreen>(app.outfits->topViewController());
    ASSERT_NE(outfit, nullptr);
    EXPECT_EQ(outfit->view()->window(), app.window);
    const QImage frame = window.grabFrame();
    // A point 20 points below the 64-point top, scaled by the device pixel ratio, lands in the
    // first picture.
    EXPECT_NE(QColor(frame.pixel(20, 64 * int(frame.devicePixelRatio()) + 20)), QColor(Qt::white)) << "the picture shows";

    // A drag with the mouse pages the pictures.
    mouse(window, QEvent::MouseButtonPress, {300, 300});
    // Ten moves of 20 points, each 0.02 s apart, drag 180 points to the left in 0.2 s, enough to
    // turn one page.
    for (int x = 280; x >= 100; x -= 20) {
        advance(0.02);
        mouse(window, QEvent::MouseMove, {double(x), 300});
    }
    mouse(window, QEvent::MouseButtonRelease, {100, 300});
    advance(1);
    EXPECT_EQ(outfit->dots->currentPage(), 1);

    // Back, scrolled down, and a click in the status bar strip goes to the top.
    app.outfits->popViewControllerAnimated(false);
    table->setContentOffset({0, 600});
    mouse(window, QEvent::MouseButtonPress, {200, 10});
    mouse(window, QEvent::MouseButtonRelease, {200, 10});
    advance(1);
    // −64 is the top of the list with its 64-point inset.
    EXPECT_EQ(table->contentOffset().y, -64);

    // Keys go to the field being edited.
    auto field = std::make_shared<ui::TextField>(Rect{{20, 200}, {200, 40}});
    // The field goes into the profile screen, which is then selected so that the field is in the
    // window and can take focus.
    app.profile->view()->addSubview(field);
    app.tabs->setSelectedIndex(1);
    field->becomeFirstResponder();
    auto key = [&](int code, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&window, &press);
    };
    key(Qt::Key_A, "a");
    key(Qt::Key_B, "b");
    // Backspace removes the "b", so only "a" and "c" remain.
    key(Qt::Key_Backspace, QString());
    key(Qt::Key_C, "c");
    EXPECT_EQ(field->text(), QStringLiteral("ac"));
    ASSERT_NE(ui::Keyboard::area(), nullptr);
    EXPECT_EQ(ui::Keyboard::area()->window(), app.window) << "the keyboard area shows in the window";
    // Editing ends here, while the window still exists.
    app.window->endEditing(true);
}

// Typing in the window: a text field or a text view in a plain tree.
class TypingTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        // The base setup runs first; the window is then made around a fresh root.
        MainLoopTest::SetUp();
        root = std::make_shared<View>(Rect{{0, 0}, {375, 667}});
        window = std::make_unique<host::Window>(root);
    }
    void TearDown() override
    {
        // Editing ends before the window goes, so any first responder resigns while its window is
        // still there.
        root->endEditing(true);
        window.reset();
        MainLoopTest::TearDown();
    }

    // The two kinds of input, each in the tree and being edited.
    std::vector<std::pair<const char*, std::shared_ptr<View>>> inputs()
    {
        // Makes new views on each call, not yet in the tree; edit() puts them there.
        auto field = std::make_shared<ui::TextField>(Rect{{20, 100}, {300, 40}});
        auto view = std::make_shared<ui::TextView>(Rect{{20, 200}, {300, 200}});
        return {{"text field", field}, {"text view", view}};
    }
    // Adds the view to the root and makes it first responder. The reference cast throws
    // std::bad_cast if the view is not a TextInput.
    ui::TextInput& edit(const std::shared_ptr<View>& view)
    {
        root->addSubview(view);
        EXPECT_TRUE(view->becomeFirstResponder());
        return dynamic_cast<ui::TextInput&>(*view);
    }

    // A non-empty preedit gets a Cursor attribute, at its end unless a position is given. The
    // commit string is set only when it is not null, so compose(QString()) sends an empty preedit
    // and nothing to commit, which abandons the composition.
    void compose(const QString& preedit, const QString& commit = QString(), int cursor = -1)
    {
        QList<QInputMethodEvent::Attribute> attributes;
        if (!preedit.isEmpty())
            attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor,
                                                       cursor < 0 ? int(preedit.size()) : cursor, 1);
        QInputMethodEvent event(preedit, attributes);
        if (!commit.isNull())
            event.setCommitString(commit);
        QCoreApplication::sendEvent(window.get(), &event);
    }
    // The window answers the query by filling in the event's value.
    QVariant query(Qt::InputMethodQuery what)
    {
        QInputMethodQueryEvent event(what);
        QCoreApplication::sendEvent(window.get(), &event);
        return event.value(what);
    }
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QCoreApplication::sendEvent(window.get(), &press);
    }

    std::shared_ptr<View> root;
    std::unique_ptr<host::Window> window;
};

// A view that takes the keys themselves (as a web page does).
class KeyTaker : public View, public ui::KeyInput {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
    bool keyEvent(const QKeyEvent& event) override
    {
        // Records each key as "down" or "up" with its text, and returns true to say it was
        // handled.
        keys << QStringLiteral("%1 %2").arg(event.type() == QEvent::KeyPress ? "down" : "up", event.text());
        return true;
    }
    QStringList keys;
};

TEST_F(TypingTest, AViewThatTakesKeysGetsThemPressedAndReleasedWhileItIsTheFirstResponder)
{
    auto taker = std::make_shared<KeyTaker>(Rect{{0, 0}, {375, 300}});
    root->addSubview(taker);
    auto send = [&](QEvent::Type type, const QString& text) {
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window.get(), &event);
    };
    // Without a first responder the press reaches no one.
    send(QEvent::KeyPress, "x"); // not the first responder: nothing
    ASSERT_TRUE(taker->becomeFirstResponder());
    send(QEvent::KeyPress, "a");
    send(QEvent::KeyRelease, "a");
    EXPECT_EQ(taker->keys, (QStringList{"down a", "up a"}));

    // A text field being edited takes the typed text instead.
    auto field = std::make_shared<ui::TextField>(Rect{{20, 400}, {200, 40}});
    root->addSubview(field);
    field->becomeFirstResponder();
    send(QEvent::KeyPress, "b");
    EXPECT_EQ(field->text(), QStringLiteral("b"));
    // The taker's two entries are all it has: once the field is first responder, the taker gets no
    // keys.
    EXPECT_EQ(taker->keys.size(), 2);

    // A view of another tree gets nothing from this window.
    auto elsewhere = std::make_shared<KeyTaker>(Rect{{0, 0}, {10, 10}});
    auto otherRoot = std::make_shared<View>(Rect{{0, 0}, {10, 10}});
    otherRoot->addSubview(elsewhere);
    // Made first responder in a tree this window does not show, so it gets no keys from it.
    elsewhere->becomeFirstResponder();
    send(QEvent::KeyPress, "c");
    EXPECT_TRUE(elsewhere->keys.isEmpty());
}

TEST_F(TypingTest, InputMethodsComposeInPlaceAndCommit)
{
    for (const auto& [name, view] : inputs()) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(query(Qt::ImEnabled).toBool()) << "nothing to type into";
        ui::TextInput& input = edit(view);
        EXPECT_TRUE(query(Qt::ImEnabled).toBool());

        // What the screens see at each step: the text and the marked range.
        std::vector<std::pair<QString, std::optional<ui::TextRange>>> seen;
        base::ScopedObserver observer(
            dynamic_cast<ui::TextField*>(&input) ? ui::kTextFieldTextDidChangeNotification
                                                 : ui::kTextViewTextDidChangeNotification,
            [&](const base::Notification&) { seen.emplace_back(input.text(), input.markedTextRange()); });

        // Key_unknown with text inserts the text as typed.
        key(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("我"));
        compose(QStringLiteral("n"));
        // Cursor 2 in "ni hao" puts the caret at 1 + 2 = 3. The marked range starts at 1 and is 6
        // long.
        compose(QStringLiteral("ni hao"), QString(), 2);
        EXPECT_EQ(input.text(), QStringLiteral("我ni hao"));
        EXPECT_EQ(input.markedTextRange(), (ui::TextRange{1, 6}));
        EXPECT_EQ(input.selectedRange(), (ui::TextRange{3, 0})) << "the caret the input method asks for";
        // The input method is told only the committed text, "我", with the cursor after it at 1.
        EXPECT_EQ(query(Qt::ImSurroundingText).toString(), QStringLiteral("我")) << "without the composing text";
        EXPECT_EQ(query(Qt::ImCursorPosition).toInt(), 1);
        const QRectF caret = query(Qt::ImCursorRectangle).toRectF();
        const ui::Rect frame = view->frame();
        // The root sits at the window's origin, so the view's frame in the root is also its place
        // in the window.
        EXPECT_TRUE(QRectF(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height).contains(caret.center()))
            << "the candidate list goes by the caret, in window coordinates";

        // The commit replaces the marked text and leaves the caret after it, at 3.
        compose(QString(), QStringLiteral("你好"));
        EXPECT_EQ(input.text(), QStringLiteral("我你好"));
        EXPECT_EQ(input.markedTextRange(), std::nullopt);
        EXPECT_EQ(input.selectedRange(), (ui::TextRange{3, 0}));
        using Seen = std::pair<QString, std::optional<ui::TextRange>>;
        // One notification per change of text: the typed character, two preedits and the commit.
        // Queries change nothing and add none.
        EXPECT_EQ(seen, (std::vector<Seen>{{QStringLiteral("我"), std::nullopt},
                                           {QStringLiteral("我n"), ui::TextRange{1, 1}},
                                           {QStringLiteral("我ni hao"), ui::TextRange{1, 6}},
                                           {QStringLiteral("我你好"), std::nullopt}}));

        // A composition given up leaves the text as it was; one cut short
        // by leaving the input keeps what was composed.
        compose(QStringLiteral("shi"));
        compose(QString());
        EXPECT_EQ(input.text(), QStringLiteral("我你好"));
        EXPECT_EQ(input.markedTextRange(), std::nullopt);
        compose(QStringLiteral("shi"));
        // Resigning while composing keeps the preedit as plain text.
        view->resignFirstResponder();
        EXPECT_EQ(input.text(), QStringLiteral("我你好shi"));
        EXPECT_EQ(input.markedTextRange(), std::nullopt);
        EXPECT_FALSE(query(Qt::ImEnabled).toBool());
        // Removing the view leaves the next input with nothing to type into, as the first check of
        // the loop expects.
        view->removeFromSuperview();
    }
}

TEST_F(TypingTest, ScreensLimitTheTextOnceACompositionEnds)
{
    // A field that keeps at most four characters, as screens do: on each
    // change, unless something is being composed.
    auto field = std::make_shared<ui::TextField>(Rect{{20, 100}, {300, 40}});
    field->addAction(ui::ControlEvent::EditingChanged, [](ui::Control& control) {
        auto& f = static_cast<ui::TextField&>(control);
        // Trims only when nothing is marked: "一二三" plus a committed "四五" is five characters, cut
        // to "一二三四".
        if (!f.markedTextRange() && f.text().size() > 4)
            f.setText(f.text().left(4));
    });
    ui::TextInput& input = edit(field);
    field->setText(QStringLiteral("一二三"));
    compose(QStringLiteral("si wu"));
    EXPECT_EQ(field->text(), QStringLiteral("一二三si wu")) << "not cut while composing";
    compose(QString(), QStringLiteral("四五"));
    EXPECT_EQ(field->text(), QStringLiteral("一二三四"));

    // A delegate that refuses what is committed: the composition goes with
    // its text.
    class NoFive : public ui::TextFieldDelegate {
    public:
        bool implements(Op op) const override { return op == Op::ShouldChangeCharacters; }
        bool shouldChangeCharactersInRange(ui::TextField&, ui::TextRange, const QString& text) override
        {
            // Refuses any text containing "五". Committing it removes the composition as well,
            // leaving "一".
            return !text.contains(QStringLiteral("五"));
        }
    };
    auto noFive = std::make_shared<NoFive>();
    field->setDelegate(noFive);
    field->setText(QStringLiteral("一"));
    compose(QStringLiteral("wu"));
    EXPECT_EQ(field->text(), QStringLiteral("一wu"));
    compose(QString(), QStringLiteral("五"));
    EXPECT_EQ(field->text(), QStringLiteral("一"));
    EXPECT_EQ(input.markedTextRange(), std::nullopt);
}

TEST_F(TypingTest, ArrowKeysMoveAndSelectAndTheClipboardCopiesCutsAndPastes)
{
    // The clipboard starts with known text, which the copy below replaces.
    QGuiApplication::clipboard()->setText(QStringLiteral("贴"));
    for (const auto& [name, view] : inputs()) {
        SCOPED_TRACE(name);
        ui::TextInput& input = edit(view);
        key(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("你好"));
        key(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("😀世界"));
        // Ranges count UTF-16 units and the emoji takes two: 你 0, 好 1, 😀 2–3, 世 4, 界 5, length 6.
        // Two presses of Left go from 6 to 4, and the third skips the pair to 2.
        ASSERT_EQ(input.text(), QStringLiteral("你好😀世界"));
        key(Qt::Key_Left);
        key(Qt::Key_Left);
        EXPECT_EQ(input.selectedRange(), (ui::TextRange{4, 0}));
        key(Qt::Key_Left);
        EXPECT_EQ(input.selectedRange(), (ui::TextRange{2, 0})) << "the emoji is one character";
        key(Qt::Key_Right, Qt::ShiftModifier);
        key(Qt::Key_Right, Qt::ShiftModifier);
        // Shift+Right twice from 2 selects the emoji whole and then 世: 2 to 5, length 3.
        // Shift+Left pulls the end back to 4.
        EXPECT_EQ(input.selectedRange(), (ui::TextRange{2, 3}));
        key(Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(input.selectedRange(), (ui::TextRange{2, 2})) << "the selection shrinks from its moving end";

        key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("😀"));
        key(Qt::Key_Home, Qt::ShiftModifier);
        // Shift+Home extends from the anchor at 2 back to 0.
        EXPECT_EQ(input.selectedRange(), (ui::TextRange{0, 2})) << "from where the selection started";
        key(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("你好"));
        EXPECT_EQ(input.text(), QStringLiteral("😀世界"));
        key(Qt::Key_End);
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(input.text(), QStringLiteral("😀世界你好"));
        key(Qt::Key_Home);
        key(Qt::Key_Delete);
        // Delete at 0 removes both units of the emoji.
        EXPECT_EQ(input.text(), QStringLiteral("世界你好")) << "forward delete takes the whole emoji";
        key(Qt::Key_Right);
        key(Qt::Key_Left, Qt::ShiftModifier);
        // Right moves to 1, and Shift+Left selects 0 to 1, which is 世.
        key(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("人"));
        EXPECT_EQ(input.text(), QStringLiteral("人界你好")) << "typing replaces the selection";
        key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(input.selectedRange(), (ui::TextRange{0, 4}));
        key(Qt::Key_Backspace);
        EXPECT_EQ(input.text(), QString());
        view->resignFirstResponder();
        view->removeFromSuperview();
    }

    // A password is never copied.
    auto secret = std::make_shared<ui::TextField>(Rect{{20, 100}, {300, 40}});
    secret->setSecureTextEntry(true);
    ui::TextInput& input = edit(secret);
    key(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("pw"));
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("你好"));
    EXPECT_EQ(input.text(), QStringLiteral("pw"));
    EXPECT_EQ(query(Qt::ImSurroundingText).toString(), QString());
    EXPECT_TRUE(query(Qt::ImHints).toInt() & Qt::ImhHiddenText);
}

TEST_F(TypingTest, UpAndDownMoveBetweenTheLinesOfATextView)
{
    auto view = std::make_shared<ui::TextView>(Rect{{20, 200}, {300, 200}});
    ui::TextInput& input = edit(view);
    // "第一行文字" is 5 characters with its newline at 5, "第二行" runs from 6 to 8 with its newline at 9,
    // and the text ends at 10. setText leaves the caret at 10.
    view->setText(QStringLiteral("第一行文字\n第二行\n"));
    EXPECT_EQ(input.selectedRange(), (ui::TextRange{10, 0}));
    key(Qt::Key_Up);
    // The caret goes from column 0 of the empty last line to column 0 of the line above, which is
    // 6.
    EXPECT_EQ(input.selectedRange(), (ui::TextRange{6, 0})) << "the start of the line above";
    key(Qt::Key_End);
    key(Qt::Key_Up);
    // End puts the caret at 9, column 3 of the second line, and Up keeps column 3 on the first
    // line: 3.
    EXPECT_EQ(input.selectedRange(), (ui::TextRange{3, 0})) << "below the end of the shorter line";
    key(Qt::Key_Up);
    EXPECT_EQ(input.selectedRange(), (ui::TextRange{0, 0})) << "past the first line: the start";
    key(Qt::Key_Down, Qt::ShiftModifier);
    // Shift+Down from 0 extends to column 0 of the next line, which is 6.
    EXPECT_EQ(input.selectedRange(), (ui::TextRange{0, 6}));
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // The first Down goes from 6 to 10, the empty last line; the second, with no line below, stays
    // at the end, 10.
    EXPECT_EQ(input.selectedRange(), (ui::TextRange{10, 0}));

    // A field has one line: up and down go to its ends.
    auto field = std::make_shared<ui::TextField>(Rect{{20, 100}, {300, 40}});
    ui::TextInput& one = edit(field);
    field->setText(QStringLiteral("一行"));
    field->setSelectedRange({1, 0});
    key(Qt::Key_Up);
    EXPECT_EQ(one.selectedRange(), (ui::TextRange{0, 0}));
    key(Qt::Key_Down);
    // Up in a field goes to 0 and Down to the length, 2.
    EXPECT_EQ(one.selectedRange(), (ui::TextRange{2, 0}));
}

} // namespace

namespace {

// Logs each motion callback; it can be first responder, so it is the one the motion events reach.
class ShakeRecorder : public ui::ViewController {
public:
    bool canBecomeFirstResponder() const override { return true; }
    void motionBegan(ui::MotionSubtype, const ui::MotionEvent&) override { log << "began"; }
    void motionEnded(ui::MotionSubtype, const ui::MotionEvent&) override { log << "ended"; }
    void motionCancelled(ui::MotionSubtype, const ui::MotionEvent&) override { log << "cancelled"; }
    QStringList log;
};

TEST_F(WindowTest, AHeldKeyChordShakesAndEscCancelsIt)
{
    auto screen = std::make_shared<ShakeRecorder>();
    auto root = std::make_shared<ui::Window>(Rect{{0, 0}, {375, 667}});
    root->setRootViewController(screen);
    host::Window window(root);
    window.show();
    processEvents();
    ASSERT_TRUE(screen->becomeFirstResponder());
    // Ctrl+Shift+M pressed begins the shake and released ends it; the repeat while held adds
    // nothing. Escape during a shake cancels it, and the release after the cancel adds nothing. M
    // with Ctrl alone is not the chord.
    const auto chord = Qt::ControlModifier | Qt::ShiftModifier;
    auto send = [&](QEvent::Type type, int code, Qt::KeyboardModifiers modifiers, bool repeat = false) {
        QKeyEvent event(type, code, modifiers, QString(), repeat);
        QCoreApplication::sendEvent(&window, &event);
    };
    send(QEvent::KeyPress, Qt::Key_M, chord);
    send(QEvent::KeyPress, Qt::Key_M, chord, true); // held: the key repeats
    send(QEvent::KeyRelease, Qt::Key_M, chord);
    send(QEvent::KeyPress, Qt::Key_M, chord);
    send(QEvent::KeyPress, Qt::Key_Escape, chord);
    send(QEvent::KeyRelease, Qt::Key_M, chord);
    send(QEvent::KeyPress, Qt::Key_M, Qt::ControlModifier); // not the chord
    EXPECT_EQ(screen->log, (QStringList{"began", "ended", "began", "cancelled"}));
    // Resigns while the window still exists.
    screen->resignFirstResponder();
}

} // namespace
