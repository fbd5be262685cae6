#include "DriveLogPlay.h"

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

}  // namespace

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

Transcript PlayDriveLog(const DriveLog& log, const SmoothApi& smooth, Report& report, const std::vector<Event>& start,
                        bool rows) {
  for (int slot = 0; slot < kSlots; ++slot) smooth.init(slot);
  // Thresholds go to the slots the log measures: a slot it never names has
  // nothing to show.
  bool measured[kSlots] = {};
  for (const Sample& sample : log.samples) measured[sample.slot] = true;
  std::vector<Event> events;
  long long t0 = log.samples.empty() ? 0 : log.samples.front().timeMs;
  for (const Event& event : start) {
    if (!measured[event.slot]) continue;
    events.push_back(event);
    events.back().timeMs = t0;
  }
  ScenarioPlayer player(report, smooth, nullptr);
  player.ShowRows(rows);
  player.Play(log.samples, events);
  return player.Result();
}

}  // namespace kvsim
