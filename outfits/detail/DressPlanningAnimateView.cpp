/*
 * Plays a looping intro scene and then reveals a content view through a growing circular mask.
 * create builds a sun image, seven white circles and three labels placed in a 320 × 569 design
 * space mapped onto the screen. It then starts a repeating five-second timer whose ticks, the
 * first one immediate, call loopAnimate to launch parallel chains of animation steps on each view
 * through weak pointers. The reveal needs two flags: ready1_, set by the first cycle's 2.5 s gate,
 * and ready2_, set by startTransitionWithView. Whichever comes last calls startTransition, which
 * runs once and ends in animationDidStop notifying the delegate.
 */
#include "outfits/detail/DressPlanningAnimateView.h"

#include "platform/base/dispatch.h"
#include "platform/base/timer.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/delegate.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"

#include <QPainterPath>

#include <cmath>
#include <vector>

namespace {

// The design space that positions are written in; x is stretched by screen width / 320, y by
// screen height / 569.
constexpr double kDesignWidth = 320;
constexpr double kDesignHeight = 569;

using Weak = std::weak_ptr<ui::View>;

// One step of a track: what it changes and for how long.
struct Step {
    // In the same units as kCycle and the other delays handed to ui::animate and base::after.
    double duration;
    std::function<void(ui::View&)> change;
    double delayBefore = 0; // a wait (a delayed call) before the step
};

// Runs the steps one after the other on a view held weakly; a step starts
// when the one before it completes, finished or not.
void runTrack(const Weak& weak, std::shared_ptr<const std::vector<Step>> steps, size_t index = 0)
{
    // Past the last step the chain ends; each pending closure holds the shared vector, so the
    // steps stay valid across delays and completions.
    if (index >= steps->size())
        return;
    const Step& step = steps->at(index);
    auto go = [weak, steps, index] {
        // The view is locked only when the step starts, so a view released during a delay or an
        // earlier step ends its track silently.
        auto view = weak.lock();
        if (!view)
            return;
        const Step& s = steps->at(index);
        // Each step begins only from the previous step's completion, so one track's steps never
        // overlap, while two tracks on one view run side by side.
        ui::animate(s.duration, [&] { s.change(*view); }, [weak, steps, index](bool) {
            runTrack(weak, steps, index + 1);
        });
    };
    // The wait comes before the step's own animation, e.g. the word fade: 1.875 s in, 1.25 s wait,
    // 1.875 s out, 5 s in all, one cycle.
    if (step.delayBefore > 0)
        base::after(step.delayBefore, go);
    else
        go();
}

std::function<void(ui::View&)> scaleTo(double scale)
{
    // Replaces the whole transform with a uniform scale, so callers fold the design scale into the
    // value.
    return [scale](ui::View& v) { v.setTransform(ui::Transform::scale(scale, scale)); };
}

std::function<void(ui::View&)> alphaTo(double alpha)
{
    return [alpha](ui::View& v) { v.setAlpha(alpha); };
}

std::function<void(ui::View&)> both(double scale, double alpha)
{
    // Sets scale and alpha in the same animation, so both move over one duration.
    return [scale, alpha](ui::View& v) {
        v.setTransform(ui::Transform::scale(scale, scale));
        v.setAlpha(alpha);
    };
}

// Used as the start and end masks of the reveal; both share the centre, so the circle grows in
// place.
QPainterPath circle(ui::Point centre, double radius)
{
    QPainterPath path;
    path.addEllipse(QPointF(centre.x, centre.y), radius, radius);
    return path;
}

} // namespace

std::shared_ptr<DressPlanningAnimateView> DressPlanningAnimateView::create(const ui::Rect& frame)
{
    // startAnimate needs the view's own shared pointer, which the constructor cannot give;
    // setupViews must run first because the timer's immediate first tick animates the views it
    // makes.
    auto view = std::make_shared<DressPlanningAnimateView>(frame);
    view->setupViews();
    view->startAnimate();
    return view;
}

DressPlanningAnimateView::DressPlanningAnimateView(const ui::Rect& frame)
    : View(frame)
{
}

DressPlanningAnimateView::~DressPlanningAnimateView()
{
    // Stops the timer together with the view; otherwise the callback would only find the weak
    // pointer expired and stop itself on its next tick.
    if (timer_)
        timer_->invalidate();
}

double DressPlanningAnimateView::designScale() const
{
    // E.g. a 375-point-wide screen gives 375 / 320 = 1.171875; the height does not enter.
    return device::info().screenWidth / kDesignWidth;
}

bool DressPlanningAnimateView::isCycling() const
{
    return timer_ && timer_->isValid();
}

void DressPlanningAnimateView::centerView(ui::View& view)
{
    // The view's frame is read as design coordinates: its centre is mapped per axis, e.g. the
    // sun's centre (160, 180) on a 375 × 667 screen goes to (187.5, about 211), while its size
    // grows uniformly by the width ratio only.
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    const ui::Point c = view.center();
    view.setCenter({c.x * W / kDesignWidth, c.y * H / kDesignHeight});
    const double s = designScale();
    // Overwrites any earlier transform.
    view.setTransform(ui::Transform::scale(s, s));
}

std::shared_ptr<ui::View> DressPlanningAnimateView::getCircleViewWithApha(double alpha, double scale, ui::Point center)
{
    const double W = device::info().screenWidth, H = device::info().screenHeight;
    // A 50 × 50 square made round below; its size on screen comes only from the transform.
    auto circle = std::make_shared<ui::View>(ui::Rect{{0, 0}, {50, 50}});
    circle->setBackgroundColor(ui::Color::white());
    // Round by its corner radius; with no content of its own it needs no
    // clipping (which would cost a clip path each frame).
    circle->layer().setCornerRadius(25);
    // Circles created with alpha 0 (the fourth, sixth and seventh) stay invisible until their
    // tracks fade them in.
    circle->setAlpha(alpha);
    circle->setCenter({center.x * W / kDesignWidth, center.y * H / kDesignHeight});
    // E.g. scale 0.3 on a 375-wide screen gives 0.3516, a circle about 17.6 points across.
    const double s = scale * designScale();
    circle->setTransform(ui::Transform::scale(s, s));
    addSubview(circle);
    return circle;
}

void DressPlanningAnimateView::setupViews()
{
    // Frame in design space; centerView moves and scales it to the screen.
    auto sun = std::make_shared<ui::ImageView>(ui::Rect{{110, 130}, {100, 100}});
    sun->setImage(ui::Image::named(QStringLiteral("sun")));
    centerView(*sun);
    addSubview(sun);
    imageView = sun;

    firstView = getCircleViewWithApha(0.7, 0.3, {90, 240});
    secondView = getCircleViewWithApha(0.5, 0.55, {166, 250});
    thirdView = getCircleViewWithApha(0.3, 1.14, {200, 230});
    fourthView = getCircleViewWithApha(0, 0.4, {230, 220});
    fifthView = getCircleViewWithApha(0.7, 0.36, {255, 180});
    sixthView = getCircleViewWithApha(0, 0.26, {187, 200});
    seventhView = getCircleViewWithApha(0, 0.3, {255, 240});

    // Labels start at alpha 0 and appear only through the fade tracks in loopAnimate.
    auto word = [&](const ui::Rect& frame, const QString& text, double size) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setText(text);
        l->setFont(ui::Font::systemFont(size));
        l->setTextColor(ui::Color::white());
        l->setBackgroundColor(ui::Color::clear());
        l->setAlpha(0);
        centerView(*l);
        addSubview(l);
        return l;
    };
    tomorrowLabel = word({{55, 387}, {85, 45}}, QStringLiteral("明天"), 38);
    dressWhatLabel = word({{170, 436}, {100, 30}}, QStringLiteral("穿什么"), 30);
    markLabel = word({{255, 436}, {20, 30}}, QStringLiteral("?"), 30);
}

void DressPlanningAnimateView::startAnimate()
{
    // A second start replaces the cycle rather than running two timers side by side.
    if (timer_)
        timer_->invalidate();
    // The timer holds the view only weakly, so it never keeps the scene alive.
    std::weak_ptr<DressPlanningAnimateView> weak = std::static_pointer_cast<DressPlanningAnimateView>(shared_from_this());
    // The cycle stops for good once the view has left its window (or gone):
    // a replayed intro is a new view, and its old timer must not run on.
    timer_ = base::Timer::scheduled(kCycle, true, [weak](base::Timer& timer) {
        auto self = weak.lock();
        if (!self) {
            timer.invalidate();
            return;
        }
        // wasInWindow_ latches on the first tick that finds a window; before that, ticks keep
        // running so a scene built off-window still animates, and after it the first tick without
        // a window ends the cycle. Ticks off, on, on, off give animate, animate, animate, stop.
        const bool inWindow = self->window() != nullptr;
        if (self->wasInWindow_ && !inWindow) {
            timer.invalidate();
            return;
        }
        self->wasInWindow_ = self->wasInWindow_ || inWindow;
        self->loopAnimate();
    });
    // Runs the first cycle now instead of after the first 5 s interval.
    timer_->fire();
}

void DressPlanningAnimateView::loopAnimate()
{
    // The scale targets below are screen scales, so each includes s.
    const double s = designScale();
    // The gate closure holds this strong pointer, keeping the view alive at least until the gate
    // has run.
    auto self = std::static_pointer_cast<DressPlanningAnimateView>(shared_from_this());
    std::weak_ptr<DressPlanningAnimateView> weakSelf = self;

    // The words: they slide right and back, fading in and out.
    const std::shared_ptr<ui::View> words[] = {tomorrowLabel.lock(), dressWhatLabel.lock(), markLabel.lock()};
    // Screen x the words slide to, e.g. 80 × 1.171875 = 93.75 points on a 375-wide screen.
    const double targets[] = {80 * s, 150 * s, 240 * s};
    for (int i = 0; i < 3; ++i) {
        if (!words[i])
            continue;
        // Read each cycle, so the word returns to wherever it stood when the cycle began.
        const ui::Rect rest = words[i]->frame();
        const double x = targets[i];
        runTrack(words[i], std::make_shared<const std::vector<Step>>(std::vector<Step>{
                               {2.5, [x](ui::View& v) { v.setLeft(x); }},
                               {2.5, [rest](ui::View& v) { v.setFrame(rest); }},
                           }));
        // A second track on the same label runs alongside the slide, so position and alpha change
        // independently.
        runTrack(words[i], std::make_shared<const std::vector<Step>>(std::vector<Step>{
                               {1.875, alphaTo(1)},
                               {1.875, alphaTo(0), 1.25},
                           }));
    }

    auto track = [](const std::weak_ptr<ui::View>& view, std::vector<Step> steps) {
        // A circle already gone is skipped, leaving the others running.
        if (auto v = view.lock())
            runTrack(v, std::make_shared<const std::vector<Step>>(std::move(steps)));
    };
    // Each track totals at most 5 s, one cycle: here 0.9375 + 0.9375 + 1.5625 + 1.5625 = 5.
    track(firstView, {{0.9375, scaleTo(0.4 * s)}, {0.9375, scaleTo(0.3 * s)}, {1.5625, alphaTo(0)}, {1.5625, alphaTo(1)}});
    track(secondView, {{2.1875, both(0.78 * s, 0.8)}, {2.1875, both(0.5 * s, 0)}, {0.625, both(0.55 * s, 0.5)}});
    // A 3.75 s scale track, running alongside the 5 s alpha track on the same circle.
    track(thirdView, {{1.875, scaleTo(1.28 * s)}, {1.875, scaleTo(1.14 * s)}});
    track(thirdView, {{2.5, alphaTo(0.8)}, {1.25, alphaTo(0)}, {1.25, alphaTo(0.3)}});
    track(fourthView, {{1.25, alphaTo(0.8)}, {1.25, alphaTo(0)}});
    track(fifthView, {{1.875, both(0.6 * s, 1)}, {1.25, both(0.3 * s, 0)}, {1.875, both(0.36 * s, 0.7)}});
    // Waits 1.875 s, then flashes for 0.625 s, so it finishes at 2.5 s.
    track(sixthView, {{0.3125, both(0.36 * s, 1), 1.875}, {0.3125, both(0.26 * s, 0)}});
    track(seventhView, {{0.5, both(0.4 * s, 0.8)}, {0.5, both(0.3 * s, 0)}, {2.0, both(0.48 * s, 0.5)},
                        {2.0, both(0.3 * s, 0)}});

    // The reveal gate: open once, 2.5 s into the first cycle.
    base::after(kGate, [self] {
        // Every cycle schedules a gate, but the flag lets only the first one through.
        if (self->ready1_)
            return;
        self->ready1_ = true;
        self->startTransition();
    });
}

void DressPlanningAnimateView::startTransitionWithView(const std::shared_ptr<ui::View>& view)
{
    // Kept weakly; if the content is gone by the time the transition runs, the reveal is skipped
    // and ends at once.
    tempTransitionView = view;
    ready2_ = true;
    // Does nothing until the gate has opened; the gate then calls startTransition itself.
    startTransition();
}

void DressPlanningAnimateView::startTransition()
{
    // Needs both the gate and the request, and runs at most once, since isTransition_ is never
    // reset here.
    if (!ready1_ || !ready2_ || isTransition_)
        return;
    auto content = tempTransitionView.lock();
    // Set before the null check, so a missing content still ends the transition once.
    isTransition_ = true;
    if (!content) {
        animationDidStop(false);
        return;
    }
    content->setHidden(false);
    auto sun = imageView.lock();
    // Falls back to the middle of this view, with radius 50, when the sun is gone.
    const ui::Point centre = sun ? sun->center() : ui::Point{width() / 2, height() / 2};
    const double small = sun ? sun->bounds().size.width / 2 : 50;
    const double large = bounds().size.height;
    content->setClipsToBounds(true);
    std::weak_ptr<DressPlanningAnimateView> weak = std::static_pointer_cast<DressPlanningAnimateView>(shared_from_this());
    // Over kRevealDuration (0.8 s) the mask radius grows linearly from half the sun's bounds width
    // to this view's full height.
    content->layer().animateMaskPath(circle(centre, small), circle(centre, large), kRevealDuration,
                                     ui::TimingCurve::Linear, [weak](bool finished) {
                                         // The callback holds the view weakly, so a view destroyed
                                         // mid-reveal never notifies.
                                         if (auto self = weak.lock())
                                             self->animationDidStop(finished);
                                     });
}

void DressPlanningAnimateView::animationDidStop(bool)
{
    // The finished flag is not passed on; the delegate is called only when ui::answering finds it
    // answering DidEndTransition.
    if (auto d = ui::answering(delegate, DressPlanningAnimateViewDelegate::Op::DidEndTransition))
        d->dressPlanningAnimateViewDidEndTransition();
}
