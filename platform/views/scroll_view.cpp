#include "platform/views/scroll_view.h"

#include "platform/base/run_loop.h"
#include "platform/base/timer.h"
#include "platform/views/animation.h"
#include "platform/views/gesture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Below this speed (points per second) a fling has come to rest.
constexpr double kRestingSpeed = 10;
// Spring back from beyond an edge: a critically damped spring of this
// angular frequency (per second).
constexpr double kSpringOmega = 10;
// A lift at least this fast (points per second) turns the page.
constexpr double kPageFlickSpeed = 200;
constexpr double kPagingDuration = 0.3;
constexpr double kZoomBounceDuration = 0.25;

double clampTo(double x, double lo, double hi)
{
    return std::max(lo, std::min(x, hi));
}

bool isFinitePoint(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

// One axis of the movement after a lift or of an animated change.
struct ScrollView::Axis {
    enum class Mode { Idle, Decay, Spring, Ease };
    Mode mode = Mode::Idle;
    double velocity = 0; // points per second (Decay, Spring)
    double from = 0, to = 0, start = 0, duration = 0; // Ease
    TimingCurve curve = TimingCurve::EaseOut;

    void ease(double fromValue, double toValue, double startTime, double seconds, TimingCurve c)
    {
        mode = Mode::Ease;
        from = fromValue, to = toValue, start = startTime, duration = seconds, curve = c;
        velocity = 0;
    }

    // The next position from `x` after `dt` seconds, within [lo, hi] at rest.
    double step(double x, double lo, double hi, double dt, double now, double rate, bool bounces)
    {
        switch (mode) {
        case Mode::Idle:
            return x;
        case Mode::Ease: {
            const double t = duration > 0 ? (now - start) / duration : 1;
            if (t >= 1 - 1e-9) {
                mode = Mode::Idle;
                return to;
            }
            return from + (to - from) * applyCurve(curve, t);
        }
        case Mode::Spring:
            if (x >= lo && x <= hi) {
                mode = Mode::Decay; // pushed back in range (by code): move on freely
                return step(x, lo, hi, dt, now, rate, bounces);
            } else {
                const double edge = clampTo(x, lo, hi);
                const double a = x - edge, b = velocity + kSpringOmega * a, k = std::exp(-kSpringOmega * dt);
                const double nx = edge + (a + b * dt) * k;
                velocity = (b - kSpringOmega * (a + b * dt)) * k;
                if ((nx - edge) * a <= 0 || (std::abs(nx - edge) < 0.5 && std::abs(velocity) < 3 * kRestingSpeed)) {
                    mode = Mode::Idle;
                    velocity = 0;
                    return edge;
                }
                return nx;
            }
        case Mode::Decay: {
            double nx = x;
            if (rate > 0 && rate < 1) {
                const double factor = std::pow(rate, 1000 * dt);
                nx += velocity * (factor - 1) / (1000 * std::log(rate));
                velocity *= factor;
            } else if (rate <= 0) {
                velocity = 0;
            } else {
                nx += velocity * dt;
            }
            if (nx < lo || nx > hi) {
                if (bounces && velocity != 0) {
                    mode = Mode::Spring;
                } else {
                    mode = Mode::Idle;
                    velocity = 0;
                    nx = clampTo(nx, lo, hi);
                }
            } else if (std::abs(velocity) < kRestingSpeed) {
                mode = Mode::Idle;
                velocity = 0;
            }
            return nx;
        }
        }
        return x;
    }
};

// The scroll view's pan: remembers where the finger touched down (the
// content follows the finger from there) and stops a running movement.
class ScrollView::Pan : public PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override
    {
        if (state() == GestureState::Possible && numberOfTouches() == int(touches.size())) {
            if (auto scroll = scrollView()) {
                scroll->fingerDown_ = touches.front()->locationInView(nullptr);
                scroll->touchedDown();
            }
        }
        PanGestureRecognizer::touchesBegan(touches, event);
    }
    void reset() override
    {
        PanGestureRecognizer::reset();
        if (auto scroll = scrollView(); scroll && !scroll->dragging_)
            scroll->tracking_ = false;
    }

private:
    std::shared_ptr<ScrollView> scrollView() const { return std::static_pointer_cast<ScrollView>(view()); }
};

ScrollView::ScrollView()
{
    setUp();
}

ScrollView::ScrollView(const Rect& frame) : View(frame)
{
    setUp();
}

ScrollView::~ScrollView()
{
    if (ticker_)
        ticker_->invalidate();
}

void ScrollView::setUp()
{
    axisX_ = std::make_unique<Axis>();
    axisY_ = std::make_unique<Axis>();
    axisZoom_ = std::make_unique<Axis>();
    setClipsToBounds(true);
    // The recognizers reach their view weakly: one that outlives the view
    // (held by a touch in progress) does nothing.
    pan_ = std::make_shared<Pan>([](GestureRecognizer& g) {
        if (auto self = std::static_pointer_cast<ScrollView>(g.view()))
            self->handlePan(static_cast<PanGestureRecognizer&>(g));
    });
    pinch_ = std::make_shared<PinchGestureRecognizer>([](GestureRecognizer& g) {
        if (auto self = std::static_pointer_cast<ScrollView>(g.view()))
            self->handlePinch(static_cast<PinchGestureRecognizer&>(g));
    });
    addGestureRecognizer(pan_);
    addGestureRecognizer(pinch_);
}

// Offset ------------------------------------------------------------------------

void ScrollView::setContentOffset(Point offset)
{
    if (!isFinitePoint(offset))
        return;
    if (!motionApplying_ && motion_ == Motion::Animating)
        stopMotion();
    if (offset == contentOffset())
        return;
    auto keep = weak_from_this().lock();
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    layoutIfNeeded();
    notifyDidScroll();
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    if (!isFinitePoint(offset))
        return;
    animateTo(offset, zoomScale_, kScrollAnimationDuration);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    const Rect visible = bounds();
    Point target = visible.origin;
    const Rect r = rect.standardized();
    auto axis = [](double lo, double len, double rlo, double rlen) {
        if (rlo < lo || rlen > len)
            return rlo;
        if (rlo + rlen > lo + len)
            return rlo + rlen - len;
        return lo;
    };
    target.x = axis(visible.origin.x, visible.size.width, r.origin.x, r.size.width);
    target.y = axis(visible.origin.y, visible.size.height, r.origin.y, r.size.height);
    target = clampedOffset(target);
    if (target != visible.origin)
        setContentOffset(target, animated);
}

void ScrollView::notifyDidScroll()
{
    if (auto d = answering(delegate_, ScrollViewDelegate::Op::DidScroll))
        d->scrollViewDidScroll(*this);
}

void ScrollView::setContentSize(Size size)
{
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size == contentSize_)
        return;
    const Size old = contentSize_;
    contentSize_ = size;
    setNeedsLayout();
    displayChanged();
    auto observers = sizeObservers_;
    for (const SizeObserver& o : observers)
        o.observer(old, size);
}

void ScrollView::setContentInset(const EdgeInsets& inset)
{
    if (inset == contentInset_)
        return;
    contentInset_ = inset;
    setNeedsLayout();
}

void ScrollView::setScrollIndicatorInsets(const EdgeInsets& insets)
{
    indicatorInsets_ = insets;
    displayChanged();
}

Point ScrollView::minimumContentOffset() const
{
    return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const
{
    const Point lo = minimumContentOffset();
    const Size b = bounds().size;
    return {std::max(lo.x, contentSize_.width + contentInset_.right - b.width),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clampedOffset(Point offset) const
{
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {clampTo(offset.x, lo.x, hi.x), clampTo(offset.y, lo.y, hi.y)};
}

void ScrollView::addContentSizeObserver(ContentSizeObserver observer, const void* owner)
{
    if (observer)
        sizeObservers_.push_back({std::move(observer), owner});
}

void ScrollView::removeContentSizeObserver(const void* owner)
{
    sizeObservers_.erase(std::remove_if(sizeObservers_.begin(), sizeObservers_.end(),
                                        [owner](const SizeObserver& o) { return o.owner == owner; }),
                         sizeObservers_.end());
}

// Behaviour -------------------------------------------------------------------------

void ScrollView::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows)
{
    showsVertical_ = shows;
    displayChanged();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows)
{
    showsHorizontal_ = shows;
    displayChanged();
}

void ScrollView::setDecelerationRate(double rate)
{
    if (std::isfinite(rate))
        decelerationRate_ = std::clamp(rate, 0.0, 1.0);
}

bool ScrollView::canScrollHorizontally() const
{
    return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

bool ScrollView::canScrollVertically() const
{
    return alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

// Dragging ---------------------------------------------------------------------------

Point ScrollView::rubberBand(Point raw) const
{
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    auto axis = [this](double x, double a, double b) {
        if (x < a)
            return bounces_ ? a + (x - a) / 2 : a;
        if (x > b)
            return bounces_ ? b + (x - b) / 2 : b;
        return x;
    };
    return {axis(raw.x, lo.x, hi.x), axis(raw.y, lo.y, hi.y)};
}

void ScrollView::touchedDown()
{
    tracking_ = true;
    if (motion_ != Motion::None)
        stopMotion();
}

void ScrollView::handlePan(PanGestureRecognizer& pan)
{
    auto keep = weak_from_this().lock();
    switch (pan.state()) {
    case GestureState::Began: {
        stopMotion();
        tracking_ = dragging_ = true;
        // Where the drag starts, in the finger's terms (beyond an edge the
        // content moved at half the pace).
        const Point offset = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
        auto unband = [this](double x, double a, double b) {
            if (!bounces_)
                return x;
            return x < a ? a + (x - a) * 2 : x > b ? b + (x - b) * 2 : x;
        };
        dragStartRaw_ = {unband(offset.x, lo.x, hi.x), unband(offset.y, lo.y, hi.y)};
        if (auto d = answering(delegate_, ScrollViewDelegate::Op::WillBeginDragging))
            d->scrollViewWillBeginDragging(*this);
        if (!dragging_)
            return;
        [[fallthrough]];
    }
    case GestureState::Changed: {
        const Point delta = pan.locationInView(nullptr) - fingerDown_;
        const Point offset = contentOffset();
        Point raw = dragStartRaw_ - delta;
        if (!canScrollHorizontally())
            raw.x = offset.x;
        if (!canScrollVertically())
            raw.y = offset.y;
        Point next = rubberBand(raw);
        if (!canScrollHorizontally())
            next.x = offset.x;
        if (!canScrollVertically())
            next.y = offset.y;
        if (!(next == offset))
            setContentOffset(next);
        displayChanged();
        break;
    }
    case GestureState::Ended:
        endDrag(pan.velocityInView(nullptr));
        break;
    case GestureState::Cancelled:
    case GestureState::Failed:
        if (dragging_)
            endDrag({0, 0});
        break;
    case GestureState::Possible:
        break;
    }
}

void ScrollView::endDrag(Point fingerVelocity)
{
    auto keep = weak_from_this().lock();
    tracking_ = dragging_ = false;
    Point v{-fingerVelocity.x, -fingerVelocity.y}; // how the offset moves, points per second
    if (!canScrollHorizontally())
        v.x = 0;
    if (!canScrollVertically())
        v.y = 0;
    const Point offset = contentOffset();
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();

    Point target;
    if (pagingEnabled_) {
        const Size page = bounds().size;
        auto axis = [](double x, double start, double speed, double size, double a, double b) {
            if (size <= 0)
                return clampTo(x, a, b);
            const double pos = x / size;
            double p = speed > kPageFlickSpeed ? std::ceil(pos - 1e-6)
                : speed < -kPageFlickSpeed     ? std::floor(pos + 1e-6)
                                               : std::round(pos);
            const double startPage = std::round(start / size);
            p = clampTo(p, startPage - 1, startPage + 1);
            return clampTo(p * size, a, b);
        };
        target = {axis(offset.x, dragStartRaw_.x, v.x, page.width, lo.x, hi.x),
                  axis(offset.y, dragStartRaw_.y, v.y, page.height, lo.y, hi.y)};
    } else {
        const double rate = decelerationRate_;
        const double reach = rate > 0 && rate < 1 ? -1 / (1000 * std::log(rate)) : rate >= 1 ? 1e6 : 0;
        target = clampedOffset(offset + v * reach);
    }
    Point requested = target;
    if (auto d = answering(delegate_, ScrollViewDelegate::Op::WillEndDragging))
        d->scrollViewWillEndDragging(*this, v * 0.001, requested);
    const bool steered = pagingEnabled_ || !(requested == target);
    const Point now = contentOffset();
    bool moving;
    if (steered) {
        requested = clampedOffset(requested);
        moving = std::hypot(requested.x - now.x, requested.y - now.y) > 1e-6;
    } else {
        moving = !(clampedOffset(now) == now) || std::abs(v.x) >= kRestingSpeed || std::abs(v.y) >= kRestingSpeed;
    }
    if (auto d = answering(delegate_, ScrollViewDelegate::Op::DidEndDragging))
        d->scrollViewDidEndDragging(*this, moving);
    if (!moving) {
        displayChanged();
        return;
    }
    if (auto d = answering(delegate_, ScrollViewDelegate::Op::WillBeginDecelerating))
        d->scrollViewWillBeginDecelerating(*this);
    if (dragging_ || motion_ != Motion::None)
        return; // the delegate started something else
    const Point from = contentOffset();
    const double t = base::now();
    if (steered) {
        double duration = kPagingDuration;
        if (!pagingEnabled_) {
            const double speed = std::hypot(v.x, v.y);
            const double distance = std::hypot(requested.x - from.x, requested.y - from.y);
            duration = speed > 0 ? std::clamp(2 * distance / speed, 0.2, 0.8) : 0.3;
        }
        axisX_->ease(from.x, requested.x, t, duration, TimingCurve::EaseOut);
        axisY_->ease(from.y, requested.y, t, duration, TimingCurve::EaseOut);
    } else {
        for (auto [axis, speed, x, a, b] : {std::tuple{axisX_.get(), v.x, from.x, lo.x, hi.x},
                                            std::tuple{axisY_.get(), v.y, from.y, lo.y, hi.y}}) {
            axis->velocity = speed;
            axis->mode = x < a || x > b ? Axis::Mode::Spring : Axis::Mode::Decay;
        }
    }
    startMotion(Motion::Decelerating);
}

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (&recognizer == pan_.get()) {
        if (!scrollEnabled_)
            return false;
        const bool h = canScrollHorizontally(), v = canScrollVertically();
        const Point d = recognizer.locationInView(nullptr) - fingerDown_;
        if (!h && !v)
            return false;
        if (!h && std::abs(d.x) > std::abs(d.y))
            return false; // a sideways drag belongs to something else
        if (!v && std::abs(d.y) > std::abs(d.x))
            return false;
        return true;
    }
    if (&recognizer == pinch_.get())
        return maximumZoomScale_ > minimumZoomScale_ && zoomView() != nullptr;
    return View::gestureRecognizerShouldBegin(recognizer);
}

void ScrollView::scrollWheel(double dx, double dy)
{
    const bool h = canScrollHorizontally() && dx != 0, v = canScrollVertically() && dy != 0;
    if (!scrollEnabled_ || (!h && !v)) {
        View::scrollWheel(dx, dy);
        return;
    }
    stopMotion();
    const Point offset = contentOffset();
    setContentOffset(clampedOffset({offset.x + (h ? dx : 0), offset.y + (v ? dy : 0)}));
}

// Movement ---------------------------------------------------------------------------

void ScrollView::startMotion(Motion kind)
{
    motion_ = kind;
    lastTick_ = base::now();
    if (!ticker_ || !ticker_->isValid()) {
        std::weak_ptr<View> weak = weak_from_this();
        ticker_ = base::Timer::scheduled(kFrameInterval, true, [weak](base::Timer&) {
            if (auto self = weak.lock())
                static_cast<ScrollView*>(self.get())->tick();
        });
    }
    displayChanged();
}

void ScrollView::stopMotion()
{
    motion_ = Motion::None;
    axisX_->mode = axisY_->mode = axisZoom_->mode = Axis::Mode::Idle;
    axisX_->velocity = axisY_->velocity = 0;
    scrollingToTop_ = animatingZoom_ = false;
    if (ticker_)
        ticker_->invalidate();
    ticker_.reset();
}

void ScrollView::applyOffsetFromMotion(Point offset)
{
    const bool was = motionApplying_;
    motionApplying_ = true;
    setContentOffset(offset);
    motionApplying_ = was;
}

void ScrollView::tick()
{
    auto keep = weak_from_this().lock();
    const double now = base::now();
    const double dt = now - lastTick_;
    lastTick_ = now;
    if (motion_ == Motion::None || dt <= 0)
        return;
    const Point offset = contentOffset();
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    const Point next{axisX_->step(offset.x, lo.x, hi.x, dt, now, decelerationRate_, bounces_),
                     axisY_->step(offset.y, lo.y, hi.y, dt, now, decelerationRate_, bounces_)};
    const Motion kind = motion_;
    if (axisZoom_->mode != Axis::Mode::Idle) {
        const double scale = axisZoom_->step(zoomScale_, 0, 1e9, dt, now, 1, false);
        const bool was = motionApplying_;
        motionApplying_ = true;
        applyZoom(scale, next);
        motionApplying_ = was;
    } else if (!(next == offset)) {
        applyOffsetFromMotion(next);
    }
    if (motion_ != kind)
        return; // the delegate stopped or replaced the movement
    if (axisX_->mode == Axis::Mode::Idle && axisY_->mode == Axis::Mode::Idle && axisZoom_->mode == Axis::Mode::Idle)
        finishMotion();
}

void ScrollView::finishMotion()
{
    const Motion kind = motion_;
    const bool toTop = scrollingToTop_, zoom = animatingZoom_;
    stopMotion();
    displayChanged();
    if (kind == Motion::Decelerating) {
        if (auto d = answering(delegate_, ScrollViewDelegate::Op::DidEndDecelerating))
            d->scrollViewDidEndDecelerating(*this);
    } else if (kind == Motion::Animating) {
        if (zoom) {
            if (auto d = answering(delegate_, ScrollViewDelegate::Op::DidEndZooming))
                d->scrollViewDidEndZooming(*this, zoomView().get(), zoomScale_);
        } else if (toTop) {
            if (auto d = answering(delegate_, ScrollViewDelegate::Op::DidScrollToTop))
                d->scrollViewDidScrollToTop(*this);
        } else if (auto d = answering(delegate_, ScrollViewDelegate::Op::DidEndScrollingAnimation)) {
            d->scrollViewDidEndScrollingAnimation(*this);
        }
    }
}

void ScrollView::animateTo(Point offset, double scale, double duration)
{
    stopMotion();
    const Point from = contentOffset();
    const double t = base::now();
    axisX_->ease(from.x, offset.x, t, duration, TimingCurve::EaseInOut);
    axisY_->ease(from.y, offset.y, t, duration, TimingCurve::EaseInOut);
    if (scale != zoomScale_) {
        axisZoom_->ease(zoomScale_, scale, t, duration, TimingCurve::EaseInOut);
        animatingZoom_ = true;
    }
    startMotion(Motion::Animating);
}

bool ScrollView::scrollToTopInTree(View& root)
{
    std::vector<std::shared_ptr<ScrollView>> found;
    std::function<void(const std::shared_ptr<View>&)> walk = [&](const std::shared_ptr<View>& v) {
        if (!v || v->isHidden() || v->alpha() < 0.01)
            return;
        if (auto s = std::dynamic_pointer_cast<ScrollView>(v); s && s->scrollsToTop())
            found.push_back(s);
        for (const auto& child : v->subviews())
            walk(child);
    };
    walk(root.weak_from_this().lock());
    if (found.size() != 1)
        return false;
    ScrollView& s = *found.front();
    if (auto d = answering(s.delegate_, ScrollViewDelegate::Op::ShouldScrollToTop); d && !d->scrollViewShouldScrollToTop(s))
        return false;
    const Point target{s.contentOffset().x, s.minimumContentOffset().y};
    s.animateTo(target, s.zoomScale_, kScrollAnimationDuration);
    s.scrollingToTop_ = true;
    return true;
}

// Zoom ---------------------------------------------------------------------------------

std::shared_ptr<View> ScrollView::zoomView()
{
    if (auto d = answering(delegate_, ScrollViewDelegate::Op::ViewForZooming))
        return d->viewForZoomingInScrollView(*this);
    return nullptr;
}

void ScrollView::applyZoom(double scale, Point offset)
{
    auto view = zoomView();
    if (!view || !(scale > 0) || !std::isfinite(scale))
        return;
    zoomScale_ = scale;
    const Size b = view->bounds().size;
    view->setTransform(Transform::scale(scale, scale));
    view->setCenter({b.width * scale / 2, b.height * scale / 2});
    setContentSize({b.width * scale, b.height * scale});
    if (auto d = answering(delegate_, ScrollViewDelegate::Op::DidZoom))
        d->scrollViewDidZoom(*this);
    setContentOffset(offset);
}

void ScrollView::setMinimumZoomScale(double scale)
{
    if (scale > 0 && std::isfinite(scale))
        minimumZoomScale_ = scale;
}

void ScrollView::setMaximumZoomScale(double scale)
{
    if (scale > 0 && std::isfinite(scale))
        maximumZoomScale_ = scale;
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    auto view = zoomView();
    if (!view || !std::isfinite(scale))
        return;
    scale = clampTo(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    // Keep the middle of what is seen in the middle.
    const Size b = bounds().size;
    const Point mid{(contentOffset().x + b.width / 2) / zoomScale_, (contentOffset().y + b.height / 2) / zoomScale_};
    const Size z = view->bounds().size;
    const Point lo = minimumContentOffset();
    const Point hi{std::max(lo.x, z.width * scale + contentInset_.right - b.width),
                   std::max(lo.y, z.height * scale + contentInset_.bottom - b.height)};
    const Point offset{clampTo(mid.x * scale - b.width / 2, lo.x, hi.x), clampTo(mid.y * scale - b.height / 2, lo.y, hi.y)};
    if (animated)
        animateTo(offset, scale, kScrollAnimationDuration);
    else
        applyZoom(scale, offset);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated)
{
    auto view = zoomView();
    const Rect r = rect.standardized();
    if (!view || r.size.width <= 0 || r.size.height <= 0)
        return;
    const Size b = bounds().size;
    const double scale = clampTo(std::min(b.width / r.size.width, b.height / r.size.height), minimumZoomScale_,
                                 std::max(minimumZoomScale_, maximumZoomScale_));
    const Size z = view->bounds().size;
    const Point lo = minimumContentOffset();
    const Point hi{std::max(lo.x, z.width * scale + contentInset_.right - b.width),
                   std::max(lo.y, z.height * scale + contentInset_.bottom - b.height)};
    const Point offset{clampTo(r.midX() * scale - b.width / 2, lo.x, hi.x),
                       clampTo(r.midY() * scale - b.height / 2, lo.y, hi.y)};
    if (animated) {
        animateTo(offset, scale, kScrollAnimationDuration);
        animatingZoom_ = true;
    } else {
        applyZoom(scale, offset);
    }
}

void ScrollView::handlePinch(PinchGestureRecognizer& pinch)
{
    auto keep = weak_from_this().lock();
    auto view = zoomView();
    if (!view)
        return;
    const Point inView = pinch.locationInView(this); // content coordinates
    switch (pinch.state()) {
    case GestureState::Began:
        stopMotion();
        zooming_ = true;
        pinchStartScale_ = zoomScale_;
        pinchAnchor_ = inView * (1 / zoomScale_);
        if (auto d = answering(delegate_, ScrollViewDelegate::Op::WillBeginZooming))
            d->scrollViewWillBeginZooming(*this, view.get());
        [[fallthrough]];
    case GestureState::Changed: {
        double scale = pinchStartScale_ * pinch.scale;
        const double lo = minimumZoomScale_, hi = std::max(minimumZoomScale_, maximumZoomScale_);
        if (scale < lo)
            scale = bouncesZoom_ ? lo * std::sqrt(scale / lo) : lo;
        else if (scale > hi)
            scale = bouncesZoom_ ? hi * std::sqrt(scale / hi) : hi;
        const Point onScreen = inView - contentOffset();
        applyZoom(scale, pinchAnchor_ * scale - onScreen);
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
        zooming_ = false;
        const double scale = clampTo(zoomScale_, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
        const Size b = bounds().size, z = view->bounds().size;
        const Point lo = minimumContentOffset();
        const Point hi{std::max(lo.x, z.width * scale + contentInset_.right - b.width),
                       std::max(lo.y, z.height * scale + contentInset_.bottom - b.height)};
        const Point offset = contentOffset();
        // The point under the fingers stays there at the resting scale.
        const Point wanted = pinchAnchor_ * scale - (inView - offset);
        const Point target{clampTo(wanted.x, lo.x, hi.x), clampTo(wanted.y, lo.y, hi.y)};
        if (scale != zoomScale_ || !(target == offset)) {
            animateTo(target, scale, kZoomBounceDuration);
            animatingZoom_ = true;
        } else if (auto d = answering(delegate_, ScrollViewDelegate::Op::DidEndZooming)) {
            d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
        }
        break;
    }
    default:
        break;
    }
}

// Indicators ---------------------------------------------------------------------------

Rect ScrollView::overlayExtent(const Rect& bounds) const
{
    return bounds;
}

void ScrollView::drawOverlay(QPainter& painter, const Rect& rect)
{
    if (!tracking_ && !dragging_ && motion_ == Motion::None)
        return;
    const QColor color(0, 0, 0, 90);
    constexpr double kThickness = 2.5, kMargin = 2.5, kMinimumLength = 36;
    auto bar = [&](const QRectF& r) {
        QPainterPath path;
        path.addRoundedRect(r, kThickness / 2, kThickness / 2);
        painter.fillPath(path, color);
    };
    const EdgeInsets in = indicatorInsets_;
    if (showsVertical_ && contentSize_.height > rect.size.height) {
        const double track = rect.size.height - in.top - in.bottom - 2 * kMargin;
        const double total = contentSize_.height + contentInset_.top + contentInset_.bottom;
        const double length = std::max(kMinimumLength, track * rect.size.height / total);
        const double range = total - rect.size.height;
        const double k = range > 0 ? clampTo((rect.origin.y + contentInset_.top) / range, 0, 1) : 0;
        bar(QRectF(rect.maxX() - kMargin - kThickness - in.right, rect.origin.y + in.top + kMargin + (track - length) * k,
                   kThickness, length));
    }
    if (showsHorizontal_ && contentSize_.width > rect.size.width) {
        const double track = rect.size.width - in.left - in.right - 2 * kMargin;
        const double total = contentSize_.width + contentInset_.left + contentInset_.right;
        const double length = std::max(kMinimumLength, track * rect.size.width / total);
        const double range = total - rect.size.width;
        const double k = range > 0 ? clampTo((rect.origin.x + contentInset_.left) / range, 0, 1) : 0;
        bar(QRectF(rect.origin.x + in.left + kMargin + (track - length) * k, rect.maxY() - kMargin - kThickness - in.bottom,
                   length, kThickness));
    }
}

} // namespace ui
