/*
 * Prepares the threshold events a replay begins with and runs a log's samples through the library
 * after them. StartThresholds covers every slot; a DriveLogReplay then initialises the slots and
 * hands over a slot's events just before its first sample is played. StartLevels does only the
 * handing over, to learn the lists in force, while PlayLibrarySeries smooths the whole log and
 * records levels and pass-on flags for a search.
 */
#include "DriveLogPlay.h"

#include <optional>

#include "Error.h"
#include "Metrics.h"
#include "ScenarioPlayer.h"

namespace kvsim {
namespace {

// "0:3,4,128,118,108,98" as a thresholds event at the start.
Event ThresholdOption(const std::string& value) {
  std::string where = "--thresholds " + value;
  size_t colon = value.find(':');
  if (colon == std::string::npos) throw UsageError(where + ": expected SLOT:LIST");
  std::vector<std::string> words{"thresholds", value.substr(0, colon)};
  std::string list = value.substr(colon + 1);
  // The bound is <= so that a trailing comma or an empty list still yields an empty word for
  // ParseEvent to judge: "0:3," gives thresholds, 0, 3 and an empty word.
  for (size_t start = 0; start <= list.size();) {
    size_t comma = list.find(',', start);
    words.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ParseEvent(0, words, where);
}

Event AndroidThresholds(int slot) {
  std::vector<std::string> words{"thresholds", std::to_string(slot), "3", "4"};
  for (int t : kAndroidLteThresholds) words.push_back(std::to_string(t));
  words.insert(words.end(), {"6", "4"});
  for (int t : kAndroidNrThresholds) words.push_back(std::to_string(t));
  return ParseEvent(0, words, "Android's default thresholds");
}

}  // namespace

// Both smooth and start are held by reference, so they must outlive the replay.
DriveLogReplay::DriveLogReplay(const SmoothApi& smooth, Report& report, const std::vector<Event>& start, bool keep)
    : smooth_(smooth), player_(report, smooth, nullptr), start_(start) {
  player_.ShowRows(false);
  player_.KeepMeasurements(keep);
  for (int slot = 0; slot < kSlots; ++slot) smooth.init(slot);
}

bool DriveLogReplay::StartSlot(int slot, long long timeMs) {
  if (started_[slot]) return false;
  started_[slot] = true;
  // Each event is copied because its time is overwritten; the list behind start_ stays unchanged
  // for other replays that share it.
  for (Event event : start_) {
    if (event.slot != slot) continue;
    event.timeMs = timeMs;
    player_.PlayEvent(event);
  }
  return true;
}

const Measurement& DriveLogReplay::Play(const Sample& sample, bool* started) {
  *started = StartSlot(sample.slot, sample.timeMs);
  return player_.PlaySample(sample);
}

SmoothResult DriveLogReplay::Smooth(const Sample& sample) {
  StartSlot(sample.slot, sample.timeMs);
  return SmoothMeasurement(smooth_, sample);
}

LevelLists DriveLogReplay::Levels() const {
  LevelLists out;
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      const std::vector<int>& handed = player_.Thresholds(slot, rat);
      out.of[slot][rat] = !handed.empty() ? handed : AndroidThresholdsOf(rat);
    }
  }
  return out;
}

std::vector<Event> StartThresholds(const std::vector<std::string>& options) {
  std::vector<Event> events;
  bool named[kSlots] = {};
  for (const std::string& value : options) {
    events.push_back(ThresholdOption(value));
    named[events.back().slot] = true;
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    // A single option for a slot suppresses its defaults altogether; repeated options for one slot
    // all stay, in the order given.
    if (!named[slot]) events.push_back(AndroidThresholds(slot));
  }
  return events;
}

LevelLists StartLevels(const DriveLog& log, const SmoothApi& smooth, Report& report, const std::vector<Event>& start) {
  DriveLogReplay replay(smooth, report, start, false);
  for (const Sample& sample : log.samples) replay.StartSlot(sample.slot, sample.timeMs);
  return replay.Levels();
}

void PlayLibrarySeries(const DriveLog& log, const LogBasis& basis, const SmoothApi& smooth, Report& report,
                       const std::vector<Event>& start, LibrarySeries& out) {
  DriveLogReplay replay(smooth, report, start, false);
  LibraryLevel levels[kSlots][2];
  std::optional<LevelScale> scales[kSlots][2];
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rat : {kRatLte, kRatNr}) {
      out.shown[slot][rat].clear();
      out.passed[slot][rat].clear();
      if (basis.has[slot][rat]) scales[slot][rat].emplace(basis.streams[slot][rat].thresholds);
    }
  }
  for (const Sample& sample : log.samples) {
    // Smoothing builds on earlier samples, so each one goes through the library even when basis
    // has neither RAT for its slot.
    SmoothResult r = replay.Smooth(sample);
    // An unsmoothed result counts as passed on; a smoothed one does so only when needReport is
    // set.
    bool passed = !r.smoothed || r.needReport;
    for (int rat : {kRatLte, kRatNr}) {
      // The same test decided which scales were filled above, so the optional is dereferenced only
      // where it holds a value.
      if (!basis.has[sample.slot][rat]) continue;
      out.shown[sample.slot][rat].push_back(
          static_cast<int8_t>(levels[sample.slot][rat].Next(*scales[sample.slot][rat], r.reported[rat], passed)));
      out.passed[sample.slot][rat].push_back(passed);
    }
  }
}

}  // namespace kvsim
