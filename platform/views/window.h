#pragma once

#include "platform/views/view.h"

#include <memory>

namespace ui {

class ViewController;

// A view put straight on a window for what the screen under it shows: a
// sheet, a pop-up, a prize card, an advertisement. (Tips, the keyboard and
// alerts serve the app whatever is shown, and are not such overlays.) When
// another screen is opened from elsewhere — a link, a push — the overlays
// of the screen left behind must not stay over it: the window closes each
// one (closeScreenOverlays) as the user's cancel would, so whoever showed it
// is told as usual.
class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    // Leaves the window as the overlay's own cancel does, without waiting
    // for an animation.
    virtual void closeForNewScreen() = 0;
};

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

    // Closes every ScreenOverlay among the window's own subviews.
    void closeScreenOverlays();

    void layoutSubviews() override;

private:
    std::shared_ptr<ViewController> root_;
    bool visible_ = false;
};

} // namespace ui
