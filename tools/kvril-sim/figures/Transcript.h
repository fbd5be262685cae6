// The transcript of a replay, what it produced: every measurement with the
// library's answer, the level thresholds in force, and the events, for the
// report and the plot.
#ifndef KVRIL_TOOLS_SIM_TRANSCRIPT_H
#define KVRIL_TOOLS_SIM_TRANSCRIPT_H

#include <cstdint>
#include <string>
#include <vector>

#include "Trace.h"

namespace kvsim {

struct Measurement {
  long long timeMs;
  int slot;
  int32_t raw[2];       // by RAT, dBm times -1, or kAbsent
  int32_t reported[2];  // what the library made of them
  int rawLevel[2];      // signal level under the thresholds in force; -1 when
  int level[2];         //   there are none or the value is absent
  bool smoothed;        // false while the smoothing switch is off: the raw
                        //   values are passed on as they are
  bool needReport;
  int smoothCycle;  // -1 when not smoothed
};

// Level thresholds of one slot and RAT from timeMs on (dBm times -1,
// weakest first).
struct ThresholdSet {
  long long timeMs;
  int slot;
  int rat;
  std::vector<int> values;
};

// An event to mark on the time axis; slot -1 for the whole device.
struct Marker {
  long long timeMs;
  int slot;
  std::string label;
};

struct Transcript {
  std::vector<Measurement> measurements;
  std::vector<ThresholdSet> thresholds;
  std::vector<Marker> markers;
};

// The level of `value`: the index of the first threshold below it (in the
// library's terms, larger is weaker), the count when none is; -1 without
// thresholds or value.
inline int LevelOf(const std::vector<int>& thresholds, int32_t value) {
  if (thresholds.empty() || value == kAbsent) return -1;
  for (size_t i = 0; i < thresholds.size(); ++i) {
    if (thresholds[i] < value) return static_cast<int>(i);
  }
  return static_cast<int>(thresholds.size());
}

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_TRANSCRIPT_H
