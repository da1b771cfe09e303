#pragma once

// The screen size the personal pages lay out by.

#include "platform/device/device_info.h"

namespace profile {

inline double screenWidth()
{
    return device::info().screenWidth;
}

inline double screenHeight()
{
    return device::info().screenHeight;
}

} // namespace profile
