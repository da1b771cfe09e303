#include "ui/FloatingButtonRoom.h"

#include "platform/views/scroll_view.h"

#include <algorithm>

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
