#pragma once

#include "platform/views/scroll_view.h"

#include <optional>

// What the pages of the outfits tab ask of the tab home: move its bars (its
// navigation bar, switch header and the app's tab bar) out of view or back,
// and hide its unread mark on "关注".
class ImpressVCSyncDelegate {
public:
    virtual ~ImpressVCSyncDelegate() = default;
    virtual void hideBarsWithAnimation(bool animated, bool hidden) = 0;
    virtual void clearFollowTipView() = 0;
};

// The pages' rule for the home's bars when a drag of `list` ends with the
// vertical velocity `velocityY`: a fast push up, or a push up away from the
// top, hides them (true); a pull down with more than 50 points of the list
// still below shows them (false); otherwise they stay as they are.
inline std::optional<bool> barsHiddenAfterDrag(const ui::ScrollView& list, double velocityY)
{
    const double y = list.contentOffset().y;
    if ((velocityY > 0.25 && y > 50) || velocityY > 1)
        return true;
    if (velocityY < -0.2 && list.contentSize().height - y - list.height() > 50)
        return false;
    return std::nullopt;
}
