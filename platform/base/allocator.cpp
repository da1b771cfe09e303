#include "platform/base/allocator.h"

// Any library header says whether the C library is glibc (__GLIBC__); the
// check below must not depend on a precompiled header having said it.
#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace base {

void configureAllocator()
{
#if defined(__GLIBC__)
    // Large blocks are left to glibc's moving threshold: the first block of
    // 128 KiB or more is mapped on its own, and once one is freed, blocks up
    // to its size come from the heaps and reuse the space freed there. A
    // picture made and dropped again and again (a cut photo, a blur, the
    // JPEG of an upload) then lies in memory already touched. With the
    // threshold fixed at 256 KiB, every such picture was mapped afresh,
    // faulted in page by page while it was filled and unmapped when freed,
    // with the translation caches of every processor flushed: the cut of a
    // photo and the form painted after it took 1.6 times as long. Freed
    // space at the top of a heap still goes back to the system past twice
    // the threshold, and the rest on a memory warning
    // (MemoryPressure::releaseFreeMemory). Setting any of M_MMAP_THRESHOLD,
    // M_TRIM_THRESHOLD, M_TOP_PAD or M_MMAP_MAX here would fix the
    // threshold again.
    //
    // No "fast bins": a freed small block joins the free space around it at
    // once instead of waiting on a list of its size. A reply becomes a tree
    // of some hundred thousand small blocks, made together and dropped
    // together. Kept on those lists, the dropped blocks were taken again one
    // by one for the next tree in the order they were freed, scattered over
    // the heap: every block the next tree took, and every later walk over
    // it, missed the cache, and the reply's time depended on which processor
    // read it and what else shared that processor's cache (from 1.5 to 3
    // times a bare parse). Merged back, the next tree is laid out in the
    // order it is made. Each thread still keeps a few freed blocks of each
    // size for quick reuse.
    mallopt(M_MXFAST, 0);
#endif
}

} // namespace base
