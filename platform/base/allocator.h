#pragma once

namespace base {

// Sets glibc's allocator up for the way the app uses memory: large blocks
// (pictures, frames, reply bodies) mapped on their own, small ones given
// back to the free space around them as soon as they are freed. Call it
// first thing in main(), before any other thread starts. Does nothing on
// other C libraries.
void configureAllocator();

} // namespace base
