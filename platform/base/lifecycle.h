#pragma once

#include <functional>

namespace base {

// The process's termination road. Whatever must be closed before the
// process goes away (open databases, settings not yet written) registers a
// handler here instead of relying on static destruction, whose order across
// libraries is not defined (Qt's own registries may already be gone).
//
// runTerminationHandlers() runs every handler once, newest first, and is
// safe to call again (later calls run only handlers added since). The app's
// termination callback calls it; it also runs by itself while the
// application object is being destroyed (a Qt post routine), so a program
// that simply returns from main closes everything too.
void addTerminationHandler(std::function<void()> handler);
void runTerminationHandlers();

} // namespace base
