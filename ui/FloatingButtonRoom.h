#pragma once

// Room under a scroll view's content for a button that floats over the
// view's lower end (the cart button of the goods and outfit details): the
// bottom content inset that lets the content's last row scroll up clear
// of the button, so that nothing of it stays hidden under the button.

namespace ui {
class ScrollView;
class View;
} // namespace ui

// Gives `scroll` at least the bottom inset `button`, as it stands now, asks
// for (none when the button lies above or beside the view's lower end).
void leaveRoomForFloatingButton(ui::ScrollView& scroll, const ui::View& button);
