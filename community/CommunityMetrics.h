#pragma once

// The screen size and the signed-in user as the community screens read them.

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "core/SignedInUser.h"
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

// The thinnest line: half a point on screens of scale 2 or more, else one.
inline double hairline()
{
    return device::info().scale >= 2 ? 0.5 : 1;
}

// The signed-in user's id: the profile's in the global state, else (no
// profile loaded yet) the id of the account the store holds.
inline qint64 signedInUserId()
{
    const auto me = QOVAGlobalInstance::sharedInstance()->userData();
    return me ? me->userId : ::signedInUserId();
}

} // namespace community
