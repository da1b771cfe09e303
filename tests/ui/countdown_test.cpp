/*
 * Tests TimerLabel and CountdownTimer against a manual clock driven by MainLoopTest. Each counting
 * label holds one share of the shared timer in QOVAGlobalInstance, renders its remaining time, and
 * tells its delegate once when it reaches zero. CountdownTimer reports remaining seconds to its
 * delegate, first on whole minutes and then every second within the last hour. TearDown checks
 * that every test has given back all of its timer shares.
 */
#include "ui/CountdownTimer.h"
#include "ui/TimerLabel.h"

#include "core/QOVAGlobalInstance.h"
#include "platform/base/timer.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

class CountdownTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // Each test begins with the manual clock at start.
        clock->setNow(start);
    }
    void TearDown() override
    {
        MainLoopTest::TearDown();
        // Checked after the base teardown: every label and counter must have released its share by
        // then.
        EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->timerCount(), 0);
    }
    // After 2038 on purpose: destinations are 64-bit.
    const double start = 2400000000.0;
};

class TimeUpRecorder : public TimerLabelDelegate {
public:
    // answers = false makes the label skip the timeUp call.
    bool implements(Op) const override { return answers; }
    void timeUp(TimerLabel& label) override { ups.push_back(label.text()); }
    bool answers = true;
    std::vector<QString> ups;
};

TEST_F(CountdownTest, LabelCountsOnTheSharedTickAndTellsTimeUpOnce)
{
    auto recorder = std::make_shared<TimeUpRecorder>();
    auto label = std::make_shared<TimerLabel>();
    label->delegate = recorder;
    label->setDestinationTime(qint64(start) + 90);
    EXPECT_EQ(label->text(), "01分30秒");
    EXPECT_TRUE(label->isDisCounting());
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->timerCount(), 1);
    advance(1);
    EXPECT_EQ(label->text(), "01分29秒");
    // preText is put in front of the time from the next tick on.
    label->preText = "距离恢复原价还有:";
    advance(1);
    EXPECT_EQ(label->text(), "距离恢复原价还有:01分28秒");
    // 88 more seconds reach zero: counting stops and timeUp fires once with the final text, and
    // later ticks add no further calls.
    advance(88);
    EXPECT_EQ(label->text(), "距离恢复原价还有:00秒");
    EXPECT_FALSE(label->isDisCounting());
    EXPECT_EQ(recorder->ups, std::vector<QString>{"距离恢复原价还有:00秒"});
    advance(5);
    EXPECT_EQ(recorder->ups.size(), 1u);
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->timerCount(), 0);
    // With no share left, the shared timer itself is released.
    EXPECT_FALSE(QOVAGlobalInstance::sharedInstance()->globalTimer());
}

TEST_F(CountdownTest, LabelTextsAcrossTheStagesAndAPastDestination)
{
    auto label = std::make_shared<TimerLabel>();
    struct Case {
        qint64 ahead;
        QString text;
    } cases[] = {{59, "59秒"}, {3600, "01时00分00秒"}, {86400 + 3661, "1天01时01分01秒"}};
    for (const Case& c : cases) {
        label->setDestinationTime(qint64(start) + c.ahead);
        EXPECT_EQ(label->text(), c.text);
    }
    // Setting the destination again reuses this label's one share rather than adding another.
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->timerCount(), 1); // one share per label
    label->setText("原样");
    // A past destination leaves the text as it was set, stops counting and releases the share.
    label->setDestinationTime(qint64(start) - 1);
    EXPECT_EQ(label->text(), "原样");
    EXPECT_FALSE(label->isDisCounting());
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->timerCount(), 0);
}

TEST_F(CountdownTest, TwoLabelsShareTheTickAndReleasedLabelsGiveItBack)
{
    auto silent = std::make_shared<TimeUpRecorder>();
    silent->answers = false;
    auto a = std::make_shared<TimerLabel>();
    auto b = std::make_shared<TimerLabel>();
    a->delegate = silent;
    a->setDestinationTime(qint64(start) + 2);
    b->setDestinationTime(qint64(start) + 100);
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->timerCount(), 2);
    advance(2);
    EXPECT_TRUE(silent->ups.empty()); // not told: the delegate does not answer it
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->timerCount(), 1);
    // Releasing b gives its share back.
    b.reset();
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance()->timerCount(), 0);
}

class ChangeRecorder : public CountdownTimerDelegate {
public:
    explicit ChangeRecorder(base::ManualClock& c) : clock(c) {}
    bool implements(Op) const override { return true; }
    void countdownTimeChange(int remain) override { reports.push_back({clock.now(), remain}); }
    base::ManualClock& clock;
    std::vector<std::pair<double, int>> reports;
};

TEST_F(CountdownTest, CounterAlignsToTheMinuteThenTicksBySecondsBelowAnHour)
{
    auto recorder = std::make_shared<ChangeRecorder>(*clock);
    // 5000 s is 20 s past a whole minute (5000 = 83 × 60 + 20), so the first report waits 20 s and
    // arrives at 4980, given twice at that instant.
    CountdownTimer counter(qint64(start) + 5000, recorder);
    advance(20);
    ASSERT_EQ(recorder->reports.size(), 2u);
    EXPECT_EQ(recorder->reports[0], (std::pair<double, int>{start + 20, 4980}));
    EXPECT_EQ(recorder->reports[1], (std::pair<double, int>{start + 20, 4980}));
    // After that, reports come on each whole minute.
    advance(60);
    EXPECT_EQ(recorder->reports.back(), (std::pair<double, int>{start + 80, 4920}));
    // This brings the remaining time to 3600, and from there reports come every second.
    advance(1400 - 80); // 3600 left
    const size_t atHour = recorder->reports.size();
    EXPECT_EQ(recorder->reports.back().second, 3600);
    advance(3);
    EXPECT_EQ(recorder->reports.back(), (std::pair<double, int>{start + 1403, 3597}));
    EXPECT_GE(recorder->reports.size(), atHour + 3);
    advance(3600);
    EXPECT_EQ(recorder->reports.back().second, 0);
    EXPECT_FALSE(counter.isCounting());
    const size_t ended = recorder->reports.size();
    // No reports follow the end.
    advance(100);
    EXPECT_EQ(recorder->reports.size(), ended);
}

TEST_F(CountdownTest, CounterStagesAtTheHourBoundary)
{
    auto atHour = std::make_shared<ChangeRecorder>(*clock);
    // Exactly 3600 left: a single report arrives as soon as the loop idles, and per-second reports
    // follow.
    CountdownTimer hour(qint64(start) + 3600, atHour);
    runUntilIdle();
    EXPECT_EQ(atHour->reports, (std::vector<std::pair<double, int>>{{start, 3600}}));
    advance(1);
    EXPECT_EQ(atHour->reports.back(), (std::pair<double, int>{start + 1, 3599}));

    auto past = std::make_shared<ChangeRecorder>(*clock);
    // 3601 left: after one second the counter reaches 3600 and reports it twice.
    CountdownTimer over(qint64(clock->now()) + 3601, past);
    advance(1);
    ASSERT_GE(past->reports.size(), 2u);
    EXPECT_EQ(past->reports[0].second, 3600);
    EXPECT_EQ(past->reports[1].second, 3600);
    advance(1);
    EXPECT_EQ(past->reports.back().second, 3599); // second ticks already
}

TEST_F(CountdownTest, CounterFarAwayOrPastNeverReportsAndStopRestartsCleanly)
{
    auto recorder = std::make_shared<ChangeRecorder>(*clock);
    // Destinations a day ahead or already past produce no reports.
    CountdownTimer far(qint64(start) + 86400, recorder);
    CountdownTimer gone(qint64(start) - 5, recorder);
    advance(10);
    EXPECT_TRUE(recorder->reports.empty());

    CountdownTimer counter(qint64(clock->now()) + 4000, recorder); // 40 s off the minute
    advance(5);
    // Stopped before its first minute boundary, the counter reports nothing afterwards.
    counter.stop();
    advance(100);
    EXPECT_TRUE(recorder->reports.empty());
    counter.reachTime(counter.remainSeconds()); // 3895: 55 s to the minute
    counter.reachTime(counter.remainSeconds()); // again: still one wait
    advance(55);
    // Again two reports at the minute, with 3840 = 64 × 60.
    EXPECT_EQ(recorder->reports.size(), 2u);
    EXPECT_EQ(recorder->reports[0].second, 3840);
}

TEST_F(CountdownTest, ReleasedCounterEndsItsSource)
{
    auto recorder = std::make_shared<ChangeRecorder>(*clock);
    auto counter = std::make_unique<CountdownTimer>(qint64(start) + 100, recorder);
    advance(2);
    const size_t before = recorder->reports.size();
    // Destroying the counter ends its source, so no further reports arrive.
    counter.reset();
    advance(10);
    EXPECT_EQ(recorder->reports.size(), before);
}

} // namespace
