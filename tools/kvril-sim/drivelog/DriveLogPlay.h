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

}  // namespace kvsim

#endif  // KVRIL_TOOLS_SIM_DRIVELOGPLAY_H
