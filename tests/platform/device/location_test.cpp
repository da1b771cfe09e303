/*
 * Tests the device location layer by installing a location source globally, either one parsed from
 * place text or a scripted one, and then driving a LocationManager whose delegate is a Recorder.
 * Reports, errors and authorization changes never arrive inside the call that asks for them. They
 * arrive on a later main-loop turn, so each test checks once right after the call and again after
 * runUntilIdle. The fixture clears the global source on teardown, so no source carries over into
 * the next test.
 */
#include "platform/device/location.h"

#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

using device::AuthorizationStatus;

// Claims every optional callback through implements and appends each fix, error code and status
// change in arrival order. Tests clear or read the vectors directly between steps.
class Recorder : public device::LocationManagerDelegate {
public:
    bool implements(Op) const override { return true; }
    void didUpdateToLocation(device::LocationManager&, const device::LocationFix& fix, const device::LocationFix&) override
    {
        fixes.push_back(fix);
    }
    void didFailWithError(device::LocationManager&, const device::LocationError& error) override
    {
        failures.push_back(error.code);
    }
    void didChangeAuthorizationStatus(device::LocationManager&, AuthorizationStatus status) override
    {
        statuses.push_back(status);
    }
    std::vector<device::LocationFix> fixes;
    std::vector<device::LocationErrorCode> failures;
    std::vector<AuthorizationStatus> statuses;
};

class LocationTest : public testsupport::MainLoopTest {
protected:
    // The source is global state, so it is cleared before the base teardown. A later test then
    // starts with no source installed.
    void TearDown() override
    {
        device::setLocationSource(nullptr);
        MainLoopTest::TearDown();
    }
    // A fresh Recorder per test, shared so a manager's delegate can point at it.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// Table-driven checks of place text. Spaces around the numbers are accepted, as " 31.2 , 121.5 "
// shows. "off" gives a source whose services are disabled, and "DENIED" gives enabled services
// with a Denied status. Empty text, "91,0", a place name and three numbers give no source at all.
// Each usable case must end in exactly one fix or exactly one failure.
TEST_F(LocationTest, PlaceTextsGiveFixedSources)
{
    struct Case {
        const char* text;
        bool usable;
        bool enabled;
        AuthorizationStatus status;
        bool fixes;
    } cases[] = {
        {"30.25,120.17", true, true, AuthorizationStatus::AuthorizedWhenInUse, true},
        {" 31.2 , 121.5 ", true, true, AuthorizationStatus::AuthorizedWhenInUse, true},
        {"off", true, false, AuthorizationStatus::AuthorizedWhenInUse, false},
        {"DENIED", true, true, AuthorizationStatus::Denied, false},
        {"", false, false, {}, false},
        {"91,0", false, false, {}, false},
        {"shanghai", false, false, {}, false},
        {"1,2,3", false, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto source = device::locationSourceFromText(c.text);
        // Stops the whole test when parsing disagrees, because the steps below need a source.
        ASSERT_EQ(bool(source), c.usable);
        if (!source)
            continue;
        device::setLocationSource(source);
        EXPECT_EQ(device::LocationManager::locationServicesEnabled(), c.enabled);
        EXPECT_EQ(device::LocationManager::authorizationStatus(), c.status);
        // The recorder is shared across cases, so earlier reports are dropped first.
        recorder->fixes.clear();
        recorder->failures.clear();
        auto manager = std::make_shared<device::LocationManager>();
        manager->delegate = recorder;
        manager->startUpdatingLocation();
        EXPECT_TRUE(recorder->fixes.empty() && recorder->failures.empty()) << "reports come on a later turn";
        runUntilIdle();
        EXPECT_EQ(recorder->fixes.size(), c.fixes ? 1u : 0u);
        EXPECT_EQ(recorder->failures.size(), c.fixes ? 0u : 1u);
        if (c.fixes)
            EXPECT_GE(recorder->fixes.front().horizontalAccuracy, 0);
    }
}

// A manager stopped before the loop turns hears nothing. So does one released while updating, and
// its release must stop the source at once, before any turn runs.
TEST_F(LocationTest, StoppedOrReleasedManagersHearNothing)
{
    auto source = std::make_shared<device::ScriptedLocationSource>();
    device::setLocationSource(source);
    source->fixOnStart = device::LocationFix{30, 120, 50, 0};
    auto manager = std::make_shared<device::LocationManager>();
    manager->delegate = recorder;
    manager->startUpdatingLocation();
    manager->stopUpdatingLocation();
    runUntilIdle();
    EXPECT_TRUE(recorder->fixes.empty());

    manager->startUpdatingLocation();
    manager.reset();
    EXPECT_FALSE(source->running()) << "a manager that goes stops its updates";
    runUntilIdle();
    EXPECT_TRUE(recorder->fixes.empty());
}

// The request only records the answer; the delegate hears it as a status change on a later turn.
// The class-wide status then reads the new value too.
TEST_F(LocationTest, PermissionRequestIsAnsweredAsAStatusChange)
{
    auto source = std::make_shared<device::ScriptedLocationSource>();
    device::setLocationSource(source);
    source->status = AuthorizationStatus::NotDetermined;
    source->answer = AuthorizationStatus::Denied;
    auto manager = std::make_shared<device::LocationManager>();
    manager->delegate = recorder;
    ASSERT_TRUE(manager->respondsToRequestWhenInUseAuthorization());
    manager->requestWhenInUseAuthorization();
    EXPECT_TRUE(recorder->statuses.empty());
    runUntilIdle();
    EXPECT_EQ(recorder->statuses, std::vector{AuthorizationStatus::Denied});
    EXPECT_EQ(device::LocationManager::authorizationStatus(), AuthorizationStatus::Denied);
}

} // namespace
