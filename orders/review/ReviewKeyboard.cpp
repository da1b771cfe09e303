/*
 * Resizes the review table around the keyboard. makeRoomForKeyboard animates the table to 200
 * points shorter than its full height, then scrolls the edited view into sight.
 * giveBackKeyboardRoom restores the full height at once, without animation.
 */
#include "orders/review/ReviewKeyboard.h"

#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "ui/TouchAbleTableView.h"

void makeRoomForKeyboard(const std::shared_ptr<TouchAbleTableView>& table, ui::View& target)
{
    // The target's frame is converted into table coordinates before the height changes, and the
    // scroll uses this rect.
    const ui::Rect rect = target.convertRectTo(target.bounds(), table.get());
    const double H = device::info().screenHeight;
    std::weak_ptr<TouchAbleTableView> weak = table;
    ui::animate(0.3, [weak, H] {
        if (auto t = weak.lock())
            t->setHeight(H - 64 - 200);
    }, [weak, rect](bool) {
        if (auto t = weak.lock())
            t->scrollRectToVisible(rect, true);
    });
}

void giveBackKeyboardRoom(TouchAbleTableView& table)
{
    table.setHeight(device::info().screenHeight - 64);
}
