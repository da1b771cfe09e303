#pragma once

#include "platform/views/view.h"

#include <memory>

namespace ui {

// A cell's background view: `view` takes the place of the one in `slot`, at
// the back of the cell and as large as it (none takes the old one away).
inline void placeBackgroundView(View& cell, std::shared_ptr<View>& slot, std::shared_ptr<View> view)
{
    if (view == slot)
        return;
    if (slot)
        slot->removeFromSuperview();
    slot = std::move(view);
    if (slot) {
        slot->setFrame(cell.bounds());
        cell.insertSubview(slot, 0);
    }
}

} // namespace ui
