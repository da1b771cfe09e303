#include "platform/base/dispatch.h"

#include <QThreadPool>

namespace base {

namespace {
QThreadPool& pool()
{
    static QThreadPool* p = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return created;
    }();
    return *p;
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
    auto& loop = RunLoop::main();
    loop.beginWork();
    pool().start([work = std::move(work), done = std::move(done), &loop]() mutable {
        if (work)
            work();
        work = nullptr; // release what the work captured before handing back
        if (done)
            loop.post(std::move(done));
        loop.endWork();
    });
}

void waitForBackgroundWork()
{
    pool().waitForDone();
}

} // namespace base
