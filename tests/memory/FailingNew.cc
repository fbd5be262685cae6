/*
 * The functions share g_countdown: FailAllocation sets it, operator new counts it down and throws
 * on reaching 0, FailureReached reads and clears it.
 */
#include "FailingNew.h"

#include <cstdlib>
#include <new>

namespace {

long g_countdown = 0;

}  // namespace

void* operator new(size_t size) {
  if (g_countdown > 0 && --g_countdown == 0) throw std::bad_alloc();
  // malloc(0) may return null, which would pass for running out of memory.
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace kvheap {

void FailAllocation(long n) { g_countdown = n; }

bool FailureReached() {
  bool reached = g_countdown == 0;
  g_countdown = 0;
  return reached;
}

}  // namespace kvheap
