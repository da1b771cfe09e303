/*
 * Routes touches, keyed by platform id, to gesture recognizers and views. touchBegan hit-tests the
 * point, makes a Finger around a new Touch and gathers the enabled recognizers from the hit view
 * up through its superviews. These join one GestureArena shared by every finger down at once.
 * Moves, ends and cancels go to that finger's recognizers first and then to its view. finish
 * removes the finger, keeps tap data for counting repeat taps, and settles the arena when the last
 * finger lifts. Through cancelViewTouches the arena can cut a view off from a finger's later
 * events.
 */
#include "platform/views/touch_dispatcher.h"

#include "platform/base/run_loop.h"
#include "platform/views/gesture.h"
#include "platform/views/gesture_arena.h"
#include "platform/views/view.h"

#include <algorithm>
#include <cmath>

namespace ui {

struct TouchDispatcher::Finger {
    // recognizers holds weak pointers, so a recognizer freed mid-touch is skipped.
    // cancelledForView stops events to the view once the arena has cancelled them.
    std::shared_ptr<Touch> touch;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
    bool cancelledForView = false;
};

TouchDispatcher::TouchDispatcher(const std::shared_ptr<View>& root) : root_(root) {}

TouchDispatcher::~TouchDispatcher() = default;

Event TouchDispatcher::makeEvent() const
{
    Event e;
    e.timestamp = base::now();
    // The event lists the touches of all fingers currently down.
    for (const auto& [id, finger] : fingers_)
        e.allTouches.push_back(finger->touch);
    return e;
}

std::shared_ptr<View> TouchDispatcher::touchBegan(int id, Point point)
{
    auto root = root_.lock();
    if (!root)
        return nullptr;
    if (fingers_.count(id))
        touchCancelled(id);

    auto finger = std::make_shared<Finger>();
    finger->touch = std::make_shared<Touch>();
    Touch& t = *finger->touch;
    t.phase_ = TouchPhase::Began;
    t.timestamp_ = base::now();
    t.location_ = t.previous_ = point;
    t.root_ = root;
    // A repeat tap must start within kMultiTapInterval and kMultiTapDistance of the last touch
    // that ended; for example, after a single tap it counts 2.
    const bool repeat = t.timestamp_ - lastTapTime_ <= kMultiTapInterval
        && std::hypot(point.x - lastTapLocation_.x, point.y - lastTapLocation_.y) <= kMultiTapDistance;
    t.tapCount_ = repeat ? lastTapCount_ + 1 : 1;

    Event event = makeEvent();
    // The new finger is not in fingers_ yet, so its touch is added to the event by hand for the
    // hit test.
    event.allTouches.push_back(finger->touch);
    auto hit = root->hitTest(point, &event);
    t.view_ = hit;
    fingers_[id] = finger;

    // A new arena is made only when there is none or the last one has finished; fingers that start
    // while it is open join it.
    if (!arena_ || arena_->finished) {
        arena_ = std::make_shared<GestureArena>();
        std::weak_ptr<GestureArena> weakArena = arena_;
        arena_->cancelViewTouches = [this, weakArena](const TouchSet& touches) {
            // A callback from an arena that has been replaced does nothing. Each finger's view is
            // sent touchesCancelled only once.
            if (arena_ != weakArena.lock())
                return;
            for (const auto& touch : touches) {
                for (auto& [fid, f] : fingers_) {
                    if (f->touch != touch || f->cancelledForView)
                        continue;
                    f->cancelledForView = true;
                    if (auto v = touch->view()) {
                        TouchSet one{touch};
                        v->touchesCancelled(one, makeEvent());
                    }
                }
            }
        };
    }
    arena_->touchesDown = true;

    // The recognizers of the hit view and of every view above it.
    std::vector<std::shared_ptr<GestureRecognizer>> candidates;
    for (auto v = hit; v; v = v->superview()) {
        for (const auto& r : v->gestureRecognizers()) {
            if (!r->view())
                r->attach(v); // added while the view was being made
            // Disabled recognizers and those past Changed are skipped.
            if (!r->isEnabled() || (r->state() != GestureState::Possible && r->state() != GestureState::Began
                                    && r->state() != GestureState::Changed))
                continue;
            if (auto d = answering(r->delegate_, GestureRecognizerDelegate::Op::ShouldReceiveTouch);
                d && !d->shouldReceiveTouch(*r, t))
                continue;
            candidates.push_back(r);
        }
    }
    const TouchSet touches{finger->touch};
    // Every candidate joins and records the touch before any receives touchesBegan. State is
    // checked again because an earlier recognizer's touchesBegan can end another.
    for (const auto& r : candidates) {
        arena_->join(r);
        r->touches_.push_back(finger->touch);
        r->touchViews_.push_back(hit);
        finger->recognizers.push_back(r);
    }
    for (const auto& r : candidates) {
        const GestureState s = r->state();
        if (s == GestureState::Possible || s == GestureState::Began || s == GestureState::Changed)
            r->touchesBegan(touches, makeEvent());
    }
    // The view hears about the touch after the recognizers, and not at all if the arena cancelled
    // it during them.
    if (hit && !finger->cancelledForView)
        hit->touchesBegan(touches, makeEvent());
    return hit;
}

void TouchDispatcher::touchMoved(int id, Point point)
{
    auto it = fingers_.find(id);
    if (it == fingers_.end())
        return;
    auto finger = it->second;
    Touch& t = *finger->touch;
    // previous keeps the last location, so the move's delta can be taken.
    t.previous_ = t.location_;
    t.location_ = point;
    t.timestamp_ = base::now();
    t.phase_ = TouchPhase::Moved;
    const TouchSet touches{finger->touch};
    for (const auto& weak : finger->recognizers) {
        auto r = weak.lock();
        if (r && (r->state() == GestureState::Possible || r->state() == GestureState::Began
                  || r->state() == GestureState::Changed))
            r->touchesMoved(touches, makeEvent());
    }
    if (!finger->cancelledForView) {
        if (auto v = t.view())
            v->touchesMoved(touches, makeEvent());
    }
}

void TouchDispatcher::touchEnded(int id, Point point)
{
    auto it = fingers_.find(id);
    if (it == fingers_.end())
        return;
    Touch& t = *it->second->touch;
    // Only the location is set here; finish sets the timestamp and the Ended phase.
    t.previous_ = t.location_;
    t.location_ = point;
    finish(id, false);
}

void TouchDispatcher::touchCancelled(int id)
{
    if (fingers_.count(id))
        finish(id, true);
}

void TouchDispatcher::finish(int id, bool cancelled)
{
    // The caller must make sure the id is in fingers_.
    auto finger = fingers_[id];
    Touch& t = *finger->touch;
    t.timestamp_ = base::now();
    t.phase_ = cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
    const TouchSet touches{finger->touch};
    const Event event = makeEvent();
    for (const auto& weak : finger->recognizers) {
        auto r = weak.lock();
        if (!r)
            continue;
        const GestureState s = r->state();
        if (s == GestureState::Possible || s == GestureState::Began || s == GestureState::Changed) {
            if (cancelled)
                r->touchesCancelled(touches, event);
            else
                r->touchesEnded(touches, event);
        }
        // A recognizer that held touches keeps the finger's last location, and the touch is
        // removed from its list.
        auto& own = r->touches_;
        if (!own.empty()) {
            r->lastLocation_ = t.location_;
            own.erase(std::remove(own.begin(), own.end(), finger->touch), own.end());
        }
    }
    if (!finger->cancelledForView) {
        if (auto v = t.view()) {
            if (cancelled)
                v->touchesCancelled(touches, event);
            else
                v->touchesEnded(touches, event);
        }
    }
    fingers_.erase(id);
    // Cancelled touches do not count toward repeat taps.
    if (!cancelled) {
        lastTapTime_ = t.timestamp_;
        lastTapLocation_ = t.location_;
        lastTapCount_ = t.tapCount_;
    }
    if (fingers_.empty() && arena_) {
        // The local copy keeps the arena alive through settle, even if arena_ changes during it.
        auto arena = arena_;
        arena->touchesDown = false;
        arena->settle();
    }
}

void TouchDispatcher::cancelAll()
{
    // The ids are copied first, because each touchCancelled erases its entry from fingers_.
    std::vector<int> ids;
    for (const auto& [id, f] : fingers_)
        ids.push_back(id);
    for (int id : ids)
        touchCancelled(id);
}

void TouchDispatcher::scrollWheel(Point point, double dx, double dy)
{
    auto root = root_.lock();
    if (!root)
        return;
    Event event = makeEvent();
    // The wheel goes straight to the hit view, bypassing the arena and recognizers.
    if (auto hit = root->hitTest(point, &event))
        hit->scrollWheel(dx, dy);
}

} // namespace ui
