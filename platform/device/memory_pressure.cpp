#include "platform/device/memory_pressure.h"

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"

#include <QFile>

#include <algorithm>

#include <malloc.h>
#include <unistd.h>

// jemalloc's control call, present when the program is linked with it.
extern "C" int mallctl(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen)
    __attribute__((weak));

namespace device {

MemoryPressure& MemoryPressure::shared()
{
    // Never destroyed: its task lives on the main loop.
    static auto* monitor = new MemoryPressure;
    return *monitor;
}

MemoryPressure::MemoryPressure() : reader_(&MemoryPressure::residentBytes) {}

MemoryPressure::~MemoryPressure()
{
    stop();
}

void MemoryPressure::start(const Settings& settings)
{
    stop();
    settings_ = settings;
    scheduleNext();
}

void MemoryPressure::stop()
{
    if (task_)
        base::RunLoop::main().cancel(task_);
    task_ = 0;
}

void MemoryPressure::scheduleNext()
{
    std::weak_ptr<bool> alive = alive_;
    task_ = base::RunLoop::main().schedule(settings_.interval, [this, alive] {
        if (!alive.lock())
            return;
        task_ = 0;
        check();
        scheduleNext();
    });
}

bool MemoryPressure::check()
{
    return warnAbove(0, false);
}

bool MemoryPressure::expectGrowth(qint64 bytes)
{
    return isRunning() && warnAbove(std::max<qint64>(0, bytes), true);
}

bool MemoryPressure::warnAbove(qint64 expected, bool onNextTurn)
{
    const qint64 resident = reader_ ? reader_() : 0;
    if (resident + expected <= settings_.budgetBytes)
        return false;
    const double now = base::now();
    if (lastWarning_ >= 0 && now - lastWarning_ < settings_.quietTime)
        return false;
    lastWarning_ = now;
    ++warnings_;
    if (!onWarning_)
        return true;
    if (!onNextTurn) {
        onWarning_();
        return true;
    }
    base::onMain([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock() && onWarning_)
            onWarning_();
    });
    return true;
}

qint64 MemoryPressure::residentBytes()
{
    // "/proc/self/statm": sizes in pages; the second is the resident set.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readLine(256).split(' ');
    if (fields.size() < 2)
        return 0;
    bool ok = false;
    const qint64 pages = fields.at(1).trimmed().toLongLong(&ok);
    return ok ? pages * qint64(sysconf(_SC_PAGESIZE)) : 0;
}

void MemoryPressure::releaseFreeMemory()
{
    if (mallctl) {
        // Every arena ("arena.<MALLCTL_ARENAS_ALL>.purge").
        mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        return;
    }
    malloc_trim(0);
}

} // namespace device
