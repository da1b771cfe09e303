#pragma once

// What the pages of the outfits tab ask of the tab home: move its bars (its
// navigation bar, switch header and the app's tab bar) out of view or back,
// and hide its unread mark on "关注".
class ImpressVCSyncDelegate {
public:
    virtual ~ImpressVCSyncDelegate() = default;
    virtual void hideBarsWithAnimation(bool animated, bool hidden) = 0;
    virtual void clearFollowTipView() = 0;
};
