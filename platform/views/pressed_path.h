#pragma once

#include "platform/views/index_path.h"

#include <optional>

// The press that selects a row or an item of a list: the one under the
// finger is highlighted as it goes down; it loses the highlight when the
// finger moves off it, when it is lifted and when the touch is cancelled;
// lifted over the same one, it is selected. `pressed` is the list's own
// record of the one held; `under()` finds the one under the touches now,
// `light(path, on)` (un)highlights one, `select(path)` selects it.
namespace ui::press {

template <class Under, class Light>
void moved(std::optional<IndexPath>& pressed, Under under, Light light)
{
    if (pressed && under() != pressed) {
        light(*pressed, false);
        pressed.reset();
    }
}

template <class Under, class Light, class Select>
void ended(std::optional<IndexPath>& pressed, Under under, Light light, Select select)
{
    if (!pressed)
        return;
    const IndexPath path = *pressed;
    pressed.reset();
    light(path, false);
    if (under() == path)
        select(path);
}

template <class Light>
void cancelled(std::optional<IndexPath>& pressed, Light light)
{
    if (!pressed)
        return;
    light(*pressed, false);
    pressed.reset();
}

} // namespace ui::press
