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
#include "ScenarioPlayer.h"
#include "Transcript.h"

namespace kvsim {

// A log's replay as it is read, for a log of any length: both slots
// initialised, then each slot handed the start events at its first
// measurement (at that measurement's time), as a phone hands over the lists
// of a slot it uses. The one way every replay of a drive log starts.
class DriveLogReplay {
 public:
  // The report gets the events' rows; with `keep` the transcript keeps every
  // measurement.
  DriveLogReplay(const SmoothApi& smooth, Report& report, const std::vector<Event>& start, bool keep);

  // Hands `slot` its start events at `timeMs`, unless it has them; true
  // when it had not.
  bool StartSlot(int slot, long long timeMs);
  // The measurement made of `sample`; *started is set when it is its slot's
  // first, its lists just handed over.
  const Measurement& Play(const Sample& sample, bool* started);
  // The same for a search: what the library made of it, nothing kept.
  SmoothResult Smooth(const Sample& sample);
  // The levels each slot's RATs are judged under: the lists handed over, or
  // Android's defaults.
  LevelLists Levels() const;
  Transcript TakeResult() { return player_.TakeResult(); }

 private:
  const SmoothApi& smooth_;
  ScenarioPlayer player_;
  const std::vector<Event>& start_;
  bool started_[kSlots] = {};
};

// The threshold events a replay starts with, from --thresholds SLOT:LIST
// options ("0:3,4,128,118,108,98").
std::vector<Event> StartThresholds(const std::vector<std::string>& options);

// The levels each slot `log` measures is judged under, as its replay hands
// them over.
LevelLists StartLevels(const DriveLog& log, const SmoothApi& smooth, Report& report, const std::vector<Event>& start);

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
