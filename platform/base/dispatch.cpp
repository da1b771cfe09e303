/*
 * Hands tasks to the main run loop, or to one of two pools created on first use: a general one,
 * and one with a single thread for record work. Each pooled job is bracketed by beginWork() and
 * endWork() on the main loop, and its `done` task is posted back to that loop.
 */
#include "platform/base/dispatch.h"

#include <QThreadPool>

namespace base {

namespace {
QThreadPool& pool()
{
    // Allocated once and never deleted.
    static QThreadPool* p = [] {
        auto* created = new QThreadPool;
        // At least two threads, even where Qt reports a single core.
        created->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return created;
    }();
    return *p;
}
QThreadPool& recordPool()
{
    static QThreadPool* p = [] {
        auto* created = new QThreadPool;
        // One thread, so record jobs never run at the same time.
        created->setMaxThreadCount(1);
        return created;
    }();
    return *p;
}

void startOn(QThreadPool& on, Task work, Task done)
{
    auto& loop = RunLoop::main();
    loop.beginWork();
    on.start([work = std::move(work), done = std::move(done), &loop]() mutable {
        if (work)
            work();
        work = nullptr; // release what the work captured before handing back
        if (done)
            loop.post(std::move(done));
        // Called after the post, so the loop already holds `done` when the job stops counting as
        // work.
        loop.endWork();
    });
}
} // namespace

TaskId onMain(Task task)
{
    return RunLoop::main().post(std::move(task));
}

TaskId after(double seconds, Task task)
{
    return RunLoop::main().schedule(seconds, std::move(task));
}

bool cancel(TaskId id)
{
    return RunLoop::main().cancel(id);
}

bool isMainThread()
{
    return RunLoop::main().isMainThread();
}

void onBackground(Task work)
{
    onBackground(std::move(work), Task());
}

void onBackground(Task work, Task done)
{
    startOn(pool(), std::move(work), std::move(done));
}

void onRecordThread(Task work, Task done)
{
    startOn(recordPool(), std::move(work), std::move(done));
}

void waitForBackgroundWork()
{
    pool().waitForDone();
    recordPool().waitForDone();
}

void waitForRecordThread()
{
    recordPool().waitForDone();
}

} // namespace base
