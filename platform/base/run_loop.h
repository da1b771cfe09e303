#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

class QObject;
class QTimer;

namespace base {

class Clock;
class ManualClock;

using Task = std::function<void()>;
using TaskId = quint64;

// The main thread's run loop. Every timer, delayed block, animation step and
// service completion runs here, one at a time, in order of due time (ties in
// the order they were scheduled).
//
// Two ways to drive it:
//  - with a real clock (the app): run() enters Qt's event loop and the loop
//    arms a Qt timer for the next due task;
//  - with a manual clock (tests): nothing runs by itself; runUntilIdle() runs
//    what is due now and advance(seconds) moves time forward, running each
//    task at its own due time. Neither sleeps.
//
// Scheduling is safe from any thread. Work that runs elsewhere and will post
// back (background jobs, network requests) registers with beginWork()/endWork()
// so that runUntilIdle() waits for it instead of returning early.
class RunLoop {
public:
    static RunLoop& main();

    // Clock ------------------------------------------------------------------
    void setClock(std::shared_ptr<Clock> clock);
    double now() const;
    bool isManual() const;

    // Scheduling (any thread) ------------------------------------------------
    TaskId post(Task task);                        // on the next turn
    TaskId schedule(double delaySeconds, Task task); // after a delay
    bool cancel(TaskId id);                        // false when already run or unknown
    bool isScheduled(TaskId id) const;
    size_t pendingCount() const;

    void beginWork();
    void endWork();
    int outstandingWork() const;

    bool isMainThread() const;

    // Real-time driving ------------------------------------------------------
    int run();   // Qt's event loop; needs a QCoreApplication
    void quit(int code = 0);

    // Manual driving (tests) -------------------------------------------------
    // Runs every task due now, including those they post, and waits (real
    // time, bounded) for outstanding background work to hand its results back.
    // Returns the number of tasks run.
    int runUntilIdle();
    // Moves the manual clock forward, running each task at its due time.
    int advance(double seconds);
    // As advance(), but never waits for background work: what it hands
    // back runs on a later call, once it has arrived (frames timed one by
    // one). What Qt delivers through its own queue (network replies) is
    // left to runUntilIdle().
    int advanceWithoutWaiting(double seconds);
    // Drops every pending task (between tests).
    void reset();

    // Bound on how long runUntilIdle() waits for outstanding work, in real
    // seconds, before giving up (a test that never completes its work fails
    // instead of hanging).
    void setIdleWaitLimit(double seconds) { idleWaitLimit_ = seconds; }

private:
    RunLoop();
    struct Key {
        double due;
        TaskId seq;
        bool operator<(const Key& o) const { return due < o.due || (due == o.due && seq < o.seq); }
    };

    bool runOneDue(double upTo);
    int drain(bool waitForWork);
    int advanceBy(double seconds, bool waitForWork);
    void wake();
    void armRealTimer();
    void runDueReal();

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::map<Key, Task> tasks_;
    std::unordered_map<TaskId, Key> byId_;
    TaskId nextId_ = 1;
    int outstanding_ = 0;
    std::shared_ptr<Clock> clock_;
    ManualClock* manual_ = nullptr;
    std::thread::id mainThread_;
    double idleWaitLimit_ = 30.0;

    std::atomic<QObject*> pump_{nullptr};
    QTimer* realTimer_ = nullptr;
};

// Wall-clock now, from the main loop's clock.
double now();

} // namespace base
