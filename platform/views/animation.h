#pragma once

#include "platform/views/color.h"
#include "platform/views/geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPainterPath;

namespace ui {

// Animations run on the main run loop's clock: a test on a manual clock
// advances it and reads every intermediate frame from the views'
// presentation values; nothing runs on a timer of its own.

// Options of a block animation; the curve sits in bits 16–19, so a curve
// number n (a keyboard's curve, say) becomes an option as n << 16.
using AnimationOptions = unsigned;
namespace AnimationOption {
inline constexpr AnimationOptions None = 0;
// The animating views keep taking touches (without it they take none).
inline constexpr AnimationOptions AllowUserInteraction = 1u << 1;
// Accepted for callers that pass it: animations always start from what is
// on screen.
inline constexpr AnimationOptions BeginFromCurrentState = 1u << 2;
inline constexpr AnimationOptions Repeat = 1u << 3;
inline constexpr AnimationOptions Autoreverse = 1u << 4;
inline constexpr AnimationOptions CurveEaseInOut = 0u << 16;
inline constexpr AnimationOptions CurveEaseIn = 1u << 16;
inline constexpr AnimationOptions CurveEaseOut = 2u << 16;
inline constexpr AnimationOptions CurveLinear = 3u << 16;
} // namespace AnimationOption

// Curve numbers 0–3 as above; any other number eases in and out.
enum class TimingCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };
// The eased progress for a linear progress t in 0…1.
double applyCurve(TimingCurve curve, double t);
TimingCurve curveOfOptions(AnimationOptions options);

// Block animations --------------------------------------------------------
//
// Runs `changes` now. Every change it makes (directly or through anything it
// calls) to a view's center, frame/bounds, alpha, background colour or
// transform is animated from what is on screen to the new value, over
// `duration` after `delay`. The views hold the new values at once.
//
// `completion` runs exactly once, on the main loop: with true after the
// animation ends; with false on a later turn when it is cut short (every
// property it animated was set to another value outside an animation, or
// animated again). Without any animated change it runs with true on the
// next turn. Setting a property to the value it already has outside an
// animation (as layout passes do) leaves its animation running.
using Completion = std::function<void(bool finished)>;
void animate(double duration, const std::function<void()>& changes, Completion completion = {});
void animate(double duration, double delay, AnimationOptions options,
             const std::function<void()>& changes, Completion completion = {});
// Runs `changes` without animating them, also inside an animation block.
void performWithoutAnimation(const std::function<void()>& changes);

// Layer animations --------------------------------------------------------

using AnimationValue = std::variant<double, Point, Transform>;

// An explicit animation of what a view shows (see Layer::addAnimation).
// It changes the presentation only; the view's values stay as they are.
struct LayerAnimation {
    enum class Property {
        Group,     // runs `children` together
        RotationZ, // double: turn angle in radians, added to the view's own turn
        Transform, // Transform: replaces the view's transform
        Position,  // Point: the view's centre (or follows `path`)
        Opacity,   // double: replaces the view's alpha
        // double: a turn about the horizontal axis in radians, seen face on
        // (no perspective): the view squashed vertically by the cosine,
        // mirrored upside down past a quarter turn (unless `showsBack` is false);
        // before the view's transform.
        RotationX,
        Scale,        // double: a uniform scale, before the view's transform
        TranslationY, // double: points down, before the view's transform
    };
    Property property = Property::Opacity;
    // Absent: the view's own value.
    std::optional<AnimationValue> from;
    std::optional<AnimationValue> to;
    // Position only: the centre moves along this path (by length).
    std::shared_ptr<const QPainterPath> path;
    std::vector<LayerAnimation> children;

    // 0: 0.25 s, or for a group's child the group's duration.
    double duration = 0;
    // A group's child starts this long after the group.
    double beginOffset = 0;
    // How many times it runs; std::numeric_limits<double>::infinity() for ever.
    double repeatCount = 1;
    bool autoreverses = false;
    // Each repetition starts where the last one ended.
    bool cumulative = false;
    // When false the end value stays on screen until the animation is removed.
    bool removedOnCompletion = true;
    TimingCurve curve = TimingCurve::Linear;
    // Called once: true when it ran to its end, false when removed before.
    Completion didStop;
    // RotationX only: whether the view's back shows, mirrored upside down,
    // while the turn is past a quarter (a layer seen from both sides), or
    // nothing until its face comes round again.
    bool showsBack = true;

    static LayerAnimation rotation(double fromAngle, double toAngle, double duration);
    static LayerAnimation opacity(double from, double to, double duration);
    static LayerAnimation transform(const ui::Transform& from, const ui::Transform& to, double duration);
    static LayerAnimation position(const QPainterPath& path, double duration);
    // The children apply in order, each before what the earlier ones made
    // of the view's transform (so a turn, scale or lift listed first acts
    // outermost).
    static LayerAnimation group(std::vector<LayerAnimation> children, double duration);
    // RotationX, Scale or TranslationY from `from` (absent: none) to `to`.
    static LayerAnimation along(Property property, std::optional<double> from, double to, double duration);
};

} // namespace ui
