#pragma once

#include "ui/ScreenDirectory.h"

#include <functional>

// How every entry to custom outfits opens them (the category page, the
// discovery menu, the custom-outfit link): with tag names stored on the
// device, the custom outfit list at once; otherwise the service's favourite
// tags decide: some names are stored and open the list, none open the tag
// selector, a failure says why and opens nothing. `push` shows the screen.
// False when stored names were there but no list screen could be made.
bool openCustomSuits(const std::function<void(const screens::Screen& screen)>& push);
