/*
 * Implements the view tree. Geometry is stored as bounds, centre and transform, and the frame is
 * derived from them. Subviews added before a view is owned by a shared_ptr wait in a pending list
 * until it is. One process-wide layout queue is drained by a task on the main loop, and
 * layoutIfNeeded walks the marked subtrees. Setters of animatable properties report the shown
 * value and the new value to AnimationAccess before storing, and the presentation getters read the
 * in-flight values back. Display changes stamp a fresh drawing serial up the ancestor chain and
 * call the root's listener. The file also holds hit-testing, one process-wide first-responder
 * slot, the responder chain defaults and layer styling with a timed mask-path animation.
 */
#include "platform/views/view.h"

#include "platform/base/dispatch.h"
#include "platform/views/animation_state.h"
#include "platform/views/gesture.h"
#include "platform/views/window.h"

#include <QtDebug>

#include <algorithm>
#include <limits>
#include <cmath>

namespace ui {

// Content mode ---------------------------------------------------------------

Rect contentRect(ContentMode mode, Size content, const Rect& bounds)
{
    // Scaling modes return a rect of the scaled size. The other modes keep the content's size and
    // only place it, centred unless the mode pins an edge.
    const double bw = bounds.size.width, bh = bounds.size.height;
    const double cw = content.width, ch = content.height;
    const double x0 = bounds.origin.x, y0 = bounds.origin.y;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // Content with no size cannot be scaled, so the whole bounds is used rather than dividing
        // by zero.
        if (cw <= 0 || ch <= 0)
            return bounds;
        // Fit takes the smaller ratio so all the content shows; fill takes the larger so the
        // bounds is covered. With bounds 200×100 and content 50×50, fit uses k = 2 and gives
        // 100×100 at x 50, while fill uses k = 4 and gives 200×200 at y -50.
        const double k = mode == ContentMode::ScaleAspectFit ? std::min(bw / cw, bh / ch)
                                                             : std::max(bw / cw, bh / ch);
        const double w = cw * k, h = ch * k;
        return {{x0 + (bw - w) / 2, y0 + (bh - h) / 2}, {w, h}};
    }
    default:
        break;
    }
    // Centred by default, for Center and any mode not listed. The switch below overrides only the
    // axes a mode pins. Content larger than the bounds gets a negative offset and overhangs both
    // sides.
    double x = x0 + (bw - cw) / 2, y = y0 + (bh - ch) / 2;
    switch (mode) {
    case ContentMode::Top: y = y0; break;
    case ContentMode::Bottom: y = y0 + bh - ch; break;
    case ContentMode::Left: x = x0; break;
    case ContentMode::Right: x = x0 + bw - cw; break;
    case ContentMode::TopLeft: x = x0, y = y0; break;
    case ContentMode::TopRight: x = x0 + bw - cw, y = y0; break;
    case ContentMode::BottomLeft: x = x0, y = y0 + bh - ch; break;
    case ContentMode::BottomRight: x = x0 + bw - cw, y = y0 + bh - ch; break;
    default: break;
    }
    return {{x, y}, content};
}

// Layout passes ----------------------------------------------------------------

namespace {

// The views waiting for a layout pass, with the id of the posted task that will run the pass.
struct LayoutQueue {
    // Each view at most once (View::layoutQueued_ says it is here); a view
    // that went away while waiting leaves an expired entry until the pass,
    // or until the queue has grown to `sweepAt` and sheds such entries.
    std::vector<std::weak_ptr<View>> pending;
    // setNeedsLayout sweeps out expired entries once the list reaches this size. The limit is
    // reset to 64 on each pass and raised to twice the surviving count after each sweep, so sweeps
    // stay rare as the queue grows.
    std::size_t sweepAt = 64;
    // Zero when no pass is posted.
    base::TaskId task = 0;
};

LayoutQueue& layoutQueue()
{
    static LayoutQueue queue;
    return queue;
}

} // namespace

// Drains the queue and lays out each distinct root once. Views that share a root get a single
// walk, because layoutIfNeeded on a root reaches every marked subtree below it.
void View::runLayoutPass()
{
    LayoutQueue& q = layoutQueue();
    q.task = 0;
    // The queue is emptied before any layout runs, so setNeedsLayout calls made during the pass
    // queue afresh and post a new task instead of being lost.
    auto pending = std::move(q.pending);
    // A moved-from vector is valid but unspecified; clear makes sure it is empty.
    q.pending.clear();
    q.sweepAt = 64;
    std::vector<std::shared_ptr<View>> roots;
    for (const auto& weak : pending) {
        if (auto view = weak.lock()) {
            // Cleared so the view can queue again. Expired entries have no flag left to clear.
            view->layoutQueued_ = false;
            auto root = view->rootView();
            // Duplicate roots are skipped so each tree is walked only once.
            if (std::find(roots.begin(), roots.end(), root) == roots.end())
                roots.push_back(root);
        }
    }
    for (const auto& root : roots)
        root->layoutIfNeeded();
}

std::size_t layoutQueueLength()
{
    return layoutQueue().pending.size();
}

// View ---------------------------------------------------------------------------

namespace {

// The last drawing serial handed out (main thread only).
std::uint64_t lastDrawingSerial = 0;

} // namespace

// Each new view takes a fresh serial, greater than every one handed out before.
View::View() : drawingSerial_(++lastDrawingSerial) {}

View::View(const Rect& frame) : drawingSerial_(++lastDrawingSerial)
{
    // Stores a centre and bounds rather than a frame: a frame of (10, 20, 100, 50) gives centre
    // (60, 45) and bounds (0, 0, 100, 50).
    center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    bounds_ = {{0, 0}, frame.size};
}

View::~View() = default;

namespace {
// The transform from a view's own space to its superview's: its bounds'
// anchor point goes to its centre, turned by its transform about it.
Transform placed(const Rect& bounds, const Point& center, const Transform& transform, const Point& anchor)
{
    // The anchor point in bounds coordinates: anchor (0.5, 0.5) on bounds (0, 0, 100, 50) gives
    // (50, 25).
    const double bx = bounds.origin.x + bounds.size.width * anchor.x;
    const double by = bounds.origin.y + bounds.size.height * anchor.y;
    // Without a transform this is a pure shift: centre (60, 45) minus anchor (50, 25) moves the
    // origin to (10, 20).
    if (transform.isIdentity())
        return Transform::translation(center.x - bx, center.y - by);
    // Otherwise the anchor is moved to the origin, turned by the transform about it, then moved to
    // the centre. concat applies its first argument first, as everywhere in this file.
    return Transform::concat(Transform::concat(Transform::translation(-bx, -by), transform),
                             Transform::translation(center.x, center.y));
}
} // namespace

Transform View::toSuperviewTransform() const
{
    return placed(bounds_, center_, transform_, layer_.anchorPoint());
}

Transform View::shownToSuperviewTransform() const
{
    // While an own animation runs, the in-flight values place the view where it is shown, so
    // hit-testing follows the screen. Otherwise the model values are used.
    if (!hasOwnRunningAnimations())
        return toSuperviewTransform();
    return placed(presentationBounds(), presentationCenter(), presentationTransform(), layer_.anchorPoint());
}

Transform View::toRootTransform() const
{
    Transform t = toSuperviewTransform();
    // Adds each ancestor's placement up to, but not including, the root, so root coordinates are
    // the root's own space.
    for (auto parent = superview(); parent; parent = parent->superview()) {
        if (!parent->superview())
            break; // the root's own placement is not part of its coordinates
        t = Transform::concat(t, parent->toSuperviewTransform());
    }
    // A view without a superview is the root, so its own coordinates are root coordinates.
    if (!superview())
        return Transform::identity();
    return t;
}

Rect View::frame() const
{
    const Point anchor = layer_.anchorPoint();
    // The bounds placed with the anchor at the origin: size 100×50 with anchor (0.5, 0.5) gives
    // (-50, -25, 100, 50). Shifting by the centre then gives the frame.
    const Rect local{{-bounds_.size.width * anchor.x, -bounds_.size.height * anchor.y}, bounds_.size};
    if (transform_.isIdentity())
        return local.offsetBy(center_.x, center_.y);
    return transform_.apply(local).offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& frame)
{
    Size size = frame.size;
    if (!transform_.isIdentity()) {
        // Solve |a|w + |c|h = W, |b|w + |d|h = H for the untransformed size.
        const double a = std::abs(transform_.a), b = std::abs(transform_.b);
        const double c = std::abs(transform_.c), d = std::abs(transform_.d);
        const double det = a * d - b * c;
        // With a 90° turn, a = d = 0, b = c = 1 and det = -1, so a frame of 50×100 gives an
        // untransformed size of 100×50.
        if (std::abs(det) > 1e-9) {
            size = {(d * frame.size.width - c * frame.size.height) / det,
                    (a * frame.size.height - b * frame.size.width) / det};
        } else {
            // A matrix that cannot be solved, such as 45° where all four entries are equal, keeps
            // the old size, so only the centre moves.
            size = bounds_.size;
        }
    }
    const Point anchor = layer_.anchorPoint();
    // The centre is the anchor's position within the new frame.
    setCenterInternal({frame.origin.x + frame.size.width * anchor.x, frame.origin.y + frame.size.height * anchor.y});
    // The bounds origin, which is the scroll offset, is kept.
    setBoundsInternal({bounds_.origin, size});
}

void View::setBounds(const Rect& bounds)
{
    setBoundsInternal(bounds);
}

void View::setCenter(Point center)
{
    setCenterInternal(center);
}

void View::setCenterInternal(Point center)
{
    // Setting the value it has (layout passes do) leaves a running animation alone.
    if (center == center_ && !AnimationAccess::capturing())
        return;
    // Reported even when the value is unchanged while an animation block is capturing, so setting
    // the current value there still records an entry. The from value is the value shown right now.
    AnimationAccess::willChange(*this, AnimatedProperty::Center,
                                AnimationAccess::present(*this, AnimatedProperty::Center, center_), center);
    // Only a real change is stored and redrawn.
    if (center == center_)
        return;
    center_ = center;
    displayChanged();
}

void View::setBoundsInternal(const Rect& bounds)
{
    if (bounds == bounds_ && !AnimationAccess::capturing())
        return;
    AnimationAccess::willChange(*this, AnimatedProperty::Bounds, presentationBounds(), bounds);
    if (bounds == bounds_)
        return;
    const Rect old = bounds_;
    bounds_ = bounds;
    // A size change first resizes autoresizing children against the old size. An origin-only
    // change is a scroll and needs only a layout.
    if (old.size != bounds.size) {
        resizeSubviews(old.size);
        setNeedsLayout();
    } else {
        setNeedsLayout(); // scrolled
    }
    displayChanged();
}

void View::setTransform(const Transform& transform)
{
    if (transform == transform_ && !AnimationAccess::capturing())
        return;
    AnimationAccess::willChange(*this, AnimatedProperty::Transform,
                                AnimationAccess::present(*this, AnimatedProperty::Transform, transform_), transform);
    if (transform == transform_)
        return;
    transform_ = transform;
    displayChanged();
}

double View::right() const
{
    const Rect f = frame();
    return f.origin.x + f.size.width;
}

double View::bottom() const
{
    const Rect f = frame();
    return f.origin.y + f.size.height;
}

void View::setLeft(double left)
{
    // Each edge and size setter edits the current frame and sets it back through setFrame, so with
    // a transform the bounds size comes from the solve there.
    Rect f = frame();
    f.origin.x = left;
    setFrame(f);
}

void View::setTop(double top)
{
    Rect f = frame();
    f.origin.y = top;
    setFrame(f);
}

void View::setRight(double right)
{
    Rect f = frame();
    // Keeps the width and moves the origin: right 300 with width 100 gives x 200.
    f.origin.x = right - f.size.width;
    setFrame(f);
}

void View::setBottom(double bottom)
{
    Rect f = frame();
    f.origin.y = bottom - f.size.height;
    setFrame(f);
}

void View::setWidth(double width)
{
    Rect f = frame();
    f.size.width = width;
    setFrame(f);
}

void View::setHeight(double height)
{
    Rect f = frame();
    f.size.height = height;
    setFrame(f);
}

void View::setOrigin(Point origin)
{
    Rect f = frame();
    f.origin = origin;
    setFrame(f);
}

void View::setSize(Size size)
{
    Rect f = frame();
    f.size = size;
    setFrame(f);
}

// Presentation -------------------------------------------------------------------

Point View::presentationCenter() const
{
    // The centre from property animations, which layer animations may then adjust. Only the centre
    // is kept; the alpha and transform passed in are scratch values.
    Point c = std::get<Point>(AnimationAccess::present(*this, AnimatedProperty::Center, center_));
    double alpha = 0;
    Transform t;
    AnimationAccess::applyLayerAnimations(*this, c, alpha, t);
    return c;
}

Rect View::presentationBounds() const
{
    return std::get<Rect>(AnimationAccess::present(*this, AnimatedProperty::Bounds, bounds_));
}

double View::presentationAlpha() const
{
    Point c;
    // Alpha from property animations, then adjusted by layer animations. The centre and transform
    // passed in are discarded.
    double alpha = std::get<double>(AnimationAccess::present(*this, AnimatedProperty::Alpha, alpha_));
    Transform t;
    AnimationAccess::applyLayerAnimations(*this, c, alpha, t);
    return alpha;
}

Color View::presentationBackgroundColor() const
{
    return std::get<Color>(AnimationAccess::present(*this, AnimatedProperty::BackgroundColor, backgroundColor_));
}

Transform View::presentationTransform() const
{
    Point c;
    double alpha = 0;
    // The transform from property animations, then adjusted by layer animations.
    Transform t = std::get<Transform>(AnimationAccess::present(*this, AnimatedProperty::Transform, transform_));
    AnimationAccess::applyLayerAnimations(*this, c, alpha, t);
    return t;
}

Rect View::presentationFrame() const
{
    const Rect b = presentationBounds();
    const Point c = presentationCenter();
    const Transform t = presentationTransform();
    const Point anchor = layer_.anchorPoint();
    const Rect local{{-b.size.width * anchor.x, -b.size.height * anchor.y}, b.size};
    // Built like frame() but from in-flight values, and the transform is always applied.
    return t.apply(local).offsetBy(c.x, c.y);
}

// Conversion -----------------------------------------------------------------------

Point View::convertPointTo(Point point, const View* other) const
{
    // Both directions go through root space. A null view stands for root coordinates.
    const Point inRoot = toRootTransform().apply(point);
    return other ? other->toRootTransform().inverted().apply(inRoot) : inRoot;
}

Point View::convertPointFrom(Point point, const View* other) const
{
    // The point is lifted from the other view to root space, then brought down into this view.
    const Point inRoot = other ? other->toRootTransform().apply(point) : point;
    return toRootTransform().inverted().apply(inRoot);
}

Rect View::convertRectTo(const Rect& rect, const View* other) const
{
    Transform t = toRootTransform();
    // This view to root, then root to the other view, combined into one transform.
    if (other)
        t = Transform::concat(t, other->toRootTransform().inverted());
    return t.apply(rect);
}

Rect View::convertRectFrom(const Rect& rect, const View* other) const
{
    Transform t = other ? other->toRootTransform() : Transform::identity();
    // From the other view (or root) up to root, then down into this view.
    t = Transform::concat(t, toRootTransform().inverted());
    return t.apply(rect);
}

// Looks --------------------------------------------------------------------------

void View::setAlpha(double alpha)
{
    // NaN becomes 0 and other values are clamped to [0, 1]: 1.5 stores 1. This happens before the
    // comparison, so an out-of-range write of the current value does nothing.
    alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_ && !AnimationAccess::capturing())
        return;
    AnimationAccess::willChange(*this, AnimatedProperty::Alpha,
                                AnimationAccess::present(*this, AnimatedProperty::Alpha, alpha_), alpha);
    if (alpha == alpha_)
        return;
    alpha_ = alpha;
    displayChanged();
}

void View::setHidden(bool hidden)
{
    // Hidden is not animated, so there is no capture; it only redraws when it changes.
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    displayChanged();
}

void View::setBackgroundColor(const Color& color)
{
    if (color == backgroundColor_ && !AnimationAccess::capturing())
        return;
    AnimationAccess::willChange(*this, AnimatedProperty::BackgroundColor, presentationBackgroundColor(), color);
    if (color == backgroundColor_)
        return;
    backgroundColor_ = color;
    displayChanged();
}

void View::setClipsToBounds(bool clips)
{
    if (clips == clipsToBounds_)
        return;
    clipsToBounds_ = clips;
    displayChanged();
}

void View::setContentMode(ContentMode mode)
{
    if (mode == contentMode_)
        return;
    contentMode_ = mode;
    displayChanged();
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // Searched depth-first, this view first and then each subtree in subview order, and the first
    // match wins. Pending subviews are not searched.
    if (tag_ == tag)
        return weak_from_this().lock();
    for (const auto& child : subviews_) {
        if (auto found = child->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

// Tree -----------------------------------------------------------------------------

void View::detachChild(const View* child)
{
    // Removes only the list entry; clearing the child's superview link is left to the caller.
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [child](const auto& v) { return v.get() == child; });
    if (it != subviews_.end())
        subviews_.erase(it);
}

const std::vector<std::shared_ptr<View>>& View::subviews() const
{
    // This const accessor may adopt pending children, hence the cast, so callers always see them.
    if (!pendingSubviews_.empty())
        const_cast<View*>(this)->adoptPendingSubviews();
    return subviews_;
}

void View::adoptPendingSubviews()
{
    // Children can point back at this view only once it is owned by a shared_ptr.
    if (pendingSubviews_.empty() || weak_from_this().expired())
        return;
    // The list is moved out first because insertSubview calls back into this function, which then
    // finds it empty. Each child joins at its recorded index, clamped to the list's end.
    auto pending = std::move(pendingSubviews_);
    pendingSubviews_.clear();
    for (auto& [child, index] : pending)
        insertSubview(child, index);
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index)
{
    // A copy first: `view` may refer into a list that changes below, and the
    // old superview may hold the last reference.
    const std::shared_ptr<View> keep = view;
    // A null view, or this view itself, is ignored.
    if (!keep || keep.get() == this)
        return;
    auto self = weak_from_this();
    if (self.expired()) {
        // Still being made: the view joins once this one is in a shared_ptr.
        pendingSubviews_.emplace_back(keep, index);
        return;
    }
    // Earlier pending children join first, so the index refers to the full list.
    adoptPendingSubviews();
    // Refuses cycles: this also catches the new view being an ancestor of this one.
    if (isDescendantOf(keep.get())) {
        qWarning("ui::View: cannot add a view to its own subtree");
        return;
    }
    // A view moved from another parent is removed there, and that tree redraws.
    if (auto old = keep->superview()) {
        old->detachChild(keep.get());
        old->markDrawingChanged();
    }
    keep->superview_ = self;
    // An index past the end appends, so the maximum size_t always puts the view on top.
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), keep);
    keep->adoptPendingSubviews();
    // Pending layout inside the moved subtree is carried up to its new ancestors, so their passes
    // reach it.
    if (keep->subtreeNeedsLayout_)
        markSubtreeNeedsLayout();
    // Both views are marked: the child now sits in a new superview, and this view's layout may
    // depend on its children.
    keep->setNeedsLayout();
    setNeedsLayout();
    displayChanged();
}

void View::addSubview(const std::shared_ptr<View>& viewRef)
{
    const std::shared_ptr<View> view = viewRef;
    // Counted after a possible removal from this same view.
    if (view && view->superview().get() == this)
        detachChild(view.get());
    // Past any end: on top, also for views added while this one is being
    // made (they join in the order they were added).
    insertSubview(view, std::numeric_limits<size_t>::max());
}

void View::insertSubviewBelow(const std::shared_ptr<View>& viewRef, const View* sibling)
{
    const std::shared_ptr<View> view = viewRef;
    // The sibling is looked up after the moved view is detached, so the index refers to the list
    // without it. A sibling that is not a child, or is null, puts the view on top.
    if (view && view->superview().get() == this)
        detachChild(view.get());
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [sibling](const auto& v) { return v.get() == sibling; });
    insertSubview(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& viewRef, const View* sibling)
{
    const std::shared_ptr<View> view = viewRef;
    // As for insertSubviewBelow, but one place higher. A missing sibling also puts the view on
    // top.
    if (view && view->superview().get() == this)
        detachChild(view.get());
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [sibling](const auto& v) { return v.get() == sibling; });
    insertSubview(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::bringSubviewToFront(const View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [view](const auto& v) { return v.get() == view; });
    if (it == subviews_.end() || it + 1 == subviews_.end())
        return;
    // rotate moves the view to the end and keeps the others' order. The last subview is frontmost,
    // and hitTest tries it first.
    std::rotate(it, it + 1, subviews_.end());
    displayChanged();
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [view](const auto& v) { return v.get() == view; });
    if (it == subviews_.end() || it == subviews_.begin())
        return;
    // Moves the view to the start of the list, the back, keeping the others' order.
    std::rotate(subviews_.begin(), it, it + 1);
    displayChanged();
}

void View::removeFromSuperview()
{
    auto parent = superview();
    if (!parent)
        return;
    auto keep = weak_from_this().lock(); // finish this call even if the parent held the last reference
    // A view being edited stops editing when it leaves the screen (its
    // keyboard goes with it).
    if (auto editing = currentFirstResponder(); editing && editing->isDescendantOf(this))
        endEditing(true);
    // The parent's tree redraws without this view.
    parent->displayChanged();
    // The link is cleared before the list entry is erased. keep holds this view alive across the
    // erase.
    superview_.reset();
    parent->detachChild(this);
}

bool View::isDescendantOf(const View* view) const
{
    if (!view)
        return false;
    if (view == this)
        return true;
    // Walks up the ancestors; a view also counts as a descendant of itself.
    for (auto parent = superview(); parent; parent = parent->superview()) {
        if (parent.get() == view)
            return true;
    }
    return false;
}

std::shared_ptr<Window> View::window() const
{
    // Starts at this view, so a root that is itself a Window returns itself. Null when the root is
    // not a Window.
    std::shared_ptr<View> root = std::const_pointer_cast<View>(weak_from_this().lock());
    for (auto parent = superview(); parent; parent = parent->superview())
        root = parent;
    return std::dynamic_pointer_cast<Window>(root);
}

std::shared_ptr<View> View::rootView()
{
    auto root = weak_from_this().lock();
    for (auto parent = superview(); parent; parent = parent->superview())
        root = parent;
    return root;
}

// Autoresizing: the flexible parts of each axis share the change in the
// superview's size in proportion to their current lengths.
void View::resizeSubviews(Size oldSize)
{
    // Runs only when this view resizes its children and has some.
    if (!autoresizesSubviews_ || subviews_.empty())
        return;
    const double dw = bounds_.size.width - oldSize.width;
    const double dh = bounds_.size.height - oldSize.height;
    // Splits delta among the flexible parts in proportion to their current lengths, or evenly when
    // they all have zero length. Example: the parent grows 100 wide and a child at x 50, width
    // 150, trailing 100 has a flexible width and right margin. The sum is 250, so the width grows
    // by 60 to 210 and the trailing margin takes the other 40 implicitly.
    auto share = [](double delta, double total, bool flexLead, bool flexSize, bool flexTrail, double lead,
                    double length, double trail, double& newLead, double& newLength) {
        newLead = lead, newLength = length;
        const int count = int(flexLead) + int(flexSize) + int(flexTrail);
        if (count == 0 || delta == 0)
            return;
        double sum = (flexLead ? lead : 0) + (flexSize ? length : 0) + (flexTrail ? trail : 0);
        (void)total;
        auto part = [&](bool flex, double len) {
            if (!flex)
                return 0.0;
            return sum > 0 ? delta * len / sum : delta / count;
        };
        newLead = lead + part(flexLead, lead);
        newLength = length + part(flexSize, length);
    };
    // Loops over a copy of the list, so changes made to it by code that setFrame reaches don't
    // disturb the loop.
    for (const auto& child : std::vector<std::shared_ptr<View>>(subviews_)) {
        const AutoresizingMask m = child->autoresizingMask_;
        if (m == Autoresizing::None)
            continue;
        const Rect f = child->frame();
        Rect nf = f;
        // The trailing margin is measured against the old size, the space the child was laid out
        // in.
        share(dw, oldSize.width, m & Autoresizing::FlexibleLeftMargin, m & Autoresizing::FlexibleWidth,
              m & Autoresizing::FlexibleRightMargin, f.origin.x, f.size.width,
              oldSize.width - f.origin.x - f.size.width, nf.origin.x, nf.size.width);
        share(dh, oldSize.height, m & Autoresizing::FlexibleTopMargin, m & Autoresizing::FlexibleHeight,
              m & Autoresizing::FlexibleBottomMargin, f.origin.y, f.size.height,
              oldSize.height - f.origin.y - f.size.height, nf.origin.y, nf.size.height);
        // Only changed frames are set, so unchanged children get no extra layout or display marks.
        if (!(nf == f))
            child->setFrame(nf);
    }
}

// Layout ---------------------------------------------------------------------------

void View::markSubtreeNeedsLayout()
{
    subtreeNeedsLayout_ = true;
    // Stops at the first ancestor already marked, so repeated marks in one subtree walk only the
    // unmarked part of the path.
    for (auto parent = superview(); parent; parent = parent->superview()) {
        if (parent->subtreeNeedsLayout_)
            break;
        parent->subtreeNeedsLayout_ = true;
    }
}

void View::setNeedsLayout()
{
    needsLayout_ = true;
    markSubtreeNeedsLayout();
    LayoutQueue& q = layoutQueue();
    // Marks without a turn of the loop between them (a table reloaded over
    // and over) queue the view once: the queue grows with the views waiting,
    // not with the marks.
    if (!layoutQueued_) {
        auto self = weak_from_this();
        // A view not yet owned by a shared_ptr keeps its marks but cannot be queued.
        if (!self.expired()) {
            // Expired entries are swept only at sweepAt. With 64 entries and 10 live, 10 remain
            // and sweepAt stays 64; with 50 live it becomes 100.
            if (q.pending.size() >= q.sweepAt) {
                std::erase_if(q.pending, [](const auto& weak) { return weak.expired(); });
                q.sweepAt = std::max<std::size_t>(64, 2 * q.pending.size());
            }
            q.pending.push_back(std::move(self));
            layoutQueued_ = true;
        }
    }
    // A loop reset between tests drops the task; schedule again then.
    if (q.task == 0 || !base::RunLoop::main().isScheduled(q.task))
        q.task = base::onMain(&View::runLayoutPass);
}

void View::layoutIfNeeded()
{
    // Holds this view alive while layoutSubviews may remove it from its parent.
    auto keep = weak_from_this().lock();
    adoptPendingSubviews();
    // Repeats while layout keeps marking more work in the subtree. It stops after 8 rounds, so
    // layouts that keep marking each other still end.
    for (int round = 0; subtreeNeedsLayout_ && round < 8; ++round) {
        // Cleared before running, so marks made during layoutSubviews set it again and cause
        // another round.
        subtreeNeedsLayout_ = false;
        if (needsLayout_) {
            needsLayout_ = false;
            layoutSubviews();
        }
        // Loops over a copy. A child moved elsewhere during layout fails the parent check and is
        // skipped.
        for (const auto& child : std::vector<std::shared_ptr<View>>(subviews_)) {
            if (child->subtreeNeedsLayout_ && child->superview().get() == this)
                child->layoutIfNeeded();
        }
    }
}

Size View::sizeThatFits(Size) const
{
    // By default the current size fits, so sizeToFit only sets the same frame again.
    return bounds_.size;
}

void View::sizeToFit()
{
    const Size fit = sizeThatFits(bounds_.size);
    Rect f = frame();
    f.size = fit;
    setFrame(f);
}

// Drawing --------------------------------------------------------------------------

void View::setNeedsDisplay()
{
    displayChanged();
}

void View::draw(QPainter&, const Rect&) {}

void View::drawOverlay(QPainter&, const Rect&) {}

Rect View::overlayExtent(const Rect&) const
{
    return {};
}

void View::prepareForDrawing(QPainter&, const Rect&) {}

bool View::drawCoversBounds(const Rect&) const
{
    return false;
}

void View::setDisplayListener(std::function<void()> listener)
{
    displayListener_ = std::move(listener);
}

std::shared_ptr<View> View::markDrawingChanged()
{
    // Gives this view a fresh serial, and each ancestor up to and including the first one drawn
    // apart; nothing above that gets it. If this view is itself drawn apart, no ancestor is
    // marked. Returns the root, or null for a view with no superview.
    const std::uint64_t serial = ++lastDrawingSerial;
    drawingSerial_ = serial;
    std::shared_ptr<View> root;
    bool apart = drawnApart_;
    for (auto parent = superview(); parent; parent = parent->superview()) {
        if (!apart)
            parent->drawingSerial_ = serial;
        apart = apart || parent->drawnApart_;
        root = parent;
    }
    return root;
}

void View::setDrawnApart(bool apart)
{
    if (drawnApart_ == apart)
        return;
    // The parent redraws, since this subtree is now drawn inside it or apart from it.
    drawnApart_ = apart;
    if (auto parent = superview())
        parent->displayChanged();
}

void View::displayChanged()
{
    const std::shared_ptr<View> holder = markDrawingChanged();
    // Only the root's listener is called; a view with no superview uses its own.
    const View* root = holder ? holder.get() : this;
    if (root->displayListener_)
        root->displayListener_();
}

// Touches --------------------------------------------------------------------------

bool View::isAnimatingWithoutInteraction() const
{
    return AnimationAccess::blocksInteraction(*this);
}

std::shared_ptr<View> View::hitTest(Point point, const Event* event)
{
    adoptPendingSubviews();
    // A hidden view, a non-interactive one, one below 0.01 model alpha or one blocked by an
    // animation takes no touches, and neither does any view under it.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || isAnimatingWithoutInteraction())
        return nullptr;
    // The point must lie inside this view before its children are tried, so a child that overhangs
    // the bounds can't be hit there unless pointInside says otherwise.
    if (!pointInside(point, event))
        return nullptr;
    // Frontmost first: the last subview is on top.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto child = *it; // a hit test may change the list
        // Where the child is shown: one that moves in an animation letting
        // touches through (a bar sliding away) is found where it is seen, so
        // a touch on it never falls through to what lies beneath (a list,
        // which would take it as the touch that stops its glide).
        const Point inChild = child->shownToSuperviewTransform().inverted().apply(point);
        if (auto hit = child->hitTest(inChild, event))
            return hit;
    }
    // No child took the touch, so this view is the hit.
    return weak_from_this().lock();
}

bool View::pointInside(Point point, const Event*) const
{
    return bounds_.contains(point);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    if (!recognizer)
        return;
    // A recognizer belongs to one view, so it is first taken from any other view it is on.
    if (auto old = recognizer->view(); old && old.get() != this)
        old->removeGestureRecognizer(recognizer.get());
    // Adding it again to the same view keeps one entry but attaches it again.
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end())
        recognizers_.push_back(recognizer);
    recognizer->attach(weak_from_this());
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [recognizer](const auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end())
        return;
    // Kept alive so attach can run after the list drops the recognizer.
    auto keep = *it;
    recognizers_.erase(it);
    keep->attach({});
}

bool View::gestureRecognizerShouldBegin(GestureRecognizer&)
{
    return true;
}

std::shared_ptr<Responder> View::nextResponder() const
{
    // A live controller comes before the superview in the chain.
    if (auto controller = controller_.lock())
        return controller;
    return superview();
}

// First responder -------------------------------------------------------------------

namespace {

// One first responder for the whole process, held weakly so a destroyed view stops being it.
struct FirstResponderState {
    std::weak_ptr<View> current;
    // True while the old responder resigns on behalf of becomeFirstResponder.
    bool switching = false;
    // True while endEditing(true) asks the responder to resign.
    bool forcing = false;
};

FirstResponderState& firstResponderState()
{
    static FirstResponderState state;
    return state;
}

} // namespace

bool View::becomeFirstResponder()
{
    FirstResponderState& s = firstResponderState();
    auto self = weak_from_this().lock();
    if (!self || !canBecomeFirstResponder())
        return false;
    auto current = s.current.lock();
    if (current == self)
        return true;
    if (current) {
        // Saved and restored, so nested switches keep the outer flag.
        const bool wasSwitching = s.switching;
        s.switching = true;
        const bool resigned = current->resignFirstResponder();
        s.switching = wasSwitching;
        // A refusal counts only if the old responder still holds the slot. If it refused but the
        // slot was cleared or changed while it resigned, this view takes it anyway.
        if (!resigned && s.current.lock() == current)
            return false;
    }
    s.current = self;
    return true;
}

bool View::resignFirstResponder()
{
    FirstResponderState& s = firstResponderState();
    // Clears the slot only when this view holds it, and always reports success.
    if (s.current.lock().get() == this)
        s.current.reset();
    return true;
}

bool View::isFirstResponder() const
{
    return firstResponderState().current.lock().get() == this;
}

bool View::endEditing(bool force)
{
    FirstResponderState& s = firstResponderState();
    auto current = s.current.lock();
    // Nothing to end unless the responder is this view or lies under it; that case reports true.
    if (!current || !current->isDescendantOf(this))
        return true;
    const bool wasForcing = s.forcing;
    s.forcing = force;
    current->resignFirstResponder();
    s.forcing = wasForcing;
    // Forced: the slot is cleared even if the responder refused.
    if (force && s.current.lock() == current)
        s.current.reset();
    // True when the responder no longer holds the slot.
    return s.current.lock() != current;
}

std::shared_ptr<View> View::currentFirstResponder()
{
    return firstResponderState().current.lock();
}

bool View::isSwitchingFirstResponder()
{
    return firstResponderState().switching;
}

bool View::isForcingResign()
{
    return firstResponderState().forcing;
}

bool View::hasAnimationsInSubtree() const
{
    // Counts a running mask animation or any animation record, in this view or anywhere below it.
    if (layer_.isAnimatingMask() || (animations_ && !animations_->empty()))
        return true;
    for (const auto& child : subviews_) {
        if (child->hasAnimationsInSubtree())
            return true;
    }
    return false;
}

bool View::hasOwnRunningAnimations() const
{
    if (layer_.isAnimatingMask())
        return true;
    if (animations_) {
        // Property animations count while any is listed; layer runs count only until they are
        // stopped.
        if (!animations_->properties.empty())
            return true;
        for (const auto& run : animations_->layers) {
            if (!run.stopped)
                return true;
        }
    }
    return false;
}

bool View::hasRunningAnimations() const
{
    if (hasOwnRunningAnimations())
        return true;
    for (const auto& child : subviews_) {
        if (child->hasRunningAnimations())
            return true;
    }
    return false;
}

// Responder defaults ---------------------------------------------------------------

void Responder::motionBegan(MotionSubtype motion, const MotionEvent& event)
{
    // Each default passes the event up the responder chain, the controller and then the superview,
    // until a responder overrides it; the chain ends where nextResponder is null.
    if (auto next = nextResponder())
        next->motionBegan(motion, event);
}

void Responder::motionEnded(MotionSubtype motion, const MotionEvent& event)
{
    if (auto next = nextResponder())
        next->motionEnded(motion, event);
}

void Responder::motionCancelled(MotionSubtype motion, const MotionEvent& event)
{
    if (auto next = nextResponder())
        next->motionCancelled(motion, event);
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (auto next = nextResponder())
        next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (auto next = nextResponder())
        next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (auto next = nextResponder())
        next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (auto next = nextResponder())
        next->touchesCancelled(touches, event);
}

void Responder::scrollWheel(double dx, double dy)
{
    if (auto next = nextResponder())
        next->scrollWheel(dx, dy);
}

Point Touch::locationInView(const View* view) const
{
    // A null view means root coordinates, the space the location is stored in.
    if (!view)
        return location_;
    return view->convertPointFrom(location_, nullptr);
}

Point Touch::previousLocationInView(const View* view) const
{
    if (!view)
        return previous_;
    return view->convertPointFrom(previous_, nullptr);
}

// Layer ----------------------------------------------------------------------------

void Layer::changed()
{
    // Any style change redraws the owning view's tree.
    owner_->displayChanged();
}

// One timed mask-path change: the starting path, its start time on base::now's clock, its length,
// its curve, its stop callback and the task that ends it.
struct Layer::MaskRun {
    QPainterPath from;
    double begin = 0;
    double duration = 0;
    TimingCurve curve = TimingCurve::Linear;
    std::function<void(bool)> didStop;
    base::TaskId endTask = 0;
};

Layer::~Layer()
{
    // The end task is cancelled so it never runs after the layer is gone. didStop is not called
    // here.
    if (maskRun_ && maskRun_->endTask)
        base::cancel(maskRun_->endTask);
}

void Layer::stopMaskRun(bool finished)
{
    // Moved out first, so maskRun_ is empty before didStop runs, and a callback that starts a new
    // run is not undone.
    auto run = std::move(maskRun_);
    if (!run)
        return;
    if (run->endTask)
        base::cancel(run->endTask);
    if (auto didStop = std::move(run->didStop)) {
        // A finished run calls back at once, from the end task. An interrupted run reports false
        // on the next main-loop turn, outside the caller's setter.
        if (finished)
            didStop(true);
        else
            base::onMain([didStop] { didStop(false); });
    }
}

void Layer::setMaskPath(std::optional<QPainterPath> path)
{
    // Setting a path outright stops any running mask animation.
    stopMaskRun(false);
    maskPath_ = std::move(path);
    changed();
}

void Layer::setMaskImage(const Image& picture, const Rect& frame)
{
    // A mask image leaves a running mask-path animation alone.
    maskImage_ = picture;
    maskImageFrame_ = frame;
    changed();
}

void Layer::animateMaskPath(const QPainterPath& from, const QPainterPath& to, double duration, TimingCurve curve,
                            std::function<void(bool finished)> didStop)
{
    stopMaskRun(false);
    // The target becomes the model path at once, and presentationMaskPath blends toward it.
    maskPath_ = to;
    auto run = std::make_shared<MaskRun>();
    run->from = from;
    run->begin = base::now();
    run->duration = std::max(0.0, duration);
    run->curve = curve;
    run->didStop = std::move(didStop);
    maskRun_ = run;
    std::weak_ptr<MaskRun> weak = run;
    View* owner = owner_;
    run->endTask = base::after(run->duration, [this, weak, owner] {
        // The run still current means the layer (and its view) still lives.
        auto current = weak.lock();
        if (!current || maskRun_ != current)
            return;
        // Zeroed so stopMaskRun doesn't cancel the task that is running now.
        current->endTask = 0;
        stopMaskRun(true);
        // stopMaskRun doesn't redraw, so the final frame is requested here.
        owner->displayChanged();
    });
    changed();
}

std::optional<QPainterPath> Layer::presentationMaskPath() const
{
    // Without a run or a target, the model path is returned as is.
    if (!maskRun_ || !maskPath_)
        return maskPath_;
    const MaskRun& run = *maskRun_;
    // Progress from 0 to 1, with a zero duration jumping straight to the end: 0.1 s into a 0.4 s
    // run gives 0.25 before the curve.
    const double t = run.duration > 0 ? std::clamp((base::now() - run.begin) / run.duration, 0.0, 1.0) : 1.0;
    const double p = applyCurve(run.curve, t);
    const QPainterPath& to = *maskPath_;
    // Paths with different element counts can't be blended point by point, so they switch at
    // halfway.
    if (run.from.elementCount() != to.elementCount())
        return p < 0.5 ? run.from : to;
    QPainterPath out = to;
    for (int i = 0; i < to.elementCount(); ++i) {
        const auto a = run.from.elementAt(i), b = to.elementAt(i);
        // Each element moves in a straight line: from x 0 to x 100 at p = 0.25 gives 25.
        out.setElementPositionAt(i, a.x + (b.x - a.x) * p, a.y + (b.y - a.y) * p);
    }
    return out;
}

void Layer::setCornerRadius(double radius)
{
    // Negative radii become 0.
    cornerRadius_ = std::max(0.0, radius);
    changed();
}

void Layer::setMaskedCorners(int corners)
{
    // Keeps only the bits in AllCorners.
    maskedCorners_ = corners & AllCorners;
    changed();
}

// Clipping is stored on the view, so the layer and the view share one flag.
bool Layer::masksToBounds() const { return owner_->clipsToBounds(); }
void Layer::setMasksToBounds(bool masks) { owner_->setClipsToBounds(masks); }

void Layer::setBorderWidth(double width)
{
    borderWidth_ = std::max(0.0, width);
    changed();
}

void Layer::setBorderColor(const Color& color)
{
    borderColor_ = color;
    changed();
}

void Layer::setShadowColor(const Color& color)
{
    shadowColor_ = color;
    changed();
}

void Layer::setShadowOpacity(double opacity)
{
    shadowOpacity_ = std::clamp(opacity, 0.0, 1.0);
    changed();
}

void Layer::setShadowOffset(Size offset)
{
    shadowOffset_ = offset;
    changed();
}

void Layer::setShadowRadius(double radius)
{
    shadowRadius_ = std::max(0.0, radius);
    changed();
}

void Layer::setShadowPath(const std::optional<Rect>& rect)
{
    shadowPath_ = rect;
    changed();
}

void Layer::setAnchorPoint(Point anchor)
{
    // Moving the anchor keeps the centre, so the frame derived from them moves.
    if (anchor == anchorPoint_)
        return;
    anchorPoint_ = anchor;
    changed();
}

// The transform lives on the view, so setting it here goes through the view's animated setter.
Transform Layer::transform() const { return owner_->transform(); }
void Layer::setTransform(const Transform& transform) { owner_->setTransform(transform); }

void Layer::addAnimation(const LayerAnimation& animation, const QString& key)
{
    // Layer animations are stored with the owning view's animation state.
    AnimationAccess::addLayerAnimation(*owner_, animation, key);
}

void Layer::removeAnimation(const QString& key)
{
    AnimationAccess::removeLayerAnimation(*owner_, key);
}

void Layer::removeAllAnimations()
{
    AnimationAccess::removeAllLayerAnimations(*owner_);
}

const LayerAnimation* Layer::animationForKey(const QString& key) const
{
    return AnimationAccess::layerAnimation(*owner_, key);
}

QStringList Layer::animationKeys() const
{
    return AnimationAccess::layerAnimationKeys(*owner_);
}

} // namespace ui
