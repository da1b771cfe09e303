#include "platform/host/window.h"

#include "platform/host/renderer.h"
#include "platform/views/animation.h"
#include "platform/views/gesture.h"
#include "platform/views/text_field.h"
#include "platform/views/touch_simulator.h"
#include "tests/platform/host/demo_app.h"
#include "tests/platform/host/demo_tree.h"
#include "tests/platform/views/printers.h"
#include "tests/support/main_loop_test.h"
#include "tests/support/window_input.h"

#include <QCoreApplication>
#include <QImage>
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
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Remembers the scrolling it is asked for.
class Scroller : public View {
public:
    using View::View;
    void scrollWheel(double dx, double dy) override { total = total + ui::Point{dx, dy}; }
    ui::Point total;
};

class WindowTest : public testsupport::MainLoopTest {};

TEST_F(WindowTest, ShowsTheTreeAtPhoneSizeAndPaintsWhatTheRendererPaints)
{
    demo::Tree tree = demo::build();
    host::Window window(tree.root);
    EXPECT_EQ(window.size(), QSize(375, 667));
    window.show();
    processEvents();
    EXPECT_GT(window.framesPainted(), 0);
    EXPECT_EQ(tree.root->frame(), (Rect{{0, 0}, {375, 667}}));

    const QImage frame = window.grabFrame().convertToFormat(QImage::Format_ARGB32);
    const QImage rendered = host::Renderer(1).render(*tree.root).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(frame.size() / frame.devicePixelRatio(), rendered.size());
    int differing = 0;
    for (int y = 0; y < rendered.height(); ++y) {
        for (int x = 0; x < rendered.width(); ++x)
            differing += frame.pixel(x, y) != rendered.pixel(x, y);
    }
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
    const QPointF onButton(220, 253);
    mouse(window, QEvent::MouseButtonPress, onButton);
    mouse(window, QEvent::MouseButtonRelease, onButton);
    EXPECT_EQ(taps, 1);

    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    ui::Point moved;
    pan->addAction([&](ui::GestureRecognizer&) { moved = pan->translationInView(nullptr); });
    tree.root->addGestureRecognizer(pan);
    mouse(window, QEvent::MouseButtonPress, {100, 600});
    mouse(window, QEvent::MouseMove, {100, 580});
    mouse(window, QEvent::MouseMove, {100, 560});
    mouse(window, QEvent::MouseMove, {100, 540}); // moves without the button are ignored after release
    mouse(window, QEvent::MouseButtonRelease, {100, 540});
    mouse(window, QEvent::MouseMove, {100, 400});
    EXPECT_EQ(moved, (ui::Point{0, -40}));
    EXPECT_EQ(pan->state(), ui::GestureState::Possible);

    // Frames come on the platform's update ticks; the test sends them.
    auto tick = [&] {
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &update);
    };
    tree.spinner->stopAnimating();
    tick();
    EXPECT_FALSE(window.isRepaintPending()) << "nothing changes: no next frame";
    const int before = window.framesPainted();
    tree.header->setBackgroundColor(ui::Color::black());
    EXPECT_TRUE(window.isRepaintPending()) << "a change in the tree asks for a frame";
    tick();
    EXPECT_EQ(window.framesPainted(), before + 1);
    EXPECT_EQ(QColor(window.grabFrame().pixel(5, 5)), QColor(Qt::black));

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
    QWheelEvent down({50, 120}, window.mapToGlobal(QPointF(50, 120)), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &down);
    EXPECT_EQ(list->total, (ui::Point{0, 2 * host::Window::kWheelStep})) << "two notches down, through the row";
    QWheelEvent outside({50, 600}, window.mapToGlobal(QPointF(50, 600)), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &outside);
    EXPECT_EQ(list->total, (ui::Point{0, 2 * host::Window::kWheelStep}));
}

TEST_F(WindowTest, TheDemoAppRunsInTheWindow)
{
    demo::App app = demo::build({{0, 0}, {375, 667}});
    host::Window window(app.window);
    window.show();
    processEvents();
    EXPECT_EQ(app.window->frame(), (Rect{{0, 0}, {375, 667}}));
    auto table = app.list->table;

    // A click on a row opens the outfit; the slide ends on the clock.
    auto row = table->cellForRowAtIndexPath({0, 2});
    ASSERT_NE(row, nullptr);
    const ui::Point at = ui::TouchSimulator::centerOf(*row);
    mouse(window, QEvent::MouseButtonPress, {at.x, at.y});
    mouse(window, QEvent::MouseButtonRelease, {at.x, at.y});
    EXPECT_TRUE(window.isRepaintPending());
    advance(1);
    auto outfit = std::dynamic_pointer_cast<demo::OutfitScreen>(app.outfits->topViewController());
    ASSERT_NE(outfit, nullptr);
    EXPECT_EQ(outfit->view()->window(), app.window);
    const QImage frame = window.grabFrame();
    EXPECT_NE(QColor(frame.pixel(20, 64 * int(frame.devicePixelRatio()) + 20)), QColor(Qt::white)) << "the picture shows";

    // A drag with the mouse pages the pictures.
    mouse(window, QEvent::MouseButtonPress, {300, 300});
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
    EXPECT_EQ(table->contentOffset().y, -64);

    // Keys go to the field being edited.
    auto field = std::make_shared<ui::TextField>(Rect{{20, 200}, {200, 40}});
    app.profile->view()->addSubview(field);
    app.tabs->setSelectedIndex(1);
    field->becomeFirstResponder();
    auto key = [&](int code, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&window, &press);
    };
    key(Qt::Key_A, "a");
    key(Qt::Key_B, "b");
    key(Qt::Key_Backspace, QString());
    key(Qt::Key_C, "c");
    EXPECT_EQ(field->text(), QStringLiteral("ac"));
    ASSERT_NE(ui::Keyboard::area(), nullptr);
    EXPECT_EQ(ui::Keyboard::area()->window(), app.window) << "the keyboard area shows in the window";
    app.window->endEditing(true);
}

} // namespace
