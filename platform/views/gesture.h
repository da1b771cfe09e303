#pragma once

#include "platform/base/run_loop.h"
#include "platform/views/delegate.h"
#include "platform/views/geometry.h"
#include "platform/views/responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class GestureArena;
class GestureRecognizer;
class TouchDispatcher;
class View;

enum class GestureState {
    Possible,  // watching touches
    Began,     // a continuous gesture started
    Changed,   // ... and moved on
    Ended,     // a continuous gesture ended, or a discrete one was recognized
    Cancelled, // a continuous gesture was cut short
    Failed,    // not this gesture
};

// What a recognizer asks its delegate; every operation is optional (see
// delegate.h for how the layer's delegate protocols work).
class GestureRecognizerDelegate {
public:
    enum class Op { ShouldBegin, ShouldReceiveTouch, ShouldRecognizeSimultaneously };
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool implements(Op op) const = 0;

    // May the recognizer leave the possible state? Default true.
    virtual bool shouldBegin(GestureRecognizer&) { return true; }
    // Does the recognizer see this touch at all? Default true.
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    // May both recognize at once? Default false (one recognizer at a time).
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

// Watches the touches that land on its view (or on the view's subviews)
// and reports a gesture to its actions.
//
// Touches go to recognizers before the view; when a recognizer recognizes
// and cancelsTouchesInView() is on (the default) the views get
// touchesCancelled for the touches it saw. One recognizer at a time
// recognizes unless a delegate allows more; requireToFail() makes one wait
// for another to fail.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer();
    explicit GestureRecognizer(Action action);
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // Actions run on recognition (discrete) or at every change (continuous).
    void addAction(Action action, const void* owner = nullptr);
    // A target held weakly: its method runs only while it lives. R is the
    // recognizer's class (the action's argument is this recognizer).
    template <class T, class R>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(R&))
    {
        std::weak_ptr<T> weak = target;
        addAction([weak, method](GestureRecognizer& g) {
            if (auto t = weak.lock())
                ((*t).*method)(static_cast<R&>(g));
        }, target.get());
    }
    void removeTarget(const void* owner);

    GestureState state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    // Disabling cuts a gesture in progress short.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

    // This recognizer waits to recognize until `other` fails, and fails when
    // `other` recognizes. Held weakly.
    void requireToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The centroid of the recognizer's touches (or where they were last) in a
    // view's coordinates; null: the root's.
    Point locationInView(const View* view) const;
    int numberOfTouches() const { return int(touches_.size()); }

protected:
    // Subclasses watch touches and move the state. Only the touches of this
    // recognizer come here.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    // The base cancels a continuous gesture in progress and fails any other.
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to the possible state: forget what was seen (timers included).
    virtual void reset() {}
    // Still waiting for more touches (a tap count in progress).
    virtual bool isWaiting() const { return false; }
    // Moves the state. Leaving Possible for Began or Ended asks the other
    // recognizers and the delegate first, and may have to wait or fail.
    void setState(GestureState state);
    // Runs `task` after `seconds` on the main loop while this recognizer is
    // alive; cancelled by reset.
    void startTimer(double seconds, std::function<void()> task);
    void stopTimer();
    // Touches of this recognizer (those ending in this call included).
    const TouchSet& touches() const { return touches_; }
    // How many of them are still down.
    int activeTouchCount() const;
    // Root coordinates to the recognizer's view's coordinates.
    Point toViewPoint(Point rootPoint) const;
    Point centroid() const;

private:
    friend class GestureArena;
    friend class TouchDispatcher;
    friend class View;
    void attach(std::weak_ptr<View> view);
    void sendActions();
    void resetAll();

    GestureState state_ = GestureState::Possible;
    std::weak_ptr<View> view_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    struct Target {
        Action action;
        const void* owner;
    };
    std::vector<Target> targets_;
    TouchSet touches_;
    Point lastLocation_;
    std::vector<std::weak_ptr<View>> touchViews_;
    std::weak_ptr<GestureArena> arena_;
    std::optional<GestureState> pending_;
    base::TaskId timer_ = 0;
};

// One tap or more (numberOfTapsRequired) with one finger or more. A tap
// moves at most 10 points; taps of one gesture follow within 0.35 s and
// 45 points of the first. Discrete.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;

    static constexpr double kMaximumTapInterval = 0.35;
    static constexpr double kAllowableMovement = 10;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;
    bool isWaiting() const override { return waiting_; }

private:
    int taps_ = 0;
    int touchesInTap_ = 0;
    bool waiting_ = false;
    Point firstLocation_;
    Point tapStart_;
};

// A finger held still for minimumPressDuration: Began then, Changed as it
// moves, Ended when lifted. Continuous.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    Point start_;
};

// Swipe directions, combinable.
using SwipeDirections = unsigned;
namespace SwipeDirection {
inline constexpr SwipeDirections Right = 1u << 0;
inline constexpr SwipeDirections Left = 1u << 1;
inline constexpr SwipeDirections Up = 1u << 2;
inline constexpr SwipeDirections Down = 1u << 3;
} // namespace SwipeDirection

// A quick stroke of at least 50 points in one of `direction`, mostly
// straight (the cross movement at most half the stroke) and within 0.5 s of
// touching down. Discrete.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    SwipeDirections direction = SwipeDirection::Right;
    int numberOfTouchesRequired = 1;

    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    bool check(bool final);
    Point start_;
    double startTime_ = 0;
};

// Dragging: Began once the fingers moved 10 points, Changed while they move,
// Ended when lifted. Continuous.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int minimumNumberOfTouches = 1;
    int maximumNumberOfTouches = 1 << 20;

    static constexpr double kHysteresis = 10;

    // Movement since the gesture began (or since setTranslation), in a view's
    // coordinates; null: the root's.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second, from the last two movements.
    Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    Point vectorToView(Point rootVector, const View* view) const;
    Point vectorFromView(Point viewVector, const View* view) const;
    Point start_;       // root coordinates
    Point base_;        // translation offset set by setTranslation, root units
    Point velocity_;    // root units per second
    Point last_;
    double lastTime_ = 0;
};

// Two fingers moving apart or together: scale is the distance between them
// over the distance when the gesture began. Continuous.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double scale = 1;
    double velocity = 0; // scale per second

    static constexpr double kHysteresis = 8; // points of change in distance

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double distance() const;
    double startDistance_ = 0;
    double lastScale_ = 1;
    double lastTime_ = 0;
};

} // namespace ui
