/*
 * Keeps whether the status bar is hidden in one file-local flag that both static methods share.
 */
#include "platform/views/status_bar.h"

namespace ui {

namespace {
bool statusBarHidden = false;
}

bool StatusBar::isHidden()
{
    return statusBarHidden;
}

void StatusBar::setHidden(bool hidden, bool)
{
    statusBarHidden = hidden;
}

} // namespace ui
