/*
 * Runs two kinds of animation on views. Block animations record every property change made inside
 * animate's closure as a from/to run on the view, through a stack of capture frames. These runs
 * are interpolated on read in present, and all runs of one block end together on a single timer
 * set to the block's end. performWithoutAnimation pushes a frame with no animation, so changes
 * made inside it drop any running run of the same property. Layer animations are keyed runs kept
 * per view and applied over the model center, alpha and transform at draw time; finite ones end by
 * timer. Both kinds report completion at once with true, or on the next main-loop turn with false
 * when cut short.
 */
#include "platform/views/animation.h"

#include "platform/base/dispatch.h"
#include "platform/views/animation_state.h"
#include "platform/views/view.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// Animations count as ended this close to their end: a manual clock moved in
// steps (0.1 + 0.1 + 0.1) lands a rounding error short of the sum.
constexpr double kEndTolerance = 1e-5;

// There is one frame per nested animate or performWithoutAnimation call. runs collects the view
// and property of each captured change, so the end timer knows what to clear.
struct CaptureFrame {
    std::shared_ptr<BlockAnimation> animation; // null: changes are not animated
    BlockRuns runs;
};

std::vector<CaptureFrame>& captureStack()
{
    // The stack is shared by all views, and the innermost frame decides whether a change animates.
    static std::vector<CaptureFrame> stack;
    return stack;
}

double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    // Solve for the curve parameter whose x is `x`, then return its y.
    auto bx = [&](double t) { return 3 * (1 - t) * (1 - t) * t * x1 + 3 * (1 - t) * t * t * x2 + t * t * t; };
    auto by = [&](double t) { return 3 * (1 - t) * (1 - t) * t * y1 + 3 * (1 - t) * t * t * y2 + t * t * t; };
    // The search bisects on t: bx is increasing on [0,1] when the control x values lie in [0,1],
    // so 40 halvings narrow t to about 1e-12.
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (bx(t) < x)
            lo = t;
        else
            hi = t;
    }
    return by(t);
}

template <class T>
T mix(const T& a, const T& b, double p)
{
    return a + (b - a) * p;
}

struct Decomposed {
    double tx, ty, angle, sx, sy, shear;
};

Decomposed decompose(const Transform& t)
{
    // Splits an affine transform into translation, rotation angle, x scale, shear and y scale, so
    // that mixing those parts turns along an arc instead of blending raw matrix entries.
    Decomposed d{};
    d.tx = t.tx, d.ty = t.ty;
    d.sx = std::hypot(t.a, t.b);
    d.angle = std::atan2(t.b, t.a);
    const double cs = std::cos(d.angle), sn = std::sin(d.angle);
    // Shear and y scale come from rotating the second column back by the angle.
    d.shear = cs * t.c + sn * t.d;
    d.sy = -sn * t.c + cs * t.d;
    return d;
}

Transform compose(const Decomposed& d)
{
    const double cs = std::cos(d.angle), sn = std::sin(d.angle);
    // R(angle) · [[sx, shear], [0, sy]]
    return {cs * d.sx, sn * d.sx, cs * d.shear - sn * d.sy, sn * d.shear + cs * d.sy, d.tx, d.ty};
}

Transform mixTransform(const Transform& a, const Transform& b, double p)
{
    // The ends return the inputs unchanged, so a finished mix yields the exact target rather than
    // a recomposed approximation.
    if (p <= 0)
        return a;
    if (p >= 1)
        return b;
    const Decomposed x = decompose(a), y = decompose(b);
    return compose({mix(x.tx, y.tx, p), mix(x.ty, y.ty, p), mix(x.angle, y.angle, p), mix(x.sx, y.sx, p),
                    mix(x.sy, y.sy, p), mix(x.shear, y.shear, p)});
}

BlockValue mixBlock(const BlockValue& from, const BlockValue& to, double p)
{
    // Values of different kinds cannot be mixed, so they jump to the target only at the end.
    if (from.index() != to.index())
        return p >= 1 ? to : from;
    if (auto f = std::get_if<double>(&from))
        return mix(*f, std::get<double>(to), p);
    if (auto f = std::get_if<Point>(&from))
        return mix(*f, std::get<Point>(to), p);
    if (auto f = std::get_if<Rect>(&from)) {
        const Rect& t = std::get<Rect>(to);
        return Rect{mix(f->origin, t.origin, p),
                    {mix(f->size.width, t.size.width, p), mix(f->size.height, t.size.height, p)}};
    }
    if (auto f = std::get_if<Color>(&from))
        return Color::interpolate(*f, std::get<Color>(to), p);
    // The only remaining alternative is Transform.
    return mixTransform(std::get<Transform>(from), std::get<Transform>(to), p);
}

// Linear progress of a timing with repeats and reversal; `iteration` gets the
// number of whole repetitions before now.
double timingProgress(double elapsed, double duration, double repeatCount, bool autoreverses, double& iteration)
{
    iteration = 0;
    if (duration <= 0)
        return 1;
    // One cycle is the duration, or twice that with autoreverse. The total is cycle times repeat
    // count, which is infinite for endless repeats, so the end branch never runs for those.
    const double cycle = autoreverses ? 2 * duration : duration;
    const double total = cycle * repeatCount;
    if (elapsed >= total - kEndTolerance) {
        // At or past the end, iteration is the last whole repetition and p is the fraction left:
        // repeatCount 2.5 without autoreverse gives iteration 2 and p 0.5, and repeatCount 2 gives
        // iteration 1 and p 1.
        iteration = std::max(0.0, std::ceil(repeatCount) - 1);
        const double lastPart = repeatCount - iteration; // a fractional last repetition
        double p = autoreverses ? 0 : lastPart;
        // With autoreverse, a whole last cycle ends back at 0, while a partial one ends on the way
        // out or back: lastPart 0.75 gives 2 − 1.5 = 0.5.
        if (autoreverses && lastPart < 1)
            p = lastPart * 2 <= 1 ? lastPart * 2 : 2 - lastPart * 2;
        return p;
    }
    iteration = std::floor(elapsed / cycle);
    // For example, duration 1 with autoreverse at elapsed 1.6 gives cycle 2, iteration 0 and raw p
    // 1.6, which folds to 0.4 on the way back.
    double p = (elapsed - iteration * cycle) / duration;
    if (autoreverses && p > 1)
        p = 2 - p;
    return std::clamp(p, 0.0, 1.0);
}

double blockProgress(const BlockAnimation& a, double now)
{
    const double elapsed = now - a.start;
    // Before a delayed start, the run shows its from value.
    if (elapsed <= 0)
        return 0;
    double iteration = 0;
    const bool repeats = a.options & AnimationOption::Repeat;
    const double p = timingProgress(elapsed, a.duration, repeats ? std::numeric_limits<double>::infinity() : 1,
                                    a.options & AnimationOption::Autoreverse, iteration);
    return applyCurve(curveOfOptions(a.options), p);
}

void finishBlock(const std::shared_ptr<BlockAnimation>& animation, bool finished)
{
    // A block ends only once, whether by its timer or by losing its last run.
    if (animation->done)
        return;
    animation->done = true;
    if (animation->endTask)
        base::cancel(animation->endTask);
    if (!animation->completion)
        return;
    auto completion = std::move(animation->completion);
    animation->completion = nullptr;
    // A natural end calls the completion directly. A cut-short end defers it to the main loop, so
    // it does not run inside the call that cut the animation short.
    if (finished)
        completion(true);
    else
        base::onMain([completion] { completion(false); });
}

// Removes a view's run of a property, cutting its animation short when that
// was the animation's last run.
void dropRun(ViewAnimations& state, AnimatedProperty property, const BlockAnimation* keepFor = nullptr)
{
    auto it = std::find_if(state.properties.begin(), state.properties.end(),
                           [property](const PropertyRun& r) { return r.property == property; });
    // keepFor leaves the run alone when it already belongs to that animation.
    if (it == state.properties.end() || it->animation.get() == keepFor)
        return;
    auto animation = it->animation;
    state.properties.erase(it);
    // liveRuns counts a block's runs across all views, and dropping the last one ends the block as
    // unfinished.
    if (--animation->liveRuns <= 0)
        finishBlock(animation, false);
}

} // namespace

double applyCurve(TimingCurve curve, double t)
{
    // At its ends every curve is at its ends: an animation past its time
    // (until its end is run) costs no solving of its curve.
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    switch (curve) {
    case TimingCurve::Linear: return t;
    case TimingCurve::EaseIn: return cubicBezier(0.42, 0, 1, 1, t);
    case TimingCurve::EaseOut: return cubicBezier(0, 0, 0.58, 1, t);
    case TimingCurve::EaseInOut: break;
    }
    return cubicBezier(0.42, 0, 0.58, 1, t);
}

TimingCurve curveOfOptions(AnimationOptions options)
{
    // The curve is kept in bits 16–19 of the options. Values 0 to 3 are cast to TimingCurve, and
    // any higher value falls back to EaseInOut.
    const unsigned n = (options >> 16) & 0xF;
    return n <= 3 ? TimingCurve(n) : TimingCurve::EaseInOut;
}

// Block animations ---------------------------------------------------------------

void animate(double duration, const std::function<void()>& changes, Completion completion)
{
    animate(duration, 0, AnimationOption::None, changes, std::move(completion));
}

void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
             Completion completion)
{
    auto animation = std::make_shared<BlockAnimation>();
    // Negative durations and delays count as zero.
    animation->duration = std::max(0.0, duration);
    animation->options = options;
    animation->start = base::now() + std::max(0.0, delay);
    animation->completion = std::move(completion);

    // A duration of zero or less pushes a frame with no animation, so changes inside apply at once
    // and cancel running runs, just as in performWithoutAnimation.
    captureStack().push_back({duration > 0 ? animation : nullptr, {}});
    if (changes)
        changes();
    // The frame is moved out before the pop, so its runs survive for the end timer.
    CaptureFrame frame = std::move(captureStack().back());
    captureStack().pop_back();

    // liveRuns stays 0 when no change was captured, for example when the closure set values equal
    // to the current ones or the duration was 0.
    if (animation->liveRuns == 0) {
        // Nothing to animate: the completion runs on the next turn.
        animation->done = true;
        if (auto done = std::move(animation->completion))
            base::onMain([done] { done(true); });
        return;
    }
    // Repeating blocks get no end timer; they finish only when all their runs are dropped by later
    // changes to those properties.
    if (options & AnimationOption::Repeat)
        return; // runs until cut short
    std::weak_ptr<BlockAnimation> weak = animation;
    // The timer fires kEndTolerance early to match timingProgress: delay 0.1 and duration 0.3 fire
    // at 0.39999.
    const double end = std::max(0.0, delay) + animation->duration - kEndTolerance;
    // The timer holds the block weakly, and the runs are moved into it so endBlock can find each
    // view's run.
    animation->endTask = base::after(std::max(0.0, end), [weak, runs = std::move(frame.runs)] {
        if (auto a = weak.lock())
            AnimationAccess::endBlock(a, runs);
    });
}

void performWithoutAnimation(const std::function<void()>& changes)
{
    captureStack().push_back({nullptr, {}});
    if (changes)
        changes();
    captureStack().pop_back();
}

// The engine's hooks --------------------------------------------------------------

bool AnimationAccess::capturing()
{
    // This is true only inside an animate call with a positive duration; performWithoutAnimation's
    // frame does not count.
    return !captureStack().empty() && captureStack().back().animation;
}

void AnimationAccess::willChange(View& view, AnimatedProperty property, const BlockValue& current,
                                 const BlockValue& target)
{
    CaptureFrame* frame = captureStack().empty() ? nullptr : &captureStack().back();
    const std::shared_ptr<BlockAnimation> animation = frame ? frame->animation : nullptr;
    // Outside an animating frame, a change is immediate and drops any run of that property, so the
    // view jumps to the new value.
    if (!animation) {
        if (view.animations_)
            dropRun(*view.animations_, property);
        return;
    }
    if (!view.animations_)
        view.animations_ = std::make_unique<ViewAnimations>();
    ViewAnimations& state = *view.animations_;
    // A second change in the same block keeps the first one's start.
    for (PropertyRun& run : state.properties) {
        if (run.property == property && run.animation == animation) {
            // Only the target moves here; the from value and the block's timing stay as first
            // captured.
            run.to = target;
            return;
        }
    }
    // A new block takes over the property. The old block's run is dropped, which may end that
    // block as unfinished, and the new run starts from the current value the caller passes.
    dropRun(state, property);
    if (current == target)
        return; // nothing moves
    state.properties.push_back({property, current, target, animation});
    ++animation->liveRuns;
    // The view and property are recorded for the end timer, while liveRuns is the count that
    // dropRun decrements.
    frame->runs.emplace_back(view.weak_from_this(), property);
    view.displayChanged();
}

void AnimationAccess::endBlock(const std::shared_ptr<BlockAnimation>& animation, const BlockRuns& runs)
{
    if (animation->done)
        return;
    // The task id is cleared so finishBlock does not cancel the timer that is running now.
    animation->endTask = 0;
    for (const auto& run : runs) {
        const auto& property = run.second;
        auto view = run.first.lock();
        // Views freed since the capture are skipped, since their runs went with them.
        if (!view || !view->animations_)
            continue;
        auto& props = view->animations_->properties;
        props.erase(std::remove_if(props.begin(), props.end(),
                                   [&](const PropertyRun& r) {
                                       return r.property == property && r.animation == animation;
                                   }),
                    props.end());
        view->displayChanged();
    }
    finishBlock(animation, true);
}

BlockValue AnimationAccess::present(const View& view, AnimatedProperty property, const BlockValue& model)
{
    if (!view.animations_)
        return model;
    for (const PropertyRun& run : view.animations_->properties) {
        if (run.property != property)
            continue;
        // A done block's run shows the model value even before endBlock removes it.
        if (run.animation->done)
            return model;
        // The first matching run decides, because willChange keeps at most one run per property.
        return mixBlock(run.from, run.to, blockProgress(*run.animation, base::now()));
    }
    return model;
}

bool AnimationAccess::blocksInteraction(const View& view)
{
    if (!view.animations_)
        return false;
    for (const PropertyRun& run : view.animations_->properties) {
        // Any live run without AllowUserInteraction makes this report true until the run ends.
        if (!run.animation->done && !(run.animation->options & AnimationOption::AllowUserInteraction))
            return true;
    }
    return false;
}

// Layer animations -------------------------------------------------------------------

namespace {

double effectiveDuration(const LayerAnimation& a, double groupDuration)
{
    // A duration of zero or less takes the group's duration, or 0.25 when there is none.
    if (a.duration > 0)
        return a.duration;
    return groupDuration > 0 ? groupDuration : 0.25;
}

double totalDuration(const LayerAnimation& a, double groupDuration)
{
    const double d = effectiveDuration(a, groupDuration);
    // Duration 1 with autoreverse and repeatCount 3 gives 6. An infinite repeat gives infinity,
    // and then no end timer is set.
    return d * (a.autoreverses ? 2 : 1) * std::max(0.0, a.repeatCount);
}

struct Presented {
    Point& center;
    double& alpha;
    Transform& transform;
    // This holds the rotation of the transform presented so far, so RotationZ replaces that angle
    // with the animated one instead of adding to it.
    double modelAngle;
    // A turn about the horizontal axis that shows no back has it turned.
    bool hidesBack = false;
};

void applyOne(const LayerAnimation& a, double elapsed, double groupDuration, double groupEnd, Presented& out)
{
    if (elapsed < 0)
        return;
    // Elapsed time is clamped to the run's own length and to what is left of the enclosing group,
    // so a finished child holds its end value.
    const double limit = std::min(totalDuration(a, groupDuration), groupEnd);
    if (a.property == LayerAnimation::Property::Group) {
        const double d = effectiveDuration(a, 0);
        for (const LayerAnimation& child : a.children)
            applyOne(child, std::min(elapsed, d) - child.beginOffset, d, d - child.beginOffset, out);
        return;
    }
    double iteration = 0;
    const double d = effectiveDuration(a, groupDuration);
    double p = timingProgress(std::min(elapsed, limit), d, a.repeatCount, a.autoreverses, iteration);
    p = applyCurve(a.curve, p);
    // With cumulative, each whole repetition adds another from-to span: a cumulative 0→π rotation
    // runs 2π→3π in its third repetition.
    const double cumulative = a.cumulative ? iteration : 0;
    switch (a.property) {
    case LayerAnimation::Property::RotationZ: {
        // A missing from or to falls back to the value presented so far, so runs earlier in the
        // list feed later ones.
        const double from = a.from ? std::get<double>(*a.from) : out.modelAngle;
        const double to = a.to ? std::get<double>(*a.to) : out.modelAngle;
        const double angle = mix(from, to, p) + cumulative * (to - from);
        out.transform = Transform::concat(Transform::rotation(angle - out.modelAngle), out.transform);
        break;
    }
    case LayerAnimation::Property::Transform: {
        const Transform from = a.from ? std::get<Transform>(*a.from) : out.transform;
        const Transform to = a.to ? std::get<Transform>(*a.to) : out.transform;
        out.transform = mixTransform(from, to, p);
        break;
    }
    case LayerAnimation::Property::Position:
        // A path, when given and not empty, takes the place of from and to.
        if (a.path && !a.path->isEmpty()) {
            const QPointF q = a.path->pointAtPercent(std::clamp(p, 0.0, 1.0));
            out.center = {q.x(), q.y()};
        } else {
            const Point from = a.from ? std::get<Point>(*a.from) : out.center;
            const Point to = a.to ? std::get<Point>(*a.to) : out.center;
            out.center = mix(from, to, p) + (to - from) * cumulative;
        }
        break;
    case LayerAnimation::Property::Opacity: {
        const double from = a.from ? std::get<double>(*a.from) : out.alpha;
        const double to = a.to ? std::get<double>(*a.to) : out.alpha;
        out.alpha = std::clamp(mix(from, to, p), 0.0, 1.0);
        break;
    }
    case LayerAnimation::Property::RotationX:
    case LayerAnimation::Property::Scale:
    case LayerAnimation::Property::TranslationY: {
        const bool scale = a.property == LayerAnimation::Property::Scale;
        const double none = scale ? 1 : 0;
        const double from = a.from ? std::get<double>(*a.from) : none;
        const double to = a.to ? std::get<double>(*a.to) : none;
        const double value = mix(from, to, p) + cumulative * (to - from);
        Transform before;
        if (a.property == LayerAnimation::Property::RotationX) {
            // A turn about the horizontal axis is flattened to a vertical scale of cos(angle).
            // Past a quarter turn the scale goes negative, and without showsBack the view is then
            // hidden by zeroing alpha.
            before = Transform::scale(1, std::cos(value));
            if (std::cos(value) < 0 && !a.showsBack)
                out.hidesBack = true;
        } else if (scale) {
            before = Transform::scale(value, value);
        } else {
            before = Transform::translation(0, value);
        }
        // Each of these changes is applied before the transform presented so far.
        out.transform = Transform::concat(before, out.transform);
        break;
    }
    case LayerAnimation::Property::Group:
        break;
    }
}

void stopRun(LayerRun& run, bool finished)
{
    if (run.endTask)
        base::cancel(run.endTask);
    run.endTask = 0;
    *run.alive = false;
    // didStop is moved out so it runs at most once; a removal reports false on the next main-loop
    // turn.
    if (auto didStop = std::move(run.animation.didStop)) {
        run.animation.didStop = nullptr;
        if (finished)
            didStop(true);
        else
            base::onMain([didStop] { didStop(false); });
    }
}

} // namespace

void AnimationAccess::applyLayerAnimations(const View& view, Point& center, double& alpha, Transform& transform)
{
    if (!view.animations_ || view.animations_->layers.empty())
        return;
    const double now = base::now();
    Presented out{center, alpha, transform, transform.angle()};
    for (const LayerRun& run : view.animations_->layers) {
        // A stopped run, kept because removedOnCompletion is false, is evaluated at infinite
        // elapsed time and so holds its end value.
        const double elapsed = run.stopped ? std::numeric_limits<double>::infinity() : now - run.begin;
        applyOne(run.animation, elapsed, 0, std::numeric_limits<double>::infinity(), out);
        // The angle is updated after each run, so a later RotationZ measures against the angle
        // already presented.
        out.modelAngle = out.transform.angle();
    }
    if (out.hidesBack)
        alpha = 0;
}

void AnimationAccess::addLayerAnimation(View& view, const LayerAnimation& animation, const QString& key)
{
    // A new animation under an existing key replaces the old one, which reports didStop(false).
    removeLayerAnimation(view, key);
    if (!view.animations_)
        view.animations_ = std::make_unique<ViewAnimations>();
    LayerRun run;
    run.key = key;
    run.animation = animation;
    run.begin = base::now();
    // The end timer shares alive through a weak pointer, and the identity of this pointer is also
    // what endLayerRun uses to find the run.
    run.alive = std::make_shared<bool>(true);
    const double total = totalDuration(animation, 0);
    if (std::isfinite(total)) {
        std::weak_ptr<View> weakView = view.weak_from_this();
        std::weak_ptr<bool> alive = run.alive;
        run.endTask = base::after(std::max(0.0, total - kEndTolerance), [weakView, alive] {
            auto v = weakView.lock();
            auto stillAlive = alive.lock();
            if (v && stillAlive && *stillAlive)
                AnimationAccess::endLayerRun(*v, stillAlive);
        });
    }
    view.animations_->layers.push_back(std::move(run));
    view.displayChanged();
}

void AnimationAccess::endLayerRun(View& view, const std::shared_ptr<bool>& alive)
{
    if (!view.animations_)
        return;
    auto& layers = view.animations_->layers;
    auto it = std::find_if(layers.begin(), layers.end(), [&](const LayerRun& r) { return r.alive == alive; });
    if (it == layers.end())
        return;
    it->endTask = 0;
    Completion didStop = std::move(it->animation.didStop);
    it->animation.didStop = nullptr;
    // didStop is taken out before any erase, since erasing destroys the run that holds it, and it
    // is called last, after the display is marked changed.
    if (it->animation.removedOnCompletion) {
        *it->alive = false;
        layers.erase(it);
    } else {
        it->stopped = true; // the end value stays on screen until removed
    }
    view.displayChanged();
    if (didStop)
        didStop(true);
}

void AnimationAccess::removeLayerAnimation(View& view, const QString& key)
{
    if (!view.animations_)
        return;
    auto& layers = view.animations_->layers;
    auto it = std::find_if(layers.begin(), layers.end(), [&](const LayerRun& r) { return r.key == key; });
    if (it == layers.end())
        return;
    LayerRun run = std::move(*it);
    layers.erase(it);
    stopRun(run, false);
    view.displayChanged();
}

void AnimationAccess::removeAllLayerAnimations(View& view)
{
    if (!view.animations_)
        return;
    // The list is taken out of the view before each run is stopped, so the stops work on a local
    // copy.
    auto layers = std::move(view.animations_->layers);
    view.animations_->layers.clear();
    for (LayerRun& run : layers)
        stopRun(run, false);
    view.displayChanged();
}

const LayerAnimation* AnimationAccess::layerAnimation(const View& view, const QString& key)
{
    if (!view.animations_)
        return nullptr;
    for (const LayerRun& run : view.animations_->layers) {
        if (run.key == key)
            return &run.animation;
    }
    return nullptr;
}

QStringList AnimationAccess::layerAnimationKeys(const View& view)
{
    QStringList keys;
    if (view.animations_) {
        for (const LayerRun& run : view.animations_->layers)
            keys << run.key;
    }
    return keys;
}

// Makers ---------------------------------------------------------------------------

LayerAnimation LayerAnimation::rotation(double fromAngle, double toAngle, double duration)
{
    // Makers fill only the property, values and duration; all other fields keep LayerAnimation's
    // defaults.
    LayerAnimation a;
    a.property = Property::RotationZ;
    a.from = fromAngle;
    a.to = toAngle;
    a.duration = duration;
    return a;
}

LayerAnimation LayerAnimation::opacity(double from, double to, double duration)
{
    LayerAnimation a;
    a.property = Property::Opacity;
    a.from = from;
    a.to = to;
    a.duration = duration;
    return a;
}

LayerAnimation LayerAnimation::transform(const ui::Transform& from, const ui::Transform& to, double duration)
{
    LayerAnimation a;
    a.property = Property::Transform;
    a.from = from;
    a.to = to;
    a.duration = duration;
    return a;
}

LayerAnimation LayerAnimation::along(Property property, std::optional<double> from, double to, double duration)
{
    LayerAnimation a;
    a.property = property;
    // Without a from value, applyOne starts Scale at 1 and RotationX or TranslationY at 0.
    if (from)
        a.from = *from;
    a.to = to;
    a.duration = duration;
    return a;
}

LayerAnimation LayerAnimation::position(const QPainterPath& path, double duration)
{
    LayerAnimation a;
    a.property = Property::Position;
    // The path is held through a shared pointer, so copies of the animation share it.
    a.path = std::make_shared<const QPainterPath>(path);
    a.duration = duration;
    return a;
}

LayerAnimation LayerAnimation::group(std::vector<LayerAnimation> children, double duration)
{
    LayerAnimation a;
    a.property = Property::Group;
    a.children = std::move(children);
    // A group duration of 0 means 0.25 in applyOne, and children with no duration of their own
    // take the group's.
    a.duration = duration;
    return a;
}

} // namespace ui
