/*
 * Tests the termination handlers: each added handler runs once, newest first, handlers added while
 * the handlers run are run too, and an empty handler is ignored.
 */
#include "platform/base/lifecycle.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TerminationRoad, RunsHandlersOnceNewestFirstIncludingOnesAddedWhileRunning)
{
    std::vector<int> order;
    base::addTerminationHandler([&] { order.push_back(1); });
    base::addTerminationHandler([&] {
        order.push_back(2);
        base::addTerminationHandler([&] { order.push_back(3); });
    });
    base::addTerminationHandler({}); // an empty handler is ignored

    base::runTerminationHandlers();
    // Handler 2 is the newest, so it runs first and adds 3; 3 then runs before the older 1, which
    // gives the order 2, 3, 1.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));

    base::runTerminationHandlers();
    EXPECT_EQ(order.size(), 3u) << "a handler runs once";
}
