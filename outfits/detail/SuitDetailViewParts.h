#pragma once

#include "core/QOVASuitData.h"
#include "platform/device/device_info.h"

// What the parts of SuitDetailView (its loading and rows, its section
// headers, its actions) share.
namespace suitdetail {

inline constexpr double kErrorTipDelay = 2;

inline double screenWidth()
{
    return device::info().screenWidth;
}

// A shop's own outfit (sold here), not a user's.
inline bool isShop(const QOVASuitData& s)
{
    return s.isSelfSuit;
}

} // namespace suitdetail
