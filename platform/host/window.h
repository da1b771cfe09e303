#pragma once

#include <QRasterWindow>

#include <memory>

class QImage;

namespace ui {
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
// keyboard area stands for the phone's keyboard). The root view is resized
// to the window.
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
    bool event(QEvent* event) override;

private:
    void paintTree(QPainter& painter);
    void fitRoot();
    void repaint();

    std::shared_ptr<ui::View> root_;
    std::unique_ptr<ui::TouchDispatcher> touches_;
    bool pressed_ = false;
    bool repaintPending_ = false;
    int frames_ = 0;
};

} // namespace host
