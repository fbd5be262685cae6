// A replacement of the global operator new that fails a chosen allocation
// with std::bad_alloc, for tests of what running out of memory does. Linking
// FailingNew.cc into a program replaces operator new for the whole process,
// shared libraries (tinyxml2, the standard library) included.
#ifndef KVRIL_TESTS_MEMORY_FAILINGNEW_H
#define KVRIL_TESTS_MEMORY_FAILINGNEW_H

namespace kvheap {

// 0: allocations succeed. n > 0: the n-th allocation from now throws, and
// the ones after it succeed again.
void FailAllocation(long n);
// True when the allocation chosen by the last FailAllocation was reached;
// stops failing in any case.
bool FailureReached();

}  // namespace kvheap

#endif  // KVRIL_TESTS_MEMORY_FAILINGNEW_H
