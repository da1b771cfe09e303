#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

#include <functional>
#include <memory>

namespace device {

// The system's memory warning, as a phone sends it when the app holds too
// much: the app's own memory (ownBytes()) is read on a worker at an
// interval (the reader must be safe there), compared on the main loop, and above a budget the warning goes out, then not again for a
// quiet time (so that a process that stays above the budget is not warned
// at every look). What a warning does is the app's (set with `onWarning`):
// screens out of sight let their views go, caches empty, the allocator gives
// freed memory back.
class MemoryPressure {
public:
    struct Settings {
        qint64 budgetBytes = 200LL * 1024 * 1024;
        double interval = 1;   // seconds between looks
        double quietTime = 10; // seconds after a warning without another
    };

    // The program's monitor (not started).
    static MemoryPressure& shared();

    MemoryPressure();
    ~MemoryPressure();
    MemoryPressure(const MemoryPressure&) = delete;
    MemoryPressure& operator=(const MemoryPressure&) = delete;

    void setOnWarning(std::function<void()> warning) { onWarning_ = std::move(warning); }
    // How the memory is read (tests); the process's own (ownBytes()) by default.
    void setReader(std::function<qint64()> reader) { reader_ = std::move(reader); }

    // Starts (or restarts) looking; stop() ends it.
    void start(const Settings& settings);
    void stop();
    bool isRunning() const { return running_; }

    // Looks once now: the memory is read on a worker (as at each interval)
    // and compared on the main loop when read, warning when over the budget
    // and not in a quiet time. A stop() before it is read ends the look.
    void check();
    // Something about to take about `bytes` more (a web engine starting, a
    // further web page) looks ahead: the memory is read on a worker, never
    // on the main thread (the caller is often building a screen, and a read
    // walks every mapping of the process), and when it is read, if the
    // memory with `bytes` more would be over the budget (not in a quiet
    // time, and only while the monitor runs), the warning goes out then,
    // on a later turn of the main loop than the caller's and before most
    // of the growth (a warning must not take a screen apart halfway
    // through building it).
    void expectGrowth(qint64 bytes);
    int warningsSent() const { return warnings_; }

    // The memory of a process's own in bytes, this one's for 0 (0 where it
    // cannot be read): what counts as an app's footprint, as a phone's
    // system counts an app's private memory. That is the resident pages no
    // other process maps (its heaps, stacks and pictures, pages it wrote in
    // mapped files, pages of files it alone has in memory: a library's or a
    // font's that no other program uses) and its own pages swapped out; it
    // is what the system would have back if the app ended. A page of a file
    // that other processes map too (a library of Qt's, the web engine's,
    // which the engine's helper processes map as well) is not the app's:
    // it stays when the app ends, and a warning cannot let go of it
    // (reclaimPages() leaves a page mapped elsewhere in place), so counting
    // it would warn the app for other programs' use.
    //
    // Read from the process's "smaps_rollup" (Private_Clean + Private_Dirty
    // + Swap); where the system has no such file (before Linux 4.14), the
    // same fields summed over every mapping of its "smaps" (the same figure,
    // read more slowly); where it has neither (a system built without page
    // monitoring), "status"'s RssAnon + VmSwap: its resident anonymous pages
    // (heaps, stacks, pictures) and its swapped ones, the closest figure it
    // offers, which leaves out the private pages of mapped files.
    static qint64 ownBytes(qint64 pid = 0);
    // The same from a process's folder of /proc ("/proc/self"; tests give
    // a folder of their own).
    static qint64 ownBytesIn(const QString& processFolder);
    // Hands the allocator's freed pages back to the system now (jemalloc
    // would keep them for seconds, glibc's until its heap top is free).
    static void releaseFreeMemory();
    // Lets go of the resident pages of files mapped read-only (library code
    // and data, fonts) that hold nothing of this process's own: they are
    // read again from the file (the system's page cache) when next used,
    // so what is not in use (the web engine's library once its page has
    // gone, the glyphs of a font no longer drawn) stops counting. Safe while
    // other threads map and unmap memory: no page is lost, whatever lies at
    // an address by the time it is let go of. Answers about how many bytes
    // were resident in the mappings asked to go.
    static qint64 releaseMappedFilePages();
    // Asks the system to reclaim the pages of `bytes` at `start`: a clean
    // page of a file is dropped (read again when used), a page of the
    // process's own is kept (or swapped), so nothing is ever lost, whatever
    // is mapped there. False where the system offers no such request.
    static bool reclaimPages(void* start, size_t bytes);

private:
    void scheduleNext();
    // Reads the memory on a worker, then on the main loop (unless the
    // monitor stopped or went meanwhile) warns when `expected` more than it
    // would be over the budget, and runs `then`.
    void look(qint64 expected, std::function<void()> then);
    // Warns when `expected` more than the memory held would be over the
    // budget and no warning went out in the quiet time.
    void warnAbove(qint64 held, qint64 expected);

    Settings settings_;
    std::function<void()> onWarning_;
    std::function<qint64()> reader_;
    quint64 task_ = 0;
    bool running_ = false;
    quint64 generation_ = 0;
    double lastWarning_ = -1;
    int warnings_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace device
