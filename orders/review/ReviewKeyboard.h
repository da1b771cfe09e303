#pragma once

#include <memory>

namespace ui {
class View;
}
class TouchAbleTableView;

// While a review's text is edited the list under the bar shrinks to leave
// room for the keyboard, then shows the edited view; once editing ends it
// fills the screen again.
void makeRoomForKeyboard(const std::shared_ptr<TouchAbleTableView>& table, ui::View& target);
void giveBackKeyboardRoom(TouchAbleTableView& table);
