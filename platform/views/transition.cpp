/*
 * Shows a view's content change as an animation by painting snapshots. transitionWithView paints
 * the view to an image before running `changes`. It puts that image in a clipping cover view just
 * above the view in its superview. A cross dissolve then fades the old image out over the live
 * view. A push paints the new look as a second image, hides the live view and slides both images
 * across the cover. One shared finish lambda removes the cover, unhides the view and runs the
 * completion. pushTransition instead moves two live views' frames sideways by one width.
 */
#include "platform/views/transition.h"

#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/image_view.h"
#include "platform/views/painting.h"
#include "platform/views/view.h"

namespace ui {

namespace {

AnimationOptions curveOption(TimingCurve curve)
{
    // The curve's enumerator value goes into the option bits from bit 16 up: an enumerator of 2
    // becomes 2 << 16.
    return AnimationOptions(unsigned(curve)) << 16;
}

// Where the new content starts, relative to its place, for a push.
Point pushStart(TransitionSubtype subtype, Size size)
{
    // Offsets are a full width or height, so the fresh image starts just outside the cover and is
    // clipped away. The old image later moves by the opposite offset.
    switch (subtype) {
    case TransitionSubtype::FromLeft: return {-size.width, 0};
    case TransitionSubtype::FromRight: return {size.width, 0};
    case TransitionSubtype::FromTop: return {0, -size.height};
    case TransitionSubtype::FromBottom: return {0, size.height};
    }
    // Reached by none of the four listed subtypes; it gives a zero offset.
    return {};
}

} // namespace

void transitionWithView(View& view, const Transition& transition, const std::function<void()>& changes,
                        Completion completion)
{
    auto superview = view.superview();
    const Size size = view.bounds().size;
    // With no superview there is nowhere to put a cover, and with no size there is nothing to
    // paint. The changes still run, and the completion is posted to the main loop so it never runs
    // inside this call.
    if (!superview || size.width <= 0 || size.height <= 0) {
        if (changes)
            changes();
        if (completion)
            base::onMain([completion] { completion(true); });
        return;
    }
    const double scale = device::info().scale;
    // Painted before `changes` runs, so the image holds the old look.
    const Image before = renderImage(view, scale);
    if (changes)
        changes();
    // Read after the changes, so the cover follows a frame the changes moved.
    const Rect frame = view.frame();

    // A clipping cover over the view's frame, just above it.
    auto cover = std::make_shared<View>(frame);
    cover->setBackgroundColor(Color::clear());
    cover->setClipsToBounds(true);
    // hitTest returns null for the cover, so touches reach whatever lies beneath it.
    cover->setUserInteractionEnabled(false);
    auto old = std::make_shared<ImageView>(Rect{{0, 0}, size});
    old->setImage(before);
    cover->addSubview(old);
    // Placed just above the view so the snapshot hides it. The frame is in superview coordinates,
    // the same space as the cover's new parent.
    superview->insertSubviewAbove(cover, &view);

    // Weak references let finish skip a view or cover that went away during the animation instead
    // of keeping either alive.
    std::weak_ptr<View> weakView = view.weak_from_this();
    std::weak_ptr<View> weakCover = cover;
    auto finish = [weakView, weakCover, completion](bool finished) {
        if (auto covering = weakCover.lock())
            covering->removeFromSuperview();
        // For a cross dissolve the view was never hidden, and setHidden then returns early.
        if (auto shown = weakView.lock())
            shown->setHidden(false);
        if (completion)
            completion(finished);
    };

    if (transition.type == TransitionType::CrossDissolve) {
        // Only the old snapshot fades out. The live view already shows its new look beneath it, so
        // no second snapshot is needed.
        animate(transition.duration, 0, curveOption(transition.curve), [old] { old->setAlpha(0); }, finish);
        return;
    }

    auto fresh = std::make_shared<ImageView>(Rect{{0, 0}, size});
    // Painted while the view is still visible, since it is hidden only further down.
    fresh->setImage(renderImage(view, scale));
    const Point start = pushStart(transition.subtype, size);
    // Set outside any animation, so the fresh image starts off to the side rather than animating
    // in from the origin.
    performWithoutAnimation([&] { fresh->setFrame({start, size}); });
    cover->addSubview(fresh);
    view.setHidden(true);
    animate(transition.duration, 0, curveOption(transition.curve), [old, fresh, start, size] {
        // The old image moves the opposite way. With FromRight and a width of 320, the fresh image
        // starts at x 320 and the old one ends at x -320, so both slide left.
        old->setFrame({{-start.x, -start.y}, size});
        fresh->setFrame({{0, 0}, size});
    }, finish);
}

void pushTransition(const std::shared_ptr<View>& leaving, const std::shared_ptr<View>& coming, TransitionSide side,
                    double duration, TimingCurve curve, Completion completion)
{
    // Without a coming view the completion runs at once, inside this call, unlike
    // transitionWithView's posted one.
    if (!coming) {
        if (completion)
            completion(true);
        return;
    }
    // home is the coming view's left edge, and shift is one width, positive when coming from the
    // right. A 300-wide view at 0 starts at 300, and the leaving view ends 300 to the left of
    // where it was.
    const double home = coming->left();
    const double shift = side == TransitionSide::FromRight ? coming->width() : -coming->width();
    performWithoutAnimation([&] { coming->setLeft(home + shift); });
    animate(duration, 0, curveOption(curve), [&] {
        coming->setLeft(home);
        if (leaving)
            leaving->setLeft(leaving->left() - shift);
    }, std::move(completion));
}

} // namespace ui
