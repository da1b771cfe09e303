#pragma once

#include <QtGlobal>

#include <memory>

namespace base {
class Timer;
}

// Told the seconds left by a countdown.
class CountdownTimerDelegate {
public:
    enum class Op { CountdownTimeChange };
    virtual ~CountdownTimerDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void countdownTimeChange(int /*remainSeconds*/) {}
};

// A countdown without a label: tells its delegate the seconds left every
// minute (on whole minutes of the time left) while more than an hour
// remains, then every second down to 0. A destination more than 86399
// seconds away, or already past, gives nothing at all.
//
// It runs at most one tick source at a time, on the main loop's clock; every
// report comes on a later turn of the main loop. Stopping ends the source and
// any wait for the next whole minute; reachTime() starts again from the
// stage that fits. The counter goes with its owner: releasing it ends
// counting.
class CountdownTimer {
public:
    CountdownTimer(qint64 destinationTime, std::weak_ptr<CountdownTimerDelegate> delegate);
    ~CountdownTimer();
    CountdownTimer(const CountdownTimer&) = delete;
    CountdownTimer& operator=(const CountdownTimer&) = delete;

    qint64 destinationTime = 0;
    std::weak_ptr<CountdownTimerDelegate> delegate;

    // The destination less the current time, truncated toward zero.
    int remainSeconds() const;
    // Starts the stage that fits `seconds` left.
    void reachTime(int seconds);
    void stop();
    // A tick source of the interval that ends once at most `threshold`
    // seconds are left, then starts the next stage.
    void timerCountWithInterval(int interval, double threshold);

    bool isCounting() const;

private:
    void report();
    void tick(double threshold, quint64 generation);

    std::shared_ptr<base::Timer> timer_;
    // Every start and stop begins a new generation; posted work of an older
    // one does nothing.
    quint64 generation_ = 0;
    bool waiting_ = false;
    // Posted work reaches the counter only while this lives.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
