/*
 * Implements a stack of view controllers whose top view fills a clipping container under a
 * navigation bar, with slide transitions and an interactive back swipe. Each push or pop first
 * completes a running programmatic transition through finishRunning, edits stack_ at once and
 * calls show. show inserts the new top view, begins appearance transitions and builds a Transition
 * whose finish block removes the old view, detaches removed children and sends the did-callbacks.
 * running_ holds that Transition until finish runs, either at once or when the slide ends. The
 * edge swipe builds its own Transition in handleEdgePan with interactive_ set, which refuses
 * pushes and pops until its settle animation ends.
 */
#include "platform/views/navigation_controller.h"

#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"
#include "platform/views/tab_bar_controller.h"

#include <QtDebug>

#include <algorithm>

namespace ui {

namespace {

// How far the view below moves while the top slides over it.
constexpr double kUnderlap = 0.3;
// A release moving right faster than this completes the back swipe even short of half way; e.g.
// let go at 30% moving at 400 points per second and the pop completes.
constexpr double kInteractiveFinishSpeed = 300; // points per second

// Compares raw pointers so a controller known only by pointer, including this one, can be looked
// up.
bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const ViewController* c)
{
    return std::any_of(list.begin(), list.end(), [c](const auto& x) { return x.get() == c; });
}

} // namespace

// NavigationBar -------------------------------------------------------------------

NavigationBar::NavigationBar() : View(Rect{{0, 0}, {320, kHeight}})
{
    setBackgroundColor(Color::white(0.97));
    title_ = std::make_shared<Label>();
    title_->setFont(Font::boldSystemFont(17));
    title_->setTextAlignment(TextAlignment::Center);
    addSubview(title_);
    back_ = std::make_shared<Button>();
    back_->setTitle(QStringLiteral("返回"), ControlStates::Normal);
    back_->setTitleColor(Color::rgb255(0, 122, 255), ControlStates::Normal);
    back_->setTitleColor(Color::rgb255(0, 122, 255, 0.4), ControlStates::Highlighted);
    // Hidden until updateBar finds at least two controllers in the stack.
    back_->setHidden(true);
    addSubview(back_);
}

void NavigationBar::layoutSubviews()
{
    const Size s = bounds().size;
    back_->setFrame({{4, 20}, {60, 44}});
    // Both sit below the 20-point status area; the title leaves 70 points on each side, so a
    // 320-point bar gives it 180, and widths under 140 give it zero rather than a negative width.
    title_->setFrame({{70, 20}, {std::max(0.0, s.width - 140), 44}});
}

// The stack's own view: lays the top view out and lets the back swipe
// begin only when there is something to go back to.
class NavigationController::ContainerView : public View {
public:
    // Holds the controller weakly, so layout or a gesture check after the controller is gone does
    // nothing.
    ContainerView(std::weak_ptr<ViewController> nav, const Rect& frame) : View(frame), nav_(std::move(nav)) {}
    void layoutSubviews() override
    {
        if (auto nav = navigation())
            nav->layoutContainer();
    }
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override
    {
        auto nav = navigation();
        // Only the stack's own edge pan is vetted by edgePanMayBegin; any other recognizer gets
        // the default answer.
        if (nav && &recognizer == nav->edgePan_.get())
            return nav->edgePanMayBegin();
        return View::gestureRecognizerShouldBegin(recognizer);
    }

private:
    std::shared_ptr<NavigationController> navigation() const
    {
        // The link is the weak_from_this() passed by loadView, so the static cast lands on a
        // NavigationController.
        return std::static_pointer_cast<NavigationController>(nav_.lock());
    }
    std::weak_ptr<ViewController> nav_;
};

// A pan that starts only at the left edge and only towards the right.
class NavigationController::EdgePan : public PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override
    {
        // The start point is taken only for the gesture's first touches (all touches are new);
        // starting more than kEdgeWidth points from the left edge fails at once, e.g. x = 35 with
        // the 20-point edge.
        if (state() == GestureState::Possible && numberOfTouches() == int(touches.size())) {
            start_ = touches.front()->locationInView(view().get());
            if (start_.x > kEdgeWidth) {
                setState(GestureState::Failed);
                return;
            }
        }
        PanGestureRecognizer::touchesBegan(touches, event);
    }
    void touchesMoved(const TouchSet& touches, const Event& event) override
    {
        if (state() == GestureState::Possible) {
            const Point d = locationInView(view().get()) - start_;
            // Once the finger has moved at least kHysteresis, the pan fails unless it went right
            // more than up or down: a move like (3, 10) fails as mostly vertical, one like (-10,
            // 0) as leftward.
            if (std::hypot(d.x, d.y) >= kHysteresis && (d.x <= 0 || std::abs(d.y) > std::abs(d.x))) {
                setState(GestureState::Failed);
                return;
            }
        }
        PanGestureRecognizer::touchesMoved(touches, event);
    }

private:
    Point start_;
};

// One stack change in progress: removed lists controllers to detach from this parent at the end,
// finish is the teardown, and done makes finish run at most once.
struct NavigationController::Transition {
    std::shared_ptr<ViewController> from;
    std::shared_ptr<ViewController> to;
    bool push = false;
    bool animated = false;
    std::vector<std::shared_ptr<ViewController>> removed;
    std::function<void()> finish;
    bool done = false;
};

// NavigationController --------------------------------------------------------------

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    // The swipe reaches the controller through its view's controller link,
    // so a recognizer that outlives the controller does nothing.
    edgePan_ = std::make_shared<EdgePan>([](GestureRecognizer& g) {
        auto view = g.view();
        auto nav = view ? std::dynamic_pointer_cast<NavigationController>(view->nextResponder()) : nullptr;
        if (nav)
            nav->handleEdgePan(g);
    });
    // A null root leaves the stack empty.
    if (root)
        setViewControllers({root}, false);
}

NavigationController::~NavigationController() = default;

void NavigationController::loadView()
{
    auto container = std::make_shared<ContainerView>(weak_from_this(),
                                                     Rect{{0, 0}, {device::info().screenWidth, device::info().screenHeight}});
    // Clipping hides the parts of views slid off either side during a transition.
    container->setClipsToBounds(true);
    setView(container);
    // navigationBar() creates the bar only on first use, so a bar obtained before the view loaded
    // is the one added here.
    bar_ = navigationBar();
    container->addSubview(bar_);
    bar_->setHidden(barHidden_);
    container->addGestureRecognizer(edgePan_);
    if (auto top = topViewController()) {
        auto v = top->view();
        v->setFrame(container->bounds());
        v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        // The top view goes below the bar so the bar stays in front; show places later tops
        // relative to this view.
        container->insertSubviewBelow(v, bar_.get());
    }
    updateBar();
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar()
{
    if (!bar_) {
        bar_ = std::make_shared<NavigationBar>();
        bar_->setAutoresizingMask(Autoresizing::FlexibleWidth);
        std::weak_ptr<ViewController> weak = weak_from_this();
        // Captures the controller weakly because the bar, which keeps this action, is held by the
        // controller.
        bar_->backButton()->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
            if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock()))
                nav->popViewControllerAnimated(true);
        });
    }
    return bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    // Stored even before the bar exists, so loadView can apply it.
    barHidden_ = hidden;
    if (!bar_)
        return;
    // Without animation, or when the view is not loaded yet, the bar toggles at once and
    // layoutContainer restores its full-width frame.
    if (!animated || !isViewLoaded()) {
        bar_->setHidden(hidden);
        layoutContainer();
        return;
    }
    const Rect shown{{0, 0}, {view()->bounds().size.width, NavigationBar::kHeight}};
    auto bar = bar_;
    if (!hidden) {
        bar->setHidden(false);
        // Showing: the bar starts one bar-height above (y = -64) without animation, then slides
        // down to y = 0 over 0.2 seconds.
        performWithoutAnimation([&] { bar->setFrame(shown.offsetBy(0, -shown.size.height)); });
        animate(0.2, [bar, shown] { bar->setFrame(shown); });
    } else {
        // Hiding: the bar slides up out of view, then is hidden and its frame put back, so a later
        // unhide without animation finds it in place.
        animate(0.2, [bar, shown] { bar->setFrame(shown.offsetBy(0, -shown.size.height)); },
                [bar, shown](bool) {
                    bar->setHidden(true);
                    performWithoutAnimation([&] { bar->setFrame(shown); });
                });
    }
}

std::shared_ptr<GestureRecognizer> NavigationController::interactivePopGestureRecognizer() const
{
    return edgePan_;
}

void NavigationController::layoutContainer()
{
    if (!isViewLoaded())
        return;
    const Rect b = viewIfLoaded()->bounds();
    if (bar_ && bar_->superview() == viewIfLoaded())
        bar_->setFrame({{0, 0}, {b.size.width, NavigationBar::kHeight}});
    // While a transition runs, its animation owns the top view's frame, so only the bar is laid
    // out.
    if (running_)
        return;
    // Only a top view actually in the container is resized; one held elsewhere is left alone.
    if (auto top = topViewController(); top && top->isViewLoaded() && top->viewIfLoaded()->superview() == viewIfLoaded())
        top->viewIfLoaded()->setFrame(b);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (!top)
        return nullptr;
    if (auto presented = top->presentedViewController())
        return presented;
    return top;
}

bool NavigationController::isTransitioning() const
{
    return running_ != nullptr;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const
{
    auto top = topViewController();
    // Reports the top as the only appearance child, and only while its view lies inside this
    // controller's view.
    if (top && top->isViewLoaded() && isViewLoaded() && top->viewIfLoaded()->isDescendantOf(viewIfLoaded().get()))
        return {top};
    return {};
}

void NavigationController::updateNavigationBar()
{
    updateBar();
}

void NavigationController::updateBar()
{
    if (!bar_)
        return;
    auto top = topViewController();
    bar_->titleLabel()->setText(top ? top->title() : QString());
    // The back button shows from two controllers up; with only the root there is nothing to pop
    // to.
    bar_->backButton()->setHidden(stack_.size() < 2);
}

void NavigationController::updateTabBar()
{
    if (auto tab = tabBarController())
        tab->updateTabBarVisibility();
}

// Stack changes -------------------------------------------------------------------------

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    if (!controller)
        return;
    // During the back swipe the gesture is already popping the top, so a push is refused rather
    // than completing it.
    if (interactive_) {
        qWarning("ui::NavigationController: no push during a back swipe");
        return;
    }
    // Refuses a controller already in this stack, owned by any other parent, or this controller
    // itself.
    if (contains(stack_, controller.get()) || controller->parentViewController()
        || controller.get() == this) {
        qWarning("ui::NavigationController: the controller is already in a stack; not pushed");
        return;
    }
    // Completes a running programmatic transition so show starts from a settled stack.
    finishRunning();
    auto from = topViewController();
    stack_.push_back(controller);
    addChildViewController(controller);
    show(from, controller, true, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    if (interactive_)
        return nullptr; // the swipe is popping already
    finishRunning();
    // The root stays: with one controller or none nothing is popped.
    if (stack_.size() < 2)
        return nullptr;
    auto popped = stack_.back();
    stack_.pop_back();
    // The popped controller stays a child until the transition finishes, so its view can slide out
    // first.
    show(popped, stack_.back(), false, animated, {popped});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated)
{
    if (interactive_)
        return {};
    finishRunning();
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    // Nothing happens when the controller is absent or already on top.
    if (it == stack_.end() || it + 1 == stack_.end())
        return {};
    // E.g. stack [A, B, C, D] popped to B: removed is [C, D], from is D, and show slides D away to
    // reveal B; C never shows.
    std::vector<std::shared_ptr<ViewController>> removed(it + 1, stack_.end());
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    show(from, controller, false, animated, removed);
    return removed;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    // An empty stack has no root to pop to.
    if (stack_.empty())
        return {};
    return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    finishRunning();
    std::vector<std::shared_ptr<ViewController>> list;
    for (auto& c : controllers) {
        // Skips nulls, this controller and repeats, keeping the first occurrence.
        if (!c || c.get() == this || contains(list, c.get()))
            continue;
        // Controllers already children of this stack stay; ones owned elsewhere are left out.
        if (auto parent = c->parentViewController(); parent && parent.get() != this) {
            qWarning("ui::NavigationController: a controller in another container is left out");
            continue;
        }
        list.push_back(c);
    }
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> removed;
    for (const auto& old : stack_) {
        if (!contains(list, old.get()))
            removed.push_back(old);
    }
    // The change slides as a push when the new top was not in the old stack (or the list is
    // empty), else as a pop; e.g. [A, B] to [A, B, C] pushes, [A, B, C] to [A] pops.
    const bool push = list.empty() || !contains(stack_, list.back().get());
    stack_ = list;
    for (const auto& c : stack_)
        addChildViewController(c);
    auto to = topViewController();
    // Same top: no transition; only the dropped controllers are detached and the bar and tab bar
    // refreshed.
    if (from == to) {
        for (const auto& r : removed)
            r->removeFromParentViewController();
        updateBar();
        updateTabBar();
        return;
    }
    show(from, to, push, animated, removed);
}

void NavigationController::finishRunning()
{
    // A swipe's Transition has no finish block and is never forced here; a programmatic one is
    // completed at once.
    if (running_ && running_->finish && !interactive_) {
        // The local copy keeps the Transition alive while finish resets running_.
        const auto t = running_;
        t->finish();
    }
}

void NavigationController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                bool push, bool animated, std::vector<std::shared_ptr<ViewController>> removed)
{
    // A strong reference for the rest of the call, so a delegate or appearance callback that drops
    // the last outside reference cannot destroy the controller midway.
    auto keep = weak_from_this().lock();
    updateBar();
    if (to) {
        if (auto d = answering(delegate_, NavigationControllerDelegate::Op::WillShowViewController))
            d->willShowViewController(*this, *to, animated);
    }
    if (!isViewLoaded()) {
        // With no view there is nothing to slide, so removed controllers are detached now.
        for (const auto& r : removed)
            r->removeFromParentViewController();
        return; // the top shows when the view loads
    }
    auto container = viewIfLoaded();
    const Rect b = container->bounds();
    if (to) {
        auto v = to->view();
        // Resets the incoming view's frame and alpha without animation so it cannot animate in
        // from an earlier state.
        performWithoutAnimation([&] {
            v->setFrame(b);
            v->setAlpha(1);
        });
        v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        auto fromView = from && from->isViewLoaded() ? from->viewIfLoaded() : nullptr;
        // A push puts the new view above the outgoing one so it slides over it; a pop puts it
        // below so the outgoing view slides away off it.
        if (fromView && fromView->superview() == container) {
            if (push)
                container->insertSubviewAbove(v, fromView.get());
            else
                container->insertSubviewBelow(v, fromView.get());
        } else if (bar_ && bar_->superview() == container) {
            container->insertSubviewBelow(v, bar_.get());
        } else {
            container->addSubview(v);
        }
    }
    const Appearance state = appearance();
    const bool onScreen = state == Appearance::Appeared || state == Appearance::Appearing;
    // Slides only when fully appeared and both ends exist; e.g. pushing the first controller, or
    // any change while appearing, switches at once.
    animated = animated && state == Appearance::Appeared && from && to;
    // Appearance callbacks start only when this controller is on screen or coming on.
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    // A push updates the tab bar right away; finish updates it again after every change.
    if (push)
        updateTabBar();

    auto t = std::make_shared<Transition>();
    t->from = from, t->to = to, t->push = push, t->animated = animated, t->removed = std::move(removed);
    running_ = t;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The transition holds its finish block, so the block holds the
    // transition weakly; whoever calls it (the slide's completion, a newer
    // transition) holds it meanwhile.
    std::weak_ptr<Transition> weakTransition = t;
    t->finish = [weakSelf, weakTransition, b, onScreen] {
        const auto t = weakTransition.lock();
        // done makes a second call, such as the slide's completion after finishRunning already ran
        // it, do nothing.
        if (!t || t->done)
            return;
        t->done = true;
        auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock());
        // running_ is cleared only if it still points at this Transition and not at a newer one.
        if (self && self->running_ == t)
            self->running_.reset();
        performWithoutAnimation([&] {
            if (t->to && t->to->isViewLoaded())
                t->to->viewIfLoaded()->setFrame(b);
            if (t->from && t->from->isViewLoaded()) {
                // The outgoing view leaves the container and gets the full frame back for when it
                // shows again.
                t->from->viewIfLoaded()->removeFromSuperview();
                t->from->viewIfLoaded()->setFrame(b);
            }
        });
        for (const auto& r : t->removed)
            r->removeFromParentViewController();
        if (self && self->isViewLoaded())
            self->viewIfLoaded()->setUserInteractionEnabled(true);
        if (onScreen) {
            if (t->from)
                t->from->endAppearanceTransition();
            // The incoming controller's end is held back while this controller itself is not fully
            // appeared.
            if (t->to && self && self->appearance() == Appearance::Appeared)
                t->to->endAppearanceTransition();
        }
        if (self) {
            self->updateTabBar();
            if (t->to && onScreen) {
                if (auto d = answering(self->delegate_, NavigationControllerDelegate::Op::DidShowViewController))
                    d->didShowViewController(*self, *t->to, t->animated);
            }
        }
    };
    // Without animation finish runs now, before show returns.
    if (!animated) {
        t->finish();
        return;
    }
    // Touches are off during the slide; finish turns them back on.
    container->setUserInteractionEnabled(false);
    auto toView = to->view();
    auto fromView = from->view();
    const double w = b.size.width;
    // Push: the new view starts one width to the right; pop: 30% of the width to the left. On a
    // 320-point screen that is x = 320 or x = -96.
    performWithoutAnimation([&] { toView->setFrame(b.offsetBy(push ? w : -w * kUnderlap, 0)); });
    animate(kTransitionDuration, 0, AnimationOption::CurveEaseOut,
            [=] {
                toView->setFrame(b);
                // The old view moves the opposite way: to x = -96 under a push, or out to x = 320
                // on a pop.
                fromView->setFrame(b.offsetBy(push ? -w * kUnderlap : w, 0));
            },
            // The slide is kept by the views it moves, which the transition's
            // controllers own: held weakly, so a slide that never ends (its
            // stack gone meanwhile) keeps nothing alive.
            [weakTransition](bool) {
                if (auto running = weakTransition.lock())
                    running->finish();
            });
}

// The back swipe ---------------------------------------------------------------------------

bool NavigationController::edgePanMayBegin() const
{
    // The swipe may start only with a controller below the top, no transition running, this
    // controller fully appeared and no presentation in progress.
    return stack_.size() >= 2 && !running_ && appearance() == Appearance::Appeared && !isPresentationTransitioning();
}

void NavigationController::handleEdgePan(GestureRecognizer& recognizer)
{
    // Keeps the controller alive through the delegate and appearance callbacks below.
    auto keep = weak_from_this().lock();
    auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
    auto container = viewIfLoaded();
    if (!container)
        return;
    const Rect b = container->bounds();
    // A width of at least 1 keeps the progress division finite for a zero-width container.
    const double w = std::max(1.0, b.size.width);
    switch (pan.state()) {
    case GestureState::Began: {
        if (stack_.size() < 2)
            return;
        // interactive_ refuses push and pop until the settle animation's completion clears it.
        interactive_ = true;
        auto t = std::make_shared<Transition>();
        t->from = stack_.back();
        t->to = stack_[stack_.size() - 2];
        t->animated = true;
        running_ = t;
        auto toView = t->to->view();
        performWithoutAnimation([&] { toView->setFrame(b.offsetBy(-w * kUnderlap, 0)); });
        // The revealed view goes just under the top, starting 30% of the width to the left.
        container->insertSubviewBelow(toView, t->from->view().get());
        if (auto d = answering(delegate_, NavigationControllerDelegate::Op::WillShowViewController))
            d->willShowViewController(*this, *t->to, true);
        t->from->beginAppearanceTransition(false, true);
        t->to->beginAppearanceTransition(true, true);
        // Falls through so the first frame is placed at once.
        [[fallthrough]];
    }
    case GestureState::Changed: {
        if (!running_ || !interactive_)
            return;
        // Progress is the rightward drag over the width, clamped to 0..1; e.g. 160 points on 320
        // gives 0.5: the top at x = 160, the view below at x = -48.
        const double p = std::clamp(pan.translationInView(container.get()).x / w, 0.0, 1.0);
        running_->from->viewIfLoaded()->setFrame(b.offsetBy(p * w, 0));
        running_->to->viewIfLoaded()->setFrame(b.offsetBy(-w * kUnderlap * (1 - p), 0));
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
        if (!running_ || !interactive_)
            return;
        auto t = running_;
        const double p = std::clamp(pan.translationInView(container.get()).x / w, 0.0, 1.0);
        // Completes when released past half way or moving right faster than
        // kInteractiveFinishSpeed; a cancelled gesture always slides back.
        const bool complete = pan.state() == GestureState::Ended
            && (p > 0.5 || pan.velocityInView(container.get()).x > kInteractiveFinishSpeed);
        auto fromView = t->from->viewIfLoaded(), toView = t->to->viewIfLoaded();
        container->setUserInteractionEnabled(false);
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        // The remaining share of the standard duration, at least 0.1 s; e.g. completing from p =
        // 0.8 gives 0.35 × 0.2 = 0.07, raised to 0.1, while going back from 0.8 takes 0.28.
        const double duration = std::max(0.1, kTransitionDuration * (complete ? 1 - p : p));
        animate(duration, 0, AnimationOption::CurveEaseOut,
                [=] {
                    fromView->setFrame(complete ? b.offsetBy(w, 0) : b);
                    toView->setFrame(complete ? b : b.offsetBy(-w * kUnderlap, 0));
                },
                [weakSelf, t, complete, b](bool) {
                    auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock());
                    if (!self)
                        return;
                    self->interactive_ = false;
                    self->running_.reset();
                    if (self->isViewLoaded())
                        self->viewIfLoaded()->setUserInteractionEnabled(true);
                    if (complete) {
                        // The popped controller leaves the stack only now, and only if it is still
                        // the top.
                        if (!self->stack_.empty() && self->stack_.back() == t->from)
                            self->stack_.pop_back();
                        t->from->viewIfLoaded()->removeFromSuperview();
                        performWithoutAnimation([&] { t->from->viewIfLoaded()->setFrame(b); });
                        t->from->removeFromParentViewController();
                        t->from->endAppearanceTransition();
                        t->to->endAppearanceTransition();
                        self->updateBar();
                        self->updateTabBar();
                        if (auto d = answering(self->delegate_, NavigationControllerDelegate::Op::DidShowViewController))
                            d->didShowViewController(*self, *t->to, true);
                    } else {
                        // Slid back: the revealed view leaves, and both appearance transitions are
                        // begun in reverse before they end, so each controller ends where it
                        // started.
                        t->to->viewIfLoaded()->removeFromSuperview();
                        performWithoutAnimation([&] { t->to->viewIfLoaded()->setFrame(b); });
                        t->to->beginAppearanceTransition(false, true);
                        t->from->beginAppearanceTransition(true, true);
                        t->to->endAppearanceTransition();
                        t->from->endAppearanceTransition();
                    }
                });
        break;
    }
    default:
        break;
    }
}

} // namespace ui
