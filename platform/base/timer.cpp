/*
 * Drives each timer as a chain of run-loop tasks: arm() schedules one task that owns a shared_ptr
 * to the timer, onDue() runs the action and, for a repeating timer, arms the next date, and
 * invalidate() cancels the pending task. arm() calls shared_from_this, which needs the owning
 * pointer made in scheduled().
 */
#include "platform/base/timer.h"

#include <cmath>

namespace base {

namespace {
constexpr double kMinimumInterval = 0.0001;
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Action action)
{
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(action)));
    timer->arm(RunLoop::main().now() + timer->interval_);
    return timer;
}

// An interval that is NaN, infinite or at most 0.0001 s becomes 0.0001 s, so a repeating timer
// always moves forward.
Timer::Timer(double interval, bool repeats, Action action)
    : interval_(std::isfinite(interval) && interval > kMinimumInterval ? interval : kMinimumInterval)
    , repeats_(repeats)
    , action_(std::move(action))
{
}

Timer::~Timer()
{
    if (task_)
        RunLoop::main().cancel(task_);
}

void Timer::arm(double date)
{
    fireDate_ = date;
    auto& loop = RunLoop::main();
    // The loop's task holds the timer strongly: a scheduled timer lives until
    // it is invalidated.
    std::shared_ptr<Timer> self = shared_from_this();
    task_ = loop.schedule(date - loop.now(), [self] { self->onDue(); });
}

void Timer::onDue()
{
    // Cleared first because this task has already left the loop and cancelling it again would find
    // nothing.
    task_ = 0;
    if (!valid_)
        return;
    auto keepAlive = shared_from_this();
    if (!repeats_) {
        valid_ = false;
        Action action = std::move(action_);
        action_ = nullptr;
        if (action)
            action(*this);
        return;
    }
    if (action_) {
        Action action = action_; // the action may invalidate (and so clear) the timer
        action(*this);
    }
    if (!valid_ || task_)
        return;
    const double now = RunLoop::main().now();
    double next = fireDate_ + interval_;
    if (next <= now)
        next = now + interval_ - std::fmod(now - fireDate_, interval_);
    arm(next);
}

void Timer::fire()
{
    if (!valid_)
        return;
    auto keepAlive = shared_from_this();
    Action action = action_;
    if (!repeats_)
        invalidate();
    if (action)
        action(*this);
}

void Timer::invalidate()
{
    if (!valid_)
        return;
    auto keepAlive = shared_from_this(); // the loop's task may be the last owner
    valid_ = false;
    if (task_) {
        const TaskId task = task_;
        task_ = 0;
        RunLoop::main().cancel(task);
    }
    action_ = nullptr;
}

} // namespace base
