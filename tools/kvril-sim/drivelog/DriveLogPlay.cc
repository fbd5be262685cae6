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

// Both slots initialised, then the start events at the log's first time.
// Thresholds go to the slots the log measures: a slot it never names has
// nothing to show.
void Start(ScenarioPlayer& player, const DriveLog& log, const SmoothApi& smooth, const std::vector<Event>& start) {
  for (int slot = 0; slot < kSlots; ++slot) smooth.init(slot);
  bool measured[kSlots] = {};
  for (const Sample& sample : log.samples) measured[sample.slot] = true;
  std::vector<Event> events;
  long long t0 = log.samples.empty() ? 0 : log.samples.front().timeMs;
  for (const Event& event : start) {
    if (!measured[event.slot]) continue;
    events.push_back(event);
    events.back().timeMs = t0;
  }
  player.Play({}, events);
}

}  // namespace

DriveLogReplay::DriveLogReplay(const SmoothApi& smooth, Report& report, const std::vector<Event>& start, bool keep)
    : player_(report, smooth, nullptr), start_(start) {
  player_.ShowRows(false);
  player_.KeepMeasurements(keep);
  for (int slot = 0; slot < kSlots; ++slot) smooth.init(slot);
}

const Measurement& DriveLogReplay::Play(const Sample& sample, bool* started) {
  *started = !started_[sample.slot];
  if (*started) {
    started_[sample.slot] = true;
    for (Event event : start_) {
      if (event.slot != sample.slot) continue;
      event.timeMs = sample.timeMs;
      player_.PlayEvent(event);
    }
  }
  return player_.PlaySample(sample);
}

std::vector<int> DriveLogReplay::Levels(int slot, int rat) const {
  const std::vector<int>& handed = player_.Thresholds(slot, rat);
  if (!handed.empty()) return handed;
  return rat == kRatLte ? kAndroidLteThresholds : kAndroidNrThresholds;
}

std::vector<Event> StartThresholds(const std::vector<std::string>& options) {
  std::vector<Event> events;
  bool named[kSlots] = {};
  for (const std::string& value : options) {
    events.push_back(ThresholdOption(value));
    named[events.back().slot] = true;
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!named[slot]) events.push_back(AndroidThresholds(slot));
  }
  return events;
}

Transcript PlayStart(const DriveLog& log, const SmoothApi& smooth, Report& report, const std::vector<Event>& start) {
  ScenarioPlayer player(report, smooth, nullptr);
  player.ShowRows(false);
  Start(player, log, smooth, start);
  return player.TakeResult();
}

void PlayLibrarySeries(const DriveLog& log, const LogBasis& basis, const SmoothApi& smooth, Report& report,
                       const std::vector<Event>& start, LibrarySeries& out) {
  ScenarioPlayer player(report, smooth, nullptr);
  player.ShowRows(false);
  Start(player, log, smooth, start);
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
    SmoothResult r = SmoothMeasurement(smooth, sample);
    bool passed = !r.smoothed || r.needReport;
    for (int rat : {kRatLte, kRatNr}) {
      if (!basis.has[sample.slot][rat]) continue;
      out.shown[sample.slot][rat].push_back(
          static_cast<int8_t>(levels[sample.slot][rat].Next(*scales[sample.slot][rat], r.reported[rat], passed)));
      out.passed[sample.slot][rat].push_back(passed);
    }
  }
}

}  // namespace kvsim
