#pragma once

#include "platform/views/view.h"

#include <memory>

namespace ui {

class ViewController;

// The root of what is on screen: views find it through View::window(). Its
// root controller's view fills it; overlays (tips, sheets, the keyboard) are
// added to it directly, above that view, and presented controllers' views
// go on top of what is there when they are presented. A window on the
// desktop is shown by host::Window.
class Window : public View {
public:
    // The screen's size when no frame is given.
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // The old root's view goes, the new one's fills the window; each hears it
    // disappear or appear when the window is visible.
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Makes this the key window and shows it (the root controller appears).
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }
    // The window made key last, while it lives.
    static std::shared_ptr<Window> keyWindow();

    void layoutSubviews() override;

private:
    std::shared_ptr<ViewController> root_;
    bool visible_ = false;
};

} // namespace ui
