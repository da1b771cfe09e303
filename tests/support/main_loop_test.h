/*
 * Gives each test a new manual clock on the main run loop, resetting the loop before the test.
 * After the test, the loop is drained and reset, so queued work never reaches the next test.
 */
#pragma once

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// A test on a fresh manual clock and an empty main loop.
class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<base::ManualClock>();
        loop().reset();
        loop().setClock(clock);
    }
    void TearDown() override
    {
        loop().runUntilIdle();
        loop().reset();
    }

    static base::RunLoop& loop() { return base::RunLoop::main(); }
    static int advance(double seconds) { return loop().advance(seconds); }
    static int runUntilIdle() { return loop().runUntilIdle(); }

    std::shared_ptr<base::ManualClock> clock;
};

} // namespace testsupport
