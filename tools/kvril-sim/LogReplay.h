// Replays drive-test logs through the library and takes the figures of what
// the user would have seen from each replay.
//
// Each log starts afresh, as after the daemon's slot initialisation: both
// slots initialised, then the threshold lists handed over (the --thresholds
// given, Android's defaults for a slot that none names), as a phone would.
// The levels of the figures are those of the lists handed over; a RAT whose
// list is missing is judged under Android's defaults.
#ifndef KVRIL_TOOLS_SIM_LOGREPLAY_H
#define KVRIL_TOOLS_SIM_LOGREPLAY_H

#include <string>
#include <vector>

#include "Api.h"
#include "DriveLog.h"
#include "Events.h"
#include "Metrics.h"
#include "Replay.h"
#include "Report.h"

namespace kvsim {

// The threshold events a replay starts with, from --thresholds SLOT:LIST
// options ("0:3,4,128,118,108,98").
std::vector<Event> StartThresholds(const std::vector<std::string>& options);

// Plays `log` from a fresh start; `rows` puts a row per measurement in the
// report.
Replay ReplayLog(const DriveLog& log, const SmoothApi& smooth, Report& report, const std::vector<Event>& start,
                 bool rows);

// The measurements of one slot as one RAT's stream.
std::vector<StreamPoint> StreamOf(const Replay& replay, int slot, int rat);
// The levels the figures of a slot and RAT are taken under.
std::vector<int> LevelThresholds(const Replay& replay, int slot, int rat);

// The figures of one replayed log, per slot and RAT with a measurement.
struct LogFigures {
  std::string path;
  size_t measurements = 0;
  bool has[kSlots][2] = {};
  StreamFigures streams[kSlots][2];
  std::vector<int> thresholds[kSlots][2];
};

LogFigures FiguresOf(const std::string& path, const Replay& replay);

// Per RAT, the streams of every log and slot added up.
struct PooledFigures {
  bool has[2] = {};
  StreamFigures rat[2];
  void Add(const LogFigures& log);
};

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_LOGREPLAY_H
