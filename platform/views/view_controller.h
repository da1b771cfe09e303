#pragma once

#include "platform/views/image.h"
#include "platform/views/responder.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class NavigationController;
class TabBarController;
class View;
class Window;

// What a tab shows for a controller in a tab bar.
struct TabBarItem {
    QString title;
    Image image;
    Image selectedImage;
    int tag = 0;
    QString badgeValue;
};

enum class ModalTransitionStyle {
    CoverVertical,  // slides up from the bottom, down again to go
    FlipHorizontal, // shown as a cross-fade here
    CrossDissolve,
};

// Where a controller is between on screen and off it.
enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

// Owns one screen's root view and hears when it comes and goes.
//
// The view is made on first use: view() runs loadView() (by default a plain
// view the size of the screen) and then viewDidLoad(). Containers (the
// window, navigation and tab bar controllers, presentation) tell a
// controller when its view comes into and goes out of a window, always in
// pairs: viewWillAppear, then viewDidAppear when the change has finished
// (after its animation, on the main loop's clock); viewWillDisappear, then
// viewDidDisappear. When one screen replaces another the order is
//
//   old viewWillDisappear, new viewWillAppear, (animation),
//   old viewDidDisappear, new viewDidAppear, completion.
//
// A container passes its own appearance on to the child it shows. A memory
// warning (sendMemoryWarning) unloads the view of a controller whose view is
// loaded but not in a window (viewDidUnload); the next view() loads it again.
//
// Controllers are held in std::shared_ptr: a container owns its children, a
// presenting controller owns the one it presents; the links back are weak.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // View -------------------------------------------------------------------
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    const std::shared_ptr<View>& viewIfLoaded() const { return view_; }
    // Whether the view is loaded and in a window: the screen shows now.
    bool isViewInWindow() const;
    // Replaces the view (from loadView(), or later); null unloads it quietly.
    void setView(std::shared_ptr<View> view);

    // Hooks ------------------------------------------------------------------
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // Overrides call the base, which unloads a view that is not in a window.
    virtual void didReceiveMemoryWarning();

    Appearance appearance() const { return appearance_; }
    // Drives the appearance callbacks (containers use these). Repeated calls
    // in the same direction are ignored; end finishes what begin started.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // Looks and behaviour ------------------------------------------------------
    const QString& title() const { return title_; }
    // Hook; overrides call the base (the navigation bar shows the new title).
    virtual void setTitle(const QString& title);
    // What the tab shows; after changing it (a badge, say) call
    // TabBarController::updateTabBarItems().
    TabBarItem tabBarItem;
    bool hidesBottomBarWhenPushed = false;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;

    // Containment ----------------------------------------------------------------
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    // The nearest navigation or tab bar controller above this one.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Presentation -------------------------------------------------------------
    // Presents full screen over the top of this controller's containers (its
    // topmost parent presents). Refused with a warning when that one already
    // presents another, is in a transition, or is not in a window.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presents (and all presented above it);
    // called on a presented controller, dismisses that one. Nothing to
    // dismiss: nothing happens and the completion does not run.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    // True while a presentation or dismissal by this controller runs.
    bool isPresentationTransitioning() const;

    static constexpr double kPresentationDuration = 0.4;

    // Responder: after the view comes the view's superview.
    std::shared_ptr<Responder> nextResponder() const override;

    // A controller that can say so becomes the first responder for motions
    // (see ui::Motion) while no view takes typed text; one at a time.
    virtual bool canBecomeFirstResponder() const { return false; }
    // True when this controller is the first responder afterwards.
    bool becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const;

    // Sends didReceiveMemoryWarning to every living controller (the platform
    // does when memory runs low; tests call it).
    static void sendMemoryWarning();

protected:
    // The children a container passes its appearance on to. Default: the
    // children whose views are inside this controller's view.
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const;
    // The controller that presents for this one: its topmost parent.
    std::shared_ptr<ViewController> presentationContext();

private:
    void dismissPresented(bool animated, std::function<void()> completion);
    // Children added while this controller was being made (before it was in
    // a shared_ptr) get their link back here.
    void linkChildren();

    std::shared_ptr<View> view_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    QString title_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    // Where this controller's view was when it presented (it comes back there).
    std::weak_ptr<View> presenterHost_;
    size_t presenterIndex_ = 0;
    bool presentationTransitioning_ = false;
};

} // namespace ui
