/*
 * Keeps one key window per process in a weak slot, and manages a window's root controller.
 * setRootViewController swaps the root views. Once makeKeyAndVisible has marked the window
 * visible, it also brackets that swap with appearance transitions for the old and new roots. The
 * root view is sized to the window's bounds and fitted again in layoutSubviews. ScreenOverlay
 * subviews can be closed as a group.
 */
#include "platform/views/window.h"

#include "platform/device/device_info.h"
#include "platform/views/view_controller.h"

namespace ui {

namespace {

// A function-local static, so the slot exists on first use. Being weak, the key window ends with
// its last owner, and keyWindow() then returns null.
std::weak_ptr<Window>& keyWindowSlot()
{
    static std::weak_ptr<Window> key;
    return key;
}

} // namespace

Window::Window() : Window(Rect{{0, 0}, {device::info().screenWidth, device::info().screenHeight}}) {}

Window::Window(const Rect& frame) : View(frame)
{
    setBackgroundColor(Color::black());
}

Window::~Window() = default;

void Window::closeScreenOverlays()
{
    const std::vector<std::shared_ptr<View>> shown = subviews(); // closing changes the list
    for (const auto& view : shown)
        if (auto overlay = std::dynamic_pointer_cast<ScreenOverlay>(view))
            overlay->closeForNewScreen();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == root_)
        return;
    // Holds this window alive until the method returns, even if a call below drops the last other
    // reference to it.
    auto keep = weak_from_this().lock();
    // A replaced root takes what it presented with it: a screen left up over
    // the new root would belong to a root that is gone.
    if (root_ && root_->presentedViewController())
        root_->dismissViewControllerAnimated(false);
    auto old = std::move(root_);
    root_ = std::move(controller);
    std::shared_ptr<View> view;
    if (root_) {
        view = root_->view();
        view->setFrame(bounds());
        view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    }
    // Both transitions begin before the views are swapped and end after it, so the old root hears
    // it will disappear while its view is still in the window.
    if (visible_) {
        if (old)
            old->beginAppearanceTransition(false, false);
        if (root_)
            root_->beginAppearanceTransition(true, false);
    }
    if (old && old->isViewLoaded())
        old->viewIfLoaded()->removeFromSuperview();
    if (view)
        insertSubview(view, 0);
    if (visible_) {
        if (old)
            old->endAppearanceTransition();
        if (root_)
            root_->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible()
{
    // A window that is already visible still takes the key slot again; the appearance calls below
    // run only the first time.
    keyWindowSlot() = std::static_pointer_cast<Window>(weak_from_this().lock());
    setHidden(false);
    if (visible_)
        return;
    visible_ = true;
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

bool Window::isKeyWindow() const
{
    return keyWindowSlot().lock().get() == this;
}

std::shared_ptr<Window> Window::keyWindow()
{
    return keyWindowSlot().lock();
}

void Window::layoutSubviews()
{
    if (root_ && root_->isViewLoaded()) {
        auto view = root_->viewIfLoaded();
        // Only a root view still inside this window is resized, and only when its frame differs
        // from the bounds.
        if (view->superview().get() == this && !(view->frame() == bounds()))
            view->setFrame(bounds());
    }
}

} // namespace ui
