#pragma once
// The one animation of the paging cycle: 0.3 s, at once, touches allowed.

#include "platform/views/animation.h"
#include "platform/views/scroll_view.h"

#include <functional>
#include <memory>

namespace paging {

inline constexpr double kDuration = 0.3;

inline void animateAllowingTouches(const std::function<void()>& changes, ui::Completion completion = {})
{
    ui::animate(kDuration, 0, ui::AnimationOption::AllowUserInteraction, changes, std::move(completion));
}

// A refresh asked without a drag: the list goes to its top and its refresh
// header (61 points) is pulled into view; then `start` runs, unless `busy`
// says another load got there first, in which case the header slides away
// again (that load is not a refresh, so nothing else would take it away).
// Only a weak hold is kept on the list while the header moves.
inline void pullHeaderThenRefresh(const std::shared_ptr<ui::ScrollView>& list, std::function<bool()> busy,
                                  std::function<void()> start)
{
    list->setContentOffset({0, 0});
    std::weak_ptr<ui::ScrollView> weak = list;
    animateAllowingTouches([list] {
        auto inset = list->contentInset();
        inset.top = 61;
        list->setContentInset(inset);
        list->setContentOffset({0, -61});
    }, [weak, busy = std::move(busy), start = std::move(start)](bool) {
        if (busy()) {
            if (auto list = weak.lock())
                animateAllowingTouches([list] {
                    list->setContentInset({});
                    list->setContentOffset({0, 0});
                });
            return;
        }
        start();
    });
}

} // namespace paging
