/*
 * Turns a signal value into a level by scanning the thresholds in order.
 */
#include "Transcript.h"

#include "Trace.h"

namespace kvsim {

int LevelOf(const std::vector<int>& thresholds, int32_t value) {
  if (thresholds.empty() || value == kAbsent) return -1;
  for (size_t i = 0; i < thresholds.size(); ++i) {
    // An equal threshold counts as met: 100 under {110, 100, 90} gives 2.
    if (thresholds[i] < value) return static_cast<int>(i);
  }
  return static_cast<int>(thresholds.size());
}

}  // namespace kvsim
