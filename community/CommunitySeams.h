#pragma once

// Screens of the community folder that one part opens and another builds,
// as slots of the screen directory's kind (filled in installCommunity()).

#include "ui/ScreenDirectory.h"

namespace community {

struct Seams {
    // The message centre on a tab: 1 notices, 2 chat sessions.
    screens::Slot<screens::Screen(int type)> noticeList{"community.noticeList"};
};

Seams& seams();
// Empties every slot (tests).
void resetSeams();

} // namespace community
