#include "platform/device/memory_pressure.h"

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <cerrno>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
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

MemoryPressure::MemoryPressure()
    : reader_([] {
          const qint64 bytes = ownBytes();
          // Read as 0 the memory is never over the budget: say so once.
          static std::atomic<bool> told{false};
          if (bytes <= 0 && !told.exchange(true))
              qWarning("MemoryPressure: the process's own memory cannot be read; no memory warning will go out");
          return bytes;
      })
{
}

MemoryPressure::~MemoryPressure()
{
    stop();
}

void MemoryPressure::start(const Settings& settings)
{
    stop();
    settings_ = settings;
    running_ = true;
    scheduleNext();
}

void MemoryPressure::stop()
{
    if (task_)
        base::RunLoop::main().cancel(task_);
    task_ = 0;
    running_ = false;
    ++generation_; // a look under way no longer counts
}

void MemoryPressure::scheduleNext()
{
    std::weak_ptr<bool> alive = alive_;
    const quint64 generation = generation_;
    task_ = base::RunLoop::main().schedule(settings_.interval, [this, alive, generation] {
        if (!alive.lock() || generation != generation_)
            return;
        task_ = 0;
        look(0, [this] { scheduleNext(); });
    });
}

void MemoryPressure::look(qint64 expected, std::function<void()> then)
{
    // Reading the memory walks every mapping of the process (about a
    // millisecond for the app): that is done on a worker, and only the
    // comparison with the budget on the main loop.
    std::weak_ptr<bool> alive = alive_;
    const quint64 generation = generation_;
    std::function<qint64()> reader = reader_;
    base::onBackground<qint64>([reader] { return reader ? reader() : qint64(0); },
                               [this, alive, generation, expected, then = std::move(then)](qint64 bytes) {
                                   if (!alive.lock() || generation != generation_)
                                       return;
                                   warnAbove(bytes, expected);
                                   if (then)
                                       then();
                               });
}

void MemoryPressure::check()
{
    look(0, nullptr);
}

void MemoryPressure::expectGrowth(qint64 bytes)
{
    if (isRunning())
        look(std::max<qint64>(0, bytes), nullptr);
}

void MemoryPressure::warnAbove(qint64 held, qint64 expected)
{
    if (held + expected <= settings_.budgetBytes)
        return;
    const double now = base::now();
    if (lastWarning_ >= 0 && now - lastWarning_ < settings_.quietTime)
        return;
    lastWarning_ = now;
    ++warnings_;
    if (onWarning_)
        onWarning_();
}

namespace {

// The sum in kB of the values of the lines that start with one of `keys`
// ("Key:   123 kB"), or -1 where there is no such line.
qint64 sumOfKB(const QByteArray& text, std::initializer_list<QByteArrayView> keys)
{
    qint64 kB = 0;
    bool read = false;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView key(line.constData(), colon);
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            continue;
        bool ok = false;
        const qint64 value = line.mid(colon + 1).trimmed().split(' ').first().toLongLong(&ok);
        if (ok) {
            kB += value;
            read = true;
        }
    }
    return read ? kB : -1;
}

QByteArray readAllOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

qint64 MemoryPressure::ownBytes(qint64 pid)
{
    return ownBytesIn(pid > 0 ? QStringLiteral("/proc/%1").arg(pid) : QStringLiteral("/proc/self"));
}

qint64 MemoryPressure::ownBytesIn(const QString& processFolder)
{
    // "smaps_rollup": the sums of the process's mappings, in kB. A page
    // mapped by this process alone counts as private, one that another
    // process (or a second mapping) maps too as shared. "smaps" has the same
    // fields for each mapping, which summed are the same figure.
    for (const QString& name : {QStringLiteral("smaps_rollup"), QStringLiteral("smaps")}) {
        const qint64 kB = sumOfKB(readAllOf(processFolder + u'/' + name), {"Private_Clean", "Private_Dirty", "Swap"});
        if (kB >= 0)
            return kB * 1024;
    }
    // Without either (a system built without page monitoring, which makes
    // both): the resident anonymous pages and the swapped ones.
    const QByteArray status = readAllOf(processFolder + QStringLiteral("/status"));
    const qint64 anonymousKB = sumOfKB(status, {"RssAnon"});
    if (anonymousKB < 0)
        return 0;
    return (anonymousKB + std::max<qint64>(0, sumOfKB(status, {"VmSwap"}))) * 1024;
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

qint64 MemoryPressure::releaseMappedFilePages()
{
    // Each mapping of "/proc/self/smaps": a head line ("START-END PERMS
    // OFFSET DEVICE INODE PATH") and then its sizes in kB. A mapping is
    // asked to go only when it is private, not writable, of a file that is
    // still there, and holds no page of its own (no copy made on write, as
    // the loader makes of the parts it relocates, nothing swapped, nothing
    // locked).
    //
    // What was read may be out of date by the time it is acted on: another
    // thread may unmap a mapping read here, and new memory of any kind (the
    // allocator's, a worker's picture) may be placed at its address. So the
    // advice given must lose nothing whatever the page is: the system is
    // asked to reclaim the pages (MADV_PAGEOUT), which drops a clean page of
    // a file (read again from the file when next used) and never drops a
    // page of the process's own (it would go to swap, or stay). Dropping
    // the pages outright (MADV_DONTNEED) would zero the memory of whatever
    // took that address. Where the system has no such advice the pages are
    // left to it.
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return 0;
    struct Mapping {
        quintptr start = 0, end = 0;
        bool candidate = false;
        qint64 residentKB = 0;
        bool ownPages = false;
    };
    // The whole file first: letting go while reading would change what is read.
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    std::vector<Mapping> mappings;
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        const int dash = line.indexOf('-');
        if (dash > 0 && (colon < 0 || dash < colon)) { // a head line (its device has a colon)
            const QList<QByteArray> fields = line.simplified().split(' ');
            Mapping& m = mappings.emplace_back();
            bool okStart = false, okEnd = false;
            m.start = fields.at(0).left(dash).toULongLong(&okStart, 16);
            m.end = fields.at(0).mid(dash + 1).toULongLong(&okEnd, 16);
            const QByteArray perms = fields.value(1);
            const QByteArray path = fields.size() > 5 ? fields.mid(5).join(' ') : QByteArray();
            m.candidate = okStart && okEnd && m.end > m.start && perms.size() >= 4 && perms.at(1) != 'w'
                && perms.at(3) == 'p' && path.startsWith('/') && !path.endsWith(" (deleted)");
            continue;
        }
        if (colon <= 0 || mappings.empty())
            continue;
        const QByteArray key = line.left(colon);
        const qint64 kB = line.mid(colon + 1).trimmed().split(' ').first().toLongLong();
        if (key == "Rss")
            mappings.back().residentKB = kB;
        else if ((key == "Anonymous" || key == "Swap" || key == "Locked") && kB > 0)
            mappings.back().ownPages = true;
    }
    qint64 released = 0;
    for (const Mapping& m : mappings) {
        if (!m.candidate || m.ownPages || m.residentKB == 0)
            continue;
        if (!reclaimPages(reinterpret_cast<void*>(m.start), size_t(m.end - m.start)))
            break; // not offered by this system: nothing else will be either
        released += m.residentKB * 1024;
    }
    return released;
}

bool MemoryPressure::reclaimPages(void* start, size_t bytes)
{
#ifdef MADV_PAGEOUT
    // ENOMEM: part of the range is no longer mapped (gone since it was read),
    // which is no failure of the advice.
    return ::madvise(start, bytes, MADV_PAGEOUT) == 0 || errno == ENOMEM || errno == EAGAIN;
#else
    Q_UNUSED(start);
    Q_UNUSED(bytes);
    return false;
#endif
}

} // namespace device
