#pragma once

#include "platform/base/run_loop.h"

#include <functional>
#include <memory>
#include <optional>

namespace base {

// Work on the main run loop ---------------------------------------------------

// Runs the task on a later turn of the main loop (any thread may call).
TaskId onMain(Task task);
// Runs the task on the main loop after the delay, in seconds.
TaskId after(double seconds, Task task);
// Cancels a delayed or posted task that has not run yet.
bool cancel(TaskId id);
bool isMainThread();

// Work on the background pool -------------------------------------------------

// Runs the work on a pool thread.
void onBackground(Task work);
// Runs the work on a pool thread, then `done` on the main loop.
void onBackground(Task work, Task done);

// Runs the work on a pool thread and hands its result to `done` on the main
// loop. The work must not touch shared state.
template <class Result>
void onBackground(std::function<Result()> work, std::function<void(Result)> done)
{
    auto result = std::make_shared<std::optional<Result>>();
    onBackground([work = std::move(work), result] { result->emplace(work()); },
                 [done = std::move(done), result] {
                     if (done && result->has_value())
                         done(std::move(**result));
                 });
}

// Work that makes records from replies runs on one background thread of its
// own, in the order handed over: records measure their texts, and every
// thread that lays out text keeps its own fonts (Qt's font caches are per
// thread), so on the pool each of its threads would load and touch the CJK
// font files again.
void onRecordThread(Task work, Task done);
template <class Result>
void onRecordThread(std::function<Result()> work, std::function<void(Result)> done)
{
    auto result = std::make_shared<std::optional<Result>>();
    onRecordThread([work = std::move(work), result] { result->emplace(work()); },
                   [done = std::move(done), result] {
                       if (done && result->has_value())
                           done(std::move(**result));
                   });
}

// Waits for every job handed to the pool and the record thread so far (for
// shutdown).
void waitForBackgroundWork();
// The same for the record thread alone.
void waitForRecordThread();

} // namespace base
