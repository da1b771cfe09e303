#include "platform/base/allocator.h"

#include "tests/support/own_allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Keeps the compiler from leaving out a block made and freed unread.
void* volatile escaped = nullptr;

// A picture's memory made again once one of its size has been freed comes
// from the heaps, already touched, not from a fresh mapping that is faulted
// in page by page and unmapped when freed.
TEST(Allocator, MemoryOfAFreedPictureIsUsedAgainForTheNext)
{
#if !defined(__GLIBC__) || defined(QOVA_ALLOCATOR_REPLACED)
    GTEST_SKIP() << "glibc's own allocator only (the address sanitizer brings its own)";
#else
    base::configureAllocator();
    // A cut photo of 640 x 747, a full screen at scale 2.
    for (const size_t bytes : {size_t(640 * 747 * 4), size_t(750 * 1334 * 4)}) {
        void* first = std::malloc(bytes);
        std::memset(first, 1, bytes);
        escaped = first;
        std::free(first);
        const size_t mappedBefore = mallinfo2().hblks;
        void* again = std::malloc(bytes);
        std::memset(again, 2, bytes);
        escaped = again;
        const size_t mappedAfter = mallinfo2().hblks;
        std::free(again);
        EXPECT_EQ(mappedAfter, mappedBefore) << bytes << " bytes were mapped afresh";
    }
#endif
}

} // namespace
