/*
 * Keeps a process-wide list of termination handlers behind a mutex. Adding a handler also hooks a
 * Qt post routine the first time an application object exists. Running the handlers drains the
 * list from the back.
 */
#include "platform/base/lifecycle.h"

#include <QCoreApplication>

#include <mutex>
#include <vector>

namespace base {
namespace {

struct Handlers {
    std::mutex mutex;
    std::vector<std::function<void()>> list;
    // Set once the post routine is hooked. Handlers added before any application object exists
    // hook nothing until a later add finds one.
    bool postRoutineAdded = false;
};

// Never destroyed: handlers may still be added or run while statics of
// other libraries are going away.
Handlers& handlers()
{
    static Handlers* h = new Handlers;
    return *h;
}

void runFromPostRoutine() { runTerminationHandlers(); }

} // namespace

void addTerminationHandler(std::function<void()> handler)
{
    if (!handler)
        return;
    Handlers& h = handlers();
    bool addRoutine = false;
    {
        std::lock_guard lock(h.mutex);
        h.list.push_back(std::move(handler));
        if (!h.postRoutineAdded && QCoreApplication::instance()) {
            h.postRoutineAdded = true;
            addRoutine = true;
        }
    }
    if (addRoutine)
        qAddPostRoutine(runFromPostRoutine);
}

void runTerminationHandlers()
{
    Handlers& h = handlers();
    // Each handler is taken off under the lock but run outside it, so it may add handlers, which
    // this loop then runs too.
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(h.mutex);
            if (h.list.empty())
                return;
            next = std::move(h.list.back());
            h.list.pop_back();
        }
        next();
    }
}

} // namespace base
