/*
 * Tests the process-wide shared state: its values at creation, the screen-width ratio fixed when
 * it is first made, the buy-limit fallback, the category list, and the one-second tick that counts
 * start and stop calls and posts a notification on each fire. Every fixture test checks in SetUp
 * that no tick use is held and releases any leftover uses in TearDown, because the singleton
 * outlives each test. Tick timing is driven through advance() from the main-loop test base.
 * TickCounter observes the tick notification and DeviceOverride swaps the device facts, each only
 * for its own lifetime.
 */
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "platform/base/notification_center.h"
#include "platform/base/timer.h"
#include "platform/device/device_info.h"
#include "tests/support/qt_printers.h"
#include "tests/support/main_loop_test.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The singleton lives for the whole test run: every test leaves it as it
// found it.
class GlobalInstanceTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // Asserting here rather than resetting keeps an earlier test's leak visible; a stale count
        // would also shift every tick count in the test that follows.
        ASSERT_EQ(global->timerCount(), 0) << "an earlier test left the tick in use";
        ASSERT_FALSE(global->globalTimer());
    }
    void TearDown() override
    {
        // Balances any startTimer calls a failing test left unmatched; an extra stopTimer does not
        // take the count below zero.
        while (global->timerCount() > 0)
            global->stopTimer();
        MainLoopTest::TearDown();
    }

    // Fetched per fixture, but it is the same pointer in every test.
    QOVAGlobalInstance* const global = QOVAGlobalInstance::sharedInstance();
};

// Counts the tick's notifications while it lives.
class TickCounter {
public:
    TickCounter()
        : observer_(kCounterFireNotification, [this](const base::Notification& note) {
            ++count;
            // An invalid QVariant here means the last post carried no object.
            lastObject = note.object;
        })
    {
    }
    int count = 0;
    QVariant lastObject;

private:
    base::ScopedObserver observer_;
};

// Sets the device facts for one test and puts the old ones back.
class DeviceOverride {
public:
    // The old facts are saved before the new ones are set, so the destructor puts them back even
    // when an assertion returns early from the test.
    explicit DeviceOverride(const device::Info& info)
        : saved_(device::info())
    {
        device::setInfo(info);
    }
    ~DeviceOverride() { device::setInfo(saved_); }

private:
    device::Info saved_;
};

TEST_F(GlobalInstanceTest, SingleInstanceWithCreationValues)
{
    EXPECT_EQ(QOVAGlobalInstance::sharedInstance(), global);
    EXPECT_TRUE(global->isInitProcessEnd);
    EXPECT_TRUE(global->useTaobaoJs);
    EXPECT_EQ(global->userInfoChanged, 0u);
    EXPECT_FALSE(global->shouldReduceUnreadCount);
    EXPECT_FALSE(global->isAnonymousReLogged);
    EXPECT_FALSE(global->shouldShowNaviHomeButton);
    EXPECT_TRUE(global->shopCouponDataCache.isEmpty());
    // The default device is a phone 375 points wide.
    EXPECT_DOUBLE_EQ(global->adaptiveRatio, 375.0 / 320.0);
    // 375 / 320 written out, so the exact double is pinned as well as the formula.
    EXPECT_DOUBLE_EQ(global->adaptiveRatio, 1.171875);
}

// The ratio is taken once, when the shared state is made: a screen of another
// width needs a process of its own, which runs this same test.
TEST_F(GlobalInstanceTest, OnAScreen320PointsWideTheRatioIsOne)
{
    // The parent runs at the default width, so it starts itself again with QOVA_SCREEN set; in
    // that child the width reads 320, this branch is skipped and the checks below run.
    if (device::info().screenWidth != 320) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QOVA_SCREEN"), QStringLiteral("320x568@2"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter names only this test, so the child's summary must report exactly one passed
        // test.
        const QString self = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=GlobalInstanceTest." + self});
        // -1 waits with no time limit.
        ASSERT_TRUE(child.waitForFinished(-1));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // A filter that matches nothing also exits with 0, so the passed line is what shows the
        // test really ran in the child.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    // 320 / 320 gives 1.0.
    EXPECT_DOUBLE_EQ(global->adaptiveRatio, 1.0);
    // Pictures are asked for at their design widths.
    const QString url = QStringLiteral("http://img.test/a.jpg");
    // With the ratio at 1, the default widths 200 and 600 and the explicit 75 reach the address
    // unscaled.
    EXPECT_EQ(CommonUtils::thumbnailUrlString(url), url + "?imageMogr2/auto-orient/thumbnail/200/quality/60/format/jpg");
    EXPECT_EQ(CommonUtils::thumbnailUrlString(url, 75), url + "?imageMogr2/auto-orient/thumbnail/75/quality/60/format/jpg");
    EXPECT_EQ(CommonUtils::bigThumbnailUrlString(url), url + "?imageMogr2/auto-orient/thumbnail/600/format/jpg");

    // Once made, the state keeps it whatever the screen reports later.
    device::Info wide = device::info();
    wide.screenWidth = 414;
    // The override puts the old device back when the test returns.
    DeviceOverride later(wide);
    EXPECT_DOUBLE_EQ(QOVAGlobalInstance::sharedInstance()->adaptiveRatio, 1.0);
}

TEST_F(GlobalInstanceTest, GoodsBuyLimitReadsFiveForNoUsableLimit)
{
    struct Case {
        int stored, read;
    };
    // 0 and -3 are not usable limits and read as 5; each positive value reads back unchanged.
    for (const Case c : {Case{0, 5}, Case{-3, 5}, Case{1, 1}, Case{2, 2}, Case{12, 12}}) {
        SCOPED_TRACE(c.stored);
        global->setGoodsBuyLimit(c.stored);
        EXPECT_EQ(global->goodsBuyLimit(), c.read);
    }
    // Puts the stored value back to 0 so later tests find the singleton as it was.
    global->setGoodsBuyLimit(0);
}

TEST_F(GlobalInstanceTest, CategoryArrayIsMadeOnFirstUseAndKept)
{
    // categoryArray() hands back the stored list by reference, so the append below changes what
    // later calls see.
    EXPECT_TRUE(global->categoryArray().isEmpty());
    const auto category = std::make_shared<base::Object>();
    global->categoryArray().append(category);
    ASSERT_EQ(global->categoryArray().size(), 1);
    EXPECT_EQ(global->categoryArray().first(), category);

    // Empties the list again so the singleton is left as it was found.
    global->setCategoryArray({});
    EXPECT_TRUE(global->categoryArray().isEmpty());
}

TEST_F(GlobalInstanceTest, TickRunsWhileUsesAreHeld)
{
    TickCounter ticks;

    // Two starts and one stop leave one use held, so the tick keeps running.
    global->startTimer();
    global->startTimer();
    global->stopTimer();
    EXPECT_EQ(global->timerCount(), 1);
    ASSERT_TRUE(global->globalTimer());
    EXPECT_TRUE(global->globalTimer()->isValid());

    // Three seconds of test clock give three fires of the one timer.
    advance(3.0);
    EXPECT_EQ(ticks.count, 3) << "one timer, once a second";
    EXPECT_FALSE(ticks.lastObject.isValid()) << "the tick carries no object";

    global->stopTimer();
    EXPECT_EQ(global->timerCount(), 0);
    // The timer object is released when the count reaches zero; it is not only paused.
    EXPECT_FALSE(global->globalTimer());
    advance(3.0);
    EXPECT_EQ(ticks.count, 3) << "a stopped tick posts nothing";

    global->stopTimer();
    EXPECT_EQ(global->timerCount(), 0) << "an unmatched stop does not go below zero";
    EXPECT_FALSE(global->globalTimer());

    // A later use starts it again, one second after the start.
    advance(0.5);
    // The restart comes half a second into the idle time; the first fire is a full second after
    // it, so there is none at 0.5 and one at 1.0.
    global->startTimer();
    EXPECT_EQ(global->timerCount(), 1);
    advance(0.5);
    EXPECT_EQ(ticks.count, 3);
    advance(0.5);
    EXPECT_EQ(ticks.count, 4);
    global->stopTimer();
    advance(2.0);
    EXPECT_EQ(ticks.count, 4);
}

TEST_F(GlobalInstanceTest, SecondStartDoesNotRestartTheTick)
{
    TickCounter ticks;
    global->startTimer();
    advance(0.5);
    // A start while the tick runs only raises the count; the first fire still comes one second
    // after the first start.
    global->startTimer();
    advance(0.5);
    EXPECT_EQ(ticks.count, 1) << "the running tick keeps its schedule";
    // Two stops balance the two starts and leave the count at zero for TearDown.
    global->stopTimer();
    global->stopTimer();
}

TEST_F(GlobalInstanceTest, TimerFirePostsSynchronously)
{
    TickCounter ticks;
    // timerFire posts directly, without turning the loop, so the count is already 1 when it
    // returns.
    global->timerFire();
    EXPECT_EQ(ticks.count, 1);
}

TEST(CommonUtils, PostNotifyDeliversBeforeReturning)
{
    QVariant received;
    int calls = 0;
    base::ScopedObserver observer("qova.test.note", [&](const base::Notification& note) {
        ++calls;
        received = note.object;
    });
    // The map becomes the notification's object; the second post has none, so received is
    // overwritten with an invalid QVariant.
    CommonUtils::postNotifyCenterName("qova.test.note", QVariantMap{{"id", 7}});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received, QVariant(QVariantMap{{"id", 7}}));

    CommonUtils::postNotifyCenterName("qova.test.note");
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(received.isValid());
}

TEST(CommonUtils, IsDeviceIPadFollowsTheIdiom)
{
    EXPECT_FALSE(CommonUtils::isDeviceIPad()) << "the default device is a phone";
    device::Info pad = device::info();
    // Only the idiom changes, so the different result below comes from the idiom.
    pad.idiom = device::Idiom::Pad;
    {
        // The inner block ends the override, so the last check sees the phone again.
        DeviceOverride override(pad);
        EXPECT_TRUE(CommonUtils::isDeviceIPad());
    }
    EXPECT_FALSE(CommonUtils::isDeviceIPad());
}

} // namespace
