#pragma once

#include "platform/base/run_loop.h"

#include <functional>
#include <memory>

namespace base {

// A one-shot or repeating timer on the main run loop. The loop keeps a
// scheduled timer alive until it is invalidated (or, for a one-shot timer,
// until it has fired), so the action may own what it needs. A repeating
// timer's next date is its previous date plus the interval; dates missed
// while the loop was busy are skipped, not caught up.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Action = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Action action);

    ~Timer();

    // Runs the action now. A one-shot timer is invalidated by it; a repeating
    // timer keeps its schedule.
    void fire();
    // Stops the timer for good; safe inside its own action.
    void invalidate();
    bool isValid() const { return valid_; }

    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    double fireDate() const { return fireDate_; }

private:
    Timer(double interval, bool repeats, Action action);
    void arm(double date);
    void onDue();

    double interval_;
    bool repeats_;
    Action action_;
    bool valid_ = true;
    double fireDate_ = 0;
    TaskId task_ = 0;
};

} // namespace base
