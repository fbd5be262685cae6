// Counts the heap in use by the whole process, by interposing malloc and its
// relatives (the C++ allocation operators end in malloc too). Linking this
// into a program turns counting on; it cannot be combined with the
// sanitizers, which interpose the same functions.
#ifndef KVRIL_TESTS_SUPPORT_HEAPCOUNTER_H
#define KVRIL_TESTS_SUPPORT_HEAPCOUNTER_H

#include <cstddef>

namespace kvheap {

// Bytes currently allocated (as malloc_usable_size counts them).
size_t LiveBytes();
// Blocks currently allocated.
size_t LiveBlocks();
// Highest LiveBytes() since the last ResetPeak().
size_t PeakBytes();
void ResetPeak();

}  // namespace kvheap

#endif  // KVRIL_TESTS_SUPPORT_HEAPCOUNTER_H
