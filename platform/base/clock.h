#pragma once

#include <atomic>

namespace base {

// Source of wall-clock time, in seconds since 1970 (fractional).
// The main run loop owns one; everything that asks "what time is it"
// (timers, countdowns, "today", relative times) asks it through base::now().
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    // A manual clock only moves when told to; the run loop then never waits
    // for real time and tests drive it with advance().
    virtual bool isManual() const { return false; }
};

class SystemClock final : public Clock {
public:
    double now() const override;
};

// Clock for tests. Safe to read from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = kDefaultStart) : now_(start) {}
    double now() const override { return now_.load(); }
    bool isManual() const override { return true; }
    void setNow(double seconds) { now_.store(seconds); }
    void advanceBy(double seconds) { now_.store(now_.load() + seconds); }

    // 2026-03-15 10:00:00 UTC: a fixed, ordinary moment.
    static constexpr double kDefaultStart = 1773568800.0;

private:
    std::atomic<double> now_;
};

} // namespace base
