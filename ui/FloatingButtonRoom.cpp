#include "ui/FloatingButtonRoom.h"

#include "platform/views/animation.h"
#include "platform/views/control.h"
#include "platform/views/scroll_view.h"

#include <algorithm>
#include <functional>

namespace {

constexpr double kWiderThanCovered = 3;

// The button's rectangle and another view's, both in the button's parent's
// coordinates.
ui::Rect inButtonParent(const ui::View& view, const ui::View& button)
{
    return view.convertRectTo(view.bounds(), button.superview().get());
}

bool overlaps(const ui::Rect& a, const ui::Rect& b)
{
    return a.intersects(b);
}

// Whether the view shows and may take touches: neither it nor a parent up to
// `top` hidden, transparent or closed to touches.
bool showsAndTakesTouches(const ui::View& view, const ui::View& top)
{
    for (const ui::View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden() || v->alpha() < 0.01 || !v->isUserInteractionEnabled())
            return false;
        if (v == &top)
            return true;
    }
    return false;
}

} // namespace

void leaveRoomForFloatingButton(ui::ScrollView& scroll, const ui::View& button)
{
    // Both in the coordinates the scroll view is laid out in: siblings by
    // their frames (also while their parent is still being made and is
    // nobody's yet), else through the parents.
    const ui::Rect area = scroll.frame();
    const auto parent = scroll.superview();
    const ui::Rect over = button.superview() == parent ? button.frame() : button.convertRectTo(button.bounds(), parent.get());
    if (over.maxX() <= area.minX() || over.minX() >= area.maxX() || over.minY() >= area.maxY())
        return;
    // A little air between the last row and the button.
    constexpr double kAir = 5;
    const double needed = area.maxY() - over.minY() + kAir;
    ui::EdgeInsets inset = scroll.contentInset();
    if (needed <= inset.bottom)
        return;
    inset.bottom = needed;
    scroll.setContentInset(inset);
}

bool floatingButtonCoversControls(ui::ScrollView& scroll, const ui::View& button,
                                  const std::vector<const ui::View*>& alsoAvoid)
{
    if (!button.superview())
        return false;
    scroll.layoutIfNeeded();
    const ui::Rect floating = button.frame();
    for (const ui::View* other : alsoAvoid) {
        if (other && other->superview() && !other->isHidden() && overlaps(floating, inButtonParent(*other, button)))
            return true;
    }
    // Only what shows through the scroll view's own rectangle can be covered.
    const ui::Rect visible = inButtonParent(scroll, button);
    if (!overlaps(floating, visible))
        return false;
    std::function<bool(const ui::View&)> visit = [&](const ui::View& v) {
        if (&v == &button || v.isHidden() || v.alpha() < 0.01)
            return false;
        // A control far wider than the floating button (a row the width of
        // the screen) stays usable beside it; a smaller one it lies over is
        // covered.
        if (dynamic_cast<const ui::Control*>(&v) && showsAndTakesTouches(v, scroll)) {
            const ui::Rect r = inButtonParent(v, button).intersected(visible);
            if (r.width() <= kWiderThanCovered * floating.width() && overlaps(floating, r))
                return true;
        }
        return std::any_of(v.subviews().begin(), v.subviews().end(),
                           [&](const std::shared_ptr<ui::View>& sub) { return visit(*sub); });
    };
    return std::any_of(scroll.subviews().begin(), scroll.subviews().end(),
                       [&](const std::shared_ptr<ui::View>& sub) { return visit(*sub); });
}

void keepFloatingButtonOffControls(ui::ScrollView& scroll, ui::View& button, const std::vector<const ui::View*>& alsoAvoid)
{
    const bool covers = floatingButtonCoversControls(scroll, button, alsoAvoid);
    // Faded out it takes no touches (a tap goes to what it lay over).
    button.setUserInteractionEnabled(!covers);
    const double alpha = covers ? 0 : 1;
    if (button.alpha() == alpha)
        return;
    auto shared = button.shared_from_this();
    std::weak_ptr<ui::View> weak = shared;
    ui::animate(0.2, [weak, alpha] {
        if (auto b = weak.lock())
            b->setAlpha(alpha);
    });
}
