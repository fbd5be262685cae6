// Running out of memory inside an exported function. Those functions are
// noexcept, so a std::bad_alloc that reached their boundary would end the
// daemon. Each one that allocates runs its body through GuardAllocation,
// which turns the exception into the function's own failure result and one
// error line, "%s: out of memory" with the function's name.
//
// The body must leave process-wide state either fully updated or as it found
// it when an allocation fails (build aside, then swap in); the guard only
// stops the exception.
// Thread safety: none needed; the guard itself touches no shared state.
#ifndef KVRIL_SRC_BASE_ALLOCATIONGUARD_H
#define KVRIL_SRC_BASE_ALLOCATIONGUARD_H

#include <new>
#include <utility>

#include "base/KvrLog.h"

namespace kvril {

// Returns body(), or failure when memory runs out inside it.
template <typename Result, typename Body>
Result GuardAllocation(const char* function, Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    KVR_LOGE("%s: out of memory", function);
    return failure;
  }
}

// Runs body, which returns nothing; when memory runs out inside it, what the
// body left in the caller's outputs is the failure result.
template <typename Body>
void GuardAllocation(const char* function, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    KVR_LOGE("%s: out of memory", function);
  }
}

}  // namespace kvril

#endif  // KVRIL_SRC_BASE_ALLOCATIONGUARD_H
