#pragma once

#include "platform/views/delegate.h"
#include "platform/views/view.h"

#include <functional>
#include <memory>
#include <vector>

namespace base {
class Timer;
}

namespace ui {

class PanGestureRecognizer;
class PinchGestureRecognizer;
class ScrollView;

// What a scroll view tells its delegate; every operation is optional (see
// delegate.h). Velocities are in points per millisecond, positive in the
// direction the offset grows (content moving up or left), as the platform
// reports them.
class ScrollViewDelegate {
public:
    enum class Op {
        DidScroll,
        WillBeginDragging,
        WillEndDragging,
        DidEndDragging,
        WillBeginDecelerating,
        DidEndDecelerating,
        DidEndScrollingAnimation,
        ViewForZooming,
        WillBeginZooming,
        DidZoom,
        DidEndZooming,
        ShouldScrollToTop,
        DidScrollToTop,
    };
    virtual ~ScrollViewDelegate() = default;
    virtual bool implements(Op op) const = 0;

    // After every change of the offset, whatever made it.
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // The finger lifts; the delegate may move the offset the scroll view will
    // come to rest at.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    // The movement after a lift (a fling, a page swipe, a bounce back) ended.
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    // setContentOffset(offset, true), scrollRectToVisible(rect, true) or an
    // animated scroll to the top ended.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // The view that zooms; without one (or without the operation) the scroll
    // view does not zoom.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) {}
    // Default true.
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

// A view whose content (its subviews) is larger than itself and is moved
// under it by dragging, flinging, paging, the scroll wheel or code. The
// content offset is the origin of the bounds.
//
// Every change of the offset — a drag, the movement after it, an animated or
// a plain setContentOffset, one inside a block animation — goes through the
// one overridable setContentOffset(Point), which lays the view out at once
// and then tells the delegate scrollViewDidScroll.
//
// Dragging: the content follows the finger from where it touched down.
// Beyond the edges it follows at half the pace when it bounces, else stops
// at the edge. The callbacks come in this order:
//
//   scrollViewWillBeginDragging, scrollViewDidScroll…,
//   scrollViewWillEndDragging (velocity, target), scrollViewDidEndDragging
//   (willDecelerate), and when it moves on: scrollViewWillBeginDecelerating,
//   scrollViewDidScroll…, scrollViewDidEndDecelerating.
//
// The movement after a lift runs on the main loop's clock (60 steps a
// second): a fling slows down by decelerationRate every millisecond, runs
// past an edge and springs back when it bounces; a paging scroll view moves
// to a page (at most one page from where the drag began; a quick flick goes
// on to the next page). A touch down stops the movement (no end callback).
// Offsets set by code while the content decelerates move it, and the
// movement continues from there (so a changed inset moves the edge it
// springs back to).
//
// Zooming: with a view for zooming from the delegate and a maximum above the
// minimum, pinching scales that view (by its transform, keeping its frame's
// origin at 0, 0) and the content size follows it.
class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;
    static constexpr double kScrollAnimationDuration = 0.3;
    static constexpr double kFrameInterval = 1.0 / 60;

    // Offset ----------------------------------------------------------------
    Point contentOffset() const { return bounds().origin; }
    // The one road for every offset change (hook: overrides call the base;
    // a subclass that overrides it adds `using ScrollView::setContentOffset;`
    // to keep the animated form). Stops an animated scroll in progress.
    virtual void setContentOffset(Point offset);
    // Animated: moves there over kScrollAnimationDuration, one offset change
    // per frame, then scrollViewDidEndScrollingAnimation.
    void setContentOffset(Point offset, bool animated);
    // Scrolls the least distance that shows the rectangle (content
    // coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    // Changes the scroll range only; the offset stays where it is.
    void setContentInset(const EdgeInsets& inset);
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& insets);

    // The offsets the content rests between (the inset included).
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // The offset moved inside the range.
    Point clampedOffset(Point offset) const;

    // Observers of content size changes (text views grow as text is typed).
    using ContentSizeObserver = std::function<void(Size oldSize, Size newSize)>;
    void addContentSizeObserver(ContentSizeObserver observer, const void* owner);
    void removeContentSizeObserver(const void* owner);

    // Behaviour -------------------------------------------------------------
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool paging) { pagingEnabled_ = paging; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    // Bounce along an axis also when the content is not larger than the view.
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows);
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows);
    // A tap on the status bar scrolls the one scroll view of the window
    // that has this on (see scrollToTopInTree).
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    // The velocity kept per millisecond of free movement.
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate);

    // State -------------------------------------------------------------------
    // A finger is on the content (it may not have moved yet).
    bool isTracking() const { return tracking_; }
    // The content follows a finger.
    bool isDragging() const { return dragging_; }
    // The content moves on after a lift.
    bool isDecelerating() const { return motion_ == Motion::Decelerating; }
    // An animated offset change (or zoom) runs.
    bool isScrollAnimating() const { return motion_ == Motion::Animating; }

    // Zoom --------------------------------------------------------------------
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale);
    // Zooms so that the rectangle (the zoom view's own coordinates) fills the
    // view as far as the scale range allows, centred.
    void zoomToRect(const Rect& rect, bool animated);
    bool isZooming() const { return zooming_; }
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool on) { bouncesZoom_ = on; }

    // Delegate (held weakly).
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
    const std::shared_ptr<PinchGestureRecognizer>& pinchGestureRecognizer() const { return pinch_; }

    // Scrolls to the top the single visible scroll view in the tree that has
    // scrollsToTop on (asking its delegate first). False when there is not
    // exactly one.
    static bool scrollToTopInTree(View& root);

    // View hooks.
    void scrollWheel(double dx, double dy) override;
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
    void drawOverlay(QPainter& painter, const Rect& rect) override;
    Rect overlayExtent(const Rect& bounds) const override;

protected:
    // Tells the delegate; subclasses with a delegate of their own use these.
    void notifyDidScroll();
    // Whether the content can move along each axis now.
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

private:
    class Pan;
    friend class Pan;
    struct Axis;
    enum class Motion { None, Decelerating, Animating };

    void setUp();
    void handlePan(PanGestureRecognizer& pan);
    void handlePinch(PinchGestureRecognizer& pinch);
    void touchedDown();
    void endDrag(Point fingerVelocity);
    void startMotion(Motion kind);
    void stopMotion();
    void tick();
    void finishMotion();
    void applyOffsetFromMotion(Point offset);
    void animateTo(Point offset, double scale, double duration);
    void applyZoom(double scale, Point offset);
    std::shared_ptr<View> zoomView();
    Point rubberBand(Point raw) const;

    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool scrollsToTop_ = true;
    double decelerationRate_ = kDecelerationRateNormal;

    bool tracking_ = false;
    bool dragging_ = false;
    Point dragStartRaw_; // the offset at the drag's start, rubber band undone
    Point fingerDown_; // root coordinates

    double zoomScale_ = 1;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    bool zooming_ = false;
    bool bouncesZoom_ = true;
    double pinchStartScale_ = 1;
    Point pinchAnchor_; // in the zoom view's own coordinates

    Motion motion_ = Motion::None;
    std::unique_ptr<Axis> axisX_;
    std::unique_ptr<Axis> axisY_;
    std::unique_ptr<Axis> axisZoom_;
    bool motionApplying_ = false;
    bool scrollingToTop_ = false;
    bool animatingZoom_ = false;
    double lastTick_ = 0;
    std::shared_ptr<base::Timer> ticker_;

    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    struct SizeObserver {
        ContentSizeObserver observer;
        const void* owner;
    };
    std::vector<SizeObserver> sizeObservers_;
};

} // namespace ui
