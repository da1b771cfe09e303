#pragma once

#include "platform/base/run_loop.h"
#include "platform/views/label.h"

#include <QtGlobal>

// A label that says how long ago a moment was ("8秒前", "3分钟前", ...;
// the date after seven days: CommonUtils::dateStringFromDateInterval) and
// goes on saying it as time passes: its text changes at the moment the
// words for the moment's age change, whether or not its list fills its row
// again. Two comments written a second apart never read ten seconds apart
// because one row was filled later than the other.
//
// Until the text is a date the label holds one delayed task on the main
// loop, for its next change, given up when the time is set again or the
// label goes. In the first minute, when the text changes every second, a
// cell keeping its drawing draws it over its picture rather than making the
// picture anew each second (ui::View::setDrawnApart).
class RelativeTimeLabel : public ui::Label {
public:
    RelativeTimeLabel() = default;
    explicit RelativeTimeLabel(const ui::Rect& frame);
    ~RelativeTimeLabel() override;

    // Seconds since 1970; the text follows at once.
    void setTime(qint64 time);
    qint64 time() const { return time_; }
    // Whether a later change of the text is waited for.
    bool followsTheClock() const { return nextChange_ != 0; }

private:
    void showTime();
    void stopFollowing();

    qint64 time_ = 0;
    base::TaskId nextChange_ = 0;
};
