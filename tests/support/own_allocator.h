#pragma once

// Tests of glibc's allocator itself (what its heaps hold, what it maps) run
// only where the program uses it: QOVA_ALLOCATOR_REPLACED is defined where
// the address sanitizer brings its own.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QOVA_ALLOCATOR_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOVA_ALLOCATOR_REPLACED 1
#endif
#endif
