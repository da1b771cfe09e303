#pragma once

#include <QRasterWindow>

#include "platform/device/application_state.h"
#include "platform/views/keyboard.h"

#include <memory>
#include <optional>

class QImage;
class QInputMethodEvent;
class QInputMethodQueryEvent;

namespace ui {
class TextInput;
class TouchDispatcher;
class View;
} // namespace ui

namespace host {

// A desktop window the size of the phone's screen (device::info(), in
// points) that shows a root view: it paints the tree, repaints whenever the
// tree changes or an animation runs, turns the left mouse button into one
// finger (press, drag, release) and the wheel into scrolling of the view
// under the pointer. A click in the status bar's strip along the top
// scrolls the one scroll view that scrolls to the top (and reaches no view).
// Keys typed go to the first responder when it takes text (the on-screen
// keyboard area stands for the phone's keyboard): text, backspace and
// delete, return, the arrow keys, home and end (with shift they select),
// select all, and copy, cut and paste through the system clipboard; a first
// responder that takes the keys themselves (a web page) gets them as they
// are pressed and released. Input
// methods compose in it (Chinese input among them): their pre-edit text is
// the responder's marked text until they commit, and they are told where
// the caret is and what text surrounds it. The root view is resized to the
// window.
class Window : public QRasterWindow {
public:
    explicit Window(std::shared_ptr<ui::View> root = nullptr);
    ~Window() override;

    void setRootView(std::shared_ptr<ui::View> root);
    const std::shared_ptr<ui::View>& rootView() const { return root_; }

    // Frames painted so far.
    int framesPainted() const { return frames_; }
    // A repaint was asked for and not painted yet.
    bool isRepaintPending() const { return repaintPending_; }
    // The frame as it would be painted now, at the window's pixel ratio.
    QImage grabFrame();

    // Makes the application's state (device::applicationState) follow this
    // window: active while it has the focus, inactive while it shows without
    // it, background while it is minimised or hidden. Set once, by the
    // program's window.
    void driveApplicationState();
    // The state the window stands for now.
    device::ApplicationState applicationStateNow() const;

    // Points the content scrolls per notch of a mouse wheel.
    static constexpr double kWheelStep = 40;
    // The status bar's strip along the top.
    static constexpr double kStatusBarHeight = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The first responder when it takes text and lies in this window's tree.
    ui::TextInput* textInput() const;
    // The first responder when it takes the keys themselves (a web page)
    // and lies in this window's tree.
    ui::KeyInput* keyInput() const;
    // The key chord that shakes the device; true when the key was taken.
    bool shakeKey(QKeyEvent* event, bool pressed);
    bool editingKey(ui::TextInput& input, QKeyEvent* event);
    void inputMethodEvent(QInputMethodEvent* event);
    void inputMethodQuery(QInputMethodQueryEvent* event);
    // Tells the platform's input method about a new responder, caret or text.
    void updateInputMethod();
    void paintTree(QPainter& painter);
    void fitRoot();
    void repaint();

    std::shared_ptr<ui::View> root_;
    std::unique_ptr<ui::TouchDispatcher> touches_;
    // The fixed end of a selection made with the keys.
    int selectionAnchor_ = -1;
    ui::TextRange keySelection_;
    std::weak_ptr<ui::View> inputResponder_;
    ui::TextRange inputSelection_;
    std::optional<ui::TextRange> inputMarked_;
    qsizetype inputLength_ = -1;
    bool pressed_ = false;
    bool shaking_ = false;
    bool drivesApplicationState_ = false;
    bool repaintPending_ = false;
    int frames_ = 0;
};

} // namespace host
