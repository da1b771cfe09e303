#pragma once

// Internal to the view layer: what a view keeps about the animations running
// on it, and the hooks its setters call.

#include "platform/base/run_loop.h"
#include "platform/views/animation.h"

#include <QString>

#include <memory>
#include <variant>
#include <vector>

namespace ui {

class View;

enum class AnimatedProperty { Center, Bounds, Alpha, BackgroundColor, Transform };

using BlockValue = std::variant<double, Point, Rect, Color, Transform>;

// One block animation: its timing, options and completion; shared by the
// property runs it made.
struct BlockAnimation {
    double start = 0; // after the delay
    double duration = 0;
    AnimationOptions options = 0;
    Completion completion;
    int liveRuns = 0;
    bool done = false;
    base::TaskId endTask = 0;
};

struct PropertyRun {
    AnimatedProperty property;
    BlockValue from;
    BlockValue to;
    std::shared_ptr<BlockAnimation> animation;
};

struct LayerRun {
    QString key;
    LayerAnimation animation;
    double begin = 0;
    bool stopped = false; // ended and kept on screen (not removed on completion)
    base::TaskId endTask = 0;
    std::shared_ptr<bool> alive; // cleared when the run goes
};

struct ViewAnimations {
    std::vector<PropertyRun> properties;
    std::vector<LayerRun> layers;
    bool empty() const { return properties.empty() && layers.empty(); }
};

using BlockRuns = std::vector<std::pair<std::weak_ptr<View>, AnimatedProperty>>;

// The hooks between views and the animation engine.
struct AnimationAccess {
    // A property is about to change from `current` (what is on screen) to
    // `target`: animates it inside an animation block, else stops any
    // animation of it.
    static void willChange(View& view, AnimatedProperty property, const BlockValue& current,
                           const BlockValue& target);
    // Inside an animation block that animates (changes are being recorded).
    static bool capturing();
    // The value of a property on screen at the clock's current time, from
    // block animations (layer animations are applied on top, separately).
    static BlockValue present(const View& view, AnimatedProperty property, const BlockValue& model);
    // Layer animations applied on top of block animations.
    static void applyLayerAnimations(const View& view, Point& center, double& alpha, Transform& transform);
    static bool blocksInteraction(const View& view);
    // A block animation reached its end: its runs go, its completion runs.
    static void endBlock(const std::shared_ptr<BlockAnimation>& animation, const BlockRuns& runs);
    static void endLayerRun(View& view, const std::shared_ptr<bool>& alive);
    static void addLayerAnimation(View& view, const LayerAnimation& animation, const QString& key);
    static void removeLayerAnimation(View& view, const QString& key);
    static void removeAllLayerAnimations(View& view);
    static const LayerAnimation* layerAnimation(const View& view, const QString& key);
    static QStringList layerAnimationKeys(const View& view);
};

} // namespace ui
