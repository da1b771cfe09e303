#include "platform/device/memory_pressure.h"

#include "platform/base/dispatch.h"
#include "tests/support/main_loop_test.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using device::MemoryPressure;

constexpr qint64 kMB = 1024 * 1024;

class MemoryPressureTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        monitor.setReader([this] { return resident; });
        monitor.setOnWarning([this] { ++warned; });
    }

    MemoryPressure monitor;
    qint64 resident = 100 * kMB;
    int warned = 0;
};

// The monitor looks at its interval; above the budget it warns, then keeps
// quiet for its quiet time however long the memory stays high; a process
// back under the budget is not warned.
TEST_F(MemoryPressureTest, WarnsAboveTheBudgetAtMostOncePerQuietTime)
{
    monitor.start({.budgetBytes = 200 * kMB, .interval = 1, .quietTime = 10});
    advance(5);
    EXPECT_EQ(warned, 0) << "under the budget";

    resident = 201 * kMB;
    advance(1);
    EXPECT_EQ(warned, 1) << "the first look above the budget";
    advance(9);
    EXPECT_EQ(warned, 1) << "quiet for ten seconds";
    advance(1);
    EXPECT_EQ(warned, 2) << "still above after the quiet time";

    resident = 150 * kMB;
    advance(30);
    EXPECT_EQ(warned, 2);
    EXPECT_EQ(monitor.warningsSent(), 2);

    monitor.stop();
    resident = 300 * kMB;
    advance(30);
    EXPECT_EQ(warned, 2) << "a stopped monitor no longer looks";
    EXPECT_FALSE(monitor.isRunning());
}

// A big step announced ahead (a web engine starting) warns while there is
// still room, when the memory after it would cross the budget, and never in
// the middle of what the caller is doing; the quiet time holds for it too,
// and a monitor not running says nothing.
TEST_F(MemoryPressureTest, GrowthExpectedAheadWarnsBeforeTheBudgetIsCrossed)
{
    monitor.expectGrowth(500 * kMB);
    runUntilIdle();
    EXPECT_EQ(warned, 0) << "not running";
    monitor.start({.budgetBytes = 200 * kMB, .interval = 1, .quietTime = 10});
    monitor.expectGrowth(100 * kMB);
    monitor.expectGrowth(-500 * kMB);
    runUntilIdle();
    EXPECT_EQ(warned, 0) << "100 + 100 fits";
    monitor.expectGrowth(101 * kMB);
    EXPECT_EQ(warned, 0) << "not in the middle of what the caller is doing";
    runUntilIdle();
    EXPECT_EQ(warned, 1);
    monitor.expectGrowth(150 * kMB);
    runUntilIdle();
    EXPECT_EQ(warned, 1) << "in the quiet time";
    resident = 250 * kMB;
    advance(5);
    EXPECT_EQ(warned, 1) << "the looks keep the same quiet time";
    advance(6);
    EXPECT_EQ(warned, 2);
}

// Reading the memory walks every mapping of the process: the looks at each
// interval, a look asked for and the look ahead of a web page all read on a
// worker, never on the main loop's frames; a look still reading when the
// monitor stops neither warns nor looks again.
TEST_F(MemoryPressureTest, TheLooksReadOffTheMainLoopAndAStopEndsOneUnderWay)
{
    std::atomic<int> looks{0};
    std::atomic<int> looksOnMain{0};
    monitor.setReader([&] {
        ++looks;
        if (base::isMainThread())
            ++looksOnMain;
        return 300 * kMB;
    });
    monitor.start({.budgetBytes = 200 * kMB, .interval = 1, .quietTime = 10});
    advance(1);
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(looks, 1);
    monitor.expectGrowth(30 * kMB);
    monitor.check();
    runUntilIdle();
    EXPECT_EQ(looks, 3);
    EXPECT_EQ(looksOnMain, 0);

    loop().advanceWithoutWaiting(1); // the next look begins and is left under way
    monitor.expectGrowth(30 * kMB);  // and so does one ahead of a page
    monitor.stop();
    advance(30);
    EXPECT_EQ(warned, 1) << "a look under way at the stop warns no more";
    EXPECT_LE(looks, 5);
    const int looksAtTheEnd = looks;
    advance(30);
    EXPECT_EQ(looks, looksAtTheEnd) << "and schedules no further look";
    EXPECT_FALSE(monitor.isRunning());
}

TEST_F(MemoryPressureTest, ALookCanBeAskedAndDestroyingStopsTheLooks)
{
    {
        MemoryPressure scoped;
        scoped.setReader([] { return 500 * kMB; });
        int scopedWarnings = 0;
        scoped.setOnWarning([&] { ++scopedWarnings; });
        scoped.start({.budgetBytes = 200 * kMB});
        scoped.check();
        runUntilIdle();
        EXPECT_EQ(scopedWarnings, 1);
        scoped.check();
        runUntilIdle();
        EXPECT_EQ(scopedWarnings, 1) << "in the quiet time";
    }
    {
        MemoryPressure gone;
        gone.setReader([] { return 500 * kMB; });
        gone.setOnWarning([this] { ++warned; });
        gone.start({.budgetBytes = 200 * kMB});
        gone.expectGrowth(kMB);
    }
    advance(60); // the destroyed monitors' looks are not answered
    EXPECT_EQ(warned, 0);
    EXPECT_GT(MemoryPressure::ownBytes(), 0);
    MemoryPressure::releaseFreeMemory();
}

// The app's own memory is read from the process's smaps_rollup, else the
// same fields summed over its smaps (a system without smaps_rollup), else
// its resident anonymous and swapped pages from status (one without
// either); a process folder with none of them reads 0.
TEST(MemoryPressureOwnMemory, ReadFromTheFilesTheSystemHas)
{
    const QByteArray rollup = "00400000-7fff0000 ---p 00000000 00:00 0 [rollup]\n"
                              "Rss:              90000 kB\n"
                              "Private_Clean:     1000 kB\n"
                              "Private_Dirty:    20000 kB\n"
                              "Swap:               300 kB\n"
                              "SwapPss:            300 kB\n";
    const QByteArray smaps = "00400000-00500000 r-xp 00000000 08:01 1234 /usr/lib/libx.so\n"
                             "Rss:              60000 kB\n"
                             "Shared_Clean:     59000 kB\n"
                             "Private_Clean:     1000 kB\n"
                             "Private_Dirty:        0 kB\n"
                             "Swap:                 0 kB\n"
                             "VmFlags: rd ex mr mw me\n"
                             "7f000000-7f100000 rw-p 00000000 00:00 0 [heap]\n"
                             "Rss:              20000 kB\n"
                             "Private_Clean:        0 kB\n"
                             "Private_Dirty:    20000 kB\n"
                             "Swap:               300 kB\n"
                             "SwapPss:            300 kB\n";
    const QByteArray status = "Name:\tqova\n"
                              "VmRSS:\t   90000 kB\n"
                              "RssAnon:\t   20000 kB\n"
                              "RssFile:\t   70000 kB\n"
                              "VmSwap:\t     300 kB\n";
    struct Case {
        const char* name;
        QByteArray rollup, smaps, status;
        qint64 kB;
    };
    const Case cases[] = {
        {"smaps_rollup", rollup, smaps, status, 21300},
        {"smaps summed without smaps_rollup", {}, smaps, status, 21300},
        {"status without either", {}, {}, status, 20300},
        {"nothing readable", {}, {}, "Name:\tqova\n", 0},
    };
    for (const Case& c : cases) {
        QTemporaryDir process;
        ASSERT_TRUE(process.isValid());
        const std::pair<const char*, const QByteArray*> files[] = {
            {"smaps_rollup", &c.rollup}, {"smaps", &c.smaps}, {"status", &c.status}};
        for (const auto& [name, text] : files) {
            if (text->isEmpty())
                continue; // the system has no such file
            QFile file(process.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(*text), text->size());
        }
        EXPECT_EQ(MemoryPressure::ownBytesIn(process.path()), c.kB * 1024) << c.name;
    }
}

// The resident kB of the mapping that starts at `start`, as the system counts it.
qint64 residentKB(const void* start)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = QByteArray::number(quintptr(start), 16) + '-';
    bool inMapping = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.startsWith(head))
            inMapping = true;
        else if (inMapping && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Whether the files of `folder` live in memory only (tmpfs, ramfs).
bool inMemoryFolder(const QString& folder)
{
    struct statfs info {};
    return ::statfs(QFile::encodeName(folder).constData(), &info) == 0
        && (info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC);
}

// The app's own memory counts what it alone holds: memory it wrote, and a
// file's pages while no other process has them; once another process maps
// the same pages they are no longer the app's, though still resident in it.
// On a machine whose reclaimer pages out what was not touched lately (the
// test program's own code among it), the totals move by megabytes between
// two looks: each count is taken again from a fresh start, a few times,
// before it fails.
TEST(MemoryPressureOwnMemory, CountsWhatTheAppAloneHolds)
{
    const qint64 bytes = 32 * kMB;
    const qint64 slack = 6 * kMB; // what the test program's other threads may do meanwhile
    constexpr int kLooks = 5;
    qint64 before = 0, whileWritten = 0, after = 0;
    for (int look = 0; look < kLooks; ++look) {
        before = MemoryPressure::ownBytes();
        ASSERT_GT(before, 0);
        auto* written = static_cast<char*>(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(written, MAP_FAILED);
        for (qint64 i = 0; i < bytes; i += 4096)
            written[i] = 1;
        whileWritten = MemoryPressure::ownBytes();
        ::munmap(written, bytes);
        after = MemoryPressure::ownBytes();
        if (whileWritten > before + bytes - slack && after < before + slack)
            break;
    }
    EXPECT_GT(whileWritten, before + bytes - slack);
    EXPECT_LT(after, before + slack);

    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("pages")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(QByteArray(bytes, 'p')), bytes);
    ASSERT_TRUE(file.flush());
    const volatile char* mapped = nullptr;
    qint64 alone = 0;
    for (int look = 0; look < kLooks; ++look) {
        if (mapped)
            ::munmap(const_cast<char*>(mapped), bytes);
        before = MemoryPressure::ownBytes();
        mapped = static_cast<const volatile char*>(::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, file.handle(), 0));
        ASSERT_NE(mapped, MAP_FAILED);
        int sum = 0;
        for (qint64 i = 0; i < bytes; i += 4096)
            sum += mapped[i];
        EXPECT_EQ(sum, 'p' * int(bytes / 4096));
        alone = MemoryPressure::ownBytes();
        if (alone > before + bytes - slack)
            break;
    }
    EXPECT_GT(alone, before + bytes - slack) << "the file's pages are in this process alone";

    // Another process maps the same pages and holds them until told.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the parent's other threads may hold locks.
        int touched = 0;
        for (qint64 i = 0; i < bytes; i += 4096)
            touched += mapped[i];
        char byte = char(touched);
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(done[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const qint64 shared = MemoryPressure::ownBytes();
    EXPECT_GT(MemoryPressure::ownBytes(child), 0);
    (void)!::write(done[1], &byte, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
    EXPECT_LT(shared, alone - bytes + slack) << "pages another process maps too";
    ::munmap(const_cast<char*>(mapped), bytes);
}

// A file's pages mapped read-only and read are let go of and read back the
// same; a mapping whose page was written (as the loader relocates a library's
// data before making it read-only) keeps what was written.
//
// Letting go is the system's best effort: a page it cannot take at that
// moment (one not yet written to the disk, or one still on another
// processor's list of pages new to memory, which a busy machine makes
// likely) stays where it is, and nothing is lost. So the file is on the disk
// before it is mapped, and the release is asked for again, a few times within
// a generous deadline, until the system has taken the pages; every try asks
// for the whole mapping and loses nothing of either mapping.
TEST(MemoryPressureFilePages, CleanPagesOfMappedFilesGoAndComeBackAsTheFileHasThem)
{
    const qint64 page = sysconf(_SC_PAGESIZE);
    const int pages = 32;
    QByteArray bytes(page * pages, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / page);
    // A file with a name: a mapping of a deleted file is not let go of.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("pages")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.flush());
    ASSERT_EQ(::fdatasync(file.handle()), 0);

    auto* clean = static_cast<char*>(::mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE, file.handle(), 0));
    auto* written = static_cast<char*>(::mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE, file.handle(), 0));
    ASSERT_NE(clean, MAP_FAILED);
    ASSERT_NE(written, MAP_FAILED);
    written[0] = 'X';
    ASSERT_EQ(::mprotect(written, bytes.size(), PROT_READ), 0);
    // Every page read in (again, should a machine short of memory take one
    // back before it is looked at).
    const QDeadlineTimer readIn(std::chrono::seconds(60));
    do
        ASSERT_EQ(QByteArray(clean, bytes.size()), bytes);
    while (residentKB(clean) != page * pages / 1024 && !readIn.hasExpired());
    ASSERT_EQ(residentKB(clean), page * pages / 1024);

    const QDeadlineTimer deadline(std::chrono::seconds(60));
    qint64 resident = -1;
    int tries = 0;
    for (;;) {
        const qint64 released = MemoryPressure::releaseMappedFilePages();
        if (++tries == 1)
            EXPECT_GE(released, page * pages) << "the advice covers the file's pages";
        resident = residentKB(clean);
        if (resident == 0 || deadline.hasExpired())
            break;
        // Written so far is still kept, on every try.
        ASSERT_EQ(written[0], 'X');
        QThread::msleep(20);
    }
    // A file of a folder in memory (a /tmp of tmpfs) has no disk to be read
    // again from: its pages stay where the system has no swap.
    if (!inMemoryFolder(folder.path()))
        EXPECT_EQ(resident, 0) << "kB still resident after " << tries << " tries";
    EXPECT_EQ(QByteArray(clean, bytes.size()), bytes);
    EXPECT_EQ(written[0], 'X');
    EXPECT_EQ(QByteArray(written + 1, bytes.size() - 1), bytes.mid(1));

    ::munmap(clean, bytes.size());
    ::munmap(written, bytes.size());
}

// What is let go of may have been unmapped by another thread since it was
// read and its address given to memory of the process's own (the
// allocator's, a picture's): whatever the pages are, nothing written in
// them is lost.
TEST(MemoryPressureFilePages, PagesOfTheProcesssOwnAreNeverLost)
{
    const qint64 page = sysconf(_SC_PAGESIZE);
    const int pages = 32;
    auto* own = static_cast<unsigned char*>(
        ::mmap(nullptr, page * pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(own, MAP_FAILED);
    for (qint64 i = 0; i < page * pages; ++i)
        own[i] = static_cast<unsigned char>(i % 251 + 1);
    MemoryPressure::reclaimPages(own, size_t(page * pages));
    qint64 changed = 0;
    for (qint64 i = 0; i < page * pages; ++i)
        changed += own[i] != static_cast<unsigned char>(i % 251 + 1);
    EXPECT_EQ(changed, 0);
    ::munmap(own, page * pages);
}

} // namespace
