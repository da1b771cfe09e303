#pragma once

#include "platform/base/dispatch.h"
#include "ui/PagedList.h"

#include <memory>

namespace community {

// The screen to take a comment page's rows: null when it is gone or the page
// failed. A failed page ends quietly two seconds on (no tip; the list stays
// as it was) through the screen's paging(), if the screen is still there.
template <class Screen>
std::shared_ptr<Screen> screenForCommentPage(const std::weak_ptr<Screen>& weak, const PagedList::Ask& ask, bool failed)
{
    auto screen = weak.lock();
    if (!screen || !failed)
        return screen;
    base::after(2, [weak, ask] {
        if (auto s = weak.lock())
            s->paging().failed(ask);
    });
    return nullptr;
}

} // namespace community
