#pragma once
// What the parts of the shopping tab's screen share (ShoppingViewController
// is one class in several files: set-up, lists and paging in
// ShoppingViewController.cpp, goods and the table in ShoppingGoodsTable.cpp,
// the section headers and the banner in ShoppingHeaders.cpp).

#include "platform/device/device_info.h"

#include <QString>

namespace shoppingtab {

inline const QString kTipEnteredKey = QStringLiteral("GROUPON_TIP_LAST_ENTERED");

inline double screenWidth() { return device::info().screenWidth; }

} // namespace shoppingtab
