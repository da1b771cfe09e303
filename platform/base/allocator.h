#pragma once

namespace base {

// Sets glibc's allocator up for the way the app uses memory: a large block
// (a picture, a frame, a reply body) reuses the heaps' freed space once one
// of its size has been freed, and a small one goes back to the free space
// around it as soon as it is freed. Call it first thing in main(), before
// any other thread starts. Does nothing on other C libraries.
void configureAllocator();

} // namespace base
