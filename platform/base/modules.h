#pragma once

// Libraries of the app's own that are loaded when first needed rather than
// at start (the web engine, the camera and sound, the position service): each
// is "libqova_<name>.so" with one entry function. They live beside the
// program, in QOVA_MODULE_DIR when set, or where the build put them.

#include <QString>

namespace base {

// The entry function `entry` of module `name`, loading the module the first
// time; null when it cannot be found or loaded (said once on the log). Main
// thread. A loaded module stays loaded.
void* moduleEntry(const QString& name, const char* entry);

} // namespace base
