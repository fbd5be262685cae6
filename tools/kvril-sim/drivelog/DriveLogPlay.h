// Replays drive-test logs through the library (their figures: LogFigures.h).
//
// Each log starts afresh, as after the daemon's slot initialisation: both
// slots initialised, then the threshold lists handed over to each slot the
// log measures (the --thresholds given, Android's defaults for a slot that
// none names), as a phone would.
#ifndef KVRIL_TOOLS_SIM_DRIVELOGPLAY_H
#define KVRIL_TOOLS_SIM_DRIVELOGPLAY_H

#include <string>
#include <vector>

#include "Api.h"
#include "DriveLog.h"
#include "Events.h"
#include "LogFigures.h"
#include "Report.h"
#include "Transcript.h"

namespace kvsim {

// The threshold events a replay starts with, from --thresholds SLOT:LIST
// options ("0:3,4,128,118,108,98").
std::vector<Event> StartThresholds(const std::vector<std::string>& options);

// Plays `log` from a fresh start; `rows` puts a row per measurement in the
// report.
Transcript PlayDriveLog(const DriveLog& log, const SmoothApi& smooth, Report& report, const std::vector<Event>& start,
                        bool rows);

// The start of a replay of `log` and no measurement: the thresholds each
// slot it measures is judged under.
Transcript PlayStart(const DriveLog& log, const SmoothApi& smooth, Report& report, const std::vector<Event>& start);

// The library series of `log` replayed from a fresh start, for a search:
// per slot and RAT that `basis` has, the level shown at each measurement and
// whether it was passed on. The buffers of `out` are reused from one call
// to the next.
struct LibrarySeries {
  std::vector<int8_t> shown[kSlots][2];
  std::vector<uint8_t> passed[kSlots][2];
};
void PlayLibrarySeries(const DriveLog& log, const LogBasis& basis, const SmoothApi& smooth, Report& report,
                       const std::vector<Event>& start, LibrarySeries& out);

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_DRIVELOGPLAY_H
