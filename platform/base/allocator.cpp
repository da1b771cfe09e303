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
    // Blocks of 256 KiB and more (pictures, frames, replies) are mapped on
    // their own and handed back to the system when freed, rather than kept
    // in the allocator's heaps, where glibc's moving threshold would put
    // them after the first large free.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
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
