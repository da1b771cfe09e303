/*
 * Tests the device usage-reporting code. A tracking ping goes out through a scripted transport
 * that records requests instead of sending them, and it leaves only while QOVA_TRACKING_URL is
 * set. The shared UsageReports object keeps the settings it was started with and a bounded list of
 * tracked view names.
 */
#include "platform/device/usage_reports.h"

#include "platform/net/scripted_transport.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

class TrackingPingTest : public testsupport::MainLoopTest {
protected:
    // Unsets the variable after each test, so an address set by one test cannot reach the next
    // test in the same process.
    void TearDown() override
    {
        qunsetenv("QOVA_TRACKING_URL");
        MainLoopTest::TearDown();
    }
};

TEST_F(TrackingPingTest, GoesOnlyToAConfiguredAddress)
{
    auto transport = std::make_shared<net::ScriptedTransport>();
    qunsetenv("QOVA_TRACKING_URL");
    EXPECT_TRUE(device::sendTrackingPing(QStringLiteral("/ping/abc/?devicename=x"), transport).isEmpty());
    runUntilIdle();
    EXPECT_EQ(transport->requestCount(), 0) << "nothing leaves the machine unless configured";

    // The sent address is expected to be the configured base with the path and query appended
    // exactly as given, percent escapes and the empty mac value included.
    qputenv("QOVA_TRACKING_URL", "http://127.0.0.1:9/track");
    const QUrl sent = device::sendTrackingPing(QStringLiteral("/ping/abc/?devicename=%E6%89%8B&mac=&idfa=A"), transport);
    runUntilIdle();
    ASSERT_EQ(transport->requestCount(), 1);
    EXPECT_EQ(transport->requests()[0].method, QByteArray("GET"));
    EXPECT_EQ(transport->requests()[0].url, sent);
    EXPECT_EQ(sent.toString(QUrl::FullyEncoded), QStringLiteral("http://127.0.0.1:9/track/ping/abc/?devicename=%E6%89%8B&mac=&idfa=A"));
}

TEST(UsageReports, KeepsHowItWasStartedAndTheScreensNamed)
{
    auto& kit = device::UsageReports::shared();
    // shared() is one instance for the whole process, so it is reset before use and again at the
    // end so no settings outlive this test.
    kit.reset();
    EXPECT_FALSE(kit.settings());
    device::UsageReports::Settings s;
    s.appKey = QStringLiteral("c7387c4e3dfe07ce8ff3f067");
    s.channel = QStringLiteral("App Store");
    s.crashReports = true;
    s.logOutput = false;
    s.policy = device::UsageReports::SendPolicy::FixedInterval;
    s.sendInterval = 10;
    kit.start(s);
    ASSERT_TRUE(kit.settings());
    EXPECT_EQ(kit.settings()->appKey, s.appKey);
    EXPECT_EQ(kit.settings()->policy, device::UsageReports::SendPolicy::FixedInterval);
    // 130 names go in and only 100 are expected to stay, the last being "129", so the newest names
    // are the ones kept.
    for (int i = 0; i < 130; ++i)
        kit.setTrackedViewName(QString::number(i));
    EXPECT_EQ(kit.trackedViewNames().size(), 100);
    EXPECT_EQ(kit.trackedViewNames().last(), QStringLiteral("129"));
    kit.reset();
}

} // namespace
