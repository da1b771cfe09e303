#pragma once

#include "platform/views/delegate.h"
#include "platform/views/view.h"
#include "platform/views/view_controller.h"

#include <memory>
#include <vector>

namespace ui {

class Button;
class GestureRecognizer;
class Label;
class NavigationController;

// What a navigation controller tells its delegate; both optional.
class NavigationControllerDelegate {
public:
    enum class Op { WillShowViewController, DidShowViewController };
    virtual ~NavigationControllerDelegate() = default;
    virtual bool implements(Op op) const = 0;

    // A controller is about to become the top (before its view appears).
    virtual void willShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
    // ... and its transition has ended.
    virtual void didShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
};

// The bar along the top of a navigation stack: the top controller's title
// in the middle and, below the root, a back button ("返回") that pops.
// It covers the status bar area too (64 points in all).
class NavigationBar : public View {
public:
    NavigationBar();
    static constexpr double kHeight = 64;

    const std::shared_ptr<Label>& titleLabel() const { return title_; }
    const std::shared_ptr<Button>& backButton() const { return back_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<Label> title_;
    std::shared_ptr<Button> back_;
};

// A stack of controllers of which the top one shows, full size (its view
// lies under the bar, which may be hidden).
//
// Pushing slides the new view in from the right over kTransitionDuration;
// popping slides the top away to the right. The stack (viewControllers())
// changes at once; the appearance callbacks follow the order of
// ViewController, with the did-callbacks when the slide ends on the clock.
// isTransitioning() is true meanwhile and the stack takes no touches. A push
// or pop asked for during a transition first completes the running one.
//
// The back swipe: a drag from the left edge (within 20 points) to the right
// pops interactively; let go past half way or quickly, it completes, else
// the top slides back (and the appearance callbacks reverse).
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    // The top controller, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    // Pushing a controller already in a stack is refused with a warning.
    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // The popped controller; null when only the root is left.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    // Empty (and nothing happens) when the controller is not in the stack.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                     bool animated);

    bool isTransitioning() const;

    std::shared_ptr<NavigationBar> navigationBar();
    // Shows the top controller's title again (its setTitle calls this).
    void updateNavigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // The back swipe; screens may disable it or give it a delegate.
    std::shared_ptr<GestureRecognizer> interactivePopGestureRecognizer() const;

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    static constexpr double kTransitionDuration = 0.35;
    static constexpr double kEdgeWidth = 20;

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    class ContainerView;
    class EdgePan;
    struct Transition;
    friend class ContainerView;

    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool push,
              bool animated, std::vector<std::shared_ptr<ViewController>> removed);
    void finishRunning();
    void handleEdgePan(GestureRecognizer& recognizer);
    bool edgePanMayBegin() const;
    void updateBar();
    void updateTabBar();
    void layoutContainer();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    std::shared_ptr<Transition> running_;
    std::shared_ptr<GestureRecognizer> edgePan_;
    bool interactive_ = false;
};

} // namespace ui
