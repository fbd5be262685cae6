// Counts the heap in use by the whole process, by interposing malloc and its
// relatives (the C++ allocation operators end in malloc too). Linking this
// into a program turns counting on; it cannot be combined with the
// sanitizers, which interpose the same functions.
#ifndef KVRIL_TESTS_SUPPORT_HEAPCOUNTER_H
#define KVRIL_TESTS_SUPPORT_HEAPCOUNTER_H

#include <cstddef>
#include <functional>

namespace kvheap {

// Bytes currently allocated (as malloc_usable_size counts them).
size_t LiveBytes();
// Blocks currently allocated.
size_t LiveBlocks();
// Highest LiveBytes() since the last ResetPeak().
size_t PeakBytes();
void ResetPeak();

// What the last of three calls of a function did to the heap. The first
// calls may fill the library's tables and settle the capacity of its
// containers; the last must then leave the heap as it found it.
struct RepeatUse {
  long blocksLeft;  // blocks the last call left beyond those before it
  size_t peak;      // bytes above the heap in use when the last call began
};
RepeatUse MeasureRepeat(const std::function<void()>& call);

}  // namespace kvheap

#endif  // KVRIL_TESTS_SUPPORT_HEAPCOUNTER_H
