#pragma once

#include <QString>

namespace host {

// Whether the window platform Qt will load can open its display. Qt's X11
// platform ends the process (an abort, after its own words) when its display
// cannot be opened; a window start asks here first, before it makes its
// application object, and ends with words of its own instead. Only the X11
// platform is looked at (the one Qt takes by default on a desktop without
// Wayland, or when named by QT_QPA_PLATFORM or -platform); any other is
// taken to open. False, with `why`, when that display does not answer.
bool canOpenDisplay(int argc, char** argv, QString* why);

} // namespace host
