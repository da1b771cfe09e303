#include "ui/RelativeTimeLabel.h"

#include "core/CommonUtils.h"
#include "platform/base/clock.h"
#include "platform/base/dispatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this age the text changes every second.
constexpr double kSecondsFor = 60;
// The least wait for a change: a change due now that the clock's rounding
// has not quite reached is looked at again this much later, never at once.
constexpr double kLeastWait = 1.0 / 64;

} // namespace

RelativeTimeLabel::RelativeTimeLabel(const ui::Rect& frame)
    : Label(frame)
{
}

RelativeTimeLabel::~RelativeTimeLabel()
{
    stopFollowing();
}

void RelativeTimeLabel::setTime(qint64 time)
{
    time_ = time;
    showTime();
}

void RelativeTimeLabel::stopFollowing()
{
    if (nextChange_ != 0)
        base::cancel(nextChange_);
    nextChange_ = 0;
}

void RelativeTimeLabel::showTime()
{
    stopFollowing();
    const double now = base::now();
    setText(CommonUtils::dateStringFromDateInterval(time_));
    setDrawnApart(std::fabs(now - double(time_)) < kSecondsFor);
    const std::optional<double> next = CommonUtils::dateStringFromDateIntervalChangesAt(time_);
    if (!next)
        return;
    std::weak_ptr<ui::View> weak = weak_from_this();
    nextChange_ = base::after(std::max(*next - now, kLeastWait), [weak] {
        if (auto label = std::static_pointer_cast<RelativeTimeLabel>(weak.lock())) {
            label->nextChange_ = 0;
            label->showTime();
        }
    });
}
