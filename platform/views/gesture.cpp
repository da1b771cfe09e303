/*
 * Runs the gesture recognizers' shared state machine and the arena that settles which of several
 * recognizers on the same touches may recognize, plus the tap, long-press, swipe, pan and pinch
 * recognizers built on it. Subclass touch handlers call setState(); the first Began or Ended goes
 * to the arena's request(), which checks required-to-fail dependencies, members that have already
 * won, and the delegate and views. A winner fails its competitors, may cancel the views' touches,
 * then sends its actions. fail() re-runs requests parked on the failed recognizer. Once every
 * finger is up and no request is in progress, settle() fails or cancels what is left and, when all
 * members are terminal, resets each one through resetAll(), which ends in the subclass's reset().
 */
#include "platform/views/gesture.h"

#include "platform/base/dispatch.h"
#include "platform/views/gesture_arena.h"
#include "platform/views/view.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// States that setState() never leaves; only resetAll() returns the recognizer to Possible.
bool isTerminal(GestureState s)
{
    return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}

// A continuous gesture in progress; an arena member in one of these states has won.
bool isActive(GestureState s)
{
    return s == GestureState::Began || s == GestureState::Changed;
}

// Locations compared here come from locationInView(nullptr), so this is a distance in root
// coordinates.
double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

// GestureRecognizer ----------------------------------------------------------------

GestureRecognizer::GestureRecognizer() = default;

// A null action is dropped by addAction().
GestureRecognizer::GestureRecognizer(Action action)
{
    addAction(std::move(action));
}

GestureRecognizer::~GestureRecognizer()
{
    // The timer's task also checks a weak pointer, so it would not run on a destroyed recognizer
    // anyway.
    if (timer_)
        base::cancel(timer_);
}

void GestureRecognizer::addAction(Action action, const void* owner)
{
    // Null actions are never stored, so sendActions() never calls an empty function.
    if (action)
        targets_.push_back({std::move(action), owner});
}

void GestureRecognizer::removeTarget(const void* owner)
{
    // Removes every target with that owner; a null owner removes the actions added without one.
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [owner](const Target& t) { return t.owner == owner; }),
                   targets_.end());
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // Disabling cancels an active gesture. A Possible recognizer fails only while it is in an
    // arena, meaning touches are in play. Enabling again leaves the state as it is.
    if (!enabled) {
        if (isActive(state_))
            setState(GestureState::Cancelled);
        else if (state_ == GestureState::Possible && arena_.lock())
            setState(GestureState::Failed);
    }
}

void GestureRecognizer::requireToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    // Null and self are ignored; duplicates are kept. The recognizer is locked when read, so a
    // destroyed one stops blocking.
    if (other && other.get() != this)
        requiredToFail_.push_back(other);
}

void GestureRecognizer::attach(std::weak_ptr<View> view)
{
    view_ = std::move(view);
}

Point GestureRecognizer::centroid() const
{
    // With no touches left, this is the centroid resetAll() saved, so the location can still be
    // read after the gesture ends.
    if (touches_.empty())
        return lastLocation_;
    Point sum;
    for (const auto& t : touches_)
        sum = sum + t->locationInView(nullptr);
    // The mean of the touches' root locations: (0, 0) and (10, 20) give (5, 10).
    return sum * (1.0 / double(touches_.size()));
}

Point GestureRecognizer::locationInView(const View* view) const
{
    const Point root = centroid();
    return view ? view->convertPointFrom(root, nullptr) : root;
}

Point GestureRecognizer::toViewPoint(Point rootPoint) const
{
    auto v = view();
    // Without a live attached view, the root point comes back unchanged.
    return v ? v->convertPointFrom(rootPoint, nullptr) : rootPoint;
}

int GestureRecognizer::activeTouchCount() const
{
    // touches_ can still hold touches that ended or were cancelled in the current event; only
    // those still down are counted.
    return int(std::count_if(touches_.begin(), touches_.end(), [](const auto& t) {
        return t->phase() != TouchPhase::Ended && t->phase() != TouchPhase::Cancelled;
    }));
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    // Whatever stage the gesture reached, setState() maps this to Cancelled for an active gesture
    // and to a failure otherwise.
    setState(isActive(state_) ? GestureState::Cancelled : GestureState::Failed);
}

void GestureRecognizer::startTimer(double seconds, std::function<void()> task)
{
    stopTimer();
    // weak_from_this() is empty unless a shared_ptr owns the recognizer, and then the task never
    // runs.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = base::after(seconds, [weak, task = std::move(task)] {
        if (auto self = weak.lock()) {
            // Cleared before the task runs, so a task that starts or stops a timer does not cancel
            // one that has already fired.
            self->timer_ = 0;
            task();
        }
    });
}

void GestureRecognizer::stopTimer()
{
    if (timer_)
        base::cancel(timer_);
    timer_ = 0;
}

void GestureRecognizer::sendActions()
{
    auto targets = targets_; // an action may add or remove targets
    for (const Target& t : targets)
        t.action(*this);
}

void GestureRecognizer::setState(GestureState state)
{
    // Keeps the recognizer alive even if an action or the arena drops its last owner during this
    // call.
    auto keep = weak_from_this().lock();
    // Terminal states are final until resetAll(), and Possible can only be reached through
    // resetAll().
    if (isTerminal(state_) || state == GestureState::Possible)
        return;
    auto arena = arena_.lock();
    if (state_ == GestureState::Possible
        && (state == GestureState::Began || state == GestureState::Ended)) {
        // The first recognition of an arena member waits for the arena's verdict; outside an arena
        // it takes effect at once.
        if (arena) {
            arena->request(*this, state);
        } else {
            state_ = state;
            sendActions();
        }
        return;
    }
    if (state_ == GestureState::Possible) {
        // Changed, Cancelled or Failed before beginning: it simply failed.
        if (arena)
            arena->fail(*this);
        else
            state_ = GestureState::Failed;
        return;
    }
    // A continuous gesture in progress.
    if (state == GestureState::Failed)
        state = GestureState::Cancelled;
    // Began again while in progress is reported as Changed.
    if (state == GestureState::Began)
        state = GestureState::Changed;
    state_ = state;
    sendActions();
    // Ending or cancelling may let the arena finish now that this member is terminal.
    if (arena && isTerminal(state_))
        arena->settle();
}

void GestureRecognizer::resetAll()
{
    state_ = GestureState::Possible;
    pending_.reset();
    stopTimer();
    // Saved before the touches are cleared, so centroid() keeps answering.
    if (!touches_.empty())
        lastLocation_ = centroid();
    touches_.clear();
    touchViews_.clear();
    // Detaches from the arena; the subclass's reset() runs last, on a recognizer already back in
    // Possible.
    arena_.reset();
    reset();
}

// GestureArena ---------------------------------------------------------------------

void GestureArena::join(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    // Joining twice is a no-op. The arena holds members strongly, and each member holds the arena
    // weakly.
    if (isMember(recognizer.get()))
        return;
    members_.push_back(recognizer);
    recognizer->arena_ = weak_from_this();
}

bool GestureArena::isMember(const GestureRecognizer* recognizer) const
{
    return std::any_of(members_.begin(), members_.end(),
                       [recognizer](const auto& m) { return m.get() == recognizer; });
}

bool GestureArena::simultaneous(GestureRecognizer& a, GestureRecognizer& b) const
{
    constexpr auto op = GestureRecognizerDelegate::Op::ShouldRecognizeSimultaneously;
    // A yes from either delegate is enough; each delegate is asked with its own recognizer first.
    if (auto d = answering(a.delegate_, op); d && d->shouldRecognizeSimultaneously(a, b))
        return true;
    if (auto d = answering(b.delegate_, op); d && d->shouldRecognizeSimultaneously(b, a))
        return true;
    return false;
}

bool GestureArena::shouldBegin(GestureRecognizer& r) const
{
    // The delegate can veto first. Then the attached view and every view the touches landed on are
    // asked once each; a destroyed view counts as a yes.
    if (auto d = answering(r.delegate_, GestureRecognizerDelegate::Op::ShouldBegin); d && !d->shouldBegin(r))
        return false;
    std::vector<std::shared_ptr<View>> asked;
    auto ask = [&](const std::shared_ptr<View>& v) {
        if (!v || std::find(asked.begin(), asked.end(), v) != asked.end())
            return true;
        asked.push_back(v);
        return v->gestureRecognizerShouldBegin(r);
    };
    if (!ask(r.view()))
        return false;
    for (const auto& weak : r.touchViews_) {
        if (!ask(weak.lock()))
            return false;
    }
    return true;
}

void GestureArena::request(GestureRecognizer& r, GestureState state)
{
    // Both are kept alive, since fail() and the actions below can drop the last references.
    auto keepArena = shared_from_this();
    auto keep = r.shared_from_this();
    // Wait while a recognizer it depends on may still recognize.
    for (const auto& weak : r.requiredToFail_) {
        auto other = weak.lock();
        // While a dependency is enabled, Possible and in this arena, the request is parked in
        // pending_ and retried when that dependency fails.
        if (other && other->enabled_ && other->state_ == GestureState::Possible && isMember(other.get())) {
            r.pending_ = state;
            return;
        }
        // A dependency that recognized makes this one fail. Dependencies that are dead, outside
        // the arena or already failed do not block.
        if (other && isMember(other.get()) && (isActive(other->state_) || other->state_ == GestureState::Ended)) {
            fail(r); // it recognized
            return;
        }
    }
    for (const auto& m : members_) {
        if (m.get() == &r)
            continue;
        // Any other member that has already won blocks r unless the two may run together.
        const bool won = isActive(m->state_) || m->state_ == GestureState::Ended;
        if (won && !simultaneous(r, *m)) {
            fail(r);
            return;
        }
    }
    if (!shouldBegin(r)) {
        fail(r);
        return;
    }
    r.pending_.reset();
    // r's state is set before competitors are failed, so the checks they trigger see r as the
    // winner.
    r.state_ = state;
    // Holds settle() off while competitors fail and actions run, so the arena cannot reset its
    // members in the middle of this request.
    ++depth_;
    // Iterates a copy, because fail() can re-enter request() for waiting members.
    auto members = members_;
    for (const auto& m : members) {
        if (m.get() == &r || m->state_ != GestureState::Possible)
            continue;
        const bool dependsOnR = std::any_of(m->requiredToFail_.begin(), m->requiredToFail_.end(),
                                            [&r](const auto& w) { return w.lock().get() == &r; });
        // Members that require r to fail lose, and so do those not allowed to recognize alongside
        // r.
        if (dependsOnR || !simultaneous(r, *m))
            fail(*m);
    }
    // The touches r used are handed to the arena's callback so the views stop receiving them.
    if (r.cancelsTouchesInView_ && cancelViewTouches)
        cancelViewTouches(r.touches_);
    r.sendActions();
    --depth_;
    // Runs once depth_ is back down, in case every finger is already up.
    settle();
}

void GestureArena::fail(GestureRecognizer& r)
{
    // Idempotent: a recognizer that is already terminal is left as it is.
    if (isTerminal(r.state_))
        return;
    r.state_ = GestureState::Failed;
    r.pending_.reset();
    // Its timer is stopped so a pending tap interval or press delay cannot fire after the failure.
    r.stopTimer();
    retryWaiting(r);
    settle();
}

void GestureArena::retryWaiting(const GestureRecognizer& failed)
{
    auto members = members_;
    for (const auto& m : members) {
        if (!m->pending_)
            continue;
        const bool waitsOnIt = std::any_of(m->requiredToFail_.begin(), m->requiredToFail_.end(),
                                           [&failed](const auto& w) { return w.lock().get() == &failed; });
        if (!waitsOnIt)
            continue;
        // pending_ is cleared before retrying, so request() can park the recognizer again if
        // another dependency is still Possible.
        const GestureState wanted = *m->pending_;
        m->pending_.reset();
        request(*m, wanted);
    }
}

void GestureArena::settle()
{
    // Nothing happens while fingers are down, once finished, or inside request().
    if (touchesDown || finished || depth_ > 0)
        return;
    // With every finger up, a recognizer neither waiting for more touches nor
    // for another to fail has nothing more to see.
    for (const auto& m : std::vector<std::shared_ptr<GestureRecognizer>>(members_)) {
        // Possible members that are neither parked nor waiting fail, and active ones are
        // cancelled.
        if (m->state_ == GestureState::Possible && !m->pending_ && !m->isWaiting())
            fail(*m);
        else if (isActive(m->state_))
            m->setState(GestureState::Cancelled);
        // A nested settle() from those calls may already have finished the arena.
        if (finished)
            return;
    }
    for (const auto& m : members_) {
        // A parked request keeps the arena open until its dependency decides.
        if (!isTerminal(m->state_))
            return;
    }
    // The members are moved out before resetting, because resetAll() unlinks each one from the
    // arena.
    finished = true;
    auto members = std::move(members_);
    members_.clear();
    for (const auto& m : members)
        m->resetAll();
}

// Tap --------------------------------------------------------------------------------

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    // A touch during the wait between taps stops the interval timer.
    stopTimer();
    waiting_ = false;
    // tapStart_ is set at the first touch of each tap, and firstLocation_ at the first touch of
    // the first tap.
    if (touchesInTap_ == 0)
        tapStart_ = centroid();
    if (taps_ == 0 && touchesInTap_ == 0)
        firstLocation_ = tapStart_;
    touchesInTap_ += int(touches.size());
    // Fails on too many fingers, e.g. a second finger with one required, or a later tap landing
    // more than 45 points from the first.
    if (touchesInTap_ > numberOfTouchesRequired || distance(centroid(), firstLocation_) > 45)
        setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    (void)touches;
    // Movement is measured from the start of the current tap, not the first one.
    if (distance(centroid(), tapStart_) > kAllowableMovement)
        setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    // Waits until every finger of the tap is up.
    if (activeTouchCount() > 0)
        return;
    // The fingers counted over the whole tap must match exactly; fewer fails too.
    if (touchesInTap_ != numberOfTouchesRequired) {
        setState(GestureState::Failed);
        return;
    }
    touchesInTap_ = 0;
    if (++taps_ >= numberOfTapsRequired) {
        setState(GestureState::Ended);
        return;
    }
    waiting_ = true;
    // Another tap must begin within kMaximumTapInterval, or the recognizer fails.
    startTimer(kMaximumTapInterval, [this] {
        waiting_ = false;
        setState(GestureState::Failed);
    });
}

void TapGestureRecognizer::reset()
{
    taps_ = 0;
    touchesInTap_ = 0;
    waiting_ = false;
}

// Long press -------------------------------------------------------------------------

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&)
{
    // Fingers added after the timer started or after beginning do not restart the press.
    if (state() != GestureState::Possible)
        return;
    start_ = centroid();
    // Begins after minimumPressDuration only if nothing failed it meanwhile.
    startTimer(minimumPressDuration, [this] {
        if (state() == GestureState::Possible)
            setState(GestureState::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&)
{
    if (state() == GestureState::Possible) {
        // Before beginning, moving beyond allowableMovement fails; once begun, any move reports
        // Changed.
        if (distance(centroid(), start_) > allowableMovement)
            setState(GestureState::Failed);
        return;
    }
    setState(GestureState::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    if (activeTouchCount() > 0)
        return;
    // Lifting before the timer fires fails the press.
    setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

void LongPressGestureRecognizer::reset()
{
    start_ = {};
}

// Swipe ------------------------------------------------------------------------------

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event)
{
    // More fingers than required fails at once.
    if (numberOfTouches() > numberOfTouchesRequired) {
        setState(GestureState::Failed);
        return;
    }
    start_ = centroid();
    startTime_ = event.timestamp;
}

bool SwipeGestureRecognizer::check(bool final)
{
    const Point d = centroid() - start_;
    const double ax = std::abs(d.x), ay = std::abs(d.y);
    SwipeDirections got = 0;
    // A direction counts only when one axis reaches kMinimumDistance and the other is at most half
    // of it: d = (120, 50) is Right, since 50 ≤ 60, once 120 reaches kMinimumDistance; d = (120,
    // 70) has no direction.
    if (ax >= kMinimumDistance && ay <= ax / 2)
        got = d.x > 0 ? SwipeDirection::Right : SwipeDirection::Left;
    else if (ay >= kMinimumDistance && ax <= ay / 2)
        got = d.y > 0 ? SwipeDirection::Down : SwipeDirection::Up;
    // The direction must be in the allowed mask, with exactly the required finger count down.
    if (got && (direction & got) && numberOfTouches() == numberOfTouchesRequired) {
        setState(GestureState::Ended);
        return true;
    }
    // On lift, a swipe that has not matched fails.
    if (final)
        setState(GestureState::Failed);
    return false;
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event& event)
{
    if (state() != GestureState::Possible)
        return;
    // A swipe slower than kMaximumDuration, in event timestamp units, fails.
    if (event.timestamp - startTime_ > kMaximumDuration) {
        setState(GestureState::Failed);
        return;
    }
    check(false);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event& event)
{
    if (state() != GestureState::Possible)
        return;
    if (event.timestamp - startTime_ > kMaximumDuration) {
        setState(GestureState::Failed);
        return;
    }
    check(true);
}

void SwipeGestureRecognizer::reset()
{
    start_ = {};
    startTime_ = 0;
}

// Pan --------------------------------------------------------------------------------

Point PanGestureRecognizer::vectorToView(Point v, const View* view) const
{
    if (!view)
        return v;
    const Point o = view->convertPointFrom({0, 0}, nullptr);
    // Converts both the vector and the origin, so only the view's scale and rotation apply, not
    // its offset.
    return view->convertPointFrom(v, nullptr) - o;
}

Point PanGestureRecognizer::vectorFromView(Point v, const View* view) const
{
    if (!view)
        return v;
    const Point o = view->convertPointTo({0, 0}, nullptr);
    // The reverse mapping, from view vectors into root coordinates.
    return view->convertPointTo(v, nullptr) - o;
}

Point PanGestureRecognizer::translationInView(const View* view) const
{
    // Movement since start_ plus base_, the offset left by setTranslation().
    return vectorToView(centroid() - start_ + base_, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    // Rebases the pan so translationInView(view) returns `translation` until the fingers move
    // again.
    base_ = vectorFromView(translation, view);
    start_ = centroid();
    velocity_ = {};
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    return vectorToView(velocity_, view);
}

void PanGestureRecognizer::touchesBegan(const TouchSet&, const Event& event)
{
    if (numberOfTouches() > maximumNumberOfTouches) {
        // Too many fingers ends an active pan, or fails one that has not begun.
        setState(isActive(state()) ? GestureState::Ended : GestureState::Failed);
        return;
    }
    if (state() == GestureState::Possible) {
        start_ = centroid();
        base_ = {};
    }
    // last_ is reset, so an added finger's jump in the centroid does not count as speed.
    last_ = centroid();
    lastTime_ = event.timestamp;
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event)
{
    const Point now = centroid();
    const double dt = event.timestamp - lastTime_;
    // Velocity comes from the last two samples; a zero time step keeps the previous value.
    if (dt > 0)
        velocity_ = (now - last_) * (1.0 / dt);
    last_ = now;
    lastTime_ = event.timestamp;
    if (state() == GestureState::Possible) {
        // Begins only with minimumNumberOfTouches down and after moving kHysteresis from the
        // start.
        if (activeTouchCount() < minimumNumberOfTouches || distance(now, start_) < kHysteresis)
            return;
        start_ = now; // the translation counts from the moment it began
        setState(GestureState::Began);
        return;
    }
    setState(GestureState::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    // The pan goes on while enough fingers remain. With a minimum of 2, lifting one of two ends
    // it, and the last finger up always ends it.
    if (activeTouchCount() >= minimumNumberOfTouches && activeTouchCount() > 0)
        return;
    setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

void PanGestureRecognizer::reset()
{
    start_ = base_ = velocity_ = last_ = {};
    lastTime_ = 0;
}

// Pinch ------------------------------------------------------------------------------

double PinchGestureRecognizer::distance() const
{
    // Uses the first two touches still down, in root coordinates; fewer than two give 0.
    std::vector<Point> down;
    for (const auto& t : touches()) {
        if (t->phase() != TouchPhase::Ended && t->phase() != TouchPhase::Cancelled)
            down.push_back(t->locationInView(nullptr));
    }
    if (down.size() < 2)
        return 0;
    return ui::distance(down[0], down[1]);
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& event)
{
    // The reference distance is taken when the second finger lands, and only before the pinch
    // begins.
    if (activeTouchCount() == 2 && state() == GestureState::Possible) {
        startDistance_ = distance();
        lastScale_ = 1;
        lastTime_ = event.timestamp;
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& event)
{
    // startDistance_ above zero guards the division below.
    if (activeTouchCount() < 2 || startDistance_ <= 0)
        return;
    const double d = distance();
    if (state() == GestureState::Possible) {
        if (std::abs(d - startDistance_) < kHysteresis)
            return;
    }
    // Relative to the starting distance: fingers moving from 100 to 150 points apart give 1.5.
    scale = d / startDistance_;
    const double dt = event.timestamp - lastTime_;
    if (dt > 0)
        velocity = (scale - lastScale_) / dt;
    lastScale_ = scale;
    lastTime_ = event.timestamp;
    setState(state() == GestureState::Possible ? GestureState::Began : GestureState::Changed);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    // Fewer than two fingers down ends the pinch, or fails it if it never began.
    if (activeTouchCount() >= 2)
        return;
    setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

void PinchGestureRecognizer::reset()
{
    scale = 1;
    velocity = 0;
    startDistance_ = 0;
    lastScale_ = 1;
    lastTime_ = 0;
}

} // namespace ui
