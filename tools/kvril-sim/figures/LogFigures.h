// The figures of what the user would have seen, taken from a replay of a
// drive log: per slot and RAT, and pooled over logs per RAT.
//
// The levels of the figures are those of the lists handed over; a RAT whose
// list is missing is judged under Android's defaults.
//
// Ownership: every figure is a copy; nothing refers to the transcript.
#ifndef KVRIL_TOOLS_SIM_LOGFIGURES_H
#define KVRIL_TOOLS_SIM_LOGFIGURES_H

#include <climits>
#include <string>
#include <vector>

#include "Metrics.h"
#include "Trace.h"
#include "Transcript.h"

namespace kvsim {

// The measurements of one slot as one RAT's stream.
std::vector<StreamPoint> StreamOf(const Transcript& transcript, int slot, int rat);
// The levels the figures of a slot and RAT are taken under.
std::vector<int> LevelThresholds(const Transcript& transcript, int slot, int rat);

// The figures of one replayed log, per slot and RAT with a measurement.
struct LogFigures {
  std::string path;
  size_t measurements = 0;
  bool has[kSlots][2] = {};
  StreamFigures streams[kSlots][2];
  std::vector<int> thresholds[kSlots][2];
};

// With a window, the figures of the measurements from `fromMs` to `toMs`.
LogFigures FiguresOf(const std::string& path, const Transcript& transcript, long long fromMs = LLONG_MIN,
                     long long toMs = LLONG_MAX);

// What the replays of one log under any settings are judged against: the
// basis of each slot's and RAT's stream with a measurement, the levels those
// of the lists in `start` (a transcript of the start of a replay).
struct LogBasis {
  bool has[kSlots][2] = {};
  StreamBasis streams[kSlots][2];
};

LogBasis BasisOfLog(const std::vector<Sample>& samples, const Transcript& start);

// Per RAT, the streams of every log and slot added up.
struct RatFigures {
  bool has[2] = {};
  StreamFigures rat[2];
  void Add(const LogFigures& log);
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_LOGFIGURES_H
