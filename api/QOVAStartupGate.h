#pragma once

// The start-up gate: the global state's isInitProcessEnd is false from the
// moment the app sends its start-up call ("user.init") until the reply has
// come. Requests that need the start-up reply first (the push token
// registration, the theme details) wait for it here.

#include <functional>

// Runs `then` at once when the gate is open. Otherwise checks the gate every
// 0.5 seconds on the main loop's clock, at most ten times, and runs `then`
// at the first check that finds it open; after the tenth check it opens the
// gate itself and runs `then`, so no later request waits. `then` runs on
// the main loop.
void waitForInitProcessEnd(std::function<void()> then);
