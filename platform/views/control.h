#pragma once

#include "platform/views/view.h"

#include <functional>

namespace ui {

// Touch events a control reports to its actions.
using ControlEvents = unsigned;
namespace ControlEvent {
inline constexpr ControlEvents TouchDown = 1u << 0;
inline constexpr ControlEvents TouchDownRepeat = 1u << 1; // a second tap (and more)
inline constexpr ControlEvents TouchDragInside = 1u << 2;
inline constexpr ControlEvents TouchDragOutside = 1u << 3;
inline constexpr ControlEvents TouchDragEnter = 1u << 4;
inline constexpr ControlEvents TouchDragExit = 1u << 5;
inline constexpr ControlEvents TouchUpInside = 1u << 6;
inline constexpr ControlEvents TouchUpOutside = 1u << 7;
inline constexpr ControlEvents TouchCancel = 1u << 8;
inline constexpr ControlEvents ValueChanged = 1u << 12;
inline constexpr ControlEvents EditingDidBegin = 1u << 16; // text fields
inline constexpr ControlEvents EditingChanged = 1u << 17;
inline constexpr ControlEvents EditingDidEnd = 1u << 18;
inline constexpr ControlEvents EditingDidEndOnExit = 1u << 19; // the return key
inline constexpr ControlEvents AllEditingEvents = 0x000F0000u;
inline constexpr ControlEvents AllTouchEvents = 0x0FFFu;
inline constexpr ControlEvents AllEvents = 0xFFFFFFFFu;
} // namespace ControlEvent

// Control states; a state is a combination (highlighted and selected, ...).
using ControlState = unsigned;
namespace ControlStates {
inline constexpr ControlState Normal = 0;
inline constexpr ControlState Highlighted = 1u << 0;
inline constexpr ControlState Disabled = 1u << 1;
inline constexpr ControlState Selected = 1u << 2;
} // namespace ControlStates

// A view that tracks a finger and reports touch events to its actions
// (target-action). While tracking, the finger counts as inside up to 70
// points beyond the bounds. A disabled control takes no touches (they reach
// what lies below). A tap recognizer of a view above a control does not
// begin on a touch that landed on the control, so the control keeps its tap.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;

    Control();
    explicit Control(const Rect& frame);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);   // hook; overrides call the base
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected); // hook; overrides call the base
    bool isHighlighted() const { return highlighted_; }
    // Hook: the control highlights while a finger is down inside it.
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // Runs `action` on any of `events`. `owner` names the action for
    // removeTarget().
    void addAction(ControlEvents events, Action action, const void* owner = nullptr);
    // A target held weakly: its method runs only while it lives. C is the
    // control's class (the argument is this control).
    template <class T, class C>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(C&), ControlEvents events)
    {
        std::weak_ptr<T> weak = target;
        addAction(events, [weak, method](Control& c) {
            if (auto t = weak.lock())
                ((*t).*method)(static_cast<C&>(c));
        }, target.get());
    }
    // Removes the owner's actions for the events (all events by default).
    void removeTarget(const void* owner, ControlEvents events = ControlEvent::AllEvents);
    // Runs the actions of the events now.
    void sendActions(ControlEvents events);

    // Tracking hooks. Returning false from begin/continue stops tracking.
    virtual bool beginTracking(const Touch& touch, const Event& event);
    virtual bool continueTracking(const Touch& touch, const Event& event);
    virtual void endTracking(const Touch* touch, const Event* event);
    virtual void cancelTracking(const Event* event);

    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    static constexpr double kTrackingMargin = 70;

protected:
    // Called whenever enabled, selected or highlighted changes.
    virtual void stateChanged() {}

private:
    bool insideForTracking(const Touch& touch) const;
    const Touch* trackedIn(const TouchSet& touches) const;

    struct Target {
        ControlEvents events;
        Action action;
        const void* owner;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    std::weak_ptr<Touch> touch_;
};

} // namespace ui
