/*
 * Tracks one touch at a time on a control and turns its movement into control events for
 * registered actions. The enabled, selected and highlighted flags combine into a state, and each
 * change notifies through stateChanged() and displayChanged(). Touch handlers follow a begin,
 * move, end or cancel sequence, with the begin/continue/end/cancel tracking hooks for subclasses.
 * Inside-or-outside is judged against the bounds grown by kTrackingMargin. Each handler holds a
 * strong reference to the control while actions run.
 */
#include "platform/views/control.h"

#include "platform/views/gesture.h"

#include <algorithm>

namespace ui {

Control::Control() = default;
Control::Control(const Rect& frame) : View(frame) {}

// Setting the same value returns early, so no notifications are sent. Disabling also drops any
// highlight.
void Control::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!enabled && highlighted_)
        setHighlighted(false);
    stateChanged();
    displayChanged();
}

void Control::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    stateChanged();
    displayChanged();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    stateChanged();
    displayChanged();
}

// With no flags set, the state is plain Normal.
ControlState Control::state() const
{
    ControlState s = ControlStates::Normal;
    if (highlighted_)
        s |= ControlStates::Highlighted;
    if (!enabled_)
        s |= ControlStates::Disabled;
    if (selected_)
        s |= ControlStates::Selected;
    return s;
}

// An empty action or an empty event set is ignored.
void Control::addAction(ControlEvents events, Action action, const void* owner)
{
    if (action && events)
        targets_.push_back({events, std::move(action), owner});
}

// Removes only the given event bits from this owner's entries. An entry is erased once it has no
// events left.
void Control::removeTarget(const void* owner, ControlEvents events)
{
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (it->owner == owner) {
            it->events &= ~events;
            if (!it->events) {
                it = targets_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void Control::sendActions(ControlEvents events)
{
    // Keeps the control alive even if an action releases the last other reference to it.
    auto keep = weak_from_this().lock();
    const auto targets = targets_; // an action may change the list
    for (const Target& t : targets) {
        if (t.events & events)
            t.action(*this);
    }
}

bool Control::beginTracking(const Touch&, const Event&) { return true; }
bool Control::continueTracking(const Touch&, const Event&) { return true; }
void Control::endTracking(const Touch*, const Event*) {}
void Control::cancelTracking(const Event*) {}

std::shared_ptr<View> Control::hitTest(Point point, const Event* event)
{
    // A disabled control and its subviews are not hit, so touches go to whatever lies behind.
    if (!enabled_)
        return nullptr;
    return View::hitTest(point, event);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    // Refuses single-touch single-tap recognizers attached to other views, so the control's own
    // touch tracking handles a plain tap.
    auto* tap = dynamic_cast<TapGestureRecognizer*>(&recognizer);
    if (tap && tap->numberOfTapsRequired == 1 && tap->numberOfTouchesRequired == 1
        && recognizer.view().get() != this)
        return false;
    return true;
}

bool Control::insideForTracking(const Touch& touch) const
{
    // A negative inset grows the bounds, so a touch may stray kTrackingMargin outside and still
    // count as inside.
    return bounds().insetBy(-kTrackingMargin, -kTrackingMargin).contains(touch.locationInView(this));
}

const Touch* Control::trackedIn(const TouchSet& touches) const
{
    auto tracked = touch_.lock();
    for (const auto& t : touches) {
        if (t == tracked)
            return t.get();
    }
    return nullptr;
}

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    // Only the first touch starts tracking. Further touches are ignored until it ends or is
    // cancelled.
    if (!enabled_ || tracking_ || touches.empty())
        return;
    auto keep = weak_from_this().lock();
    const auto& touch = touches.front();
    touch_ = touch;
    touchInside_ = true;
    tracking_ = beginTracking(*touch, event);
    setHighlighted(true);
    ControlEvents events = ControlEvent::TouchDown;
    if (touch->tapCount() > 1)
        events |= ControlEvent::TouchDownRepeat;
    sendActions(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    const Touch* touch = trackedIn(touches);
    if (!touch)
        return;
    auto keep = weak_from_this().lock();
    const bool inside = insideForTracking(*touch);
    ControlEvents events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Enter and exit are added only when the inside state flips; drag inside or outside is sent on
    // every move.
    if (inside != touchInside_)
        events |= inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    touchInside_ = inside;
    setHighlighted(inside);
    if (tracking_)
        tracking_ = continueTracking(*touch, event);
    sendActions(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    const Touch* touch = trackedIn(touches);
    if (!touch)
        return;
    auto keep = weak_from_this().lock();
    const bool inside = insideForTracking(*touch);
    touchInside_ = inside;
    touch_.reset();
    setHighlighted(false);
    // endTracking() runs only while tracking is still on. Up inside or outside uses the
    // margin-grown bounds.
    if (tracking_)
        endTracking(touch, &event);
    tracking_ = false;
    sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (!trackedIn(touches))
        return;
    auto keep = weak_from_this().lock();
    touch_.reset();
    setHighlighted(false);
    if (tracking_)
        cancelTracking(&event);
    tracking_ = false;
    touchInside_ = false;
    sendActions(ControlEvent::TouchCancel);
}

} // namespace ui
