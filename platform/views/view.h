#pragma once

#include "platform/views/color.h"
#include "platform/views/geometry.h"
#include "platform/views/layer.h"
#include "platform/views/responder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace ui {

class GestureRecognizer;
class Window;
struct ViewAnimations;

// How a view's content (a picture, custom drawing) fits its bounds.
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// The rectangle content of `contentSize` takes in `bounds` under a mode.
Rect contentRect(ContentMode mode, Size contentSize, const Rect& bounds);

// Which margins and extents of a subview follow its superview's size changes.
using AutoresizingMask = unsigned;
namespace Autoresizing {
inline constexpr AutoresizingMask None = 0;
inline constexpr AutoresizingMask FlexibleLeftMargin = 1u << 0;
inline constexpr AutoresizingMask FlexibleWidth = 1u << 1;
inline constexpr AutoresizingMask FlexibleRightMargin = 1u << 2;
inline constexpr AutoresizingMask FlexibleTopMargin = 1u << 3;
inline constexpr AutoresizingMask FlexibleHeight = 1u << 4;
inline constexpr AutoresizingMask FlexibleBottomMargin = 1u << 5;
} // namespace Autoresizing

// A rectangle of the screen that draws itself and its subviews and takes
// touches.
//
// Ownership: views are always held in std::shared_ptr (make them with
// std::make_shared). A superview owns its subviews; the link back to the
// superview is weak, and every other holder of a view should hold it weakly
// unless it means to keep it alive, so that a view removed from the tree
// goes away.
//
// Geometry: `center` (in the superview's coordinates), `bounds` (the view's
// own coordinates; its origin is the scroll offset) and `transform` (scale,
// rotation, mirror, about the centre) are stored; `frame` is derived from
// them: the rectangle the view covers in its superview.
//
// Animations: changing center, bounds/frame, alpha, background colour or
// transform inside ui::animate() animates the change. The view's values are
// the targets at once; the presentation...() values are what is on screen
// at the main loop's current time.
//
// Everything here runs on the main thread.
class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry ------------------------------------------------------------
    Rect frame() const;
    // Hook: overrides must call the base to take the new frame. With a
    // transform other than the identity the view keeps its transform and
    // takes the size whose transformed box is `frame` (its size unchanged
    // when there is none, as for a 45° turn).
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    Transform transform() const { return transform_; }
    void setTransform(const Transform& transform);

    // Frame helpers: each reads the frame, changes one part and sets the
    // frame again through setFrame() in one assignment. setRight/setBottom
    // move the view so that edge lands on the value (the size is kept);
    // setWidth/setHeight grow or shrink it from its top-left corner.
    double left() const { return frame().origin.x; }
    double top() const { return frame().origin.y; }
    double right() const;
    double bottom() const;
    double width() const { return frame().size.width; }
    double height() const { return frame().size.height; }
    Point origin() const { return frame().origin; }
    Size size() const { return frame().size; }
    void setLeft(double left);
    void setTop(double top);
    void setRight(double right);
    void setBottom(double bottom);
    void setWidth(double width);
    void setHeight(double height);
    void setOrigin(Point origin);
    void setSize(Size size);
    // Does nothing (kept for callers that log frames while debugging).
    void printFrame() const {}

    // What is on screen now, with running animations applied.
    Point presentationCenter() const;
    Rect presentationBounds() const;
    Rect presentationFrame() const;
    double presentationAlpha() const;
    Color presentationBackgroundColor() const;
    Transform presentationTransform() const;

    // Converting between views' coordinates. `other` null: the root view of
    // this view's tree. The views must share a root.
    Point convertPointTo(Point point, const View* other) const;
    Point convertPointFrom(Point point, const View* other) const;
    Rect convertRectTo(const Rect& rect, const View* other) const;
    Rect convertRectFrom(const Rect& rect, const View* other) const;

    // Looks ---------------------------------------------------------------
    double alpha() const { return alpha_; }
    virtual void setAlpha(double alpha); // hook; overrides call the base
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden); // hook; overrides call the base
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // The first view with the tag: this view, else its subviews depth first
    // in order. Null when none.
    std::shared_ptr<View> viewWithTag(int tag);

    // Tree ----------------------------------------------------------------
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const;
    // Adds on top (taking the view out of its former superview first; a
    // view already here moves to the top). Subviews added in a constructor
    // (before the view is held in a shared_ptr) join when the view is added
    // somewhere, laid out, hit-tested or asked for its subviews.
    void addSubview(const std::shared_ptr<View>& view);
    // Index 0 is the bottom; an index past the end adds on top.
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    // A first responder inside the view resigns first (forced).
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const; // true for the view itself
    // The top of this view's tree (the view itself when it has no superview).
    std::shared_ptr<View> rootView();
    // The window this view is on: the root of its tree when that is a
    // ui::Window; null when the view is not on screen.
    std::shared_ptr<Window> window() const;

    // Layout --------------------------------------------------------------
    // Marks the view for layout; layoutSubviews() then runs on a later turn
    // of the main loop (or at the next layoutIfNeeded() / frame painted).
    // Size changes, bounds origin changes (scrolling) and added subviews
    // mark a view by themselves.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out now whatever is marked in this view's subtree, top down.
    void layoutIfNeeded();
    // Hook: places the subviews. The default does nothing.
    virtual void layoutSubviews() {}
    // Hook: the size the view would like within `size`. Default: its size.
    virtual Size sizeThatFits(Size size) const;
    // Resizes the view to sizeThatFits(its size), keeping its origin.
    void sizeToFit();
    // Hook: the natural size of the content; -1 for an extent it does not
    // have (the default for both).
    virtual Size intrinsicContentSize() const { return {-1, -1}; }

    // Drawing -------------------------------------------------------------
    // Asks for the view to be drawn again (custom drawing changed).
    void setNeedsDisplay();
    // Hook: draws the content in bounds coordinates, above the background
    // and below the subviews. The default draws nothing.
    virtual void draw(QPainter& painter, const Rect& rect);
    // Hook: draws above the subviews (and below the border), in bounds
    // coordinates: scroll indicators, separators. The default draws nothing.
    virtual void drawOverlay(QPainter& painter, const Rect& rect);
    // Hook: where drawOverlay() may draw, in bounds coordinates (given the
    // bounds). The default: nowhere; a view that overrides drawOverlay()
    // overrides this too.
    virtual Rect overlayExtent(const Rect& bounds) const;
    // Hook: called in place of draw() while the view is left out of a frame
    // because nothing of it can show (it clips to its bounds and lies outside
    // what is painted) but lies within one visible area's extent of it, so
    // that it may come into sight soon: a chance to prepare, away from the
    // frame it shows in, what drawing will need. `painter` is placed as for
    // draw() and must not be drawn with. The default does nothing.
    virtual void prepareForDrawing(QPainter& painter, const Rect& rect);
    // Hook: whether draw() paints every point of `bounds` (the bounds the
    // view is painted with) opaquely, so that nothing painted before the
    // view shows within them (its background colour is looked at apart).
    // Views wholly hidden by an opaque later sibling are not painted. The
    // default: no.
    virtual bool drawCoversBounds(const Rect& bounds) const;
    // Called whenever something that shows on screen changed in the tree of
    // this view, when this view is its root (the window repaints).
    void setDisplayListener(std::function<void()> listener);
    // Whether frames on screen may keep a picture of the view's drawing,
    // subviews included, and compose it again while nothing in that subtree
    // changes (the kept drawings of painting.cpp). Table, collection and
    // waterfall cells keep theirs; a layer's shouldRasterize asks for it too.
    bool keepsDrawing() const { return keepsDrawing_ || layer_.shouldRasterize(); }
    void setKeepsDrawing(bool keeps) { keepsDrawing_ = keeps; }
    // Whether the view, whose drawing changes often on its own (a
    // countdown), is left out of the kept picture of a view above it and
    // drawn over that picture on each frame instead, so that its changes do
    // not make the picture anew. Where something of the picture is drawn
    // above it, the picture is not used while that lasts.
    bool isDrawnApart() const { return drawnApart_; }
    void setDrawnApart(bool apart);
    // Changes, to a number no view had before, whenever something drawn in
    // this view's subtree changes: whatever displayChanged() reports, a
    // subview added, removed or moved away. A change within a view drawn
    // apart changes the serials up to that view, not above it.
    std::uint64_t drawingSerial() const { return drawingSerial_; }
    // True while the view or a view of its subtree has an animation, running
    // or ended and kept on screen, or a changing mask: what is on screen then
    // follows the clock, not the views' values.
    bool hasAnimationsInSubtree() const;

    // Touches -------------------------------------------------------------
    // Hook: the deepest view at `point` (this view's coordinates) that takes
    // touches: hidden, nearly transparent (alpha < 0.01) and non-interactive
    // views, views in an animation that does not allow user interaction, and
    // points outside the bounds (also of subviews sticking out) find nothing.
    // A subview moving in an animation that allows interaction is found where
    // it is shown at the loop's current time, not at its animation's end.
    virtual std::shared_ptr<View> hitTest(Point point, const Event* event);
    // Hook: whether the point (view coordinates) is inside; default the bounds.
    virtual bool pointInside(Point point, const Event* event) const;
    // True while an animation of this view without AllowUserInteraction runs.
    bool isAnimatingWithoutInteraction() const;

    // May be called from a subclass's constructor (the recognizer finds its
    // view when the first touch comes).
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Hook: whether a recognizer (of this view or of a view above it) may
    // begin on a touch that landed on this view. Default true.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer);

    // The view's controller when it is a controller's root view, else the
    // superview.
    std::shared_ptr<Responder> nextResponder() const override;

    // First responder -------------------------------------------------------
    // One view at a time takes the typed text (a text field or text view
    // being edited). Views that can say so override canBecomeFirstResponder.
    virtual bool canBecomeFirstResponder() const { return false; }
    // Hooks; overrides call the base, which does the switch: the current
    // first responder is asked to resign first (the switch fails when it
    // refuses). True when this view is the first responder afterwards.
    virtual bool becomeFirstResponder();
    // True when this view is no longer the first responder.
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Makes the first responder resign when it is this view or inside it.
    // `force`: it resigns even when it would refuse. True when none is left
    // in this subtree.
    bool endEditing(bool force);
    // The view that takes typed text now; null when none.
    static std::shared_ptr<View> currentFirstResponder();
    // True while becomeFirstResponder() of another view makes the current
    // one resign (the keyboard stays up through such a switch).
    static bool isSwitchingFirstResponder();

    // True while a block or layer animation runs anywhere in this tree.
    bool hasRunningAnimations() const;
    // True while a block or layer animation of this view itself runs.
    bool hasOwnRunningAnimations() const;

protected:
    // For subclasses: something that shows changed (asks for a repaint).
    void displayChanged();

    // For subclasses that refuse to resign: endEditing(true) sets this while
    // it asks.
    static bool isForcingResign();

private:
    friend class Layer;
    friend class ViewController;
    friend struct AnimationAccess;

    void adoptPendingSubviews();
    void setCenterInternal(Point center);
    void setBoundsInternal(const Rect& bounds);
    void resizeSubviews(Size oldSize);
    void detachChild(const View* child);
    void markSubtreeNeedsLayout();
    static void runLayoutPass();
    // Gives the view and its superviews a new drawing serial; returns the
    // root above the view (null when it has no superview).
    std::shared_ptr<View> markDrawingChanged();
    Transform toSuperviewTransform() const;
    // The same from the values on screen while the view's own animations run.
    Transform shownToSuperviewTransform() const;
    Transform toRootTransform() const;

    Point center_;
    Rect bounds_;
    Transform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    bool clipsToBounds_ = false;
    bool opaque_ = true;
    bool userInteractionEnabled_ = true;
    bool needsLayout_ = false;
    bool layoutQueued_ = false; // waits in the layout pass's queue
    bool subtreeNeedsLayout_ = false;
    bool autoresizesSubviews_ = true;
    bool keepsDrawing_ = false;
    bool drawnApart_ = false;
    std::uint64_t drawingSerial_;
    AutoresizingMask autoresizingMask_ = Autoresizing::None;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    int tag_ = 0;
    Color backgroundColor_;
    Layer layer_{this};

    std::weak_ptr<View> superview_;
    std::weak_ptr<Responder> controller_; // set for a controller's root view
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::pair<std::shared_ptr<View>, size_t>> pendingSubviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::unique_ptr<ViewAnimations> animations_;
    std::function<void()> displayListener_;
};

// The entries waiting for the next layout pass (for tests): each view waits
// there once however often it is marked, and views gone meanwhile do not
// pile up.
std::size_t layoutQueueLength();

} // namespace ui
