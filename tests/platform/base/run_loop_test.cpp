#include "platform/base/dispatch.h"
#include "platform/base/timer.h"
#include "tests/support/main_loop_test.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace {

using testsupport::MainLoopTest;

class RunLoopTest : public MainLoopTest {
protected:
    // Records when (relative to the test's start) each labelled event ran.
    void mark(const QString& label) { events << QString("%1@%2").arg(label).arg(clock->now() - start); }
    void SetUp() override
    {
        MainLoopTest::SetUp();
        start = clock->now();
    }
    double start = 0;
    QStringList events;
};

TEST_F(RunLoopTest, DelayedWorkRunsInDueOrderAtItsOwnTime)
{
    base::after(2.0, [this] { mark("b"); });
    base::after(0.5, [this] { mark("a"); });
    base::after(2.0, [this] { mark("c"); }); // same time as b: scheduled later, runs later
    base::onMain([this] { mark("now"); });

    EXPECT_TRUE(events.isEmpty()) << "nothing runs before the loop turns";
    runUntilIdle();
    EXPECT_EQ(events, QStringList({"now@0"}));
    advance(1.0);
    EXPECT_EQ(events, QStringList({"now@0", "a@0.5"}));
    advance(5.0);
    EXPECT_EQ(events, QStringList({"now@0", "a@0.5", "b@2", "c@2"}));
    EXPECT_DOUBLE_EQ(clock->now() - start, 6.0);
}

TEST_F(RunLoopTest, TasksPostedByTasksRunInTheSameIdlePass)
{
    base::onMain([this] {
        mark("outer");
        base::onMain([this] { mark("inner"); });
        base::after(1, [this] { mark("later"); });
    });
    runUntilIdle();
    EXPECT_EQ(events, QStringList({"outer@0", "inner@0"}));
    advance(1);
    EXPECT_EQ(events.last(), "later@1");
}

TEST_F(RunLoopTest, CancelledWorkNeverRuns)
{
    auto id = base::after(1, [this] { mark("cancelled"); });
    base::after(1, [this] { mark("kept"); });
    EXPECT_TRUE(base::cancel(id));
    EXPECT_FALSE(base::cancel(id)) << "a second cancel finds nothing";
    advance(2);
    EXPECT_EQ(events, QStringList({"kept@1"}));
}

TEST_F(RunLoopTest, TimersFireInDueOrderAndRepeatingOnesKeepTheirRhythm)
{
    auto every = base::Timer::scheduled(1.0, true, [this](base::Timer&) { mark("tick"); });
    auto once = base::Timer::scheduled(2.5, false, [this](base::Timer&) { mark("once"); });
    advance(3.0);
    EXPECT_EQ(events, QStringList({"tick@1", "tick@2", "once@2.5", "tick@3"}));
    EXPECT_FALSE(once->isValid()) << "a one-shot timer is spent after firing";
    EXPECT_TRUE(every->isValid());
    every->invalidate();
    advance(3.0);
    EXPECT_EQ(events.size(), 4);
}

TEST_F(RunLoopTest, RepeatingTimerInvalidatedInsideItsOwnActionStops)
{
    int fired = 0;
    std::weak_ptr<base::Timer> weak;
    {
        auto timer = base::Timer::scheduled(0.5, true, [&](base::Timer& t) {
            if (++fired == 3)
                t.invalidate();
        });
        weak = timer;
    } // only the loop holds it now
    EXPECT_FALSE(weak.expired()) << "a scheduled timer is kept alive by the loop";
    advance(10);
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(weak.expired()) << "an invalidated timer is released";
    EXPECT_EQ(loop().pendingCount(), 0u);
}

TEST_F(RunLoopTest, FireNowRunsTheActionAndKeepsOrEndsTheSchedule)
{
    int repeats = 0, once = 0;
    auto repeating = base::Timer::scheduled(1.0, true, [&](base::Timer&) { ++repeats; });
    auto oneShot = base::Timer::scheduled(1.0, false, [&](base::Timer&) { ++once; });
    repeating->fire();
    oneShot->fire();
    EXPECT_EQ(repeats, 1);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(oneShot->isValid());
    advance(1.0);
    EXPECT_EQ(repeats, 2) << "firing by hand does not move the schedule";
    EXPECT_EQ(once, 1) << "a fired one-shot timer does not fire again";
    repeating->invalidate();
    repeating->fire();
    EXPECT_EQ(repeats, 2) << "an invalidated timer does nothing";
}

TEST_F(RunLoopTest, BackgroundWorkRunsOffTheMainThreadAndHandsBack)
{
    std::atomic<bool> workOnMain{true};
    bool doneOnMain = false;
    int result = 0;
    base::onBackground(std::function<int()>([&] {
                           workOnMain = base::isMainThread();
                           std::this_thread::sleep_for(std::chrono::milliseconds(20));
                           return 42;
                       }),
                       std::function<void(int)>([&](int value) {
                           doneOnMain = base::isMainThread();
                           result = value;
                       }));
    EXPECT_EQ(result, 0) << "the hand-back waits for a turn of the main loop";
    runUntilIdle(); // waits for the background job and runs its hand-back
    EXPECT_FALSE(workOnMain);
    EXPECT_TRUE(doneOnMain);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(loop().outstandingWork(), 0);
}

TEST_F(RunLoopTest, IdleNeverReturnsBeforeAQuickBackgroundJobHandsBack)
{
    // A job that finishes between the loop's look at its queue and its look
    // at the outstanding work must still have its hand-back run.
    int missed = 0;
    for (int i = 0; i < 3000; ++i) {
        bool done = false;
        base::onBackground([] { }, [&done] { done = true; });
        runUntilIdle();
        if (!done)
            ++missed;
        runUntilIdle();
    }
    EXPECT_EQ(missed, 0);
}

// Time moved on without waiting for background work, as the real loop
// goes on: due work runs at once, a hand-back on the first call after it
// arrives.
TEST_F(RunLoopTest, AdvancingWithoutWaitingRunsDueWorkWhileAJobIsStillBusy)
{
    // Waiting for the job would wait for ever: it finishes only once the
    // call below has come back.
    loop().setIdleWaitLimit(24 * 3600);
    std::atomic<bool> go{false};
    bool handedBack = false;
    base::onBackground([&go] {
        while (!go)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, [&handedBack] { handedBack = true; });
    base::after(0.5, [this] { mark("due"); });
    loop().advanceWithoutWaiting(1);
    EXPECT_EQ(events, QStringList({"due@0.5"}));
    EXPECT_DOUBLE_EQ(clock->now() - start, 1.0);
    EXPECT_FALSE(handedBack);
    go = true;
    while (loop().outstandingWork() > 0 || !handedBack) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        loop().advanceWithoutWaiting(0);
    }
    EXPECT_DOUBLE_EQ(clock->now() - start, 1.0);
    loop().setIdleWaitLimit(30);
}

TEST_F(RunLoopTest, PostingFromManyThreadsLosesNothing)
{
    std::vector<std::thread> threads;
    int ran = 0;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                base::onMain([&] { ++ran; }); // runs on the main thread only: no race
        });
    for (auto& th : threads)
        th.join();
    runUntilIdle();
    EXPECT_EQ(ran, 1000);
}

TEST_F(RunLoopTest, NowFollowsTheLoopsClock)
{
    const double before = base::now();
    advance(90);
    EXPECT_DOUBLE_EQ(base::now() - before, 90.0);
}

// The app's own mode: a real clock driven by Qt's event loop.
TEST(RunLoopRealTime, TimersAndPostsRunUnderQtsEventLoop)
{
    auto& loop = base::RunLoop::main();
    loop.reset();
    loop.setClock(std::make_shared<base::SystemClock>());
    QStringList order;
    // The loop ends a little after the second tick and the hand-back, however
    // late a busy machine lets them come: a third tick of the invalidated
    // timer would come in that time. The last guard only ends a loop that
    // would otherwise never end.
    bool ending = false;
    const auto endWhenDone = [&] {
        if (!ending && order.count("tick") == 2 && order.contains("handed back")) {
            ending = true;
            base::after(0.1, [&] { loop.quit(0); });
        }
    };
    base::onMain([&] { order << "posted"; });
    auto timer = base::Timer::scheduled(0.02, true, [&](base::Timer& t) {
        order << "tick";
        if (order.count("tick") == 2)
            t.invalidate();
        endWhenDone();
    });
    base::onBackground([] {}, [&] {
        order << "handed back";
        endWhenDone();
    });
    base::after(120, [&] { loop.quit(1); });
    EXPECT_EQ(loop.run(), 0) << qPrintable(order.join(QLatin1Char(' ')));
    loop.setClock(std::make_shared<base::ManualClock>());
    loop.reset();
    EXPECT_EQ(order.count("tick"), 2);
    EXPECT_EQ(order.first(), "posted");
    EXPECT_TRUE(order.contains("handed back"));
}

} // namespace
