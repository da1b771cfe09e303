#pragma once

// The screen size and the signed-in user as the community screens read them.

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/device/device_info.h"

namespace community {

inline double screenWidth()
{
    return device::info().screenWidth;
}

inline double screenHeight()
{
    return device::info().screenHeight;
}

// The signed-in user's id as the global state holds it (0 while no profile is loaded).
inline qint64 signedInUserId()
{
    const auto me = QOVAGlobalInstance::sharedInstance()->userData();
    return me ? me->userId : 0;
}

} // namespace community
