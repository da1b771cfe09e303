/*
 * Implements a controller's life around one root view: the view is loaded lazily, appearance calls
 * are passed down to child controllers whose views sit inside it, parents and children are linked
 * (strong down, weak up), and other controllers are shown full screen over it. A static list of
 * raw pointers records every constructed controller, so that sendMemoryWarning can reach them;
 * strong references are held only while the warning is sent. Presentation is anchored at the
 * topmost parent (presentationContext). That parent records where its view sat, puts the presented
 * view in the window, and takes its own view out once the slide ends. Dismissal puts the view back
 * at that place and clears the whole chain of presented controllers. Appearance calls come in
 * pairs: begin on both sides, then end in the animation's completion, or at once when not
 * animated.
 */
#include "platform/views/view_controller.h"

#include "platform/views/motion.h"

#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/tab_bar_controller.h"
#include "platform/views/view.h"
#include "platform/views/window.h"

#include <QtDebug>

#include <algorithm>

namespace ui {

namespace {

// Every living controller, for memory warnings.
std::vector<ViewController*>& livingControllers()
{
    // Raw pointers that own nothing: each controller adds itself when constructed and erases
    // itself when destroyed, so the list never holds a destroyed one.
    static std::vector<ViewController*> all;
    return all;
}

} // namespace

ViewController::ViewController()
{
    livingControllers().push_back(this);
}

ViewController::~ViewController()
{
    auto& all = livingControllers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Others may still hold the view after this controller is gone, so its link back is cleared.
    if (view_)
        view_->controller_.reset();
}

// View --------------------------------------------------------------------------

void ViewController::linkChildren()
{
    auto self = weak_from_this();
    // Before this controller is owned by a shared_ptr (from its constructor, say), the weak
    // pointer is empty; children keep no parent until a later call links them.
    if (self.expired())
        return;
    for (const auto& child : children_) {
        // Only children with no living parent are linked; a child already linked to another parent
        // keeps that link.
        if (child->parent_.expired())
            child->parent_ = self;
    }
}

bool ViewController::isViewInWindow() const
{
    return view_ && view_->window();
}

std::shared_ptr<View> ViewController::view()
{
    linkChildren();
    if (!view_) {
        // Keeps this controller alive while loadView and viewDidLoad run, even if an override
        // drops the last other owner.
        auto keep = weak_from_this().lock();
        loadView();
        // An override of loadView that sets no view still gets a screen-sized one before
        // viewDidLoad runs.
        if (!view_)
            setView(std::make_shared<View>(Rect{{0, 0}, {device::info().screenWidth, device::info().screenHeight}}));
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    if (view == view_)
        return;
    // The old view's link back is cleared only when it points here; a view already handed to
    // another controller keeps that controller's link.
    if (view_ && view_->controller_.lock().get() == this)
        view_->controller_.reset();
    view_ = std::move(view);
    if (view_)
        view_->controller_ = std::weak_ptr<Responder>(weak_from_this().lock());
}

void ViewController::loadView()
{
    setView(std::make_shared<View>(Rect{{0, 0}, {device::info().screenWidth, device::info().screenHeight}}));
}

void ViewController::didReceiveMemoryWarning()
{
    // A view in a window is on screen and is kept; an unloaded one has nothing to drop.
    if (!view_ || view_->window())
        return;
    // viewDidUnload is an override that may release the last other owner of this controller.
    auto keep = weak_from_this().lock();
    view_->removeFromSuperview();
    setView(nullptr);
    viewDidUnload();
}

void ViewController::sendMemoryWarning()
{
    std::vector<std::shared_ptr<ViewController>> alive;
    // Each controller is locked before any warning is sent, so none is destroyed during the loop.
    // A controller not owned by a shared_ptr gets no warning.
    for (ViewController* c : livingControllers()) {
        if (auto strong = c->weak_from_this().lock())
            alive.push_back(strong);
    }
    for (const auto& c : alive)
        c->didReceiveMemoryWarning();
}

void ViewController::setTitle(const QString& title)
{
    title_ = title;
    // Only a controller under a navigation controller has a bar to refresh.
    if (auto nav = navigationController())
        nav->updateNavigationBar();
}

std::shared_ptr<Responder> ViewController::nextResponder() const
{
    return view_ ? view_->superview() : nullptr;
}

bool ViewController::becomeFirstResponder()
{
    if (!canBecomeFirstResponder())
        return false;
    // shared_from_this throws std::bad_weak_ptr when this controller is not owned by a shared_ptr.
    Motion::setFirstResponder(shared_from_this());
    return true;
}

void ViewController::resignFirstResponder()
{
    if (isFirstResponder())
        Motion::setFirstResponder(nullptr);
}

bool ViewController::isFirstResponder() const
{
    return Motion::firstResponderController().get() == this;
}

// Appearance --------------------------------------------------------------------------

std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren() const
{
    std::vector<std::shared_ptr<ViewController>> out;
    if (!view_)
        return out;
    for (const auto& child : children_) {
        // Children with no loaded view, or whose view is outside this one (a tab not shown, say),
        // get no appearance calls.
        if (child->view_ && child->view_->isDescendantOf(view_.get()))
            out.push_back(child);
    }
    return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    auto keep = weak_from_this().lock();
    linkChildren();
    if (appearing) {
        // A repeat in the same direction is ignored, but Disappearing may turn to Appearing, which
        // reverses a running change.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing)
            return;
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        // Loads the view first, so viewWillAppear and the child list below both see it.
        view();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing)
            return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // The parent's will-callback runs before its children's.
    for (const auto& child : appearanceChildren())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    auto keep = weak_from_this().lock();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // An end with no begin pending does nothing and is not passed to children.
        return;
    }
    for (const auto& child : appearanceChildren())
        child->endAppearanceTransition();
}

// Containment ------------------------------------------------------------------------

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child)
{
    if (!child || child.get() == this)
        return;
    // A child moves here from another parent; adding it again to this parent only relinks it.
    if (auto old = child->parentViewController(); old && old.get() != this)
        child->removeFromParentViewController();
    if (std::find(children_.begin(), children_.end(), child) == children_.end())
        children_.push_back(child);
    child->parent_ = weak_from_this();
    linkChildren();
}

void ViewController::removeFromParentViewController()
{
    auto parent = parent_.lock();
    // The link is cleared first; if the parent is already gone, there is no list to remove from.
    parent_.reset();
    if (!parent)
        return;
    // Erasing from the parent's list may drop the last owner of this controller while this method
    // still runs.
    auto keep = weak_from_this().lock();
    auto& list = parent->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; }),
               list.end());
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    for (auto p = parentViewController(); p; p = p->parentViewController()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p))
            return nav;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const
{
    for (auto p = parentViewController(); p; p = p->parentViewController()) {
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p))
            return tab;
    }
    return nullptr;
}

// Presentation ---------------------------------------------------------------------------

std::shared_ptr<ViewController> ViewController::presentationContext()
{
    // For a controller inside a tab that is inside a navigation controller, the outermost
    // container is the result; an unparented controller gets itself.
    auto top = weak_from_this().lock();
    for (auto p = parentViewController(); p; p = p->parentViewController())
        top = p;
    return top;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const
{
    // presentationContext is not const but only reads; the cast lets the const queries share it.
    auto self = const_cast<ViewController*>(this)->presentationContext();
    return self ? self->presented_ : nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const
{
    auto self = const_cast<ViewController*>(this)->presentationContext();
    return self ? self->presenting_.lock() : nullptr;
}

bool ViewController::isPresentationTransitioning() const
{
    auto self = const_cast<ViewController*>(this)->presentationContext();
    return self && self->presentationTransitioning_;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion)
{
    auto context = presentationContext();
    if (!controller || !context || controller == context)
        return;
    if (context->presented_ || context->presentationTransitioning_) {
        qWarning("ui::ViewController: cannot present while already presenting or in a transition");
        return;
    }
    // A controller that is already presented or has a parent cannot be presented.
    if (controller->presenting_.lock() || controller->parentViewController()) {
        qWarning("ui::ViewController: the controller is already presented or contained");
        return;
    }
    auto window = context->view_ ? context->view_->window() : nullptr;
    if (!window) {
        qWarning("ui::ViewController: cannot present from a controller whose view is not in a window");
        return;
    }
    auto host = context->view_->superview();
    const auto& siblings = host->subviews();
    context->presenterHost_ = host;
    // The view's position among its siblings is recorded, so dismissal puts it back at the same
    // depth.
    context->presenterIndex_ = size_t(std::find(siblings.begin(), siblings.end(), context->view_) - siblings.begin());
    context->presented_ = controller;
    controller->presenting_ = context;

    auto shown = controller->view();
    const Rect full = window->bounds();
    // Frame and alpha are reset at once; a fade dismissal leaves alpha at 0, which would otherwise
    // carry into the next presentation.
    performWithoutAnimation([&] {
        shown->setFrame(full);
        shown->setAlpha(1);
    });
    // The presented view follows the window's size afterwards.
    shown->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    window->addSubview(shown);
    // Old side will-disappear, then new side will-appear, as the header's order requires.
    context->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);

    // The slide is kept by the presented view, so the block holds both
    // controllers weakly (a slide that never ends must not keep them).
    std::weak_ptr<ViewController> weakContext = context;
    std::weak_ptr<ViewController> weakController = controller;
    auto finish = [weakContext, weakController, completion](bool) {
        auto ctx = weakContext.lock();
        auto presented = weakController.lock();
        if (ctx) {
            ctx->presentationTransitioning_ = false;
            // The covered view leaves the window only if this controller is still the one
            // presented.
            if (presented && ctx->presented_ == presented && ctx->view_)
                ctx->view_->removeFromSuperview(); // covered: out of the window
            ctx->endAppearanceTransition();
        }
        if (presented) {
            presented->endAppearanceTransition();
            if (auto w = presented->view_ ? presented->view_->window() : nullptr)
                w->setUserInteractionEnabled(true);
        }
        if (completion)
            completion();
    };
    if (!animated) {
        // Unanimated, everything ends synchronously, and the completion runs before this call
        // returns.
        finish(true);
        return;
    }
    context->presentationTransitioning_ = true;
    window->setUserInteractionEnabled(false);
    if (controller->modalTransitionStyle == ModalTransitionStyle::CoverVertical) {
        // With a full frame of 0,0 320x480, the view starts at y 480, just below the window, and
        // slides up to y 0.
        performWithoutAnimation([&] { shown->setFrame(full.offsetBy(0, full.size.height)); });
        animate(kPresentationDuration, 0, AnimationOption::CurveEaseOut, [shown, full] { shown->setFrame(full); },
                finish);
    } else {
        // Every style other than CoverVertical (FlipHorizontal, CrossDissolve) fades in.
        performWithoutAnimation([&] { shown->setAlpha(0); });
        animate(kPresentationDuration, [shown] { shown->setAlpha(1); }, finish);
    }
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    auto context = presentationContext();
    if (!context)
        return;
    // A presenting context dismisses what it presents; a presented one asks its presenter to
    // dismiss it.
    if (context->presented_) {
        context->dismissPresented(animated, std::move(completion));
        return;
    }
    if (auto presenter = context->presenting_.lock())
        presenter->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion)
{
    // With nothing presented, the completion does not run.
    if (!presented_)
        return;
    if (presentationTransitioning_) {
        qWarning("ui::ViewController: cannot dismiss while a presentation is in progress");
        return;
    }
    auto keep = weak_from_this().lock();
    // The chain presented from here; the last one is on screen.
    std::vector<std::shared_ptr<ViewController>> chain;
    // If A presents B and B presents C, chain is [B, C] and C is the visible one.
    for (auto c = presented_; c; c = c->presented_)
        chain.push_back(c);
    auto visible = chain.back();
    auto visibleView = visible->view_;
    auto window = visibleView ? visibleView->window() : nullptr;

    // This controller's view comes back where it was, below what covers it.
    auto presenterView = view();
    if (auto host = presenterHost_.lock()) {
        presenterView->setFrame(host->bounds());
        host->insertSubview(presenterView, presenterIndex_);
    }
    visible->beginAppearanceTransition(false, animated);
    beginAppearanceTransition(true, animated);

    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The closure holds the chain strongly, so the presented controllers live until the animation
    // ends even though presented_ is cleared below.
    auto finish = [weakSelf, chain, visible, window, completion](bool) {
        for (const auto& c : chain) {
            if (c->view_)
                c->view_->removeFromSuperview();
        }
        // Links are cleared both ways, so no controller in the chain still counts as presenting or
        // presented.
        for (size_t i = 0; i < chain.size(); ++i) {
            chain[i]->presenting_.reset();
            chain[i]->presented_.reset();
        }
        visible->endAppearanceTransition();
        if (auto self = weakSelf.lock()) {
            self->presentationTransitioning_ = false;
            self->endAppearanceTransition();
        }
        if (window)
            window->setUserInteractionEnabled(true);
        if (completion)
            completion();
    };
    // Cleared before the animation: presentedViewController already reports nothing during the
    // slide.
    presented_.reset();
    // A visible controller with no loaded view has nothing to animate, so the dismissal ends at
    // once.
    if (!animated || !visibleView) {
        finish(true);
        return;
    }
    presentationTransitioning_ = true;
    if (window)
        window->setUserInteractionEnabled(false);
    if (visible->modalTransitionStyle == ModalTransitionStyle::CoverVertical) {
        // The view slides down by its own height: a frame at y 0 with height 480 moves to y 480.
        const Rect gone = visibleView->frame().offsetBy(0, visibleView->frame().size.height);
        animate(kPresentationDuration, 0, AnimationOption::CurveEaseIn,
                [visibleView, gone] { visibleView->setFrame(gone); }, finish);
    } else {
        animate(kPresentationDuration, [visibleView] { visibleView->setAlpha(0); }, finish);
    }
}

} // namespace ui
