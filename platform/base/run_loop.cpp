/*
 * Keeps one queue of tasks ordered by due time and then by id, plus an index from id to key, so
 * cancel and isScheduled are lookups rather than scans. Scheduling from any thread takes the
 * mutex, inserts the task and then wakes whatever drives the loop. Under a manual clock, drain and
 * advanceBy run due tasks on the caller's thread and wait on the condition variable while
 * beginWork/endWork report outstanding background work. Under a real clock, run() builds a Qt pump
 * object and single-shot timer; armRealTimer aims the timer at the earliest due time and
 * runDueReal runs what is due. Tasks always run with the mutex released, so they may schedule or
 * cancel freely.
 */
#include "platform/base/run_loop.h"

#include "platform/base/clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QtDebug>

#include <chrono>
#include <cmath>

namespace base {

// The constructor records the calling thread's id, so the thread that first calls main() becomes
// the loop's main thread.
RunLoop& RunLoop::main()
{
    // Lives for the whole process: pool threads may still hand work back while
    // static objects are being destroyed at exit.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

RunLoop::RunLoop()
    : clock_(std::make_shared<SystemClock>())
    , mainThread_(std::this_thread::get_id())
{
}

void RunLoop::setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
    // manual_ is a plain pointer into clock_ and stays valid only while clock_ holds that object;
    // the static_cast relies on isManual() meaning the clock is a ManualClock.
    manual_ = clock_->isManual() ? static_cast<ManualClock*>(clock_.get()) : nullptr;
}

double RunLoop::now() const
{
    std::lock_guard lock(mutex_);
    return clock_->now();
}

bool RunLoop::isManual() const
{
    std::lock_guard lock(mutex_);
    return manual_ != nullptr;
}

TaskId RunLoop::post(Task task)
{
    return schedule(0.0, std::move(task));
}

TaskId RunLoop::schedule(double delaySeconds, Task task)
{
    TaskId id;
    {
        std::lock_guard lock(mutex_);
        if (!(delaySeconds > 0.0)) // also catches NaN
            delaySeconds = 0.0;
        id = nextId_++;
        // The due time is absolute on the loop's clock, and ids grow from 1, so equal due times
        // run in scheduling order: two posts at t=5.0 with ids 7 and 8 run 7 first.
        Key key{clock_->now() + delaySeconds, id};
        tasks_.emplace(key, std::move(task));
        byId_.emplace(id, key);
    }
    // wake() runs after the lock is released because it takes the same non-recursive mutex again
    // through isManual() and armRealTimer().
    wake();
    return id;
}

bool RunLoop::cancel(TaskId id)
{
    Task dropped; // destroyed outside the lock: it may own objects whose destructors schedule
    {
        std::lock_guard lock(mutex_);
        auto it = byId_.find(id);
        if (it == byId_.end())
            return false;
        // tasks_ and byId_ are changed together under the mutex everywhere, so a key found in
        // byId_ always has its task.
        auto t = tasks_.find(it->second);
        dropped = std::move(t->second);
        tasks_.erase(t);
        byId_.erase(it);
    }
    return true;
}

bool RunLoop::isScheduled(TaskId id) const
{
    std::lock_guard lock(mutex_);
    return byId_.count(id) != 0;
}

size_t RunLoop::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void RunLoop::beginWork()
{
    std::lock_guard lock(mutex_);
    ++outstanding_;
}

void RunLoop::endWork()
{
    {
        std::lock_guard lock(mutex_);
        if (outstanding_ > 0)
            --outstanding_;
    }
    posted_.notify_all();
}

int RunLoop::outstandingWork() const
{
    std::lock_guard lock(mutex_);
    return outstanding_;
}

bool RunLoop::isMainThread() const
{
    return std::this_thread::get_id() == mainThread_;
}

// Pops only the earliest task and only if it is due at or before upTo; it returns true even when
// the popped function is empty, so drain still counts it.
bool RunLoop::runOneDue(double upTo)
{
    Task task;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty())
            return false;
        auto first = tasks_.begin();
        if (first->first.due > upTo)
            return false;
        task = std::move(first->second);
        byId_.erase(first->first.seq);
        tasks_.erase(first);
    }
    if (task)
        task();
    return true;
}

// Re-reads the clock between tasks, so zero-delay tasks posted by a task run in the same call.
// Without waitForWork it stops as soon as nothing is due. With it, it keeps polling while
// outstanding_ is above zero, up to idleWaitLimit_ real seconds counted from the start of the
// call.
int RunLoop::drain(bool waitForWork)
{
    int ran = 0;
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        if (runOneDue(now())) {
            ++ran;
            continue;
        }
        if (!waitForWork)
            break;
        std::unique_lock lock(mutex_);
        // Work finishing on another thread posts its hand-back before it
        // says it is done, so a task may have arrived since the look above:
        // run it before deciding that the loop is idle.
        const bool due = !tasks_.empty() && tasks_.begin()->first.due <= clock_->now();
        if (due)
            continue;
        if (outstanding_ == 0)
            break;
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (waited > idleWaitLimit_) {
            qWarning("RunLoop: %d piece(s) of outstanding work did not finish within %.0f s", outstanding_,
                     idleWaitLimit_);
            break;
        }
        // The timed 1 ms wait still wakes on endWork and schedule notifications, and it also
        // returns in time to pump Qt events and re-check due times when nothing notifies.
        posted_.wait_for(lock, std::chrono::milliseconds(1));
        lock.unlock();
        // Network replies and other Qt-driven work arrive through Qt's own
        // event queue; let it run while we wait.
        if (QCoreApplication::instance() && isMainThread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return ran;
}

int RunLoop::runUntilIdle()
{
    return drain(true);
}

int RunLoop::advance(double seconds)
{
    return advanceBy(seconds, true);
}

int RunLoop::advanceWithoutWaiting(double seconds)
{
    return advanceBy(seconds, false);
}

// First runs what is due now. It then steps the manual clock to each pending due time inside the
// window and drains there, so a task sees now() equal to its own due time. Example: tasks at +1
// and +2.5 with advance(3) set the clock to 1 and run, then to 2.5 and run, then to 3. Tasks those
// tasks schedule inside the window are picked up by the same loop.
int RunLoop::advanceBy(double seconds, bool waitForWork)
{
    if (!manual_) {
        qWarning("RunLoop::advance needs a manual clock");
        return 0;
    }
    if (!(seconds > 0.0))
        seconds = 0.0;
    int ran = drain(waitForWork);
    const double target = now() + seconds;
    for (;;) {
        double due;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty() || tasks_.begin()->first.due > target)
                break;
            due = tasks_.begin()->first.due;
            // The clock is only ever moved forward; an overdue task leaves it where it is.
            if (due > manual_->now())
                manual_->setNow(due);
        }
        ran += drain(waitForWork);
    }
    {
        std::lock_guard lock(mutex_);
        // max keeps a clock that already stands past target from being set back.
        manual_->setNow(std::max(manual_->now(), target));
    }
    ran += drain(waitForWork);
    return ran;
}

void RunLoop::reset()
{
    // The tasks are swapped out and destroyed when dropped leaves scope, after the mutex is
    // released, so their destructors may schedule without deadlocking.
    std::map<Key, Task> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(tasks_);
        byId_.clear();
    }
}

// Real-time driving --------------------------------------------------------

void RunLoop::wake()
{
    posted_.notify_all();
    // There is nothing to arm before run() has created the pump, or under a manual clock, where
    // drain and advance poll instead. From another thread the re-arm is queued to the pump's
    // thread, because a QTimer may only be started from its own thread.
    if (isManual() || !pump_)
        return;
    if (isMainThread())
        armRealTimer();
    else
        QMetaObject::invokeMethod(pump_.load(), [this] { armRealTimer(); }, Qt::QueuedConnection);
}

void RunLoop::armRealTimer()
{
    if (!realTimer_)
        return;
    double wait;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
            realTimer_->stop();
            return;
        }
        wait = tasks_.begin()->first.due - clock_->now();
    }
    // Rounding up keeps the timer from firing before the task is due, and the cap of one day keeps
    // the millisecond count within int; for example, 0.0004 s becomes 1 ms.
    const int ms = wait <= 0 ? 0 : int(std::min(std::ceil(wait * 1000.0), 24.0 * 3600 * 1000));
    realTimer_->start(ms);
}

void RunLoop::runDueReal()
{
    // Run what is due now, but not what those tasks post: that waits for the
    // next turn so Qt's own events (input, painting, network) get their share.
    TaskId limit;
    {
        std::lock_guard lock(mutex_);
        // Ids issued from here on are at least limit, so the scan below skips those tasks even
        // when they are already due.
        limit = nextId_;
    }
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            auto it = tasks_.begin();
            // Steps past due tasks posted during this pass to reach the earliest older due task; a
            // task that is not yet due ends the search, because the map is ordered by due time.
            while (it != tasks_.end() && it->first.due <= clock_->now() && it->first.seq >= limit)
                ++it;
            if (it == tasks_.end() || it->first.due > clock_->now())
                break;
            task = std::move(it->second);
            byId_.erase(it->first.seq);
            tasks_.erase(it);
        }
        if (task)
            task();
    }
    // Re-aims at whatever remains; skipped newer tasks that are already due get a zero-ms timer
    // and run on the next turn.
    armRealTimer();
}

int RunLoop::run()
{
    if (!QCoreApplication::instance()) {
        qWarning("RunLoop::run needs a QCoreApplication");
        return 1;
    }
    // The pump and timer are made once, parented to the application, and reused by later run()
    // calls; pump_ is set last so that wake() on another thread sees it only once the timer is
    // connected.
    if (!pump_) {
        auto* pump = new QObject(QCoreApplication::instance());
        realTimer_ = new QTimer(pump);
        realTimer_->setSingleShot(true);
        realTimer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(realTimer_, &QTimer::timeout, pump, [this] { runDueReal(); });
        pump_ = pump;
    }
    armRealTimer();
    return QCoreApplication::exec();
}

void RunLoop::quit(int code)
{
    if (QCoreApplication::instance())
        QCoreApplication::exit(code);
}

// Reads through the main loop, so it follows whatever clock setClock installed.
double now()
{
    return RunLoop::main().now();
}

} // namespace base
