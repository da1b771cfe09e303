#pragma once

#include "platform/views/view.h"

#include <memory>

namespace base {
class Timer;
}
namespace ui {
class ImageView;
class Label;
}

// Told when the reveal of the content has ended (finished or cut short).
class DressPlanningAnimateViewDelegate {
public:
    enum class Op { DidEndTransition };
    virtual ~DressPlanningAnimateViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void dressPlanningAnimateViewDidEndTransition() = 0;
};

// The waiting scene of tomorrow's outfit: a sun among seven white circles
// and the words "明天穿什么?", one five-second cycle after another. When the
// owner hands over its content (startTransitionWithView), the content is
// revealed through a circle growing from the sun, but never before the
// first cycle has run 2.5 s, and only once.
//
// Positions are given in a space 320 × 569 points and stretched to the
// screen; every view is drawn larger by W / 320.
class DressPlanningAnimateView : public ui::View {
public:
    // Made through create(): the cycle's timer and steps need the view's own
    // pointer.
    static std::shared_ptr<DressPlanningAnimateView> create(const ui::Rect& frame);
    explicit DressPlanningAnimateView(const ui::Rect& frame);
    ~DressPlanningAnimateView() override;

    std::weak_ptr<DressPlanningAnimateViewDelegate> delegate;
    std::weak_ptr<ui::ImageView> imageView;
    std::weak_ptr<ui::View> firstView, secondView, thirdView, fourthView, fifthView, sixthView, seventhView;
    std::weak_ptr<ui::Label> tomorrowLabel, dressWhatLabel, markLabel;
    std::weak_ptr<ui::View> tempTransitionView;

    bool isTransitionRequested() const { return ready2_; }
    bool isTransitioning() const { return isTransition_; }
    // Whether the cycle's timer still runs.
    bool isCycling() const;

    void setupViews();
    std::shared_ptr<ui::View> getCircleViewWithApha(double alpha, double scale, ui::Point center);
    void centerView(ui::View& view);
    void startAnimate();
    void loopAnimate();
    void startTransitionWithView(const std::shared_ptr<ui::View>& view);
    void startTransition();
    void animationDidStop(bool finished);

    // The scene's scale on this screen (W / 320).
    double designScale() const;

    static constexpr double kCycle = 5.0;
    static constexpr double kGate = 2.5;
    static constexpr double kRevealDuration = 0.8;

private:
    bool ready1_ = false;
    bool ready2_ = false;
    bool isTransition_ = false;
    bool wasInWindow_ = false;
    std::shared_ptr<base::Timer> timer_;
};
