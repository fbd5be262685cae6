/*
 * Wraps the C allocation functions around glibc's __libc_ entry points and keeps running totals of
 * live bytes, live blocks and the peak. A block is sized with malloc_usable_size both when it is
 * added and when it is taken off, so no size has to be stored with it. The totals are atomic
 * because any thread may allocate.
 */
#include "HeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* ptr, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* ptr);
}

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_blocks{0};
std::atomic<size_t> g_peak{0};

void* Track(void* ptr) {
  if (ptr == nullptr) return ptr;
  // fetch_add returns the total before the addition, so the size is added again to get the new
  // one.
  size_t now = g_live.fetch_add(malloc_usable_size(ptr)) + malloc_usable_size(ptr);
  g_blocks.fetch_add(1);
  size_t peak = g_peak.load();
  // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return ptr;
}

void Untrack(void* ptr) {
  if (ptr == nullptr) return;
  g_live.fetch_sub(malloc_usable_size(ptr));
  g_blocks.fetch_sub(1);
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return Track(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Track(__libc_calloc(count, size)); }
void free(void* ptr) {
  // The size must be read while the block is still allocated.
  Untrack(ptr);
  __libc_free(ptr);
}
void* realloc(void* ptr, size_t size) {
  if (ptr == nullptr) return malloc(size);
  if (size == 0) {
    free(ptr);
    return nullptr;
  }
  // Read beforehand, as the old block may be gone after the call.
  size_t old = malloc_usable_size(ptr);
  void* moved = __libc_realloc(ptr, size);
  if (moved == nullptr) return nullptr;  // the old block is still allocated
  g_live.fetch_sub(old);
  g_blocks.fetch_sub(1);
  return Track(moved);
}
void* memalign(size_t alignment, size_t size) { return Track(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* ptr = memalign(alignment, size);
  if (ptr == nullptr) return ENOMEM;
  *out = ptr;
  return 0;
}

}  // extern "C"

namespace kvheap {

size_t LiveBytes() { return g_live.load(); }
size_t LiveBlocks() { return g_blocks.load(); }
size_t PeakBytes() { return g_peak.load(); }
void ResetPeak() { g_peak.store(g_live.load()); }

RepeatUse MeasureRepeat(const std::function<void()>& call) {
  call();
  call();
  size_t bytes = LiveBytes();
  size_t blocks = LiveBlocks();
  ResetPeak();
  call();
  // Signed, because the call may free more blocks than it allocates: 10 before and 9 after gives
  // -1.
  return {static_cast<long>(LiveBlocks()) - static_cast<long>(blocks), PeakBytes() - bytes};
}

}  // namespace kvheap
