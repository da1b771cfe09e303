/*
 * Runs the countdown in stages. reachTime() starts per-second ticks when an hour or less remains,
 * and per-minute ticks on whole minutes above that, after a one-off wait when the time left is off
 * the minute. Each tick reports; once at most the stage's threshold remains, it stops and posts
 * reachTime() for the next stage. Posted work is checked against generation_, which drops stale
 * stages, and against a weak handle to alive_, which dies with the counter.
 */
#include "ui/CountdownTimer.h"

#include "platform/base/dispatch.h"
#include "platform/base/timer.h"
#include "platform/views/delegate.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kLongest = 86399;
constexpr int kHour = 3600;

} // namespace

CountdownTimer::CountdownTimer(qint64 destination, std::weak_ptr<CountdownTimerDelegate> d)
    : destinationTime(destination)
    , delegate(std::move(d))
{
    reachTime(remainSeconds());
}

CountdownTimer::~CountdownTimer()
{
    stop();
}

int CountdownTimer::remainSeconds() const
{
    const double left = std::trunc(double(destinationTime) - base::now());
    const double limit = std::numeric_limits<int>::max();
    // Clamping before the cast keeps a destination far in the past or future from overflowing int.
    return int(std::clamp(left, -limit, limit));
}

bool CountdownTimer::isCounting() const
{
    return waiting_ || (timer_ && timer_->isValid());
}

void CountdownTimer::stop()
{
    // A new generation, so every tick and wait posted before this is dropped.
    ++generation_;
    waiting_ = false;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void CountdownTimer::report()
{
    if (auto d = ui::answering(delegate, CountdownTimerDelegate::Op::CountdownTimeChange))
        d->countdownTimeChange(remainSeconds());
}

void CountdownTimer::reachTime(int seconds)
{
    // Out-of-range values return before stop(), so they leave a running source untouched; 0 and
    // 86400 both start nothing.
    if (seconds <= 0 || seconds > kLongest)
        return;
    stop(); // one source at a time
    if (seconds <= kHour) {
        // With threshold 0, the per-second stage ends once 0 or less remains. The posted
        // reachTime() then starts nothing, which ends counting.
        timerCountWithInterval(1, 0);
        return;
    }
    // Example: 3725 s left gives 5, so the counter waits 5 s to 3720 and reports. It then ticks
    // every 60 s until at most 3600 remain and the per-second stage begins.
    const int offMinute = seconds % 60;
    if (offMinute == 0) {
        timerCountWithInterval(60, kHour);
        return;
    }
    // Wait for the next whole minute of the time left.
    waiting_ = true;
    const quint64 generation = generation_;
    std::weak_ptr<char> alive = alive_;
    base::after(offMinute, [this, alive, generation] {
        // A stop() or a new start since the wait was posted raises generation_, so this stale wait
        // does nothing.
        if (!alive.lock() || generation != generation_)
            return;
        waiting_ = false;
        report();
        if (alive.lock()) // the delegate may have let go of the counter
            timerCountWithInterval(60, kHour);
    });
}

void CountdownTimer::timerCountWithInterval(int interval, double threshold)
{
    stop();
    const quint64 generation = generation_;
    std::weak_ptr<char> alive = alive_;
    timer_ = base::Timer::scheduled(interval, true, [this, alive, threshold, generation](base::Timer&) {
        if (alive.lock())
            tick(threshold, generation);
    });
    // The first tick comes at once (on the next turn), the others every interval.
    base::onMain([this, alive, threshold, generation] {
        if (alive.lock())
            tick(threshold, generation);
    });
}

void CountdownTimer::tick(double threshold, quint64 generation)
{
    if (generation != generation_)
        return;
    // Copied before report(), because the delegate may release the counter while being told.
    std::weak_ptr<char> alive = alive_;
    report();
    if (!alive.lock() || generation != generation_ || remainSeconds() > threshold)
        return;
    // The source is stopped first. The next stage starts on a later turn, and only if nothing has
    // stopped or restarted the counter meanwhile.
    stop();
    const quint64 after = generation_;
    base::onMain([this, alive, after] {
        if (alive.lock() && after == generation_)
            reachTime(remainSeconds());
    });
}
